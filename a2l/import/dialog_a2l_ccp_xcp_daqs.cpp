/*
 * Shows a module's DAQ lists, ODTs and elements as three linked tables with a detail area below
 * them. A selection in one table points the models of the lower tables at the new row and selects
 * their first rows, so a choice runs down to show_odt_element_detail, which reads the module
 * itself and fills the fields. That method also leaves behind the PID and the measurement name
 * that slotReceiveLiveData compares with incoming messages. All of this shares the module pointer;
 * discard_and_close sets it to null, and the handlers then do nothing more with the module.
 */
#include "dialog_a2l_ccp_xcp_daqs.h"

#include "a2l_live_value_text.h"
#include "bitextract.h"
#include "model_daq_tables.h"
#include "rawmessagebaseclass.h"
#include "streamingclass_a2l_module.h"
#include "ui_dialog_a2l_ccp_xcp_daqs.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

// Indexed by the data type code, so the order is fixed: code 4 reads "uint32_t" and code 9
// "double".
const char* const kDataTypeNames[] = {"uint8_t",  "sint8_t",  "uint16_t", "sint16_t", "uint32_t",
                                      "sint32_t", "uint64_t", "sint64_t", "float",    "double"};

QString dataTypeText(quint8 type)
{
    // Codes from 10 up lie outside the table.
    return type < 10 ? QString::fromLatin1(kDataTypeNames[type]) : QStringLiteral("Error");
}

// The mask is padded to the width of the data type: 0x0F of a two-byte type reads "0x000F". The
// width is a minimum, so a mask with more digits than the type needs is not cut to it.
QString maskText(const StreamingClass_A2L_MEASUREMENT& m)
{
    const quint32 low = quint32(m.bit_mask);
    switch (a2lDataTypeSize(m.data_type, 1)) {
    case 1:
        return QString::asprintf("0x%02X", low);
    case 2:
        return QString::asprintf("0x%04X", low);
    case 4:
        return QString::asprintf("0x%08X", low);
    case 8:
        // Printed as two 32-bit halves, the high one first: bit 32 alone reads
        // "0x0000000100000000".
        return QString::asprintf("0x%08X%08X", quint32(m.bit_mask >> 32), low);
    default:
        return QStringLiteral("Error");
    }
}

// Eight codes fold into four texts; only 4 and 5 have one of their own.
QString byteOrderText(quint8 order)
{
    switch (order) {
    case 0:
    case 2:
    case 6:
        return QStringLiteral("Little");
    case 1:
    case 3:
    case 7:
        return QStringLiteral("BIG");
    case 4:
        return QStringLiteral("MSB_First-MSW_Last");
    case 5:
        return QStringLiteral("MSB_Last-MSW_First");
    default:
        return QStringLiteral("Error");
    }
}

// Null for a code above 5: such a measurement adds nothing to the field.
QString bitOperationText(const StreamingClass_A2L_MEASUREMENT& m)
{
    const QString shift = QString::number(quint64(m.shift_count));
    switch (m.bit_operation) {
    case 0:
        return QStringLiteral("None");
    case 1:
        return QStringLiteral("SignExtend(Value)");
    case 2:
        return QStringLiteral("(Value<<%1)").arg(shift);
    case 3:
        return QStringLiteral("(Value>>%1)").arg(shift);
    case 4:
        return QStringLiteral("SignExtend(Value<<%1)").arg(shift);
    case 5:
        return QStringLiteral("SignExtend(Value>>%1)").arg(shift);
    default:
        return QString();
    }
}

// The first selected row of a selection, or -1 when it holds no index.
int firstSelectedRow(const QItemSelection& selected)
{
    // A change that only deselects rows arrives with an empty selection, and first() must not be
    // called on an empty list, so both levels are tested.
    if (selected.isEmpty() || selected.first().indexes().isEmpty())
        return -1;
    return selected.first().indexes().first().row();
}

bool isEthernetTransport(quint8 transport)
{
    return transport == ACTIVE_A2L_IF_XCP_O_UDP || transport == ACTIVE_A2L_IF_XCP_O_TCP;
}

} // namespace

