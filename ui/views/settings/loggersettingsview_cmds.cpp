// The settings page's text commands: supply-output reset, LAN address, Wi-Fi SSID, debug levels and clock.
#include "cmd_response.h"
#include "loggersettingsview.h"
#include "prompter.h"
#include "settings_replies.h"
#include "ui_loggersettingsview.h"

#include <QDebug>

namespace {

// Shared by the reads on this page for a reply that came and is no error but has the wrong key or
// shape, so that the user sees the raw text.
QString unknownResponse(const QByteArray& reply)
{
    return QStringLiteral("Unknown CMD-Response.\r\n Response: %1.").arg(cmd_response_text(reply));
}

} // namespace

// Gives true only for an OK reply; any other outcome has already been shown to the user when it
// returns false, so callers add no message of their own. The empty reply is tested first because
// it has no text to quote, and noReplyText is used for that case alone.
bool LoggerSettingsView::judgeSetting(const QByteArray& reply, const QString& noReplyText)
{
    if (reply.isEmpty())
        warnReply(noReplyText);
    else if (is_cmd_response_ok(reply))
        return true;
    else if (is_cmd_response_error(reply))
        warnReply(get_cmd_response_error_text(reply));
    else
        warnReply(QStringLiteral("CMD-Response error.\r\n Response: %1.").arg(cmd_response_text(reply)));
    return false;
}

void LoggerSettingsView::on_pushButton_reset_vbat_error_clicked()
{
    // The result is dropped because no further step depends on it.
    judgeSetting(send(QStringLiteral("set_vbat_out(1)\r\n"), timeouts.vbat_out_ms),
                 QStringLiteral("No CMD-Response. (set_vbat_out"));
}

void LoggerSettingsView::on_pushButton_write_new_lan_ip_clicked()
{
    const QString ip = ui->lineEdit_lan_ip->text().trimmed();
    const QString mask = ui->lineEdit_lan_netmask->text().trimmed();
    if (!settings::isDottedIpv4(ip) || !settings::isDottedIpv4(mask)) {
        warn(QStringLiteral("Invalid IPv4 Address entered."));
        return;
    }
    const QString cmd = QStringLiteral("sys_set_lan_ipv4(%1,%2)\r\n").arg(ip, mask);
    qDebug() << cmd;
    judgeSetting(send(cmd, timeouts.set_lan_ms), QStringLiteral("No CMD-Response. (sys_set_lan_ipv4)"));
}

// Does the work of both the LAN and the SSID read: sends cmd, then fills the two fields only from
// a reply with the expected key and exactly two arguments. Each failure warns once and returns,
// and a pair is never half filled.
void LoggerSettingsView::readPair(const QString& cmd, int timeout_ms, const QString& noReplyText, const QString& key,
                                  QLineEdit* first, QLineEdit* second)
{
    const QByteArray reply = send(cmd, timeout_ms);
    // Cleared before the reply is looked at, so that they stay empty after any failure.
    first->clear();
    second->clear();
    if (reply.isEmpty()) {
        warnReply(noReplyText);
        return;
    }
    if (is_cmd_response_error(reply)) {
        warnReply(get_cmd_response_error_text(reply));
        return;
    }
    const QStringList args = get_cmd_response_args(reply);
    // The key is compared as well as the count, so a two-argument answer to some other command
    // does not end up in these fields.
    if (get_cmd_response_key(reply) != key || args.size() != 2) {
        warnReply(unknownResponse(reply));
        return;
    }
    first->setText(args.at(0).trimmed());
    second->setText(args.at(1).trimmed());
}

void LoggerSettingsView::read_lan_ip()
{
    readPair(QStringLiteral("sys_get_lan_ipv4()\r\n"), timeouts.get_lan_ms,
             QStringLiteral("No CMD-Response. (read_sys_lan_ipv4)"), QStringLiteral("sys_lan_ipv4"),
             ui->lineEdit_lan_ip, ui->lineEdit_lan_netmask);
}

