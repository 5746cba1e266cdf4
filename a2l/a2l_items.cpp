/*
 * Supplies the data that sets the one-line keyword classes apart: a constant ItemClass for each,
 * which the class's constructor hands to Item, and Item reads the parameters by it. Behaviour is
 * therefore changed in a row here and not in a method, and a class added to a list in the header
 * needs its row here before the program links. ADDRESS_TYPE is the one class with a constructor of
 * its own in this file, because it also keeps the place where it stands. The rows are constants
 * shared by the objects of a class and hold nothing of the file being read.
 */
#include "a2l_items.h"

// One row per class: the keyword its error headers name (as the file writes it, whatever the class is called), the
// grammar entry it reads, its naming rule with its literal, and its token rule where it takes more than the exact kind.
namespace {
using E = A2lItemEntry;
// The object carries the row's literal exactly as spelled there, whatever parameters follow the
// keyword. Changing the literal, even only its case, changes the name under which other code meets
// the object.
constexpr ItemNaming Literal = ItemNaming::Literal;
// Goes by the item's first parameter, so two objects of one class can carry different names, as
// with several SYSTEM_CONSTANT lines. The rows with this rule still pass a literal.
constexpr ItemNaming First = ItemNaming::FirstParameter;
// Used by READ_ONLY, STATIC_RECORD_LAYOUT and ROOT, whose rows give no literal. The flags of the
// CCP data do not use it: they are Literal.
constexpr ItemNaming Flag = ItemNaming::Flag;
using namespace A2lToken;
// Pairs the kinds String and StringFormat, so that a quoted text is taken whichever of the two the
// lexer made of it. FORMAT is the only row with this rule; the rows that name no rule keep the
// default.
constexpr TokenRule StringForFormat = A2lRule::substitute(String, StringFormat);
} // namespace

const ItemClass ADDRESS_TYPE::info{"ADDRESS_TYPE", E::kADDRESS_TYPE, Literal, "ADDRESS_TYPE"};

// Takes the lexer's position at construction, after the Item base is set up, so the object must be
// created while the lexer still stands at this keyword; made later, location() would name a later
// line. The parent is dereferenced here and must be a node with a lexer.
ADDRESS_TYPE::ADDRESS_TYPE(Node* parent) : Item(parent, info), place_(parent->lexer->place()) {}

const ItemClass PHYS_UNIT::info{"PHYS_UNIT", E::kPHYS_UNIT, Literal, "phys_unit"};

// For the three bit operations the class name, the keyword and the object name all differ: a
// message says LEFT_SHIFT, while the object is called bit_operation_shift_left. Search for all
// three spellings before renaming one.
const ItemClass BIT_OPERATION_SHIFT_LEFT::info{"LEFT_SHIFT", E::kLEFT_SHIFT, Literal, "bit_operation_shift_left"};
const ItemClass BIT_OPERATION_SHIFT_RIGHT::info{"RIGHT_SHIFT", E::kRIGHT_SHIFT, Literal, "bit_operation_shift_right"};
const ItemClass BIT_OPERATION_SIGN_EXTEND::info{"SIGN_EXTEND", E::kSIGN_EXTEND, Literal, "bit_operation_sign_extend"};

const ItemClass ECU_ADDRESS::info{"ECU_ADDRESS", E::kECU_ADDRESS, Literal, "ecu_address"};
const ItemClass ARRAY_SIZE::info{"ARRAY_SIZE", E::kARRAY_SIZE, Literal, "ARRAY_SIZE"};
const ItemClass BIT_MASK::info{"BIT_MASK", E::kBIT_MASK, Literal, "BIT_MASK"};
// The class keeps mixed case while messages and the object name say BYTE_ORDER. Some system
// headers, glibc's endian.h among them, define a macro BYTE_ORDER, which would replace a class
// name spelled that way.
const ItemClass Byte_Order::info{"BYTE_ORDER", E::kBYTE_ORDER, Literal, "BYTE_ORDER"};

