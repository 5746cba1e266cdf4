// The one-line keyword classes: each class's grammar entry, naming rule, token rule and error header in one
// table, then the pattern's behaviour (refused tokens, the end of input, flags) over every class, and the
// examples of the keyword descriptions.
#include "a2l_interface_blocks.h"
#include "a2l_items.h"
#include "a2l_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace A2lToken;
using a2ltest::Parse;

namespace {

// One row holds the expectations for one keyword class, and the parameterised tests below run over
// every row of the three tables. A row is filled by position, so a new field has to go at the end
// with a default, as masks does, or each existing row shifts.
struct ItemCase {
    // The word as it is written in the A2L text, which can differ from the class name: the row for
    // RASTER is built by RASTER_ITEM and the one for LEFT_SHIFT by BIT_OPERATION_SHIFT_LEFT. It is
    // also compared with the keyword in the grammar's item rows.
    const char* keyword;
    // Compared by address, never by content. The same pointer builds the item in readItem and
    // picks out the class's rows in the grammar, so two rows with one factory would stand for the
    // same class.
    const FactoryPlant<Item>* factory;
    // The text that opens the first line of an error report, before " parser : ". Leading digits
    // would be cut off before the comparison with className(), so it needs at least one character
    // that is not a digit.
    const char* header; // class name with its length
    // Must be valid input with one token per entry of parameters, in the same order. It is empty
    // for a keyword that takes no parameters.
    const char* text;   // the parameters after the keyword
    // Three naming rules occur. The name is a fixed literal in either case ("BIT_MASK",
    // "ecu_address"), the first value read ("\"ACME\"" for CUSTOMER, quotes included), or empty
    // for flags such as READ_ONLY. The refused-token test tells the second rule from the others by
    // comparing this field with the first parameter's text.
    const char* name;   // the object name after reading text
    // Name and text pairs in grammar order. The order matters: when a token is refused, the tests
    // work out from it which name the following texts end up under.
    std::vector<std::pair<std::string, std::string>> parameters;
    // Separated by blanks and read into a set, so the order of the blocks is free. List each block
    // that takes the keyword, because a block too many fails the comparison just as a missing one
    // does.
    const char* parents; // the blocks whose item maps hold the keyword with this factory
    // The kind masks of the grammar entry (given for the interface keywords).
    std::vector<TokenKind> masks = {};
};

// GoogleTest finds this overload through the argument's namespace and uses it when it prints the
// parameter of a test. Without it a failing case would be shown as the raw bytes of the struct
// instead of its keyword.
void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.keyword;
}

// Turns a class into the plain base pointer the tables store, so that rows for unrelated item
// classes fit in one vector.
template <class X>
const FactoryPlant<Item>* itemPlant()
{
    // One instance exists per class X, so its address identifies the class. The grammar test and
    // the checks for distinct rows depend on that.
    return &Factory<Item, X>::instance;
}

