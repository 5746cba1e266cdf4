/*
 * Builds the shared grammar table and answers lookups in it. The constructor names every entry,
 * then fillBlocks and fillItems add the grammar. Keywords are turned into keyword-table ids during
 * building, so lookups by word compare integers. What a block has already used is kept apart in
 * A2lOccurrences, which leaves the table unchanged.
 */
#include "a2l_syntax_table.h"

#include "a2l_keyword_table.h"

#include <QtGlobal>

namespace {

#define VKD_A2L_ENTRY_NAME(name) #name,
// These arrays expand the same lists as the enums, so an enumerator's value is also its index:
// kSUB_FUNCTION is 0 and finds "SUB_FUNCTION".
constexpr const char* kBlockKeywords[] = {VKD_A2L_BLOCK_ENTRIES(VKD_A2L_ENTRY_NAME)};
constexpr const char* kItemKeywords[] = {VKD_A2L_ITEM_ENTRIES(VKD_A2L_ENTRY_NAME)};
#undef VKD_A2L_ENTRY_NAME

static_assert(sizeof kBlockKeywords / sizeof kBlockKeywords[0] == 46, "46 block entries");
static_assert(sizeof kItemKeywords / sizeof kItemKeywords[0] == 97, "97 item entries");

int wordIdOf(const char* keyword)
{
    return A2lKeywordTable::build().find(keyword);
}

} // namespace

int A2lItemSyntax::indexOf(std::string_view name) const
{
    for (size_t i = 0; i < fixedParameterNames.size(); ++i)
        if (fixedParameterNames[i] == name)
            return int(i);
    return -1;
}

A2lOccurrenceTable::A2lOccurrenceTable(std::initializer_list<std::pair<const char*, Occurrence>> rows)
{
    for (const auto& row : rows)
        add(row.first, wordIdOf(row.first), row.second);
}

void A2lOccurrenceTable::add(const char* keyword, int wordId, Occurrence mark)
{
    // A keyword listed twice keeps its first row and mark. The text is compared, not the id, since
    // different words outside the keyword table share the id -1.
    for (const Row& row : rows_)
        if (std::string_view(row.keyword) == keyword)
            return;
    // A row's index becomes a bit number in the 64-bit used_ of A2lOccurrences, hence the limit.
    Q_ASSERT(rows_.size() < 64);
    rows_.push_back(Row{keyword, wordId, mark});
}

int A2lOccurrenceTable::indexOf(int wordId) const
{
    // Without this check, -1 would match the first row whose keyword is not in the table.
    if (wordId < 0)
        return -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].wordId == wordId)
            return int(i);
    return -1;
}

A2lOccurrences::Answer A2lOccurrences::take(int wordId)
{
    const int i = table_.indexOf(wordId);
    if (i < 0)
        return Absent;
    if (table_.rows()[size_t(i)].mark == Occurrence::AnyNumber)
        return Allowed;
    // For example, row 3 has the bit 8: the first take sets it and returns Allowed, the second
    // finds it set and returns Used.
    const uint64_t bit = uint64_t(1) << i;
    if (table_.rows()[size_t(i)].mark != Occurrence::AtMostOnce || (used_ & bit))
        return Used;
    used_ |= bit;
    return Allowed;
}

A2lSyntaxTable::A2lSyntaxTable() : blocks_(size_t(blockCount())), items_(size_t(itemCount()))
{
    for (int i = 0; i < blockCount(); ++i)
        blocks_[size_t(i)].keyword = kBlockKeywords[i];
    for (int i = 0; i < itemCount(); ++i)
        items_[size_t(i)].keyword = kItemKeywords[i];
    fillBlocks();
    fillItems();
}

const A2lSyntaxTable& A2lSyntaxTable::instance()
{
    // The language runs this initialisation once, even when several threads arrive together.
    static const A2lSyntaxTable table;
    return table;
}

void A2lSyntaxTable::setParameters(A2lItemSyntax& entry, std::initializer_list<Parameter> parameters)
{
    // Parameters are appended, so a second call for the same entry would add to the first. Both
    // vectors grow together to keep their indexes matched.
    entry.fixedParameterKinds.reserve(parameters.size());
    entry.fixedParameterNames.reserve(parameters.size());
    for (const Parameter& p : parameters) {
        entry.fixedParameterKinds.push_back(p.kind);
        entry.fixedParameterNames.emplace_back(p.name);
    }
}

void A2lSyntaxTable::setBlock(A2lBlockEntry which, std::initializer_list<Parameter> parameters,
                              std::initializer_list<Optional<Node>> blocks, std::initializer_list<Optional<Item>> items)
{
    A2lBlockSyntax& entry = blocks_[size_t(which)];
    setParameters(entry, parameters);
    // Blocks go in before items, so a keyword present in both maps takes its block mark in
    // occurrences.
    for (const Optional<Node>& b : blocks) {
        const int id = wordIdOf(b.keyword);
        entry.optionalBlockFactories.rows_.push_back(A2lOptional<Node>{b.keyword, id, b.mark, b.factory});
        entry.occurrences.add(b.keyword, id, b.mark);
    }
    for (const Optional<Item>& i : items) {
        const int id = wordIdOf(i.keyword);
        entry.optionalItemFactories.rows_.push_back(A2lOptional<Item>{i.keyword, id, i.mark, i.factory});
        entry.occurrences.add(i.keyword, id, i.mark);
    }
}

void A2lSyntaxTable::setItem(A2lItemEntry which, std::initializer_list<Parameter> parameters)
{
    setParameters(items_[size_t(which)], parameters);
}
