// A2L and DBC files loaded on the CAN page. A2L files of CCP and XCP slaves imported as a user does it ("Load" on the
// CCP / XCP tab, the strategy, the selection, "Load" again), and what reaches the logger and the live view: the DAQ
// list numbers and byte order the file gives, the slave's ODT limits, what the import cannot read and the
// contradictions it refuses, named with their lines. DBC files: the messages a classic channel cannot carry, and
// statements written over several lines.
#include "can_page_fixture.h"
#include "dialog_a2l_loadselector.h"
#include "dialog_dbc_signal_selector.h"
#include "dialogdaqassstratsel.h"
#include "filtermodel_a2l_signals.h"
#include "live_record_builder.h"
#include "loada2lasync.h"
#include "model_a2l_signals.h"
#include "terminalstruct.h"
#include "test_output.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

namespace LB = LiveRecordBuilder;

namespace cana2lslave {

void flush()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString writeA2l(const QString& name, const QByteArray& text)
{
    const QString path = vkdtest::outputPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) << path.toStdString();
    return path;
}

// One project, one module, the method "ident" and the text given.
QByteArray a2lFile(const QByteArray& body)
{
    return "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE ECU \"\"\n"
           "/begin COMPU_METHOD ident \"\" IDENTICAL \"%6.0\" \"\" /end COMPU_METHOD\n"
           + body + "/end MODULE\n/end PROJECT\n";
}

QByteArray measurement(const QByteArray& name, const QByteArray& type, quint32 address,
                       const QByteArray& items = "BYTE_ORDER MSB_LAST", const QByteArray& method = "ident")
{
    return "/begin MEASUREMENT " + name + " \"a signal\" " + type + " " + method + " 1 0 -200 1000 ECU_ADDRESS 0x"
           + QByteArray::number(address, 16) + " " + items + " /end MEASUREMENT\n";
}

// A CCP slave: its sources and rasters, and a TP_BLOB of the byte order given (station 0x39, ids 0x200/0x201).
QByteArray ccpSlave(const QByteArray& sources, const QByteArray& byteOrder = "2")
{
    return "/begin IF_DATA ASAP1B_CCP\n" + sources + "/begin TP_BLOB 0x0201 0x0100 0x200 0x201 0x39 " + byteOrder
           + " BAUDRATE 500000 /end TP_BLOB\n/end IF_DATA\n";
}

// A SOURCE with its QP_BLOB (LENGTH 8) on raster `raster`, and that raster.
QByteArray ccpSource(int number, quint32 canId, int firstPid, int raster)
{
    const QByteArray r = QByteArray::number(raster);
    return "/begin SOURCE \"s" + QByteArray::number(number) + "\" 4 " + QByteArray::number(raster + 1)
           + "\n  /begin QP_BLOB " + QByteArray::number(number) + " LENGTH 8 CAN_ID_FIXED 0x"
           + QByteArray::number(canId, 16) + " RASTER " + r + " FIRST_PID " + QByteArray::number(firstPid)
           + " /end QP_BLOB\n/end SOURCE\n/begin RASTER \"r" + r + "\" \"r" + r + "\" " + r + " 4 "
           + QByteArray::number(raster + 1) + " /end RASTER\n";
}

// An XCP slave on CAN (master 0x7E0, slave 0x7E8) with the PROTOCOL_LAYER's byte order and address granularity,
// the DAQ's mode, MAX_DAQ and MAX_ODT_ENTRY_SIZE and its content (events, DAQ lists).
QByteArray xcpSlave(const QByteArray& daqContent, const QByteArray& daqMode = "STATIC", int maxDaq = 4,
                    int maxEntrySize = 8, const QByteArray& granularity = "ADDRESS_GRANULARITY_BYTE",
                    const QByteArray& addressExtension = "ADDRESS_EXTENSION_FREE",
                    const QByteArray& canContent = QByteArray())
{
    return "/begin IF_DATA XCP\n"
           "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST "
           + granularity + " /end PROTOCOL_LAYER\n/begin DAQ " + daqMode + " " + QByteArray::number(maxDaq)
           + " 2 0 OPTIMISATION_TYPE_DEFAULT " + addressExtension
           + " IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE "
           + QByteArray::number(maxEntrySize)
           + "\n/begin EVENT \"10 ms\" \"e10\" 0 DAQ 1 10 6 0 /end EVENT\n"
             "/begin EVENT \"100 ms\" \"e100\" 1 DAQ 1 100 6 0 /end EVENT\n"
           + daqContent + "/end DAQ\n/begin XCP_ON_CAN 0x0100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8\n" + canContent
           + "/end XCP_ON_CAN\n/end IF_DATA\n";
}

