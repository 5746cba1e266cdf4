// The interface data (CCP, XCP protocol layer, DAQ, events, DAQ lists, transports) and the transport decision.
#include "a2l_import_support.h"
#include "a2l_target_interface.h"

#include <gtest/gtest.h>

#include <functional>

using namespace a2limporttest;

namespace {

// The start of the refusal that the CAN page gives for values it is unsure of. The details follow
// after a newline, so the tests append "\n" and the messages to it, or check only that the error
// starts with it. The wording and its line break must match the import's text exactly.
const QString kNewBlocks =
    QStringLiteral("The A2L File contains some new blocks, which we are unsure how to interpret.\nPlease "
                   "contact your developer of trust with the file.");

// Builds a DAQ block for any mode. The numbers in its header stay the same whatever children go
// in, so what a case expects of events and lists comes from its EVENT and DAQ_LIST blocks alone:
// 129 events under this header still give 129 lists.
QByteArray daqBlock(const QByteArray& mode, const QByteArray& children,
                    const QByteArray& addrExt = "ADDRESS_EXTENSION_FREE",
                    const QByteArray& idf = "IDENTIFICATION_FIELD_TYPE_ABSOLUTE",
                    const QByteArray& flags = QByteArray())
{
    return "/begin DAQ " + mode + " 8 3 0 OPTIMISATION_TYPE_DEFAULT " + addrExt + " " + idf
           + " GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8\n" + flags + "\n" + children + "/end DAQ\n";
}

// The byte-order word is passed through unchecked, so that tests can put in words the import does
// not read. The default MAX_DTO of 8 is the most a classic CAN frame carries; 16 or 64 makes the
// CAN page refuse the file, unless the transport holds CAN_FD.
QByteArray protocolLayer(const QByteArray& order, const QByteArray& maxDto = "8")
{
    return "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 " + maxDto + " " + order
           + " ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER\n";
}

// The long name is the short one plus " long", which lets a test tell the two fields apart: "c1a"
// gives the name "c1a long" and the short name "c1a". Numbers are passed as text so that a case
// can choose decimal or hexadecimal. The defaults come back as a period_rate of 10 and a
// period_unit of 6.
QByteArray event(const QByteArray& shortName, const QByteArray& id, const QByteArray& type = "DAQ",
                 const QByteArray& cycle = "10", const QByteArray& unit = "6")
{
    return "/begin EVENT \"" + shortName + " long\" \"" + shortName + "\" " + id + " " + type + " 1 " + cycle + " "
           + unit + " 0 /end EVENT\n";
}

// The slave's identifier, 0x602, is the one the DAQ lists are expected to carry on CAN when
// nothing fixes another for them. There is no bit timing here, so the import's defaults apply.
const QByteArray kCanTransport = "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 CAN_ID_SLAVE 0x602 /end XCP_ON_CAN\n";
const QByteArray kUdpTransport = "/begin XCP_ON_UDP_IP 0x0100 5555 /end XCP_ON_UDP_IP\n";
const QByteArray kTcpTransport = "/begin XCP_ON_TCP_IP 0x0100 5555 /end XCP_ON_TCP_IP\n";

QByteArray xcp(const QByteArray& children)
{
    return "/begin IF_DATA XCP\n" + children + "/end IF_DATA\n";
}

QByteArray ccp(const QByteArray& children)
{
    return "/begin IF_DATA ASAP1B_CCP\n" + children + "/end IF_DATA\n";
}

// The smallest transport block the CCP tests use. Its last number is the byte order, 2, which the
// import names as "low byte first" when a MOD_COMMON word cannot be read.
const QByteArray kTpBlob = "/begin TP_BLOB 0x0201 0x0100 0x200 0x201 0x0039 2 /end TP_BLOB\n";

ImportRun import(StreamingClass_A2L_Module& module, const QByteArray& body, int kind)
{
    const QString path = writeModule(
        "interface.a2l", identMethod()
                             + "/begin MEASUREMENT m \"signal\" UBYTE ident 1 0 0 1 ECU_ADDRESS 0x10 /end MEASUREMENT\n"
                             + body);
    // The result carries success, error and warning, while what was read lands in the caller's
    // module. The tests use a new module for each case, so that nothing from an earlier case can
    // satisfy a check.
    return runImport(path, kind, module);
}

} // namespace

