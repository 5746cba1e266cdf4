// The TED editor dialog and its text widget, offscreen: editing states, refusals, the syntax check's boxes,
// the file requests, and closing by Cancel, Escape or the close button.
#include "dialogteditor.h"
#include "dialogtedprogress.h"
#include "fakes.h"
#include "teditor.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// 30 characters plus 225 dots make 255. The first ten are skipped for the id and the next sixteen,
// A to P, are what the UUID label has to show.
const QString Header = QStringLiteral("HEADER0123ABCDEFGHIJKLMNOPQRST") + QString(225, QLatin1Char('.'));
// Holds both checksum fields, STCHK in the "$" part and UTCHK in the "@" part. The syntax check
// reports either one when it is gone, so a text without them would not get through to a write or
// save.
const QString Text = QStringLiteral("$MANUF=VKD\n$STCHK=1\n$\n$\n@LOCAT=A\n@UTCHK=2\n@\n@");
// Compared with the message box word for word, so the spelling has to stay the same as in the
// dialog.
const QString Confirm = QStringLiteral("TED Editing of Channel %1 is active, you will loose your changes!");

// A shown editor with two modules to choose from and the first one selected, which puts it in the
// state Chosen before any text has arrived.
struct Editor {
    Editor()
    {
        d.addChannelNames({"MOD-A", "MOD-B"});
        d.show();
    }
    QPushButton* button(const char* name) { return d.findChild<QPushButton*>(QString::fromLatin1(name)); }
    TEDitor* text() { return d.findChild<TEDitor*>(QStringLiteral("customTextEditor")); }
    QComboBox* combo() { return d.findChild<QComboBox*>(QStringLiteral("comboBox")); }
    QStringList boxes()
    {
        // Hands out the collected texts and empties the list, so each call returns only the boxes
        // shown since the one before.
        QStringList out;
        for (const PromptRequest& r : prompts.seen)
            out << r.text;
        prompts.seen.clear();
        return out;
    }
    // The fakes are declared before the dialog, so they are in place when it is built and still
    // there while it is destroyed.
    FakePrompter prompts;
    FakeFileDialogs files;
    dialogTEDitor d;
};

TEST(TedEditor, StatesFollowTheText)
{
    Editor e;
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Chosen);
    // Module 0 is selected, so a text for module 1 must neither fill the editor nor change its
    // state.
    e.d.slotReceiveTextFromDev(1, Header, Text); // another module: ignored
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Chosen);
    e.d.slotReceiveTextFromDev(0, Header, Text);
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Unchanged);
    EXPECT_EQ(e.d.findChild<QLabel*>(QStringLiteral("labelUUID"))->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));

    e.text()->moveCursor(QTextCursor::End);
    QTest::keyClicks(e.text(), QStringLiteral("x"));
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Changed);
    // Taking the typed character back returns to Unchanged: the state follows from comparing the
    // text with the received one, not from the fact that something was typed.
    QTest::keyClick(e.text(), Qt::Key_Backspace);
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Unchanged);

    QSignalSpy writes(&e.d, &dialogTEDitor::sigTedWriteClicked);
    QSignalSpy reads(&e.d, &dialogTEDitor::sigTedReadClicked);
    e.button("pushButtonWrite")->click();
    // A write needs a change, whereas reading again is allowed as long as there is none.
    EXPECT_EQ(e.boxes(), QStringList{"There are no changes to transfer."});
    e.button("pushButtonRead")->click();
    EXPECT_EQ(reads.count(), 1);

    QTest::keyClicks(e.text(), QStringLiteral("@X=1"));
    // With unsaved changes the read is refused, so the count of read requests stays at one and the
    // typed text is not overwritten.
    e.button("pushButtonRead")->click();
    EXPECT_EQ(e.boxes(), QStringList{"Please select a Channel first."});
    EXPECT_EQ(reads.count(), 1);
    e.button("pushButtonWrite")->click();
    ASSERT_EQ(writes.count(), 1);
    EXPECT_EQ(writes[0][0].toInt(), 0);
    // The request carries the text as it stands in the editor, line breaks included, together with
    // the index of the module.
    EXPECT_EQ(writes[0][1].toString(), Text + QStringLiteral("@X=1"));
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Unchanged); // the received text is still the old one
    // The state after a write is not final: one more character and the text counts as changed
    // again.
    QTest::keyClicks(e.text(), QStringLiteral("2"));
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Changed);
}