QByteArray daqList(int number, int maxOdt, int firstPid, int event, const QByteArray& more = QByteArray())
{
    return "/begin DAQ_LIST " + QByteArray::number(number) + " DAQ_LIST_TYPE DAQ MAX_ODT " + QByteArray::number(maxOdt)
           + " FIRST_PID " + QByteArray::number(firstPid) + " EVENT_FIXED " + QByteArray::number(event) + " " + more
           + " /end DAQ_LIST\n";
}

// The line of the file text that holds `what` first, counted from 1.
int lineOf(const QByteArray& text, const QByteArray& what)
{
    const int at = text.indexOf(what);
    return at < 0 ? -1 : text.left(at).count('\n') + 1;
}

LoadA2lAsync* loader(CanPages& f, int ch)
{
    return f.page(ch).findChild<LoadA2lAsync*>();
}

// "Load" on the CCP / XCP tab with the file chosen, until the import has ended; whether it succeeded.
bool importA2l(CanPages& f, int ch, const QByteArray& text, const QString& name)
{
    f.files.answers << writeA2l(name, text);
    QSignalSpy finished(loader(f, ch), &LoadA2lAsync::loadFinished);
    f.child<QPushButton>(ch, "pushButton_load_a2l_file")->click();
    EXPECT_TRUE(vkdtest::wait_until([&] { return finished.count() == 1; }, 30000));
    flush();
    return !finished.isEmpty() && finished.front().front().toBool();
}

// The import refused, in one box that names each of the texts given.
void expectRefused(CanPages& f, int ch, const QByteArray& text, const QStringList& named)
{
    f.takePromptTexts();
    EXPECT_FALSE(importA2l(f, ch, text, QStringLiteral("refused.a2l")));
    const QStringList boxes = f.takePromptTexts();
    ASSERT_EQ(boxes.size(), 1);
    for (const QString& n : named)
        EXPECT_TRUE(boxes[0].contains(n)) << n.toStdString() << ": " << boxes[0].toStdString();
}

// The strategy as offered ("Next"), each measurement ticked into the DAQ list at the place given, "Load", and
// the bus settings of the file taken.
void chooseAndLoad(CanPages& f, int ch, const QList<QPair<QString, int>>& ticks)
{
    auto* strategy = f.page(ch).findChild<DialogDaqAssStratSel*>();
    ASSERT_NE(strategy, nullptr);
    strategy->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
    flush();
    auto* selector = f.page(ch).findChild<Dialog_A2L_Loadselector*>();
    ASSERT_NE(selector, nullptr);
    FilterModel_A2L_Signals* table = selector->filter_model();
    for (const auto& tick : ticks) {
        int row = 0;
        while (row < table->rowCount() && table->data(table->index(row, 0)).toString() != tick.first)
            ++row;
        ASSERT_LT(row, table->rowCount()) << tick.first.toStdString();
        ASSERT_TRUE(table->setData(table->index(row, Model_A2L_Signals::kFirstDaqColumn + tick.second),
                                   int(Qt::Checked), Qt::CheckStateRole))
            << tick.first.toStdString();
    }
    f.prompts.answers << QMessageBox::Ok; // the bus settings the file brings
    selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
    flush();
    for (const PromptRequest& r : f.prompts.seen)
        EXPECT_NE(r.title, QStringLiteral("CCP/XCP-Error")) << r.text.toStdString();
}

// The page's column of that kind; -1 when it has none.
int pageColumn(const Model_A2L_Signals* model, int kind)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->column_kind(c) == kind)
            return c;
    return -1;
}

// The page's row of that measurement; -1 when it has none.
int pageRow(const Model_A2L_Signals* model, const QString& name)
{
    const int column = pageColumn(model, A2L_SIG_COL_NAME);
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->data(model->index(r, column)).toString() == name)
            return r;
    return -1;
}

