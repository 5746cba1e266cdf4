#pragma once
// The two constant tables that turn a byte order stored in the configuration into an extraction mode of
// extractBits. They are constant-initialised (no code runs to build them), so they exist before main and
// any thread may read them at any time without locking.
//
// This header includes nothing of the program: live decoding in config/ and the MDF4 conversion both use it.

#include <cstddef>
#include <cstdint>
#include <optional>

// Extraction modes of extractBits.
enum ExtractBitsMode : int32_t {
    EXTRACT_MODE_INTEL = 0,     // start bit = least significant bit of the field, bytes little-endian
    EXTRACT_MODE_BYTES_MSB = 1, // whole bytes from start bit / 8, most significant byte first
    EXTRACT_MODE_MOTOROLA = 2,  // start bit = most significant bit in DBC numbering, bytes big-endian
};

struct ByteOrderModeEntry {
    int32_t byteOrder;
    int32_t mode;
    const char* name; // the name the program prints for the byte order, "-" where it has none
};

// An ordered map from byte order to mode with a fixed set of keys. Lookup never inserts: a key that is not
// in the table has no mode.
template <std::size_t N>
class ByteOrderModeTable {
public:
    constexpr explicit ByteOrderModeTable(const ByteOrderModeEntry (&rows)[N]) : m_rows{}
    {
        for (std::size_t i = 0; i < N; ++i)
            m_rows[i] = rows[i];
    }

    constexpr std::optional<int32_t> find(int32_t byteOrder) const
    {
        // The keys are small and dense, so a row usually sits at its own key's index.
        if (byteOrder >= 0 && std::size_t(byteOrder) < N && m_rows[byteOrder].byteOrder == byteOrder)
            return m_rows[byteOrder].mode;
        for (std::size_t i = 0; i < N; ++i)
            if (m_rows[i].byteOrder == byteOrder)
                return m_rows[i].mode;
        return std::nullopt;
    }
    constexpr bool contains(int32_t byteOrder) const { return find(byteOrder).has_value(); }
    constexpr const char* name(int32_t byteOrder) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (m_rows[i].byteOrder == byteOrder)
                return m_rows[i].name;
        return nullptr;
    }

    constexpr std::size_t size() const { return N; }
    constexpr const ByteOrderModeEntry* begin() const { return m_rows; }
    constexpr const ByteOrderModeEntry* end() const { return m_rows + N; }

private:
    ByteOrderModeEntry m_rows[N]; // ordered by byteOrder
};

namespace byteorder_detail {
constexpr ByteOrderModeEntry dbcRows[] = {
    {0, EXTRACT_MODE_MOTOROLA, "Motorola"},
    {1, EXTRACT_MODE_INTEL, "Intel"},
};
// BIG_ENDIAN and MSB_FIRST read whole bytes most significant first: an A2L measurement always starts on a
// byte boundary of the DTO, so the byte-reversed read is the right one, not the Motorola bit numbering.
// The word-swapped orders are read like LITTLE_ENDIAN.
constexpr ByteOrderModeEntry a2lRows[] = {
    {0, EXTRACT_MODE_INTEL, "LITTLE_ENDIAN"},
    {1, EXTRACT_MODE_BYTES_MSB, "BIG_ENDIAN"},
    {2, EXTRACT_MODE_INTEL, "MSB_LAST"},
    {3, EXTRACT_MODE_BYTES_MSB, "MSB_FIRST"},
    {4, EXTRACT_MODE_INTEL, "MSB_FIRST_MSW_LAST"},
    {5, EXTRACT_MODE_INTEL, "MSB_LAST_MSW_FIRST"},
    {6, EXTRACT_MODE_INTEL, "-"},
    {7, EXTRACT_MODE_BYTES_MSB, "-"},
    {8, EXTRACT_MODE_INTEL, "-"}, // the measurement gives no byte order
};
} // namespace byteorder_detail

// Byte order of a DBC signal (the digit of its DBC line): 0 Motorola, 1 Intel.
inline constexpr ByteOrderModeTable<2> byteOrderToExtractMode{byteorder_detail::dbcRows};
// Byte-order byte of an A2L measurement, 0 to 8.
inline constexpr ByteOrderModeTable<9> a2lByteOrderToExtractMode{byteorder_detail::a2lRows};

// The same two tables under the names the extraction functions use for them.
inline constexpr const ByteOrderModeTable<2>& dbcByteOrderModes = byteOrderToExtractMode;
inline constexpr const ByteOrderModeTable<9>& a2lByteOrderModes = a2lByteOrderToExtractMode;
