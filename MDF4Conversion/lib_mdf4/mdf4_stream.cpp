#include "mdf4_stream.h"
#include "mdf4_file.h"

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define M4_WIDE_KERNELS 1
#endif

#include <algorithm>
#include <cerrno>
#include <future>
#include <system_error>

namespace {

constexpr int kDefaultLevel = M4_DEFAULT_DEFLATE_LEVEL;
constexpr uint64_t kTileRows = 64; // rows handled together so that their bytes stay in the cache

// Uninitialised: every byte is written before it is read.
m4Bytes allocate(uint64_t n)
{
    return m4AllocateBytes(n);
}

} // namespace

// ---- transposition

namespace {

// Moves an 8 x 8 square of bytes: row r of the square (8 bytes at src + r * srcStride) becomes column r (byte r of
// the 8 bytes at dst + c * dstStride, for each c). Transposing and untransposing both come down to this, one
// square of eight rows and eight record bytes at a time instead of one byte.
inline void transpose8x8(uint8_t* dst, uint64_t dstStride, const uint8_t* src, uint64_t srcStride)
{
#if defined(__SSE2__)
    const __m128i a0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    const __m128i a1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + srcStride));
    const __m128i a2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 2 * srcStride));
    const __m128i a3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 3 * srcStride));
    const __m128i a4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 4 * srcStride));
    const __m128i a5 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 5 * srcStride));
    const __m128i a6 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 6 * srcStride));
    const __m128i a7 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 7 * srcStride));
    const __m128i b0 = _mm_unpacklo_epi8(a0, a1);
    const __m128i b1 = _mm_unpacklo_epi8(a2, a3);
    const __m128i b2 = _mm_unpacklo_epi8(a4, a5);
    const __m128i b3 = _mm_unpacklo_epi8(a6, a7);
    const __m128i c0 = _mm_unpacklo_epi16(b0, b1);
    const __m128i c1 = _mm_unpackhi_epi16(b0, b1);
    const __m128i c2 = _mm_unpacklo_epi16(b2, b3);
    const __m128i c3 = _mm_unpackhi_epi16(b2, b3);
    const __m128i d0 = _mm_unpacklo_epi32(c0, c2);
    const __m128i d1 = _mm_unpackhi_epi32(c0, c2);
    const __m128i d2 = _mm_unpacklo_epi32(c1, c3);
    const __m128i d3 = _mm_unpackhi_epi32(c1, c3);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), d0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + dstStride), _mm_unpackhi_epi64(d0, d0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 2 * dstStride), d1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * dstStride), _mm_unpackhi_epi64(d1, d1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 4 * dstStride), d2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 5 * dstStride), _mm_unpackhi_epi64(d2, d2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 6 * dstStride), d3);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 7 * dstStride), _mm_unpackhi_epi64(d3, d3));
#else
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r)
            dst[c * dstStride + r] = src[r * srcStride + c];
    }
#endif
}

// The rows [i0, i0 + rows) of a k-row, z-byte-record block: records at rec (stride z), columns at col + j * k.
// toColumns: records -> columns (transposing); else columns -> records. With at least eight rows and eight record
// bytes every byte goes through a square: the last square of a row or column range overlaps the one before it,
// which only writes the same bytes again.
inline void moveTile(uint8_t* rec, uint8_t* col, uint64_t rows, uint64_t z, uint64_t k, bool toColumns)
{
    if (z < 8 || rows < 8) {
        for (uint64_t j = 0; j < z; ++j) {
            for (uint64_t u = 0; u < rows; ++u) {
                if (toColumns)
                    col[j * k + u] = rec[u * z + j];
                else
                    rec[u * z + j] = col[j * k + u];
            }
        }
        return;
    }
    for (uint64_t j = 0;; j += 8) {
        if (j + 8 > z)
            j = z - 8;
        for (uint64_t t = 0;; t += 8) {
            if (t + 8 > rows)
                t = rows - 8;
            if (toColumns)
                transpose8x8(col + j * k + t, k, rec + t * z + j, z);
            else
                transpose8x8(rec + t * z + j, z, col + j * k + t, k);
            if (t + 8 == rows)
                break;
        }
        if (j + 8 == z)
            break;
    }
}

