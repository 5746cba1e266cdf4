/*
 * Reads the three kinds of conversion table and answers lookups in both directions, from number to
 * text and back. Each constructor takes the fixed parameters first, then as many rows as the count
 * among them announces, then the optional keywords, an order dictated by the token stream. Rows
 * stay in file order, and the lookups depend on it: getValue returns the first match, whereas
 * parameterMap lets the last row win. Malformed rows are reported through showError, and reading
 * goes on until the count is used up or the input ends.
 */
#include "a2l_tables.h"

#include "a2l_lexer.h"
#include "a2l_text_arena.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <queue>

using namespace A2lToken;

namespace {

using B = A2lBlockEntry;
using Naming = BlockClass::Naming;
using Form = BlockClass::Form;
using A2lOccurs::Once;

const A2lOccurrenceTable kCompuTabTable{{"DEFAULT_VALUE", Once}, {"DEFAULT_VALUE_NUMERIC", Once}};
const A2lOccurrenceTable kDefaultValueTable{{"DEFAULT_VALUE", Once}};

// Common description of the three table classes. It keeps the address of the occurrence table, not
// a copy, so the table passed in must have static lifetime, as the two constants above do.
BlockClass tableClass(const char* name, A2lBlockEntry entry, const char* literal, const A2lOccurrenceTable& table)
{
    BlockClass c{name, name, entry, Naming::FirstParameter, literal};
    c.occurrences = &table;
    c.form = Form::TableFirst;
    c.icon = ":/icones/CHAR.bmp";
    return c;
}

// Wraps the characters without copying them, so the result is usable only while the viewed text
// exists; the callers convert it at once.
QByteArray bytes(std::string_view text)
{
    return QByteArray::fromRawData(text.data(), int(text.size()));
}

// A decimal text as a 32-bit integer; 0 when it is none or does not fit.
int decimal(std::string_view text)
{
    bool ok = false;
    const int value = bytes(text).toInt(&ok, 10);
    return ok ? value : 0;
}

// The count of a table: decimal, or hexadecimal where the grammar admits a Hex count; 0 when it does not fit
// 32 bits.
int tableCount(const char* text)
{
    if (!text)
        return 0;
    const std::string_view t(text);
    if (t.size() > 2 && t[0] == '0' && t[1] == 'x') {
        bool ok = false;
        const int value = bytes(t.substr(2)).toInt(&ok, 16);
        return ok ? value : 0;
    }
    return decimal(t);
}

// As a double this literal rounds up to 2^63, one more than the largest int64_t. The comparisons
// with it must therefore be strict, since converting 2^63 itself would overflow.
constexpr double kInt64Limit = 9223372036854775807.0;

int64_t clampedToInt64(double value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and never reaches the cast.
    if (!(value > -kInt64Limit))
        return std::numeric_limits<int64_t>::min();
    if (!(value < kInt64Limit))
        return std::numeric_limits<int64_t>::max();
    return int64_t(value);
}

// An Integer or Hex lexeme (a hex number with its minus sign) as a 64-bit integer, clamped where it does not
// fit; false when the text is no such number.
bool wholeNumber(TokenKind kind, std::string_view text, int64_t& value)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative || (!text.empty() && text.front() == '+'))
        text.remove_prefix(1);
    int base = 10;
    if (kind == Hex) {
        if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
            return false;
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // On overflow from_chars still moves past all the digits, so a number that is too long passes
    // this test and is clamped below. A second sign or a trailing letter stops it early and is
    // refused.
    if (text.empty() || result.ptr != text.data() + text.size())
        return false;
    if (result.ec == std::errc::result_out_of_range)
        magnitude = std::numeric_limits<uint64_t>::max();
    else if (result.ec != std::errc())
        return false;
    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    // The sign is applied after the range check. A magnitude of 2^63 exceeds kMax and yields the
    // minimum, which is exactly -2^63; -0x10 gives -16.
    if (negative)
        value = magnitude > kMax ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
    else
        value = magnitude > kMax ? std::numeric_limits<int64_t>::max() : int64_t(magnitude);
    return true;
}

// The value of a number lexeme (Integer, Hex or Float) as a double; 0 when it does not read.
double numberValue(TokenKind kind, std::string_view text)
{
    if (kind == Float)
        return bytes(text).toDouble();
    int64_t value = 0;
    return wholeNumber(kind, text, value) ? double(value) : 0.0;
}

