/*
 * Pins how INI settings are read, changed and saved. The reading tests write raw bytes to the test
 * output folder, load them through the constructor and check ParseError and Get. The saving tests
 * mostly start from a path where no file exists, which gives an empty object, fill it with Set,
 * call Save, and then compare the bytes or load the result into a second object. ParseError is 0
 * for a good file, the number of the first bad line, or -1 when the file is missing.
 */
#include "inisettingsfile.h"
#include "test_output.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Opened without the Text flag, so CR, LF and a byte order mark reach the parser exactly as given.
// WriteOnly empties an older file of the same name, and the QFile closes on return, so the bytes
// are on disk before the caller opens the path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = vkdtest::outputPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Also without the Text flag: a CR LF written by Save stays visible in the comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(IniSettingsFile, ReadsEachLineFormAsTheProgramExpects)
{
    struct Case {
        const char* line;
        const char* name;
        const char* expected; // nullptr: absent (default returned)
        int error;
    };
    const Case cases[] = {
        {"ip_address = 10.0.0.5 ; office", "ip_address", "10.0.0.5", 0},
        {"ip_address=10.0.0.5;office", "ip_address", "10.0.0.5;office", 0},
        {"ip_address: 10.0.0.5", "ip_address", "10.0.0.5", 0},
        {"ip_address=", "ip_address", "", 0},
        {"IP_Address=1.2.3.4", "ip_address", "1.2.3.4", 0},
        {"ip_address", "ip_address", nullptr, 2},
        {"; ip_address=1.1.1.1", "ip_address", nullptr, 0},
        {"# ip_address=1.1.1.1", "ip_address", nullptr, 0},
        {"ip_address =  a b  ", "ip_address", "a b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString path = writeFile(QStringLiteral("forms.ini"), QByteArray("[general]\n") + c.line + "\n");
        IniSettingsFile ini(path);
        EXPECT_EQ(ini.ParseError(), c.error);
        const QString got = ini.Get(QStringLiteral("general"), QString::fromLatin1(c.name), QStringLiteral("DEF"));
        // A null expectation means the default must come back, which keeps an absent name apart
        // from an empty value.
        EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("DEF"));
    }
}

TEST(IniSettingsFile, GetIntegerTakesCLiteralsAndFallsBackToTheDefault)
{
    // The values cover the number forms: 0x0C is 12, a leading zero makes 010 octal and so 8, and
    // " -17 apples" is read up to the first character that is no digit.
    const QString path =
        writeFile(QStringLiteral("int.ini"),
                  "[download]\nhex=0x0C\ndec= -17 apples\noct=010\nbad=abc\nempty=\nbig=99999999999\n");
    IniSettingsFile ini(path);
    const QString s = QStringLiteral("download");
    EXPECT_EQ(ini.GetInteger(s, QStringLiteral("hex"), 5), 12);
    EXPECT_EQ(ini.GetInteger(s, QStringLiteral("dec"), 5), -17);
    EXPECT_EQ(ini.GetInteger(s, QStringLiteral("oct"), 5), 8);
    EXPECT_EQ(ini.GetInteger(s, QStringLiteral("bad"), 5), 5);
    // The name exists but its value has no digits, so it gives the default just as a missing name
    // does.
    EXPECT_EQ(ini.GetInteger(s, QStringLiteral("empty"), 5), 5);
    EXPECT_EQ(ini.GetInteger(s, QStringLiteral("missing"), 5), 5);
    // 99999999999 does not fit in an int and is held at the largest one, 2147483647; it neither
    // wraps nor gives the default.
    EXPECT_EQ(ini.GetInteger(s, QStringLiteral("big"), 5), 2147483647);
}

TEST(IniSettingsFile, ByteOrderMarkAndLineEndsReadTheSame)
{
    // The bodies differ only in the byte order mark and line ends, with CR CR LF counting as one
    // line end. The \xBF escape ends at the bracket because that is no hex digit; a letter from a
    // to f there would be taken into the escape.
    const QByteArray bodies[] = {
        "[general]\nip_address=1.2.3.4\n", "\xEF\xBB\xBF[general]\r\nip_address=1.2.3.4\r\n",
        "[general]\r\r\nip_address=1.2.3.4\r\r\n",
        "[general]\nip_address=1.2.3.4", // no line end at the end
    };
    for (const QByteArray& body : bodies) {
        IniSettingsFile ini(writeFile(QStringLiteral("ends.ini"), body));
        EXPECT_EQ(ini.ParseError(), 0);
        EXPECT_EQ(ini.Get(QStringLiteral("general"), QStringLiteral("ip_address"), QString()),
                  QStringLiteral("1.2.3.4"));
    }
}

