#include "mdf4_filewriter.h"

#include "mdf4.h"
#include "mdf4_blockstore.h"
#include "mdf4_channelblocks.h"
#include "mdf4_channelgroup.h"
#include "mdf4_conversion_context.h"
#include "mdf4_stream.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr uint64_t kNoStartOffset = UINT64_MAX;
// How many names are tried for the partial file and for the finished one before giving up.
constexpr int kNameTries = 10000;
constexpr uint64_t kReadChunk = 1u << 20; // bytes of records read from a temporary file at a time

// Text inside an XML element: markup characters escaped, characters that XML 1.0 cannot hold at all replaced.
QString xmlText(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            c = QChar(0xFFFD);
    }
    return clean.toHtmlEscaped();
}

// One load and one store per record.
uint64_t le64(const uint8_t* p)
{
    return qFromLittleEndian<quint64>(p);
}

void putLe64(uint8_t* p, uint64_t v)
{
    qToLittleEndian<quint64>(v, p);
}

m4TimeRecord utcTime(uint64_t startTimeUs)
{
    m4TimeRecord t;
    t.time_ns = startTimeUs * 1000;
    t.tz_offset_min = 0;
    t.dst_offset_min = 0;
    t.time_flags = M4_TIME_FLAG_OFFSETS_VALID;
    return t;
}

} // namespace

MDF4_FileWriter::MDF4_FileWriter(MDF4_Conversion_Context* context) : context(context) {}

MDF4_FileWriter::~MDF4_FileWriter() = default;

bool MDF4_FileWriter::isWritten(const MDF4_ChannelGroup& group)
{
    return !group.dataChannels.empty() && group.dataChannels.front()->sampleCount != 0;
}

uint64_t MDF4_FileWriter::blockSizeFor(uint64_t recordSize, uint64_t cycleCount)
{
    if (recordSize != 0 && cycleCount > kMaxBlockSize / recordSize)
        return kMaxBlockSize;
    return std::min(recordSize * cycleCount, kMaxBlockSize);
}

QString MDF4_FileWriter::fhComment() const
{
    // One template filled in one pass rather than a chain of concatenations: GCC's overflow check misreads a chain
    // this long once the translation unit around it inlines differently, and warnings are errors here. (A "%" in a
    // filled-in text is not read again.)
    return QStringLiteral("<FHcomment>\r\n<TX>created</TX>\r\n<tool_id>%1</tool_id>\r\n<tool_vendor>%2</tool_vendor>\r\n"
                          "<tool_version>%3</tool_version>\r\n</FHcomment>\r\n")
        .arg(xmlText(toolId), xmlText(toolVendor), xmlText(toolVersion));
}

QString MDF4_FileWriter::hdComment() const
{
    const QString eol = QStringLiteral("\r\n");
    return QStringLiteral("<HDcomment>") + QStringLiteral("<TX>") + xmlText(hdText) + QStringLiteral("</TX>") + eol
           + QStringLiteral("<time_source>local PC reference timer</time_source>") + eol
           + QStringLiteral("<common_properties>") + eol + QStringLiteral("<e name=\"author\">") + xmlText(author)
           + QStringLiteral("</e>") + eol + QStringLiteral("<e name=\"department\">") + xmlText(department)
           + QStringLiteral("</e>") + eol + QStringLiteral("<e name=\"project\">") + xmlText(project)
           + QStringLiteral("</e>") + eol + QStringLiteral("<e name=\"subject\">") + xmlText(subject)
           + QStringLiteral("</e>") + eol + QStringLiteral("</common_properties>") + eol
           + QStringLiteral("</HDcomment>") + eol;
}

QString MDF4_FileWriter::partialPath(const QString& path, const QString& tmpFolder, int k)
{
    const QString folder = QFileInfo(tmpFolder).fileName();
    QString name = folder.isEmpty() ? path : path + QLatin1Char('.') + folder;
    if (k > 1)
        name += QStringLiteral("-%1").arg(k);
    return name + QStringLiteral(".part");
}