// An integer input of a verbal table, by its kind (the caller accepts Integer, Hex and Float only): a Float is
// the integer its value plus 0.5 truncates to.
int64_t integerValue(TokenKind kind, std::string_view text)
{
    if (kind == Float)
        return clampedToInt64(std::trunc(bytes(text).toDouble() + 0.5));
    int64_t value = 0;
    return wholeNumber(kind, text, value) ? value : 0;
}

// The text of a String lexeme without any double quote, in the arena.
const char* unquoted(A2lLexer& lexer, std::string& buffer)
{
    // The buffer belongs to the caller and is reused from row to row, so its memory is not
    // allocated anew each time.
    buffer.clear();
    for (const char c : lexer.lexeme())
        if (c != '"')
            buffer += c;
    return lexer.arena().store(buffer);
}

QString latin1CString(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// --- COMPU_TAB ----------------------------------------------------------------------------------------------

const BlockClass COMPU_TAB::info = tableClass("COMPU_TAB", B::kCOMPU_TAB, "compu_tab", kCompuTabTable);

// The count falls to 0 when the fixed parameters are incomplete, and the loop then reads nothing.
COMPU_TAB::COMPU_TAB(Node* parent) : Block(parent, info)
{
    parseFixPar();
    setName();
    const int count = parameterCount() >= 4 ? decimal(parameter(3)) : 0;
    const QString refused = QStringLiteral("expected token : Integer or Float \nfind token : ");
    for (int i = 0; i < count; ++i) {
        TokenKind t = nextToken();
        if (t != Integer && t != Float) {
            showError(refused + QLatin1String(A2lToken::name(t)));
            // A refused token uses up one turn of the loop. The end of input has to leave it, or a
            // large count would report the same error again for every remaining turn.
            if (t == Eof)
                break;
            continue;
        }
        // The number is converted before the next token is fetched, because lexeme() speaks of the
        // current token.
        const float in = bytes(lexer->lexeme()).toFloat();
        t = nextToken();
        if (t != Integer && t != Float) {
            showError(refused + QLatin1String(A2lToken::name(t)));
            if (t == Eof)
                break;
            continue;
        }
        pairs_.push_back({in, lexer->storeLexeme()});
    }
    checkEnd(parseOptionalKeywords());
}

// Distinct inputs in ascending order: rows with 3, 1, 3 give 1, 3.
QList<float> COMPU_TAB::getValueMap() const
{
    std::vector<float> keys;
    keys.reserve(pairs_.size());
    for (const Pair& p : pairs_)
        keys.push_back(p.in);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    QList<float> out;
    out.reserve(int(keys.size()));
    for (const float k : keys)
        out.append(k);
    return out;
}

// Exact float comparison, and the first row wins. With the rows 1 10 and 1 20, getValue(1) gives
// "10" while parameterMap keeps "20".
QString COMPU_TAB::getValue(float in) const
{
    for (const Pair& p : pairs_)
        if (p.in == in)
            return latin1CString(p.text);
    return QStringLiteral("ERROR");
}

QStringList COMPU_TAB::getTexts() const
{
    QStringList out;
    for (const Pair& p : pairs_)
        out.append(latin1CString(p.text));
    return out;
}

// The input is cut to an integer, so 2.7 returns 2. The result -1 for an unknown text can also be
// a real input.
int COMPU_TAB::getInValue(const QString& text) const
{
    const QByteArray wanted = text.toLatin1();
    for (const Pair& p : pairs_)
        if (wanted == p.text)
            return int(p.in);
    return -1;
}

A2lParameterMap COMPU_TAB::parameterMap() const
{
    A2lParameterMap map = Block::parameterMap();
    // Ascending by input, equal inputs in file order: the last of each run is the pair that counts.
    std::vector<size_t> order(pairs_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pairs_[a].in < pairs_[b].in; });
    for (size_t i = 0; i < order.size(); ++i) {
        const Pair& p = pairs_[order[i]];
        if (i + 1 < order.size() && pairs_[order[i + 1]].in == p.in)
            continue;
        // Keys carry six significant digits. Inputs that differ only beyond that share a key, and
        // the larger one, coming later, replaces the smaller.
        map[QString::number(double(p.in), 'g', 6).toStdString()] = p.text;
    }
    return map;
}

// --- COMPU_VTAB ---------------------------------------------------------------------------------------------

