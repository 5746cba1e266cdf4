// The block keyword classes of XCP and CCP interface data, each built by its factory on a lexer that stands
// behind "/begin KEYWORD", as the loop of the enclosing block builds it: the whole error lists of malformed
// blocks, then what the finished blocks hold for the import.
#include "a2l_blocks.h"
#include "a2l_interface_blocks.h"
#include "a2l_test_util.h"
#include "test_output.h"
#include "work_project.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace A2lToken;
using a2ltest::childNames;
using a2ltest::itemNames;
using a2ltest::Names;
using a2ltest::Parse;

namespace {

// Gives the factory of block class X as a pointer to the base type, so that factories of different
// classes fit into one table column. The pointer refers to a static object of the factory template
// and therefore stays valid for the whole run; nothing has to free it.
template <class X>
const FactoryPlant<Node>* nodePlant()
{
    return &Factory<Node, X>::instance;
}

// Builds one block as a child of p.root, reading from the current position of the input. No
// separate parse call follows: when this returns, the block has read its text, its errors are in
// p.errors and its values can be asked for. The input position lives in p, so a second call goes
// on right behind the first block; several tests use that to read a row of blocks from one text.
Node* buildByFactory(Parse& p, const FactoryPlant<Node>* factory)
{
    Node* block = factory->createInstance(&p.root);
    // The block is hung under the same root it was created with as its parent. A block with errors
    // is attached just the same.
    p.root.addChildNode(block);
    return block;
}

// Typed form for tests that look at the members of one class. The cast is not checked at run time;
// it holds because X picks the factory as well as the result type, so the two must stay tied
// together.
template <class X>
X* buildByFactory(Parse& p)
{
    return static_cast<X*>(buildByFactory(p, nodePlant<X>()));
}

// The error headers of a block and of a one-line keyword, on line 1.
std::string blockHeader(const char* cls)
{
    return std::string(cls) + " parser detected an error at line 1";
}
std::string itemHeader(const char* cls)
{
    // A one-line keyword reports in another form than a block, with a blank before the colon and a
    // second colon at the end. The lists are compared letter for letter, so the two helpers cannot
    // stand in for each other. MASTER and EXCLUSIVE use this one when a number of theirs is
    // missing.
    return std::string(cls) + " parser : wrong ASAP2 file format at line 1 :";
}

// Copies the messages in their order into standard strings, which the test framework compares with
// the expected lists and prints readably when they differ. No errors give an empty vector, so
// front() on the result needs at least one error.
std::vector<std::string> list(const QStringList& errors)
{
    std::vector<std::string> out;
    for (const QString& e : errors)
        out.push_back(e.toStdString());
    return out;
}

// The token after the block, as "<kind> <lexeme>": where the block left the input to the enclosing one.
std::string nextToken(Parse& p)
{
    // Reading moves the input on, so a second call would give the token after this one. The read
    // is a statement of its own because currentLexeme() belongs to the token read last; inside one
    // expression the order of the two calls would not be fixed.
    const TokenKind t = p.root.nextToken();
    // At the end of the input the lexeme is empty and the result is "Eof " with its blank. The
    // expected strings in the tables need that blank too.
    return A2lLexer::kindName(t) + ' ' + p.lexer.currentLexeme();
}

// One row of the error tables: a text, the class that reads it and the exact outcome. The errors
// form a flat list of pairs, so two messages of one block make four strings. An empty list states
// that the block reports nothing, not that the row leaves the errors unchecked.
struct ErrorCase {
    const char* name;
    // Has to fit the text and the headers of the same row; nothing ties them together at compile
    // time.
    const FactoryPlant<Node>* factory;
    std::string text;                // behind "/begin KEYWORD"
    std::vector<std::string> errors; // the whole list: header, message, header, message ...
    std::string next;                // the token after the block
};

// Google Test finds this overload by the type of its argument and prints the row's name when it
// describes a test. Without it the row would be shown as raw bytes, and a failing one would be
// hard to find, since the tests are numbered and not named. It has to stay in the namespace of
// ErrorCase to be found.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state. The test body makes a fresh Parse for a row, so no input and no error carries
// over from one row to the next.
class ErrorLists : public ::testing::TestWithParam<ErrorCase> {};

// Builds the block of one row and compares the whole error list, then the token that follows. The
// token shows where the block gave up: in event_one_value_too_many the 9 has been read and
// refused, and "BlockEnd /end" is left for the enclosing block, while in event_daq the block
// closes itself and "Eof " follows.
TEST_P(ErrorLists, Match)
{
    const ErrorCase& c = GetParam();
    Parse p(QByteArray::fromStdString(c.text));
    buildByFactory(p, c.factory);
    EXPECT_EQ(list(p.errors), c.errors);
    EXPECT_EQ(nextToken(p), c.next);
}

// The fixed parameters of a protocol layer, a DAQ and a transport blob.
const std::string kLayer = "0x0100 0x07D0 0x07D0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE ";
// Nine values in the order of the fixed parameters: the first is DaqMode, the second MaxDaq (3),
// the last MaxOdtEntrySize (8). The blank at the end lets a case append its optional part
// directly; without it the 8 and the next word would run together.
const std::string kDaq = "STATIC 3 4 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
                         "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8 ";
// Six values: two versions, the sending and the receiving CAN id, the station address and the byte
// order. It ends in a blank for the same reason as the texts above.
const std::string kTp = "0x0201 0x0100 0x7E0 0x7E1 0x0000 0 ";

// Shorthands for the headers in the lists below. A block writes its header again for a second
// message instead of putting both under one, so the same constant often stands twice in a row. A
// changed wording of the header has to be changed in blockHeader alone.
const std::string PL = blockHeader("PROTOCOL_LAYER");
const std::string DQ = blockHeader("DAQ");
const std::string DL = blockHeader("DAQ_LIST");
const std::string EV = blockHeader("EVENT");
const std::string TS = blockHeader("TIMESTAMP_SUPPORTED");
const std::string CAN = blockHeader("XCP_ON_CAN");
const std::string UDP = blockHeader("XCP_ON_UDP_IP");
const std::string TCP = blockHeader("XCP_ON_TCP_IP");
const std::string QP = blockHeader("QP_BLOB");
const std::string SRC = blockHeader("SOURCE");
const std::string RA = blockHeader("RASTER");
const std::string TP = blockHeader("TP_BLOB");

// In master_8_before_its_end MASTER wants two numbers and gets 8; for the second it takes /end and
// refuses it under its own header. The /end is used up by then, so the layer meets PROTOCOL_LAYER
// as an unknown keyword and stops: three messages, six strings, and "Identifier next" follows. A
// keyword allowed once stops the block when it comes again, before its value is read:
// a_second_master leaves "Integer 4". Tests are numbered by position, so a row put in the middle
// moves the numbers of the later ones.
INSTANTIATE_TEST_SUITE_P(
    Xcp, ErrorLists,
    ::testing::Values(
        ErrorCase{"protocol_layer_full",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer
                      + "OPTIONAL_CMD GET_COMM_MODE_INFO OPTIONAL_CMD SET_MTA COMMUNICATION_MODE_SUPPORTED BLOCK "
                        "SLAVE MASTER 2 0 /end PROTOCOL_LAYER",
                  {},
                  "Eof "},
        ErrorCase{"master_8_before_its_end",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "MASTER 8 /end PROTOCOL_LAYER next",
                  {itemHeader("MASTER"),
                   "expected token : Integer or Hex\nfind token : BlockEnd\nthe parameter min_st is missing where /end "
                   "stands",
                   PL, "unknown Keyword : PROTOCOL_LAYER", PL,
                   "expected end PROTOCOL_LAYER\nfind : Keyword PROTOCOL_LAYER"},
                  "Identifier next"},
        ErrorCase{"a_second_master",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "MASTER 2 0 MASTER 4 0 /end PROTOCOL_LAYER",
                  {PL, " Keyword : MASTER can only be once declared", PL,
                   "expected end PROTOCOL_LAYER\nfind : Keyword MASTER"},
                  "Integer 4"},
        // The skip ends at the first "/end FOO"; the second "/end" ends the loop, and FOO is no PROTOCOL_LAYER.
        // A passed-over block may hold one of its own name: each "/end FOO" closes its own.
        ErrorCase{"begin_foo_nested_twice",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "/begin FOO /begin FOO /end FOO /end FOO /end PROTOCOL_LAYER",
                  {},
                  "Eof "},
        ErrorCase{"vendor_block_passed_over",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer
                      + "/begin ECU_STATES /* s */ 1 \"x\" DAQ /end STATES /begin X /end ECU_STATES "
                        "OPTIONAL_CMD GET_STATUS /end PROTOCOL_LAYER",
                  {},
                  "Eof "},
        // Interface data may be extended: a keyword the block does not list is passed over with its values.
        ErrorCase{"keyword_the_layer_does_not_list",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "MAX_DLC_REQUIRED 8 /end PROTOCOL_LAYER",
                  {},
                  "Eof "},
        ErrorCase{"word_outside_the_keyword_table",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "INTERLEAVED 16 \"x\"\nOPTIONAL_CMD GET_ID /end PROTOCOL_LAYER",
                  {},
                  "Eof "},
        ErrorCase{"block_passed_over_ends_with_the_input",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "/begin DAQ 1",
                  {PL,
                   "the block DAQ that begins at line 1 is not closed: /end DAQ is missing before the end of the file",
                   PL, "expected end PROTOCOL_LAYER\nfind : Eof "},
                  "Eof "},
        ErrorCase{
            "one_line_keyword_after_begin",
            nodePlant<PROTOCOL_LAYER>(),
            kLayer + "/begin OPTIONAL_CMD GET_STATUS",
            {PL, "unknown Keyword : OPTIONAL_CMD", PL, "expected end PROTOCOL_LAYER\nfind : Keyword OPTIONAL_CMD"},
            "Identifier GET_STATUS"},
        ErrorCase{"keyword_block_is_passed_over",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "/begin DAQ 1 /end DAQ /end PROTOCOL_LAYER",
                  {},
                  "Eof "},
        // The table decides first: a keyword used up is refused as such even after "/begin" ...
        ErrorCase{"used_keyword_after_begin_table_first",
                  nodePlant<PROTOCOL_LAYER>(),
                  kLayer + "MASTER 2 0 /begin MASTER",
                  {PL, " Keyword : MASTER can only be once declared", PL,
                   "expected end PROTOCOL_LAYER\nfind : Keyword MASTER"},
                  "Eof "},
        // ... where the frame asks its factory map first.
        ErrorCase{
            "used_keyword_after_begin_factory_first",
            nodePlant<XCP_ON_CAN>(),
            "0x0100 CAN_ID_MASTER 0x7E0 /begin CAN_ID_MASTER",
            {CAN, "unknown Keyword : CAN_ID_MASTER", CAN, "expected end XCP_ON_CAN\nfind : Keyword CAN_ID_MASTER"},
            "Eof "},
        ErrorCase{"layer_timeout_as_string",
                  nodePlant<PROTOCOL_LAYER>(),
                  "0x0100 \"x\" 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER",
                  {PL, "expected token : Integer or Hex\nfind token : String"},
                  "Eof "},
        ErrorCase{"daq_full",
                  nodePlant<DAQ>(),
                  kDaq
                      + "NO_OVERLOAD_INDICATION /begin TIMESTAMP_SUPPORTED 0x01 SIZE_WORD UNIT_1MS "
                        "/end TIMESTAMP_SUPPORTED "
                        "/begin EVENT \"10ms\" \"e1\" 0x01 DAQ 1 10 6 0 /end EVENT "
                        "/begin EVENT \"100ms\" \"e2\" 0x02 DAQ_STIM 1 100 6 0 /end EVENT "
                        "/begin EVENT \"sync\" \"e3\" 0x03 STIM 1 0 0 0 /end EVENT "
                        "/begin DAQ_LIST 0 DAQ_LIST_TYPE DAQ MAX_ODT 5 /end DAQ_LIST "
                        "/begin DAQ_LIST 1 /end DAQ_LIST /end DAQ",
                  {},
                  "Eof "},
        // A word that is no flag is passed over like any unknown keyword.
        ErrorCase{"flag_in_lower_case", nodePlant<DAQ>(), kDaq + "no_overload_indication /end DAQ", {}, "Eof "},
        ErrorCase{"a_second_timestamp",
                  nodePlant<DAQ>(),
                  kDaq
                      + "/begin TIMESTAMP_SUPPORTED 0x01 SIZE_WORD UNIT_1MS /end TIMESTAMP_SUPPORTED "
                        "/begin TIMESTAMP_SUPPORTED",
                  {DQ, " Keyword : TIMESTAMP_SUPPORTED can only be once declared", DQ,
                   "expected end DAQ\nfind : Keyword TIMESTAMP_SUPPORTED"},
                  "Eof "},
        ErrorCase{"a_second_resume",
                  nodePlant<DAQ>(),
                  kDaq + "RESUME_SUPPORTED RESUME_SUPPORTED",
                  {DQ, " Keyword : RESUME_SUPPORTED can only be once declared", DQ,
                   "expected end DAQ\nfind : Keyword RESUME_SUPPORTED"},
                  "Eof "},
        ErrorCase{"flag_keyword_after_begin",
                  nodePlant<DAQ>(),
                  kDaq + "/begin RESUME_SUPPORTED",
                  {DQ, "unknown Keyword : RESUME_SUPPORTED", DQ, "expected end DAQ\nfind : Keyword RESUME_SUPPORTED"},
                  "Eof "},
        ErrorCase{"block_keyword_without_begin",
                  nodePlant<DAQ>(),
                  kDaq + "EVENT \"a\"",
                  {DQ, "unknown Keyword : EVENT", DQ, "expected end DAQ\nfind : Keyword EVENT"},
                  "String \"a\""},
        ErrorCase{"stim_block",
                  nodePlant<DAQ>(),
                  kDaq + "/begin STIM GRANULARITY_ODT_ENTRY_SIZE_STIM_BYTE 0 /end STIM RESUME_SUPPORTED /end DAQ",
                  {},
                  "Eof "},
        ErrorCase{
            "stim_block_never_closed",
            nodePlant<DAQ>(),
            kDaq + "/begin STIM",
            {DQ, "the block STIM that begins at line 1 is not closed: /end STIM is missing before the end of the file",
             DQ, "expected end DAQ\nfind : Eof "},
            "Eof "},
        ErrorCase{"daq_passes_vendor_blocks_over",
                  nodePlant<DAQ>(),
                  kDaq + "/begin DAQ_MEMORY 1 2 /end DAQ_MEMORY PRESCALER_SUPPORTED RESUME_SUPPORTED /end DAQ",
                  {},
                  "Eof "},
        ErrorCase{
            "daq_vendor_block_never_closed",
            nodePlant<DAQ>(),
            kDaq + "/begin VENDOR 1 /end OTHER 2",
            {DQ,
             "the block VENDOR that begins at line 1 is not closed: /end VENDOR is missing before the end of the file",
             DQ, "expected end DAQ\nfind : Eof "},
            "Eof "},
        ErrorCase{"daq_closed_by_event",
                  nodePlant<DAQ>(),
                  kDaq + "/end EVENT",
                  {DQ, "expected token : BlockEnd DAQ\nfind token : Keyword EVENT"},
                  "Eof "},
        // An error of a child goes under the child's header; the DAQ reads on behind the child.
        ErrorCase{
            "event_error_inside_daq",
            nodePlant<DAQ>(),
            kDaq + "/begin EVENT \"a\" \"b\" 1 DAQ 1 10 6 0 /end DAQ",
            {EV, "expected token : BlockEnd EVENT\nfind token : Keyword DAQ", DQ, "expected end DAQ\nfind : Eof "},
            "Eof "},
        ErrorCase{"daq_list_full",
                  nodePlant<DAQ_LIST>(),
                  "0x0003 DAQ_LIST_TYPE DAQ MAX_ODT 5 MAX_ODT_ENTRIES 7 FIRST_PID 0 EVENT_FIXED 1 /end DAQ_LIST",
                  {},
                  "Eof "},
        ErrorCase{"daq_list_other_keyword_for_the_number",
                  nodePlant<DAQ_LIST>(),
                  "MAX_ODT 5 /end DAQ_LIST",
                  {DL,
                   "expected token : Integer or Hex\nfind token : Keyword\nthe parameter DaqNumber is missing where "
                   "MAX_ODT stands",
                   DL, "expected end DAQ_LIST\nfind : Integer 5"},
                  "BlockEnd /end"},
        ErrorCase{"daq_list_string_for_the_number", nodePlant<DAQ_LIST>(), "\"x\" /end DAQ_LIST", {}, "Eof "},
        ErrorCase{"daq_list_without_anything",
                  nodePlant<DAQ_LIST>(),
                  "/end DAQ_LIST next",
                  {DL, "unknown Keyword : DAQ_LIST", DL, "expected end DAQ_LIST\nfind : Keyword DAQ_LIST"},
                  "Identifier next"},
        ErrorCase{
            "daq_list_second_max_odt",
            nodePlant<DAQ_LIST>(),
            "1 MAX_ODT 5 MAX_ODT 6 /end DAQ_LIST",
            {DL, " Keyword : MAX_ODT can only be once declared", DL, "expected end DAQ_LIST\nfind : Keyword MAX_ODT"},
            "Integer 6"},
        ErrorCase{"daq_list_passes_blocks_over",
                  nodePlant<DAQ_LIST>(),
                  "1 /begin PREDEFINED /begin ODT 0 ODT_ENTRY 0 0x1234 0 4 1 /end ODT /end PREDEFINED "
                  "MAX_ODT 2 /end DAQ_LIST",
                  {},
                  "Eof "},
        ErrorCase{"daq_list_closed_by_daq",
                  nodePlant<DAQ_LIST>(),
                  "1 /end DAQ",
                  {DL, "expected token : BlockEnd DAQ_LIST\nfind token : Keyword DAQ"},
                  "Eof "},
        ErrorCase{"daq_list_at_the_end_of_input",
                  nodePlant<DAQ_LIST>(),
                  "",
                  {DL, "expected end DAQ_LIST\nfind : Eof "},
                  "Eof "},
        ErrorCase{"event_daq", nodePlant<EVENT>(), "\"10ms\" \"e\" 0x01 DAQ 1 10 6 0 /end EVENT", {}, "Eof "},
        ErrorCase{"event_daq_stim", nodePlant<EVENT>(), "\"10ms\" \"e\" 0x01 DAQ_STIM 1 10 6 0 /end EVENT", {}, "Eof "},
        ErrorCase{"event_stim", nodePlant<EVENT>(), "\"10ms\" \"e\" 0x01 STIM 1 10 6 0 /end EVENT", {}, "Eof "},
        ErrorCase{
            "event_keyword_for_the_id",
            nodePlant<EVENT>(),
            "\"l\" \"s\" EVENT DAQ 1 10 6 0 /end EVENT",
            {EV,
             "expected token : Integer or Hex\nfind token : Keyword\nthe parameter Id is missing where EVENT stands"},
            "Eof "},
        ErrorCase{
            "event_number_for_the_long_name", nodePlant<EVENT>(), "7 \"s\" 1 DAQ 1 10 6 0 /end EVENT", {}, "Eof "},
        ErrorCase{"event_one_value_short",
                  nodePlant<EVENT>(),
                  "\"l\" \"s\" 1 DAQ 1 10 6 /end EVENT next",
                  {EV, "expected end EVENT\nfind : Keyword EVENT"},
                  "Identifier next"},
        ErrorCase{"event_one_value_too_many",
                  nodePlant<EVENT>(),
                  "\"l\" \"s\" 1 DAQ 1 10 6 0 9 /end EVENT",
                  {EV, "expected end EVENT\nfind : Integer 9"},
                  "BlockEnd /end"},
        ErrorCase{"event_passes_the_standard_ones_over",
                  nodePlant<EVENT>(),
                  "\"l\" \"s\" 1 DAQ 1 10 6 0 CONSISTENCY DAQ /begin MIN_CYCLE_TIME 1 6 /end MIN_CYCLE_TIME "
                  "/end EVENT",
                  {},
                  "Eof "},
        ErrorCase{"event_at_the_end_of_input",
                  nodePlant<EVENT>(),
                  "\"l\" \"s\"",
                  {EV, "expected end EVENT\nfind : Eof "},
                  "Eof "},
        ErrorCase{"timestamp_decimal_ticks",
                  nodePlant<TIMESTAMP_SUPPORTED>(),
                  "1 SIZE_WORD UNIT_1MS /end TIMESTAMP_SUPPORTED",
                  {},
                  "Eof "},
        ErrorCase{"timestamp_daq_words",
                  nodePlant<TIMESTAMP_SUPPORTED>(),
                  "DAQ DAQ DAQ /end TIMESTAMP_SUPPORTED",
                  {},
                  "Eof "},
        ErrorCase{"timestamp_keyword_for_the_ticks",
                  nodePlant<TIMESTAMP_SUPPORTED>(),
                  "EVENT SIZE_WORD UNIT_1MS /end TIMESTAMP_SUPPORTED",
                  {TS, "expected token : Hex\nfind token : Keyword\nthe parameter Ticks is missing where EVENT stands"},
                  "Eof "},
        ErrorCase{"timestamp_ticks_only_inside_daq",
                  nodePlant<TIMESTAMP_SUPPORTED>(),
                  "0x01 /end TIMESTAMP_SUPPORTED /end DAQ",
                  // A keyword where a name is expected is read as the name.
                  {TS, "expected token : BlockEnd TIMESTAMP_SUPPORTED\nfind token : Keyword DAQ"},
                  "Eof "},
        ErrorCase{"timestamp_fixed",
                  nodePlant<TIMESTAMP_SUPPORTED>(),
                  "0x01 SIZE_WORD UNIT_1MS TIMESTAMP_FIXED /end TIMESTAMP_SUPPORTED",
                  {},
                  "Eof "},
        ErrorCase{"optional_cmd_in_xcp_on_can",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 CAN_ID_MASTER 0x7E0 OPTIONAL_CMD GET_STATUS CAN_ID_BROADCAST 0x100 /end XCP_ON_CAN",
                  {},
                  "Eof "},
        ErrorCase{"a_second_can_id_master",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_MASTER 0x7E1",
                  {CAN, " Keyword : CAN_ID_MASTER can only be once declared", CAN,
                   "expected end XCP_ON_CAN\nfind : Keyword CAN_ID_MASTER"},
                  "Hex 0x7E1"},
        ErrorCase{
            "xcp_on_can_without_version",
            nodePlant<XCP_ON_CAN>(),
            "CAN_ID_MASTER 0x7E0 /end XCP_ON_CAN",
            {CAN,
             "expected token : Hex\nfind token : Keyword\nthe parameter Version is missing where CAN_ID_MASTER stands",
             CAN, "expected end XCP_ON_CAN\nfind : Hex 0x7E0"},
            "BlockEnd /end"},
        ErrorCase{"begin_end_inside_the_frame",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 /begin /end XCP_ON_CAN",
                  {CAN, "expected token : BlockBegin or Keyword\nfind token : BlockEnd"},
                  "Eof "},
        // The blocks XCP_ON_CAN reads itself: a DAQ list's fixed CAN id and the CAN FD settings.
        ErrorCase{"daq_list_can_id_without_number",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 /begin DAQ_LIST_CAN_ID FIXED 0x310 /end DAQ_LIST_CAN_ID /end XCP_ON_CAN",
                  {CAN, "DAQ_LIST_CAN_ID: expected the number of a DAQ list\nfind token : Identifier FIXED"},
                  "Eof "},
        ErrorCase{"daq_list_can_id_fixed_without_id",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 /begin DAQ_LIST_CAN_ID 0 FIXED /end DAQ_LIST_CAN_ID /end XCP_ON_CAN",
                  {CAN, "DAQ_LIST_CAN_ID: expected a CAN identifier after FIXED\nfind token : BlockEnd /end"},
                  "Eof "},
        ErrorCase{"daq_list_can_id_never_closed",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 /begin DAQ_LIST_CAN_ID 0 FIXED 0x310 OTHER\n\n",
                  {CAN,
                   "DAQ_LIST_CAN_ID: expected VARIABLE, or FIXED and a CAN identifier\nfind token : Identifier OTHER",
                   CAN,
                   "the block DAQ_LIST_CAN_ID that begins at line 1 is not closed: /end DAQ_LIST_CAN_ID is missing "
                   "before the end of the file",
                   "XCP_ON_CAN parser detected an error at line 3", "expected end XCP_ON_CAN\nfind : Eof "},
                  "Eof "},
        ErrorCase{"can_fd_value_first",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 /begin CAN_FD 64 MAX_DLC /end CAN_FD /end XCP_ON_CAN",
                  {CAN, "CAN_FD: expected the name of a setting\nfind token : Integer 64"},
                  "Eof "},
        ErrorCase{"xcp_on_can_closed_by_a_number",
                  nodePlant<XCP_ON_CAN>(),
                  "0x0100 /end 1",
                  {CAN, "expected token : BlockEnd XCP_ON_CAN\nfind token : Integer 1"},
                  "Eof "},
        ErrorCase{"string_tcp_version",
                  nodePlant<XCP_ON_TCP_IP>(),
                  "\"1.0\" 5555 ADDRESS \"10.0.0.2\" /end XCP_ON_TCP_IP",
                  {TCP, "expected token : Hex\nfind token : String"},
                  "Eof "},
        ErrorCase{"udp_port_fraction",
                  nodePlant<XCP_ON_UDP_IP>(),
                  "0x0100 55.5 /end XCP_ON_UDP_IP",
                  {UDP, "expected token : Integer or Hex\nfind token : Float"},
                  "Eof "},
        ErrorCase{"a_second_address",
                  nodePlant<XCP_ON_UDP_IP>(),
                  "0x0100 5555 ADDRESS \"a\" ADDRESS \"b\"",
                  {UDP, " Keyword : ADDRESS can only be once declared", UDP,
                   "expected end XCP_ON_UDP_IP\nfind : Keyword ADDRESS"},
                  "String \"b\""},
        ErrorCase{"udp_closed_as_tcp",
                  nodePlant<XCP_ON_UDP_IP>(),
                  "0x0100 5555 /end XCP_ON_TCP_IP",
                  {UDP, "expected token : BlockEnd XCP_ON_UDP_IP\nfind token : Keyword XCP_ON_TCP_IP"},
                  "Eof "},
        ErrorCase{"tcp_block_never_closed",
                  nodePlant<XCP_ON_TCP_IP>(),
                  "0x0100 5555 /begin PROTOCOL_LAYER",
                  {TCP,
                   "the block PROTOCOL_LAYER that begins at line 1 is not closed: /end PROTOCOL_LAYER is missing "
                   "before the end of the file",
                   TCP, "expected end XCP_ON_TCP_IP\nfind : Eof "},
                  "Eof "},
        ErrorCase{
            "tcp_at_the_end_of_input",
            nodePlant<XCP_ON_TCP_IP>(),
            "",
            {TCP, "expected token : Hex\nfind token : Eof\nthe parameter Version is missing at the end of the file",
             TCP,
             "expected token : Integer or Hex\nfind token : Eof\nthe parameter Port is missing at the end of the file",
             TCP, "expected end XCP_ON_TCP_IP\nfind : Eof "},
            "Eof "}));

// In empty_qp_blob the /end is taken for daq_number and refused, QP_BLOB is then an unknown
// keyword, and the block stops without its end: three messages, with "Identifier next" left over.
// A wrong closing name costs less: in qp_blob_closed_by_source both /end and SOURCE are used up,
// one message is given, and the input is at its end. A single value of the wrong kind also costs
// one message, and the block still closes: raster_name_without_quotes reports the identifier and
// reads on to its /end RASTER.
INSTANTIATE_TEST_SUITE_P(
    Ccp, ErrorLists,
    ::testing::Values(
        ErrorCase{"qp_blob_all_items",
                  nodePlant<QP_BLOB>(),
                  "1 RASTER 2 FIRST_PID 0x3C LENGTH 8 CAN_ID_FIXED 0x100 CAN_ID_VARIABLE EXCLUSIVE 1 REDUCTION_ALLOWED "
                  "/end QP_BLOB",
                  {},
                  "Eof "},
        ErrorCase{"empty_qp_blob",
                  nodePlant<QP_BLOB>(),
                  "/end QP_BLOB next",
                  {QP,
                   "expected token : Integer or Hex\nfind token : BlockEnd\nthe parameter daq_number is missing where "
                   "/end stands",
                   QP, "unknown Keyword : QP_BLOB", QP, "expected end QP_BLOB\nfind : Keyword QP_BLOB"},
                  "Identifier next"},
        ErrorCase{
            "qp_blob_length_twice",
            nodePlant<QP_BLOB>(),
            "0 LENGTH 8 LENGTH 9 /end QP_BLOB",
            {QP, " Keyword : LENGTH can only be once declared", QP, "expected end QP_BLOB\nfind : Keyword LENGTH"},
            "Integer 9"},
        // The numbers of the CCP description are written in decimal or hexadecimal alike.
        ErrorCase{"qp_blob_hex_number", nodePlant<QP_BLOB>(), "0x1 /end QP_BLOB", {}, "Eof "},
        ErrorCase{"qp_blob_begin_and_a_name",
                  nodePlant<QP_BLOB>(),
                  "0 /begin X",
                  {QP, "the block X that begins at line 1 is not closed: /end X is missing before the end of the file",
                   QP, "expected end QP_BLOB\nfind : Eof "},
                  "Eof "},
        ErrorCase{"qp_blob_begin_end",
                  nodePlant<QP_BLOB>(),
                  "0 /begin /end QP_BLOB",
                  {QP, "expected token : BlockBegin or Keyword\nfind token : BlockEnd"},
                  "Eof "},
        ErrorCase{"qp_blob_holds_no_block",
                  nodePlant<QP_BLOB>(),
                  "0 /begin LENGTH 8",
                  {QP, "unknown Keyword : LENGTH", QP, "expected end QP_BLOB\nfind : Keyword LENGTH"},
                  "Integer 8"},
        // RASTER inside QP_BLOB is the one-line keyword: its header names its class.
        ErrorCase{"raster_item_in_hex", nodePlant<QP_BLOB>(), "0 RASTER 0x1 /end QP_BLOB", {}, "Eof "},
        ErrorCase{
            "qp_blob_keyword_of_the_source", nodePlant<QP_BLOB>(), "0 DISPLAY_IDENTIFIER x /end QP_BLOB", {}, "Eof "},
        ErrorCase{"qp_blob_stray_number",
                  nodePlant<QP_BLOB>(),
                  "0 LENGTH 8 9 /end QP_BLOB",
                  {QP, "expected end QP_BLOB\nfind : Integer 9"},
                  "BlockEnd /end"},
        ErrorCase{"qp_blob_closed_by_source",
                  nodePlant<QP_BLOB>(),
                  "0 /end SOURCE",
                  {QP, "expected token : BlockEnd QP_BLOB\nfind token : Keyword SOURCE"},
                  "Eof "},
        ErrorCase{"source_full",
                  nodePlant<SOURCE>(),
                  "\"10ms\" 1 10 DISPLAY_IDENTIFIER src_10ms /begin QP_BLOB 0 LENGTH 8 /end QP_BLOB /end SOURCE",
                  {},
                  "Eof "},
        ErrorCase{
            "source_second_qp_blob",
            nodePlant<SOURCE>(),
            "\"s\" 1 2 /begin QP_BLOB 0 /end QP_BLOB /begin QP_BLOB 1 /end QP_BLOB",
            {SRC, " Keyword : QP_BLOB can only be once declared", SRC, "expected end SOURCE\nfind : Keyword QP_BLOB"},
            "Integer 1"},
        ErrorCase{"source_second_display_identifier",
                  nodePlant<SOURCE>(),
                  "\"s\" 1 2 DISPLAY_IDENTIFIER a DISPLAY_IDENTIFIER b",
                  {SRC, " Keyword : DISPLAY_IDENTIFIER can only be once declared", SRC,
                   "expected end SOURCE\nfind : Keyword DISPLAY_IDENTIFIER"},
                  "Identifier b"},
        ErrorCase{"source_name_without_quotes",
                  nodePlant<SOURCE>(),
                  "s 1 2 /end SOURCE",
                  {SRC, "expected token : String\nfind token : Identifier"},
                  "Eof "},
        ErrorCase{"source_period_in_hex", nodePlant<SOURCE>(), "\"s\" 0x1 2 /end SOURCE", {}, "Eof "},
        ErrorCase{"source_bare_qp_blob",
                  nodePlant<SOURCE>(),
                  "\"s\" 1 2 QP_BLOB",
                  {SRC, "unknown Keyword : QP_BLOB", SRC, "expected end SOURCE\nfind : Keyword QP_BLOB"},
                  "Eof "},
        ErrorCase{"source_display_identifier_after_begin",
                  nodePlant<SOURCE>(),
                  "\"s\" 1 2 /begin DISPLAY_IDENTIFIER",
                  {SRC, "unknown Keyword : DISPLAY_IDENTIFIER", SRC,
                   "expected end SOURCE\nfind : Keyword DISPLAY_IDENTIFIER"},
                  "Eof "},
        // The blob takes the source's end as its own, and the source reads on behind it.
        ErrorCase{"source_blob_without_its_end",
                  nodePlant<SOURCE>(),
                  "\"s\" 1 2 /begin QP_BLOB 0 /end SOURCE",
                  {QP, "expected token : BlockEnd QP_BLOB\nfind token : Keyword SOURCE", SRC,
                   "expected end SOURCE\nfind : Eof "},
                  "Eof "},
        ErrorCase{
            "raster_with_exclusive", nodePlant<RASTER>(), "\"10ms\" \"r1\" 1 10 1 EXCLUSIVE 2 /end RASTER", {}, "Eof "},
        // Only %digits.digits is a format: "%x" is a name.
        ErrorCase{"raster_percent_name", nodePlant<RASTER>(), "\"%x\" \"r\" 1 2 3 /end RASTER", {}, "Eof "},
        ErrorCase{"raster_format_name",
                  nodePlant<RASTER>(),
                  "\"%8.3\" \"r\" 1 2 3 /end RASTER",
                  {RA, "expected token : String\nfind token : StringFormat"},
                  "Eof "},
        ErrorCase{"raster_name_without_quotes",
                  nodePlant<RASTER>(),
                  "r \"r\" 1 2 3 /end RASTER",
                  {RA, "expected token : String\nfind token : Identifier"},
                  "Eof "},
        ErrorCase{
            "raster_exclusive_twice",
            nodePlant<RASTER>(),
            "\"a\" \"b\" 1 2 3 EXCLUSIVE 1 EXCLUSIVE 2 /end RASTER",
            {RA, " Keyword : EXCLUSIVE can only be once declared", RA, "expected end RASTER\nfind : Keyword EXCLUSIVE"},
            "Integer 2"},
        ErrorCase{"raster_channel_in_hex", nodePlant<RASTER>(), "\"a\" \"b\" 0x1 2 3 /end RASTER", {}, "Eof "},
        ErrorCase{"raster_without_its_last_number",
                  nodePlant<RASTER>(),
                  "\"a\" \"b\" 1 2 /end RASTER next",
                  {RA,
                   "expected token : Integer or Hex\nfind token : BlockEnd\nthe parameter PeriodRate is missing where "
                   "/end stands",
                   RA, "unknown Keyword : RASTER", RA, "expected end RASTER\nfind : Keyword RASTER"},
                  "Identifier next"},
        ErrorCase{"raster_exclusive_without_number",
                  nodePlant<RASTER>(),
                  "\"a\" \"b\" 1 2 3 EXCLUSIVE /end RASTER",
                  {itemHeader("EXCLUSIVE"),
                   "expected token : Integer or Hex\nfind token : BlockEnd\nthe parameter exclusive is missing where "
                   "/end stands",
                   RA, "unknown Keyword : RASTER", RA, "expected end RASTER\nfind : Keyword RASTER"},
                  "Eof "},
        ErrorCase{"raster_keyword_of_another_block",
                  nodePlant<RASTER>(),
                  "\"a\" \"b\" 1 2 3 LENGTH 8 /end RASTER",
                  {},
                  "Eof "},
        ErrorCase{"raster_closed_by_source",
                  nodePlant<RASTER>(),
                  "\"a\" \"b\" 1 2 3 /end SOURCE",
                  {RA, "expected token : BlockEnd RASTER\nfind token : Keyword SOURCE"},
                  "Eof "},
        ErrorCase{"tp_blob_full",
                  nodePlant<TP_BLOB>(),
                  kTp
                      + "BAUDRATE 500000 SAMPLE_POINT 75 SAMPLE_RATE SINGLE BTL_CYCLES 8 SJW 2 SYNC_EDGE SINGLE "
                        "DAQ_MODE ALTERNATING BYTES_ONLY RESUME_SUPPORTED STORE_SUPPORTED CONSISTENCY DAQ "
                        "ADDRESS_EXTENSION DAQ OPTIONAL_CMD 0x11 OPTIONAL_CMD 0x12 OPTIONAL_CMD 0x13 /end TP_BLOB",
                  {},
                  "Eof "},
        ErrorCase{
            "tp_blob_baudrate_twice",
            nodePlant<TP_BLOB>(),
            kTp + "BAUDRATE 1 BAUDRATE 2 /end TP_BLOB",
            {TP, " Keyword : BAUDRATE can only be once declared", TP, "expected end TP_BLOB\nfind : Keyword BAUDRATE"},
            "Integer 2"},
        // A vendor block: "/end" and another word does not close it, inner blocks are plain tokens.
        ErrorCase{"tp_blob_passes_a_vendor_block_over",
                  nodePlant<TP_BLOB>(),
                  kTp
                      + "/begin CHECKSUM 1 /end OTHER /* c */ /begin X BAUDRATE /end X /end CHECKSUM BAUDRATE 5 "
                        "/end TP_BLOB",
                  {},
                  "Eof "},
        ErrorCase{"tp_blob_inner_block_of_the_same_name",
                  nodePlant<TP_BLOB>(),
                  kTp + "/begin V /begin V /end V /end V",
                  {TP, "expected end TP_BLOB\nfind : Eof "},
                  "Eof "},
        ErrorCase{"tp_blob_holds_no_block",
                  nodePlant<TP_BLOB>(),
                  kTp + "/begin BAUDRATE 1",
                  {TP, "unknown Keyword : BAUDRATE", TP, "expected end TP_BLOB\nfind : Keyword BAUDRATE"},
                  "Integer 1"},
        ErrorCase{"tp_blob_closed_as_qp_blob",
                  nodePlant<TP_BLOB>(),
                  kTp + "/end QP_BLOB",
                  {TP, "expected token : BlockEnd TP_BLOB\nfind token : Keyword QP_BLOB"},
                  "Eof "},
        ErrorCase{"tp_blob_float_version",
                  nodePlant<TP_BLOB>(),
                  "2.1 0x0100 0x7E0 0x7E1 0x0000 0 /end TP_BLOB",
                  {TP, "expected token : Hex\nfind token : Float"},
                  "Eof "},
        ErrorCase{"tp_blob_identifier_as_a_can_id",
                  nodePlant<TP_BLOB>(),
                  "0x0201 0x0100 send 0x7E1 0x0000 0 /end TP_BLOB",
                  {TP, "expected token : Integer or Hex\nfind token : Identifier"},
                  "Eof "},
        ErrorCase{"tp_blob_without_byte_order",
                  nodePlant<TP_BLOB>(),
                  "0x0201 0x0100 0x7E0 0x7E1 0x0000 /end TP_BLOB next",
                  {TP,
                   "expected token : Integer or Hex\nfind token : BlockEnd\nthe parameter byte_order is missing where "
                   "/end stands",
                   TP, "unknown Keyword : TP_BLOB", TP, "expected end TP_BLOB\nfind : Keyword TP_BLOB"},
                  "Identifier next"}));

// "/begin" right before "/end": the skipped block's word is "/end", so the skip runs on to the end of the input.
TEST(InterfaceBlocks, BeginEndRunsToTheEndOfInput)
{
    // XCP_ON_CAN and QP_BLOB are not in this list because they refuse an /end behind /begin at
    // once, as the rows begin_end_inside_the_frame and qp_blob_begin_end show. The three classes
    // here give the same two messages as each other, so one expected list with the header and the
    // keyword filled in serves them.
    struct Case {
        const FactoryPlant<Node>* factory;
        std::string text;
        std::string header;
        std::string keyword;
    };
    for (const Case& c : {Case{nodePlant<PROTOCOL_LAYER>(), kLayer, PL, "PROTOCOL_LAYER"},
                          Case{nodePlant<DAQ>(), kDaq, DQ, "DAQ"}, Case{nodePlant<TP_BLOB>(), kTp, TP, "TP_BLOB"}}) {
        // The last "/end" of the text is followed by the keyword of the class and not by a second
        // "/end", so it does not close the skipped block. For DAQ the tail is "/begin /end
        // OPTIONAL_CMD X /end DAQ": the item and the DAQ's own end are swallowed with the rest.
        Parse p(QByteArray::fromStdString(c.text + "/begin /end OPTIONAL_CMD X /end " + c.keyword));
        buildByFactory(p, c.factory);
        // Both messages come from the end of the input: first the skip that found no end, then the
        // class itself, whose own end is gone.
        EXPECT_EQ(list(p.errors),
                  (std::vector<std::string>{c.header, "expected token : BlockBegin or Keyword\nfind token : Eof",
                                            c.header, "expected end " + c.keyword + "\nfind : Eof "}))
            << c.keyword;
    }
    // Two "/end" in a row close it.
    Parse p(QByteArray::fromStdString(kLayer + "/begin /end x /end /end OPTIONAL_CMD X /end PROTOCOL_LAYER"));
    // Here the skipped block named "/end" is closed. "/end x" does not match that name, "/end
    // /end" does, and reading goes on at OPTIONAL_CMD X, which becomes the one item checked below.
    auto* layer = buildByFactory<PROTOCOL_LAYER>(p);
    // What is streamed behind an assertion is evaluated only when the assertion fails. That is why
    // front() may stand here: it runs when there is at least one error. Moved out into a variable
    // before the check, it would read from an empty vector in the good case.
    EXPECT_TRUE(p.errors.isEmpty()) << list(p.errors).front();
    EXPECT_EQ(itemNames(layer), Names{"optional_cmd"});
}

// Follows a well-formed layer into its stored form, then one with a refused value. Fixed
// parameters are matched by position: the accepted values stand in a row, and a name gets the
// value at its own index. A caller that asks by name therefore gets whatever value ended up there,
// which the second half shows.
TEST(InterfaceBlocks, ProtocolLayerValuesAndItems)
{
    Parse p(QByteArray::fromStdString(kLayer
                                      + "OPTIONAL_CMD GET_COMM_MODE_INFO OPTIONAL_CMD SET_MTA "
                                        "COMMUNICATION_MODE_SUPPORTED BLOCK SLAVE MASTER 2 0 "
                                        "/end PROTOCOL_LAYER"));
    auto* layer = buildByFactory<PROTOCOL_LAYER>(p);
    ASSERT_TRUE(p.errors.isEmpty());
    EXPECT_STREQ(layer->name, "PROTOCOL_LAYER");
    // Twelve values for twelve names, kept as the text of the file. 0x07D0 is not turned into
    // 2000, so a reader of the map has to convert and must accept decimal and hexadecimal writing.
    EXPECT_EQ(layer->parameterMap(), (A2lParameterMap{{"Version", "0x0100"},
                                                      {"ARR0", "0x07D0"},
                                                      {"ARR1", "0x07D0"},
                                                      {"ARR2", "0"},
                                                      {"ARR3", "0"},
                                                      {"ARR4", "0"},
                                                      {"ARR5", "0"},
                                                      {"ARR6", "0"},
                                                      {"MaxCTO", "8"},
                                                      {"MaxDTO", "8"},
                                                      {"ByteOrder", "BYTE_ORDER_MSB_LAST"},
                                                      {"AddressGranByte", "ADDRESS_GRANULARITY_BYTE"}}));
    // Items keep the order of the text, and a keyword that may be repeated makes one item per use,
    // so optional_cmd stands here twice. The names are those the item classes carry, some in lower
    // and some in upper case.
    EXPECT_EQ(itemNames(layer),
              (Names{"optional_cmd", "optional_cmd", "COMMUNICATION_MODE_SUPPORTED", "BLOCK", "SLAVE", "MASTER"}));
    // The two OPTIONAL_CMD items share their name, so the second is reached by its index. A lookup
    // by name returns a single item and could not tell them apart.
    EXPECT_STREQ(layer->optionalItems()[1]->parameterByName("optional_cmd"), "SET_MTA");
    // MASTER carries two numbers, 2 and 0; min_st is the second of them.
    EXPECT_STREQ(layer->getItem(QStringLiteral("MASTER"))->parameterByName("min_st"), "0");
    // None of the keywords in this text opens a block, so they are found among the items and the
    // list of children stays empty.
    EXPECT_TRUE(layer->children().isEmpty());
    EXPECT_EQ(layer->getParameter(QStringLiteral("MaxDTO")), "8");

    // A refused time-out moves the later values one name back.
    Parse q("0x0100 \"x\" 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER");
    // The string is refused in the place of ARR0 and eleven values are left for twelve names. The
    // six zeros go to ARR0 up to ARR5, the first 8 to ARR6 and the second 8 to MaxCTO, so the byte
    // order lands in MaxDTO. AddressGranByte, the last name, gets nothing.
    auto* shifted = buildByFactory<PROTOCOL_LAYER>(q);
    EXPECT_EQ(shifted->getParameter(QStringLiteral("MaxDTO")), "BYTE_ORDER_MSB_LAST");
    EXPECT_EQ(shifted->getParameter(QStringLiteral("ByteOrder")), "ADDRESS_GRANULARITY_BYTE");
    // A name without a value gives a null pointer here, not an empty string. The two mean
    // different things: an empty string marks a token that was passed over and kept its place.
    // Code that uses the pointer has to check it first.
    EXPECT_EQ(shifted->parameterByName("AddressGranByte"), nullptr);
    EXPECT_EQ(shifted->parameterMap().size(), 11);
}

// A DAQ keeps what it reads in three forms. A flag word such as NO_OVERLOAD_INDICATION becomes a
// further parameter with the value IS_SET behind the fixed ones, RESUME_SUPPORTED becomes an item,
// and the inner blocks become children. The text has all three, so a word that changes its form
// shows up in one of the counts.
TEST(InterfaceBlocks, DaqKeepsItsFlagsAsParameters)
{
    Parse p(QByteArray::fromStdString(
        kDaq
        + "NO_OVERLOAD_INDICATION /begin TIMESTAMP_SUPPORTED 0x01 SIZE_WORD UNIT_1MS /end TIMESTAMP_SUPPORTED "
          "/begin EVENT \"10ms\" \"e1\" 0x01 DAQ 1 10 6 0 /end EVENT "
          "/begin EVENT \"100ms\" \"e2\" 0x02 DAQ_STIM 1 100 6 0 /end EVENT "
          "/begin EVENT \"sync\" \"e3\" 0x03 STIM 1 0 0 0 /end EVENT "
          "/begin DAQ_LIST 0 DAQ_LIST_TYPE DAQ MAX_ODT 5 /end DAQ_LIST /begin DAQ_LIST 1 /end DAQ_LIST "
          "RESUME_SUPPORTED /end DAQ"));
    auto* daq = buildByFactory<DAQ>(p);
    ASSERT_TRUE(p.errors.isEmpty()) << list(p.errors).front();
    // Blocks of the same name stay separate children in the order read: three events, then two DAQ
    // lists. RESUME_SUPPORTED stands behind them in the text but is found among the items.
    EXPECT_EQ(childNames(daq), (Names{"TIMESTAMP_SUPPORTED", "EVENT", "EVENT", "EVENT", "DAQ_LIST", "DAQ_LIST"}));
    EXPECT_EQ(itemNames(daq), Names{"resume_supported"});
    const A2lParameterMap map = daq->parameterMap();
    // Nine fixed parameters and one flag make 10. RESUME_SUPPORTED, being an item, adds no entry;
    // as a flag it would make 11.
    EXPECT_EQ(map.size(), 10);
    EXPECT_EQ(map.value("NO_OVERLOAD_INDICATION"), "IS_SET");
    EXPECT_EQ(map.value("MaxOdtEntrySize"), "8");
    EXPECT_TRUE(daq->isSet(QStringLiteral("NO_OVERLOAD_INDICATION")));
    // A flag the text does not contain answers false, so a caller may ask for it without looking
    // first whether it is there.
    for (const char* other : {"PRESCALER_SUPPORTED", "DAQ_ALTERNATING_SUPPORTED", "STORE_DAQ_SUPPORTED",
                              "OVERLOAD_INDICATION_PID", "OVERLOAD_INDICATION_EVENT"})
        EXPECT_FALSE(daq->isSet(QLatin1String(other))) << other;
    EXPECT_STREQ(daq->parameterByName("NO_OVERLOAD_INDICATION"), "IS_SET");
    EXPECT_EQ(daq->getParameter(QStringLiteral("MaxDaq")), "3");
    EXPECT_EQ(daq->getParameter(QStringLiteral("DaqMode")), "STATIC");
    // DaqMode has a value, STATIC, and still does not count as set. Having a value is not enough
    // for isSet; ordinary parameters have to be read with getParameter.
    EXPECT_FALSE(daq->isSet(QStringLiteral("DaqMode")));
}

// Reads two DAQ blocks with different flags from one text. The names of the flags have to be kept
// per block: in a list that the blocks share, the second would also carry OVERLOAD_INDICATION_PID
// from the first, and the values behind the fixed ones would stand under the wrong names.
TEST(InterfaceBlocks, EachDaqHasItsOwnFlags)
{
    Parse p(QByteArray::fromStdString(kDaq + "OVERLOAD_INDICATION_PID /end DAQ " + kDaq
                                      + "OVERLOAD_INDICATION_EVENT OVERLOAD_INDICATION_EVENT /end DAQ"));
    auto* first = buildByFactory<DAQ>(p);
    auto* second = buildByFactory<DAQ>(p);
    ASSERT_TRUE(p.errors.isEmpty());
    EXPECT_TRUE(first->isSet(QStringLiteral("OVERLOAD_INDICATION_PID")));
    EXPECT_FALSE(first->isSet(QStringLiteral("OVERLOAD_INDICATION_EVENT")));
    EXPECT_FALSE(second->isSet(QStringLiteral("OVERLOAD_INDICATION_PID")));
    // The same flag twice: one entry.
    EXPECT_EQ(second->parameterMap().size(), 10);
    EXPECT_TRUE(second->isSet(QStringLiteral("OVERLOAD_INDICATION_EVENT")));
    // Still nine after a flag was read: the flag's name is not added to the fixed names of the
    // syntax. Were it added there, the count would be 10.
    EXPECT_EQ(first->syntax().fixedParameterNames.size(), 9u);
}

// A refused fixed parameter moves every later value one name back, the flags' too: the last flag has no value.
TEST(InterfaceBlocks, DaqFlagsMoveWithARefusedValue)
{
    // The x is refused as MaxDaq, and eight of the nine fixed values remain: STATIC, 4, 0, OPT,
    // ADDR, IDF, ODT and 8. The 8 therefore stands one place before MaxOdtEntrySize. The two flags
    // then add two names and two values IS_SET. The first value fills MaxOdtEntrySize, the second
    // goes to PRESCALER_SUPPORTED, and NO_OVERLOAD_INDICATION is left as a name without a value.
    Parse p("STATIC x 4 0 OPT ADDR IDF ODT 8 PRESCALER_SUPPORTED NO_OVERLOAD_INDICATION /end DAQ");
    auto* daq = buildByFactory<DAQ>(p);
    // One message for the x and no more: OPT, ADDR, IDF and ODT are accepted, so these places take
    // a word without comparing it with the names usual there.
    EXPECT_EQ(list(p.errors),
              (std::vector<std::string>{DQ, "expected token : Integer or Hex\nfind token : Identifier"}));
    EXPECT_EQ(daq->getParameter(QStringLiteral("MaxDaq")), "4");
    EXPECT_EQ(daq->getParameter(QStringLiteral("MaxOdtEntrySize")), "IS_SET");
    EXPECT_TRUE(daq->isSet(QStringLiteral("PRESCALER_SUPPORTED")));
    // The flag does stand in the text, but the answer comes from the stored values and none is
    // left for this name. By isSet alone a caller cannot tell this from a flag that was not
    // written; the error list shows the difference.
    EXPECT_FALSE(daq->isSet(QStringLiteral("NO_OVERLOAD_INDICATION")));
    EXPECT_EQ(daq->parameterByName("NO_OVERLOAD_INDICATION"), nullptr);
    // Eight fixed values and two flag values. Eleven names are known to the block, and the one
    // without a value has no entry in the map.
    EXPECT_EQ(daq->parameterMap().size(), 10);
}

// The lenient readers: the words they accept are values, and a token they pass over without a message keeps its
// place empty, so the later values stay under their own names.
TEST(InterfaceBlocks, LenientReadersKeepTheirPlaces)
{
    // Four EVENT bodies in one text. The first three differ in the word for the direction, and the
    // fourth gives the number 7 where a quoted long name belongs.
    Parse p("\"10ms\" \"e\" 0x01 DAQ 1 10 6 0 /end EVENT \"l\" \"s\" 2 DAQ_STIM 1 10 6 0 /end EVENT "
            "\"l\" \"s\" 3 STIM 1 10 6 0 /end EVENT 7 \"s\" 4 DAQ 1 20 6 0 /end EVENT");
    std::vector<EVENT*> events;
    // A round starts where the one before stopped, behind its /end EVENT, so the index in events
    // is the position of the body in the text.
    for (int i = 0; i < 4; ++i)
        events.push_back(buildByFactory<EVENT>(p));
    ASSERT_TRUE(p.errors.isEmpty()) << list(p.errors).front();
    EXPECT_EQ(events[0]->getParameter(QStringLiteral("DaqListType")), "DAQ");
    EXPECT_EQ(events[0]->getParameter(QStringLiteral("Id")), "0x01");
    // A string value keeps its quotation marks, as it stands in the file. A reader that wants the
    // bare name has to take them off.
    EXPECT_EQ(events[0]->getParameter(QStringLiteral("NameLong")), "\"10ms\"");
    EXPECT_EQ(events[1]->getParameter(QStringLiteral("DaqListType")), "DAQ_STIM");
    EXPECT_EQ(events[2]->getParameter(QStringLiteral("DaqListType")), "STIM");
    EXPECT_STREQ(events[0]->name, "EVENT");
    EXPECT_TRUE(events[0]->children().isEmpty());
    // A number for the long name.
    const EVENT* numbered = events[3];
    // The 7 is passed over and an empty text holds its place, so NameShort is still "s", Id 4 and
    // TimeCycle 20. Had the place been dropped, the short name would stand under NameLong, the 4
    // under NameShort and the word DAQ under Id.
    EXPECT_STREQ(numbered->parameterByName("NameLong"), "");
    EXPECT_EQ(numbered->getParameter(QStringLiteral("NameShort")), "\"s\"");
    EXPECT_EQ(numbered->getParameter(QStringLiteral("Id")), "4");
    EXPECT_EQ(numbered->getParameter(QStringLiteral("TimeCycle")), "20");
    EXPECT_EQ(numbered->getParameter(QStringLiteral("Priority")), "0");

    // Decimal ticks are read as a number is everywhere; a string is passed over in its place.
    Parse t("1 SIZE_WORD UNIT_1MS /end TIMESTAMP_SUPPORTED DAQ DAQ DAQ /end TIMESTAMP_SUPPORTED "
            "\"t\" SIZE_WORD UNIT_1MS /end TIMESTAMP_SUPPORTED");
    // The three builds have to stay in this order because they share one input: decimal ticks
    // first, then three times the word DAQ, then a string for the ticks.
    auto* ticks = buildByFactory<TIMESTAMP_SUPPORTED>(t);
    auto* words = buildByFactory<TIMESTAMP_SUPPORTED>(t);
    auto* passed = buildByFactory<TIMESTAMP_SUPPORTED>(t);
    ASSERT_TRUE(t.errors.isEmpty());
    EXPECT_EQ(ticks->parameterMap(),
              (A2lParameterMap{{"Ticks", "1"}, {"Size", "SIZE_WORD"}, {"Resolution", "UNIT_1MS"}}));
    // The string in the place of Ticks leaves no message but an entry with an empty value, and the
    // map still has three. A refusal would have moved SIZE_WORD to Ticks, UNIT_1MS to Size and
    // left Resolution without a value.
    EXPECT_EQ(passed->parameterMap(),
              (A2lParameterMap{{"Ticks", ""}, {"Size", "SIZE_WORD"}, {"Resolution", "UNIT_1MS"}}));
    // The word DAQ is accepted even in the place of the number. Code that converts Ticks cannot
    // count on digits just because the error list is empty.
    EXPECT_EQ(words->parameterMap(), (A2lParameterMap{{"Ticks", "DAQ"}, {"Size", "DAQ"}, {"Resolution", "DAQ"}}));

    // A refused keyword moves the later values back, as a refusal does everywhere.
    Parse r("\"l\" \"s\" EVENT DAQ 1 10 6 0 /end EVENT");
    // EVENT is refused for Id with a message and keeps no place. Of eight values seven remain: Id
    // gets DAQ, the name behind it gets 1, and so on, until Priority as the eighth name has none.
    // This is the opposite of the number for NameLong above, which gave no message and moved
    // nothing.
    auto* refused = buildByFactory<EVENT>(r);
    EXPECT_EQ(refused->getParameter(QStringLiteral("Id")), "DAQ");
    EXPECT_EQ(refused->parameterByName("Priority"), nullptr);

    // The number of a DAQ list: the word DAQ, or empty for a string.
    Parse d("DAQ /end DAQ_LIST \"x\" MAX_ODT 5 /end DAQ_LIST");
    // The word is stored as it stands, without a message. A caller that turns DaqNumber into a
    // number has to reckon with it, and with the empty text of the next block.
    EXPECT_EQ(buildByFactory<DAQ_LIST>(d)->getParameter(QStringLiteral("DaqNumber")), "DAQ");
    auto* listWithString = buildByFactory<DAQ_LIST>(d);
    EXPECT_STREQ(listWithString->parameterByName("DaqNumber"), "");
    // The string in the place of the number does not disturb what follows: MAX_ODT is read behind
    // it and keeps its 5.
    EXPECT_STREQ(listWithString->getItem(QStringLiteral("MAX_ODT"))->parameterByName("MaxOdt"), "5");
    EXPECT_TRUE(d.errors.isEmpty());
}

TEST(InterfaceBlocks, DaqListItemsInTheOrderRead)
{
    // The keywords come in the reverse order of the row daq_list_full, and both texts are
    // accepted. The list of items follows the text, so the index of an item says nothing about its
    // kind; it has to be looked up by name.
    Parse p("0x0003 EVENT_FIXED 1 FIRST_PID 0 MAX_ODT_ENTRIES 7 MAX_ODT 5 DAQ_LIST_TYPE DAQ /end DAQ_LIST");
    auto* daqList = buildByFactory<DAQ_LIST>(p);
    ASSERT_TRUE(p.errors.isEmpty());
    EXPECT_EQ(itemNames(daqList), (Names{"EVENT_FIXED", "FIRST_PID", "MAX_ODT_ENTRIES", "MAX_ODT", "DAQ_LIST_TYPE"}));
    EXPECT_EQ(daqList->getParameter(QStringLiteral("DaqNumber")), "0x0003");
    // Asked for in lower case, while the item calls itself FIRST_PID in the list above: getItem
    // ignores case. The item and the parameter inside it have names of their own; MAX_ODT, for
    // example, holds MaxOdt.
    EXPECT_STREQ(daqList->getItem(QStringLiteral("first_pid"))->parameterByName("first_pid"), "0");
    EXPECT_STREQ(daqList->getItem(QStringLiteral("DAQ_LIST_TYPE"))->parameterByName("DaqListType"), "DAQ");
}

TEST(InterfaceBlocks, XcpOnCanHoldsItsItemsInAnyOrder)
{
    // Two blocks in one text: one with its items in a free order and MAX_DLC_REQUIRED at both
    // ends, and one with nothing but the version. MAX_DLC_REQUIRED may come twice, whereas a
    // second CAN_ID_MASTER is refused in the row a_second_can_id_master.
    Parse p("0x0100 MAX_DLC_REQUIRED SJW 0x2 CAN_ID_SLAVE 0x7E8 CAN_ID_MASTER 0x7E0 BAUDRATE 500000 "
            "SAMPLE_POINT 0x4B SAMPLE_RATE SINGLE BTL_CYCLES 8 SYNC_EDGE SINGLE DAQ_MODE ALTERNATING BYTES_ONLY "
            "RESUME_SUPPORTED STORE_SUPPORTED CONSISTENCY DAQ ADDRESS_EXTENSION DAQ MAX_DLC_REQUIRED /end XCP_ON_CAN "
            "0x0101 /end XCP_ON_CAN");
    auto* can = buildByFactory<XCP_ON_CAN>(p);
    auto* bare = buildByFactory<XCP_ON_CAN>(p);
    ASSERT_TRUE(p.errors.isEmpty()) << list(p.errors).front();
    // Fifteen different keywords, one of them twice, make 16 items. The word DAQ behind
    // CONSISTENCY and behind ADDRESS_EXTENSION is the value of the keyword before it and not an
    // item of its own.
    EXPECT_EQ(can->optionalItems().size(), 16);
    // The name is a plain character pointer. Making a std::string of one side compares the text;
    // with two pointers the addresses would be compared.
    EXPECT_EQ(can->optionalItems().first()->name, std::string("max_dlc_required"));
    EXPECT_EQ(can->optionalItems().last()->name, std::string("max_dlc_required"));
    EXPECT_EQ(can->getParameter(QStringLiteral("Version")), "0x0100");
    EXPECT_STREQ(can->getItem(QStringLiteral("CAN_ID_SLAVE"))->parameterByName("can_id_slave"), "0x7E8");
    // 0x4B is 75, the same sample point that the TP_BLOB text further down writes in decimal. Both
    // stay as written, so two such values can be compared only after conversion.
    EXPECT_STREQ(can->getItem(QStringLiteral("sample_point"))->parameterByName("sample_point"), "0x4B");
    EXPECT_STREQ(can->getItem(QStringLiteral("sjw"))->parameterByName("sjw"), "0x2");
    EXPECT_TRUE(bare->optionalItems().isEmpty());
    // The second block has its own version and took over no item from the first, although both
    // were built by the same factory from the same input.
    EXPECT_EQ(bare->parameterMap(), (A2lParameterMap{{"Version", "0x0101"}}));
    // An item that was not written gives a null pointer, so the result has to be checked before a
    // parameter is read through it.
    EXPECT_EQ(bare->getItem(QStringLiteral("CAN_ID_MASTER")), nullptr);
}

// The Ethernet transports write one debug line as they begin, whatever follows.
struct DebugLines {
    // Replaces the message handler of the whole process while this object lives. Qt returns the
    // former handler when a new one is installed; it is kept here and put back by the destructor.
    // A test that is left early by a failed ASSERT restores it as well, because leaving the
    // function destroys the object.
    DebugLines() { previous = qInstallMessageHandler(&DebugLines::handle); }
    ~DebugLines() { qInstallMessageHandler(previous); }
    // Static because Qt takes a plain function pointer and passes no object along. Messages are
    // collected and not handed on to the former handler, so they do not appear in the test output.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // One string per message: the type as a number, the category and the text, with blanks
        // between them. A null category is replaced by an empty text, since appending a null
        // pointer to a string is undefined.
        lines().push_back(std::to_string(int(type)) + ' ' + (context.category ? context.category : "") + ' '
                          + message.toStdString());
    }
    // One list for the objects of this type together, because the static handler has no object to
    // write to. Neither the constructor nor the destructor empties it, so lines of an earlier test
    // are still there, and a test that compares the list has to clear it first.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> all;
        return all;
    }
    QtMessageHandler previous;
};

