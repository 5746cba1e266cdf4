#pragma once
#include "a2l_lexer.h"
#include "a2l_syntax_table.h"
#include "node.h"

// The block keyword protocol, written once. A block keyword class ("/begin" KEYWORD ... "/end" KEYWORD) is
// created by its factory when the enclosing block's loop has read "/begin" and the keyword, and reads its whole
// block in its constructor:
//
//   1. its fixed parameters, one token per mask of its grammar entry (comments skipped); a token its rule does
//      not accept is reported ("expected token : <mask>\nfind token : <found>"), consumed, and stores nothing;
//   2. its name, by its naming rule;
//   3. its optional keywords: while the next token is "/begin" KEYWORD or a one-line KEYWORD that its factory
//      maps and its occurrence table allow, the factory builds the object on this block (which reads its own
//      text) and the block keeps it; anything else ends the loop, with a report when it was a keyword that the
//      block refuses ("unknown Keyword : K", " Keyword : K can only be once declared");
//   4. the end check: "/end" followed by its own keyword.
// Every problem is reported through showError and the parse goes on; the block keeps what it read.
//
// Adding a block keyword class X:
//   - describe it with a BlockClass: the name of its error headers (its keyword), closing keyword, grammar
//     entry, naming rule and literal, and where it departs from the common form: its own occurrence table, the
//     loop's form, the token rule of its fixed parameters (a lenient one among them), the wording of a repeated
//     keyword, its icon, whether parameterMap holds its fixed parameters, the vendor blocks it passes over, its
//     flag words;
//   - derive `class X final : public Block` with the constructor `explicit X(Node* parent)` that passes the
//     BlockClass and calls parseBlock() (then, for a class that sorts, sortChildren()); a container that keeps
//     a repeatable keyword under a grouping node overrides addOptionalBlock with addToGroup;
//   - a class whose loop or end check departs further writes its constructor from the steps (parseFixPar,
//     setName, parseOptionalKeywords, checkEnd, skipTo) and the base's nextToken and showError;
//   - put `blockOf<X>()` into the maps of a2l_syntax_table_data.cpp where X may stand;
//   - test it in tests/a2l/ on a Node with a lexer over a small text, as the tests of Block do.
struct BlockClass {
    enum class Naming : uint8_t { FirstParameter, Literal };
    // TableFirst: the occurrence table decides before the factory map (a keyword it lacks is unknown);
    // FactoryFirst: the factory map decides first (a keyword the table lacks counts as already declared).
    enum class Form : uint8_t { FactoryFirst, TableFirst };
    // " can only be once declared" or " can only be declared once".
    enum class Repeat : uint8_t { OnceDeclared, DeclaredOnce };