// Checks which transport an interface kind picks, or the exact text it refuses with. The CAN page
// looks for CCP and XCP on CAN, the Ethernet page for XCP on UDP and TCP. One match is taken, two
// are refused with their lines. With none, the text points to the other page if that page could
// load the file, explains why it could not if it offers two, and otherwise says what was looked
// for.
TEST(A2lImportInterface, TransportDecision)
{
    struct Case {
        const char* what;
        QByteArray body;
        int kind;
        QString error; // empty: success
        quint8 transport;
        bool xcpBit;
    };
    // Five lines of text: the protocol layer, then the four of the DAQ block. It passes the CAN
    // checks, so a refusal in a case that uses it comes from the transports and not from these
    // values.
    const QByteArray dynamicDaq = protocolLayer("BYTE_ORDER_MSB_LAST") + daqBlock("DYNAMIC", event("e", "0"));
    // The refusal says what the page looked for.
    const QString noCan =
        QStringLiteral("No supported configuration found: the file has no CCP or XCP on CAN interface data.");
    const QString noEthernet = QStringLiteral(
        "No supported configuration found: the file has no XCP on Ethernet (UDP or TCP) interface data.");
    // The order of the checks shows in the cases with predefined lists. With MAX_DTO 8 the refusal
    // is the one about predefined lists; with MAX_DTO 16 as well, the text about new blocks is
    // expected alone, so unsure values are reported first. The same two faults pass on Ethernet.
    // Block names are matched by case: "xcp" and "asap1b_ccp" count as no interface data.
    const Case cases[] = {
        {"no interface data", QByteArray(), A2L_TARGET_CAN, noCan, 0, false},
        {"no interface data", QByteArray(), A2L_TARGET_ETHERNET, noEthernet, 0, false},
        {"XCP without transport", xcp(dynamicDaq), A2L_TARGET_CAN, noCan, 0, false},
        {"other interface data only", "/begin IF_DATA CANAPE_EXT 100 /end IF_DATA\n", A2L_TARGET_CAN, noCan, 0, false},
        {"CCP in lower case", "/begin IF_DATA asap1b_ccp\n" + kTpBlob + "/end IF_DATA\n", A2L_TARGET_CAN, noCan, 0,
         false},
        {"XCP in lower case", "/begin IF_DATA xcp\n" + dynamicDaq + kCanTransport + "/end IF_DATA\n", A2L_TARGET_CAN,
         noCan, 0, false},
        // Each page takes the transport it supports; only two that fit one page are refused.
        {"CAN and UDP", xcp(dynamicDaq + kCanTransport + kUdpTransport), A2L_TARGET_CAN, QString(),
         ACTIVE_A2L_IF_CCP_XCP_O_CAN, true},
        {"CAN and UDP", xcp(dynamicDaq + kCanTransport + kUdpTransport), A2L_TARGET_ETHERNET, QString(),
         ACTIVE_A2L_IF_XCP_O_UDP, true},
        {"CAN and UDP in XCPplus",
         "/begin IF_DATA XCPplus 0x0104\n" + dynamicDaq + kCanTransport + kUdpTransport + "/end IF_DATA\n",
         A2L_TARGET_ETHERNET, QString(), ACTIVE_A2L_IF_XCP_O_UDP, true},
        {"CAN and UDP in two blocks", xcp(dynamicDaq + kCanTransport) + xcp(dynamicDaq + kUdpTransport),
         A2L_TARGET_ETHERNET, QString(), ACTIVE_A2L_IF_XCP_O_UDP, true},
        {"CAN and UDP in two blocks", xcp(dynamicDaq + kCanTransport) + xcp(dynamicDaq + kUdpTransport), A2L_TARGET_CAN,
         QString(), ACTIVE_A2L_IF_CCP_XCP_O_CAN, true},
        {"CCP and XCP", ccp(kTpBlob) + xcp(dynamicDaq + kCanTransport), A2L_TARGET_CAN,
         "Multiple Supported Interfaces Found: CCP (IF_DATA ASAP1B_CCP at line 6), XCP on CAN (XCP_ON_CAN at line 15)",
         0, false},
        {"CCP and XCP on UDP", ccp(kTpBlob) + xcp(dynamicDaq + kUdpTransport), A2L_TARGET_ETHERNET, QString(),
         ACTIVE_A2L_IF_XCP_O_UDP, true},
        {"all four", ccp(kTpBlob) + xcp(dynamicDaq + kCanTransport + kUdpTransport + kTcpTransport),
         A2L_TARGET_ETHERNET,
         "Multiple Supported Interfaces Found: XCP on UDP (XCP_ON_UDP_IP at line 16), XCP on TCP (XCP_ON_TCP_IP at "
         "line 17)",
         0, false},
        {"all four", ccp(kTpBlob) + xcp(dynamicDaq + kCanTransport + kUdpTransport + kTcpTransport), A2L_TARGET_CAN,
         "Multiple Supported Interfaces Found: CCP (IF_DATA ASAP1B_CCP at line 6), XCP on CAN (XCP_ON_CAN at line 15)",
         0, false},
        {"XCP on CAN", xcp(dynamicDaq + kCanTransport), A2L_TARGET_CAN, QString(), ACTIVE_A2L_IF_CCP_XCP_O_CAN, true},
        {"XCP on CAN", xcp(dynamicDaq + kCanTransport), A2L_TARGET_ETHERNET,
         "This file does not contain a valid Ethernet configuration but it supports CAN.\nPlease try to load it "
         "under the CAN Iterfaces!",
         0, false},
        {"CCP", ccp(kTpBlob), A2L_TARGET_CAN, QString(), ACTIVE_A2L_IF_CCP_XCP_O_CAN, false},
        {"empty CCP block", ccp(QByteArray()), A2L_TARGET_CAN, QString(), ACTIVE_A2L_IF_CCP_XCP_O_CAN, false},
        {"CCP", ccp(kTpBlob), A2L_TARGET_ETHERNET,
         "This file does support only CAN CCP.\nPlease try to load it under a CAN interface!", 0, false},
        {"UDP", xcp(dynamicDaq + kUdpTransport), A2L_TARGET_ETHERNET, QString(), ACTIVE_A2L_IF_XCP_O_UDP, true},
        {"UDP", xcp(dynamicDaq + kUdpTransport), A2L_TARGET_CAN,
         "This file does not contain a valid CAN configuration but it supports UDP. \n Please try to load it under "
         "the Ethernet Interfaces!",
         0, false},
        // A file the other page refuses for its two transports is not sent there.
        {"UDP and TCP", xcp(dynamicDaq + kUdpTransport + kTcpTransport), A2L_TARGET_CAN,
         "This file does not contain a valid CAN configuration: it supports XCP on UDP and XCP on TCP, and the "
         "Ethernet Interfaces take a file that offers one of them only.",
         0, false},
        {"CCP and XCP", ccp(kTpBlob) + xcp(dynamicDaq + kCanTransport), A2L_TARGET_ETHERNET,
         "This file does not contain a valid Ethernet configuration: it supports CCP and XCP on CAN, and the CAN "
         "Interfaces take a file that offers one of them only.",
         0, false},
        {"TCP", xcp(dynamicDaq + kTcpTransport), A2L_TARGET_ETHERNET, QString(), ACTIVE_A2L_IF_XCP_O_TCP, true},
        {"TCP", xcp(dynamicDaq + kTcpTransport), A2L_TARGET_CAN,
         "This file does not contain a valid CAN configuration but it supports TCP.\nPlease try to load it under the "
         "Ethernet Interfaces!",
         0, false},
        // The CAN-XCP checks belong to that row only: unsure values and predefined lists pass on Ethernet.
        {"UDP with predefined lists and unsure values",
         xcp(protocolLayer("BYTE_ORDER_MSB_LAST", "16") + daqBlock("PREDEFINED", event("e", "0")) + kUdpTransport),
         A2L_TARGET_ETHERNET, QString(), ACTIVE_A2L_IF_XCP_O_UDP, true},
        {"CAN with predefined lists",
         xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + daqBlock("PREDEFINED", event("e", "0")) + kCanTransport),
         A2L_TARGET_CAN,
         "Predefined DAQ Lists are not Supported. DAQ (line 8): its mode PREDEFINED is neither STATIC nor DYNAMIC.", 0,
         false},
        {"CAN with predefined lists and an unsure value",
         xcp(protocolLayer("BYTE_ORDER_MSB_LAST", "16") + daqBlock("PREDEFINED", event("e", "0")) + kCanTransport),
         A2L_TARGET_CAN,
         kNewBlocks
             + "\nPROTOCOL_LAYER (line 7): MAX_DTO 16 is more than a classic CAN frame carries (8 bytes), and the "
               "XCP_ON_CAN (line 12) holds no CAN_FD \n",
         0, false},
        {"CAN with unsure values",
         "/begin MOD_COMMON \"\" BYTE_ORDER LITTLE_ENDIAN /end MOD_COMMON\n"
             + xcp(protocolLayer("BYTE_ORDER_MSB_LAST")
                   + daqBlock("DYNAMIC", event("e", "0"), "ADDRESS_EXTENSION_ODT",
                              "IDENTIFICATION_FIELD_TYPE_RELATIVE_BYTE")
                   + "/begin XCP_ON_CAN 0x0100 CAN_ID_SLAVE 0x602 SAMPLE_RATE QUADRUPLE /end XCP_ON_CAN\n"),
         A2L_TARGET_CAN,
         kNewBlocks
             + "\nA2L -> ModCommon - Set ByteOrder is unsure.. please check flags! MOD_COMMON (line 6): the byte order "
               "\"LITTLE_ENDIAN\" is not one this program reads there \n"
               "XCP Addr Ext not implemented! DAQ (line 9): ADDRESS_EXTENSION_ODT; this program reads "
               "ADDRESS_EXTENSION_FREE only \n"
               "XCP Identification Field Type ist not Absolute, this is not supported right now!\n"
               "XCP_ON_CAN Sample Rate is suspicious.. \n",
         0, false},
        {"CAN without a protocol-layer byte order",
         xcp(protocolLayer("BYTE_ORDER_WHATEVER") + daqBlock("DYNAMIC", event("e", "0")) + kCanTransport),
         A2L_TARGET_CAN,
         kNewBlocks
             + "\nA2L -> IfData - ProtocolLayer - Set ByteOrder is unsure.. please check flags! PROTOCOL_LAYER "
               "(line 7): the byte order \"BYTE_ORDER_WHATEVER\" is not one this program reads there \n",
         0, false},
    };
    for (const Case& c : cases) {
        // Several cases share a name and differ only in the interface kind, so the trace adds the
        // kind.
        SCOPED_TRACE(std::string(c.what) + (c.kind == A2L_TARGET_CAN ? " on CAN" : " on Ethernet"));
        StreamingClass_A2L_Module module;
        const ImportRun run = import(module, c.body, c.kind);
        // The whole text is compared, with its spelling, spaces and line breaks, because the user
        // reads it as it is. A change of wording in the import must be made here too.
        EXPECT_EQ(run.error, c.error);
        // An empty error and success must go together: a refusal without a text fails here, and so
        // does a success that leaves one.
        EXPECT_EQ(run.success, c.error.isEmpty());
        EXPECT_EQ(module.a2l_cfg.transport, c.transport);
        // The transport value for CAN is the same for CCP and XCP, so only this bit of daq_mode
        // tells the two apart. It must also stay clear after a refusal, as the transport must stay
        // 0.
        EXPECT_EQ(bool(module.a2l_cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeXcp), c.xcpBit);
        if (!run.success) {
            // A refused file must leave nothing in the module: neither measurements nor a file
            // name that would make it look loaded.
            EXPECT_TRUE(module.measurements.isEmpty());
            EXPECT_TRUE(module.a2l_file_name.isEmpty());
        } else {
            EXPECT_EQ(module.measurements.size(), 1);
        }
    }
}

