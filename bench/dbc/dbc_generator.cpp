/*
 * Builds the text of a synthetic DBC file in memory. Messages with their signals come first, then
 * the signal comments, then one value table per message. All three passes take ids from messageId,
 * so the later statements refer to messages already declared.
 */
#include "dbc_generator.h"

#include <cstdarg>
#include <cstdio>

namespace dbcbench {

namespace {

void appendf(QByteArray& out, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, so the cap limits a longer line to the 255
    // characters stored.
    out.append(line, qMin(n, int(sizeof line) - 1));
}

// Every tenth message has an extended identifier (bit 31 marks it in the file).
unsigned messageId(int m)
{
    return m % 10 == 9 ? 0x80000000u | (0x18F00000u + unsigned(m)) : 0x100u + unsigned(m);
}

} // namespace

QByteArray generateDbc(int messages, int signalsPerMessage)
{
    QByteArray out;
    out.reserve(messages * signalsPerMessage * 100);
    out += "VERSION \"\"\n\nNS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tVAL_\n\nBS_:\n\nBU_: ECU1 ECU2 GW\n\n";
    for (int m = 0; m < messages; ++m) {
        appendf(out, "BO_ %u M%d: 8 ECU%d\n", messageId(m), m, m % 2 + 1);
        const bool multiplexed = m % 20 == 19;
        for (int s = 0; s < signalsPerMessage; ++s) {
            char mux[8] = "";
            if (multiplexed)
                std::snprintf(mux, sizeof mux, s == 0 ? " M" : " m%d", s % 4);
            // Signal 3 of message 0 becomes S0_3 : 24|8@1- (0.4,-30) [0|253] "degC". Eight such
            // 8-bit signals exactly fill the 8 bytes.
            appendf(out, " SG_ S%d_%d%s : %d|8@1%c (0.%d,-%d) [0|%d] \"%s\" GW\n", m, s, mux, s * 8,
                    s % 3 == 0 ? '-' : '+', s + 1, s * 10, 250 + s, s % 2 == 0 ? "km/h" : "degC");
        }
        out += '\n';
    }
    for (int m = 0; m < messages; ++m) {
        for (int s = 0; s < signalsPerMessage; ++s)
            appendf(out, "CM_ SG_ %u S%d_%d \"Sig %d of %d\";\n", messageId(m), m, s, s, m);
    }
    for (int m = 0; m < messages; ++m) {
        // The table names signal 1, which exists only with at least two signals per message.
        appendf(out, "VAL_ %u S%d_1 0 \"Off\" 1 \"On\"", messageId(m), m);
        out += m % 2 == 0 ? " 2 \"Error\" ;\n" : "\n 2 \"Error\" 3 \"n/a\" ;\n";
    }
    return out;
}

} // namespace dbcbench