// Ticks "Live" of the page's row of that measurement.
void tickLive(CanPages& f, int ch, const QString& name)
{
    Model_A2L_Signals* model = f.page(ch).a2l_model();
    const int row = pageRow(model, name);
    ASSERT_GE(row, 0) << name.toStdString();
    ASSERT_TRUE(
        model->setData(model->index(row, pageColumn(model, A2L_SIG_COL_LIVE)), int(Qt::Checked), Qt::CheckStateRole));
    flush();
}

QString liveValue(CanPages& f, int ch, const QString& name)
{
    const Model_A2L_Signals* model = f.page(ch).a2l_model();
    const int row = pageRow(model, name);
    if (row < 0)
        return QStringLiteral("<no row>");
    return model->data(model->index(row, pageColumn(model, A2L_SIG_COL_VALUE))).toString();
}

QByteArray frameBytes(std::initializer_list<int> values)
{
    QByteArray a;
    for (int v : values)
        a.append(char(v));
    return a;
}

// The ODTs of the channel's DAQ list at place: the sizes of each one's elements.
QList<QList<int>> odtLayout(CanPages& f, int ch, int place)
{
    QList<QList<int>> out;
    const StreamingClass_A2L_CFG& cfg = f.record(ch).a2l_module.get_a2l_cfg();
    if (place >= cfg.daqs.size())
        return out;
    for (const StreamingClass_A2L_ODT* odt : cfg.daqs[place]->odts) {
        QList<int> sizes;
        for (const StreamingClass_A2L_ODT_ELEMENT* e : odt->elements)
            sizes.append(e->size);
        out.append(sizes);
    }
    return out;
}

QString joined(const QStringList& texts)
{
    return texts.join(QLatin1String("\n---\n"));
}

// The DAQ lists of a CCP slave reach the logger with the numbers of their QP_BLOBs, each with its CAN id and first
// PID; two QP_BLOBs of one number refuse the file, naming both with their lines.
TEST(CanA2lSlave, CcpListsKeepTheNumbersOfTheirQpBlobs)
{
    CanPages f(200, true);
    QByteArray body;
    for (int i = 0; i < 3; ++i)
        body += measurement("m" + QByteArray::number(i), "UBYTE", 0x100 + quint32(i));
    body += ccpSlave(ccpSource(0, 0x331, 0, 0) + ccpSource(3, 0x333, 8, 1) + ccpSource(5, 0x335, 16, 2));
    ASSERT_TRUE(importA2l(f, 1, a2lFile(body), QStringLiteral("ccp_numbers.a2l")))
        << loader(f, 1)->error_text().toStdString();
    chooseAndLoad(f, 1, {{"m0", 0}, {"m1", 1}, {"m2", 2}});
    const auto sent = f.sentRecords(1);
    ASSERT_EQ(sent.size(), 1u);
    const StreamingClass_A2L_CFG& cfg = sent.front()->a2l_module.get_a2l_cfg();
    QList<int> numbers;
    QList<qint32> ids;
    QList<int> pids;
    QStringList carried;
    for (const StreamingClass_A2L_DAQ* daq : cfg.daqs) {
        numbers.append(daq->daq_number);
        ids.append(daq->can_id);
        ASSERT_EQ(daq->odts.size(), 1);
        pids.append(daq->odts[0]->pid);
        carried.append(daq->odts[0]->elements.value(0)->names.value(0));
    }
    EXPECT_EQ(numbers, (QList<int>{0, 3, 5}));
    EXPECT_EQ(ids, (QList<qint32>{0x331, 0x333, 0x335}));
    EXPECT_EQ(pids, (QList<int>{0, 8, 16}));
    EXPECT_EQ(carried, (QStringList{"m0", "m1", "m2"}));

    const QByteArray twice =
        a2lFile(measurement("m0", "UBYTE", 0x100) + ccpSlave(ccpSource(3, 0x331, 0, 0) + ccpSource(3, 0x333, 8, 1)));
    const int first = lineOf(twice, "/begin QP_BLOB 3");
    const int second = lineOf(twice.mid(twice.indexOf("/begin QP_BLOB 3") + 1), "/begin QP_BLOB 3") + first - 1;
    expectRefused(
        f, 2, twice,
        {QStringLiteral("QP_BLOB 3 (line %1)").arg(first), QStringLiteral("QP_BLOB 3 (line %1)").arg(second)});
    EXPECT_TRUE(f.record(2).a2l_module.measurements.isEmpty());
}

