/*
 * Turns the token stream of an A2L file into a tree of nodes, where constructing a node reads its
 * block. A2LFILE finds the version lines and the opening of the project, PROJECT reads its
 * modules, and these read the blocks inside them, mostly through steps shared in Block and steered
 * by a static BlockClass and, for some, an occurrence table. The nodes pull from one lexer, so
 * each must stop where its parent goes on: a token read too far is stepped back or handed to the
 * next call. Texts kept by the nodes are stored through that lexer, which the root owns.
 */
#include "a2l_blocks.h"

#include "a2l_lexer.h"
#include "latin1_key.h"

#include <QDebug>

using namespace A2lToken;

namespace {

using B = A2lBlockEntry;
using Naming = BlockClass::Naming;
using Form = BlockClass::Form;
using Repeat = BlockClass::Repeat;
using A2lOccurs::Any;
using A2lOccurs::Once;

// The marker a chunked file puts where "/end MODULE" and "/end PROJECT" stand.
bool isChunkEnd(TokenKind t, std::string_view lexeme)
{
    // Eof alone is no marker: the lexeme must still be the marker word, whichever of the two kinds
    // the token has.
    return (t == Identifier || t == Eof) && lexeme == "CHUNKend";
}

// Each row names an optional keyword and whether it may stand once or any number of times. The
// tables from here to kFunctionTable are reached through the occurrences pointer of a BlockClass,
// so they must live as long as the program.
const A2lOccurrenceTable kMeasurementTable{{"FORMAT", Once},
                                           {"ECU_ADDRESS", Once},
                                           {"BIT_MASK", Once},
                                           {"BYTE_ORDER", Once},
                                           {"IF_DATA", Any},
                                           {"ANNOTATION", Any},
                                           {"ARRAY_SIZE", Once},
                                           {"DISPLAY_IDENTIFIER", Once},
                                           {"ECU_ADDRESS_EXTENSION", Once},
                                           {"MATRIX_DIM", Once},
                                           {"BIT_OPERATION", Once},
                                           {"ADDRESS_TYPE", Once},
                                           {"PHYS_UNIT", Once},
                                           {"FORMULA", Once}};

// Keywords a measurement may hold that the program does not read, read over with the tokens after them; the
// flag DISCRETE (ASAM MCD-2 MC 1.7) is no word of the keyword table.
const DroppedKeyword kMeasurementDropped[] = {{"ERROR_MASK", 1},  {"LAYOUT", 1},     {"MAX_REFRESH", 2},
                                              {"MODEL_LINK", 1},  {"READ_WRITE", 0}, {"REF_MEMORY_SEGMENT", 1},
                                              {"SYMBOL_LINK", 2}, {"DISCRETE", 0},   {nullptr, 0}};

const A2lOccurrenceTable kModCommonTable{
    {"BYTE_ORDER", Once},      {"ALIGNMENT_BYTE", Once},         {"ALIGNMENT_WORD", Once},
    {"ALIGNMENT_LONG", Once},  {"ALIGNMENT_FLOAT32_IEEE", Once}, {"ALIGNMENT_FLOAT64_IEEE", Once},
    {"ALIGNMENT_INT64", Once}, {"S_REC_LAYOUT", Once},           {"DEPOSIT", Once},
    {"DATA_SIZE", Once}};

const A2lOccurrenceTable kCompuMethodTable{{"FORMULA", Once},       {"COEFFS", Once},   {"COEFFS_LINEAR", Once},
                                           {"COMPU_TAB_REF", Once}, {"REF_UNIT", Once}, {"STATUS_STRING_REF", Once}};

const A2lOccurrenceTable kFormulaTable{{"FORMULA_INV", Once}};

const A2lOccurrenceTable kRecordLayoutTable{{"NO_AXIS_PTS_X", Once},
                                            {"NO_AXIS_PTS_Y", Once},
                                            {"AXIS_PTS_X", Once},
                                            {"AXIS_PTS_Y", Once},
                                            {"FNC_VALUES", Once},
                                            {"SRC_ADDR_X", Once},
                                            {"SRC_ADDR_Y", Once},
                                            {"ALIGNMENT_BYTE", Once},
                                            {"ALIGNMENT_LONG", Once},
                                            {"ALIGNMENT_WORD", Once},
                                            {"ALIGNMENT_FLOAT32_IEEE", Once},
                                            {"ALIGNMENT_FLOAT64_IEEE", Once},
                                            {"STATIC_RECORD_LAYOUT", Once}};

const A2lOccurrenceTable kFunctionTable{
    {"DEF_CHARACTERISTIC", Once}, {"REF_CHARACTERISTIC", Once}, {"LOC_MEASUREMENT", Once}, {"IN_MEASUREMENT", Once},
    {"OUT_MEASUREMENT", Once},    {"SUB_FUNCTION", Once},       {"FUNCTION_VERSION", Once}};

// No BlockClass points at this table or the next: IF_DATA chooses between them by the interface
// name, which is known only once its parameters are read.
const A2lOccurrenceTable kCcpTable{{"SOURCE", Any}, {"RASTER", Any}, {"TP_BLOB", Once}};
const A2lOccurrenceTable kXcpTable{
    {"DAQ", Any}, {"XCP_ON_CAN", Once}, {"XCP_ON_UDP_IP", Once}, {"XCP_ON_TCP_IP", Once}, {"PROTOCOL_LAYER", Once}};

} // namespace

