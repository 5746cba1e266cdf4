#pragma once
// The records of a configuration's root blob, in the order a root of a given version streams them, each with its
// reader: one list for the plain reader and for the reading of a raw log's head record by record.
#include "terminalstruct.h"

#include <functional>
#include <vector>

namespace terminalrecords {

struct Member {
    TerminalStruct::RecordId id;
    std::function<void(QDataStream&)> read;
};

std::vector<Member> membersOf(TerminalStruct& cfg, quint32 version);

// Members that a root blob of the given version does not carry go back to the values of a new configuration.
void resetMembersMissingFrom(quint32 version, TerminalStruct& cfg);

// Reads a root blob's records one by one (see TerminalStruct::HeadDamage); the blob holds a configuration of a
// version this program reads.
void readRootRecordByRecord(const QByteArray& rootBlob, TerminalStruct& cfg, TerminalStruct::HeadDamage& damage);

} // namespace terminalrecords