// A CCP slave whose measurements and MOD_COMMON give no byte order is read in the byte order of its TP_BLOB (1 high
// byte first, 2 low byte first), and the import says so; a MOD_COMMON byte order wins.
TEST(CanA2lSlave, CcpMeasurementsWithoutAByteOrderTakeTheTpBlobs)
{
    struct Case {
        const char* what;
        QByteArray modCommon;
        QByteArray tpOrder;
        QString value; // of the bytes 01 02
        bool told;
    };
    const Case cases[] = {
        {"TP_BLOB high byte first", QByteArray(), "1", QStringLiteral("258"), true},
        {"TP_BLOB low byte first", QByteArray(), "2", QStringLiteral("513"), true},
        {"MOD_COMMON wins", "/begin MOD_COMMON \"\" BYTE_ORDER MSB_LAST /end MOD_COMMON\n", "1", QStringLiteral("513"),
         false},
    };
    int n = 201;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanPages f(n++);
        const QByteArray text = a2lFile(c.modCommon + measurement("speed", "UWORD", 0x100, QByteArray())
                                        + ccpSlave(ccpSource(0, 0x331, 0, 0), c.tpOrder));
        ASSERT_TRUE(importA2l(f, 0, text, QStringLiteral("ccp_order.a2l"))) << loader(f, 0)->error_text().toStdString();
        const QString notes = joined(f.takePromptTexts());
        EXPECT_EQ(notes.contains(QStringLiteral("TP_BLOB (line %1)").arg(lineOf(text, "/begin TP_BLOB"))), c.told)
            << notes.toStdString();
        chooseAndLoad(f, 0, {{"speed", 0}});
        tickLive(f, 0, QStringLiteral("speed"));
        f.feed({LB::canFrame(0, 10, 0x331, frameBytes({0, 0x01, 0x02}))});
        EXPECT_TRUE(liveValue(f, 0, QStringLiteral("speed")).contains(c.value))
            << liveValue(f, 0, QStringLiteral("speed")).toStdString();
    }
}

// A static list's ODTs hold no more entries than its MAX_ODT_ENTRIES, and no entry is longer than the DAQ's
// MAX_ODT_ENTRY_SIZE: a longer measurement is cut into one-byte entries.
TEST(CanA2lSlave, OdtsStayWithinTheSlavesLimits)
{
    struct Case {
        const char* what;
        int bytes;          // UBYTE measurements ticked
        QByteArray entries; // MAX_ODT_ENTRIES of the list
        int maxEntrySize;
        QByteArray wide; // one more measurement of this type, when given
        QList<QList<int>> layout;
    };
    const Case cases[] = {
        {"MAX_ODT_ENTRIES 3", 8, "MAX_ODT_ENTRIES 3", 8, QByteArray(), {{1, 1, 1}, {1, 1, 1}, {1, 1}}},
        {"MAX_ODT_ENTRIES 2", 6, "MAX_ODT_ENTRIES 2", 8, QByteArray(), {{1, 1}, {1, 1}, {1, 1}}},
        {"no MAX_ODT_ENTRIES", 8, QByteArray(), 8, QByteArray(), {{1, 1, 1, 1, 1, 1, 1}, {1}}},
        {"MAX_ODT_ENTRY_SIZE 2", 0, "MAX_ODT_ENTRIES 7", 2, "ULONG", {{1, 1, 1, 1}}},
        {"MAX_ODT_ENTRY_SIZE 4", 0, "MAX_ODT_ENTRIES 7", 4, "ULONG", {{4}}},
    };
    int n = 205;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanPages f(n++);
        QByteArray body;
        QList<QPair<QString, int>> ticks;
        for (int i = 0; i < c.bytes; ++i) {
            body += measurement("b" + QByteArray::number(i), "UBYTE", 0x100 + quint32(i));
            ticks.append({QStringLiteral("b%1").arg(i), 0});
        }
        if (!c.wide.isEmpty()) {
            body += measurement("wide", c.wide, 0x200);
            ticks.append({QStringLiteral("wide"), 0});
        }
        body += xcpSlave(daqList(0, 10, 0, 0, c.entries), "STATIC", 4, c.maxEntrySize);
        ASSERT_TRUE(importA2l(f, 4, a2lFile(body), QStringLiteral("limits.a2l")))
            << loader(f, 4)->error_text().toStdString();
        f.takePromptTexts();
        chooseAndLoad(f, 4, ticks);
        EXPECT_EQ(odtLayout(f, 4, 0), c.layout);
    }
}

