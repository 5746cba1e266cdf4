#pragma once
// Test seams of the logging pages; production keeps the defaults.
#include "link_timeouts.h"

// Time-outs of the pages' own text commands, in proportion to the facade's text-command time-out: with its
// 1000 ms 2500, 7500, 1000 and 1000 ms. A test that shortens or lengthens the facade's time-outs so does the
// same to these.
struct LoggingCmdTimeouts {
    int logfiles_ms;    // "sys_get_logfiles()"
    int disc_space_ms;  // "sys_get_disc_space_info()"
    int delete_ms;      // "sys_delete_logfile(...)", per file
    int orientation_ms; // "get_orientation()" and "set_orientation(...)"

    static LoggingCmdTimeouts of(const LinkTimeouts& link)
    {
        return {link.text_cmd_ms * 5 / 2, link.text_cmd_ms * 15 / 2, link.text_cmd_ms, link.text_cmd_ms};
    }
};
