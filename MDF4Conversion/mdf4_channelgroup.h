#pragma once
// MDF4_ChannelGroup: the base of every channel group of a conversion. A group watches the stream of raw-log
// entries, lets its data channels take their values from each entry that concerns them, and appends one
// fixed-size record per accepted entry to its temporary file; after parsing, the writer turns the group into
// one MDF4 data group filled from that file.
//
// Record format: the first channel's 64-bit timestamp in microseconds (little-endian), then each channel's bytes
// in dataChannels order, each exactly its byteSize: recordSize() bytes in all, nothing between records.
//
// Ownership: a group owns its data channels and its temporary file (which it removes when destroyed); the
// context is shared and not owned. Groups built without a context (the CPU-timestamp group) have no file and
// write no records. Used in the conversion worker's thread only.
#include "mdf4_datachannel.h"
#include "mdf4_tmpfile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct StdLogEntry;
class MDF4_Conversion_Context;

class MDF4_ChannelGroup {
public:
    explicit MDF4_ChannelGroup(MDF4_Conversion_Context* context);
    virtual ~MDF4_ChannelGroup();
    MDF4_ChannelGroup(const MDF4_ChannelGroup&) = delete;
    MDF4_ChannelGroup& operator=(const MDF4_ChannelGroup&) = delete;

    // Standard processing: an entry of the filtered type is offered to every channel in order; when any took it,
    // one record (the first channel's timestamp, then the bytes the channels appended) is written. Returns
    // whether a channel took the entry.
    virtual bool processLogEntry(const StdLogEntry* entry);

    // Timestamp and sample count of the first channel; 0 without channels. The sample count is the number of
    // records the group wrote.
    uint64_t getTimestamp() const;
    uint64_t getSampleCount() const;
    // Bytes of one record: 8 plus the channels' byte sizes.
    uint64_t recordSize() const;
    // Appends the value's 8 bytes, least significant first, to recordBuffer.
    void appendTimestamp(uint64_t value);
    // Writes recordBuffer as one record; a record of the wrong size is a broken invariant that ends the
    // conversion. False when nothing was written.
    bool writeRecordBuffer();

    // The channel names of group, each followed by ";  ".
    static QString getChannelNames(const MDF4_ChannelGroup* group);

    std::unique_ptr<MDF4_TmpFile> tmpFile;
    QString name;
    uint8_t recordTypeFilter = 0; // 0 takes every type
    std::vector<std::unique_ptr<MDF4_DataChannel>> dataChannels;
    std::vector<uint8_t> recordBuffer;
    MDF4_Conversion_Context* const context;
};
