// The A2L import chain of the Ethernet page: the loader's result, the notes, the purge of wide measurements, the
// strategy question or straight to the selection, and a real import of a small file.
#include "a2l_test_modules.h"
#include "dialog_a2l_ccp_xcp_daqs.h"
#include "dialog_a2l_loadselector.h"
#include "dialogdaqassstratsel.h"
#include "ethernet_page_fixture.h"
#include "ethernet_test_support.h"
#include "fakes.h"
#include "filtermodel_a2l_signals.h"
#include "model_a2l_signals.h"
#include "test_output.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

using ethtest::EthPage;
using ethtest::shown;

namespace {

// The loader as an import leaves it: the module, the texts, then the end reported.
void finishImport(EthPage& f, bool ok, const QString& error, const QString& warning,
                  const std::function<void(StreamingClass_A2L_Module&)>& fill = {})
{
    // Plays the end of an import without reading a file. The texts are set before the end is
    // reported, because the page reacts to loadFinished; the tests check prompts and dialogs right
    // after this returns, so that reaction has to happen within the emit.
    LoadA2lAsync& loader = f.page->get_a2l_loader();
    loader.module().reset();
    // Without a fill function the module stays as reset() leaves it, which is what the failure
    // test uses.
    if (fill)
        fill(loader.module());
    loader.onErrWarnStatus(error, warning);
    emit loader.loadFinished(ok);
}

// The test module and two wider measurements: W2 of two bytes and W8 of eight.
void wideModule(StreamingClass_A2L_Module& m, quint8 strategy, quint8 consistency)
{
    // Has to come first, as it resets the module and replaces its measurement list. W2 and W8 are
    // appended after the packing, so they are listed but belong to no DAQ list.
    ethtest::xcpModule(m, QStringLiteral("wide.a2l"));
    for (auto [name, type] : {std::pair<const char*, quint8>{"W2", A2L_UWORD}, {"W8", A2L_A_UINT64}}) {
        auto* x = new StreamingClass_A2L_MEASUREMENT;
        x->name = QString::fromLatin1(name);
        x->data_type = type;
        x->conversion = QStringLiteral("lin");
        m.measurements.append(x);
    }
    // These two values decide whether W2 survives the import; see the cases of the purge test.
    m.get_a2l_cfg().assign_strategy = strategy;
    m.get_a2l_cfg().consistency = consistency;
}

} // namespace

TEST(EthernetImport, FailureShowsTheLoadersErrorAndChangesNothing)
{
    EthPage f(140);
    // Fills the port's own record, not the loader's module. The distinct file name shows at the
    // end whether the failed import overwrote it.
    ethtest::xcpModule(f.record().get_a2l_module(), QStringLiteral("kept.a2l"));
    FakePrompter prompter;
    QSignalSpy sends(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_ethernet);
    // Both texts are given, yet only one prompt is expected: on failure the error is shown and the
    // warning is dropped.
    finishImport(f, false, QStringLiteral("line 3: MODULE missing"), QStringLiteral("ignored"));
    ASSERT_EQ(prompter.seen.size(), 1);
    EXPECT_EQ(prompter.seen[0].kind, PromptRequest::Warning);
    EXPECT_EQ(prompter.seen[0].title, QStringLiteral("Error loading A2L-file"));
    EXPECT_EQ(prompter.seen[0].text, QStringLiteral("line 3: MODULE missing"));
    EXPECT_EQ(sends.count(), 0);
    EXPECT_EQ(f.record().get_a2l_module().a2l_file_name, QStringLiteral("kept.a2l"));
    EXPECT_EQ(shown<DialogDaqAssStratSel>(f.page.get()), nullptr);
    EXPECT_EQ(shown<Dialog_A2L_Loadselector>(f.page.get()), nullptr);
}

