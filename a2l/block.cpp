/*
 * Reads one block of an A2L file, driven by two tables: the class description and the lexer's
 * grammar entry for it. parseBlock reads the fixed parameters, names the node, loops over the
 * optional keywords and hands the token that ended the loop to checkEnd, which wants the matching
 * /end. Nested blocks and items come from factories given this block, so each step must leave the
 * shared lexer exactly where the next one expects it. Where a class lets unknown content pass, it
 * is skipped; a skip that meets a block of the module goes back before it, and kBlockAhead can
 * then end the enclosing loops too.
 */
#include "block.h"

#include "a2l_lexer.h"
#include "latin1_key.h"

using namespace A2lToken;

// Takes the lexer from the parent, so parent must not be null here; a block without a parent needs
// the constructor that is given a lexer.
Block::Block(Node* parent, const BlockClass& cls) : Block(parent, parent->lexer, cls) {}

// Keeps the address of cls and of the grammar entry, not copies, so both must outlive the block.
Block::Block(Node* parent, A2lLexer* lexer, const BlockClass& cls)
    : Node(parent, lexer, parent ? parent->errorList : nullptr, cls.className), cls_(&cls),
      syntax_(&lexer->grammar().block(cls.entry))
{
    icon = "";
    // The position at construction is kept because checkEnd names it as the block's beginning when
    // its /end turns out to be missing.
    line = lexer->getLine();
    source = lexer->sourceLabel();
}

bool Block::parseBlock()
{
    // The parameters come first because the name may be the first of them, and because the
    // optional keywords start where they stop.
    parseFixPar();
    setName();
    return checkEnd(parseOptionalKeywords());
}

void Block::parseFixPar()
{
    parameters_.read(*this, *syntax_, cls_->rule, [this](const QString& message) { showError(message); });
}

void Block::setName()
{
    // A block that should be named after its first parameter falls back to the literal name when
    // no parameter was read, so at(0) is never asked of an empty list.
    name = cls_->naming == BlockClass::Naming::FirstParameter && parameters_.count() > 0 ? parameters_.at(0)
                                                                                         : cls_->literal;
}

QString Block::keywordRefused(std::string_view keyword, bool isBlock) const
{
    // The other wording is for one-line keywords only: a block keyword again keeps the usual one.
    const bool declaredOnce = !isBlock && cls_->repeat == BlockClass::Repeat::DeclaredOnce;
    return QLatin1String(" Keyword : ") + quotedText(keyword)
           + QLatin1String(declaredOnce ? " can only be declared once" : " can only be once declared");
}

// Returns how many tokens follow a dropped keyword. 0 is a real answer (the word stands alone), so
// "not dropped" has to be -1 and callers test the sign.
int Block::droppedTokens(std::string_view keyword) const
{
    for (const DroppedKeyword* d = cls_->dropped; d && d->keyword; ++d)
        if (keyword == d->keyword)
            return d->tokens;
    return -1;
}

TokenKind Block::parseOptionalKeywords()
{
    // A class that brings its own occurrence table overrides the one of the grammar.
    return parseOptionalKeywords(cls_->occurrences ? *cls_->occurrences : syntax_->occurrences);
}

TokenKind Block::parseOptionalKeywords(const A2lOccurrenceTable& table)
{
    return optionalKeywordLoop(table, 0);
}

// For a caller that has already read the token the loop should start with; passing 0 would make
// the loop read one itself.
TokenKind Block::parseOptionalKeywordsFrom(TokenKind first)
{
    return optionalKeywordLoop(cls_->occurrences ? *cls_->occurrences : syntax_->occurrences, first);
}

