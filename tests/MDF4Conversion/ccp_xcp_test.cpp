/*
 * Checks how CCP and XCP measurements are taken from logged DTOs, from the single signal up to the
 * channel groups built from a configuration. The first tests feed a signal, its byte container and
 * the rational-function inversion by hand. The group tests build an A2L module in memory, let
 * createGroups() turn it into groups and compare their layout, sample counts, record bytes and
 * messages. A split measurement keeps the bytes it has received between calls, so the order in
 * which the tests feed its DTOs matters.
 */
#include "a2l_measurement_channels.h"
#include "a2l_test_config.h"
#include "ccp_xcp_signal.h"
#include "interface_mdf4_can_ccp_xcp.h"
#include "interface_mdf4_eth_xcp.h"
#include "worker_test_util.h"

#include <cmath>
#include <cstring>

using namespace convtest;

namespace {

QByteArray hex(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())).toHex();
}

// A DTO on CAN channel 3.
StdLogEntry dto(uint32_t id, const QByteArray& data, uint32_t t = 1)
{
    return entryOf(canEntry(3, t, id, data));
}

TEST(CcpXcpSignal, NotSplitMatchesByIdentifierLengthAndPid)
{
    std::unique_ptr<StreamingClass_A2L_MEASUREMENT> m(a2lMeasurement(QStringLiteral("A"), A2L_UWORD, QString()));
    CCP_XCP_Signal s(CCP_XCP_Signal::Can);
    s.measurement = m.get();
    s.canId = 0x80000123u; // a 29-bit identifier 0x123
    // The part names PID 7 and two value bytes at offset 2, counted from after the PID, which is
    // why 0x34 0x12 stands at index 3 of the payload.
    s.parts.push_back({7, 2, 2, 0});
    const StdLogEntry frame = dto(0x123 | (1u << 30), bytesOf({7, 0, 0, 0x34, 0x12, 0, 0, 0}));
    ASSERT_TRUE(s.processMessage(&frame));
    EXPECT_EQ(s.getU64Value(frame.payloadData(), frame.payloadSize()), 0x1234u);
    const StdLogEntry standard = dto(0x123, bytesOf({7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(s.processMessage(&standard)); // the value decides, not the format
    const StdLogEntry otherPid = dto(0x123, bytesOf({8, 0, 0, 0, 0, 0, 0, 0}));
    // These six bytes still include indexes 3 and 4, so it is the length of the frame, not a lack
    // of value bytes, that must make the signal refuse it.
    const StdLogEntry six = dto(0x123, bytesOf({7, 0, 0, 0, 0, 0}));
    const StdLogEntry otherId = dto(0x124, bytesOf({7, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(s.processMessage(&otherPid));
    EXPECT_FALSE(s.processMessage(&six));
    EXPECT_FALSE(s.processMessage(&otherId));
}

TEST(CcpXcpSignal, SplitValueCompletesWithItsLastPartAndStartsAnew)
{
    std::unique_ptr<StreamingClass_A2L_MEASUREMENT> m(a2lMeasurement(QStringLiteral("L"), A2L_ULONG, QString()));
    CCP_XCP_Signal s(CCP_XCP_Signal::Ethernet);
    s.measurement = m.get();
    s.splitted = 1;
    s.parts.push_back({1, 0, 2, 0});
    s.parts.push_back({2, 4, 2, 2});
    s.byteContainer.resize(4);
    const StdLogEntry first = entryOf(timedEntry(12, 0, 1, bytesOf({1, 0x44, 0x33}), 1));
    const StdLogEntry again = entryOf(timedEntry(12, 0, 2, bytesOf({1, 0x04, 0x03}), 1));
    // The second part starts at offset 4 after the PID, so the nines are passed over. With the
    // newer 04 03 in front, the bytes 04 03 22 11 read 0x11220304.
    const StdLogEntry second = entryOf(timedEntry(12, 0, 3, bytesOf({2, 9, 9, 9, 9, 0x22, 0x11}), 1));
    EXPECT_FALSE(s.processMessage(&first));
    EXPECT_FALSE(s.processMessage(&again)); // repeated bytes: the newer ones win
    ASSERT_TRUE(s.processMessage(&second));
    EXPECT_EQ(s.getU64Value(second.payloadData(), second.payloadSize()), 0x11220304u);
    // The first part alone must not complete the value again: the bytes of the finished value no
    // longer count.
    EXPECT_FALSE(s.processMessage(&first));
}

TEST(CcpXcpSignal, ContainerReportsCompletenessAndRepeats)
{
    // A container of no bytes has nothing to wait for, so it is complete even for an empty part
    // with a null pointer.
    CCP_XCP_Splitted_Byte_Container empty;
    EXPECT_EQ(empty.addReceivedByte(0, nullptr, 0), CCP_XCP_Splitted_Byte_Container::Complete);
    CCP_XCP_Splitted_Byte_Container c(3);
    const uint8_t b[3] = {1, 2, 3};
    EXPECT_EQ(c.addReceivedByte(0, b, 2), CCP_XCP_Splitted_Byte_Container::Incomplete);
    // Places 1 and 2 are written: place 1 held a byte already, which gives Repeated, and place 2
    // was the last one open, which gives Complete.
    EXPECT_EQ(c.addReceivedByte(1, b, 2),
              CCP_XCP_Splitted_Byte_Container::Complete | CCP_XCP_Splitted_Byte_Container::Repeated);
    EXPECT_EQ(c.bytes, std::vector<uint8_t>({1, 1, 2}));
    EXPECT_EQ(c.addReceivedByte(2, b, 2), CCP_XCP_Splitted_Byte_Container::Complete); // past the end: ignored
}

// One inversion: the six coefficients a to f describe raw = (a x^2 + b x + c) / (d x^2 + e x + f),
// and the expected value is the x that belongs to the raw value.
struct RatCase {
    const char* what;
    double coeffs[6];
    double raw;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of its bytes.
void PrintTo(const RatCase& c, std::ostream* os)
{
    *os << c.what;
}

class RatFunc : public ::testing::TestWithParam<RatCase> {};

TEST_P(RatFunc, PhysicalFromRaw)
{
    const RatCase& k = GetParam();
    StreamingClass_A2L_COMPU_METHOD m;
    m.conversion_type = A2L_CONV_RAT_FUNC;
    std::copy(k.coeffs, k.coeffs + 6, m.coeffs);
    const double x = invertRatFunc(m, k.raw);
    // NaN is unequal to itself, so the case without a solution needs a check of its own.
    if (std::isnan(k.expected))
        EXPECT_TRUE(std::isnan(x));
    else
        EXPECT_DOUBLE_EQ(x, k.expected);
}

// In the first case 10 = 2x gives 5. In the square case 4 = x^2 has the roots 2 and -2, and the
// negative one is expected. The raw literal of the last case has no exact double and rounds to
// 2^64, so both its numbers are equal; a detour through a signed 64-bit integer could not hold
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RatFunc,
    ::testing::Values(RatCase{"twice", {0, 2, 0, 0, 0, 1}, 10, 5}, RatCase{"identity", {0, 1, 0, 0, 0, 1}, 7, 7},
                      RatCase{"square", {1, 0, 0, 0, 0, 1}, 4, -2},
                      RatCase{"no real root", {1, 0, 0, 0, 0, 1}, -4, std::nan("")},
                      RatCase{
                          "uint64 stays positive", {0, 1, 0, 0, 0, 1}, 18446744073709551615.0, 18446744073709551616.0}),
    caseName<RatCase>);

TEST(A2lChannels, DataTypesAndSizes)
{
    const std::vector<uint8_t> types = {0, 2, 0, 2, 0, 2, 0, 2, 4, 4, 0};
    for (uint8_t t = 0; t <= 10; ++t)
        EXPECT_EQ(a2lToCNDType(t), types[t]) << int(t);
}

// CAN channel 3 with one module: ODT 0x10 holds A (SWORD, linear) and B, C (two names at one address); a ULONG
// measurement L is split into three elements over ODTs 0x10 and 0x11; R is RAT_FUNC; V a verbal table.
struct CanModule {
    explicit CanModule(quint8 transport = ACTIVE_A2L_IF_CCP_XCP_O_CAN, quint8 exportOptions = 0)
        : cfg(QStringLiteral("t"))
    {
        StreamingClass_Cfg_CAN& can = cfg.cfg_can[3];
        can.can_enabled = 1;
        can.export_options = exportOptions;
        auto* lin = a2lMethod(QStringLiteral("lin"), A2L_CONV_LINEAR, QStringLiteral("km/h"));
        lin->coeffs_linear[0] = 0.5;
        lin->coeffs_linear[1] = -10;
        auto* rat = a2lMethod(QStringLiteral("rat"), A2L_CONV_RAT_FUNC);
        const double c[6] = {0, 2, 0, 0, 0, 1};
        std::copy(c, c + 6, rat->coeffs);
        auto* verb = a2lMethod(QStringLiteral("verb"), A2L_CONV_TAB_VERB);
        verb->compu_tab_ref = QStringLiteral("vt");
        auto* vtab = new StreamingClass_A2L_COMPU_VTAB;
        vtab->name = QStringLiteral("vt");
        // The key -1 is what V, an SBYTE, reads from the byte 0xFF that the tests send, so the
        // table covers a negative value.
        for (const auto& p : {std::make_pair(-1, "minus"), std::make_pair(1, "one")}) {
            auto* pair = new StreamingClass_A2L_COMPU_VTAB_PAIR;
            pair->value = p.first;
            pair->text = QString::fromLatin1(p.second);
            vtab->pairs << pair;
        }
        // The payload after the PID is filled in element order. In ODT 0x10, A takes bytes 1 and
        // 2, B and C share 3 and 4, the first byte of L is 5, and Missing and N take 6 and 7. In
        // ODT 0x11, L takes bytes 1 to 3, R byte 4 and V byte 5. The DTOs in the tests below
        // follow this layout, so a change here moves their bytes too.
        setModule(can.a2l_module, transport,
                  {a2lMeasurement(QStringLiteral("A"), A2L_SWORD, QStringLiteral("lin")),
                   a2lMeasurement(QStringLiteral("B"), A2L_UWORD, QStringLiteral("id")),
                   a2lMeasurement(QStringLiteral("C"), A2L_SWORD, QStringLiteral("id")),
                   a2lMeasurement(QStringLiteral("L"), A2L_ULONG, QStringLiteral("id")),
                   a2lMeasurement(QStringLiteral("R"), A2L_UBYTE, QStringLiteral("rat")),
                   a2lMeasurement(QStringLiteral("V"), A2L_SBYTE, QStringLiteral("verb")),
                   a2lMeasurement(QStringLiteral("N"), A2L_UBYTE, QStringLiteral("nomethod"))},
                  {lin, rat, verb, a2lMethod(QStringLiteral("id"), A2L_CONV_IDENTICAL)},
                  {a2lDaq(0x200, {a2lOdt(0x10, {{2, {QStringLiteral("A")}},
                                                {2, {QStringLiteral("B"), QStringLiteral("C")}},
                                                {1, {QStringLiteral("L")}, 1, 0},
                                                {1, {QStringLiteral("Missing")}},
                                                {1, {QStringLiteral("N")}}}),
                                  a2lOdt(0x11, {{2, {QStringLiteral("L")}, 1, 1},
                                                {1, {QStringLiteral("L")}, 1, 3},
                                                {1, {QStringLiteral("R")}},
                                                {1, {QStringLiteral("V")}}})})});
        can.a2l_module.set_compu_vtabs({vtab});
    }
    TerminalStruct cfg;
};

TEST(CanCcpXcpGroups, OdtGroupsAndSplitMeasurementGroupsInWalkOrder)
{
    Conversion c;
    CanModule module;
    const auto groups = Interface_MDF4_CAN_CCP_XCP::createGroups(&c.context, module.cfg, 3);
    // L has a group of its own, as its value is finished by another DTO than the one that starts
    // it; R and V follow because ODT 0x11 is walked later. Missing has no measurement and N no
    // known method, and neither appears.
    EXPECT_EQ(groupLayout(groups),
              QStringList({QStringLiteral("CAN_3_CCP_XCP:A,B,C"), QStringLiteral("CAN_3_CCP_XCP:L"),
                           QStringLiteral("CAN_3_CCP_XCP:R,V")}));
    EXPECT_TRUE(c.messages.status.empty());
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& g : groups) {
        for (const auto& ch : g->dataChannels)
            ch->context = &c.context;
    }
    const auto& a = static_cast<const MDF4_DataChannel_Linear&>(*groups[0]->dataChannels[0]);
    EXPECT_DOUBLE_EQ(a.factor, 0.5);
    EXPECT_DOUBLE_EQ(a.offset, -10);
    // R is a UBYTE in the DTO, but its channel is 8 bytes wide because the record holds the
    // inverted value as a double, not the raw byte.
    const auto& r = *groups[2]->dataChannels[0];
    EXPECT_EQ(r.dataType, 4u);
    EXPECT_EQ(r.byteSize, 8u);

    // One DTO of ODT 0x10: A = -2, B and C read the same bytes; the first byte of L.
    const StdLogEntry odt10 = dto(0x200, bytesOf({0x10, 0xFE, 0xFF, 0x01, 0x80, 0x44, 0, 0}), 5);
    const StdLogEntry odt10OtherChannel = entryOf(canEntry(2, 5, 0x200, bytesOf({0x10, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(groups[0]->processLogEntry(&odt10OtherChannel));
    ASSERT_TRUE(groups[0]->processLogEntry(&odt10));
    // Only one of L's four bytes has arrived, so no sample may be counted yet; odt11 brings the
    // other three.
    EXPECT_FALSE(groups[1]->processLogEntry(&odt10));
    const StdLogEntry odt11 = dto(0x200, bytesOf({0x11, 0x33, 0x22, 0x11, 10, 0xFF, 0, 0}), 6);
    EXPECT_TRUE(groups[1]->processLogEntry(&odt11));
    EXPECT_TRUE(groups[2]->processLogEntry(&odt11));
    EXPECT_EQ(groups[0]->getSampleCount(), 1u);
    EXPECT_EQ(groups[1]->getSampleCount(), 1u);
    // R takes 8 bytes as a double and V 1 byte; the other 8 belong to neither channel.
    EXPECT_EQ(groups[2]->recordSize(), 8u + 8u + 1u);
}

TEST(CanCcpXcpGroups, RecordBytes)
{
    Conversion c;
    CanModule module;
    const auto groups = Interface_MDF4_CAN_CCP_XCP::createGroups(&c.context, module.cfg, 3);
    std::vector<uint8_t> out;
    auto& a = *groups[0]->dataChannels[0];
    auto& l = *groups[1]->dataChannels[0];
    auto& r = *groups[2]->dataChannels[0];
    for (auto* ch : {&a, &l, &r})
        ch->context = &c.context;
    const StdLogEntry odt10 = dto(0x200, bytesOf({0x10, 0xFE, 0xFF, 0x01, 0x80, 0x44, 0, 0}));
    const StdLogEntry odt11 = dto(0x200, bytesOf({0x11, 0x33, 0x22, 0x11, 10, 0xFF, 0, 0}));
    ASSERT_TRUE(a.extractData(&odt10, out));
    // The record holds A's raw bytes, not the physical value: FE FF is -2, and the factor and
    // offset, which would make it -11, stay with the channel.
    EXPECT_EQ(hex(out), QByteArray("feff"));
    out.clear();
    EXPECT_FALSE(l.extractData(&odt10, out));
    // The vector is not cleared after the refused call, so the comparison also expects that call
    // to have left no bytes behind.
    ASSERT_TRUE(l.extractData(&odt11, out));
    EXPECT_EQ(hex(out), QByteArray("44332211"));
    out.clear();
    ASSERT_TRUE(r.extractData(&odt11, out));
    double v = 0;
    std::memcpy(&v, out.data(), 8);
    EXPECT_DOUBLE_EQ(v, 5.0);
}

TEST(CanCcpXcpGroups, GatesAndNames)
{
    Conversion c;
    EXPECT_TRUE(
        Interface_MDF4_CAN_CCP_XCP::createGroups(&c.context, CanModule(ACTIVE_A2L_IF_XCP_O_UDP).cfg, 3).empty());
    CanModule disabled;
    disabled.cfg.cfg_can[3].can_enabled = 0;
    EXPECT_TRUE(Interface_MDF4_CAN_CCP_XCP::createGroups(&c.context, disabled.cfg, 3).empty());
    // The temporary module is gone after this statement, so only what the groups keep themselves
    // may be read from them. The export option 4 puts the group name in front of the channel name.
    const auto named = Interface_MDF4_CAN_CCP_XCP::createGroups(&c.context, CanModule(1, 4).cfg, 3);
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named[0]->dataChannels[0]->name, QStringLiteral("CAN_3_CCP_XCP_A"));
}

TEST(CanCcpXcpGroups, IncompleteAndLeftBehindSplitMeasurements)
{
    Conversion c;
    TerminalStruct cfg(QStringLiteral("t"));
    cfg.cfg_can[0].can_enabled = 1;
    // P: a ULONG of which only 2 bytes are configured; Q: a split-flagged element that holds the whole UWORD.
    setModule(cfg.cfg_can[0].a2l_module, ACTIVE_A2L_IF_CCP_XCP_O_CAN,
              {a2lMeasurement(QStringLiteral("P"), A2L_ULONG, QStringLiteral("id")),
               a2lMeasurement(QStringLiteral("Q"), A2L_UWORD, QStringLiteral("id")),
               a2lMeasurement(QStringLiteral("X"), A2L_UWORD, QStringLiteral("id"))},
              {a2lMethod(QStringLiteral("id"), A2L_CONV_IDENTICAL)},
              {a2lDaq(0x300, {a2lOdt(1, {{2, {QStringLiteral("P")}, 1, 0},
                                         {2, {QStringLiteral("Q")}, 1, 0},
                                         {1, {QStringLiteral("X")}, 1, 3}})})});
    const auto groups = Interface_MDF4_CAN_CCP_XCP::createGroups(&c.context, cfg, 0);
    // P is left out because two of its four bytes would never arrive. Q needs no second part: its
    // one element already fills both bytes.
    EXPECT_EQ(groupLayout(groups), QStringList({QStringLiteral("CAN_0_CCP_XCP:Q")}));
    EXPECT_EQ(c.messages.status,
              std::vector<std::string>({"Possibly converting an old log without Splitted / Not Splitted Flag.."}));
    // X's part reaches past its 2-byte value.
    ASSERT_EQ(c.messages.errors.size(), 1u);
    EXPECT_NE(c.messages.errors[0].find("measurement X"), std::string::npos);
}

TEST(EthXcpGroups, GateByXcpSelectionAndTransport)
{
    Conversion c;
    TerminalStruct cfg(QStringLiteral("t"));
    setModule(
        cfg.cfg_ethernet.get_a2l_module(), ACTIVE_A2L_IF_XCP_O_UDP,
        {a2lMeasurement(QStringLiteral("E"), A2L_UWORD, QStringLiteral("id"))},
        {a2lMethod(QStringLiteral("id"), A2L_CONV_IDENTICAL)},
        {a2lDaq(0, {a2lOdt(4, {{2, {QStringLiteral("E")}}})}), a2lDaq(0, {a2lOdt(4, {{2, {QStringLiteral("E")}}})})});
    // The module and its DAQ lists are in place, but the module selection has not been set yet, so
    // no group may come out.
    EXPECT_TRUE(Interface_MDF4_ETH_XCP::createGroups(&c.context, cfg, 0).empty());
    cfg.cfg_ethernet.set_module_selection(1);
    const auto groups = Interface_MDF4_ETH_XCP::createGroups(&c.context, cfg, 0);
    // Equal PIDs in two DAQ lists do not merge them: each list gives its own group, under the same
    // name.
    EXPECT_EQ(groupLayout(groups), QStringList({QStringLiteral("ETH_0_XCP:E"), QStringLiteral("ETH_0_XCP:E")}));
    for (const auto& g : groups)
        g->dataChannels[0]->context = &c.context;
    // Both DAQ lists' groups take a DTO of PID 4; a tunnelled message (header byte 1 = 2) is no DTO.
    const StdLogEntry frame = entryOf(timedEntry(12, 0, 9, bytesOf({4, 0x34, 0x12}), 1));
    const StdLogEntry tunnelled = entryOf(timedEntry(12, 0, 10, bytesOf({4, 0x34, 0x12}), 2));
    EXPECT_TRUE(groups[0]->processLogEntry(&frame));
    EXPECT_TRUE(groups[1]->processLogEntry(&frame));
    EXPECT_FALSE(groups[0]->processLogEntry(&tunnelled));
    // The module selection is still 1 here, so the empty result shows that the transport alone
    // closes the gate.
    cfg.cfg_ethernet.get_a2l_module().get_a2l_cfg().set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    EXPECT_TRUE(Interface_MDF4_ETH_XCP::createGroups(&c.context, cfg, 0).empty());
}

} // namespace
