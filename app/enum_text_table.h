#pragma once
#include <cstddef>
#include <initializer_list>
#include <map>
#include <utility>

// A constant table from the values of one enumeration to fixed display texts.
// Codes arrive from the logger, so a value without a row is normal: lookup() then yields nullptr and the
// caller shows its own fallback. Built during static initialisation, read-only afterwards.
template <typename Key>
class EnumTextTable {
public:
    EnumTextTable(std::initializer_list<std::pair<const Key, const char*>> rows) : rows_(rows) {}

    // The row's text, or nullptr when the table has no row for the value.
    const char* lookup(Key value) const
    {
        const auto it = rows_.find(value);
        return it == rows_.end() ? nullptr : it->second;
    }

    // The row's text, or `fallback` when the table has no row for the value.
    const char* lookupOr(Key value, const char* fallback) const
    {
        const char* text = lookup(value);
        return text ? text : fallback;
    }

    bool contains(Key value) const { return rows_.count(value) != 0; }
    std::size_t size() const { return rows_.size(); }

private:
    std::map<Key, const char*> rows_;
};
