#pragma once
// A main window as `main` builds it, with its settings file, remembered paths, message boxes and file
// dialogs redirected into the test, and a simulated logger in a thread of its own on a loopback address.
#include "appcontroller.h"
#include "fakes.h"
#include "gap_meter.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "mainwindow.h"
#include "sim_logger_harness.h"
#include "test_output.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mwtest {

// Tests of this folder each use their own N of the main window's loopback block.
inline QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::MainWindow, n);
}

// Records every state the controller passes through.
class StateRecorder : public AppComponentBaseClass {
public:
    explicit StateRecorder(AppController* c) : AppComponentBaseClass(c, QStringLiteral("StateRecorder")) {}
    void appStateChanged(AppSta_t& state) override { states.append(int(state)); }
    QList<int> states;
};

class Window {
public:
    // The link as the program builds it: the test sets no time-out, so the link has the program's own.
    struct AsBuilt {};

    // `settingsContent` null: no settings file at all.
    explicit Window(const char* settingsContent = nullptr) : Window(settingsContent, true) {}
    explicit Window(AsBuilt, const char* settingsContent = nullptr) : Window(settingsContent, false) {}

private:
    Window(const char* settingsContent, bool generousTimeouts)
    {
        settingsPath = vkdtest::outputPath(QStringLiteral("usr_settings.ini"));
        QFile::remove(settingsPath);
        if (settingsContent) {
            QFile f(settingsPath);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(settingsContent);
        }
        MainWindow::setSettingsFilePath(settingsPath);
        // Nothing remembered from an earlier run of the test.
        const QString remembered = vkdtest::outputPath(QStringLiteral("remembered"));
        QDir(remembered).removeRecursively();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, remembered);
        // The recorder goes first: the window must stay last, since its gate changes states from inside
        // its own notification.
        recorder.registerAtController();
        recorder.states.clear();
        window = std::make_unique<MainWindow>(nullptr, &controller, QStringLiteral("MainWindow"));
        window->registerAtController();
        // Generous enough for a loaded test machine; tests of a silent logger shorten them.
        if (generousTimeouts)
            window->facade()->set_timeouts(vkdtest::generousTimeouts());
    }

public:
    // For tests in which the logger stays silent on purpose: the wait for it need not be long.
    void expectSilence() { window->facade()->set_timeouts(vkdtest::silentLoggerTimeouts()); }
    ~Window()
    {
        window.reset();
        MainWindow::setSettingsFilePath(QString());
    }

    template <typename T>
    T* child(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    QComboBox* address() const { return child<QComboBox>(QStringLiteral("comboBox_ipAddr")); }
    void click(const char* button) const
    {
        QPushButton* b = child<QPushButton>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    void connectTo(const QHostAddress& a)
    {
        address()->setCurrentText(a.toString());
        click("pushButton_connect_disconnect");
    }
    QTreeWidgetItem* treeItem(const QString& text) const
    {
        auto* tree = child<QTreeWidget>(QStringLiteral("treeWidget"));
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return items.isEmpty() ? nullptr : items.first();
    }
    bool pageVisible(const QString& name) const
    {
        QWidget* page = child<QWidget>(name);
        return page && page->isVisibleTo(window.get());
    }
    // The pages of the page frame, by component name.
    QStringList pages(bool visibleOnly) const
    {
        QStringList names;
        QWidget* frame = child<QWidget>(QStringLiteral("frame_main_view"));
        for (QWidget* page : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            auto* component = dynamic_cast<AppComponentBaseClass*>(page);
            if (component && (!visibleOnly || page->isVisibleTo(window.get())))
                names << component->getName();
        }
        return names;
    }
    // A page of the page frame by its component name.
    QWidget* page(const QString& name) const
    {
        QWidget* frame = child<QWidget>(QStringLiteral("frame_main_view"));
        for (QWidget* p : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            auto* component = dynamic_cast<AppComponentBaseClass*>(p);
            if (component && component->getName() == name)
                return p;
        }
        ADD_FAILURE() << "no page " << name.toStdString();
        return nullptr;
    }
    // The pages that are visible right now.
    QStringList visiblePages() const { return pages(true); }

    FakePrompter prompts;
    FakeFileDialogs files;
    AppController controller;
    StateRecorder recorder{&controller};
    std::unique_ptr<MainWindow> window;
    QString settingsPath;
};

// The texts of the "Connection-Error" boxes shown so far, in order.
inline QStringList connectionErrors(const Window& w)
{
    QStringList texts;
    for (const PromptRequest& r : w.prompts.seen)
        if (r.title == QStringLiteral("Connection-Error"))
            texts << r.text;
    return texts;
}

using vkdtest::GapMeter;

// A simulated logger on its own address of this folder's block, with the knobs given.
class Logger : public vkdtest::SimulatedLogger {
public:
    explicit Logger(int n, const std::function<void(SimKnobs&)>& tune = {}) : SimulatedLogger(mwtest::address(n), tune)
    {
    }
};

} // namespace mwtest