TEST(EthernetImport, NotesAndThePurgeOfWideMeasurements)
{
    struct Case {
        const char* name;
        quint8 strategy, consistency;
        QString warning;
        QStringList boxes;
        QStringList left;
    };
    const QStringList four = {"M0", "M1", "M2", "M3"};
    // W8 goes in all four cases. W2 goes only when single bytes are enforced and bit 0x02 of the
    // consistency is clear: values 0 and 0x01 remove it and raise the "ECU limitation" note, 0x02
    // keeps it without a note. With the splitting strategy W2 stays even at consistency 0. A
    // loader warning adds its own box, ahead of the limitation.
    const Case cases[] = {
        {"single bytes, inconsistent ECU", DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE, 0, QString(), {"ECU limitation"}, four},
        {"single bytes, consistent within a DAQ list",
         DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE,
         0x02,
         QString(),
         {},
         four + QStringList{"W2"}},
        {"split to fill ODTs",
         DAQ_ASS_STRAT_OPT_MSG_CNT,
         0,
         QStringLiteral("no EVENT for DAQ1"),
         {"Incomplete Data?"},
         four + QStringList{"W2"}},
        {"both notes, in order",
         DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE,
         0x01,
         QStringLiteral("x"),
         {"Incomplete Data?", "ECU limitation"},
         four},
    };
    int n = 141;
    for (const Case& c : cases) {
        EthPage f(n++);
        FakePrompter prompter;
        // The lambda refers to the case by reference, which is fine because finishImport() runs it
        // before returning.
        finishImport(f, true, QString(), c.warning,
                     [&](StreamingClass_A2L_Module& m) { wideModule(m, c.strategy, c.consistency); });
        EXPECT_EQ(prompter.titles(), c.boxes) << c.name;
        for (const PromptRequest& r : prompter.seen) {
            EXPECT_EQ(r.kind, PromptRequest::Information) << c.name;
            // The limitation has a fixed text, compared literally including its line breaks; the
            // other box must pass on the loader's warning unchanged.
            if (r.title == QLatin1String("ECU limitation"))
                EXPECT_EQ(r.text,
                          QStringLiteral("Handling of ODT-ELEMENT split ist only supported\r\nif ECU-Data is "
                                         "consistent within DAQ.\r\nSignals > 1 Byte will be removed from list."));
            else
                EXPECT_EQ(r.text, c.warning) << c.name;
        }
        // Compared as a list, so the purge must also keep the order: M0 to M3, then W2 where it
        // stays.
        EXPECT_EQ(ethtest::measurementNames(f.page->get_a2l_loader().module()), c.left) << c.name;
    }
}

TEST(EthernetImport, StrategyFirstUnlessBytesAreAssigned)
{
    // Nothing assigned yet: the strategy question, then the selection on Next.
    {
        // All three blocks import the same module, which has bytes assigned itself. What differs
        // is the port's record: it is left untouched in the first two and filled in the third, so
        // the record and not the import decides whether the question is asked.
        EthPage f(146);
        FakePrompter prompter;
        finishImport(f, true, QString(), QString(), [](StreamingClass_A2L_Module& m) { ethtest::xcpModule(m); });
        auto* strategy = shown<DialogDaqAssStratSel>(f.page.get());
        ASSERT_NE(strategy, nullptr);
        EXPECT_EQ(shown<Dialog_A2L_Loadselector>(f.page.get()), nullptr);
        // Clicked here rather than through selectionAfterStrategy(), so that the absence of the
        // selection can be checked before "Next".
        strategy->findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
        auto* selection = shown<Dialog_A2L_Loadselector>(f.page.get());
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->windowTitle(), QStringLiteral("A2L-Signal Selection - XCP Ethernet"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.page->findChildren<DialogDaqAssStratSel*>().isEmpty());
    }
    // Cancel ends the import: no selection, the record as it was.
    {
        EthPage f(147);
        QSignalSpy sends(f.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_ethernet);
        finishImport(f, true, QString(), QString(), [](StreamingClass_A2L_Module& m) { ethtest::xcpModule(m); });
        auto* strategy = shown<DialogDaqAssStratSel>(f.page.get());
        ASSERT_NE(strategy, nullptr);
        strategy->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
        // findChildren() also returns hidden dialogs, so a dialog that is closed but still
        // awaiting its deferred deletion would be counted without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.page->findChildren<DialogDaqAssStratSel*>().isEmpty());
        EXPECT_EQ(shown<Dialog_A2L_Loadselector>(f.page.get()), nullptr);
        EXPECT_EQ(sends.count(), 0);
    }
    // Bytes already assigned on the port: straight to the selection.
    {
        EthPage f(148);
        ethtest::xcpModule(f.record().get_a2l_module());
        // Guards the precondition: without assigned bytes in the record this block would take the
        // same path as the first one.
        ASSERT_GT(f.record().get_a2l_module().get_a2l_cfg().get_assigned_bytes(), 0);
        finishImport(f, true, QString(), QString(), [](StreamingClass_A2L_Module& m) { ethtest::xcpModule(m); });
        EXPECT_EQ(shown<DialogDaqAssStratSel>(f.page.get()), nullptr);
        ASSERT_NE(shown<Dialog_A2L_Loadselector>(f.page.get()), nullptr);
    }
}