// Needs its own file, because import() writes a UBYTE measurement, and a byte order matters only
// for a value of more than one byte. The UWORD here gives no order and the file has no MOD_COMMON,
// so the order has to come from the protocol layer.
TEST(A2lImportInterface, CanXcpWarnsAboutMissingByteOrders)
{
    StreamingClass_A2L_Module module;
    const QString path = writeModule(
        "byteorder.a2l", identMethod() + "/begin MEASUREMENT m \"signal\" UWORD ident 1 0 0 1 /end MEASUREMENT\n"
                             + xcpOnCan("BYTE_ORDER_MSB_FIRST"));
    const ImportRun run = runImport(path, A2L_TARGET_CAN, module);
    ASSERT_TRUE(run.success) << run.error.toStdString();
    EXPECT_EQ(run.warning, "Some Measurments didnt specify the byte order, the setting from the protocol layer was "
                           "applied as a workaround!");
    // An order taken over from the protocol layer has its own value, distinct from the
    // A2L_MSB_FIRST that a MOD_COMMON gives, so the module still shows where the order came from.
    EXPECT_EQ(module.measurements[0]->byte_order, A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST);
}

// Checks how EVENT and DAQ_LIST blocks become raster events and DAQ lists. In dynamic mode the
// import makes one list for each event that is not STIM and shares 128 ODTs among them; in static
// mode lists come only from DAQ_LIST blocks. The cases run on UDP, where the extra checks for XCP
// on CAN do not apply.
TEST(A2lImportInterface, EventsAndDaqLists)
{
    struct Case {
        const char* what;
        QByteArray daq;
        // The check returns nothing because ASSERT macros need a void function. A failed ASSERT
        // leaves only the check it stands in, which protects the indexing after it; the loop then
        // goes on with the next case.
        std::function<void(const StreamingClass_A2L_CFG&)> check;
    };
    auto channels = [](const QList<StreamingClass_A2L_RASTER_EVENT*>& events) {
        QList<int> out;
        for (const auto* e : events)
            out.append(e->channel);
        return out;
    };
    // One event more than the 128 ODTs to share, so the whole-number division 128 / 129 gives 0
    // for each list. The lists are still made, one for each event.
    QByteArray manyEvents;
    for (int i = 0; i < 129; ++i)
        manyEvents += event("e" + QByteArray::number(i), QByteArray::number(i));
    const Case cases[] = {
        {"events sorted by channel, equal channels in file order",
         daqBlock("DYNAMIC", event("c3", "3") + event("c1a", "1") + event("c2", "2") + event("c1b", "1")
                                 + event("c200", "200") + event("c100", "100")),
         [&](const StreamingClass_A2L_CFG& cfg) {
             // The file gives 3, 1, 2, 1, 200, 100. The sort must be stable, so that c1a stays
             // before c1b, and must treat channels as unsigned: as a signed 8-bit value 200 would
             // be -56 and come first.
             EXPECT_EQ(channels(cfg.raster_events), (QList<int>{1, 1, 2, 3, 100, 200}));
             EXPECT_EQ(cfg.raster_events[0]->short_name, "c1a");
             EXPECT_EQ(cfg.raster_events[1]->short_name, "c1b");
             EXPECT_EQ(cfg.raster_events[0]->name, "c1a long");
             ASSERT_EQ(cfg.daqs.size(), 6);
             // 128 / 6 is 21 in whole numbers; the two ODTs left over go to no list.
             EXPECT_EQ(cfg.daqs[0]->max_odt, 128 / 6);
         }},
        {"hexadecimal Id read as written; STIM events skipped and not counted",
         daqBlock("DYNAMIC", event("a", "7") + event("s", "9", "STIM") + event("b", "0x03")
                                 + event("c", "0x0A", "DAQ_STIM", "0x0A")),
         [&](const StreamingClass_A2L_CFG& cfg) {
             // The file gives 7, 9 (STIM), 0x03 and 0x0A. The STIM event drops out, DAQ_STIM
             // counts as a DAQ event, and the hexadecimal Ids sort by value, not by text.
             EXPECT_EQ(channels(cfg.raster_events), (QList<int>{3, 7, 10}));
             EXPECT_EQ(cfg.raster_events[2]->period_rate, 10);
         }},
        {"one event: 128 ODTs", daqBlock("DYNAMIC", event("e", "0")),
         [](const StreamingClass_A2L_CFG& cfg) {
             ASSERT_EQ(cfg.daqs.size(), 1);
             EXPECT_EQ(cfg.daqs[0]->max_odt, 128);
         }},
        {"129 events: no ODT each", daqBlock("DYNAMIC", manyEvents),
         [](const StreamingClass_A2L_CFG& cfg) {
             ASSERT_EQ(cfg.daqs.size(), 129);
             EXPECT_EQ(cfg.daqs[128]->max_odt, 0);
         }},
        {"dynamic without events: no DAQ list", daqBlock("DYNAMIC", QByteArray()),
         [](const StreamingClass_A2L_CFG& cfg) {
             // Without events there is nothing to divide the 128 ODTs by. The import must still
             // succeed, with no lists and the dynamic bit set.
             EXPECT_TRUE(cfg.daqs.isEmpty());
             EXPECT_TRUE(cfg.raster_events.isEmpty());
             EXPECT_TRUE(cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic);
         }},
        {"static: no generation", daqBlock("STATIC", event("e", "0")),
         [](const StreamingClass_A2L_CFG& cfg) { EXPECT_TRUE(cfg.daqs.isEmpty()); }},
        {"DAQ lists as written, read by their written form",
         daqBlock("STATIC", event("e", "0") + event("f", "1")
                                + "/begin DAQ_LIST 0x01 MAX_ODT 0x10 MAX_ODT_ENTRIES 12 FIRST_PID 0x80 "
                                  "EVENT_FIXED 0x1 /end DAQ_LIST\n"
                                  "/begin DAQ_LIST 2 EVENT_FIXED 0 /end DAQ_LIST\n"),
         [](const StreamingClass_A2L_CFG& cfg) {
             // The first list mixes hexadecimal and decimal on purpose: MAX_ODT 0x10 is 16, and
             // EVENT_FIXED 0x1 is channel 1, the event "f". A list is named "DAQ - " plus the
             // short name of its event. The second list gives no MAX_ODT and no FIRST_PID, and
             // both then stay 0.
             ASSERT_EQ(cfg.daqs.size(), 2);
             EXPECT_EQ(cfg.daqs[0]->daq_number, 1);
             EXPECT_EQ(cfg.daqs[0]->event_channel, 1);
             EXPECT_EQ(cfg.daqs[0]->max_odt, 16);
             EXPECT_EQ(cfg.daqs[0]->first_pid, 0x80);
             EXPECT_EQ(cfg.daqs[0]->odt_size, 7); // MAX_ODT_ENTRIES replaced after the block
             EXPECT_EQ(cfg.daqs[0]->name, "DAQ - f");
             EXPECT_EQ(cfg.daqs[1]->daq_number, 2);
             EXPECT_EQ(cfg.daqs[1]->event_channel, 0);
             EXPECT_EQ(cfg.daqs[1]->max_odt, 0);
             EXPECT_EQ(cfg.daqs[1]->first_pid, 0);
             EXPECT_EQ(cfg.daqs[1]->name, "DAQ - e");
         }},
        {"overload flags",
         daqBlock("DYNAMIC", event("e", "0"), "ADDRESS_EXTENSION_FREE", "IDENTIFICATION_FIELD_TYPE_ABSOLUTE",
                  "OVERLOAD_INDICATION_PID OVERLOAD_INDICATION_EVENT"),
         [](const StreamingClass_A2L_CFG& cfg) { EXPECT_EQ(cfg.daq_flags, 0x0Cu); }},
        {"no overload indication",
         daqBlock("DYNAMIC", event("e", "0"), "ADDRESS_EXTENSION_FREE", "IDENTIFICATION_FIELD_TYPE_ABSOLUTE",
                  "NO_OVERLOAD_INDICATION"),
         [](const StreamingClass_A2L_CFG& cfg) { EXPECT_EQ(cfg.daq_flags, 0x02u); }},
        {"debug period of a huge time unit", daqBlock("DYNAMIC", event("e", "0", "DAQ", "100", "400")),
         [](const StreamingClass_A2L_CFG& cfg) {
             ASSERT_EQ(cfg.raster_events.size(), 1);
             // 400 does not fit in 8 bits, where it would become 144. The unit must be kept as
             // written, even though it is far outside the usual ones.
             EXPECT_EQ(cfg.raster_events[0]->period_unit, 400);
             EXPECT_EQ(cfg.raster_events[0]->period_rate, 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run =
            import(module, xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + c.daq + kUdpTransport), A2L_TARGET_ETHERNET);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        // These values do not depend on the case: the file gives no consistency or assignment
        // strategy for XCP here, so they are what the import sets itself.
        EXPECT_EQ(module.a2l_cfg.consistency, 0x0A);
        EXPECT_EQ(module.a2l_cfg.assign_strategy, DAQ_ASS_STRAT_OPT_MSG_CNT);
        for (const StreamingClass_A2L_DAQ* daq : module.a2l_cfg.daqs) {
            // 7 is what an 8-byte DTO leaves after a PID of one byte. It holds even for the list
            // whose file says MAX_ODT_ENTRIES 12. A case without lists skips this loop, so the
            // number of lists is checked in the case itself.
            EXPECT_EQ(daq->odt_size, 7);
            EXPECT_EQ(daq->can_id, 0);
        }
        c.check(module.a2l_cfg);
    }
}

// Checks the fields read from each XCP transport block, their defaults and their limits. The DAQ
// block has one event in dynamic mode, so there is exactly one list, and daqs[0] can be read to
// see which CAN id it was given.
TEST(A2lImportInterface, XcpTransportFields)
{
    struct Case {
        const char* what;
        QByteArray transport;
        int kind;
        std::function<void(const StreamingClass_A2L_CFG&)> check;
    };
    const Case cases[] = {
        {"CAN with its version only", "/begin XCP_ON_CAN 0x0100 /end XCP_ON_CAN\n", A2L_TARGET_CAN,
         [](const StreamingClass_A2L_CFG& cfg) {
             // XCP on CAN keeps its version as a number in the field CCP uses, 0x0100 = 256, while
             // UDP and TCP give a text such as "1.4" in protocol_version. The values after it are
             // the defaults for a block that holds nothing but its version.
             EXPECT_EQ(cfg.ccp_version, 256);
             EXPECT_EQ(cfg.can_id_send, 0);
             EXPECT_EQ(cfg.can_id_recv, 0);
             EXPECT_EQ(cfg.baudrate, 500000);
             EXPECT_EQ(cfg.sample_point, 75);
             EXPECT_EQ(cfg.sample_rate, 1);
             EXPECT_EQ(cfg.btl_cycles, 10);
             EXPECT_EQ(cfg.sjw, 1);
             EXPECT_EQ(cfg.daqs[0]->can_id, 0);
         }},
        {"CAN identifiers and bit timing",
         "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x80000601 CAN_ID_SLAVE 0x80000602 BAUDRATE 250000 SAMPLE_POINT 87 "
         "SAMPLE_RATE dual BTL_CYCLES 0x10 SJW 2 /end XCP_ON_CAN\n",
         A2L_TARGET_CAN,
         [](const StreamingClass_A2L_CFG& cfg) {
             // Bit 31, which marks an extended identifier in A2L files, must be kept. With it the
             // value is beyond the range of a signed 32-bit number, so both sides are compared as
             // unsigned.
             EXPECT_EQ(quint32(cfg.can_id_send), 0x80000601u);
             EXPECT_EQ(quint32(cfg.can_id_recv), 0x80000602u);
             // A DAQ list carries the slave's identifier, not the master's, since the slave is the
             // one that sends the sampled data.
             EXPECT_EQ(quint32(cfg.daqs[0]->can_id), 0x80000602u);
             EXPECT_EQ(cfg.baudrate, 250000);
             EXPECT_EQ(cfg.sample_point, 87);
             EXPECT_EQ(cfg.sample_rate, 2);
             EXPECT_EQ(cfg.btl_cycles, 16);
             EXPECT_EQ(cfg.sjw, 2);
         }},
        {"UDP version, port and address",
         "/begin XCP_ON_UDP_IP 0x0104 0x15B3 ADDRESS \"192.168.20.7\" /end XCP_ON_UDP_IP\n", A2L_TARGET_ETHERNET,
         [](const StreamingClass_A2L_CFG& cfg) {
             // The high byte is the major version and the low byte the minor one, so 0x0104 reads
             // "1.4". The port is given in hexadecimal: 0x15B3 is 5555.
             EXPECT_EQ(cfg.protocol_version, "1.4");
             EXPECT_EQ(cfg.port, 5555);
             EXPECT_EQ(cfg.ip_address, "192.168.20.7");
         }},
        {"TCP port beyond 16 bits, no address", "/begin XCP_ON_TCP_IP 0x0100 70000 /end XCP_ON_TCP_IP\n",
         A2L_TARGET_ETHERNET,
         [](const StreamingClass_A2L_CFG& cfg) {
             // Only the low 16 bits of the port are kept, without an error: 70000 - 65536 = 4464.
             EXPECT_EQ(cfg.port, 4464);
             EXPECT_EQ(cfg.ip_address, "");
             EXPECT_EQ(cfg.protocol_version, "1.0");
         }},
        {"an address that is no IPv4 address is not kept",
         "/begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS \"ecu.local\" /end XCP_ON_UDP_IP\n", A2L_TARGET_ETHERNET,
         [](const StreamingClass_A2L_CFG& cfg) { EXPECT_EQ(cfg.ip_address, ""); }},
        {"octet above 255", "/begin XCP_ON_UDP_IP 0x0100 5555 ADDRESS \"10.0.0.256\" /end XCP_ON_UDP_IP\n",
         A2L_TARGET_ETHERNET, [](const StreamingClass_A2L_CFG& cfg) { EXPECT_EQ(cfg.ip_address, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = import(
            module, xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + daqBlock("DYNAMIC", event("e", "0")) + c.transport),
            c.kind);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        c.check(module.a2l_cfg);
    }
}

// Checks the CCP fields of TP_BLOB, RASTER and SOURCE. The numbers are chosen so that a wrong base
// shows: the identifiers 100 and 0x100 differ only in how they are written and must come out as
// 100 and 256. The cases all expect an empty error.
TEST(A2lImportInterface, CcpFields)
{
    struct Case {
        const char* what;
        QByteArray body;
        QString error;
        std::function<void(const StreamingClass_A2L_Module&)> check;
    };
    const Case cases[] = {
        {"numbers by their written form",
         ccp("/begin TP_BLOB 0x0201 0x0100 100 0x100 0x12345 1 BAUDRATE 250000 SAMPLE_RATE SINGLE SJW 2 "
             "ADDRESS_EXTENSION DAQ DAQ_MODE ALTERNATING CONSISTENCY DAQ /end TP_BLOB\n"
             "/begin RASTER \"r\" \"r\" 300 3 20 /end RASTER\n"
             "/begin SOURCE \"s\" 3 20 /end SOURCE\n"),
         QString(),
         [](const StreamingClass_A2L_Module& m) {
             const StreamingClass_A2L_CFG& cfg = m.a2l_cfg;
             EXPECT_EQ(cfg.can_id_send, 100);
             EXPECT_EQ(cfg.can_id_recv, 0x100);
             EXPECT_EQ(cfg.station_address, 0x2345); // low 16 bits, no error
             EXPECT_EQ(cfg.byte_order, 1);
             EXPECT_EQ(cfg.baudrate, 250000);
             EXPECT_EQ(cfg.sample_rate, 1);
             EXPECT_EQ(cfg.sjw, 2);
             // ADDRESS_EXTENSION DAQ and DAQ_MODE ALTERNATING both give 0, whereas CONSISTENCY DAQ
             // sets a value of its own. Without BYTES_ONLY the strategy is the one that aims at
             // few messages.
             EXPECT_EQ(cfg.address_extension, 0);
             EXPECT_EQ(cfg.daq_mode, 0);
             EXPECT_EQ(cfg.consistency, StreamingClass_A2L_CFG::kConsistencyDaq);
             EXPECT_EQ(cfg.assign_strategy, DAQ_ASS_STRAT_OPT_MSG_CNT);
             EXPECT_TRUE(cfg.optional_cmds.isEmpty());
             ASSERT_EQ(cfg.raster_events.size(), 1);
             // 300 - 256 = 44. Like the station address above, a number that is too large is cut
             // and not refused.
             EXPECT_EQ(cfg.raster_events[0]->channel, 44); // 300 keeps its low 8 bits
             // A source without QP_BLOB.
             ASSERT_EQ(cfg.daqs.size(), 1);
             EXPECT_EQ(cfg.daqs[0]->name, "s");
             EXPECT_EQ(cfg.daqs[0]->max_odt, 0);
             EXPECT_EQ(cfg.daqs[0]->can_id, 0);
             EXPECT_EQ(cfg.daqs[0]->odt_size, 7);
             EXPECT_EQ(cfg.daqs[0]->period_unit, 3);
             EXPECT_EQ(cfg.daqs[0]->period_rate, 20);
         }},
        {"BYTES_ONLY alone", ccp("/begin TP_BLOB 0x0201 0x0100 0x1 0x2 0x3 2 BYTES_ONLY /end TP_BLOB\n"), QString(),
         [](const StreamingClass_A2L_Module& m) {
             EXPECT_EQ(m.a2l_cfg.assign_strategy, DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE);
         }},
        {"a later CCP block is left out: the earlier one's sources, rasters and transport stay",
         ccp("/begin SOURCE \"first\" 1 1 /end SOURCE\n/begin RASTER \"first\" \"f\" 1 1 1 /end RASTER\n"
             "/begin TP_BLOB 0x0201 0x0100 0x1 0x2 0x3 2 BTL_CYCLES 12 OPTIONAL_CMD 0x11 /end TP_BLOB\n")
             + ccp("/begin SOURCE \"second\" 1 1 /end SOURCE\n"
                   "/begin TP_BLOB 0x0202 0x0100 0x1 0x2 0x4 2 /end TP_BLOB\n"),
         QString(),
         [](const StreamingClass_A2L_Module& m) {
             const StreamingClass_A2L_CFG& cfg = m.a2l_cfg;
             ASSERT_EQ(cfg.daqs.size(), 1);
             EXPECT_EQ(cfg.daqs[0]->name, "first");
             EXPECT_EQ(cfg.raster_events.size(), 1);
             // The second block gives 0x0202, so 0x201 shows that its TP_BLOB did not overwrite
             // the first. BTL_CYCLES and OPTIONAL_CMD stand only in the first block and must not
             // be reset by the second, which lacks them.
             EXPECT_EQ(cfg.ccp_version, 0x201);
             EXPECT_EQ(cfg.btl_cycles, 12);
             EXPECT_EQ(cfg.optional_cmds, QList<qint16>{0x11});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = import(module, c.body, A2L_TARGET_CAN);
        EXPECT_EQ(run.error, c.error);
        c.check(module);
    }
}

// A module describes its CCP slave once: a second (or third) ASAP1B_CCP block is left out with a warning that
// names it and its line, and the first one's station, identifiers and bit rate stay.
TEST(A2lImportInterface, ASecondCcpBlockIsLeftOutWithAWarning)
{
    auto station = [](const char* address, const char* send, const char* receive, const char* baudrate) {
        return ccp("/begin SOURCE \"s" + QByteArray(address) + "\" 1 1 /begin QP_BLOB 0 LENGTH 8 CAN_ID_FIXED "
                   + receive + " FIRST_PID 0 RASTER 0 /end QP_BLOB /end SOURCE\n"
                   "/begin RASTER \"r\" \"r\" 0 1 1 /end RASTER\n"
                   "/begin TP_BLOB 0x0201 0x0100 " + send + " " + receive + " " + address
                   + " 2 BAUDRATE " + baudrate + " /end TP_BLOB\n");
    };
    struct Case {
        const char* what;
        QByteArray body;
        int leftOut; // blocks named in the warning
    };
    const QByteArray first = station("0x10", "0x700", "0x701", "500000");
    const Case cases[] = {
        {"two stations", first + station("0x20", "0x710", "0x711", "250000"), 1},
        {"three stations", first + station("0x20", "0x710", "0x711", "250000") + station("0x30", "0x720", "0x721",
                                                                                        "125000"),
         2},
        {"an empty second block", first + ccp(QByteArray()), 1},
        {"one station", first, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = import(module, c.body, A2L_TARGET_CAN);
        ASSERT_TRUE(run.success) << run.error.toStdString();
        const StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
        // The later blocks differ in address, identifiers and bit rate, so a value taken from any
        // of them fails one of these checks. One list and one raster event show that their sources
        // and rasters were not added either.
        EXPECT_EQ(cfg.station_address, 0x10);
        EXPECT_EQ(cfg.can_id_send, 0x700);
        EXPECT_EQ(cfg.can_id_recv, 0x701);
        EXPECT_EQ(cfg.baudrate, 500000);
        ASSERT_EQ(cfg.daqs.size(), 1);
        EXPECT_EQ(cfg.daqs[0]->name, "s0x10");
        EXPECT_EQ(cfg.daqs[0]->can_id, 0x701);
        EXPECT_EQ(cfg.raster_events.size(), 1);
        // The phrase is counted, not just looked for: three stations need two warnings, one
        // station needs none. An empty second block is reported like a full one.
        EXPECT_EQ(run.warning.count(QStringLiteral("is left out")), c.leftOut)
            << run.warning.toStdString();
        // The blocks stand at lines 6, 11 and 16.
        EXPECT_EQ(run.warning.count(QStringLiteral("is left out: the IF_DATA ASAP1B_CCP at line 6 is read")),
                  c.leftOut)
            << run.warning.toStdString();
        if (c.leftOut > 0) {
            EXPECT_TRUE(run.warning.contains(QStringLiteral("IF_DATA ASAP1B_CCP at line 11 is left out")))
                << run.warning.toStdString();
        }
    }
}

// A static DAQ list is sampled on the event its EVENT_FIXED names, whatever its number or place; the lists stay
// in the order of their numbers, the numbers the slave knows them by.
TEST(A2lImportInterface, StaticDaqListsRunOnTheEventTheyFix)
{
    struct List {
        int channel;
        int rate;
        const char* name;
    };
    struct Case {
        const char* what;
        QByteArray children;
        QList<List> lists; // expected, in order
        QString warning;   // a part of the warning text; empty: no DAQ_LIST is named there
        QString error;     // a part of the error text; empty: the import succeeds
    };
    // The two events differ in channel, name and period (10 and 100), so a list tied to the wrong
    // event shows in three fields at once.
    const QByteArray events = event("e10", "0", "DAQ", "10") + event("e100", "1", "DAQ", "100");
    // Takes the number as text so that a case can write "0" or "0x0". The items may be empty,
    // which makes a list without EVENT_FIXED. The return type is given so that the caller gets a
    // finished QByteArray, not an unfinished concatenation that refers to temporaries.
    auto list = [](const char* number, const QByteArray& items) -> QByteArray {
        return "/begin DAQ_LIST " + QByteArray(number) + " DAQ_LIST_TYPE DAQ MAX_ODT 4 " + items + " /end DAQ_LIST\n";
    };
    // A list without EVENT_FIXED falls back on its place: list 1 takes the second event, with a
    // warning, and is left out if there is only one event. A list that does name an event gets no
    // such help: EVENT_FIXED 5 refuses the whole file, and so does a STIM event, because those are
    // dropped when events are read.
    const Case cases[] = {
        {"each list on the event it fixes",
         events + list("0", "EVENT_FIXED 1") + list("1", "EVENT_FIXED 0"),
         {{1, 100, "DAQ - e100"}, {0, 10, "DAQ - e10"}},
         QString(),
         QString()},
        {"numbers and fixed events written in hexadecimal",
         events + list("0x0", "EVENT_FIXED 0x01") + list("0x1", "EVENT_FIXED 0x00"),
         {{1, 100, "DAQ - e100"}, {0, 10, "DAQ - e10"}},
         QString(),
         QString()},
        {"the lists in the order of their numbers",
         events + list("1", "EVENT_FIXED 0") + list("0", "EVENT_FIXED 1"),
         {{1, 100, "DAQ - e100"}, {0, 10, "DAQ - e10"}},
         QString(),
         QString()},
        {"two lists on one event",
         events + list("0", "EVENT_FIXED 1") + list("1", "EVENT_FIXED 1"),
         {{1, 100, "DAQ - e100"}, {1, 100, "DAQ - e100"}},
         QString(),
         QString()},
        {"a list that fixes no event takes the one at its place, said with its number",
         events + list("0", "EVENT_FIXED 1") + list("1", QByteArray()),
         {{1, 100, "DAQ - e100"}, {1, 100, "DAQ - e100"}},
         "DAQ_LIST 1 (line ",
         QString()},
        {"a list that fixes no event and has none at its place is left out with its number",
         event("e10", "0", "DAQ", "10") + list("0", "EVENT_FIXED 0") + list("1", QByteArray()),
         {{0, 10, "DAQ - e10"}},
         "DAQ_LIST 1 (line ",
         QString()},
        {"an event the file does not describe refuses the file, naming the list",
         events + list("0", "EVENT_FIXED 0") + list("1", "EVENT_FIXED 5"),
         {},
         QString(),
         "DAQ_LIST 1 (line "},
        {"an event of stimulation only is none for a DAQ list",
         events + event("stim", "2", "STIM") + list("0", "EVENT_FIXED 2"),
         {},
         QString(),
         "DAQ_LIST 0 (line "},
    };
    // The binding of lists to events must not depend on the transport, so each case runs on both
    // kinds. Only the CAN id of the lists is expected to differ.
    for (const int kind : {A2L_TARGET_ETHERNET, A2L_TARGET_CAN}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == A2L_TARGET_CAN ? " on CAN" : " on Ethernet"));
            StreamingClass_A2L_Module module;
            const QByteArray transport = kind == A2L_TARGET_CAN ? kCanTransport : kUdpTransport;
            const ImportRun run = import(
                module, xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + daqBlock("STATIC", c.children) + transport), kind);
            // Nothing is read from the module after a refusal. The error must name the list and
            // also the keyword EVENT_FIXED, so that the reader can find the place in the file.
            if (!c.error.isEmpty()) {
                EXPECT_FALSE(run.success);
                EXPECT_TRUE(run.error.contains(c.error)) << run.error.toStdString();
                EXPECT_TRUE(run.error.contains("EVENT_FIXED")) << run.error.toStdString();
                continue;
            }
            ASSERT_TRUE(run.success) << run.error.toStdString();
            if (c.warning.isEmpty()) {
                EXPECT_FALSE(run.warning.contains("DAQ_LIST")) << run.warning.toStdString();
            } else {
                EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
            }
            const QList<StreamingClass_A2L_DAQ*>& daqs = module.a2l_cfg.daqs;
            // Stops the test on a wrong number of lists, because the loop reads both daqs[i] and
            // c.lists[i] and would run past the end of the shorter one.
            ASSERT_EQ(daqs.size(), c.lists.size());
            for (int i = 0; i < daqs.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(daqs[i]->event_channel, c.lists[i].channel);
                EXPECT_EQ(daqs[i]->period_rate, c.lists[i].rate);
                EXPECT_EQ(daqs[i]->period_unit, 6);
                EXPECT_EQ(daqs[i]->name, QString::fromLatin1(c.lists[i].name));
                // 0x602 is the CAN_ID_SLAVE of kCanTransport, which a list gets when no
                // DAQ_LIST_CAN_ID fixes another. On Ethernet there is no CAN id and the field
                // stays 0.
                EXPECT_EQ(daqs[i]->can_id, kind == A2L_TARGET_CAN ? 0x602 : 0);
                // The list's event is the one the configuration finds for it.
                const StreamingClass_A2L_RASTER_EVENT* e = module.a2l_cfg.get_raster_event(*daqs[i]);
                // The lookup may return null, so this check has to come before the event's name is
                // read.
                ASSERT_NE(e, nullptr);
                EXPECT_EQ("DAQ - " + e->short_name, daqs[i]->name);
            }
        }
    }
}

// A static slave knows its DAQ lists by the numbers the file gives them, gaps or not: each list keeps its
// number, and DAQ_LIST_CAN_ID gives its CAN id to the list of that number. The numbering the selection runs
// before the configuration goes to the logger keeps them too.
TEST(A2lImportInterface, StaticDaqListsKeepTheirNumbersAndTheirFixedCanIds)
{
    struct Case {
        const char* what;
        QList<int> numbers;    // of the DAQ_LIST blocks, in file order, each fixed to event (number % 2)
        QByteArray canIds;     // DAQ_LIST_CAN_ID blocks of the XCP_ON_CAN block
        QList<int> expected;   // the lists' numbers, in their order
        QList<qint32> ids;     // their CAN ids on CAN
        QString warning;       // a part of the warning text; empty: DAQ_LIST_CAN_ID is not named there
        QString error;         // a part of the error text; empty: the import succeeds
    };
    // Gives the block that ties a CAN id to a list by number. The number is the one in the
    // DAQ_LIST, not the list's place: for lists 0, 2 and 5, canId(2, "0x7EA") means the second
    // list.
    auto canId = [](int list, const char* id) -> QByteArray {
        return "/begin DAQ_LIST_CAN_ID " + QByteArray::number(list) + " FIXED " + id + " /end DAQ_LIST_CAN_ID\n";
    };
    // The gaps are what tells number from place. With lists 0, 2 and 5 and ids for 2 and 5, the
    // result is 0x602, 0x7EA, 0x7EB; counted by place, the id for 2 would land on list 5. An id
    // for a list that does not exist is only a warning, but two lists with one number refuse the
    // file, as the number would no longer pick out one list.
    const Case cases[] = {
        {"lists 0, 2 and 5", {0, 2, 5}, canId(2, "0x7EA") + canId(5, "0x7EB"), {0, 2, 5}, {0x602, 0x7EA, 0x7EB},
         QString(), QString()},
        {"lists numbered from 1", {1, 2, 3}, canId(1, "0x7E0"), {1, 2, 3}, {0x7E0, 0x602, 0x602}, QString(),
         QString()},
        {"lists 0 to 2", {0, 1, 2}, canId(1, "0x7E1"), {0, 1, 2}, {0x602, 0x7E1, 0x602}, QString(), QString()},
        {"lists in another order than their numbers", {5, 0, 2}, canId(5, "0x7EB"), {0, 2, 5},
         {0x602, 0x602, 0x7EB}, QString(), QString()},
        {"a fixed CAN id for a list the file does not have", {0, 2}, canId(1, "0x7E1"), {0, 2}, {0x602, 0x602},
         "DAQ_LIST_CAN_ID fixes the CAN id 0x7E1 for DAQ list 1, which the file does not describe (DAQ_LIST 0, 2)",
         QString()},
        {"two lists of one number", {0, 2, 2}, QByteArray(), {}, {}, QString(),
         "DAQ_LIST 2 (line "},
    };
    for (const int kind : {A2L_TARGET_ETHERNET, A2L_TARGET_CAN}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == A2L_TARGET_CAN ? " on CAN" : " on Ethernet"));
            QByteArray lists = event("e10", "0", "DAQ", "10") + event("e100", "1", "DAQ", "100");
            // The fixed event follows from the number, so that list and event can be checked
            // against each other later: list 5 is fixed to event 1, lists 0 and 2 to event 0. This
            // still holds after the lists are sorted.
            for (const int n : c.numbers)
                lists += "/begin DAQ_LIST " + QByteArray::number(n) + " DAQ_LIST_TYPE DAQ MAX_ODT 4 EVENT_FIXED "
                         + QByteArray::number(n % 2) + " /end DAQ_LIST\n";
            // The DAQ_LIST_CAN_ID blocks belong to XCP_ON_CAN and are written for that kind alone.
            // On Ethernet the same case therefore has no ids, and no warning about them is
            // expected below.
            const QByteArray transport =
                kind == A2L_TARGET_CAN
                    ? "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 CAN_ID_SLAVE 0x602\n" + c.canIds
                          + "/end XCP_ON_CAN\n"
                    : kUdpTransport;
            StreamingClass_A2L_Module module;
            const ImportRun run =
                import(module, xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + daqBlock("STATIC", lists) + transport), kind);
            if (!c.error.isEmpty()) {
                EXPECT_FALSE(run.success);
                EXPECT_TRUE(run.error.contains(c.error)) << run.error.toStdString();
                // Both blocks with the number 2 must be named, each with its own line, so the
                // phrase has to appear twice.
                EXPECT_EQ(run.error.count(QStringLiteral("DAQ_LIST 2 (line ")), 2) << run.error.toStdString();
                continue;
            }
            ASSERT_TRUE(run.success) << run.error.toStdString();
            if (kind == A2L_TARGET_CAN && !c.warning.isEmpty()) {
                EXPECT_TRUE(run.warning.contains(c.warning)) << run.warning.toStdString();
            } else {
                EXPECT_FALSE(run.warning.contains("DAQ_LIST_CAN_ID")) << run.warning.toStdString();
            }
            // Not const, because the numbering works on the configuration itself. The checks come
            // after it on purpose: lists 0, 2 and 5 must not turn into 0, 1 and 2, and the CAN ids
            // must still stand with their lists.
            StreamingClass_A2L_CFG& cfg = module.a2l_cfg;
            // What the selection does before the configuration goes out.
            cfg.number_daqs_and_odts();
            QList<int> numbers;
            QList<qint32> ids;
            for (const StreamingClass_A2L_DAQ* daq : cfg.daqs) {
                numbers.append(daq->daq_number);
                ids.append(daq->can_id);
                // Each list on the event it fixes.
                EXPECT_EQ(daq->event_channel, daq->daq_number % 2);
            }
            EXPECT_EQ(numbers, c.expected);
            if (kind == A2L_TARGET_CAN) {
                EXPECT_EQ(ids, c.ids);
            } else {
                for (const qint32 id : ids)
                    EXPECT_EQ(id, 0);
            }
        }
    }
}

