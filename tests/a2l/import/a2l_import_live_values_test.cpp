// Measurements as the import makes them, placed into a DAQ list as the selection places them and decoded from
// DTOs as the CAN and Ethernet pages decode them: the live value and the text every table shows for it.
#include "a2l_import_support.h"
#include "a2l_live_value_text.h"
#include "a2l_target_interface.h"
#include "can_msg_class.h"
#include "eth_frame_class.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace a2limporttest;

namespace {

// sx: SIGN_EXTEND of 12 bits in an SWORD; sr: the same in the bits above a right shift of 4; rat: RAT_FUNC whose
// raw value 10 is a pole (raw = (10 p + 1) / p); nc: NO_COMPU_METHOD in rpm.
QByteArray module(int kind)
{
    const QByteArray transport = kind == A2L_TARGET_CAN
                                     ? "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 CAN_ID_SLAVE 0x602 /end XCP_ON_CAN\n"
                                     : "/begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS \"10.0.0.2\" /end XCP_ON_UDP_IP\n";
    return identMethod()
           + "/begin COMPU_METHOD rat \"\" RAT_FUNC \"%6.2\" \"-\" COEFFS 0 10 1 0 1 0 /end COMPU_METHOD\n"
             "/begin MEASUREMENT sx \"\" SWORD ident 1 0 -2048 2047 ECU_ADDRESS 0x100 BIT_MASK 0x0FFF "
             "/begin BIT_OPERATION SIGN_EXTEND /end BIT_OPERATION /end MEASUREMENT\n"
             "/begin MEASUREMENT sr \"\" SWORD ident 1 0 -2048 2047 ECU_ADDRESS 0x104 BIT_MASK 0xFFF0 "
             "/begin BIT_OPERATION RIGHT_SHIFT 4 SIGN_EXTEND /end BIT_OPERATION /end MEASUREMENT\n"
             "/begin MEASUREMENT rat \"\" UBYTE rat 1 0 -100 100 ECU_ADDRESS 0x102 /end MEASUREMENT\n"
             "/begin MEASUREMENT nc \"\" UWORD NO_COMPU_METHOD 1 0 0 65535 ECU_ADDRESS 0x110 PHYS_UNIT \"rpm\" "
             "/end MEASUREMENT\n"
             "/begin IF_DATA XCP\n"
             "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE "
             "/end PROTOCOL_LAYER\n"
             "/begin DAQ DYNAMIC 1 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
             "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n"
             "/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n"
             "/end DAQ\n"
           + transport + "/end IF_DATA\n";
}

} // namespace

TEST(A2lImportLiveValues, EachMeasurementShowsTheValueItsFileDescribes)
{
    struct Case {
        const char* name;
        std::vector<quint8> raw; // little-endian, as the DTO carries it
        QString text;
    };
    const Case cases[] = {
        {"sx", {0xFF, 0x07}, "raw:2047.000"},
        {"sx", {0x00, 0x08}, "raw:-2048.000"},
        {"sx", {0xFF, 0x0F}, "raw:-1.000"},
        {"sr", {0xF0, 0x7F}, "raw:2047.000"},
        {"sr", {0x00, 0x80}, "raw:-2048.000"},
        {"rat", {11}, "1.000"},
        {"rat", {10}, "raw:10.000"}, // a pole: no physical value
        {"nc", {0xD2, 0x04}, "NC:1234.000"},
    };
    for (const int kind : {A2L_TARGET_CAN, A2L_TARGET_ETHERNET}) {
        SCOPED_TRACE(kind == A2L_TARGET_CAN ? "CAN" : "Ethernet");
        StreamingClass_A2L_Module m;
        const ImportRun run = runImport(writeModule("live_values.a2l", module(kind)), kind, m);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        const StreamingClass_A2L_MEASUREMENT* nc = measurementNamed(m, "nc");
        ASSERT_NE(nc, nullptr);
        const StreamingClass_A2L_COMPU_METHOD* ncMethod = m.get_compu_method(*nc);
        ASSERT_NE(ncMethod, nullptr);
        EXPECT_EQ(ncMethod->unit, QStringLiteral("rpm"));

        // Each measurement alone in the one DAQ list, as a tick in the selection places it.
        StreamingClass_A2L_CFG& cfg = m.get_a2l_cfg();
        ASSERT_EQ(cfg.daqs.size(), 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.raw.front()));
            StreamingClass_A2L_MEASUREMENT* target = nullptr;
            for (StreamingClass_A2L_MEASUREMENT* x : m.measurements) {
                x->selection_flags = 0;
                cfg.daqs[0]->remove_measurement(*x);
                if (x->name == QLatin1String(c.name))
                    target = x;
            }
            ASSERT_NE(target, nullptr);
            target->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording | StreamingClass_A2L_MEASUREMENT::kSelLive;
            ASSERT_TRUE(cfg.daqs[0]->add_measurement(cfg, cfg.assign_strategy, *target));
            cfg.number_daqs_and_odts();
            std::vector<uint8_t> dto{cfg.daqs[0]->odts.front()->pid};
            dto.insert(dto.end(), c.raw.begin(), c.raw.end());

            std::unique_ptr<RawMessageBaseClass> message;
            if (kind == A2L_TARGET_CAN) {
                auto frame = std::make_unique<CAN_Msg_Class>();
                frame->set_from_record(0, 0x602, dto.data(), uint8_t(dto.size()));
                message = std::move(frame);
            } else {
                message = std::make_unique<ETH_Frame_Class>(dto.data(), uint32_t(dto.size()));
            }
            const QList<StreamingClass_A2L_MEASUREMENT*> live =
                m.extract_live_values({message.get()}, StreamingClass_A2L_MEASUREMENT::kSelLive);
            ASSERT_EQ(live.size(), 1);
            EXPECT_EQ(a2lLiveValueText(m, *target, m.get_compu_method(*target)), c.text);
        }
    }
}
