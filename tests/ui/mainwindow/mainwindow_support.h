#pragma once
// A main window as `main` builds it, with its settings file, remembered paths, message boxes and file
// dialogs redirected into the test, and a simulated logger in a thread of its own on a loopback address.
#include "appcontroller.h"
#include "fakes.h"
#include "fault_proxy.h"
#include "gap_meter.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "mainwindow.h"
#include "sim_logger_harness.h"
#include "test_output.h"
#include "wait_until.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>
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

// The window never stood still for a second; the longest it did goes to the test's output.
inline void expectNoLongGap(const GapMeter& gaps)
{
    const qint64 ms = gaps.longest_ms();
    std::printf("longest GUI gap: %lld ms\n", static_cast<long long>(ms));
    EXPECT_LT(ms, 1000);
}

// A simulated logger on its own address of this folder's block, with the knobs given.
class Logger : public vkdtest::SimulatedLogger {
public:
    explicit Logger(int n, const std::function<void(SimKnobs&)>& tune = {}) : SimulatedLogger(mwtest::address(n), tune)
    {
    }
};

// Lets every queued notice of the link run, so that a box that is still to come is there too. `programMs` is on
// the link's clock (ScaledLinkClock).
inline void letTheLinkSettle(int programMs = 1200)
{
    vkdtest::wait_until([] { return false; }, vkdtest::ScaledLinkClock::ms(programMs));
}

// The boxes shown, other than the logging question that every connect asks.
inline QStringList boxesBesidesTheQuestion(const Window& w)
{
    QStringList boxes;
    for (const PromptRequest& r : w.prompts.seen)
        if (r.kind != PromptRequest::Question)
            boxes << r.title + QStringLiteral(": ") + r.text;
    return boxes;
}

// The one box shown besides the logging question says that the connection to the logger at `at` was lost.
inline void expectToldOnceAsLost(const Window& w, const QHostAddress& at)
{
    const QStringList boxes = boxesBesidesTheQuestion(w);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(connectionErrors(w).size(), 1) << boxes.first().toStdString();
    EXPECT_TRUE(connectionErrors(w).first().startsWith(
        QStringLiteral("The connection to the logger at %1 was lost: ").arg(at.toString())))
        << connectionErrors(w).first().toStdString();
}

inline QDialog* waitWindow(const Window& w)
{
    return w.child<QDialog>(QStringLiteral("LinkWaitDialog"));
}

// A simulated logger on address n (serving `storage`) whose replies come `lateMs` late each way (on the link's
// clock) behind a proxy on address n + 1, and the main window as the program builds it, which answers Yes to the
// logging question. The window goes first when it ends, as the program ends before the logger.
struct SlowLink {
    SlowLink(int n, int lateMs, const QString& storage = QString())
        : logger(address(n), {}, storage), proxy(address(n + 1), address(n)), at(address(n + 1))
    {
        EXPECT_TRUE(proxy.start_listening());
        proxy.latency_ms = vkdtest::ScaledLinkClock::ms(lateMs);
        w.prompts.answers << QMessageBox::Yes;
    }
    void connect() { w.connectTo(at); }
    // Shows the window as `main` does, with the proxy's address in the address box, for clicks through the
    // window system.
    void showWithAddress()
    {
        w.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        w.address()->setCurrentText(at.toString());
    }

    vkdtest::SimulatedLogger logger;
    vkdtest::FaultProxy proxy;
    QHostAddress at;
    Window w{Window::AsBuilt{}};
};

} // namespace mwtest