// Values as the lexer gives them: strings with their quotes, hex numbers with 0x.
const std::vector<ItemCase> kItems = {
    {"ADDRESS_TYPE",
     itemPlant<ADDRESS_TYPE>(),
     "ADDRESS_TYPE",
     "PLONG",
     "ADDRESS_TYPE",
     {{"address_type", "PLONG"}},
     "MEASUREMENT"},
    {"PHYS_UNIT",
     itemPlant<PHYS_UNIT>(),
     "PHYS_UNIT",
     "\"km/h\"",
     "phys_unit",
     {{"phys_unit", "\"km/h\""}},
     "MEASUREMENT"},
    {"LEFT_SHIFT",
     itemPlant<BIT_OPERATION_SHIFT_LEFT>(),
     "LEFT_SHIFT",
     "3",
     "bit_operation_shift_left",
     {{"ShiftLeft", "3"}},
     "BIT_OPERATION"},
    {"RIGHT_SHIFT",
     itemPlant<BIT_OPERATION_SHIFT_RIGHT>(),
     "RIGHT_SHIFT",
     "4",
     "bit_operation_shift_right",
     {{"ShiftRight", "4"}},
     "BIT_OPERATION"},
    {"SIGN_EXTEND",
     itemPlant<BIT_OPERATION_SIGN_EXTEND>(),
     "SIGN_EXTEND",
     "",
     "bit_operation_sign_extend",
     {},
     "BIT_OPERATION"},
    {"ECU_ADDRESS",
     itemPlant<ECU_ADDRESS>(),
     "ECU_ADDRESS",
     "0x3F0",
     "ecu_address",
     {{"Address", "0x3F0"}},
     "MEASUREMENT"},
    {"ARRAY_SIZE", itemPlant<ARRAY_SIZE>(), "ARRAY_SIZE", "16", "ARRAY_SIZE", {{"Number", "16"}}, "MEASUREMENT"},
    {"BIT_MASK",
     itemPlant<BIT_MASK>(),
     "BIT_MASK",
     "0xFF00",
     "BIT_MASK",
     {{"Mask", "0xFF00"}},
     "CHARACTERISTIC MEASUREMENT"},
    {"BYTE_ORDER",
     itemPlant<Byte_Order>(),
     "BYTE_ORDER",
     "MSB_LAST",
     "BYTE_ORDER",
     {{"ByteOrder", "MSB_LAST"}},
     "AXIS_DESCR CHARACTERISTIC AXIS_PTS MEASUREMENT MOD_COMMON"},
    {"COEFFS",
     itemPlant<COEFFS>(),
     "COEFFS",
     "0 1 0 0 0 1",
     "COEFFS",
     {{"float1", "0"}, {"float2", "1"}, {"float3", "0"}, {"float4", "0"}, {"float5", "0"}, {"float6", "1"}},
     "COMPU_METHOD"},
    {"COEFFS_LINEAR",
     itemPlant<COEFFS_LINEAR>(),
     "COEFFS_LINEAR",
     "-2 1.5e3",
     "COEFFS_LINEAR",
     {{"float1", "-2"}, {"float2", "1.5e3"}},
     "COMPU_METHOD"},
    {"COMPU_TAB_REF",
     itemPlant<COMPU_TAB_REF>(),
     "COMPU_TAB_REF",
     "TAB_1",
     "COMPU_TAB_REF",
     {{"ConversionTable", "TAB_1"}},
     "COMPU_METHOD"},
    {"DEFAULT_VALUE",
     itemPlant<DEFAULT_VALUE>(),
     "DEFAULT_VALUE",
     "\"overflow\"",
     "\"overflow\"",
     {{"display_string", "\"overflow\""}},
     "COMPU_TAB COMPU_VTAB COMPU_VTAB_RANGE"},
    {"DEFAULT_VALUE_NUMERIC",
     itemPlant<DEFAULT_VALUE_NUMERIC>(),
     "DEFAULT_VALUE_NUMERIC",
     "0.5",
     "0.5",
     {{"display_float", "0.5"}},
     "COMPU_TAB"},
    {"ALIGNMENT_BYTE",
     itemPlant<ALIGNMENT_BYTE>(),
     "ALIGNMENT_BYTE",
     "1",
     "alignment_byte",
     {{"AlignmentBorder", "1"}},
     "MOD_COMMON RECORD_LAYOUT"},
    {"ALIGNMENT_WORD",
     itemPlant<ALIGNMENT_WORD>(),
     "ALIGNMENT_WORD",
     "2",
     "alignment_word",
     {{"AlignmentBorder", "2"}},
     "MOD_COMMON RECORD_LAYOUT"},
    {"ALIGNMENT_LONG",
     itemPlant<ALIGNMENT_LONG>(),
     "ALIGNMENT_LONG",
     "4",
     "alignment_long",
     {{"AlignmentBorder", "4"}},
     "MOD_COMMON RECORD_LAYOUT"},
    {"ALIGNMENT_INT64",
     itemPlant<ALIGNMENT_INT64>(),
     "ALIGNMENT_INT64",
     "8",
     "ALIGNMENT_INT64",
     {{"AlignmentBorder", "8"}},
     "MOD_COMMON"},
    {"ALIGNMENT_FLOAT32_IEEE",
     itemPlant<ALIGNMENT_FLOAT32_IEEE>(),
     "ALIGNMENT_FLOAT32_IEEE",
     "4",
     "alignment_float32_ieee",
     {{"AlignmentBorder", "4"}},
     "MOD_COMMON RECORD_LAYOUT"},
    {"ALIGNMENT_FLOAT64_IEEE",
     itemPlant<ALIGNMENT_FLOAT64_IEEE>(),
     "ALIGNMENT_FLOAT64_IEEE",
     "8",
     "ALIGNMENT_FLOAT64_IEEE",
     {{"AlignmentBorder", "8"}},
     "MOD_COMMON RECORD_LAYOUT"},
    {"ADDR_EPK", itemPlant<ADDR_EPK>(), "ADDR_EPK", "0x8000", "addr_epk", {{"Address", "0x8000"}}, "MOD_PAR"},
    {"CPU_TYPE", itemPlant<CPU_TYPE>(), "CPU_TYPE", "\"TC1797\"", "\"TC1797\"", {{"CPU", "\"TC1797\""}}, "MOD_PAR"},
    {"CUSTOMER", itemPlant<CUSTOMER>(), "CUSTOMER", "\"ACME\"", "\"ACME\"", {{"Customer", "\"ACME\""}}, "MOD_PAR"},
    {"CUSTOMER_NO",
     itemPlant<CUSTOMER_NO>(),
     "CUSTOMER_NO",
     "\"4711\"",
     "\"4711\"",
     {{"Number", "\"4711\""}},
     "MOD_PAR"},
    {"DATA_SIZE", itemPlant<DATA_SIZE>(), "DATA_SIZE", "16", "16", {{"Size", "16"}}, "MOD_COMMON"},
    {"ECU", itemPlant<ECU>(), "ECU", "\"Engine\"", "\"Engine\"", {{"ControlUnit", "\"Engine\""}}, "MOD_PAR"},
    {"AXIS_PTS_REF",
     itemPlant<AXIS_PTS_REF>(),
     "AXIS_PTS_REF",
     "AP_1",
     "AXIS_PTS_REF",
     {{"AxisPoints", "AP_1"}},
     "AXIS_DESCR"},
    {"AXIS_PTS_X",
     itemPlant<AXIS_PTS_X>(),
     "AXIS_PTS_X",
     "1 UWORD INDEX_INCR DIRECT",
     "AXIS_PTS_X",
     {{"Position", "1"}, {"Datatype", "UWORD"}, {"IndexIncr", "INDEX_INCR"}, {"Addessing", "DIRECT"}},
     "RECORD_LAYOUT"},
    {"AXIS_PTS_Y",
     itemPlant<AXIS_PTS_Y>(),
     "AXIS_PTS_Y",
     "2 SBYTE INDEX_DECR PBYTE",
     "AXIS_PTS_Y",
     {{"Position", "2"}, {"Datatype", "SBYTE"}, {"IndexIncr", "INDEX_DECR"}, {"Addessing", "PBYTE"}},
     "RECORD_LAYOUT"},
    {"DEPOSIT",
     itemPlant<DEPOSIT>(),
     "DEPOSIT",
     "ABSOLUTE",
     "ABSOLUTE",
     {{"Mode", "ABSOLUTE"}},
     "AXIS_DESCR AXIS_PTS MOD_COMMON"},
    {"ANNOTATION_LABEL",
     itemPlant<ANNOTATION_LABEL>(),
     "ANNOTATION_LABEL",
     "\"Idle\"",
     "\"Idle\"",
     {{"Label", "\"Idle\""}},
     "ANNOTATION"},
    {"ANNOTATION_ORIGIN",
     itemPlant<ANNOTATION_ORIGIN>(),
     "ANNOTATION_ORIGIN",
     "\"calibration\"",
     "\"calibration\"",
     {{"Origin", "\"calibration\""}},
     "ANNOTATION"},
    {"CALIBRATION_HANDLE_TEXT",
     itemPlant<CALIBRATION_HANDLE_TEXT>(),
     "CALIBRATION_HANDLE_TEXT",
     "\"page 1\"",
     "\"page 1\"",
     {{"Text", "\"page 1\""}},
     "CALIBRATION_HANDLE"},
    {"DISPLAY_IDENTIFIER",
     itemPlant<DISPLAY_IDENTIFIER>(),
     "DISPLAY_IDENTIFIER",
     "engine_speed",
     "engine_speed",
     {{"display_name", "engine_speed"}},
     "AXIS_PTS CHARACTERISTIC MEASUREMENT SOURCE"},
    {"ECU_ADDRESS_EXTENSION",
     itemPlant<ECU_ADDRESS_EXTENSION>(),
     "ECU_ADDRESS_EXTENSION",
     "0x1",
     "ECU_ADDRESS_EXTENSION",
     {{"Extension", "0x1"}},
     "AXIS_PTS CHARACTERISTIC MEASUREMENT"},
    {"MATRIX_DIM",
     itemPlant<MATRIX_DIM>(),
     "MATRIX_DIM",
     "2 3 1",
     "MATRIX_DIM",
     {{"xDim", "2"}, {"yDim", "3"}, {"zDim", "1"}},
     "CHARACTERISTIC MEASUREMENT"},
    {"MAX_REFRESH",
     itemPlant<MAX_REFRESH>(),
     "MAX_REFRESH",
     "3 15",
     "MAX_REFRESH",
     {{"Scaling_unit", "3"}, {"Rate", "15"}},
     "CHARACTERISTIC"},
    {"NUMBER", itemPlant<NUMBER>(), "NUMBER", "8", "NUMBER", {{"Number", "8"}}, "CHARACTERISTIC"},
    {"EXTENDED_LIMITS",
     itemPlant<EXTENDED_LIMITS>(),
     "EXTENDED_LIMITS",
     "-100 100",
     "EXTENDED_LIMITS",
     {{"LowerLimit", "-100"}, {"UpperLimit", "100"}},
     "AXIS_DESCR AXIS_PTS CHARACTERISTIC"},
    {"FORMAT",
     itemPlant<FORMAT>(),
     "FORMAT",
     "\"%8.3f\"",
     "FORMAT",
     {{"FormatString", "\"%8.3f\""}},
     "AXIS_DESCR AXIS_PTS CHARACTERISTIC MEASUREMENT"},
    {"READ_ONLY", itemPlant<READ_ONLY>(), "READ_ONLY", "", "", {}, "AXIS_DESCR AXIS_PTS CHARACTERISTIC"},
    {"FIX_AXIS_PAR",
     itemPlant<FIX_AXIS_PAR>(),
     "FIX_AXIS_PAR",
     "0 4 17",
     "FIX_AXIS_PAR",
     {{"Offset", "0"}, {"Shift", "4"}, {"Numberapo", "17"}},
     "AXIS_DESCR"},
    {"FIX_AXIS_PAR_DIST",
     itemPlant<FIX_AXIS_PAR_DIST>(),
     "FIX_AXIS_PAR_DIST",
     "-4 2 8",
     "FIX_AXIS_PAR_DIST",
     {{"Offset", "-4"}, {"Distance", "2"}, {"Numberapo", "8"}},
     "AXIS_DESCR"},
    {"NO_AXIS_PTS_X",
     itemPlant<NO_AXIS_PTS_X>(),
     "NO_AXIS_PTS_X",
     "2 UWORD",
     "NO_AXIS_PTS_X",
     {{"Position", "2"}, {"Datatype", "UWORD"}},
     "RECORD_LAYOUT"},
    {"NO_AXIS_PTS_Y",
     itemPlant<NO_AXIS_PTS_Y>(),
     "NO_AXIS_PTS_Y",
     "3 UBYTE",
     "NO_AXIS_PTS_Y",
     {{"Position", "3"}, {"Datatype", "UBYTE"}},
     "RECORD_LAYOUT"},
    {"FNC_VALUES",
     itemPlant<FNC_VALUES>(),
     "FNC_VALUES",
     "1 UBYTE COLUMN_DIR DIRECT",
     "FNC_VALUES",
     {{"Position", "1"}, {"Datatype", "UBYTE"}, {"IndexMode", "COLUMN_DIR"}, {"Addesstype", "DIRECT"}},
     "RECORD_LAYOUT"},
    {"SRC_ADDR_X",
     itemPlant<SRC_ADDR_X>(),
     "SRC_ADDR_X",
     "2 UWORD",
     "SRC_ADDR_X",
     {{"Position", "2"}, {"Datatype", "UWORD"}},
     "RECORD_LAYOUT"},
    {"SRC_ADDR_Y",
     itemPlant<SRC_ADDR_Y>(),
     "SRC_ADDR_Y",
     "3 UWORD",
     "SRC_ADDR_Y",
     {{"Position", "3"}, {"Datatype", "UWORD"}},
     "RECORD_LAYOUT"},
    {"STATIC_RECORD_LAYOUT", itemPlant<STATIC_RECORD_LAYOUT>(), "STATIC_RECORD_LAYOUT", "", "", {}, "RECORD_LAYOUT"},
    {"FORMULA_INV", itemPlant<FORMULA_INV>(), "FORMULA_INV", "\"X1*2\"", "\"X1*2\"", {{"goo", "\"X1*2\""}}, "FORMULA"},
    {"REF_UNIT", itemPlant<REF_UNIT>(), "REF_UNIT", "km", "km", {{"Unit", "km"}}, "COMPU_METHOD UNIT"},
    {"SI_EXPONENTS",
     itemPlant<SI_EXPONENTS>(),
     "SI_EXPONENTS",
     "-2 0 1 0 0 0 0",
     "-2",
     {{"Length", "-2"},
      {"Mass", "0"},
      {"Time", "1"},
      {"ElectricCurrent", "0"},
      {"Temperature", "0"},
      {"AmountOfSubstance", "0"},
      {"LuminousIntensity", "0"}},
     "UNIT"},
    {"STATUS_STRING_REF",
     itemPlant<STATUS_STRING_REF>(),
     "STATUS_STRING_REF",
     "VT_STATUS",
     "VT_STATUS",
     {{"ConversionTable", "VT_STATUS"}},
     "COMPU_METHOD"},
    {"UNIT_CONVERSION",
     itemPlant<UNIT_CONVERSION>(),
     "UNIT_CONVERSION",
     "1.0 0.0",
     "UNIT_CONVERSION",
     {{"Gradient", "1.0"}, {"Offset", "0.0"}},
     "UNIT"},
    {"EPK", itemPlant<EPK>(), "EPK", "\"EPK_1234\"", "epk", {{"Identifier", "\"EPK_1234\""}}, "MOD_PAR"},
    {"PHONE_NO",
     itemPlant<PHONE_NO>(),
     "PHONE_NO",
     "\"+49 89 1234\"",
     "\"+49 89 1234\"",
     {{"TelNum", "\"+49 89 1234\""}},
     "MOD_PAR"},
    {"SUPPLIER", itemPlant<SUPPLIER>(), "SUPPLIER", "\"%8\"", "\"%8\"", {{"Supplier", "\"%8\""}}, "MOD_PAR"},
    {"USER", itemPlant<USER>(), "USER", "\"abc\"", "\"abc\"", {{"UserName", "\"abc\""}}, "MOD_PAR"},
    {"PROJECT_NO",
     itemPlant<PROJECT_NO>(),
     "PROJECT_NO",
     "M4711Z1",
     "M4711Z1",
     {{"ProjectNumber", "M4711Z1"}},
     "HEADER"},
    {"VERSION",
     itemPlant<VERSION>(),
     "VERSION",
     "\"V1.0\"",
     "\"V1.0\"",
     {{"VersionIdentifier", "\"V1.0\""}},
     "HEADER MOD_PAR"},
    {"SYSTEM_CONSTANT",
     itemPlant<SYSTEM_CONSTANT>(),
     "SYSTEM_CONSTANT",
     "\"A\" \"B\"",
     "\"A\"",
     {{"Name", "\"A\""}, {"Value", "\"B\""}},
     "MOD_PAR"},
    {"FUNCTION_VERSION",
     itemPlant<FUNCTION_VERSION>(),
     "FUNCTION_VERSION",
     "\"1.0\"",
     "FUNCTION_VERSION",
     {{"VersionIdentifier", "\"1.0\""}},
     "FUNCTION"},
    {"ROOT", itemPlant<ROOT>(), "ROOT", "", "", {}, "GROUP"},
    {"S_REC_LAYOUT", itemPlant<S_REC_LAYOUT>(), "S_REC_LAYOUT", "RL_STD", "RL_STD", {{"Name", "RL_STD"}}, "MOD_COMMON"},
};

