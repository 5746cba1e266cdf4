#pragma once
#include <cstdint>
#include <string>

// The kind of an A2L token: a 64-bit set with exactly one bit per token. The grammar combines kinds into masks,
// and a token matches a mask when the two share a bit (the readers test `kind & mask`, never equality).
using TokenKind = uint64_t;

namespace A2lToken {
constexpr TokenKind Identifier = 0x1;
constexpr TokenKind String = 0x2;
constexpr TokenKind StringFormat = 0x4; // a quoted display format such as "%8.3"
constexpr TokenKind Float = 0x8;
constexpr TokenKind Integer = 0x10;
constexpr TokenKind Comment = 0x20;
constexpr TokenKind Hex = 0x40;
constexpr TokenKind BadInput = 0x80; // malformed input; named "Unknown"
constexpr TokenKind Plus = 0x100;    // never returned: a sign belongs to its number
constexpr TokenKind Minus = 0x200;   // never returned
constexpr TokenKind BlockBegin = 0x800;
constexpr TokenKind BlockEnd = 0x1000;
constexpr TokenKind Eof = 0x2000;
// The groups of the keyword table: a word of a group comes back with its group's kind.
constexpr TokenKind Keyword = 0x20000;
constexpr TokenKind DataType = 0x40000;
constexpr TokenKind Datasize = 0x80000;
constexpr TokenKind Addrtype = 0x100000;
constexpr TokenKind Byteorder = 0x200000;
constexpr TokenKind Indexorder = 0x400000;
constexpr TokenKind ConversionType = 0x800000;
constexpr TokenKind Type = 0x1000000;
constexpr TokenKind Attribute = 0x2000000;
constexpr TokenKind Mode = 0x4000000;
constexpr TokenKind PrgType = 0x8000000;
constexpr TokenKind MemoryType = 0x10000000;
constexpr TokenKind MemAttribute = 0x20000000;
constexpr TokenKind Indexmode = 0x40000000;
constexpr TokenKind UnitType = 0x100000000ull;
// Every group of the keyword table: a word of one of them is still a word.
constexpr TokenKind TableWord = Keyword | DataType | Datasize | Addrtype | Byteorder | Indexorder | ConversionType
                                | Type | Attribute | Mode | PrgType | MemoryType | MemAttribute | Indexmode | UnitType;

// The name of one kind as the readers print it in their messages: "Identifier", "Hex", "Eof" and so on. A value
// that is not exactly one named kind (0, BadInput, a mask of several kinds, an unassigned bit) is "Unknown".
const char* name(TokenKind kind);
} // namespace A2lToken

// How a fixed-parameter reader accepts a token for an expected mask. Every reader accepts a token that shares a
// bit with the mask, a decimal Integer where the mask takes a Hex (ECU_ADDRESS 4096: the standard leaves
// the form of a number free; the readers of values go by the text's "0x") or a Float (an integer is a floating-
// point number written without a point: COEFFS 0 1 0 0 0 1, DEFAULT_VALUE_NUMERIC -1), and a word of the keyword
// table where the mask takes a name (a MEASUREMENT named LENGTH, a MODULE named ECU: a keyword is one only where
// the grammar expects it). A rule may add one substitute: a token of a kind in `found` (one kind or a mask of
// kinds) where the mask is exactly `expected` (or any mask, for AnyMask). Examples: String for StringFormat
// (FORMAT), Hex for Float (the limits of MEASUREMENT), Integer for any kind (EXTENDED_LIMITS).
//
// A lenient rule (keywordValues not null) goes further where the kind does not fit: a Keyword whose text is one
// of keywordValues is kept as if it fitted, any other Keyword is refused as usual, and a token of any other kind
// is passed over without a report and keeps its place as an empty text, so that the values after it stay under
// their own names; a token that cannot be read (a string without its closing quote) is refused all the same.
struct TokenRule {
    static constexpr TokenKind AnyMask = ~TokenKind(0);
    TokenKind found = 0;
    TokenKind expected = 0;
    // Null-terminated; null for a rule that is not lenient.
    const char* const* keywordValues = nullptr;

    constexpr bool accepts(TokenKind token, TokenKind mask) const
    {
        return (token & mask) != 0 || (token == A2lToken::Integer && (mask & (A2lToken::Hex | A2lToken::Float)) != 0)
               || ((token & A2lToken::TableWord) != 0 && (mask & A2lToken::Identifier) != 0)
               || ((token & found) != 0 && (expected == AnyMask || mask == expected));
    }
    constexpr bool lenient() const { return keywordValues != nullptr; }
};

namespace A2lRule {
constexpr TokenRule ExactKind{};
constexpr TokenRule substitute(TokenKind found, TokenKind expected)
{
    return TokenRule{found, expected};
}
constexpr TokenRule IntegerForAnyKind{A2lToken::Integer, TokenRule::AnyMask};
// A hexadecimal number where a float is expected (limits written in hex).
constexpr TokenRule HexForFloat = substitute(A2lToken::Hex, A2lToken::Float);
constexpr TokenRule lenient(const char* const* keywordValues)
{
    return TokenRule{0, 0, keywordValues};
}
} // namespace A2lRule
