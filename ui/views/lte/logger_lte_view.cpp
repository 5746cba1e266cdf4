/*
 * Edits the modem's settings as text and shows its live records. On saving,
 * compose_settings_text() turns the widgets into a text that goes out through the facade; on
 * reading, apply_settings_text() puts the facade's reply back into the widgets, so the two must
 * agree on keys and comma positions. Live records arrive by signal and become label text through
 * the stateless lte_status functions. One single-shot timer serves both lock times of the restart
 * button, so its latest start decides when the button is enabled.
 */
#include "logger_lte_view.h"

#include "live_data_containers.h"
#include "logger_data_handler_class.h"
#include "prompter.h"
#include "ui_logger_lte_view.h"

#include <QStringList>
#include <QTimer>

namespace {

// The modem gets these values inside double quotes of AT commands: a quote or a line break would end the command
// early and let the rest of the value run as commands of its own.
bool is_safe_value(const QString& value)
{
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u == '"' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            return false;
    }
    return true;
}

// The text travels as Latin-1 and the logger reads it back as UTF-8: what is not plain ASCII arrives altered,
// and the value sent is the one the logger will hand back.
QString as_sent(const QString& value)
{
    return QString::fromUtf8(value.toLatin1());
}

QString unquoted(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char('"'));
    return s.trimmed();
}

} // namespace