bool MDF4_FileWriter::isPartialOf(const QString& fileName, const QString& tmpFolder)
{
    const QString folder = QFileInfo(tmpFolder).fileName();
    if (folder.isEmpty())
        return false;
    const QRegularExpression pattern(QStringLiteral("^.+\\.") + QRegularExpression::escape(folder)
                                     + QStringLiteral("(-[0-9]+)?\\.part$"));
    return pattern.match(fileName).hasMatch();
}

QString MDF4_FileWriter::numberedPath(const QString& path, int n)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString numbered = dot > 0 ? QStringLiteral("%1_%2%3").arg(name.left(dot)).arg(n).arg(name.mid(dot))
                                     : QStringLiteral("%1_%2").arg(name).arg(n);
    return path.left(path.size() - name.size()) + numbered;
}

QString MDF4_FileWriter::createPartial(const QString& path)
{
    const QString tmpFolder = context ? context->tmpFolder : QString();
    for (int k = 1; k <= kNameTries; ++k) {
        const QString partial = partialPath(path, tmpFolder, k);
        if (file->create(partial, "WrtrEx", 410, true))
            return partial;
        if (file->lastError() != EEXIST)
            break;
    }
    return QString();
}

bool MDF4_FileWriter::takeOutputName(const QString& partial, const QString& path)
{
    int error = EEXIST;
    for (int n = 0; n <= kNameTries && error == EEXIST; ++n) {
        const QString candidate = n == 0 ? path : numberedPath(path, n);
        error = mDirectFile::renameNoReplace(partial, candidate);
        if (error == 0) {
            writtenPath = candidate;
            if (context && candidate != path)
                context->reportStatus(
                    toUtf8(QStringLiteral("%1 exists meanwhile, the MDF4-File is %2").arg(path, candidate)));
            return true;
        }
    }
    mDirectFile::deleteFile(partial);
    return fail(path, QString::fromLocal8Bit(std::strerror(error)));
}

bool MDF4_FileWriter::fail(const QString& path, const QString& reason)
{
    if (context && !reason.isEmpty())
        context->reportError(toUtf8(QStringLiteral("Writing the MDF4 file %1 failed: %2.").arg(path, reason)));
    return false;
}

void MDF4_FileWriter::reportIntervals(const MDF4_ChannelGroup& group)
{
    if (!context)
        return;
    for (size_t i = 0; i < group.dataChannels.size(); ++i) {
        const MDF4_DataChannel& c = *group.dataChannels[i];
        // The steps are signed: a timestamp behind the one before is a negative step.
        const double average = c.sampleCount < 2 ? 0.0
                                                 : static_cast<double>(static_cast<int64_t>(c.sumInterval))
                                                       / static_cast<double>(c.sampleCount - 1);
        const QString minimum = c.minInterval == UINT64_MAX ? QString::number(c.minInterval)
                                                            : QString::number(static_cast<int64_t>(c.minInterval));
        QString line = QStringLiteral("Signal:%1 Intervall min:%2 avg:%3 max:%4 [uSec]")
                           .arg(c.name)
                           .arg(minimum)
                           .arg(QString::number(average, 'f', 2))
                           .arg(static_cast<int64_t>(c.maxInterval));
        if (i + 1 == group.dataChannels.size())
            line += QLatin1Char('\n');
        context->reportStatus(toUtf8(line));
    }
}

