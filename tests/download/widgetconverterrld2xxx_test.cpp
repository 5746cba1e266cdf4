#include "converter_status_block.h"
#include "download_test_util.h"
#include "wait_until.h"
#include "widgetconverterrld2xxx.h"

#include <QRegularExpression>
#include <QSharedMemory>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs the stand-in in the mode given for the duration of a test.
class StandIn {
public:
    // Has to be built before start is called and stay alive until the process is launched, which
    // inherits the environment as it is at that moment.
    explicit StandIn(const char* mode)
    {
        WidgetConverterRld2XXX::setConverterFolder(QStringLiteral(VKD_CONVERTER_STANDIN_DIR));
        qputenv("VKD_RLD2XXX_MODE", mode);
    }
    // The settings are cleared, not restored to earlier values, so two StandIn objects must not
    // overlap.
    ~StandIn()
    {
        WidgetConverterRld2XXX::setConverterFolder(QString());
        qunsetenv("VKD_RLD2XXX_MODE");
    }
};

struct Conversion {
    QString input;
    QString output;
    QString work;
};

Conversion conversion(const QString& outputName = QStringLiteral("T_0001.asc.zip"))
{
    const QString dir = vkdtest::outputDir();
    return {dltest::cleanRawLog(dir), dir + QLatin1Char('/') + outputName, dir + QStringLiteral("/tmp")};
}

// Polls as the dialog does until the conversion has ended.
bool pollToEnd(WidgetConverterRld2XXX& w)
{
    return vkdtest::wait_until(
        [&] {
            // poll comes first, because it is what brings the page up to date; isFinished merely
            // reports the state reached.
            w.poll();
            return w.isFinished();
        },
        30000);
}

// Does not poll, so it can be called without using up the polls that the dead-process test counts.
bool processGone(WidgetConverterRld2XXX& w)
{
    return vkdtest::wait_until([&] { return w.process()->state() == QProcess::NotRunning; }, 30000);
}