// Returns the token that ended the loop, already read, for checkEnd to judge. At the top of each
// round t is a token not yet dealt with, so every branch that continues must first have put the
// next one there.
TokenKind Block::optionalKeywordLoop(const A2lOccurrenceTable& table, TokenKind first)
{
    A2lOccurrences occurrences(table);
    TokenKind t = first ? first : nextToken();
    // With nothing optional and no extension allowed, the first token goes straight back: dropped
    // words and flag words are not looked for either.
    if (occurrences.isEmpty() && !cls_->extensible)
        return t;
    for (;;) {
        if (t == Identifier && cls_->dropped) {
            const int drop = droppedTokens(lexer->lexeme());
            if (drop >= 0) {
                readDropped(lexer->lexeme(), drop);
                t = nextToken();
                continue;
            }
        }
        // A block without optional keywords (EVENT) ends its loop at anything it does not pass over.
        if (occurrences.isEmpty() && t != Identifier && !(t == Keyword && unknownHere(table))
            && !(t == BlockBegin && cls_->extensible))
            return t;
        if (t == Identifier && (cls_->flagWords || cls_->extensible)) {
            const FlagWord* flag = flagOf(lexer->lexeme());
            if (flag) {
                addFlag(flag->word);
                t = nextToken();
                // The number after such a flag may be missing: an integer or hexadecimal token is
                // passed over, and anything else stays in t for the next round.
                if (flag->takesNumber && (t & (Integer | Hex)))
                    t = nextToken();
                continue;
            }
            if (cls_->extensible) {
                warnPassedOver(lexer->lexeme(), false);
                // passOverLine returns a token it has not consumed as a value, so reading another
                // here would lose one.
                t = passOverLine(table);
                continue;
            }
            // The two pieces join without a blank.
            showError(QLatin1String("Failed to parse unknown Identifier : ") + quotedText(lexer->lexeme())
                      + QLatin1String("tried to parse it as optional parameter.."));
            return Identifier;
        }
        if (t != BlockBegin && t != Keyword)
            return t;
        const bool isBlock = t == BlockBegin;
        if (isBlock) {
            t = nextToken();
            if (t != Keyword) {
                // A class may read the block itself. It must then stop on the last token of that
                // block, since the loop reads on directly after it.
                if (cls_->extensible && t == Identifier && readOwnBlock(lexer->lexeme())) {
                    t = nextToken();
                    continue;
                }
                if (cls_->skipsForeignBlocks && t != Eof) {
                    // The word is copied and its place noted before the skip, because the skip
                    // moves the lexer on and a report of a missing /end needs both.
                    const std::string word(lexer->lexeme());
                    const A2lLexer::Place begin = lexer->place();
                    const TokenKind wordKind = t;
                    passingOver(word);
                    const Skip skip = skipTo(word, cls_->extensible);
                    // A closed skip stands on the name after /end, so the next token is fresh. A
                    // BadInput from afterUnclosed is not caught below: it goes round once more and
                    // ends the loop as a token that opens nothing.
                    t = skip == Skip::Closed ? nextToken() : afterUnclosed(word, wordKind, begin, skip);
                    if (t == Eof || t == kBlockAhead)
                        return t;
                    continue;
                }
                if (cls_->extensible && t == Identifier && !cls_->skipsForeignBlocks) {
                    const std::string word(lexer->lexeme());
                    const A2lLexer::Place begin = lexer->place();
                    const Skip skip = passOverBlock();
                    t = skip == Skip::Closed ? nextToken() : afterUnclosed(word, Identifier, begin, skip);
                    if (t == Eof || t == kBlockAhead)
                        return t;
                    continue;
                }
                if (cls_->foreignBlockPrefix) {
                    showError(QLatin1String(cls_->foreignBlockPrefix) + quotedText(lexer->lexeme()));
                    return t;
                }
                showError(QLatin1String("expected token : BlockBegin or Keyword\nfind token : ")
                          + QLatin1String(A2lToken::name(t)));
                return t;
            }
        }
        // The id belongs to the current word, so it is taken before anything reads on.
        const int id = lexer->wordId();
        const A2lOptional<Node>* blockRow = nullptr;
        const A2lOptional<Item>* itemRow = nullptr;
        // Looks only in the table that fits the way the word was written: a block keyword without
        // /begin finds no factory, nor does a one-line keyword after /begin. A row without a
        // factory counts as not found.
        auto findFactory = [&] {
            if (isBlock)
                blockRow = syntax_->optionalBlockFactories.rowOf(id);
            else
                itemRow = syntax_->optionalItemFactories.rowOf(id);
            return (blockRow && blockRow->factory) || (itemRow && itemRow->factory);
        };
        // Reports the word and gives back Keyword, which ends the loop; checkEnd then fails on it,
        // as it is not an /end.
        auto unknown = [&] {
            showError(QLatin1String("unknown Keyword : ") + quotedText(lexer->lexeme()));
            return Keyword;
        };
        // The first check of a block keyword, where a class words its refusal in its own way.
        auto unknownBlock = [&] {
            if (!isBlock || !cls_->unknownBlockPrefix)
                return unknown();
            showError(QLatin1String(cls_->unknownBlockPrefix) + quotedText(lexer->lexeme())
                      + QLatin1String(cls_->unknownBlockSuffix));
            return Keyword;
        };
        // A keyword the block does not know at all, in extensible data: false when the loop ends with it (the
        // input ended inside it, or a block of a module follows).
        auto passOver = [&] {
            if (isBlock) {
                const std::string word(lexer->lexeme());
                const A2lLexer::Place begin = lexer->place();
                const Skip skip = passOverBlock();
                t = skip == Skip::Closed ? nextToken() : afterUnclosed(word, Keyword, begin, skip);
                return t != Eof && t != kBlockAhead;
            }
            warnPassedOver(lexer->lexeme(), false);
            t = passOverLine(table);
            return true;
        };
        // An unknown keyword is passed over only in an extensible class, and only when the block
        // does not know it in its other form either.
        auto passable = [&] { return cls_->extensible && unknownHere(table); };
        // The two forms differ in which question is asked first, and so in the message. Here a
        // word without a factory is unknown, and any answer but Allowed, Absent included, gets the
        // wording for a repeated keyword.
        if (cls_->form == BlockClass::Form::FactoryFirst) {
            if (!findFactory()) {
                if (!passable())
                    return unknownBlock();
                if (!passOver())
                    return t;
                continue;
            }
            if (occurrences.take(id) != A2lOccurrences::Allowed) {
                showError(keywordRefused(lexer->lexeme(), isBlock));
                return Keyword;
            }
        } else {
            // Here the occurrence table decides first: an absent word may still be dropped or
            // passed over, a used one is refused as a repeat, and an allowed one without a factory
            // is unknown even in extensible data.
            const A2lOccurrences::Answer answer = occurrences.take(id);
            if (answer == A2lOccurrences::Absent) {
                // Dropping counts tokens after a single word, which does not suit a block, so a
                // block keyword is never looked up here.
                const int drop = isBlock ? -1 : droppedTokens(lexer->lexeme());
                if (drop < 0) {
                    if (!passable())
                        return unknownBlock();
                    if (!passOver())
                        return t;
                    continue;
                }
                readDropped(lexer->lexeme(), drop);
                t = nextToken();
                continue;
            }
            if (answer == A2lOccurrences::Used) {
                showError(keywordRefused(lexer->lexeme(), isBlock));
                return Keyword;
            }
            if (!findFactory())
                return unknown();
        }
        if (blockRow)
            addOptionalBlock(*blockRow);
        else
            addOptionalItem(itemRow->factory->createInstance(this));
        // The object just made must have read everything that is its own, because this token is
        // taken as the next optional keyword or the end of the block.
        t = nextToken();
    }
}

