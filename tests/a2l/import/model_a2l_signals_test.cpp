/*
 * Tests the table model over the measurements of a module, in its two layouts: the selection
 * layout with one check box column per DAQ list, and the page layout with Recording, Live and
 * value columns. Most tests build a module with the shared helpers, put a model on it, act through
 * the item model interface as a view would, and then check both the cells and the module, since a
 * tick changes the module itself. Where a test changes the DAQ lists or the configuration behind
 * the model's back, it tells the model before it looks at the cells again.
 */
#include "a2l_test_modules.h"
#include "filtermodel_a2l_signals.h"
#include "model_a2l_signals.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

using namespace a2ltest;

namespace {

// Four fixed columns come first, so this is the column of daqs[0], and kDaq0 + i belongs to
// daqs[i].
constexpr int kDaq0 = Model_A2L_Signals::kFirstDaqColumn;

// An invalid value also comes out as an empty string. Tests that must tell "no text" from "empty
// text" ask data() directly and check isValid().
QString cellText(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

// Hands back the variant itself, because a cell without a check box answers with an invalid value,
// which must not be mistaken for Unchecked.
QVariant checkState(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::CheckStateRole);
}

// Ticks through setData with the check state role, the way a view does, and returns whether the
// model accepted it. Callers assert on the result, as a refused tick leaves the module unchanged.
bool tick(QAbstractItemModel& model, int row, int column, bool on)
{
    return model.setData(model.index(row, column), int(on ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
}

QColor background(const QAbstractItemModel& model, int row, int column = 0)
{
    return model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>();
}

} // namespace

TEST(ModelA2lSignals, SelectionLayoutHasOneColumnPerDaqListAndNoneWithoutLists)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpCanStatic, 3);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    // The tester listens to the model's signals and checks indexes, counts and parents after each
    // change. In Fatal mode the first broken rule ends the program, so it needs no expectation of
    // its own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.rowCount(), 3);
    const QStringList headers{"Name", "Description", "Unit", "Byte-Size"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
    // Columns from the fifth on have a kind that counts up with the list: column 6 is the third
    // list, thus the base value plus 2.
    EXPECT_EQ(model.column_kind(6), A2L_SIG_COL_DAQ_0 + 2);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "2");
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    StreamingClass_A2L_Module bare;
    buildModule(bare, Transport::XcpCanStatic, 0);
    // Without DAQ lists there is nothing to tick, so even the four fixed columns go away.
    Model_A2L_Signals none(nullptr, &bare, Model_A2L_Signals::kModeSelection);
    EXPECT_EQ(none.columnCount(), 0);
}

TEST(ModelA2lSignals, ManyDaqListsEachGetAColumn)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpUdp, 120);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    // 4 fixed columns and 120 lists make 124, so the last column, 123, belongs to daqs[119]. Its
    // event is the 120th step of 10 ms, hence 1200ms, and with nothing placed the 56 bytes are
    // still free.
    ASSERT_EQ(model.columnCount(), 124);
    EXPECT_EQ(model.headerData(123, Qt::Horizontal).toString(), "1200ms\r\n56/56");
    ASSERT_TRUE(tick(model, 0, 123, true));
    EXPECT_TRUE(module.get_a2l_cfg().daqs[119]->contains_measurement(*module.measurements[0]));
}

TEST(ModelA2lSignals, PageLayoutHasSevenColumnsAndNumberedRows)
{
    StreamingClass_A2L_Module module;
    // The module comes with A, B and C; the two additions make the five rows counted below.
    buildModule(module, Transport::Ccp, 1);
    addMeasurement(module, "D");
    addMeasurement(module, "E");
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModePage);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList headers{"Recording", "Live", "Name", "Value", "Unit", "Description", "DAQ-Event"};
    ASSERT_EQ(model.columnCount(), 7);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(model.headerData(r, Qt::Vertical).toString(), QString::number(r + 1));
    EXPECT_EQ(cellText(model, 1, 2), "B");
    EXPECT_EQ(cellText(model, 1, 4), "km/h");
    EXPECT_EQ(cellText(model, 1, 5), "B description");

    // A mode that is neither of the two layouts gives an empty model.
    Model_A2L_Signals other(nullptr, &module, 2);
    EXPECT_EQ(other.rowCount(), 0);
    EXPECT_EQ(other.columnCount(), 0);
}

