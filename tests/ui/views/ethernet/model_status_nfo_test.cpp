// The running lists of the two status windows: their limit, the sniffer-state de-duplication, texts and colours.
#include "model_status_nfo.h"
#include "pcapnfocontainer.h"
#include "tunnelinnfocontainer.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <gtest/gtest.h>

namespace {

// Returns a new record that the tests pass straight to add_nfo and neither delete nor touch
// afterwards. Severity 1 is what puts "Info - " in front of the text.
TunnelinNfoContainerGeneric* generic(const QByteArray& text)
{
    auto* g = new TunnelinNfoContainerGeneric(3);
    g->severity = 1;
    g->text = text;
    return g;
}

// The count defaults to 0 for callers that care only about the state. The constructor argument 0
// goes with status records, as it does for the tunnelling records.
PcapSniffing::PcapNfoContainerStatus* sniffer(uint8_t state, uint64_t captured = 0)
{
    auto* s = new PcapSniffing::PcapNfoContainerStatus(0);
    s->snifferState = state;
    s->capturedPackets = captured;
    return s;
}

// A template because both status models are read with it. It returns one column from top to
// bottom, which lets a test compare number and order of the rows in one go.
template <typename Model>
QStringList column(const Model& m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, c)).toString();
    return out;
}

template <typename Model>
QColor background(const Model& m, int row)
{
    // The type of m depends on the template parameter, so the keyword template is needed for the
    // compiler to read value<QBrush> as a template call.
    return m.data(m.index(row, 1), Qt::BackgroundRole).template value<QBrush>().color();
}

} // namespace

TEST(ModelTunnelingNfo, KeepsTheNewest51)
{
    ModelTunnelingNfo model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 1; i <= 51; ++i)
        model.add_nfo(generic("text " + QByteArray::number(i)));
    // The limit is inclusive: the 51st record must not push anything out yet.
    EXPECT_EQ(model.rowCount(), 51);
    model.add_nfo(generic("text 52"));
    ASSERT_EQ(model.rowCount(), 51);
    // The 52nd record removed exactly one row, and from the front: "text 1" is gone and the newest
    // is at row 50.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Info - text 2"));
    EXPECT_EQ(model.data(model.index(50, 1)).toString(), QStringLiteral("Info - text 52"));
}

TEST(ModelTunnelingNfo, EveryKindWithItsTextAndColour)
{
    ModelTunnelingNfo model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto* status = new TunnelinNfoContainerStatus(0);
    status->runState = 1;
    status->actState = 16;
    auto* vin = new TunnelinNfoContainerVin(1);
    vin->vin = "WVWZZZ1JZXW000001";
    auto* error = new TunnelinNfoContainerTCPErr(2);
    error->errCode = 3;
    // A second object with the same contents, not the same pointer added twice, so that the list
    // holds two independent records.
    auto* again = new TunnelinNfoContainerStatus(0);
    again->runState = 1;
    again->actState = 16;
    model.add_nfo(status);
    model.add_nfo(vin);
    model.add_nfo(error);
    model.add_nfo(generic("hello"));
    model.add_nfo(again); // equal status records are both listed
    EXPECT_EQ(column(model, 0), QStringList({"Status", "VIN Information", "Error", "Generic", "Status"}));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("WVWZZZ1JZXW000001"));
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("Info - hello"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), model.data(model.index(4, 1)).toString());
    // In the order the kinds were added: status, VIN, error, generic. The fifth row is a status
    // again and is left out of the loop.
    const QColor colours[] = {QColor(Qt::lightGray), QColor(Qt::white), QColor(Qt::red), QColor("#e8dff5")};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(background(model, row), colours[row]) << row;
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Message"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    model.clear_list();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ModelSniffingNfo, ListsAStatusOnlyWhenTheStateChanges)
{
    ModelSniffingNfo model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.add_nfo(sniffer(0, 1)); // "Standby" from a fresh start: already the known state
    EXPECT_EQ(model.rowCount(), 0);
    model.add_nfo(sniffer(2, 5));
    // The row listed for state 2 is not updated either: its text still says "Captured: 5" below,
    // not 9.
    model.add_nfo(sniffer(2, 9)); // a new count alone adds no row
    auto* error = new PcapSniffing::PcapNfoContainerErr(1);
    error->errCode = 1;
    model.add_nfo(error);
    auto* text = new PcapSniffing::PcapNfoContainerGeneric(3);
    text->severity = 2;
    text->text = "link down";
    model.add_nfo(text);
    // The error and the text in between are listed without any comparison of states; only status
    // records are checked against the last known state.
    model.add_nfo(sniffer(7, 12)); // a state without text is still a new state
    EXPECT_EQ(column(model, 0), QStringList({"Status", "Error", "Generic", "Status"}));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Running - Captured: 5"));
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("Unknown: 7 - Captured: 12"));
    EXPECT_EQ(background(model, 0), QColor(Qt::lightGray));
    EXPECT_EQ(background(model, 1), QColor(Qt::red));
    // A generic record is white in this model, unlike in the tunnelling one, where it has a colour
    // of its own.
    EXPECT_EQ(background(model, 2), QColor(Qt::white));

    // Clearing keeps the last state: the same state again is not listed, another one is.
    model.clear_list();
    model.add_nfo(sniffer(7, 13));
    EXPECT_EQ(model.rowCount(), 0);
    // State 0 is listed this time because the last known state is 7. On the fresh model above the
    // same state added no row.
    model.add_nfo(sniffer(0, 0));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(ModelSniffingNfo, KeepsTheNewest51)
{
    ModelSniffingNfo model;
    for (int i = 0; i < 60; ++i) {
        auto* error = new PcapSniffing::PcapNfoContainerErr(1);
        // Codes repeat after 11 records, and all 60 are still counted: errors are not
        // de-duplicated.
        error->errCode = uint8_t(i % 11);
        model.add_nfo(error);
    }
    EXPECT_EQ(model.rowCount(), 51);
    // 60 - 51 = 9 records were dropped, so row 0 holds the one made with i = 9. The cast is valid
    // because only error records were added.
    EXPECT_EQ(static_cast<const PcapSniffing::PcapNfoContainerErr*>(model.record(0))->errCode, 9 % 11);
}
