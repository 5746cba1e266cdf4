/*
 * Reads the interface data of the CCP and XCP protocols into nodes. Most blocks only describe
 * themselves in a BlockClass built by frame and leave the reading to parseBlock, run from their
 * own constructor. DAQ adds a view that pairs the names of its fixed parameters and flags with
 * values by index. XCP_ON_CAN reads two sub-blocks by hand from the same lexer, so each of its
 * readers must leave the lexer where the parse can go on.
 */
#include "a2l_interface_blocks.h"

#include "a2l_lexer.h"
#include "latin1_key.h"

#include <QMessageLogger>

#include <algorithm>

namespace {

using B = A2lBlockEntry;
using Naming = BlockClass::Naming;
using Form = BlockClass::Form;

// Keyword words that the lenient readers keep as values (DAQ and STIM are keywords to the lexer; DAQ_STIM is
// not, and fits an Identifier parameter on its own).
constexpr const char* kDaqWord[] = {"DAQ", nullptr};
constexpr const char* kEventWords[] = {"DAQ", "DAQ_STIM", "STIM", nullptr};

// Identifiers that stand as flags in a DAQ block. The XCP description gives DAQ_ALTERNATING_SUPPORTED the number of
// the event channel that displays it (a uint, left out by older files).
constexpr FlagWord kDaqFlags[] = {{"PRESCALER_SUPPORTED", false},
                                  {"DAQ_ALTERNATING_SUPPORTED", true},
                                  {"STORE_DAQ_SUPPORTED", false},
                                  {"NO_OVERLOAD_INDICATION", false},
                                  {"OVERLOAD_INDICATION_PID", false},
                                  {"OVERLOAD_INDICATION_EVENT", false},
                                  {nullptr, false}};

// The value DAQ answers for a flag, which has no stored text of its own.
constexpr const char* kIsSet = "IS_SET";

// The frame as the transports and the CCP blocks have it: named by the keyword, the factory map asked first, the
// marks of the grammar entry; extensible, as all interface data is.
constexpr BlockClass frame(const char* keyword, A2lBlockEntry entry)
{
    BlockClass c{keyword, keyword, entry, Naming::Literal, keyword};
    c.extensible = true;
    return c;
}

// The Ethernet transports note in the debug output that they begin to read their parameters: category
// "default", no source position.
void announceFixedParameters(const char* keyword)
{
    QMessageLogger(nullptr, 0, nullptr).debug("%s parsefixpar", keyword);
}

} // namespace

// --- PROTOCOL_LAYER -----------------------------------------------------------------------------------------

const BlockClass PROTOCOL_LAYER::info = [] {
    BlockClass c = frame("PROTOCOL_LAYER", B::kPROTOCOL_LAYER);
    c.form = Form::TableFirst;
    c.skipsForeignBlocks = true;
    return c;
}();

PROTOCOL_LAYER::PROTOCOL_LAYER(Node* parent) : Block(parent, info)
{
    parseBlock();
}

// --- DAQ ----------------------------------------------------------------------------------------------------

const BlockClass DAQ::info = [] {
    BlockClass c = frame("DAQ", B::kDAQ);
    c.form = Form::TableFirst;
    c.skipsForeignBlocks = true;
    c.flagWords = kDaqFlags;
    return c;
}();

DAQ::DAQ(Node* parent) : Block(parent, info)
{
    parseBlock();
}

void DAQ::addFlag(const char* flag)
{
    // Order matters, since a flag's place decides which value it is paired with. A repeated flag
    // is added again.
    flags_.push_back(flag);
}

// Names and values pair by place: a refused fixed parameter moves every later value, the flags' too, one name
// back.
int DAQ::pairedCount() const
{
    // With 6 fixed names, 2 flags and 6 stored values there are 8 names and 8 values, so 8 pairs.
    // If one fixed parameter was refused, 5 + 2 gives 7 pairs: the sixth fixed name then answers
    // IS_SET, and the last flag has no value.
    const int names = int(syntax().fixedParameterNames.size() + flags_.size());
    const int values = parameterCount() + int(flags_.size());
    return std::min(names, values);
}

std::string_view DAQ::nameAt(int i) const
{
    // There is no range check: i must be at least 0 and below the number of fixed names plus
    // flags. With 6 fixed names, index 7 is the second flag.
    const int fixed = int(syntax().fixedParameterNames.size());
    return i < fixed ? std::string_view(syntax().fixedParameterNames[size_t(i)]) : flags_[size_t(i - fixed)];
}

const char* DAQ::valueAt(int i) const
{
    // Any index past the stored values answers IS_SET, so callers must first check i against
    // pairedCount.
    return i < parameterCount() ? parameter(i) : kIsSet;
}

const char* DAQ::parameterByName(std::string_view name) const
{
    // Searches from the front over all names, paired or not, and stops at the first match, while
    // parameterValue starts from the last pair. A name left without a value gives null, the same
    // as an unknown name.
    const int names = int(syntax().fixedParameterNames.size() + flags_.size());
    for (int i = 0; i < names; ++i)
        if (nameAt(i) == name)
            return i < pairedCount() ? valueAt(i) : nullptr;
    return nullptr;
}