const ItemClass COEFFS::info{"COEFFS", E::kCOEFFS, Literal, "COEFFS"};
const ItemClass COEFFS_LINEAR::info{"COEFFS_LINEAR", E::kCOEFFS_LINEAR, Literal, "COEFFS_LINEAR"};
const ItemClass COMPU_TAB_REF::info{"COMPU_TAB_REF", E::kCOMPU_TAB_REF, Literal, "COMPU_TAB_REF"};
// Shares its naming rule and literal with DEFAULT_VALUE_NUMERIC below. Only the keyword in
// messages and the grammar entry differ, so the literal does not tell which of the two keywords
// the file used.
const ItemClass DEFAULT_VALUE::info{"DEFAULT_VALUE", E::kDEFAULT_VALUE, First, "default_value"};
const ItemClass DEFAULT_VALUE_NUMERIC::info{"DEFAULT_VALUE_NUMERIC", E::kDEFAULT_VALUE_NUMERIC, First, "default_value"};

// The literals of the alignment rows are not uniform: INT64 and FLOAT64_IEEE are in capitals, the
// other four in lower case. Code that compares names exactly depends on each spelling, so do not
// even them out.
const ItemClass ALIGNMENT_BYTE::info{"ALIGNMENT_BYTE", E::kALIGNMENT_BYTE, Literal, "alignment_byte"};
const ItemClass ALIGNMENT_WORD::info{"ALIGNMENT_WORD", E::kALIGNMENT_WORD, Literal, "alignment_word"};
const ItemClass ALIGNMENT_LONG::info{"ALIGNMENT_LONG", E::kALIGNMENT_LONG, Literal, "alignment_long"};
const ItemClass ALIGNMENT_INT64::info{"ALIGNMENT_INT64", E::kALIGNMENT_INT64, Literal, "ALIGNMENT_INT64"};
const ItemClass ALIGNMENT_FLOAT32_IEEE::info{"ALIGNMENT_FLOAT32_IEEE", E::kALIGNMENT_FLOAT32_IEEE, Literal,
                                             "alignment_float32_ieee"};
const ItemClass ALIGNMENT_FLOAT64_IEEE::info{"ALIGNMENT_FLOAT64_IEEE", E::kALIGNMENT_FLOAT64_IEEE, Literal,
                                             "ALIGNMENT_FLOAT64_IEEE"};

const ItemClass ADDR_EPK::info{"ADDR_EPK", E::kADDR_EPK, Literal, "addr_epk"};
// From here to ECU the rows go by the first parameter, whereas ADDR_EPK above keeps a fixed name.
const ItemClass CPU_TYPE::info{"CPU_TYPE", E::kCPU_TYPE, First, "cpu_type"};
const ItemClass CUSTOMER::info{"CUSTOMER", E::kCUSTOMER, First, "CUSTOMER"};
const ItemClass CUSTOMER_NO::info{"CUSTOMER_NO", E::kCUSTOMER_NO, First, "customer_no"};
const ItemClass DATA_SIZE::info{"DATA_SIZE", E::kDATA_SIZE, First, "DATA_SIZE"};
const ItemClass ECU::info{"ECU", E::kECU, First, "ecu"};

const ItemClass AXIS_PTS_REF::info{"AXIS_PTS_REF", E::kAXIS_PTS_REF, Literal, "AXIS_PTS_REF"};
const ItemClass AXIS_PTS_X::info{"AXIS_PTS_X", E::kAXIS_PTS_X, Literal, "AXIS_PTS_X"};
const ItemClass AXIS_PTS_Y::info{"AXIS_PTS_Y", E::kAXIS_PTS_Y, Literal, "AXIS_PTS_Y"};
// Unlike the axis rows above it, DEPOSIT goes by its first parameter.
const ItemClass DEPOSIT::info{"DEPOSIT", E::kDEPOSIT, First, "deposit"};