TEST(IniSettingsFile, SectionsAreTakenUntrimmedAndBadHeadersAreErrors)
{
    IniSettingsFile ini(writeFile(QStringLiteral("sect.ini"),
                                  "[ general ]\nip_address=1\n[broken\nx=2\n[general]\nip_address=3\nnosep\n"));
    EXPECT_EQ(ini.ParseError(), 3); // the first bad line; reading went on
    EXPECT_EQ(ini.Get(QStringLiteral(" general "), QStringLiteral("ip_address"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.Get(QStringLiteral("general"), QStringLiteral("ip_address"), QString()), QStringLiteral("3"));
    // After a broken header the previous section stays current.
    EXPECT_EQ(ini.Get(QStringLiteral(" general "), QStringLiteral("x"), QString()), QStringLiteral("2"));
}

TEST(IniSettingsFile, RepeatedNamesAndContinuationLinesJoinWithLineFeeds)
{
    // The second value of "a" is added to the first instead of replacing it. An indented line
    // continues the name above it, loses its indent, and has its comment cut like any other value.
    IniSettingsFile ini(writeFile(QStringLiteral("multi.ini"), "[s]\na=one\na=two\nb=first\n   second ; c\n"));
    EXPECT_EQ(ini.Get(QStringLiteral("s"), QStringLiteral("a"), QString()), QStringLiteral("one\ntwo"));
    EXPECT_EQ(ini.Get(QStringLiteral("s"), QStringLiteral("b"), QString()), QStringLiteral("first\nsecond"));
}

TEST(IniSettingsFile, MissingFileGivesMinusOneAndDefaults)
{
    // Minus one cannot be mistaken for a line number, and Get stays usable, so a first start
    // without a settings file runs on defaults.
    IniSettingsFile ini(vkdtest::outputPath(QStringLiteral("does-not-exist.ini")));
    EXPECT_EQ(ini.ParseError(), -1);
    EXPECT_EQ(ini.Get(QStringLiteral("general"), QStringLiteral("ip_address"), QStringLiteral("192.168.2.1")),
              QStringLiteral("192.168.2.1"));
}

TEST(IniSettingsFile, SaveWritesSectionsAndNamesInByteOrder)
{
    IniSettingsFile ini(vkdtest::outputPath(QStringLiteral("none.ini")));
    ini.Set(QStringLiteral("general"), QStringLiteral("ip_address"), QStringLiteral("192.168.2.1"));
    ini.Set(QStringLiteral("download"), QStringLiteral("event_folder_2"), QStringLiteral("D:/b"));
    ini.Set(QStringLiteral("download"), QStringLiteral("event_folder_10"), QStringLiteral("D:/c"));
    ini.Set(QStringLiteral("download"), QStringLiteral("auto_export"), QStringLiteral("1"));
    ini.Set(QStringLiteral("download"), QStringLiteral("Event_Folder_1"), QStringLiteral("D:/a"));
    const QString out = vkdtest::outputPath(QStringLiteral("usr_settings.ini"));
    ASSERT_EQ(ini.Save(out), 0);
    // Names compare byte by byte, not as numbers: event_folder_10 comes before event_folder_2
    // because '1' sorts before '2'. The order of the Set calls does not matter, Event_Folder_1 is
    // written in lower case, and an empty line follows every section, the last one included.
    EXPECT_EQ(readFile(out), QByteArray("[download]\r\n"
                                        "auto_export=1\r\n"
                                        "event_folder_1=D:/a\r\n"
                                        "event_folder_10=D:/c\r\n"
                                        "event_folder_2=D:/b\r\n"
                                        "\r\n"
                                        "[general]\r\n"
                                        "ip_address=192.168.2.1\r\n"
                                        "\r\n"));
    // Each section name is followed by a comma, the last one too, so splitting this text at commas
    // yields an empty last item.
    EXPECT_EQ(ini.Sections(), QStringLiteral("download,general,"));
}

TEST(IniSettingsFile, RemovedKeysLeaveTheHeaderAndEmptyObjectWritesEmptyFile)
{
    IniSettingsFile empty(vkdtest::outputPath(QStringLiteral("none.ini")));
    const QString emptyOut = vkdtest::outputPath(QStringLiteral("empty.ini"));
    ASSERT_EQ(empty.Save(emptyOut), 0);
    EXPECT_EQ(readFile(emptyOut), QByteArray());

    IniSettingsFile ini(vkdtest::outputPath(QStringLiteral("none.ini")));
    // Set creates the section along with the name, and Remove takes away only the name. That is
    // why the saved file still holds the header and its empty line.
    ini.Set(QStringLiteral("download"), QStringLiteral("event_folder_0"), QStringLiteral("x"));
    ini.Remove(QStringLiteral("download"), QStringLiteral("event_folder_0"));
    EXPECT_EQ(ini.Get(QStringLiteral("download"), QStringLiteral("event_folder_0"), QStringLiteral("gone")),
              QStringLiteral("gone"));
    const QString out = vkdtest::outputPath(QStringLiteral("removed.ini"));
    ASSERT_EQ(ini.Save(out), 0);
    EXPECT_EQ(readFile(out), QByteArray("[download]\r\n\r\n"));
}

TEST(IniSettingsFile, ValuesOfAnyLengthAndCharacterReadBackExactly)
{
    // 6 + 250 + 4 = 260 characters in one value, so a shorter limit on line length in Save or in
    // the reader would show up as a cut path.
    const QString longPath = QStringLiteral("/data/") + QString(250, QLatin1Char('x')) + QStringLiteral("/run");
    const QString unicode = QStringLiteral("/home/jürgen/Messungen/Fahrt – 東京 ✓");
    IniSettingsFile ini(vkdtest::outputPath(QStringLiteral("none.ini")));
    ini.Set(QStringLiteral("download"), QStringLiteral("event_folder_0"), longPath);
    ini.Set(QStringLiteral("download"), QStringLiteral("event_folder_1"), unicode);
    // A line feed inside a value has to be saved so that the reader's joining of lines restores
    // it; written as it is, "b" would stand as a line without a separator.
    ini.Set(QStringLiteral("download"), QStringLiteral("multi"), QStringLiteral("a\nb"));
    // The settings file itself may sit in a folder with such characters.
    const QString out = vkdtest::outputPath(QStringLiteral("usr_settings_ö.ini"));
    ASSERT_EQ(ini.Save(out), 0);

    IniSettingsFile back(out);
    EXPECT_EQ(back.ParseError(), 0);
    EXPECT_EQ(back.Get(QStringLiteral("download"), QStringLiteral("event_folder_0"), QString()), longPath);
    EXPECT_EQ(back.Get(QStringLiteral("download"), QStringLiteral("event_folder_1"), QString()), unicode);
    EXPECT_EQ(back.Get(QStringLiteral("download"), QStringLiteral("multi"), QString()), QStringLiteral("a\nb"));
}

TEST(IniSettingsFile, HandEditedContentSurvivesASaveUnchanged)
{
    // Values before the first header, a header with capitals, two spellings of one section.
    const QString in =
        writeFile(QStringLiteral("hand.ini"), "top=1\n[General]\nIP_Address=10.0.0.5\n[general]\nother=x\n");
    IniSettingsFile ini(in);
    const QString out = vkdtest::outputPath(QStringLiteral("hand-out.ini"));
    ASSERT_EQ(ini.Save(out), 0);
    // A second object reads the saved file, so the checks cover what reached the disk and not what
    // the first one still holds in memory.
    IniSettingsFile back(out);
    EXPECT_EQ(back.ParseError(), 0);
    // Values above the first header belong to the section with the empty name and must not slip
    // into another one when saved.
    EXPECT_EQ(back.Get(QString(), QStringLiteral("top"), QString()), QStringLiteral("1"));
    EXPECT_EQ(back.Get(QStringLiteral("general"), QStringLiteral("ip_address"), QString()), QStringLiteral("10.0.0.5"));
    // The two spellings form one section: ip_address came from [General] and other from [general],
    // and GENERAL finds it as well.
    EXPECT_EQ(back.Get(QStringLiteral("GENERAL"), QStringLiteral("other"), QString()), QStringLiteral("x"));
}

TEST(IniSettingsFile, SaveToAnUnwritablePlaceGivesMinusOne)
{
    IniSettingsFile ini(vkdtest::outputPath(QStringLiteral("none.ini")));
    ini.Set(QStringLiteral("general"), QStringLiteral("ip_address"), QStringLiteral("1"));
    // Save reports the missing folders through its result and does not create them.
    EXPECT_EQ(ini.Save(vkdtest::outputPath(QStringLiteral("no/such/dir/x.ini"))), -1);
}

TEST(IniSettingsFile, MakeKeyLowerCases)
{
    // Section and name become one lower-case key joined by an equals sign, which fits the lookups
    // above that ignore case.
    EXPECT_EQ(IniSettingsFile::MakeKey(QStringLiteral("General"), QStringLiteral("IP_Address")),
              QStringLiteral("general=ip_address"));
}
