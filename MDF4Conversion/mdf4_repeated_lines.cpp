/*
 * Reduces each line to a key, its level digit plus the text with each run of digits turned into
 * one '#', and counts lines per key until summary() empties the map.
 */
#include "mdf4_repeated_lines.h"

#include <algorithm>

bool MDF4_RepeatedLines::pass(Level level, const std::string& text)
{
    // A Warning "Entry 12 of 305" gets the key "1Entry # of #".
    m_key.assign(1, char('0' + int(level)));
    bool inNumber = false;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit)
            m_key.push_back(c);
        else if (!inNumber)
            m_key.push_back('#');
        inNumber = digit;
    }
    auto found = m_kinds.find(m_key);
    if (found == m_kinds.end()) {
        Kind kind;
        kind.level = level;
        // The size before insertion numbers kinds 0, 1, 2; summary() sorts by it because the map
        // has no order.
        kind.order = m_kinds.size();
        found = m_kinds.emplace(m_key, std::move(kind)).first;
    }
    Kind& kind = found->second;
    if (++kind.count <= kShown)
        return true;
    kind.last = text;
    return false;
}

std::vector<MDF4_RepeatedLines::Held> MDF4_RepeatedLines::summary()
{
    // These point into m_kinds, so it is cleared only after the texts are built.
    std::vector<const Kind*> held;
    for (const auto& entry : m_kinds) {
        if (entry.second.count > kShown)
            held.push_back(&entry.second);
    }
    std::sort(held.begin(), held.end(), [](const Kind* a, const Kind* b) { return a->order < b->order; });
    std::vector<Held> out;
    for (const Kind* kind : held) {
        out.push_back({kind->level, kind->last + " [" + std::to_string(kind->count)
                                        + " lines of this kind in all; the first " + std::to_string(kShown)
                                        + " were shown]"});
    }
    m_kinds.clear();
    return out;
}
