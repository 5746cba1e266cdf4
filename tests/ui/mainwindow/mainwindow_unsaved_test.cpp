// Unsaved edits: the "*" in the title and the question before anything replaces or closes them.
#include "mainwindow_support.h"

#include "terminalstruct.h"

using namespace mwtest;

namespace {

QString unsavedTitle(const QString& name, bool modified, const char* state)
{
    return name + (modified ? QStringLiteral("*") : QString()) + QStringLiteral(" - Talvo-VKD V2.19 ")
           + QString::fromLatin1(state);
}

// A button of CAN page `channel`, clicked as a user does: enable and disable write the channel record.
void clickCanButton(const Window& w, int channel, const char* button)
{
    QWidget* p = w.page(QStringLiteral("Logger_CAN_View_%1").arg(channel));
    ASSERT_NE(p, nullptr);
    auto* b = p->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr);
    b->click();
}

void enableCanChannel(const Window& w, int channel)
{
    clickCanButton(w, channel, "pushButton_can_enable");
}

bool canEnabled(const Window& w, int channel)
{
    return w.window->facade()->terminal_struct->cfg_can[size_t(channel)].can_enabled != 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QMessageBox::StandardButtons kSaveDiscardCancel = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;

} // namespace

TEST(UnsavedChanges, AnEditMarksTheTitleAndClosingAsksFirst)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {QMessageBox::Cancel, false, false},
        {QMessageBox::Discard, true, false},
        {QMessageBox::Save, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        Window w;
        const QString path = vkdtest::outputPath(QStringLiteral("edited.vkc"));
        w.files.answers << path;
        ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
        const QByteArray before = fileBytes(path);
        EXPECT_EQ(w.window->windowTitle(), unsavedTitle(path, false, "Disconnected"));
        EXPECT_FALSE(w.window->isConfigurationModified());

        enableCanChannel(w, 2);
        ASSERT_TRUE(canEnabled(w, 2));
        EXPECT_EQ(w.window->windowTitle(), unsavedTitle(path, true, "Disconnected"));

        w.prompts.answers << c.answer;
        EXPECT_EQ(w.window->close(), c.closed);
        ASSERT_EQ(w.prompts.seen.size(), 1);
        EXPECT_EQ(w.prompts.seen[0].kind, PromptRequest::Question);
        EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("Save the changes to edited.vkc?"));
        EXPECT_EQ(w.prompts.seen[0].buttons, kSaveDiscardCancel);
        EXPECT_EQ(fileBytes(path) != before, c.saved);
        EXPECT_EQ(w.window->isConfigurationModified(), !c.saved);
    }
}

// Edits never saved to a file: Save would choose a file first, and the question names that choice.
TEST(UnsavedChanges, EditsWithoutAFileAskToSaveToAFile)
{
    Window w;
    enableCanChannel(w, 3);
    ASSERT_TRUE(w.window->isConfigurationModified());
    w.prompts.answers << QMessageBox::Cancel;
    EXPECT_FALSE(w.window->close());
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("Save the configuration to a file?"));
    EXPECT_EQ(w.prompts.seen[0].buttons, kSaveDiscardCancel);
    // Its file gone meanwhile, a saved configuration is asked about the same way.
    const QString path = vkdtest::outputPath(QStringLiteral("gone.vkc"));
    w.files.answers << path;
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    enableCanChannel(w, 4);
    QFile::remove(path);
    w.prompts.seen.clear();
    w.prompts.answers << QMessageBox::Discard;
    EXPECT_TRUE(w.window->close());
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("Save the configuration to a file?"));
}

TEST(UnsavedChanges, NothingUnsavedClosesWithoutAQuestion)
{
    Window w;
    enableCanChannel(w, 1);
    EXPECT_TRUE(w.window->isConfigurationModified());
    clickCanButton(w, 1, "pushButton_can_disable");
    // Back to what it was: nothing to save.
    EXPECT_FALSE(w.window->isConfigurationModified());
    EXPECT_EQ(w.window->windowTitle(), unsavedTitle(QString(), false, "Disconnected"));
    EXPECT_TRUE(w.window->close());
    EXPECT_TRUE(w.prompts.seen.isEmpty());
}