// A byte-order word that the import does not read is named, with its keyword and line, and the byte order the
// file is read with instead, on whatever page it is loaded: in the warnings where the file is read, in the
// refusal where it is not.
TEST(A2lImportInterface, AByteOrderWordThatIsNotReadIsNamedWithTheOrderTaken)
{
    struct Case {
        const char* what;
        QByteArray modCommon; // the line 4 of the file, or empty
        QByteArray body;
        int kind;
        QString named;  // a part of the warning text (or of the refusal, when refused)
        bool refused;
        // Shows which source won: the MOD_COMMON if its word is read, otherwise the PROTOCOL_LAYER
        // or, for CCP, the TP_BLOB. When the protocol layer's word cannot be read either, the low
        // byte is taken as first. The field is 0 and not checked for refused cases.
        quint8 order;   // of the measurement, which gives none
    };
    const QByteArray dynamicDaq = daqBlock("DYNAMIC", event("e", "0"));
    const Case cases[] = {
        {"a misspelt protocol-layer word on Ethernet", QByteArray(),
         xcp(protocolLayer("BYTE_ORDER_MSB_FRIST") + dynamicDaq + kUdpTransport), A2L_TARGET_ETHERNET,
         "PROTOCOL_LAYER (line 7): the byte order \"BYTE_ORDER_MSB_FRIST\" is not one this program reads there; "
         "BYTE_ORDER_MSB_LAST is taken instead",
         false, A2L_LITTLE_ENDIAN},
        {"a misspelt protocol-layer word on Ethernet, with MOD_COMMON",
         "/begin MOD_COMMON \"\" BYTE_ORDER MSB_FIRST /end MOD_COMMON\n",
         xcp(protocolLayer("BYTE_ORDER_MSB_FRIST") + dynamicDaq + kTcpTransport), A2L_TARGET_ETHERNET,
         "PROTOCOL_LAYER (line 8): the byte order \"BYTE_ORDER_MSB_FRIST\" is not one this program reads there; "
         "BYTE_ORDER_MSB_LAST is taken instead",
         false, A2L_MSB_FIRST},
        {"a misspelt protocol-layer word on CAN", QByteArray(),
         xcp(protocolLayer("BYTE_ORDER_MSB_FRIST") + dynamicDaq + kCanTransport), A2L_TARGET_CAN,
         "PROTOCOL_LAYER (line 7): the byte order \"BYTE_ORDER_MSB_FRIST\"", true, 0},
        {"a MOD_COMMON word not read, on Ethernet", "/begin MOD_COMMON \"\" BYTE_ORDER LITTLE_ENDIAN /end MOD_COMMON\n",
         xcp(protocolLayer("BYTE_ORDER_MSB_FIRST") + dynamicDaq + kUdpTransport), A2L_TARGET_ETHERNET,
         "MOD_COMMON (line 4): the byte order \"LITTLE_ENDIAN\" is not one this program reads there; "
         "BYTE_ORDER_MSB_FIRST of the PROTOCOL_LAYER is taken instead",
         false, A2L_BYTE_ORDER_PROTOCOL_MSB_FIRST},
        {"a MOD_COMMON word not read, on CCP", "/begin MOD_COMMON \"\" BYTE_ORDER BIG_ENDIAN /end MOD_COMMON\n",
         ccp(kTpBlob), A2L_TARGET_CAN,
         "MOD_COMMON (line 4): the byte order \"BIG_ENDIAN\" is not one this program reads there; byte order 2 "
         "(low byte first) of the TP_BLOB (line 8) is taken instead",
         false, A2L_LITTLE_ENDIAN},
        {"a MOD_COMMON word not read, on XCP on CAN",
         "/begin MOD_COMMON \"\" BYTE_ORDER LITTLE_ENDIAN /end MOD_COMMON\n",
         xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + dynamicDaq + kCanTransport), A2L_TARGET_CAN,
         "MOD_COMMON (line 4): the byte order \"LITTLE_ENDIAN\"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const QString path = writeModule(
            "byte_order_words.a2l",
            c.modCommon + identMethod()
                + "/begin MEASUREMENT m \"signal\" UWORD ident 1 0 0 1 ECU_ADDRESS 0x10 /end MEASUREMENT\n" + c.body);
        const ImportRun run = runImport(path, c.kind, module);
        if (c.refused) {
            EXPECT_FALSE(run.success);
            EXPECT_TRUE(run.error.contains(c.named)) << run.error.toStdString();
            EXPECT_TRUE(run.error.startsWith(kNewBlocks + "\n")) << run.error.toStdString();
            continue;
        }
        ASSERT_TRUE(run.success) << run.error.toStdString();
        // The count below also covers the general warning about measurements without an order,
        // which holds the words "the byte order" too. A count of 1 means that neither a second
        // report nor that warning stands beside the named one.
        EXPECT_TRUE(run.warning.contains(c.named)) << run.warning.toStdString();
        // Named once.
        EXPECT_EQ(run.warning.count(QStringLiteral("the byte order")), 1) << run.warning.toStdString();
        ASSERT_EQ(module.measurements.size(), 1);
        EXPECT_EQ(module.measurements[0]->byte_order, c.order);
    }
}

