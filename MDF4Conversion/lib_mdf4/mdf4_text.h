#pragma once
// Text blocks: M4TXBlock (TX, plain UTF-8 text) and M4MDBlock (MD, an XML fragment in UTF-8). In the file the
// variable part is the text followed by one zero byte. Texts come from a QString (converted to UTF-8; Qt's
// 16-bit strings keep surrogate pairs together, so characters beyond U+FFFF become four bytes) or from UTF-8
// bytes taken as they are. A text ends at its first zero character.
//
// Text blocks are usually built on the writer's stack, linked with setTX / setTXorMD / setLink (which place and
// write them) and destroyed at once.
#include "mdf4_block.h"

#include <QByteArray>
#include <QString>

#include <memory>

class M4TXBlock : public m4Block {
public:
    static constexpr uint16_t TAG = M4ID_TX;
    M4TXBlock();
    explicit M4TXBlock(const QString& text);
    explicit M4TXBlock(const char* utf8);
    explicit M4TXBlock(const QByteArray& utf8);
    ~M4TXBlock() override;

    uint64_t getVarSize() const override { return static_cast<uint64_t>(m_length) + 1; }
    const void* getVarData(uint32_t index, uint64_t& size) override;
    bool readVarData(uint64_t position, uint64_t size) override;

    // The text without its terminating zero.
    QByteArray getUtf8() const;
    QString getText() const { return QString::fromUtf8(getUtf8()); }
    uint32_t getLength() const { return m_length; }
    uint32_t getCapacity() const { return m_capacity; }

protected:
    M4TXBlock(uint16_t id, const char* utf8, size_t length);

private:
    void assign(const char* utf8, size_t length);
    bool reserveBytes(uint64_t needed);

    std::unique_ptr<char[]> m_text;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
};

class M4MDBlock : public M4TXBlock {
public:
    static constexpr uint16_t TAG = M4ID_MD;
    M4MDBlock();
    explicit M4MDBlock(const QString& xml);
    explicit M4MDBlock(const char* utf8);
    explicit M4MDBlock(const QByteArray& utf8);
};