bool MDF4_FileWriter::writeChannelGroupsToMDF4(const QString& path,
                                               const std::vector<std::unique_ptr<MDF4_ChannelGroup>>& groups,
                                               const std::atomic<bool>& abortFlag)
{
    for (const auto& group : groups)
        group->syncChannels();
    if (context)
        context->reportStatus(toUtf8(QStringLiteral("creating MDF4-File:%1").arg(path)));
    if (path.isEmpty() || (context && context->hasFailed()))
        return false;
    if (!file)
        file = std::make_unique<MDF4File>();
    writtenPath.clear();
    const QString partial = createPartial(path);
    if (partial.isEmpty()) {
        if (context)
            context->reportError(
                toUtf8(QStringLiteral("Unable to create MDF4-File %1: %2.").arg(path, file->lastErrorText())));
        return false;
    }

    const m4TimeRecord time = utcTime(startTimeUs);
    M4HDBlock& hd = file->getHD();
    {
        auto fh = std::make_unique<M4FHBlock>();
        fh->save(file.get(), M4_SAVE_PLACE);
        M4MDBlock comment(fhComment());
        fh->setComment(comment);
        fh->setTime(time);
        hd.addFH(std::move(fh));
    }
    {
        M4MDBlock comment(hdComment());
        hd.setTXorMD(comment, HD_MD_COMMENT);
    }
    hd.setTime(time);
    hd.hd_time_class = 0;

    uint64_t startOffset = kNoStartOffset;
    for (const auto& group : groups) {
        if (!isWritten(*group))
            continue;
        uint64_t first = 0;
        if (group->tmpFile)
            first = group->tmpFile->readFirstTimestamp();
        else
            conversionInvariantFailed(context, "file is not open!", __FILE__, __LINE__, group->name);
        startOffset = std::min(startOffset, first);
    }
    // A log without records has no start offset to speak of.
    if (context && startOffset != kNoStartOffset)
        context->reportStatus(toUtf8(QStringLiteral("smallest timestamp value will be used for start-offset "
                                                    "compensation. %1 [uSec] will be Subtracted from all Records.")
                                         .arg(startOffset)));

    uint64_t total = 0;
    for (const auto& group : groups) {
        if (group->tmpFile)
            total += group->tmpFile->size();
    }
    const uint64_t step = std::max<uint64_t>(total / 100, 1);

    std::vector<MDF4_ChannelGroup*> written;
    for (const auto& group : groups) {
        if (isWritten(*group))
            written.push_back(group.get());
    }
    bool ok = !(context && context->hasFailed());
    if (ok)
        ok = writeDataGroups(written, startOffset, step, abortFlag);

    hd.write(true, true);
    const bool closed = file->close() == 0;
    const bool aborted = abortFlag.load();
    if (ok && closed && !aborted && !(context && context->hasFailed()))
        return takeOutputName(partial, path);
    const QString reason = file->lastErrorText();
    mDirectFile::deleteFile(partial);
    if (aborted || (context && context->hasFailed()))
        return false;
    return fail(path, reason.isEmpty() ? QStringLiteral("a block could not be written") : reason);
}

std::unique_ptr<m4DZStreamEx> MDF4_FileWriter::beginDataGroup(MDF4_ChannelGroup& group)
{
    M4HDBlock& hd = file->getHD();
    M4DGBlock* dg = hd.addDG(std::make_unique<M4DGBlock>());
    hd.write(true, true);
    if (!dg)
        return nullptr;

    uint64_t runningByteOffset = 0;
    M4CGBlock* cg = createChannelGroupWithMaster(dg, QStringLiteral("Timestamp"), QStringLiteral("s"), 0.000001, 0.0,
                                                 group, runningByteOffset);
    for (const auto& channel : group.dataChannels) {
        if (!createDataChannel(*channel, cg, runningByteOffset) && context) {
            context->reportWarning(toUtf8(QStringLiteral("Signal:%1 has no usable conversion (an empty formula or "
                                                         "table, or a table too long for MDF4); its raw values are "
                                                         "written.")
                                              .arg(channel->name)));
        }
    }
    if (!cg || file->hasFailed())
        return nullptr;

    const uint64_t cycleCount = group.getSampleCount();
    file->registerCycleCounter(cg, 1);
    cg->cg_cycle_count = cycleCount;
    cg->write(true, true);

    const uint64_t recordSize = cg->cg_data_bytes + cg->cg_inval_bytes + dg->dg_rec_id_size;
    MDF4_TmpFile* tmp = group.tmpFile.get();
    if (!MDF4_CONVERSION_INVARIANT(context, tmp && tmp->hasName(), "tmp-file mdf4-DataBlock not open"))
        return nullptr;
    const uint64_t fileSize = tmp->size();
    if (recordSize != group.recordSize() || fileSize % recordSize != 0 || fileSize / recordSize != cycleCount) {
        qDebug().noquote() << "Size Mismatch, Modulo: " << fileSize % recordSize << " | FileSize:" << fileSize
                           << " | Record Size:" << recordSize << " | Records:" << cycleCount;
        conversionInvariantFailed(context, "Extracted data-size have to match a channel-grp record-sample in size.",
                                  __FILE__, __LINE__, group.name);
        return nullptr;
    }

    std::unique_ptr<m4DZStreamEx> stream = dg->createDZStreamEx(
        static_cast<uint32_t>(blockSizeFor(recordSize, cycleCount)), static_cast<uint32_t>(recordSize), kDlSlots);
    if (!stream->isValid()) {
        stream->release();
        return nullptr;
    }
    return stream;
}

