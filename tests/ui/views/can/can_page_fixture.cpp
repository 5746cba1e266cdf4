/*
 * Sets up twelve channel pages on one facade, offline or connected to a simulated logger, and
 * gives tests both ends of the path between them. Tests change records or press page buttons at
 * one end. At the other they read the list of what the logger received, which keeps growing, so
 * counts cover everything since the constructor cleared it. The record readers decode or filter
 * that same list, and prompts are collected separately until taken.
 */
#include "can_page_fixture.h"

#include "dialogcan_cfg.h"
#include "live_data_decoder.h"
#include "logger_data_handler_class.h"
#include "loopback.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QPushButton>

CanPages::CanPages(int n, bool connect, const std::function<void(SimKnobs&)>& tune)
    : fl(vkdtest::loopback(vkdtest::LoopbackBlock::ViewsCan, n), tune, connect)
{
    fl.facade->set_timeouts(vkdtest::generousTimeouts());
    for (int ch = 0; ch < 12; ++ch) {
        pages[size_t(ch)] = std::make_unique<Logger_CAN_View>(nullptr, fl.facade.get(), ch, &fl.controller,
                                                              QStringLiteral("Logger_CAN_View_%1").arg(ch));
        pages[size_t(ch)]->registerAtController();
    }
    if (connect) {
        // The logger streams only what a test queues.
        fl.sim->setLiveKnobs([](SimLiveKnobs& k) { k.streaming = false; });
        EXPECT_TRUE(fl.connect());
        fl.controller.slotSetAppState(APP_STA_CONN_LOG_OFF);
        // Drops what connecting itself sent, so that tests can compare exact counts of records.
        fl.sim->logger()->clear_received();
    }
}

CanPages::~CanPages()
{
    if (fl.facade->is_connected())
        fl.facade->disconnectLogger();
    // The pages hold raw pointers to the facade and the controller in fl, so they are destroyed
    // while both still exist, after the disconnect.
    for (auto& p : pages)
        p.reset();
}

StreamingClass_Cfg_CAN& CanPages::record(int channel) const
{
    return fl.facade->terminal_struct->cfg_can[size_t(channel)];
}

void CanPages::feed(const QList<QByteArray>& frames) const
{
    QList<QByteArray*> list;
    for (const QByteArray& f : frames)
        list.append(new QByteArray(f));
    fl.facade->live_decoder->decode_frames(list);
    fl.facade->live_decoder->hand_over();
}

QList<QByteArray> CanPages::recordsOfType(int type) const
{
    QList<QByteArray> out;
    for (const SimLogger::Received& r : fl.sim->received())
        if (r.type == type)
            out.append(r.payload);
    return out;
}

DialogCAN_Cfg* CanPages::openConfiguration(int channel)
{
    child<QPushButton>(channel, "pushButton_can_configuration")->click();
    // This finds a dialog by type only, so an earlier one must have been deleted before the next
    // is opened.
    auto* d = page(channel).findChild<DialogCAN_Cfg*>();
    EXPECT_NE(d, nullptr);
    EXPECT_TRUE(d && d->isVisible() && !d->isModal());
    return d;
}

std::vector<std::unique_ptr<StreamingClass_Cfg_CAN>> CanPages::sentRecords(int channel) const
{
    std::vector<std::unique_ptr<StreamingClass_Cfg_CAN>> out;
    for (const QByteArray& bytes : recordsOfType(20 + channel)) {
        out.push_back(std::make_unique<StreamingClass_Cfg_CAN>());
        recordframe::fromBytes(bytes, *out.back());
    }
    return out;
}

QList<QByteArray> CanPages::textsStartingWith(const QByteArray& prefix) const
{
    QList<QByteArray> out;
    for (const SimLogger::Received& r : fl.sim->received())
        if (r.type == 1 && r.payload.startsWith(prefix))
            out.append(r.payload);
    return out;
}

QStringList CanPages::takePromptTexts()
{
    QStringList texts;
    for (const PromptRequest& r : prompts.seen)
        texts << r.title + QStringLiteral(" | ") + r.text;
    // Emptied so that the next call returns only prompts raised after this one.
    prompts.seen.clear();
    return texts;
}
