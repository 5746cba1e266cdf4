#include "conversionglobal.h"

// The values are stored in usr_settings.ini ("auto_export") and passed between subsystems as bits: they
// never change.
static_assert(ConversionGlobal::NONE == 0 && ConversionGlobal::MDF4 == 1 && ConversionGlobal::BLF == 2
                  && ConversionGlobal::ASC == 4 && ConversionGlobal::ASC_ZIP == 8,
              "output format bits are part of the settings file");