// --- HEADER -------------------------------------------------------------------------------------------------

const BlockClass HEADER::info{"HEADER", "HEADER", B::kHEADER, Naming::Literal, "HEADER"};

HEADER::HEADER(Node* parent) : Block(parent, info)
{
    parseBlock();
}

// --- PROJECT ------------------------------------------------------------------------------------------------

const BlockClass PROJECT::info = [] {
    BlockClass c{"PROJECT", "PROJECT", B::kPROJECT, Naming::FirstParameter, "project"};
    c.icon = ":/icones/MacHD.png";
    c.skipsForeignBlocks = true;
    c.endReportNamesLexeme = true;
    return c;
}();

PROJECT::PROJECT(Node* parent, A2lLexer* lexer) : Block(parent, lexer, info)
{
    parseFixPar();
    // The name is the first fixed parameter, so it can be set only after the parameters are read.
    setName();
    const TokenKind t = parseOptionalKeywords();
    // CHUNKend is left for the root, which reads it again.
    if (isChunkEnd(t, lexer->lexeme()))
        lexer->stepBack();
    else
        checkEnd(t);
    sortChildren();
}

// Rows marked Any are collected through addToGroup, the others go the base class's way.
// getModules() depends on this split: it looks for a node named MODULE and returns what hangs
// below it.
void PROJECT::addOptionalBlock(const A2lOptional<Node>& row)
{
    if (row.mark == Any)
        addToGroup(row);
    else
        Block::addOptionalBlock(row);
}

// Without a MODULE group the list is empty, so callers need no null check.
QList<Node*> PROJECT::getModules() const
{
    const Node* group = getNode(QStringLiteral("MODULE"));
    return group ? group->children() : QList<Node*>();
}

// --- MODULE -------------------------------------------------------------------------------------------------

const BlockClass MODULE::info = [] {
    // A module whose name could not be read is named "", so that sorting and lookups keep working.
    BlockClass c{"MODULE", "MODULE", B::kMODULE, Naming::FirstParameter, ""};
    c.skipsForeignBlocks = true;
    c.holdsModuleBlocks = true;
    return c;
}();