// Token kinds are bits, so a slot that takes several kinds is their union, and a refusal lists
// them as "Integer or Hex". A mask does not tell everything a slot accepts: CAN_ID_MASTER has Hex
// alone and still reads the decimal 2016 without a report, as one of the examples further down
// shows.
constexpr TokenKind IntegerOrHex = Integer | Hex;
// For slots whose value may be a word the grammar uses itself. DAQ is such a word: it is a value
// of DAQ_LIST_TYPE and CONSISTENCY here, and also a block that takes RESUME_SUPPORTED.
constexpr TokenKind IdentifierOrKeyword = Identifier | Keyword;

// The one-line keywords of XCP interface data.
const std::vector<ItemCase> kXcpItems = {
    {"COMMUNICATION_MODE_SUPPORTED",
     itemPlant<COMM_MODE_SUPP>(),
     "COMMUNICATION_MODE_SUPPORTED",
     "",
     "COMMUNICATION_MODE_SUPPORTED",
     {},
     "PROTOCOL_LAYER",
     {}},
    {"BLOCK", itemPlant<BLOCK>(), "BLOCK", "", "BLOCK", {}, "PROTOCOL_LAYER", {}},
    {"SLAVE", itemPlant<SLAVE>(), "SLAVE", "", "SLAVE", {}, "PROTOCOL_LAYER", {}},
    {"MASTER",
     itemPlant<MASTER>(),
     "MASTER",
     "0x10 0x00",
     "MASTER",
     {{"max_bs", "0x10"}, {"min_st", "0x00"}},
     "PROTOCOL_LAYER",
     {IntegerOrHex, IntegerOrHex}},
    {"DAQ_LIST_TYPE",
     itemPlant<DAQ_LIST_TYPE>(),
     "DAQ_LIST_TYPE",
     "DAQ",
     "DAQ_LIST_TYPE",
     {{"DaqListType", "DAQ"}},
     "DAQ_LIST",
     {IdentifierOrKeyword}},
    {"MAX_ODT", itemPlant<MAX_ODT>(), "MAX_ODT", "5", "MAX_ODT", {{"MaxOdt", "5"}}, "DAQ_LIST", {IntegerOrHex}},
    {"MAX_ODT_ENTRIES",
     itemPlant<MAX_ODT_ENTRIES>(),
     "MAX_ODT_ENTRIES",
     "0x7",
     "MAX_ODT_ENTRIES",
     {{"MaxOdtEntries", "0x7"}},
     "DAQ_LIST",
     {IntegerOrHex}},
    {"EVENT_FIXED",
     itemPlant<EVENT_FIXED>(),
     "EVENT_FIXED",
     "1",
     "EVENT_FIXED",
     {{"EventFixed", "1"}},
     "DAQ_LIST",
     {IntegerOrHex}},
    {"CAN_ID_MASTER",
     itemPlant<CAN_ID_MASTER>(),
     "CAN_ID_MASTER",
     "0x7E0",
     "CAN_ID_MASTER",
     {{"can_id_master", "0x7E0"}},
     "XCP_ON_CAN",
     {Hex}},
    {"CAN_ID_SLAVE",
     itemPlant<CAN_ID_SLAVE>(),
     "CAN_ID_SLAVE",
     "0x7E1",
     "CAN_ID_SLAVE",
     {{"can_id_slave", "0x7E1"}},
     "XCP_ON_CAN",
     {Hex}},
    {"MAX_DLC_REQUIRED",
     itemPlant<MAX_DLC_REQUIRED>(),
     "MAX_DLC_REQUIRED",
     "",
     "max_dlc_required",
     {},
     "XCP_ON_CAN",
     {}},
    {"ADDRESS",
     itemPlant<ADDRESS>(),
     "ADDRESS",
     "\"192.168.0.10\"",
     "ADDRESS",
     {{"IP_ADDRESS", "\"192.168.0.10\""}},
     "XCP_ON_UDP_IP XCP_ON_TCP_IP",
     {String}},
    {"HOST_NAME",
     itemPlant<HOST_NAME>(),
     "HOST_NAME",
     "\"ecu.local\"",
     "HOST_NAME",
     {{"host_name", "\"ecu.local\""}},
     "XCP_ON_UDP_IP XCP_ON_TCP_IP",
     {String}},
};

