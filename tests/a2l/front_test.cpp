// The parser front and the work project.
#include "node.h"
#include "test_output.h"
#include "work_project.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The file is closed when the QFile goes out of scope, so its bytes are on disk before a caller
// hands the path to a parser. A second call with the same name replaces the content.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = vkdtest::outputPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

TEST(A2lFront, AnUnreadableFile)
{
    // The path is only formed, and no file is written there. The test depends on nothing else
    // creating missing.a2l in the output folder.
    const QString path = vkdtest::outputPath(QStringLiteral("missing.a2l"));
    A2l a2l(path);
    // The spy must be connected before parse(), since it records only the signals sent after its
    // construction.
    QSignalSpy progress(&a2l, &A2l::incProgressBar);
    a2l.parse();
    EXPECT_FALSE(a2l.isOk());
    EXPECT_EQ(a2l.outputText(), QStringList{QStringLiteral("Cannot read file ") + path});
    EXPECT_EQ(a2l.root(), nullptr);
    EXPECT_EQ(progress.count(), 0);
}

TEST(A2lFront, ACleanFile)
{
    const QString path =
        writeFile(QStringLiteral("clean.a2l"), "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/end PROJECT\n");
    A2l a2l(path);
    a2l.parse();
    EXPECT_TRUE(a2l.isOk());
    const QStringList out = a2l.outputText();
    // An assertion, not an expectation, because the lines below index into the list. The time
    // differs from run to run, so only its prefix and unit are compared.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], "file parsed with success ...");
    EXPECT_TRUE(out[1].startsWith(QLatin1String("parsing-time: "))) << out[1].toStdString();
    EXPECT_TRUE(out[1].endsWith(QLatin1String(" s")));
    ASSERT_NE(a2l.root(), nullptr);
    // The root's name is the file name without its folder, while fileName() keeps the full path.
    EXPECT_STREQ(a2l.root()->name, "clean.a2l");
    EXPECT_EQ(a2l.root()->fileName(), path);
}

// A2L files are 8-bit text: a UTF-16 file, with or without its byte-order mark, is refused with that reason.
TEST(A2lFront, AUtf16FileIsRefused)
{
    const QByteArray text = "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/end PROJECT\n";
    const QString note = QStringLiteral("The file is UTF-16 text: A2L files are read as 8-bit text (ISO 8859-1)");
    QByteArray le;
    QByteArray be;
    // Each ASCII character becomes two bytes: the zero follows it in little-endian order and
    // precedes it in big-endian order. 'A' is 41 00 in one and 00 41 in the other.
    for (const char c : text) {
        le += c;
        le += '\0';
        be += '\0';
        be += c;
    }
    const QByteArray withMark = QByteArray("\xFF\xFE") + le;
    // The mark FF FE is tried on the little-endian text; the two texts without a mark must be
    // recognised by their zero bytes alone. Each pass rewrites the same file before parsing it.
    for (const QByteArray& bytes : {withMark, le, be}) {
        A2l a2l(writeFile(QStringLiteral("utf16.a2l"), bytes));
        a2l.parse();
        EXPECT_FALSE(a2l.isOk());
        EXPECT_EQ(a2l.root(), nullptr);
        // The note is the only message: the text is refused before a root exists, so no syntax
        // errors follow.
        EXPECT_EQ(a2l.messages(), QStringList{note});
    }
    // A stray zero byte in an 8-bit file is no sign of UTF-16.
    EXPECT_FALSE(A2l::isUtf16(text.left(20) + QByteArray(1, '\0') + text.mid(20)));
    // Two zero bytes alone do not count as UTF-16 either.
    EXPECT_FALSE(A2l::isUtf16(QByteArray(2, '\0')));
}