// Untransposing with wider registers: 16 columns of 32 (AVX2) or 64 (AVX-512) rows become as many records of
// 16 bytes, four rounds of interleaving (bytes, pairs, quads, halves) within each 128-bit lane. Half the
// instructions of the 8 x 8 squares or fewer, and with 64 rows every cache line of a column is read once: the
// columns lie a multiple of 4 KiB apart when the block is, so 16 of them share one set of the first-level cache.
// They take whole tiles of kTileRows rows of records of at least 16 bytes; the rest goes through moveTile.
#if defined(M4_WIDE_KERNELS)

__attribute__((target("avx2"))) inline void untranspose16x32(uint8_t* rec, uint64_t z, const uint8_t* col,
                                                               uint64_t k)
{
    __m256i a[16], b[16];
#pragma GCC unroll 16
    for (int c = 0; c < 16; ++c)
        a[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + c * k));
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm256_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm256_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const int h = (i / 4) * 8, p = h + 2 * (i % 4);
        a[h + i % 4] = _mm256_unpacklo_epi16(b[p], b[p + 1]);
        a[h + i % 4 + 4] = _mm256_unpackhi_epi16(b[p], b[p + 1]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const int q = (i / 2) * 4, p = q + 2 * (i % 2);
        b[q + i % 2] = _mm256_unpacklo_epi32(a[p], a[p + 1]);
        b[q + i % 2 + 2] = _mm256_unpackhi_epi32(a[p], a[p + 1]);
    }
#pragma GCC unroll 8
    for (int p = 0; p < 8; ++p) {
        a[2 * p] = _mm256_unpacklo_epi64(b[2 * p], b[2 * p + 1]);
        a[2 * p + 1] = _mm256_unpackhi_epi64(b[2 * p], b[2 * p + 1]);
    }
    // a[r] holds record r in its low lane and record r + 16 in its high one.
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rec + r * z), _mm256_castsi256_si128(a[r]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rec + (r + 16) * z), _mm256_extracti128_si256(a[r], 1));
    }
}

__attribute__((target("avx512f,avx512bw"))) inline void untranspose16x64(uint8_t* rec, uint64_t z,
                                                                           const uint8_t* col, uint64_t k)
{
    // The masked forms with every lane set: the plain ones leave GCC warning of an uninitialised register.
    constexpr __mmask16 kAll = 0xFFFF;
    constexpr __mmask8 kAll64 = 0xFF;
    __m512i a[16], b[16];
#pragma GCC unroll 16
    for (int c = 0; c < 16; ++c)
        a[c] = _mm512_loadu_si512(col + c * k);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm512_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm512_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const int h = (i / 4) * 8, p = h + 2 * (i % 4);
        a[h + i % 4] = _mm512_unpacklo_epi16(b[p], b[p + 1]);
        a[h + i % 4 + 4] = _mm512_unpackhi_epi16(b[p], b[p + 1]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const int q = (i / 2) * 4, p = q + 2 * (i % 2);
        b[q + i % 2] = _mm512_maskz_unpacklo_epi32(kAll, a[p], a[p + 1]);
        b[q + i % 2 + 2] = _mm512_maskz_unpackhi_epi32(kAll, a[p], a[p + 1]);
    }
#pragma GCC unroll 8
    for (int p = 0; p < 8; ++p) {
        a[2 * p] = _mm512_maskz_unpacklo_epi64(kAll64, b[2 * p], b[2 * p + 1]);
        a[2 * p + 1] = _mm512_maskz_unpackhi_epi64(kAll64, b[2 * p], b[2 * p + 1]);
    }
    // Lane l of a[r] holds record r + 16 l.
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rec + r * z), _mm512_maskz_extracti32x4_epi32(0xF, a[r], 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rec + (r + 16) * z),
                         _mm512_maskz_extracti32x4_epi32(0xF, a[r], 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rec + (r + 32) * z),
                         _mm512_maskz_extracti32x4_epi32(0xF, a[r], 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rec + (r + 48) * z),
                         _mm512_maskz_extracti32x4_epi32(0xF, a[r], 3));
    }
}

