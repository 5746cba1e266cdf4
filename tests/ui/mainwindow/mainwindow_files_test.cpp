/*
 * Drives the main window's new, open, save and save-as configuration commands through scripted
 * dialogs, then checks the file written, the title, the remembered name and the message boxes.
 * Paths put into w.files.answers and buttons put into w.prompts.answers are used up by the dialogs
 * the window raises, while w.files.calls and w.prompts.seen record what was asked. An answer must
 * therefore be queued before the call that needs it; with none queued, a file chooser counts as
 * cancelled and a question as answered No. Two tests also connect to a simulated logger to see
 * what opening a file sends there.
 */
#include "mainwindow_support.h"

#include "terminalstruct.h"

#include <QDir>
#include <QFileInfo>

using namespace mwtest;

namespace {

// Builds the complete title, so a change to any part of the window's title text fails these tests.
// An empty file name leaves a title that starts with " - ".
QString title(const QString& file, const char* state)
{
    return file + QStringLiteral(" - Talvo-VKD V2.19 ") + QString::fromLatin1(state);
}

} // namespace

TEST(ConfigurationFiles, SaveAsThenOpenRoundTripsAndTheTitleFollows)
{
    Window w;
    TerminalStruct* cfg = w.window->facade()->terminal_struct;
    // The umlauts here and in the path below take the round trip through characters outside ASCII.
    cfg->cfg_event_measurement.event_measurement_name = QStringLiteral("Fahrt ä 1");
    AimMsgMeta aim;
    cfg->cfg_can[3].set_aim_modules({aim});
    cfg->cfg_log_trigger.trigger_signal.name = QStringLiteral("VehSpeed");
    // Taken before the save, so the file on disk and the configuration loaded later are both
    // compared with the same reference.
    const QByteArray saved = TerminalStruct::file_bytes(*cfg);

    const QString path = vkdtest::outputPath(QStringLiteral("run ü.vkc"));
    // Save without a name goes to save-as.
    w.files.answers << path;
    EXPECT_TRUE(w.window->on_pushButton_save_configuration_clicked());
    // Stops the test here if no dialog was raised, because the next lines index the first call.
    ASSERT_EQ(w.files.calls.size(), 1);
    EXPECT_EQ(w.files.calls[0].kind, QStringLiteral("save"));
    EXPECT_EQ(w.files.calls[0].caption, QStringLiteral("Save configuration"));
    EXPECT_EQ(w.files.calls[0].filter, QStringLiteral("config (*.vkc)"));
    EXPECT_EQ(w.files.calls[0].dir, QDir::currentPath()); // nothing remembered yet
    EXPECT_EQ(w.window->windowTitle(), title(path, "Disconnected"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();

    // A new configuration resets the working one and clears the name.
    w.prompts.answers << QMessageBox::Yes;
    w.click("pushButton_new_empty_configuration");
    EXPECT_EQ(w.prompts.seen.last().title, QStringLiteral("Set new Configuration"));
    EXPECT_EQ(w.window->windowTitle(), title(QString(), "Disconnected"));
    // Read through the facade again, not through cfg, so the check holds whether the window resets
    // the object or replaces it.
    EXPECT_NE(w.window->facade()->terminal_struct->cfg_event_measurement.event_measurement_name,
              QStringLiteral("Fahrt ä 1"));
    // What a new configuration keeps: the AIM module lists and the log trigger's signals.
    EXPECT_EQ(w.window->facade()->terminal_struct->cfg_can[3].get_aim_modules()->size(), 1);
    EXPECT_EQ(w.window->facade()->terminal_struct->cfg_log_trigger.trigger_signal.name, QStringLiteral("VehSpeed"));

    // Opening it brings everything back.
    w.files.answers << path;
    w.click("pushButton_open_configuration");
    EXPECT_EQ(w.files.calls.last().caption, QStringLiteral("Load configuration"));
    // Comparing the serialised form covers everything file_bytes writes, not just the fields set
    // above.
    EXPECT_EQ(TerminalStruct::file_bytes(*w.window->facade()->terminal_struct), saved);
    EXPECT_EQ(w.window->windowTitle(), title(path, "Disconnected"));
    EXPECT_EQ(w.window->configurationFileName(), path);

    // Save with a name writes there without a dialog.
    const int dialogs = w.files.calls.size();
    EXPECT_TRUE(w.window->on_pushButton_save_configuration_clicked());
    EXPECT_EQ(w.files.calls.size(), dialogs);
}

TEST(ConfigurationFiles, SaveAfterTheFileWasDeletedAsksAgain)
{
    Window w;
    const QString first = vkdtest::outputPath(QStringLiteral("first.vkc"));
    w.files.answers << first;
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    // The window still remembers this name, but the file behind it is gone, so the plain save
    // below must fall back to the save-as dialog.
    QFile::remove(first);
    const QString second = vkdtest::outputPath(QStringLiteral("second.vkc"));
    w.files.answers << second;
    EXPECT_TRUE(w.window->on_pushButton_save_configuration_clicked());
    // One call from the save-as, one from the save that found its file missing.
    EXPECT_EQ(w.files.calls.size(), 2);
    EXPECT_EQ(w.window->configurationFileName(), second);
}

TEST(ConfigurationFiles, CancelledSaveAsKeepsNameAndTitle)
{
    Window w;
    const QString path = vkdtest::outputPath(QStringLiteral("kept.vkc"));
    w.files.answers << path;
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    // The only queued path was used up by the save-as above, so this chooser returns nothing.
    EXPECT_FALSE(w.window->on_pushButton_save_as_configuration_clicked()); // cancelled
    EXPECT_EQ(w.window->configurationFileName(), path);
    EXPECT_EQ(w.window->windowTitle(), title(path, "Disconnected"));
    EXPECT_TRUE(w.prompts.seen.isEmpty());
}

TEST(ConfigurationFiles, FailedSaveTellsWhatAndWhere)
{
    Window w;
    const QString path = vkdtest::outputPath(QStringLiteral("missing-folder/x.vkc"));
    w.files.answers << path;
    EXPECT_FALSE(w.window->on_pushButton_save_as_configuration_clicked());
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].kind, PromptRequest::Warning);
    EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Error saving file"));
    EXPECT_TRUE(w.prompts.seen[0].text.contains(path));
    EXPECT_TRUE(w.prompts.seen[0].text.contains(QStringLiteral("The folder does not exist.")));
    // The name is taken over only after a successful write; otherwise the window would claim a
    // file that does not exist.
    EXPECT_TRUE(w.window->configurationFileName().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ConfigurationFiles, DamagedOrMissingFilesAreRefusedWithTheReason)
{
    Window w;
    const QString good = vkdtest::outputPath(QStringLiteral("good.vkc"));
    w.files.answers << good;
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    const QString before = w.window->windowTitle();

    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    // XOR with a non-zero value changes the byte whatever it was, for example 0x00 to 0x5A. The
    // length stays the same, so the refusal has to come from the contents.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
    const QString tampered = vkdtest::outputPath(QStringLiteral("tampered.vkc"));
    QFile out(tampered);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes the buffered bytes; the window reads this path while the QFile object is
    // still in scope.
    out.close();

    // A file to open and the words its error message must contain.
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {tampered, QStringLiteral("no valid configuration")},
        {vkdtest::outputPath(QStringLiteral("absent.vkc")), QStringLiteral("could not be opened")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Emptied for each case, so that the single box expected below belongs to this file.
        w.prompts.seen.clear();
        w.files.answers << c.path;
        w.click("pushButton_open_configuration");
        ASSERT_EQ(w.prompts.seen.size(), 1);
        EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Error loading file"));
        EXPECT_TRUE(w.prompts.seen[0].text.contains(c.path));
        EXPECT_TRUE(w.prompts.seen[0].text.contains(c.reason)) << w.prompts.seen[0].text.toStdString();
        EXPECT_EQ(w.window->windowTitle(), before);
        // A refused file leaves the previously saved configuration's name in place.
        EXPECT_EQ(w.window->configurationFileName(), good);
    }

    // Connected, the file is refused before the question whether it goes to the logger is asked.
    Logger logger(72);
    w.connectTo(address(72));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        w.prompts.seen.clear();
        logger.logger()->clear_received();
        // This Yes would approve sending the file. If the window asked before checking it, the
        // question would show up among the boxes seen.
        w.prompts.answers << QMessageBox::Yes;
        w.files.answers << c.path;
        w.click("pushButton_open_configuration");
        ASSERT_EQ(w.prompts.seen.size(), 1) << qPrintable(w.prompts.titles().join(QLatin1Char(',')));
        EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Error loading file"));
        EXPECT_TRUE(w.prompts.seen[0].text.contains(c.reason)) << w.prompts.seen[0].text.toStdString();
        EXPECT_FALSE(logger.receivedTypes().contains(3));
        // Drops a Yes that no question used, so it cannot answer a box in the next case.
        w.prompts.answers.clear();
    }
}

