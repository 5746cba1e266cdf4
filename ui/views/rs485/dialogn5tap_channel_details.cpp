/*
 * Fills a dialog with the details of one channel from the values handed to the constructor and
 * keeps no copy of them beyond its widgets. The TED text passes through tedLines, which strips
 * blanks, cuts the head by fixed positions and lets appendPart split the parts marked by '$' and
 * '@' into fields. tedLines is static and touches no widget, so it can be used without a dialog.
 */
#include "dialogn5tap_channel_details.h"

#include "ui_dialogn5tap_channel_details.h"

namespace {

// The part from after the first `mark` up to and including the first mark of its double, one line per
// field: "<mark><field>", and "<mark><mark>" for the empty piece the double leaves.
void appendPart(QStringList& lines, const QString& text, QChar mark)
{
    const int first = text.indexOf(mark);
    // With mark '$', the text "$a$b$$" gives first 0 and end 4, so the part is "a$b$" and the
    // lines are "$a", "$b" and "$$".
    const int end = text.indexOf(QString(2, mark));
    // A missing mark, a missing double or a double at the very first mark adds no line.
    if (first < 0 || end < 0 || first >= end)
        return;
    const QString part = text.mid(first + 1, end - first);
    for (const QString& piece : part.split(mark))
        lines << (piece.isEmpty() ? QString(2, mark) : mark + piece);
}

} // namespace

DialogN5Tap_Channel_Details::DialogN5Tap_Channel_Details(QWidget* parent, int channel, const QString& ted,
                                                         const QString& moduleUuid, const QString& oneWireUuid,
                                                         uchar oneWireStatus, uchar busTermination,
                                                         const QString& bootloaderVersion,
                                                         const QString& firmwareVersion, const QString& hardwareVersion)
    : QDialog(parent), ui(new Ui::DialogN5Tap_Channel_Details)
{
    ui->setupUi(this);
    // The channel number counts from 0 here and from 1 in the title.
    ui->label_title->setText(QStringLiteral("Channel %1 Details:").arg(channel + 1));
    for (const QString& line : tedLines(ted))
        ui->plainTextEdit_TEDs_block->appendPlainText(line);
    ui->lineEdit_bus_termination->setText(busTermination == 0   ? QStringLiteral("Disabled")
                                          : busTermination == 1 ? QStringLiteral("Enabled")
                                                                : QStringLiteral("Auto"));
    ui->lineEdit_n5tap_uuid->setText(moduleUuid);
    // The 1-Wire field shows either the UUID or the reason why there is none, so the UUID is used
    // with status 0 only.
    switch (oneWireStatus) {
    case 0:
        ui->lineEdit_1_wire_uuid->setText(oneWireUuid);
        break;
    case 1:
        ui->lineEdit_1_wire_uuid->setText(QStringLiteral("Error 1: Bus could not be pulled low."));
        break;
    case 2:
        ui->lineEdit_1_wire_uuid->setText(QStringLiteral("Error 2: Pull-up resistor missing."));
        break;
    case 3:
        ui->lineEdit_1_wire_uuid->setText(QStringLiteral("Error 3: No 1-Wire ID found on bus."));
        break;
    case 4:
        ui->lineEdit_1_wire_uuid->setText(QStringLiteral("Error 4: Checksum wrong."));
        break;
    default:
        break;
    }
    ui->lineEdit_bl_version->setText(bootloaderVersion);
    ui->lineEdit_fw_version->setText(firmwareVersion);
    ui->lineEdit_hw_version->setText(hardwareVersion);
}

DialogN5Tap_Channel_Details::~DialogN5Tap_Channel_Details()
{
    delete ui;
}

QStringList DialogN5Tap_Channel_Details::tedLines(const QString& ted)
{
    QString text = ted;
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char(' '));
    QStringList lines;
    // The cuts below rely on fixed positions, so a text of 30 characters or fewer after stripping
    // gives an empty list.
    if (text.size() <= 30)
        return lines;
    // Character 0 is left out; 1 to 10 make the first line and 11 to 26 the second.
    lines << text.mid(1, 10) << text.mid(11, 16);
    const int dollar = text.indexOf(QLatin1Char('$'));
    // What stands between position 27 and the first '$' gets its own line; with the '$' at 27 or
    // missing there is none.
    if (dollar > 27)
        lines << text.mid(27, dollar - 27);
    appendPart(lines, text, QLatin1Char('$'));
    appendPart(lines, text, QLatin1Char('@'));
    return lines;
}

void DialogN5Tap_Channel_Details::on_pushButton_ok_clicked()
{
    // Closing by reject() emits rejected(), which Logger_RS485_View connects to deleteLater;
    // accept() would not emit it and the dialog would stay in memory.
    reject();
}