// The whole tiles of rows [r0, r0 + rows) of a block of k records of z >= 16 bytes, into rec (the record of row
// r0); returns the rows done. Record bytes go 16 at a time, the last 16 overlapping the ones before when z is not
// a multiple of 16.
__attribute__((target("avx2"))) uint64_t untransposeTilesAvx2(uint8_t* rec, const uint8_t* src, uint64_t z,
                                                               uint64_t k, uint64_t r0, uint64_t rows)
{
    const uint64_t whole = rows / kTileRows * kTileRows;
    for (uint64_t i = 0; i < whole; i += kTileRows) {
        for (uint64_t j = 0;; j += 16) {
            j = std::min(j, z - 16);
            for (uint64_t t = 0; t < kTileRows; t += 32)
                untranspose16x32(rec + (i + t) * z + j, z, src + j * k + r0 + i + t, k);
            if (j + 16 == z)
                break;
        }
    }
    return whole;
}

__attribute__((target("avx512f,avx512bw"))) uint64_t untransposeTilesAvx512(uint8_t* rec, const uint8_t* src,
                                                                             uint64_t z, uint64_t k, uint64_t r0,
                                                                             uint64_t rows)
{
    static_assert(kTileRows == 64, "one AVX-512 square per tile and 16 record bytes");
    const uint64_t whole = rows / kTileRows * kTileRows;
    for (uint64_t i = 0; i < whole; i += kTileRows) {
        for (uint64_t j = 0;; j += 16) {
            j = std::min(j, z - 16);
            untranspose16x64(rec + i * z + j, z, src + j * k + r0 + i, k);
            if (j + 16 == z)
                break;
        }
    }
    return whole;
}

#endif

bool kernelAvailable(m4TransposeKernel kernel)
{
    switch (kernel) {
    case m4TransposeKernel::Portable:
        return true;
#if defined(M4_WIDE_KERNELS)
    case m4TransposeKernel::Avx2:
        __builtin_cpu_init(); // in case this runs before the constructors that would have done it
        return __builtin_cpu_supports("avx2");
    case m4TransposeKernel::Avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    default:
        return false;
    }
}

m4TransposeKernel bestKernel()
{
    static const m4TransposeKernel best = kernelAvailable(m4TransposeKernel::Avx512) ? m4TransposeKernel::Avx512
                                          : kernelAvailable(m4TransposeKernel::Avx2) ? m4TransposeKernel::Avx2
                                                                                     : m4TransposeKernel::Portable;
    return best;
}

} // namespace

bool m4TransposeKernelAvailable(m4TransposeKernel kernel)
{
    return kernelAvailable(kernel);
}

void m4Transpose(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize)
{
    const uint64_t z = recordSize;
    const uint64_t k = z ? n / z : 0;
    if (z <= 1 || k <= 1) {
        std::memcpy(dst, src, n);
        return;
    }
    for (uint64_t i0 = 0; i0 < k; i0 += kTileRows)
        moveTile(const_cast<uint8_t*>(src) + i0 * z, dst + i0, std::min(kTileRows, k - i0), z, k, true);
    std::memcpy(dst + k * z, src + k * z, n - k * z);
}

void m4Untranspose(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize)
{
    m4UntransposeWith(bestKernel(), dst, src, n, recordSize);
}

namespace {

// Rows [r0, r0 + rows) of a block of k records of z > 1 bytes (columns at src), into rec: the record of row r0.
void untransposeRows(m4TransposeKernel kernel, uint8_t* rec, const uint8_t* src, uint64_t z, uint64_t k,
                     uint64_t r0, uint64_t rows)
{
    uint64_t done = 0;
#if defined(M4_WIDE_KERNELS)
    if (z >= 16 && kernel == m4TransposeKernel::Avx512 && kernelAvailable(kernel))
        done = untransposeTilesAvx512(rec, src, z, k, r0, rows);
    else if (z >= 16 && kernel == m4TransposeKernel::Avx2 && kernelAvailable(kernel))
        done = untransposeTilesAvx2(rec, src, z, k, r0, rows);
#else
    (void)kernel;
#endif
    for (uint64_t i = done; i < rows; i += kTileRows)
        moveTile(rec + i * z, const_cast<uint8_t*>(src) + r0 + i, std::min(kTileRows, rows - i), z, k, false);
}

} // namespace

void m4UntransposeWith(m4TransposeKernel kernel, uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize)
{
    const uint64_t z = recordSize;
    const uint64_t k = z ? n / z : 0;
    if (z <= 1 || k <= 1) {
        std::memcpy(dst, src, n);
        return;
    }
    untransposeRows(kernel, dst, src, z, k, 0, k);
    std::memcpy(dst + k * z, src + k * z, n - k * z);
}