TEST(ModelA2lSignals, ByteSizeByDataType)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::Ccp, 1);
    // The last type, 12, has no known size and has to give an invalid value, not "0" or an empty
    // text.
    const struct {
        quint8 type;
        const char* text;
    } cases[] = {{A2L_UBYTE, "1"},        {A2L_SBYTE, "1"},   {A2L_SWORD, "2"},        {A2L_SLONG, "4"},
                 {A2L_FLOAT32_IEEE, "4"}, {A2L_A_INT64, "8"}, {A2L_FLOAT64_IEEE, "8"}, {12, nullptr}};
    for (const auto& c : cases)
        addMeasurement(module, QStringLiteral("t%1").arg(c.type), c.type);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    // Rows 0 to 2 are the measurements A, B and C from buildModule, so case i stands in row 3 + i.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QVariant v = model.data(model.index(3 + i, 3));
        if (cases[i].text)
            EXPECT_EQ(v.toString(), cases[i].text) << int(cases[i].type);
        else
            EXPECT_FALSE(v.isValid());
    }
}

TEST(ModelA2lSignals, ValueTexts)
{
    StreamingClass_A2L_Module module;
    // The module is set up by hand without buildModule, so it starts without measurements and case
    // i is row i.
    setTransport(module, Transport::Ccp);
    addMethod(module, "lin", A2L_CONV_LINEAR);
    addMethod(module, "verb", A2L_CONV_TAB_VERB, {}, "vt");
    addMethod(module, "verb_missing", A2L_CONV_TAB_VERB, {}, "nowhere");
    addMethod(module, "NO_COMPU_METHOD", A2L_CONV_IDENTICAL);
    addMethod(module, "intp", A2L_CONV_TAB_INTP);
    // An unsigned value above 2^31-1 stands in its pair as its 32-bit pattern.
    addVerbalTable(module, "vt", {{0, "OFF"}, {1, "ON"}, {5, ""}, {qint32(0xFFFFFFF0u), "HIGH"}});
    // A raw value is cut toward zero before the table lookup: 1.9 becomes 1 and reads ON, -0.5
    // becomes 0 and reads OFF. 4294967280 is 0xFFFFFFF0 and finds HIGH through its 32-bit pattern,
    // but 4294967296 must not wrap round to 0 and read OFF. A missing table gives no text, whereas
    // a missing method falls back to the raw number.
    const struct {
        const char* conversion;
        double value;
        bool raw;
        const char* text; // null: no text
    } cases[] = {
        {"lin", 0.1, false, "0.100"},
        {"lin", 12.5, false, "12.500"},
        {"verb", 1.9, true, "ON"},
        {"verb", 2.0, true, "UNDEFINED:2"},
        {"verb", -3.7, true, "UNDEFINED:-3"}, // a negative value keeps its sign
        {"verb", -0.5, true, "OFF"},
        {"verb", 5.0, true, ""},
        {"verb", std::nan(""), true, "UNDEFINED:nan"},
        {"verb", 1e10, true, "UNDEFINED:10000000000"},
        {"verb", -5e9, true, "UNDEFINED:-5000000000"},
        {"verb", 2147483647.9, true, "UNDEFINED:2147483647"},
        {"verb", 4294967280.0, true, "HIGH"},
        {"verb", 4294967296.0, true, "UNDEFINED:4294967296"},
        {"verb_missing", 1.0, true, nullptr},
        {"NO_COMPU_METHOD", 5.0, true, "NC:5.000"},
        {"intp", 5.0, true, "raw:5.000"},
        {"gone", 5.0, true, "raw:5.000"},
    };
    for (const auto& c : cases) {
        auto* m =
            addMeasurement(module, QStringLiteral("m%1").arg(module.measurements.size()), A2L_UWORD, 0, c.conversion);
        m->value = c.value;
        m->value_is_raw = c.raw ? 1 : 0;
        // Set by OR, since the other bits do not matter here; without this bit the value cell
        // would stay empty for each case.
        m->selection_flags |= StreamingClass_A2L_MEASUREMENT::kSelLive;
    }
    // Without its Live tick a measurement has no reading to show, whatever its last value.
    auto* notLive = addMeasurement(module, QStringLiteral("not_live"), A2L_UWORD, 0, "lin");
    notLive->value = 7.0;
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModePage);
    // The measurement without the Live tick was added last, so its row comes right after the
    // cases.
    EXPECT_FALSE(model.data(model.index(int(std::size(cases)), 3)).isValid());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QVariant v = model.data(model.index(i, 3));
        if (cases[i].text) {
            EXPECT_EQ(v.toString(), QString::fromUtf8(cases[i].text)) << i;
            // Needed beside the text comparison: the table entry for 5 is an empty but valid text,
            // and an invalid value would compare equal to it.
            EXPECT_TRUE(v.isValid()) << i;
        } else {
            EXPECT_FALSE(v.isValid()) << i;
        }
    }
    EXPECT_EQ(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 4), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

