#pragma once
#include <QDialog>
#include <QString>

#include <memory>

class Logger_CAN_View;
class Logger_Ethernet_View;
class QRadioButton;
class Ui_DialogCAN_ExpOpts;

// The MDF4 export naming of one CAN channel or of the Ethernet port: how the conversion names the interface's
// channel groups (module meta data, meta data and custom name, custom name alone) and whether data channels carry
// the group name in front of their own. Shows the stored choice with a preview made by the converter's own naming
// function; Ok stores a changed choice in the interface's record, sends the record and retitles the page.
//
// Opened window-modal by the page and deleted when it closes, however it closes. GUI thread only.
class DialogCanExpOptsCfg : public QDialog {
    Q_OBJECT
public:
    // The record whose naming the dialog edits, reached only through this, so the dialog itself needs neither
    // page: each page family supplies its own.
    class Target {
    public:
        virtual ~Target() = default;
        virtual int number() const = 0;
        virtual quint8 export_options() const = 0;
        virtual QString custom_name() const = 0;
        virtual void set_export_options(quint8 options) = 0;
        virtual void set_custom_name(const QString& name) = 0;
        // Sends the record to the logger, then rewrites the page's title.
        virtual void send() = 0;
    };

    // Defined with the page of each family; the page becomes the parent.
    explicit DialogCanExpOptsCfg(Logger_CAN_View* page);
    explicit DialogCanExpOptsCfg(Logger_Ethernet_View* page);
    ~DialogCanExpOptsCfg() override;

    // The options byte of the widgets: bit 0 merged names, bit 1 custom name only, bit 2 the box ticked.
    quint8 collect_export_options() const;
    void uncheck_naming_buttons();
    void update_preview();

public slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_radioButton_mmd_only_clicked();
    void on_radioButton_mmd_n_custom_clicked();
    void on_radioButton_custom_only_clicked();
    void on_DialogCAN_ExpOpts_rejected();
    void on_checkBox_merge_sig_name_with_ch_name_stateChanged(int state);
    void on_lineEditChGroupCustomName_textChanged(const QString& text);

private:
    enum Kind { KindEthernet = 0, KindCan = 1 };

    // Builds the form; the public constructors then remember their page and call init().
    DialogCanExpOptsCfg(QWidget* page, Kind kind, std::unique_ptr<Target> target);
    // Title, the stored choice, the texts of the kind, the custom name and the preview.
    void init();
    void choose(QRadioButton* button);

    Logger_CAN_View* can_page = nullptr;
    Logger_Ethernet_View* eth_page = nullptr;
    Ui_DialogCAN_ExpOpts* ui;
    int kind;
    std::unique_ptr<Target> target;
};
