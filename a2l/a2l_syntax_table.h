#pragma once
#include "factory.h"
#include "token_kind.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class Node;
class Item;

// The grammar of the A2L reader: for every keyword that a keyword class reads, its fixed parameters (a kind
// mask and a name each, in reading order) and, for a block keyword, the sub-blocks and one-line keywords that
// may follow them, each with its factory and its occurrence mark. Keyword classes hold no grammar of their own:
// each reads its entry here. The parameter names, exactly as written, are the keys by which the finished tree
// is read ("Name", "Address", "float1" ...).
//
// The data is in a2l_syntax_table_data.cpp, one step per keyword. Every map row holds the factory of its
// keyword's class; a null factory would read as "no factory" (the loop reports an unknown keyword).
//
// One table serves every parse (instance()): it is built on first use and never changes afterwards, so lexers
// in several threads may read it at once.

// The block entries and the item entries, in declared order.
#define VKD_A2L_BLOCK_ENTRIES(X)                                                                                       \
    X(SUB_FUNCTION)                                                                                                    \
    X(IN_MEASUREMENT) X(OUT_MEASUREMENT) X(ANNOTATION) X(ANNOTATION_TEXT) X(BIT_OPERATION) X(IF_DATA) X(SOURCE)        \
        X(RASTER) X(QP_BLOB) X(TP_BLOB) X(AXIS_DESCR) X(CALIBRATION_HANDLE) X(CALIBRATION_METHOD) X(CHARACTERISTIC)    \
            X(COMPU_TAB) X(COMPU_VTAB) X(COMPU_VTAB_RANGE) X(DEF_CHARACTERISTIC) X(REF_CHARACTERISTIC)                 \
                X(REF_MEASUREMENT) X(AXIS_PTS) X(RECORD_LAYOUT) X(COMPU_METHOD) X(MEASUREMENT) X(FORMULA) X(FUNCTION)  \
                    X(FUNCTION_LIST) X(GROUP) X(SUB_GROUP) X(HEADER) X(PROJECT) X(MODULE) X(MEMORY_SEGMENT)            \
                        X(MEMORY_LAYOUT) X(MOD_COMMON) X(MOD_PAR) X(UNIT) X(XCP_ON_CAN) X(DAQ) X(EVENT)                \
                            X(TIMESTAMP_SUPPORTED) X(DAQ_LIST) X(XCP_ON_UDP_IP) X(XCP_ON_TCP_IP) X(PROTOCOL_LAYER)