TEST(ModelA2lSignals, TickPlacesIntoOneDaqListAndGreysTheOthers)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpCanStatic, 3);
    // Starts with a bit other than Recording, to see the row colour of a selected measurement and
    // what becomes of the bit later.
    module.measurements[0]->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelReload;
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &Model_A2L_Signals::a2lModelChanged);
    QSignalSpy dyn(&model, &Model_A2L_Signals::dynDaqCountMightHaveChanged);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);

    EXPECT_EQ(checkState(model, 0, kDaq0), QVariant(int(Qt::Unchecked)));
    EXPECT_EQ(background(model, 0), QColor(177, 255, 136));
    ASSERT_TRUE(tick(model, 0, kDaq0, true));
    EXPECT_TRUE(module.get_a2l_cfg().daqs[0]->contains_measurement(*module.measurements[0]));
    EXPECT_EQ(checkState(model, 0, kDaq0), QVariant(int(Qt::Checked)));
    // A measurement goes into one list at a time through the table. Once it is in the first, the
    // cells of the other two lose their check box as well as the enabled and checkable flags,
    // until it is taken out again.
    for (int c : {kDaq0 + 1, kDaq0 + 2}) {
        EXPECT_FALSE(checkState(model, 0, c).isValid());
        EXPECT_FALSE(model.flags(model.index(0, c)) & Qt::ItemIsEnabled);
        EXPECT_FALSE(model.flags(model.index(0, c)) & Qt::ItemIsUserCheckable);
    }
    EXPECT_TRUE(module.measurements[0]->selection_flags & StreamingClass_A2L_MEASUREMENT::kSelRecording);
    // One tick gives one a2lModelChanged, with true as its argument because the recording
    // selection is affected.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.first().first().toBool());
    EXPECT_EQ(dyn.count(), 1);
    ASSERT_GE(headers.count(), 1);
    EXPECT_EQ(headers.last().at(1).toInt(), kDaq0);
    // A is a UWORD, so 2 of the 56 bytes are taken and 54 are left.
    EXPECT_EQ(model.headerData(kDaq0, Qt::Horizontal).toString(), "10ms\r\n54/56");

    ASSERT_TRUE(tick(model, 0, kDaq0, false));
    EXPECT_FALSE(module.get_a2l_cfg().daqs[0]->contains_measurement(*module.measurements[0]));
    // After the untick the flags are zero: the Reload bit from the start is gone together with
    // Recording, and the row turns from green to grey.
    EXPECT_EQ(module.measurements[0]->selection_flags, 0);
    EXPECT_EQ(background(model, 0), QColor(223, 223, 223));
    EXPECT_TRUE(model.flags(model.index(0, kDaq0 + 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(checkState(model, 0, kDaq0 + 1), QVariant(int(Qt::Unchecked)));

    // Three calls that setData has to refuse: a role other than the check state, a column without
    // check boxes, and an invalid index.
    EXPECT_FALSE(model.setData(model.index(0, kDaq0), int(Qt::Checked), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(QModelIndex(), int(Qt::Checked), Qt::CheckStateRole));
}

TEST(ModelA2lSignals, OverloadedDaqListPaintsItsRowsRed)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpCanStatic, 2);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModePage);
    auto& cfg = module.get_a2l_cfg();
    cfg.daqs[1]->add_measurement(cfg, 0, *module.measurements[1]);
    // The measurement was placed directly in the list, past the model, so the model has to be
    // refreshed before it can tie row 1 to that list.
    model.refresh_model();
    // Set after the refresh on purpose: the colour has to follow the overload state without
    // another refresh.
    cfg.daqs[1]->set_overload_state(1);
    EXPECT_EQ(background(model, 1, 3), QColor(255, 64, 64));
    EXPECT_EQ(background(model, 0, 3), QColor(223, 223, 223));
    EXPECT_EQ(cellText(model, 1, 6), "DAQ1");
    // A is in no list, so its DAQ-Event cell has no value, not even an empty text.
    EXPECT_FALSE(model.data(model.index(0, 6)).isValid());
}