void m4UntransposeRange(uint8_t* dst, const uint8_t* src, uint64_t n, uint32_t recordSize, uint64_t from,
                        uint64_t count)
{
    const uint64_t z = recordSize;
    const uint64_t k = z ? n / z : 0;
    if (z <= 1 || k <= 1) {
        std::memcpy(dst, src + from, count);
        return;
    }
    const uint64_t end = from + count, records = std::min(end, k * z);
    uint64_t p = from;
    // A record cut by the start of the range, the whole records, a record cut by its end; the bytes behind the
    // last whole record of the block lie where they are.
    for (; p < records && p % z != 0; ++p)
        dst[p - from] = src[(p % z) * k + p / z];
    if (p < records && records - p >= z) {
        const uint64_t rows = (records - p) / z;
        untransposeRows(bestKernel(), dst + (p - from), src, z, k, p / z, rows);
        p += rows * z;
    }
    for (; p < records; ++p)
        dst[p - from] = src[(p % z) * k + p / z];
    if (p < end)
        std::memcpy(dst + (p - from), src + p, end - p);
}

int m4Inflate(uint8_t* dest, uint64_t destLen, const uint8_t* src, uint64_t srcLen)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d)
        return M4_Z_MEM_ERROR;
    const libdeflate_result r = libdeflate_zlib_decompress(d, src, srcLen, dest, destLen, nullptr);
    libdeflate_free_decompressor(d);
    if (r == LIBDEFLATE_SUCCESS)
        return M4_Z_STREAM_END;
    return r == LIBDEFLATE_INSUFFICIENT_SPACE ? M4_Z_BUF_ERROR : M4_Z_DATA_ERROR;
}

// ---- DL

uint64_t M4DLBlock::placeNext(MDF4File* file)
{
    const uint64_t size = M4_BLOCK_HEADER_SIZE + 8 + 8ull * m_slots + sizeof(m4DLRecord) + m_var.getBytes();
    MDF4File* f = file ? file : m_File;
    if (!f)
        return 0;
    const uint64_t p = f->reserve(size, true);
    if (p == 0)
        return 0;
    if (!file) {
        // The current DL gets its successor and is final.
        setLinkValue(DL_DL_NEXT, p);
        if (!write(true, true))
            return 0;
    }
    bindAt(f, p, size);
    setLinkCount(M4_DL_LINKS);
    setLinkValue(DL_DL_NEXT, 0);
    dl_count = 0;
    m_written = false;
    return p;
}

bool M4DLBlock::addDataBlock(uint64_t position)
{
    listDataBlock(position);
    return writeNow();
}

void M4DLBlock::listDataBlock(uint64_t position)
{
    dl_count += 1;
    setLinkValue(dl_count, position);
}

void M4DLBlock::continueWith(uint32_t slotCount)
{
    m_written = true;
    setLinkCount(DL_DATA_FIRST + dl_count);
    const uint64_t needed = M4_BLOCK_HEADER_SIZE + 8 + 8ull * slotCount + sizeof(m4DLRecord) + m_var.getBytes();
    m_slots = slotCount;
    if (slotCount <= dl_count || needed <= m_owned || isLastBlock())
        return;
    // The room behind the DL is free when no block begins there. Blocks begin at multiples of 8 with "##";
    // space reserved and not yet written would look free, so only a file without such reservations is trusted.
    const uint64_t end = m_File->getEnd();
    bool free = end == m_File->size();
    const uint64_t from = (m_At + m_owned + (M4_ALIGNMENT - 1)) & ~(M4_ALIGNMENT - 1);
    const uint64_t to = std::min(m_At + needed, end);
    for (uint64_t p = from; free && p + 2 <= to; p += M4_ALIGNMENT) {
        uint16_t mark = 0;
        free = m_File->read(p, sizeof mark, &mark) && mark != M4ID_ID;
    }
    if (free)
        m_owned = needed;
    else
        m_slots = dl_count; // the next data block goes into a new DL
}

bool M4DLBlock::writeNow()
{
    m_written = write(true, true);
    return m_written;
}

// ---- DZ writer

M4DZBlockWr::M4DZBlockWr(uint64_t capacity) : m4BlockImpl(0), m_capacity(capacity)
{
    m_hdr.hdr_id = M4ID_DZ;
}

M4DZBlockWr::~M4DZBlockWr() = default;