// What refuses a file or is left out of it names its keyword and line, in one text that says what the import
// does: MAX_DTO beyond a classic CAN frame, predefined DAQ lists, several transports for one page.
TEST(A2lImportInterface, RefusalsAndWarningsNameTheirKeywordAndLine)
{
    struct Case {
        const char* what;
        QByteArray body;
        int kind;
        QStringList error;   // parts of the error text; empty: the import succeeds
        QStringList warning; // parts of the warning text
        // Guards against names from inside the program, such as "maxDTO" or "file.max", reaching
        // the user, and against a text that says a block is left out when the file is in fact
        // refused.
        QStringList absent;  // texts that neither text holds
    };
    const QByteArray dynamicDaq = daqBlock("DYNAMIC", event("e", "0"));
    const QByteArray canFd = "/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x601 CAN_ID_SLAVE 0x602\n"
                             "/begin CAN_FD MAX_DLC 64 CAN_FD_DATA_TRANSFER_BAUDRATE 2000000 /end CAN_FD\n"
                             "/end XCP_ON_CAN\n";
    // MAX_DTO is limited on CAN only, so 1400 on UDP must pass without any mention. Two XCP
    // transports for one page are refused in the same words whether they share a block or stand in
    // two, unlike a second CCP block, which is left out with a warning.
    const Case cases[] = {
        {"MAX_DTO 64 on CAN FD", xcp(protocolLayer("BYTE_ORDER_MSB_LAST", "64") + dynamicDaq + canFd), A2L_TARGET_CAN,
         {},
         {"XCP_ON_CAN (line 12) holds CAN_FD (MAX_DLC 64, CAN_FD_DATA_TRANSFER_BAUDRATE 2000000) and PROTOCOL_LAYER "
          "(line 7) a MAX_DTO of 64, which the import does not take: the slave is read as classic CAN"},
         {"maxDTO", "file.max"}},
        {"MAX_DTO 64 on classic CAN", xcp(protocolLayer("BYTE_ORDER_MSB_LAST", "64") + dynamicDaq + kCanTransport),
         A2L_TARGET_CAN,
         {kNewBlocks + "\n", "PROTOCOL_LAYER (line 7): MAX_DTO 64 is more than a classic CAN frame carries (8 bytes)"},
         {},
         {"file.max"}},
        {"MAX_DTO 1400 on UDP", xcp(protocolLayer("BYTE_ORDER_MSB_LAST", "1400") + dynamicDaq + kUdpTransport),
         A2L_TARGET_ETHERNET, {}, {}, {"MAX_DTO", "maxDTO"}},
        {"predefined DAQ lists on CAN",
         xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + daqBlock("PREDEFINED", event("e", "0")) + kCanTransport),
         A2L_TARGET_CAN, {"Predefined DAQ Lists are not Supported.", "DAQ (line 8)", "PREDEFINED"}, {}, {}},
        {"UDP and TCP in one block",
         xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + dynamicDaq + kUdpTransport + kTcpTransport),
         A2L_TARGET_ETHERNET,
         {"Multiple Supported Interfaces Found: XCP on UDP (XCP_ON_UDP_IP at line 12), XCP on TCP (XCP_ON_TCP_IP at "
          "line 13)"},
         {},
         {"left out"}},
        {"UDP and TCP in two blocks",
         xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + dynamicDaq + kUdpTransport)
             + xcp(protocolLayer("BYTE_ORDER_MSB_LAST") + dynamicDaq + kTcpTransport),
         A2L_TARGET_ETHERNET,
         {"Multiple Supported Interfaces Found: XCP on UDP (XCP_ON_UDP_IP at line 12), XCP on TCP (XCP_ON_TCP_IP at "
          "line 20)"},
         {},
         {"left out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamingClass_A2L_Module module;
        const ImportRun run = import(module, c.body, c.kind);
        // An empty list of error parts means that the import must succeed. The parts are looked
        // for one by one, so the text around them may change without breaking the test.
        EXPECT_EQ(run.success, c.error.isEmpty()) << run.error.toStdString();
        for (const QString& part : c.error)
            EXPECT_TRUE(run.error.contains(part)) << run.error.toStdString();
        for (const QString& part : c.warning)
            EXPECT_TRUE(run.warning.contains(part)) << run.warning.toStdString();
        for (const QString& part : c.absent) {
            EXPECT_FALSE(run.error.contains(part)) << run.error.toStdString();
            EXPECT_FALSE(run.warning.contains(part)) << run.warning.toStdString();
        }
    }
}
