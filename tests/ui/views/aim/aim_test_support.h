#pragma once
// What the AIM page tests share: CAN frames as the facade hands them to the pages, the address of each test,
// and the text commands a simulated logger received.
#include "can_msg_class.h"
#include "loopback.h"
#include "sim_logger_harness.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace aimtest {

inline QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::ViewsAim, n);
}

// A batch of received frames; the batch owns them, as the facade does.
class Frames {
public:
    Frames& add(uint32_t id, std::initializer_list<uint8_t> data);
    Frames& add(uint32_t id, const QByteArray& data);
    QList<CAN_Msg_Class*> list() const { return frames; }

private:
    std::vector<std::unique_ptr<CAN_Msg_Class>> owned;
    QList<CAN_Msg_Class*> frames;
};

// The CAN-frame commands the logger received, in order, as sent ("write_can_3_msg(0,0,256,8,AA55...)\r\n").
QList<QByteArray> canCommands(const vkdtest::SimulatedLogger& sim);
// The data bytes (hex text) of those commands that went to `id`.
QList<QByteArray> frameBytesTo(const vkdtest::SimulatedLogger& sim, int id);

// A simulated logger that streams nothing of its own but the AIM modules the knobs place on its buses.
void quietLiveData(vkdtest::SimulatedLogger& sim);

} // namespace aimtest
