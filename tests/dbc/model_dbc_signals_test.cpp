/*
 * Checks the table model over a list of DBC signals and the proxy that filters and sorts it. The
 * model works directly on a list the test owns: edits, ticks and row removals go through the model
 * and are then looked up in that list, while signal spies count what was announced. Switches stay
 * in the list but are not rows, so row numbers and list positions differ. The mode given to the
 * constructor picks the columns: 0 for selection, 1 for live values and 2 for an empty table.
 */
#include "dbc_test_util.h"
#include "filtermodell_dbc_signals.h"
#include "model_dbc_signals.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using dbctest::makeSignal;
using dbctest::SignalList;
// In this mode the tester aborts the whole test program at the first broken model rule, so a
// violation cannot pass as a mere log message.
constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

// Collects the header texts of all columns, so one comparison covers both the number of columns
// and their order.
QStringList headers(const QAbstractItemModel& m)
{
    QStringList h;
    for (int c = 0; c < m.columnCount(); ++c)
        h << m.headerData(c, Qt::Horizontal).toString();
    return h;
}

// Three plain signals around a multiplexor switch and a multiplexed signal of message 0x1A3.
struct Fixture {
    // List positions are 0 Alpha, 1 Switch, 2 Muxed, 3 beta, 4 Gamma. Without the switch the rows
    // are 0 Alpha, 1 Muxed, 2 beta, 3 Gamma, so from row 1 on a row's signal sits one position
    // further in the list.
    SignalList owned;
    Fixture()
    {
        owned.add(makeSignal(0x1A3, QStringLiteral("Alpha"), 0, 8));
        owned.add(makeSignal(0x1A3, QStringLiteral("Switch"), 8, 4, 1.0, DBC_MUX_SWITCH));
        owned.add(makeSignal(0x1A3, QStringLiteral("Muxed"), 12, 4, 1.0, DBC_MUX_MULTIPLEXED));
        owned.add(makeSignal(0x7, QStringLiteral("beta"), 0, 16));
        auto* ext = owned.add(makeSignal(0x18FEF100, QStringLiteral("Gamma"), 16, 8, 0.5));
        ext->isExtended = 1;
        ext->unit = QStringLiteral("km/h");
        ext->description = QStringLiteral("xABCx");
    }
};

// The testers stay attached while the data changes, so each announced change, filter step and
// reset is checked for consistent indexes and row counts, on the model and on the proxy.
TEST(ModelDbcSignals, PassesTheModelTesterInBothModesAndThroughTheProxy)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Fixture f;
        Model_DBC_Signals model(nullptr, &f.owned.list, mode);
        QAbstractItemModelTester tester(&model, kFatal);
        FilterModell_DBC_Signals proxy;
        proxy.setSourceModel(&model);
        QAbstractItemModelTester proxyTester(&proxy, kFatal);
        proxy.sort(2);
        proxy.set_sorting_string(2, QStringLiteral("*a"), false);
        // Mode 2 has neither rows nor columns, so there is nothing to tick or remove.
        if (mode == 2)
            continue;
        // Ticks Alpha, and the proxy then shows ticked rows only. Removing Alpha must empty the
        // proxy without a new call to set the filter.
        model.setData(model.index(0, 0), 2, Qt::CheckStateRole);
        proxy.set_sorting_string(2, QString(), true);
        EXPECT_EQ(proxy.rowCount(), 1);
        model.removeRow(0);
        EXPECT_EQ(proxy.rowCount(), 0);
        model.reset_model();
        // Three of the four rows remain after the removal, and a reset must not bring back the one
        // taken out.
        EXPECT_EQ(model.rowCount(), 3);
    }
}

