#pragma once
#include "dialogcmdprogresspoll.h"
#include "settings_replies.h"

// The latency test (process 1): the logger pings the PC's Wi-Fi address.
class DialogPing : public DialogCmdProgressPoll {
    Q_OBJECT
public:
    static constexpr uint32_t ProcessNumber = 1;

    DialogPing(QWidget* parent, Logger_Data_Handler_Class* data_handler, uint32_t timeout_ms, int poll_interval_ms,
               const QString& title, const QString& status_text);

    // The PC's address for the ping: the first IPv4 address of a running Wi-Fi interface, "..." without one.
    QString getWlanIpv4Address() const;

    // Test seam: where the PC's network interfaces come from; an empty source restores the system's own.
    static void setNetworkInterfaceSource(const settings::NetworkInterfaceSource& source);

protected:
    QString getStartCmd() override;
};