// The one-line keywords of CCP interface data, several of them in XCP blocks too.
const std::vector<ItemCase> kCcpItems = {
    {"CAN_ID_FIXED",
     itemPlant<CAN_ID_FIXED>(),
     "CAN_ID_FIXED",
     "0x100",
     "can_id_fixed",
     {{"can_id_fixed", "0x100"}},
     "QP_BLOB",
     {Hex}},
    {"CAN_ID_VARIABLE", itemPlant<CAN_ID_VARIABLE>(), "CAN_ID_VARIABLE", "", "can_id_variable", {}, "QP_BLOB", {}},
    {"EXCLUSIVE",
     itemPlant<EXCLUSIVE>(),
     "EXCLUSIVE",
     "1",
     "exclusive",
     {{"exclusive", "1"}},
     "QP_BLOB RASTER",
     {Integer | Hex}},
    {"FIRST_PID",
     itemPlant<FIRST_PID>(),
     "FIRST_PID",
     "0x3C",
     "FIRST_PID",
     {{"first_pid", "0x3C"}},
     "QP_BLOB DAQ_LIST",
     {IntegerOrHex}},
    {"LENGTH", itemPlant<LENGTH>(), "LENGTH", "8", "length", {{"Length", "8"}}, "QP_BLOB", {Integer | Hex}},
    {"REDUCTION_ALLOWED",
     itemPlant<REDUCTION_ALLOWED>(),
     "REDUCTION_ALLOWED",
     "",
     "reduction_allowed",
     {},
     "QP_BLOB",
     {}},
    {"RASTER",
     itemPlant<RASTER_ITEM>(),
     "RASTER",
     "2",
     "raster",
     {{"raster_channel_no", "2"}},
     "QP_BLOB",
     {Integer | Hex}},
    {"ADDRESS_EXTENSION",
     itemPlant<ADDRESS_EXTENSION>(),
     "ADDRESS_EXTENSION",
     "ODT",
     "address_extension",
     {{"address_extension", "ODT"}},
     "TP_BLOB XCP_ON_CAN",
     {IdentifierOrKeyword}},
    {"BAUDRATE",
     itemPlant<BAUDRATE>(),
     "BAUDRATE",
     "500000",
     "baudrate",
     {{"baudrate", "500000"}},
     "TP_BLOB XCP_ON_CAN",
     {IntegerOrHex}},
    {"BTL_CYCLES",
     itemPlant<BTL_CYCLES>(),
     "BTL_CYCLES",
     "0x10",
     "btl_cycles",
     {{"btl_cycles", "0x10"}},
     "TP_BLOB XCP_ON_CAN",
     {IntegerOrHex}},
    {"BYTES_ONLY", itemPlant<BYTES_ONLY>(), "BYTES_ONLY", "", "bytes_only", {}, "TP_BLOB XCP_ON_CAN", {}},
    {"CONSISTENCY",
     itemPlant<CONSISTENCY>(),
     "CONSISTENCY",
     "DAQ",
     "consistency",
     {{"consistency", "DAQ"}},
     "TP_BLOB XCP_ON_CAN",
     {IdentifierOrKeyword}},
    {"DAQ_MODE",
     itemPlant<DAQ_MODE>(),
     "DAQ_MODE",
     "ALTERNATING",
     "daq_mode",
     {{"daq_mode", "ALTERNATING"}},
     "TP_BLOB XCP_ON_CAN",
     {Identifier}},
    {"OPTIONAL_CMD",
     itemPlant<OPTIONAL_CMD>(),
     "OPTIONAL_CMD",
     "0x12",
     "optional_cmd",
     {{"optional_cmd", "0x12"}},
     "TP_BLOB PROTOCOL_LAYER",
     {Identifier | Hex}},
    {"RESUME_SUPPORTED",
     itemPlant<RESUME_SUPPORTED>(),
     "RESUME_SUPPORTED",
     "",
     "resume_supported",
     {},
     "TP_BLOB XCP_ON_CAN DAQ",
     {}},
    {"SAMPLE_POINT",
     itemPlant<SAMPLE_POINT>(),
     "SAMPLE_POINT",
     "75",
     "sample_point",
     {{"sample_point", "75"}},
     "TP_BLOB XCP_ON_CAN",
     {Integer | Hex}},
    {"SAMPLE_RATE",
     itemPlant<SAMPLE_RATE>(),
     "SAMPLE_RATE",
     "SINGLE",
     "sample_rate",
     {{"sample_rate", "SINGLE"}},
     "TP_BLOB XCP_ON_CAN",
     {Identifier | Integer | Hex}},
    {"SJW", itemPlant<SJW>(), "SJW", "2", "sjw", {{"sjw", "2"}}, "TP_BLOB XCP_ON_CAN", {IntegerOrHex}},
    {"SYNC_EDGE",
     itemPlant<SYNC_EDGE>(),
     "SYNC_EDGE",
     "SINGLE",
     "sync_edge",
     {{"sync_edge", "SINGLE"}},
     "TP_BLOB XCP_ON_CAN",
     {Identifier | Integer | Hex}},
    {"STORE_SUPPORTED",
     itemPlant<STORE_SUPPORTED>(),
     "STORE_SUPPORTED",
     "",
     "store_supported",
     {},
     "TP_BLOB XCP_ON_CAN",
     {}},
};

// Reads the keyword as a block's loop does, then lets the factory build the item on the root.
Item* readItem(Parse& p, const FactoryPlant<Item>* factory)
{
    // The keyword has to be consumed first, because the item starts reading at its first
    // parameter. This is an EXPECT because the ASSERT macros return without a value and cannot be
    // used in a function that returns a pointer.
    EXPECT_EQ(p.root.nextToken(), Keyword);
    // When readItem returns, the item's parameters are off the token stream. Callers can therefore
    // check the errors straight away and use root.nextToken() to see where reading stopped.
    Item* item = factory->createInstance(&p.root);
    // Puts the item in the root's list in reading order. The lookup test at the end needs this,
    // since it reads two items and then finds them through getItem and optionalItems.
    p.root.addOptionalItem(item);
    return item;
}

// The fixture serves the TEST_P cases only. They run as AllClasses/Items, Xcp/Items and Ccp/Items,
// while the plain TEST(Items, ...) cases form a suite called Items, so a filter of "Items.*"
// selects just the plain ones.
class Items : public ::testing::TestWithParam<ItemCase> {};

// The good case: valid text gives no report, each value can be found under its name, and nothing
// beyond the parameters is read.
TEST_P(Items, ReadsItsParametersAndNamesItself)
{
    const ItemCase& c = GetParam();
    // For MASTER this gives "MASTER 0x10 0x00 /end". The closing /end is there for the last check:
    // if the item read one token too many it would be gone, and if it read one too few a parameter
    // would stand in its place.
    Parse p(QByteArray(c.keyword) + ' ' + c.text + " /end");
    const Item* item = readItem(p, c.factory);
    EXPECT_TRUE(p.errors.isEmpty()) << p.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_STREQ(item->name, c.name);
    // Drops digits in front of the header text and compares the rest. The headers in the tables
    // begin with a letter, so the whole text is compared.
    EXPECT_EQ(item->className(), std::string(c.header).substr(std::string(c.header).find_first_not_of("0123456789")));
    A2lParameterMap expected;
    for (const auto& pair : c.parameters) {
        expected.insert(pair.first, pair.second);
        // An ASSERT, so the case stops at the first parameter that cannot be found and prints its
        // name, rather than going on to compare a null text.
        ASSERT_NE(item->parameterByName(pair.first), nullptr) << pair.first;
        EXPECT_STREQ(item->parameterByName(pair.first), pair.second.c_str());
    }
    // The loop above proves that each expected parameter is present. Comparing the whole map
    // proves that there are no others.
    EXPECT_EQ(item->parameterMap(), expected);
    EXPECT_EQ(item->parameterCount(), int(c.parameters.size()));
    // An unknown name gives null and not an empty text, so callers can tell a missing parameter
    // from one that holds an empty string.
    EXPECT_EQ(item->parameterByName("no such name"), nullptr);
    // The item read exactly its parameters: the block's end is the next token.
    EXPECT_EQ(p.root.nextToken(), BlockEnd);
}

