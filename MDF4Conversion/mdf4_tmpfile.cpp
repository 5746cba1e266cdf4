#include "mdf4_tmpfile.h"

#include "mdf4_conversion_context.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<uint64_t> g_writeLimit{UINT64_MAX};

constexpr int kMaxNameAttempts = 1000;

uint64_t loadLe64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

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
    if (!m_file.seek(static_cast<qint64>(m_fileSize)))
        return failWith(QStringLiteral("Writing the temporary file %1 failed: %2."));
    const uint64_t limit = g_writeLimit.load();
    size_t allowed = count;
    if (limit != UINT64_MAX)
        allowed = m_fileSize >= limit ? 0 : static_cast<size_t>(std::min<uint64_t>(count, limit - m_fileSize));
    // A write that stops short (a full disk takes what still fits) has no error of its own: only the next one
    // fails, with the system's reason.
    size_t done = 0;
    while (done < allowed) {
        const qint64 n =
            m_file.write(reinterpret_cast<const char*>(bytes + done), static_cast<qint64>(allowed - done));
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
        m_fileSize += static_cast<uint64_t>(n);
    }
    if (done != count) {
        const bool failed = done < allowed && m_file.error() != QFileDevice::NoError;
        return failWith(QStringLiteral("Writing the temporary file %1 failed: %2."),
                        failed ? QString() : QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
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
    return writeOut(m_buffer.data(), used);
}

bool MDF4_TmpFile::writeRecordSlow(const uint8_t* bytes, size_t count)
{
    if (m_failed)
        return false;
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
        m_buffer.resize(capacity);
        m_bufferCapacity = capacity;
    }
    if (m_bufferUsed + count > m_bufferCapacity && !flushBuffer())
        return false;
    if (count > m_bufferCapacity)
        return writeOut(bytes, count);
    std::memcpy(m_buffer.data() + m_bufferUsed, bytes, count);
    m_bufferUsed += count;
    return true;
}

void MDF4_TmpFile::clear()
{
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

uint64_t MDF4_TmpFile::readFirstTimestamp()
{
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
        return m_bufferUsed >= 8 ? loadLe64(m_buffer.data()) : 0;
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
    if (m_failed || !hasName() || !flushBuffer())
        return false;
    if (!openHandle() || !m_file.seek(0))
        return failWith(QStringLiteral("Reading the temporary file %1 failed: %2."));
    m_readPosition = 0;
    return true;
}

int64_t MDF4_TmpFile::readBlock(uint8_t* destination, uint64_t max)
{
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
    if (!m_holdsOpenSlot)
        closeHandle();
}