TEST(ConfigurationFiles, OpenWhileConnectedAsksFirstAndSendsTheFile)
{
    Logger logger(70);
    Window w;
    const QString path = vkdtest::outputPath(QStringLiteral("to-logger.vkc"));
    w.files.answers << path;
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    w.connectTo(address(70));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
    // Forgets the boxes raised while connecting, so the checks below count only those of the open
    // command.
    w.prompts.seen.clear();
    const int dialogs = w.files.calls.size();

    // The file comes first, then the question whether it goes to the logger; cancelled, nothing is asked.
    w.click("pushButton_open_configuration");
    EXPECT_EQ(w.files.calls.size(), dialogs + 1);
    EXPECT_TRUE(w.prompts.seen.isEmpty());

    // Forgets the records received so far; a type 3 record found below then comes from this click.
    logger.logger()->clear_received();
    w.files.answers << path;
    w.click("pushButton_open_configuration"); // answered No: nothing loaded, nothing sent
    EXPECT_EQ(w.files.calls.size(), dialogs + 2);
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].title, QStringLiteral("Info"));
    EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("Load/Write configuration to data logger?"));
    EXPECT_FALSE(logger.receivedTypes().contains(3));
    // The save-as before connecting had set a name. It has been dropped since, and a declined open
    // must not set it again.
    EXPECT_TRUE(w.window->configurationFileName().isEmpty());

    logger.logger()->clear_received();
    w.prompts.answers << QMessageBox::Yes;
    w.files.answers << path;
    w.click("pushButton_open_configuration");
    EXPECT_TRUE(logger.receivedTypes().contains(3)); // the whole configuration went to the logger
    EXPECT_EQ(w.window->windowTitle(), title(path, "Connected - Logging Enabled"));
}