TEST(TedEditor, SyntaxFindingsBlockWriteAndSave)
{
    Editor e;
    e.d.slotReceiveTextFromDev(0, Header, Text);
    // The second line has blanks around "=", and both checksum fields are missing, so one text
    // brings out three findings.
    e.text()->setPlainText(QStringLiteral("$MANUF=VKD\n$A = 1"));
    QSignalSpy writes(&e.d, &dialogTEDitor::sigTedWriteClicked);
    QSignalSpy saves(&e.d, &dialogTEDitor::sigTedSaveClicked);
    e.button("pushButtonWrite")->click();
    e.button("pushButtonSave")->click();
    ASSERT_EQ(e.prompts.seen.size(), 2);
    // Lines are counted from 1 and the line findings come before the missing checksum fields.
    // Write and save run the same check and differ in the opening sentence of the box.
    const QString findings =
        QStringLiteral("Line 2 is incorrect, please remove the spaces before / after the '=' sign.\n"
                       "Checkshum field STCHK was removed, please reconsider!\n"
                       "Checkshum field UTCHK was removed, please reconsider!\n");
    EXPECT_EQ(e.prompts.seen[0].text, QStringLiteral("The edited TED contains errors, please correct them before "
                                                     "writing them to a device.\n"));
    EXPECT_EQ(e.prompts.seen[0].informativeText, findings);
    EXPECT_TRUE(e.prompts.seen[1].text.startsWith(
        QStringLiteral("The edited TED contains errors, please correct them before saving it.")));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Changed);
    // The check comes before the file dialog, so a faulty text does not even lead to a question
    // for a file name.
    EXPECT_TRUE(e.files.calls.isEmpty());
}

TEST(TedEditor, FileRequests)
{
    Editor e;
    e.d.slotReceiveTextFromDev(0, Header, Text);
    QSignalSpy loads(&e.d, &dialogTEDitor::sigTedLoadClicked);
    QSignalSpy saves(&e.d, &dialogTEDitor::sigTedSaveClicked);
    // The answers are used up in the order of the clicks; the empty one stands for a cancelled
    // dialog. Three dialogs therefore open, but only one load and one save request follow.
    e.files.answers = QStringList{QStringLiteral("/tmp/in.ted"), QString(), QStringLiteral("/tmp/out.ted")};
    e.button("pushButtonLoad")->click();
    e.button("pushButtonLoad")->click(); // cancelled
    e.button("pushButtonSave")->click();
    ASSERT_EQ(e.files.calls.size(), 3);
    EXPECT_EQ(e.files.calls[0].caption, QStringLiteral("Load TED"));
    EXPECT_EQ(e.files.calls[0].filter, QStringLiteral("TED Files (*.ted)"));
    EXPECT_EQ(e.files.calls[2].kind, QStringLiteral("save"));
    EXPECT_EQ(e.files.calls[2].caption, QStringLiteral("Save TED"));
    ASSERT_EQ(loads.count(), 1);
    EXPECT_EQ(loads[0][0].toString(), QStringLiteral("/tmp/in.ted"));
    ASSERT_EQ(saves.count(), 1);
    // Saving works with an unchanged text, unlike writing to the module, which needs a change
    // first.
    EXPECT_EQ(saves[0][1].toString(), Text);
}

TEST(TedEditor, ModuleChangeWithUnsavedChangesAsksOnce)
{
    Editor e;
    e.d.slotReceiveTextFromDev(0, Header, Text);
    QTest::keyClicks(e.text(), QStringLiteral("x"));
    // Cancel puts the selection back to module 0. That is itself a change of the combo box, and
    // the single box in the list shows that it does not ask a second time.
    e.prompts.answers = {QMessageBox::Cancel};
    e.combo()->setCurrentIndex(1);
    EXPECT_EQ(e.boxes(), QStringList{Confirm.arg(0)});
    EXPECT_EQ(e.combo()->currentIndex(), 0);
    EXPECT_EQ(e.d.channel(), 0);
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Changed);
    // The cursor was not moved after the text arrived, so the typed character stands at the front.
    EXPECT_EQ(e.text()->toPlainText(), QStringLiteral("x") + Text);

    e.prompts.answers = {QMessageBox::Ok};
    e.combo()->setCurrentIndex(1);
    EXPECT_EQ(e.boxes().size(), 1);
    EXPECT_EQ(e.d.channel(), 1);
    EXPECT_EQ(e.d.editState(), dialogTEDitor::Chosen);
    EXPECT_TRUE(e.text()->toPlainText().isEmpty());
    // Only the text is dropped on a change of module. The label goes on showing the id of the last
    // text received.
    EXPECT_EQ(e.d.findChild<QLabel*>(QStringLiteral("labelUUID"))->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
}

