// The grammar itself: one step per keyword, giving its fixed parameters (name and kind mask, in reading order)
// and, for a block, the keywords that may follow them inside the block: each with its occurrence mark (Once:
// at most once; Any: any number of times) and its factory.
#include "a2l_blocks.h"
#include "a2l_characteristics.h"
#include "a2l_interface_blocks.h"
#include "a2l_items.h"
#include "a2l_lists.h"
#include "a2l_syntax_table.h"
#include "a2l_tables.h"

namespace {

using namespace A2lToken;
using B = A2lBlockEntry;
using I = A2lItemEntry;
using A2lOccurs::Any;
using A2lOccurs::Once;

// A number of the CCP description: its AML gives uchar, uint or ulong, which files write in decimal or in
// hexadecimal alike.
constexpr TokenKind CcpNumber = Integer | Hex;

// Gives the address of the one static factory object for item class X. The address is a
// compile-time constant, so a table row stores a plain pointer and no item is built while the
// table is filled. Keyword text and class are paired by hand in each row, which is why
// "BYTE_ORDER" can lead to the class Byte_Order.
template <class X>
constexpr const FactoryPlant<Item>* itemOf()
{
    return &Factory<Item, X>::instance;
}
// The counterpart of itemOf for keywords that open a nested block: its factories are typed on
// Node, those of itemOf on Item. The two pointer types keep apart the two keyword lists that
// setBlock takes.
template <class X>
constexpr const FactoryPlant<Node>* blockOf()
{
    return &Factory<Node, X>::instance;
}

} // namespace