// What the import cannot read is not taken as something else: a measurement whose ADDRESS_TYPE makes its address a
// pointer's is left out, named with the keyword's line; a matrix stored column by column gets its elements'
// addresses in that order; a slave that counts its addresses in words is refused, named with the line.
TEST(CanA2lSlave, PointersColumnsAndWordAddresses)
{
    CanPages f(212);
    const QByteArray text = a2lFile(measurement("plain", "UWORD", 0x7000)
                                    + measurement("pointer", "UWORD", 0x7100, "BYTE_ORDER MSB_LAST\nADDRESS_TYPE PLONG")
                                    + measurement("matrix", "UBYTE", 0x8000, "MATRIX_DIM 2 3 LAYOUT COLUMN_DIR")
                                    + measurement("rows", "UBYTE", 0x9000, "MATRIX_DIM 2 3 LAYOUT ROW_DIR")
                                    + xcpSlave(QByteArray(), "DYNAMIC"));
    ASSERT_TRUE(importA2l(f, 5, text, QStringLiteral("layouts.a2l"))) << loader(f, 5)->error_text().toStdString();
    const QString notes = joined(f.takePromptTexts());
    EXPECT_TRUE(notes.contains(QStringLiteral("MEASUREMENT pointer"))
                && notes.contains(QStringLiteral("ADDRESS_TYPE PLONG"))
                && notes.contains(QStringLiteral("line %1").arg(lineOf(text, "ADDRESS_TYPE PLONG"))))
        << notes.toStdString();
    QMap<QString, quint32> addresses;
    for (const StreamingClass_A2L_MEASUREMENT* m : loader(f, 5)->module().measurements)
        addresses.insert(m->name, m->ecu_address);
    EXPECT_FALSE(addresses.contains(QStringLiteral("pointer")));
    EXPECT_EQ(addresses.value(QStringLiteral("plain")), 0x7000u);
    const QList<QPair<const char*, quint32>> expected = {
        {"matrix_[0][0]", 0x8000}, {"matrix_[1][0]", 0x8001}, {"matrix_[0][1]", 0x8002}, {"matrix_[1][1]", 0x8003},
        {"matrix_[0][2]", 0x8004}, {"matrix_[1][2]", 0x8005}, {"rows_[0][1]", 0x9001},   {"rows_[1][0]", 0x9003}};
    for (const auto& e : expected)
        EXPECT_EQ(addresses.value(QString::fromLatin1(e.first), 0xFFFFFFFF), e.second) << e.first;

    const QByteArray words = a2lFile(measurement("w", "UWORD", 0x8000, "BYTE_ORDER MSB_LAST ARRAY_SIZE 2")
                                     + xcpSlave(QByteArray(), "DYNAMIC", 4, 8, "ADDRESS_GRANULARITY_WORD"));
    expectRefused(f, 6, words,
                  {QStringLiteral("PROTOCOL_LAYER (line %1): ADDRESS_GRANULARITY_WORD")
                       .arg(lineOf(words, "/begin PROTOCOL_LAYER"))});
}

