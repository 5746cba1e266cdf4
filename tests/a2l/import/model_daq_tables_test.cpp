/*
 * Checks three Qt table models that show the DAQ lists of a module, the ODTs of one list and the
 * elements of one ODT. The tests fill a module with buildModule, change its configuration in place
 * and then read headers and cells as a view would. The DAQ list model looks at the configuration
 * when it is asked, so a change made after its construction shows in the next cell read. The
 * module is declared before its model and so outlives it.
 */
#include "a2l_test_modules.h"
#include "model_daq_tables.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace a2ltest;

namespace {

QString text(const QAbstractItemModel& m, int row, int column)
{
    // Without a role, data() is asked for the display text; a cell without one gives an empty
    // string.
    return m.data(m.index(row, column)).toString();
}

QStringList headers(const QAbstractItemModel& m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

TEST(ModelDaqList, ColumnsByTransport)
{
    const struct {
        Transport transport;
        QStringList headers;
    } cases[] = {
        {Transport::Ccp,
         {"Nr.", "CAN-ID", "First PID", "Name", "Event Chan. No.", "CSE", "CSE Rate", "ODTs Used/Avaiable"}},
        {Transport::XcpCanDynamic,
         {"Nr.", "CAN-ID", "First PID", "Name", "Event Chan. No.", "CSE", "CSE Rate", "ODTs Used (BytesFree in Last)"}},
        {Transport::XcpUdp, {"Nr.", "First PID", "Name", "Event Chan. No.", "CSE", "CSE Rate", "ODTs Used/Avaiable"}},
    };
    for (const auto& c : cases) {
        StreamingClass_A2L_Module module;
        buildModule(module, c.transport, 2);
        Model_DAQ_List model(nullptr, &module);
        // Listens to the model's signals and checks its structure; in Fatal mode a broken rule
        // ends the run instead of being logged.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(headers(model), c.headers);
        EXPECT_EQ(model.rowCount(), 2);
        // 132 is Qt::AlignCenter: 4 for the horizontal and 128 for the vertical centre.
        EXPECT_EQ(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(), 132);
        EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    }
    StreamingClass_A2L_Module none;
    buildModule(none, Transport::Ccp, 2);
    // With transport 0 no column set is chosen, although the module still has its two lists.
    none.get_a2l_cfg().transport = 0;
    Model_DAQ_List empty(nullptr, &none);
    EXPECT_EQ(empty.columnCount(), 0);
    Model_DAQ_List noModule(nullptr, nullptr);
    EXPECT_EQ(noModule.rowCount(), 0);
    EXPECT_EQ(noModule.columnCount(), 0);
}

TEST(ModelDaqList, CellTexts)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::Ccp, 4);
    auto& cfg = module.get_a2l_cfg();
    // Bit 31 is set in the stored id but left out of the text: 0x80000123 is shown as 0x123.
    cfg.daqs[0]->can_id = qint32(0x80000123u);
    // These four values stand on both sides of the limits. Without expanded PIDs 126 is shown and
    // 127 reads "Unused"; with a maximum of 191, 191 is shown and 192 reads "Unused".
    cfg.daqs[0]->first_pid = 126;
    cfg.daqs[1]->first_pid = 127;
    cfg.daqs[2]->first_pid = 191;
    cfg.daqs[3]->first_pid = 192;
    cfg.daqs[1]->period_unit = -3;
    cfg.daqs[1]->event_channel = 250;
    cfg.daqs[0]->max_odt = 10;
    for (int i = 0; i < 3; ++i)
        addOdt(*cfg.daqs[0], {7}, {{QStringLiteral("s%1").arg(i)}}, 0x100 * (i + 1));
    Model_DAQ_List model(nullptr, &module);
    EXPECT_EQ(text(model, 2, 0), "2");
    EXPECT_EQ(text(model, 0, 1), "0x123");
    EXPECT_EQ(text(model, 1, 1), "0x101");
    EXPECT_EQ(text(model, 0, 2), "126");
    EXPECT_EQ(text(model, 1, 2), "Unused");
    EXPECT_EQ(text(model, 1, 3), "DAQ1");
    EXPECT_EQ(text(model, 1, 4), "250");
    EXPECT_EQ(text(model, 1, 5), "-3");
    EXPECT_EQ(text(model, 1, 6), "20");
    EXPECT_EQ(text(model, 0, 7), "3/10");

    cfg.daq_flags = StreamingClass_A2L_CFG::kDaqFlagExpandedPids;
    cfg.max_pid_expanded = 191;
    EXPECT_EQ(text(model, 2, 2), "191");
    EXPECT_EQ(text(model, 3, 2), "Unused");

    cfg.daq_mode |= StreamingClass_A2L_CFG::kDaqModeDynamic;
    cfg.daqs[0]->odts[1]->elements[0]->size = 4;
    cfg.daqs[0]->odts[2]->elements[0]->size = 5;
    EXPECT_EQ(text(model, 0, 7), "3 (5)");
}

TEST(ModelOdtList, RowsOfTheChosenDaqList)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::Ccp, 2);
    auto& cfg = module.get_a2l_cfg();
    addOdt(*cfg.daqs[1], {2}, {{"A"}});
    addOdt(*cfg.daqs[1], {2}, {{"B"}});
    cfg.number_daqs_and_odts();
    Model_ODT_List model(nullptr, &module);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Nothing is chosen yet, so there are no rows although list 1 has two ODTs.
    EXPECT_EQ(model.rowCount(), 0);
    model.set_daq_index(1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "PID");
    EXPECT_EQ(text(model, 1, 0), "1");
    EXPECT_EQ(text(model, 1, 1), "9");
    // Two lists exist, so 2 is one past the end. Like -1 it empties the table.
    model.set_daq_index(2);
    EXPECT_EQ(model.rowCount(), 0);
    model.set_daq_index(-1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ModelOdtElementList, ElementsOfTheChosenOdt)
{
    StreamingClass_A2L_Module module;
    buildModule(module, Transport::Ccp, 1);
    auto* odt = addOdt(*module.get_a2l_cfg().daqs[0], {4, 2}, {{"A", "B"}, {"C"}}, 0xAB0);
    odt->elements[1]->address_extension = 3;
    Model_ODT_Element_List model(nullptr, &module);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Without a choice this model starts with ODT 0 of DAQ list 0, unlike the ODT model.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(headers(model), QStringList({"Nr.", "Size", "ECU Address", "ECU Address Ext.", "Signal/s"}));
    EXPECT_EQ(text(model, 0, 2), "0xAB0");
    EXPECT_EQ(text(model, 0, 4), "A;B");
    // 129 is left (1) with vertical centre (128): the signal names stand left, the numbers
    // centred.
    EXPECT_EQ(model.data(model.index(0, 4), Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(text(model, 1, 0), "1");
    EXPECT_EQ(text(model, 1, 1), "2");
    EXPECT_EQ(text(model, 1, 3), "3");
    // List 0 has one ODT, so ODT index 1 is out of range; below, the list index is.
    model.set_daq_and_odt_index(0, 1);
    EXPECT_EQ(model.rowCount(), 0);
    model.set_daq_and_odt_index(5, 0);
    EXPECT_EQ(model.rowCount(), 0);
}
