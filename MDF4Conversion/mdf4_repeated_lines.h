#pragma once
// MDF4_RepeatedLines: keeps a conversion that goes wrong on every record (a timestamp adjusted for every channel
// of every entry, say) from sending millions of lines to the window. Lines are of one kind when they differ only
// in their numbers (and are of one level); each kind passes its first kShown lines, the rest are counted, and
// summary() gives one line per kind that was held back, with its count, in the order the kinds first came.
//
// Used by the conversion worker, in its thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class MDF4_RepeatedLines {
public:
    static constexpr uint64_t kShown = 100;

    enum class Level { Status, Warning, Error };

    // Whether the line is to be reported; counts it either way.
    bool pass(Level level, const std::string& text);

    struct Held {
        Level level;
        std::string text; // the last line held back, followed by the count of its kind
    };
    // The kinds with lines held back; forgets every count.
    std::vector<Held> summary();

private:
    struct Kind {
        Level level = Level::Status;
        uint64_t count = 0;
        size_t order = 0;
        std::string last;
    };
    std::unordered_map<std::string, Kind> m_kinds;
    std::string m_key; // reused: the kind of the line at hand
};