namespace lte_status {

QString registration_text(uint8_t reg_status)
{
    switch (reg_status) {
    case 0:
        return QStringLiteral("Not registered not searching");
    case 1:
        return QStringLiteral("Registered Home");
    case 2:
        return QStringLiteral("Not Registered but searching");
    case 3:
        return QStringLiteral("Registration denied");
    case 4:
        return QStringLiteral("Unknown registration status");
    case 5:
        return QStringLiteral("Registered Roaming");
    default:
        return QStringLiteral("Unspecified registration status");
    }
}

QString band_text(uint32_t band, bool* rsrp, bool* rssi)
{
    *rsrp = false;
    *rssi = false;
    // Each value must match exactly: a sum of two of them, such as 4096 + 8192, falls to the
    // default. There, as for 0, both flags stay false, which tells the caller that the signal code
    // has no known scale.
    switch (band) {
    case 0:
        return QStringLiteral("Not available");
    case 2:
        *rssi = true;
        return QStringLiteral("GSM 900 MHz");
    case 4:
        *rssi = true;
        return QStringLiteral("DCS 1800 MHz");
    case 4096:
        *rsrp = true;
        return QStringLiteral("LTE Band 3 (1800 MHz)");
    case 8192:
        *rsrp = true;
        return QStringLiteral("LTE Band 4 (1700 MHz)");
    case 65536:
        *rsrp = true;
        return QStringLiteral("LTE Band 13 (700 MHz)");
    case 8388608:
        *rsrp = true;
        return QStringLiteral("LTE Band 8 (900MHz)");
    case 16777216:
        *rsrp = true;
        return QStringLiteral("LTE Band 20 (800MHz)");
    default:
        return QStringLiteral("undefined value");
    }
}

QString rsrp_text(uint8_t code)
{
    if (code == 0)
        return QStringLiteral("< -140 dBm");
    // Steps of 1 dB: code 40 gives -100 dBm and code 96 gives -44 dBm.
    if (code <= 96)
        return QStringLiteral("%1 dBm").arg(int(code) - 140);
    if (code <= 254)
        return QStringLiteral(">= -44 dBm");
    return QStringLiteral("Not known or not detectable");
}

QString rssi_text(uint8_t code)
{
    if (code == 0)
        return QStringLiteral("-113 dBm or less");
    if (code <= 30)
        return QStringLiteral("%1 dBm").arg(2 * int(code) - 113);
    // Tested before the final return, which would otherwise show 99 as a strong signal.
    if (code == 99)
        return QStringLiteral("Not known or not detectable");
    return QStringLiteral("-51 dBm or greater");
}

QString field_text(const char* field, int size)
{
    // The search is bounded by size because a completely filled field has no closing zero byte.
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

} // namespace lte_status

Logger_LTE_view::Logger_LTE_view(QWidget* parent, Logger_Data_Handler_Class* data_handler, AppController* controller,
                                 const QString& name)
    : QWidget(parent), AppComponentBaseClass(controller, name), facade(data_handler), ui(new Ui::Logger_LTE_view)
{
    // setupUi() also connects the slots named on_..._clicked to the buttons by object name, which
    // is why no connect() for them appears here; renaming such a slot or its button leaves the
    // button without effect.
    ui->setupUi(this);
    // Secrets are not shown to whoever looks at the screen.
    ui->lineEdit_pwn->setEchoMode(QLineEdit::Password);
    ui->lineEdit_sim_pin->setEchoMode(QLineEdit::Password);
    // Everything starts locked: appStateChanged() unlocks the configuration once connected, while
    // the status box waits for the first live record.
    ui->groupBox_status->setEnabled(false);
    ui->groupBox_configuration->setEnabled(false);
    ui->frame_cfg->setEnabled(false);
    green_style = QStringLiteral(
        "QWidget::enabled{border-color: grey;  border-width: 1px;  border-style: solid;  background-color: rgb(0, "
        "255, 0);} QWidget::disabled{background-color: rgb(172, 168, 153);}");
    yellow_style = QStringLiteral(
        "QWidget::enabled{border-color: grey;  border-width: 1px;  border-style: solid;  background-color: rgb(255, "
        "255, 0);} QWidget::disabled{background-color: rgb(172, 168, 153);}");
    restart_timer = new QTimer(this);
    restart_timer->setSingleShot(true);
    connect(restart_timer, &QTimer::timeout, this, &Logger_LTE_view::timeout_enable_lte_reset_button);
    connect(facade, &Logger_Data_Handler_Class::signal_lte_data_list, this,
            &Logger_LTE_view::slot_receive_lte_data_list);
}

Logger_LTE_view::~Logger_LTE_view()
{
    delete ui;
}

void Logger_LTE_view::appStateChanged(AppSta_t&)
{
    if (facade->is_connected()) {
        ui->frame_cfg->setEnabled(true);
        ui->groupBox_configuration->setEnabled(true);
        // start() on a running timer begins the count again, so a button locked by an accepted
        // restart is enabled CONNECT_LOCK_MS after this call, not after the rest of
        // RESTART_LOCK_MS.
        restart_timer->start(CONNECT_LOCK_MS);
    } else {
        ui->frame_cfg->setEnabled(false);
        ui->groupBox_status->setEnabled(false);
        ui->groupBox_configuration->setEnabled(false);
    }
}

// Hides QWidget::show(), which is not virtual: a call through a QWidget pointer shows the page
// without the read. When connected, the blocking read comes before the page appears.
void Logger_LTE_view::show()
{
    if (facade->is_connected())
        on_pushButton_read_configuration_clicked();
    QWidget::show();
}

QString Logger_LTE_view::compose_settings_text(QString* bad_field) const
{
    struct Field {
        const QLineEdit* edit;
        const char* caption;
        QString value;
    };
    Field fields[] = {{ui->lineEdit_apn, "APN", {}},
                      {ui->lineEdit_user, "User-Name", {}},
                      {ui->lineEdit_pwn, "Password", {}},
                      {ui->lineEdit_sim_pin, "SIM-Pin", {}}};
    for (Field& f : fields) {
        // The check below runs on the converted value, the one that goes into the commands. The
        // first bad field ends the loop, so the caller names one field at a time.
        f.value = as_sent(f.edit->text().trimmed());
        if (!is_safe_value(f.value)) {
            if (bad_field)
                *bad_field = QString::fromLatin1(f.caption);
            // An empty return can only mean a refusal, since a composed text begins with the
            // [Modem] line; the save slot relies on this.
            return QString();
        }
    }
    const int auth = ui->radioButton_auth_pap->isChecked() ? 1 : ui->radioButton_auth_chap->isChecked() ? 2 : 0;
    QString text = QStringLiteral("[Modem]\r\n");
    text += QStringLiteral("Init1 = AT+CGDCONT=1,\"IP\",\"%1\"\r\n").arg(fields[0].value);
    // User name and password go in by a single arg() call, so a place marker typed into the name,
    // such as %3, is not replaced by the password. With PAP, name u and password p the command is
    // AT+WPPP=1,1,"u","p".
    text += QStringLiteral("Init2 = AT+WPPP=%1,1,\"%2\",\"%3\"\r\n").arg(auth).arg(fields[1].value, fields[2].value);
    text += QStringLiteral("Init3 = Init3 = AT+KGSMAD=0\r\n");
    text += QStringLiteral("Init4 = Init4 = AT+WMANTSEL=1\r\n");
    text += QStringLiteral("Pin=%1\r\n").arg(fields[3].value);
    text += QStringLiteral("RoamingAllowed=%1\r\n").arg(ui->checkBox_roaming_allowed->isChecked() ? 1 : 0);
    text += QStringLiteral("LTE_enabled=%1\r\n").arg(ui->radioButton_lte_enabled->isChecked() ? 1 : 0);
    return text;
}

void Logger_LTE_view::on_pushButton_save_configuration_clicked()
{
    QString bad_field;
    const QString text = compose_settings_text(&bad_field);
    if (text.isEmpty()) {
        prompt::warning(this, QStringLiteral("Warning"),
                        QStringLiteral("%1 must not contain double quotes or control characters.").arg(bad_field));
        return;
    }
    PromptRequest r;
    r.kind = PromptRequest::Information;
    r.parent = this;
    r.title = QStringLiteral("Information");
    r.text = QStringLiteral("Please make sure LTE-antenna is connected.\r\nAntenna VSWR <= 1.5:1.\r\nWithout or wrong "
                            "antenna the device may be damaged.\r\nWrite configuration?");
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    if (prompter().prompt(r) != QMessageBox::Yes)
        return;
    if (!facade->cmd_write_lte_config(text) && !facade->failure_already_said())
        prompt::warning(this, QStringLiteral("Warning"), facade->last_error);
}

void Logger_LTE_view::reset_settings_widgets()
{
    ui->lineEdit_apn->clear();
    ui->lineEdit_user->clear();
    ui->lineEdit_pwn->clear();
    ui->lineEdit_sim_pin->clear();
    ui->checkBox_roaming_allowed->setChecked(false);
    // The checked button of an exclusive group cannot simply be unchecked, so each group is reset
    // by checking its neutral button, which clears the others.
    ui->radioButton_auth_none->setChecked(true);
    ui->radioButton_lte_disabled->setChecked(true);
}

void Logger_LTE_view::on_pushButton_read_configuration_clicked()
{
    // Clearing first means that a failed read leaves default values on the page rather than
    // settings that may no longer be the logger's.
    reset_settings_widgets();
    QString text;
    if (!facade->cmd_read_lte_config(&text)) {
        if (!facade->failure_already_said())
            prompt::warning(this, QStringLiteral("Warning"),
                            QStringLiteral("Error reading lte-configuration.\r\n%1").arg(facade->last_error));
        return;
    }
    apply_settings_text(text);
}

void Logger_LTE_view::apply_settings_text(const QString& text)
{
    reset_settings_widgets();
    const QLatin1Char comma(',');
    // Returns false when no key stands before an equals sign, and the widget is then left alone. A
    // value that is no integer counts as off.
    const auto flag_after_equals = [](const QString& line, bool* set) {
        const int eq = line.lastIndexOf(QLatin1Char('='));
        if (eq < 1)
            return false;
        bool ok = false;
        const int v = line.mid(eq + 1).simplified().toInt(&ok);
        *set = ok && v != 0;
        return true;
    };
    // Lines that match no branch, such as the section header or the other Init lines, are ignored,
    // and a setting missing from the text keeps its reset value.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts)) {
        if (line.contains(QLatin1String("AT+CGDCONT="))) {
            const int c = line.lastIndexOf(comma);
            if (c >= 1)
                ui->lineEdit_apn->setText(unquoted(line.mid(c + 1)));
        } else if (line.contains(QLatin1String("AT+WPPP="))) {
            // Arguments are picked from the right: the password after the last comma, the user
            // name between the last two. AT+WPPP=1,1,"u","p" gives p, then u. A line with fewer
            // commas fills what it can and stops at the first one missing.
            const int last = line.lastIndexOf(comma);
            if (last < 1)
                continue;
            ui->lineEdit_pwn->setText(unquoted(line.mid(last + 1)));
            const int prev = line.lastIndexOf(comma, last - 1);
            if (prev < 1)
                continue;
            ui->lineEdit_user->setText(unquoted(line.mid(prev + 1, last - prev - 1)));
            // The protocol is read only when a third comma from the right exists; otherwise the
            // reset's choice of no authentication stays.
            if (line.lastIndexOf(comma, prev - 1) < 1)
                continue;
            // 8 is the length of "AT+WPPP=", so key stands at the first argument, and the text up
            // to the next comma is the protocol: 1 for PAP, 2 for CHAP, the numbers
            // compose_settings_text() writes.
            const int key = line.indexOf(QLatin1String("AT+WPPP=")) + 8;
            const int first = line.indexOf(comma, key);
            bool ok = false;
            const int auth = line.mid(key, first - key).trimmed().toInt(&ok);
            if (ok && auth == 1)
                ui->radioButton_auth_pap->setChecked(true);
            else if (ok && auth == 2)
                ui->radioButton_auth_chap->setChecked(true);
            else
                ui->radioButton_auth_none->setChecked(true);
        } else if (line.contains(QLatin1String("Pin="))) {
            const int eq = line.lastIndexOf(QLatin1Char('='));
            if (eq >= 1)
                ui->lineEdit_sim_pin->setText(unquoted(line.mid(eq + 1)));
        } else if (line.contains(QLatin1String("RoamingAllowed="))) {
            bool set = false;
            if (flag_after_equals(line, &set))
                ui->checkBox_roaming_allowed->setChecked(set);
        } else if (line.contains(QLatin1String("LTE_enabled="))) {
            bool set = false;
            if (flag_after_equals(line, &set)) {
                if (set)
                    ui->radioButton_lte_enabled->setChecked(true);
                else
                    ui->radioButton_lte_disabled->setChecked(true);
            }
        }
    }
}