TEST(EthernetImport, HandOverSendsTheRecordAndClosesWhatReadTheModule)
{
    EthPage f(149, true);
    // Gives the record assigned bytes, so the import further down goes straight to the selection
    // without the strategy question.
    ethtest::xcpModule(f.record().get_a2l_module());
    f.page->full_update();
    // Opens a view on the current module, so that the hand-over has something to close; otherwise
    // the check for an empty list of views would prove nothing.
    f.page->on_pushButton_show_daq_list_clicked();
    finishImport(f, true, QString(), QString(),
                 [](StreamingClass_A2L_Module& m) { ethtest::xcpModule(m, QStringLiteral("next.a2l")); });
    auto* selection = shown<Dialog_A2L_Loadselector>(f.page.get());
    ASSERT_NE(selection, nullptr);
    // Emitted by hand with the loader's module: the test covers what the page does with a finished
    // selection, not the choosing in the dialog.
    emit selection->signalLoadSelectedA2lModuleFinished(&f.page->get_a2l_loader().module());
    EXPECT_TRUE(f.page->open_daq_views().isEmpty());
    EXPECT_EQ(f.page->open_selection_dialog(), nullptr);
    const auto sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    // The record started with the default name "engine.a2l", so "next.a2l" can only come from the
    // imported module.
    EXPECT_EQ(sent.front()->get_a2l_module().a2l_file_name, QStringLiteral("next.a2l"));
}

// The HSFZ activation is the port's, not the file's: a measurement selection leaves its tick as it was.
TEST(EthernetImport, ASelectionKeepsTheHsfzActivation)
{
    EthPage f(152);
    f.ui().checkBoxModuleXCP->click(); // with HSFZ unticked the activation is asked for
    ASSERT_EQ(f.record().get_a2l_module().get_hsfz_activation(), 1);
    ASSERT_TRUE(f.ui().chkBoxActivateHsfz->isChecked());
    // The imported module is a separate object, and nothing here sets an activation on it. The 1
    // expected at the end must therefore be carried over from the port's record.
    finishImport(f, true, QString(), QString(), [](StreamingClass_A2L_Module& m) { ethtest::xcpModule(m); });
    auto* strategy = shown<DialogDaqAssStratSel>(f.page.get());
    ASSERT_NE(strategy, nullptr);
    // Stands in for the "Next" button: the signal alone must lead on to the selection.
    emit strategy->selectionFinished();
    auto* selection = shown<Dialog_A2L_Loadselector>(f.page.get());
    ASSERT_NE(selection, nullptr);
    emit selection->signalLoadSelectedA2lModuleFinished(&f.page->get_a2l_loader().module());
    EXPECT_EQ(f.record().get_a2l_module().get_hsfz_activation(), 1);
    EXPECT_TRUE(f.ui().chkBoxActivateHsfz->isChecked());
}

TEST(EthernetImport, RealFileThroughTheLoader)
{
    EthPage f(150);
    FakePrompter prompter;
    FakeFileDialogs files;
    files.answers << vkdtest::fixturePath(QStringLiteral("a2l/xcp_eth.a2l"));
    // Set up before the click, so that the end of the import cannot be missed however soon it
    // comes.
    QSignalSpy finished(&f.page->get_a2l_loader(), &LoadA2lAsync::loadFinished);
    f.ui().pushButton_load_a2l_file->click();
    ASSERT_EQ(files.calls.size(), 1);
    EXPECT_EQ(files.calls[0].caption, QStringLiteral("Open A2L-file"));
    EXPECT_EQ(files.calls[0].filter, QStringLiteral("A2L-Files (*.a2l)"));
    // The file is loaded asynchronously; the result flag may be read only once the signal has
    // arrived, as front() on an empty spy is invalid.
    ASSERT_TRUE(vkdtest::wait_until([&] { return finished.count() == 1; }, 30000));
    ASSERT_TRUE(finished.front().front().toBool()) << f.page->get_a2l_loader().error_text().toStdString();
    // The eight-byte measurement is gone; the strategy question is next.
    EXPECT_EQ(ethtest::measurementNames(f.page->get_a2l_loader().module()), (QStringList{"DISTANCE", "GEAR", "SPEED"}));
    EXPECT_NE(shown<DialogDaqAssStratSel>(f.page.get()), nullptr);
    // A cancelled file dialog starts nothing.
    f.ui().pushButton_load_a2l_file->click();
    // Lets queued events run, so that a second end reported by then would be counted. The only
    // answer was used up by the first click.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
}

