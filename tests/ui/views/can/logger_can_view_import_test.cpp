// DBC and A2L import on the CAN page: the file dialogs, the boxes and their order, the purge of the loaded
// module, the strategy question, the selection dialog and what reaches the record and the logger; the
// selection changes and row removals of both signal tables.
#include "a2l_test_modules.h"
#include "can_bus_changes.h"
#include "can_page_fixture.h"
#include "dialog_a2l_loadselector.h"
#include "dialog_dbc_signal_selector.h"
#include "dialogdaqassstratsel.h"
#include "filtermodel_a2l_signals.h"
#include "live_record_builder.h"
#include "loada2lasync.h"
#include "logger_data_handler_class.h"
#include "model_a2l_signals.h"
#include "model_dbc_signals.h"
#include "streaming_frame.h"
#include "terminalstruct.h"
#include "test_output.h"
#include "tooltips.h"
#include "wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace a2ltest;

namespace {

// Closing a dialog may only post its deletion, and processEvents alone does not deliver
// DeferredDelete events. The second call does, so that afterwards a QPointer to a closed dialog is
// null and findChild no longer finds it.
void flush()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The selector's rows whose Name is one of `names` ticked for recording, then "Load".
void chooseDbcSignals(Dialog_DBC_Signal_Selector* selector, const QStringList& names)
{
    // The rows are read from the model the view shows, by fixed places: column 0 carries the tick
    // and column 2 the name. A name that is not in the table is passed over without a failure, so
    // the callers compare the resulting record.
    auto* table = selector->findChild<QTableView*>(QStringLiteral("tableView_dbc_signals"));
    QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (names.contains(m->index(r, 2).data().toString()))
            m->setData(m->index(r, 0), int(Qt::Checked), Qt::CheckStateRole);
    selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
}

// The list's order is kept, so a comparison with the result checks the order of the signals as
// well as their presence.
QStringList names(const QList<StreamingClass_DBC_Signal*>& list)
{
    QStringList out;
    for (const StreamingClass_DBC_Signal* s : list)
        out << s->name;
    return out;
}

// Works on the loader's module and on the one in a record alike, so the tests can compare what an
// import kept with what was placed on the channel.
QStringList names(const StreamingClass_A2L_Module& module)
{
    QStringList out;
    for (const StreamingClass_A2L_MEASUREMENT* m : module.measurements)
        out << m->name;
    return out;
}

// Gives the first column for which `wanted` is true, or -1 if there is none. The tests look
// columns up by field, kind or header text, so they still hold when columns are moved.
int columnOf(const QAbstractItemModel* m, const std::function<bool(int)>& wanted)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (wanted(c))
            return c;
    return -1;
}

// A function that returns a value cannot use ASSERT_NE, which returns nothing. A missing loader is
// therefore recorded as a failure and the null pointer still goes back to the caller.
LoadA2lAsync* loader(CanPages& f, int channel)
{
    auto* l = f.page(channel).findChild<LoadA2lAsync*>();
    EXPECT_NE(l, nullptr);
    return l;
}

// The channel's "Load" on the CCP / XCP tab with `path` chosen, until the import has ended well.
void importA2l(CanPages& f, int channel, const QString& path)
{
    // The answer is queued before the click because the file dialog asks for it while the click is
    // being handled.
    f.files.answers << path;
    // The spy is connected before the click, so the end of the import is counted however soon it
    // comes.
    QSignalSpy finished(loader(f, channel), &LoadA2lAsync::loadFinished);
    f.child<QPushButton>(channel, "pushButton_load_a2l_file")->click();
    // A failed ASSERT leaves only this helper, not the test that called it. A caller that needs
    // the import to have worked checks HasFatalFailure() afterwards.
    ASSERT_TRUE(vkdtest::wait_until([&] { return finished.count() == 1; }, 30000));
    // The signal's first argument is the success flag. On failure the loader's own error text goes
    // into the test output.
    ASSERT_TRUE(finished.front().front().toBool()) << qPrintable(loader(f, channel)->error_text());
    flush();
}

// What an import leaves in the loader: a module of XCP on CAN (three UWORD measurements A, B, C and two DAQ
// lists) with the strategy and consistency given, plus measurements of 1, 4 and 8 bytes; then the end.
void finishImport(CanPages& f, int channel, quint8 strategy, quint8 consistency, const QString& warnings = {})
{
    // No file is read here. The module and the texts are put straight into the loader, and the
    // emitted signal then makes the page go on as after a real import. Both must be in place
    // before the signal, because the page reads them while handling it.
    LoadA2lAsync* l = loader(f, channel);
    StreamingClass_A2L_Module& m = l->module();
    // One test calls this twice on the same channel, so what the earlier import left is cleared
    // first.
    m.reset();
    buildModule(m, Transport::XcpCanStatic, 2);
    // Together with the 2-byte A, B and C there are now sizes of 1, 2, 4 and 8 bytes, so each
    // purge rule leaves a different, recognisable set of names.
    addMeasurement(m, QStringLiteral("Byte"), A2L_UBYTE, 0x400);
    addMeasurement(m, QStringLiteral("Long"), A2L_ULONG, 0x500);
    addMeasurement(m, QStringLiteral("Wide"), A2L_FLOAT64_IEEE, 0x600);
    m.a2l_file_name = QStringLiteral("engine.a2l");
    m.get_a2l_cfg().assign_strategy = strategy;
    m.get_a2l_cfg().consistency = consistency;
    // The first text is the error, the second the warnings. With an empty error and a
    // loadFinished(true), only the warnings can lead to a box.
    l->onErrWarnStatus(QString(), warnings);
    emit l->loadFinished(true);
}

} // namespace

