/*
 * Checks the module record, which holds measurements, computation methods, tables and a transport
 * configuration, from its byte layout through copying and comparing to the routines that prune it.
 * Small builders create raw objects that the module's setters take over, and fillSample() joins
 * them into a module whose references all resolve. Since the setters replace what was there,
 * several tests call fillSample() again on the same module to undo one edit before trying the
 * next. Log output is part of the tested behaviour in some cases, and MessageLog captures it for
 * as long as it lives.
 */
#include "record_test_util.h"
#include "streamingclass_a2l_module.h"

#include <gtest/gtest.h>

using recordtest::hex;

namespace {

// Returns a raw object that belongs to whichever module it is passed to. The default conversion
// "id" has no matching method in these tests, so a test that checks references has to name one.
StreamingClass_A2L_MEASUREMENT* meas(const char* name, quint32 address, quint8 type = A2L_UBYTE,
                                     const char* conversion = "id")
{
    auto* m = new StreamingClass_A2L_MEASUREMENT;
    m->name = QString::fromLatin1(name);
    m->ecu_address = address;
    m->data_type = type;
    m->conversion = QString::fromLatin1(conversion);
    return m;
}

StreamingClass_A2L_COMPU_METHOD* method(const char* name, quint8 type, const char* tabRef = "")
{
    auto* m = new StreamingClass_A2L_COMPU_METHOD;
    m->name = QString::fromLatin1(name);
    m->conversion_type = type;
    m->compu_tab_ref = QString::fromLatin1(tabRef);
    return m;
}

// Serves both the numeric and the verbal table, which share the name field that a method's
// compu_tab_ref is matched against.
template <typename T>
T* table(const char* name)
{
    auto* t = new T;
    t->name = QString::fromLatin1(name);
    return t;
}

// "MODULEX", enabled, two measurements, two raster events, a DAQ list carrying the first measurement.
void fillSample(StreamingClass_A2L_Module& m)
{
    m.a2l_file_name = QStringLiteral("MODULEX");
    m.set_enabled(1);
    m.set_hsfz_activation(2);
    m.set_option_flags(StreamingClass_A2L_Module::kOptionInitSkipChecks);
    // The two measurements are picked to differ in fate: "a.x" is carried by the DAQ list below
    // and uses a method without a table, while "b" is in no list and reaches table "V" through
    // method "vt". Table "T" is referenced by no method.
    m.set_measurements({meas("a.x", 0x100, A2L_UWORD, "lin"), meas("b", 0x200, A2L_FLOAT64_IEEE, "vt")});
    m.set_compu_methods({method("lin", A2L_CONV_LINEAR), method("vt", A2L_CONV_TAB_VERB, "V")});
    m.set_compu_tabs({table<StreamingClass_A2L_COMPU_TAB>("T")});
    m.set_compu_vtabs({table<StreamingClass_A2L_COMPU_VTAB>("V")});
    auto* row = new StreamingClass_A2L_COMPU_VTAB_PAIR;
    row->text = QStringLiteral("zero");
    // Has to come after set_compu_vtabs(), as index 0 doesn't exist before it.
    m.compu_vtabs[0]->pairs << row;
    StreamingClass_A2L_CFG& cfg = m.get_a2l_cfg();
    cfg.set_transport(ACTIVE_A2L_IF_XCP_O_UDP);
    auto* e1 = new StreamingClass_A2L_RASTER_EVENT;
    e1->name = QStringLiteral("10ms");
    auto* e2 = new StreamingClass_A2L_RASTER_EVENT;
    e2->name = QStringLiteral("100ms");
    e2->channel = 1;
    cfg.set_raster_events({e1, e2});
    auto* daq = new StreamingClass_A2L_DAQ;
    auto* odt = new StreamingClass_A2L_ODT;
    auto* el = new StreamingClass_A2L_ODT_ELEMENT;
    // Address, size and name repeat those of "a.x", a two-byte A2L_UWORD at 0x100, so the element
    // describes a real measurement.
    el->address = 0x100;
    el->size = 2;
    el->names << QStringLiteral("a.x");
    odt->elements << el;
    daq->odts << odt;
    cfg.set_daqs({daq});
}

TEST(A2lModule, EmptyModuleGoldenBody)
{
    StreamingClass_A2L_Module m;
    // Changed first so that clear() has something to undo; the expected configuration blob below
    // is that of a new object.
    m.get_a2l_cfg().set_transport(ACTIVE_A2L_IF_XCP_O_TCP);
    m.clear();
    const QByteArray cfgBlob = recordtest::bytesOf(StreamingClass_A2L_CFG());
    const QByteArray configBlob = recordtest::blob(1, hex("00 00") + cfgBlob);
    // Version 3, a null file name and four list counts of zero, then the configuration as a nested
    // blob, one byte of HSFZ activation and four bytes of option flags. Those last five bytes are
    // what older versions lack.
    const QByteArray body =
        hex("00000003 ffffffff 00000000 00000000 00000000 00000000") + configBlob + hex("00 00000000");
    const QByteArray bytes = recordtest::bytesOf(m);
    EXPECT_EQ(bytes.mid(4), body);
    EXPECT_EQ(recordtest::bytesOf(StreamingClass_A2L_Module()), bytes);
}

TEST(A2lModule, RoundTripWithEverything)
{
    StreamingClass_A2L_Module m;
    fillSample(m);
    const QByteArray bytes = recordtest::bytesOf(m);
    StreamingClass_A2L_Module back;
    // Gives the reader a filled target: the old entry must be replaced by the two that are read,
    // not kept in front of them.
    back.set_measurements({meas("old", 1)}); // replaced and deleted
    recordtest::readInto(bytes, back);
    EXPECT_TRUE(back == m);
    EXPECT_EQ(back.get_a2l_cfg().transport, ACTIVE_A2L_IF_XCP_O_UDP);
    EXPECT_EQ(back.get_hsfz_activation(), 2);
    EXPECT_EQ(back.get_option_flags(), StreamingClass_A2L_Module::kOptionInitSkipChecks);
    ASSERT_EQ(back.compu_vtabs.size(), 1);
    ASSERT_EQ(back.compu_vtabs[0]->pairs.size(), 1);
    EXPECT_EQ(back.compu_vtabs[0]->pairs[0]->text, QStringLiteral("zero"));
    EXPECT_EQ(recordtest::bytesOf(back), bytes);
    EXPECT_FALSE(StreamingClass_A2L_Module::is_changed(m, back, true));
}

TEST(A2lModule, CopyGoesThroughTheBlob)
{
    StreamingClass_A2L_Module m;
    fillSample(m);
    // Live state isn't part of the blob. As the copy constructor writes and rereads the module,
    // the copy's value is 0.0 and not 5.
    m.measurements[0]->value = 5;
    StreamingClass_A2L_Module copy(m);
    EXPECT_TRUE(copy == m);
    EXPECT_NE(copy.measurements[0], m.measurements[0]);
    EXPECT_EQ(copy.measurements[0]->value, 0.0);
    EXPECT_EQ(copy.get_a2l_cfg().transport, ACTIVE_A2L_IF_XCP_O_UDP);
    StreamingClass_A2L_Module assigned;
    assigned = m;
    EXPECT_TRUE(assigned == m);
}

TEST(A2lModule, OlderVersionsReadZeroHsfzAndOptions)
{
    StreamingClass_A2L_Module m;
    fillSample(m);
    // Drops the length and version, so the body can be wrapped again under an older version
    // number.
    const QByteArray body = recordtest::bytesOf(m).mid(8);
    StreamingClass_A2L_Module v1, v2;
    // Set to something other than zero beforehand, to show that the reader resets a field its
    // version lacks and doesn't leave the old value in place.
    v1.set_hsfz_activation(1);
    v2.set_option_flags(7);
    // Version 1 ends before the HSFZ byte and the option flags (1 + 4 bytes), version 2 before the
    // flags alone. Hence v2 still reads the activation 2.
    recordtest::readInto(recordtest::blob(1, body.left(body.size() - 5)), v1);
    recordtest::readInto(recordtest::blob(2, body.left(body.size() - 4)), v2);
    EXPECT_EQ(v1.get_hsfz_activation(), 0);
    EXPECT_EQ(v1.get_option_flags(), 0u);
    EXPECT_EQ(v1.measurements.size(), 2);
    EXPECT_EQ(v2.get_hsfz_activation(), 2);
    EXPECT_EQ(v2.get_option_flags(), 0u);
}

TEST(A2lModule, NewerVersionIsReadAndTheNextBlobStaysInStep)
{
    StreamingClass_A2L_Module m;
    fillSample(m);
    StreamingClass_A2L_Module second;
    second.a2l_file_name = QStringLiteral("second");
    // Six unknown bytes follow the option flags. The reader has to skip them by the outer length,
    // or the second module would be read from the wrong place.
    QByteArray bytes =
        recordtest::withVersionAndTail(recordtest::bytesOf(m), 4, hex("0000000a 1234")) + recordtest::bytesOf(second);
    recordtest::Stream s(&bytes, QIODevice::ReadOnly);
    StreamingClass_A2L_Module a, b;
    *s >> a >> b;
    EXPECT_TRUE(a == m);
    EXPECT_EQ(a.get_option_flags(), StreamingClass_A2L_Module::kOptionInitSkipChecks);
    EXPECT_EQ(b.a2l_file_name, QStringLiteral("second"));
}

TEST(A2lModule, DamagedBlobsReadWithoutCrashOrLeak)
{
    StreamingClass_A2L_Module m;
    fillSample(m);
    const QByteArray golden = recordtest::bytesOf(m);
    // A cut behind the file name must still leave the name empty: nothing is taken from a blob
    // that hasn't arrived whole.
    recordtest::readEveryCut<StreamingClass_A2L_Module>(golden, [&](int n, const StreamingClass_A2L_Module& r) {
        if (n < golden.size()) {
            EXPECT_TRUE(r.measurements.isEmpty());
            EXPECT_TRUE(r.a2l_file_name.isEmpty());
        }
    });
    recordtest::readEveryShortBody<StreamingClass_A2L_Module>(golden);
    // Length and version take 8 bytes, the text length 4 and the seven UTF-16 letters of "MODULEX"
    // 14, so the count is at 26. The ASSERT below catches a layout change before the wrong bytes
    // are overwritten.
    const int countAt = 8 + 4 + 14; // the measurement count after the file name
    QByteArray huge = golden;
    ASSERT_EQ(huge.mid(countAt, 4), hex("00000002"));
    huge.replace(countAt, 4, hex("80000000"));
    StreamingClass_A2L_Module back;
    recordtest::readInto(huge, back);
    EXPECT_TRUE(back.measurements.isEmpty());
}

TEST(A2lModule, EqualityCountsMethodsAndTablesOnlyByNumber)
{
    StreamingClass_A2L_Module a, b;
    fillSample(a);
    fillSample(b);
    // None of these three edits makes the modules unequal: a coefficient, a table text and the
    // chosen transport are all left out of the comparison. Code that must notice such edits can't
    // rely on ==.
    b.compu_methods[0]->coeffs_linear[0] = 9;
    b.compu_vtabs[0]->pairs[0]->text = QStringLiteral("other");
    b.get_a2l_cfg().set_transport(ACTIVE_A2L_IF_CCP_XCP_O_CAN);
    EXPECT_TRUE(a == b);
    // The number of tables does count, and goes from 1 to 0 here.
    b.set_compu_tabs({});
    EXPECT_TRUE(a != b);
    // Restores the table, so that the next difference comes from the address extension alone.
    fillSample(b);
    b.measurements[1]->ecu_address_extension = 1;
    EXPECT_TRUE(a != b);
    fillSample(b);
    b.get_a2l_cfg().baudrate = 1;
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a2l_cfg_bytes_differ(a.get_a2l_cfg(), b.get_a2l_cfg()));
    EXPECT_FALSE(a2l_cfg_bytes_differ(a.get_a2l_cfg(), a.get_a2l_cfg()));
}

