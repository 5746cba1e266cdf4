#pragma once

// Time-outs of the logger link. The defaults are the production values; tests shorten them.
struct LinkTimeouts {
    int text_cmd_ms = 1000;    // the facade's text commands and the keep-alive command
    int record_ms = 8000;      // every typed configuration record and the firmware image
    int keep_alive_ms = 5000;  // idle time after the last send before a keep-alive is asked for
    int connect_ms = 10000;    // wait for a socket connection
    int first_reply_ms = 5000; // least wait for the first reply of a connection, before its round trip is known
};