// The grammar's item maps hold the class's factory under its keyword in exactly the blocks that allow it.
TEST_P(Items, StandsInTheItemMapsOfItsBlocks)
{
    const ItemCase& c = GetParam();
    std::set<std::string> expected;
    // Reading with >> splits at blanks, so "AXIS_DESCR AXIS_PTS MOD_COMMON" becomes three names,
    // and doubled blanks do no harm.
    std::istringstream parents(c.parents);
    for (std::string b; parents >> b;)
        expected.insert(b);
    std::set<std::string> found;
    const A2lSyntaxTable& grammar = A2lSyntaxTable::instance();
    // Walks through all blocks of the grammar, not just the expected ones. That is how a keyword
    // that also stands in a block missing from the row comes to light. The cast relies on the
    // entries being numbered from 0 up to blockCount() - 1.
    for (int i = 0; i < A2lSyntaxTable::blockCount(); ++i) {
        const A2lBlockSyntax& entry = grammar.block(A2lBlockEntry(i));
        for (const auto& row : entry.optionalItemFactories.rows())
            if (row.factory == c.factory) {
                // The factory selects the row and the keyword is then checked, so a class entered
                // under a wrong word is reported with the block it stands in. Searching by keyword
                // would not do, since one word can belong to different classes: RASTER is an item
                // of QP_BLOB and also the name of a block.
                EXPECT_STREQ(row.keyword, c.keyword) << entry.keyword;
                found.insert(entry.keyword);
            }
    }
    // Equality works in both directions. For EXCLUSIVE the result has to be exactly QP_BLOB and
    // RASTER: a block without the item fails, and so does a third block with it.
    EXPECT_EQ(found, expected);
}

// The first token is refused: one report under the class's header, and the later texts move up one place.
TEST_P(Items, ARefusedTokenLeavesNoPlace)
{
    const ItemCase& c = GetParam();
    // A keyword without parameters reads no token, so it has nothing to refuse.
    if (c.parameters.empty())
        return;
    std::string rest;
    // Starts at 1 because ";" takes the place of the first value. The others keep their places in
    // the text.
    for (size_t i = 1; i < c.parameters.size(); ++i)
        rest += ' ' + c.parameters[i].second;
    Parse p(QByteArray("\n\n") + c.keyword + " ;" + rest.c_str() + " /end");
    const Item* item = readItem(p, c.factory);
    // One report is two entries in errors, the header followed by the message. Exactly two entries
    // also means that the later values were accepted, each checked against the kind of its own
    // place in the grammar although it is stored one place earlier. It must be an ASSERT because
    // both entries are indexed next.
    ASSERT_EQ(p.errors.size(), 2);
    EXPECT_EQ(p.errors[0], QString::fromLatin1(c.header) + " parser : wrong ASAP2 file format at line 3 :");
    // Taken from the grammar and not from the row, because the rows of kItems leave masks empty.
    const TokenKind expectedKind = item->syntax()->fixedParameterKinds[0];
    QStringList kinds;
    // Collects the kind names from the lowest bit upwards, which is the order the message uses.
    // The test of bit itself ends the loop if the shift ever drops the bit to zero; since zero is
    // not above any mask, the loop would otherwise go on for good.
    for (TokenKind bit = 1; bit && bit <= expectedKind; bit <<= 1)
        if (expectedKind & bit)
            kinds << QString::fromStdString(A2lLexer::kindName(bit));
    // The message has three lines: the kinds expected, the kind found, and in brackets the lexer's
    // reason for calling the token Unknown. For a mask of Integer and Hex the first line is
    // "expected token : Integer or Hex".
    EXPECT_EQ(p.errors[1], "expected token : " + kinds.join(QLatin1String(" or "))
                               + "\nfind token : Unknown\n(a character that starts no A2L token: ;)");
    // The refused token leaves no empty entry behind. AXIS_PTS_X keeps three texts out of four.
    ASSERT_EQ(item->parameterCount(), int(c.parameters.size()) - 1);
    // Names go with the stored position, not with the place in the input. In the AXIS_PTS_X
    // example Position now answers "UWORD", Datatype "INDEX_INCR" and IndexIncr "DIRECT". Code
    // that reads items after a report has to expect such shifted values.
    for (size_t i = 0; i + 1 < c.parameters.size(); ++i)
        EXPECT_STREQ(item->parameterByName(c.parameters[i].first), c.parameters[i + 1].second.c_str());
    // With one text fewer, the last name has nothing left and gives null.
    EXPECT_EQ(item->parameterByName(c.parameters.back().first), nullptr);
    EXPECT_EQ(item->parameterMap().size(), int(c.parameters.size()) - 1);
    // Named by the first stored text, or by the literal.
    const bool namedByValue = std::string(c.name) == c.parameters[0].second;
    // Applies to classes named by their first value that have more than one parameter, such as
    // SYSTEM_CONSTANT: with "A" refused it is named "\"B\"". With a single parameter no text is
    // left to name the item, so neither branch applies. The examples cover that case, where
    // DEPOSIT falls back to "deposit".
    if (namedByValue && c.parameters.size() > 1) {
        EXPECT_STREQ(item->name, c.parameters[1].second.c_str());
    } else if (!namedByValue) {
        // A fixed name does not depend on what was read, so a refusal leaves it as it is.
        EXPECT_STREQ(item->name, c.name);
    }
    // The refused token was used up like a good one, one token per parameter, so reading still
    // ends right before /end.
    EXPECT_EQ(p.root.nextToken(), BlockEnd);
}

// At the end of the input each parameter still expected gives its own report, found kind Eof.
TEST_P(Items, TheEndOfInputIsReportedPerParameter)
{
    const ItemCase& c = GetParam();
    // The comment gives no token, so the first parameter already meets the end of the input.
    Parse p(QByteArray(c.keyword) + " // nothing follows");
    const Item* item = readItem(p, c.factory);
    // Two entries per parameter, so SI_EXPONENTS with its seven gives 14. Reading does not stop at
    // the first missing value. This holds for MATRIX_DIM too: it may leave out later numbers once
    // it has read one, but with none read it reports all three.
    ASSERT_EQ(p.errors.size(), int(2 * c.parameters.size()));
    // Odd entries are the messages and even ones the headers. The integer division turns i into
    // the parameter's index: 1 gives 0, 3 gives 1 and 5 gives 2.
    for (int i = 1; i < p.errors.size(); i += 2) {
        const std::string& parameter = item->syntax()->fixedParameterNames[size_t(i / 2)];
        // Only the end of the message is compared. The expected kinds in front of it differ from
        // class to class and are checked by other tests.
        EXPECT_TRUE(p.errors[i].endsWith(QString::fromStdString("\nfind token : Eof\nthe parameter " + parameter
                                                                + " is missing at the end of the file")))
            << p.errors[i].toStdString();
    }
    // The missing parameters are reported but not stored, not even as empty texts.
    EXPECT_EQ(item->parameterCount(), 0);
    EXPECT_TRUE(item->parameterMap().isEmpty());
    // A keyword without parameters keeps its name (empty for a flag) whatever follows it.
    if (c.parameters.empty()) {
        // Classes named by their first value are left out here, because with no value read they
        // carry a fallback name and not the one in the row.
        EXPECT_STREQ(item->name, c.name);
    }
}

// Each table gets its own prefix, so a failure shows which one the case comes from. No name
// generator is given, so the cases are numbered by row, starting at 0, and the keyword appears in
// the printed parameter.
INSTANTIATE_TEST_SUITE_P(AllClasses, Items, ::testing::ValuesIn(kItems));
INSTANTIATE_TEST_SUITE_P(Xcp, Items, ::testing::ValuesIn(kXcpItems));
INSTANTIATE_TEST_SUITE_P(Ccp, Items, ::testing::ValuesIn(kCcpItems));

