#pragma once
#include "node.h"

#include <QStringList>

#include <vector>

// The blocks whose whole content is a list of names: "/begin" KEYWORD name name ... "/end" KEYWORD. The names
// are read up to anything that is not a plain name (comments between them passed over), kept in
// the parse's arena, and sorted in byte order once the block has closed with its own keyword. They have no
// fixed parameters: parameterMap is empty and no parameter has a name.
class IdentifierList : public Node {
public:
    // The names, in byte order after a good end line, else in the order read.
    QStringList getIdentifiers() const;
    int identifierCount() const { return int(identifiers_.size()); }
    std::string iconPath() const override { return ":/icones/CHAR.bmp"; }

protected:
    // keyword: the class's keyword, its name and the word of its messages; className: its error headers.
    IdentifierList(Node* parent, const char* keyword);

private:
    std::vector<const char*> identifiers_;
};

#define VKD_A2L_LIST_CLASS(Class)                                                                                      \
    class Class final : public IdentifierList {                                                                        \
    public:                                                                                                            \
        explicit Class(Node* parent) : IdentifierList(parent, #Class) {}                                               \
    };

#define VKD_A2L_LIST_CLASSES(X)                                                                                        \
    X(DEF_CHARACTERISTIC)                                                                                              \
    X(FUNCTION_LIST) X(IN_MEASUREMENT) X(LOC_MEASUREMENT) X(OUT_MEASUREMENT) X(REF_CHARACTERISTIC) X(REF_MEASUREMENT)  \
        X(SUB_FUNCTION) X(SUB_GROUP)

VKD_A2L_LIST_CLASSES(VKD_A2L_LIST_CLASS)
