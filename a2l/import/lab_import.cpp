/*
 * Places the measurements named in a LAB file into the DAQ lists of a module and counts the
 * outcome. Each pair is resolved to a measurement by name and to a DAQ list, by position if the
 * event is a short number, otherwise by event name. It then ends in exactly one of two helpers,
 * one that tries to place it and one that records what was not found, so placed plus notPlaced
 * equals the number of pairs. The report turns these counters into the message text.
 */
#include "lab_import.h"

#include "bitextract.h"
#include "streamingclass_a2l_module.h"

#include <QDebug>
#include <QHash>

namespace {

// Lists end after their eleventh entry, marked by "..." right after it.
constexpr int kListedEntries = 11;

QString cleanedEventName(const QString& text)
{
    // Blanks are trimmed before the quotes go, so blanks inside the quotes stay. Only the module's
    // event names are cleaned this way; the LAB event is compared as it stands.
    QString t = text.trimmed();
    t.remove(QLatin1Char('"'));
    return t;
}

QString listed(const QStringList& entries)
{
    QString out;
    for (int i = 0; i < entries.size(); ++i) {
        out += QStringLiteral("\n  ") + entries[i];
        if (i + 1 == kListedEntries) {
            out += QStringLiteral("...");
            break;
        }
    }
    return out;
}

} // namespace

QString LabImportReport::text() const
{
    QString summary = QStringLiteral("Added: %1 from %2 Measurements.").arg(placed).arg(placed + notPlaced);
    if (assignedByNumber)
        summary += QStringLiteral("\nExperimental assignment (based on IDs) applied. Please check the results!");

    QString details;
    if (eventNotFound != 0)
        details += QStringLiteral("\nEvent was not found in %1 case(s)").arg(eventNotFound) + listed(eventsNotFound);
    if (measurementNotFound != 0)
        details += QStringLiteral("\nMeasurement was not found in %1 case(s)").arg(measurementNotFound)
                   + listed(measurementsNotFound);
    // notPlaced covers all three kinds of failure, so the rest did not fit. With 5 not placed, 2
    // unknown events and 1 unknown measurement, 2 lacked room. The subtraction cannot wrap as long
    // as each not-found count is raised together with notPlaced.
    const quint64 notFitting = notPlaced - measurementNotFound - eventNotFound;
    if (notFitting != 0)
        details += QStringLiteral("\nWould need %1 bytes of extra payload to fit the additional %2 measurement(s). "
                                  "(longer DTOs?)")
                       .arg(missingBytes)
                       .arg(notFitting);
    if (!details.isEmpty())
        summary += QStringLiteral("\n") + details;
    return summary;
}

LabImportReport importLabPairs(StreamingClass_A2L_Module& module, const QList<LabPair>& pairs)
{
    LabImportReport report;
    StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    const QList<StreamingClass_A2L_DAQ*>& daqs = cfg.daqs;

    QHash<QString, StreamingClass_A2L_MEASUREMENT*> firstByName;
    firstByName.reserve(module.measurements.size());
    for (StreamingClass_A2L_MEASUREMENT* m : module.measurements) {
        // Of several measurements with the same name the first in the module wins.
        if (m && !firstByName.contains(m->name))
            firstByName.insert(m->name, m);
    }

    auto place = [&](const LabPair& pair, StreamingClass_A2L_MEASUREMENT* m, StreamingClass_A2L_DAQ* daq) {
        if (daq->add_measurement(cfg, cfg.assign_strategy, *m)) {
            ++report.placed;
        } else {
            qDebug() << "Not Assigned" << pair.name;
            ++report.notPlaced;
            report.missingBytes += quint64(a2lDataTypeSize(m->data_type, 1));
        }
        m->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording;
    };
    // A pair whose event is unknown is counted under the event even if its measurement is missing
    // too, so no pair is counted twice.
    auto notFound = [&](const LabPair& pair, bool eventKnown) {
        ++report.notPlaced;
        const QString entry = pair.name + QStringLiteral(" - ") + pair.event;
        if (eventKnown) {
            ++report.measurementNotFound;
            report.measurementsNotFound.append(entry);
        } else {
            ++report.eventNotFound;
            report.eventsNotFound.append(entry);
        }
    };

    // Pairs are placed in file order, so earlier ones get the room in a DAQ list first.
    for (const LabPair& pair : pairs) {
        StreamingClass_A2L_MEASUREMENT* m = firstByName.value(pair.name);

        // The number is a zero-based position: "3" means daqs[3], the fourth list. Longer texts
        // such as "10ms" go straight to the name search, and so does a number with no list at its
        // position. A valid position takes precedence over an event of that name.
        if (pair.event.size() <= 2) {
            bool isNumber = false;
            const int position = pair.event.toInt(&isNumber, 10);
            if (isNumber && position >= 0 && position < daqs.size() && daqs[position]) {
                report.assignedByNumber = true;
                if (m)
                    place(pair, m, daqs[position]);
                else
                    notFound(pair, true);
                continue;
            }
        }

        // The first list whose raster event carries the name takes the measurement; when the measurement is
        // missing no later list of that event could take it either.
        StreamingClass_A2L_DAQ* target = nullptr;
        for (StreamingClass_A2L_DAQ* daq : daqs) {
            const StreamingClass_A2L_RASTER_EVENT* event = daq ? cfg.get_raster_event(*daq) : nullptr;
            if (!event)
                continue;
            // Either the short name or the long name may match, and case counts.
            if (cleanedEventName(event->short_name) == pair.event || cleanedEventName(event->name) == pair.event) {
                target = daq;
                break;
            }
        }
        if (target && m)
            place(pair, m, target);
        else
            notFound(pair, target != nullptr);
    }
    return report;
}