// One page goes through four attempts in a row: cancelled, unreadable, good and good with
// warnings. The later steps build on the record the earlier ones left, so their order matters.
TEST(CanDbcImport, FileDialogErrorsAndTheChosenSignals)
{
    CanPages f(140, true);
    // Cancelled: nothing happens.
    f.child<QPushButton>(5, "pushButton_load_dbc_file")->click();
    // No answer was queued, which counts as a cancelled dialog. The call is recorded all the same,
    // with its caption and filter.
    ASSERT_EQ(f.files.calls.size(), 1);
    EXPECT_EQ(f.files.calls[0].caption, QStringLiteral("Open DBC-file"));
    EXPECT_EQ(f.files.calls[0].filter, QStringLiteral("DBC-Files (*.dbc)"));
    EXPECT_EQ(f.page(5).findChild<Dialog_DBC_Signal_Selector*>(), nullptr);

    // A file that does not parse: the parser's text, nothing else.
    const QString bad = vkdtest::outputPath(QStringLiteral("bad.dbc"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The unit km/h stands without the quotation marks the DBC syntax requires, so the signal line
    // cannot be read and the whole load fails.
    file.write("BO_ 100 Msg: 8 Node\n SG_ Broken : 0|8@1+ (1,0) [0|1] km/h Node\n");
    file.close();
    f.files.answers << bad;
    f.child<QPushButton>(5, "pushButton_load_dbc_file")->click();
    const QStringList boxes = f.takePromptTexts();
    // Each prompt is given as "title | text".
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Error loading dbc-file | "))) << boxes[0].toStdString();
    // The text must be longer than the bare title part, which shows that the parser's reason is in
    // the box without fixing its wording.
    EXPECT_GT(boxes[0].size(), QStringLiteral("Error loading dbc-file | ").size());
    EXPECT_EQ(f.page(5).findChild<Dialog_DBC_Signal_Selector*>(), nullptr);

    // A good file: the selector over its signals; the chosen ones go into the record, which is sent once.
    f.files.answers << vkdtest::fixturePath(QStringLiteral("dbc/sample.dbc"));
    f.child<QPushButton>(5, "pushButton_load_dbc_file")->click();
    auto* selector = f.page(5).findChild<Dialog_DBC_Signal_Selector*>();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());
    // Being modeless, the selector leaves the click above free to return, and the test can work on
    // the open dialog.
    EXPECT_FALSE(selector->isModal());
    // The filter says how it matches.
    EXPECT_EQ(childOf<QLineEdit>(selector, "lineEdit_filter")->placeholderText(),
              QStringLiteral("Prefix, or *part for \"contains\""));
    chooseDbcSignals(selector, {"EngineSpeed", "Speed"});
    // A selector that was closed but still waits for its deletion has to go before the next
    // findChild, which could otherwise return the old one.
    flush();
    auto sent = f.sentRecords(5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(names(sent.front()->dbc_signals), QStringList({"EngineSpeed", "Speed"}));
    EXPECT_EQ(names(f.record(5).dbc_signals), QStringList({"EngineSpeed", "Speed"}));
    // The table follows the record with a delay, so its two rows are waited for, while the record
    // itself can be checked at once.
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.page(5).dbc_model()->rowCount() == 2; }));

    // Loading the same signal again replaces it, keeping the flags it had.
    f.record(5).dbc_signals[0]->flags = StreamingClass_DBC_Signal::kFlagRecord | StreamingClass_DBC_Signal::kFlagLive;
    f.files.answers << vkdtest::fixturePath(QStringLiteral("dbc/sample.dbc"));
    f.child<QPushButton>(5, "pushButton_load_dbc_file")->click();
    selector = f.page(5).findChild<Dialog_DBC_Signal_Selector*>();
    ASSERT_NE(selector, nullptr);
    chooseDbcSignals(selector, {"EngineSpeed"});
    flush();
    // The reloaded signal loses its old place and is added at the end: EngineSpeed, Speed becomes
    // Speed, EngineSpeed. Its flags are therefore looked for at index 1 below, although they were
    // set at index 0.
    EXPECT_EQ(names(f.record(5).dbc_signals), QStringList({"Speed", "EngineSpeed"}));
    EXPECT_EQ(f.record(5).dbc_signals[1]->flags,
              StreamingClass_DBC_Signal::kFlagRecord | StreamingClass_DBC_Signal::kFlagLive);
    // One record for each of the two loads. Writing the flags directly into the record sent
    // nothing.
    EXPECT_EQ(f.sentRecords(5).size(), 2u);

    // A file that loads with warnings: they are shown before the selector opens.
    f.takePromptTexts();
    f.files.answers << vkdtest::fixturePath(QStringLiteral("dbc/extended_mux.dbc"));
    f.child<QPushButton>(5, "pushButton_load_dbc_file")->click();
    const QStringList warned = f.takePromptTexts();
    // The earlier prompts were taken just before this load, so the one box left belongs to it.
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].startsWith(QStringLiteral("Warnings loading dbc-file | ")));
    EXPECT_TRUE(warned[0].contains(QStringLiteral("Extended multiplexing is read as simple multiplexing")))
        << warned[0].toStdString();
    // Warnings do not stop the import; the signals that could be read are still offered.
    EXPECT_NE(f.page(5).findChild<Dialog_DBC_Signal_Selector*>(), nullptr);
}

// Two different ends are told apart here: no messages at all, which means the file is not a CAN
// database, and messages without a usable signal, which means it is one with nothing to offer.
TEST(CanDbcImport, AFileWithoutMessagesSaysSoAndOpensNoSelection)
{
    CanPages f(142);
    // An MDF4 file's head and an A2L file: text a DBC reader passes over without finding any message.
    const QString mdf = vkdtest::outputPath(QStringLiteral("capture.mf4"));
    QFile file(mdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("MDF     4.10    VKD\0\0\0\0", 28) + QByteArray(64, '\0'));
    file.close();
    // An A2L file is plain text like a DBC file, so it is the likelier mix-up: it can be read line
    // by line and still yields no message.
    const QString a2l = vkdtest::fixturePath(QStringLiteral("a2l/engine.a2l"));
    for (const QString& path : {mdf, a2l}) {
        SCOPED_TRACE(path.toStdString());
        f.files.answers << path;
        f.child<QPushButton>(3, "pushButton_load_dbc_file")->click();
        // The whole list is compared, so a second box would fail the test too.
        EXPECT_EQ(f.takePromptTexts(),
                  QStringList{QStringLiteral("Error loading dbc-file | No CAN messages found in ") + path
                              + QStringLiteral(".")});
        EXPECT_EQ(f.page(3).findChild<Dialog_DBC_Signal_Selector*>(), nullptr);
        EXPECT_TRUE(f.record(3).dbc_signals.isEmpty());
    }
    // A database whose messages have no signals (or only ones it leaves out) is one, with nothing to choose.
    const QString bare = vkdtest::outputPath(QStringLiteral("messages_only.dbc"));
    QFile dbc(bare);
    ASSERT_TRUE(dbc.open(QIODevice::WriteOnly));
    // Engine has no signal line at all. Gearbox has one of bit length 0 (the 0 after the bar in
    // 0|0), which is left out with a warning. Two messages and no signals remain.
    dbc.write("VERSION \"\"\n\nBO_ 100 Engine: 8 ECU\n\nBO_ 101 Gearbox: 8 ECU\n SG_ Bad : 0|0@1+ (1,0) [0|1] \"\" X\n");
    dbc.close();
    f.files.answers << bare;
    f.child<QPushButton>(3, "pushButton_load_dbc_file")->click();
    const QStringList shown = f.takePromptTexts();
    ASSERT_EQ(shown.size(), 1);
    // The warning is added to the error text, so the user learns why a file that visibly contains
    // a signal offers none.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error loading dbc-file | No signals found in ") + bare
                                    + QStringLiteral(".\r\nDBC-File: Bit length 0 is out of range")))
        << shown[0].toStdString();
    EXPECT_EQ(f.page(3).findChild<Dialog_DBC_Signal_Selector*>(), nullptr);
}