MODULE::MODULE(Node* parent) : Block(parent, info)
{
    // An optional CHUNKstart before the name.
    if (!(nextToken() == Identifier && lexer->lexeme() == "CHUNKstart"))
        lexer->stepBack();
    // The token read ahead is back in the stream unless it was CHUNKstart, so the parameters begin
    // at the same point with or without the marker.
    parseFixPar();
    setName();
    const TokenKind t = parseOptionalKeywords();
    bool complete = false;
    if (isChunkEnd(t, lexer->lexeme())) {
        complete = true;
        // One marker closes the module and the project alike: it is put back here, ends PROJECT's
        // optional keywords next, is put back again there, and is finally consumed by the last
        // nextToken() of A2LFILE::readProject().
        lexer->stepBack();
    } else {
        complete = checkEnd(t);
    }
    // What lies below each child is sorted only after a proper end; the children themselves are
    // sorted either way.
    if (complete) {
        for (Node* child : children())
            child->sortChildren();
    }
    sortChildren();
}

void MODULE::addOptionalBlock(const A2lOptional<Node>& row)
{
    if (row.mark == Any)
        addToGroup(row);
    else
        Block::addOptionalBlock(row);
}

void MODULE::passingOver(std::string_view word)
{
    // A block the standard knows is passed over quietly; any other name may be a misspelt one (MEASURMENT,
    // measurement) whose content would vanish without a word.
    if (!standsOnlyInModules(word))
        lexer->warn(QLatin1String("MODULE holds the block ") + quotedText(word)
                    + QLatin1String(", which is no ASAP2 keyword (the names of blocks are written in capitals): "
                                    "passed over"));
    if (word != "INSTANCE")
        return;
    // Only the first INSTANCE leaves its place; later ones just raise the count.
    if (instanceCount_++ == 0)
        firstInstanceLine_ = lexer->location();
}

// --- MEASUREMENT --------------------------------------------------------------------------------------------

const BlockClass MEASUREMENT::info = [] {
    BlockClass c{"MEASUREMENT", "MEASUREMENT", B::kMEASUREMENT, Naming::FirstParameter, "measurement"};
    c.occurrences = &kMeasurementTable;
    c.form = Form::TableFirst;
    c.rule = A2lRule::HexForFloat;
    c.icon = ":/icones/CHAR.bmp";
    c.skipsForeignBlocks = true;
    c.dropped = kMeasurementDropped;
    return c;
}();

MEASUREMENT::MEASUREMENT(Node* parent) : Block(parent, info)
{
    // The parse is started here and not in Block's constructor because it calls back into
    // passingOver() and readDropped(): while a base class is under construction, virtual calls do
    // not reach the overrides of the derived class. The same holds for the other classes with such
    // overrides.
    parseBlock();
    sortChildren();
}

// One VIRTUAL block sets the flag for good; blocks passed over later cannot clear it.
void MEASUREMENT::passingOver(std::string_view word)
{
    virtual_ = virtual_ || word == "VIRTUAL";
}

// LAYOUT stands in the dropped table with one token, but its word is kept here, while the other
// dropped keywords take the base class's way. Exactly one token is consumed below, so a change of
// that row's count sends LAYOUT to the base class too.
void MEASUREMENT::readDropped(std::string_view keyword, int tokens)
{
    if (keyword != "LAYOUT" || tokens != 1) {
        Block::readDropped(keyword, tokens);
        return;
    }
    // Taken before the word is read, so that a word on the following line does not shift the noted
    // line.
    layoutLine_ = lexer->getLine();
    nextToken();
    const std::string_view word = lexer->lexeme();
    layout_ = word == "ROW_DIR" ? Layout::RowDir : word == "COLUMN_DIR" ? Layout::ColumnDir : Layout::Other;
    // The enum says everything about ROW_DIR and COLUMN_DIR; another word, say DIAGONAL, gives
    // Other, and its text would be lost if it were not stored.
    if (layout_ == Layout::Other)
        layoutWord_ = lexer->storeLexeme();
}

// --- BIT_OPERATION ------------------------------------------------------------------------------------------