TEST(ConfigurationFiles, SaveAsAddsTheSuffixThatOpenLooksFor)
{
    Window w;
    const QString dir = vkdtest::outputDir();
    QFile::remove(dir + QStringLiteral("/test1.vkc")); // left by an earlier run
    w.files.answers << dir + QStringLiteral("/test1");
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    const QString path = dir + QStringLiteral("/test1.vkc");
    EXPECT_EQ(w.window->configurationFileName(), path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/test1")));
    // Needs an output folder without other .vkc files: the listing must hold exactly the one saved
    // here.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.vkc")}, QDir::Files), QStringList{QStringLiteral("test1.vkc")});
    EXPECT_TRUE(w.prompts.seen.isEmpty());

    // The dialog asked about "test1", not about the file that would be replaced: the window asks.
    QFile::resize(path, 0);
    w.files.answers << dir + QStringLiteral("/test1");
    EXPECT_FALSE(w.window->on_pushButton_save_as_configuration_clicked()); // answered No
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].kind, PromptRequest::Question);
    // The question names the file with its added suffix, which is the one at risk.
    EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("test1.vkc already exists.\nDo you want to replace it?"));
    // The file was cut to zero bytes beforehand, so its size shows whether it was written: still 0
    // after No, above 0 after Yes.
    EXPECT_EQ(QFileInfo(path).size(), 0);
    w.files.answers << dir + QStringLiteral("/test1");
    w.prompts.answers << QMessageBox::Yes;
    EXPECT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    EXPECT_GT(QFileInfo(path).size(), 0);

    // A name with a suffix of its own is kept as chosen.
    w.files.answers << dir + QStringLiteral("/test2.bak");
    EXPECT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    // The added suffix depends on the name having none, not on it being .vkc: "test1" became
    // "test1.vkc", "test2.bak" stays.
    EXPECT_EQ(w.window->configurationFileName(), dir + QStringLiteral("/test2.bak"));
}

// Both configuration choosers open where a configuration was opened or saved last.
TEST(ConfigurationFiles, TheChoosersRememberTheFolder)
{
    Window w;
    const QString first = vkdtest::outputPath(QStringLiteral("first"));
    const QString second = vkdtest::outputPath(QStringLiteral("second"));
    // Saving does not create a missing folder, so both must exist first. mkpath also succeeds when
    // the folder is already there.
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    w.files.answers << first + QStringLiteral("/a.vkc");
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    w.files.answers << QString(); // cancelled
    w.click("pushButton_open_configuration");
    // The folder was set by a save-as and is offered by the open chooser, so the two share one
    // memory.
    EXPECT_EQ(w.files.calls.last().dir, first);
    // QFile::copy does not overwrite, so a copy left by an earlier run would make the next line
    // fail.
    QFile::remove(second + QStringLiteral("/b.vkc"));
    ASSERT_TRUE(QFile::copy(first + QStringLiteral("/a.vkc"), second + QStringLiteral("/b.vkc")));
    w.files.answers << second + QStringLiteral("/b.vkc");
    w.click("pushButton_open_configuration");
    EXPECT_EQ(w.window->configurationFileName(), second + QStringLiteral("/b.vkc"));
    w.files.answers << QString();
    w.window->on_pushButton_save_as_configuration_clicked();
    // Opening b.vkc moved the remembered folder from first to second, and the save-as chooser
    // follows it.
    EXPECT_EQ(w.files.calls.last().dir, second);
}
