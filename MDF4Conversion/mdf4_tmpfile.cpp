#include "mdf4_tmpfile.h"

#include "mdf4_blockstore.h"
#include "mdf4_conversion_context.h"
#include "mdf4_stream.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

std::atomic<uint64_t> g_writeLimit{UINT64_MAX};

constexpr int kMaxNameAttempts = 1000;

uint64_t loadLe64(const uint8_t* p)
{
    return qFromLittleEndian<quint64>(p);
}

// A staged record (the record-th) whose timestamp t is not above the one before. A fault list this long is not
// kept: the writer finds the faults again when it reads the records back.
Q_NEVER_INLINE void noteStagedFault(MDF4_StagedRecords& stage, uint64_t record, uint64_t t, uint64_t previous)
{
    constexpr size_t kMaxFaults = 1u << 16;
    if (stage.faults.size() < kMaxFaults)
        stage.faults.push_back({record, t, previous});
    else
        stage.tooManyFaults = true;
}

// One more staged record of timestamp t: the first timestamp, or a fault when t is not above the one before.
void noteStagedRecord(MDF4_StagedRecords& stage, uint64_t t)
{
    if (stage.records == 0)
        stage.firstTimestamp = t;
    else if (t <= stage.previous)
        noteStagedFault(stage, stage.records, t, stage.previous);
    stage.previous = t;
    ++stage.records;
}

// The staged records [record, end) of z bytes each, counted and rebased by offset (0: left as written), in one
// pass that stays in registers but for the rare fault.
void settleStagedRecords(MDF4_StagedRecords& stage, uint8_t* record, const uint8_t* end, uint32_t z, uint64_t offset)
{
    if (record < end && stage.records == 0) {
        const uint64_t t = loadLe64(record);
        noteStagedRecord(stage, t);
        qToLittleEndian<quint64>(t - offset, record);
        record += z;
    }
    uint64_t previous = stage.previous;
    uint64_t records = stage.records;
    for (; record < end; record += z) {
        const uint64_t t = loadLe64(record);
        if (Q_UNLIKELY(t <= previous))
            noteStagedFault(stage, records, t, previous);
        previous = t;
        ++records;
        qToLittleEndian<quint64>(t - offset, record);
    }
    stage.previous = previous;
    stage.records = records;
}

} // namespace

QString makeTmpFolder(const QString& folder, bool* made)
{
    std::error_code error;
    const bool created =
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (made)
        *made = created && !error;
    if (!error)
        return QString();
    return QStringLiteral("Unable to create the folder %1: %2.")
        .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(error.message().c_str()));
}

void MDF4_TmpFile::setDefaultWriteLimit(uint64_t limit)
{
    g_writeLimit = limit;
}

MDF4_TmpFile::MDF4_TmpFile(MDF4_Conversion_Context* context, const QString& sigGrpName)
    : folder(context ? context->tmpFolder : QString()), sigGrpName(sigGrpName), m_context(context)
{
    if (m_context)
        ++m_context->tmpFileLimits().liveFiles;
}

MDF4_TmpFile::~MDF4_TmpFile()
{
    endStaging();
    closeHandle();
    if (hasName())
        QFile::remove(m_file.fileName());
    if (m_context)
        --m_context->tmpFileLimits().liveFiles;
}

bool MDF4_TmpFile::failWith(const QString& what, const QString& why)
{
    m_failed = true;
    m_bufferCapacity = 0; // every later record takes the long way, which refuses it
    const QString reason = why.isEmpty() ? m_file.errorString() : why;
    closeHandle();
    if (m_context)
        m_context->fail(toUtf8(what.arg(m_file.fileName(), reason)));
    return false;
}

