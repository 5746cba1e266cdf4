#pragma once
#include <QByteArray>
#include <QString>

// A generated A2L file shaped like a large ECU description, for the parser benchmarks: a project header, a
// module with MOD_COMMON, MOD_PAR, module-wide XCP interface data (protocol layer, DAQ with events, XCP on CAN),
// units, conversion methods and tables, record layouts, measurements with their one-line keywords and
// measurement-level IF_DATA, characteristics with axis descriptions, groups and functions.
//
// The defaults (100,000 measurements, 50,000 characteristics) give about 30 MB. The text is deterministic and
// plain ASCII; every keyword is written as the parser's grammar reads it (or as a vendor block it passes over).
struct A2lFileShape {
    int measurements = 100000;
    int characteristics = 50000;
    int compuMethods = 200;
    int units = 20;
    // Every arrayEvery-th measurement is an array of arraySize elements (ARRAY_SIZE, ADDRESS_TYPE DIRECT).
    int arrayEvery = 25;
    int arraySize = 4;
    // 0: each verbal method has a verbal table of its own, and one numeric table TAB_1 exists. Otherwise
    // this many shared tables of 8 pairs, half verbal and half numeric, which the table methods (every
    // fourth method) refer to in turn.
    int compuTables = 0;
    // The measurements as description tools write them: a comment and escaped quotes on the header line,
    // DISPLAY_IDENTIFIER, SYMBOL_LINK, MAX_REFRESH, MATRIX_DIM and a vendor IF_DATA block in each, and CR LF line
    // ends throughout.
    bool toolWritten = false;
};

QByteArray generateA2lFile(const A2lFileShape& shape = A2lFileShape());

// generateA2lFile() with the default shape, generated once per process.
inline const QByteArray& defaultA2lFile()
{
    static const QByteArray text = generateA2lFile();
    return text;
}

// The shape of a description tool's export: 100,000 measurements as toolWritten describes, no characteristics
// (about 44 MB).
inline A2lFileShape toolWrittenShape()
{
    A2lFileShape shape;
    shape.characteristics = 0;
    shape.toolWritten = true;
    return shape;
}

// generateA2lFile(toolWrittenShape()), generated once per process.
inline const QByteArray& toolWrittenA2lFile()
{
    static const QByteArray text = generateA2lFile(toolWrittenShape());
    return text;
}

// Writes generateA2lFile(shape) to path; false when the file cannot be written whole.
bool writeA2lFile(const QString& path, const A2lFileShape& shape = A2lFileShape());