#define VKD_A2L_ITEM_ENTRIES(X)                                                                                        \
    X(ADDR_EPK)                                                                                                        \
    X(ALIGNMENT_BYTE)                                                                                                  \
    X(ALIGNMENT_FLOAT32_IEEE) X(ALIGNMENT_INT64) X(ALIGNMENT_FLOAT64_IEEE) X(ALIGNMENT_LONG) X(ALIGNMENT_WORD)         \
        X(LEFT_SHIFT) X(RIGHT_SHIFT) X(SIGN_EXTEND) X(ANNOTATION_LABEL) X(ANNOTATION_ORIGIN) X(ARRAY_SIZE)             \
            X(AXIS_PTS_REF) X(AXIS_PTS_X) X(AXIS_PTS_Y) X(BIT_MASK) X(BYTE_ORDER) X(CALIBRATION_HANDLE_TEXT) X(COEFFS) \
                X(COEFFS_LINEAR) X(COMPU_TAB_REF) X(CPU_TYPE) X(CUSTOMER) X(CUSTOMER_NO) X(DATA_SIZE) X(DEFAULT_VALUE) \
                    X(DEFAULT_VALUE_NUMERIC) X(DEPOSIT) X(DISPLAY_IDENTIFIER) X(ECU) X(ECU_ADDRESS) X(                 \
                        ECU_ADDRESS_EXTENSION) X(ADDRESS_TYPE) X(PHYS_UNIT) X(EPK) X(EXTENDED_LIMITS) X(FIX_AXIS_PAR)  \
                        X(FIX_AXIS_PAR_DIST) X(FNC_VALUES) X(FUNCTION_VERSION) X(FORMAT) X(FORMULA_INV) X(MATRIX_DIM)  \
                            X(MAX_REFRESH) X(NO_AXIS_PTS_X) X(NO_AXIS_PTS_Y) X(NUMBER) X(PHONE_NO) X(PROJECT_NO)       \
                                X(READ_ONLY) X(ROOT) X(REF_UNIT) X(SI_EXPONENTS) X(STATUS_STRING_REF)                  \
                                    X(SYSTEM_CONSTANT) X(S_REC_LAYOUT) X(SRC_ADDR_X) X(SRC_ADDR_Y)                     \
                                        X(STATIC_RECORD_LAYOUT) X(SUPPLIER) X(UNIT_CONVERSION) X(USER) X(VERSION)      \
                                            X(LENGTH) X(CAN_ID_VARIABLE) X(CAN_ID_FIXED) X(RASTER) X(EXCLUSIVE)        \
                                                X(REDUCTION_ALLOWED) X(FIRST_PID) X(BAUDRATE) X(SAMPLE_POINT)          \
                                                    X(SAMPLE_RATE) X(BTL_CYCLES) X(SJW) X(SYNC_EDGE) X(DAQ_MODE)       \
                                                        X(BYTES_ONLY) X(RESUME_SUPPORTED) X(STORE_SUPPORTED)           \
                                                            X(CONSISTENCY) X(ADDRESS_EXTENSION) X(OPTIONAL_CMD)        \
                                                                X(CAN_ID_MASTER) X(CAN_ID_SLAVE) X(ADDRESS)            \
                                                                    X(DAQ_LIST_TYPE) X(MAX_ODT) X(MAX_ODT_ENTRIES)     \
                                                                        X(EVENT_FIXED) X(MAX_DLC_REQUIRED)             \
                                                                            X(COMMUNICATION_MODE_SUPPORTED) X(BLOCK)   \
                                                                                X(SLAVE) X(MASTER) X(HOST_NAME)

// Enumerators are the keywords with a k in front (the token paste also keeps platform macros such as
// BYTE_ORDER out of them): A2lItemEntry::kECU_ADDRESS.
#define VKD_A2L_ENUM_ENTRY(name) k##name,
enum class A2lBlockEntry : uint8_t { VKD_A2L_BLOCK_ENTRIES(VKD_A2L_ENUM_ENTRY) Count };
enum class A2lItemEntry : uint8_t { VKD_A2L_ITEM_ENTRIES(VKD_A2L_ENUM_ENTRY) Count };
#undef VKD_A2L_ENUM_ENTRY

// How often an optional keyword may occur in one block: `AtMostOnce` (1) or `AnyNumber` (2); `Used` (0) is an
// AtMostOnce keyword already met.
enum class Occurrence : uint8_t { Used = 0, AtMostOnce = 1, AnyNumber = 2 };
// The short names the occurrence tables are written with.
namespace A2lOccurs {
constexpr Occurrence Once = Occurrence::AtMostOnce;
constexpr Occurrence Any = Occurrence::AnyNumber;
} // namespace A2lOccurs

// The fixed parameters of one keyword: fixedParameterKinds[i] and fixedParameterNames[i] describe parameter i.
struct A2lItemSyntax {
    const char* keyword = nullptr;
    std::vector<TokenKind> fixedParameterKinds;
    std::vector<std::string> fixedParameterNames;

    // The position of the first parameter of that name (exact, case-sensitive); -1 when there is none.
    int indexOf(std::string_view name) const;
};

// One row of an optional-keyword map: the keyword (as the lexer returns it), its keyword-table id (-1 for the
// block words that are not in the table and so never arrive as a Keyword token), its occurrence mark and its
// factory.
template <class T>
struct A2lOptional {
    const char* keyword;
    int wordId;
    Occurrence mark;
    const FactoryPlant<T>* factory;
};

