/*
 * Builds the text of a synthetic A2L description in memory and can also write it to disk. One
 * Writer collects the lines, and the section functions append to it in file order. header leaves
 * the PROJECT and MODULE blocks open and generateA2lFile closes them last, so a new section
 * belongs between those two points. Fields are derived from each object's index by remainders,
 * with no random source, so equal shapes give equal bytes. Names such as CM_3 or Sig_000012 link
 * the sections and must be spelled alike where they are defined and where they are referenced.
 */
#include "a2l_file_generator.h"

#include <QFile>

#include <cstdarg>
#include <cstdio>

namespace {

class Writer {
public:
    // The attribute counts the implicit this as argument 1, so the format is 2 and its values
    // start at 3. A percent sign meant for the output has to be passed as %%.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        // vsnprintf returns the length the full line would have had, so a 600-character line is
        // cut to the 511 characters the buffer holds. The line end is added afterwards and
        // survives the cut.
        if (n > 0)
            text.append(buffer, n < int(sizeof buffer) ? n : int(sizeof buffer) - 1);
        if (crlf)
            text.append('\r');
        text.append('\n');
    }
    QByteArray text;
    bool crlf = false;
};

// Indexed with i % 7 in measurement and toolMeasurement, so those remainders must change together
// with the number of entries.
const char* const kDataTypes[] = {"UBYTE", "SBYTE", "UWORD", "SWORD", "ULONG", "SLONG", "FLOAT32_IEEE"};
const char* const kByteOrders[] = {"MSB_LAST", "MSB_FIRST"};

void header(Writer& w)
{
    w.line("ASAP2_VERSION 1 61");
    w.line("/* Generated description of a large ECU, for parser benchmarks. */");
    w.line("/begin PROJECT BenchProject \"benchmark project\"");
    w.line("  /begin HEADER \"generated\"");
    w.line("    VERSION \"V1.0\"");
    w.line("    PROJECT_NO BENCH_2024");
    w.line("  /end HEADER");
    w.line("  /begin MODULE BenchEcu \"benchmark module\"");
    w.line("    /begin MOD_COMMON \"module defaults\"");
    w.line("      BYTE_ORDER MSB_LAST");
    w.line("      ALIGNMENT_BYTE 1");
    w.line("      ALIGNMENT_WORD 2");
    w.line("      ALIGNMENT_LONG 4");
    w.line("      ALIGNMENT_FLOAT32_IEEE 4");
    w.line("      ALIGNMENT_FLOAT64_IEEE 4");
    w.line("    /end MOD_COMMON");
    w.line("    /begin MOD_PAR \"module parameters\"");
    w.line("      VERSION \"SW 1.2.3\"");
    w.line("      ADDR_EPK 0x80000000");
    w.line("      EPK \"EPK_BENCH_2024\"");
    w.line("      SUPPLIER \"bench supplier\"");
    w.line("      CUSTOMER \"bench customer\"");
    w.line("      ECU \"bench ecu\"");
    w.line("      CPU_TYPE \"TC397\"");
    w.line("      /begin MEMORY_SEGMENT Cal \"\" DATA FLASH INTERN 0x80000000 0x100000 -1 -1 -1 -1 -1");
    w.line("      /end MEMORY_SEGMENT");
    w.line("      SYSTEM_CONSTANT \"CONTROLLER\" \"1\"");
    w.line("    /end MOD_PAR");
}

void interfaceData(Writer& w)
{
    w.line("    /begin IF_DATA XCP");
    w.line("      /begin PROTOCOL_LAYER 0x0100 1000 2000 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST "
           "ADDRESS_GRANULARITY_BYTE");
    w.line("        OPTIONAL_CMD GET_COMM_MODE_INFO");
    w.line("        OPTIONAL_CMD SET_REQUEST");
    w.line("        OPTIONAL_CMD CLEAR_DAQ_LIST");
    w.line("      /end PROTOCOL_LAYER");
    w.line("      /begin DAQ DYNAMIC 0 4 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
           "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8");
    const char* const events[] = {"1ms", "10ms", "100ms", "sync"};
    // The nested conditional gives the cycles 1, 10 and 100 to the first three events and 0 to
    // "sync". The index doubles as the event number that measurement refers to.
    for (int i = 0; i < 4; ++i)
        w.line("        /begin EVENT \"%s\" \"%s\" 0x%X DAQ_STIM 0xFF %d 6 %d /end EVENT", events[i], events[i], i,
               i == 3 ? 0 : (i == 0 ? 1 : (i == 1 ? 10 : 100)), i);
    w.line("      /end DAQ");
    w.line("      /begin XCP_ON_CAN 0x0100");
    w.line("        CAN_ID_MASTER 0x7E0");
    w.line("        CAN_ID_SLAVE 0x7E8");
    w.line("        BAUDRATE 500000");
    w.line("        SAMPLE_POINT 80");
    w.line("      /end XCP_ON_CAN");
    w.line("    /end IF_DATA");
}

