#include "a2l_interface_blocks.h"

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

// Identifiers that stand as flags in a DAQ block.
constexpr const char* kDaqFlags[] = {"PRESCALER_SUPPORTED",
                                     "DAQ_ALTERNATING_SUPPORTED",
                                     "STORE_DAQ_SUPPORTED",
                                     "NO_OVERLOAD_INDICATION",
                                     "OVERLOAD_INDICATION_PID",
                                     "OVERLOAD_INDICATION_EVENT",
                                     nullptr};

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
    flags_.push_back(flag);
}

// Names and values pair by place: a refused fixed parameter moves every later value, the flags' too, one name
// back.
int DAQ::pairedCount() const
{
    const int names = int(syntax().fixedParameterNames.size() + flags_.size());
    const int values = parameterCount() + int(flags_.size());
    return std::min(names, values);
}

std::string_view DAQ::nameAt(int i) const
{
    const int fixed = int(syntax().fixedParameterNames.size());
    return i < fixed ? std::string_view(syntax().fixedParameterNames[size_t(i)]) : flags_[size_t(i - fixed)];
}

const char* DAQ::valueAt(int i) const
{
    return i < parameterCount() ? parameter(i) : kIsSet;
}

const char* DAQ::parameterByName(std::string_view name) const
{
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

const BlockClass XCP_ON_CAN::info = frame("XCP_ON_CAN", B::kXCP_ON_CAN);

XCP_ON_CAN::XCP_ON_CAN(Node* parent) : Block(parent, info)
{
    parseBlock();
}

const BlockClass XCP_ON_UDP_IP::info = frame("XCP_ON_UDP_IP", B::kXCP_ON_UDP_IP);

XCP_ON_UDP_IP::XCP_ON_UDP_IP(Node* parent) : Block(parent, info)
{
    announceFixedParameters(info.keyword);
    parseBlock();
}

const BlockClass XCP_ON_TCP_IP::info = frame("XCP_ON_TCP_IP", B::kXCP_ON_TCP_IP);

XCP_ON_TCP_IP::XCP_ON_TCP_IP(Node* parent) : Block(parent, info)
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
