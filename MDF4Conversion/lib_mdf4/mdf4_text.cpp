/*
 * Holds a block's text in one growing buffer, hands it out as the block's variable part and reads
 * it back. The constructors funnel into the protected one, which sets the header id and copies the
 * bytes through assign. The buffer needs room for a terminating zero that m_length leaves out.
 */
#include "mdf4_text.h"
#include "mdf4_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kInitialCapacity = 256;

// The bytes of a text up to its first zero.
size_t textLength(const char* bytes, size_t available)
{
    const void* zero = std::memchr(bytes, 0, available);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : available;
}

QByteArray utf8Of(const QString& text)
{
    const int zero = text.indexOf(QChar(0));
    return (zero < 0 ? text : text.left(zero)).toUtf8();
}

} // namespace

M4TXBlock::M4TXBlock() : M4TXBlock(M4ID_TX, "", 0) {}

M4TXBlock::M4TXBlock(const QString& text) : M4TXBlock(QByteArray(utf8Of(text))) {}

M4TXBlock::M4TXBlock(const char* utf8) : M4TXBlock(M4ID_TX, utf8 ? utf8 : "", utf8 ? std::strlen(utf8) : 0) {}

M4TXBlock::M4TXBlock(const QByteArray& utf8)
    : M4TXBlock(M4ID_TX, utf8.constData(), textLength(utf8.constData(), static_cast<size_t>(utf8.size())))
{
}

M4TXBlock::M4TXBlock(uint16_t id, const char* utf8, size_t length) : m4Block(0)
{
    m_hdr.hdr_id = id;
    assign(utf8, length);
}

M4TXBlock::~M4TXBlock() = default;

// Growth doubles the buffer, or takes the needed size if that is larger: from 256 bytes, 300 gives
// 512 and 600 gives 600. On failure the old buffer and its text stay.
bool M4TXBlock::reserveBytes(uint64_t needed)
{
    if (needed <= m_capacity && m_text)
        return true;
    if (needed > UINT32_MAX)
        return false;
    uint64_t capacity = m_capacity ? m_capacity : kInitialCapacity;
    if (needed > capacity)
        capacity = std::max<uint64_t>(2 * capacity, needed);
    if (capacity > UINT32_MAX)
        capacity = UINT32_MAX;
    std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]);
    if (!grown)
        return false;
    if (m_length)
        std::memcpy(grown.get(), m_text.get(), m_length);
    m_text = std::move(grown);
    m_capacity = static_cast<uint32_t>(capacity);
    return true;
}

void M4TXBlock::assign(const char* utf8, size_t length)
{
    m_length = 0;
    // Room for the text and its terminating zero.
    if (!reserveBytes(static_cast<uint64_t>(length) + 1))
        return;
    std::memcpy(m_text.get(), utf8, length);
    m_length = static_cast<uint32_t>(length);
    m_text[m_length] = 0;
}

const void* M4TXBlock::getVarData(uint32_t index, uint64_t& size)
{
    // The text is the single piece, so another index gives null. Reserving here covers a block
    // whose earlier allocation failed; it goes out as one zero byte.
    if (index != 0 || !reserveBytes(static_cast<uint64_t>(m_length) + 1))
        return nullptr;
    m_text[m_length] = 0;
    size = static_cast<uint64_t>(m_length) + 1;
    return m_text.get();
}

bool M4TXBlock::readVarData(uint64_t position, uint64_t size)
{
    if (size == 0 || !fileHolds(position, size) || !reserveBytes(size))
        return false;
    // Cleared before the read, so a failed read leaves an empty text, not the old length over
    // changed bytes.
    m_length = 0;
    if (!readFromFile(position, size, m_text.get()))
        return false;
    m_length = static_cast<uint32_t>(size - 1);
    return true;
}

QByteArray M4TXBlock::getUtf8() const
{
    if (!m_text)
        return QByteArray();
    // A text read from a file may carry zero padding inside m_length: 24 stored bytes with 17 of
    // text give m_length 23, but 17 bytes here.
    return QByteArray(m_text.get(), static_cast<int>(textLength(m_text.get(), m_length)));
}

M4MDBlock::M4MDBlock() : M4TXBlock(M4ID_MD, "", 0) {}

M4MDBlock::M4MDBlock(const QString& xml) : M4MDBlock(QByteArray(utf8Of(xml))) {}

M4MDBlock::M4MDBlock(const char* utf8) : M4TXBlock(M4ID_MD, utf8 ? utf8 : "", utf8 ? std::strlen(utf8) : 0) {}

M4MDBlock::M4MDBlock(const QByteArray& utf8)
    : M4TXBlock(M4ID_MD, utf8.constData(), textLength(utf8.constData(), static_cast<size_t>(utf8.size())))
{
}
