#pragma once
// What the logging page tests share: a real facade, offline or with a simulated logger in its own thread on
// an address of its own, the settings file the pages share, and the fake message boxes and file dialogs.
#include "appcontroller.h"
#include "data_handler_class.h"
#include "fakes.h"
#include "inisettingsfile.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "sim_logger.h"
#include "sim_logger_harness.h"
#include "streaming_frame.h"
#include "test_output.h"
#include "wait_until.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace logtest {

inline QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::ViewsLogging, n);
}

// Text commands travel as inner frames of type 1.
constexpr int kTextFrame = 1;

class Env {
public:
    // n 0: offline, no logger. Otherwise a logger on the block's address n serving `filesDir`.
    explicit Env(int n, const std::function<void(SimKnobs&)>& tune = {}, const QString& filesDir = QString())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           vkdtest::outputPath(QStringLiteral("remembered")));
        settingsPath = vkdtest::outputPath(QStringLiteral("usr_settings.ini"));
        QFile::remove(settingsPath);
        settings = std::make_unique<IniSettingsFile>(settingsPath);
        if (n > 0) {
            addr = address(n);
            sim = std::make_unique<vkdtest::SimulatedLogger>(addr, tune, filesDir);
        }
        facade = std::make_unique<Logger_Data_Handler_Class>(nullptr, &controller,
                                                             QStringLiteral("Logger_Data_Handler_Class"));
        facade->set_timeouts(vkdtest::generousTimeouts());
    }
    ~Env()
    {
        facade.reset();
        sim.reset();
    }

    // Connects the logger and puts the application into "Connected - Init", as the main window does.
    bool connect()
    {
        if (!sim || !facade->connectLogger(addr))
            return false;
        controller.slotSetAppState(APP_STA_CONN_INIT);
        return true;
    }
    // Frames complete from now on reach the pages (the main window does this after the configuration).
    void enableLiveData() { facade->data_handler->live_data_enabled = 1; }
    void setState(AppSta_t s) { controller.slotSetAppState(s); }
    // The status word of the system-status records the logger streams from now on.
    void statusBits(uint32_t bits)
    {
        sim->logger()->system()->change([bits](SimSystemSettings& s) { s.status_bits = bits; });
    }

    // The text commands the logger received, in order, and the payloads of its typed records of `type`.
    QList<QByteArray> texts() const
    {
        QList<QByteArray> out;
        for (const SimLogger::Received& r : sim->received())
            if (r.type == kTextFrame)
                out << r.payload;
        return out;
    }
    int commands(const char* name) const { return sim->commandsReceived(QString::fromLatin1(name)); }
    QList<QByteArray> records(int type) const
    {
        QList<QByteArray> out;
        for (const SimLogger::Received& r : sim->received())
            if (r.type == type)
                out << r.payload;
        return out;
    }
    void clearReceived() { sim->logger()->clear_received(); }
    // Lets queued signals (records sent back, live hand-overs) reach the pages.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Re-reads what the pages saved.
    IniSettingsFile reread() const { return IniSettingsFile(settingsPath); }

    QHostAddress addr;
    AppController controller;
    std::unique_ptr<vkdtest::SimulatedLogger> sim;
    std::unique_ptr<Logger_Data_Handler_Class> facade;
    QString settingsPath;
    std::unique_ptr<IniSettingsFile> settings;
    FakePrompter prompts;
    FakeFileDialogs files;
};

// A record read back from the bytes that went to the logger.
template <class Record>
Record decode(const QByteArray& payload)
{
    Record r;
    recordframe::fromBytes(payload, r);
    return r;
}

// Files of the given names and sizes in a fresh folder (sizes are sparse, so large ones cost nothing).
inline QString makeFiles(const QString& folder, const QList<QPair<QString, qint64>>& files)
{
    const QString dir = vkdtest::outputPath(folder);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const auto& f : files) {
        QFile file(dir + QLatin1Char('/') + f.first);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(f.second));
    }
    return dir;
}

} // namespace logtest
