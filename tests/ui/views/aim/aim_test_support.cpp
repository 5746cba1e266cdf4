/*
 * Chained add calls build a frame batch for a page, while sent commands are read back in two
 * stages: received records are filtered down to write_can_ texts, then one id's data bytes are cut
 * out.
 */
#include "aim_test_support.h"

namespace aimtest {

Frames& Frames::add(uint32_t id, std::initializer_list<uint8_t> data)
{
    return add(id, QByteArray(reinterpret_cast<const char*>(data.begin()), int(data.size())));
}

Frames& Frames::add(uint32_t id, const QByteArray& data)
{
    auto f = std::make_unique<CAN_Msg_Class>();
    f->id = id;
    f->length = uint8_t(data.size());
    std::copy(data.begin(), data.end(), f->data);
    // Take the raw pointer before the move below empties f; it stays valid when the vector grows,
    // as only the unique_ptrs move.
    frames.append(f.get());
    owned.push_back(std::move(f));
    return *this;
}

QList<QByteArray> canCommands(const vkdtest::SimulatedLogger& sim)
{
    QList<QByteArray> out;
    for (const SimLogger::Received& r : sim.received())
        if (r.type == 1 && r.payload.startsWith("write_can_"))
            out.append(r.payload);
    return out;
}

QList<QByteArray> frameBytesTo(const vkdtest::SimulatedLogger& sim, int id)
{
    QList<QByteArray> out;
    // Id 256 gives "(0,0,256,8,", whose closing comma keeps id 25 from matching; the 16 characters
    // after it are 8 bytes in hex.
    const QByteArray key = "(0,0," + QByteArray::number(id) + ",8,";
    for (const QByteArray& c : canCommands(sim)) {
        const int at = c.indexOf(key);
        if (at > 0)
            out.append(c.mid(at + key.size(), 16));
    }
    return out;
}

void quietLiveData(vkdtest::SimulatedLogger& sim)
{
    sim.setLiveKnobs([](SimLiveKnobs& k) {
        k.can_per_burst = 0;
        k.all_record_types = false;
        k.tunneled_per_burst = 0;
        k.packets_per_burst = 0;
    });
}

} // namespace aimtest