void conversions(Writer& w, const A2lFileShape& shape)
{
    for (int i = 0; i < shape.units; ++i) {
        w.line("    /begin UNIT Unit_%d \"unit %d\" \"u%d\" DERIVED", i, i, i);
        w.line("      SI_EXPONENTS 1 0 %d 0 0 0 0", -(i % 3));
        w.line("      UNIT_CONVERSION 1.0 0.0");
        w.line("    /end UNIT");
    }
    for (int i = 0; i < shape.compuMethods; ++i) {
        switch (i % 4) {
        case 0:
            w.line("    /begin COMPU_METHOD CM_%d \"identical %d\" IDENTICAL \"%%6.2\" \"-\"", i, i);
            break;
        case 1:
            w.line("    /begin COMPU_METHOD CM_%d \"linear %d\" LINEAR \"%%8.3\" \"km/h\"", i, i);
            // The digits after "0." run from 1 to 10, so the factor is never zero: i = 1 gives 0.2
            // and i = 9 gives 0.10.
            w.line("      COEFFS_LINEAR 0.%d 0", i % 10 + 1);
            break;
        case 2:
            w.line("    /begin COMPU_METHOD CM_%d \"rational %d\" RAT_FUNC \"%%8.3\" \"rpm\"", i, i);
            // The ratio reduces to x / f with f from 1 to 7; the + 1 keeps the denominator from
            // becoming zero.
            w.line("      COEFFS 0 1 0 0 0 %d", i % 7 + 1);
            break;
        default:
            if (shape.compuTables > 0) {
                // An odd table count gives the extra table to the numeric half. The lower bound of
                // 1 keeps the remainder below from dividing by zero.
                const int verbal = shape.compuTables / 2 > 0 ? shape.compuTables / 2 : 1;
                const int numeric = shape.compuTables - shape.compuTables / 2;
                const int k = i / 4;
                // k numbers the table methods, which alternate between verbal and numeric, and k /
                // 2 steps through each kind. With 5 tables (2 verbal, 3 numeric), methods 3, 7,
                // 11, 15 and 19 refer to VT_0, NT_0, VT_1, NT_1 and VT_0.
                if (k % 2 == 0) {
                    w.line("    /begin COMPU_METHOD CM_%d \"verbal %d\" TAB_VERB \"%%4.0\" \"\"", i, i);
                    w.line("      COMPU_TAB_REF VT_%d", k / 2 % verbal);
                } else {
                    w.line("    /begin COMPU_METHOD CM_%d \"table %d\" TAB_INTP \"%%8.3\" \"\"", i, i);
                    w.line("      COMPU_TAB_REF NT_%d", k / 2 % numeric);
                }
                break;
            }
            w.line("    /begin COMPU_METHOD CM_%d \"verbal %d\" TAB_VERB \"%%4.0\" \"\"", i, i);
            w.line("      COMPU_TAB_REF VT_%d", i);
            w.line("    /end COMPU_METHOD");
            w.line("    /begin COMPU_VTAB VT_%d \"states %d\" TAB_VERB 3 0 \"off\" 1 \"on\" 2 \"error\"", i, i);
            w.line("      DEFAULT_VALUE \"unknown\"");
            w.line("    /end COMPU_VTAB");
            // This branch has already closed its method, because the method's own table had to
            // follow it, so it must skip the shared end line after the switch.
            continue;
        }
        w.line("    /end COMPU_METHOD");
    }
    if (shape.compuTables > 0) {
        for (int t = 0; t < shape.compuTables / 2; ++t)
            w.line("    /begin COMPU_VTAB VT_%d \"states %d\" TAB_VERB 8 0 \"s0\" 1 \"s1\" 2 \"s2\" 3 \"s3\" 4 \"s4\" "
                   "5 \"s5\" 6 \"s6\" 7 \"s7\" /end COMPU_VTAB",
                   t, t);
        // The last pair maps 7 to t, which makes the contents of the numeric tables differ.
        for (int t = 0; t < shape.compuTables - shape.compuTables / 2; ++t)
            w.line("    /begin COMPU_TAB NT_%d \"table %d\" TAB_INTP 8 0 0 1 1.5 2 3 3 4.5 4 6 5 7.5 6 9 7 %d "
                   "/end COMPU_TAB",
                   t, t, t);
        return;
    }
    w.line("    /begin COMPU_TAB TAB_1 \"table\" TAB_INTP 3 0 0.0 100 1.5 200 3.0");
    w.line("      DEFAULT_VALUE_NUMERIC 0.0");
    w.line("    /end COMPU_TAB");
    w.line("    /begin RECORD_LAYOUT RL_VALUE");
    w.line("      FNC_VALUES 1 UWORD COLUMN_DIR DIRECT");
    w.line("    /end RECORD_LAYOUT");
    w.line("    /begin RECORD_LAYOUT RL_MAP");
    w.line("      NO_AXIS_PTS_X 1 UBYTE");
    w.line("      AXIS_PTS_X 2 UWORD INDEX_INCR DIRECT");
    w.line("      FNC_VALUES 3 UWORD ROW_DIR DIRECT");
    w.line("    /end RECORD_LAYOUT");
}