// The masks of the interface keywords; a refusal names each kind of a mask of several kinds.
TEST(Items, InterfaceKeywordsReadTheirMasks)
{
    for (const auto* table : {&kXcpItems, &kCcpItems})
        for (const ItemCase& c : *table) {
            // The text is the keyword alone, so each parameter runs into the end of the input and
            // reports the kinds it expects. That gives one message per mask without choosing a
            // wrong token for each class.
            Parse p(QByteArray(c.keyword));
            const Item* item = readItem(p, c.factory);
            // Compares the number of masks, their order and their bits in one go. A keyword
            // without parameters must have an empty list in the grammar.
            EXPECT_EQ(item->syntax()->fixedParameterKinds, c.masks) << c.keyword;
            for (int i = 1; i < p.errors.size(); i += 2) {
                const TokenKind mask = c.masks[size_t(i / 2)];
                // mask & (mask - 1) clears the lowest set bit, so the result is zero just when one
                // kind is set. Hex alone gives zero, while Integer | Hex keeps one bit and counts
                // as several kinds.
                const bool single = (mask & (mask - 1)) == 0;
                // Looks only at the message's first line, the one with the expected kinds, so that
                // words in the lines after it cannot affect the result.
                EXPECT_EQ(p.errors[i].section(QLatin1Char('\n'), 0, 0).contains(QLatin1String(" or ")), !single)
                    << c.keyword;
            }
        }
}

TEST(Items, EveryInterfaceClassIsInItsTable)
{
    // Sets of factory addresses, so what is counted is distinct classes and not rows. A row copied
    // without changing its factory does not raise the count.
    std::set<const FactoryPlant<Item>*> xcp, ccp;
    for (const ItemCase& c : kXcpItems)
        xcp.insert(c.factory);
    for (const ItemCase& c : kCcpItems)
        ccp.insert(c.factory);
    // The counts are written out by hand and have to be raised together with the table when an
    // interface keyword is added. The same goes for the count of kItems in the next test.
    EXPECT_EQ(xcp.size(), 13u);
    EXPECT_EQ(ccp.size(), 20u);
}

TEST(Items, EveryClassIsInTheTable)
{
    EXPECT_EQ(kItems.size(), 64u);
    std::set<const FactoryPlant<Item>*> factories;
    for (const ItemCase& c : kItems)
        factories.insert(c.factory);
    // Equal sizes mean that no factory occurs twice. Together with the fixed count above, a class
    // cannot be replaced by a second copy of another one unnoticed.
    EXPECT_EQ(factories.size(), kItems.size());
}

// One input line with its complete outcome: the reports, selected values, the object name and the
// place where reading stopped. It covers inputs that the rows above cannot express, such as a
// wrong kind in the middle or a missing value.
struct Example {
    // Shown in the output through PrintTo. The test itself is known by its number only.
    const char* name;
    const char* text; // a keyword line, read from the first token on
    const FactoryPlant<Item>* factory;
    // One string per report, which may contain line breaks. An empty list states that the text is
    // read without any report.
    std::vector<std::string> errors;                          // message lines, without the headers
    // A null on the right is a real expectation, namely that the name gives null. It is used for
    // values that are missing after a refusal, and for names in the wrong case such as "address"
    // for "Address".
    std::vector<std::pair<std::string, const char*>> lookups; // parameterByName; null: no value
    const char* objectName;
    // Shows how far reading went. After "COEFFS 1 2 3 4 5 /end COMPU_METHOD" it is Keyword,
    // because the missing sixth number used up the /end. After "MATRIX_DIM 2 3 /end MEASUREMENT"
    // it is BlockEnd, because the optional third number left it alone.
    TokenKind next; // the token after the item
};

void PrintTo(const Example& c, std::ostream* os)
{
    *os << c.name;
}

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, Behave)
{
    const Example& c = GetParam();
    Parse p(c.text);
    const Item* item = readItem(p, c.factory);
    // Must stop the test on a wrong count, since the loop below indexes the errors by the expected
    // number of reports.
    ASSERT_EQ(p.errors.size(), int(2 * c.errors.size())) << p.errors.join(QLatin1Char('|')).toStdString();
    // The message of report i is entry 2 * i + 1, right after its header, so the second report's
    // text is entry 3.
    for (size_t i = 0; i < c.errors.size(); ++i)
        EXPECT_EQ(p.errors[int(2 * i + 1)].toStdString(), c.errors[i]);
    for (const auto& lookup : c.lookups) {
        if (lookup.second) {
            EXPECT_STREQ(item->parameterByName(lookup.first), lookup.second) << lookup.first;
        } else {
            EXPECT_EQ(item->parameterByName(lookup.first), nullptr) << lookup.first;
        }
    }
    // Covers the fallback names as well: a class named by its value takes its keyword in lower
    // case when nothing was stored, so "VERSION \"%1.0\"" gives "version".
    EXPECT_STREQ(item->name, c.objectName);
    // Compares the names of the kinds and not the masks, so a failure prints words such as
    // BlockEnd instead of numbers.
    EXPECT_EQ(A2lLexer::kindName(p.root.nextToken()), A2lLexer::kindName(c.next));
}