TEST(ModelDbcSignals, ShowsTheLayoutOfItsMode)
{
    Fixture f;
    Model_DBC_Signals selection(nullptr, &f.owned.list, 0);
    Model_DBC_Signals live(nullptr, &f.owned.list, 1);
    Model_DBC_Signals none(nullptr, &f.owned.list, 2);
    EXPECT_EQ(headers(selection), QStringList({"Record", "ID [hex]", "Name", "Unit", "Description"}));
    EXPECT_EQ(headers(live), QStringList({"Record", "Live", "Name", "Value", "Unit", "Multiplicator", "Offset",
                                          "ID [hex]", "Description"}));
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.columnCount(), 0);

    // The switch is never a row, the multiplexed signal is, counted among non-switches only.
    ASSERT_EQ(selection.rowCount(), 4);
    EXPECT_EQ(f.owned.list.size(), 5);
    EXPECT_EQ(selection.index(1, 2).data().toString(), QStringLiteral("Muxed"));
    EXPECT_EQ(selection.index(0, 1).data().toString(), QStringLiteral("1A3"));
    EXPECT_EQ(selection.index(3, 1).data().toString(), QStringLiteral("18FEF100"));
    EXPECT_EQ(selection.index(3, 3).data(Qt::EditRole).toString(), QStringLiteral("km/h"));
    // The Record column shows a check box alone, so its display text is empty.
    EXPECT_EQ(selection.index(0, 0).data().toString(), QString());
    // Vertical headers count from 1, so row 2 reads 3.
    EXPECT_EQ(selection.headerData(2, Qt::Vertical).toInt(), 3);
    EXPECT_FALSE(selection.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    f.owned.list[4]->value = 12.5;
    f.owned.list[4]->flags = StreamingClass_DBC_Signal::kFlagLive;
    // The signal's value is already 12.5, but the cell stays blank until update_live_values()
    // names the signal. This keeps a value that was not decoded from looking like a measured one.
    EXPECT_FALSE(live.index(3, 3).data().isValid()) << "no value was decoded yet";
    live.update_live_values({f.owned.list[4]});
    EXPECT_EQ(live.index(3, 3).data(), QVariant(12.5));
    EXPECT_EQ(live.index(3, 5).data(), QVariant(0.5));
    // The live flag sets the box in column 1 and leaves the Record box in column 0 clear; the two
    // flags are independent.
    EXPECT_EQ(live.index(3, 1).data(Qt::CheckStateRole), QVariant(2));
    EXPECT_EQ(live.index(3, 0).data(Qt::CheckStateRole), QVariant(0));
    EXPECT_FALSE(live.index(3, 2).data(Qt::CheckStateRole).isValid());
    // The numbers are Qt alignment flags: 0x80 centres vertically, and 1, 2 and 4 add left, right
    // and horizontally centred.
    EXPECT_EQ(live.index(3, 2).data(Qt::TextAlignmentRole).toInt(), 0x81);
    EXPECT_EQ(live.index(3, 5).data(Qt::TextAlignmentRole).toInt(), 0x82);
    EXPECT_EQ(live.index(3, 7).data(Qt::TextAlignmentRole).toInt(), 0x84);
}