const void* M4DZBlockWr::getVarData(uint32_t index, uint64_t& size)
{
    if (index != 0 || m_packedSize == 0 || !m_packed)
        return nullptr;
    size = m_packedSize;
    return m_packed;
}

// ---- workspace

m4CompressLane::~m4CompressLane()
{
    libdeflate_free_compressor(m_compressor);
}

bool m4CompressLane::prepare(uint64_t blockSize, int level, bool touch, bool packed)
{
    if (!m_compressor || level != m_level) {
        libdeflate_free_compressor(m_compressor);
        m_compressor = libdeflate_alloc_compressor(level);
        m_level = level;
        if (!m_compressor)
            return false;
    }
    if (blockSize > m_scratchCapacity) {
        m_scratch = allocate(blockSize);
        m_scratchCapacity = m_scratch ? blockSize : 0;
        if (!m_scratch)
            return false;
        if (touch)
            m4TouchBytes(m_scratch.get(), blockSize);
    }
    if (!packed)
        return true;
    // The bound n + n / 1000 + 12 of the zlib format, or libdeflate's own when that is larger.
    const uint64_t bound =
        std::max<uint64_t>(blockSize + blockSize / 1000 + 12, libdeflate_zlib_compress_bound(m_compressor, blockSize));
    if (bound > m_packedCapacity) {
        m_packed = allocate(bound);
        m_packedCapacity = m_packed ? bound : 0;
        if (!m_packed)
            return false;
        if (touch)
            m4TouchBytes(m_packed.get(), bound);
    }
    return true;
}

void m4CompressLane::releasePages()
{
    m4ReleasePages(m_scratch.get(), m_scratchCapacity);
    m4ReleasePages(m_packed.get(), m_packedCapacity);
}

m4StreamWorkspace::~m4StreamWorkspace() = default;

m4CompressLane* m4StreamWorkspace::lane(size_t index, uint64_t blockSize, int level, bool packed)
{
    while (m_lanes.size() <= index)
        m_lanes.push_back(std::make_unique<m4CompressLane>());
    m4CompressLane* l = m_lanes[index].get();
    return l->prepare(blockSize, level, false, packed) ? l : nullptr;
}

m4Bytes m4StreamWorkspace::takeBuffer(uint64_t capacity)
{
    if (m_spare && m_spareCapacity >= capacity) {
        m_spareCapacity = 0;
        return std::move(m_spare);
    }
    return allocate(capacity);
}

void m4StreamWorkspace::giveBuffer(m4Bytes buffer, uint64_t capacity)
{
    if (buffer && capacity > m_spareCapacity) {
        m_spare = std::move(buffer);
        m_spareCapacity = capacity;
    }
}

// ---- compressed streams

m4DZStream::m4DZStream(M4DGBlock* dg, uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots)
{
    M4_ASSERT(dg != NULL);
    if (!dg) {
        refuse();
        return;
    }
    setUp(dg->getFile(), blockSize, zipParameter, M4ID_DT);
    startList(dg, DG_DATA, blockSize, dlSlots);
}

m4DZStream::m4DZStream(M4SRBlock* sr, uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots)
{
    M4_ASSERT(sr != NULL);
    if (!sr) {
        refuse();
        return;
    }
    setUp(sr->getFile(), blockSize, zipParameter, M4ID_RD);
    startList(sr, SR_DATA, blockSize, dlSlots);
}

m4DZStream::m4DZStream(M4DGBlock* dg, uint32_t blockSize, uint32_t zipParameter, NoList)
{
    M4_ASSERT(dg != NULL);
    if (!dg) {
        refuse();
        return;
    }
    setUp(dg->getFile(), blockSize, zipParameter, M4ID_DT);
}

m4DZStreamEx::m4DZStreamEx(M4DGBlock* dg, uint32_t blockSize, uint32_t zipParameter, uint32_t dlSlots)
    : m4DZStream(dg, blockSize, zipParameter, NoList{})
{
    if (!dg || m_failed)
        return;
    if (dg->getLink(DG_DATA) != 0)
        continueList(dg, blockSize, dlSlots);
    else
        startList(dg, DG_DATA, blockSize, dlSlots);
}

m4DZStream::~m4DZStream()
{
    if (m_dz || m_dl)
        release();
}

