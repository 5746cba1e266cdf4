// Multiplexing as the record can hold it: one switch per message, and one value of that switch per
// multiplexed signal. What SG_MUL_VAL_ says beyond that (several values, a switch of its own) is said in a
// warning; a signal is never left to be decoded by a switch the file does not give it.
#include "dbc_file_parser.h"
#include "dbc_statement.h"
#include "dbc_text.h"

#include <QHash>
#include <QPair>

#include <vector>

void DBC_File_Parser::resolve_multiplexing()
{
    // The switches and multiplexed records of each message, in list order.
    QHash<quint32, std::vector<int>> messages;
    for (int i = 0; i < dbc_signals.size(); ++i) {
        const StreamingClass_DBC_Signal& s = *dbc_signals[i];
        if (s.muxType != DBC_MUX_NONE)
            messages[dbctext::messageKey(s.msgId, s.isExtended != 0)].push_back(i);
    }
    if (messages.isEmpty())
        return;
    // The first statement about each signal, by message and name: one look-up per multiplexed signal.
    QHash<QPair<quint32, QString>, const dbctext::MuxValues*> statements;
    statements.reserve(int(m_muxValues.size()));
    for (const dbctext::MuxValues& v : m_muxValues) {
        const QPair<quint32, QString> id(dbctext::messageKey(v.writtenId), v.signal.toString());
        if (!statements.contains(id))
            statements.insert(id, &v);
    }

    // The first multiplexor left out of each message, and the signals that go with it.
    QHash<quint32, size_t> leftOutSwitchOf;
    for (size_t k = 0; k < m_leftOutSwitches.size(); ++k)
        if (!leftOutSwitchOf.contains(m_leftOutSwitches[k].message))
            leftOutSwitchOf.insert(m_leftOutSwitches[k].message, k);
    std::vector<QStringList> goneWith(m_leftOutSwitches.size());

    std::vector<bool> leftOut(size_t(dbc_signals.size()), false);
    for (auto message = messages.cbegin(); message != messages.cend(); ++message) {
        const StreamingClass_DBC_Signal* multiplexor = nullptr;
        int switches = 0;
        for (const int i : message.value()) {
            StreamingClass_DBC_Signal& s = *dbc_signals[i];
            if (s.muxType != DBC_MUX_SWITCH)
                continue;
            if (switches++ == 0) {
                multiplexor = &s;
                continue;
            }
            s.muxType = DBC_MUX_NONE;
            const dbctext::SignalLine& line = m_signalLines[size_t(i)];
            warn(QStringLiteral("%1 is a second multiplexor of message %2, read as a plain signal")
                     .arg(quotedText(s.name))
                     .arg(line.writtenId),
                 line.number, line.text);
        }
        // A message whose multiplexor was left out, and that has no other: the signals it switches are never
        // decoded, so they go with it.
        const auto gone = multiplexor ? leftOutSwitchOf.cend() : leftOutSwitchOf.constFind(message.key());
        for (const int i : message.value()) {
            StreamingClass_DBC_Signal& s = *dbc_signals[i];
            if (s.muxType != DBC_MUX_MULTIPLEXED)
                continue;
            const dbctext::SignalLine& line = m_signalLines[size_t(i)];
            const dbctext::MuxValues* values = statements.value(qMakePair(message.key(), s.name), nullptr);
            if (gone != leftOutSwitchOf.cend()
                && (!values || values->switchName == QStringView(m_leftOutSwitches[gone.value()].name))) {
                leftOut[size_t(i)] = true;
                goneWith[gone.value()].append(s.name);
                continue;
            }
            if (!values) {
                if (switches > 1) {
                    leftOut[size_t(i)] = true;
                    warn(QStringLiteral("%1 of message %2 is multiplexed, but no SG_MUL_VAL_ names which of its %3 "
                                        "multiplexors switches it; it is left out")
                             .arg(quotedText(s.name))
                             .arg(line.writtenId)
                             .arg(switches),
                         line.number, line.text);
                }
                continue;
            }
            const QString switchName = values->switchName.toString();
            if (!multiplexor || multiplexor->name != switchName) {
                leftOut[size_t(i)] = true;
                const QString why =
                    multiplexor
                        ? QStringLiteral("not by the message's multiplexor %1").arg(quotedText(multiplexor->name))
                        : QStringLiteral("but the message has no multiplexor");
                warn(QStringLiteral("%1 of message %2 is multiplexed by %3, %4; it is left out")
                         .arg(quotedText(s.name))
                         .arg(line.writtenId)
                         .arg(quotedText(switchName), why),
                     values->number, values->text);
                continue;
            }
            s.muxValue = values->first;
            if (!values->single) {
                warn(QStringLiteral("%1 of message %2 is multiplexed by %3 for the values %4; it is decoded only when "
                                    "%3 is %5")
                         .arg(quotedText(s.name))
                         .arg(line.writtenId)
                         .arg(quotedText(switchName), quotedText(values->values))
                         .arg(values->first),
                     values->number, values->text);
            }
        }
    }

    for (size_t k = 0; k < goneWith.size(); ++k)
        if (!goneWith[k].isEmpty())
            name_in_warning(m_leftOutSwitches[k], goneWith[k]);

    int kept = 0;
    for (int i = 0; i < dbc_signals.size(); ++i) {
        if (leftOut[size_t(i)])
            delete dbc_signals[i];
        else
            dbc_signals[kept++] = dbc_signals[i];
    }
    dbc_signals.erase(dbc_signals.begin() + kept, dbc_signals.end());
}