// A file of 30000 bytes gets one report, at the end of the input; one of 100000 bytes a report after the first
// 40000 and the last one at the maximum, and nothing after that.
TEST(A2lFront, ProgressReports)
{
    const QString small = writeFile(QStringLiteral("small.a2l"), QByteArray(30000, ' '));
    A2l a(small);
    QSignalSpy spyA(&a, &A2l::incProgressBar);
    a.parse();
    // Asserted because the lines below read the first signal. Its arguments are the progress and
    // the maximum, both 30000 at the end.
    ASSERT_EQ(spyA.count(), 1);
    EXPECT_EQ(spyA[0][0].toInt(), 30000);
    EXPECT_EQ(spyA[0][1].toInt(), 30000);

    // A clean file: a first comment that ends with byte 40001 read, the project, a second long comment.
    const QByteArray head = "//" + QByteArray(39998, 'x') + "\nASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n//";
    const QByteArray tail = "\n/end PROJECT\n";
    // The filler is calculated from the other two parts, so the file has exactly 100000 bytes even
    // if the head or tail is edited.
    const QByteArray text = head + QByteArray(100000 - head.size() - tail.size(), 'y') + tail;
    A2l b(writeFile(QStringLiteral("large.a2l"), text));
    QSignalSpy spyB(&b, &A2l::incProgressBar);
    b.parse();
    EXPECT_TRUE(b.isOk()) << b.outputText().join('|').toStdString();
    ASSERT_EQ(spyB.count(), 2);
    // The first report carries 80002, twice 40001. The second stands at the maximum of 100000 and
    // not beyond it.
    EXPECT_EQ(spyB[0][0].toInt(), 80002);
    EXPECT_EQ(spyB[0][1].toInt(), 100000);
    EXPECT_EQ(spyB[1][0].toInt(), 100000);
    EXPECT_EQ(spyB[1][1].toInt(), 100000);
}

TEST(A2lFront, ProgressSlotStopsAtTheMaximum)
{
    A2l a2l(QStringLiteral("unused"));
    QSignalSpy spy(&a2l, &A2l::incProgressBar);
    // The slot is called directly on an object that has not parsed, so the path is not opened.
    a2l.checkProgressStream(100);
    EXPECT_EQ(spy.count(), 0); // no maximum before a parse
}

TEST(WorkProject, NamedAfterTheFileOrTheGivenName)
{
    WorkProject byFile(QStringLiteral("C:/data/ecu.a2l"), QString());
    EXPECT_STREQ(byFile.name, "ecu.a2l");
    // The cast picks the fileName() of Node. Likewise, Node::parent below is qualified because
    // QObject has a parent() too.
    EXPECT_EQ(static_cast<const Node&>(byFile).fileName(), "C:/data/ecu.a2l");
    // The space in the parentheses stands behind an empty file name: there is no root before
    // parse().
    EXPECT_EQ(byFile.toString(), "WorkProject* ( )");
    EXPECT_EQ(byFile.childCount(), 0);
    EXPECT_EQ(byFile.lexer, nullptr);
    EXPECT_EQ(byFile.Node::parent, nullptr);
    EXPECT_EQ(byFile.errorList, nullptr);
    EXPECT_TRUE(QString::fromStdString(byFile.iconPath()).startsWith(QLatin1String(":/icones/")));

    WorkProject named(QStringLiteral("C:/data/ecu.a2l"), QStringLiteral("ECU"));
    EXPECT_STREQ(named.name, "ECU");
    // The name is a Latin-1 byte string, so the letter U+00F6 is the single byte F6 and not the
    // two bytes of UTF-8.
    WorkProject latin(QStringLiteral("/tmp/m\u00f6tor.a2l"), QString());
    EXPECT_STREQ(latin.name, "m\xF6tor.a2l");
}