TEST(WidgetConverterRld2XXX, StandInModes)
{
    struct Case {
        const char* mode;
        quint8 result;
        bool outputWritten;
        QStringList redLines; // lines the log must hold
    };
    const Case cases[] = {
        {"ok", WidgetConverterBase::Done, true, {}},
        {"errors",
         WidgetConverterBase::DoneWithErrors,
         true,
         {QStringLiteral("rld2xxx stand-in: error: <b>not</b> converted")}},
        {"version2",
         WidgetConverterBase::DoneWithErrors,
         false,
         {QStringLiteral("Wrong converter version included. %Compatible: 3.0 Found: 2.0 ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        StandIn standIn(c.mode);
        const Conversion conv = conversion();
        QFile::remove(conv.output);
        WidgetConverterRld2XXX w(nullptr, conv.input, conv.output, conv.work, ConversionGlobal::ASC_ZIP);
        w.start();
        ASSERT_TRUE(pollToEnd(w));
        // The end can be reported while the process is still exiting with output unread, so its
        // exit is awaited and followed by one more poll.
        ASSERT_TRUE(processGone(w));
        w.poll(); // the last lines
        const QString log = dltest::statusText(w);
        EXPECT_EQ(w.result(), c.result) << log.toStdString();
        EXPECT_EQ(QFileInfo::exists(conv.output), c.outputWritten);
        EXPECT_TRUE(log.startsWith(QStringLiteral("Selected Format: ASC_ZIP"))) << log.toStdString();
        // Expects 1 for version2 and 0 for the other modes, so repeated polls must not write the
        // version message again.
        EXPECT_EQ(log.count(QStringLiteral("Wrong converter version")), c.redLines.filter("Wrong").size());
        // The b tags in the expected error line are literal: output of the process shows as typed,
        // not as markup.
        for (const QString& line : c.redLines)
            EXPECT_TRUE(log.contains(line)) << log.toStdString();
        if (c.outputWritten) {
            EXPECT_TRUE(log.contains(QStringLiteral("bytes read"))) << "standard output reaches the log";
            EXPECT_EQ(w.getForm()->progressBar->value(), 100);
            QTreeWidget* tree = w.getForm()->treeWidget;
            ASSERT_EQ(tree->topLevelItemCount(), 2);
            EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Pipeline"));
            // Groups and entries are sorted by name, which puts Process second and File Size third
            // among its entries.
            EXPECT_EQ(tree->topLevelItem(1)->child(2)->text(0), QStringLiteral("File Size"));
            EXPECT_EQ(tree->topLevelItem(1)->child(2)->text(1), QString::number(QFileInfo(conv.input).size()));
        }
    }
}

TEST(WidgetConverterRld2XXX, StandInIsStartedWithTheFormatPathsAndKey)
{
    StandIn standIn("ok");
    const Conversion conv = conversion();
    // The input is padded with blanks, while argument 2 below must equal the bare path, so the
    // page has to trim it.
    WidgetConverterRld2XXX w(nullptr, QStringLiteral("  ") + conv.input + QStringLiteral(" "), conv.output, conv.work,
                             ConversionGlobal::ASC_ZIP);
    // The key is the output name without its suffixes, then a dash and a UUID in braces:
    // T_0001.asc.zip gives a key starting with T_0001 and a dash.
    const QString key = w.getSharedMemoryKey();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^T_0001-\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                                  "[0-9a-f]{12}\\}$"))
                    .match(key)
                    .hasMatch())
        << key.toStdString();
    // The files are the same, yet the key must differ, or two conversions would name the same
    // shared memory.
    WidgetConverterRld2XXX other(nullptr, conv.input, conv.output, conv.work, ConversionGlobal::BLF);
    EXPECT_NE(other.getSharedMemoryKey(), key);

    w.start();
    ASSERT_TRUE(pollToEnd(w));
    EXPECT_EQ(w.process()->program(),
              QFileInfo(QStringLiteral(VKD_CONVERTER_STANDIN_DIR "/rld2xxx.exe")).absoluteFilePath());
    QFile out(conv.output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Written by the rld2xxx stand-in")));
    EXPECT_TRUE(text.contains(QStringLiteral("argument 1: ASC_ZIP\nargument 2: ") + conv.input
                              + QStringLiteral("\nargument 3: ") + conv.output
                              + QStringLiteral("\nargument 4: ABS\nargument 5: ") + key + QLatin1Char('\n')))
        << text.toStdString();
}

TEST(WidgetConverterRld2XXX, ProcessThatEndsWithoutFinishingIsDeclaredDeadOnThe16thPoll)
{
    StandIn standIn("no-finish");
    const Conversion conv = conversion();
    WidgetConverterRld2XXX w(nullptr, conv.input, conv.output, conv.work, ConversionGlobal::BLF);
    w.start();
    // The process has to be gone before the first poll, so the 15 polls below all meet an ended
    // process that did not report finishing.
    ASSERT_TRUE(processGone(w));
    const QString message = QStringLiteral("The conversion process did not respond! Conversion was interrupted.");
    for (int poll = 1; poll <= 15; ++poll) {
        w.poll();
        ASSERT_FALSE(w.isFinished()) << poll;
    }
    EXPECT_FALSE(dltest::statusText(w).contains(message));
    w.poll();
    EXPECT_TRUE(w.isFinished());
    EXPECT_EQ(w.result(), WidgetConverterBase::DoneWithErrors);
    // A 17th poll must not write the message again.
    w.poll();
    EXPECT_EQ(dltest::statusText(w).count(message), 1);
}

TEST(WidgetConverterRld2XXX, AbortKillsAHangingConverter)
{
    StandIn standIn("hang");
    const Conversion conv = conversion();
    WidgetConverterRld2XXX w(nullptr, conv.input, conv.output, conv.work, ConversionGlobal::ASC);
    w.start();
    // Waits until the converter has visibly begun: it runs, both tree groups are there and File
    // Size has left 0. Aborting sooner could meet a process that had not yet reported anything.
    ASSERT_TRUE(vkdtest::wait_until([&] {
        w.poll();
        return w.process()->state() == QProcess::Running && w.getForm()->treeWidget->topLevelItemCount() == 2
               && w.getForm()->treeWidget->topLevelItem(1)->child(2)->text(1) != QLatin1String("0");
    }));
    EXPECT_FALSE(w.isFinished());
    // Taken before the abort and compared after the process is gone, so late output or an exit
    // message would be noticed too.
    const QString before = dltest::statusText(w);
    w.abort();
    EXPECT_TRUE(w.isFinished());
    EXPECT_EQ(w.result(), WidgetConverterBase::Aborted);
    ASSERT_TRUE(processGone(w));
    EXPECT_EQ(dltest::statusText(w), before) << "abort writes no line";
}

TEST(WidgetConverterRld2XXX, MissingOrUnusableConverterStartsNothing)
{
    struct Case {
        const char* what;
        void (*prepare)(const QString& folder); // makes the folder the converter is looked up in
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}},
        {"not executable",
         [](const QString& folder) {
             QFile f(folder + QStringLiteral("/rld2xxx.exe"));
             f.open(QIODevice::WriteOnly);
             f.write("#!/bin/sh\nexit 0\n");
             // Readable and writable but not executable; with that permission the script would run
             // and exit with 0.
             f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         }},
        {"a folder", [](const QString& folder) { QDir().mkpath(folder + QStringLiteral("/rld2xxx.exe")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = vkdtest::outputPath(QString::fromLatin1(c.what).replace(QLatin1Char(' '), '_'));
        QDir().mkpath(folder);
        c.prepare(folder);
        WidgetConverterRld2XXX::setConverterFolder(folder);
        const Conversion conv = conversion(QStringLiteral("x.blf"));
        WidgetConverterRld2XXX w(nullptr, conv.input, conv.output, conv.work, ConversionGlobal::BLF);
        w.start();
        // Reset right after start, ahead of the checks, so that the folder does not reach other
        // tests.
        WidgetConverterRld2XXX::setConverterFolder(QString());
        EXPECT_TRUE(w.isFinished());
        EXPECT_EQ(w.result(), WidgetConverterBase::DoneWithErrors);
        EXPECT_EQ(w.process()->state(), QProcess::NotRunning);
        EXPECT_EQ(dltest::statusText(w),
                  QStringLiteral("Selected Format: BLF\n"
                                 "rld2xxx::Error - The converter module is missing, can't start a conversion!"));
    }
}

TEST(WidgetConverterRld2XXX, EmptyLogFileStartsNothing)
{
    StandIn standIn("ok");
    const QString dir = vkdtest::outputDir();
    const QString input = dir + QStringLiteral("/empty.rld");
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opening and closing leaves a file of zero bytes, so the input exists and the error is about
    // its size.
    f.close();
    WidgetConverterRld2XXX w(nullptr, input, dir + QStringLiteral("/empty.blf"), dir + QStringLiteral("/tmp"),
                             ConversionGlobal::BLF);
    w.start();
    EXPECT_TRUE(w.isFinished());
    EXPECT_EQ(w.result(), WidgetConverterBase::DoneWithErrors);
    EXPECT_EQ(w.process()->state(), QProcess::NotRunning);
    EXPECT_EQ(dltest::statusText(w),
              QStringLiteral("Selected Format: BLF\nrld2xxx::Error - The log file is empty: ") + input);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/empty.blf")));
}

TEST(WidgetConverterRld2XXX, StatusBlockLayout)
{
    // A filler other than 0 makes untouched bytes stand out: after clear, bytes 4 to 7 still hold
    // 0x7F and the remaining kSize - 4 are 0.
    QByteArray bytes(ConverterStatusBlock::kSize, char(0x7F));
    ConverterStatusBlock::clear(bytes.data());
    EXPECT_EQ(bytes.mid(4, 4), QByteArray(4, char(0x7F))) << "the gap is never written";
    EXPECT_EQ(bytes.count(char(0)), ConverterStatusBlock::kSize - 4);
    ConverterStatusBlock::writeU32(bytes.data(), ConverterStatusBlock::VersionAt, 3);
    ConverterStatusBlock::writeU64(bytes.data(), ConverterStatusBlock::FileSizeAt, 0x0102030405060708ull);
    ConverterStatusBlock::writeU64(bytes.data(), ConverterStatusBlock::WrittenElementsAt, 9);
    ConverterStatusBlock::writeU8(bytes.data(), ConverterStatusBlock::ResultCodeAt, 4);
    // Numbers lie low byte first: 0x0102030405060708 is stored as 08 07 06 05 04 03 02 01, from
    // offset 8.
    EXPECT_EQ(bytes.mid(8, 8), QByteArray::fromHex("0807060504030201"));
    EXPECT_EQ(bytes.at(56), 9);
    EXPECT_EQ(bytes.at(66), 4);
    const ConverterStatusBlock b = ConverterStatusBlock::read(bytes.constData());
    EXPECT_EQ(b.version, 3u);
    EXPECT_EQ(b.fileSize, 0x0102030405060708ull);
    EXPECT_EQ(b.writtenElements, 9u);
    EXPECT_EQ(b.resultCode, 4);
    EXPECT_EQ(b.finished, 0);
}

} // namespace