// Fills the block half of the grammar. The arguments of setBlock go by position: entry, fixed
// parameters, nested blocks (blockOf rows), then single keywords (itemOf rows). A block with
// keywords but no nested blocks therefore needs the empty braces in third place. The order of the
// fixed parameters is the order in the file, and constructors fetch them by index, so inserting or
// moving one shifts the indexes used elsewhere.
void A2lSyntaxTable::fillBlocks()
{
    // The identifier lists (SUB_FUNCTION, IN_MEASUREMENT, OUT_MEASUREMENT, DEF_CHARACTERISTIC,
    // REF_CHARACTERISTIC, REF_MEASUREMENT, FUNCTION_LIST, SUB_GROUP) have neither fixed parameters nor optional
    // keywords: their entries stay empty.
    setBlock(B::kANNOTATION, {}, {{"ANNOTATION_TEXT", Once, blockOf<ANNOTATION_TEXT>()}},
             {{"ANNOTATION_LABEL", Once, itemOf<ANNOTATION_LABEL>()},
              {"ANNOTATION_ORIGIN", Once, itemOf<ANNOTATION_ORIGIN>()}});
    // The text is a single fixed String, with no keyword after it. The row in ANNOTATION that
    // leads here is marked Once, so an annotation holds at most one text block.
    setBlock(B::kANNOTATION_TEXT, {{"Annotation_text", String}});
    // No fixed parameters: the block consists of its optional keywords alone. The two shifts read
    // a count in fillItems, while SIGN_EXTEND is a flag and reads nothing.
    setBlock(B::kBIT_OPERATION, {}, {},
             {{"LEFT_SHIFT", Once, itemOf<BIT_OPERATION_SHIFT_LEFT>()},
              {"RIGHT_SHIFT", Once, itemOf<BIT_OPERATION_SHIFT_RIGHT>()},
              {"SIGN_EXTEND", Once, itemOf<BIT_OPERATION_SIGN_EXTEND>()}});
    // One entry serves both protocol families: SOURCE, RASTER and TP_BLOB describe CCP, while DAQ,
    // PROTOCOL_LAYER and the XCP_ON_ blocks describe XCP. The row does not link the keywords to
    // the value of Name, so either set is admitted under any name. SOURCE, RASTER and DAQ may
    // repeat; the transport and protocol blocks may not.
    setBlock(B::kIF_DATA, {{"Name", Identifier}},
             {{"SOURCE", Any, blockOf<SOURCE>()},
              {"RASTER", Any, blockOf<RASTER>()},
              {"TP_BLOB", Once, blockOf<TP_BLOB>()},
              {"XCP_ON_CAN", Once, blockOf<XCP_ON_CAN>()},
              {"DAQ", Any, blockOf<DAQ>()},
              {"XCP_ON_UDP_IP", Once, blockOf<XCP_ON_UDP_IP>()},
              {"XCP_ON_TCP_IP", Once, blockOf<XCP_ON_TCP_IP>()},
              {"PROTOCOL_LAYER", Once, blockOf<PROTOCOL_LAYER>()}});
    // Both periods take either notation, so 10 and 0xA fit the mask alike. The nested QP_BLOB
    // carries the details of the DAQ list that belongs to this source.
    setBlock(B::kSOURCE, {{"daq_name", String}, {"PeriodCSE", CcpNumber}, {"PeriodRate", CcpNumber}},
             {{"QP_BLOB", Once, blockOf<QP_BLOB>()}}, {{"DISPLAY_IDENTIFIER", Once, itemOf<DISPLAY_IDENTIFIER>()}});
    // This is RASTER as a block directly inside IF_DATA. Inside QP_BLOB the same word is a single
    // keyword with one number, so the enclosing block decides which meaning applies.
    setBlock(B::kRASTER,
             {{"Name", String},
              {"ShortName", String},
              {"ChanelNo", CcpNumber},
              {"PeriodCSE", CcpNumber},
              {"PeriodRate", CcpNumber}},
             {}, {{"EXCLUSIVE", Once, itemOf<EXCLUSIVE>()}});
    // RASTER leads here to the class RASTER_ITEM, because the name RASTER already belongs to the
    // block class listed under IF_DATA. EXCLUSIVE is shared with that block, and FIRST_PID with
    // DAQ_LIST.
    setBlock(B::kQP_BLOB, {{"daq_number", CcpNumber}}, {},
             {{"LENGTH", Once, itemOf<LENGTH>()},
              {"CAN_ID_VARIABLE", Once, itemOf<CAN_ID_VARIABLE>()},
              {"CAN_ID_FIXED", Once, itemOf<CAN_ID_FIXED>()},
              {"EXCLUSIVE", Once, itemOf<EXCLUSIVE>()},
              {"REDUCTION_ALLOWED", Once, itemOf<REDUCTION_ALLOWED>()},
              {"FIRST_PID", Once, itemOf<FIRST_PID>()},
              {"RASTER", Once, itemOf<RASTER_ITEM>()}});
    // The versions and the station address admit hexadecimal only, whereas the two CAN identifiers
    // and the byte order admit decimal as well. OPTIONAL_CMD is the one keyword here that may
    // repeat, as every line of it names one command.
    setBlock(B::kTP_BLOB,
             {{"ccp_version", Hex},
              {"blob_version", Hex},
              {"can_id_send", Integer | Hex},
              {"can_id_recv", Integer | Hex},
              {"station_address", Hex},
              {"byte_order", CcpNumber}},
             {},
             {{"BAUDRATE", Once, itemOf<BAUDRATE>()},
              {"SAMPLE_POINT", Once, itemOf<SAMPLE_POINT>()},
              {"SAMPLE_RATE", Once, itemOf<SAMPLE_RATE>()},
              {"BTL_CYCLES", Once, itemOf<BTL_CYCLES>()},
              {"SJW", Once, itemOf<SJW>()},
              {"SYNC_EDGE", Once, itemOf<SYNC_EDGE>()},
              {"DAQ_MODE", Once, itemOf<DAQ_MODE>()},
              {"BYTES_ONLY", Once, itemOf<BYTES_ONLY>()},
              {"RESUME_SUPPORTED", Once, itemOf<RESUME_SUPPORTED>()},
              {"STORE_SUPPORTED", Once, itemOf<STORE_SUPPORTED>()},
              {"CONSISTENCY", Once, itemOf<CONSISTENCY>()},
              {"ADDRESS_EXTENSION", Once, itemOf<ADDRESS_EXTENSION>()},
              {"OPTIONAL_CMD", Any, itemOf<OPTIONAL_CMD>()}});
    // One such block describes one axis, and CHARACTERISTIC may hold several of them. Where the
    // axis points come from is left to the optional keywords: AXIS_PTS_REF names a separate
    // AXIS_PTS object, while the FIX_AXIS_PAR keywords give numbers from which the points are
    // computed.
    setBlock(B::kAXIS_DESCR,
             {{"Attribute", Attribute},
              {"InputQuantity", Identifier},
              {"Conversion", Identifier},
              {"MaxAxisPoints", Integer},
              {"LowerLimit", Float},
              {"UpperLimit", Float}},
             {},
             {{"FORMAT", Once, itemOf<FORMAT>()},
              {"EXTENDED_LIMITS", Once, itemOf<EXTENDED_LIMITS>()},
              {"DEPOSIT", Once, itemOf<DEPOSIT>()},
              {"AXIS_PTS_REF", Once, itemOf<AXIS_PTS_REF>()},
              {"FIX_AXIS_PAR", Once, itemOf<FIX_AXIS_PAR>()},
              {"FIX_AXIS_PAR_DIST", Once, itemOf<FIX_AXIS_PAR_DIST>()},
              {"READ_ONLY", Once, itemOf<READ_ONLY>()},
              {"BYTE_ORDER", Once, itemOf<Byte_Order>()}});
    // The handle is one hexadecimal value. Further handles are written as further
    // CALIBRATION_HANDLE blocks, which the parent block admits any number of times.
    setBlock(B::kCALIBRATION_HANDLE, {{"Handle", Hex}}, {},
             {{"CALIBRATION_HANDLE_TEXT", Once, itemOf<CALIBRATION_HANDLE_TEXT>()}});
    setBlock(B::kCALIBRATION_METHOD, {{"Method", String}, {"Version", Integer}},
             {{"CALIBRATION_HANDLE", Any, blockOf<CALIBRATION_HANDLE>()}});
    // The address is a fixed parameter, so a characteristic cannot omit it; in MEASUREMENT it is
    // the optional keyword ECU_ADDRESS instead. AXIS_DESCR is marked Any because the number of
    // axes depends on Type: a CURVE has one and a MAP has two. The table does not compare that
    // number with Type.
    setBlock(B::kCHARACTERISTIC,
             {{"Name", Identifier},
              {"LongIdentifier", String},
              {"Type", Type},
              {"Adress", Hex},
              {"Deposit", Identifier},
              {"MaxDiff", Float},
              {"Conversion", Identifier},
              {"LowerLimit", Float},
              {"UpperLimit", Float}},
             {{"IF_DATA", Any, blockOf<IF_DATA>()},
              {"ANNOTATION", Any, blockOf<ANNOTATION>()},
              {"AXIS_DESCR", Any, blockOf<AXIS_DESCR>()},
              {"FUNCTION_LIST", Once, blockOf<FUNCTION_LIST>()}},
             {{"BIT_MASK", Once, itemOf<BIT_MASK>()},
              {"BYTE_ORDER", Once, itemOf<Byte_Order>()},
              {"FORMAT", Once, itemOf<FORMAT>()},
              {"EXTENDED_LIMITS", Once, itemOf<EXTENDED_LIMITS>()},
              {"NUMBER", Once, itemOf<NUMBER>()},
              {"READ_ONLY", Once, itemOf<READ_ONLY>()},
              {"MAX_REFRESH", Once, itemOf<MAX_REFRESH>()},
              {"DISPLAY_IDENTIFIER", Once, itemOf<DISPLAY_IDENTIFIER>()},
              {"ECU_ADDRESS_EXTENSION", Once, itemOf<ECU_ADDRESS_EXTENSION>()},
              {"MATRIX_DIM", Once, itemOf<MATRIX_DIM>()}});
    // The value pairs stand between the fixed parameters and the optional keywords, and are not
    // part of this entry. The COMPU_TAB constructor reads them itself, taking their number from
    // parameter(3), so NumberValuePairs must stay fourth.
    setBlock(B::kCOMPU_TAB,
             {{"Name", Identifier},
              {"LongIdentifier", String},
              {"ConversionType", ConversionType},
              {"NumberValuePairs", Integer}},
             {},
             {{"DEFAULT_VALUE", Once, itemOf<DEFAULT_VALUE>()},
              {"DEFAULT_VALUE_NUMERIC", Once, itemOf<DEFAULT_VALUE_NUMERIC>()}});
    // The count may also be hexadecimal here, and the constructor of COMPU_VTAB converts it
    // accordingly: 0x10 announces 16 pairs. As in COMPU_TAB it is read by index 3.
    setBlock(B::kCOMPU_VTAB,
             {{"Name", Identifier},
              {"LongIdentifier", String},
              {"ConversionType", ConversionType},
              {"NumberValuePairs", Integer | Hex}},
             {}, {{"DEFAULT_VALUE", Once, itemOf<DEFAULT_VALUE>()}});
    // There is no ConversionType in this block, so the count is the third parameter, and the
    // constructor of COMPU_VTAB_RANGE reads it at index 2 rather than 3.
    setBlock(B::kCOMPU_VTAB_RANGE, {{"Name", Identifier}, {"LongIdentifier", String}, {"NumberValuePairs", Integer}},
             {}, {{"DEFAULT_VALUE", Once, itemOf<DEFAULT_VALUE>()}});
    // The layout resembles CHARACTERISTIC but has no Type, and adds InputQuantity and
    // MaxAxisPoints. DEPOSIT may repeat in this block, while AXIS_DESCR and MOD_COMMON admit it
    // once.
    setBlock(B::kAXIS_PTS,
             {{"Name", Identifier},
              {"LongIdentifier", String},
              {"Adress", Hex},
              {"InputQuantity", Identifier},
              {"Deposit", Identifier},
              {"MaxDiff", Float},
              {"Conversion", Identifier},
              {"MaxAxisPoints", Integer},
              {"LowerLimit", Float},
              {"UpperLimit", Float}},
             {{"IF_DATA", Any, blockOf<IF_DATA>()},
              {"ANNOTATION", Any, blockOf<ANNOTATION>()},
              {"FUNCTION_LIST", Once, blockOf<FUNCTION_LIST>()}},
             {{"READ_ONLY", Once, itemOf<READ_ONLY>()},
              {"FORMAT", Once, itemOf<FORMAT>()},
              {"EXTENDED_LIMITS", Once, itemOf<EXTENDED_LIMITS>()},
              {"DEPOSIT", Any, itemOf<DEPOSIT>()},
              {"DISPLAY_IDENTIFIER", Once, itemOf<DISPLAY_IDENTIFIER>()},
              {"ECU_ADDRESS_EXTENSION", Once, itemOf<ECU_ADDRESS_EXTENSION>()},
              {"BYTE_ORDER", Once, itemOf<Byte_Order>()}});
    // Apart from the name, a record layout is made of optional keywords. The ones that place data
    // carry their own Position parameter, so the order in which they are written here or in a file
    // does not set the order in memory. The alignment keywords are the same items that MOD_COMMON
    // uses.
    setBlock(B::kRECORD_LAYOUT, {{"Name", Identifier}}, {},
             {{"NO_AXIS_PTS_X", Once, itemOf<NO_AXIS_PTS_X>()},
              {"NO_AXIS_PTS_Y", Once, itemOf<NO_AXIS_PTS_Y>()},
              {"AXIS_PTS_X", Once, itemOf<AXIS_PTS_X>()},
              {"AXIS_PTS_Y", Once, itemOf<AXIS_PTS_Y>()},
              {"FNC_VALUES", Once, itemOf<FNC_VALUES>()},
              {"SRC_ADDR_X", Once, itemOf<SRC_ADDR_X>()},
              {"SRC_ADDR_Y", Once, itemOf<SRC_ADDR_Y>()},
              {"ALIGNMENT_BYTE", Once, itemOf<ALIGNMENT_BYTE>()},
              {"ALIGNMENT_LONG", Once, itemOf<ALIGNMENT_LONG>()},
              {"ALIGNMENT_WORD", Once, itemOf<ALIGNMENT_WORD>()},
              {"ALIGNMENT_FLOAT32_IEEE", Once, itemOf<ALIGNMENT_FLOAT32_IEEE>()},
              {"ALIGNMENT_FLOAT64_IEEE", Once, itemOf<ALIGNMENT_FLOAT64_IEEE>()},
              {"STATIC_RECORD_LAYOUT", Once, itemOf<STATIC_RECORD_LAYOUT>()}});
    // Format has its own kind, StringFormat, in place of String; the FORMAT keyword uses that kind
    // too. FORMULA, the coefficients and the table reference are all optional, and the entry does
    // not check that the one present suits ConversionType.
    setBlock(B::kCOMPU_METHOD,
             {{"Name", Identifier},
              {"LongIdentifier", String},
              {"ConversionType", ConversionType},
              {"Format", StringFormat},
              {"Unit", String}},
             {{"FORMULA", Once, blockOf<FORMULA>()}},
             {{"COEFFS", Once, itemOf<COEFFS>()},
              {"COEFFS_LINEAR", Once, itemOf<COEFFS_LINEAR>()},
              {"COMPU_TAB_REF", Once, itemOf<COMPU_TAB_REF>()},
              {"REF_UNIT", Once, itemOf<REF_UNIT>()},
              {"STATUS_STRING_REF", Once, itemOf<STATUS_STRING_REF>()}});
    // A measurement may lack an address altogether, since ECU_ADDRESS is an optional keyword.
    // DataType stands third, ahead of the conversion, because the block has no record layout to
    // take its type from.
    setBlock(B::kMEASUREMENT,
             {{"Name", Identifier},
              {"LongIdentifier", String},
              {"DataType", DataType},
              {"Conversion", Identifier},
              {"Resolution", Integer},
              {"Accuracy", Float},
              {"LowerLimit", Float},
              {"UpperLimit", Float}},
             {{"IF_DATA", Any, blockOf<IF_DATA>()},
              {"ANNOTATION", Any, blockOf<ANNOTATION>()},
              {"BIT_OPERATION", Once, blockOf<BIT_OPERATION>()}},
             {{"FORMAT", Once, itemOf<FORMAT>()},
              {"ECU_ADDRESS", Once, itemOf<ECU_ADDRESS>()},
              {"ARRAY_SIZE", Once, itemOf<ARRAY_SIZE>()},
              {"BIT_MASK", Once, itemOf<BIT_MASK>()},
              {"BYTE_ORDER", Once, itemOf<Byte_Order>()},
              {"DISPLAY_IDENTIFIER", Once, itemOf<DISPLAY_IDENTIFIER>()},
              {"ECU_ADDRESS_EXTENSION", Once, itemOf<ECU_ADDRESS_EXTENSION>()},
              {"MATRIX_DIM", Once, itemOf<MATRIX_DIM>()},
              {"ADDRESS_TYPE", Once, itemOf<ADDRESS_TYPE>()},
              {"PHYS_UNIT", Once, itemOf<PHYS_UNIT>()}});
    // The formula text is kept as one String and is not broken down by the grammar. The inverse,
    // when present, comes as the separate keyword FORMULA_INV.
    setBlock(B::kFORMULA, {{"formula", String}}, {}, {{"FORMULA_INV", Once, itemOf<FORMULA_INV>()}});
    // Each nested list may occur once, so a function names all objects of one role in a single
    // block. The lists refer to objects by identifier only; the objects themselves are defined in
    // MODULE.
    setBlock(B::kFUNCTION, {{"Name", Identifier}, {"LongIdentifier", String}},
             {{"DEF_CHARACTERISTIC", Once, blockOf<DEF_CHARACTERISTIC>()},
              {"REF_CHARACTERISTIC", Once, blockOf<REF_CHARACTERISTIC>()},
              {"LOC_MEASUREMENT", Once, blockOf<LOC_MEASUREMENT>()},
              {"IN_MEASUREMENT", Once, blockOf<IN_MEASUREMENT>()},
              {"OUT_MEASUREMENT", Once, blockOf<OUT_MEASUREMENT>()},
              {"SUB_FUNCTION", Once, blockOf<SUB_FUNCTION>()}},
             {{"FUNCTION_VERSION", Once, itemOf<FUNCTION_VERSION>()}});
    // A hierarchy arises by reference: SUB_GROUP lists the names of other groups, and the groups
    // themselves stand side by side in MODULE. ROOT is a flag without a value that marks the top
    // of such a hierarchy.
    setBlock(B::kGROUP, {{"GroupName", Identifier}, {"GroupLongIdentifier", String}},
             {{"IF_DATA", Any, blockOf<IF_DATA>()},
              {"ANNOTATION", Any, blockOf<ANNOTATION>()},
              {"FUNCTION_LIST", Once, blockOf<FUNCTION_LIST>()},
              {"REF_CHARACTERISTIC", Once, blockOf<REF_CHARACTERISTIC>()},
              {"REF_MEASUREMENT", Once, blockOf<REF_MEASUREMENT>()},
              {"SUB_GROUP", Once, blockOf<SUB_GROUP>()}},
             {{"ROOT", Once, itemOf<ROOT>()}});
    // VERSION is shared with MOD_PAR, so both blocks read it through the same entry in fillItems.
    setBlock(B::kHEADER, {{"Comment", String}}, {},
             {{"PROJECT_NO", Once, itemOf<PROJECT_NO>()}, {"VERSION", Once, itemOf<VERSION>()}});
    // The outermost block of the grammar: no other entry lists PROJECT as a nested keyword. It
    // takes one header at most, but any number of modules.
    setBlock(B::kPROJECT, {{"name", Identifier}, {"LongIdentifier", String}},
             {{"HEADER", Once, blockOf<HEADER>()}, {"MODULE", Any, blockOf<MODULE>()}});
    // The container of the named objects that other blocks refer to by identifier. MOD_PAR,
    // MOD_COMMON and A2ML hold settings for the whole module and may appear once; the other blocks
    // may repeat. GROUP is built by the class GGROUP, so the keyword and the class name differ
    // here.
    setBlock(B::kMODULE, {{"name", Identifier}, {"LongIdentifier", String}},
             {{"MEASUREMENT", Any, blockOf<MEASUREMENT>()},
              {"CHARACTERISTIC", Any, blockOf<CHARACTERISTIC>()},
              {"AXIS_PTS", Any, blockOf<AXIS_PTS>()},
              {"A2ML", Once, blockOf<A2ML>()},
              {"MOD_PAR", Once, blockOf<MOD_PAR>()},
              {"IF_DATA", Any, blockOf<IF_DATA>()},
              {"FUNCTION", Any, blockOf<FUNCTION>()},
              {"MOD_COMMON", Once, blockOf<MOD_COMMON>()},
              {"COMPU_METHOD", Any, blockOf<COMPU_METHOD>()},
              {"COMPU_TAB", Any, blockOf<COMPU_TAB>()},
              {"COMPU_VTAB", Any, blockOf<COMPU_VTAB>()},
              {"COMPU_VTAB_RANGE", Any, blockOf<COMPU_VTAB_RANGE>()},
              {"RECORD_LAYOUT", Any, blockOf<RECORD_LAYOUT>()},
              {"GROUP", Any, blockOf<GGROUP>()},
              {"UNIT", Any, blockOf<UNIT>()}});
    // PrgType, Memorytype and Attribute each have a token kind of their own, so swapping two of
    // them in a file does not fit the masks. The five offsets are fixed parameters, and a segment
    // that has no use for them still has to write five integers.
    setBlock(B::kMEMORY_SEGMENT,
             {{"Name", Identifier},
              {"LongIdentifier", String},
              {"PrgType", PrgType},
              {"Memorytype", MemoryType},
              {"Attribute", MemAttribute},
              {"Address", Hex},
              {"Size", Hex},
              {"Offset1", Integer},
              {"Offset2", Integer},
              {"Offset3", Integer},
              {"Offset4", Integer},
              {"Offset5", Integer}},
             {{"IF_DATA", Any, blockOf<IF_DATA>()}});
    // Unlike MEMORY_SEGMENT this block has no name and no description: it starts directly with
    // PrgType, and it leaves out Memorytype and Attribute.
    setBlock(B::kMEMORY_LAYOUT,
             {{"PrgType", PrgType},
              {"Address", Hex},
              {"Size", Hex},
              {"Offset1", Integer},
              {"Offset2", Integer},
              {"Offset3", Integer},
              {"Offset4", Integer},
              {"Offset5", Integer}},
             {{"IF_DATA", Any, blockOf<IF_DATA>()}});
    // Byte order, alignments and deposit mode for the module as a whole. The same keywords occur
    // again in AXIS_DESCR, AXIS_PTS or RECORD_LAYOUT, where they speak for one object.
    // ALIGNMENT_INT64 is listed in this block alone.
    setBlock(B::kMOD_COMMON, {{"Comment", String}}, {},
             {{"BYTE_ORDER", Once, itemOf<Byte_Order>()},
              {"ALIGNMENT_BYTE", Once, itemOf<ALIGNMENT_BYTE>()},
              {"ALIGNMENT_WORD", Once, itemOf<ALIGNMENT_WORD>()},
              {"ALIGNMENT_LONG", Once, itemOf<ALIGNMENT_LONG>()},
              {"S_REC_LAYOUT", Once, itemOf<S_REC_LAYOUT>()},
              {"DEPOSIT", Once, itemOf<DEPOSIT>()},
              {"DATA_SIZE", Once, itemOf<DATA_SIZE>()},
              {"ALIGNMENT_FLOAT32_IEEE", Once, itemOf<ALIGNMENT_FLOAT32_IEEE>()},
              {"ALIGNMENT_FLOAT64_IEEE", Once, itemOf<ALIGNMENT_FLOAT64_IEEE>()},
              {"ALIGNMENT_INT64", Once, itemOf<ALIGNMENT_INT64>()}});
    // ADDR_EPK, SUPPLIER and SYSTEM_CONSTANT may repeat, as a module can define many system
    // constants, each on its own keyword. The remaining single keywords are limited to one.
    setBlock(B::kMOD_PAR, {{"Comment", String}},
             {{"MEMORY_SEGMENT", Any, blockOf<MEMORY_SEGMENT>()},
              {"MEMORY_LAYOUT", Any, blockOf<MEMORY_LAYOUT>()},
              {"CALIBRATION_METHOD", Any, blockOf<CALIBRATION_METHOD>()}},
             {{"VERSION", Once, itemOf<VERSION>()},
              {"ADDR_EPK", Any, itemOf<ADDR_EPK>()},
              {"CUSTOMER", Once, itemOf<CUSTOMER>()},
              {"CUSTOMER_NO", Once, itemOf<CUSTOMER_NO>()},
              {"EPK", Once, itemOf<EPK>()},
              {"USER", Once, itemOf<USER>()},
              {"ECU", Once, itemOf<ECU>()},
              {"CPU_TYPE", Once, itemOf<CPU_TYPE>()},
              {"PHONE_NO", Once, itemOf<PHONE_NO>()},
              {"SUPPLIER", Any, itemOf<SUPPLIER>()},
              {"SYSTEM_CONSTANT", Any, itemOf<SYSTEM_CONSTANT>()}});
    // A derived unit names its base through REF_UNIT, with UNIT_CONVERSION giving the gradient and
    // offset; SI_EXPONENTS describes a unit by its powers of the SI base units.
    setBlock(B::kUNIT, {{"Name", Identifier}, {"LongIdentifier", String}, {"Display", String}, {"Type", UnitType}}, {},
             {{"REF_UNIT", Once, itemOf<REF_UNIT>()},
              {"SI_EXPONENTS", Once, itemOf<SI_EXPONENTS>()},
              {"UNIT_CONVERSION", Once, itemOf<UNIT_CONVERSION>()}});
    // From BAUDRATE to ADDRESS_EXTENSION the keywords are the same items as in TP_BLOB. A change
    // to one of those entries in fillItems therefore alters what both the CCP and the XCP
    // description accept.
    setBlock(B::kXCP_ON_CAN, {{"Version", Hex}}, {},
             {{"CAN_ID_MASTER", Once, itemOf<CAN_ID_MASTER>()},
              {"CAN_ID_SLAVE", Once, itemOf<CAN_ID_SLAVE>()},
              {"BAUDRATE", Once, itemOf<BAUDRATE>()},
              {"SAMPLE_POINT", Once, itemOf<SAMPLE_POINT>()},
              {"SAMPLE_RATE", Once, itemOf<SAMPLE_RATE>()},
              {"BTL_CYCLES", Once, itemOf<BTL_CYCLES>()},
              {"SJW", Once, itemOf<SJW>()},
              {"SYNC_EDGE", Once, itemOf<SYNC_EDGE>()},
              {"DAQ_MODE", Once, itemOf<DAQ_MODE>()},
              {"BYTES_ONLY", Once, itemOf<BYTES_ONLY>()},
              {"RESUME_SUPPORTED", Once, itemOf<RESUME_SUPPORTED>()},
              {"STORE_SUPPORTED", Once, itemOf<STORE_SUPPORTED>()},
              {"CONSISTENCY", Once, itemOf<CONSISTENCY>()},
              {"ADDRESS_EXTENSION", Once, itemOf<ADDRESS_EXTENSION>()},
              {"MAX_DLC_REQUIRED", Any, itemOf<MAX_DLC_REQUIRED>()}});
    // The enumerated settings are read as plain identifiers, so the grammar does not check their
    // spelling against a list of permitted words. The numbers may be decimal or hexadecimal.
    // Events and DAQ lists repeat as nested blocks.
    setBlock(B::kDAQ,
             {{"DaqMode", Identifier},
              {"MaxDaq", Integer | Hex},
              {"MaxEvtChn", Integer | Hex},
              {"MinDaq", Integer | Hex},
              {"OptType", Identifier},
              {"AddrExt", Identifier},
              {"IdfType", Identifier},
              {"ODTEntrySize", Identifier},
              {"MaxOdtEntrySize", Integer | Hex}},
             {{"EVENT", Any, blockOf<EVENT>()},
              {"TIMESTAMP_SUPPORTED", Once, blockOf<TIMESTAMP_SUPPORTED>()},
              {"DAQ_LIST", Any, blockOf<DAQ_LIST>()}},
             {{"RESUME_SUPPORTED", Once, itemOf<RESUME_SUPPORTED>()}});
    // An event is made of fixed parameters alone, so its values are known purely by position and
    // none can be skipped.
    setBlock(B::kEVENT, {{"NameLong", String},
                         {"NameShort", String},
                         {"Id", Integer | Hex},
                         {"DaqListType", Identifier},
                         {"MaxDaqList", Integer | Hex},
                         {"TimeCycle", Integer | Hex},
                         {"TimeUnit", Integer | Hex},
                         {"Priority", Integer | Hex}});
    // Although the name reads like the flags RESUME_SUPPORTED and STORE_SUPPORTED, this is a block
    // with three parameters and belongs among the block entries.
    setBlock(B::kTIMESTAMP_SUPPORTED, {{"Ticks", Hex}, {"Size", Identifier}, {"Resolution", Identifier}});
    // The list number is the one required value. FIRST_PID is the same item as in QP_BLOB, so a
    // wider or narrower mask there applies here too.
    setBlock(B::kDAQ_LIST, {{"DaqNumber", Integer | Hex}}, {},
             {{"DAQ_LIST_TYPE", Once, itemOf<DAQ_LIST_TYPE>()},
              {"MAX_ODT", Once, itemOf<MAX_ODT>()},
              {"MAX_ODT_ENTRIES", Once, itemOf<MAX_ODT_ENTRIES>()},
              {"FIRST_PID", Once, itemOf<FIRST_PID>()},
              {"EVENT_FIXED", Once, itemOf<EVENT_FIXED>()}});
    // The host is given by either ADDRESS or HOST_NAME. Both are optional to the grammar, so a
    // block with both or neither also fits this entry. XCP_ON_TCP_IP has the same shape.
    setBlock(B::kXCP_ON_UDP_IP, {{"Version", Hex}, {"Port", Integer | Hex}}, {},
             {{"ADDRESS", Once, itemOf<ADDRESS>()}, {"HOST_NAME", Once, itemOf<HOST_NAME>()}});
    setBlock(B::kXCP_ON_TCP_IP, {{"Version", Hex}, {"Port", Integer | Hex}}, {},
             {{"ADDRESS", Once, itemOf<ADDRESS>()}, {"HOST_NAME", Once, itemOf<HOST_NAME>()}});
    // COMMUNICATION_MODE_SUPPORTED, BLOCK, SLAVE and MASTER follow one another in a file as one
    // phrase. The table treats them as separate keywords on one level, which is why each has its
    // own row and the phrase needs no nested block.
    setBlock(B::kPROTOCOL_LAYER,
             {{"Version", Hex},
              {"ARR0", Integer | Hex},
              {"ARR1", Integer | Hex},
              {"ARR2", Integer | Hex},
              {"ARR3", Integer | Hex},
              {"ARR4", Integer | Hex},
              {"ARR5", Integer | Hex},
              {"ARR6", Integer | Hex},
              {"MaxCTO", Integer | Hex},
              {"MaxDTO", Integer | Hex},
              {"ByteOrder", Identifier},
              {"AddressGranByte", Identifier}},
             {},
             {{"OPTIONAL_CMD", Any, itemOf<OPTIONAL_CMD>()},
              {"COMMUNICATION_MODE_SUPPORTED", Once, itemOf<COMM_MODE_SUPP>()},
              {"SLAVE", Once, itemOf<SLAVE>()},
              {"MASTER", Once, itemOf<MASTER>()},
              {"BLOCK", Once, itemOf<BLOCK>()}});
}