namespace {

// The keywords of the XCP (1.1 to 1.5) and CCP interface descriptions that the tables do not hold, because
// the program reads nothing of them: passed over in interface data without a warning.
constexpr const char* kStandardInterfaceWords[] = {
    // XCP: the interface data, the protocol layer, the DAQ and its events, lists and time stamps
    "PAG", "PGM", "SEGMENT", "DAQ_EVENT", "TIME_CORRELATION", "ECU_STATES", "SEED_AND_KEY_EXTERNAL_FUNCTION",
    "MAX_DTO_STIM", "STIM", "PID_OFF_SUPPORTED", "MAX_DAQ_TOTAL", "MAX_ODT_TOTAL", "MAX_ODT_DAQ_TOTAL",
    "MAX_ODT_STIM_TOTAL", "MAX_ODT_ENTRIES_TOTAL", "MAX_ODT_ENTRIES_DAQ_TOTAL", "MAX_ODT_ENTRIES_STIM_TOTAL",
    "CPU_LOAD_MAX_TOTAL", "CORE_LOAD_MAX_TOTAL", "DAQ_MEMORY_CONSUMPTION", "DAQ_PACKED_MODE", "CONSISTENCY",
    "MIN_CYCLE_TIME", "BUFFER_RESERVE", "CPU_LOAD_MAX", "CPU_LOAD_CONSUMPTION_DAQ", "CPU_LOAD_CONSUMPTION_STIM",
    "CPU_LOAD_CONSUMPTION_QUEUE", "CPU_LOAD_CONSUMPTION_QUEUE_STIM", "CORE_LOAD_MAX", "CORE_LOAD_EP",
    "COMPLEMENTARY_BYPASS_EVENT_CHANNEL_NUMBER", "PREDEFINED", "TIMESTAMP_FIXED",
    // XCP: the transport layers
    "XCP_ON_FLX", "XCP_ON_USB", "XCP_ON_SxI", "CAN_ID_BROADCAST", "CAN_ID_GET_DAQ_CLOCK_MULTICAST", "DAQ_LIST_CAN_ID",
    "EVENT_CAN_ID_LIST", "MAX_BUS_LOAD", "MEASUREMENT_SPLIT_ALLOWED", "CAN_FD", "TRANSPORT_LAYER_INSTANCE",
    "OPTIONAL_TL_SUBCMD", "IPV6", "MAX_BIT_RATE", "PACKET_ALIGNMENT_8", "PACKET_ALIGNMENT_16", "PACKET_ALIGNMENT_32",
    // CCP
    "DP_BLOB", "KP_BLOB", "SEED_KEY", "CHECKSUM", "EVENT_GROUP", nullptr};

// The blocks that stand only directly in a module (or, for MODULE and HEADER, in a project), in every version of
// the standard: a skip that meets one of them has run past the end of the block it skips.
constexpr const char* kModuleOnlyBlocks[] = {"A2ML",
                                             "AXIS_PTS",
                                             "BLOB",
                                             "CHARACTERISTIC",
                                             "COMPU_METHOD",
                                             "COMPU_TAB",
                                             "COMPU_VTAB",
                                             "COMPU_VTAB_RANGE",
                                             "FRAME",
                                             "FUNCTION",
                                             "GROUP",
                                             "HEADER",
                                             "INSTANCE",
                                             "MEASUREMENT",
                                             "MOD_COMMON",
                                             "MOD_PAR",
                                             "MODULE",
                                             "PROJECT",
                                             "RECORD_LAYOUT",
                                             "TRANSFORMER",
                                             "TYPEDEF_AXIS",
                                             "TYPEDEF_BLOB",
                                             "TYPEDEF_CHARACTERISTIC",
                                             "TYPEDEF_MEASUREMENT",
                                             "TYPEDEF_STRUCTURE",
                                             "UNIT",
                                             "USER_RIGHTS",
                                             "VARIANT_CODING",
                                             nullptr};

// An exact comparison, upper and lower case distinct (XCP_ON_SxI); the null entry ends the list
// and must stay last.
bool isStandardInterfaceWord(std::string_view word)
{
    for (const char* const* w = kStandardInterfaceWords; *w; ++w)
        if (word == *w)
            return true;
    return false;
}

} // namespace

