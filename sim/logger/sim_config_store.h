#pragma once
#include "streaming_frame.h"

struct SimKnobs;

#include <QByteArray>
#include <memory>

class TerminalStruct;

// The simulated logger's own configuration. Typed records are taken in as the logger stores them and given
// back re-streamed from what was stored, so a field the logger would not keep does not come back.
class SimConfigStore {
public:
    SimConfigStore();
    ~SimConfigStore();

    // Stores a typed record; returns the stored record's bytes for the echo, or an empty array when the type
    // names no record of the configuration. `knobs`, when given, may change what the logger keeps.
    QByteArray store(int type, const QByteArray& payload, const SimKnobs* knobs = nullptr);
    // The whole configuration, the payload of record type 3.
    QByteArray whole() const;

    TerminalStruct* config() const { return terminal; }
    // Grows with every record stored: what was computed from the configuration is stale once it moved.
    quint64 revision() const { return stored; }

    SimConfigStore(const SimConfigStore&) = delete;
    SimConfigStore& operator=(const SimConfigStore&) = delete;

private:
    QByteArray store_can_or_ethernet(int type, const QByteArray& payload, const SimKnobs* knobs);
    // Takes a record in as the logger stores it and gives back the bytes of what was stored.
    template <class Record>
    static QByteArray restream(Record& record, const QByteArray& payload)
    {
        recordframe::fromBytes(payload, record);
        return recordframe::toBytes(record);
    }

    TerminalStruct* terminal = nullptr; // owned
    quint64 stored = 0;
};