// The number cases fix which kinds stand in for others. A decimal integer is taken where Hex is
// expected (ECU_ADDRESS 1008) and where Float is expected (UNIT_CONVERSION 1 0). A hex number is
// refused where Integer or Float is expected, as with FIX_AXIS_PAR 0x10 and COEFFS_LINEAR 0x10. A
// float is refused for Integer and for Hex. The text is kept as written, so 1008 stays "1008",
// except that a leading 0X becomes 0x.
INSTANTIATE_TEST_SUITE_P(
    Parts, Examples,
    ::testing::Values(
        Example{"ecu_address_in_decimal",
                "ECU_ADDRESS 1008",
                itemPlant<ECU_ADDRESS>(),
                {},
                {{"Address", "1008"}},
                "ecu_address",
                Eof},
        Example{"ecu_address_as_a_float",
                "ECU_ADDRESS 10.5",
                itemPlant<ECU_ADDRESS>(),
                {"expected token : Hex\nfind token : Float"},
                {{"Address", nullptr}},
                "ecu_address",
                Eof},
        Example{"fix_axis_par_with_a_hex_offset",
                "FIX_AXIS_PAR 0x10 4 17",
                itemPlant<FIX_AXIS_PAR>(),
                {"expected token : Integer\nfind token : Hex"},
                {{"Offset", "4"}, {"Shift", "17"}, {"Numberapo", nullptr}},
                "FIX_AXIS_PAR",
                Eof},
        Example{"si_exponents_signed",
                "SI_EXPONENTS -2 0 0 0 0 0 0",
                itemPlant<SI_EXPONENTS>(),
                {},
                {{"Length", "-2"}},
                "-2",
                Eof},
        Example{"si_exponents_first_refused",
                "SI_EXPONENTS 1.0 3 0 0 0 0 0",
                itemPlant<SI_EXPONENTS>(),
                {"expected token : Integer\nfind token : Float"},
                {{"Length", "3"}, {"LuminousIntensity", nullptr}},
                "3",
                Eof},
        Example{
            "deposit_absolute", "DEPOSIT ABSOLUTE", itemPlant<DEPOSIT>(), {}, {{"Mode", "ABSOLUTE"}}, "ABSOLUTE", Eof},
        Example{"deposit_lower_case",
                "DEPOSIT absolute",
                itemPlant<DEPOSIT>(),
                {"expected token : Mode\nfind token : Identifier"},
                {{"Mode", nullptr}},
                "deposit",
                Eof},
        Example{"deposit_takes_the_next_keyword",
                "DEPOSIT\nFORMAT \"%4.1\"",
                itemPlant<DEPOSIT>(),
                {"expected token : Mode\nfind token : Keyword\nthe parameter Mode is missing where FORMAT stands"},
                {},
                "deposit",
                StringFormat},
        Example{"format_with_a_conversion_letter",
                "FORMAT \"%8.3f\"",
                itemPlant<FORMAT>(),
                {},
                {{"FormatString", "\"%8.3f\""}},
                "FORMAT",
                Eof},
        Example{"format_string_format",
                "FORMAT \"%8.3\"",
                itemPlant<FORMAT>(),
                {},
                {{"FormatString", "\"%8.3\""}},
                "FORMAT",
                Eof},
        Example{"format_bare_word",
                "FORMAT x",
                itemPlant<FORMAT>(),
                {"expected token : StringFormat\nfind token : Identifier"},
                {{"FormatString", nullptr}},
                "FORMAT",
                Eof},
        Example{"format_after_a_comment",
                "FORMAT /* f */ \"%d\"",
                itemPlant<FORMAT>(),
                {},
                {{"FormatString", "\"%d\""}},
                "FORMAT",
                Eof},
        Example{"extension_of_two_kinds",
                "ECU_ADDRESS_EXTENSION \"x\"",
                itemPlant<ECU_ADDRESS_EXTENSION>(),
                {"expected token : Integer or Hex\nfind token : String"},
                {},
                "ECU_ADDRESS_EXTENSION",
                Eof},
        Example{"extension_decimal",
                "ECU_ADDRESS_EXTENSION -1",
                itemPlant<ECU_ADDRESS_EXTENSION>(),
                {},
                {{"Extension", "-1"}},
                "ECU_ADDRESS_EXTENSION",
                Eof},
        Example{"coeffs_linear_hex_then_integer",
                "COEFFS_LINEAR 0x10 5",
                itemPlant<COEFFS_LINEAR>(),
                {"expected token : Float\nfind token : Hex"},
                {{"float1", "5"}, {"float2", nullptr}},
                "COEFFS_LINEAR",
                Eof},
        Example{"coeffs_with_five_numbers",
                "COEFFS 1 2 3 4 5 /end COMPU_METHOD",
                itemPlant<COEFFS>(),
                {"expected token : Float\nfind token : BlockEnd\nthe parameter float6 is missing where /end stands"},
                {{"float5", "5"}, {"float6", nullptr}},
                "COEFFS",
                Keyword},
        // An integer is a float written without a point, wherever a float is expected.
        Example{"default_value_numeric_integer",
                "DEFAULT_VALUE_NUMERIC -1",
                itemPlant<DEFAULT_VALUE_NUMERIC>(),
                {},
                {{"display_float", "-1"}},
                "-1",
                Eof},
        Example{"default_value_identifier",
                "DEFAULT_VALUE none",
                itemPlant<DEFAULT_VALUE>(),
                {"expected token : String\nfind token : Identifier"},
                {},
                "default_value",
                Eof},
        Example{"extended_limits_hex",
                "EXTENDED_LIMITS 0x00 0xFF",
                itemPlant<EXTENDED_LIMITS>(),
                {"expected token : Float\nfind token : Hex", "expected token : Float\nfind token : Hex"},
                {},
                "EXTENDED_LIMITS",
                Eof},
        Example{"extended_limits_float_and_integer",
                "EXTENDED_LIMITS -1.5e2 250",
                itemPlant<EXTENDED_LIMITS>(),
                {},
                {{"LowerLimit", "-1.5e2"}, {"UpperLimit", "250"}},
                "EXTENDED_LIMITS",
                Eof},
        Example{"unit_conversion_integers",
                "UNIT_CONVERSION 1 0",
                itemPlant<UNIT_CONVERSION>(),
                {},
                {{"Gradient", "1"}, {"Offset", "0"}},
                "UNIT_CONVERSION",
                Eof},
        // A word of the keyword table where a name is expected is the name.
        Example{"display_identifier_table_word",
                "DISPLAY_IDENTIFIER UBYTE",
                itemPlant<DISPLAY_IDENTIFIER>(),
                {},
                {{"display_name", "UBYTE"}},
                "UBYTE",
                Eof},
        Example{"phys_unit_format_text",
                "PHYS_UNIT \"%8.3\"",
                itemPlant<PHYS_UNIT>(),
                {"expected token : String\nfind token : StringFormat"},
                {{"phys_unit", nullptr}},
                "phys_unit",
                Eof},
        Example{"phys_unit_unclosed",
                "PHYS_UNIT \"rpm\n",
                itemPlant<PHYS_UNIT>(),
                {"expected token : String\nfind token : Unknown\n"
                 "(a string that is not closed before the end of its line: \"rpm)"},
                {},
                "phys_unit",
                Eof},
        Example{"address_type_lower_case",
                "ADDRESS_TYPE plong",
                itemPlant<ADDRESS_TYPE>(),
                {"expected token : Addrtype\nfind token : Identifier"},
                {{"address_type", nullptr}},
                "ADDRESS_TYPE",
                Eof},
        Example{"no_axis_pts_y_datasize",
                "NO_AXIS_PTS_Y 2 BYTE",
                itemPlant<NO_AXIS_PTS_Y>(),
                {"expected token : DataType\nfind token : Datasize"},
                {{"Position", "2"}, {"Datatype", nullptr}},
                "NO_AXIS_PTS_Y",
                Eof},
        Example{
            "fnc_values_takes_the_block_end",
            "FNC_VALUES 1 UBYTE COLUMN_DIR /end RECORD_LAYOUT",
            itemPlant<FNC_VALUES>(),
            {"expected token : Addrtype\nfind token : BlockEnd\nthe parameter Addesstype is missing where /end stands"},
            {{"IndexMode", "COLUMN_DIR"}},
            "FNC_VALUES",
            Identifier},
        Example{"matrix_dim_with_two_numbers",
                "MATRIX_DIM 2 3 /end MEASUREMENT",
                itemPlant<MATRIX_DIM>(),
                {},
                {{"xDim", "2"}, {"yDim", "3"}, {"zDim", nullptr}},
                "MATRIX_DIM",
                BlockEnd},
        Example{"matrix_dim_with_one_number",
                "MATRIX_DIM 7 ECU_ADDRESS 0x10",
                itemPlant<MATRIX_DIM>(),
                {},
                {{"xDim", "7"}, {"yDim", nullptr}},
                "MATRIX_DIM",
                Keyword},
        Example{
            "matrix_dim_without_a_number",
            "MATRIX_DIM ECU_ADDRESS 0x10",
            itemPlant<MATRIX_DIM>(),
            {"expected token : Integer\nfind token : Keyword\nthe parameter xDim is missing where ECU_ADDRESS stands",
             "expected token : Integer\nfind token : Hex",
             "expected token : Integer\nfind token : Eof\nthe parameter zDim is missing at the end of the file"},
            {{"xDim", nullptr}},
            "MATRIX_DIM",
            Eof},
        Example{"project_no_digits",
                "PROJECT_NO 4711",
                itemPlant<PROJECT_NO>(),
                {"expected token : Identifier\nfind token : Integer"},
                {},
                "project_no",
                Eof},
        Example{"version_format_text",
                "VERSION \"%1.0\"",
                itemPlant<VERSION>(),
                {"expected token : String\nfind token : StringFormat"},
                {},
                "version",
                Eof},
        Example{"system_constant_value_refused",
                "SYSTEM_CONSTANT \"A\" 5",
                itemPlant<SYSTEM_CONSTANT>(),
                {"expected token : String\nfind token : Integer"},
                {{"Name", "\"A\""}, {"Value", nullptr}},
                "\"A\"",
                Eof},
        Example{"system_constant_name_refused",
                "SYSTEM_CONSTANT x \"1\"",
                itemPlant<SYSTEM_CONSTANT>(),
                {"expected token : String\nfind token : Identifier"},
                {{"Name", "\"1\""}, {"Value", nullptr}},
                "\"1\"",
                Eof},
        Example{"s_rec_layout_quoted",
                "S_REC_LAYOUT \"RL\"",
                itemPlant<S_REC_LAYOUT>(),
                {"expected token : Identifier\nfind token : String"},
                {},
                "s_rec_layout",
                Eof},
        Example{"empty_string_names",
                "ANNOTATION_LABEL \"\"",
                itemPlant<ANNOTATION_LABEL>(),
                {},
                {{"Label", "\"\""}},
                "\"\"",
                Eof},
        Example{
            "read_only_reads_nothing", "READ_ONLY FORMAT", itemPlant<READ_ONLY>(), {}, {{"", nullptr}}, "", Keyword},
        Example{"root_reads_nothing", "ROOT /begin SUB_GROUP", itemPlant<ROOT>(), {}, {}, "", BlockBegin},
        Example{"names_are_exact",
                "ECU_ADDRESS 0x10",
                itemPlant<ECU_ADDRESS>(),
                {},
                {{"Address", "0x10"}, {"address", nullptr}, {"ADDRESS", nullptr}},
                "ecu_address",
                Eof},
        Example{"upper_case_X_is_hex_too",
                "ADDR_EPK 0X10",
                itemPlant<ADDR_EPK>(),
                {},
                {{"Address", "0x10"}},
                "addr_epk",
                Eof},
        // Interface keywords.
        Example{"master_in_hex",
                "MASTER 0x10 0x00",
                itemPlant<MASTER>(),
                {},
                {{"max_bs", "0x10"}, {"min_st", "0x00"}},
                "MASTER",
                Eof},
        Example{"master_8_then_the_block_end",
                "MASTER 8 /end PROTOCOL_LAYER",
                itemPlant<MASTER>(),
                {"expected token : Integer or Hex\nfind token : BlockEnd\nthe parameter min_st is missing where /end "
                 "stands"},
                {{"max_bs", "8"}, {"min_st", nullptr}},
                "MASTER",
                Keyword},
        Example{"master_after_a_word",
                "MASTER abc 16",
                itemPlant<MASTER>(),
                {"expected token : Integer or Hex\nfind token : Identifier"},
                {{"max_bs", "16"}, {"min_st", nullptr}},
                "MASTER",
                Eof},
        Example{"can_id_master_decimal",
                "CAN_ID_MASTER 2016",
                itemPlant<CAN_ID_MASTER>(),
                {},
                {{"can_id_master", "2016"}},
                "CAN_ID_MASTER",
                Eof},
        Example{"address_without_quotes",
                "ADDRESS localhost 5",
                itemPlant<ADDRESS>(),
                {"expected token : String\nfind token : Identifier"},
                {{"IP_ADDRESS", nullptr}},
                "ADDRESS",
                Integer},
        Example{"daq_list_type_word",
                "DAQ_LIST_TYPE DAQ_STIM",
                itemPlant<DAQ_LIST_TYPE>(),
                {},
                {{"DaqListType", "DAQ_STIM"}},
                "DAQ_LIST_TYPE",
                Eof},
        Example{"max_odt_after_a_comment",
                "MAX_ODT /* limit */ 5",
                itemPlant<MAX_ODT>(),
                {},
                {{"MaxOdt", "5"}, {"maxodt", nullptr}},
                "MAX_ODT",
                Eof},
        Example{"max_dlc_required_reads_nothing",
                "MAX_DLC_REQUIRED 8",
                itemPlant<MAX_DLC_REQUIRED>(),
                {},
                {},
                "max_dlc_required",
                Integer},
        Example{"flag_before_the_block_end",
                "CAN_ID_VARIABLE /end QP_BLOB",
                itemPlant<CAN_ID_VARIABLE>(),
                {},
                {{"", nullptr}},
                "can_id_variable",
                BlockEnd},
        Example{"sample_point_in_hex",
                "SAMPLE_POINT 0x4B",
                itemPlant<SAMPLE_POINT>(),
                {},
                {{"sample_point", "0x4B"}},
                "sample_point",
                Eof},
        Example{"sample_point_fraction",
                "SAMPLE_POINT 7.5",
                itemPlant<SAMPLE_POINT>(),
                {"expected token : Integer or Hex\nfind token : Float"},
                {{"sample_point", nullptr}},
                "sample_point",
                Eof},
        // Every number of the CCP description may be written in hexadecimal.
        Example{
            "exclusive_in_hex", "EXCLUSIVE 0x1", itemPlant<EXCLUSIVE>(), {}, {{"exclusive", "0x1"}}, "exclusive", Eof},
        Example{"exclusive_takes_the_block_end",
                "EXCLUSIVE /end RASTER",
                itemPlant<EXCLUSIVE>(),
                {"expected token : Integer or Hex\nfind token : BlockEnd\nthe parameter exclusive is missing where "
                 "/end stands"},
                {{"exclusive", nullptr}},
                "exclusive",
                Keyword},
        Example{"can_id_fixed_decimal",
                "CAN_ID_FIXED 256",
                itemPlant<CAN_ID_FIXED>(),
                {},
                {{"can_id_fixed", "256"}, {"CAN_ID_FIXED", nullptr}},
                "can_id_fixed",
                Eof},
        Example{
            "first_pid_decimal", "FIRST_PID 60", itemPlant<FIRST_PID>(), {}, {{"first_pid", "60"}}, "FIRST_PID", Eof},
        Example{"first_pid_fraction",
                "FIRST_PID 1.5",
                itemPlant<FIRST_PID>(),
                {"expected token : Integer or Hex\nfind token : Float"},
                {},
                "FIRST_PID",
                Eof},
        Example{"length_name_is_exact",
                "LENGTH 8",
                itemPlant<LENGTH>(),
                {},
                {{"Length", "8"}, {"length", nullptr}},
                "length",
                Eof},
        Example{"raster_item_in_hex",
                "RASTER 0x1",
                itemPlant<RASTER_ITEM>(),
                {},
                {{"raster_channel_no", "0x1"}},
                "raster",
                Eof},
        Example{"optional_cmd_word",
                "OPTIONAL_CMD GET_STATUS",
                itemPlant<OPTIONAL_CMD>(),
                {},
                {{"optional_cmd", "GET_STATUS"}},
                "optional_cmd",
                Eof},
        Example{
            "sync_edge_hex", "SYNC_EDGE 0x1", itemPlant<SYNC_EDGE>(), {}, {{"sync_edge", "0x1"}}, "sync_edge", Eof}));

