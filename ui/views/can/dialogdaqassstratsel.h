#pragma once
#include <QDialog>

class StreamingClass_A2L_CFG;
class Ui_DialogDaqAssStratSelUI;

// Asks, after an A2L import into DAQ lists that hold nothing yet, how the measurements the user will choose
// are packed into ODTs (never split, split to fill ODTs, single bytes) and whether expanded packet
// identifiers are used. Every click is written into the loaded module's configuration at once; "Next" and
// "Cancel" (Escape and the close button too) only report the end. The opener shows the dialog modeless and
// deletes it when either signal arrives; the dialog neither closes nor deletes itself.
// GUI thread only.
class DialogDaqAssStratSel : public QDialog {
    Q_OBJECT
public:
    // `cfg`: the configuration of the loaded module, edited in place; not owned, outlives the dialog.
    DialogDaqAssStratSel(StreamingClass_A2L_CFG* cfg, QWidget* parent);
    ~DialogDaqAssStratSel() override;

signals:
    void selectionCanceled();
    void selectionFinished();

private slots:
    void on_chkBoxOptMsgCnt_clicked();
    void on_chkBoxEnforceByteSize_clicked();
    void on_chkBoxNoSplit_clicked();
    void on_pushButtonNext_clicked();
    void on_pushButtonCancel_clicked();
    void on_DialogDaqAssStratSelUI_rejected();
    void on_chkBoxExpPids_clicked();

private:
    void choose(quint8 strategy);
    // Ticks exactly the box of the stored strategy (none for an unknown one) and the expanded-PID box.
    void update_check_boxes();

    Ui_DialogDaqAssStratSelUI* ui;
    StreamingClass_A2L_CFG* cfg;
};
