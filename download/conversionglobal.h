#pragma once
#include <QFlags>
#include <QMetaType>
#include <QObject>

// The output formats of a conversion, passed between the main window, the logging control page, the
// download dialog and the converters. A gadget, so that each value reads back as its key name ("MDF4",
// "ASC_ZIP"): the external converter takes that name as its format argument.
class ConversionGlobal {
    Q_GADGET
public:
    enum OutputFormat {
        NONE = 0,
        MDF4 = 1,    // .mf4, converted in the program
        BLF = 2,     // .blf, external converter
        ASC = 4,     // .asc, external converter
        ASC_ZIP = 8, // .asc.zip, external converter
    };
    Q_ENUM(OutputFormat)
    Q_DECLARE_FLAGS(OutputFormatFlags, OutputFormat)
};
Q_DECLARE_OPERATORS_FOR_FLAGS(ConversionGlobal::OutputFormatFlags)
Q_DECLARE_METATYPE(ConversionGlobal::OutputFormatFlags)