const ItemClass ANNOTATION_LABEL::info{"ANNOTATION_LABEL", E::kANNOTATION_LABEL, First, "annotation_label"};
const ItemClass ANNOTATION_ORIGIN::info{"ANNOTATION_ORIGIN", E::kANNOTATION_ORIGIN, First, "annotation_origin"};
const ItemClass CALIBRATION_HANDLE_TEXT::info{"CALIBRATION_HANDLE_TEXT", E::kCALIBRATION_HANDLE_TEXT, First,
                                              "calibration_handle_text"};
const ItemClass DISPLAY_IDENTIFIER::info{"DISPLAY_IDENTIFIER", E::kDISPLAY_IDENTIFIER, First, "DISPLAY_IDENTIFIER"};

const ItemClass ECU_ADDRESS_EXTENSION::info{"ECU_ADDRESS_EXTENSION", E::kECU_ADDRESS_EXTENSION, Literal,
                                            "ECU_ADDRESS_EXTENSION"};
// One to three dimensions (ASAM MCD-2 MC 1.7); the ones left out are 1.
const ItemClass MATRIX_DIM::info{"MATRIX_DIM", E::kMATRIX_DIM, Literal, "MATRIX_DIM", A2lRule::ExactKind, 1};
const ItemClass MAX_REFRESH::info{"MAX_REFRESH", E::kMAX_REFRESH, Literal, "MAX_REFRESH"};
const ItemClass NUMBER::info{"NUMBER", E::kNUMBER, Literal, "NUMBER"};

// The token rule lets an integer stand where the entry asks for another kind, so limits written as
// 0 and 255 are read as well as 0.0 and 255.0. With the default rule a token of another kind than
// the entry's would not do.
const ItemClass EXTENDED_LIMITS::info{"EXTENDED_LIMITS", E::kEXTENDED_LIMITS, Literal, "EXTENDED_LIMITS",
                                      A2lRule::IntegerForAnyKind};
const ItemClass FORMAT::info{"FORMAT", E::kFORMAT, Literal, "FORMAT", StringForFormat};
const ItemClass READ_ONLY::info{"READ_ONLY", E::kREAD_ONLY, Flag, ""};

const ItemClass FIX_AXIS_PAR::info{"FIX_AXIS_PAR", E::kFIX_AXIS_PAR, Literal, "FIX_AXIS_PAR"};
const ItemClass FIX_AXIS_PAR_DIST::info{"FIX_AXIS_PAR_DIST", E::kFIX_AXIS_PAR_DIST, Literal, "FIX_AXIS_PAR_DIST"};
const ItemClass NO_AXIS_PTS_X::info{"NO_AXIS_PTS_X", E::kNO_AXIS_PTS_X, Literal, "NO_AXIS_PTS_X"};
const ItemClass NO_AXIS_PTS_Y::info{"NO_AXIS_PTS_Y", E::kNO_AXIS_PTS_Y, Literal, "NO_AXIS_PTS_Y"};

const ItemClass FNC_VALUES::info{"FNC_VALUES", E::kFNC_VALUES, Literal, "FNC_VALUES"};
// SRC_ADDR_Y reads this same entry, so a change to kSRC_ADDR_X alters both classes, while a change
// to kSRC_ADDR_Y reaches neither.
const ItemClass SRC_ADDR_X::info{"SRC_ADDR_X", E::kSRC_ADDR_X, Literal, "SRC_ADDR_X"};
// SRC_ADDR_Y reads the SRC_ADDR_X entry (the SRC_ADDR_Y entry holds the same two parameters).
const ItemClass SRC_ADDR_Y::info{"SRC_ADDR_Y", E::kSRC_ADDR_X, Literal, "SRC_ADDR_Y"};
const ItemClass STATIC_RECORD_LAYOUT::info{"STATIC_RECORD_LAYOUT", E::kSTATIC_RECORD_LAYOUT, Flag, ""};