bool MDF4_TmpFile::create()
{
    const QString base =
        QStringLiteral("%1/%2_%3").arg(folder, sigGrpName).arg(reinterpret_cast<quintptr>(this), 0, 16);
    for (int n = 1; n <= kMaxNameAttempts; ++n) {
        // The address names the file uniquely among the live groups; only leftovers of an earlier conversion
        // can hold the name, and then the "_nr_" form is used. Creating exclusively never reuses a file.
        const QString name = n == 1
                                 ? QString(base + QStringLiteral(".bin"))
                                 : QString(base + QStringLiteral("_nr_") + QString::number(n) + QStringLiteral(".bin"));
        m_file.setFileName(name);
        if (m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            claimOpenSlot();
            if (!m_holdsOpenSlot)
                closeHandle();
            return true;
        }
        if (!QFileInfo::exists(name)) {
            m_failed = true;
            conversionInvariantFailed(m_context, "Unable to create tmp file.", __FILE__, __LINE__,
                                      name + QStringLiteral(": ") + m_file.errorString());
            m_file.setFileName(QString());
            return false;
        }
    }
    m_failed = true;
    conversionInvariantFailed(m_context, "Error in tmp-filename generation.", __FILE__, __LINE__, base);
    m_file.setFileName(QString());
    return false;
}

void MDF4_TmpFile::claimOpenSlot()
{
    if (m_holdsOpenSlot || !m_context)
        return;
    MDF4_TmpFileLimits& limits = m_context->tmpFileLimits();
    if (limits.openFiles < limits.maxOpenFiles) {
        ++limits.openFiles;
        m_holdsOpenSlot = true;
    }
}

bool MDF4_TmpFile::openHandle()
{
    if (m_file.isOpen())
        return true;
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    claimOpenSlot();
    return true;
}

void MDF4_TmpFile::closeHandle()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_holdsOpenSlot) {
        m_holdsOpenSlot = false;
        if (m_context)
            --m_context->tmpFileLimits().openFiles;
    }
}

bool MDF4_TmpFile::writeOut(const uint8_t* bytes, size_t count)
{
    if (!openHandle())
        return failWith(QStringLiteral("Writing the temporary file %1 failed: %2."));
    const uint64_t limit = g_writeLimit.load();
    size_t allowed = count;
    if (limit != UINT64_MAX)
        allowed = m_fileSize >= limit ? 0 : static_cast<size_t>(std::min<uint64_t>(count, limit - m_fileSize));
    // Positioned writes at the file's end: one system call per buffer. A write that stops short (a full disk
    // takes what still fits) has no error of its own: only the next one fails, with the system's reason.
    const int fd = m_file.handle();
    size_t done = 0;
    int error = ENOSPC;
    while (done < allowed) {
        const ssize_t n = ::pwrite(fd, bytes + done, allowed - done, static_cast<off_t>(m_fileSize));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
        m_fileSize += static_cast<uint64_t>(n);
    }
    if (done != count)
        return failWith(QStringLiteral("Writing the temporary file %1 failed: %2."),
                        QString::fromLocal8Bit(std::strerror(error)));
    if (!m_holdsOpenSlot)
        closeHandle();
    return true;
}

bool MDF4_TmpFile::flushBuffer()
{
    if (m_bufferUsed == 0)
        return true;
    const size_t used = m_bufferUsed;
    m_bufferUsed = 0;
    return writeOut(m_buffer.get(), used);
}

bool MDF4_TmpFile::writeRecordSlow(const uint8_t* bytes, size_t count)
{
    if (m_failed)
        return false;
    if (m_stage) {
        // The block may have gone to the store meanwhile: the next records take the way it says.
        const bool ok = settleStaged() && stageRecords(bytes, count);
        if (ok)
            armStaged();
        else
            m_bufferCapacity = 0;
        return ok;
    }
    if (size() == 0 && count >= 8) {
        m_firstTimestamp = loadLe64(bytes);
        m_firstKnown = true;
    }
    if (m_bufferCapacity == 0) {
        // The first record names the file; a buffer is sized only once it has a name.
        if (!hasName() && !create())
            return false;
        size_t capacity = 64u << 10;
        if (m_context) {
            const MDF4_TmpFileLimits& limits = m_context->tmpFileLimits();
            const uint64_t share = limits.bufferBudget / std::max<uint32_t>(limits.liveFiles, 1);
            capacity = static_cast<size_t>(std::clamp<uint64_t>(share, limits.minBufferSize, limits.maxBufferSize));
        }
        if (m_bufferSize != capacity) {
            m_buffer = m4AllocateBytes(capacity);
            m_bufferSize = m_buffer ? capacity : 0;
            if (!m_buffer)
                return failWith(QStringLiteral("Writing the temporary file %1 failed: %2."),
                                QStringLiteral("not enough memory"));
            // It fills before it is written out: its pages are made present in one go here instead of faulting
            // in one at a time while records are put together (a fault costs about 20 µs on a virtual machine).
            m4TouchBytes(m_buffer.get(), capacity);
        }
        m_bufferCapacity = capacity;
        m_write = m_buffer.get();
    }
    if (m_bufferUsed + count > m_bufferCapacity && !flushBuffer())
        return false;
    if (count > m_bufferCapacity)
        return writeOut(bytes, count);
    std::memcpy(m_buffer.get() + m_bufferUsed, bytes, count);
    m_bufferUsed += count;
    return true;
}

