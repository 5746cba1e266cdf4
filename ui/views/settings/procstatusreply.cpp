/*
 * Turns a process status reply into a record by splitting its text and reading the parts by
 * position, with a failed record for an empty or error reply.
 */
#include "procstatusreply.h"

#include "cmd_response.h"

ProcStatusReply ProcStatusReply::fromReply(const QByteArray& reply, QStringList* fields)
{
    ProcStatusReply r;
    // Returns before the split, so the caller's fields list is left untouched in this case.
    if (reply.isEmpty() || is_cmd_response_error(reply)) {
        r.state = Failed;
        r.text_green = QByteArrayLiteral("No CMD Reply..");
        return r;
    }
    const QStringList parts = cmd_response_text(reply).split(QStringLiteral("^]"), Qt::KeepEmptyParts);
    if (fields)
        *fields = parts;
    // value() gives an empty string past the end, so "0^]40" yields state 0, progress 40 and three
    // empty texts.
    r.state = parts.value(0).toInt(nullptr, 10);
    r.progress = parts.value(1).toInt(nullptr, 10);
    r.text_green = parts.value(2).toUtf8();
    r.text_red = parts.value(3).toUtf8();
    r.text_black = parts.value(4).toUtf8();
    return r;
}
