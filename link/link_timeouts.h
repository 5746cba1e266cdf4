#pragma once
#include <QtGlobal>

// Time-outs of the logger link. The defaults are the production values: the facade gives them to its channels
// when it is built, so the program's link has them without anyone setting them. Tests may shorten them.
struct LinkTimeouts {
    int text_cmd_ms = 1000;    // the facade's text commands and the keep-alive command
    int record_ms = 8000;      // every typed configuration record and the firmware image
    int keep_alive_ms = 5000;  // idle time after the last send before a keep-alive is asked for
    int connect_ms = 10000;    // wait for a socket connection
    int first_reply_ms = 5000; // least wait for the first reply of a connection, before its round trip is known
    // How long the steps of a connect (version, capabilities, readiness, configuration) may go on sending a
    // command again whose reply did not come: a logger that answers again within it is connected.
    int connect_steps_ms = 45000;
};

// The link's clock, a test seam: every wait of the link (command time-outs, keep-alive and silence periods,
// connect waits, the delay before the wait window shows) lasts `scale` times its length, so that a test can
// watch a minute of a slow connection in seconds, with every length in proportion as the program has it. The
// lengths themselves stay the program's. 1 unless a test says otherwise; any thread.
namespace linktime {
void set_scale(double scale);
double scale();
// `ms` on the link's clock: at least 1 for a positive length, 0 and below as given.
int scaled(int ms);
// A monotonic time in ms that every thread of the link reads alike (when something was heard).
qint64 now_ms();
} // namespace linktime