// Keyword -> factory, exact and case-sensitive. A handful of rows per block: a lookup is a scan over ids.
template <class T>
class A2lFactoryMap {
public:
    const FactoryPlant<T>* find(int wordId) const
    {
        const A2lOptional<T>* row = rowOf(wordId);
        return row ? row->factory : nullptr;
    }
    const FactoryPlant<T>* find(std::string_view keyword) const
    {
        for (const A2lOptional<T>& row : rows_)
            if (keyword == row.keyword)
                return row.factory;
        return nullptr;
    }
    const A2lOptional<T>* rowOf(int wordId) const
    {
        if (wordId < 0)
            return nullptr;
        for (const A2lOptional<T>& row : rows_)
            if (row.wordId == wordId)
                return &row;
        return nullptr;
    }
    const std::vector<A2lOptional<T>>& rows() const { return rows_; }

private:
    friend class A2lSyntaxTable;
    std::vector<A2lOptional<T>> rows_;
};

// The occurrence table of a block: keyword -> AtMostOnce or AnyNumber. Immutable and shared by every block of a
// class; what one block has used is kept in an A2lOccurrences beside it. At most 64 rows.
class A2lOccurrenceTable {
public:
    struct Row {
        const char* keyword;
        int wordId;
        Occurrence mark;
    };

    A2lOccurrenceTable() = default;
    A2lOccurrenceTable(std::initializer_list<std::pair<const char*, Occurrence>> rows);

    bool isEmpty() const { return rows_.empty(); }
    // The row of a keyword-table word; -1 when the table has none.
    int indexOf(int wordId) const;
    const std::vector<Row>& rows() const { return rows_; }

private:
    friend class A2lSyntaxTable;
    void add(const char* keyword, int wordId, Occurrence mark);
    std::vector<Row> rows_;
};

// What one run of a block's optional-keyword loop has used of its occurrence table.
class A2lOccurrences {
public:
    enum Answer { Absent, Used, Allowed };

    explicit A2lOccurrences(const A2lOccurrenceTable& table) : table_(table) {}

    bool isEmpty() const { return table_.isEmpty(); }
    // Absent: no row; Used: an AtMostOnce keyword met before; Allowed: go on (an AtMostOnce row is used up).
    Answer take(int wordId);

private:
    const A2lOccurrenceTable& table_;
    uint64_t used_ = 0;
};

struct A2lBlockSyntax : A2lItemSyntax {
    A2lFactoryMap<Node> optionalBlockFactories;
    A2lFactoryMap<Item> optionalItemFactories;
    // Every key of both maps with its mark: the occurrence table of a class that follows its entry's marks.
    A2lOccurrenceTable occurrences;
};

class A2lSyntaxTable {
public:
    // A complete table. The parse uses instance(); a second table has the same content.
    A2lSyntaxTable();
    A2lSyntaxTable(const A2lSyntaxTable&) = delete;
    A2lSyntaxTable& operator=(const A2lSyntaxTable&) = delete;

    static const A2lSyntaxTable& instance();

    const A2lBlockSyntax& block(A2lBlockEntry entry) const { return blocks_[size_t(entry)]; }
    const A2lItemSyntax& item(A2lItemEntry entry) const { return items_[size_t(entry)]; }
    static constexpr int blockCount() { return int(A2lBlockEntry::Count); }
    static constexpr int itemCount() { return int(A2lItemEntry::Count); }

private:
    struct Parameter {
        const char* name;
        TokenKind kind;
    };
    template <class T>
    struct Optional {
        const char* keyword;
        Occurrence mark;
        const FactoryPlant<T>* factory;
    };

    void setBlock(A2lBlockEntry entry, std::initializer_list<Parameter> parameters,
                  std::initializer_list<Optional<Node>> blocks = {}, std::initializer_list<Optional<Item>> items = {});
    void setItem(A2lItemEntry entry, std::initializer_list<Parameter> parameters);
    static void setParameters(A2lItemSyntax& entry, std::initializer_list<Parameter> parameters);
    void fillBlocks();
    void fillItems();

    std::vector<A2lBlockSyntax> blocks_;
    std::vector<A2lItemSyntax> items_;
};