TEST(UnsavedChanges, NewOpenAndConnectAskAndCancelKeepsTheEdits)
{
    Logger logger(92);
    Window w;
    const QString other = vkdtest::outputPath(QStringLiteral("other.vkc"));
    w.files.answers << other;
    ASSERT_TRUE(w.window->on_pushButton_save_as_configuration_clicked());
    enableCanChannel(w, 4);
    const int dialogs = w.files.calls.size();

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"new",
         [&] {
             w.prompts.answers << QMessageBox::Yes << QMessageBox::Cancel;
             w.click("pushButton_new_empty_configuration");
         }},
        {"open",
         [&] {
             w.prompts.answers << QMessageBox::Cancel;
             w.click("pushButton_open_configuration");
         }},
        {"connect",
         [&] {
             w.prompts.answers << QMessageBox::Cancel;
             w.connectTo(address(92));
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        w.prompts.seen.clear();
        s.act();
        ASSERT_FALSE(w.prompts.seen.isEmpty());
        EXPECT_EQ(w.prompts.seen.last().text, QStringLiteral("Save the changes to other.vkc?"));
        EXPECT_TRUE(canEnabled(w, 4));
        EXPECT_EQ(w.window->configurationFileName(), other);
        EXPECT_EQ(w.files.calls.size(), dialogs); // no file dialog
        EXPECT_EQ(w.controller.getState(), APP_STA_DISCONN);
        EXPECT_TRUE(w.window->isConfigurationModified());
    }
    EXPECT_TRUE(logger.receivedTypes().isEmpty());

    // Discard: the logger's configuration replaces the edits, and the title names the logger. (Logging
    // stopped, so that the pages may edit.)
    // Discarded edits are unsaved no more: no title of the connect has the "*".
    QStringList titles;
    QObject::connect(w.window.get(), &QWidget::windowTitleChanged, [&](const QString& t) { titles << t; });
    w.prompts.answers << QMessageBox::Discard << QMessageBox::Yes;
    w.connectTo(address(92));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    ASSERT_TRUE(vkdtest::wait_until([&] { return !canEnabled(w, 4); }));
    const QString loggerName = QStringLiteral("Logger ") + address(92).toString();
    EXPECT_EQ(w.window->windowTitle(), unsavedTitle(loggerName, false, "Connected - Logging Disabled"));
    EXPECT_TRUE(titles.filter(QStringLiteral("* - ")).isEmpty()) << qPrintable(titles.join(QLatin1Char('\n')));
    EXPECT_TRUE(w.window->configurationFileName().isEmpty());

    // Edits while connected go to the logger, which keeps them: nothing is unsaved, also after Disconnect.
    enableCanChannel(w, 5);
    ASSERT_TRUE(vkdtest::wait_until([&] { return canEnabled(w, 5); }));
    EXPECT_FALSE(w.window->isConfigurationModified());
    w.click("pushButton_connect_disconnect");
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    EXPECT_EQ(w.window->windowTitle(), unsavedTitle(loggerName, false, "Disconnected"));

    // An offline edit of the logger's configuration: Save has no file yet and asks for one, and the question
    // says so (it is no question of sending the edits to the logger).
    enableCanChannel(w, 6);
    EXPECT_EQ(w.window->windowTitle(), unsavedTitle(loggerName, true, "Disconnected"));
    const QString saved = vkdtest::outputPath(QStringLiteral("from-logger.vkc"));
    QFile::remove(saved);
    w.files.answers << saved;
    w.prompts.seen.clear();
    w.prompts.answers << QMessageBox::Yes << QMessageBox::Save;
    w.click("pushButton_new_empty_configuration");
    ASSERT_EQ(w.prompts.seen.size(), 2);
    EXPECT_EQ(w.prompts.seen[1].text, QStringLiteral("Save the configuration to a file?"));
    EXPECT_EQ(w.files.calls.last().kind, QStringLiteral("save"));
    EXPECT_TRUE(QFile::exists(saved));
    // Then the new configuration replaced it.
    EXPECT_FALSE(canEnabled(w, 6));
    EXPECT_EQ(w.window->windowTitle(), unsavedTitle(QString(), false, "Disconnected"));
}

// Connect and disconnect at once, before the records that the logger sent during the connect steps are handled:
// they are the logger's configuration, not an edit, so nothing is unsaved afterwards.
TEST(UnsavedChanges, RecordsHandledAfterAQuickDisconnectAreNoEdit)
{
    Logger logger(93);
    Window w;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // An empty configuration on screen, so that the logger's differs from it.
        w.click("pushButton_new_empty_configuration");
        ASSERT_FALSE(w.window->isConfigurationModified());
        w.connectTo(address(93));
        ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_ON);
        w.click("pushButton_connect_disconnect");
        ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
        vkdtest::wait_until([] { return false; }, 300); // the records, if still queued, are handled now
        EXPECT_FALSE(w.window->isConfigurationModified());
        EXPECT_FALSE(w.window->windowTitle().contains(QLatin1Char('*'))) << w.window->windowTitle().toStdString();
        ASSERT_TRUE(vkdtest::wait_until([&] { return logger.connectionCount() == 0; }));
    }
    w.prompts.seen.clear();
    EXPECT_TRUE(w.window->close());
    EXPECT_TRUE(w.prompts.seen.isEmpty());
}
