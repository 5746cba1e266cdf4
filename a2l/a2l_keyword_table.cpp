/*
 * Tells whether a word of the file belongs to the fixed vocabulary, and of which token kind it is.
 * A word's id is its row in one constant array; find() gets the id through a hash table of row
 * numbers, and word() and kind() index the array with it directly. The hash table is built from
 * the array on the first search and only read afterwards, so the array is the single place to
 * edit. A word without a row yields -1 from find(), which the other two accept.
 */
#include "a2l_keyword_table.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using namespace A2lToken;

// A row's position is the word's id. Inserting or moving a row renumbers those after it, so ids
// should not be stored beyond a run or written as numbers elsewhere.
struct Word {
    // A string literal, so the pointer that word() returns stays valid for the whole run.
    const char* text;
    TokenKind kind;
};

// The groups, each word with its group's kind; no word occurs twice.
constexpr Word kWords[] = {
    // Type
    {"ASCII", Type},
    {"CURVE", Type},
    {"MAP", Type},
    {"CUBOID", Type},
    {"CUBE_4", Type},
    {"CUBE_5", Type},
    {"VAL_BLK", Type},
    {"VALUE", Type},
    // DataType
    {"UBYTE", DataType},
    {"SBYTE", DataType},
    {"UWORD", DataType},
    {"SWORD", DataType},
    {"ULONG", DataType},
    {"SLONG", DataType},
    {"A_UINT64", DataType},
    {"A_INT64", DataType},
    {"FLOAT32_IEEE", DataType},
    {"FLOAT64_IEEE", DataType},
    {"FLOAT16_IEEE", DataType},
    // Datasize
    {"BYTE", Datasize},
    {"WORD", Datasize},
    {"LONG", Datasize},
    // Addrtype
    {"PBYTE", Addrtype},
    {"PWORD", Addrtype},
    {"PLONG", Addrtype},
    {"PLONGLONG", Addrtype},
    {"DIRECT", Addrtype},
    // Byteorder
    {"LITTLE_ENDIAN", Byteorder},
    {"BIG_ENDIAN", Byteorder},
    {"MSB_LAST", Byteorder},
    {"MSB_FIRST", Byteorder},
    {"MSB_FIRST_MSW_LAST", Byteorder},
    {"MSB_LAST_MSW_FIRST", Byteorder},
    // Indexmode
    {"ALTERNATE_CURVES", Indexmode},
    {"ALTERNATE_WITH_X", Indexmode},
    {"ALTERNATE_WITH_Y", Indexmode},
    {"COLUMN_DIR", Indexmode},
    {"ROW_DIR", Indexmode},
    // Indexorder
    {"INDEX_DECR", Indexorder},
    {"INDEX_INCR", Indexorder},
    // ConversionType
    {"RAT_FUNC", ConversionType},
    {"TAB_VERB", ConversionType},
    {"IDENTICAL", ConversionType},
    {"FORM", ConversionType},
    {"LINEAR", ConversionType},
    {"TAB_INTP", ConversionType},
    {"TAB_NOINTP", ConversionType},
    // Attribute
    {"CURVE_AXIS", Attribute},
    {"COM_AXIS", Attribute},
    {"FIX_AXIS", Attribute},
    {"RES_AXIS", Attribute},
    {"STD_AXIS", Attribute},
    // Mode
    {"ABSOLUTE", Mode},
    {"REFERENCE", Mode},
    // PrgType
    {"CALIBRATION_VARIABLES", PrgType},
    {"CODE", PrgType},
    {"DATA", PrgType},
    {"EXCLUDE_FROM_FLASH", PrgType},
    {"OFFLINE_DATA", PrgType},
    {"RESERVED", PrgType},
    {"SERAM", PrgType},
    {"VARIABLES", PrgType},
    {"PRG_CODE", PrgType},
    {"PRG_DATA", PrgType},
    {"PRG_RESERVED", PrgType},
    // MemoryType
    {"EEPROM", MemoryType},
    {"EPROM", MemoryType},
    {"FLASH", MemoryType},
    {"RAM", MemoryType},
    {"ROM", MemoryType},
    {"REGISTER", MemoryType},
    // MemAttribute
    {"INTERN", MemAttribute},
    {"EXTERN", MemAttribute},
    // UnitType
    {"DERIVED", UnitType},
    {"EXTENDED_SI", UnitType},
    // Keyword: the keywords of the grammar (all one-line keywords and most block keywords), the version
    // keywords and PROJECT that the root reads by hand, STIM, and the words the measurement block reads over.
    // ANNOTATION, AXIS_PTS, CHARACTERISTIC, FUNCTION, FUNCTION_LIST, GROUP, MOD_PAR and RECORD_LAYOUT are not
    // in the table: they arrive as Identifiers.
    {"ASAP2_VERSION", Keyword},
    {"A2ML_VERSION", Keyword},
    {"AXIS_DESCR", Keyword},
    {"AXIS_PTS_REF", Keyword},
    {"PROJECT", Keyword},
    {"PROJECT_NO", Keyword},
    {"VERSION", Keyword},
    {"HEADER", Keyword},
    {"DISPLAY_IDENTIFIER", Keyword},
    {"MODULE", Keyword},
    {"A2ML", Keyword},
    {"UNIT", Keyword},
    {"LOC_MEASUREMENT", Keyword},
    {"REF_CHARACTERISTIC", Keyword},
    {"BYTE_ORDER", Keyword},
    {"MEASUREMENT", Keyword},
    {"BIT_OPERATION", Keyword},
    {"LEFT_SHIFT", Keyword},
    {"RIGHT_SHIFT", Keyword},
    {"SIGN_EXTEND", Keyword},
    {"RASTER", Keyword},
    {"SOURCE", Keyword},
    {"QP_BLOB", Keyword},
    {"TP_BLOB", Keyword},
    {"BAUDRATE", Keyword},
    {"SAMPLE_POINT", Keyword},
    {"SAMPLE_RATE", Keyword},
    {"BTL_CYCLES", Keyword},
    {"SJW", Keyword},
    {"SYNC_EDGE", Keyword},
    {"DAQ_MODE", Keyword},
    {"BYTES_ONLY", Keyword},
    {"RESUME_SUPPORTED", Keyword},
    {"STORE_SUPPORTED", Keyword},
    {"CONSISTENCY", Keyword},
    {"ADDRESS_EXTENSION", Keyword},
    {"OPTIONAL_CMD", Keyword},
    {"LENGTH", Keyword},
    {"CAN_ID_VARIABLE", Keyword},
    {"CAN_ID_FIXED", Keyword},
    {"EXCLUSIVE", Keyword},
    {"REDUCTION_ALLOWED", Keyword},
    {"FIRST_PID", Keyword},
    {"COMPU_TAB", Keyword},
    {"ADDRESS_TYPE", Keyword},
    {"PHYS_UNIT", Keyword},
    {"ERROR_MASK", Keyword},
    {"LAYOUT", Keyword},
    {"MAX_REFRESH", Keyword},
    {"MODEL_LINK", Keyword},
    {"READ_WRITE", Keyword},
    {"REF_MEMORY_SEGMENT", Keyword},
    {"SYMBOL_LINK", Keyword},
    {"IF_DATA", Keyword},
    {"SYSTEM_CONSTANT", Keyword},
    {"EXTENDED_LIMITS", Keyword},
    {"ANNOTATION_LABEL", Keyword},
    {"ANNOTATION_ORIGIN", Keyword},
    {"ANNOTATION_TEXT", Keyword},
    {"FORMAT", Keyword},
    {"ECU_ADDRESS", Keyword},
    {"ARRAY_SIZE", Keyword},
    {"BIT_MASK", Keyword},
    {"ADDR_EPK", Keyword},
    {"EPK", Keyword},
    {"CUSTOMER_NO", Keyword},
    {"USER", Keyword},
    {"PHONE_NO", Keyword},
    {"ECU", Keyword},
    {"CPU_TYPE", Keyword},
    {"MEMORY_SEGMENT", Keyword},
    {"CALIBRATION_METHOD", Keyword},
    {"CALIBRATION_HANDLE", Keyword},
    {"CALIBRATION_HANDLE_TEXT", Keyword},
    {"COMPU_METHOD", Keyword},
    {"COMPU_VTAB", Keyword},
    {"COMPU_VTAB_RANGE", Keyword},
    {"MEMORY_LAYOUT", Keyword},
    {"S_REC_LAYOUT", Keyword},
    {"SRC_ADDR_X", Keyword},
    {"SRC_ADDR_Y", Keyword},
    {"DEPOSIT", Keyword},
    {"NUMBER", Keyword},
    {"READ_ONLY", Keyword},
    {"FIX_AXIS_PAR", Keyword},
    {"COEFFS", Keyword},
    {"COEFFS_LINEAR", Keyword},
    {"COMPU_TAB_REF", Keyword},
    {"FORMULA", Keyword},
    {"FORMULA_INV", Keyword},
    {"REF_UNIT", Keyword},
    {"STATUS_STRING_REF", Keyword},
    {"DEFAULT_VALUE", Keyword},
    {"DEFAULT_VALUE_NUMERIC", Keyword},
    {"DEF_CHARACTERISTIC", Keyword},
    {"OUT_MEASUREMENT", Keyword},
    {"NO_AXIS_PTS_X", Keyword},
    {"NO_AXIS_PTS_Y", Keyword},
    {"AXIS_PTS_X", Keyword},
    {"AXIS_PTS_Y", Keyword},
    {"FNC_VALUES", Keyword},
    {"ALIGNMENT_FLOAT32_IEEE", Keyword},
    {"ALIGNMENT_FLOAT64_IEEE", Keyword},
    {"ALIGNMENT_BYTE", Keyword},
    {"ALIGNMENT_WORD", Keyword},
    {"ALIGNMENT_LONG", Keyword},
    {"ALIGNMENT_INT64", Keyword},
    {"FUNCTION_VERSION", Keyword},
    {"IN_MEASUREMENT", Keyword},
    {"SUB_FUNCTION", Keyword},
    {"CUSTOMER", Keyword},
    {"SUPPLIER", Keyword},
    {"SI_EXPONENTS", Keyword},
    {"UNIT_CONVERSION", Keyword},
    {"DATA_SIZE", Keyword},
    {"SUB_GROUP", Keyword},
    {"ROOT", Keyword},
    {"REF_MEASUREMENT", Keyword},
    {"ECU_ADDRESS_EXTENSION", Keyword},
    {"MATRIX_DIM", Keyword},
    {"FIX_AXIS_PAR_DIST", Keyword},
    {"STATIC_RECORD_LAYOUT", Keyword},
    {"STIM", Keyword},
    {"MASTER", Keyword},
    {"SLAVE", Keyword},
    {"BLOCK", Keyword},
    {"COMMUNICATION_MODE_SUPPORTED", Keyword},
    {"EVENT", Keyword},
    {"DAQ", Keyword},
    {"XCP_ON_CAN", Keyword},
    {"CAN_ID_MASTER", Keyword},
    {"CAN_ID_SLAVE", Keyword},
    {"DAQ_LIST_TYPE", Keyword},
    {"DAQ_LIST", Keyword},
    {"TIMESTAMP_SUPPORTED", Keyword},
    {"XCP_ON_UDP_IP", Keyword},
    {"XCP_ON_TCP_IP", Keyword},
    {"ADDRESS", Keyword},
    {"MAX_ODT", Keyword},
    {"MAX_ODT_ENTRIES", Keyword},
    {"EVENT_FIXED", Keyword},
    {"PROTOCOL_LAYER", Keyword},
    {"MAX_DLC_REQUIRED", Keyword},
    {"MOD_COMMON", Keyword},
    {"HOST_NAME", Keyword},
};
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);
// Stops the build when a row is added or removed until the number here is changed too. The ids
// then run from 0 to 219.
static_assert(kWordCount == 220, "the keyword table holds 220 words");