const ItemClass FORMULA_INV::info{"FORMULA_INV", E::kFORMULA_INV, First, "formula_inv"};
const ItemClass REF_UNIT::info{"REF_UNIT", E::kREF_UNIT, First, "ref_unit"};
const ItemClass SI_EXPONENTS::info{"SI_EXPONENTS", E::kSI_EXPONENTS, First, "SI_EXPONENTS"};
// Goes by its first parameter, whereas COMPU_TAB_REF, the other reference of a conversion, has a
// fixed name. Code that looks for one cannot be copied for the other.
const ItemClass STATUS_STRING_REF::info{"STATUS_STRING_REF", E::kSTATUS_STRING_REF, First, "status_string_ref"};
const ItemClass UNIT_CONVERSION::info{"UNIT_CONVERSION", E::kUNIT_CONVERSION, Literal, "UNIT_CONVERSION"};

// The one fixed name in this group; the three rows below go by their first parameter.
const ItemClass EPK::info{"EPK", E::kEPK, Literal, "epk"};
const ItemClass PHONE_NO::info{"PHONE_NO", E::kPHONE_NO, First, "phone_no"};
const ItemClass SUPPLIER::info{"SUPPLIER", E::kSUPPLIER, First, "SUPPLIER"};
const ItemClass USER::info{"USER", E::kUSER, First, "user"};

const ItemClass PROJECT_NO::info{"PROJECT_NO", E::kPROJECT_NO, First, "project_no"};
const ItemClass VERSION::info{"VERSION", E::kVERSION, First, "version"};
const ItemClass SYSTEM_CONSTANT::info{"SYSTEM_CONSTANT", E::kSYSTEM_CONSTANT, First, "system_constant"};

// Has a fixed name in capitals, unlike VERSION above, which goes by its first parameter.
const ItemClass FUNCTION_VERSION::info{"FUNCTION_VERSION", E::kFUNCTION_VERSION, Literal, "FUNCTION_VERSION"};
const ItemClass ROOT::info{"ROOT", E::kROOT, Flag, ""};
const ItemClass S_REC_LAYOUT::info{"S_REC_LAYOUT", E::kS_REC_LAYOUT, First, "s_rec_layout"};

// --- XCP interface data ---------------------------------------------------------------------------------------
// The import finds these by object name ignoring case; MAX_DLC_REQUIRED is the one named in lower case.

const ItemClass COMM_MODE_SUPP::info{"COMMUNICATION_MODE_SUPPORTED", E::kCOMMUNICATION_MODE_SUPPORTED, Literal,
                                     "COMMUNICATION_MODE_SUPPORTED"};
// A one-line item, not to be confused with Block, the base class of the bracketed sections, from
// which it differs only by case.
const ItemClass BLOCK::info{"BLOCK", E::kBLOCK, Literal, "BLOCK"};
const ItemClass SLAVE::info{"SLAVE", E::kSLAVE, Literal, "SLAVE"};
const ItemClass MASTER::info{"MASTER", E::kMASTER, Literal, "MASTER"};

const ItemClass DAQ_LIST_TYPE::info{"DAQ_LIST_TYPE", E::kDAQ_LIST_TYPE, Literal, "DAQ_LIST_TYPE"};
const ItemClass MAX_ODT::info{"MAX_ODT", E::kMAX_ODT, Literal, "MAX_ODT"};
const ItemClass MAX_ODT_ENTRIES::info{"MAX_ODT_ENTRIES", E::kMAX_ODT_ENTRIES, Literal, "MAX_ODT_ENTRIES"};
const ItemClass EVENT_FIXED::info{"EVENT_FIXED", E::kEVENT_FIXED, Literal, "EVENT_FIXED"};

const ItemClass CAN_ID_MASTER::info{"CAN_ID_MASTER", E::kCAN_ID_MASTER, Literal, "CAN_ID_MASTER"};
const ItemClass CAN_ID_SLAVE::info{"CAN_ID_SLAVE", E::kCAN_ID_SLAVE, Literal, "CAN_ID_SLAVE"};
const ItemClass MAX_DLC_REQUIRED::info{"MAX_DLC_REQUIRED", E::kMAX_DLC_REQUIRED, Literal, "max_dlc_required"};
const ItemClass ADDRESS::info{"ADDRESS", E::kADDRESS, Literal, "ADDRESS"};
const ItemClass HOST_NAME::info{"HOST_NAME", E::kHOST_NAME, Literal, "HOST_NAME"};