namespace {

// A file whose load gives many warnings, one of them about a line of 1 MB (a comment without its closing quote
// that runs to the end of the file): 31 messages no frame can carry, then the comment.
QString fileWithManyWarnings(const QString& name)
{
    // One valid message with one signal, so that the load succeeds and the selector still opens
    // after the warnings.
    QByteArray dbc = "BO_ 1 Good: 8 E\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" E\n";
    // The ids run from 100 to 130 and each message claims 99 bytes, which gives 31 warnings. The
    // comment line below adds the 32nd.
    for (int i = 0; i < 31; ++i)
        dbc += "BO_ " + QByteArray::number(100 + i) + " Big: 99 E\n";
    // The line is 13 characters up to and including the opening quotation mark, then 1 << 20 =
    // 1048576 times 'w', 1048589 in all. A test below expects exactly this number in the shortened
    // quote.
    dbc += "CM_ SG_ 1 S \"" + QByteArray(1 << 20, 'w') + '\n';
    const QString path = vkdtest::outputPath(name);
    QFile file(path);
    // The && keeps write from running on a file that did not open, and comparing the sizes catches
    // a partly written file, which would change the number of warnings.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(dbc) == dbc.size());
    return path;
}

// Each warning carries the prefix "DBC-File:" once, so counting that prefix counts the warnings.
int occurrences(const QString& text, const QString& what)
{
    return text.count(what);
}

} // namespace

TEST(CanDbcImport, ManyWarningsShowTheirCountAndTheFirstFewWithTheRestInTheDetails)
{
    CanPages f(144);
    f.files.answers << fileWithManyWarnings(QStringLiteral("many_warnings.dbc"));
    f.child<QPushButton>(4, "pushButton_load_dbc_file")->click();
    // The prompts are read directly here, not through takePromptTexts, because the detailed text
    // has to be checked as well as title and text.
    ASSERT_EQ(f.prompts.seen.size(), 1);
    const PromptRequest& box = f.prompts.seen[0];
    EXPECT_EQ(box.title, QStringLiteral("Warnings loading dbc-file"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("32 warnings, the first 5:\r\nDBC-File: DLC 99 is out of range")))
        << box.text.toStdString();
    // 32 warnings less the 5 shown leaves 27.
    EXPECT_TRUE(box.text.endsWith(QStringLiteral("... and 27 more under Show Details."))) << box.text.toStdString();
    EXPECT_EQ(occurrences(box.text, QStringLiteral("DBC-File:")), 5);
    // The limit keeps the main text small enough to lay out, whatever the length of the lines the
    // warnings quote.
    EXPECT_LT(box.text.size(), 2000);
    // Every warning is in the details, each quoting at most a short piece of its line.
    EXPECT_EQ(occurrences(box.detailedText, QStringLiteral("DBC-File:")), 32);
    // The number is the full length of the comment line: 13 characters before the text plus
    // 1048576 of text.
    EXPECT_TRUE(box.detailedText.contains(QStringLiteral("... (1048589 characters)")))
        << box.detailedText.toStdString();
    // 32 * 300 = 9600 characters. A single unshortened quote of the 1 MB line would go far beyond
    // that.
    EXPECT_LT(box.detailedText.size(), 32 * 300);
    EXPECT_NE(f.page(4).findChild<Dialog_DBC_Signal_Selector*>(), nullptr);

    // A file without signals says why in the same way.
    f.prompts.seen.clear();
    const QString path = vkdtest::outputPath(QStringLiteral("many_warnings_no_signals.dbc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The message M gets eight signals of length 0. All are left out, so the load ends with 8
    // warnings and nothing to select.
    file.write("BO_ 1 M: 8 E\n");
    for (int i = 0; i < 8; ++i)
        file.write(" SG_ S" + QByteArray::number(i) + " : 0|0@1+ (1,0) [0|1] \"\" E\n");
    file.close();
    f.files.answers << path;
    f.child<QPushButton>(4, "pushButton_load_dbc_file")->click();
    ASSERT_EQ(f.prompts.seen.size(), 1);
    EXPECT_TRUE(f.prompts.seen[0].text.startsWith(QStringLiteral("No signals found in ") + path
                                                  + QStringLiteral(".\r\n8 warnings, the first 5:\r\n")))
        << f.prompts.seen[0].text.toStdString();
    // The details hold all 8 warnings, including the 5 that the text already shows.
    EXPECT_EQ(occurrences(f.prompts.seen[0].detailedText, QStringLiteral("DBC-File:")), 8);
}

// The real message box, as the user sees it: it comes up at once and fits the screen, its Ok on it.
TEST(CanDbcImport, TheWarningsBoxFitsTheScreen)
{
    CanPages f(145);
    const QString path = fileWithManyWarnings(QStringLiteral("many_warnings_shown.dbc"));
    // Without the recording prompter the page opens a real QMessageBox, whose size can be
    // measured.
    setPrompter(nullptr);
    QRect shown;
    QString details;
    bool seen = false;
    QTimer poll;
    // The modal box runs its own event loop inside the click further down, so the test cannot go
    // on until the box is closed. The timer keeps firing in that inner loop and is what looks at
    // the box and closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until the box is up there is no active modal widget, or one of another kind, and the
        // next tick tries again. `seen` keeps a later tick from measuring and clicking a second
        // time.
        if (!box || seen)
            return;
        seen = true;
        // The frame geometry includes the window's title bar and borders, which have to fit on the
        // screen as well. It is taken before Ok closes the box.
        shown = box->frameGeometry();
        details = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    QElapsedTimer clock;
    // The clock starts before the click, so the time covers reading the file, laying out the box
    // and closing it.
    clock.start();
    f.files.answers << path;
    f.child<QPushButton>(6, "pushButton_load_dbc_file")->click();
    poll.stop();
    // The recording prompter is put back before the first ASSERT, so a failure there cannot leave
    // the test with real boxes in use.
    setPrompter(&f.prompts);
    ASSERT_TRUE(seen);
    EXPECT_LT(clock.elapsed(), 20000); // a box that takes minutes to lay out never shows to the user
    // The available geometry leaves out areas such as a task bar, so a box that fits it is not
    // hidden behind one.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(shown.height(), screen.height()) << shown.height();
    EXPECT_LE(shown.width(), screen.width()) << shown.width();
    EXPECT_EQ(occurrences(details, QStringLiteral("DBC-File:")), 32);
}

// Every tick goes to the logger with the channel, Live too (the logger's configuration replaces the page's
// at the next connect, and the acceptance filters pass the frames of Live signals); a live value does not.
TEST(CanDbcImport, RecordAndLiveTicksAndRemovalsSendEmptyFilters)
{
    CanPages f(141, true);
    StreamingClass_Cfg_CAN& r = f.record(2);
    // S0 to S3 have the ids 0x100 to 0x103 and take one byte each with factor 1, so the raw byte
    // of a frame is also the value shown. The list receives the pointers; the test does not delete
    // them.
    for (int i = 0; i < 4; ++i) {
        auto* s = new StreamingClass_DBC_Signal;
        s->name = QStringLiteral("S%1").arg(i);
        s->msgId = quint32(0x100 + i);
        s->bitLength = 8;
        s->factor = 1.0;
        s->dlc = 8;
        r.dbc_signals.append(s);
    }
    StreamingClass_Cfg_CAN_Filter manual;
    // Two filters are set beforehand so that an empty list later proves they were cleared and not
    // merely absent from the start.
    r.filters = {manual, manual};
    // The record was changed directly, behind the page's back. The signal tells the page to take
    // it over before its table is used.
    emit f.fl.facade->signal_update_cfg_can(2);
    Model_DBC_Signals* m = f.page(2).dbc_model();
    const int record = columnOf(m, [&](int c) { return m->field_of_column(c) == Model_DBC_Signals::FieldRecord; });
    const int live = columnOf(m, [&](int c) { return m->field_of_column(c) == Model_DBC_Signals::FieldLive; });

    // Row 1 is S1. The tick must send one record with Live as the only flag.
    ASSERT_TRUE(m->setData(m->index(1, live), int(Qt::Checked), Qt::CheckStateRole));
    auto sent = f.sentRecords(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent.back()->filters.isEmpty());
    EXPECT_EQ(sent.back()->dbc_signals[1]->flags, StreamingClass_DBC_Signal::kFlagLive);
    // A live value of that signal changes its cell, not the configuration: nothing is sent.
    f.feed({LiveRecordBuilder::canFrame(2, 10, 0x101, QByteArray(8, char(7)))});
    const int value = columnOf(m, [&](int c) { return m->field_of_column(c) == Model_DBC_Signals::FieldValue; });
    // The frame's id 0x101 is that of S1, and its first byte is 7: 7 * 1.0 gives the "7" in the
    // cell.
    EXPECT_EQ(m->data(m->index(1, value)).toString(), QStringLiteral("7"));
    EXPECT_EQ(f.sentRecords(2).size(), 1u);
    ASSERT_TRUE(m->setData(m->index(1, record), int(Qt::Checked), Qt::CheckStateRole));
    sent = f.sentRecords(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent.back()->filters.isEmpty());
    // Ticking Record adds its flag to Live and does not replace it.
    EXPECT_EQ(sent.back()->dbc_signals[1]->flags,
              StreamingClass_DBC_Signal::kFlagRecord | StreamingClass_DBC_Signal::kFlagLive);
    // The sent record has no filters at once, but the page's own record gets there later, so this
    // is waited for.
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.record(2).filters.isEmpty(); }));

    // Removing with nothing selected sends nothing; rows 0 and 2 selected go, the others stay.
    auto* table = f.child<QTableView>(2, "tableView_can_dbc");
    f.child<QPushButton>(2, "pushButton_remove_selected")->click();
    EXPECT_EQ(f.sentRecords(2).size(), 2u);
    // In this mode selectRow adds a row to the selection. In the modes that allow one row or
    // replace the selection, only row 2 would be left selected.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->selectRow(0);
    table->selectRow(2);
    f.child<QPushButton>(2, "pushButton_remove_selected")->click();
    // The rows are meant as they stood before the removal. Taking out row 0 first and then row 2
    // of the shortened list would remove S3 and leave S1 and S2.
    EXPECT_EQ(names(f.record(2).dbc_signals), QStringList({"S1", "S3"}));
    sent = f.sentRecords(2);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(names(sent.back()->dbc_signals), QStringList({"S1", "S3"}));
    EXPECT_TRUE(sent.back()->filters.isEmpty());
}