void MDF4_TmpFile::clear()
{
    // A group that starts anew may also change its records' size: it is staged again, if at all, later.
    endStaging();
    m_firstKnown = false;
    m_bufferUsed = 0;
    if (m_fileSize == 0 || m_failed)
        return;
    if (!openHandle() || !m_file.resize(0)) {
        failWith(QStringLiteral("Writing the temporary file %1 failed: %2."));
        return;
    }
    m_fileSize = 0;
    if (!m_holdsOpenSlot)
        closeHandle();
}

bool MDF4_TmpFile::peekFirstTimestamp(uint64_t& timestamp) const
{
    if (m_stage) {
        if (m_stage->records > 0) {
            timestamp = m_stage->firstTimestamp;
            return true;
        }
        // Not counted yet: the first record is in the block as written (nothing is rebased before it is counted).
        if (m_bufferUsed >= m_stage->used + 8 && m_stage->used == 0 && m_stage->blocks.empty()) {
            timestamp = loadLe64(m_stage->block);
            return true;
        }
        return false;
    }
    if (size() == 0)
        return false;
    if (m_firstKnown) {
        timestamp = m_firstTimestamp;
        return true;
    }
    if (m_fileSize == 0 && m_bufferUsed >= 8) {
        timestamp = loadLe64(m_buffer.get());
        return true;
    }
    return false;
}

uint64_t MDF4_TmpFile::readFirstTimestamp()
{
    if (m_stage && settleStaged() && m_stage->records > 0)
        return m_stage->firstTimestamp;
    if (m_firstKnown && size() > 0)
        return m_firstTimestamp;
    if (!hasName()) {
        qDebug().noquote() << "MDF4 File is not open! this->sigGrpName" << sigGrpName;
        conversionInvariantFailed(m_context, "file is not open!", __FILE__, __LINE__);
        return 0;
    }
    if (size() == 0) {
        conversionInvariantFailed(m_context, "zero size mdf4 datablock, extracting timestamp not possible", __FILE__,
                                  __LINE__, m_file.fileName());
        return 0;
    }
    // The first record may still be in the buffer (every record is at least 8 bytes long).
    if (m_fileSize == 0)
        return m_bufferUsed >= 8 ? loadLe64(m_buffer.get()) : 0;
    uint8_t bytes[8];
    if (!openHandle() || !m_file.seek(0) || m_file.read(reinterpret_cast<char*>(bytes), 8) != 8) {
        failWith(QStringLiteral("Reading the temporary file %1 failed: %2."));
        return 0;
    }
    if (!m_holdsOpenSlot)
        closeHandle();
    return loadLe64(bytes);
}

bool MDF4_TmpFile::startReading()
{
    if (m_stage) {
        m_readPosition = 0;
        m_inflatedBlock = SIZE_MAX;
        // The store's blocks are taken one at a time, each once it is compressed; a store that failed says so.
        if (m_stage->store->hasFailed())
            m_stage->store->finish();
        return settleStaged() && !m_failed && !m_stage->store->hasFailed();
    }
    if (m_failed || !hasName() || !flushBuffer())
        return false;
    if (!openHandle() || !m_file.seek(0))
        return failWith(QStringLiteral("Reading the temporary file %1 failed: %2."));
    m_readPosition = 0;
    return true;
}