const BlockClass COMPU_VTAB::info = tableClass("COMPU_VTAB", B::kCOMPU_VTAB, "compu_vtab", kDefaultValueTable);

COMPU_VTAB::COMPU_VTAB(Node* parent) : Block(parent, info)
{
    parseFixPar();
    setName();
    const int count = parameterCount() >= 4 ? tableCount(parameter(3)) : 0;
    std::string buffer;
    for (int i = 0; i < count; ++i) {
        TokenKind t = nextToken();
        if (t != Integer && t != Hex && t != Float) {
            showError(QLatin1String("expected token : Integer \nfind token : ") + QLatin1String(A2lToken::name(t)));
            if (t == Eof)
                break;
            continue;
        }
        // Inputs are held as integers whatever their notation: 0x1F becomes 31 and 2.6 becomes 3.
        const int64_t in = integerValue(t, lexer->lexeme());
        t = nextToken();
        if (t != String) {
            showError(QLatin1String("expected token : String \nfind token : ") + QLatin1String(A2lToken::name(t)));
            if (t == Eof)
                break;
            continue;
        }
        pairs_.push_back({in, unquoted(*lexer, buffer)});
    }
    checkEnd(parseOptionalKeywords());
}

// Inserting an existing key replaces its text, so the last of several equal inputs remains, in
// contrast to getValue.
QMap<qint64, std::string> COMPU_VTAB::getValueMap() const
{
    QMap<qint64, std::string> map;
    for (const Pair& p : pairs_)
        map.insert(p.in, p.text);
    return map;
}

QString COMPU_VTAB::getValue(qint64 in) const
{
    for (const Pair& p : pairs_)
        if (p.in == in)
            return latin1CString(p.text);
    return QStringLiteral("UNDEFINED");
}

qint64 COMPU_VTAB::getInValue(const QString& text) const
{
    const QByteArray wanted = text.toLatin1();
    for (const Pair& p : pairs_)
        if (wanted == p.text)
            return p.in;
    return -1;
}

A2lParameterMap COMPU_VTAB::parameterMap() const
{
    A2lParameterMap map = Block::parameterMap();
    for (const Pair& p : pairs_)
        map[std::to_string(p.in)] = p.text;
    return map;
}

// --- COMPU_VTAB_RANGE ---------------------------------------------------------------------------------------

const BlockClass COMPU_VTAB_RANGE::info =
    tableClass("COMPU_VTAB_RANGE", B::kCOMPU_VTAB_RANGE, "compu_vtab_range", kDefaultValueTable);

COMPU_VTAB_RANGE::COMPU_VTAB_RANGE(Node* parent) : Block(parent, info)
{
    parseFixPar();
    setName();
    const int count = parameterCount() >= 3 ? decimal(parameter(2)) : 0;
    std::string buffer;
    const auto isBound = [](TokenKind t) { return t == Integer || t == Hex || t == Float; };
    for (int i = 0; i < count; ++i) {
        TokenKind t = nextToken();
        if (!isBound(t)) {
            showError(QLatin1String("expected token : Integer \nfound token : ") + QLatin1String(A2lToken::name(t)));
            if (t == Eof)
                break;
            continue;
        }
        Triple triple{numberValue(t, lexer->lexeme()), 0, nullptr};
        // Until an upper bound is accepted, the range is the single point at its lower bound.
        triple.upper = triple.lower;
        t = nextToken();
        if (isBound(t)) {
            // A bound below the lower one is raised to it, so upper is not less than lower: 5 3 is
            // kept as 5 to 5.
            triple.upper = std::max(triple.lower, numberValue(t, lexer->lexeme()));
        } else {
            // A refused upper bound leaves the triple its lower bound only.
            showError(QLatin1String("expected token : Integer \nfind token : ") + QLatin1String(A2lToken::name(t)));
            if (t == Eof) {
                triples_.push_back(triple);
                break;
            }
        }
        t = nextToken();
        if (t == String)
            triple.text = unquoted(*lexer, buffer);
        else
            showError(QLatin1String("expected token : String \nfound token : ") + QLatin1String(A2lToken::name(t)));
        triples_.push_back(triple);
        if (t == Eof)
            break;
    }
    for (const Triple& t : triples_)
        if (t.text)
            lowers_.push_back(t.lower);
    // Sorted for the binary search in tripleSpan. Triples without a text are left out, so they do
    // not shorten a neighbour.
    std::sort(lowers_.begin(), lowers_.end());
    checkEnd(parseOptionalKeywords());
}