// Each case builds a module with one open ODT in the first list and fills the second list with
// full ones, so that the total number of ODTs decides whether another may be opened. Then the
// check box cell of M under the first list is examined.
TEST(ModelA2lSignals, DynamicCellsFollowTheOdtLimitAndTheFreeBytes)
{
    // 127 ODTs in use in all: a new ODT cannot be opened, so a 4-byte measurement needs more than 4 free bytes
    // in one existing ODT.
    const struct {
        int usedInFirstOdt;
        quint32 flags;
        quint8 maxPid;
        int otherOdts;
        bool enabled;
    } cases[] = {
        {4, 0, 0, 126, false},                                              // 4 free: not enough
        {3, 0, 0, 126, true},                                               // 5 free
        {4, 0, 0, 125, true},                                               // 126 in all: another ODT fits
        {4, StreamingClass_A2L_CFG::kDaqFlagExpandedPids, 191, 191, false}, // 192 = limit of PID 191
        {4, StreamingClass_A2L_CFG::kDaqFlagExpandedPids, 191, 126, true},
        {4, StreamingClass_A2L_CFG::kDaqFlagExpandedPids, 255, 126, true}, // limit 0: any count differs
    };
    for (const auto& c : cases) {
        StreamingClass_A2L_Module module;
        setTransport(module, Transport::XcpCanDynamic);
        auto& cfg = module.get_a2l_cfg();
        // With expanded PIDs the limit comes from the largest PID plus one, so 191 gives 192. The
        // first list has one ODT, therefore 191 others reach that limit and 126 others, 127 in
        // all, stay clear of it.
        cfg.daq_flags = c.flags;
        cfg.max_pid_expanded = c.maxPid;
        cfg.consistency = 0; // no splitting over ODTs
        addMethod(module, "lin", A2L_CONV_LINEAR);
        addMeasurement(module, "M", A2L_ULONG, 0x5000);
        addEvent(module, 0, "e0", "10ms");
        // Room for 200 ODTs of 8 bytes, of which one is used: the list's own size is not what
        // disables the cell.
        auto* d0 = addDaq(module, "DAQ0", 0, 200, 8);
        addOdt(*d0, {c.usedInFirstOdt}, {{"x"}});
        auto* d1 = addDaq(module, "DAQ1", 1, 255, 8);
        // These ODTs are full, so they add to the count without offering space. Their addresses
        // start at 0x9000 and lie 16 apart, away from M at 0x5000, because a shared address would
        // let M in without extra bytes.
        for (int i = 0; i < c.otherOdts; ++i)
            addOdt(*d1, {8}, {{QStringLiteral("y%1").arg(i)}}, 0x9000 + 16 * i);
        Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
        const Qt::ItemFlags f = model.flags(model.index(0, kDaq0));
        EXPECT_EQ(bool(f & Qt::ItemIsEnabled), c.enabled) << c.usedInFirstOdt << " " << c.maxPid << " " << c.otherOdts;
        EXPECT_EQ(bool(f & Qt::ItemIsUserCheckable), c.enabled);
    }
}

