// Event folders and export formats of the logging control page, kept in the shared settings file.
#include "logger_main_view.h"

#include "event_folders.h"
#include "logging_test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using logtest::Env;

namespace {

// Settings section that holds the folder slots, the last event folder and the export bits used in
// these tests.
const QString kSection = QStringLiteral("download");

// Settings key of slot n. Slots count from 0, and the page uses 0 to 19.
QString slot(int n)
{
    return QStringLiteral("event_folder_%1").arg(n);
}

// Drives the logging control page. The page reads its folders from env.settings, so a test sets
// the slots before it creates or shows the page.
class FolderPage {
public:
    explicit FolderPage(Env& env)
        : env(env),
          page(nullptr, env.facade.get(), env.settings.get(), &env.controller, QStringLiteral("Logger_Main_View"))
    {
        page.registerAtController();
        page.show();
    }
    template <typename T>
    T* w(const char* name)
    {
        T* widget = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* box() { return w<QComboBox>("comboBox_event_folder_path"); }
    // The texts in the order of the box, which can differ from the slot order right after a folder
    // was added.
    QStringList listed()
    {
        QStringList out;
        for (int i = 0; i < box()->count(); ++i)
            out << box()->itemText(i);
        return out;
    }
    // The user picks `folder` in the folder chooser and adds it.
    void add(const QString& folder)
    {
        // The answer must be ready before the click, because the chooser asks for it during the
        // click. An empty text stands for a cancelled chooser.
        env.files.answers = QStringList{folder};
        w<QPushButton>("pushButton_add_selected_frolder_from_list")->click();
    }
    // Removes the current entry of the box, so a test selects it first. The answer is set
    // beforehand and is left unused when the page asks nothing.
    void remove(bool yes)
    {
        env.prompts.answers = {yes ? QMessageBox::Yes : QMessageBox::No};
        w<QPushButton>("pushButton_remove_selected_frolder_from_list")->click();
    }
    // Reads the settings file again instead of the object in memory, so it proves that the page
    // saved. A free slot gives an empty text.
    QString stored(int n) const { return env.reread().Get(kSection, slot(n), QString()); }

    Env& env;
    Logger_Main_View page;
};

} // namespace

// Slots 0 and 2 are taken, so the new folder belongs in the gap at 1 and not behind the last one.
TEST(LoggerMainViewFolders, AddingTakesTheLowestFreeSlotAndSaves)
{
    Env env(0);
    env.settings->Set(kSection, slot(0), QStringLiteral("/data/a"));
    env.settings->Set(kSection, slot(2), QStringLiteral("/data/c"));
    FolderPage p(env);
    p.page.show();
    EXPECT_EQ(p.listed(), (QStringList{QStringLiteral("/data/a"), QStringLiteral("/data/c")}));

    p.add(QStringLiteral("/data/b"));
    ASSERT_EQ(env.files.calls.size(), 1);
    EXPECT_EQ(env.files.calls[0].kind, QStringLiteral("dir"));
    EXPECT_EQ(env.files.calls[0].caption, QStringLiteral("Choose Event-Folder"));
    EXPECT_EQ(p.stored(1), QStringLiteral("/data/b"));
    // In place, before the current item, until the next visit lists the slots in order.
    EXPECT_EQ(p.listed(),
              (QStringList{QStringLiteral("/data/b"), QStringLiteral("/data/a"), QStringLiteral("/data/c")}));
    EXPECT_EQ(p.box()->currentText(), QStringLiteral("/data/b"));
    // Showing the page lists the slots anew, even when it is already visible.
    p.page.show();
    EXPECT_EQ(p.listed(),
              (QStringList{QStringLiteral("/data/a"), QStringLiteral("/data/b"), QStringLiteral("/data/c")}));

    // A cancelled chooser stores nothing; the same folder twice takes two slots.
    p.add(QString());
    EXPECT_TRUE(p.stored(3).isEmpty());
    p.add(QStringLiteral("/data/a"));
    EXPECT_EQ(p.stored(3), QStringLiteral("/data/a"));
    p.page.show();
    EXPECT_EQ(p.listed().count(QStringLiteral("/data/a")), 2);
    // Entry 0 is slot 0 after the new listing. Removing it must leave the equal folder in slot 3
    // alone.
    p.box()->setCurrentIndex(0);
    p.remove(true);
    EXPECT_TRUE(p.stored(0).isEmpty());
    EXPECT_EQ(p.stored(3), QStringLiteral("/data/a"));
    EXPECT_EQ(p.listed().count(QStringLiteral("/data/a")), 1);
}

TEST(LoggerMainViewFolders, TwentySlotsAtMost)
{
    Env env(0);
    for (int n = 0; n < 20; ++n)
        env.settings->Set(kSection, slot(n), QStringLiteral("/f/%1").arg(n));
    // Written to the file here because stored() reads the file: after the refused removal below
    // nothing else has saved slot 7.
    env.settings->Save(env.settingsPath);
    FolderPage p(env);
    p.page.show();
    EXPECT_EQ(p.listed().size(), 20);
    // -1 means that no slot is free.
    EXPECT_EQ(p.page.get_free_event_folder_nr(), -1);

    p.add(QStringLiteral("/f/new"));
    ASSERT_EQ(env.prompts.seen.size(), 1);
    EXPECT_EQ(env.prompts.seen[0].title, QStringLiteral("Limit reached"));
    EXPECT_EQ(env.prompts.seen[0].text, QStringLiteral("Maximum number of Event-Folders reached."));
    EXPECT_EQ(p.listed().size(), 20);

    // With no gaps in the list, entry 7 is slot 7.
    p.box()->setCurrentIndex(7);
    p.remove(false); // No keeps it
    EXPECT_EQ(p.stored(7), QStringLiteral("/f/7"));
    p.remove(true);
    // last(), because the prompts add up: the limit message and the question answered with No are
    // still in the list.
    EXPECT_EQ(env.prompts.seen.last().title, QStringLiteral("Remove-Folder"));
    EXPECT_EQ(env.prompts.seen.last().text, QStringLiteral("Remove folder from list? : \r\n Folder:/f/7"));
    EXPECT_TRUE(p.stored(7).isEmpty());
    p.add(QStringLiteral("/f/new"));
    // The freed slot is now the lowest free one, so the folder refused before goes exactly there.
    EXPECT_EQ(p.stored(7), QStringLiteral("/f/new"));
}

TEST(LoggerMainViewFolders, LastEventFolderIsPreselectedAndGoesWithItsFolder)
{
    Env env(0);
    env.settings->Set(kSection, slot(0), QStringLiteral("/data/A"));
    env.settings->Set(kSection, slot(1), QStringLiteral("/data/Event"));
    // Differs from slot 1 in letter case alone, and still selects it.
    env.settings->Set(kSection, QStringLiteral("last_event_folder"), QStringLiteral("/DATA/event"));
    FolderPage p(env);
    p.page.show();
    EXPECT_EQ(p.box()->currentText(), QStringLiteral("/data/Event")); // letter case aside

    // Stored exactly as the removed folder: it goes too, and the next visit selects the first folder.
    env.settings->Set(kSection, QStringLiteral("last_event_folder"), QStringLiteral("/data/Event"));
    p.remove(true);
    // The default "gone" comes back when the key does not exist, so this tells a removed key from
    // one that is merely empty.
    EXPECT_EQ(env.reread().Get(kSection, QStringLiteral("last_event_folder"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    p.page.show();
    EXPECT_EQ(p.listed(), QStringList{QStringLiteral("/data/A")});
    EXPECT_EQ(p.box()->currentIndex(), 0);

    // A listed text that no slot holds: the remove button does nothing.
    p.box()->addItem(QStringLiteral("/elsewhere"));
    p.box()->setCurrentIndex(1);
    // Counting the prompts before and after shows that the click stopped before it asked anything.
    const int questions = env.prompts.seen.size();
    p.remove(true);
    EXPECT_EQ(env.prompts.seen.size(), questions);
}

TEST(LoggerMainViewFolders, FoldersOfAnyCharactersRoundTrip)
{
    Env env(0);
    // A space, characters outside ASCII and one beyond 16 bits, which takes two units in a
    // QString. The path has to survive the settings file, the box and the opener unchanged.
    const QString folder = vkdtest::outputPath(QStringLiteral("Fahrt \u00e4\u20ac\u65e5\u672c \U0001F697"));
    // The folder must exist, because the show button reports a missing one instead of opening it.
    QDir().mkpath(folder);
    FolderPage p(env);
    QString opened;
    // Takes the place of the real opener, so no file manager starts. The lambda refers to a local
    // of this test.
    setFolderOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    p.add(folder);
    EXPECT_EQ(p.stored(0), folder);
    env.settings->Set(kSection, QStringLiteral("last_event_folder"), folder);
    env.settings->Set(kSection, slot(1), QStringLiteral("/other"));
    p.page.show();
    EXPECT_EQ(p.listed(), (QStringList{folder, QStringLiteral("/other")}));
    EXPECT_EQ(p.box()->currentText(), folder);
    p.w<QPushButton>("pushButton_show_folder")->click();
    EXPECT_EQ(opened, folder);
    p.remove(true);
    EXPECT_TRUE(p.stored(0).isEmpty());
    EXPECT_EQ(env.reread().Get(kSection, QStringLiteral("last_event_folder"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    // The opener outlives the test, so it is cleared before the local it writes to goes away.
    setFolderOpener({});
}

TEST(LoggerMainViewFolders, ShowTellsOfAMissingFolderOnly)
{
    Env env(0);
    FolderPage p(env);
    p.w<QPushButton>("pushButton_show_folder")->click(); // empty list: nothing at all
    EXPECT_TRUE(env.prompts.seen.isEmpty());
    // Put straight into the box, past the settings: the button works on the current text and does
    // not need a slot for it.
    p.box()->addItem(QStringLiteral("/no/such/folder"));
    p.w<QPushButton>("pushButton_show_folder")->click();
    ASSERT_EQ(env.prompts.seen.size(), 1);
    EXPECT_EQ(env.prompts.seen[0].title, QStringLiteral("Information"));
    EXPECT_EQ(env.prompts.seen[0].text, QStringLiteral("Folder '/no/such/folder' not existing."));
}

// The formats share one number: MDF4 is 1, BLF 2, ASC 4 and zipped ASC 8. The stored 4 becomes 4 |
// 1 = 5 with MDF4 and 1 without ASC. It then becomes 1 | 8 | 2 = 11 with the two others, and 9
// when BLF goes off again.
TEST(LoggerMainViewFolders, ExportBoxesKeepTheirBitsInTheSettingsFile)
{
    Env env(0);
    // Set in memory only. The file does not exist yet, which is what makes the check below for an
    // early save possible.
    env.settings->Set(kSection, QStringLiteral("auto_export"), QStringLiteral("4"));
    {
        FolderPage p(env);
        EXPECT_TRUE(p.w<QCheckBox>("checkBox_generate_asc")->isChecked());
        EXPECT_FALSE(p.w<QCheckBox>("checkBox_generate_mdf4")->isChecked());
        EXPECT_FALSE(QFile::exists(env.settingsPath)); // setting the boxes saved nothing
        QTest::mouseClick(p.w<QCheckBox>("checkBox_generate_mdf4"), Qt::LeftButton);
        EXPECT_EQ(env.reread().Get(kSection, QStringLiteral("auto_export"), QString()), QStringLiteral("5"));
        QTest::mouseClick(p.w<QCheckBox>("checkBox_generate_asc"), Qt::LeftButton);
        EXPECT_EQ(env.reread().Get(kSection, QStringLiteral("auto_export"), QString()), QStringLiteral("1"));
        p.w<QCheckBox>("checkBox_generate_asc_zip")->click();
        p.w<QCheckBox>("checkBox_generate_blf")->click();
        EXPECT_EQ(env.reread().GetInteger(kSection, QStringLiteral("auto_export"), 0), 1 | 2 | 8);
        p.w<QCheckBox>("checkBox_generate_blf")->click();
        EXPECT_EQ(env.reread().GetInteger(kSection, QStringLiteral("auto_export"), 0), 1 | 8);
    }
    // The BLF box reacts to every change of its state, so a page made with its bit set saves once, unchanged.
    env.settings->Set(kSection, QStringLiteral("auto_export"), QStringLiteral("2"));
    // Without the old file, the value read at the end can only come from the save that the new
    // page makes by itself.
    QFile::remove(env.settingsPath);
    FolderPage p(env);
    EXPECT_TRUE(p.w<QCheckBox>("checkBox_generate_blf")->isChecked());
    EXPECT_EQ(env.reread().Get(kSection, QStringLiteral("auto_export"), QString()), QStringLiteral("2"));
}
