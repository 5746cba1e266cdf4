#pragma once
// Attachments (AT): a file put into an MDF4 file, embedded (its bytes stored in the AT block) or referenced (its
// name, size and MD5 checksum). The caller chains the AT with M4HDBlock::addAT.
//
// Embedding piece by piece: beginEmbed places the block and writes its header part, writeEmbedded appends bytes
// behind it, endEmbed completes the record. The embedded bytes run past the block's first placement, so the AT
// must stay the last block of the file until endEmbed; a write after another block was placed is refused.
#include "mdf4_block.h"

#include <QString>

#include <memory>

class QCryptographicHash;

class M4ATBlock : public m4BlockImpl<m4ATRecord, uint8_t, M4ID_AT> {
public:
    // An AT to be loaded from a file.
    M4ATBlock();
    // A new AT of file (bound, not placed) created by the file-history entry number creatorIndex.
    M4ATBlock(MDF4File* file, uint16_t creatorIndex);
    ~M4ATBlock() override;

    // The embedded bytes are written by the embedding operations themselves, never by write.
    uint64_t getVarSize() const override { return at_embedded_size; }
    const void* getVarData(uint32_t index, uint64_t& size) override;
    // Reads the record only: embedded bytes stay in the file (getEmbeddedPosition).
    bool readVarData(uint64_t position, uint64_t size) override;

    bool beginEmbed(bool withMD5);
    bool writeEmbedded(const void* bytes, uint32_t count);
    bool endEmbed();
    // Embeds the whole file at path, read in chunks of 4096 bytes.
    bool embedFile(const QString& path, bool withMD5);
    // Attaches the file at path by name: size and (withMD5) checksum, and a TX with the name, cut after the last
    // backslash or slash (or, when there is none, after the last colon) unless keepPath.
    bool referenceFile(const QString& path, bool keepPath, bool withMD5);

    // File position of the embedded bytes, 0 before they exist.
    uint64_t getEmbeddedPosition() const;

private:
    uint64_t m_cursor = 0;
    std::unique_ptr<QCryptographicHash> m_md5;
};
