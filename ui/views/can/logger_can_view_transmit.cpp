// The CAN page's transmit panel: keeps identifier, length and data fields consistent while the user types and
// sends one classic or FD frame through the logger.
#include "can_transmit_rules.h"
#include "logger_can_view.h"
#include "logger_data_handler_class.h"
#include "prompter.h"
#include "ui_logger_can_view.h"

#include <QSignalBlocker>

namespace {

// Maps byte position 0 to 7 to its input field. There is no range check, so callers must keep i
// within the array.
QLineEdit* byteField(Ui_Logger_CAN_View* ui, int i)
{
    QLineEdit* const fields[8] = {ui->lineEdit_D0, ui->lineEdit_D1, ui->lineEdit_D2, ui->lineEdit_D3,
                                  ui->lineEdit_D4, ui->lineEdit_D5, ui->lineEdit_D6, ui->lineEdit_D7};
    return fields[i];
}

// Appends exactly two upper-case digits, built from the low eight bits of the value: 5 becomes
// "05" and 0xA5 becomes "A5".
void appendHexByte(QByteArray& text, int value)
{
    static const char hex[] = "0123456789ABCDEF";
    text.append(hex[(value >> 4) & 0x0F]);
    text.append(hex[value & 0x0F]);
}

} // namespace

// Changes the spin box without raising valueChanged, so on_spinBox_dlc_valueChanged is not entered
// again. The caller must therefore bring the data fields and last_data_length into line itself.
void Logger_CAN_View::set_length_quietly(int length)
{
    const QSignalBlocker quiet(ui->spinBox_dlc);
    ui->spinBox_dlc->setValue(length);
}

// Empties and disables the long field and enables only the first `length` byte fields; length 3
// leaves D0 to D2 open. The disabled long field is also what tells the send routine to read the
// byte fields.
void Logger_CAN_View::apply_classic_length(int length)
{
    ui->lineEdit_fd_data->clear();
    ui->lineEdit_fd_data->setInputMask(QString());
    ui->lineEdit_fd_data->setEnabled(false);
    for (int i = 0; i < cantx::kClassicMax; ++i)
        byteField(ui, i)->setEnabled(i < length);
    last_data_length = length;
}

// Enabling this field switches the send routine over to it, so the byte fields have to be disabled
// along with it.
void Logger_CAN_View::set_long_field(int length)
{
    ui->lineEdit_fd_data->setInputMask(cantx::fdDataMask(length));
    ui->lineEdit_fd_data->setEnabled(true);
}

void Logger_CAN_View::on_spinBox_dlc_valueChanged(int value)
{
    if (value <= cantx::kClassicMax) {
        apply_classic_length(value);
        return;
    }
    // Without the FD format, a longer value is pulled back to the classic maximum, and the fields
    // are set directly because the quiet change raises no signal.
    if (!ui->checkBox_fd_format->isChecked()) {
        set_length_quietly(cantx::kClassicMax);
        apply_classic_length(cantx::kClassicMax);
        return;
    }
    // The last accepted length tells which way the user is moving. Going from 12 to 11, the flag
    // is 12 > 11, true; going from 12 to 13 it is false.
    const int length = cantx::isFdLength(value) ? value : cantx::snapFdLength(value, last_data_length > value);
    set_long_field(length);
    if (length != value)
        set_length_quietly(length);
    // Snapping down can end at the classic maximum. The long field enabled just above is then
    // cleared and disabled again, and the byte fields take over.
    if (length == cantx::kClassicMax) {
        apply_classic_length(length);
        return;
    }
    for (int i = 0; i < cantx::kClassicMax; ++i)
        byteField(ui, i)->setEnabled(false);
    last_data_length = length;
}

void Logger_CAN_View::on_checkBox_fd_format_clicked()
{
    // This change is deliberately not silenced: valueChanged runs the slot above, which closes the
    // long field and opens the byte fields. Checking the box alone changes no length.
    if (!ui->checkBox_fd_format->isChecked() && ui->spinBox_dlc->value() > cantx::kClassicMax)
        ui->spinBox_dlc->setValue(cantx::kClassicMax);
}