void measurement(Writer& w, int i, int compuMethods, const A2lFileShape& shape)
{
    const char* type = kDataTypes[i % 7];
    w.line("  /begin MEASUREMENT Sig_%06d \"signal %d\"", i, i);
    w.line("    %s CM_%d 1 0.1 0 %d", type, i % compuMethods, 1000 + i % 5000);
    // Addresses lie 4 bytes apart, the width of the largest type in kDataTypes: i = 3 gives
    // 0x5000000C.
    w.line("    ECU_ADDRESS 0x%X", 0x50000000u + unsigned(i) * 4u);
    if (i % 4 == 0)
        w.line("    ECU_ADDRESS_EXTENSION 0x0");
    // Dividing by 4 first is what makes the order alternate, since i is odd here and i % 2 would
    // be 1 each time: i = 1 gives MSB_LAST, i = 5 MSB_FIRST.
    if (i % 4 == 1)
        w.line("    BYTE_ORDER %s", kByteOrders[i / 4 % 2]);
    // i % 16 can only be 2 or 10 here, so the mask is 0x4 (i = 2) or 0x400 (i = 10).
    if (i % 8 == 2)
        w.line("    BIT_MASK 0x%X", 1u << (i % 16));
    // An arrayEvery of 0 turns arrays off and must be tested before the remainder is taken. With
    // 25, measurements 3, 28, 53 and so on become arrays.
    if (shape.arrayEvery > 0 && i % shape.arrayEvery == 3) {
        w.line("    ARRAY_SIZE %d", shape.arraySize);
        w.line("    ADDRESS_TYPE DIRECT");
    }
    w.line("    FORMAT \"%%6.%d\"", i % 4);
    if (i % 3 == 0)
        w.line("    PHYS_UNIT \"u%d\"", i % 20);
    // i % 4 stays within the event numbers 0 to 3 that interfaceData declares; change both
    // together.
    w.line("    /begin IF_DATA XCP /begin DAQ_EVENT FIXED_EVENT_LIST EVENT 0x%X /end DAQ_EVENT /end IF_DATA", i % 4);
    w.line("  /end MEASUREMENT");
}