// Contradictions of the file refuse it, naming the lines: static lists whose PIDs overlap on one CAN id, a DAQ_LIST
// numbered beyond the slave's MAX_DAQ.
TEST(CanA2lSlave, ContradictionsAreRefusedWithTheirLines)
{
    struct Case {
        const char* what;
        QByteArray text;
        QList<QByteArray> named; // each followed by its line
    };
    const QByteArray m = measurement("m", "UBYTE", 0x100);
    const Case cases[] = {
        {"XCP lists whose PIDs overlap",
         a2lFile(m + xcpSlave(daqList(0, 4, 0, 0) + daqList(1, 4, 2, 1))),
         {"DAQ_LIST 0", "DAQ_LIST 1"}},
        {"a DAQ_LIST beyond MAX_DAQ",
         a2lFile(m + xcpSlave(daqList(0, 4, 0, 0) + daqList(7, 4, 8, 1))),
         {"DAQ_LIST 7", "DAQ STATIC"}},
        {"CCP lists whose PIDs overlap on one CAN id",
         a2lFile(m + ccpSlave(ccpSource(0, 0x331, 0, 0) + ccpSource(1, 0x331, 4, 1))),
         {"QP_BLOB 0", "QP_BLOB 1"}},
    };
    int n = 213;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanPages f(n++);
        QStringList lines;
        for (const QByteArray& named : c.named)
            lines.append(QStringLiteral("(line %1)").arg(lineOf(c.text, "/begin " + named)));
        expectRefused(f, 7, c.text, lines);
    }
    // The same lists on CAN ids of their own are no contradiction.
    CanPages f(216);
    EXPECT_TRUE(importA2l(f, 7, a2lFile(m + ccpSlave(ccpSource(0, 0x331, 0, 0) + ccpSource(1, 0x332, 4, 1))),
                          QStringLiteral("own_ids.a2l")))
        << loader(f, 7)->error_text().toStdString();
}

// The texts: a negative raw value missing from a verbal table shows as the signed number it is; the address
// extension refused names its keyword and line; a file of transports the program does not take names them; a
// transport's own PROTOCOL_LAYER passed over says which one applies instead.
TEST(CanA2lSlave, TextsNameWhatTheyMean)
{
    {
        CanPages f(217);
        const QByteArray text =
            a2lFile("/begin COMPU_METHOD states \"\" TAB_VERB \"%4.0\" \"\" COMPU_TAB_REF vt /end COMPU_METHOD\n"
                    "/begin COMPU_VTAB vt \"\" TAB_VERB 2 0 \"off\" 1 \"on\" /end COMPU_VTAB\n"
                    + measurement("gear", "SBYTE", 0x100, "BYTE_ORDER MSB_LAST", "states")
                    + ccpSlave(ccpSource(0, 0x331, 0, 0)));
        ASSERT_TRUE(importA2l(f, 0, text, QStringLiteral("verbal.a2l"))) << loader(f, 0)->error_text().toStdString();
        f.takePromptTexts();
        chooseAndLoad(f, 0, {{"gear", 0}});
        tickLive(f, 0, QStringLiteral("gear"));
        f.feed({LB::canFrame(0, 10, 0x331, frameBytes({0, 0x80}))});
        EXPECT_EQ(liveValue(f, 0, QStringLiteral("gear")), QStringLiteral("UNDEFINED:-128"));
        f.feed({LB::canFrame(0, 20, 0x331, frameBytes({0, 0x01}))});
        EXPECT_EQ(liveValue(f, 0, QStringLiteral("gear")), QStringLiteral("on"));
    }
    struct Refused {
        const char* what;
        QByteArray text;
        QStringList named;
    };
    const QByteArray m = measurement("m", "UBYTE", 0x100);
    const QByteArray flexRay = a2lFile(m
                                       + "/begin IF_DATA XCP\n/begin XCP_ON_FLX 0x0100 \"FlexRay\" 0 /end XCP_ON_FLX\n"
                                         "/end IF_DATA\n");
    const QByteArray extension =
        a2lFile(m + xcpSlave(QByteArray(), "DYNAMIC", 4, 8, "ADDRESS_GRANULARITY_BYTE", "ADDRESS_EXTENSION_DAQ"));
    const Refused refused[] = {
        {"XCP on FlexRay only",
         flexRay,
         {QStringLiteral("XCP_ON_FLX (line %1)").arg(lineOf(flexRay, "/begin XCP_ON_FLX"))}},
        {"ADDRESS_EXTENSION_DAQ",
         extension,
         {QStringLiteral("ADDRESS_EXTENSION_DAQ"),
          QStringLiteral("DAQ (line %1)").arg(lineOf(extension, "/begin DAQ"))}},
    };
    int n = 218;
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        CanPages f(n++);
        expectRefused(f, 8, r.text, r.named);
    }

    CanPages f(221);
    const QByteArray own = a2lFile(
        m
        + xcpSlave(QByteArray(), "DYNAMIC", 4, 8, "ADDRESS_GRANULARITY_BYTE", "ADDRESS_EXTENSION_FREE",
                   "/begin PROTOCOL_LAYER 0x0100 0 0 0 0 0 0 0 8 8 BYTE_ORDER_MSB_FIRST ADDRESS_GRANULARITY_BYTE "
                   "/end PROTOCOL_LAYER\n"));
    ASSERT_TRUE(importA2l(f, 9, own, QStringLiteral("own_layer.a2l"))) << loader(f, 9)->error_text().toStdString();
    const QString notes = joined(f.takePromptTexts());
    const int ownLine = lineOf(own.mid(own.indexOf("/begin XCP_ON_CAN")), "/begin PROTOCOL_LAYER")
                        + lineOf(own, "/begin XCP_ON_CAN") - 1;
    EXPECT_TRUE(notes.contains(QStringLiteral("PROTOCOL_LAYER (line %1)").arg(lineOf(own, "/begin PROTOCOL_LAYER")))
                && notes.contains(QStringLiteral("line %1").arg(ownLine))
                && !notes.contains(QStringLiteral("does not know")))
        << notes.toStdString();
}

