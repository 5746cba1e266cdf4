/*
 * Drives the DAQ detail dialog through its widgets: a test builds a module in memory, opens the
 * dialog on it, selects table rows and compares the text, visibility and style of widgets found by
 * name. Live data takes a second path: frames go straight into slotReceiveLiveData, and the byte
 * fields or the converted value are read back. The module has to be complete before the dialog is
 * constructed, because construction already fills the tables and selects the first element. It
 * must also outlive the dialog's use of it, so it is declared first, or deleted only after
 * discard_and_close.
 */
#include "a2l_test_modules.h"
#include "can_msg_class.h"
#include "dialog_a2l_ccp_xcp_daqs.h"
#include "dialog_test_support.h"
#include "eth_frame_class.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace a2ltest;

namespace {

// The widget is found by its object name, so a line edit renamed in the dialog breaks these tests
// at run time, not at compile time.
QString field(const QObject& d, const QString& name)
{
    return child<QLineEdit>(d, name)->text();
}

QString byteField(const QObject& d, int b)
{
    return field(d, QStringLiteral("lineEdit_odt_ele_byte_%1").arg(b));
}

QTableView* table(const QObject& d, const char* name)
{
    return child<QTableView>(d, QString::fromLatin1(name));
}

// The copy into the data field has no bound of its own, so callers pass at most the 8 bytes of a
// classic CAN frame. The unique_ptr keeps ownership with the test; the dialog gets the raw pointer
// and must not free it.
std::unique_ptr<CAN_Msg_Class> canFrame(const std::vector<quint8>& bytes, quint32 id = 0x7FF)
{
    auto msg = std::make_unique<CAN_Msg_Class>();
    msg->id = id;
    msg->length = quint8(bytes.size());
    std::memcpy(msg->data, bytes.data(), bytes.size());
    return msg;
}

// Byte 0 is the PID, bytes 1 to 4 hold the float and the rest stays zero. For example, 12.5f is
// 0x41480000, so the bytes after the PID are 00 00 48 41.
std::vector<quint8> floatDto(quint8 pid, float v)
{
    std::vector<quint8> out{pid, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(&out[1], &v, 4); // little-endian host, measurement byte order MSB_LAST
    return out;
}

// A CCP module whose DAQ list 0 (first PID 0x10, 29-bit identifier 0x123) has four ODTs; ODT 3 holds a
// 4-byte element of "Lin" and a 2-byte split element shared by "P", "Q" and "R".
void buildDetailModule(StreamingClass_A2L_Module& module, Transport t = Transport::Ccp)
{
    setTransport(module, t);
    addMethod(module, "lin", A2L_CONV_LINEAR, "km/h");
    auto* rat = addMethod(module, "rat", A2L_CONV_RAT_FUNC, "bar");
    // Six different coefficients, 0.5 to 5.5, so that a swapped pair would show in the formula
    // text: the first three form the numerator, the last three the denominator.
    for (int i = 0; i < 6; ++i)
        rat->coeffs[i] = i + 0.5;
    addMethod(module, "verb", A2L_CONV_TAB_VERB, "", "vt");
    addVerbalTable(module, "vt", {{0, "OFF"}});
    auto* lin = addMeasurement(module, "Lin", A2L_FLOAT32_IEEE, 0x1000, "lin", "linear value");
    lin->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelRecording;
    auto* p = addMeasurement(module, "P", A2L_UWORD, 0x2000, "rat", "p long");
    // The mask keeps bits 4 to 11 and the shift moves them down: a raw 0x1234 becomes 0x0230 and
    // then 0x23.
    p->bit_mask = 0x0FF0;
    p->bit_operation = A2L_BITOP_RIGHT_SHIFT;
    p->shift_count = 4;
    p->byte_order = A2L_MSB_FIRST;
    // An 8-byte type with a mask of the low 32 bits, so the mask text has to be padded to sixteen
    // digits.
    auto* q = addMeasurement(module, "Q", A2L_A_INT64, 0x2000, "verb", "q long");
    q->bit_mask = 0xFFFFFFFFull;
    q->byte_order = 5;
    // R carries codes the dialog has no text for (data type 12, byte order 9, bit operation 7) and
    // a conversion name that no method has, to reach the fallback texts.
    auto* r = addMeasurement(module, "R", 12, 0x2000, "gone", "r long");
    r->byte_order = 9;
    r->bit_operation = 7;
    addEvent(module, 0, "ten", "10ms");
    // Bit 31 marks the identifier as 29 bits long. The dialog has to strip it, showing 0x123 and a
    // ticked box. With first PID 0x10, the ODT in row 3 has PID 0x13.
    auto* daq = addDaq(module, "DAQ0", 0, 8, 7, qint32(0x80000123u), 0x10);
    addOdt(*daq, {1}, {{"x0"}}, 0x500);
    addOdt(*daq, {1}, {{"x1"}}, 0x600);
    addOdt(*daq, {1}, {{"x2"}}, 0x700);
    // After the PID byte, the 4-byte element takes bytes 1 to 4 and the 2-byte element bytes 5 and
    // 6; byte 7 stays unused.
    auto* odt = addOdt(*daq, {4, 2}, {{"Lin"}, {"P", "Q", "R"}}, 0x1000);
    // addOdt places elements one after the other from 0x1000, so the second is moved to the
    // address its three measurements have.
    odt->elements[1]->address = 0x2000;
    odt->elements[1]->split = 1;
    addDaq(module, "Empty", 0, 8, 7, 0x124, 0x20);
}

void selectRow(QTableView* view, int row)
{
    view->selectRow(row);
}

} // namespace

// The first two cases share transport byte 1 and still need different titles, so the byte alone
// cannot decide between CCP and XCP. The last two use the same module and differ only in the byte,
// 2 for UDP and 3 for TCP.
TEST(DialogDaqDetails, TitlesAndIdentifierColumnsByTransport)
{
    const struct {
        Transport transport;
        quint8 transportByte;
        const char* title;
        bool canColumns;
    } cases[] = {
        {Transport::Ccp, 1, "DAQ-Details - CAN CCP", true},
        {Transport::XcpCanStatic, 1, "DAQ-Details - CAN XCP", true},
        {Transport::XcpUdp, 2, "DAQ-Details - XCP UDP", false},
        {Transport::XcpUdp, 3, "DAQ-Details - XCP TCP", false},
    };
    for (const auto& c : cases) {
        StreamingClass_A2L_Module module;
        buildDetailModule(module, c.transport);
        // Overwrites the byte set by buildDetailModule, so it has to come after it and before the
        // dialog reads the module.
        module.get_a2l_cfg().transport = c.transportByte;
        Dialog_A2L_CCP_XCP_DAQs dialog(nullptr, &module);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(!hidden(dialog, "label_frame_can_29_bit"), c.canColumns);
        EXPECT_EQ(!hidden(dialog, "lineEdit_odt_ele_meas_can_id"), c.canColumns);
        EXPECT_EQ(!hidden(dialog, "checkBox_odt_ele_meas_is_ext_id"), c.canColumns);
        EXPECT_TRUE(hidden(dialog, "lineEdit_odt_ele_byte_8"));
        EXPECT_TRUE(hidden(dialog, "label_odt_ele_byte_8"));
        // Construction selected the first element of the first ODT of the first list.
        EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_name"), "x0");
        EXPECT_EQ(field(dialog, "lineEdit_odt_ele_byte_0"), "0x10");
        EXPECT_EQ(table(dialog, "tableView_DAQs")->model()->columnCount(), c.canColumns ? 8 : 7);
    }
}

TEST(DialogDaqDetails, UnknownTransportOpensEmptyAndRejected)
{
    StreamingClass_A2L_Module module;
    buildDetailModule(module);
    module.get_a2l_cfg().transport = 0;
    Dialog_A2L_CCP_XCP_DAQs dialog(nullptr, &module);
    EXPECT_EQ(dialog.windowTitle(), "DAQ-Details - unknown interface");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(table(dialog, "tableView_DAQs")->model()->columnCount(), 0);
    EXPECT_EQ(table(dialog, "tableView_ODTs")->model()->rowCount(), 0);
    EXPECT_EQ(table(dialog, "tableView_ODT_Elements")->model()->rowCount(), 0);
    // PID 0x10 belongs to the first ODT of the module, so the byte field stays empty because no
    // ODT is shown, not because the PID is foreign.
    auto frame = canFrame({0x10, 1, 2, 3});
    dialog.slotReceiveLiveData({frame.get()});
    EXPECT_EQ(byteField(dialog, 1), "");
}

TEST(DialogDaqDetails, ElementDetailPidBytesAndColours)
{
    StreamingClass_A2L_Module module;
    buildDetailModule(module);
    Dialog_A2L_CCP_XCP_DAQs dialog(nullptr, &module);
    // The testers stay attached for the whole test and abort it as soon as a selection change
    // below makes one of the two models report inconsistent rows or signals.
    QAbstractItemModelTester daqTester(table(dialog, "tableView_DAQs")->model(),
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester elementTester(table(dialog, "tableView_ODT_Elements")->model(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Selecting an ODT also shows its first element, so "Lin" appears without a row being chosen
    // in the element table.
    selectRow(table(dialog, "tableView_ODTs"), 3);
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_byte_0"), "0x13");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_can_id"), "0x123");
    EXPECT_TRUE(child<QCheckBox>(dialog, "checkBox_odt_ele_meas_is_ext_id")->isChecked());
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_name"), "Lin");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_long_id"), "linear value");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_data_type"), "float");
    // The fixture sets no mask on Lin; the full mask is shown in the width of its 4-byte type,
    // eight digits.
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_mask"), "0xFFFFFFFF");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_endianness"), "Little");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_bitop"), "None");
    EXPECT_EQ(field(dialog, "lineEdit_compu_method_type"), "Linear");
    EXPECT_EQ(field(dialog, "lineEdit_compu_method_formula"), "f(X)=x*1.000+0.000");
    EXPECT_EQ(field(dialog, "lineEdit_compu_method_unit"), "km/h");
    const QString green = "QLineEdit:disabled   {   background-color: rgba(128, 255, 0, 125);   color: black;   }";
    const QString yellow = "QLineEdit:disabled   {   background-color: rgba(255, 255, 0, 125);   color: black;   }";
    // Green marks the bytes of the selected element. Bytes outside it must have an empty style
    // sheet, so colours of an earlier selection may not remain.
    for (int b = 1; b <= 7; ++b)
        EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("lineEdit_odt_ele_byte_%1").arg(b))->styleSheet(),
                  b <= 4 ? green : QString())
            << b;
    EXPECT_TRUE(hidden(dialog, "spinBox_shared_nr")); // two elements in the table, one name in this one
    EXPECT_EQ(child<QLineEdit>(dialog, "lineEdit_odt_ele_byte_0")->styleSheet(), green);

    // The shared, split element: bytes 5 and 6, yellow; the spin box picks one of its three names.
    selectRow(table(dialog, "tableView_ODT_Elements"), 1);
    for (int b = 1; b <= 7; ++b)
        EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("lineEdit_odt_ele_byte_%1").arg(b))->styleSheet(),
                  b == 5 || b == 6 ? yellow : QString())
            << b;
    auto* spin = child<QSpinBox>(dialog, "spinBox_shared_nr");
    EXPECT_FALSE(spin->isHidden());
    // The spin box counts from 1: 1 is P, 2 is Q and 3 is R.
    EXPECT_EQ(spin->maximum(), 3);
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_name"), "P");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_mask"), "0x0FF0");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_bitop"), "(Value>>4)");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_endianness"), "BIG");
    EXPECT_EQ(field(dialog, "lineEdit_compu_method_type"), "Rational");
    EXPECT_EQ(field(dialog, "lineEdit_compu_method_formula"),
              "f(x)=(x*x*0.500 + x*1.500 + 2.500)/(x*x*3.500 + x*4.500 + 5.500)");
    spin->setValue(2);
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_name"), "Q");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_long_id"), "q long");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_data_type"), "sint64_t");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_mask"), "0x00000000FFFFFFFF");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_endianness"), "MSB_Last-MSW_First");
    EXPECT_EQ(field(dialog, "lineEdit_compu_method_type"), "Text-Table");
    // Refilling the detail for Q must not put the spin box back to 1, or the third name could not
    // be reached by stepping.
    EXPECT_EQ(spin->value(), 2);
    // Unknown codes give "Error" for type, mask and byte order, while the unknown bit operation
    // and the missing method leave their fields empty.
    spin->setValue(3);
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_data_type"), "Error");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_mask"), "Error");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_endianness"), "Error");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_bitop"), "");
    EXPECT_EQ(field(dialog, "lineEdit_compu_method_name"), "");

    // A DAQ list without ODTs empties the lower tables and the detail.
    selectRow(table(dialog, "tableView_DAQs"), 1);
    EXPECT_EQ(table(dialog, "tableView_ODTs")->model()->rowCount(), 0);
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_name"), "");
    EXPECT_EQ(field(dialog, "lineEdit_odt_ele_byte_0"), "");
    // With no ODT shown the PID field is empty; a frame with PID 0 must not match as if empty
    // meant zero.
    auto frame = canFrame({0x00, 1});
    dialog.slotReceiveLiveData({frame.get()});
    EXPECT_EQ(byteField(dialog, 1), "");
}