// Tells a skip that it has left its block: a /begin followed by one of these words cannot belong
// to interface data.
bool standsOnlyInModules(std::string_view word)
{
    for (const char* const* w = kModuleOnlyBlocks; *w; ++w)
        if (word == *w)
            return true;
    return false;
}

void Block::warnPassedOver(std::string_view word, bool isBlock)
{
    if (isStandardInterfaceWord(word))
        return;
    lexer->warn(QLatin1String(cls_->keyword) + QLatin1String(isBlock ? " holds the block " : " holds the keyword ")
                + quotedText(word)
                + QLatin1String(", which this program does not know (the interface data may be extended): passed "
                                "over"));
}

// The block's own keyword is never unknown, so a repeated one is reported and not passed over. A
// word in the occurrence table or either factory table is known too, even when it was written in
// the wrong form.
bool Block::unknownHere(const A2lOccurrenceTable& table) const
{
    const int id = lexer->wordId();
    return lexer->lexeme() != cls_->keyword && table.indexOf(id) < 0 && !syntax_->optionalItemFactories.rowOf(id)
           && !syntax_->optionalBlockFactories.rowOf(id);
}

// Decides whether a word on the line being passed over starts something this block reads itself,
// in which case the line ends before it.
bool Block::knows(TokenKind t, const A2lOccurrenceTable& table) const
{
    if (t == Identifier)
        return flagOf(lexer->lexeme()) != nullptr;
    if (t != Keyword)
        return false;
    // A word the block reads only as a block ("/begin RASTER" in CCP data) is a value on a line of its own
    // (RASTER 1 in a KP_BLOB line): only a one-line keyword ends the line.
    const int id = lexer->wordId();
    if (syntax_->optionalItemFactories.rowOf(id))
        return true;
    return table.indexOf(id) >= 0 && !syntax_->optionalBlockFactories.rowOf(id);
}

// Passes over the values of an unknown word and returns the first token that is not one of them.
// Numbers and strings are taken on following lines too, words only on the starting line: in "FOO 1
// ABC", then "2 BAR" on the next line, 1, ABC and 2 are passed over and BAR is returned.
TokenKind Block::passOverLine(const A2lOccurrenceTable& table)
{
    const int line = lexer->getLine();
    for (;;) {
        // A token that cannot be read ends the pass-over: it is reported where it stands, never taken as a value.
        const TokenKind t = nextToken();
        const bool value = (t & (Integer | Hex | Float | String | StringFormat)) != 0;
        if (value)
            continue;
        if ((t == Identifier || t == Keyword) && lexer->getLine() == line && !knows(t, table))
            continue;
        return t;
    }
}