TEST(ModelA2lSignals, DynamicCellsSplitOrShareAnAddress)
{
    // 2 ODTs in the first list and 125 in the second make 127, so no further ODT can be opened and
    // M has to find its 4 bytes in what is there. Each open ODT has 2 bytes free.
    StreamingClass_A2L_Module module;
    setTransport(module, Transport::XcpCanDynamic);
    auto& cfg = module.get_a2l_cfg();
    cfg.consistency = 0;
    addMethod(module, "lin", A2L_CONV_LINEAR);
    addMeasurement(module, "M", A2L_ULONG, 0x5000);
    addMeasurement(module, "Shared", A2L_ULONG, 0x1000);
    addEvent(module, 0, "e0", "10ms");
    auto* d0 = addDaq(module, "DAQ0", 0, 200, 8);
    addOdt(*d0, {6}, {{"x"}});         // 2 free
    addOdt(*d0, {6}, {{"z"}}, 0x2000); // 2 free
    auto* d1 = addDaq(module, "DAQ1", 1, 255, 8);
    for (int i = 0; i < 125; ++i)
        addOdt(*d1, {8}, {{QStringLiteral("y%1").arg(i)}}, 0x9000 + 16 * i);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    // No single ODT holds 4 bytes, and without list-wide consistency M may not be split.
    EXPECT_FALSE(model.flags(model.index(0, kDaq0)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(model.index(1, kDaq0)) & Qt::ItemIsEnabled); // at the address of "x"
    cfg.consistency = StreamingClass_A2L_CFG::kConsistencyDaq;           // 2 + 2 free bytes together
    // The configuration was changed past the model, so it has to be told before the flags are read
    // again.
    model.daq_layout_changed();
    EXPECT_TRUE(model.flags(model.index(0, kDaq0)) & Qt::ItemIsEnabled);
}

TEST(ModelA2lSignals, StaticCellsFollowTheLargestPlaceableBlock)
{
    // The list has a single ODT of 7 bytes. With 5 used, 2 are left and the UWORD just fits; with
    // 6 used, 1 is left and the cell is disabled, since no second ODT can be opened.
    for (int used : {5, 6}) {
        StreamingClass_A2L_Module module;
        setTransport(module, Transport::XcpCanStatic);
        module.get_a2l_cfg().consistency = 0;
        addMethod(module, "lin", A2L_CONV_LINEAR);
        addMeasurement(module, "M", A2L_UWORD, 0x5000);
        addEvent(module, 0, "e0", "10ms");
        auto* d0 = addDaq(module, "DAQ0", 0, 1, 7);
        addOdt(*d0, {used}, {{"x"}});
        Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
        EXPECT_EQ(bool(model.flags(model.index(0, kDaq0)) & Qt::ItemIsEnabled), used == 5) << used;
    }
}

TEST(ModelA2lSignals, DaqHeaders)
{
    StreamingClass_A2L_Module module;
    setTransport(module, Transport::XcpCanStatic);
    addEvent(module, 0, "ten", "10ms");
    auto* d0 = addDaq(module, "DAQ0", 0, 8, 7); // capacity 56
    // Five full ODTs take 35 bytes and the next one adds 1, so 36 of 56 are used and the header
    // shows 20 free.
    for (int i = 0; i < 5; ++i)
        addOdt(*d0, {7}, {{QStringLiteral("f%1").arg(i)}}, 0x100 * (i + 1));
    addOdt(*d0, {1}, {{"g"}}, 0x900); // 6 free, and 14 in the two ODTs still to open
    // It refers to event 9, while the module has just event 0. The column stays, but its header is
    // empty.
    addDaq(module, "DAQ1", 9, 8, 7);  // no raster event
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    EXPECT_EQ(model.headerData(kDaq0, Qt::Horizontal).toString(), "10ms\r\n20/56");
    EXPECT_EQ(model.headerData(kDaq0 + 1, Qt::Horizontal).toString(), "");

    StreamingClass_A2L_Module dynamicModule;
    // A dynamic list has a header of another form than the free bytes over the capacity of a
    // static one.
    setTransport(dynamicModule, Transport::XcpCanDynamic);
    addEvent(dynamicModule, 0, "ten", "10ms");
    auto* d = addDaq(dynamicModule, "DAQ0", 0, 8, 7);
    addOdt(*d, {7}, {{"a"}});
    addOdt(*d, {5}, {{"b"}}, 0x200);
    addOdt(*d, {4}, {{"c"}}, 0x300);
    Model_A2L_Signals dynamicModel(nullptr, &dynamicModule, Model_A2L_Signals::kModeSelection);
    EXPECT_EQ(dynamicModel.headerData(kDaq0, Qt::Horizontal).toString(), "10ms\r\n3 (5)");
}

TEST(ModelA2lSignals, PageTicksSetTheSelectionBits)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::Ccp, 1);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModePage);
    QSignalSpy changed(&model, &Model_A2L_Signals::a2lModelChanged);
    // Recording and Live, columns 0 and 1, carry check boxes on this layout; the name column does
    // not.
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(tick(model, 0, 1, true));
    EXPECT_EQ(module.measurements[0]->selection_flags, StreamingClass_A2L_MEASUREMENT::kSelLive);
    EXPECT_EQ(checkState(model, 0, 1), QVariant(int(Qt::Checked)));
    ASSERT_TRUE(tick(model, 0, 0, true));
    ASSERT_EQ(changed.count(), 2);
    // The argument tells the two ticks apart: false for Live, which leaves the recording alone,
    // and true for Recording.
    EXPECT_FALSE(changed[0].first().toBool());
    EXPECT_TRUE(changed[1].first().toBool());
    ASSERT_TRUE(tick(model, 0, 1, false));
    // Clearing Live must leave the Recording bit in place; the two are independent on this page.
    EXPECT_EQ(module.measurements[0]->selection_flags, StreamingClass_A2L_MEASUREMENT::kSelRecording);
}