// The module must not be null here: its configuration is read without a check, unlike in the
// slots. The steps build on each other: form, transport, models, connections, styles and last the
// first selections.
Dialog_A2L_CCP_XCP_DAQs::Dialog_A2L_CCP_XCP_DAQs(QWidget* parent, StreamingClass_A2L_Module* module)
    : QDialog(parent), m_ui(new Ui_Dialog_A2L_CCP_XCP_DAQs), m_module(module)
{
    m_ui->setupUi(this);
    // The CAN fields and byte 8 start hidden, and the transport below brings back what it needs.
    // Byte 8 would be the ninth byte of a message counted from the PID, more than a classic CAN
    // frame holds.
    m_ui->label_frame_can_29_bit->hide();
    m_ui->checkBox_odt_ele_meas_is_ext_id->hide();
    m_ui->label_lineEdit_odt_ele_meas_can_id->hide();
    m_ui->lineEdit_odt_ele_meas_can_id->hide();
    m_ui->label_odt_ele_byte_8->hide();
    m_ui->lineEdit_odt_ele_byte_8->hide();

    const StreamingClass_A2L_CFG& cfg = module->get_a2l_cfg();
    switch (cfg.transport) {
    case ACTIVE_A2L_IF_XCP_O_UDP:
    case ACTIVE_A2L_IF_XCP_O_TCP:
        setWindowTitle(cfg.transport == ACTIVE_A2L_IF_XCP_O_UDP ? QStringLiteral("DAQ-Details - XCP UDP")
                                                                : QStringLiteral("DAQ-Details - XCP TCP"));
        m_ui->label_odt_ele_byte_8->show();
        m_ui->lineEdit_odt_ele_byte_8->show();
        m_xcpOnEthernet = true;
        break;
    case ACTIVE_A2L_IF_CCP_XCP_O_CAN:
        setWindowTitle((cfg.daq_mode & StreamingClass_A2L_CFG::kDaqModeXcp) ? QStringLiteral("DAQ-Details - CAN XCP")
                                                                            : QStringLiteral("DAQ-Details - CAN CCP"));
        m_ui->label_frame_can_29_bit->show();
        m_ui->checkBox_odt_ele_meas_is_ext_id->show();
        m_ui->label_lineEdit_odt_ele_meas_can_id->show();
        m_ui->lineEdit_odt_ele_meas_can_id->show();
        break;
    default:
        // Nothing to show: the window still opens, with empty tables.
        setWindowTitle(QStringLiteral("DAQ-Details - unknown interface"));
        reject();
        break;
    }

    m_daqModel = new Model_DAQ_List(this, module);
    m_ui->tableView_DAQs->setModel(m_daqModel);
    m_ui->tableView_DAQs->horizontalHeader()->setStretchLastSection(true);
    const int daqWidths[] = {50, 120, 100, 250, 130, 60, 80};
    for (int c = 0; c < 7; ++c)
        m_ui->tableView_DAQs->setColumnWidth(c, daqWidths[c]);

    m_odtModel = new Model_ODT_List(this, module);
    m_ui->tableView_ODTs->setModel(m_odtModel);
    m_ui->tableView_ODTs->horizontalHeader()->setStretchLastSection(true);
    m_ui->tableView_ODTs->setColumnWidth(0, 40);

    m_elementModel = new Model_ODT_Element_List(this, module);
    m_ui->tableView_ODT_Elements->setModel(m_elementModel);
    m_ui->tableView_ODT_Elements->horizontalHeader()->setStretchLastSection(true);
    const int elementWidths[] = {80, 80, 160, 160};
    for (int c = 0; c < 4; ++c)
        m_ui->tableView_ODT_Elements->setColumnWidth(c, elementWidths[c]);

    if (!isEthernetTransport(cfg.transport) && cfg.transport != ACTIVE_A2L_IF_CCP_XCP_O_CAN) {
        // The DAQ table has no columns, so nothing can be chosen: the lower tables stay empty too.
        m_odtModel->set_daq_index(-1);
        m_elementModel->set_daq_and_odt_index(-1, -1);
    }

    connect(m_ui->pushButton, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after the models are set, because setModel gives a view a new selection
    // model; a connection made earlier would stay with the old one. A later setModel would need
    // these connections made again.
    connect(m_ui->tableView_DAQs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Dialog_A2L_CCP_XCP_DAQs::daq_selection_changed);
    connect(m_ui->tableView_ODTs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Dialog_A2L_CCP_XCP_DAQs::odt_selection_changed);
    connect(m_ui->tableView_ODT_Elements->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Dialog_A2L_CCP_XCP_DAQs::odt_elements_selection_changed);

    // The look of byte 0 stands for the other byte fields and the CAN identifier too. It has to be
    // read before any detail is shown, since that colours the field, and before the first
    // clear_odt_element_detail, which applies it.
    m_plainStyle = m_ui->lineEdit_odt_ele_byte_0->styleSheet();
    // Green marks an element that is whole, yellow one that is split. The rules name :disabled, so
    // they have no effect on an enabled field.
    m_wholeElementStyle =
        QStringLiteral("QLineEdit:disabled   {   background-color: rgba(128, 255, 0, 125);   color: black;   }");
    m_splitElementStyle =
        QStringLiteral("QLineEdit:disabled   {   background-color: rgba(255, 255, 0, 125);   color: black;   }");

    // Runs after the connections, so that selecting a row reaches the handlers, and from the top
    // table down, because choosing a DAQ list is what fills the ODT table and choosing an ODT what
    // fills the element table.
    clear_odt_element_detail();
    if (m_daqModel->rowCount() > 0)
        m_ui->tableView_DAQs->selectRow(0);
    if (m_odtModel->rowCount() > 0)
        m_ui->tableView_ODTs->selectRow(0);
    if (m_elementModel->rowCount() > 0)
        m_ui->tableView_ODT_Elements->selectRow(0);
}

// The models are also children of the dialog. Deleting a child by hand takes it off its parent's
// list, so the base class does not free it a second time.
Dialog_A2L_CCP_XCP_DAQs::~Dialog_A2L_CCP_XCP_DAQs()
{
    delete m_daqModel;
    delete m_odtModel;
    delete m_elementModel;
}

// Without a module the answer is false, so after discard_and_close clear_odt_payload_bytes empties
// the fields but hides none.
bool Dialog_A2L_CCP_XCP_DAQs::onEthernet() const
{
    return m_module && isEthernetTransport(m_module->get_a2l_cfg().transport);
}

// The module is tested first, so the model is not asked once the module has been let go.
bool Dialog_A2L_CCP_XCP_DAQs::elementTableHasRows() const
{
    return m_module && m_elementModel->rowCount() > 0;
}

// The index is byte - 1 and is not checked. Byte 0, the PID, has a field of its own that the
// callers address directly.
QLineEdit* Dialog_A2L_CCP_XCP_DAQs::payloadField(int byte) const
{
    QLineEdit* const fields[] = {m_ui->lineEdit_odt_ele_byte_1, m_ui->lineEdit_odt_ele_byte_2,
                                 m_ui->lineEdit_odt_ele_byte_3, m_ui->lineEdit_odt_ele_byte_4,
                                 m_ui->lineEdit_odt_ele_byte_5, m_ui->lineEdit_odt_ele_byte_6,
                                 m_ui->lineEdit_odt_ele_byte_7, m_ui->lineEdit_odt_ele_byte_8};
    return fields[byte - 1];
}

QLabel* Dialog_A2L_CCP_XCP_DAQs::payloadLabel(int byte) const
{
    QLabel* const labels[] = {m_ui->label_odt_ele_byte_1, m_ui->label_odt_ele_byte_2, m_ui->label_odt_ele_byte_3,
                              m_ui->label_odt_ele_byte_4, m_ui->label_odt_ele_byte_5, m_ui->label_odt_ele_byte_6,
                              m_ui->label_odt_ele_byte_7, m_ui->label_odt_ele_byte_8};
    return labels[byte - 1];
}

// Moves both lower tables to the chosen DAQ list, the element table to that list's first ODT. The
// detail is not filled here: selecting the first element row does it through
// odt_elements_selection_changed.
void Dialog_A2L_CCP_XCP_DAQs::daq_selection_changed(const QItemSelection& selected, const QItemSelection&)
{
    if (!m_module)
        return;
    clear_odt_payload_bytes();
    const int row = firstSelectedRow(selected);
    if (row >= 0) {
        // Both models are switched before a row is selected, because selecting runs the handlers
        // of the lower tables, and these must already see the new list.
        m_odtModel->set_daq_index(row);
        m_elementModel->set_daq_and_odt_index(row, 0);
        if (m_odtModel->rowCount() > 0)
            m_ui->tableView_ODTs->selectRow(0);
        if (m_elementModel->rowCount() > 0)
            m_ui->tableView_ODT_Elements->selectRow(0);
    }
    // If the new list has no elements, no element row gets selected, and without this the detail
    // of the previous element would stay.
    if (!elementTableHasRows())
        clear_odt_element_detail();
}

void Dialog_A2L_CCP_XCP_DAQs::odt_selection_changed(const QItemSelection& selected, const QItemSelection&)
{
    if (!m_module)
        return;
    clear_odt_payload_bytes();
    // The signal tells only about the ODT table, so the DAQ list comes from the current row of its
    // own table.
    const QModelIndex daq = m_ui->tableView_DAQs->selectionModel()->currentIndex();
    const int row = firstSelectedRow(selected);
    if (daq.isValid() && row >= 0) {
        m_elementModel->set_daq_and_odt_index(daq.row(), row);
        if (m_elementModel->rowCount() > 0)
            m_ui->tableView_ODT_Elements->selectRow(0);
    }
    if (!elementTableHasRows())
        clear_odt_element_detail();
}

void Dialog_A2L_CCP_XCP_DAQs::odt_elements_selection_changed(const QItemSelection& selected, const QItemSelection&)
{
    if (!m_module)
        return;
    clear_odt_payload_bytes();
    // An element is addressed by three rows together, one from each table. They are only tested
    // for presence here; show_odt_element_detail checks them against the module's lists.
    const QModelIndex daq = m_ui->tableView_DAQs->selectionModel()->currentIndex();
    const QModelIndex odt = m_ui->tableView_ODTs->selectionModel()->currentIndex();
    const int row = firstSelectedRow(selected);
    if (row >= 0 && daq.isValid() && odt.isValid())
        show_odt_element_detail(daq.row(), odt.row(), row, 0);
    if (!elementTableHasRows())
        clear_odt_element_detail();
}

// Hooked up by its name, through the on_<object>_<signal> pattern that Qt's setupUi looks for, so
// renaming the slot or the spin box silently cuts the connection. The box counts from 1 and the
// names from 0: a value of 2 shows names[1].
void Dialog_A2L_CCP_XCP_DAQs::on_spinBox_shared_nr_valueChanged(int value)
{
    if (!elementTableHasRows())
        return;
    show_odt_element_detail(m_ui->tableView_DAQs->selectionModel()->currentIndex().row(),
                            m_ui->tableView_ODTs->selectionModel()->currentIndex().row(),
                            m_ui->tableView_ODT_Elements->selectionModel()->currentIndex().row(), value - 1);
}

// On Ethernet the byte fields and their labels vanish as well, and the detail brings back those
// that an element occupies, up to byte 7. On CAN they only lose their text.
void Dialog_A2L_CCP_XCP_DAQs::clear_odt_payload_bytes()
{
    const bool ethernet = onEthernet();
    for (int b = 1; b <= 8; ++b) {
        payloadField(b)->clear();
        if (ethernet) {
            payloadField(b)->hide();
            payloadLabel(b)->hide();
        }
    }
    m_ui->lineEdit_compu_method_calculated_value->clear();
}

// Resets texts and colours before another element is shown. While the element table has rows, the
// PID field, the payload bytes and the watched PID and measurement stay as they are; they go only
// when it has none, and a module that was let go counts as none.
void Dialog_A2L_CCP_XCP_DAQs::clear_odt_element_detail()
{
    m_ui->lineEdit_odt_ele_meas_name->clear();
    m_ui->lineEdit_odt_ele_meas_long_id->clear();
    m_ui->lineEdit_odt_ele_meas_mask->clear();
    m_ui->lineEdit_odt_ele_meas_data_type->clear();
    m_ui->lineEdit_odt_ele_meas_bitop->clear();
    m_ui->lineEdit_odt_ele_meas_can_id->clear();
    m_ui->checkBox_odt_ele_meas_is_ext_id->setChecked(false);
    m_ui->lineEdit_odt_ele_meas_can_id->setStyleSheet(m_plainStyle);
    m_ui->lineEdit_odt_ele_byte_0->setStyleSheet(m_plainStyle);
    for (int b = 1; b <= 8; ++b)
        payloadField(b)->setStyleSheet(m_plainStyle);
    m_ui->lineEdit_compu_method_formula->clear();
    m_ui->lineEdit_compu_method_name->clear();
    m_ui->lineEdit_compu_method_type->clear();
    m_ui->lineEdit_compu_method_unit->clear();

    const int rows = m_module ? m_elementModel->rowCount() : 0;
    const bool shared = rows >= 2;
    if (!shared) {
        // Quietly: a lowered maximum must not re-enter the detail through valueChanged.
        const QSignalBlocker quiet(m_ui->spinBox_shared_nr);
        m_ui->spinBox_shared_nr->setMaximum(1);
    }
    m_ui->label_shared_nr->setVisible(shared);
    m_ui->spinBox_shared_nr->setVisible(shared);
    m_ui->line_shared_nr->setVisible(shared);

    // With the measurement name empty, slotReceiveLiveData stops before it has the module decode
    // anything.
    if (rows == 0) {
        m_ui->lineEdit_odt_ele_byte_0->clear();
        clear_odt_payload_bytes();
        m_shownPid = 0;
        m_shownMeasurement.clear();
    }
}

// Walks from the module down to one element and tests each index and pointer on the way, so a row
// that does not fit ends with cleared fields instead of a bad access. signalIndex picks one of the
// names sharing the element; an index outside the list, such as -1, shows them all, joined by
// semicolons.
void Dialog_A2L_CCP_XCP_DAQs::show_odt_element_detail(int daqIndex, int odtIndex, int elementIndex, int signalIndex)
{
    // Read before the clearing, which can lower the maximum to 1 and pull the value down with it.
    const int keptSpinValue = m_ui->spinBox_shared_nr->value();
    clear_odt_element_detail();
    if (!m_module)
        return;
    const QList<StreamingClass_A2L_DAQ*>& daqs = m_module->get_a2l_cfg().daqs;
    if (daqIndex < 0 || daqIndex >= daqs.size() || !daqs[daqIndex])
        return;
    const StreamingClass_A2L_DAQ& daq = *daqs[daqIndex];
    if (odtIndex < 0 || odtIndex >= daq.odts.size() || !daq.odts[odtIndex])
        return;
    const StreamingClass_A2L_ODT& odt = *daq.odts[odtIndex];
    if (elementIndex < 0 || elementIndex >= odt.elements.size() || !odt.elements[elementIndex])
        return;
    const StreamingClass_A2L_ODT_ELEMENT& element = *odt.elements[elementIndex];

    int startByte = 1; // byte 0 of a message is the PID
    // Elements lie one behind the other: with sizes 2, 1 and 4, the third starts at byte 1 + 2 + 1
    // = 4. A null entry takes no room.
    for (int i = 0; i < elementIndex; ++i)
        startByte += odt.elements[i] ? odt.elements[i]->size : 0;

    // The low 29 bits are the identifier and bit 31 marks an extended one: 0x98FF1234 shows as
    // "0x18FF1234" with the box ticked.
    m_ui->lineEdit_odt_ele_meas_can_id->setText(QStringLiteral("0x")
                                                + QString::number(quint32(daq.can_id) & 0x1FFFFFFFu, 16).toUpper());
    m_ui->checkBox_odt_ele_meas_is_ext_id->setChecked((quint32(daq.can_id) & 0x80000000u) != 0);
    // The ODTs of a list count on from its first PID: 0x10 and ODT index 2 give 0x12. The result
    // is kept to 8 bits because it is compared with the first byte of a message.
    const quint8 pid = quint8(daq.first_pid + odtIndex);
    m_ui->lineEdit_odt_ele_byte_0->setText(QString::asprintf("0x%02X", unsigned(pid)));
    m_shownPid = pid;
    m_ui->lineEdit_odt_ele_meas_can_id->setStyleSheet(m_wholeElementStyle);
    m_ui->lineEdit_odt_ele_byte_0->setStyleSheet(m_wholeElementStyle);

    const int n = element.names.size();
    if (n > 0) {
        // Blocked because setMaximum and setValue can emit valueChanged, whose slot calls this
        // method again. A kept value of 3 becomes 2 for an element with two names.
        const QSignalBlocker quiet(m_ui->spinBox_shared_nr);
        m_ui->spinBox_shared_nr->setMaximum(n);
        // The value the user chose stays (within the new maximum); clearing the detail must not lower it.
        m_ui->spinBox_shared_nr->setValue(keptSpinValue);
    }
    const QStringList chosen =
        signalIndex >= 0 && signalIndex < n ? QStringList{element.names[signalIndex]} : element.names;
    const bool shared = n > 1;
    m_ui->label_shared_nr->setVisible(shared);
    m_ui->spinBox_shared_nr->setVisible(shared);
    m_ui->line_shared_nr->setVisible(shared);

    // Lists, because several names can share the element and measurements of the same name each
    // add an entry of their own.
    QStringList longIds, types, masks, orders, bitOps;
    const StreamingClass_A2L_MEASUREMENT* found = nullptr;
    for (const StreamingClass_A2L_MEASUREMENT* m : m_module->measurements) {
        if (!m)
            continue;
        for (const QString& name : chosen) {
            if (name != m->name)
                continue;
            longIds.append(m->long_identifier);
            types.append(dataTypeText(m->data_type));
            masks.append(maskText(*m));
            orders.append(byteOrderText(m->byte_order));
            const QString bitOp = bitOperationText(*m);
            if (!bitOp.isNull())
                bitOps.append(bitOp);
            // The last match wins: its name is watched for live values and its computation method
            // is the one shown.
            found = m;
        }
    }
    const QString separator = QStringLiteral(";");
    m_ui->lineEdit_odt_ele_meas_data_type->setText(types.join(separator));
    m_ui->lineEdit_odt_ele_meas_name->setText(chosen.join(separator));
    m_ui->lineEdit_odt_ele_meas_long_id->setText(longIds.join(separator));
    m_ui->lineEdit_odt_ele_meas_endianness->setText(orders.join(separator));
    m_ui->lineEdit_odt_ele_meas_mask->setText(masks.join(separator));
    m_ui->lineEdit_odt_ele_meas_bitop->setText(bitOps.join(separator));
    if (!found)
        return;

    // A start of 4 with size 2 marks bytes 4 and 5. Byte 7 is the last one marked, so a start of 6
    // with size 4 marks 6 and 7.
    for (int p = startByte; p < startByte + element.size && p <= 7; ++p) {
        payloadLabel(p)->setText(QStringLiteral("Byte %1").arg(p));
        payloadField(p)->setStyleSheet(element.split ? m_splitElementStyle : m_wholeElementStyle);
        payloadLabel(p)->show();
        payloadField(p)->show();
    }
    // Kept as a name, not as a pointer, so the dialog holds no reference into the measurement list
    // between two batches.
    m_shownMeasurement = found->name;

    const StreamingClass_A2L_COMPU_METHOD* method = m_module->get_compu_method(*found);
    // The method fields then stay empty, as clear_odt_element_detail left them.
    if (!method)
        return;
    m_ui->lineEdit_compu_method_name->setText(method->name);
    m_ui->lineEdit_compu_method_unit->setText(method->unit);
    m_ui->lineEdit_compu_method_formula->clear();
    QString type;
    switch (method->conversion_type) {
    case A2L_CONV_IDENTICAL:
        type = QStringLiteral("1:1");
        break;
    case A2L_CONV_FORM:
        type = QStringLiteral("Formula");
        break;
    case A2L_CONV_LINEAR:
        type = QStringLiteral("Linear");
        // The plus sign is fixed and a negative offset brings its own sign: 0.1 and -40 read
        // "f(X)=x*0.100+-40.000". The text is for display only; with three decimals a factor of
        // 0.0001 reads 0.000.
        m_ui->lineEdit_compu_method_formula->setText(
            QString::asprintf("f(X)=x*%0.3f+%0.3f", method->coeffs_linear[0], method->coeffs_linear[1]));
        break;
    case A2L_CONV_RAT_FUNC:
        type = QStringLiteral("Rational");
        // Coefficients 0 to 2 form the numerator and 3 to 5 the denominator, each from the square
        // down to the constant.
        m_ui->lineEdit_compu_method_formula->setText(QString::asprintf(
            "f(x)=(x*x*%0.3f + x*%0.3f + %0.3f)/(x*x*%0.3f + x*%0.3f + %0.3f)", method->coeffs[0], method->coeffs[1],
            method->coeffs[2], method->coeffs[3], method->coeffs[4], method->coeffs[5]));
        break;
    case A2L_CONV_TAB_INTP:
        type = QStringLiteral("Interpolated");
        break;
    case A2L_CONV_TAB_NOINTP:
        type = QStringLiteral("Non-Interpolated");
        break;
    case A2L_CONV_TAB_VERB:
        type = QStringLiteral("Text-Table");
        break;
    // A kind not listed leaves the type field empty, while name and unit stay.
    default:
        break;
    }
    m_ui->lineEdit_compu_method_type->setText(type);
}

// Works in two separate ways on the same batch: the byte fields are filled from the raw messages
// by PID, the calculated value comes from the module's own decoding by measurement name.
void Dialog_A2L_CCP_XCP_DAQs::slotReceiveLiveData(const QList<RawMessageBaseClass*>& messages)
{
    // The messages stay with the page that forwards them: read while this call runs, never kept or freed.
    if (!m_module)
        return;
    if (elementTableHasRows()) {
        // Later messages overwrite earlier ones, so the fields end up with the last match of the
        // batch.
        for (RawMessageBaseClass* msg : messages) {
            if (!msg || msg->get_first_byte() != m_shownPid)
                continue;
            const quint8* raw = msg->get_data();
            const int size = raw ? msg->get_size() : 0;
            // Bytes the message does not have read 0xAA: with size 3, bytes 1 and 2 show data and
            // bytes 3 to 7 the filler. A message without data counts as size 0, so its pointer is
            // not read.
            for (int b = 1; b <= 7; ++b)
                payloadField(b)->setText(QString::asprintf("0x%02X", unsigned(size > b ? raw[b] : 0xAA)));
        }
    } else {
        m_ui->lineEdit_compu_method_calculated_value->clear();
    }
    if (m_shownMeasurement.isEmpty()) {
        m_ui->lineEdit_compu_method_calculated_value->clear();
        return;
    }
    // The batch is decoded as a whole, and the first returned measurement with the watched name
    // ends the search. If it is not among them, the field keeps the value of an earlier batch.
    const QList<StreamingClass_A2L_MEASUREMENT*> updated = m_module->extract_live_values(
        messages, StreamingClass_A2L_MEASUREMENT::kSelRecording | StreamingClass_A2L_MEASUREMENT::kSelLive);
    for (const StreamingClass_A2L_MEASUREMENT* m : updated) {
        if (!m || m->name != m_shownMeasurement)
            continue;
        QLineEdit* field = m_ui->lineEdit_compu_method_calculated_value;
        field->clear();
        const QString text = a2lLiveValueText(*m_module, *m, m_module->get_compu_method(*m));
        // A null text leaves the field empty, as cleared just above.
        if (!text.isNull())
            field->setText(text);
        return;
    }
}

void Dialog_A2L_CCP_XCP_DAQs::discard_and_close()
{
    // The views stop asking the models, and the dialog stops reading the module, before the record goes.
    m_ui->tableView_DAQs->setModel(nullptr);
    m_ui->tableView_ODTs->setModel(nullptr);
    m_ui->tableView_ODT_Elements->setModel(nullptr);
    // From here on, live data that still arrives and selection changes find no module and return
    // at once.
    m_module = nullptr;
    reject();
}