TEST(A2lModule, RemoveMeasurementsLargerThan)
{
    StreamingClass_A2L_Module m;
    EXPECT_EQ(m.remove_measurements_larger_than(7), 0);
    QList<StreamingClass_A2L_MEASUREMENT*> list;
    // Each type code from 0 to 10 appears once and doubles as the address.
    for (quint8 type = 0; type <= 10; ++type)
        list << meas("m", type, type);
    m.set_measurements(list);
    // Types 6, 7 and 9 are wider than seven bytes and go. The limit itself is allowed: with limit
    // 1 below, the one-byte types 0 and 1 stay and 2, 3, 4, 5 and 8 go.
    EXPECT_EQ(m.remove_measurements_larger_than(7), 3);
    QList<int> types;
    for (auto* x : m.measurements)
        types << x->data_type;
    EXPECT_EQ(types, (QList<int>{0, 1, 2, 3, 4, 5, 8, 10}));
    EXPECT_EQ(m.remove_measurements_larger_than(1), 5); // 16 and 32 bits; an unknown type counts as 0 bytes
}

// Captures Qt messages from construction to destruction. Because the destructor puts the old
// handler back, a failing ASSERT that leaves the scope early can't leave the capture installed.
struct MessageLog {
    MessageLog()
    {
        lines().clear();
        old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { lines() << msg; });
    }
    ~MessageLog() { qInstallMessageHandler(old); }
    // The handler is a plain function pointer and can't capture an instance, so the list is shared
    // by all logs. The constructor empties it first, and it can still be read after a log is gone.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler old;
};

