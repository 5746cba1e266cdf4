#pragma once
#include <QDialog>

class Logger_Ethernet_View;
class Ui_DialogETH_Cfg;

// A read-only snapshot of how the Ethernet port's active module reaches its target: IP address, port(s) and
// protocol, read once when the window is built. It edits and sends nothing; closing deletes it.
// GUI thread only.
class DialogETH_Cfg : public QDialog {
    Q_OBJECT
public:
    // The HSFZ ports besides the configured DAQ port: the logger's fixed TCP command and UDP discovery ports.
    static constexpr int HsfzTcpPort = 6801;
    static constexpr int HsfzDiscoveryPort = 7811;

    explicit DialogETH_Cfg(Logger_Ethernet_View* page);
    ~DialogETH_Cfg() override;

    Logger_Ethernet_View* get_page() const { return page; }

    Ui_DialogETH_Cfg* get_ui() const { return ui; }

public slots:
    void on_DialogETH_Cfg_rejected();

private:
    Ui_DialogETH_Cfg* ui;
    Logger_Ethernet_View* page;
};
