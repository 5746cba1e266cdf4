#include "dialogconverter.h"
#include "download_test_util.h"
#include "fakes.h"
#include "ui_dialogconverter.h"
#include "wait_until.h"
#include "widgetconverterrld2xxx.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString folderOf(const char* name)
{
    const QString dir = vkdtest::outputPath(QString::fromLatin1(name));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

struct Shown {
    QStringList outputs;
    QStringList tmpDirs;
    QStringList items;
    QString title;
    QString label;
};

Shown shown(DialogConverter& d)
{
    Shown s;
    for (WidgetConverterBase* w : d.widgets()) {
        s.outputs << QFileInfo(w->getOutputFile()).fileName();
        s.tmpDirs << QFileInfo(w->getTmpDir()).fileName();
    }
    auto* box = d.findChild<QComboBox*>(QStringLiteral("comboBoxFiles"));
    for (int i = 0; i < box->count(); ++i)
        s.items << box->itemText(i);
    s.title = d.windowTitle();
    s.label = d.findChild<QLabel*>(QStringLiteral("labelTop"))->text();
    return s;
}

// Waits for the verdict; the dialog is deleted by the test.
bool waitForVerdict(DialogConverter& d)
{
    return vkdtest::wait_until([&] { return d.isPollingDone(); }, 60000);
}

TEST(DialogConverter, OneWidgetPerFileAndFormatWithTheExamplesNames)
{
    FakePrompter boxes;
    WidgetConverterRld2XXX::setConverterFolder(folderOf("no_converter"));
    struct Case {
        const char* what;
        QStringList inputs;   // file names in their folders ("sub/x" for another folder)
        QStringList existing; // in the output folder before
        ConversionGlobal::OutputFormatFlags formats;
        Shown expected;
    };
    const Case cases[] = {
        {"two files, MDF4 and BLF",
         {"A.rld", "B.rld"},
         {},
         ConversionGlobal::MDF4 | ConversionGlobal::BLF,
         {{"A.mf4", "A.blf", "B.mf4", "B.blf"},
          {"tmp_1", "tmp", "tmp_2", "tmp"},
          {"A", "A", "B", "B"},
          " Converting to .blf .mf4 ",
          "...converting 4 files..."}},
        {"existing outputs share the name counter",
         {"A.rld", "B.rld"},
         {"A.mf4", "B.mf4"},
         ConversionGlobal::MDF4,
         {{"A_1.mf4", "B_2.mf4"}, {"tmp_1", "tmp_2"}, {"A", "B"}, " Converting to .mf4 ", "...converting 2 files..."}},
        {"same name from two folders",
         {"A.rld", "sub/A.rld"},
         {},
         ConversionGlobal::MDF4,
         {{"A.mf4", "A_1.mf4"}, {"tmp_1", "tmp_2"}, {"A", "A"}, " Converting to .mf4 ", "...converting 2 files..."}},
        {"an existing tmp_1 is skipped",
         {"A.rld", "B.rld"},
         {"tmp_1/"},
         ConversionGlobal::MDF4,
         {{"A.mf4", "B.mf4"}, {"tmp_2", "tmp_3"}, {"A", "B"}, " Converting to .mf4 ", "...converting 2 files..."}},
        {"base name up to the first dot",
         {"run.1.part.rld"},
         {},
         ConversionGlobal::ASC | ConversionGlobal::ASC_ZIP,
         {{"run.asc", "run.asc.zip"},
          {"tmp", "tmp"},
          {"run", "run"},
          " Converting to .asc .asc.zip ",
          "...converting 2 files..."}},
        {"an unknown format bit makes nothing",
         {"A.rld"},
         {},
         ConversionGlobal::OutputFormatFlags(16),
         {{}, {}, {}, " Converting to ", "TextLabel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = folderOf(c.what);
        for (const QString& e : c.existing) {
            if (e.endsWith(QLatin1Char('/')))
                QDir().mkpath(out + QLatin1Char('/') + e);
            else
                touch(out + QLatin1Char('/') + e);
        }
        QStringList files;
        for (const QString& in : c.inputs)
            files << out + QStringLiteral("/in/") + in;
        auto* d = new DialogConverter(nullptr, files, out, false, c.formats);
        const Shown s = shown(*d);
        EXPECT_EQ(s.outputs, c.expected.outputs);
        EXPECT_EQ(s.tmpDirs, c.expected.tmpDirs);
        EXPECT_EQ(s.items, c.expected.items);
        EXPECT_EQ(s.title, c.expected.title);
        EXPECT_EQ(s.label, c.expected.label);
        for (size_t i = 0; i < d->widgets().size(); ++i)
            EXPECT_EQ(d->widgets()[i]->isHidden(), i != 0);
        ASSERT_TRUE(waitForVerdict(*d));
        delete d;
    }
    WidgetConverterRld2XXX::setConverterFolder(QString());
}

TEST(DialogConverter, VerdictAfterAllConversionsEnded)
{
    struct Case {
        const char* what;
        bool withJunk; // the second file converts with errors
        bool sequential;
        PromptRequest::Kind kind;
        QString text;
    };
    const Case cases[] = {
        {"all clean, parallel", false, false, PromptRequest::Information,
         QStringLiteral("All conversion(s) finished, no errors were detected.")},
        {"one with errors, sequential", true, true, PromptRequest::Warning,
         QStringLiteral("Errors where detected during conversion, please check status-tab for details")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePrompter boxes;
        const QString out = folderOf(c.what);
        const QStringList files{dltest::cleanRawLog(out + QStringLiteral("/in")),
                                c.withJunk ? dltest::rawLogWithJunk(out + QStringLiteral("/in"))
                                           : dltest::cleanRawLog(out + QStringLiteral("/in"), "second.rld")};
        auto* d = new DialogConverter(nullptr, files, out, c.sequential, ConversionGlobal::MDF4);
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("pushButtonOk"));
        auto* label = d->findChild<QLabel*>(QStringLiteral("labelTop"));
        EXPECT_FALSE(ok->isEnabled());
        if (c.sequential) {
            EXPECT_EQ(label->text(), QStringLiteral("...converting file 1 of 2..."));
            EXPECT_EQ(d->widgets()[1]->result(), WidgetConverterBase::NotStarted);
        }
        ASSERT_TRUE(waitForVerdict(*d));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_FALSE(d->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->isEnabled());
        EXPECT_EQ(label->text(), QStringLiteral("...conversion of 2 file(s) finished..."));
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen[0].kind, c.kind);
        EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Conversion(s) finished!"));
        EXPECT_EQ(boxes.seen[0].text, c.text);
        EXPECT_EQ(boxes.seen[0].parent, nullptr);
        QPointer<DialogConverter> alive(d);
        ok->click();
        ASSERT_TRUE(dltest::waitDeleted(alive)) << "OK closes and deletes the dialog";
    }
}

TEST(DialogConverter, EmptyListEndsAtTheFirstTick)
{
    FakePrompter boxes;
    auto* d = new DialogConverter(nullptr, {}, folderOf("empty"), false, ConversionGlobal::MDF4);
    ASSERT_TRUE(waitForVerdict(*d));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("labelTop"))->text(),
              QStringLiteral("...conversion of 0 file(s) finished..."));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].kind, PromptRequest::Information);
    delete d;
}