// A failed import must end with its error box alone: no warnings, no further question and no
// change to the record.
TEST(CanA2lImport, FileDialogAndFailedImport)
{
    CanPages f(150);
    f.child<QPushButton>(0, "pushButton_load_a2l_file")->click(); // cancelled
    ASSERT_EQ(f.files.calls.size(), 1);
    EXPECT_EQ(f.files.calls[0].caption, QStringLiteral("Open A2L-file"));
    EXPECT_EQ(f.files.calls[0].filter, QStringLiteral("A2L-Files (*.a2l)"));

    LoadA2lAsync* l = loader(f, 0);
    l->onErrWarnStatus(QStringLiteral("line 3: broken"), QStringLiteral("ignored"));
    // With Listen Only set, a successful import would show a box about it. Its absence below shows
    // that the failed import stops before that point.
    f.record(0).listen_only = 1;
    // The record is compared as bytes, so a change to any serialized field would be noticed, not
    // just to those the test names.
    const QByteArray before = recordframe::toBytes(f.record(0));
    emit l->loadFinished(false);
    // The warning text "ignored" must not turn up: on failure only the error is shown.
    EXPECT_EQ(f.takePromptTexts(), QStringList{"Error loading A2L-file | line 3: broken"});
    EXPECT_EQ(f.page(0).findChild<DialogDaqAssStratSel*>(), nullptr);
    EXPECT_EQ(f.page(0).findChild<Dialog_A2L_Loadselector*>(), nullptr);
    EXPECT_EQ(recordframe::toBytes(f.record(0)), before);
}

// The boxes appear while loadFinished is being handled, and the purge works on the loader's
// module. Both are therefore checked straight after finishImport, without waiting.
TEST(CanA2lImport, PurgeAndTheBoxesInTheirOrder)
{
    // `boxes` is the full list of prompts in the order expected, and `kept` the names left in the
    // loader's module after the purge.
    struct Case {
        quint8 strategy;
        quint8 consistency;
        bool listenOnly;
        QString warnings;
        QStringList boxes;
        QStringList kept;
    };
    // The texts are compared in full, including their spelling and the \r\n, so they have to match
    // the page's wording character by character.
    const QString limitation = QStringLiteral(
        "ECU limitation | Handling of ODT-ELEMENT split ist only supported\r\nif ECU-Data is consistent within "
        "DAQ.\r\nSignals > 1 Byte will be removed from list.");
    const QString listenOnly = QStringLiteral("Listen Only | The \"Listen Only\" option is set in the CAN "
                                              "configuration, If using CCP/XCP on CAN please make sure to remove it.");
    // Enforcing the byte size without DAQ consistency keeps only the 1-byte measurement and says
    // so in a box. With DAQ consistency, or with another strategy, only the 8-byte Wide goes, and
    // no box mentions it. The first case also has warnings and Listen Only, so it fixes the order
    // of all three boxes.
    const Case cases[] = {
        {DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE,
         0,
         true,
         QStringLiteral("no events"),
         {QStringLiteral("Incomplete Data? | no events"), limitation, listenOnly},
         {"Byte"}},
        {DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE,
         StreamingClass_A2L_CFG::kConsistencyDaq,
         false,
         QString(),
         {},
         {"A", "B", "C", "Byte", "Long"}},
        {DAQ_ASS_STRAT_NO_SPLIT, 0, true, QString(), {listenOnly}, {"A", "B", "C", "Byte", "Long"}},
        {DAQ_ASS_STRAT_OPT_MSG_CNT, 0, false, QString(), {}, {"A", "B", "C", "Byte", "Long"}},
    };
    int n = 151;
    for (const Case& c : cases) {
        CanPages f(n++);
        f.record(1).listen_only = c.listenOnly ? 1 : 0;
        finishImport(f, 1, c.strategy, c.consistency, c.warnings);
        EXPECT_EQ(f.takePromptTexts(), c.boxes) << int(c.strategy);
        // The names are read from the loader, not from the channel's record, because nothing
        // reaches the record before the selection has been confirmed.
        EXPECT_EQ(names(loader(f, 1)->module()), c.kept) << int(c.strategy);
        // Nothing placed on the channel yet: the strategy question comes next, modeless.
        auto* strategy = f.page(1).findChild<DialogDaqAssStratSel*>();
        ASSERT_NE(strategy, nullptr);
        EXPECT_TRUE(strategy->isVisible());
        EXPECT_FALSE(strategy->isModal());
        // The selection has to wait for the answer to the strategy question; both open at once
        // would be wrong.
        EXPECT_EQ(f.page(1).findChild<Dialog_A2L_Loadselector*>(), nullptr);
    }
}