// A measurement as a description tool exports it.
void toolMeasurement(Writer& w, int i, int compuMethods)
{
    const char* type = kDataTypes[i % 7];
    // The doubled escaping leaves a backslash before each inner quote in the file, so a parser
    // must not end the string there. The trailing comment sits between the header line and the
    // data type.
    w.line("    /begin MEASUREMENT Sig_%06d \"signal \\\"%d\\\" of the \\\"engine\\\" model\" /* %s, generated */", i,
           i, type);
    w.line("      %s CM_%d 1 0.1 0 %d", type, i % compuMethods, 1000 + i % 5000);
    w.line("      DISPLAY_IDENTIFIER Sig_%06d_display", i);
    w.line("      ECU_ADDRESS 0x%X", 0x50000000u + unsigned(i) * 4u);
    w.line("      FORMAT \"%%6.%d\"", i % 4);
    // Written as a single element for each measurement; arrayEvery and arraySize have no effect on
    // this form.
    w.line("      MATRIX_DIM 1 1 1");
    w.line("      MAX_REFRESH 3 %d", 1 + i % 10);
    w.line("      SYMBOL_LINK \"Sig_%06d\" 0", i);
    w.line("      /begin IF_DATA CANAPE_EXT");
    w.line("        100");
    w.line("        LINK_MAP \"Sig_%06d\" 0x%X 0x0 0 0x0 1 0x8F 0x0", i, 0x50000000u + unsigned(i) * 4u);
    w.line("        DISPLAY 0 -%d %d", i % 100, 1000 + i % 5000);
    w.line("      /end IF_DATA");
    w.line("    /end MEASUREMENT");
}

void characteristic(Writer& w, int i, int compuMethods)
{
    // Even indices become single values and odd ones curves, each with its own address range.
    // Within a kind the index advances by 2, so values lie 4 bytes apart and curves 64.
    if (i % 2 == 0) {
        w.line("  /begin CHARACTERISTIC Val_%06d \"value %d\" VALUE 0x%X RL_VALUE 0 CM_%d 0 %d", i, i,
               0x80010000u + unsigned(i) * 2u, i % compuMethods, 100 + i % 900);
        w.line("  /end CHARACTERISTIC");
        return;
    }
    w.line("  /begin CHARACTERISTIC Map_%06d \"map %d\" CURVE 0x%X RL_MAP 0 CM_%d 0 %d", i, i,
           0x80100000u + unsigned(i) * 32u, i % compuMethods, 100 + i % 900);
    w.line("    /begin AXIS_DESCR STD_AXIS Sig_%06d CM_0 8 0 8000 /end AXIS_DESCR", i % 100000);
    w.line("  /end CHARACTERISTIC");
}

void structure(Writer& w, const A2lFileShape& shape)
{
    for (int g = 0; g < 10; ++g) {
        w.line("    /begin GROUP Group_%d \"group %d\"", g, g);
        w.line("      /begin REF_MEASUREMENT");
        // Group g takes every tenth signal, at most 20: group 3 lists 3, 13, up to 193. The first
        // condition stops it from naming measurements that were not generated.
        for (int i = g; i < shape.measurements && i < g + 200; i += 10)
            w.line("        Sig_%06d", i);
        w.line("      /end REF_MEASUREMENT");
        w.line("    /end GROUP");
        w.line("    /begin FUNCTION Function_%d \"function %d\"", g, g);
        w.line("      FUNCTION_VERSION \"1.%d\"", g);
        w.line("    /end FUNCTION");
    }
}

} // namespace

QByteArray generateA2lFile(const A2lFileShape& shape)
{
    Writer w;
    // Has to be set before header runs, or the first lines would end in a bare LF.
    w.crlf = shape.toolWritten;
    // A size estimate that only saves reallocations, as the text still grows past it if needed.
    // The default shape reserves 40.2 million bytes.
    w.text.reserve(shape.measurements * (shape.toolWritten ? 480 : 300) + shape.characteristics * 200 + 200000);
    header(w);
    // measurement, toolMeasurement and characteristic divide by this count, so it must be at least
    // 1.
    const int methods = shape.compuMethods > 0 ? shape.compuMethods : 1;
    conversions(w, shape);
    for (int i = 0; i < shape.measurements; ++i) {
        if (shape.toolWritten)
            toolMeasurement(w, i, methods);
        else
            measurement(w, i, methods, shape);
    }
    for (int i = 0; i < shape.characteristics; ++i)
        characteristic(w, i, methods);
    structure(w, shape);
    interfaceData(w);
    w.line("  /end MODULE");
    w.line("/end PROJECT");
    return w.text;
}

bool writeA2lFile(const QString& path, const A2lFileShape& shape)
{
    const QByteArray text = generateA2lFile(shape);
    QFile file(path);
    // The file is opened without text mode, so the line ends reach it as generated. The explicit
    // flush brings a failure to write out buffered data into the result, which closing in the
    // destructor could not report.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}