TEST(ModelA2lSignals, LiveValuesAnnounceTheirValueCellsInOneNotice)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::Ccp, 1);
    addMeasurement(module, "D", A2L_UWORD, 0x400);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModePage);
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    StreamingClass_A2L_MEASUREMENT stranger;
    stranger.name = "B";
    stranger.ecu_address = 0x999; // same name, other address: no row
    // Given out of row order and with a measurement that has no row, so the model has to work out
    // the lowest and highest row itself.
    const QList<StreamingClass_A2L_MEASUREMENT*> updated{module.measurements[3], &stranger, module.measurements[1]};
    model.update_live_values(&updated);
    // Rows 3 and 1 are announced together as the range from 1 to 3 in the value column. Row 2 lies
    // in between and is covered although it was not updated; one notice is cheaper than one per
    // cell.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toModelIndex(), model.index(1, 3));
    EXPECT_EQ(spy[0][1].toModelIndex(), model.index(3, 3));
    const QList<StreamingClass_A2L_MEASUREMENT*> none{&stranger};
    // If no measurement of the list has a row, there must be no notice at all, so the count stays
    // at 1.
    model.update_live_values(&none);
    EXPECT_EQ(spy.count(), 1);
}

TEST(ModelA2lSignals, RemovingRowsTakesTheMeasurementsOutOfListsAndModule)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpCanStatic, 2);
    module.get_a2l_cfg().assign_strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;
    // The size is read before the measurement is added, so the addresses are 0x700, 0x800 and
    // 0x900 and do not collide with one another.
    for (const char* n : {"D", "E", "F"})
        addMeasurement(module, n, A2L_UWORD, 0x400 + 0x100 * module.measurements.size());
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    FilterModel_A2L_Signals filter;
    filter.setSourceModel(&model);
    // Sorting makes the filter keep a row order of its own, which has to be rebuilt correctly when
    // rows go away underneath it.
    filter.sort(0);
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Even rows go to the first list and odd rows to the second, so the removal below takes
    // measurements from both.
    for (int r = 0; r < 6; ++r)
        ASSERT_TRUE(tick(model, r, kDaq0 + (r % 2), true));
    // Created after the ticks, so the count covers the removal alone.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // Takes out rows 2 to 4, that is C, D and E, and has to show up as one model reset, not as one
    // per row.
    ASSERT_TRUE(model.removeRows(2, 3));
    EXPECT_EQ(resets.count(), 1);
    QStringList left;
    for (const auto* m : module.measurements)
        left << m->name;
    EXPECT_EQ(left, QStringList({"A", "B", "F"}));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(filter.rowCount(), 3);
    // The lists were packed again and numbered: no gap before the last ODT, PIDs in order.
    const auto& cfg = module.get_a2l_cfg();
    // The sum is an int, so it is narrowed to the 8 bits of a PID before the comparison.
    for (const auto* daq : cfg.daqs)
        for (int o = 0; o < daq->odts.size(); ++o)
            EXPECT_EQ(daq->odts[o]->pid, quint8(daq->first_pid + o));
    // F was in row 5, an odd one, and has moved up to row 2. Its tick in the second list has to
    // move with it.
    EXPECT_EQ(checkState(model, 2, kDaq0 + 1), QVariant(int(Qt::Checked)));
    // A negative first row and a count of zero are both refused.
    EXPECT_FALSE(model.removeRows(-1, 1));
    EXPECT_FALSE(model.removeRows(0, 0));
}

