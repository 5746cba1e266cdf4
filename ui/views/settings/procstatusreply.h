#pragma once
#include <QByteArray>
#include <QStringList>

#include <cstdint>

// One answer of the logger to "sys_get_proc_status(<n>)": five fields separated by "^]" — state, progress, and a
// green, a red and a black text. Texts stay the UTF-8 bytes the logger sent.
struct ProcStatusReply {
    enum State : int32_t { Finished = 1, Failed = 2 }; // any other state: still running

    int32_t state = 0;
    int32_t progress = 0;
    QByteArray text_black;
    QByteArray text_red;
    QByteArray text_green;

    // The record for a reply as send_cmd returned it. No reply (empty) and an error reply give a failed state
    // with "No CMD Reply.." in green. A field that is no decimal number reads as 0; fields the reply does not
    // have read as 0 or as empty texts. `fields`, when given, receives the split reply text.
    static ProcStatusReply fromReply(const QByteArray& reply, QStringList* fields = nullptr);
};