// The cancelled question must leave the record, the table and the logger untouched, even though
// the strategy was changed in the dialog before.
TEST(CanA2lImport, StrategyCancelLeavesRecordAndTablesAlone)
{
    CanPages f(160, true);
    const QByteArray before = recordframe::toBytes(f.record(4));
    finishImport(f, 4, DAQ_ASS_STRAT_NO_SPLIT, 0);
    // The QPointer becomes null when the dialog is deleted, which is how the test sees below that
    // Cancel closed it for good.
    QPointer<DialogDaqAssStratSel> strategy = f.page(4).findChild<DialogDaqAssStratSel*>();
    ASSERT_FALSE(strategy.isNull());
    strategy->findChild<QCheckBox*>(QStringLiteral("chkBoxOptMsgCnt"))->click();
    strategy->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
    flush();
    EXPECT_TRUE(strategy.isNull());
    EXPECT_EQ(f.page(4).findChild<Dialog_A2L_Loadselector*>(), nullptr);
    // The import filled only the loader's module, so the record must be the same byte for byte.
    EXPECT_EQ(recordframe::toBytes(f.record(4)), before);
    EXPECT_EQ(f.page(4).a2l_model()->rowCount(), 0);
    EXPECT_TRUE(f.sentRecords(4).empty());
    // The choice stays in the loaded module until the next import.
    EXPECT_EQ(loader(f, 4)->module().get_a2l_cfg().assign_strategy, DAQ_ASS_STRAT_OPT_MSG_CNT);
}

// The full way of an import: strategy, selection, confirmation of the bus settings, then one
// record to the logger. A second import on the same channel follows, to show which step drops out.
TEST(CanA2lImport, StrategyThenSelectionThenTheRecordGoesOut)
{
    CanPages f(161, true);
    finishImport(f, 7, DAQ_ASS_STRAT_NO_SPLIT, 0);
    QPointer<DialogDaqAssStratSel> strategy = f.page(7).findChild<DialogDaqAssStratSel*>();
    ASSERT_FALSE(strategy.isNull());
    strategy->findChild<QCheckBox*>(QStringLiteral("chkBoxOptMsgCnt"))->click();
    strategy->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
    flush();
    EXPECT_TRUE(strategy.isNull());
    auto* selector = f.page(7).findChild<Dialog_A2L_Loadselector*>();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());

    FilterModel_A2L_Signals* table = selector->filter_model();
    // The row of B is searched by its name in column 0, since the order of the rows in the filter
    // model is not taken for granted.
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->data(table->index(r, 0)).toString() == QLatin1String("B")) {
            // The tick goes into the column of the first DAQ list; further lists have the columns
            // after it.
            ASSERT_TRUE(table->setData(table->index(r, Model_A2L_Signals::kFirstDaqColumn), int(Qt::Checked),
                                       Qt::CheckStateRole));
        }
    }
    f.prompts.answers << QMessageBox::Ok; // the bus settings the module brings
    selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
    flush();

    auto sent = f.sentRecords(7);
    ASSERT_EQ(sent.size(), 1u);
    const StreamingClass_A2L_Module& module = sent.front()->a2l_module;
    // Only the ticked measurement goes along. A, C, Byte and Long were offered too but stay out of
    // the record.
    EXPECT_EQ(names(module), QStringList{"B"});
    EXPECT_EQ(module.a2l_file_name, QStringLiteral("engine.a2l"));
    EXPECT_EQ(module.get_a2l_cfg().assign_strategy, DAQ_ASS_STRAT_OPT_MSG_CNT);
    // More than zero assigned bytes shows that B was really placed in a DAQ list and not just
    // copied into the module.
    EXPECT_GT(module.get_a2l_cfg().get_assigned_bytes(), 0);
    EXPECT_EQ(sent.front()->can_enabled, 1); // the bus settings come with the module
    EXPECT_EQ(sent.front()->no_automatic_retransmission, 1);
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.page(7).a2l_model()->rowCount() == 1; }));
    EXPECT_EQ(f.text(7, "labelLoadedA2lFileName"), QStringLiteral("engine.a2l"));

    // Measurements placed on the channel: the next import skips the question and goes to the selection.
    finishImport(f, 7, DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE, StreamingClass_A2L_CFG::kConsistencyDaq);
    // The strategy is fixed once measurements are placed, so asking again would make no sense
    // here; the selector must be open instead.
    EXPECT_EQ(f.page(7).findChild<DialogDaqAssStratSel*>(), nullptr);
    auto* again = f.page(7).findChild<Dialog_A2L_Loadselector*>();
    ASSERT_NE(again, nullptr);
    again->reject();
    flush();
}