// A module from an older file may hold two measurements of one name: packing a list again after a removal puts
// back the measurement it carried, never the other one of that name, and the selection keeps it.
TEST(ModelA2lSignals, RepackingKeepsTheMeasurementsThemselves)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpCanStatic, 1);
    module.get_a2l_cfg().assign_strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;
    addMeasurement(module, "X", A2L_UBYTE, 0x400);
    // The rows are now A, B, C, X at 0x400, X at 0x500 and Y, so the X to be ticked is row 4 and Y
    // is row 5.
    StreamingClass_A2L_MEASUREMENT* carried = addMeasurement(module, "X", A2L_ULONG, 0x500);
    addMeasurement(module, "Y", A2L_ULONG, 0x600);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    // X at 0x500 fills four bytes of the first ODT, Y is cut over both, A goes into the second: without Y the
    // first ODT has room before the last one, and the list is packed again.
    ASSERT_TRUE(tick(model, 4, kDaq0, true));
    ASSERT_TRUE(tick(model, 5, kDaq0, true));
    ASSERT_TRUE(tick(model, 0, kDaq0, true));
    ASSERT_TRUE(model.removeRows(5, 1));

    // Besides Y, which was removed, the measurements without a tick are gone too: B, C and the X
    // at 0x400. What stays is what the list carries.
    ASSERT_EQ(module.measurements.size(), 2);
    EXPECT_EQ(module.measurements[0]->name, "A");
    // Compares the pointers, because the name is the same for both X.
    EXPECT_EQ(module.measurements[1], carried);
    const StreamingClass_A2L_DAQ* daq = module.get_a2l_cfg().daqs[0];
    EXPECT_TRUE(daq->contains_measurement(*carried));
    // 4 bytes of the ULONG X and 2 of A. The other X is a UBYTE and would give 3.
    EXPECT_EQ(daq->get_used_bytes(), 6);
}