// Goes through the three ways of closing with and without changes. Qt handles them along different
// paths, Escape through reject() and close() through the close event, so each could ask or report
// twice; the counts rule that out.
TEST(TedEditor, ClosingAsksOnceAndTellsOnce)
{
    enum Route { CancelButton, Escape, CloseButton };
    for (Route route : {CancelButton, Escape, CloseButton}) {
        for (bool changed : {false, true}) {
            for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
                // Without changes no question comes up and the answer plays no part, so one pass
                // is enough. That leaves three combinations for each way of closing, nine in all.
                if (!changed && answer == QMessageBox::Cancel)
                    continue;
                Editor e;
                e.d.slotReceiveTextFromDev(0, Header, Text);
                if (changed)
                    QTest::keyClicks(e.text(), QStringLiteral("x"));
                QSignalSpy closed(&e.d, &dialogTEDitor::sigTeditorClosed);
                e.prompts.answers = {answer};
                if (route == CancelButton)
                    e.button("pushButtonCancel")->click();
                else if (route == Escape)
                    QTest::keyClick(&e.d, Qt::Key_Escape);
                else
                    e.d.close();
                // Only changes together with Cancel keep the dialog open; it then stays visible in
                // the state Changed and sends no closed signal.
                const bool closes = !changed || answer == QMessageBox::Ok;
                const std::string name = std::to_string(route) + (changed ? " changed " : " unchanged ")
                                         + (answer == QMessageBox::Ok ? "Ok" : "Cancel");
                EXPECT_EQ(e.prompts.seen.size(), changed ? 1 : 0) << name;
                EXPECT_EQ(closed.count(), closes ? 1 : 0) << name;
                EXPECT_EQ(e.d.isVisible(), !closes) << name;
                EXPECT_EQ(e.d.editState(), closes ? int(dialogTEDitor::Closed) : int(dialogTEDitor::Changed)) << name;
            }
        }
    }
}

TEST(TedTextWidget, GutterFollowsTheLineCount)
{
    // Line highlighting starts switched off and is turned on further down, so both settings are
    // seen on one widget.
    TEDitor editor(nullptr, QColor(Qt::green).lighter(160), false);
    editor.resize(300, 200);
    editor.show();
    // The gutter is 3 pixels plus the width of one "9" for each digit of the highest line number.
    // Nine lines still need one digit; the tenth needs two.
    const int digit = editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
    EXPECT_EQ(editor.lineNumberAreaWidth(), 3 + digit); // empty: one line
    editor.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    EXPECT_EQ(editor.lineNumberAreaWidth(), 3 + digit);
    editor.appendPlainText(QStringLiteral("10"));
    EXPECT_EQ(editor.lineNumberAreaWidth(), 3 + 2 * digit);
    // The text area has to begin where the gutter ends, or the numbers would cover the text. The
    // widget that draws them must have the same width.
    EXPECT_EQ(editor.viewport()->geometry().left(), editor.contentsRect().left() + 3 + 2 * digit);
    EXPECT_EQ(editor.lineNumberArea()->width(), 3 + 2 * digit);

    // The tint: never with the flag off, at the next cursor move once it is on.
    editor.moveCursor(QTextCursor::Start);
    EXPECT_TRUE(editor.extraSelections().isEmpty());
    editor.setHighlightEnabled(true);
    EXPECT_TRUE(editor.extraSelections().isEmpty());
    editor.moveCursor(QTextCursor::End);
    ASSERT_EQ(editor.extraSelections().size(), 1);
    // lighter(160) raises the brightness of pure green from 255 to 408; Qt takes the excess of 153
    // off the saturation, leaving 102, which gives 153, 255, 153.
    EXPECT_EQ(editor.extraSelections()[0].format.background().color(), QColor(153, 255, 153));
}

TEST(TedProgress, ShowsItsText)
{
    dialogTEDprogress d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("TEDitor Progress"));
    EXPECT_EQ(d.statusText(), QStringLiteral("Status Text..."));
    d.setStatusText(QStringLiteral("RS485 - Enumeration in Progress.."));
    EXPECT_EQ(d.statusText(), QStringLiteral("RS485 - Enumeration in Progress.."));
    // The modal flag is a property of the dialog, so it can be checked without showing it.
    EXPECT_TRUE(d.isModal());
}

} // namespace