void m4DZStream::setUp(MDF4File* file, uint32_t blockSize, uint32_t zipParameter, uint16_t orgBlockType)
{
    m_File = file;
    m_dg = true;
    m_blkType = M4ID_DZ;
    if (!m_File || !m_File->isOpen()) {
        refuse();
        return;
    }
    m_File->markUnfinished(orgBlockType == M4ID_RD ? M4_UNFIN_REDUCING : M4_UNFIN_WRITING);
    const int level = m_level < 0 ? kDefaultLevel : std::min(m_level, 12);
    m_dz = std::make_unique<M4DZBlockWr>(blockSize);
    M4DZBlockWr& dz = *m_dz;
    dz.dz_org_block_type = orgBlockType;
    dz.dz_zip_type = M4_ZIP_TRANSPOSE_DEFLATE;
    dz.dz_zip_parameter = zipParameter;
    dz.dz_org_data_length = blockSize;
    dz.dz_data_length = 0;
    m_work = &m_File->getStreamWorkspace();
    if (!m_work->prepare(blockSize, level))
        fail(ENOMEM);
    else if (blockSize && !(dz.m_buffer = m_work->takeBuffer(blockSize)))
        fail(ENOMEM);
}

void m4DZStream::startList(m4Block* parent, uint32_t dataLink, uint32_t blockSize, uint32_t dlSlots)
{
    if (m_failed)
        return;
    if (!parent->getPosition() || parent->getFile() != m_File) {
        refuse();
        return;
    }
    m_hl = std::make_unique<M4HLBlock>();
    m_hl->hl_flags = HL_FL_EQUAL_LENGTH;
    m_hl->hl_zip_type = M4_ZIP_TRANSPOSE_DEFLATE;
    const uint64_t hlAt = m_hl->save(m_File, M4_SAVE_PLACE);
    if (!hlAt || !m_hl->write(true, true)) {
        fail(m_File->lastError());
        return;
    }
    m_dl = std::make_unique<M4DLBlock>(std::max(dlSlots, M4_MIN_DL_SLOTS));
    m_dl->dl_flags = DL_FL_EQUAL_LENGTH;
    m_dl->dl_count = 0;
    m_dl->getVar().grow(1);
    m_dl->getVar()[0] = blockSize; // dl_equal_length
    const uint64_t dlAt = m_dl->placeNext(m_File);
    if (!dlAt) {
        fail(m_File->lastError());
        return;
    }
    m_hl->setLinkValue(HL_DL_FIRST, dlAt);
    if (!m_hl->writeHeader()) {
        fail(m_File->lastError());
        return;
    }
    if (parent->getLinkCount() <= dataLink)
        parent->setLinkCount(dataLink + 1);
    parent->setLinkValue(dataLink, hlAt);
    if (!parent->write(true, true)) {
        fail(m_File->lastError());
        return;
    }
    m_valid = true;
}

int m4DZStream::m4Deflate(uint8_t* dest, uint64_t& destLen, const uint8_t* src, uint64_t srcLen)
{
    libdeflate_compressor* compressor = m_work ? m_work->compressor() : nullptr;
    if (!compressor)
        return M4_Z_MEM_ERROR;
    const size_t out = libdeflate_zlib_compress(compressor, src, srcLen, dest, destLen);
    if (out == 0)
        return M4_Z_BUF_ERROR;
    destLen = out;
    return M4_Z_STREAM_END;
}

bool m4DZStream::writeSlow(uint32_t size, const void* data)
{
    M4_ASSERT(m_dg);
    M4_ASSERT(m_dz);
    if (!m_dz || m_failed)
        return false;
    if (size == 0)
        return true;
    M4DZBlockWr& dz = *m_dz;
    if (dz.m_capacity == 0)
        return fail(EINVAL); // a stream without block buffer can hold nothing
    const auto* p = static_cast<const uint8_t*>(data);
    for (;;) {
        const uint64_t free = dz.m_capacity - dz.m_used;
        if (free > size) {
            std::memcpy(dz.m_buffer.get() + dz.m_used, p, size);
            dz.m_used += size;
            return true;
        }
        if (free > 0) {
            std::memcpy(dz.m_buffer.get() + dz.m_used, p, free);
            dz.m_used += free;
            p += free;
            size -= static_cast<uint32_t>(free);
        }
        if (size == 0)
            return true; // a full buffer is flushed only when more bytes arrive
        if (!flush(dz.m_capacity, false))
            return false;
    }
}