int64_t MDF4_TmpFile::readBlock(uint8_t* destination, uint64_t max)
{
    if (m_stage)
        return readStaged(destination, max);
    uint64_t total = 0;
    while (total < max && m_readPosition < m_fileSize) {
        const uint64_t want = std::min(max - total, m_fileSize - m_readPosition);
        const qint64 n = m_file.read(reinterpret_cast<char*>(destination + total), static_cast<qint64>(want));
        if (n <= 0) {
            failWith(QStringLiteral("Reading the temporary file %1 failed: %2."));
            return -1;
        }
        total += static_cast<uint64_t>(n);
        m_readPosition += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(total);
}

void MDF4_TmpFile::finishReading()
{
    m_inflated.reset();
    m_packedSpare = MDF4_SpillBuffer();
    m_inflatedBlock = SIZE_MAX;
    if (!m_holdsOpenSlot)
        closeHandle();
}

// ---- staging

bool MDF4_TmpFile::startStaging(MDF4_BlockStore* store, uint32_t recordSize, size_t rank)
{
    if (m_stage || m_failed || !store || recordSize < 8 || recordSize > MDF4_BlockStore::kBlockSize
        || size() % recordSize != 0 || !store->takeSlot())
        return false;
    auto stage = std::make_unique<MDF4_StagedRecords>();
    stage->store = store;
    stage->recordSize = recordSize;
    stage->rank = rank;
    stage->haveOffset = store->hasStartOffset();
    stage->startOffset = stage->haveOffset ? store->startOffset() : 0;
    stage->block = store->takeBuffer();
    if (!stage->block) {
        store->giveSlot();
        return false;
    }
    // The records written so far go first, as if they were written now.
    const uint64_t inFile = m_fileSize;
    const size_t buffered = m_bufferUsed;
    m_stage = std::move(stage);
    m_bufferUsed = 0; // nothing goes the short way until the staging is done
    m_bufferCapacity = 0;
    if (inFile > 0 && (!openHandle() || !m_file.seek(0))) {
        failWith(QStringLiteral("Reading the temporary file %1 failed: %2."));
        return true;
    }
    if (inFile + buffered < MDF4_BlockStore::kBlockSize) {
        // They fit the block (as at the usual staging): read and copied straight into it, then counted and rebased
        // in place, as records written into the block are.
        if (inFile > 0 && m_file.read(reinterpret_cast<char*>(m_stage->block), qint64(inFile)) != qint64(inFile)) {
            failWith(QStringLiteral("Reading the temporary file %1 failed: %2."));
            return true;
        }
        if (buffered > 0)
            std::memcpy(m_stage->block + inFile, m_buffer.get(), buffered);
        m_bufferUsed = size_t(inFile) + buffered;
        if (!settleStaged())
            return true;
    } else {
        std::vector<uint8_t> chunk(std::max<size_t>(1, (256u << 10) / recordSize) * recordSize);
        for (uint64_t done = 0; done < inFile;) {
            const qint64 want = static_cast<qint64>(std::min<uint64_t>(chunk.size(), inFile - done));
            if (m_file.read(reinterpret_cast<char*>(chunk.data()), want) != want) {
                failWith(QStringLiteral("Reading the temporary file %1 failed: %2."));
                return true;
            }
            if (!stageRecords(chunk.data(), size_t(want)))
                return true;
            done += uint64_t(want);
        }
        // The buffered records follow the file's (staging leaves the write buffer alone).
        if (buffered > 0 && !stageRecords(m_buffer.get(), buffered))
            return true;
    }
    // The file keeps its name, empty. With compressing threads the write buffer is kept, unused, until the group
    // goes (or starts anew, unstaged): giving its memory back now would stop the parse until the compressing
    // threads, which make their memory ready meanwhile, let the process's memory map go. Alone, its memory makes
    // room for the block buffer.
    if (inFile > 0 && !m_file.resize(0)) {
        failWith(QStringLiteral("Writing the temporary file %1 failed: %2."));
        return true;
    }
    closeHandle();
    m_fileSize = 0;
    if (!store->hasThreads()) {
        m_buffer = m4Bytes();
        m_bufferSize = 0;
    }
    armStaged();
    return true;
}

void MDF4_TmpFile::armStaged()
{
    MDF4_StagedRecords& stage = *m_stage;
    m_bufferUsed = static_cast<size_t>(stage.used);
    m_write = stage.block;
    m_bufferCapacity = 0;
    if (m_write && !m_failed && !stage.sealed)
        m_bufferCapacity = static_cast<size_t>(
            stage.used + (MDF4_BlockStore::kBlockSize - stage.used - 1) / stage.recordSize * stage.recordSize);
}

bool MDF4_TmpFile::settleStaged()
{
    MDF4_StagedRecords& stage = *m_stage;
    if (m_bufferUsed != stage.used) {
        const uint32_t z = stage.recordSize;
        if (!MDF4_CONVERSION_INVARIANT(m_context, m_bufferUsed > stage.used && (m_bufferUsed - stage.used) % z == 0,
                                       "Extracted data-size have to match a channel-grp record-sample in size.")) {
            m_failed = true;
            m_bufferCapacity = 0;
            return false;
        }
        settleStagedRecords(stage, stage.block + stage.used, stage.block + m_bufferUsed, z,
                            stage.haveOffset ? stage.startOffset : 0);
        stage.used = m_bufferUsed;
    }
    if (!stage.haveOffset && stage.store->hasStartOffset())
        adoptOffset(stage.store->startOffset());
    return true;
}

void MDF4_TmpFile::adoptOffset(uint64_t offset)
{
    MDF4_StagedRecords& stage = *m_stage;
    if (stage.haveOffset)
        return;
    // Before the offset, nothing went to the store: the block holds whole records from its start, as written.
    const uint32_t z = stage.recordSize;
    uint8_t* const end = stage.block + stage.used;
    for (uint8_t* record = stage.block; record + z <= end; record += z)
        qToLittleEndian<quint64>(loadLe64(record) - offset, record);
    stage.startOffset = offset;
    stage.haveOffset = true;
}

void MDF4_TmpFile::endStaging()
{
    if (!m_stage)
        return;
    MDF4_BlockStore* store = m_stage->store;
    for (size_t block : m_stage->blocks)
        store->drop(block);
    store->giveBuffer(m_stage->block);
    store->giveSlot();
    m_stage.reset();
    m_bufferCapacity = 0; // the next record sizes a write buffer again
    m_bufferUsed = 0;
    m_write = nullptr;
}

bool MDF4_TmpFile::stageRecords(const uint8_t* bytes, size_t count)
{
    MDF4_StagedRecords& stage = *m_stage;
    const uint32_t z = stage.recordSize;
    if (!MDF4_CONVERSION_INVARIANT(m_context, count % z == 0 && !stage.sealed,
                                   "Extracted data-size have to match a channel-grp record-sample in size.")) {
        m_failed = true;
        return false;
    }
    if (!stage.haveOffset && stage.store->hasStartOffset())
        adoptOffset(stage.store->startOffset());
    for (const uint8_t* record = bytes; record < bytes + count; record += z) {
        const uint64_t t = loadLe64(record);
        noteStagedRecord(stage, t);
        if (stage.used + z < MDF4_BlockStore::kBlockSize) {
            // The usual case: the record fits the block with room to spare.
            uint8_t* to = stage.block + stage.used;
            std::memcpy(to, record, z);
            if (stage.haveOffset)
                qToLittleEndian<quint64>(t - stage.startOffset, to);
            stage.used += z;
            continue;
        }
        // The block fills: it goes to the store, rebased, so the offset is needed now.
        if (!stage.haveOffset)
            adoptOffset(stage.store->requireStartOffset());
        uint8_t rebased[8];
        qToLittleEndian<quint64>(t - stage.startOffset, rebased);
        if (!stageBytes(rebased, 8) || !stageBytes(record + 8, z - 8))
            return false;
    }
    return true;
}

bool MDF4_TmpFile::stageBytes(const uint8_t* bytes, uint64_t count)
{
    MDF4_StagedRecords& stage = *m_stage;
    while (count > 0) {
        const uint64_t take = std::min(count, MDF4_BlockStore::kBlockSize - stage.used);
        std::memcpy(stage.block + stage.used, bytes, take);
        stage.used += take;
        bytes += take;
        count -= take;
        if (stage.used == MDF4_BlockStore::kBlockSize) {
            stage.blocks.push_back(stage.store->submit(stage.block, stage.recordSize, MDF4_BlockStore::kBlockSize, stage.rank));
            stage.used = 0;
            stage.block = stage.store->takeBuffer();
            if (!stage.block) {
                m_failed = true;
                m_stage->store->finish(); // reports the reason
                return false;
            }
        }
    }
    return true;
}

void MDF4_TmpFile::sealStaged(uint64_t startOffset)
{
    if (!m_stage || !settleStaged() || m_failed)
        return;
    // A log that ended before the store's offset was fixed: the writer's own is the right one.
    if (!m_stage->haveOffset) {
        if (!m_stage->store->hasStartOffset())
            m_stage->store->setStartOffset(startOffset);
        adoptOffset(m_stage->store->startOffset());
    }
    if (m_stage->tooManyFaults || m_stage->startOffset != startOffset || m_stage->sealed || m_stage->used == 0)
        return;
    MDF4_StagedRecords& stage = *m_stage;
    stage.blocks.push_back(stage.store->submit(stage.block, stage.recordSize, stage.used, stage.rank));
    stage.block = nullptr; // the store's again
    stage.sealed = true;
    armStaged();
}

const MDF4_StagedRecords* MDF4_TmpFile::stagedFor(uint64_t startOffset)
{
    if (!m_stage || !settleStaged() || m_failed || !m_stage->haveOffset || m_stage->tooManyFaults
        || m_stage->startOffset != startOffset)
        return nullptr;
    // The blocks are taken one at a time as they are compressed (MDF4_BlockStore::packed); a store that failed
    // says so now.
    if (m_stage->store->hasFailed()) {
        m_stage->store->finish();
        return nullptr;
    }
    return m_stage.get();
}

// The staged records back as they were written: the store's blocks inflated and untransposed, then the block
// being filled, each record's timestamp with the store's offset added again. Reads whole records.
int64_t MDF4_TmpFile::readStaged(uint8_t* destination, uint64_t max)
{
    MDF4_StagedRecords& stage = *m_stage;
    const uint64_t z = stage.recordSize;
    const uint64_t start = m_readPosition;
    const uint64_t end = std::min(start + max / z * z, size());
    if (!MDF4_CONVERSION_INVARIANT(m_context, start % z == 0, "tmp-file read-position not at a record"))
        return -1;
    uint64_t total = 0;
    while (m_readPosition < end) {
        const size_t index = static_cast<size_t>(m_readPosition / MDF4_BlockStore::kBlockSize);
        const uint64_t offset = m_readPosition % MDF4_BlockStore::kBlockSize;
        const uint8_t* source = stage.block;
        if (index < stage.blocks.size()) {
            // A sealed file's last block holds the records of the last, partial one.
            const uint64_t blockBytes =
                stage.sealed && index + 1 == stage.blocks.size() ? stage.used : MDF4_BlockStore::kBlockSize;
            if (m_inflatedBlock != index) {
                uint64_t packedSize = 0;
                const uint8_t* packed = stage.store->packed(stage.blocks[index], packedSize, m_packedSpare);
                if (!m_inflated)
                    m_inflated = m4AllocateBytes(2 * MDF4_BlockStore::kBlockSize);
                uint8_t* transposed = m_inflated.get() + MDF4_BlockStore::kBlockSize;
                if (!m_inflated || !packed
                    || m4Inflate(transposed, blockBytes, packed, packedSize) != M4_Z_STREAM_END) {
                    failWith(QStringLiteral("Reading the temporary file %1 failed: %2."),
                             m_inflated ? QStringLiteral("a compressed block does not inflate")
                                        : QStringLiteral("not enough memory"));
                    return -1;
                }
                m4Untranspose(m_inflated.get(), transposed, blockBytes, stage.recordSize);
                m_inflatedBlock = index;
            }
            source = m_inflated.get();
        }
        const uint64_t take = std::min(end - m_readPosition, MDF4_BlockStore::kBlockSize - offset);
        std::memcpy(destination + total, source + offset, take);
        total += take;
        m_readPosition += take;
    }
    for (uint64_t at = 0; at < total; at += z)
        qToLittleEndian<quint64>(loadLe64(destination + at) + stage.startOffset, destination + at);
    return static_cast<int64_t>(total);
}
