#pragma once
#include "item.h"
#include "token_kind.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

class A2lLexer;

// A node of a parsed A2L file: the base of every block keyword class ("/begin" KEYWORD ... "/end" KEYWORD), of
// the root and of the work project, and, as a plain Node, the grouping node under which a container keeps the
// blocks of one repeatable keyword (so the MEASUREMENT blocks of a MODULE are the children of its child named
// "MEASUREMENT").
//
// A node owns its children and its one-line keywords (Item) and deletes them with itself. It shares the lexer
// and the error list of its parse with every other node; neither is owned here (the root owns both).
//
// Reading (used by keyword classes while they read): nextToken skips comments; showError appends two entries to
// the error list, "<KEYWORD> parser detected an error at line <n>" and the message. The keyword (as the file
// writes it; A2LFILE for the root) is given explicitly to the constructor, never taken from the compiler.
//
// Queries (used by the A2L import on the finished tree): names are Latin-1 byte strings. child/childCount walk
// the children; getChild and getNode find children by exact name (a binary search while the children are in
// name order, as sortChildren or appending in order leaves them, else a scan); getItem finds a one-line
// keyword by name ignoring case; getParameter and isSet read fixed parameters by name without building a map.
//
// One thread: the one that parses and then reads the tree.
class Node {
public:
    // A node that reads: shares parent's place in the tree, lexer and error list. className is the keyword its
    // error reports name, as the file writes it.
    Node(Node* parent, A2lLexer* lexer, QStringList* errorList, const char* className = "Node");
    // A node that never reads tokens (a search key, the work project): only a name.
    explicit Node(const char* name);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual QString fileName() const;
    virtual std::string iconPath() const;
    // The fixed parameters by name; empty in the base.
    virtual A2lParameterMap parameterMap() const;
    // The parameter maps of the one-line keywords merged into one; empty in the base.
    virtual QMap<QString, QString> optionalItemsParameterMap() const;
    // The value parameterMap() holds under name, without building the map; null when it holds none. A class
    // that overrides one of the two overrides both, so that they answer alike.
    virtual const char* parameterValue(std::string_view name) const;

    // Reading.
    TokenKind nextToken();
    void showError(const QString& message);
    // The same with the header naming location (a lexer location: the line, " of <file>" inside an include).
    void showErrorAt(const QString& location, const QString& message);
    void addChildNode(Node* child);
    void addOptionalItem(Item* item);

    // Tree upkeep: orders the children (the one-line keywords) by name in byte order; equal names keep
    // their order.
    void sortChildren();
    void sortOptionalItems();

    // Queries.
    int childCount() const { return children_.size(); }
    Node* child(int index) const { return index >= 0 && index < children_.size() ? children_[index] : nullptr; }
    const QList<Node*>& children() const { return children_; }
    const QList<Item*>& optionalItems() const { return optionalItems_; }
    // Whether some child is named exactly name.
    bool isChild(std::string_view name) const;
    // The child named exactly name: sorted false, the first in list order; sorted true, by binary search while
    // the children are in name order (else the same scan). Null when there is none.
    Node* getChild(const QString& name, bool sorted) const;
    // The node at path below this one: parts separated by '/', each found with getChild(part, true); an empty
    // part (leading, trailing or doubled slash, or an empty path) finds only a child with an empty name.
    Node* getNode(const QString& path) const;
    // The first one-line keyword whose name equals name ignoring case.
    Item* getItem(const QString& name) const;
    // Whether the fixed parameter name holds exactly IS_SET.
    bool isSet(const QString& name) const;
    // The text of the fixed parameter name; empty when there is none.
    std::string getParameter(const QString& name) const;

    const char* className() const { return className_; }
    // "line <n>" where the block began, with " of <file>" when an /include brought it in.
    QString where() const;
    // The same without "line ": the form of a lexer location.
    QString location() const;

    A2lLexer* lexer;
    // The lexer's line when the keyword class began reading its block (0 in nodes that read nothing).
    int line = 0;
    // The included file the block stands in (its name), "" or null in the file the parse began with.
    const char* source = nullptr;
    // Icon resource path returned by the base iconPath.
    const char* icon = "";
    // Latin-1 name; set by the keyword class (a literal or its first parameter text); not owned.
    const char* name = nullptr;
    QStringList* errorList;
    Node* parent;

protected:
    Node* findChild(std::string_view name, bool sorted) const;

private:
    const char* className_;
    QList<Node*> children_;
    QList<Item*> optionalItems_;
    // True while children_ is in nondecreasing name order: binary search is then sound.
    bool childrenOrdered_ = true;
};

// message, and when the lexer's last token was unreadable, why, on a line of its own (the reports name such a
// token only as "Unknown"); at the end of the input, a comment that ran into it.
QString withTokenReason(const A2lLexer* lexer, const QString& message);

// Byte order of two node names (strcmp); a null name reads as empty.
bool nodeNameLessThan(const Node* a, const Node* b);
