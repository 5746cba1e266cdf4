#pragma once
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <cstdint>

// What the simulated logger does wrong, on purpose. The defaults give a well-behaved logger.
struct SimKnobs {
    enum SeqMode {
        SEQ_SAME = 0,  // replies carry the command's sequence number
        SEQ_WRONG = 1, // a different, never-used number (command + 1000)
        SEQ_OLD = 2,   // the number of the command before
        SEQ_ZERO = 3,  // 0, which never matches
    };

    int error_code = 0;                        // non-zero: every text command is answered "ERROR=<code>"
    bool no_text_reply = false;                // text commands get no reply
    bool no_record_ack = false;                // typed records get neither acknowledge nor echo
    QSet<int> unacked_record_types;            // typed records of these types get neither acknowledge nor echo
    bool echo_records = true;                  // after the acknowledge, send the record back as stored
    SeqMode seq_mode = SEQ_SAME;               // sequence number of every reply, acknowledge and echo
    int split_bytes = 0;                       // >0: replies are written in pieces of this many bytes
    QByteArray stray_bytes;                    // written before every reply frame
    int64_t bad_length = -1;                   // >=0: the next reply announces this frame length instead
    bool close_on_command = false;             // the next command closes the connection instead of a reply
    QMap<QString, QByteArray> reply_overrides; // command name -> reply bytes sent instead of the catalogue's
    int software_major = 1;                    // "software_version=<major>,<minor>"
    int software_minor = 61;
    int eth_hsfz_activation = -1; // >=0: the Ethernet record is stored and echoed with this HSFZ
                                  // activation byte, whatever the program sent

    // The storage commands beyond what reply_overrides does to any command.
    struct Logging {
        bool logfiles_without_line_end = false; // the file list loses its final "\r\n"
        QByteArray free_space;                  // the free storage as sent; empty: the served folder's
    } logging;

    // The file service (TCP 9999). A count k of -1 leaves its knob off; each counts the file's bytes sent.
    struct Files {
        int64_t close_after = -1;     // close the connection (orderly) after k bytes
        int64_t stall_after = -1;     // send nothing more after k bytes, keep the connection open
        int64_t reset_after = -1;     // reset the connection after k bytes
        int64_t extra_bytes = 0;      // send k bytes more than the file holds
        int64_t bytes_per_second = 0; // > 0: send no faster than this
        bool keep_open = false;       // after the last byte, keep the connection open instead of closing it
    } files;
};