// The A2L file the README's first steps name for the Ethernet page imports there: the DAQ strategy comes next.
TEST(EthernetImport, TheReadmesExampleImports)
{
    const QStringList paths = vkdtest::readmeExamples(QStringLiteral("a2l"));
    ASSERT_EQ(paths.size(), 2) << qPrintable(paths.join(QLatin1Char(' '))); // the CAN page's, then this page's

    EthPage f(151);
    FakePrompter prompter;
    FakeFileDialogs files;
    files.answers << paths[1];
    QSignalSpy finished(&f.page->get_a2l_loader(), &LoadA2lAsync::loadFinished);
    f.ui().pushButton_load_a2l_file->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return finished.count() == 1; }, 30000));
    EXPECT_TRUE(finished.front().front().toBool()) << qPrintable(f.page->get_a2l_loader().error_text());
    // The one note: the 64-bit measurement of the example is left out, by name.
    ASSERT_EQ(prompter.seen.size(), 1);
    EXPECT_EQ(prompter.seen[0].title, QStringLiteral("Incomplete Data?"));
    // Only the end of the note is compared, so the words before it may change; the name of the
    // measurement has to come last.
    EXPECT_TRUE(prompter.seen[0].text.endsWith(QStringLiteral("left out, as an ODT entry of the logger holds at most 7 "
                                                               "bytes: COUNTER")))
        << qPrintable(prompter.seen[0].text);
    EXPECT_NE(shown<DialogDaqAssStratSel>(f.page.get()), nullptr);
}

// A static slave's DAQ lists reach the logger with the numbers the file gives them, whatever gaps they have.
TEST(EthernetImport, StaticDaqListsReachTheLoggerWithTheirNumbers)
{
    // Numbers with gaps, numbers without gaps that do not start at 0, and the plain sequence.
    // Numbering by position would pass only the last one.
    const QList<QList<int>> cases = {{0, 2, 5}, {1, 2, 3}, {0, 1, 2}};
    int n = 152;
    for (const QList<int>& numbers : cases) {
        SCOPED_TRACE(n);
        EthPage f(n++, true);
        FakePrompter prompter;
        FakeFileDialogs files;
        // n has already moved on when the name is made, so page 152 writes static_153.a2l. Each
        // case still gets a file of its own.
        const QString path = vkdtest::outputPath(QStringLiteral("static_%1.a2l").arg(n));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(a2ltest::staticXcpFile(numbers, false));
        // Closing flushes the content to disk before the loader opens the file.
        file.close();
        files.answers << path;
        QSignalSpy finished(&f.page->get_a2l_loader(), &LoadA2lAsync::loadFinished);
        f.ui().pushButton_load_a2l_file->click();
        ASSERT_TRUE(vkdtest::wait_until([&] { return finished.count() == 1; }, 30000));
        ASSERT_TRUE(finished.front().front().toBool()) << qPrintable(f.page->get_a2l_loader().error_text());
        EXPECT_TRUE(prompter.seen.isEmpty());
        auto* selection = ethtest::selectionAfterStrategy(f.page.get());
        ASSERT_NE(selection, nullptr);
        FilterModel_A2L_Signals* table = selection->filter_model();
        // One measurement is expected for each DAQ list, so that each list can receive exactly
        // one.
        ASSERT_EQ(table->rowCount(), numbers.size());
        for (int r = 0; r < table->rowCount(); ++r) {
            // The column comes from the measurement's name, not from the row, so the table's sort
            // order does not matter: digits of 2 after the first character tick the third DAQ
            // column.
            const int i = table->data(table->index(r, 0)).toString().mid(1).toInt();
            ASSERT_TRUE(table->setData(table->index(r, Model_A2L_Signals::kFirstDaqColumn + i), int(Qt::Checked),
                                       Qt::CheckStateRole));
        }
        selection->findChild<QPushButton*>(QStringLiteral("pushButton_load"))->click();
        // Delivers the deferred deletions that closing the dialogs may have left pending before
        // the result is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto sent = f.sentRecords();
        ASSERT_EQ(sent.size(), 1u);
        QList<int> got;
        for (const StreamingClass_A2L_DAQ* daq : sent.front()->get_a2l_module().get_a2l_cfg().daqs) {
            got.append(daq->daq_number);
            // The event tells the lists apart as well: for the numbers 0, 2 and 5 the channels are
            // 0, 0 and 1. A list that kept its number but got another's event can fail here.
            EXPECT_EQ(daq->event_channel, daq->daq_number % 2);
            // Follows from the single measurement ticked per list; a second ODT or none would mean
            // that ticks reached the wrong list.
            ASSERT_EQ(daq->odts.size(), 1);
        }
        EXPECT_EQ(got, numbers);
    }
}
