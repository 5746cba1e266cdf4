/*
 * Formats the progress text of the import and shortens long names.
 */
#include "a2l_progress_texts.h"

namespace {
constexpr int kLongestName = 64;
}

QString a2lMeasurementReadoutText(qulonglong count, qulonglong done, const QString& name)
{
    const QString shown =
        name.size() > kLongestName ? QString(name.left(kLongestName - 3) + QStringLiteral("...")) : name;
    // The name goes in last, so a "%2" inside it is not taken for a placeholder.
    return QStringLiteral("Reading Measurements %1/%2\n%3").arg(count).arg(done).arg(shown);
}