    const char* className; // what the error headers name: the keyword as the file writes it
    const char* keyword;   // after "/end"
    A2lBlockEntry entry;
    Naming naming;
    const char* literal;
    // Null: the marks of the grammar entry.
    const A2lOccurrenceTable* occurrences = nullptr;
    Form form = Form::FactoryFirst;
    TokenRule rule = A2lRule::ExactKind;
    Repeat repeat = Repeat::OnceDeclared;
    const char* icon = "";
    // False for a class whose parameterMap is Node's (empty) although it reads fixed parameters.
    bool mapsParameters = true;
    // True: "/begin" and a word that is not a keyword (a vendor block) is passed over up to "/end" and that
    // word, without a report; false: it is reported and ends the loop.
    bool skipsForeignBlocks = false;
    // Keywords read over without "/begin", and words outside the keyword table read over the same way: each
    // with the number of tokens dropped after it; ends with a null keyword. Only where the occurrence table has
    // no row for the keyword.
    const struct DroppedKeyword* dropped = nullptr;
    // True: the message of an "/end" followed by a wrong word names that word's text even at the end of the
    // input (where it is empty); every class names a word found.
    bool endReportNamesLexeme = false;
    // Where not null: "/begin" and a word that is not a keyword is reported as this text and the word (instead
    // of the expected and found kinds).
    const char* foreignBlockPrefix = nullptr;
    // Where not null: "/begin" and a keyword the block does not know (its first check refuses it) is reported
    // as prefix + keyword + suffix instead of "unknown Keyword : " + keyword.
    const char* unknownBlockPrefix = nullptr;
    const char* unknownBlockSuffix = "";
    // Where not null (ended by a null word): identifiers that stand as flags among the optional keywords. Each one
    // met is handed to addFlag (with the number after it passed over, for a flag that may carry one) and the loop
    // goes on; any other identifier is reported ("Failed to parse unknown Identifier : ...") and ends the loop.
    // Null: an identifier ends the loop without a report.
    const struct FlagWord* flagWords = nullptr;
    // True for interface data (XCP, CCP), whose format the file's own A2ML describes: a keyword the block does
    // not know - one line (the word and the values after it), or a whole "/begin" WORD ... "/end" WORD - is
    // passed over with a warning naming it and its line, and the loop goes on. The standard keywords of the
    // interface descriptions that the program does not read pass over without a warning.
    bool extensible = false;
    // True for the module: the blocks that stand only in a module are its own, read or passed over.
    bool holdsModuleBlocks = false;
};

// Whether word names a block that stands only directly in a module or a project (MEASUREMENT, CHARACTERISTIC,
// COMPU_METHOD, MODULE ...) in any version of the standard, so never inside another block.
bool standsOnlyInModules(std::string_view word);

struct DroppedKeyword {
    const char* keyword;
    int tokens;
};

// A flag word of a block, and whether a number may follow it (a value the description gives the flag, which the
// program does not use).
struct FlagWord {
    const char* word;
    bool takesNumber;
};

// A block that a class passed over and noted: its word and where it begins (a lexer location).
struct PassedOverBlock {
    QString word;
    QString location;
};

class Block : public Node {
public:
    // The stored text of the first fixed parameter of that name (exact); null when there is none.
    virtual const char* parameterByName(std::string_view name) const;
    A2lParameterMap parameterMap() const override;
    const char* parameterValue(std::string_view name) const override;
    std::string iconPath() const override;

    int parameterCount() const { return parameters_.count(); }
    const char* parameter(int i) const { return parameters_.at(i); }
    const A2lBlockSyntax& syntax() const { return *syntax_; }
    const BlockClass& blockClass() const { return *cls_; }

protected:
    // Builds the node on parent's lexer and error list and binds the grammar entry; reads nothing.
    Block(Node* parent, const BlockClass& cls);
    // The same on a lexer of the caller's (the project block, which the root creates).
    Block(Node* parent, A2lLexer* lexer, const BlockClass& cls);