// SIGN_EXTEND extends the sign of the masked (and shifted) value, and the detail says so.
TEST(DialogDaqDetails, SignExtensionIsShownAsSuch)
{
    const std::pair<quint8, const char*> cases[] = {{A2L_BITOP_INVERT, "SignExtend(Value)"},
                                                    {A2L_BITOP_LEFT_SHIFT_INVERT, "SignExtend(Value<<4)"},
                                                    {A2L_BITOP_RIGHT_SHIFT_INVERT, "SignExtend(Value>>4)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        StreamingClass_A2L_Module module;
        buildDetailModule(module);
        // Only the operation is replaced, before the dialog is built; the shift count of 4 stays
        // from the fixture. It appears in the two shifting texts and is left out for the plain
        // INVERT code.
        for (StreamingClass_A2L_MEASUREMENT* m : module.measurements)
            if (m->name == QLatin1String("P"))
                m->bit_operation = c.first;
        Dialog_A2L_CCP_XCP_DAQs dialog(nullptr, &module);
        selectRow(table(dialog, "tableView_ODTs"), 3);
        selectRow(table(dialog, "tableView_ODT_Elements"), 1);
        EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_name"), "P");
        EXPECT_EQ(field(dialog, "lineEdit_odt_ele_meas_bitop"), QLatin1String(c.second));
    }
}

TEST(DialogDaqDetails, LivePayloadBytesOnCanAndEthernet)
{
    StreamingClass_A2L_Module module;
    buildDetailModule(module);
    Dialog_A2L_CCP_XCP_DAQs dialog(nullptr, &module);
    selectRow(table(dialog, "tableView_ODTs"), 3);
    // The foreign PID 0x12 comes last in the batch, so a view that simply took the newest frame
    // would show 0x09. The matching frame has identifier 0x555 instead of the list's 0x123: the
    // byte fields go by PID alone.
    auto other = canFrame({0x12, 9, 9, 9, 9, 9, 9, 9});
    auto dto = canFrame({0x13, 0x01, 0x02, 0x03, 0x04, 0xA5, 0x5A, 0xFF}, 0x555);
    dialog.slotReceiveLiveData({dto.get(), other.get()});
    const QStringList expected{"0x01", "0x02", "0x03", "0x04", "0xA5", "0x5A", "0xFF"};
    for (int b = 1; b <= 7; ++b)
        EXPECT_EQ(byteField(dialog, b), expected[b - 1]) << b;
    EXPECT_EQ(byteField(dialog, 8), "");

    StreamingClass_A2L_Module eth;
    buildDetailModule(eth, Transport::XcpUdp);
    Dialog_A2L_CCP_XCP_DAQs ethDialog(nullptr, &eth);
    // isVisible() is true only inside a shown window, so the dialog must be shown before the byte
    // fields are checked.
    ethDialog.show();
    selectRow(table(ethDialog, "tableView_ODTs"), 3);
    // Only the bytes of the shown element are visible on Ethernet; "Byte 8" never.
    for (int b = 1; b <= 8; ++b)
        EXPECT_EQ(child<QLineEdit>(ethDialog, QStringLiteral("lineEdit_odt_ele_byte_%1").arg(b))->isVisible(), b <= 4)
            << b;
    const quint8 bytes[] = {0x13, 0xB1, 0xB2, 0xB3};
    // Four bytes are the PID and three payload bytes, so bytes 4 to 7 lie past the end of the
    // frame and show the filler 0xAA. The default-constructed frame ahead of it must not end the
    // batch.
    ETH_Frame_Class shortFrame(bytes, 4);
    ETH_Frame_Class empty;
    ethDialog.slotReceiveLiveData({&empty, &shortFrame});
    const QStringList ethExpected{"0xB1", "0xB2", "0xB3", "0xAA", "0xAA", "0xAA", "0xAA"};
    for (int b = 1; b <= 7; ++b)
        EXPECT_EQ(byteField(ethDialog, b), ethExpected[b - 1]) << b;
}

TEST(DialogDaqDetails, ConvertedValueTexts)
{
    // The text tells how far the conversion went: a plain number for the linear method, "NC:"
    // without a method, "raw:" for the interpolating table. The verbal table is looked up with the
    // value cut toward zero: 2.9 becomes 2 and finds "TWO", -1.7 becomes -1 and finds no entry.
    const struct {
        const char* conversion;
        quint8 type;
        float value;
        const char* text;
    } cases[] = {
        {"lin", A2L_CONV_LINEAR, 12.5f, "12.500"},        {"NO_COMPU_METHOD", A2L_CONV_IDENTICAL, 12.5f, "NC:12.500"},
        {"intp", A2L_CONV_TAB_INTP, 12.5f, "raw:12.500"}, {"verb", A2L_CONV_TAB_VERB, -1.7f, "UNDEFINED:-1"},
        {"verb", A2L_CONV_TAB_VERB, 2.9f, "TWO"},
    };
    for (const auto& c : cases) {
        StreamingClass_A2L_Module module;
        setTransport(module, Transport::Ccp);
        addMethod(module, c.conversion, c.type, "", "vt");
        addVerbalTable(module, "vt", {{0, "OFF"}, {2, "TWO"}});
        auto* m = addMeasurement(module, "M", A2L_FLOAT32_IEEE, 0x100, c.conversion);
        m->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelLive;
        auto* daq = addDaq(module, "D", 0, 8, 7, 0x100, 0x20);
        addOdt(*daq, {4}, {{"M"}}, 0x100);
        // M is the first element of the first ODT of the only list, so construction already
        // selects it and no row has to be picked.
        Dialog_A2L_CCP_XCP_DAQs dialog(nullptr, &module);
        // On the DAQ list's own identifier, as the slave sends its transfers.
        auto dto = canFrame(floatDto(0x20, c.value), 0x100);
        dialog.slotReceiveLiveData({dto.get()});
        EXPECT_EQ(field(dialog, "lineEdit_compu_method_calculated_value"), c.text) << c.conversion;
        // A batch without a value for the shown measurement leaves the text.
        auto other = canFrame({0x21, 0}, 0x100);
        dialog.slotReceiveLiveData({other.get()});
        EXPECT_EQ(field(dialog, "lineEdit_compu_method_calculated_value"), c.text);
    }
}

// Frames stay with the page: each open view only reads them, the page frees each once after forwarding.
// When the page replaces the record, it closes its views first; frames forwarded later reach no module.
TEST(DialogDaqDetails, FramesAreOnlyReadAndTheViewLetsGoOnReplacement)
{
    // On the heap, so that it can be deleted while both dialogs still exist.
    auto* module = new StreamingClass_A2L_Module;
    buildDetailModule(*module, Transport::XcpUdp);
    module->measurements[0]->selection_flags = StreamingClass_A2L_MEASUREMENT::kSelLive;
    auto* first = new Dialog_A2L_CCP_XCP_DAQs(nullptr, module);
    auto* second = new Dialog_A2L_CCP_XCP_DAQs(nullptr, module);
    QPointer<Dialog_A2L_CCP_XCP_DAQs> firstAlive(first), secondAlive(second);
    for (auto* d : {first, second}) {
        // Closing only queues the deletion. Both views therefore live on, closed, until the
        // deferred deletes are sent at the end.
        QObject::connect(d, &QDialog::rejected, d, &QObject::deleteLater);
        selectRow(table(*d, "tableView_ODTs"), 3);
    }
    auto forward = [&](quint8 pid) {
        const std::vector<quint8> dto = floatDto(pid, 12.5f);
        // Both views get the same pointers. The second frame is cut to 3 bytes, too short for the
        // 4-byte float, and comes last: it must not replace the 12.500 taken from the first.
        QList<RawMessageBaseClass*> frames{new ETH_Frame_Class(dto.data(), quint32(dto.size())),
                                           new ETH_Frame_Class(dto.data(), 3)};
        for (auto* d : {firstAlive.data(), secondAlive.data()})
            if (d)
                d->slotReceiveLiveData(frames);
        qDeleteAll(frames); // the page's one free of each frame
    };
    forward(0x13);
    EXPECT_EQ(field(*first, "lineEdit_compu_method_calculated_value"), "12.500");
    EXPECT_EQ(field(*second, "lineEdit_odt_ele_byte_1"), "0x00");

    // The order is the point here: the views let go first, then the module is deleted, then frames
    // arrive while the closed views still exist. A view that kept its module pointer would read
    // freed memory.
    first->discard_and_close();
    second->discard_and_close();
    delete module;
    forward(0x13);
    // No event loop runs in the test, so the queued deletions have to be sent by hand before the
    // pointers can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstAlive);
    EXPECT_FALSE(secondAlive);
}
