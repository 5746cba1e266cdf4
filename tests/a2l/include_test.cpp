// "/include": the named file is read where it is named, relative to the folder of the file that names it; at
// most 8 levels; a cycle, a missing file and a name that is no file are errors that name the file and the line.
#include "a2l.h"
#include "a2l_blocks.h"
#include "a2l_test_util.h"
#include "test_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString writeText(const QString& relative, const QByteArray& text)
{
    const QString path = vkdtest::outputPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(text), text.size());
    return path;
}

// A project whose module holds body.
QByteArray project(const QByteArray& body)
{
    return "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n" + body + "/end MODULE\n/end PROJECT\n";
}

const QByteArray kUnit = "/begin UNIT u \"\" \"m\" DERIVED /end UNIT\n";

struct Parsed {
    bool ok;
    QStringList messages;
    QStringList warnings;
    QStringList units; // the UNIT blocks read, by name
};

Parsed parse(const QString& path)
{
    A2l a2l(path);
    a2l.parse();
    Parsed p{a2l.isOk(), a2l.messages(), a2l.warnings(), {}};
    const auto* root = dynamic_cast<const A2LFILE*>(a2l.root());
    const PROJECT* proj = root ? root->getProject() : nullptr;
    if (proj && !proj->getModules().isEmpty())
        if (const Node* units = proj->getModules().first()->getNode(QStringLiteral("UNIT")))
            for (const Node* unit : units->children())
                p.units << QString::fromLatin1(unit->name);
    return p;
}

} // namespace

TEST(A2lInclude, FilesAreReadWhereTheyAreNamed)
{
    writeText("inc/parts/a.a2l", "/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n/include \"deeper/b.a2l\"\n");
    writeText("inc/parts/deeper/b.a2l", "/begin UNIT b \"\" \"s\" DERIVED /end UNIT\n");
    writeText("inc/c.a2l", "/begin UNIT c \"\" \"A\" DERIVED /end UNIT");
    const QString main =
        writeText("inc/main.a2l", project("/include \"parts/a.a2l\"\n/include c.a2l /include /* name next */ \""
                                          + vkdtest::outputPath("inc/c.a2l").toLatin1() + "\"\n" + kUnit));
    const Parsed p = parse(main);
    EXPECT_TRUE(p.ok) << p.messages.join('|').toStdString();
    EXPECT_EQ(p.units, QStringList({"a", "b", "c", "c", "u"}));
    EXPECT_TRUE(p.warnings.isEmpty());
}

