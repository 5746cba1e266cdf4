#pragma once
#include "block.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// The conversion tables of a module. Each reads, after its fixed parameters, as many entries as its count
// parameter says (comments between them passed over, as everywhere), and stops early at the end of the input.
// An entry with a refused token is reported and leaves nothing (or, in a range table, only its lower bound).
// Texts live in the parse's arena; the entries in one array per table.

// A numeric table: pairs of an input value (a 32-bit float) and an output number, kept as written.
class COMPU_TAB final : public Block {
public:
    explicit COMPU_TAB(Node* parent);
    static const BlockClass info;

    // Each distinct input value once, ascending (0 and -0 are one value).
    QList<float> getValueMap() const;
    // The output text of the first pair, in file order, whose input equals in; "ERROR" when none does.
    QString getValue(float in) const;
    // The output texts in file order.
    QStringList getTexts() const;
    // The input value, truncated to an int, of the first pair whose output text is text; -1 when none is.
    int getInValue(const QString& text) const;
    // The pairs in file order, for a reader that walks them once.
    int pairCount() const { return int(pairs_.size()); }
    float pairIn(int i) const { return pairs_[size_t(i)].in; }
    const char* pairText(int i) const { return pairs_[size_t(i)].text; }
    // The fixed parameters, then each distinct input value ('g', 6 digits) with the output of its last pair.
    A2lParameterMap parameterMap() const override;

private:
    struct Pair {
        float in;
        const char* text;
    };
    std::vector<Pair> pairs_;
};

// A verbal table: pairs of an integer input value (up to 64 bits, a hexadecimal one with its sign) and a text
// (kept without its quotes).
class COMPU_VTAB final : public Block {
public:
    explicit COMPU_VTAB(Node* parent);
    static const BlockClass info;

    // Each distinct input value, ascending, with the text of its last pair.
    QMap<qint64, std::string> getValueMap() const;
    // The text of the first pair, in file order, whose input equals in; "UNDEFINED" when none does.
    QString getValue(qint64 in) const;
    // The input value of the first pair whose text is text; -1 when none is.
    qint64 getInValue(const QString& text) const;
    // The pairs in file order, for a reader that walks them once.
    int pairCount() const { return int(pairs_.size()); }
    int64_t pairIn(int i) const { return pairs_[size_t(i)].in; }
    const char* pairText(int i) const { return pairs_[size_t(i)].text; }
    A2lParameterMap parameterMap() const override;

private:
    struct Pair {
        int64_t in;
        const char* text;
    };
    std::vector<Pair> pairs_;
};

// A verbal range table: triples of a lower bound, an upper bound (numbers as written: decimal, hexadecimal or
// with a fraction) and a text. A triple covers the integers from its lower bound up to its upper bound, both
// included, except that where its upper bound is another triple's lower bound, that integer is the other
// triple's (a range includes its lower bound and excludes its upper one where two touch: 0 0.5, 0.5 1.5). A
// triple is kept as its range and answers as if every integer it covers had been listed: its lookups and
// parameterMap see the range expanded (parameterMap at most its first 65,536 integers, so a huge range cannot
// exhaust memory).
class COMPU_VTAB_RANGE final : public Block {
public:
    explicit COMPU_VTAB_RANGE(Node* parent);
    static const BlockClass info;
    static constexpr int maxMappedValues = 65536;

    // One text per triple whose text was read, in file order.
    QStringList getTexts() const;
    // The text of the first triple, in file order, that covers in; "ERROR" when none does.
    QString getValue(qint64 in) const;
    // The first integer covered by the first triple whose text is text; -1 when none is.
    qint64 getInValue(const QString& text) const;
    // The fixed parameters, then each covered integer, ascending, with the text of the last triple covering it.
    A2lParameterMap parameterMap() const override;
    // The triples in file order, for a reader that walks them once: the bounds as written and the text (null
    // when it was refused: the triple then covers nothing).
    int tripleCount() const { return int(triples_.size()); }
    double tripleLower(int i) const { return triples_[size_t(i)].lower; }
    double tripleUpper(int i) const { return triples_[size_t(i)].upper; }
    const char* tripleText(int i) const { return triples_[size_t(i)].text; }
    // The integers triple i covers, first to last (within 64 bits); false when it covers none.
    bool tripleSpan(int i, int64_t& first, int64_t& last) const;

private:
    struct Triple {
        double lower;
        double upper;     // never below lower
        const char* text; // null when the text was refused: the triple then covers nothing
    };
    std::vector<Triple> triples_;
    // The lower bounds of the triples with a text, ascending: where a range ends on one, it leaves it.
    std::vector<double> lowers_;
};