// Open addressing over a power of two well above the word count: a miss ends at the first empty slot after a
// probe or two.
constexpr uint32_t kSlots = 1024;

// Constant time over the length and three characters: enough to spread the 220 words, and a name of a file
// (most are no table words) costs a few operations before its probe meets an empty slot or another length.
uint32_t hashOf(std::string_view s)
{
    // The step through unsigned char keeps a byte above 0x7F from widening with its sign: 0xE4
    // would become 0xFFFFFFE4 where char is signed, and the hash would depend on the platform.
    const auto at = [&s](size_t i) { return uint32_t(static_cast<unsigned char>(s[i])); };
    // The word must not be empty, since n - 1 would wrap round and at(0) would read past the end.
    // find() turns empty words away first, and no row is empty.
    const size_t n = s.size();
    uint32_t h = uint32_t(n) * 0x9E3779B1u;
    h ^= at(0) * 0x85EBCA77u;
    h ^= at(n - 1) * 0xC2B2AE3Du;
    // With the first and last characters this makes four positions: VALUE, of length 5, gives V,
    // E, L and A from indexes 0, 4, 2 and 1. In a short word they may coincide, which does no
    // harm.
    h ^= at(n / 2) * 0x27D4EB2Fu;
    h ^= at(n / 3) * 0x165667B1u;
    // The slot is taken from the low ten bits only, while the multiplications carry differences
    // upwards. The shift brings bits 15 to 24 down into the slot number.
    return h ^ (h >> 15);
}