// Green means that the reference list holds the same definition. Orange means that it holds a
// conflicting one: the same name in the same message with other settings, or another name at the
// same place. Other rows get no colour.
TEST(ModelDbcSignals, ColoursRowsThatTheReferenceHolds)
{
    Fixture f;
    Model_DBC_Signals model(nullptr, &f.owned.list, 0);
    const QVariant none;
    EXPECT_EQ(model.index(0, 2).data(Qt::BackgroundRole), none); // no reference list

    const QColor green(177, 255, 136);
    const QColor orange(255, 184, 64);
    struct Case {
        const char* title;
        StreamingClass_DBC_Signal* reference; // compared with row 0, Alpha of 0x1A3 at 0|8
        QVariant colour;
    };
    auto same = [] { return makeSignal(0x1A3, QStringLiteral("Alpha"), 0, 8); };
    StreamingClass_DBC_Signal* flagsDiffer = same();
    // Flags and the current value are state and not definition, so they must not turn green into
    // orange.
    flagsDiffer->flags = 3;
    flagsDiffer->value = 99;
    StreamingClass_DBC_Signal* otherFactor = same();
    otherFactor->factor = 2;
    StreamingClass_DBC_Signal* otherFormat = same();
    otherFormat->isExtended = 1;
    // Moved away from Alpha's bits, so that a shared place cannot decide the colour and the frame
    // format alone is tested.
    otherFormat->startBit = 40;
    const Case cases[] = {
        {"same signal", same(), green},
        {"same signal, other flags and value", flagsDiffer, green},
        {"same signal, other factor", otherFactor, orange},
        {"other signal at the same place", makeSignal(0x1A3, QStringLiteral("Other"), 0, 8), orange},
        {"other signal elsewhere in the frame", makeSignal(0x1A3, QStringLiteral("Other"), 8, 8), none},
        {"same name in another message", makeSignal(0x1A4, QStringLiteral("Alpha"), 0, 8), none},
        {"name in another case", makeSignal(0x1A3, QStringLiteral("ALPHA"), 16, 8), none},
        {"same name, other frame format, elsewhere", otherFormat, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SignalList reference;
        // An entry that decides nothing comes first, so the search has to go on to the second one.
        reference.add(makeSignal(0x1A3, QStringLiteral("Elsewhere"), 60, 4));
        reference.add(c.reference);
        model.set_reference_list(&reference.list);
        for (int column = 0; column < model.columnCount(); ++column)
            EXPECT_EQ(model.index(0, column).data(Qt::BackgroundRole), c.colour) << column;
        // The model keeps the pointer to the list, which ends with this pass of the loop, so it
        // has to be let go first.
        model.set_reference_list(nullptr);
    }

    // The first decisive entry wins; a changed reference list is seen without a reset.
    SignalList reference;
    reference.add(makeSignal(0x1A3, QStringLiteral("Other"), 0, 8));
    model.set_reference_list(&reference.list);
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole), QVariant(orange));
    // Both entries now apply to Alpha: the equal one in front gives green before the one at the
    // same place can give orange.
    reference.list.prepend(makeSignal(0x1A3, QStringLiteral("Alpha"), 0, 8));
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole), QVariant(green));
    qDeleteAll(reference.list);
    // The model still reads this list, so the deleted pointers must be gone from it before the
    // next colour is asked for.
    reference.list.clear();
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole), none);
    model.set_reference_list(nullptr);
}