Block::Skip Block::passOverBlock()
{
    // A copy, because the lexeme changes with the first token of the skip.
    const std::string word(lexer->lexeme());
    // A class that takes note of the block itself answers true, and then no warning is given.
    if (!notePassedOver(word))
        warnPassedOver(word, true);
    return skipTo(word, true);
}

// The base class claims no block, so the loop goes on to its general treatment of foreign blocks.
bool Block::readOwnBlock(std::string_view)
{
    return false;
}

// Turns a skip that did not reach its /end into the token the loop goes on with: BadInput, Eof,
// kBlockAhead, or the /begin of a block this one can hold. kind is the token that stood where the
// block's name was expected.
TokenKind Block::afterUnclosed(std::string_view name, TokenKind kind, const A2lLexer::Place& begin, Skip skip)
{
    if (skip == Skip::BadToken)
        return BadInput;
    if (kind == Identifier || kind == Keyword) {
        reportUnclosed(name, begin, skip);
    } else {
        // "/begin" followed by no name at all.
        showError(QLatin1String("expected token : BlockBegin or Keyword\nfind token : ")
                  + QLatin1String(A2lToken::name(skip == Skip::EndOfInput ? Eof : kind)));
    }
    if (skip == Skip::EndOfInput)
        return Eof;
    // The block that ended the skip is this block's own, or it ends this block too.
    return holdsBlockAhead() ? nextToken() : kBlockAhead;
}

Block::BlockAhead Block::blockAhead() const
{
    // The lexer stands before a "/begin": read it and its word, then go back.
    const A2lLexer::Mark mark = lexer->markLastToken();
    lexer->getNextToken();
    BlockAhead ahead;
    ahead.kind = lexer->getNextToken();
    // Word and id are copied before the rewind, since the lexer holds them only for its current
    // token.
    ahead.word = std::string(lexer->lexeme());
    ahead.wordId = lexer->wordId();
    lexer->rewind(mark);
    return ahead;
}

// Decides who takes the block that stopped a skip. A keyword needs a row among this block's
// optional blocks; a plain identifier is accepted only by a class that holds module blocks.
bool Block::holdsBlockAhead() const
{
    const BlockAhead ahead = blockAhead();
    if (ahead.kind == Keyword)
        return syntax_->optionalBlockFactories.rowOf(ahead.wordId) != nullptr;
    return cls_->holdsModuleBlocks && ahead.kind == Identifier;
}

// The position of the report depends on the cause: a module block is reported where it stands, the
// end of the file at the beginning of the unclosed block, which is more use than the last line.
void Block::reportUnclosed(std::string_view name, const A2lLexer::Place& begin, Skip skip)
{
    const QString block = quotedText(name);
    const QString text = QLatin1String("the block ") + block + QLatin1String(" that begins at line ") + begin.text()
                         + QLatin1String(" is not closed: /end ") + block + QLatin1String(" is missing before ");
    if (skip == Skip::ModuleBlock) {
        // The lexer stands before the "/begin" that ended the skip; its line is the one of the report.
        showError(text + QLatin1String("/begin ") + quotedText(blockAhead().word)
                  + QLatin1String(" (which cannot stand inside it)"));
    } else {
        showErrorAt(begin.text(), text + QLatin1String("the end of the file"));
    }
}

// The list may be null, meaning no flags; otherwise an entry with a null word ends it.
const FlagWord* Block::flagOf(std::string_view word) const
{
    for (const FlagWord* flag = cls_->flagWords; flag && flag->word; ++flag)
        if (word == flag->word)
            return flag;
    return nullptr;
}

// Does nothing by default: a class whose flag words matter has to record them in its own version.
void Block::addFlag(const char*) {}