const BlockClass BIT_OPERATION::info{"BIT_OPERATION", "BIT_OPERATION", B::kBIT_OPERATION, Naming::Literal,
                                     "BIT_OPERATION"};

BIT_OPERATION::BIT_OPERATION(Node* parent) : Block(parent, info)
{
    parseBlock();
}

// --- IF_DATA ------------------------------------------------------------------------------------------------

const BlockClass IF_DATA::info = [] {
    BlockClass c{"IF_DATA", "IF_DATA", B::kIF_DATA, Naming::FirstParameter, "if_data"};
    c.form = Form::TableFirst;
    c.skipsForeignBlocks = true;
    c.mapsParameters = false;
    c.extensible = true;
    return c;
}();

IF_DATA::IF_DATA(Node* parent) : Block(parent, info)
{
    parseFixPar();
    setName();
    // With no parameter there is no interface name to choose a table by.
    if (parameterCount() == 0) {
        skipToEnd();
        return;
    }
    // Case and surrounding blanks do not matter: "xcp " is looked up as XCP.
    const QString key = QString::fromLatin1(name).trimmed().toUpper();
    const bool xcpPlus = key == QLatin1String("XCPPLUS");
    const A2lOccurrenceTable* table = key == QLatin1String("ASAP1B_CCP")       ? &kCcpTable
                                      : key == QLatin1String("XCP") || xcpPlus ? &kXcpTable
                                                                               : nullptr;
    // An interface without a table is skipped whole, and quietly as long as its end is found.
    if (!table) {
        skipToEnd();
        return;
    }
    // XCPplus names the version of its description next.
    if (xcpPlus && !(nextToken() & (Integer | Hex)))
        lexer->stepBack();
    // The table is passed in because this block's BlockClass sets none. For XCPplus the version
    // number is already consumed here, so the keywords start at the same point as for plain XCP.
    checkEnd(parseOptionalKeywords(*table));
}

// The prefix XCP_ON_ has seven characters; a shorter word simply compares unequal. The CAN, UDP
// and TCP transports have rows in kXcpTable, so what is noted here with its place is a transport
// without one, such as XCP_ON_USB.
void IF_DATA::passingOver(std::string_view word)
{
    if (word.substr(0, 7) == "XCP_ON_")
        otherTransports_.append({quotedText(word), lexer->location()});
}

void IF_DATA::skipToEnd()
{
    // Interface data never holds interface data: the first "/end IF_DATA" closes it.
    const Skip skip = skipTo("IF_DATA", false, false);
    // The report carries the line and source held by this node, not the place where the search
    // gave up.
    if (skip != Skip::Closed)
        reportUnclosed("IF_DATA", A2lLexer::Place{line, source}, skip);
}

// --- MOD_COMMON ---------------------------------------------------------------------------------------------

const BlockClass MOD_COMMON::info = [] {
    BlockClass c{"MOD_COMMON", "MOD_COMMON", B::kMOD_COMMON, Naming::Literal, "MOD_COMMON"};
    c.occurrences = &kModCommonTable;
    c.form = Form::TableFirst;
    c.repeat = Repeat::DeclaredOnce;
    return c;
}();

MOD_COMMON::MOD_COMMON(Node* parent) : Block(parent, info)
{
    // When parseBlock() fails, the items are left unsorted.
    if (parseBlock())
        sortOptionalItems();
}

// --- UNIT ---------------------------------------------------------------------------------------------------

const BlockClass UNIT::info{"UNIT", "UNIT", B::kUNIT, Naming::FirstParameter, "UNIT"};

UNIT::UNIT(Node* parent) : Block(parent, info)
{
    parseBlock();
}

// --- COMPU_METHOD, FORMULA ----------------------------------------------------------------------------------

