// An A2L file from any bytes through the import job, then the signal selection worked as a user works it: cells
// of the DAQ-list columns ticked and unticked, rows removed. A removal may drop measurements that no DAQ list
// carries, but never one that a list still carried: that would lose a signal the user had selected.
//
// Input: the interface kind (first byte, bit 0), the number n of steps (second byte), n steps of two bytes
// (a: bit 7 set removes a row, else toggles the cell of DAQ list a; b: the row), then the A2L text.
#include "a2l_fuzz_import.h"
#include "model_a2l_signals.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray steps(std::initializer_list<std::pair<int, int>> list)
{
    QByteArray bytes(1, char(list.size()));
    for (const auto& step : list) {
        bytes += char(step.first);
        bytes += char(step.second);
    }
    return bytes;
}

// An ECU with measurements of every width, an array, and a name written twice.
QByteArray manySignals()
{
    QByteArray text = "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n"
                      "/begin COMPU_METHOD id \"\" IDENTICAL \"%6.2\" \"\" /end COMPU_METHOD\n";
    const char* types[] = {"UBYTE", "UWORD", "ULONG", "SBYTE", "FLOAT32_IEEE", "SWORD", "UBYTE", "ULONG"};
    for (int i = 0; i < 8; ++i)
        text += "/begin MEASUREMENT m" + QByteArray::number(i % 6) + " \"\" " + types[i] + " id 1 0 0 1 ECU_ADDRESS 0x"
                + QByteArray::number(0x100 + 0x10 * i, 16) + " /end MEASUREMENT\n";
    text += "/begin MEASUREMENT arr \"\" UWORD id 1 0 0 1 ECU_ADDRESS 0x400 MATRIX_DIM 3 /end MEASUREMENT\n"
            "/begin IF_DATA XCP\n"
            "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE "
            "/end PROTOCOL_LAYER\n"
            "/begin DAQ DYNAMIC 2 3 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
            "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
            "/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n"
            "/begin EVENT \"1 ms\" \"e1\" 1 DAQ 1 1 6 0 /end EVENT\n/end DAQ\n"
            "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 CAN_ID_SLAVE 0x602 /end XCP_ON_CAN\n/end IF_DATA\n"
            "/end MODULE\n/end PROJECT\n";
    return text;
}

bool carried(const StreamingClass_A2L_Module& module, const StreamingClass_A2L_MEASUREMENT& m)
{
    for (const StreamingClass_A2L_DAQ* daq : module.a2l_cfg.daqs)
        if (daq && daq->contains_measurement(m))
            return true;
    return false;
}

} // namespace

VKD_FUZZ_SEEDS(a2l_selection)
{
    // Tick six rows into the first two lists, then take three out again.
    const QByteArray work = steps({{0, 0}, {1, 1}, {0, 2}, {1, 3}, {0, 4}, {1, 5}, {0x80, 2}, {0x80, 0}, {0x80, 1}});
    return {{"xcp_can_dynamic", "\x01" + work + vkdfuzz::fixture("a2l/import/xcp_can_dynamic.a2l")},
            {"xcp_can_static", "\x01" + work + vkdfuzz::fixture("a2l/import/xcp_can_static.a2l")},
            {"ccp", "\x01" + work + vkdfuzz::fixture("a2l/import/ccp.a2l")},
            {"xcp_udp", QByteArray(1, '\0') + work + vkdfuzz::fixture("a2l/import/xcp_udp.a2l")},
            {"many_signals", "\x01"
                                 + steps({{0, 0},
                                          {0, 1},
                                          {0, 2},
                                          {1, 3},
                                          {0, 4},
                                          {0, 5},
                                          {1, 6},
                                          {0, 7},
                                          {0, 8},
                                          {0x80, 1},
                                          {0x80, 3},
                                          {0, 0},
                                          {0x80, 0}})
                                 + manySignals()}};
}

VKD_FUZZ_TARGET(a2l_selection)
{
    vkdfuzz::quietMessages();
    vkdfuzz::Input input(data, size);
    const int kind = a2lfuzz::interfaceKind(input);
    const QByteArray work = input.bytes(2 * size_t(input.u8()));
    StreamingClass_A2L_Module module;
    if (!a2lfuzz::importA2l(kind, input.rest(), module))
        return 0;

    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    for (int i = 0; i + 1 < work.size(); i += 2) {
        const auto a = uint8_t(work[i]);
        const auto b = uint8_t(work[i + 1]);
        const int rows = model.rowCount();
        const int lists = model.columnCount() - Model_A2L_Signals::kFirstDaqColumn;
        if (rows == 0 || lists <= 0)
            break;
        const int row = b % rows;
        if (!(a & 0x80)) {
            const QModelIndex cell = model.index(row, Model_A2L_Signals::kFirstDaqColumn + a % lists);
            const bool ticked = model.data(cell, Qt::CheckStateRole).toInt() == Qt::Checked;
            model.setData(cell, int(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
            continue;
        }
        // Every measurement a list carries, but the one removed, must still be there, and still carried.
        std::vector<const StreamingClass_A2L_MEASUREMENT*> kept;
        for (int r = 0; r < module.measurements.size(); ++r)
            if (r != row && module.measurements[r] && carried(module, *module.measurements[r]))
                kept.push_back(module.measurements[r]);
        model.removeRows(row, 1);
        for (const StreamingClass_A2L_MEASUREMENT* m : kept) {
            if (!module.measurements.contains(const_cast<StreamingClass_A2L_MEASUREMENT*>(m)) || !carried(module, *m)) {
                std::fprintf(stderr, "a2l_selection: removing row %d lost a selected signal\n", row);
                std::abort();
            }
        }
    }
    return 0;
}