// Fills the keyword half of the grammar. An entry belongs to the keyword and not to the block it
// stands in, so one entry serves every block that lists the keyword; FORMAT, for example, is used
// by four blocks. Before a mask or a parameter is changed here, the rows in fillBlocks that name
// the item have to be looked through.
void A2lSyntaxTable::fillItems()
{
    // The flags (SIGN_EXTEND, READ_ONLY, ROOT, STATIC_RECORD_LAYOUT, CAN_ID_VARIABLE, REDUCTION_ALLOWED,
    // BYTES_ONLY, RESUME_SUPPORTED, STORE_SUPPORTED, MAX_DLC_REQUIRED, COMMUNICATION_MODE_SUPPORTED, BLOCK,
    // SLAVE) read no token: their entries stay empty.
    setItem(I::kADDR_EPK, {{"Address", Hex}});
    // The alignment entries have the same shape, one decimal border each, and serve both
    // MOD_COMMON and RECORD_LAYOUT, with the exception of ALIGNMENT_INT64.
    setItem(I::kALIGNMENT_BYTE, {{"AlignmentBorder", Integer}});
    setItem(I::kALIGNMENT_FLOAT32_IEEE, {{"AlignmentBorder", Integer}});
    setItem(I::kALIGNMENT_INT64, {{"AlignmentBorder", Integer}});
    setItem(I::kALIGNMENT_FLOAT64_IEEE, {{"AlignmentBorder", Integer}});
    setItem(I::kALIGNMENT_LONG, {{"AlignmentBorder", Integer}});
    setItem(I::kALIGNMENT_WORD, {{"AlignmentBorder", Integer}});
    // The entries of the shifts follow the keywords LEFT_SHIFT and RIGHT_SHIFT, while their
    // classes are named BIT_OPERATION_SHIFT_LEFT and BIT_OPERATION_SHIFT_RIGHT.
    setItem(I::kLEFT_SHIFT, {{"ShiftLeft", Integer}});
    setItem(I::kRIGHT_SHIFT, {{"ShiftRight", Integer}});
    setItem(I::kANNOTATION_LABEL, {{"Label", String}});
    setItem(I::kANNOTATION_ORIGIN, {{"Origin", String}});
    setItem(I::kARRAY_SIZE, {{"Number", Integer}});
    setItem(I::kAXIS_PTS_REF, {{"AxisPoints", Identifier}});
    // The last two parameters are enumerations with token kinds of their own, Indexorder and
    // Addrtype. FNC_VALUES has the same shape, but takes an Indexmode in third place.
    setItem(I::kAXIS_PTS_X,
            {{"Position", Integer}, {"Datatype", DataType}, {"IndexIncr", Indexorder}, {"Addessing", Addrtype}});
    setItem(I::kAXIS_PTS_Y,
            {{"Position", Integer}, {"Datatype", DataType}, {"IndexIncr", Indexorder}, {"Addessing", Addrtype}});
    // A mask is accepted in hexadecimal only; a decimal lexeme has another kind and does not fit.
    setItem(I::kBIT_MASK, {{"Mask", Hex}});
    setItem(I::kBYTE_ORDER, {{"ByteOrder", Byteorder}});
    setItem(I::kCALIBRATION_HANDLE_TEXT, {{"Text", String}});
    // Six coefficients a to f of a rational function, which in the ASAP2 standard runs from the
    // physical to the internal value: INT = (a*x*x + b*x + c) / (d*x*x + e*x + f). With 0 2 1 0 0
    // 1, a physical 3 becomes 7. The meaning rests on position alone, so the order must be kept.
    setItem(I::kCOEFFS, {{"float1", Float},
                         {"float2", Float},
                         {"float3", Float},
                         {"float4", Float},
                         {"float5", Float},
                         {"float6", Float}});
    // The direction is the reverse of COEFFS: PHYS = a * INT + b. With 2 1, an internal 3 becomes
    // a physical 7.
    setItem(I::kCOEFFS_LINEAR, {{"float1", Float}, {"float2", Float}});
    setItem(I::kCOMPU_TAB_REF, {{"ConversionTable", Identifier}});
    setItem(I::kCPU_TYPE, {{"CPU", String}});
    setItem(I::kCUSTOMER, {{"Customer", String}});
    setItem(I::kCUSTOMER_NO, {{"Number", String}});
    setItem(I::kDATA_SIZE, {{"Size", Integer}});
    setItem(I::kDEFAULT_VALUE, {{"display_string", String}});
    setItem(I::kDEFAULT_VALUE_NUMERIC, {{"display_float", Float}});
    setItem(I::kDEPOSIT, {{"Mode", Mode}});
    setItem(I::kDISPLAY_IDENTIFIER, {{"display_name", Identifier}});
    setItem(I::kECU, {{"ControlUnit", String}});
    setItem(I::kECU_ADDRESS, {{"Address", Hex}});
    // The extension may be decimal or hexadecimal, whereas the address itself in ECU_ADDRESS is
    // hexadecimal only.
    setItem(I::kECU_ADDRESS_EXTENSION, {{"Extension", Integer | Hex}});
    setItem(I::kADDRESS_TYPE, {{"address_type", Addrtype}});
    setItem(I::kPHYS_UNIT, {{"phys_unit", String}});
    setItem(I::kEPK, {{"Identifier", String}});
    setItem(I::kEXTENDED_LIMITS, {{"LowerLimit", Float}, {"UpperLimit", Float}});
    // The points are computed as Offset + i * 2^Shift, with i counting from 0 to Numberapo - 1.
    // Offset 0, Shift 3 and Numberapo 4 describe the axis 0, 8, 16, 24.
    setItem(I::kFIX_AXIS_PAR, {{"Offset", Integer}, {"Shift", Integer}, {"Numberapo", Integer}});
    // Here the step is given directly and is not a power of two by necessity: Offset 10, Distance
    // 5 and Numberapo 3 describe the axis 10, 15, 20.
    setItem(I::kFIX_AXIS_PAR_DIST, {{"Offset", Integer}, {"Distance", Integer}, {"Numberapo", Integer}});
    setItem(I::kFNC_VALUES,
            {{"Position", Integer}, {"Datatype", DataType}, {"IndexMode", Indexmode}, {"Addesstype", Addrtype}});
    setItem(I::kFUNCTION_VERSION, {{"VersionIdentifier", String}});
    setItem(I::kFORMAT, {{"FormatString", StringFormat}});
    setItem(I::kFORMULA_INV, {{"goo", String}});
    // The three dimensions are fixed parameters, so a vector of eight elements is written as 8 1
    // 1.
    setItem(I::kMATRIX_DIM, {{"xDim", Integer}, {"yDim", Integer}, {"zDim", Integer}});
    setItem(I::kMAX_REFRESH, {{"Scaling_unit", Integer}, {"Rate", Integer}});
    setItem(I::kNO_AXIS_PTS_X, {{"Position", Integer}, {"Datatype", DataType}});
    setItem(I::kNO_AXIS_PTS_Y, {{"Position", Integer}, {"Datatype", DataType}});
    setItem(I::kNUMBER, {{"Number", Integer}});
    setItem(I::kPHONE_NO, {{"TelNum", String}});
    // The project number is an Identifier and stands without quotes, unlike CUSTOMER_NO and
    // PHONE_NO, which are Strings.
    setItem(I::kPROJECT_NO, {{"ProjectNumber", Identifier}});
    setItem(I::kREF_UNIT, {{"Unit", Identifier}});
    // Seven exponents in fixed order, which may be negative. A newton, kg*m/s^2, is written as 1 1
    // -2 0 0 0 0.
    setItem(I::kSI_EXPONENTS, {{"Length", Integer},
                               {"Mass", Integer},
                               {"Time", Integer},
                               {"ElectricCurrent", Integer},
                               {"Temperature", Integer},
                               {"AmountOfSubstance", Integer},
                               {"LuminousIntensity", Integer}});
    setItem(I::kSTATUS_STRING_REF, {{"ConversionTable", Identifier}});
    // The value is a String even when it holds a number, so whoever uses the constant has to
    // convert it.
    setItem(I::kSYSTEM_CONSTANT, {{"Name", String}, {"Value", String}});
    setItem(I::kS_REC_LAYOUT, {{"Name", Identifier}});
    setItem(I::kSRC_ADDR_X, {{"Position", Integer}, {"Datatype", DataType}});
    setItem(I::kSRC_ADDR_Y, {{"Position", Integer}, {"Datatype", DataType}});
    setItem(I::kSUPPLIER, {{"Supplier", String}});
    setItem(I::kUNIT_CONVERSION, {{"Gradient", Float}, {"Offset", Float}});
    setItem(I::kUSER, {{"UserName", String}});
    setItem(I::kVERSION, {{"VersionIdentifier", String}});
    setItem(I::kLENGTH, {{"Length", CcpNumber}});
    setItem(I::kCAN_ID_FIXED, {{"can_id_fixed", Hex}});
    // The single-keyword form of RASTER inside QP_BLOB. It is independent of the block entry of
    // the same name, as items and blocks are numbered by separate enumerations.
    setItem(I::kRASTER, {{"raster_channel_no", CcpNumber}});
    setItem(I::kEXCLUSIVE, {{"exclusive", CcpNumber}});
    setItem(I::kFIRST_PID, {{"first_pid", Integer | Hex}});
    setItem(I::kBAUDRATE, {{"baudrate", Integer | Hex}});
    setItem(I::kSAMPLE_POINT, {{"sample_point", CcpNumber}});
    // The rate may be written as a word or as a number, so the mask joins both forms. SYNC_EDGE is
    // handled the same way.
    setItem(I::kSAMPLE_RATE, {{"sample_rate", Identifier | Integer | Hex}});
    setItem(I::kBTL_CYCLES, {{"btl_cycles", Integer | Hex}});
    setItem(I::kSJW, {{"sjw", Integer | Hex}});
    setItem(I::kSYNC_EDGE, {{"sync_edge", Identifier | CcpNumber}});
    setItem(I::kDAQ_MODE, {{"daq_mode", Identifier}});
    // The value can be a word such as DAQ, which is itself a keyword of this grammar. Without the
    // Keyword bit such a value would not fit the mask. The same holds for ADDRESS_EXTENSION and
    // DAQ_LIST_TYPE.
    setItem(I::kCONSISTENCY, {{"consistency", Identifier | Keyword}});
    setItem(I::kADDRESS_EXTENSION, {{"address_extension", Identifier | Keyword}});
    // TP_BLOB and PROTOCOL_LAYER share this entry: a command may be given by its name or by a
    // hexadecimal code.
    setItem(I::kOPTIONAL_CMD, {{"optional_cmd", Identifier | Hex}});
    // The XCP identifiers admit hexadecimal only, while can_id_send and can_id_recv of TP_BLOB
    // take decimal too.
    setItem(I::kCAN_ID_MASTER, {{"can_id_master", Hex}});
    setItem(I::kCAN_ID_SLAVE, {{"can_id_slave", Hex}});
    setItem(I::kADDRESS, {{"IP_ADDRESS", String}});
    setItem(I::kHOST_NAME, {{"host_name", String}});
    setItem(I::kDAQ_LIST_TYPE, {{"DaqListType", Identifier | Keyword}});
    setItem(I::kMAX_ODT, {{"MaxOdt", Integer | Hex}});
    setItem(I::kMAX_ODT_ENTRIES, {{"MaxOdtEntries", Integer | Hex}});
    setItem(I::kEVENT_FIXED, {{"EventFixed", Integer | Hex}});
    // The one keyword of the communication mode phrase that reads tokens; BLOCK and SLAVE are
    // flags.
    setItem(I::kMASTER, {{"max_bs", Integer | Hex}, {"min_st", Integer | Hex}});
}
