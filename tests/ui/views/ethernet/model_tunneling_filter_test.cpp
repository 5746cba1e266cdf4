// The tunnelling filter list: channel limits, the insert-or-widen rule and what the table shows.
#include "model_tunneling_filter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using F = TunnelingFilterElement;

// Gives the displayed text of one cell; an invalid value would come back as an empty string and
// fail against the texts expected below.
QString cell(const ModelTunnelingFilter& m, int row, int column)
{
    return m.data(m.index(row, column)).toString();
}

} // namespace

// Each case starts from given rows, makes one add_filter call and states both the returned result
// and the list afterwards.
TEST(ModelTunnelingFilter, AddWidensTheFirstOverlappingFilterOrAppends)
{
    struct Case {
        const char* name;
        QList<F> rows;
        uint8_t channel;
        // Both bounds are inclusive. That is why 0x301 does not overlap a filter ending at 0x300,
        // while 0x200 to 0x400 does.
        uint32_t from, to;
        TunnelingFilterAddResult result;
        // Equal to rows whenever the call must change nothing, that is for covered and invalid
        // ranges. The expected modified flag is derived from this comparison.
        QList<F> after;
    };
    const F base{0, 0x150, 0x300, 0};
    // Limits depend on the bus: the LIN cases accept 0x1 to 0x3D, the CAN cases 0 to 0xFFFFFF.
    // Widening takes the lower start and the higher end, so 0x150 to 0x300 with 0x100 to 0x1FF
    // becomes 0x100 to 0x300.
    const Case cases[] = {
        {"overlaps the start", {base}, 0, 0x100, 0x1FF, TUNNELING_FILTER_EXTENDED, {{0, 0x100, 0x300, 0}}},
        {"encloses", {base}, 0, 0x100, 0x400, TUNNELING_FILTER_EXTENDED, {{0, 0x100, 0x400, 0}}},
        {"runs past the end", {base}, 0, 0x200, 0x400, TUNNELING_FILTER_EXTENDED, {{0, 0x150, 0x400, 0}}},
        {"inside", {base}, 0, 0x160, 0x200, TUNNELING_FILTER_COVERED, {base}},
        {"the same range", {base}, 0, 0x150, 0x300, TUNNELING_FILTER_COVERED, {base}},
        {"touching is not overlapping", {base}, 0, 0x301, 0x400, TUNNELING_FILTER_NEW, {base, {0, 0x301, 0x400, 0}}},
        {"ends just before", {base}, 0, 0x100, 0x14F, TUNNELING_FILTER_NEW, {base, {0, 0x100, 0x14F, 0}}},
        {"other channel never merges", {base}, 1, 0x150, 0x300, TUNNELING_FILTER_NEW, {base, {1, 0x150, 0x300, 0}}},
        // Only the first deciding row widens; the second, now overlapped, stays as it was.
        {"first row decides",
         {{1, 0x10, 0x20, 0}, {1, 0x30, 0x40, 0}},
         1,
         0x18,
         0x35,
         TUNNELING_FILTER_EXTENDED,
         {{1, 0x10, 0x35, 0}, {1, 0x30, 0x40, 0}}},
        {"empty list", {}, 3, 0, 0, TUNNELING_FILTER_NEW, {{3, 0, 0, 0}}},
        {"LIN from 0", {}, 5, 0x0, 0x10, TUNNELING_FILTER_INVALID, {}},
        {"LIN full range", {}, 5, 0x1, 0x3D, TUNNELING_FILTER_NEW, {{5, 1, 0x3D, 0}}},
        {"LIN past 0x3D", {}, 5, 0x1, 0x3E, TUNNELING_FILTER_INVALID, {}},
        {"CAN full range", {}, 2, 0x0, 0xFFFFFF, TUNNELING_FILTER_NEW, {{2, 0, 0xFFFFFF, 0}}},
        {"CAN past 24 bits", {}, 2, 0x0, 0x1000000, TUNNELING_FILTER_INVALID, {}},
        {"no such channel", {}, 7, 0x0, 0x1, TUNNELING_FILTER_INVALID, {}},
    };
    for (const Case& c : cases) {
        // A check-only call must return the same result as the real one but leave the list and the
        // modified flag alone.
        for (bool checkOnly : {true, false}) {
            // A fresh model for each run, so that the check-only run and the real run start from
            // the same rows and an unset flag.
            ModelTunnelingFilter model(c.rows);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
            const std::string at = std::string(c.name) + (checkOnly ? " (check only)" : "");
            EXPECT_EQ(model.add_filter(c.channel, c.from, c.to, checkOnly), c.result) << at;
            // Being asked to add is not enough to count as a change: a covered range leaves the
            // model unmodified.
            const bool changes = !checkOnly && c.after != c.rows;
            EXPECT_EQ(model.filters, changes ? c.after : c.rows) << at;
            EXPECT_EQ(model.modified, changes) << at;
            EXPECT_EQ(model.rowCount(), model.filters.size()) << at;
        }
    }
}

TEST(ModelTunnelingFilter, ShowsChannelBusAndHexBounds)
{
    // Rows given to the constructor do not pass the limits of add_filter, which is how channel 9
    // gets in. The bounds are shown as hex without padding, so 2047 reads 0x7FF.
    ModelTunnelingFilter model({{3, 2047, 0x1FFFF, 0}, {4, 1, 0x3D, 0}, {0, 0, 0, 0}, {9, 1, 2, 0}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.columnCount(), 4);
    const QStringList headers = {"Channel", "Type", "from(ID)", "to(ID)"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    const QStringList rows[] = {{"FAS_CAN", "CAN", "0x7FF", "0x1FFFF"},
                                {"FRONT_LIN", "LIN", "0x1", "0x3D"},
                                {"D_CAN", "CAN", "0x0", "0x0"},
                                // A channel no range can be added for, as a stored record may hold it.
                                {"9", "-", "0x1", "0x2"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cell(model, r, c), rows[r][c]) << r << "," << c;
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model.flags(model.index(0, 2)) & Qt::ItemIsEditable, 0);
}

TEST(ModelTunnelingFilter, RemoveWithinTheListOnly)
{
    ModelTunnelingFilter model({{0, 1, 2, 0}, {1, 3, 4, 0}, {2, 5, 6, 0}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The second argument is a count, not a last row. Three rows from row 1 would end at row 3,
    // and two from row 2 as well, but the last row is 2. Both calls are refused as a whole rather
    // than cut to fit.
    model.remove_filters(1, 3);
    model.remove_filters(2, 2);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.modified);
    // Created after the refused calls, so it counts only the valid removal.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.remove_filters(1, 1);
    EXPECT_EQ(removed.count(), 1);
    // One row from row 1 was removed, so the outer two close up and keep their order.
    EXPECT_EQ(model.filters, (QList<F>{{0, 1, 2, 0}, {2, 5, 6, 0}}));
    EXPECT_TRUE(model.modified);
}