void LoggerSettingsView::on_pushButton_read_new_lan_ip_clicked()
{
    read_lan_ip();
}

// The reply's first argument is the current SSID and the second the default one; the order of the
// two line edits passed here must match that.
void LoggerSettingsView::read_wifi_ssids()
{
    readPair(QStringLiteral("sys_get_wifi_ssid()\r\n"), timeouts.get_ssid_ms,
             QStringLiteral("No CMD-Response. (sys_get_wifi_ssid)"), QStringLiteral("sys_wifi_ssid"),
             ui->lineEdit_current_wifi_ssid, ui->lineEdit_default_wifi_ssid);
}

void LoggerSettingsView::on_pushButton_read_wifi_ssids_clicked()
{
    read_wifi_ssids();
}

void LoggerSettingsView::on_pushButton_write_wifi_ssid_clicked()
{
    // Blanks at either end are cut off, so an input of blanks alone counts as empty and is refused
    // before the question is asked.
    const QString ssid = ui->lineEdit_current_wifi_ssid->text().trimmed();
    if (ssid.isEmpty()) {
        warn(QStringLiteral("Invalid SSID entered."));
        return;
    }
    // Asked before sending because the command also restarts the logger; declining leaves
    // everything as it was.
    if (!prompt::question(this, QStringLiteral("Information"), QStringLiteral("Write SSID and reboot datalogger?")))
        return;
    judgeSetting(send(QStringLiteral("sys_set_wifi_ssid(%1)\r\n").arg(ssid), timeouts.set_ssid_ms),
                 QStringLiteral("No CMD-Response. (sys_set_wifi_ssid)"));
}

void LoggerSettingsView::on_pushButtDbgLvlWrite_clicked()
{
    // The position of an item in its box is the level that is sent, so the items must stay in the
    // order of the logger's numbering, starting at 0.
    const QString cmd = QStringLiteral("sys_set_debug_lvl(%1,%2,%3)\r\n")
                            .arg(level_boxes[0]->currentIndex())
                            .arg(level_boxes[1]->currentIndex())
                            .arg(level_boxes[2]->currentIndex());
    judgeSetting(send(cmd, timeouts.set_debug_lvl_ms), QStringLiteral("No CMD-Response. (sys_set_debug_lvl)"));
}

void LoggerSettingsView::on_pushButtDbgLvlRead_clicked()
{
    const QByteArray reply = send(QStringLiteral("sys_get_debug_lvl_nfo()\r\n"), timeouts.get_debug_lvl_ms);
    if (reply.isEmpty()) {
        warnReply(QStringLiteral("No CMD-Response. (sys_get_debug_lvl_nfo)"));
        return;
    }
    if (is_cmd_response_error(reply)) {
        warnReply(get_cmd_response_error_text(reply));
        return;
    }
    const settings::DebugLevelsReply r = settings::parseDebugLevelsReply(reply);
    // With a wrong number of arguments it is unclear which level belongs to which box, so none is
    // taken over.
    if (!r.threeArguments) {
        warnReply(unknownResponse(reply));
        return;
    }
    for (int i = 0; i < settings::kDebugLevelCount; ++i) {
        // Levels are judged one by one: for "2,9,4" the first and third boxes are updated, while
        // the second keeps its item and its stored level.
        if (!r.valid[i])
            continue;
        // Level 6 has no item: the box is left without a current one.
        levels[i] = r.level[i];
        level_boxes[i]->setCurrentIndex(r.level[i]);
        level_boxes[i]->setEnabled(true);
    }
    // Only the third argument decides this warning, and it comes after the usable levels are in
    // place: "1,2,x" sets two boxes and then warns.
    if (!r.lastIsNumber)
        warnReply(unknownResponse(reply));
}

