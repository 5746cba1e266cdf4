#pragma once
#include "block.h"

#include <QMap>
#include <QString>

// The adjustable objects of a module and their axes. A file reaches none of them (CHARACTERISTIC and AXIS_PTS
// are no keywords of the lexer: the module passes their blocks over), but their factories are in the grammar
// and build them wherever a loop meets their keyword as a Keyword.

// One axis of a curve or map; named by its attribute word, so names repeat. Integer limits count as Float.
class AXIS_DESCR final : public Block {
public:
    explicit AXIS_DESCR(Node* parent);
    static const BlockClass info;
};

// What links an adjustable object to the FUNCTION that lists it (set after the parse; the last call wins).
class FunctionLink {
public:
    // Stores function (not owned); null clears the link.
    void setFunction(Node* function) { function_ = function; }
    // The linked function's name; empty when none is linked.
    QString getFunctionName() const;

private:
    Node* function_ = nullptr;
};

// A stand-alone set of axis points; its children sorted by name when it returns.
class AXIS_PTS final : public Block, public FunctionLink {
public:
    explicit AXIS_PTS(Node* parent);
    static const BlockClass info;
};

// A value, curve or map. Its AXIS_DESCR blocks go under one grouping node named "AXIS_DESCR"; after a good end
// line each child sorts its children, then the block sorts its own.
class CHARACTERISTIC final : public Block, public FunctionLink {
public:
    explicit CHARACTERISTIC(Node* parent);
    static const BlockClass info;
    // The stored text at index; null past the stored texts.
    const char* parameterByIndex(int index) const { return parameter(index); }
    // The parameter maps of the one-line keywords merged (a later keyword's value wins), as QStrings.
    QMap<QString, QString> optionalItemsParameterMap() const override;

protected:
    void addOptionalBlock(const A2lOptional<Node>& row) override;
};
