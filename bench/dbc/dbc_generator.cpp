#include "dbc_generator.h"

namespace dbcbench {

QByteArray generateDbc(int messages, int signalsPerMessage)
{
    QByteArray out;
    out.reserve(messages * signalsPerMessage * 100);
    out += "VERSION \"\"\n\nNS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tVAL_\n\nBS_:\n\nBU_: ECU1 ECU2 GW\n\n";
    const auto id = [](int m) -> quint32 { return m % 10 == 9 ? 0x80000000u | (0x18F00000u + quint32(m)) : 0x100u + quint32(m); };
    for (int m = 0; m < messages; ++m) {
        out += "BO_ " + QByteArray::number(id(m)) + " M" + QByteArray::number(m) + ": 8 ECU" +
               QByteArray::number(m % 2 + 1) + '\n';
        const bool multiplexed = m % 20 == 19;
        for (int s = 0; s < signalsPerMessage; ++s) {
            out += " SG_ S" + QByteArray::number(m) + '_' + QByteArray::number(s);
            if (multiplexed)
                out += s == 0 ? " M" : " m" + QByteArray::number(s % 4);
            out += " : " + QByteArray::number(s * 8) + "|8@1" + (s % 3 == 0 ? '-' : '+') + " (0." +
                   QByteArray::number(s + 1) + ",-" + QByteArray::number(s * 10) + ") [0|" + QByteArray::number(250 + s) +
                   "] \"" + (s % 2 == 0 ? "km/h" : "degC") + "\" GW\n";
        }
        out += '\n';
    }
    for (int m = 0; m < messages; ++m) {
        for (int s = 0; s < signalsPerMessage; ++s)
            out += "CM_ SG_ " + QByteArray::number(id(m)) + " S" + QByteArray::number(m) + '_' +
                   QByteArray::number(s) + " \"Sig " + QByteArray::number(s) + " of " + QByteArray::number(m) + "\";\n";
    }
    for (int m = 0; m < messages; ++m) {
        out += "VAL_ " + QByteArray::number(id(m)) + " S" + QByteArray::number(m) + "_1 0 \"Off\" 1 \"On\"";
        out += m % 2 == 0 ? " 2 \"Error\" ;\n" : "\n 2 \"Error\" 3 \"n/a\" ;\n";
    }
    return out;
}

} // namespace dbcbench