// --- CCP interface data ---------------------------------------------------------------------------------------
// The flags (CAN_ID_VARIABLE, REDUCTION_ALLOWED, BYTES_ONLY, RESUME_SUPPORTED, STORE_SUPPORTED) have an empty
// entry: they read no token and still carry their names. FIRST_PID is the one named in capitals.

const ItemClass CAN_ID_FIXED::info{"CAN_ID_FIXED", E::kCAN_ID_FIXED, Literal, "can_id_fixed"};
// Although a flag, it uses Literal and not Flag, so the object is found as can_id_variable. The
// same holds for the other flags of this group.
const ItemClass CAN_ID_VARIABLE::info{"CAN_ID_VARIABLE", E::kCAN_ID_VARIABLE, Literal, "can_id_variable"};
const ItemClass EXCLUSIVE::info{"EXCLUSIVE", E::kEXCLUSIVE, Literal, "exclusive"};
const ItemClass FIRST_PID::info{"FIRST_PID", E::kFIRST_PID, Literal, "FIRST_PID"};
const ItemClass LENGTH::info{"LENGTH", E::kLENGTH, Literal, "length"};
const ItemClass REDUCTION_ALLOWED::info{"REDUCTION_ALLOWED", E::kREDUCTION_ALLOWED, Literal, "reduction_allowed"};
// Keyword and class name part here because RASTER is already the class of the block. A message
// about this item still says RASTER, and the object is named raster.
const ItemClass RASTER_ITEM::info{"RASTER", E::kRASTER, Literal, "raster"};

// The rows from here to SYNC_EDGE describe the CAN bit timing, with names in lower case
// throughout.
const ItemClass BAUDRATE::info{"BAUDRATE", E::kBAUDRATE, Literal, "baudrate"};
const ItemClass SAMPLE_POINT::info{"SAMPLE_POINT", E::kSAMPLE_POINT, Literal, "sample_point"};
const ItemClass SAMPLE_RATE::info{"SAMPLE_RATE", E::kSAMPLE_RATE, Literal, "sample_rate"};
const ItemClass BTL_CYCLES::info{"BTL_CYCLES", E::kBTL_CYCLES, Literal, "btl_cycles"};
const ItemClass SJW::info{"SJW", E::kSJW, Literal, "sjw"};
const ItemClass SYNC_EDGE::info{"SYNC_EDGE", E::kSYNC_EDGE, Literal, "sync_edge"};

const ItemClass ADDRESS_EXTENSION::info{"ADDRESS_EXTENSION", E::kADDRESS_EXTENSION, Literal, "address_extension"};
const ItemClass BYTES_ONLY::info{"BYTES_ONLY", E::kBYTES_ONLY, Literal, "bytes_only"};
const ItemClass CONSISTENCY::info{"CONSISTENCY", E::kCONSISTENCY, Literal, "consistency"};
const ItemClass DAQ_MODE::info{"DAQ_MODE", E::kDAQ_MODE, Literal, "daq_mode"};
// Every object of this class has the same name, so a search by name alone cannot tell two
// OPTIONAL_CMD lines of one block apart.
const ItemClass OPTIONAL_CMD::info{"OPTIONAL_CMD", E::kOPTIONAL_CMD, Literal, "optional_cmd"};
const ItemClass RESUME_SUPPORTED::info{"RESUME_SUPPORTED", E::kRESUME_SUPPORTED, Literal, "resume_supported"};
const ItemClass STORE_SUPPORTED::info{"STORE_SUPPORTED", E::kSTORE_SUPPORTED, Literal, "store_supported"};