TEST(Items, HeaderNamesTheLineOfTheRefusedToken)
{
    Parse p("BIT_MASK\n\n  \"12\"");
    readItem(p, itemPlant<BIT_MASK>());
    ASSERT_EQ(p.errors.size(), 2);
    EXPECT_EQ(p.errors[0], "BIT_MASK parser : wrong ASAP2 file format at line 3 :");
}

// The import asks for the items of the interface blocks by name in capitals; the object names of
// MAX_DLC_REQUIRED and the CCP items are in lower case.
TEST(Items, InterfaceItemsAreFoundIgnoringCase)
{
    // The text begins after the block's keyword, with the value in front of its items, because the
    // block is constructed directly here and not by a parent that has read XCP_ON_CAN.
    Parse p("0x0100 MAX_DLC_REQUIRED BAUDRATE 500000 /end XCP_ON_CAN");
    auto* can = new XCP_ON_CAN(&p.root);
    p.root.addChildNode(can);
    ASSERT_TRUE(p.errors.isEmpty()) << p.errors.join(QLatin1Char('|')).toStdString();
    // Asked for in capitals and found although the item's own name is in lower case, as the check
    // below shows. Callers may thus use the spelling of the A2L keyword whatever naming rule the
    // class follows.
    const Item* dlc = can->getItem(QStringLiteral("MAX_DLC_REQUIRED"));
    ASSERT_NE(dlc, nullptr);
    EXPECT_STREQ(dlc->name, "max_dlc_required");
    ASSERT_NE(can->getItem(QStringLiteral("BAUDRATE")), nullptr);
    // Ignoring case applies to item names only. Parameter names stay exact, so "baudrate" has to
    // be written as the grammar has it.
    EXPECT_STREQ(can->getItem(QStringLiteral("BAUDRATE"))->parameterByName("baudrate"), "500000");
    // MAX_DLC is the beginning of a name that is present. The null shows that the whole name must
    // match.
    EXPECT_EQ(can->getItem(QStringLiteral("MAX_DLC")), nullptr);
}

// An item found by its name answers for its own parameters only: a display identifier that happens to be named
// ecu_address answers null for "Address".
TEST(Items, LookupByNameMeetsTheFirstItemOfThatName)
{
    // Both items end up with the name ecu_address, the first through its value and the second
    // through its fixed name. The order in the text decides which one a lookup meets.
    Parse p("DISPLAY_IDENTIFIER ecu_address ECU_ADDRESS 0x100");
    readItem(p, itemPlant<DISPLAY_IDENTIFIER>());
    readItem(p, itemPlant<ECU_ADDRESS>());
    ASSERT_TRUE(p.errors.isEmpty());
    // getItem compares object names and not keywords or classes, and returns the first match in
    // reading order, which here is the display identifier.
    Item* found = p.root.getItem(QStringLiteral("ECU_ADDRESS"));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->className(), "DISPLAY_IDENTIFIER");
    // The lookup does not go on to the second item of that name. Code that needs the address has
    // to check the class of what it found, since null here does not mean that no address was
    // given.
    EXPECT_EQ(found->parameterByName("Address"), nullptr);
    // The address was read and is still there. It can be reached through its position in the list,
    // 1 for the second item read.
    EXPECT_STREQ(p.root.optionalItems()[1]->parameterByName("Address"), "0x100");
}

} // namespace
