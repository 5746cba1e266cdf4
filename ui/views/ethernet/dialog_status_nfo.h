#pragma once
#include "model_status_nfo.h"

#include <QDialog>

class Logger_Ethernet_View;
class QTableView;
class Ui_DialogSniffingStaUI;
class Ui_DialogTunnelingStaUI;

// The tunnelling status window of the Ethernet page: the running list of tunnelling info records. The page keeps
// one for its whole life; closing it only hides it, and the list fills whether it is shown or not.
class DialogTunnelingNfo : public QDialog {
    Q_OBJECT
public:
    explicit DialogTunnelingNfo(Logger_Ethernet_View* page);
    ~DialogTunnelingNfo() override;

    ModelTunnelingNfo& model() { return nfoModel; }
    QTableView* table() const;

public slots:
    void on_pushButton_clear_clicked();
    void on_pushButton_close_clicked();

private:
    ModelTunnelingNfo nfoModel;
    Logger_Ethernet_View* page;
    Ui_DialogTunnelingStaUI* ui;
};

// The sniffing status window of the Ethernet page: the running list of sniffing info records other than packets.
class DialogSniffingNfo : public QDialog {
    Q_OBJECT
public:
    DialogSniffingNfo(Logger_Ethernet_View* page, const QString& title);
    ~DialogSniffingNfo() override;

    ModelSniffingNfo& model() { return nfoModel; }
    QTableView* table() const;

public slots:
    void on_pushButton_clear_clicked();
    void on_pushButton_close_clicked();

private:
    ModelSniffingNfo nfoModel;
    Logger_Ethernet_View* page;
    Ui_DialogSniffingStaUI* ui;
};
