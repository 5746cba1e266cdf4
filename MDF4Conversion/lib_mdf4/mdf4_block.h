#pragma once
// The block model: m4Array, the abstract block m4Block and the template m4BlockImpl from which every block
// class of the file format derives.
//
// A block object knows its file, its position, its 24-byte header, its link table, its fixed record and its
// variable part. It is placed by its first save (space reserved at the end of the file, 8-byte aligned), may be
// written any number of times at that position, and can be loaded from a file position. The space a block owns
// is fixed by its first placement; a block that grows afterwards may be rewritten only while it is still the last
// block of the file (it then claims the space behind it). Growing any other block would overwrite its neighbour:
// that is refused as a broken invariant.
//
// Destroying a block never touches the file. One thread uses a block at a time.
#include "mdf4_assert.h"
#include "mdf4_layout.h"

#include <cstring>
#include <new>
#include <vector>

class MDF4File;

// A growable array of zero-initialised elements: link tables (u64), conversion values (double), list offsets
// (u64) and byte buffers.
template <typename T>
class m4Array {
public:
    uint32_t getCount() const { return static_cast<uint32_t>(m_items.size()); }
    uint64_t getBytes() const { return static_cast<uint64_t>(m_items.size()) * sizeof(T); }
    T* data() { return m_items.empty() ? nullptr : m_items.data(); }
    const T* data() const { return m_items.empty() ? nullptr : m_items.data(); }
    T& operator[](uint32_t i) { return m_items[i]; }
    const T& operator[](uint32_t i) const { return m_items[i]; }

    // Appends n zero elements and returns the first of them; null for n = 0 or when memory cannot be had (the
    // array is then left empty).
    T* grow(uint32_t n)
    {
        if (n == 0)
            return nullptr;
        const size_t old = m_items.size();
        try {
            m_items.resize(old + n, T{});
        } catch (const std::bad_alloc&) {
            release();
            return nullptr;
        }
        return m_items.data() + old;
    }
    // Sets the count: new elements are zero, surplus ones dropped. False when memory cannot be had.
    bool resize(uint32_t n)
    {
        try {
            m_items.resize(n, T{});
        } catch (const std::bad_alloc&) {
            release();
            return false;
        }
        return true;
    }
    void release() { std::vector<T>().swap(m_items); }

private:
    std::vector<T> m_items;
};

// Flags of m4Block::save.
enum : uint32_t { M4_SAVE_PLACE = 0, M4_SAVE_HEADER = 1, M4_SAVE_DATA = 2, M4_SAVE_ALL = 3 };

class m4Block {
public:
    explicit m4Block(uint32_t linkCount);
    virtual ~m4Block();
    m4Block(const m4Block&) = delete;
    m4Block& operator=(const m4Block&) = delete;

    // Size of and pointer to the fixed record (none in the base).
    virtual uint32_t getFixedSize() const { return 0; }
    virtual void* getFixedData() { return nullptr; }
    // Size of the variable part; chunk number index of it (on entry size holds the bytes still to be written, on
    // return the size of this chunk); null when there is no such chunk.
    virtual uint64_t getVarSize() const = 0;
    virtual const void* getVarData(uint32_t index, uint64_t& size) = 0;
    // Binds the block to a block already in the file whose header was read at position. A block with fewer
    // links than its type defines, or too short for its type's fixed record, does not load: writing to it later
    // would overrun the space it owns.
    virtual bool load(MDF4File* file, uint64_t position, const m4BlockHeader& header);
    // Reads the fixed record and the variable part that begin at position and together take size bytes.
    virtual bool readVarData(uint64_t position, uint64_t size) = 0;

    uint16_t hdrID() const { return m_hdr.hdr_id; }