TEST(A2lInclude, ErrorsNameTheFileAndTheLine)
{
    struct Case {
        const char* what;
        QByteArray body;
        QString message;
    };
    writeText("err/cycle_a.a2l", "/include \"cycle_b.a2l\"\n");
    writeText("err/cycle_b.a2l", "\n/include \"cycle_a.a2l\"\n");
    writeText("err/self.a2l", "/include \"self.a2l\"\n");
    QDir().mkpath(vkdtest::outputPath("err/folder.a2l"));
    // Nine levels: level i includes level i + 1.
    for (int i = 1; i <= 9; ++i)
        writeText(QStringLiteral("err/level%1.a2l").arg(i),
                  i < 9 ? "/include \"level" + QByteArray::number(i + 1) + ".a2l\"\n" : kUnit);
    const Case cases[] = {
        {"missing", "\n/include \"nowhere.a2l\"\n" + kUnit,
         "/include at line 5\ncannot read the file nowhere.a2l that /include names ("
             + vkdtest::outputPath("err/nowhere.a2l") + "): there is no such file"},
        {"a folder", "/include \"folder.a2l\"\n" + kUnit,
         "/include at line 4\ncannot read the file folder.a2l that /include names ("
             + vkdtest::outputPath("err/folder.a2l") + "): it is not a file"},
        {"a cycle", "/include \"cycle_a.a2l\"\n" + kUnit,
         "/include at line 2 of cycle_b.a2l\nthe file cycle_a.a2l includes itself through /include (a cycle): refused"},
        {"itself", "/include \"self.a2l\"\n" + kUnit,
         "/include at line 1 of self.a2l\nthe file self.a2l includes itself through /include (a cycle): refused"},
        {"too deep", "/include \"level1.a2l\"\n" + kUnit,
         "/include at line 1 of level8.a2l\n/include of level9.a2l goes deeper than 8 levels: refused"},
        {"no name", "/include\n" + kUnit, "/include at line 4\n/include without a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = parse(writeText("err/main.a2l", project(c.body)));
        EXPECT_FALSE(p.ok);
        ASSERT_FALSE(p.messages.isEmpty());
        EXPECT_EQ(p.messages.first().toStdString(), c.message.toStdString());
        // The parse goes on behind the refused include.
        EXPECT_TRUE(p.units.contains("u"));
    }
}

// "/include" with nothing after it (at the end of the file, or before a NUL byte) is refused, and the parse
// ends: it used to read the same "/include" again and again, adding an error line each time.
TEST(A2lInclude, IncludeAtTheEndOfTheFile)
{
    struct Case {
        const char* what;
        QByteArray text;
        QString message;
    };
    writeText("end/tail.a2l", kUnit + "/include");
    const Case cases[] = {
        {"the whole file", "/include", "/include at line 1\n/include without a file name"},
        {"before a NUL byte", QByteArray("/include") + QByteArray(1, '\0'),
         "/include at line 1\n/include without a file name"},
        {"a small file ending in it", "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n/include",
         "/include at line 4\n/include without a file name"},
        {"an included file ending in it", project("/include \"tail.a2l\"\n"),
         "/include at line 2 of tail.a2l\n/include without a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeText("end/main.a2l", c.text);
        a2ltest::endsSoon(c.what, [&] {
            const Parsed p = parse(path);
            EXPECT_FALSE(p.ok);
            ASSERT_FALSE(p.messages.isEmpty());
            EXPECT_EQ(p.messages.first().toStdString(), c.message.toStdString());
            EXPECT_EQ(p.messages.filter(QStringLiteral("/include")).size(), 1);
        });
    }
}

// A giant file name is quoted in part, the path made of it too.
TEST(A2lInclude, AGiantFileNameIsQuotedInPart)
{
    const QByteArray name(100000, 'n');
    const Parsed p = parse(writeText("giant/main.a2l", project("/include \"" + name + "\"\n" + kUnit)));
    EXPECT_FALSE(p.ok);
    ASSERT_FALSE(p.messages.isEmpty());
    const QString& message = p.messages.first();
    EXPECT_TRUE(message.startsWith("/include at line 4\ncannot read the file " + QString(60, 'n')
                                   + "... (100000 characters) that /include names ("))
        << message.left(200).toStdString();
    EXPECT_TRUE(message.endsWith(QLatin1String(" characters)): there is no such file")))
        << message.right(200).toStdString();
    EXPECT_LT(message.size(), 400);
    EXPECT_EQ(p.units, QStringList{"u"});
}

// Eight levels are read; the reports of an included file name it and its own line.
TEST(A2lInclude, EightLevelsAndReportsInsideAnIncludedFile)
{
    for (int i = 1; i <= 8; ++i)
        writeText(QStringLiteral("deep/level%1.a2l").arg(i),
                  i < 8 ? "/include \"level" + QByteArray::number(i + 1) + ".a2l\"\n" : kUnit);
    EXPECT_EQ(parse(writeText("deep/main.a2l", project("/include \"level1.a2l\"\n"))).units, QStringList{"u"});

    writeText("bad/part.a2l", "\n\n/begin UNIT v \"\" \"m\" WRONG /end UNIT\n");
    const Parsed p = parse(writeText("bad/main.a2l", project("/include \"part.a2l\"\n" + kUnit)));
    EXPECT_FALSE(p.ok);
    ASSERT_FALSE(p.messages.isEmpty());
    EXPECT_EQ(
        p.messages.first().toStdString(),
        "UNIT parser detected an error at line 3 of part.a2l\nexpected token : UnitType\nfind token : Identifier");
}

// Inside A2ML the format description is not read: a missing file there is a warning only.
TEST(A2lInclude, MissingFileInsideA2mlIsAWarning)
{
    const Parsed p =
        parse(writeText("a2ml/main.a2l", project("/begin A2ML\n  /include \"gone.aml\"\n/end A2ML\n" + kUnit)));
    EXPECT_TRUE(p.ok) << p.messages.join('|').toStdString();
    ASSERT_EQ(p.warnings.size(), 1);
    const QString expected = "line 5: the file gone.aml that /include names inside A2ML is missing ("
                             + vkdtest::outputPath("a2ml/gone.aml") + "); A2ML is not read, so nothing is lost";
    EXPECT_EQ(p.warnings[0].toStdString(), expected.toStdString());
    EXPECT_EQ(p.units, QStringList{"u"});
}

// What tools write into /include: a byte-order mark at the start of an included part, a name in UTF-8, a Windows
// path with backslashes.
TEST(A2lInclude, NamesAndPartsAsToolsWriteThem)
{
    struct Case {
        const char* what;
        QString file;      // the included part, below tools/
        QByteArray part;   // its text
        QByteArray naming; // what stands after /include in the main file
    };
    const Case cases[] = {
        {"a byte-order mark at the start of a part", "bom.a2l",
         "\xEF\xBB\xBF/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n", "\"bom.a2l\""},
        {"a name in UTF-8", QString::fromUtf8("einheit_\xC3\xA4.a2l"), "/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n",
         "\"einheit_\xC3\xA4.a2l\""},
        {"a name in Latin-1", QString::fromLatin1("teil_\xE4.a2l"), "/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n",
         "\"teil_\xE4.a2l\""},
        {"a Windows path", "parts/sub/w.a2l", "/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n", "\"parts\\sub\\w.a2l\""},
        {"a path without quotes", "n01_parts/part.a2l", "/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n",
         "n01_parts/part.a2l"},
        {"a Windows path without quotes", "n02/sub-dir/w.a2l", "/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n",
         "n02\\sub-dir\\w.a2l"},
        {"a path without quotes, then a comment", "n03/p.a2l", "/begin UNIT a \"\" \"m\" DERIVED /end UNIT\n",
         "/* the part */ n03/p.a2l // read here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(QStringLiteral("tools/") + c.file, c.part);
        const Parsed p = parse(writeText("tools/main.a2l", project("/include " + c.naming + "\n" + kUnit)));
        EXPECT_TRUE(p.ok) << p.messages.join('|').toStdString();
        EXPECT_EQ(p.units, QStringList({"a", "u"}));
    }
}
