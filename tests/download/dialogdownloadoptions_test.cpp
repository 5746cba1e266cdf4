/*
 * Drives the download options dialog through its buttons and checks what it stores in a settings
 * file and which paths it returns. A test fills the "download" section first, then builds the
 * dialog on it, clicks by object name and reads back either the settings or the getters. Event
 * folders are kept in numbered slots, event_folder_0 upwards, and several tests turn on how the
 * slots relate to the rows of the combo box. Message boxes and folder choosers are replaced by
 * fakes whose answers must be queued before the click that needs them.
 */
#include "dialogdownloadoptions.h"
#include "fakes.h"
#include "inisettingsfile.h"
#include "test_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QString kSection = QStringLiteral("download");

// A settings file that starts with just the given entries. The old file is removed inside the
// initializer of file, before IniSettingsFile gets the path, so no earlier value can be picked up.
// path has to stay declared before file, as members are initialized in that order.
struct Settings {
    explicit Settings(const QMap<QString, QString>& entries = {})
        : path(vkdtest::outputPath(QStringLiteral("usr_settings.ini"))), file((QFile::remove(path), path))
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            file.Set(kSection, it.key(), it.value());
    }
    QString get(const QString& name) const { return file.Get(kSection, name, QStringLiteral("<none>")); }
    QString path;
    IniSettingsFile file;
};

QStringList listed(DialogDownloadOptions& d)
{
    auto* box = d.findChild<QComboBox*>(QStringLiteral("comboBox_event_folder_path"));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QComboBox* folderBox(DialogDownloadOptions& d)
{
    return d.findChild<QComboBox*>(QStringLiteral("comboBox_event_folder_path"));
}

// Looks for QAbstractButton so that push buttons and check boxes both work. click() does nothing
// on a disabled button.
void click(DialogDownloadOptions& d, const char* button)
{
    d.findChild<QAbstractButton*>(QLatin1String(button))->click();
}

// Slot 2 is left free on purpose. The list closes the gap, so slot 3 appears as row 2, and adding
// a folder must fill the gap rather than take slot 4. The stored 6 lacks the bit worth 1, so the
// MDF4 box starts unticked.
TEST(DialogDownloadOptions, ListFromTheSlotsPreselectionAndAdd)
{
    FakePrompter boxes;
    FakeFileDialogs dialogs;
    Settings s({{"event_folder_0", "C:/Ev0"},
                {"event_folder_1", "C:/Ev1"},
                {"event_folder_3", "C:/Events/Run1"},
                {"last_event_folder", "c:/events/run1"},
                {"auto_export", "6"}});
    DialogDownloadOptions d(nullptr, QStringLiteral("LOG0001.RLD"), &s.file);
    EXPECT_EQ(listed(d), (QStringList{"C:/Ev0", "C:/Ev1", "C:/Events/Run1"}));
    EXPECT_EQ(folderBox(d)->currentIndex(), 2) << "preselected ignoring letter case";
    EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("checkBox_generate_mdf4"))->isChecked());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("label_logfile_name"))->text(), QStringLiteral("LOG0001.RLD"));

    const QString added = vkdtest::outputPath(QStringLiteral("added"));
    dialogs.answers << added;
    // The selected row decides where the new folder appears: it goes in at row 1, before C:/Ev1,
    // although it is stored in slot 2. Row order and slot order therefore differ from here on.
    folderBox(d)->setCurrentIndex(1);
    click(d, "pushButton_add_event_folder");
    EXPECT_EQ(s.get(QStringLiteral("event_folder_2")), added) << "the lowest free slot";
    EXPECT_EQ(listed(d), (QStringList{"C:/Ev0", added, "C:/Ev1", "C:/Events/Run1"}));
    EXPECT_EQ(folderBox(d)->currentText(), added);
    EXPECT_TRUE(QFile(s.path).exists());

    // The MDF4 tick keeps the other format bits.
    click(d, "checkBox_generate_mdf4");
    EXPECT_EQ(s.get(QStringLiteral("auto_export")), QStringLiteral("7"));
    click(d, "checkBox_generate_mdf4");
    EXPECT_EQ(s.get(QStringLiteral("auto_export")), QStringLiteral("6"));
    EXPECT_TRUE(boxes.seen.isEmpty());
}