bool m4DZStream::transposes(uint64_t n) const
{
    const M4DZBlockWr& dz = *m_dz;
    return dz.dz_zip_type == M4_ZIP_TRANSPOSE_DEFLATE && dz.dz_zip_parameter > 1 && n / dz.dz_zip_parameter > 1;
}

bool m4DZStream::flush(uint64_t n, bool closing)
{
    if (!m_dl)
        return fail(EINVAL);
    // A last block with nothing in flight gains nothing from another thread.
    if (m_work->threads() > 1 && (!closing || !m_pending.empty()))
        return submit(n, closing);
    M4DZBlockWr& dz = *m_dz;
    // Transposed into the scratch buffer: the record buffer itself is never changed, so no block can be
    // transposed twice, whatever happens to the compression.
    const uint8_t* input = dz.m_buffer.get();
    if (transposes(n)) {
        m4Transpose(m_work->scratch(), input, n, dz.dz_zip_parameter);
        input = m_work->scratch();
    }
    uint64_t packed = m_work->packedCapacity();
    if (m4Deflate(m_work->packed(), packed, input, n) != M4_Z_STREAM_END || packed == 0)
        return fail(EIO);
    if (!writeBlock(m_work->packed(), packed, n, closing))
        return false;
    dz.m_used = 0;
    return true;
}

struct m4DZStream::Pending {
    m4Bytes records;
    uint64_t n = 0;
    bool closing = false;
    m4CompressLane* lane = nullptr;
    std::future<uint64_t> packedSize; // 0: the compression failed
};

bool m4DZStream::submit(uint64_t n, bool closing)
{
    M4DZBlockWr& dz = *m_dz;
    // Lanes are taken in turn and freed in the same order, so lane k is free again once block k - threads is out.
    const size_t threads = size_t(m_work->threads());
    const int level = m_level < 0 ? kDefaultLevel : std::min(m_level, 12);
    m4CompressLane* lane = m_work->lane(m_blocksSubmitted % threads, dz.m_capacity, level);
    if (!lane)
        return fail(ENOMEM);
    m4Bytes next;
    if (!closing) {
        if (!m_freeBuffers.empty()) {
            next = std::move(m_freeBuffers.back());
            m_freeBuffers.pop_back();
        } else if (!(next = allocate(dz.m_capacity))) {
            return fail(ENOMEM);
        }
    }
    auto job = std::make_unique<Pending>();
    job->records = std::move(dz.m_buffer);
    job->n = n;
    job->closing = closing;
    job->lane = lane;
    const uint32_t recordSize = dz.dz_zip_parameter;
    auto compress = [lane, records = job->records.get(), n, recordSize] {
        return m4CompressBlock(*lane, records, n, recordSize);
    };
    try {
        job->packedSize = std::async(std::launch::async, compress);
    } catch (const std::system_error&) {
        dz.m_buffer = std::move(job->records);
        return fail(EAGAIN); // no thread to be had
    }
    m_pending.push_back(std::move(job));
    ++m_blocksSubmitted;
    dz.m_buffer = std::move(next);
    dz.m_used = 0;
    while (m_pending.size() >= threads)
        if (!writeOldest())
            return false;
    return true;
}

bool m4DZStream::writeOldest()
{
    std::unique_ptr<Pending> job = std::move(m_pending.front());
    m_pending.pop_front();
    const uint64_t packed = job->packedSize.get();
    if (packed == 0)
        return fail(EIO);
    if (!writeBlock(job->lane->packed(), packed, job->n, job->closing))
        return false;
    if (job->closing)
        m_dz->m_buffer = std::move(job->records); // the stream's own buffer again, given back on release
    else
        m_freeBuffers.push_back(std::move(job->records));
    return true;
}

uint64_t m4CompressBlock(m4CompressLane& lane, const uint8_t* records, uint64_t n, uint32_t recordSize)
{
    const uint8_t* input = records;
    if (recordSize > 1 && n / recordSize > 1) {
        m4Transpose(lane.scratch(), records, n, recordSize);
        input = lane.scratch();
    }
    return uint64_t(libdeflate_zlib_compress(lane.compressor(), input, n, lane.packed(), lane.packedCapacity()));
}

