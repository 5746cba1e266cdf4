#pragma once
// The details of one N5TAP channel as the logger reported them when the dialog was opened: bus
// termination, versions, module and 1-Wire UUIDs, and the channel's TED one field per line. Display only.
#include <QDialog>

namespace Ui {
class DialogN5Tap_Channel_Details;
}

class DialogN5Tap_Channel_Details : public QDialog {
    Q_OBJECT
public:
    DialogN5Tap_Channel_Details(QWidget* parent, int channel, const QString& ted, const QString& moduleUuid,
                                const QString& oneWireUuid, uchar oneWireStatus, uchar busTermination,
                                const QString& bootloaderVersion, const QString& firmwareVersion,
                                const QString& hardwareVersion);
    ~DialogN5Tap_Channel_Details() override;

    // The TED text one field per line, as the TEDs tab shows it.
    static QStringList tedLines(const QString& ted);

private slots:
    void on_pushButton_ok_clicked();

private:
    Ui::DialogN5Tap_Channel_Details* ui;
};