TEST(A2lModule, AddressCheckReportsOneLinePerAddress)
{
    StreamingClass_A2L_Module m;
    // Two groups conflict. At 0x10, "s.a" and "s.c" are A2L_UBYTE but "s.b" is A2L_UWORD; at 0x8,
    // both types are two bytes wide but differ in sign, so it is the type that counts and not the
    // size.
    m.set_measurements({meas("s.a", 0x10, A2L_UBYTE), meas("other", 0x20), meas("s.b", 0x10, A2L_UWORD),
                        meas("s.c", 0x10, A2L_UBYTE), meas("t.a", 0x8, A2L_UWORD), meas("t.b", 0x8, A2L_SWORD)});
    StreamingClass_A2L_MEASUREMENT* faulty = nullptr;
    {
        MessageLog log;
        // The numbers in brackets are type codes, and the addresses are printed in decimal, 0x10
        // as 16.
        EXPECT_FALSE(m.is_ECU_ADDRESS_parameters_valid(&faulty));
        // The addresses in ascending order, the first conflict of each.
        EXPECT_EQ(MessageLog::lines(),
                  QStringList({"is_ECU_ADDRESS_parameters_valid -> Faulty Item A: t.a (2) B: t.b (3) Address8",
                               "is_ECU_ADDRESS_parameters_valid -> Faulty Item A: s.a (0) B: s.b (2) Address16"}));
    }
    // The address whose first measurement comes first in the list.
    EXPECT_EQ(faulty, m.measurements[0]);
    // The out parameter is optional; the result is the same without it.
    EXPECT_FALSE(m.is_ECU_ADDRESS_parameters_valid(nullptr));

    StreamingClass_A2L_Module ok;
    // A name without a dot takes no part in the check, so the A2L_UWORD "nodot" doesn't clash with
    // the two A2L_UBYTE entries at its address.
    ok.set_measurements({meas("s.a", 0x10, A2L_UBYTE), meas("nodot", 0x10, A2L_UWORD), meas("s.c", 0x10, A2L_UBYTE)});
    faulty = nullptr;
    EXPECT_TRUE(ok.is_ECU_ADDRESS_parameters_valid(&faulty));
    EXPECT_EQ(faulty, nullptr);

    // An extension of its own makes another group.
    StreamingClass_A2L_Module extended;
    extended.set_measurements({meas("s.a", 0x10, A2L_UBYTE), meas("s.b", 0x10, A2L_UWORD)});
    extended.measurements[1]->ecu_address_extension = 1;
    EXPECT_TRUE(extended.is_ECU_ADDRESS_parameters_valid(nullptr));
}