void Logger_CAN_View::on_checkBox_29_bit_clicked()
{
    QLineEdit* id = ui->lineEdit_id;
    if (ui->checkBox_29_bit->isChecked()) {
        id->setMaxLength(8);
        id->setInputMask(QStringLiteral("HHHHHHHH"));
        // Zeros on the left keep the identifier's value while filling the wider mask: "7FF"
        // becomes "000007FF".
        id->setText(id->text().rightJustified(8, QLatin1Char('0')));
    } else {
        // The last three digits are kept, so "000001F3" becomes "1F3". The box is already
        // unchecked here, so the text-changed slot applies the 11-bit limit, and a remainder such
        // as "EF0" ends as "7FF".
        if (id->text().size() > 3)
            id->setText(id->text().right(3));
        id->setMaxLength(3);
        id->setInputMask(QStringLiteral("HHH"));
    }
}

// Corrects the text while it is typed: unreadable or empty input becomes 0, and a value above the
// format's limit becomes that limit. Each setText enters this slot again, but with a value that
// passes, so it stops there.
void Logger_CAN_View::on_lineEdit_id_textChanged(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok) {
        ui->lineEdit_id->setText(QStringLiteral("0"));
        return;
    }
    if (ui->checkBox_29_bit->isChecked()) {
        if (value >= 0x20000000u)
            ui->lineEdit_id->setText(QStringLiteral("1FFFFFFF"));
    } else if (value >= 0x800u) {
        ui->lineEdit_id->setText(QStringLiteral("7FF"));
    }
}

void Logger_CAN_View::on_pushButton_send_msg_clicked()
{
    const QString invalid = QStringLiteral("Invalid Parameter");
    bool ok = false;
    const int id = ui->lineEdit_id->text().toInt(&ok, 16);
    // The unsigned cast turns a negative number into a very large one, so a single comparison
    // covers both ends of the range.
    if (!ok || quint32(id) > 0x1FFFFFFFu) {
        prompt::warning(this, invalid, QStringLiteral("Invalid Value: CAN-ID"));
        return;
    }
    const int length = ui->spinBox_dlc->value();
    const auto badByte = [&](int i) {
        prompt::warning(this, invalid, QStringLiteral("Invalid Value: CAN-Data,BytePos %1").arg(i));
    };
    QByteArray data;
    data.reserve(2 * cantx::kFdMax);
    // The enabled state of the long field, not the FD check box, decides where the bytes are read
    // from.
    if (ui->lineEdit_fd_data->isEnabled()) {
        QString text = ui->lineEdit_fd_data->text();
        text.remove(QStringLiteral(" - "));
        const QStringList parts = text.split(QLatin1Char(' '));
        for (int i = 0; i < length && i < parts.size(); ++i) {
            const int value = parts[i].trimmed().toInt(&ok, 16);
            if (!ok)
                return badByte(i);
            appendHexByte(data, value);
        }
    } else {
        for (int i = 0; i < length; ++i) {
            // An empty field does not convert, so a gap within the first `length` bytes stops the
            // send. The message counts byte positions from 0.
            const int value = byteField(ui, i)->text().toInt(&ok, 16);
            if (!ok)
                return badByte(i);
            appendHexByte(data, value);
        }
    }
    // Only length 0 gets here without data. The command then carries "00" as its data text while
    // the length passed along remains 0.
    if (data.isEmpty())
        data = "00";
    // The second condition is evaluated only after a failed send and prevents a second message for
    // a failure the handler has already reported.
    if (!data_handler->cmd_send_can_msg(can_nr, ui->checkBox_29_bit->isChecked() ? 1 : 0,
                                        ui->checkBox_rtr->isChecked() ? 1 : 0, id, uint8_t(length), data)
        && !data_handler->failure_already_said())
        prompt::warning(this, QStringLiteral("Warning"), data_handler->last_error);
}
