#pragma once
#include <QDialog>
#include <QString>

class Ui_DialogIpConfigUI;

// Entry of one IPv4 address in dotted-decimal form, in a masked line edit whose validator refuses any octet
// above 255 while typing. Save hands a changed address back through ipChanged, written without leading zeros;
// an address with an empty octet is not complete: Save then emits nothing and the dialog stays open. The
// dialog edits nothing itself and deletes itself when closed in any way. GUI thread only.
class DialogIpCfg : public QDialog {
    Q_OBJECT
public:
    DialogIpCfg(QWidget* parent, const QString& address, const QString& title);
    ~DialogIpCfg() override;

    Ui_DialogIpConfigUI* get_ui() const { return ui; }
    // The address as the entry reads ("192.168. 1.010" style text with blanks left out): the dotted-decimal
    // form without leading zeros, or an empty text when an octet is missing or out of range.
    static QString normalized_address(const QString& entry);

signals:
    void ipChanged(QString address);

public slots:
    void on_pushButtonSaveIP_clicked();
    void on_pushButtonCancellP_clicked();
    void on_DialogIpConfigUI_rejected();

private:
    QString addressAtOpening;
    Ui_DialogIpConfigUI* ui;
};