TEST(DialogConverter, CancelAbortsWhatRunsAndDeletesTheDialog)
{
    FakePrompter boxes;
    WidgetConverterRld2XXX::setConverterFolder(QStringLiteral(VKD_CONVERTER_STANDIN_DIR));
    qputenv("VKD_RLD2XXX_MODE", "hang");
    const QString out = folderOf("cancel");
    QPointer<DialogConverter> d = new DialogConverter(nullptr, {dltest::cleanRawLog(out + QStringLiteral("/in"))}, out,
                                                      false, ConversionGlobal::BLF | ConversionGlobal::ASC);
    d->show();
    auto* rld = qobject_cast<WidgetConverterRld2XXX*>(d->widgets()[0]);
    ASSERT_TRUE(vkdtest::wait_until([&] { return rld->process()->state() == QProcess::Running; }));
    d->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
    EXPECT_EQ(rld->result(), WidgetConverterBase::Aborted);
    EXPECT_EQ(d->widgets()[1]->result(), WidgetConverterBase::Aborted);
    ASSERT_TRUE(dltest::waitDeleted(d));
    EXPECT_TRUE(boxes.seen.isEmpty()) << "no verdict after a cancel";
    qunsetenv("VKD_RLD2XXX_MODE");
    WidgetConverterRld2XXX::setConverterFolder(QString());
}

TEST(DialogConverter, SelectorShowsOneWidget)
{
    FakePrompter boxes;
    WidgetConverterRld2XXX::setConverterFolder(folderOf("no_converter_sel"));
    const QString out = folderOf("selector");
    DialogConverter d(nullptr, {out + QStringLiteral("/A.rld"), out + QStringLiteral("/B.rld")}, out, false,
                      ConversionGlobal::BLF);
    d.findChild<QComboBox*>(QStringLiteral("comboBoxFiles"))->setCurrentIndex(1);
    EXPECT_TRUE(d.widgets()[0]->isHidden());
    EXPECT_FALSE(d.widgets()[1]->isHidden());
    WidgetConverterRld2XXX::setConverterFolder(QString());
}

} // namespace