// A DBC file of CAN FD messages loaded onto a classic CAN channel says which messages cannot occur there (longer
// than 8 bytes); on a CAN FD channel it says nothing of them. The signals are offered either way.
TEST(CanDbcLoad, MessagesLongerThanAClassicFrameAreNamedOnAClassicChannel)
{
    const QByteArray dbc = "VERSION \"\"\n\nBU_: ECU\n\n"
                           "BO_ 100 Short: 8 ECU\n SG_ a : 0|8@1+ (1,0) [0|255] \"\" ECU\n\n"
                           "BO_ 1000 LongFrame: 32 ECU\n SG_ b : 0|8@1+ (1,0) [0|255] \"\" ECU\n\n"
                           "BO_ 2147484648 ExtLong: 64 ECU\n SG_ c : 8|8@1+ (1,0) [0|255] \"\" ECU\n";
    const QString path = writeA2l(QStringLiteral("fd.dbc"), dbc);
    CanPages f(222);
    f.record(1).can_mode = 1; // CAN FD
    for (const int ch : {0, 1}) {
        SCOPED_TRACE(ch);
        f.files.answers << path;
        f.child<QPushButton>(ch, "pushButton_load_dbc_file")->click();
        const QStringList boxes = f.takePromptTexts();
        if (ch == 0) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Warnings loading dbc-file | "))) << boxes[0].toStdString();
            for (const char* named : {"LongFrame", "ExtLong", "line number 8", "line number 11"})
                EXPECT_TRUE(boxes[0].contains(QLatin1String(named))) << named << ": " << boxes[0].toStdString();
            EXPECT_FALSE(boxes[0].contains(QLatin1String("Short"))) << boxes[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << joined(boxes).toStdString();
        }
        auto* selector = f.page(ch).findChild<Dialog_DBC_Signal_Selector*>();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->findChild<QTableView*>(QStringLiteral("tableView_dbc_signals"))->model()->rowCount(), 3);
    }
}

// A BA_ statement whose object stands on the next line is read as one statement: the file loads.
TEST(CanDbcLoad, AStatementWrittenOverTwoLinesLoads)
{
    const QByteArray dbc = "VERSION \"\"\n\nBU_: ECU\n\n"
                           "BO_ 535 Engine: 8 ECU\n SG_ rpm : 0|16@1+ (1,0) [0|8000] \"rpm\" ECU\n\n"
                           "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 65535;\n"
                           "BA_ \"GenMsgCycleTime\"\nBO_ 535 50;\n"
                           "BA_ \"GenMsgCycleTime\" BO_\n535\n20;\n";
    CanPages f(223);
    f.files.answers << writeA2l(QStringLiteral("wrapped.dbc"), dbc);
    f.child<QPushButton>(2, "pushButton_load_dbc_file")->click();
    EXPECT_TRUE(f.takePromptTexts().isEmpty());
    auto* selector = f.page(2).findChild<Dialog_DBC_Signal_Selector*>();
    ASSERT_NE(selector, nullptr);
    QAbstractItemModel* m = selector->findChild<QTableView*>(QStringLiteral("tableView_dbc_signals"))->model();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("rpm"));
}

} // namespace cana2lslave
