#pragma once
#include "a2l_lexer.h"
#include "item.h"

// The one-line keyword classes that follow the pattern of Item exactly. Each is thin: its ItemClass (in
// a2l_items.cpp) names its grammar entry, naming rule and token rule, and Item does the reading. A class is
// named after its keyword except Byte_Order (BYTE_ORDER) and the three BIT_OPERATION_ classes
// (LEFT_SHIFT, RIGHT_SHIFT, SIGN_EXTEND).
#define VKD_A2L_ITEM_CLASS(Class)                                                                                      \
    class Class final : public Item {                                                                                  \
    public:                                                                                                            \
        explicit Class(Node* parent) : Item(parent, info) {}                                                           \
        static const ItemClass info;                                                                                   \
    };

#define VKD_A2L_ITEM_CLASSES(X)                                                                                        \
    /* units of a measurement */                                                                                       \
    X(PHYS_UNIT) /* bit operation of a measurement */                                                                  \
        X(BIT_OPERATION_SHIFT_LEFT) X(BIT_OPERATION_SHIFT_RIGHT)                                                       \
            X(BIT_OPERATION_SIGN_EXTEND)                       /* measurement address and layout */                    \
        X(ECU_ADDRESS) X(ARRAY_SIZE) X(BIT_MASK) X(Byte_Order) /* conversion */                                        \
        X(COEFFS) X(COEFFS_LINEAR) X(COMPU_TAB_REF) X(DEFAULT_VALUE) X(DEFAULT_VALUE_NUMERIC) /* alignment */          \
        X(ALIGNMENT_BYTE) X(ALIGNMENT_WORD) X(ALIGNMENT_LONG) X(ALIGNMENT_INT64) X(ALIGNMENT_FLOAT32_IEEE)             \
            X(ALIGNMENT_FLOAT64_IEEE) /* module identification and data size */                                        \
        X(ADDR_EPK) X(CPU_TYPE) X(CUSTOMER) X(CUSTOMER_NO) X(DATA_SIZE) X(ECU) /* axis and deposit */                  \
        X(AXIS_PTS_REF) X(AXIS_PTS_X) X(AXIS_PTS_Y) X(DEPOSIT)                 /* annotation, handle text, display */  \
        X(ANNOTATION_LABEL) X(ANNOTATION_ORIGIN) X(CALIBRATION_HANDLE_TEXT)                                            \
            X(DISPLAY_IDENTIFIER)                                       /* address and dimension */                    \
        X(ECU_ADDRESS_EXTENSION) X(MATRIX_DIM) X(MAX_REFRESH) X(NUMBER) /* limits, display format, write protection */ \
        X(EXTENDED_LIMITS) X(FORMAT) X(READ_ONLY)                       /* axes */                                     \
        X(FIX_AXIS_PAR) X(FIX_AXIS_PAR_DIST) X(NO_AXIS_PTS_X) X(NO_AXIS_PTS_Y) /* record layout */                     \
        X(FNC_VALUES) X(SRC_ADDR_X) X(SRC_ADDR_Y) X(STATIC_RECORD_LAYOUT)      /* conversion and unit */               \
        X(FORMULA_INV) X(REF_UNIT) X(SI_EXPONENTS) X(STATUS_STRING_REF)                                                \
            X(UNIT_CONVERSION)                      /* module parameter texts */                                       \
        X(EPK) X(PHONE_NO) X(SUPPLIER) X(USER)      /* project header and system constants */                          \
        X(PROJECT_NO) X(VERSION) X(SYSTEM_CONSTANT) /* function, group, standard layout */                             \
        X(FUNCTION_VERSION) X(ROOT) X(S_REC_LAYOUT)

// The one-line keywords of XCP interface data. COMM_MODE_SUPP is the class of COMMUNICATION_MODE_SUPPORTED.
#define VKD_A2L_XCP_ITEM_CLASSES(X)                                                                                    \
    /* protocol layer */                                                                                               \
    X(COMM_MODE_SUPP)                                                                                                  \
    X(BLOCK)                                                                                                           \
    X(SLAVE) X(MASTER)                                                /* predefined DAQ lists */                       \
        X(DAQ_LIST_TYPE) X(MAX_ODT) X(MAX_ODT_ENTRIES) X(EVENT_FIXED) /* transport on CAN and on Ethernet */           \
        X(CAN_ID_MASTER) X(CAN_ID_SLAVE) X(MAX_DLC_REQUIRED) X(ADDRESS) X(HOST_NAME)

// The one-line keywords of CCP interface data; several serve the XCP blocks too. RASTER_ITEM is the one-line
// RASTER inside QP_BLOB (RASTER is the block of the interface section).
#define VKD_A2L_CCP_ITEM_CLASSES(X)                                                                                    \
    /* DAQ list of a source */                                                                                         \
    X(CAN_ID_FIXED)                                                                                                    \
    X(CAN_ID_VARIABLE) X(EXCLUSIVE) X(FIRST_PID) X(LENGTH) X(REDUCTION_ALLOWED) X(RASTER_ITEM) /* CAN bit timing */    \
        X(BAUDRATE) X(SAMPLE_POINT) X(SAMPLE_RATE) X(BTL_CYCLES) X(SJW) X(SYNC_EDGE) /* DAQ and command options */     \
        X(ADDRESS_EXTENSION) X(BYTES_ONLY) X(CONSISTENCY) X(DAQ_MODE) X(OPTIONAL_CMD) X(RESUME_SUPPORTED)              \
            X(STORE_SUPPORTED)

VKD_A2L_ITEM_CLASSES(VKD_A2L_ITEM_CLASS)
VKD_A2L_XCP_ITEM_CLASSES(VKD_A2L_ITEM_CLASS)
VKD_A2L_CCP_ITEM_CLASSES(VKD_A2L_ITEM_CLASS)

// The address type of a measurement, with where it stands: a word other than DIRECT makes the measurement's
// address a pointer's, which the import names.
class ADDRESS_TYPE final : public Item {
public:
    explicit ADDRESS_TYPE(Node* parent);
    static const ItemClass info;
    // The line (" of <file>" after the number inside an included file).
    QString location() const { return place_.text(); }

private:
    A2lLexer::Place place_;
};
