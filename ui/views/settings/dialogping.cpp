/*
 * Runs process 1 through the inherited start and poll sequence, with the PC's Wi-Fi address as a
 * second argument of the start command.
 */
#include "dialogping.h"

namespace {

settings::NetworkInterfaceSource& interfaceSource()
{
    // One source shared by all ping dialogs; it starts out empty, which selects the system's
    // interfaces.
    static settings::NetworkInterfaceSource source;
    return source;
}

} // namespace

DialogPing::DialogPing(QWidget* parent, Logger_Data_Handler_Class* data_handler, uint32_t timeout_ms,
                       int poll_interval_ms, const QString& title, const QString& status_text)
    : DialogCmdProgressPoll(parent, data_handler, timeout_ms, poll_interval_ms, title, status_text)
{
    setProcessNumber(ProcessNumber);
}

void DialogPing::setNetworkInterfaceSource(const settings::NetworkInterfaceSource& source)
{
    interfaceSource() = source;
}

QString DialogPing::getWlanIpv4Address() const
{
    const settings::NetworkInterfaceSource& source = interfaceSource();
    return settings::wlanIpv4Address(source ? source() : settings::systemNetworkInterfaces());
}

QString DialogPing::getStartCmd()
{
    // Without a Wi-Fi address the command still goes out, as "sys_start_process(1,...)".
    return QStringLiteral("sys_start_process(%1,%2)\r\n").arg(getProcessNumber()).arg(getWlanIpv4Address());
}