// Both answers run through the same import. Ok and Cancel must differ in the bus settings only,
// never in the measurements or in the number of records sent.
TEST(CanA2lImport, BusSettingsTheFileWouldChangeAreShownAndCancelKeepsThem)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool applied;
    };
    const Case cases[] = {{QMessageBox::Cancel, false}, {QMessageBox::Ok, true}};
    int n = 170;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        CanPages f(n++, true);
        // The channel as the user set it up: 250 kbit/s at 87.5 %, CAN FD, 120 Ohm on, retransmission on.
        StreamingClass_Cfg_CAN& r = f.record(2);
        r.can_enabled = 1;
        r.can_mode = 1;
        r.termination = 1;
        r.no_automatic_retransmission = 0;
        // With these values the sample point is (1 + 12) / (1 + 12 + 2) = 13/15 = 86.667 %, the
        // old value the box has to name.
        r.clkdiv = 32;
        r.tseg_1 = 12;
        r.tseg_2 = 2;

        LoadA2lAsync* l = loader(f, 2);
        StreamingClass_A2L_Module& m = l->module();
        m.reset();
        buildModule(m, Transport::XcpCanStatic, 2);
        // The file asks for 500 kbit/s at 75 %, both different from the channel's values, so each
        // gets its own line in the box.
        m.get_a2l_cfg().baudrate = 500000;
        m.get_a2l_cfg().sample_point = 75;
        m.a2l_file_name = QStringLiteral("engine.a2l");
        l->onErrWarnStatus(QString(), QString());
        emit l->loadFinished(true);
        auto* strategy = f.page(2).findChild<DialogDaqAssStratSel*>();
        ASSERT_NE(strategy, nullptr);
        strategy->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
        flush();
        auto* selector = f.page(2).findChild<Dialog_A2L_Loadselector*>();
        ASSERT_NE(selector, nullptr);
        FilterModel_A2L_Signals* table = selector->filter_model();
        // Any measurement will do, so row 0 is ticked without looking at its name.
        ASSERT_TRUE(table->setData(table->index(0, Model_A2L_Signals::kFirstDaqColumn), int(Qt::Checked),
                                   Qt::CheckStateRole));
        // Earlier prompts are removed, so the box about the bus settings is the only one counted
        // below.
        f.takePromptTexts();
        f.prompts.answers << c.answer;
        selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
        flush();

        // One box, before anything was sent, with every change as "old -> new".
        ASSERT_EQ(f.prompts.seen.size(), 1);
        EXPECT_EQ(f.prompts.seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        // Only settings that change are listed, each with its old and new value. The channel was
        // already enabled, so there is no line about that.
        EXPECT_EQ(f.prompts.seen[0].text,
                  QStringLiteral("The A2L file changes the bus settings of CAN-2:\n"
                                 "Bitrate: 250 kbit/s -> 500 kbit/s\n"
                                 "SamplePoint: 86.667 % -> 75 %\n"
                                 "Mode: CAN-FD -> CAN\n"
                                 "No Automatic Retransmission (\"SingleShot\"): off -> on\n"
                                 "120 Ohm Termination: on -> off\n\n"
                                 "Ok applies them. Cancel keeps the channel's bus settings and imports the "
                                 "measurements alone."));
        auto sent = f.sentRecords(2);
        // Exactly one record in both cases: Cancel refuses the bus settings, not the import.
        ASSERT_EQ(sent.size(), 1u);
        const StreamingClass_Cfg_CAN& out = *sent.front();
        EXPECT_EQ(names(out.a2l_module).size(), 1); // the measurements come either way
        EXPECT_EQ(out.can_mode, c.applied ? 0 : 1);
        EXPECT_EQ(out.termination, c.applied ? 0 : 1);
        EXPECT_EQ(out.no_automatic_retransmission, c.applied ? 1 : 0);
        EXPECT_DOUBLE_EQ(can_bit_rate_khz(out.clkdiv, out.tseg_1, out.tseg_2), c.applied ? 500.0 : 250.0);
        // After Cancel the three timing values must be the very ones set above, not others that
        // happen to give the same bit rate. After Ok they must have changed.
        EXPECT_EQ(out.clkdiv == 32 && out.tseg_1 == 12 && out.tseg_2 == 2, !c.applied);
        // The tolerance is needed because 13/15 has no finite decimal form: 86.6667 differs from
        // 86.667 by about 0.0003.
        EXPECT_NEAR(can_sample_point_percent(out.tseg_1, out.tseg_2), c.applied ? 75.0 : 86.667, 0.001);
    }
}

TEST(CanA2lImport, ACutNameInTheTableShowsItselfAsToolTip)
{
    CanPages f(143);
    StreamingClass_A2L_Module& m = f.record(9).a2l_module;
    const QString longName = QStringLiteral("ASAM.M.ARRAY_SIZE_16.UBYTE.IDENTICAL.ROW_AND_COLUMN_07");
    addMeasurement(m, QStringLiteral("Lambda"), A2L_UBYTE, 0x100);
    addMeasurement(m, longName, A2L_UBYTE, 0x101);
    // The measurements were added directly to the record, so the model has to be told to read it
    // again.
    f.page(9).a2l_model()->refresh_model();
    f.page(9).resize(1200, 800);
    // The page needs a size and has to be shown, so that the table has real cells whose text can
    // be too long for them.
    f.page(9).show();
    auto* view = f.child<QTableView>(9, "tableView_can_a2l");
    QAbstractItemModel* model = view->model();
    const int name = columnOf(model, [&](int c) { return model->headerData(c, Qt::Horizontal) == QStringLiteral("Name"); });
    ASSERT_GE(name, 0);
    view->showColumn(name);
    // At 90 pixels the short name fits and the long one is cut, which gives one row for each case.
    view->setColumnWidth(name, 90);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->index(0, name).data().toString(), QStringLiteral("Lambda"));
    EXPECT_TRUE(vkdtest::toolTipOfCell(view, model->index(0, name)).isEmpty()); // shown whole: no tool tip
    EXPECT_EQ(vkdtest::toolTipOfCell(view, model->index(1, name)), longName);
}