void Logger_LTE_view::on_pushButton_restart_lte_clicked()
{
    if (facade->cmd_restart_lte()) {
        // Locked only after the command succeeded; after a failure the button stays as it was, for
        // another try.
        ui->pushButton_restart_lte->setEnabled(false);
        restart_timer->start(RESTART_LOCK_MS);
    } else if (!facade->failure_already_said()) {
        prompt::warning(this, QStringLiteral("Warning"), QStringLiteral("Failed to restart lte."));
    }
}

void Logger_LTE_view::timeout_enable_lte_reset_button()
{
    ui->pushButton_restart_lte->setEnabled(true);
}

void Logger_LTE_view::slot_receive_lte_data_list(QList<LTE_DataContainer*> list)
{
    // A record delivered after the link dropped would otherwise unlock the status box that
    // appStateChanged() has locked, and last() needs a list that is not empty.
    if (!facade->is_connected() || list.isEmpty())
        return;
    if (!ui->groupBox_status->isEnabled())
        ui->groupBox_status->setEnabled(true);
    // One cycle may bring several records: only the newest is worth showing.
    const LTE_DataContainer& r = *list.last();
    ui->label_power_status->setText(r.power_state == 0 ? QStringLiteral("OFF") : QStringLiteral("ON"));
    ui->label_status_ip_interface->setStyleSheet((r.status_flags & 0x02) ? green_style : yellow_style);
    ui->label_network_info->setText(lte_status::registration_text(r.registration_status));
    bool rsrp = false;
    bool rssi = false;
    ui->label_band_info->setText(lte_status::band_text(r.band, &rsrp, &rssi));
    // The same signal byte has two scales, so the band decides both caption and conversion: code
    // 20 reads -120 dBm as RSRP but -73 dBm as RSSI.
    if (rsrp) {
        ui->label_13_rssi_rsrp->setText(QStringLiteral("RSRP:"));
        ui->label_rssi->setText(lte_status::rsrp_text(r.signal_quality));
    } else if (rssi) {
        ui->label_13_rssi_rsrp->setText(QStringLiteral("RSSI:"));
        ui->label_rssi->setText(lte_status::rssi_text(r.signal_quality));
    } else {
        // Without a scale the code cannot be converted, so the value is blanked while the caption
        // keeps its last text.
        ui->label_rssi->clear();
    }
    ui->label_status_info->setText(lte_status::field_text(r.status_text, LTE_DataContainer::TextSize));
    ui->label_status_ip_interface->setText(lte_status::field_text(r.ip_interface_text, LTE_DataContainer::TextSize));
}