uint64_t m4CompressBlockWithin(m4CompressLane& lane, uint8_t* records, uint64_t capacity, uint64_t n,
                               uint32_t recordSize, const uint8_t*& packed)
{
    packed = nullptr;
    const bool transposed = recordSize > 1 && n / recordSize > 1;
    if (transposed && !lane.m_packsApart) {
        m4Transpose(lane.scratch(), records, n, recordSize);
        if (const size_t size = libdeflate_zlib_compress(lane.compressor(), lane.scratch(), n, records, capacity)) {
            packed = records;
            return size;
        }
        // Too large for the buffer: such records rarely come alone, so the lane's next blocks go to its own room
        // at once instead of being compressed twice.
        lane.m_packsApart = true;
        if (!lane.prepare(lane.m_scratchCapacity, lane.m_level))
            return 0;
        packed = lane.packed();
        return libdeflate_zlib_compress(lane.compressor(), lane.scratch(), n, lane.packed(), lane.packedCapacity());
    }
    if (!lane.prepare(std::max(lane.m_scratchCapacity, n), lane.m_level))
        return 0;
    packed = lane.packed();
    return m4CompressBlock(lane, records, n, recordSize);
}

bool m4DZStream::canWriteCompressed(uint64_t packedSize, uint64_t n)
{
    if (!m_dz || !m_dl || m_failed)
        return false;
    if (packedSize == 0)
        return fail(EIO); // the compression failed
    if (m_dz->m_used != 0 || !m_pending.empty() || m_dz->dz_zip_type != M4_ZIP_TRANSPOSE_DEFLATE || n == 0
        || n > m_dz->m_capacity)
        return fail(EINVAL);
    return true;
}

bool m4DZStream::writeCompressed(const uint8_t* packed, uint64_t packedSize, uint64_t n, bool closing)
{
    return canWriteCompressed(packedSize, n) && writeBlock(packed, packedSize, n, closing);
}

bool m4DZStream::writeCompressedFrom(int fd, uint64_t from, uint64_t packedSize, uint64_t n, bool closing)
{
    return canWriteCompressed(packedSize, n) && writeBlock(nullptr, packedSize, n, closing, fd, from);
}

bool m4DZStream::writeBlock(const uint8_t* packed, uint64_t packedSize, uint64_t n, bool closing, int fd,
                            uint64_t from)
{
    M4DZBlockWr& dz = *m_dz;
    if (m_dl->dl_count >= m_dl->getSlots() && !m_dl->placeNext(nullptr))
        return fail(m_File->lastError());
    if (closing)
        dz.dz_org_data_length = n;
    dz.m_packed = packed;
    dz.dz_data_length = packedSize;
    dz.setVarSize(packedSize);
    const uint64_t length = M4_BLOCK_HEADER_SIZE + sizeof(m4DZRecord) + packedSize;
    const uint64_t at = m_File->reserve(length, true);
    if (!at)
        return fail(m_File->lastError());
    dz.bindAt(m_File, at, length);
    // Without packed bytes the block's write puts out its header and record only; the bytes follow them.
    if (!dz.write(true, true)
        || (!packed && !m_File->copyFrom(fd, from, at + M4_BLOCK_HEADER_SIZE + sizeof(m4DZRecord), packedSize))
        || !m_dl->addDataBlock(at))
        return fail(m_File->lastError());
    dz.setVarSize(0);
    dz.m_packed = nullptr;
    ++m_blocksWritten;
    return true;
}

bool m4DZStream::close(bool bFinish)
{
    (void)bFinish; // compressed streams always finish their last block
    M4_ASSERT(m_dg);
    if (m_failed)
        return false;
    if (m_dz && m_dl && m_dz->m_used && !flush(m_dz->m_used, true))
        return false;
    while (!m_pending.empty())
        if (!writeOldest())
            return false;
    // A list without any block still gets its (empty) DL written, so the HL never points at unwritten space.
    if (m_dl && !m_dl->isWritten() && !m_dl->writeNow())
        return fail(m_File->lastError());
    if (m_File && !m_File->writeCycleCounters())
        return fail(m_File->lastError());
    return true;
}

void m4DZStream::release()
{
    if (m_dg && (m_dz || m_dl))
        close(false);
    m_pending.clear(); // after a failure: waits for the compressions still running on these buffers
    m_dl.reset();
    if (m_dz && m_work)
        m_work->giveBuffer(std::move(m_dz->m_buffer), m_dz->m_capacity);
    m_dz.reset();
}