// Twenty filled slots are the limit. Slots 0 and 1 hold the same text, which shows how a removal
// picks its slot when the text alone is ambiguous.
TEST(DialogDownloadOptions, LimitRemoveAndEmptyList)
{
    FakePrompter boxes;
    FakeFileDialogs dialogs;
    QMap<QString, QString> full;
    for (int i = 0; i < 20; ++i)
        full.insert(QStringLiteral("event_folder_%1").arg(i),
                    i < 2 ? QStringLiteral("/same") : QStringLiteral("/f%1").arg(i));
    Settings s(full);
    DialogDownloadOptions d(nullptr, QStringLiteral("x.rld"), &s.file);
    dialogs.answers << vkdtest::outputDir();
    click(d, "pushButton_add_event_folder");
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Limit reached"));
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Maximum number of Event-Folders reached."));

    // Removing asks first, so the answer must be waiting before the click. The limit message
    // before it needed none.
    boxes.answers << QMessageBox::Yes;
    folderBox(d)->setCurrentIndex(1); // the second "/same"
    click(d, "pushButton_remove_event_folder");
    ASSERT_EQ(boxes.seen.size(), 2);
    EXPECT_EQ(boxes.seen[1].title, QStringLiteral("Remove-Folder"));
    EXPECT_EQ(boxes.seen[1].text, QStringLiteral("Remove folder from list? : \r\n Folder:/same"));
    // Row 1 was selected, yet slot 0 is cleared: the lowest slot with the selected text goes. One
    // "/same" remains, so the list drops from 20 to 19 entries.
    EXPECT_EQ(s.get(QStringLiteral("event_folder_0")), QStringLiteral("<none>")) << "only the lower slot goes";
    EXPECT_EQ(s.get(QStringLiteral("event_folder_1")), QStringLiteral("/same"));
    EXPECT_EQ(listed(d).size(), 19);

    // This removes the settings file that s also uses, since both have one path. The checks on s
    // must therefore stay above this line.
    Settings empty;
    DialogDownloadOptions none(nullptr, QStringLiteral("x.rld"), &empty.file);
    EXPECT_TRUE(listed(none).isEmpty());
    EXPECT_FALSE(none.findChild<QPushButton*>(QStringLiteral("pushButton_start_download"))->isEnabled());
    click(none, "pushButton_open_event_folder");
    EXPECT_EQ(boxes.seen.size(), 2) << "show with an empty list does nothing";
}

// The MDF4 name replaces what follows the last dot: a.b.rld gives a.b.mf4. A name without a dot,
// or with just a leading one, gets the ending appended. The raw log goes into raw_log_data, the
// MDF4 file directly into the event folder.
TEST(DialogDownloadOptions, DownloadFormsThePaths)
{
    struct Case {
        const char* logName;
        bool mdf4;
        const char* mdf4Name; // empty when not ticked
    };
    const Case cases[] = {{"LOG0001.RLD", true, "LOG0001.mf4"},
                          {"a.b.rld", true, "a.b.mf4"},
                          {"nodot", true, "nodot.mf4"},
                          {".hidden", true, ".hidden.mf4"},
                          {"LOG0001.RLD", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logName);
        FakePrompter boxes;
        const QString folder = vkdtest::outputPath(QStringLiteral("Ev"));
        // The folder is absent when the dialog opens, so finding raw_log_data afterwards proves
        // that starting the download created it.
        QDir(folder).removeRecursively();
        Settings s({{"event_folder_0", folder}, {"auto_export", c.mdf4 ? "1" : "0"}});
        DialogDownloadOptions d(nullptr, QLatin1String(c.logName), &s.file);
        click(d, "pushButton_start_download");
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.getEventFolder(), folder);
        EXPECT_EQ(d.getRawLogFilePath(), folder + QStringLiteral("/raw_log_data/") + QLatin1String(c.logName));
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/raw_log_data")).isDir());
        EXPECT_EQ(d.getMdf4FilePath(), *c.mdf4Name ? folder + QLatin1Char('/') + QLatin1String(c.mdf4Name) : QString());
        EXPECT_EQ(s.get(QStringLiteral("last_event_folder")), folder);
    }
    Settings s({{"event_folder_0", "/somewhere"}});
    DialogDownloadOptions d(nullptr, QStringLiteral("x.rld"), &s.file);
    // A folder was available in the list, but after a cancel all three getters must be empty, so
    // that a caller can't go on with half a choice.
    click(d, "pushButton_cancel_download");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(d.getEventFolder().isEmpty() && d.getRawLogFilePath().isEmpty() && d.getMdf4FilePath().isEmpty());
}

} // namespace