TEST(CanA2lImport, TicksAndRemovingEveryRowClearsTheFileName)
{
    CanPages f(162, true);
    StreamingClass_Cfg_CAN& r = f.record(9);
    // The module brings A, B and C and one DAQ list. It is put straight into the record, as if an
    // import had been finished before.
    buildModule(r.a2l_module, Transport::XcpCanStatic, 1);
    r.a2l_module.a2l_file_name = QStringLiteral("engine.a2l");
    StreamingClass_A2L_CFG& cfg = r.a2l_module.get_a2l_cfg();
    // All three measurements are assigned to the only DAQ list, so the removals below act on
    // measurements in use.
    for (StreamingClass_A2L_MEASUREMENT* m : r.a2l_module.measurements)
        ASSERT_TRUE(cfg.daqs[0]->add_measurement(cfg, DAQ_ASS_STRAT_NO_SPLIT, *m));
    StreamingClass_Cfg_CAN_Filter manual;
    // The filter is there to be cleared: an empty list after the tick is then the work of the
    // page.
    r.filters = {manual};
    emit f.fl.facade->signal_update_cfg_can(9);
    Model_A2L_Signals* m = f.page(9).a2l_model();
    ASSERT_EQ(m->rowCount(), 3);
    const int live = columnOf(m, [&](int c) { return m->column_kind(c) == A2L_SIG_COL_LIVE; });
    const int recording = columnOf(m, [&](int c) { return m->column_kind(c) == A2L_SIG_COL_RECORDING; });
    // Live goes to the logger as Recording does: the logger's configuration comes back at every connect.
    ASSERT_TRUE(m->setData(m->index(0, live), int(Qt::Checked), Qt::CheckStateRole));
    ASSERT_EQ(f.sentRecords(9).size(), 1u);
    // The mask picks out the Live bit alone, so other selection flags of the measurement do not
    // matter here.
    EXPECT_EQ(f.sentRecords(9).back()->a2l_module.measurements[0]->selection_flags &
                  StreamingClass_A2L_MEASUREMENT::kSelLive,
              StreamingClass_A2L_MEASUREMENT::kSelLive);
    ASSERT_TRUE(m->setData(m->index(0, recording), int(Qt::Checked), Qt::CheckStateRole));
    ASSERT_EQ(f.sentRecords(9).size(), 2u);
    EXPECT_TRUE(f.sentRecords(9).back()->filters.isEmpty());
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.record(9).filters.isEmpty(); }));

    // Two rows: both go, the file name stays.
    auto* table = f.child<QTableView>(9, "tableView_can_a2l");
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->selectRow(0);
    table->selectRow(2);
    f.child<QPushButton>(9, "pushButton_remove_selected_a2l_measurement")->click();
    // Rows 0 and 2 are A and C. As in the DBC table, the row numbers are those before the removal,
    // so B has to be the one left.
    EXPECT_EQ(names(f.record(9).a2l_module), QStringList{"B"});
    EXPECT_EQ(f.record(9).a2l_module.a2l_file_name, QStringLiteral("engine.a2l"));
    ASSERT_EQ(f.sentRecords(9).size(), 3u);
    // The table has to catch up with the record before row 0 is selected again, otherwise the
    // selection could refer to the old rows.
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.page(9).a2l_model()->rowCount() == 1; }));

    // The last row: the file name goes with it.
    table->selectRow(0);
    f.child<QPushButton>(9, "pushButton_remove_selected_a2l_measurement")->click();
    auto sent = f.sentRecords(9);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(sent.back()->a2l_module.measurements.isEmpty());
    // A file name without a single measurement from that file would mislead, so it is emptied in
    // the same record and then in the label.
    EXPECT_TRUE(sent.back()->a2l_module.a2l_file_name.isEmpty());
    ASSERT_TRUE(vkdtest::wait_until([&] { return f.text(9, "labelLoadedA2lFileName").isEmpty(); }));
    // Nothing selected: nothing sent.
    f.child<QPushButton>(9, "pushButton_remove_selected_a2l_measurement")->click();
    // The table is empty now, so nothing can be selected, and the count stays at the 4 of the last
    // removal.
    EXPECT_EQ(f.sentRecords(9).size(), 4u);
}

TEST(CanA2lImport, RealFileThroughTheLoader)
{
    CanPages f(155);
    // The answers are used in order: the first click gets the XCP file, the second the CCP file.
    f.files.answers << vkdtest::fixturePath(QStringLiteral("a2l/import/xcp_can_static.a2l"))
                    << vkdtest::fixturePath(QStringLiteral("a2l/import/ccp.a2l"));
    LoadA2lAsync* l = loader(f, 2);
    QSignalSpy finished(l, &LoadA2lAsync::loadFinished);
    f.child<QPushButton>(2, "pushButton_load_a2l_file")->click();
    // A second file chosen while the first is still being read starts nothing.
    ASSERT_TRUE(l->isLoading());
    f.child<QPushButton>(2, "pushButton_load_a2l_file")->click();
    // The second click still opens the file dialog; only the file chosen there is ignored.
    ASSERT_EQ(f.files.calls.size(), 2);
    // Both conditions are needed: the signal must have come and the loader must be idle again
    // before its module is read.
    ASSERT_TRUE(vkdtest::wait_until([&] { return finished.count() == 1 && !l->isLoading(); }, 30000));
    ASSERT_TRUE(finished.front().front().toBool()) << l->error_text().toStdString();
    EXPECT_TRUE(l->module().a2l_file_name.startsWith(QStringLiteral("xcp_can_static.a2l")))
        << l->module().a2l_file_name.toStdString();
    EXPECT_EQ(names(l->module()), (QStringList{"gear", "n_engine", "t_oil"}));
    // Nothing is assigned in the channel's record yet: the strategy question comes next.
    EXPECT_NE(f.page(2).findChild<DialogDaqAssStratSel*>(), nullptr);
    // Still one end only. An import of the second file would have raised this count or put other
    // names into the module.
    EXPECT_EQ(finished.count(), 1);
}

// The A2L file the README's first steps name for the CCP / XCP tab imports there: the DAQ strategy comes next.
TEST(CanA2lImport, TheReadmesExampleImports)
{
    // The paths are taken from the README itself, so an example that is renamed or dropped there
    // is noticed here.
    const QStringList examples = vkdtest::readmeExamples(QStringLiteral("a2l"));
    ASSERT_FALSE(examples.isEmpty());

    CanPages f(170);
    importA2l(f, 0, examples.first());
    EXPECT_TRUE(f.takePromptTexts().isEmpty());
    EXPECT_NE(f.page(0).findChild<DialogDaqAssStratSel*>(), nullptr);
}

// Every DAQ list the selection of the README's CCP example offers can be used: a measurement ticked in any one
// of its columns reaches the channel, and no list is refused for want of a CAN identifier.
TEST(CanA2lImport, TheReadmesCcpExampleTakesAMeasurementInEveryRasterItOffers)
{
    const QStringList examples = vkdtest::readmeExamples(QStringLiteral("a2l"));
    ASSERT_FALSE(examples.isEmpty());

    // The number of columns is known only once a selector is open. The first condition of the loop
    // therefore lets the first pass run, and later passes go up to the count it found.
    int columns = 0;
    for (int column = Model_A2L_Signals::kFirstDaqColumn;
         column == Model_A2L_Signals::kFirstDaqColumn || column < columns; ++column) {
        // Each column gets a fresh page, so no pass finds measurements placed by an earlier one,
        // which would skip the strategy question.
        CanPages f(172);
        importA2l(f, 0, examples.first());
        // The ASSERTs in importA2l leave only that helper. Without this check the test would go on
        // with a module that was never loaded.
        if (HasFatalFailure())
            return;
        auto* strategy = f.page(0).findChild<DialogDaqAssStratSel*>();
        ASSERT_NE(strategy, nullptr);
        strategy->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
        flush();
        auto* selector = f.page(0).findChild<Dialog_A2L_Loadselector*>();
        ASSERT_NE(selector, nullptr);
        FilterModel_A2L_Signals* table = selector->filter_model();
        columns = table->columnCount();
        ASSERT_GT(columns, Model_A2L_Signals::kFirstDaqColumn) << "no DAQ list offered";
        // The trace names the column's header, so a failure shows which DAQ list was refused.
        SCOPED_TRACE(table->headerData(column, Qt::Horizontal).toString().toStdString());
        ASSERT_TRUE(table->flags(table->index(0, column)) & Qt::ItemIsUserCheckable);
        ASSERT_TRUE(table->setData(table->index(0, column), int(Qt::Checked), Qt::CheckStateRole));
        // The name is read before Load, because the selector and its table may be gone after
        // flush.
        const QString ticked = table->data(table->index(0, 0)).toString();
        f.takePromptTexts();
        f.prompts.answers << QMessageBox::Ok; // the bus settings the file brings
        selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
        flush();
        // The question about the bus settings is allowed here; only a box with the error title
        // counts as a refusal.
        for (const PromptRequest& r : f.prompts.seen)
            EXPECT_NE(r.title, QStringLiteral("CCP/XCP-Error")) << r.text.toStdString();
        EXPECT_EQ(names(f.record(0).a2l_module), QStringList{ticked});
    }
}