A2lParameterMap DAQ::parameterMap() const
{
    A2lParameterMap map;
    for (int i = 0, n = pairedCount(); i < n; ++i)
        map.insert(std::string(nameAt(i)), std::string(valueAt(i)));
    return map;
}

const char* DAQ::parameterValue(std::string_view name) const
{
    // As the map answers: a name written twice keeps its later value.
    for (int i = pairedCount() - 1; i >= 0; --i)
        if (nameAt(i) == name)
            return valueAt(i);
    return nullptr;
}

// --- DAQ_LIST, EVENT, TIMESTAMP_SUPPORTED -------------------------------------------------------------------

const BlockClass DAQ_LIST::info = [] {
    BlockClass c = frame("DAQ_LIST", B::kDAQ_LIST);
    c.rule = A2lRule::lenient(kDaqWord);
    return c;
}();

DAQ_LIST::DAQ_LIST(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass EVENT::info = [] {
    BlockClass c = frame("EVENT", B::kEVENT);
    // Unlike the two neighbouring blocks, an event also accepts STIM and DAQ_STIM, not just DAQ.
    c.rule = A2lRule::lenient(kEventWords);
    return c;
}();

EVENT::EVENT(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass TIMESTAMP_SUPPORTED::info = [] {
    BlockClass c = frame("TIMESTAMP_SUPPORTED", B::kTIMESTAMP_SUPPORTED);
    c.rule = A2lRule::lenient(kDaqWord);
    return c;
}();

TIMESTAMP_SUPPORTED::TIMESTAMP_SUPPORTED(Node* parent) : Block(parent, info)
{
    parseBlock();
}

// --- XCP_ON_CAN, XCP_ON_UDP_IP, XCP_ON_TCP_IP ---------------------------------------------------------------

bool XcpTransport::notePassedOver(std::string_view word)
{
    if (word != "PROTOCOL_LAYER" && word != "DAQ")
        return false;
    // The location is the lexer's current one, so this must run before anything after the word is
    // read.
    ownBlocks_.append({quotedText(word), lexer->location()});
    return true;
}

const BlockClass XCP_ON_CAN::info = frame("XCP_ON_CAN", B::kXCP_ON_CAN);

XCP_ON_CAN::XCP_ON_CAN(Node* parent) : XcpTransport(parent, info)
{
    parseBlock();
}

bool XCP_ON_CAN::readOwnBlock(std::string_view word)
{
    // True means the block was dealt with, even if its reader reported an error; false leaves the
    // word to the caller.
    if (word == "DAQ_LIST_CAN_ID")
        readDaqListCanId();
    else if (word == "CAN_FD")
        readCanFd();
    else
        return false;
    return true;
}

void XCP_ON_CAN::refuseInOwnBlock(const char* block, const A2lLexer::Place& begin, const char* expected,
                                  TokenKind found)
{
    // The message is built before skipping, because it quotes the refused token and skipTo moves
    // the lexer on.
    showError(QLatin1String(block) + QLatin1String(": expected ") + QLatin1String(expected)
              + QLatin1String("\nfind token : ") + QLatin1String(A2lToken::name(found)) + QLatin1Char(' ')
              + quotedText(lexer->lexeme()));
    // After BlockEnd the "/end" has already been read, so a skip from here would start behind it.
    // At the end of input there is nothing left to skip.
    if (found == A2lToken::BlockEnd || found == A2lToken::Eof || found == A2lToken::BadInput)
        return;
    const Skip skip = skipTo(block, true);
    // The search ran out of input or met a module block before the end was found. The error then
    // points to where the block began, not to where the search stopped.
    if (skip == Skip::EndOfInput || skip == Skip::ModuleBlock)
        reportUnclosed(block, begin, skip);
}

// /begin DAQ_LIST_CAN_ID <list> (VARIABLE | FIXED <id>) /end DAQ_LIST_CAN_ID
void XCP_ON_CAN::readDaqListCanId()
{
    using namespace A2lToken;
    constexpr const char* kBlock = "DAQ_LIST_CAN_ID";
    const A2lLexer::Place begin = lexer->place();
    // "3 FIXED 512" gives daqList "3" and fixedId "512"; "3 VARIABLE" leaves fixedId null. A
    // number followed directly by "/end" is accepted as well, also with a null fixedId.
    DaqListCanId entry{nullptr, nullptr};
    TokenKind t = nextToken();
    // Token kinds are bits, so one mask tests for several of them.
    if (!(t & (Integer | Hex))) {
        refuseInOwnBlock(kBlock, begin, "the number of a DAQ list", t);
        return;
    }
    // Must come before the next nextToken, which replaces the lexeme.
    entry.daqList = lexer->storeLexeme();
    t = nextToken();
    if ((t == Identifier || t == Keyword) && lexer->lexeme() == "FIXED") {
        t = nextToken();
        if (!(t & (Integer | Hex))) {
            refuseInOwnBlock(kBlock, begin, "a CAN identifier after FIXED", t);
            return;
        }
        entry.fixedId = lexer->storeLexeme();
        t = nextToken();
    } else if ((t == Identifier || t == Keyword) && lexer->lexeme() == "VARIABLE") {
        t = nextToken();
    }
    // Each path above leaves t on the token that should be "/end"; if neither word was there, that
    // is the token right after the list number.
    if (t != BlockEnd) {
        refuseInOwnBlock(kBlock, begin, "VARIABLE, or FIXED and a CAN identifier", t);
        return;
    }
    if (nextToken() == Eof || lexer->lexeme() != kBlock) {
        showError(QLatin1String("expected token : BlockEnd DAQ_LIST_CAN_ID\nfind token : ")
                  + QLatin1String(A2lToken::name(lexer->lastKind())) + QLatin1Char(' ') + quotedText(lexer->lexeme()));
        return;
    }
    // Added only once the end line has matched, so a refused block leaves no partial entry.
    daqListCanIds_.push_back(entry);
}

// /begin CAN_FD, then settings (a word and the numbers or enumeration words after it), /end CAN_FD
void XCP_ON_CAN::readCanFd()
{
    using namespace A2lToken;
    constexpr const char* kBlock = "CAN_FD";
    const A2lLexer::Place begin = lexer->place();
    // Set before reading, so it stays true even if the block turns out malformed.
    hasCanFd_ = true;
    std::string setting;
    // Closes the setting being collected, if there is one. The text goes into the arena because
    // the local string is reused for the next setting.
    auto keep = [&] {
        if (!setting.empty())
            canFdSettings_.push_back(lexer->arena().store(setting));
        setting.clear();
    };
    // The loop needs no condition: end of input matches none of the first branches and returns
    // through the last one.
    for (TokenKind t = nextToken();; t = nextToken()) {
        const std::string_view word = lexer->lexeme();
        const bool enumeration = word == "SINGLE" || word == "DUAL" || word == "ON" || word == "OFF";
        // "A 5 B ON" becomes the two settings "A 5" and "B ON": numbers and the four enumeration
        // words extend the open setting, and any other word starts a new one. An enumeration word
        // with no setting open starts one itself.
        if ((t & (Integer | Hex | Float)) || ((t == Identifier || t == Keyword) && enumeration && !setting.empty())) {
            if (setting.empty()) {
                refuseInOwnBlock(kBlock, begin, "the name of a setting", t);
                return;
            }
            setting += ' ';
            setting += word;
        } else if (t == Identifier || t == Keyword) {
            keep();
            setting = word;
        } else if (t == BlockEnd) {
            keep();
            // A wrong word after "/end" is reported, but the settings already read are kept,
            // unlike the entry of a DAQ_LIST_CAN_ID block.
            if (nextToken() == Eof || lexer->lexeme() != kBlock)
                showError(QLatin1String("expected token : BlockEnd CAN_FD\nfind token : ")
                          + QLatin1String(A2lToken::name(lexer->lastKind())) + QLatin1Char(' ')
                          + quotedText(lexer->lexeme()));
            return;
        } else {
            // The open setting is saved before the refusal, so what was read up to the bad token
            // is not lost.
            keep();
            refuseInOwnBlock(kBlock, begin, "a setting or /end CAN_FD", t);
            return;
        }
    }
}

const BlockClass XCP_ON_UDP_IP::info = frame("XCP_ON_UDP_IP", B::kXCP_ON_UDP_IP);

XCP_ON_UDP_IP::XCP_ON_UDP_IP(Node* parent) : XcpTransport(parent, info)
{
    // Comes before parseBlock so that the note precedes any output of the parse itself.
    announceFixedParameters(info.keyword);
    parseBlock();
}

const BlockClass XCP_ON_TCP_IP::info = frame("XCP_ON_TCP_IP", B::kXCP_ON_TCP_IP);

XCP_ON_TCP_IP::XCP_ON_TCP_IP(Node* parent) : XcpTransport(parent, info)
{
    announceFixedParameters(info.keyword);
    parseBlock();
}

// --- SOURCE, QP_BLOB, RASTER, TP_BLOB -----------------------------------------------------------------------

const BlockClass SOURCE::info = frame("SOURCE", B::kSOURCE);

SOURCE::SOURCE(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass QP_BLOB::info = frame("QP_BLOB", B::kQP_BLOB);

QP_BLOB::QP_BLOB(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass RASTER::info = frame("RASTER", B::kRASTER);

RASTER::RASTER(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass TP_BLOB::info = [] {
    BlockClass c = frame("TP_BLOB", B::kTP_BLOB);
    c.skipsForeignBlocks = true;
    return c;
}();

TP_BLOB::TP_BLOB(Node* parent) : Block(parent, info)
{
    parseBlock();
}