// Finds the integers a triple covers, or returns false when there are none. With 0 to 10 and 10 to
// 20 in the table, the first covers 0 to 9 and the second 10 to 20; 2.5 to 4.5 covers 3 to 4. A
// range of a single point is not shortened, as it would vanish.
bool COMPU_VTAB_RANGE::tripleSpan(int i, int64_t& first, int64_t& last) const
{
    const Triple& t = triples_[size_t(i)];
    if (!t.text)
        return false;
    double upper = std::floor(t.upper);
    // Where the range ends on another range's lower bound, that integer belongs to the other range.
    if (t.upper > t.lower && upper == t.upper && std::binary_search(lowers_.begin(), lowers_.end(), t.upper))
        upper -= 1;
    const double lower = std::ceil(t.lower);
    // Ranges entirely outside 64 bits are refused before clamping, which would otherwise turn them
    // into the outermost integer.
    if (!(lower <= upper) || upper < -kInt64Limit || lower > kInt64Limit)
        return false;
    first = clampedToInt64(lower);
    last = clampedToInt64(upper);
    return true;
}

QStringList COMPU_VTAB_RANGE::getTexts() const
{
    QStringList out;
    for (const Triple& t : triples_)
        if (t.text)
            out.append(latin1CString(t.text));
    return out;
}

QString COMPU_VTAB_RANGE::getValue(qint64 in) const
{
    int64_t first = 0;
    int64_t last = 0;
    for (int i = 0; i < tripleCount(); ++i)
        if (tripleSpan(i, first, last) && first <= in && in <= last)
            return latin1CString(triples_[size_t(i)].text);
    return QStringLiteral("ERROR");
}

// Returns the lowest integer of the first matching range, so a text for 5 to 9 gives 5. A match
// that covers no integer is passed over.
qint64 COMPU_VTAB_RANGE::getInValue(const QString& text) const
{
    const QByteArray wanted = text.toLatin1();
    int64_t first = 0;
    int64_t last = 0;
    for (int i = 0; i < tripleCount(); ++i)
        if (wanted == triples_[size_t(i)].text && tripleSpan(i, first, last))
            return first;
    return -1;
}

A2lParameterMap COMPU_VTAB_RANGE::parameterMap() const
{
    A2lParameterMap map = Block::parameterMap();
    // A sweep over the covered integers, ascending: at each the last triple (in file order) that covers it
    // gives the text. Triples wait in order of their first integer; the active ones in a heap by file
    // position, where a triple that has run out is dropped once it comes to the top.
    struct Span {
        int64_t first;
        int64_t last;
    };
    std::vector<Span> spans(triples_.size(), Span{0, -1});
    std::vector<size_t> byFirst;
    for (size_t i = 0; i < triples_.size(); ++i)
        if (tripleSpan(int(i), spans[i].first, spans[i].last))
            byFirst.push_back(i);
    std::stable_sort(byFirst.begin(), byFirst.end(),
                     [&](size_t a, size_t b) { return spans[a].first < spans[b].first; });
    // The largest index is on top, which is the triple latest in the file. With 1 to 5 as A
    // followed by 3 to 4 as B, the texts for 1 to 5 are A, A, B, B, A.
    std::priority_queue<size_t> active;
    size_t next = 0;
    int64_t point = std::numeric_limits<int64_t>::min();
    // The limit counts mapped integers, so a very wide range cannot fill the map without bound.
    for (int mapped = 0; mapped < maxMappedValues;) {
        if (active.empty()) {
            if (next == byFirst.size())
                break;
            // Jumps over a gap to the next range instead of stepping through it.
            point = std::max(point, spans[byFirst[next]].first);
        }
        while (next < byFirst.size() && spans[byFirst[next]].first <= point)
            active.push(byFirst[next++]);
        while (!active.empty() && spans[active.top()].last < point)
            active.pop();
        // The triples just added had already run out. Going round again moves on to the next one
        // without counting a value.
        if (active.empty())
            continue;
        map[std::to_string(point)] = triples_[active.top()].text;
        ++mapped;
        // Leaves before the increment, which would overflow at the largest integer.
        if (point == std::numeric_limits<int64_t>::max())
            break;
        ++point;
    }
    return map;
}
