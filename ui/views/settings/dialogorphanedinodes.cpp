/*
 * Runs process 0 through the inherited sequence of start, polls and time-out, supplying only the
 * number and the start command, "sys_start_process(0)" with CR and LF.
 */
#include "dialogorphanedinodes.h"

DialogOrphanedInodes::DialogOrphanedInodes(QWidget* parent, Logger_Data_Handler_Class* data_handler,
                                           uint32_t timeout_ms, int poll_interval_ms, const QString& title,
                                           const QString& status_text)
    : DialogCmdProgressPoll(parent, data_handler, timeout_ms, poll_interval_ms, title, status_text)
{
    setProcessNumber(ProcessNumber);
}

QString DialogOrphanedInodes::getStartCmd()
{
    return QStringLiteral("sys_start_process(%1)\r\n").arg(getProcessNumber());
}