// The table maps a slot to a word's id, with -1 for a free slot; lengths holds each word's length
// by id. An int16_t has ample room for ids up to 219.
struct Store {
    std::array<int16_t, kSlots> table;
    std::array<uint8_t, kWordCount> lengths;

    Store()
    {
        // Must come before the first insertion: the array starts with indeterminate values, and
        // the loop below takes any value from 0 up as an occupied slot.
        table.fill(-1);
        for (int id = 0; id < kWordCount; ++id) {
            // The longest word, COMMUNICATION_MODE_SUPPORTED, has 28 characters, so a byte is
            // enough.
            lengths[id] = uint8_t(std::strlen(kWords[id].text));
            uint32_t i = hashOf(kWords[id].text) & (kSlots - 1);
            // On a collision the word moves to the next free slot, from 1023 round to 0. find()
            // must step in the same way, or it would miss the words that were moved.
            while (table[i] >= 0)
                i = (i + 1) & (kSlots - 1);
            table[i] = int16_t(id);
        }
    }
};

const Store& store()
{
    // Built on the first call, which C++ guarantees to happen once even with several threads, and
    // usable from other static initialisers whatever their order.
    static const Store s;
    return s;
}

} // namespace

// Matches the whole word with its case, so value is not found although VALUE is. The view needs no
// terminating zero.
int A2lKeywordTable::find(std::string_view word) const
{
    const Store& s = store();
    // The upper limit spares long names the search. A row longer than 64 characters would be
    // stored but never found, so raise the limit with it.
    if (word.empty() || word.size() > 64)
        return -1;
    uint32_t i = hashOf(word) & (kSlots - 1);
    // Ends without a counter because 804 of the 1024 slots stay free, so a run of occupied slots
    // always meets a free one.
    for (;;) {
        const int id = s.table[i];
        // A free slot proves the word absent, since insertion would have used it. This holds
        // because no word is ever removed.
        if (id < 0)
            return -1;
        // Equal lengths keep memcmp within both texts and keep a prefix from matching: MAX_ODT
        // does not match MAX_ODT_ENTRIES.
        if (s.lengths[id] == word.size() && std::memcmp(kWords[id].text, word.data(), word.size()) == 0)
            return id;
        i = (i + 1) & (kSlots - 1);
    }
}

// One more than the highest id, so a loop over all words runs from 0 to size() - 1.
int A2lKeywordTable::size() const
{
    return kWordCount;
}

// Null for an id out of range, so the -1 of a failed find() may be passed in, but the result needs
// a check before it is used as text.
const char* A2lKeywordTable::word(int id) const
{
    return id >= 0 && id < kWordCount ? kWords[id].text : nullptr;
}

// Gives 0 for an id out of range: ANNOTATION, which has no row, gets -1 from find() and 0 here.
TokenKind A2lKeywordTable::kind(int id) const
{
    return id >= 0 && id < kWordCount ? kWords[id].kind : 0;
}
