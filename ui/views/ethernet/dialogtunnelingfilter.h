#pragma once
#include <QDialog>

#include <cstdint>

class Logger_Ethernet_View;
class ModelTunnelingFilter;
class Ui_DialogTunnelingFilterAddNewUI;
class Ui_DialogTunnelingFilterUI;

// The tunnelling message filter of the Ethernet page's port: the list of identifier ranges with Add and
// Remove. It edits a copy; Ok writes the rows into the port's HSFZ settings and sends the Ethernet record,
// and only when something changed. Opened window-modal by the page, deletes itself when closed in any way.
// GUI thread only.
class DialogTunnelingFilter : public QDialog {
    Q_OBJECT
public:
    explicit DialogTunnelingFilter(Logger_Ethernet_View* page);
    ~DialogTunnelingFilter() override;

    ModelTunnelingFilter* get_model() const { return model; }
    Ui_DialogTunnelingFilterUI* get_ui() const { return ui; }

public slots:
    void on_pushButton_filter_add_clicked();
    void on_pushButton_filter_delete_clicked();
    void on_pushButton_set_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_DialogTunnelingFilterUI_rejected();

private:
    ModelTunnelingFilter* model;
    Logger_Ethernet_View* page;
    Ui_DialogTunnelingFilterUI* ui;
};

// One new range for the tunnelling filter: a channel and two identifiers in hexadecimal, checked on every
// keystroke against the channel's limits and against the list, whose outcome (new, widening, already
// filtered, invalid) the status line tells before Add. Opened window-modal by the list dialog, its parent;
// deletes itself when closed in any way.
class DialogTunnelingFilterAddNew : public QDialog {
    Q_OBJECT
public:
    explicit DialogTunnelingFilterAddNew(DialogTunnelingFilter* list);
    ~DialogTunnelingFilterAddNew() override;

    Ui_DialogTunnelingFilterAddNewUI* get_ui() const { return ui; }

public slots:
    void on_pushButton_filter_add_clicked();
    void on_pushButton_filter_cancel_clicked();
    void on_lineEdit_fromId_textChanged(const QString& text);
    void on_lineEdit_toId_textChanged(const QString& text);
    void on_DialogTunnelingFilterAddNewUI_rejected();
    void on_comboBoxChannel_currentIndexChanged(int index);

private:
    void update_validators();
    void check_input();
    // An entry as typed: optional 0x, 0X, x or X, then hexadecimal digits. False when it holds no number.
    static bool parse_id(const QString& text, uint32_t* id);

    DialogTunnelingFilter* list;
    Ui_DialogTunnelingFilterAddNewUI* ui;
};
