#pragma once
// The TED editor: choose a module, read its TED, edit the editable part, write it back, or load it from and
// save it to a .ted file. It moves no data itself: every request goes by signal to the port's
// transparent-mode controller, which answers with slotReceiveTextFromDev.
#include <QDialog>
#include <QStringList>

namespace Ui {
class dialogTEDitor;
}

// The editor's and its controller's boxes: no parent, no title, an Ok button.
void tedOkBox(const QString& text, const QString& informative);

class dialogTEDitor : public QDialog {
    Q_OBJECT
public:
    // 0 closed or without modules, 1 a module chosen and nothing shown, 2 the text as received, 3 changed.
    enum EditState { Closed = 0, Chosen = 1, Unchanged = 2, Changed = 3 };

    dialogTEDitor(QWidget* parent = nullptr, const QStringList* channelNames = nullptr, bool modal = true);
    ~dialogTEDitor() override;

    void addChannelNames(const QStringList& names);
    void clearChannelNames();
    int editState() const { return state; }
    int channel() const { return currentChannel; }

    // The findings of the syntax check, in order; empty when the text may be written or saved.
    static QStringList checkTedSyntax(const QString& text);

public slots:
    void slotReceiveTextFromDev(int channel, const QString& header, const QString& text);
    // Escape and the window's close button end here, as the Cancel button does.
    void reject() override;

signals:
    void sigTedWriteClicked(int channel, QString text);
    void sigTedReadClicked(int channel);
    void sigTedLoadClicked(QString path, int channel);
    void sigTedSaveClicked(QString path, QString text);
    void sigTeditorClosed();

private slots:
    void on_pushButtonCancel_clicked();
    void on_pushButtonRead_clicked();
    void on_pushButtonWrite_clicked();
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButtonLoad_clicked();
    void on_pushButtonSave_clicked();
    void slotEditorTextChanged();

private:
    // The question before changes are lost; true to go on.
    bool confirmLosingChanges();
    void showFindings(const QString& text, const QStringList& findings);

    Ui::dialogTEDitor* ui;
    int state = Closed;
    int currentChannel = 0;
    QString receivedText;
    bool restoringChoice = false;
};