// Accepts exactly /end followed by the block's own keyword; anything else is reported and makes
// parseBlock return false.
bool Block::checkEnd(TokenKind t)
{
    if (t == kBlockAhead) {
        // A block ahead here means that this block's own /end is missing too, so the report uses
        // the position kept by the constructor.
        reportUnclosed(cls_->keyword, A2lLexer::Place{line, source}, Skip::ModuleBlock);
        return false;
    }
    if (t == BlockEnd) {
        const TokenKind u = nextToken();
        if (u == Keyword && lexer->lexeme() == cls_->keyword)
            return true;
        QString message = QLatin1String("expected token : BlockEnd ") + QLatin1String(cls_->keyword)
                          + QLatin1String("\nfind token : ") + QLatin1String(A2lToken::name(u));
        // The word found says which block the "/end" closes instead (/end CHARACTERISTIC in a MEASUREMENT).
        if (cls_->endReportNamesLexeme || u != Eof)
            message += QLatin1Char(' ') + quotedText(lexer->lexeme());
        showError(message);
        return false;
    }
    showError(QLatin1String("expected end ") + QLatin1String(cls_->keyword) + QLatin1String("\nfind : ")
              + QLatin1String(A2lToken::name(t)) + QLatin1Char(' ') + quotedText(lexer->lexeme()));
    return false;
}

// Reads on to the /end of the named block, whose /begin and name have already been read. On Closed
// the lexer stands on the name after /end; on ModuleBlock it stands before the /begin that stopped
// it. Unreadable tokens end the skip only if stopAtBadToken is set.
Block::Skip Block::skipTo(std::string_view name, bool stopAtBadToken, bool nests)
{
    // name may be the lexer's current lexeme, which the next token replaces.
    const std::string wanted(name);
    const A2lLexer::QuietScope quiet(lexer);
    // Blocks of the same name inside it: each "/begin" name waits for an "/end" name of its own.
    int depth = 0;
    TokenKind t = nextToken();
    for (;;) {
        if (t == Eof)
            return Skip::EndOfInput;
        if (t == BadInput && stopAtBadToken)
            return Skip::BadToken;
        if (t != BlockBegin && t != BlockEnd) {
            t = nextToken();
            continue;
        }
        const bool begin = t == BlockBegin;
        // Marks the /begin before its name is read, so that the lexer can go back and offer both
        // again to whichever block can hold them.
        const A2lLexer::Mark mark = lexer->markLastToken();
        t = nextToken();
        if (t == Eof)
            return Skip::EndOfInput;
        // This test comes before the comparison with the wanted name, so a module block stops the
        // skip even when it has the same name. If the lexer cannot go back, the word is treated
        // like any other.
        if (begin && standsOnlyInModules(lexer->lexeme()) && lexer->rewind(mark))
            return Skip::ModuleBlock;
        if (lexer->lexeme() != wanted)
            continue; // t may itself be a mark
        // With nests, skipping X over "/begin X /end X /end X" raises depth to 1; the first /end
        // finds 1 and leaves 0, the second finds 0 and closes. Without nests, the first /end
        // already closes.
        if (begin)
            depth += nests ? 1 : 0;
        else if (depth-- == 0)
            return Skip::Closed;
        t = nextToken();
    }
}

void Block::passingOver(std::string_view) {}

// False means that the block was not noted, so passOverBlock warns about it.
bool Block::notePassedOver(std::string_view)
{
    return false;
}

// The count leaves out the keyword itself: with 2, two tokens are read here and the caller's next
// read gets the third.
void Block::readDropped(std::string_view, int tokens)
{
    for (int i = 0; i < tokens; ++i)
        nextToken();
}

// The child is created with this block as its parent and then added; both are needed, as a class
// may instead file it under a group.
void Block::addOptionalBlock(const A2lOptional<Node>& row)
{
    addChildNode(row.factory->createInstance(this));
}

// Collects blocks of one keyword under a node of that name, made when the first arrives. The new
// block gets the group as its parent, not this block, so code that climbs the tree meets one more
// level.
void Block::addToGroup(const A2lOptional<Node>& row)
{
    Node* group = findChild(row.keyword, false);
    if (!group) {
        group = new Node(this, lexer, errorList);
        group->name = row.keyword;
        addChildNode(group);
    }
    group->addChildNode(row.factory->createInstance(group));
}

const char* Block::parameterByName(std::string_view name) const
{
    return parameters_.byName(name);
}

// A class that does not map its parameters gives an empty map here and null from parameterValue,
// while parameterByName still finds them.
A2lParameterMap Block::parameterMap() const
{
    return cls_->mapsParameters ? parameters_.map() : A2lParameterMap();
}

const char* Block::parameterValue(std::string_view name) const
{
    return cls_->mapsParameters ? parameterByName(name) : nullptr;
}

std::string Block::iconPath() const
{
    // A null icon must be caught, because a std::string cannot be built from a null pointer.
    return cls_->icon ? std::string(cls_->icon) : std::string();
}