TEST(InterfaceBlocks, TransportsOnEthernet)
{
    // Has to exist before the blocks are built, because the lines are written during the build.
    // The list is cleared next, before the first block is read, so that it holds the lines of this
    // test alone.
    DebugLines debug;
    DebugLines::lines().clear();
    Parse p("0x0100 0x15B3 ADDRESS \"192.168.1.2\" /end XCP_ON_UDP_IP 256 5555 /end XCP_ON_TCP_IP");
    auto* udp = buildByFactory<XCP_ON_UDP_IP>(p);
    auto* tcp = buildByFactory<XCP_ON_TCP_IP>(p);
    // The type goes in as a number, just as handle() writes it. "default" is the category Qt gives
    // to a debug message that names none of its own.
    const std::string debugLine = std::to_string(int(QtDebugMsg)) + " default ";
    // Exactly one line per block, in the order of the builds. The whole list is compared, so a
    // further message from elsewhere during the build would fail here too.
    EXPECT_EQ(DebugLines::lines(), (std::vector<std::string>{debugLine + "XCP_ON_UDP_IP parsefixpar",
                                                             debugLine + "XCP_ON_TCP_IP parsefixpar"}));
    EXPECT_TRUE(p.errors.isEmpty());
    // The port is kept as written. 0x15B3 is 5555, the same number that the TCP block below holds
    // in decimal, yet the two stored texts differ.
    EXPECT_EQ(udp->parameterMap(), (A2lParameterMap{{"Version", "0x0100"}, {"Port", "0x15B3"}}));
    // The address belongs to an item and not to the fixed parameters, which is why the map above
    // has two entries. Its value keeps the quotation marks, and its parameter is called IP_ADDRESS
    // although the keyword is ADDRESS.
    EXPECT_STREQ(udp->getItem(QStringLiteral("address"))->parameterByName("IP_ADDRESS"), "\"192.168.1.2\"");
    // A decimal version is read as written.
    EXPECT_EQ(tcp->parameterMap(), (A2lParameterMap{{"Version", "256"}, {"Port", "5555"}}));
    EXPECT_EQ(tcp->getItem(QStringLiteral("ADDRESS")), nullptr);

    DebugLines::lines().clear();
    Parse q("/end XCP_ON_TCP_IP");
    buildByFactory<XCP_ON_TCP_IP>(q);
    // The block has neither a version nor a port, and the line is still written once: it does not
    // depend on the values being good. The list was cleared before, otherwise the two lines from
    // above would count as well.
    EXPECT_EQ(DebugLines::lines().size(), 1u);
}

