#pragma once
#include "a2l_syntax_table.h"
#include "fixed_parameters.h"
#include "token_kind.h"

#include <QString>

#include <string_view>

class Node;

// How a one-line keyword names its object once its parameters are read.
enum class ItemNaming : uint8_t {
    Literal,        // always the class's literal
    FirstParameter, // the first stored text (a later parameter's when the first was refused), else the literal
    Flag,           // no parameters: nothing is read and the name is ""
};

// Everything that sets one one-line keyword class apart: the name in its error headers (its keyword as the file
// writes it), the grammar entry it reads, its naming rule and its token rule.
struct ItemClass {
    const char* className;
    A2lItemEntry entry;
    ItemNaming naming;
    const char* literal;
    TokenRule rule = A2lRule::ExactKind;
    // -1: every fixed parameter is due. n: the parameters after the first n may be left out (the reading
    // stops at the first token that does not fit, once n are kept).
    int required = -1;
};

// A one-line A2L keyword (a keyword followed by its fixed parameters, inside a block). The block that meets the
// keyword asks the keyword's factory for an object built on itself; the constructor reads the parameters from
// the block's lexer at once, one token per expected kind (comments skipped), keeps the text of each token its
// token rule accepts and reports each other one:
//
//     <KEYWORD> parser : wrong ASAP2 file format at line <n> :
//     expected token : <expected kind>\nfind token : <found kind>
//
// A refused token is consumed and leaves no place behind, so the texts after it move up one place. Then the
// object names itself. It never changes afterwards; its parent block owns it.
//
// Values are the lexer's texts: a string keeps its quotes, a hex number reads "0x..". They live in the parse's
// arena, so an item needs nothing freed.
//
// Adding a one-line keyword class: declare it in a2l_items.h (VKD_A2L_ITEM_CLASS), give its ItemClass in
// a2l_items.cpp (class name, grammar entry, naming rule and literal, token rule), put its factory
// (`itemOf<X>()`) into the item maps of the blocks that allow it in a2l_syntax_table_data.cpp, and add its row
// to the table of tests/a2l/items_test.cpp. A class that reads something else than its fixed parameters
// derives from Item, uses the bare constructor and reads with nextToken, readFixedParameters and showError.
class Item {
public:
    // The bare base: stores the parent; the class names itself and reads what it reads.
    Item(Node* parent, const char* className);
    // The one-line keyword pattern: reads the entry's fixed parameters by the class's rules and sets the name.
    Item(Node* parent, const ItemClass& cls);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // The fixed-parameter names mapped to the stored texts, for the places that both have.
    virtual A2lParameterMap parameterMap() const;
    // The stored text of the first fixed parameter of that name (exact, case-sensitive); null when the name is
    // not a parameter of this item or its text was not stored. The item keeps the text.
    virtual const char* parameterByName(std::string_view name) const;

    // The next token of the parent's lexer that is not a comment.
    TokenKind nextToken();
    // Reports message into the parse's error list, under this class's header.
    void showError(const QString& message);

    const char* className() const { return className_; }
    const A2lItemSyntax* syntax() const { return parameters_.syntax(); }
    int parameterCount() const { return parameters_.count(); }
    const char* parameter(int i) const { return parameters_.at(i); }

    // The object name: a literal of the class or the first stored text; "" for a flag. Never freed by Item.
    const char* name = nullptr;
    // The block whose loop created the item; not owned.
    Node* parent;

protected:
    // Reads one token per expected kind of syntax, keeping the accepted texts.
    void readFixedParameters(const A2lItemSyntax& syntax, const TokenRule& rule, int required = -1);

private:
    const char* className_;
    FixedParameters parameters_;
};

// Byte order of two item names (strcmp): the sort key of the blocks that sort their items.
bool itemNameLessThan(const Item* a, const Item* b);