// A measurement the selection cut into bytes (the slave takes no longer entry) stays cut when its list is packed
// again after a removal, also where the configuration no longer knows the slave's limit (a record read back from
// the logger): packed whole, its entry would be longer than the slave takes.
TEST(ModelA2lSignals, RepackingKeepsCutMeasurementsCut)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpCanStatic, 1); // A, B, C: UWORD
    StreamingClass_A2L_CFG& cfg = module.get_a2l_cfg();
    cfg.assign_strategy = DAQ_ASS_STRAT_OPT_MSG_CNT;
    // Entries may be at most 2 bytes long, so the 4-byte Y cannot go in whole and is cut into
    // single bytes when it is ticked.
    cfg.max_odt_entry_size = 2;
    addMeasurement(module, "X", A2L_UBYTE, 0x400);
    addMeasurement(module, "Y", A2L_ULONG, 0x500);
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    // The order of the ticks fixes the packing: 1 byte of X, 4 of Y and 2 of A fill the 7 bytes of
    // the first ODT, and B has to open the second.
    for (const int row : {3, 4, 0, 1}) // X, Y (cut), A: the first ODT is full; B goes on
        ASSERT_TRUE(tick(model, row, kDaq0, true));
    // This pointer is used again after the removal, so packing again has to rework the list in
    // place and not put a new one there.
    const StreamingClass_A2L_DAQ* daq = cfg.daqs[0];
    ASSERT_EQ(daq->odts.size(), 2);
    // Takes the limit away after the selection was made. From here on, the cut can be known just
    // from the entries themselves.
    cfg.max_odt_entry_size = 0;
    ASSERT_TRUE(model.removeRows(3, 1)); // X: a gap before the last ODT, the list is packed again
    int parts = 0;
    for (const StreamingClass_A2L_ODT* odt : daq->odts)
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements)
            if (e->names.contains(QStringLiteral("Y"))) {
                ++parts;
                EXPECT_EQ(e->size, 1);
                EXPECT_EQ(e->split, 1);
            }
    // Four entries of one byte make up the whole ULONG: none was lost and none merged while
    // packing.
    EXPECT_EQ(parts, 4);
}

TEST(ModelA2lSignals, RowTicksAnswerAsTheCellsDo)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::XcpCanStatic, 3);
    addMeasurement(module, "Twice", A2L_UBYTE, 0x700);
    auto& cfg = module.get_a2l_cfg();
    // Placed directly in the lists before a model exists, since the table would not allow the
    // second place for Twice.
    cfg.daqs[0]->add_measurement(cfg, 0, *module.measurements[0]);
    cfg.daqs[2]->add_measurement(cfg, 0, *module.measurements[2]);
    cfg.daqs[1]->add_measurement(cfg, 0, *module.measurements[3]); // a LAB file can place one in two lists
    cfg.daqs[2]->add_measurement(cfg, 0, *module.measurements[3]);
    // B is in no list but has a Live tick, so it is unticked in the selection layout and ticked on
    // the page.
    module.measurements[1]->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelLive;
    module.measurements[2]->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording;
    // is_ticked_in_any is a second way to the answer the cells give, and the filter relies on it
    // agreeing with them. Both layouts are run through cell by cell, and then with the full set of
    // columns per row, which includes columns without a check box.
    for (int mode : {Model_A2L_Signals::kModeSelection, Model_A2L_Signals::kModePage}) {
        Model_A2L_Signals model(nullptr, &module, mode);
        for (int r = 0; r < model.rowCount(); ++r) {
            QList<int> all;
            bool any = false;
            for (int c = 0; c < model.columnCount(); ++c) {
                // An invalid check state compares unequal to Checked, so cells without a box count
                // as not ticked.
                const bool checked = checkState(model, r, c) == QVariant(int(Qt::Checked));
                EXPECT_EQ(model.is_ticked_in_any(r, {c}), checked) << mode << " " << r << " " << c;
                all << c;
                any = any || checked;
            }
            EXPECT_EQ(model.is_ticked_in_any(r, all), any);
        }
    }
    Model_A2L_Signals model(nullptr, &module, Model_A2L_Signals::kModeSelection);
    FilterModel_A2L_Signals filter;
    filter.setSourceModel(&model);
    filter.set_sorting_string(0, "", true, {kDaq0, kDaq0 + 1, kDaq0 + 2});
    // A and C are left. B has no place in a list, and Twice, which sits in two lists, does not
    // count as ticked in either of them.
    ASSERT_EQ(filter.rowCount(), 2);
    EXPECT_EQ(filter.data(filter.index(1, 0)).toString(), "C");
}