TEST(InterfaceBlocks, CcpBlocksAsTheImportReadsThem)
{
    // The first source has its QP_BLOB before DISPLAY_IDENTIFIER, the second one behind it. Both
    // have to end in the same shape, because the two kinds are stored in separate lists.
    Parse p("\"10ms\" 1 10 /begin QP_BLOB 0 LENGTH 8 CAN_ID_FIXED 0x101 RASTER 2 FIRST_PID 0x3C /end QP_BLOB "
            "DISPLAY_IDENTIFIER src /end SOURCE "
            "\"100ms\" 1 100 DISPLAY_IDENTIFIER src2 /begin QP_BLOB 1 /end QP_BLOB /end SOURCE");
    auto* first = buildByFactory<SOURCE>(p);
    auto* second = buildByFactory<SOURCE>(p);
    ASSERT_TRUE(p.errors.isEmpty()) << list(p.errors).front();
    // The source's own three values and nothing from its QP_BLOB: the values of an inner block
    // stay in that block and have to be read through getNode.
    EXPECT_EQ(first->parameterMap(),
              (A2lParameterMap{{"daq_name", "\"10ms\""}, {"PeriodCSE", "1"}, {"PeriodRate", "10"}}));
    // The one item is DISPLAY_IDENTIFIER. QP_BLOB is a child and does not count as an item,
    // whichever of the two came first. The ASSERT also guards the reads through the blob pointers
    // that follow.
    for (const SOURCE* source : {first, second}) {
        ASSERT_NE(source->getNode(QStringLiteral("QP_BLOB")), nullptr);
        EXPECT_EQ(source->optionalItems().size(), 1);
    }
    const Node* blob = first->getNode(QStringLiteral("QP_BLOB"));
    // LENGTH, RASTER and the others are items with values of their own, so the map of the blob
    // holds just its number.
    EXPECT_EQ(blob->parameterMap(), (A2lParameterMap{{"daq_number", "0"}}));
    EXPECT_STREQ(blob->getItem(QStringLiteral("length"))->parameterByName("Length"), "8");
    // Inside QP_BLOB, RASTER is a one-line item with a single number. The RASTER built further
    // down is a block class with five fixed values, although the keyword is the same, so the two
    // are read in different ways.
    EXPECT_STREQ(blob->getItem(QStringLiteral("raster"))->parameterByName("raster_channel_no"), "2");
    EXPECT_STREQ(blob->getItem(QStringLiteral("first_pid"))->parameterByName("first_pid"), "0x3C");
    EXPECT_STREQ(blob->getItem(QStringLiteral("can_id_fixed"))->parameterByName("can_id_fixed"), "0x101");
    EXPECT_EQ(second->getNode(QStringLiteral("QP_BLOB"))->getParameter(QStringLiteral("daq_number")), "1");

    Parse r("\"%x\" \"r\" 1 10 5 /end RASTER");
    auto* raster = buildByFactory<RASTER>(r);
    ASSERT_TRUE(r.errors.isEmpty());
    // Five values for five names. The three numbers 1, 10 and 5 differ from each other, so two
    // names that changed places would show.
    EXPECT_EQ(
        raster->parameterMap(),
        (A2lParameterMap{
            {"Name", "\"%x\""}, {"ShortName", "\"r\""}, {"ChanelNo", "1"}, {"PeriodCSE", "10"}, {"PeriodRate", "5"}}));
    // The hexadecimal channel number is accepted and keeps its place, which the 3 under PeriodRate
    // proves: had 0x1 been refused, the 3 would stand under PeriodCSE and PeriodRate would be
    // without a value.
    Parse h("\"a\" \"b\" 0x1 2 3 /end RASTER");
    auto* hex = buildByFactory<RASTER>(h);
    EXPECT_EQ(hex->getParameter(QStringLiteral("ChanelNo")), "0x1");
    EXPECT_EQ(hex->getParameter(QStringLiteral("PeriodRate")), "3");

    Parse t(QByteArray::fromStdString(
        kTp
        + "BAUDRATE 500000 SAMPLE_POINT 75 SAMPLE_RATE SINGLE BTL_CYCLES 8 SJW 2 SYNC_EDGE SINGLE DAQ_MODE "
          "ALTERNATING BYTES_ONLY RESUME_SUPPORTED STORE_SUPPORTED CONSISTENCY DAQ ADDRESS_EXTENSION DAQ "
          "OPTIONAL_CMD 0x11 OPTIONAL_CMD 0x12 OPTIONAL_CMD 0x13 /end TP_BLOB"));
    auto* tp = buildByFactory<TP_BLOB>(t);
    ASSERT_TRUE(t.errors.isEmpty());
    // The values of kTp under their names. The sending and the receiving id differ, so a swap of
    // the two would show; 0x7E0 is the one the text gives first.
    EXPECT_EQ(tp->parameterMap(), (A2lParameterMap{{"ccp_version", "0x0201"},
                                                   {"blob_version", "0x0100"},
                                                   {"can_id_send", "0x7E0"},
                                                   {"can_id_recv", "0x7E1"},
                                                   {"station_address", "0x0000"},
                                                   {"byte_order", "0"}}));
    // Fifteen items: twelve keywords once and OPTIONAL_CMD three times. BYTES_ONLY,
    // RESUME_SUPPORTED and STORE_SUPPORTED stand without a value in the text and are items all the
    // same; their presence is what they tell.
    EXPECT_EQ(itemNames(tp), (Names{"baudrate", "sample_point", "sample_rate", "btl_cycles", "sjw", "sync_edge",
                                    "daq_mode", "bytes_only", "resume_supported", "store_supported", "consistency",
                                    "address_extension", "optional_cmd", "optional_cmd", "optional_cmd"}));
    // A later OPTIONAL_CMD does not replace an earlier one: the last item holds 0x13 while the
    // other two are still in the list above.
    EXPECT_STREQ(tp->optionalItems().last()->parameterByName("optional_cmd"), "0x13");
}