TEST(WorkProject, RootNamedAfterTheFile)
{
    const QString path = writeFile(QStringLiteral("ecu.a2l"), "ASAP2_VERSION 1 61\n");
    WorkProject wp(path, QString());
    // parse() creates the root, whose name then appears in toString().
    wp.parse();
    ASSERT_NE(wp.root(), nullptr);
    EXPECT_STREQ(wp.root()->name, "ecu.a2l");
    EXPECT_EQ(wp.toString(), "WorkProject* (ecu.a2l )");
}

TEST(WorkProject, EndsItselfWithTheLastAttachedObject)
{
    // Must be allocated with new, because the project deletes itself when its last attached object
    // is destroyed. It may not be used after that.
    auto* wp = new WorkProject(QStringLiteral("x.a2l"), QString());
    QSignalSpy gone(wp, &QObject::destroyed);
    auto* first = new QObject;
    auto* second = new QObject;
    wp->attach(first);
    // A null pointer is not counted. If it were, the project would still wait for it after both
    // objects were gone.
    wp->attach(nullptr);
    wp->attach(second);
    delete first;
    EXPECT_EQ(gone.count(), 0);
    delete second;
    EXPECT_EQ(gone.count(), 1);
}

} // namespace

// A report names the block or keyword as the file writes it, without a length in front; the root, which the file
// does not name, as A2LFILE.
TEST(A2lFront, ReportsNameTheKeywordAsTheFileWritesIt)
{
    // The module text is set into a fixed frame below, so a case holds only the part that fails.
    struct Case {
        const char* what;
        QByteArray module; // what the module holds
        QString header;    // the first line of the first report
    };
    // Two wordings occur: blocks say "parser detected an error at line", and keywords without
    // /begin say "parser : wrong ASAP2 file format at line", with a colon at the end.
    const Case cases[] = {
        {"a measurement", "/begin MEASUREMENT m \"\" UBYTE 5 1 0 0 1 /end MEASUREMENT\n",
         "MEASUREMENT parser detected an error at line 4"},
        {"a DAQ block",
         "/begin IF_DATA XCP /begin DAQ STATIC 1 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
         "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 8 \"stray\" /end DAQ /end IF_DATA\n",
         "DAQ parser detected an error at line 4"},
        {"a BYTE_ORDER line", "/begin MOD_COMMON \"\" BYTE_ORDER 5 /end MOD_COMMON\n",
         "BYTE_ORDER parser : wrong ASAP2 file format at line 4 :"},
        {"a LEFT_SHIFT line",
         "/begin MEASUREMENT m \"\" UBYTE c 1 0 0 1 /begin BIT_OPERATION LEFT_SHIFT x /end BIT_OPERATION "
         "/end MEASUREMENT\n",
         "LEFT_SHIFT parser : wrong ASAP2 file format at line 4 :"},
        {"a RASTER line of CCP",
         "/begin IF_DATA ASAP1B_CCP /begin SOURCE \"s\" 1 1 /begin QP_BLOB 0 RASTER \"x\" /end QP_BLOB /end SOURCE "
         "/end IF_DATA\n",
         "RASTER parser : wrong ASAP2 file format at line 4 :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        A2l a2l(
            writeFile(QStringLiteral("headers.a2l"), "ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin MODULE m \"\"\n"
                                                         + c.module + "/end MODULE\n/end PROJECT\n"));
        a2l.parse();
        EXPECT_FALSE(a2l.isOk());
        ASSERT_FALSE(a2l.messages().isEmpty());
        // A message here holds its header and its detail, parted by a line break. Only the part
        // before the break is compared.
        EXPECT_EQ(a2l.messages().first().section(QLatin1Char('\n'), 0, 0), c.header)
            << a2l.messages().first().toStdString();
    }
    // The version is read by the root itself and no block is open yet, so the report carries the
    // root's own name.
    A2l root(writeFile(QStringLiteral("root.a2l"), "ASAP2_VERSION x\n"));
    root.parse();
    ASSERT_FALSE(root.messages().isEmpty());
    EXPECT_EQ(root.messages().first().section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("A2LFILE parser detected an error at line 1"));
}