// A static slave's DAQ lists reach the logger with the numbers the file gives them, each with the CAN id its
// DAQ_LIST_CAN_ID fixes for that number (the slave's id otherwise), whatever gaps the numbers have.
TEST(CanA2lImport, StaticDaqListsReachTheLoggerWithTheirNumbersAndCanIds)
{
    // `numbers` and `ids` run in parallel: the id at place i belongs to the DAQ list at place i.
    struct Case {
        const char* what;
        QList<int> numbers;
        QList<qint32> ids;
        bool unusedCanId; // the file fixes an id for list 5, which it does not describe
    };
    // Only lists 2 and 5 have an id of their own. The others fall back on the slave's 0x7E8.
    const QByteArray canIds = "/begin DAQ_LIST_CAN_ID 2 FIXED 0x7EA /end DAQ_LIST_CAN_ID\n"
                              "/begin DAQ_LIST_CAN_ID 5 FIXED 0x7EB /end DAQ_LIST_CAN_ID\n";
    // In the first case list 5 exists, so both fixed ids are used. In the other two the file has
    // no list 5 and its 0x7EB is left over, which has to give a note. With 1, 2, 3 only the middle
    // list gets 0x7EA, which shows that the id goes by the number and not by the place.
    const Case cases[] = {
        {"lists 0, 2 and 5", {0, 2, 5}, {0x7E8, 0x7EA, 0x7EB}, false},
        {"lists numbered from 1", {1, 2, 3}, {0x7E8, 0x7EA, 0x7E8}, true},
        {"lists 0 to 2", {0, 1, 2}, {0x7E8, 0x7E8, 0x7EA}, true},
    };
    int n = 180;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanPages f(n++, true);
        // The number in the file name changes with each case, so no case reads the file of
        // another.
        const QString path = vkdtest::outputPath(QStringLiteral("static_%1.a2l").arg(n));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(staticXcpFile(c.numbers, true, canIds));
        file.close();
        importA2l(f, 3, path);
        if (HasFatalFailure())
            return;
        const QStringList notes = f.takePromptTexts();
        if (c.unusedCanId) {
            // The unused id is reported but does not stop the import; the strategy question still
            // comes.
            ASSERT_EQ(notes.size(), 1);
            EXPECT_TRUE(notes[0].contains(QStringLiteral("for DAQ list 5, which the file does not describe")))
                << notes[0].toStdString();
        } else {
            EXPECT_TRUE(notes.isEmpty()) << notes.join(QLatin1Char('\n')).toStdString();
        }
        auto* strategy = f.page(3).findChild<DialogDaqAssStratSel*>();
        ASSERT_NE(strategy, nullptr);
        strategy->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
        flush();
        auto* selector = f.page(3).findChild<Dialog_A2L_Loadselector*>();
        ASSERT_NE(selector, nullptr);
        // Measurement m<i> into the list at place i.
        FilterModel_A2L_Signals* table = selector->filter_model();
        ASSERT_EQ(table->rowCount(), c.numbers.size());
        for (int r = 0; r < table->rowCount(); ++r) {
            // The row order is not relied on. For "m2", mid(1) gives "2", so this row is ticked in
            // the third DAQ column.
            const int i = table->data(table->index(r, 0)).toString().mid(1).toInt();
            ASSERT_TRUE(table->setData(table->index(r, Model_A2L_Signals::kFirstDaqColumn + i), int(Qt::Checked),
                                       Qt::CheckStateRole));
        }
        f.prompts.answers << QMessageBox::Ok; // the bus settings the file brings
        selector->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
        flush();
        for (const PromptRequest& r : f.prompts.seen)
            EXPECT_NE(r.title, QStringLiteral("CCP/XCP-Error")) << r.text.toStdString();
        const auto sent = f.sentRecords(3);
        ASSERT_EQ(sent.size(), 1u);
        const StreamingClass_A2L_CFG& cfg = sent.front()->a2l_module.get_a2l_cfg();
        QList<int> numbers;
        QList<qint32> ids;
        // Here i is the place of a list, not its number. In the first case the list at place 2 has
        // the number 5.
        for (int i = 0; i < cfg.daqs.size(); ++i) {
            const StreamingClass_A2L_DAQ* daq = cfg.daqs[i];
            numbers.append(daq->daq_number);
            ids.append(daq->can_id);
            EXPECT_EQ(daq->event_channel, daq->daq_number % 2);
            ASSERT_EQ(daq->odts.size(), 1);
            // The packet id follows the place: 0, 4 and 8 for the three lists. List 5 at place 2
            // therefore has 8, not 20.
            EXPECT_EQ(daq->odts[0]->pid, 4 * i); // the list's own FIRST_PID
            ASSERT_EQ(daq->odts[0]->elements.size(), 1);
            // Finding m<i> at place i shows that the ticked column and the list sent to the logger
            // are the same one, whatever its number.
            EXPECT_EQ(daq->odts[0]->elements[0]->names, QStringList{QStringLiteral("m%1").arg(i)});
        }
        // The numbers must arrive with their gaps, not renumbered from 0.
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(ids, c.ids);
    }
}

// A description longer than its column is cut; hovering it shows it whole.
TEST(CanDbcImport, ACutDescriptionShowsItselfAsToolTip)
{
    CanPages f(171);
    const QString longText = QStringLiteral("Coolant temperature at the engine outlet, filtered over 200 ms");
    auto* s = new StreamingClass_DBC_Signal;
    s->name = QStringLiteral("EngineTemp");
    s->description = longText;
    f.record(2).dbc_signals.append(s);
    // The signal was added directly to the record, so the model is reset to show it.
    f.page(2).findChild<Model_DBC_Signals*>()->reset_model();
    f.page(2).resize(1200, 800);
    f.page(2).show();
    auto* view = f.child<QTableView>(2, "tableView_can_dbc");
    QAbstractItemModel* model = view->model();
    const int column =
        columnOf(model, [&](int c) { return model->headerData(c, Qt::Horizontal) == QStringLiteral("Description"); });
    ASSERT_GE(column, 0);
    // At 80 pixels the description cannot fit, so the cell is certain to be cut.
    view->setColumnWidth(column, 80);
    // The new width has to be applied before the cell is asked for its tool tip, which depends on
    // whether the text fits.
    QCoreApplication::processEvents();
    EXPECT_EQ(vkdtest::toolTipOfCell(view, model->index(0, column)), longText);
}
