/*
 * Stores a file inside an AT block or records it there by name, size and digest. Embedding runs in
 * three steps that share m_cursor, the position for the next byte: beginEmbed writes a preliminary
 * header, writeEmbedded appends at the end of the file, and endEmbed rewrites the header with the
 * final size and checksum. Referencing saves the name as a TX first, because the AT needs its
 * position as a link.
 */
#include "mdf4_attachment.h"
#include "mdf4_file.h"
#include "mdf4_text.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kChunk = 4096;

// The name stored for a referenced file: the part after the last backslash or slash, else after the last colon.
QString storedName(const QString& path, bool keepPath)
{
    if (keepPath)
        return path;
    // "C:\data\a.txt" gives "a.txt", and "C:a.txt" does too through the colon. A bare name leaves
    // cut at -1, so mid(0) returns it whole.
    int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char(':'));
    return path.mid(cut + 1);
}

void storeDigest(uint8_t (&checksum)[16], const QByteArray& digest)
{
    std::memcpy(checksum, digest.constData(), std::min<size_t>(16, static_cast<size_t>(digest.size())));
}

} // namespace

M4ATBlock::M4ATBlock() : m4BlockImpl(M4_AT_LINKS) {}

M4ATBlock::M4ATBlock(MDF4File* file, uint16_t creatorIndex) : m4BlockImpl(M4_AT_LINKS)
{
    at_creator_index = creatorIndex;
    m_File = file;
    m_md5 = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
}

M4ATBlock::~M4ATBlock() = default;

const void* M4ATBlock::getVarData(uint32_t, uint64_t&)
{
    // Null ends the data loop in write as a success, so a save with M4_SAVE_DATA leaves the
    // embedded bytes untouched although getVarSize counts them.
    return nullptr;
}

bool M4ATBlock::readVarData(uint64_t position, uint64_t size)
{
    const uint64_t n = sizeof(m4ATRecord);
    // The order matters: size >= n keeps size - n from wrapping, and at_embedded_size is valid
    // only after the record was read.
    return size >= n && readFromFile(position, n, static_cast<m4ATRecord*>(this))
           && M4_FILE_CHECK(at_embedded_size <= size - n);
}

uint64_t M4ATBlock::getEmbeddedPosition() const
{
    return m_At ? m_At + M4_BLOCK_HEADER_SIZE + 8ull * getLinkCount() + sizeof(m4ATRecord) : 0;
}

bool M4ATBlock::beginEmbed(bool withMD5)
{
    M4_ASSERT(m_At == 0);
    M4_ASSERT(at_original_size == 0);
    if (withMD5)
        at_flags |= AT_FL_MD5_VALID;
    if (!m_md5)
        m_md5 = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
    m_md5->reset();
    if (!save(m_File, M4_SAVE_PLACE))
        return false;
    // A nonzero cursor marks embedding as begun; writeEmbedded and endEmbed refuse to work while
    // it is 0.
    m_cursor = writeHeader();
    return m_cursor != 0;
}

bool M4ATBlock::writeEmbedded(const void* bytes, uint32_t count)
{
    if (!m_File || m_cursor == 0)
        return false;
    // The bytes must stay contiguous. Once another block has been reserved, the file's end lies
    // beyond the cursor and writing here would overwrite that block.
    const bool stillLastBlock = m_File->getEnd() == m_cursor;
    M4_ASSERT(stillLastBlock);
    if (!stillLastBlock)
        return false;
    if (count == 0)
        return true;
    if (at_flags & AT_FL_MD5_VALID)
        m_md5->addData(static_cast<const char*>(bytes), static_cast<int>(count));
    if (!m_File->write(m_cursor, count, bytes))
        return false;
    m_cursor += count;
    // The owned space grows in step with at_embedded_size, so the header rewrite in endEmbed finds
    // the block no longer than what it owns.
    m_owned += count;
    at_original_size += count;
    at_embedded_size += count;
    return true;
}

bool M4ATBlock::endEmbed()
{
    if (m_cursor == 0)
        return false;
    at_original_size = at_embedded_size;
    if (at_flags & AT_FL_MD5_VALID)
        storeDigest(at_md5_checksum, m_md5->result());
    // Set only now, so the header written by beginEmbed does not yet announce embedded data.
    at_flags |= AT_FL_EMBEDDED;
    return writeHeader() != 0;
}

bool M4ATBlock::embedFile(const QString& path, bool withMD5)
{
    mDirectFile source;
    if (!source.openForReading(path))
        return false;
    if (!beginEmbed(withMD5))
        return false;
    const uint64_t size = source.size();
    char chunk[kChunk];
    // A file of 10000 bytes is copied as 4096, 4096 and 1808 bytes. An empty file skips the loop
    // and still gets a complete AT.
    for (uint64_t offset = 0; offset < size; offset += kChunk) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunk, size - offset));
        if (!source.read(offset, n, chunk) || !writeEmbedded(chunk, n))
            return false;
    }
    return endEmbed();
}

bool M4ATBlock::referenceFile(const QString& path, bool keepPath, bool withMD5)
{
    mDirectFile source;
    if (!m_File || !source.openForReading(path))
        return false;
    at_original_size = source.size();
    if (withMD5) {
        QCryptographicHash md5(QCryptographicHash::Md5);
        char chunk[kChunk];
        for (uint64_t offset = 0; offset < at_original_size; offset += kChunk) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunk, at_original_size - offset));
            if (!source.read(offset, n, chunk))
                return false;
            md5.addData(chunk, static_cast<int>(n));
        }
        storeDigest(at_md5_checksum, md5.result());
        at_flags |= AT_FL_MD5_VALID;
    }
    source.close();
    M4TXBlock name(storedName(path, keepPath));
    const uint64_t p = name.save(m_File, M4_SAVE_ALL);
    if (p == 0)
        return false;
    setLinkValue(AT_TX_FILENAME, p);
    // save returns the position even when writing failed, hence the extra look at the file's
    // failed state.
    return save(m_File, M4_SAVE_ALL) != 0 && !m_File->hasFailed();
}
