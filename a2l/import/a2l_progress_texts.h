#pragma once
// Texts that the A2L import's progress window shows while the import reads the file.
#include <QString>
#include <QtGlobal>

// "Reading Measurements <count>/<done>" and, on the next line, the name of the measurement read last; a name
// longer than 64 characters is cut to its first 61 followed by "...".
QString a2lMeasurementReadoutText(qulonglong count, qulonglong done, const QString& name);
