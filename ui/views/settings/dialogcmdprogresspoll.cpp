#include "dialogcmdprogresspoll.h"

#include "settings_command.h"
#include "ui_dialogcmdprogresspoll.h"

#include <QDebug>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

namespace {

const char* const kRedBar =
    "QProgressBar::chunk {background: QLinearGradient( x1: 0, y1: 0, x2: 1, y2: 0,stop: 0 #FF0350,stop: 0.4999 "
    "#FF0020,stop: 0.5 #FF0019,stop: 1 #FF0000 );border-bottom-right-radius: 5px;border-bottom-left-radius: "
    "5px;border: .px solid black;}";

} // namespace

DialogCmdProgressPoll::DialogCmdProgressPoll(QWidget* parent, Logger_Data_Handler_Class* data_handler,
                                             uint32_t timeout_ms, int poll_interval_ms, const QString& title,
                                             const QString& status_text)
    : QDialog(parent), ui(new Ui::DialogCmdProgressPoll), timeout_ms(timeout_ms), poll_interval_ms(poll_interval_ms),
      data_handler(data_handler)
{
    ui->setupUi(this); // also connects on_okButton_clicked by name
    ui->statusNfo->setText(status_text);
    // A longer text lengthens the scroll range after the layout has run, not at once: follow it to the end.
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
    setWindowTitle(title);
    poll_timer = new QTimer(this);
    connect(poll_timer, &QTimer::timeout, this, &DialogCmdProgressPoll::slotTimerTriggered);
    poll_timer->setInterval(poll_interval_ms);
    poll_timer->start();
}

DialogCmdProgressPoll::~DialogCmdProgressPoll()
{
    delete ui;
}

void DialogCmdProgressPoll::setPollInterval(int ms)
{
    poll_interval_ms = ms;
    poll_timer->setInterval(ms);
}

QByteArray DialogCmdProgressPoll::send(const QString& cmd, int timeout_ms)
{
    return settings::sendCommand(data_handler.data(), cmd, timeout_ms);
}

void DialogCmdProgressPoll::setStatusText(const QString& text)
{
    ui->statusNfo->setText(text);
    // The label grows with the new text only when the layout next runs; rangeChanged scrolls down again then.
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void DialogCmdProgressPoll::sendUnattended(const QString& cmd, int timeout_ms,
                                           const std::function<void(const QByteArray&)>& take)
{
    Logger_Data_Handler_Class* f = data_handler.data();
    if (f && f->cmd_handler && f->cmd_handler->queue_cmd_unattended(cmd.toLatin1(), timeout_ms, this, take))
        return;
    // Not connected: the channel's own answer, at once.
    take(make_cmd_error_response(CMD_ERROR_LOGGER_NOT_CONNECTED));
}

void DialogCmdProgressPoll::killProc()
{
    // Its reply is not looked at; it goes out after the poll that found the time up.
    sendUnattended(QStringLiteral("sys_kill_proc(%1)\r\n").arg(process_number), cmd_timeouts.kill_ms,
                   [](const QByteArray&) {});
}

void DialogCmdProgressPoll::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored by the window system gets a show event too; that must not start the process again.
    if (event->spontaneous())
        return;
    log_text.clear();
    const QString cmd = getStartCmd();
    // No poll before the start has been answered: a status asked first would find no process.
    started = false;
    send(cmd, cmd_timeouts.start_ms);
    started = true;
    setStatusText(QStringLiteral("Sending Command: ") + cmd);
}

void DialogCmdProgressPoll::pollProcStatus(const std::function<void(ProcStatusReply)>& take)
{
    sendUnattended(QStringLiteral("sys_get_proc_status(%1)\r\n").arg(process_number), cmd_timeouts.status_ms,
                   [take](const QByteArray& reply) {
                       QStringList fields;
                       const ProcStatusReply r = ProcStatusReply::fromReply(reply, &fields);
                       if (!fields.isEmpty())
                           qDebug() << fields;
                       take(r);
                   });
}

QString DialogCmdProgressPoll::getStartCmd()
{
    return QStringLiteral("...");
}

void DialogCmdProgressPoll::appendLogPiece(const char* pattern, const QByteArray& text)
{
    if (text.size() < 2 || text.startsWith("..."))
        return;
    // The logger's texts are shown as text, never taken for markup.
    log_text += QString::fromLatin1(pattern).arg(QString::fromUtf8(text).toHtmlEscaped());
}

void DialogCmdProgressPoll::slotTimerTriggered()
{
    // One poll at a time, and none before the start has been answered; a tick meanwhile is left out and not
    // counted.
    if (polling || !started || !poll_timer->isActive())
        return;
    polling = true;
    pollProcStatus([this](ProcStatusReply r) {
        polling = false;
        // A dialog closed meanwhile shows nothing more and kills nothing.
        if (poll_timer->isActive())
            showPoll(std::move(r));
    });
}

void DialogCmdProgressPoll::showPoll(ProcStatusReply r)
{
    elapsed_ms += uint32_t(poll_interval_ms);
    const bool timedOut = elapsed_ms > timeout_ms;

    const bool finished = r.state == ProcStatusReply::Finished;
    const bool failed = r.state == ProcStatusReply::Failed;
    if (finished) {
        ui->progressBar->setMaximum(100);
        ui->progressBar->setValue(100);
    }
    if (timedOut) {
        r.text_green = QByteArrayLiteral("Error - Timeout!");
        killProc();
    }
    if (timedOut || failed) {
        ui->progressBar->setStyleSheet(QString::fromLatin1(kRedBar));
        ui->progressBar->setMaximum(100);
        ui->progressBar->setValue(100);
    }
    if (timedOut || failed || finished) {
        ui->okButton->setEnabled(true);
        poll_timer->stop();
    }
    appendLogPiece("<FONT COLOR=red>%1</FONT>", r.text_red);
    appendLogPiece("<FONT COLOR=black>%1</FONT>", r.text_black);
    appendLogPiece("<FONT COLOR=green>%1</FONT>", r.text_green);
    setStatusText(log_text);
}

void DialogCmdProgressPoll::on_okButton_clicked()
{
    deleteLater();
    close();
}

void DialogCmdProgressPoll::done(int result)
{
    // OK, the title-bar button and Escape all end here: no more polls, and the dialog goes.
    poll_timer->stop();
    QDialog::done(result);
    deleteLater();
}
