// The keyword table and the grammar table: their groups, sizes and the invariants the readers rely on.
#include "a2l_keyword_table.h"
#include "a2l_syntax_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace A2lToken;

namespace {

// The tests below share this table and never change it. An id is a position from 0 to size() - 1.
// The grammar rows carry ids that are compared with the ones found here, so separately built
// tables have to number their words alike.
const A2lKeywordTable kTable = A2lKeywordTable::build();

TEST(KeywordTable, GroupSizes)
{
    std::map<TokenKind, int> counts;
    std::set<std::string> words;
    for (int id = 0; id < kTable.size(); ++id) {
        ++counts[kTable.kind(id)];
        words.insert(kTable.word(id));
        // A word must lead back to its own id. If a word stood in the table twice, find() could
        // return only one of the two ids and this would fail for the other.
        EXPECT_EQ(kTable.find(kTable.word(id)), id);
    }
    EXPECT_EQ(kTable.size(), 220);
    EXPECT_EQ(words.size(), 220u);
    // The groups add up to the 220 words above. Comparing whole maps also catches a kind that is
    // missing here or newly used in the table, so a new word means changing its group and both
    // totals.
    const std::map<TokenKind, int> expected = {{Keyword, 145},      {Type, 8},         {DataType, 11}, {Datasize, 3},
                                               {Addrtype, 5},       {Byteorder, 6},    {Indexmode, 5}, {Indexorder, 2},
                                               {ConversionType, 7}, {Attribute, 5},    {Mode, 2},      {PrgType, 11},
                                               {MemoryType, 6},     {MemAttribute, 2}, {UnitType, 2}};
    EXPECT_EQ(counts, expected);
}

TEST(KeywordTable, LookupsAreExact)
{
    EXPECT_EQ(kTable.kindOf("MEASUREMENT"), Keyword);
    // A kind of 0 means that the word is not in the table.
    EXPECT_EQ(kTable.kindOf("measurement"), 0u);
    EXPECT_EQ(kTable.kindOf("Measurement"), 0u);
    EXPECT_EQ(kTable.kindOf("ubyte"), 0u);
    EXPECT_EQ(kTable.kindOf("CHARACTERISTIC"), 0u);
    // The whole text is looked up: a dotted name or an index suffix does not match through the
    // part that is a word, as VALUE is.
    EXPECT_EQ(kTable.kindOf("ECU.x"), 0u);
    EXPECT_EQ(kTable.kindOf("VALUE[2]"), 0u);
    EXPECT_EQ(kTable.kindOf(""), 0u);
    EXPECT_EQ(kTable.kindOf("BYTE"), Datasize);
    EXPECT_EQ(kTable.kindOf("LONG"), Datasize);
    EXPECT_EQ(kTable.kindOf("FLOAT64_IEEE"), DataType);
    EXPECT_EQ(kTable.kindOf("DIRECT"), Addrtype);
    EXPECT_EQ(kTable.kindOf("DATA_SIZE"), Keyword);
    EXPECT_EQ(kTable.kindOf("BYTE_ORDER"), Keyword);
    EXPECT_EQ(kTable.kindOf("ABSOLUTE"), Mode);
    EXPECT_EQ(kTable.kindOf("REFERENCE"), Mode);
    EXPECT_EQ(kTable.kindOf("STIM"), Keyword);
    // The only kind above bit 31 comes back whole.
    EXPECT_EQ(kTable.kindOf("DERIVED"), UnitType);
    // Cut to 32 bits, this kind would become 0 and look like an unknown word.
    EXPECT_EQ(kTable.kindOf("EXTENDED_SI"), UnitType);
    for (const char* word : {"LENGTH", "ECU", "USER", "NUMBER", "EVENT"})
        EXPECT_EQ(kTable.kindOf(word), Keyword) << word;
    // These words only have to be known; which kind they have is left open here.
    for (const char* word : {"DATA", "CODE", "RAM", "ROM", "LINEAR", "FORM", "VALUE", "MAP", "ASCII"})
        EXPECT_NE(kTable.kindOf(word), 0u) << word;
}

const A2lSyntaxTable& grammar = A2lSyntaxTable::instance();

// The index is cast straight to the enum, so the enumerators have to run without gaps from 0 to
// blockCount() - 1. The item version below needs the same of its own enum.
template <class F>
void forEachBlock(F f)
{
    for (int i = 0; i < A2lSyntaxTable::blockCount(); ++i)
        f(grammar.block(A2lBlockEntry(i)));
}
template <class F>
void forEachItem(F f)
{
    for (int i = 0; i < A2lSyntaxTable::itemCount(); ++i)
        f(grammar.item(A2lItemEntry(i)));
}

TEST(SyntaxTable, Sizes)
{
    size_t blockParameters = 0, itemParameters = 0, blockKeys = 0, itemKeys = 0;
    int emptyBlocks = 0, emptyItems = 0;
    forEachBlock([&](const A2lBlockSyntax& e) {
        // The sums run over entries, so a keyword allowed in several blocks is counted once for
        // each of them.
        blockParameters += e.fixedParameterKinds.size();
        blockKeys += e.optionalBlockFactories.rows().size();
        itemKeys += e.optionalItemFactories.rows().size();
        // A block is empty only if it has neither fixed parameters nor optional blocks nor
        // optional items.
        if (e.fixedParameterKinds.empty() && e.optionalBlockFactories.rows().empty()
            && e.optionalItemFactories.rows().empty())
            ++emptyBlocks;
    });
    forEachItem([&](const A2lItemSyntax& e) {
        itemParameters += e.fixedParameterKinds.size();
        if (e.fixedParameterKinds.empty())
            ++emptyItems;
    });
    // These are exact totals, so a change to the grammar that adds or removes an entry, a
    // parameter or a key has to be matched here.
    EXPECT_EQ(A2lSyntaxTable::blockCount(), 46);
    EXPECT_EQ(A2lSyntaxTable::itemCount(), 97);
    EXPECT_EQ(blockParameters, 144u);
    EXPECT_EQ(itemParameters, 120u);
    EXPECT_EQ(blockKeys, 59u);
    EXPECT_EQ(itemKeys, 144u);
    EXPECT_EQ(emptyBlocks, 8);
    EXPECT_EQ(emptyItems, 13);
}

// Every key of every map has the factory of its keyword's class; the classes' factories are all different.
TEST(SyntaxTable, EveryKeyHasItsFactory)
{
    std::set<const void*> factories;
    forEachBlock([&](const A2lBlockSyntax& e) {
        for (const auto& row : e.optionalBlockFactories.rows()) {
            EXPECT_NE(row.factory, nullptr) << e.keyword << ' ' << row.keyword;
            factories.insert(row.factory);
        }
        for (const auto& row : e.optionalItemFactories.rows()) {
            EXPECT_NE(row.factory, nullptr) << e.keyword << ' ' << row.keyword;
            factories.insert(row.factory);
        }
    });
    // The 59 block keys and 144 item keys make 203 rows, but the set keeps a factory shared by
    // several rows once. That this is 144 again, like the number of item keys, does not make it
    // the same count.
    EXPECT_EQ(factories.size(), 144u);
}

// Every entry pairs its kinds and names, and names a parameter once, so a lookup by name and the parameter map
// give the same answer.
TEST(SyntaxTable, EntriesAreConsistent)
{
    // Block entries are passed to this check too, through their common item part, so one lambda
    // serves both tables.
    auto check = [](const A2lItemSyntax& e) {
        // A failed assertion leaves only this call of the lambda; the remaining entries are still
        // checked. It comes first because the names and kinds are paired by position.
        ASSERT_EQ(e.fixedParameterKinds.size(), e.fixedParameterNames.size()) << e.keyword;
        std::set<std::string> names(e.fixedParameterNames.begin(), e.fixedParameterNames.end());
        EXPECT_EQ(names.size(), e.fixedParameterNames.size()) << e.keyword;
        // Kinds are bit masks that can be combined, and a mask of 0 would leave a parameter that
        // no token kind can match.
        for (TokenKind k : e.fixedParameterKinds)
            EXPECT_NE(k, 0u) << e.keyword;
    };
    forEachBlock(check);
    forEachItem(check);
}

// The map keys are the words the lexer returns as Keyword tokens, except eight block words that arrive as
// Identifiers; every key's row carries its keyword-table id.
TEST(SyntaxTable, MapKeysAreKeywords)
{
    const std::set<std::string> notInTable = {"ANNOTATION",    "AXIS_PTS", "CHARACTERISTIC", "FUNCTION",
                                              "FUNCTION_LIST", "GROUP",    "MOD_PAR",        "RECORD_LAYOUT"};
    forEachBlock([&](const A2lBlockSyntax& e) {
        for (const auto& row : e.optionalItemFactories.rows()) {
            EXPECT_EQ(kTable.kindOf(row.keyword), Keyword) << row.keyword;
            EXPECT_EQ(row.wordId, kTable.find(row.keyword));
        }
        for (const auto& row : e.optionalBlockFactories.rows()) {
            if (notInTable.count(row.keyword)) {
                // Both sides are checked: the row carries no id, and the word is really absent
                // from the keyword table. Adding one of the eight words there makes this fail
                // until the list above is changed.
                EXPECT_EQ(row.wordId, -1) << row.keyword;
                EXPECT_EQ(kTable.kindOf(row.keyword), 0u) << row.keyword;
            } else {
                EXPECT_EQ(kTable.kindOf(row.keyword), Keyword) << row.keyword;
                EXPECT_EQ(row.wordId, kTable.find(row.keyword));
            }
        }
        // The occurrence marks need one row per key, for blocks and items together; a key without
        // a row could not be told from one the block does not allow.
        EXPECT_EQ(e.occurrences.rows().size(),
                  e.optionalBlockFactories.rows().size() + e.optionalItemFactories.rows().size())
            << e.keyword;
    });
}

TEST(SyntaxTable, EntriesCarryTheirKeywords)
{
    // Entries are reached by enumerator, so a keyword that differs from its enumerator shows that
    // the two orders have drifted apart.
    EXPECT_STREQ(grammar.block(A2lBlockEntry::kSUB_FUNCTION).keyword, "SUB_FUNCTION");
    EXPECT_STREQ(grammar.block(A2lBlockEntry::kPROTOCOL_LAYER).keyword, "PROTOCOL_LAYER");
    EXPECT_STREQ(grammar.item(A2lItemEntry::kADDR_EPK).keyword, "ADDR_EPK");
    EXPECT_STREQ(grammar.item(A2lItemEntry::kBYTE_ORDER).keyword, "BYTE_ORDER");
    EXPECT_STREQ(grammar.item(A2lItemEntry::kMASTER).keyword, "MASTER");
}

TEST(SyntaxTable, ParticularEntries)
{
    const A2lBlockSyntax& protocol = grammar.block(A2lBlockEntry::kPROTOCOL_LAYER);
    const std::vector<std::string> names = {"Version", "ARR0", "ARR1",   "ARR2",   "ARR3",      "ARR4",
                                            "ARR5",    "ARR6", "MaxCTO", "MaxDTO", "ByteOrder", "AddressGranByte"};
    EXPECT_EQ(protocol.fixedParameterNames, names);
    // Index 1 is ARR0. Its kind joins two bits, so the number may be written in decimal or in
    // hexadecimal.
    EXPECT_EQ(protocol.fixedParameterKinds[1], Integer | Hex);

    const A2lItemSyntax& x = grammar.item(A2lItemEntry::kSRC_ADDR_X);
    const A2lItemSyntax& y = grammar.item(A2lItemEntry::kSRC_ADDR_Y);
    EXPECT_EQ(x.fixedParameterNames, y.fixedParameterNames);
    EXPECT_EQ(x.fixedParameterKinds, y.fixedParameterKinds);

    // "Adress" in the characteristic, "Address" in the memory segment.
    EXPECT_EQ(grammar.block(A2lBlockEntry::kCHARACTERISTIC).indexOf("Address"), -1);
    // The result is a position counted from 0, or -1 for a name the entry does not have.
    EXPECT_EQ(grammar.block(A2lBlockEntry::kCHARACTERISTIC).indexOf("Adress"), 3);
    EXPECT_EQ(grammar.block(A2lBlockEntry::kMEMORY_SEGMENT).indexOf("Address"), 5);

    // RASTER: a block inside IF_DATA, a one-line keyword inside QP_BLOB.
    EXPECT_NE(grammar.block(A2lBlockEntry::kIF_DATA).optionalBlockFactories.rowOf(kTable.find("RASTER")), nullptr);
    // The same keyword id is used for both lookups; the map it is looked up in decides whether a
    // block or an item is meant.
    EXPECT_NE(grammar.block(A2lBlockEntry::kQP_BLOB).optionalItemFactories.rowOf(kTable.find("RASTER")), nullptr);

    // Lookups are exact: a keyword in lower case finds nothing.
    const A2lBlockSyntax& measurement = grammar.block(A2lBlockEntry::kMEASUREMENT);
    EXPECT_NE(measurement.optionalItemFactories.find(std::string_view("ECU_ADDRESS")), nullptr);
    EXPECT_EQ(measurement.optionalItemFactories.find(std::string_view("ecu_address")), nullptr);
    // Looking up by id has to fail as well when the id is what find() returns for an unknown word.
    EXPECT_EQ(measurement.optionalItemFactories.find(kTable.find("ecu_address")), nullptr);
}

TEST(SyntaxTable, OccurrenceMarks)
{
    const A2lBlockSyntax& modPar = grammar.block(A2lBlockEntry::kMOD_PAR);
    // The table's marks are only the starting point; what has been taken is kept in this object,
    // so the shared grammar stays unchanged.
    A2lOccurrences occurrences(modPar.occurrences);
    EXPECT_EQ(occurrences.take(kTable.find("ADDR_EPK")), A2lOccurrences::Allowed);
    EXPECT_EQ(occurrences.take(kTable.find("ADDR_EPK")), A2lOccurrences::Allowed);
    EXPECT_EQ(occurrences.take(kTable.find("VERSION")), A2lOccurrences::Allowed);
    // VERSION may stand once, so the second take reports Used, while ADDR_EPK above may be
    // repeated and stays Allowed.
    EXPECT_EQ(occurrences.take(kTable.find("VERSION")), A2lOccurrences::Used);
    EXPECT_EQ(occurrences.take(kTable.find("FORMAT")), A2lOccurrences::Absent);
    // The id -1 stands for words outside the keyword table and must not hit a row by chance.
    EXPECT_EQ(occurrences.take(-1), A2lOccurrences::Absent);
    // A new run starts afresh.
    A2lOccurrences again(modPar.occurrences);
    EXPECT_EQ(again.take(kTable.find("VERSION")), A2lOccurrences::Allowed);
}

TEST(SyntaxTable, ASecondTableHasTheSameContent)
{
    // This one is constructed separately from the shared instance, so equal content shows that
    // building does not depend on earlier use.
    const A2lSyntaxTable other;
    for (int i = 0; i < A2lSyntaxTable::blockCount(); ++i) {
        const A2lBlockSyntax& a = grammar.block(A2lBlockEntry(i));
        const A2lBlockSyntax& b = other.block(A2lBlockEntry(i));
        EXPECT_EQ(a.fixedParameterNames, b.fixedParameterNames);
        EXPECT_EQ(a.fixedParameterKinds, b.fixedParameterKinds);
        // Equal sizes are asserted first because the loop below indexes both row lists with one
        // counter.
        ASSERT_EQ(a.optionalItemFactories.rows().size(), b.optionalItemFactories.rows().size());
        // The factories are compared by address: both tables must point to the same factory
        // objects, not to copies of their own.
        for (size_t r = 0; r < a.optionalItemFactories.rows().size(); ++r)
            EXPECT_EQ(a.optionalItemFactories.rows()[r].factory, b.optionalItemFactories.rows()[r].factory);
    }
}

} // namespace
