#pragma once
// The structure blocks of an MDF4 file: header (HD), file history (FH), data group (DG), channel group (CG),
// channel (CN), and the blocks this program only reads or chains (SI, CA, CH, EV, AT, SR).
//
// Chains: a block that heads a chain (HD, DG, CG) keeps only the last block of its chain in memory and owns it.
// Each chaining operation saves the new block (places and writes it), links it from the holder (first block) or
// from the previous tail, whose header part is rewritten, deletes the previous tail and keeps the new block.
// The holder itself is not rewritten: the caller rewrites it (the HD after addDG, the DG after addCG, the CG
// after addCN). In a file opened for writing, a holder whose chain is in the file but not in memory first loads
// the chain's last block from the file as its tail. Each returns the block, which stays owned by the holder; null when
// it could not be placed (the block is then deleted and the chain left as it was), or for a null block, which deletes
// the tail.
#include "mdf4_attachment.h"
#include "mdf4_block.h"
#include "mdf4_time.h"

#include <memory>

class M4MDBlock;
class M4DGBlock;
class M4CGBlock;
class M4CNBlock;
class m4DataStream;
class m4DataStreamEx;
class m4DZStream;
class m4DZStreamEx;

class M4FHBlock : public m4BlockImpl<m4FHRecord, uint8_t, M4ID_FH> {
public:
    M4FHBlock();
    // The current time in the record; with a file the block is placed there (not written).
    explicit M4FHBlock(MDF4File* file);
    // Links the history comment (fh_md_comment) when it is still 0; the FH must be bound to a file. The FH
    // itself is not rewritten.
    bool setComment(M4MDBlock& md);

    m4TimeRecord getTime() const;
    void setTime(const m4TimeRecord& time);
};

class M4EVBlock : public m4BlockImpl<m4EVRecord, uint8_t, M4ID_EV> {
public:
    M4EVBlock() : m4BlockImpl(M4_EV_LINKS) {}
};

class M4HDBlock : public m4BlockImpl<m4HDRecord, uint8_t, M4ID_HD> {
public:
    M4HDBlock();
    ~M4HDBlock() override;

    M4FHBlock* addFH(std::unique_ptr<M4FHBlock> fh);
    M4DGBlock* addDG(std::unique_ptr<M4DGBlock> dg);
    M4ATBlock* addAT(std::unique_ptr<M4ATBlock> at);
    M4EVBlock* addEV(std::unique_ptr<M4EVBlock> ev);

    M4FHBlock* getLastFH() const { return m_lastFH.get(); }
    M4DGBlock* getLastDG() const { return m_lastDG.get(); }

    m4TimeRecord getTime() const;
    void setTime(const m4TimeRecord& time);

private:
    std::unique_ptr<M4FHBlock> m_lastFH;
    std::unique_ptr<M4ATBlock> m_lastAT;
    std::unique_ptr<M4DGBlock> m_lastDG;
    std::unique_ptr<M4EVBlock> m_lastEV;
};

class M4CNBlock : public m4BlockImpl<m4CNRecord, uint8_t, M4ID_CN> {
public:
    M4CNBlock() : m4BlockImpl(M4_CN_LINKS) {}
};

class M4CGBlock : public m4BlockImpl<m4CGRecord, uint8_t, M4ID_CG> {
public:
    M4CGBlock();
    ~M4CGBlock() override;

    // Appends a channel. With previous given, the previous channel is linked and rewritten as always but handed
    // to the caller instead of being deleted.
    M4CNBlock* addCN(std::unique_ptr<M4CNBlock> cn, std::unique_ptr<M4CNBlock>* previous = nullptr);
    M4CNBlock* getLastCN() const { return m_lastCN.get(); }

    // cg_data_bytes and cg_inval_bytes; only for a group without variable-length signal data.
    void setDataBytes(uint32_t dataBytes, uint32_t invalBytes = 0);
    // Bytes of one record: rec id + data bytes + invalidation bytes (the last only without CG_FL_VLSD).
    uint64_t getRecordLength(uint8_t recIdSize) const;

private:
    std::unique_ptr<M4CNBlock> m_lastCN;
};

class M4DGBlock : public m4BlockImpl<m4DGRecord, uint8_t, M4ID_DG> {
public:
    M4DGBlock();
    ~M4DGBlock() override;

    // Appends a channel group. A null block deletes the tail and rewrites this DG (data and header).
    M4CGBlock* addCG(std::unique_ptr<M4CGBlock> cg);
    M4CGBlock* getLastCG() const { return m_lastCG.get(); }

    // Compressed data streams on this DG (see mdf4_stream.h); the caller owns them.
    std::unique_ptr<m4DZStream> createDZStream(uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots);
    std::unique_ptr<m4DZStreamEx> createDZStreamEx(uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots);
    // A plain DT stream on this DG (dlSlots 0: one single block); the caller owns it.
    std::unique_ptr<m4DataStream> createDataStream(uint32_t blockSize, uint32_t dlSlots);
    // A plain stream on this DG that continues the list already there (see m4DataStreamEx).
    std::unique_ptr<m4DataStreamEx> createDataStreamEx(uint32_t blockSize, uint32_t dlSlots);
    // A reading stream on this DG's data (dg_data); null when the data cannot be read as one sequence.
    std::unique_ptr<m4DataStream> openDataStream();

private:
    std::unique_ptr<M4CGBlock> m_lastCG;
};

// Blocks of the format that this program only loads from files.
class M4SIBlock : public m4BlockImpl<m4SIRecord, uint8_t, M4ID_SI> {
public:
    M4SIBlock() : m4BlockImpl(M4_SI_LINKS) {}
};

class M4CABlock : public m4BlockImpl<m4CARecord, uint64_t, M4ID_CA> {
public:
    M4CABlock() : m4BlockImpl(M4_CA_LINKS) {}
};

class M4CHBlock : public m4BlockImpl<m4CHRecord, uint8_t, M4ID_CH> {
public:
    M4CHBlock() : m4BlockImpl(M4_CH_LINKS) {}
};

class M4SRBlock : public m4BlockImpl<m4SRRecord, uint8_t, M4ID_SR> {
public:
    M4SRBlock() : m4BlockImpl(M4_SR_LINKS) {}
};
