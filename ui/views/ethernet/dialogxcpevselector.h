#pragma once
#include <QDialog>

class Logger_Ethernet_View;
class Ui_DialogXcpEvSelectorUI;

// The layout of an XCP trigger-event selector for the Ethernet page: an empty event table and three counters.
// It holds no data; Ok does nothing and Cancel closes (hides) it. Nothing in the program opens it yet.
class DialogXcpEvSelector : public QDialog {
    Q_OBJECT
public:
    explicit DialogXcpEvSelector(Logger_Ethernet_View* page);
    ~DialogXcpEvSelector() override;

    Logger_Ethernet_View* get_page() const { return page; }

    Ui_DialogXcpEvSelectorUI* get_ui() const { return ui; }

public slots:
    void on_pushButton_set_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    Logger_Ethernet_View* page;
    Ui_DialogXcpEvSelectorUI* ui;
};