// 4,000 dotted names of two types at one address: one report, and an interruption ends the check at once.
TEST(A2lModule, AddressCheckOfManyMeasurementsAtOneAddress)
{
    StreamingClass_A2L_Module m;
    QList<StreamingClass_A2L_MEASUREMENT*> list;
    // Types alternate, which makes 2,000 × 2,000 conflicting pairs; a check that reported pairs
    // would flood the log. The temporary name lives to the end of the expression, long enough for
    // meas() to copy it into a QString.
    for (int i = 0; i < 4000; ++i)
        list.append(meas(QByteArray("s.m" + QByteArray::number(i)).constData(), 0x10, i % 2 ? A2L_UWORD : A2L_UBYTE));
    m.set_measurements(list);
    StreamingClass_A2L_MEASUREMENT* faulty = nullptr;
    {
        MessageLog log;
        EXPECT_FALSE(m.is_ECU_ADDRESS_parameters_valid(&faulty));
        EXPECT_EQ(MessageLog::lines().size(), 1);
    }
    EXPECT_EQ(faulty, m.measurements[0]);
    int asked = 0;
    faulty = nullptr;
    // An interrupted check returns true and leaves the out parameter alone, so true by itself
    // doesn't tell a caller that the whole list was looked at.
    EXPECT_TRUE(m.is_ECU_ADDRESS_parameters_valid(&faulty, [&] { return ++asked > 0; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(faulty, nullptr);
}

TEST(A2lModule, CompuReferencesAndPurge)
{
    StreamingClass_A2L_Module m;
    EXPECT_TRUE(m.has_all_compu_references(nullptr));
    m.set_compu_methods({method("lin", A2L_CONV_LINEAR), method("vt", A2L_CONV_TAB_VERB, "missing"),
                         method("tab", A2L_CONV_TAB_INTP, "T")});
    m.set_compu_tabs({table<StreamingClass_A2L_COMPU_TAB>("T")});
    // Method "vt" points to a table that doesn't exist, but no measurement uses it, so the
    // references still count as complete.
    m.set_measurements({meas("ok", 1, A2L_UBYTE, "lin"), meas("ok2", 2, A2L_UBYTE, "tab")});
    EXPECT_TRUE(m.has_all_compu_references(nullptr));

    // One case for each way to fail: "nomethod" names an unknown method, "novtab" finds its method
    // but not that method's table. The first in list order is the one reported.
    m.set_measurements({meas("nomethod", 1, A2L_UBYTE, "nope"), meas("novtab", 2, A2L_UBYTE, "vt"),
                        meas("complete", 3, A2L_UBYTE, "lin")});
    StreamingClass_A2L_MEASUREMENT* missing = nullptr;
    EXPECT_FALSE(m.has_all_compu_references(&missing));
    EXPECT_EQ(missing, m.measurements[0]);
    {
        MessageLog log;
        EXPECT_EQ(m.purge_measurements_with_missing_computation_methods(), 2);
        EXPECT_TRUE(MessageLog::lines().contains(QStringLiteral("Compu Meth missing")));
        EXPECT_TRUE(MessageLog::lines().contains(QStringLiteral("Compu VTab missing")));
        EXPECT_EQ(MessageLog::lines().last(),
                  QStringLiteral("purge_measurements_with_missing_computation_methods( ) -> Deleted MSG count:  2"));
    }
    ASSERT_EQ(m.measurements.size(), 1);
    EXPECT_EQ(m.measurements[0]->name, QStringLiteral("complete"));
    // The purge deletes measurements and leaves the methods, even "vt" with its missing table.
    EXPECT_EQ(m.compu_methods.size(), 3);
    EXPECT_TRUE(m.has_all_compu_references(nullptr));
}

TEST(A2lModule, RemoveUnassignedKeepsWhatDaqListsCarry)
{
    StreamingClass_A2L_Module m;
    fillSample(m);
    // Refers to the existing table "T" without being used itself, which must not keep either of
    // them alive.
    m.compu_methods << method("unused", A2L_CONV_TAB_INTP, "T");
    // Removal runs down the chain: "b" is in no DAQ list and goes, then "vt" and "unused" have no
    // measurement left, and then tables "V" and "T" have no method left.
    m.remove_unassigned_measurements();
    ASSERT_EQ(m.measurements.size(), 1);
    EXPECT_EQ(m.measurements[0]->name, QStringLiteral("a.x"));
    ASSERT_EQ(m.compu_methods.size(), 1);
    EXPECT_EQ(m.compu_methods[0]->name, QStringLiteral("lin"));
    EXPECT_TRUE(m.compu_tabs.isEmpty());
    EXPECT_TRUE(m.compu_vtabs.isEmpty());
    EXPECT_EQ(m.a2l_file_name, QStringLiteral("MODULEX"));
}

TEST(A2lModule, RemoveUnassignedWithoutTransportClearsTheModule)
{
    StreamingClass_A2L_Module m;
    fillSample(m);
    // Without a transport no DAQ list counts as active, so even "a.x" goes, and with it the file
    // name and the enabled state.
    m.get_a2l_cfg().set_transport(ACTIVE_A2L_IF_NONE);
    m.get_a2l_cfg().set_protocol_version(QStringLiteral("1.0"));
    m.remove_unassigned_measurements();
    EXPECT_TRUE(m.measurements.isEmpty());
    EXPECT_TRUE(m.a2l_file_name.isNull());
    EXPECT_EQ(m.get_enabled(), 0);
    EXPECT_TRUE(m.get_a2l_cfg().daqs.isEmpty());
    EXPECT_EQ(m.get_a2l_cfg().get_protocol_version(), QStringLiteral("1.0")); // clear keeps the version text
    EXPECT_TRUE(m == StreamingClass_A2L_Module());
}

TEST(A2lModule, IsChangedQuickAndFull)
{
    StreamingClass_A2L_Module a, b;
    fillSample(a);
    fillSample(b);
    b.a2l_file_name = QStringLiteral("other");
    // The quick comparison passes over the file name, but it does see the HSFZ activation and a
    // measurement's address, as the next cases show.
    EXPECT_FALSE(StreamingClass_A2L_Module::is_changed(a, b, false));
    EXPECT_TRUE(StreamingClass_A2L_Module::is_changed(a, b, true));
    fillSample(b);
    b.set_hsfz_activation(0);
    EXPECT_TRUE(StreamingClass_A2L_Module::is_changed(a, b, false));
    fillSample(b);
    b.measurements[1]->ecu_address = 1;
    EXPECT_TRUE(StreamingClass_A2L_Module::is_changed(a, b, false));
    // Created this late so that the log holds the output of the last comparison alone.
    MessageLog log;
    fillSample(b);
    EXPECT_FALSE(StreamingClass_A2L_Module::is_changed(a, b, true));
    EXPECT_EQ(MessageLog::lines(), QStringList{QStringLiteral("A2L Module Unchanged!")});
}

} // namespace
