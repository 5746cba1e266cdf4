#pragma once
#include "token_kind.h"

#include <cstddef>
#include <string_view>

// The reserved words of the A2L dialect the parser reads, each with the kind under which the lexer returns it:
// 220 words in 15 groups (145 in the Keyword group; the others DataType, Byteorder, ConversionType and so on).
// Lookups are exact and case-sensitive: MEASUREMENT is a Keyword, measurement an Identifier; a dotted or
// bracketed name never matches.
//
// Every word has a number (its word id, 0 to size() - 1) that the lexer reports with each table word it
// returns; the grammar keys its factory maps and occurrence tables by it, so that a block finds its optional
// keywords without comparing texts.
//
// The table is immutable; every copy shares one store, built on first use, so building one costs nothing and
// lexers in several threads may look words up at the same time.
class A2lKeywordTable {
public:
    // A complete table.
    static A2lKeywordTable build() { return A2lKeywordTable(); }

    // The word's id, or -1 when the table does not hold it.
    int find(std::string_view word) const;
    // The word's kind; 0 when the table does not hold it (the lexer then returns Identifier).
    TokenKind kindOf(std::string_view word) const
    {
        const int id = find(word);
        return id < 0 ? 0 : kind(id);
    }

    int size() const;
    const char* word(int id) const;
    TokenKind kind(int id) const;
};