    // Binds, places and writes the block (flags: M4_SAVE_HEADER header, links and record; M4_SAVE_DATA the
    // variable part). Returns the position, also when the write failed (the file's failed state tells);
    // 0 when neither block nor call names a file or no space could be reserved.
    uint64_t save(MDF4File* file, uint32_t flags);
    // Writes the header part and/or the variable part at the block's position.
    bool write(bool data, bool header);
    // Writes header, links and fixed record; returns the offset just after them, 0 on failure.
    uint64_t writeHeader();
    // Saves other into this block's file and stores its position as link index, when that link is still 0
    // (the table grows when index lies beyond it). Only the link table in memory changes: the caller rewrites
    // this block.
    bool setLink(m4Block& other, uint32_t index);
    // setLink for a TX block, and for a TX or MD block.
    bool setTX(m4Block& TX, uint32_t index);
    bool setTXorMD(m4Block& TXorMD, uint32_t index);

    MDF4File* getFile() const { return m_File; }
    uint64_t getPosition() const { return m_At; }
    const m4BlockHeader& getHeader() const { return m_hdr; }
    uint32_t getLinkCount() const { return m_links.getCount(); }
    // Link index, 0 when the table is shorter.
    uint64_t getLink(uint32_t index) const { return index < m_links.getCount() ? m_links[index] : 0; }
    // Stores a position in link index directly, growing the table when needed (the chaining operations).
    void setLinkValue(uint32_t index, uint64_t position);
    // Sets the number of links (new ones 0).
    void setLinkCount(uint32_t count);
    // 24 + 8 × links + fixed record + variable part: the length the block has now.
    uint64_t getBlockLength() const;
    // Whether nothing was placed behind the block: it may still grow.
    bool isLastBlock() const;

protected:
    // Places the block at a position reserved by the caller that owns size bytes (the data lists and the DZ
    // writer, which serve several blocks of the file with one object).
    void bindAt(MDF4File* file, uint64_t position, uint64_t owned);
    // Reads count bytes at offset of the bound file, after checking that the file holds them.
    bool readFromFile(uint64_t offset, uint64_t count, void* buffer);
    // Whether the bound file holds count bytes at offset (a length read from a file is checked before memory
    // is allocated for it).
    bool fileHolds(uint64_t offset, uint64_t count) const;

    MDF4File* m_File = nullptr;
    uint64_t m_At = 0;
    uint64_t m_owned = 0; // bytes of the file this block owns from m_At on
    m4BlockHeader m_hdr{};
    m4Array<uint64_t> m_links;
    uint32_t m_typeLinks = 0; // the links the block type defines: a block read from a file has at least these

private:
    bool claimSpace();
};

// Base of the block classes with a fixed record Record and a variable part of T elements; ID is the hdr_id.
template <typename Record, typename T, uint16_t ID>
class m4BlockImpl : public m4Block, public Record {
public:
    static constexpr uint16_t TAG = ID;

    explicit m4BlockImpl(uint32_t linkCount) : m4Block(linkCount), Record{} { m_hdr.hdr_id = ID; }

    uint32_t getFixedSize() const override { return sizeof(Record); }
    void* getFixedData() override { return static_cast<Record*>(this); }
    uint64_t getVarSize() const override { return m_var.getBytes(); }
    const void* getVarData(uint32_t index, uint64_t& szRemain) override
    {
        if (index > 0) {
            m4AssertFailed("FALSE", __FILE__, __LINE__);
            return nullptr;
        }
        M4_ASSERT(szRemain == m_var.getBytes());
        szRemain = m_var.getBytes();
        return m_var.data();
    }
    bool readVarData(uint64_t position, uint64_t size) override
    {
        const uint64_t n = sizeof(Record);
        if (size < n || !readFromFile(position, n, static_cast<Record*>(this)))
            return false;
        if (size == n)
            return true;
        const uint64_t rest = size - n;
        if (!fileHolds(position + n, rest) || (rest + sizeof(T) - 1) / sizeof(T) > UINT32_MAX)
            return false;
        m_var.release();
        if (!m_var.grow(static_cast<uint32_t>((rest + sizeof(T) - 1) / sizeof(T))))
            return false;
        return readFromFile(position + n, rest, m_var.data());
    }

    Record& record() { return *this; }
    const Record& record() const { return *this; }
    m4Array<T>& getVar() { return m_var; }
    const m4Array<T>& getVar() const { return m_var; }

protected:
    m4Array<T> m_var;
};