// Each case makes one edit on Alpha in row 0 with a new model. An accepted edit must send
// dataChanged and dbcModelChanged once each, a refused one neither. An edit can be accepted and
// yet leave the signal as it was, as with a factor that is not a number.
TEST(ModelDbcSignals, SetDataRulesAndWhatTheyTellTheLogger)
{
    struct Case {
        const char* title;
        int mode;
        int column;
        QVariant value;
        int role;
        bool accepted;
        // The expected argument of dbcModelChanged. It is false for the Live flag and true for the
        // other accepted edits.
        bool toLogger;
        std::function<bool(const StreamingClass_DBC_Signal&)> check;
    };
    using S = const StreamingClass_DBC_Signal&;
    const Case cases[] = {
        {"tick Record", 0, 0, 2, Qt::CheckStateRole, true, true, [](S s) { return s.flags == 1; }},
        {"Record with 1 is no tick", 0, 0, 1, Qt::CheckStateRole, true, true, [](S s) { return s.flags == 0; }},
        {"tick Live", 1, 1, 2, Qt::CheckStateRole, true, false, [](S s) { return s.flags == 2; }},
        {"check state on Name", 1, 2, 2, Qt::CheckStateRole, true, true, [](S s) { return s.flags == 0; }},
        {"Record by edit", 1, 0, true, Qt::EditRole, true, true, [](S s) { return s.flags == 1; }},
        {"Live by edit", 1, 1, QStringLiteral("true"), Qt::EditRole, true, false, [](S s) { return s.flags == 2; }},
        {"name", 1, 2, QStringLiteral("Renamed"), Qt::EditRole, true, true, [](S s) { return s.name == "Renamed"; }},
        {"unit", 1, 4, QStringLiteral("V"), Qt::DisplayRole, true, true, [](S s) { return s.unit == "V"; }},
        {"factor", 1, 5, QStringLiteral("2.5"), Qt::EditRole, true, true, [](S s) { return s.factor == 2.5; }},
        {"offset", 1, 6, -3.0, Qt::EditRole, true, true, [](S s) { return s.offset == -3.0; }},
        {"factor not a number", 1, 5, QStringLiteral("x"), Qt::EditRole, true, true,
         [](S s) { return s.factor == 1.0; }},
        {"value", 1, 3, 7.0, Qt::EditRole, true, true, [](S s) { return s.value == 7.0; }},
        {"id", 1, 7, QStringLiteral("FFFFFFFF"), Qt::EditRole, true, true, [](S s) { return s.msgId == 0x1FFFFFFFu; }},
        {"id not hexadecimal", 1, 7, QStringLiteral("xyz"), Qt::EditRole, true, true,
         [](S s) { return s.msgId == 0x1A3u; }},
        {"description", 0, 4, QStringLiteral("d"), Qt::EditRole, true, true, [](S s) { return s.description == "d"; }},
        {"empty text", 1, 2, QString(), Qt::EditRole, false, false, [](S s) { return s.name == "Alpha"; }},
        {"other role", 1, 2, QStringLiteral("x"), Qt::ToolTipRole, false, false, [](S s) { return s.name == "Alpha"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Fixture f;
        Model_DBC_Signals model(nullptr, &f.owned.list, c.mode);
        QSignalSpy changed(&model, &Model_DBC_Signals::dbcModelChanged);
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex index = model.index(0, c.column);
        EXPECT_EQ(model.setData(index, c.value, c.role), c.accepted);
        EXPECT_TRUE(c.check(*f.owned.list[0]));
        // A hard stop, because the checks below read the first record of each spy and need it to
        // exist.
        ASSERT_EQ(changed.count(), c.accepted ? 1 : 0);
        ASSERT_EQ(data.count(), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(changed[0][0].toBool(), c.toLogger);
            EXPECT_EQ(data[0][0].toModelIndex(), index);
            EXPECT_EQ(data[0][1].toModelIndex(), index);
            // An empty role list tells views that any role of the cell may have changed.
            EXPECT_TRUE(data[0][2].value<QVector<int>>().isEmpty());
        }
    }

    Fixture f;
    Model_DBC_Signals model(nullptr, &f.owned.list, 0);
    Model_DBC_Signals other(nullptr, &f.owned.list, 0);
    EXPECT_FALSE(model.setData(QModelIndex(), 2, Qt::CheckStateRole));
    // An index of another model is refused even though its row and column would fit and both
    // models share one list.
    EXPECT_FALSE(model.setData(other.index(0, 0), 2, Qt::CheckStateRole));
    EXPECT_EQ(f.owned.list[0]->flags, 0);
}

// Changing many rows sends one signal for the whole range instead of one per row, so a proxy that
// filters on the ticks is not rearranged in the middle of the work.
TEST(ModelDbcSignals, RecordFlagsOfManyRowsChangeInOneGo)
{
    Fixture f;
    Model_DBC_Signals model(nullptr, &f.owned.list, 0);
    FilterModell_DBC_Signals proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, kFatal);
    QSignalSpy changed(&model, &Model_DBC_Signals::dbcModelChanged);
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
    // Rows 3 and 1 are Gamma and Muxed, at list positions 4 and 2. The order of the rows does not
    // matter.
    model.set_record_flags({3, 1, 9}, true); // row 9 does not exist
    EXPECT_EQ(f.owned.list[2]->flags, StreamingClass_DBC_Signal::kFlagRecord);
    EXPECT_EQ(f.owned.list[4]->flags, StreamingClass_DBC_Signal::kFlagRecord);
    EXPECT_EQ(f.owned.list[3]->flags, 0);
    ASSERT_EQ(data.count(), 1);
    // The range runs from the lowest to the highest changed row, 1 to 3. Row 2 lies inside it
    // although its flag stays 0.
    EXPECT_EQ(data[0][0].toModelIndex(), model.index(1, 0));
    EXPECT_EQ(data[0][1].toModelIndex(), model.index(3, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed[0][0].toBool());

    proxy.set_sorting_string(2, QString(), true);
    EXPECT_EQ(proxy.rowCount(), 2);
    model.set_record_flags({1, 3}, false);
    EXPECT_EQ(proxy.rowCount(), 0);
    // No rows means no signal: the count stays at 2, one for setting and one for clearing.
    model.set_record_flags({}, true);
    EXPECT_EQ(data.count(), 2);
}

TEST(ModelDbcSignals, FlagsPerModeAndField)
{
    Fixture f;
    Model_DBC_Signals selection(nullptr, &f.owned.list, 0);
    Model_DBC_Signals live(nullptr, &f.owned.list, 1);
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    EXPECT_EQ(selection.flags(selection.index(0, 0)), base | Qt::ItemIsUserCheckable);
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(selection.flags(selection.index(0, c)), base) << c;
    // In live mode the two flag columns can be ticked, and Name, Unit, Multiplicator and Offset
    // can be edited. Value, ID and Description are read-only for the user, although setData()
    // takes a value or an ID from code.
    const Qt::ItemFlags expected[] = {base | Qt::ItemIsUserCheckable,
                                      base | Qt::ItemIsUserCheckable,
                                      base | Qt::ItemIsEditable,
                                      base,
                                      base | Qt::ItemIsEditable,
                                      base | Qt::ItemIsEditable,
                                      base | Qt::ItemIsEditable,
                                      base,
                                      base};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(live.flags(live.index(0, c)), expected[c]) << c;
    EXPECT_EQ(live.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST(ModelDbcSignals, RemoveRowsTakesSignalsOutAndKeepsTheSwitch)
{
    Fixture f;
    Model_DBC_Signals model(nullptr, &f.owned.list, 1);
    QAbstractItemModelTester tester(&model, kFatal);
    // The two rows are not neighbours in the list, as the switch lies between them at position 1.
    // Removal has to go by signal and not by a run of list positions.
    EXPECT_TRUE(model.removeRows(0, 2)); // Alpha and Muxed
    ASSERT_EQ(f.owned.list.size(), 3);
    EXPECT_EQ(f.owned.list[0]->name, QStringLiteral("Switch"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("beta"));
    // Two rows are left, so a count of 5 from row 1 is cut to one. A start beyond the last row
    // changes nothing and still returns true.
    EXPECT_TRUE(model.removeRows(1, 5)); // past the end: only Gamma goes
    EXPECT_TRUE(model.removeRows(7, 1));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(f.owned.list.size(), 2);
}

// A decoded signal is matched to its row by message ID, frame format and name, and the Value cell
// of that row is announced as changed. Selection mode has no such column and stays silent.
TEST(ModelDbcSignals, LiveValuesRefreshTheValueCellOfTheirRow)
{
    Fixture f;
    Model_DBC_Signals live(nullptr, &f.owned.list, 1);
    Model_DBC_Signals selection(nullptr, &f.owned.list, 0);
    QSignalSpy liveSpy(&live, &QAbstractItemModel::dataChanged);
    QSignalSpy selectionSpy(&selection, &QAbstractItemModel::dataChanged);

    SignalList decoded; // copies stand for the decoder's signals: found by message, format and name
    decoded.add(new StreamingClass_DBC_Signal(*f.owned.list[4]));
    decoded.add(makeSignal(0x999, QStringLiteral("Unknown")));
    decoded.add(new StreamingClass_DBC_Signal(*f.owned.list[0]));
    auto* otherFormat = decoded.add(new StreamingClass_DBC_Signal(*f.owned.list[3]));
    // The ID and name are those of beta, but the frame format differs, so this entry must find no
    // row.
    otherFormat->isExtended = 1;
    live.update_live_values(decoded.list);
    selection.update_live_values(decoded.list);
    EXPECT_EQ(selectionSpy.count(), 0);
    // Of the four entries Gamma and Alpha match. The announcements follow the order of the decoded
    // list, so row 3 comes before row 0.
    ASSERT_EQ(liveSpy.count(), 2);
    EXPECT_EQ(liveSpy[0][0].toModelIndex(), live.index(3, 3));
    EXPECT_EQ(liveSpy[1][0].toModelIndex(), live.index(0, 3));

    // After a rename through the table the new name is found.
    live.setData(live.index(0, 2), QStringLiteral("Renamed"));
    // The rename itself has sent a dataChanged, which must not be counted with those of the
    // update.
    liveSpy.clear();
    decoded.list[2]->name = QStringLiteral("Renamed");
    live.update_live_values(decoded.list);
    ASSERT_EQ(liveSpy.count(), 2);
    EXPECT_EQ(liveSpy[1][0].toModelIndex(), live.index(0, 3));
}

struct FilterCase {
    const char* text;
    bool onlySelected;
    const char* shown; // the Name column of the rows shown, in source order
};

// The text matches from the start of the cell, and a leading star makes it match anywhere. Case
// and surrounding blanks are ignored. With onlySelected a row must also be ticked, so "abc" leaves
// ABCD but not the unticked abc.
TEST(FilterModellDbcSignals, FiltersOnTheChosenColumn)
{
    SignalList owned;
    for (const char* name : {"abc", "ABCD", "xabc", "Xab", "q*b"})
        owned.add(makeSignal(1, QLatin1String(name)));
    owned.list[1]->flags = 1;
    owned.list[2]->flags = 1;
    Model_DBC_Signals model(nullptr, &owned.list, 0);
    FilterModell_DBC_Signals proxy;
    proxy.setSourceModel(&model);
    const FilterCase cases[] = {
        {"", false, "abc,ABCD,xabc,Xab,q*b"},
        {"*", false, "abc,ABCD,xabc,Xab,q*b"},
        {"*abc", false, "abc,ABCD,xabc"},
        {"abc", false, "abc,ABCD"},
        {"  abc\t", false, "abc,ABCD"},
        {"*B", false, "abc,ABCD,xabc,Xab,q*b"},
        {"q*", false, "q*b"},
        {"a*", false, ""},
        {"", true, "ABCD,xabc"},
        {"*", true, "ABCD,xabc"},
        {"abc", true, "ABCD"},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.text);
        proxy.set_sorting_string(2, QLatin1String(c.text), c.onlySelected);
        QStringList shown;
        for (int r = 0; r < proxy.rowCount(); ++r)
            shown << proxy.index(r, 2).data().toString();
        EXPECT_EQ(shown.join(QLatin1Char(',')), QLatin1String(c.shown));
    }
    // The filter moves to Description, where no signal has a text beginning with x, so no row may
    // stay because of its name.
    proxy.set_sorting_string(4, QStringLiteral("x"), false);
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST(FilterModellDbcSignals, SortsTheIdColumnAsTextAndNumbersVisibleRows)
{
    SignalList owned;
    owned.add(makeSignal(0x7F, QStringLiteral("a")));
    owned.add(makeSignal(0x1A3, QStringLiteral("b")));
    owned.add(makeSignal(0x20, QStringLiteral("c")));
    Model_DBC_Signals model(nullptr, &owned.list, 0);
    FilterModell_DBC_Signals proxy;
    proxy.setSourceModel(&model);
    proxy.sort(1, Qt::AscendingOrder);
    QStringList ids;
    for (int r = 0; r < proxy.rowCount(); ++r)
        ids << proxy.index(r, 1).data().toString();
    // By value the order would be 20, 7F, 1A3. As text the first character decides, so 1A3 comes
    // first.
    EXPECT_EQ(ids, QStringList({"1A3", "20", "7F"}));

    proxy.set_sorting_string(2, QStringLiteral("c"), false);
    ASSERT_EQ(proxy.rowCount(), 1);
    // The only visible row is numbered 1, though its signal is the third in the source model,
    // where the header would read 3. Column headers still come from the source.
    EXPECT_EQ(proxy.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(proxy.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));
}

} // namespace