    // The whole protocol: fixed parameters, name, optional keywords, end check. True when the block ended
    // with its own "/end" KEYWORD.
    bool parseBlock();
    void parseFixPar();
    void setName();
    // The optional-keyword loop; returns the token kind that ended it.
    TokenKind parseOptionalKeywords();
    // The same loop on an occurrence table of the caller's (a class whose table depends on what it read).
    TokenKind parseOptionalKeywords(const A2lOccurrenceTable& table);
    // The loop on the class's table, starting with a token the class has already read.
    TokenKind parseOptionalKeywordsFrom(TokenKind first);
    // The end check, given the token that ended the loop; true when "/end" and the own keyword followed.
    bool checkEnd(TokenKind t);
    // How a skip ended: at its "/end" name; at the end of the input; at a token that could not be read (only
    // where asked for); or at the "/begin" of a block that stands only directly in a module or project
    // (MEASUREMENT, CHARACTERISTIC, COMPU_METHOD ...), which cannot stand inside the block being skipped, so that
    // block is not closed: the lexer is then set back to read that "/begin" next.
    enum class Skip : uint8_t { Closed, EndOfInput, BadToken, ModuleBlock };
    // What the optional-keyword loop returns when a skip inside the block met the "/begin" of a block that stands
    // only in a module and that this block cannot hold: the lexer stands before that "/begin", for the enclosing
    // block to read, and checkEnd reports this block as not closed.
    static constexpr TokenKind kBlockAhead = 0x8000;
    // Reads tokens up to the "/end" name that closes the block "/begin" name just read (that name included):
    // blocks of the same name inside it are counted, so that each closes its own. name may be the current
    // lexeme.
    // nests false: the first "/end" name closes it (a block that cannot stand inside itself).
    Skip skipTo(std::string_view name, bool stopAtBadToken = false, bool nests = true);
    // The report of a skipped block that skip did not close (EndOfInput, ModuleBlock): names the block and the
    // line where it begins, at that line when the input ended.
    void reportUnclosed(std::string_view name, const A2lLexer::Place& begin, Skip skip);
    // A "/begin" word of extensible data that the tables do not know has just been read: a class that reads
    // such a block itself reads it up to its "/end" word and returns true; the base returns false (the block is
    // passed over).
    virtual bool readOwnBlock(std::string_view word);
    // A block "/begin" word that the class passes over (skipsForeignBlocks) is about to be skipped; the lexer
    // stands on word.
    virtual void passingOver(std::string_view word);
    // A block of extensible data that the tables do not know is about to be passed over, the lexer on its word: a
    // class that notes the block itself, for the import to say what it means, returns true and no warning is
    // made; the base returns false.
    virtual bool notePassedOver(std::string_view word);
    // A keyword of the class's dropped list (the lexer on it) is read over with the `tokens` tokens after it; a
    // class that keeps one of them reads them itself.
    virtual void readDropped(std::string_view keyword, int tokens);

    // Creates the sub-block the loop accepted and keeps it; by default as a child of this block.
    virtual void addOptionalBlock(const A2lOptional<Node>& row);
    // For containers: creates the sub-block under the grouping node named after its keyword (made at the
    // first such block) and keeps it there.
    void addToGroup(const A2lOptional<Node>& row);
    // A flag word of the class met in the loop (the class's own literal); the base keeps nothing.
    virtual void addFlag(const char* flag);

private:
    const FlagWord* flagOf(std::string_view word) const;
    // Whether the current keyword is foreign to this block: not its own, in neither its table nor its maps.
    bool unknownHere(const A2lOccurrenceTable& table) const;
    // Whether the loop goes on with word (a keyword or name at the current place) as something it knows.
    bool knows(TokenKind t, const A2lOccurrenceTable& table) const;
    // Passes over an unknown one-line keyword of extensible data: the values after it, and the names on its
    // own line up to one the block knows. Returns the token after it.
    TokenKind passOverLine(const A2lOccurrenceTable& table);
    // Passes over an unknown block of extensible data, "/begin" and word read.
    Skip passOverBlock();
    // After a skip that did not close its block (named name, a token of kind): the token to go on with; Eof
    // when the input ended, kBlockAhead when the block met ends this one too.
    TokenKind afterUnclosed(std::string_view name, TokenKind kind, const A2lLexer::Place& begin, Skip skip);
    // The "/begin" word the lexer stands before, read ahead and given back.
    struct BlockAhead {
        TokenKind kind = 0;
        std::string word;
        int wordId = -1;
    };
    BlockAhead blockAhead() const;
    // Whether this block reads or passes over the block whose "/begin" the lexer stands before.
    bool holdsBlockAhead() const;
    void warnPassedOver(std::string_view word, bool isBlock);
    QString keywordRefused(std::string_view keyword, bool isBlock) const;
    TokenKind optionalKeywordLoop(const A2lOccurrenceTable& table, TokenKind first);
    int droppedTokens(std::string_view keyword) const;

    const BlockClass* cls_;
    const A2lBlockSyntax* syntax_;
    FixedParameters parameters_;
};