// The records of the written groups on their way to the file: read back from the temporary files a chunk at a
// time, rebased to the start offset, cut into blocks of each group's block size, compressed, and written into the
// groups' streams in order. Blocks are compressed on threads - 1 threads of the pipeline's own beside the
// writing one (in the writing thread when there is one thread); reading runs ahead into the next groups by as
// many blocks as there are compressing threads. The lines and progress values of the reading are held with their block
// and reported just before it is written, so that they come in the order of a pass that writes every block as it is
// read.
class MDF4_FileWriter::RecordPipeline {
public:
    RecordPipeline(MDF4_FileWriter& writer, const std::vector<MDF4_ChannelGroup*>& groups, uint64_t startOffset,
                   uint64_t progressStep, const std::atomic<bool>& abortFlag)
        : m_writer(writer), m_context(writer.context), m_groups(groups), m_startOffset(startOffset),
          m_progressStep(progressStep), m_abort(abortFlag), m_work(writer.file->getStreamWorkspace())
    {
        // Two blocks read ahead per compressing thread: with many small groups a thread finishes its block in
        // less time than the writing thread takes to read the next one, and one block each left them waiting.
        m_inFlight = m_work.threads() > 1 ? size_t(2 * (m_work.threads() - 1)) : 1;
        for (int i = 1; i < m_work.threads(); ++i) {
            try {
                m_threads.emplace_back([this] { compressBlocks(); });
            } catch (const std::system_error&) {
                break; // fewer threads to be had: the ones there are do the work
            }
        }
    }

    ~RecordPipeline()
    {
        // The compressing threads use the buffers of the blocks: they stop before the blocks go.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (auto& thread : m_threads)
            thread.join();
    }

    // Writes every group's data group; false as writeDataGroups.
    bool run()
    {
        // The last blocks of the staged groups are compressed together by the block store, beside the writing,
        // and from now on in the order they are written.
        for (MDF4_ChannelGroup* group : m_groups) {
            if (group->tmpFile)
                group->tmpFile->sealStaged(m_startOffset);
        }
        for (MDF4_ChannelGroup* group : m_groups) {
            if (group->tmpFile && group->tmpFile->isStaged())
                group->tmpFile->stagingStore()->startWriting();
        }
        bool ok = true;
        for (size_t g = 0; ok && g < m_groups.size(); ++g) {
            if (m_abort.load())
                break;
            MDF4_ChannelGroup& group = *m_groups[g];
            if (m_context)
                m_context->reportStatus(toUtf8(QStringLiteral("Writing: channel-group:%1 signal-count:%2")
                                                   .arg(group.name)
                                                   .arg(group.getSampleCount())));
            ok = writeGroup(g);
            m_writer.reportIntervals(group);
        }
        if (m_reading)
            m_groups[m_readGroup]->tmpFile->finishReading();
        return ok;
    }

private:
    struct Event {
        int progress = -1; // a progress value, or (-1) an error line
        QString error;
    };
    struct Block {
        size_t group = 0;
        m4Bytes records;
        uint64_t n = 0;
        bool closing = false;
        uint32_t recordSize = 0;
        m4CompressLane* lane = nullptr;
        bool compressed = false;   // guarded by m_mutex while compressing threads run
        const uint8_t* packed = nullptr; // the compressed bytes: in records, or in the lane
        uint64_t packedSize = 0;   // 0: the compression failed
        std::vector<Event> events; // reported before the block is written
        // A block of the block store (compressed during the parse, or being compressed beside the writing): its
        // number there; its bytes are taken only when it is written.
        MDF4_BlockStore* store = nullptr;
        size_t storedBlock = 0;
    };