// A file with module-level interface data of both kinds parses into the shape the import walks: the module's
// grouping node "IF_DATA", the interface blocks by name, their sub-blocks named by keyword.
TEST(InterfaceBlocks, TheInterfacesFixtureLeavesTheTreeTheImportReads)
{
    // Collects the debug lines that the Ethernet blocks of the file write, which keeps them out of
    // the output. It has to be created before parse() and stays in place until the test ends; the
    // lines themselves are not looked at.
    DebugLines quiet;
    WorkProject project(vkdtest::fixturePath(QStringLiteral("a2l/interfaces.a2l")), QString());
    project.parse();
    // Ends the test on a failed parse and prints the project's own messages. The checks below
    // follow pointers into the tree that an incomplete parse need not have filled.
    ASSERT_TRUE(project.isOk()) << project.outputText().join('\n').toStdString();
    // root() gives a base pointer, and getProject() belongs to A2LFILE. The cast is not checked at
    // run time, so it stands behind the check of the parse.
    auto* root = static_cast<A2LFILE*>(project.root());
    // Must hold before the first module is taken by index in the next line.
    ASSERT_EQ(root->getProject()->getModules().size(), 1);
    const Node* module = root->getProject()->getModules()[0];
    const Node* interfaces = module->getNode(QStringLiteral("IF_DATA"));
    ASSERT_NE(interfaces, nullptr);
    EXPECT_EQ(childNames(interfaces), (Names{"ASAP1B_CCP", "XCP"}));

    // A path goes down one level per part: IF_DATA under the module, then XCP under IF_DATA. It
    // saves fetching the node between, and the result is checked before its children are read.
    const Node* xcp = module->getNode(QStringLiteral("IF_DATA/XCP"));
    ASSERT_NE(xcp, nullptr);
    // Fixes the order as well as the names. The three transports stand side by side under XCP, so
    // a file may describe more than one of them, and a reader has to choose.
    EXPECT_EQ(childNames(xcp), (Names{"PROTOCOL_LAYER", "DAQ", "XCP_ON_CAN", "XCP_ON_UDP_IP", "XCP_ON_TCP_IP"}));
    const Node* layer = xcp->getNode(QStringLiteral("PROTOCOL_LAYER"));
    EXPECT_EQ(layer->getParameter(QStringLiteral("ByteOrder")), "BYTE_ORDER_MSB_LAST");
    EXPECT_EQ(layer->getParameter(QStringLiteral("MaxDTO")), "8");
    const Node* daq = xcp->getNode(QStringLiteral("DAQ"));
    EXPECT_EQ(daq->getParameter(QStringLiteral("MaxDaq")), "2");
    EXPECT_EQ(daq->getParameter(QStringLiteral("IdfType")), "IDENTIFICATION_FIELD_TYPE_ABSOLUTE");
    EXPECT_TRUE(daq->isSet(QStringLiteral("NO_OVERLOAD_INDICATION")));
    EXPECT_EQ(childNames(daq), (Names{"TIMESTAMP_SUPPORTED", "EVENT", "EVENT", "EVENT", "DAQ_LIST", "DAQ_LIST"}));
    // EVENT and DAQ_LIST repeat, so they are addressed by position: 0 is the time stamp, 1 to 3
    // are the events, 4 and 5 the DAQ lists. child(2) is the second event and child(4) the first
    // list. The names checked one line above secure these positions; a block added to the file
    // moves them.
    EXPECT_EQ(daq->child(2)->getParameter(QStringLiteral("DaqListType")), "DAQ_STIM");
    EXPECT_EQ(daq->child(2)->getParameter(QStringLiteral("NameLong")), "\"100 ms\"");
    // The number is still the text of the file, 0x0000 and not 0, so it has to be converted before
    // it can serve as an index.
    EXPECT_EQ(daq->child(4)->getParameter(QStringLiteral("DaqNumber")), "0x0000");
    EXPECT_STREQ(daq->child(4)->getItem(QStringLiteral("MAX_ODT_ENTRIES"))->parameterByName("MaxOdtEntries"), "7");
    const Node* can = xcp->getNode(QStringLiteral("XCP_ON_CAN"));
    EXPECT_STREQ(can->getItem(QStringLiteral("CAN_ID_SLAVE"))->parameterByName("can_id_slave"), "0x7E8");
    EXPECT_STREQ(can->getItem(QStringLiteral("sample_point"))->parameterByName("sample_point"), "0x4B");
    // The keyword has no value here that could be compared; the item being there is the whole
    // information.
    EXPECT_NE(can->getItem(QStringLiteral("MAX_DLC_REQUIRED")), nullptr);
    EXPECT_EQ(xcp->getNode(QStringLiteral("XCP_ON_UDP_IP"))->getParameter(QStringLiteral("Port")), "5555");
    const Node* tcp = xcp->getNode(QStringLiteral("XCP_ON_TCP_IP"));
    // 0x15B4 is 5556, one above the UDP port, which the file writes in decimal. The different
    // numbers show that the two transports are not mixed up.
    EXPECT_EQ(tcp->getParameter(QStringLiteral("Port")), "0x15B4");
    EXPECT_STREQ(tcp->getItem(QStringLiteral("ADDRESS"))->parameterByName("IP_ADDRESS"), "\"192.168.1.21\"");

    // The CCP data hangs under the same grouping node as the XCP data, so the path differs in its
    // last part only.
    const Node* ccp = module->getNode(QStringLiteral("IF_DATA/ASAP1B_CCP"));
    ASSERT_NE(ccp, nullptr);
    EXPECT_EQ(childNames(ccp), (Names{"SOURCE", "SOURCE", "RASTER", "RASTER", "TP_BLOB"}));
    // Position 1 is the second SOURCE, and position 3 further down is the second RASTER, as the
    // list of names above shows. Both repeat, so a lookup by name could not pick the second one.
    const Node* source = ccp->child(1);
    EXPECT_EQ(source->getParameter(QStringLiteral("daq_name")), "\"100 ms\"");
    ASSERT_NE(source->getNode(QStringLiteral("QP_BLOB")), nullptr);
    // The source refers to its raster by channel number, held as text in the RASTER item of its
    // QP_BLOB. Three steps lead there: the child block, its item, and the item's parameter.
    EXPECT_STREQ(source->getNode(QStringLiteral("QP_BLOB"))
                     ->getItem(QStringLiteral("raster"))
                     ->parameterByName("raster_channel_no"),
                 "1");
    EXPECT_EQ(ccp->child(3)->getParameter(QStringLiteral("PeriodRate")), "100");
    const Node* tp = ccp->getNode(QStringLiteral("TP_BLOB"));
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->getParameter(QStringLiteral("can_id_recv")), "0x7E1");
    // Counts the items of the TP_BLOB in the file, a repeated keyword once per use. A keyword
    // added to that block in the file has to be counted here as well.
    EXPECT_EQ(tp->optionalItems().size(), 11);
    EXPECT_STREQ(tp->getItem(QStringLiteral("baudrate"))->parameterByName("baudrate"), "500000");
}

} // namespace