// Reads the clock in two requests, first its status and then its time, and sends the second only
// if the first gave a state. The first failure is kept in message and reported at the very end,
// once the labels are set.
void LoggerSettingsView::on_pushButton_rtc_read_clicked()
{
    const QString noReply = QStringLiteral("No CMD-Response. (get_datetime)");
    const QByteArray status = send(QStringLiteral("get_rtc_status()\r\n"), timeouts.clock_ms);
    setClockLabelsEnabled(false);

    // Also serves as the failure flag: as long as it is empty, nothing has gone wrong.
    QString message;
    const QStringList args = get_cmd_response_args(status);
    if (status.isEmpty())
        message = noReply;
    else if (is_cmd_response_error(status))
        message = get_cmd_response_error_text(status);
    else if (get_cmd_response_key(status) != QLatin1String("rtc_status"))
        message = unknownResponse(status);
    // "rtc_status=" carries nothing: its one empty argument is no state.
    else if (args.isEmpty() || (args.size() == 1 && args.first().isEmpty()))
        message = QStringLiteral("CMD-Response without arguments.\r\n Response: %1.").arg(cmd_response_text(status));

    if (!message.isEmpty()) {
        ui->label_rtc_invalid->show();
    } else {
        // Hides what an earlier read left, so that only the labels chosen below are showing.
        setClockLabelsVisible(false);
        // Safe to take without a check, since an empty argument list has already set message
        // above.
        const QString state = args.first();
        // Cleared only by a well-formed reply whose time does not exist. With status VALID and the
        // time 25:00:00, the invalid label is shown, yet message stays empty and no warning
        // follows.
        bool compareValid = true;
        const QByteArray reply = send(QStringLiteral("get_datetime()\r\n"), timeouts.clock_ms);
        if (reply.isEmpty()) {
            message = noReply;
        } else if (is_cmd_response_error(reply)) {
            message = get_cmd_response_error_text(reply);
        } else {
            const settings::DateTimeReply dt = settings::parseDateTimeReply(reply);
            if (dt.status == settings::DateTimeReply::BadForm)
                message =
                    QStringLiteral("CMD-Response Argument error.\r\n Response: %1.").arg(cmd_response_text(reply));
            else if (dt.status == settings::DateTimeReply::Valid)
                ui->dateTimeEdit_rtc_datetime->setDateTime(dt.value);
            else
                compareValid = false; // a clock that reads no real time is not taken as valid
        }
        // STOPPED and COM_ERROR show their own label together with the invalid one; a state not
        // known here shows the invalid one alone.
        if (compareValid && state == QLatin1String("VALID")) {
            ui->label_rtc_valid->show();
        } else if (state == QLatin1String("STOPPED")) {
            ui->label_rtc_stopped->show();
            ui->label_rtc_invalid->show();
        } else if (state == QLatin1String("COM_ERROR")) {
            ui->label_rtc_com_error->show();
            ui->label_rtc_invalid->show();
        } else {
            ui->label_rtc_invalid->show();
        }
    }

    if (message.isEmpty()) {
        setClockLabelsEnabled(true);
    } else {
        setClockLabelsEnabled(false);
        warnReply(message);
    }
}

void LoggerSettingsView::on_pushButton_rtc_write_clicked()
{
    const QDateTime value = ui->dateTimeEdit_rtc_datetime->dateTime();
    if (!value.isValid()) {
        warn(QStringLiteral("Invalid Date/Time."));
        return;
    }
    const QTime t = value.time();
    const QDate d = value.date();
    // Time goes first, then day, month and year, without leading zeros: 14:05:09 on 3 February
    // 2024 is sent as set_datetime(14,5,9,3,2,2024).
    const QString cmd = QStringLiteral("set_datetime(%1,%2,%3,%4,%5,%6)\r\n")
                            .arg(t.hour())
                            .arg(t.minute())
                            .arg(t.second())
                            .arg(d.day())
                            .arg(d.month())
                            .arg(d.year());
    // After an OK the clock is read back, so the page shows what the logger now holds. After a
    // failure the entered value stays in the field for another try.
    if (judgeSetting(send(cmd, timeouts.clock_ms), QStringLiteral("No CMD-Response. (set_datetime)")))
        on_pushButton_rtc_read_clicked();
}