    // A compressing thread: takes the blocks in the order they were read.
    void compressBlocks()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || !m_todo.empty(); });
            if (m_quit)
                return;
            Block* block = m_todo.front();
            m_todo.pop_front();
            lock.unlock();
            const uint8_t* bytes = nullptr;
            const uint64_t packed = compress(*block, bytes);
            lock.lock();
            block->packed = bytes;
            block->packedSize = packed;
            block->compressed = true;
            m_done.notify_all();
        }
    }

    // The block's records compressed back into their own buffer where they fit (the lanes keep no room of their
    // own for them), else into the lane's.
    static uint64_t compress(Block& block, const uint8_t*& packed)
    {
        return m4CompressBlockWithin(*block.lane, block.records.get(), kMaxBlockSize, block.n, block.recordSize,
                                     packed);
    }

    // Waits until the block is compressed.
    void waitFor(Block& block)
    {
        if (m_threads.empty())
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&block] { return block.compressed; });
    }

    bool writeGroup(size_t g)
    {
        MDF4_ChannelGroup& group = *m_groups[g];
        std::unique_ptr<m4DZStreamEx> stream = m_writer.beginDataGroup(group);
        if (!stream)
            return false;
        bool ok = true;
        for (;;) {
            while (m_blocks.size() < m_inFlight && canRead())
                readChunk();
            if (m_blocks.empty() || m_blocks.front()->group != g) {
                ok = false; // reading failed or was stopped
                break;
            }
            std::unique_ptr<Block> block = std::move(m_blocks.front());
            m_blocks.pop_front();
            waitFor(*block);
            MDF4_BlockStore::Location stored;
            if (block->store && !block->store->locate(block->storedBlock, stored)) {
                ok = false;
                m_stopped = true;
                report(block->events);
                break;
            }
            report(block->events);
            if (!block->store) {
                stored.bytes = block->packed;
                stored.size = block->packedSize;
            }
            // A spilled block goes from the spill file into the MDF4 file without passing through memory here.
            const bool written =
                stored.fd >= 0 ? stream->writeCompressedFrom(stored.fd, stored.at, stored.size, block->n, block->closing)
                               : stream->writeCompressed(stored.bytes, stored.size, block->n, block->closing);
            if (!written) {
                ok = false;
                break;
            }
            if (block->records)
                m_freeBuffers.push_back(std::move(block->records));
            if (block->closing)
                break;
        }
        if (!ok) {
            // The group's records that were read but not written are still reported, in order.
            for (auto& block : m_blocks) {
                if (block->group == g)
                    report(block->events);
            }
            if (m_readGroup == g)
                report(m_events);
        }
        if (ok) {
            stream->addCycles(group.getSampleCount(), 1);
            ok = stream->close(true);
        }
        stream->release();
        return ok;
    }

    bool canRead() const { return !m_stopped && m_readGroup < m_groups.size(); }

    // Reads, rebases and cuts one chunk of records of the group being read; stops the reading on a failure,
    // a group whose records do not fill its temporary file (reported when it is to be written) or the abort flag.
    void readChunk()
    {
        MDF4_ChannelGroup& group = *m_groups[m_readGroup];
        MDF4_TmpFile* tmp = group.tmpFile.get();
        if (!m_reading) {
            m_recordSize = group.recordSize();
            m_remaining = group.getSampleCount();
            if (!tmp || !tmp->hasName() || m_recordSize == 0 || tmp->size() % m_recordSize != 0
                || tmp->size() / m_recordSize != m_remaining || !tmp->startReading()) {
                m_stopped = true;
                return;
            }
            m_reading = true;
            m_blockSize = blockSizeFor(m_recordSize, m_remaining);
            m_havePrevious = false;
            m_previous = 0;
            m_staged = tmp->stagedFor(m_startOffset);
            m_stagedBlock = 0;
            m_stagedRecord = 0;
            m_stagedFault = 0;
            if (m_readBuffer.size() < m_recordSize)
                m_readBuffer.resize(static_cast<size_t>(m_recordSize));
        }
        if (m_staged) {
            readStagedBlock();
            return;
        }
        // The records that fit the block being filled are read straight into it and rebased there; a record that
        // goes on into the next block takes the way through the read buffer.
        const uint64_t recordsPerChunk = std::max<uint64_t>(kReadChunk / m_recordSize, 1);
        for (uint64_t records = std::min(m_remaining, recordsPerChunk); records > 0;) {
            Block* block = fillingBlock();
            if (!block)
                return;
            uint64_t count = std::min(records, (m_blockSize - block->n) / m_recordSize);
            const bool whole = count > 0;
            uint8_t* to = whole ? block->records.get() + block->n : m_readBuffer.data();
            count = std::max<uint64_t>(count, 1);
            const int64_t got = tmp->readBlock(to, count * m_recordSize);
            if (got != static_cast<int64_t>(count * m_recordSize) || !rebase(group, to, count)) {
                m_stopped = true;
                return;
            }
            m_remaining -= count;
            records -= count;
            if (whole)
                block->n += count * m_recordSize;
            else
                append(to, m_recordSize);
        }
        if (m_remaining == 0) {
            // The last block, full or not, closes the group's stream.
            submit(true);
            endGroup();
        }
    }

    // Checks and rebases count records read; false when the abort flag stops the reading (a stopped conversion
    // leaves no file; what was read need not reach it).
    bool rebase(const MDF4_ChannelGroup& group, uint8_t* records, uint64_t count)
    {
        uint8_t* record = records;
        for (uint64_t left = count; left > 0;) {
            // The records up to the one whose bytes reach the next progress step: its value follows the line of
            // that record's timestamp fault, as counting record by record gives.
            const uint64_t since = std::min(m_sinceProgress, m_progressStep - 1);
            const uint64_t n = std::min(left, (m_progressStep - since + m_recordSize - 1) / m_recordSize);
            for (uint8_t* const end = record + n * m_recordSize; record < end; record += m_recordSize) {
                const uint64_t t = le64(record);
                if (m_havePrevious && t <= m_previous)
                    addTimestampFault(group, t, m_previous);
                putLe64(record, t - m_startOffset);
                m_previous = t;
                m_havePrevious = true;
                if (m_abort.load())
                    return false;
            }
            m_bytesRead += (n - 1) * m_recordSize;
            m_sinceProgress += (n - 1) * m_recordSize;
            countRecordBytes();
            left -= n;
        }
        return true;
    }

    void endGroup()
    {
        m_groups[m_readGroup]->tmpFile->finishReading();
        m_reading = false;
        m_staged = nullptr;
        ++m_readGroup;
    }

    // The line of a record whose timestamp is not above the one before it.
    void addTimestampFault(const MDF4_ChannelGroup& group, uint64_t timestamp, uint64_t previous)
    {
        if (!m_context)
            return;
        Event e;
        e.error = QStringLiteral("Timestamp-error, current-ts smaller or equal than last-ts (ChannelGroup:%1) "
                                 "(currentTS %2 lastTS %3")
                      .arg(group.name)
                      .arg(timestamp)
                      .arg(previous);
        m_events.push_back(std::move(e));
    }

    // One more record read: its bytes count towards the progress, which is reported each progress step.
    void countRecordBytes()
    {
        m_bytesRead += m_recordSize;
        m_sinceProgress += m_recordSize;
        if (m_sinceProgress >= m_progressStep) {
            Event e;
            e.progress = static_cast<int>(std::min<uint64_t>(m_bytesRead / m_progressStep, 100));
            m_events.push_back(std::move(e));
            m_sinceProgress = 0;
        }
    }

    // The next block of a group staged during the parse: a block the store compressed, or last the records of the
    // block that was being filled, which are compressed as any. Lines and progress are those that reading the
    // same records would give.
    void readStagedBlock()
    {
        const MDF4_StagedRecords& staged = *m_staged;
        const uint64_t blockSize = MDF4_BlockStore::kBlockSize;
        if (m_abort.load()) {
            m_stopped = true;
            return;
        }
        if (m_stagedBlock < staged.blocks.size()) {
            const bool last = m_stagedBlock + 1 == staged.blocks.size();
            auto block = std::make_unique<Block>();
            block->group = m_readGroup;
            block->n = last && staged.sealed ? staged.used : blockSize;
            block->closing = last && (staged.used == 0 || staged.sealed);
            block->store = staged.store;
            block->storedBlock = staged.blocks[m_stagedBlock];
            block->compressed = true;
            // The records that begin in this block.
            const uint64_t end = ((m_stagedBlock + 1) * blockSize + m_recordSize - 1) / m_recordSize;
            addRecordEvents(std::min(end, staged.records));
            block->events = std::move(m_events);
            m_events.clear();
            ++m_stagedBlock;
            const bool closing = block->closing;
            m_blocks.push_back(std::move(block));
            if (closing)
                endGroup();
            return;
        }
        addRecordEvents(staged.records);
        append(staged.block, staged.used);
        submit(true);
        endGroup();
    }

    // The lines and progress values of the staged records from m_stagedRecord up to end, in the order reading
    // them would give: a record's timestamp fault, then the progress its bytes make.
    void addRecordEvents(uint64_t end)
    {
        const std::vector<MDF4_StagedRecords::TimestampFault>& faults = m_staged->faults;
        const MDF4_ChannelGroup& group = *m_groups[m_readGroup];
        uint64_t r = m_stagedRecord;
        while (r < end) {
            const uint64_t fault = m_stagedFault < faults.size() ? faults[m_stagedFault].record : UINT64_MAX;
            // Records until the one whose bytes reach the next progress step.
            const uint64_t since = std::min(m_sinceProgress, m_progressStep - 1);
            const uint64_t toProgress = (m_progressStep - since + m_recordSize - 1) / m_recordSize;
            const uint64_t quiet = std::min({fault, r + toProgress - 1, end - 1}) - r;
            m_bytesRead += quiet * m_recordSize;
            m_sinceProgress += quiet * m_recordSize;
            r += quiet;
            if (fault == r) {
                addTimestampFault(group, faults[m_stagedFault].timestamp, faults[m_stagedFault].previous);
                ++m_stagedFault;
            }
            countRecordBytes();
            ++r;
        }
        m_stagedRecord = r;
    }

    // The block being filled, with room for more bytes: a full block goes on its way only now, once more bytes
    // arrive. Null when the reading stopped.
    Block* fillingBlock()
    {
        if (m_filling && m_filling->n == m_blockSize)
            submit(false);
        if (m_stopped)
            return nullptr;
        if (!m_filling) {
            m_filling = std::make_unique<Block>();
            m_filling->group = m_readGroup;
            if (!m_freeBuffers.empty()) {
                m_filling->records = std::move(m_freeBuffers.back());
                m_freeBuffers.pop_back();
            } else {
                m_filling->records = m4AllocateBytes(kMaxBlockSize);
            }
            if (!m_filling->records) {
                m_filling.reset();
                m_stopped = true;
                if (m_context)
                    m_context->reportError("Not enough memory for compressing the records.");
                return nullptr;
            }
        }
        return m_filling.get();
    }

    // Adds record bytes to the block being filled.
    void append(const uint8_t* bytes, uint64_t n)
    {
        while (n > 0) {
            Block* block = fillingBlock();
            if (!block)
                return;
            const uint64_t take = std::min(n, m_blockSize - block->n);
            std::memcpy(block->records.get() + block->n, bytes, take);
            block->n += take;
            bytes += take;
            n -= take;
        }
    }

    void submit(bool closing)
    {
        std::unique_ptr<Block> block = std::move(m_filling);
        if (!block)
            return;
        block->closing = closing;
        block->events = std::move(m_events);
        m_events.clear();
        // One chunk can finish two blocks, so a read-ahead of m_inFlight blocks has up to m_inFlight + 1 of them
        // waiting; with as many lanes, a lane is taken again only after its last block was written.
        block->lane = m_work.lane(m_submitted++ % (m_inFlight + 1), m_blockSize, M4_DEFAULT_DEFLATE_LEVEL, false);
        block->recordSize = static_cast<uint32_t>(m_recordSize);
        if (!block->lane) {
            m_stopped = true;
            if (m_context)
                m_context->reportError("Not enough memory for compressing the records.");
            return;
        }
        Block* raw = block.get();
        m_blocks.push_back(std::move(block));
        if (m_threads.empty()) {
            raw->packedSize = compress(*raw, raw->packed);
            raw->compressed = true;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_todo.push_back(raw);
        }
        m_wake.notify_one();
    }

    void report(std::vector<Event>& events)
    {
        if (!m_context)
            return;
        for (const Event& e : events) {
            if (e.progress >= 0) {
                if (m_context->msgInterface)
                    m_context->msgInterface->reportProgress(100, e.progress);
            } else {
                m_context->reportError(toUtf8(e.error));
            }
        }
        events.clear();
    }

    MDF4_FileWriter& m_writer;
    MDF4_Conversion_Context* const m_context;
    const std::vector<MDF4_ChannelGroup*>& m_groups;
    const uint64_t m_startOffset;
    const uint64_t m_progressStep;
    const std::atomic<bool>& m_abort;
    m4StreamWorkspace& m_work;
    size_t m_inFlight = 1; // blocks read ahead: two per compressing thread, one without them

    // The compressing threads (none: the writing thread compresses each block as it is read) and their queue.
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Block*> m_todo;
    bool m_quit = false;

    // Reading: the group being read, where it stands, the block being filled and the lines not yet in a block.
    size_t m_readGroup = 0;
    bool m_reading = false;
    bool m_stopped = false;
    uint64_t m_recordSize = 0;
    uint64_t m_blockSize = 0;
    uint64_t m_remaining = 0;
    bool m_havePrevious = false;
    uint64_t m_previous = 0;
    uint64_t m_bytesRead = 0;
    uint64_t m_sinceProgress = 0;
    std::vector<uint8_t> m_readBuffer;
    // A group staged during the parse, when its blocks can be taken as they are: the next block, record and
    // timestamp fault.
    const MDF4_StagedRecords* m_staged = nullptr;
    size_t m_stagedBlock = 0;
    uint64_t m_stagedRecord = 0;
    size_t m_stagedFault = 0;
    std::unique_ptr<Block> m_filling;
    std::vector<Event> m_events;
    uint64_t m_submitted = 0;

    std::deque<std::unique_ptr<Block>> m_blocks; // read and compressing, in file order
    std::vector<m4Bytes> m_freeBuffers;
};

bool MDF4_FileWriter::writeDataGroups(const std::vector<MDF4_ChannelGroup*>& written, uint64_t startOffset,
                                      uint64_t progressStep, const std::atomic<bool>& abortFlag)
{
    RecordPipeline pipeline(*this, written, startOffset, progressStep, abortFlag);
    return pipeline.run();
}
