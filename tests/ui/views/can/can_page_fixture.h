#pragma once
// The twelve CAN pages on one real facade, as the main window makes them: offline, or connected to a
// simulated logger of their own on 127.x.ViewsCan.n.
#include "fakes.h"
#include "logger_can_view.h"
#include "sim_logger_harness.h"

#include <QByteArray>
#include <QLabel>
#include <QList>

#include <array>
#include <memory>
#include <vector>

class DialogCAN_Cfg;
class StreamingClass_Cfg_CAN;

// A named child of a dialog or window; the test fails when there is none.
template <typename T>
T* childOf(const QObject* parent, const char* name)
{
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class CanPages {
public:
    // `n`: this test's own loopback address; `connect`: a simulated logger is started and connected; it
    // streams no live data of its own.
    explicit CanPages(int n, bool connect = false, const std::function<void(SimKnobs&)>& tune = {});
    ~CanPages();

    Logger_CAN_View& page(int channel) const { return *pages[size_t(channel)]; }
    StreamingClass_Cfg_CAN& record(int channel) const;

    template <typename T>
    T* child(int channel, const char* name) const
    {
        T* w = page(channel).findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(int channel, const char* label) const { return child<QLabel>(channel, label)->text(); }

    // Live-data frames through the facade's own decoding and hand-over, as one batch.
    void feed(const QList<QByteArray>& frames) const;
    // The configuration records of `type` the logger received, decoded.
    QList<QByteArray> recordsOfType(int type) const;
    // Opens the channel's configuration dialog as its button does (modeless, shown).
    DialogCAN_Cfg* openConfiguration(int channel);
    // The records of `channel` (type 20 + channel) the logger received, decoded, in order.
    std::vector<std::unique_ptr<StreamingClass_Cfg_CAN>> sentRecords(int channel) const;
    // The text commands the logger received whose text starts with `prefix`.
    QList<QByteArray> textsStartingWith(const QByteArray& prefix) const;
    QStringList takePromptTexts();

    vkdtest::FacadeWithLogger fl;
    FakePrompter prompts;
    FakeFileDialogs files;
    std::array<std::unique_ptr<Logger_CAN_View>, 12> pages;
};
