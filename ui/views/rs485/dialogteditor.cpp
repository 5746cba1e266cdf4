/*
 * Runs the TED editing window around one state variable that decides which buttons act and when
 * the user is asked about lost changes. Choosing a channel empties the editor,
 * slotReceiveTextFromDev fills it, and each edit is compared with the received text to tell
 * Changed from Unchanged. Writing and saving pass the syntax check first, then leave by signal.
 * Many widget calls here fire slots that set the state themselves, so the explicit state
 * assignments have to come last.
 */
#include "dialogteditor.h"

#include "filedialogs.h"
#include "prompter.h"
#include "ted_text.h"
#include "ui_dialogteditor.h"

#include <QDebug>
#include <QSignalBlocker>

namespace {

const QString TedFilter = QStringLiteral("TED Files (*.ted)");

} // namespace

void tedOkBox(const QString& text, const QString& informative)
{
    PromptRequest r;
    r.kind = PromptRequest::Information;
    r.text = text;
    r.informativeText = informative;
    r.buttons = QMessageBox::Ok;
    r.defaultButton = QMessageBox::Ok;
    prompter().prompt(r);
}

dialogTEDitor::dialogTEDitor(QWidget* parent, const QStringList* channelNames, bool modal)
    : QDialog(parent), ui(new Ui::dialogTEDitor)
{
    ui->setupUi(this);
    ui->customTextEditor->setHighlightEnabled(true);
    if (channelNames)
        ui->comboBox->addItems(*channelNames);
    setModal(modal);
    // Adding names to an empty box announces index 0, and setupUi has already connected
    // on_comboBox_currentIndexChanged by its name, so that slot may have set Chosen. Channel and
    // state are therefore set after the names.
    currentChannel = 0;
    state = Closed;
    connect(ui->customTextEditor, &QPlainTextEdit::textChanged, this, &dialogTEDitor::slotEditorTextChanged);
}

dialogTEDitor::~dialogTEDitor()
{
    delete ui;
}

QStringList dialogTEDitor::checkTedSyntax(const QString& text)
{
    return ted::checkSyntax(text);
}

void dialogTEDitor::addChannelNames(const QStringList& names)
{
    ui->comboBox->addItems(names);
    state = Chosen;
}

void dialogTEDitor::clearChannelNames()
{
    ui->comboBox->clear();
}

bool dialogTEDitor::confirmLosingChanges()
{
    PromptRequest r;
    r.kind = PromptRequest::Question;
    r.text = QStringLiteral("TED Editing of Channel %1 is active, you will loose your changes!").arg(currentChannel);
    r.informativeText = QStringLiteral("If you want to continue, click Ok.");
    r.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    r.defaultButton = QMessageBox::Ok;
    return prompter().prompt(r) == QMessageBox::Ok;
}

void dialogTEDitor::slotEditorTextChanged()
{
    // Comparing with the received text, not just noting an edit, means that undoing every change
    // by hand leads back to Unchanged.
    state = ui->customTextEditor->toPlainText() == receivedText ? Unchanged : Changed;
}

void dialogTEDitor::slotReceiveTextFromDev(int channel, const QString& header, const QString& text)
{
    // An answer for a channel other than the chosen one is dropped, so its text can't appear under
    // the wrong channel.
    if (channel != currentChannel) {
        qWarning() << "slotReceiveTextFromDev - Wrong Index Arrived.."
                   << "Received:" << channel << "Internal:" << currentChannel;
        return;
    }
    ui->readOnlyText->setPlainText(header);
    // Characters 10 to 25 of the header are shown as the UUID.
    ui->labelUUID->setText(header.mid(10, 16));
    // This fires slotEditorTextChanged while receivedText still holds the previous text, which may
    // set Changed; the two assignments below put that right and must follow it.
    ui->customTextEditor->setPlainText(text);
    receivedText = text;
    state = Unchanged;
}

void dialogTEDitor::on_comboBox_currentIndexChanged(int index)
{
    // Setting the index back below enters this slot again while the state is still Changed;
    // without the flag the user would be asked a second time.
    if (restoringChoice)
        return;
    if (state == Changed && !confirmLosingChanges()) {
        restoringChoice = true;
        ui->comboBox->setCurrentIndex(currentChannel);
        restoringChoice = false;
        return;
    }
    currentChannel = index;
    // Clearing fires slotEditorTextChanged, which compares the empty editor with the old
    // receivedText and may set Changed, so Chosen is set only after both fields are empty.
    ui->customTextEditor->clear();
    ui->readOnlyText->clear();
    state = Chosen;
}

void dialogTEDitor::on_pushButtonRead_clicked()
{
    if (state == Chosen || state == Unchanged) {
        emit sigTedReadClicked(currentChannel);
        return;
    }
    tedOkBox(QStringLiteral("Please select a Channel first."), QString());
}

void dialogTEDitor::showFindings(const QString& text, const QStringList& findings)
{
    QString informative;
    for (const QString& f : findings)
        informative += f + QLatin1Char('\n');
    tedOkBox(text, informative);
}

void dialogTEDitor::on_pushButtonWrite_clicked()
{
    if (state != Changed) {
        tedOkBox(QStringLiteral("There are no changes to transfer."), QString());
        return;
    }
    const QString text = ui->customTextEditor->toPlainText();
    // A text with findings is not sent; the state stays Changed, so the user can correct it and
    // try again.
    const QStringList findings = checkTedSyntax(text);
    if (!findings.isEmpty()) {
        showFindings(QStringLiteral("The edited TED contains errors, please correct them before writing them to a "
                                    "device.\n"),
                     findings);
        return;
    }
    emit sigTedWriteClicked(ui->comboBox->currentIndex(), text);
    state = Unchanged;
}

void dialogTEDitor::on_pushButtonLoad_clicked()
{
    // The question comes before the file dialog, since loading is meant to replace the edited
    // text. Cancelling the file dialog gives an empty path and changes nothing.
    if (state == Changed && !confirmLosingChanges())
        return;
    const QString path =
        getOpenFileNameWithKey(QStringLiteral("TedLoadPath"), QStringLiteral("Load TED"), TedFilter, this);
    if (!path.isEmpty())
        emit sigTedLoadClicked(path, currentChannel);
}

void dialogTEDitor::on_pushButtonSave_clicked()
{
    const QString text = ui->customTextEditor->toPlainText();
    const QStringList findings = checkTedSyntax(text);
    if (!findings.isEmpty()) {
        showFindings(QStringLiteral("The edited TED contains errors, please correct them before saving it. The check "
                                    "includes only syntax verification, the content of the TED is not considered!\n"),
                     findings);
        return;
    }
    // Saving leaves the state alone: a text that went to a file but not to the device still counts
    // as changed.
    const QString path = getSaveFileNameWithKey(QStringLiteral("TedSavePath"), QStringLiteral("Save TED"), TedFilter,
                                                this, QStringLiteral("TedLoadPath"));
    if (!path.isEmpty())
        emit sigTedSaveClicked(path, text);
}

void dialogTEDitor::on_pushButtonCancel_clicked()
{
    // If the user declines here, the window stays open with its text and state untouched.
    if (state == Changed && !confirmLosingChanges())
        return;
    // Closes without running reject() again: whichever way the close began, it asks once and tells once.
    QDialog::done(QDialog::Rejected);
    emit sigTeditorClosed();
    // Set after the signal, so a directly connected slot that asks editState() still gets the
    // state from before the close.
    state = Closed;
}

void dialogTEDitor::reject()
{
    on_pushButtonCancel_clicked();
}
