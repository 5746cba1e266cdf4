#pragma once
// MDF4_FileWriter: writes the MDF4 file of one conversion from its channel groups' temporary record files: the
// identification and header blocks, one file history with its XML comment, the header's XML comment and start
// time, and one data group per group with samples (its channels, Part of mdf4_channelblocks.h, and its records
// as transposed and deflated DZ blocks behind an HL and equal-length DL blocks). Every record's timestamp is
// reduced by the start offset, the smallest first timestamp of all written groups.
//
// Result and failures: true only when the whole file reached the disk. An empty path, a file that cannot be
// created, a failed block or stream write, a temporary file that cannot be read back, a broken invariant, a
// failed close or a set abort flag give false, and then no output file remains. Every failure but the abort is
// reported as an error line with its reason.
//
// Names: the file is written beside the path under a name of its own (partialPath), created exclusively, and
// takes its name only once it is complete, without replacing a file: the path, or "<stem>_<n>.<ext>" for the
// first n from 1 when the path has been taken meanwhile (writtenPath). A conversion killed on the way leaves
// no file under an output name, and a conversion only ever removes the partial file it created itself.
//
// Filled by writeMDF4File (WorkerConvertMDF4) and used for one file; runs in the conversion worker's thread,
// which polls the abort flag set by the GUI thread between groups and records.
//
// Pace: the records are read back and rebased group after group, block by block (straight into the block to be
// compressed); with more than one thread in the file's stream workspace the blocks are compressed on threads - 1
// threads beside the writing one, reading on into the next groups meanwhile, and written in order from the
// writing thread. Groups staged during the parse bring their blocks compressed; their last blocks are sealed
// into the block store first, which compresses them together. The file's bytes and the
// lines reported are those of writing each block as it is read.
#include "mdf4_file.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class MDF4_ChannelGroup;
class MDF4_Conversion_Context;
class m4DZStreamEx;

class MDF4_FileWriter {
public:
    static constexpr uint64_t kMaxBlockSize = 4194304; // bytes of records per DZ block
    static constexpr uint32_t kDlSlots = 5;

    explicit MDF4_FileWriter(MDF4_Conversion_Context* context);
    ~MDF4_FileWriter();
    MDF4_FileWriter(const MDF4_FileWriter&) = delete;
    MDF4_FileWriter& operator=(const MDF4_FileWriter&) = delete;

    bool writeChannelGroupsToMDF4(const QString& path, const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                  const std::atomic<bool>& abortFlag);

    // The XML comments as written (texts escaped).
    QString fhComment() const;
    QString hdComment() const;

    // The name of the file while it is written: "<path>.<name of tmpFolder>.part" (without a temporary folder
    // "<path>.part"), with "-<k>" before ".part" for k above 1.
    static QString partialPath(const QString& path, const QString& tmpFolder, int k);
    // Whether fileName (no folder) is a partial file of a conversion whose temporary folder was tmpFolder.
    static bool isPartialOf(const QString& fileName, const QString& tmpFolder);
    // "<stem>_<n>.<ext>" of a path "<stem>.<ext>" ("<path>_<n>" without an extension).
    static QString numberedPath(const QString& path, int n);

    // Whether a group goes into the file: it has channels and its first channel took samples.
    static bool isWritten(const MDF4_ChannelGroup& group);
    // Bytes of records per DZ block for a group.
    static uint64_t blockSizeFor(uint64_t recordSize, uint64_t cycleCount);

    std::unique_ptr<MDF4File> file;
    QString toolId;
    QString toolVendor;
    QString toolVersion;
    QString author;
    QString department;
    QString project;
    QString subject;
    QString hdText;
    uint64_t startTimeUs = 0; // UTC, microseconds since 1970-01-01; 0 when the log carries none
    QString writtenPath;      // after a success: the name the file took
    MDF4_Conversion_Context* const context;

private:
    class RecordPipeline;

    bool fail(const QString& path, const QString& reason);
    // Creates the partial file of path exclusively; its name, or empty when it cannot be created.
    QString createPartial(const QString& path);
    // Gives the complete partial file its output name; false (reported, the partial file removed) on failure.
    bool takeOutputName(const QString& partial, const QString& path);
    void reportIntervals(const MDF4_ChannelGroup& group);
    // The data groups of the written groups, in order; false when the file or a temporary file failed, or the
    // abort flag stopped it.
    bool writeDataGroups(const std::vector<MDF4_ChannelGroup*>& written, uint64_t startOffset, uint64_t progressStep,
                         const std::atomic<bool>& abortFlag);
    // One group's data group and channels, and the stream for its records; null when the file failed or the
    // group's records do not fill its temporary file exactly.
    std::unique_ptr<m4DZStreamEx> beginDataGroup(MDF4_ChannelGroup& group);
};
