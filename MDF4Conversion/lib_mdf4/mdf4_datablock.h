#pragma once
// Plain data blocks: DT (records of a data group), RD (reduction records of a sample reduction) and SD (signal
// data). No links, no fixed record; the variable part is the data.
//
// As written by a data stream (mdf4_stream.h) a block owns 24 + capacity bytes of the file from its placement
// on and holds m_used bytes of them; its header states only those. As loaded from a file it holds all its data.
#include "mdf4_block.h"

#include <memory>

class M4DataBlock : public m4Block {
public:
    M4DataBlock(uint16_t tag, uint64_t capacity);
    ~M4DataBlock() override;

    uint64_t getVarSize() const override { return m_used; }
    const void* getVarData(uint32_t index, uint64_t& size) override;
    // Reads size data bytes at position: into the buffer when it holds them, else into a new buffer of exactly
    // size bytes (capacity and used := size).
    bool readVarData(uint64_t position, uint64_t size) override;

    void setVarSize(uint64_t size) { m_used = size; }
    uint64_t getUsed() const { return m_used; }
    uint64_t getCapacity() const { return m_capacity; }
    // The capacity alone; the buffer is not touched (resizeBuffer).
    void setCapacity(uint64_t capacity) { m_capacity = capacity; }
    // Reallocates the buffer to n bytes, keeping what fits and zeroing the rest; on failure the buffer is freed
    // and false returned.
    bool resizeBuffer(uint64_t n);
    uint8_t* data() { return m_buffer.get(); }
    const uint8_t* data() const { return m_buffer.get(); }
    // Bytes still free in the buffer.
    uint64_t getFree() const { return m_capacity > m_used ? m_capacity - m_used : 0; }
    // Copies up to size bytes behind the data; returns how many fitted.
    uint64_t append(const void* bytes, uint64_t size);

    // Writes the block (data and header) when it is placed, then places it anew at the end of file with its
    // whole capacity reserved (the file extended) and no data. Returns the new position, 0 on failure.
    uint64_t startNext(MDF4File* file);
    // A block loaded from the file that ends the file takes capacity bytes of data room from its position on
    // (the caller has made sure nothing lies behind it).
    void takeRoom(uint64_t capacity);
    // The block keeps only the room its data takes (the rest was cut off the file): capacity := used.
    void giveRoomBack();

private:
    uint64_t m_capacity;
    uint64_t m_used = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
};

class M4DTBlock : public M4DataBlock {
public:
    static constexpr uint16_t TAG = M4ID_DT;
    explicit M4DTBlock(uint64_t capacity = 0) : M4DataBlock(M4ID_DT, capacity) {}
};

class M4RDBlock : public M4DataBlock {
public:
    static constexpr uint16_t TAG = M4ID_RD;
    explicit M4RDBlock(uint64_t capacity = 0) : M4DataBlock(M4ID_RD, capacity) {}
};

class M4SDBlock : public M4DataBlock {
public:
    static constexpr uint16_t TAG = M4ID_SD;
    explicit M4SDBlock(uint64_t capacity = 0) : M4DataBlock(M4ID_SD, capacity) {}
};