const BlockClass COMPU_METHOD::info = [] {
    BlockClass c{"COMPU_METHOD", "COMPU_METHOD", B::kCOMPU_METHOD, Naming::FirstParameter, "compu_method"};
    c.occurrences = &kCompuMethodTable;
    c.form = Form::TableFirst;
    c.rule = A2lRule::substitute(String, StringFormat);
    c.icon = ":/icones/CHAR.bmp";
    return c;
}();

COMPU_METHOD::COMPU_METHOD(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass FORMULA::info = [] {
    BlockClass c{"FORMULA", "FORMULA", B::kFORMULA, Naming::Literal, "formula"};
    c.occurrences = &kFormulaTable;
    c.form = Form::TableFirst;
    c.icon = ":/icones/CHAR.bmp";
    return c;
}();

FORMULA::FORMULA(Node* parent) : Block(parent, info)
{
    parseBlock();
}

// --- GGROUP, MOD_PAR, MEMORY_LAYOUT, MEMORY_SEGMENT, RECORD_LAYOUT, FUNCTION -----------------------------------

const BlockClass GGROUP::info{"GROUP", "GROUP", B::kGROUP, Naming::FirstParameter, "GROUP"};

// The keyword in the file is GROUP; the doubled letter is in the C++ name only.
GGROUP::GGROUP(Node* parent) : Block(parent, info)
{
    parseBlock();
    sortChildren();
}

const BlockClass MOD_PAR::info = [] {
    BlockClass c{"MOD_PAR", "MOD_PAR", B::kMOD_PAR, Naming::Literal, "MOD_PAR"};
    c.foreignBlockPrefix = "unknown Keyword : ";
    // These two texts enclose the name of the block: FOO gives "Keyword  FOO not in MOD_PAR
    // grammar".
    c.unknownBlockPrefix = "Keyword  ";
    c.unknownBlockSuffix = " not in MOD_PAR grammar";
    return c;
}();

MOD_PAR::MOD_PAR(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass MEMORY_LAYOUT::info{"MEMORY_LAYOUT", "MEMORY_LAYOUT", B::kMEMORY_LAYOUT, Naming::FirstParameter,
                                     "memory_layout"};

MEMORY_LAYOUT::MEMORY_LAYOUT(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass MEMORY_SEGMENT::info{"MEMORY_SEGMENT", "MEMORY_SEGMENT", B::kMEMORY_SEGMENT, Naming::FirstParameter,
                                      "memory_segment"};

MEMORY_SEGMENT::MEMORY_SEGMENT(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass RECORD_LAYOUT::info = [] {
    BlockClass c{"RECORD_LAYOUT", "RECORD_LAYOUT", B::kRECORD_LAYOUT, Naming::FirstParameter, "record_layout"};
    c.occurrences = &kRecordLayoutTable;
    c.form = Form::TableFirst;
    c.repeat = Repeat::DeclaredOnce;
    c.icon = ":/icones/CHAR.bmp";
    return c;
}();

RECORD_LAYOUT::RECORD_LAYOUT(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass FUNCTION::info = [] {
    BlockClass c{"FUNCTION", "FUNCTION", B::kFUNCTION, Naming::FirstParameter, "function"};
    c.occurrences = &kFunctionTable;
    c.form = Form::TableFirst;
    c.icon = ":/icones/CHAR.bmp";
    c.foreignBlockPrefix = "unknown keyword in grammar ";
    // With an empty prefix the message begins with the block's name, as in "FOO is not a keyword
    // accepted in FUNCTION block ".
    c.unknownBlockPrefix = "";
    c.unknownBlockSuffix = " is not a keyword accepted in FUNCTION block ";
    return c;
}();

FUNCTION::FUNCTION(Node* parent) : Block(parent, info)
{
    // As in MODULE, the contents of the children are sorted only after a successful read, the
    // children themselves in any case.
    if (parseBlock()) {
        for (Node* child : children())
            child->sortChildren();
    }
    sortChildren();
}

// --- CALIBRATION_METHOD, CALIBRATION_HANDLE -----------------------------------------------------------------

const BlockClass CALIBRATION_METHOD::info{"CALIBRATION_METHOD", "CALIBRATION_METHOD", B::kCALIBRATION_METHOD,
                                          Naming::FirstParameter, "calibration_method"};

CALIBRATION_METHOD::CALIBRATION_METHOD(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass CALIBRATION_HANDLE::info{"CALIBRATION_HANDLE", "CALIBRATION_HANDLE", B::kCALIBRATION_HANDLE,
                                          Naming::Literal, "calibration_handle"};

CALIBRATION_HANDLE::CALIBRATION_HANDLE(Node* parent) : Block(parent, info)
{
    setName();
    TokenKind t = nextToken();
    // Collects handles until a token that is neither a number nor a comment. For "0x10 0x20 /end"
    // two handles are stored and t is left on the "/end". Comments have to be stepped over here,
    // or one between two handles would end the list early.
    for (;; t = lexer->getNextToken()) {
        if (t == Integer || t == Hex)
            handles_.push_back(lexer->storeLexeme());
        else if (t != Comment)
            break;
    }
    // The token that ended the list is already read, so it is handed on as the starting token;
    // reading a fresh one would lose a keyword or the block's end.
    checkEnd(parseOptionalKeywordsFrom(t));
}

// Only the first handle appears in the map, however many were read; a block without handles gives
// an empty map. parameterValue() follows the same rule, so a change here belongs there too.
A2lParameterMap CALIBRATION_HANDLE::parameterMap() const
{
    A2lParameterMap map;
    if (!handles_.empty())
        map["Handle"] = handles_.front();
    return map;
}

// Null stands for an unknown name as well as for a block without handles.
const char* CALIBRATION_HANDLE::parameterValue(std::string_view name) const
{
    return name == "Handle" && !handles_.empty() ? handles_.front() : nullptr;
}

// --- ANNOTATION, ANNOTATION_TEXT ----------------------------------------------------------------------------

const BlockClass ANNOTATION::info{"ANNOTATION", "ANNOTATION", B::kANNOTATION, Naming::Literal, "ANNOTATION"};

ANNOTATION::ANNOTATION(Node* parent) : Block(parent, info)
{
    // This block has no fixed parameters to read: its optional keywords start at once.
    setName();
    checkEnd(parseOptionalKeywords());
}

const BlockClass ANNOTATION_TEXT::info{"ANNOTATION_TEXT", "ANNOTATION_TEXT", B::kANNOTATION_TEXT, Naming::Literal,
                                       "ANNOTATION_TEXT"};

ANNOTATION_TEXT::ANNOTATION_TEXT(Node* parent) : Block(parent, info)
{
    setName();
    std::string joined;
    TokenKind t = nextToken();
    // The strings are joined with nothing between them: "abc" followed by "def" gives abcdef. The
    // first token of another kind ends the text and goes to checkEnd().
    for (; t == String; t = nextToken())
        joined += lexer->lexeme();
    // The local string dies with this constructor, so text_ points at a copy in the lexer's arena.
    // That copy is made even when no string was found, with an empty text.
    text_ = lexer->arena().store(joined);
    checkEnd(t);
}

// The entry is present even when the text is empty, unlike the Handle entry of CALIBRATION_HANDLE.
A2lParameterMap ANNOTATION_TEXT::parameterMap() const
{
    return A2lParameterMap{{"Annotation_text", text_}};
}

const char* ANNOTATION_TEXT::parameterValue(std::string_view name) const
{
    return name == "Annotation_text" ? text_ : nullptr;
}

// --- A2ML ---------------------------------------------------------------------------------------------------

A2ML::A2ML(Node* parent) : Node(parent, parent->lexer, parent->errorList, "A2ML")
{
    name = "A2ML";
    line = lexer->getLine();
    // Not interpreted: everything up to the word A2ML (the one after its "/end", or a bare one inside).
    const A2lLexer::QuietScope quiet(lexer);
    lexer->setInA2ml(true);
    // The loop needs the test for Eof: a block that is never closed takes the rest of the file and
    // then stops.
    for (TokenKind t = lexer->getNextToken(); t != Eof && lexer->lexeme() != "A2ML"; t = lexer->getNextToken()) {
    }
    // Has to follow the loop on both ways out, or the lexer would stay in this mode for the blocks
    // after this one.
    lexer->setInA2ml(false);
}

// --- A2LFILE, DBFILE ----------------------------------------------------------------------------------------

A2LFILE::A2LFILE(Node* parent, A2lLexer* lexer, QStringList* errorList, const QString& fileName)
    : Node(parent, lexer, errorList, "A2LFILE"), filePath_(fileName), ownedLexer_(lexer), ownedErrors_(errorList)
{
    // The whole tree is built before this constructor returns. The members are initialised by
    // then, so versions_ and project_ can be filled, but parsed_ is set only afterwards, also when
    // errors were reported.
    parseTopLevel();
    parsed_ = true;
}

// A root that only carries a path: it has no lexer and no error list, nothing is parsed, and
// parsed_ is not set here.
A2LFILE::A2LFILE(const QString& fileName) : Node(nullptr, nullptr, nullptr, "A2LFILE"), filePath_(fileName) {}

A2LFILE::~A2LFILE()
{
    // The base class Node is destroyed after this body has run, so its destructor must not use the
    // lexer, the error list or texts kept in the lexer's arena.
    delete ownedErrors_;
    delete ownedLexer_;
}

void A2LFILE::parseTopLevel()
{
    // Up to 129 tokens may stand before the first keyword; the first seek and the second share one count.
    if (nextToken() == Eof && lexer->atEnd()) {
        // Position 0 at the end means there was nothing to read; a later position means the file
        // has content but no token, for example only blanks.
        showError(lexer->position() == 0 ? QStringLiteral("ASAP2 parser : the file is empty")
                                         : QStringLiteral("ASAP2 parser : the file holds no A2L text"));
        return;
    }
    // The token was read only to test for an empty file; the seek below must see it again, as it
    // may already be the first keyword.
    lexer->stepBack();
    int count = 0;
    TokenKind t = Eof;
    TokenKind before = Eof;
    do {
        before = t;
        t = nextToken();
        qDebug().noquote() << "A2L Parser - Had to seek forward to find Start!!" << count;
        ++count;
    } while (t != Keyword && count < 129);

    if (t == Keyword) {
        while (t == Keyword) {
            // before is the token just ahead of the first keyword, so this finds a file whose
            // first keyword is the PROJECT of a "/begin PROJECT". The "/begin" is consumed by
            // then, which is why the project is read at once and not through the seek further
            // down.
            if (before == BlockBegin && lexer->lexeme() == "PROJECT") {
                // A file of ASAP2 before 1.6 opens its project at once.
                readProject();
                return;
            }
            // The two version lines may come in either order. With "ASAP2_VERSION 1 61
            // A2ML_VERSION 1 60 /begin PROJECT", each readVersion() stops on its second number,
            // the nextToken() below fetches the next word, and the "/begin" ends the loop.
            if (lexer->lexeme() == "ASAP2_VERSION") {
                readVersion("ASAP2_VERSION");
            } else if (lexer->lexeme() == "A2ML_VERSION") {
                readVersion("A2ML_VERSION");
            } else {
                showError(QLatin1String("ASAP2 parser : wrong ASAP2 file format at line ")
                          + QString::number(lexer->getLine())
                          + QLatin1String("\nexpected token : Keyword (ASAP2_VERSION or A2ML_VERSION)\nfind token : ")
                          + QLatin1String(A2lToken::name(Keyword)) + QLatin1String(" (") + quotedText(lexer->lexeme())
                          + QLatin1Char(')'));
                return;
            }
            t = nextToken();
        }
    }
    // Not entered when the version lines are followed directly by the "/begin".
    while (t != BlockBegin) {
        t = nextToken();
        qDebug().noquote() << "Had to seek forward to find Blockbegin - %d !!, t";
        // count goes on from the first seek. If that took one token, count is 128 when the 128th
        // token is read here, and this token is the last that may be the "/begin": 129 tokens in
        // both seeks together.
        if (count > 127) {
            if (t != BlockBegin) {
                showError(QLatin1String("ASAP2 parser : wrong ASAP2 file format at line ") + lexer->location()
                          + QLatin1String("\nexpected token : BlockBegin or Keyword\nfind token : ")
                          + QLatin1String(A2lToken::name(t)));
                return;
            }
            break;
        }
        ++count;
    }

    // Only the block that opens first is considered: if it is not PROJECT, the parse ends with an
    // error and no project node.
    t = nextToken();
    if (t == Keyword && lexer->lexeme() == "PROJECT") {
        readProject();
        return;
    }
    showError(QLatin1String("ASAP2 parser : wrong ASAP2 file format at line ") + lexer->location()
              + QLatin1String("\nexpected token : Identifier (PROJECT)\nfind token : ")
              + QLatin1String(A2lToken::name(t)) + QLatin1String(" (") + quotedText(lexer->lexeme())
              + QLatin1Char(')'));
}

void A2LFILE::readProject()
{
    // A missing version is only a warning and the project is still read. It also appears when an
    // ASAP2_VERSION line was there but could not be read, since readVersion() then stores nothing.
    if (!versions_.count("ASAP2_VERSION"))
        lexer->warn(QStringLiteral("the file has no ASAP2_VERSION line (a file of ASAP2 before version 1.6): read "
                                   "without a version"));
    project_ = new PROJECT(this, lexer);
    addChildNode(project_);
    // Moves past the project. In a chunked file this takes the CHUNKend that PROJECT put back; the
    // token itself is not examined.
    nextToken();
}

void A2LFILE::readVersion(const char* key)
{
    const bool asap2 = std::string_view(key) == "ASAP2_VERSION";
    // The first version stays. The numbers of the repeated line are left unread: the first of them
    // ends the caller's keyword loop, and the seek for the "/begin" runs over them.
    if (versions_.count(key)) {
        showError(asap2 ? QStringLiteral("ASAP2 parser ASAP2_VERSION already defined")
                        : QStringLiteral("ASAP2 parser : A2ML_VERSION already defined"));
        return;
    }
    if (nextToken() != Integer) {
        showError(asap2 ? QStringLiteral("ASAP2 parser : getAsap2Version() - did not find an Integer where one "
                                         "            should be...")
                        : QStringLiteral("ASAP2 parser : getA2mlVersion() - No Integer found where one should be.."));
        return;
    }
    // Copied into a string because lexeme() gives a view of the current token, and the next
    // nextToken() moves on from it.
    const std::string first(lexer->lexeme());
    if (nextToken() != Integer) {
        showError(asap2 ? QStringLiteral("ASAP2 parser : getAsap2Version - did not find an Integer where one "
                                         "            should be...")
                        : QStringLiteral("ASAP2 parser : getA2mlVersion() - No Integer found where one should be.."));
        return;
    }
    // Stored only once both numbers are read, joined by a blank: "ASAP2_VERSION 1 61" is kept as
    // "1 61". After a failure the key stays absent, so a later line with the same keyword is not
    // taken for a repetition.
    versions_[key] = first + ' ' + std::string(lexer->lexeme());
}

// The unnamed first argument is ignored. The cast selects Node's constructor for a const char*,
// here with a null pointer; no parent, lexer or error list is passed, and nothing is parsed.
DBFILE::DBFILE(void*, const QString& secondText, const QString& filePath)
    : Node(static_cast<const char*>(nullptr)), filePath_(filePath), secondText_(secondText)
{
}
