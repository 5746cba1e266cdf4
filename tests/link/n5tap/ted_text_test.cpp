/*
 * Checks the text functions of `ted` against tables of inputs and exact results. An image read
 * from a tap passes through `imageFromReadReply`, then `splitImage`, which gives the header and a
 * display text with one field per line. `checkSyntax` comments on such a text, and
 * `updateChecksums` removes the line breaks again and writes both sums. The functions share no
 * state, so each case stands alone and the tests can run in any order. Failed table rows are
 * reported by their `name`.
 */
#include "ted_text.h"

#include <gtest/gtest.h>

namespace {

// The default fill holds neither "$" nor "@", so it can't be taken for a marker; other fills are
// passed in to test just that.
QString header(QChar fill = QLatin1Char('h'))
{
    return QString(ted::HeaderLength, fill);
}

// The text starts at the first "$" behind the header, so "junk" is dropped, and each later "$" or
// "@" gets a line break in front. That is why "$$@LOCAT" turns into "$", "$" and "@LOCAT" on lines
// of their own. Without a "$" the text is empty, even if there is an "@". An image shorter than a
// header is returned whole as the header, and its text is still searched for.
TEST(TedSplit, CutsHeaderAndPutsEveryFieldOnItsLine)
{
    struct Case {
        const char* name;
        QString image;
        QString header, text;
    };
    const QString h = header();
    // The "$" follows the header directly, so nothing is dropped as junk and every character up to
    // the limit counts as text.
    const QString longImage = h + QStringLiteral("$A=1$$@B=2@@") + QString(3000, QLatin1Char('x'));
    // The expected text of the long case comes from `splitImage` itself, run on an image already
    // cut. It only proves that the characters past the limit make no difference; the length is
    // checked after the loop.
    const Case cases[] = {
        {"plain", h + QStringLiteral("junk$MANUF=X$STCHK=1$$@LOCAT=Y@UTCHK=2@@  "), h,
         QStringLiteral("$MANUF=X\n$STCHK=1\n$\n$\n@LOCAT=Y\n@UTCHK=2\n@\n@  ")},
        {"cut to 2729", longImage, h, ted::splitImage(longImage.left(ted::MaxImageLength)).text},
        {"shorter than a header", QStringLiteral("ab$C=1"), QStringLiteral("ab$C=1"), QStringLiteral("$C=1")},
        {"header only", h, h, QString()},
        {"no dollar", h + QStringLiteral("@A=1"), h, QString()},
        {"empty", QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        const ted::Split s = ted::splitImage(c.image);
        EXPECT_EQ(s.header, c.header) << c.name;
        EXPECT_EQ(s.text, c.text) << c.name;
    }
    // The inserted line breaks are not part of the image, so they are taken out before the length
    // is compared.
    EXPECT_EQ(ted::splitImage(longImage).text.remove(QLatin1Char('\n')).size(),
              ted::MaxImageLength - ted::HeaderLength);
}

// Each sum is what the part lacks to a multiple of 256. "$MANUF=AB" adds up to 603, which is 91
// over 512, so STCHK is 256 - 91 = 165. "@LOCAT=X" adds up to 584, 72 over 512, so UTCHK is 184.
// The checksum field itself is not counted, which is why old values don't matter. The first part
// begins at "$MANUF=", the second behind "$$".
TEST(TedChecksums, WritesBothValues)
{
    struct Case {
        const char* name;
        QString in, out;
    };
    // The two parts are handled separately: without "@@" only STCHK is rewritten, while a missing
    // "$$" leaves both as they were, since it ends the first part and begins the second.
    const Case cases[] = {
        {"worked example", QStringLiteral("$MANUF=AB$STCHK=7$$@LOCAT=X@UTCHK=123@@"),
         QStringLiteral("$MANUF=AB$STCHK=165$$@LOCAT=X@UTCHK=184@@")},
        {"no old values", QStringLiteral("$MANUF=AB$STCHK=$$@LOCAT=X@UTCHK=@@"),
         QStringLiteral("$MANUF=AB$STCHK=165$$@LOCAT=X@UTCHK=184@@")},
        {"user part holds only its checksum", QStringLiteral("$MANUF=AB$STCHK=9$$@UTCHK=55@@"),
         QStringLiteral("$MANUF=AB$STCHK=165$$@UTCHK=0@@")},
        // "$MANUF=" and 0x19 add up to 512: a multiple of 256 gives 0, never 256.
        {"sum of 512", QStringLiteral("$MANUF=($STCHK=1$$@UTCHK=@@"), QStringLiteral("$MANUF=($STCHK=0$$@UTCHK=0@@")},
        {"display form", QStringLiteral("\n$MANUF=AB\n$STCHK=1\n$\n$\n@LOCAT=X\n@UTCHK=1\n@\n@"),
         QStringLiteral("$MANUF=AB$STCHK=165$$@LOCAT=X@UTCHK=184@@")},
        // One byte per character: the degree sign is 0xB0, so @LOCAT=° sums to 584 - 'X' + 0xB0.
        {"latin-1 degree sign", QStringLiteral("$MANUF=AB$STCHK=$$@LOCAT=\u00B0@UTCHK=@@"),
         QStringLiteral("$MANUF=AB$STCHK=165$$@LOCAT=\u00B0@UTCHK=96@@")},
        {"blanks after the end stay out", QStringLiteral("$MANUF=AB$STCHK=$$@LOCAT=X@UTCHK=@@   "),
         QStringLiteral("$MANUF=AB$STCHK=165$$@LOCAT=X@UTCHK=184@@   ")},
        // A line break not before "$" or "@" is text: 584 + '\n' + 'Y'.
        {"other line breaks count", QStringLiteral("$MANUF=AB\n$STCHK=$$@LOCAT=X\nY@UTCHK=@@"),
         QStringLiteral("$MANUF=AB$STCHK=165$$@LOCAT=X\nY@UTCHK=85@@")},
        // Missing or misplaced markers: the part keeps its text.
        {"no MANUF", QStringLiteral("$MODEL=AB$STCHK=7$$@UTCHK=5@@"), QStringLiteral("$MODEL=AB$STCHK=7$$@UTCHK=0@@")},
        {"no STCHK", QStringLiteral("$MANUF=AB$$@UTCHK=5@@"), QStringLiteral("$MANUF=AB$$@UTCHK=0@@")},
        {"no double dollar", QStringLiteral("$MANUF=AB$STCHK=7@UTCHK=5@@"),
         QStringLiteral("$MANUF=AB$STCHK=7@UTCHK=5@@")},
        {"no double at", QStringLiteral("$MANUF=AB$STCHK=7$$@UTCHK=5"),
         QStringLiteral("$MANUF=AB$STCHK=165$$@UTCHK=5")},
        {"markers reversed", QStringLiteral("$$STCHK=4$MANUF=A"), QStringLiteral("$$STCHK=4$MANUF=A")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ted::updateChecksums(c.in), c.out) << c.name;
}

TEST(TedChecksums, HeaderInFrontCountsNowhere)
{
    // Headers holding the markers themselves: the sums are counted and written behind them, the header stays.
    const QString text = QStringLiteral("$MANUF=AB$STCHK=$$@LOCAT=X@UTCHK=@@");
    const QString expected = QStringLiteral("$MANUF=AB$STCHK=165$$@LOCAT=X@UTCHK=184@@");
    // `leftJustified` pads the last header with blanks to the full length, so the text begins at
    // the same index in each case.
    for (const QString& h : {header(), header(QLatin1Char('$')), header(QLatin1Char('@')),
                             QStringLiteral("$MANUF=Z$STCHK=7$$@UTCHK=9@@").leftJustified(ted::HeaderLength)}) {
        SCOPED_TRACE(h.left(12).toStdString());
        EXPECT_EQ(ted::updateChecksums(text, &h), h + expected);
    }
}

// The display form must lead back to the same bytes: the filler "xx" goes in the split, the added
// line breaks go in the update, and the sums come out the same because their own digits don't
// count.
TEST(TedChecksums, RoundTripOfAnImageKeepsItsText)
{
    const QString text = ted::updateChecksums(QStringLiteral("$MANUF=VKD$MODEL=3$STCHK=$$@LOCAT=Front@UTCHK=@@"));
    const ted::Split split = ted::splitImage(header() + QStringLiteral("xx") + text);
    EXPECT_EQ(ted::updateChecksums(split.text), text);
}

TEST(TedSyntax, Findings)
{
    // Appended to most cases so that the findings about removed checksums don't show up beside the
    // one under test.
    const QString both = QStringLiteral("\n$STCHK=1\n@UTCHK=2");
    struct Case {
        const char* name;
        QString text;
        QStringList findings;
    };
    const QString spacing =
        QStringLiteral("Line %1 is incorrect, please remove the spaces before / after the '=' sign.");
    // Whole lists are compared, so the order and number of findings count too: two misplaced
    // spaces on one line give two equal findings. A final "X =" gives just the finding for the
    // last line, not the one for spaces.
    const Case cases[] = {
        {"clean", QStringLiteral("$MANUF=A") + both, {}},
        {"equals too early",
         QStringLiteral("$=A") + both,
         {QStringLiteral("First Line is suspicous, '=' sign appears too early..")}},
        {"space on line 4", QStringLiteral("$MANUF=A\n$B=1\n$C=2\n$D =3") + both, {spacing.arg(4)}},
        {"space after, twice on a line", QStringLiteral("$MANUF= A$B= 2") + both, {spacing.arg(1), spacing.arg(1)}},
        {"last character",
         QStringLiteral("$MANUF=A") + both + QStringLiteral("\n@X ="),
         {QStringLiteral("Last Line is suspicous, there is no parameter after the last '=' sign.")}},
        {"checksums removed",
         QStringLiteral("$MANUF=A"),
         {QStringLiteral("Checkshum field STCHK was removed, please reconsider!"),
          QStringLiteral("Checkshum field UTCHK was removed, please reconsider!")}},
        {"empty",
         QString(),
         {QStringLiteral("Checkshum field STCHK was removed, please reconsider!"),
          QStringLiteral("Checkshum field UTCHK was removed, please reconsider!")}},
        {"semicolon",
         QStringLiteral("$MANUF=A\n$B=1;2") + both,
         {QStringLiteral("Line 2 contains a ';', which a TED cannot hold.")}},
        {"beyond latin-1",
         QStringLiteral("$MANUF=\u20AC") + both,
         {QStringLiteral("Line 1 contains the character '\u20AC', which a TED cannot hold.")}},
        {"latin-1 is fine", QStringLiteral("$MANUF=\u00B0C") + both, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ted::checkSyntax(c.text), c.findings) << c.name;
}

// The first byte is dropped and the image ends at the first ";" from index 10 on, or at a zero
// byte. In "#abc;defghijkl;rest" the ";" at index 4 is kept and the one at 14 cuts.
TEST(TedReadReply, CutsLeadByteTrailerAndZero)
{
    struct Case {
        const char* name;
        QByteArray reply;
        QString image;
    };
    const QByteArray body(2728, 'a');
    // The reply with a zero byte needs its length of 8 passed, since `QByteArray` would otherwise
    // stop at the zero. The Latin-1 literal is split because "C" would be read as another hex
    // digit.
    const Case cases[] = {
        {"no semicolon", "#" + body, QString::fromLatin1(body)},
        {"trailer", "#" + body + ";2730;0;OK\r\n", QString::fromLatin1(body)},
        {"semicolon before index 10 stays", QByteArray("#abc;defghijkl;rest"), QStringLiteral("abc;defghijkl")},
        {"zero byte ends it", QByteArray("#abc\0def", 8), QStringLiteral("abc")},
        {"latin-1 bytes",
         QByteArray("#\xB0"
                    "C"),
         QStringLiteral("\u00B0C")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ted::imageFromReadReply(c.reply), c.image) << c.name;
}

TEST(TedFile, Utf8OrElseLatin1)
{
    EXPECT_EQ(ted::fromFileBytes(QByteArray("A\xC2\xB0")), QStringLiteral("A\u00B0"));
    EXPECT_EQ(ted::fromFileBytes(QByteArray("A\xB0")), QStringLiteral("A\u00B0"));
    // A lone 0xC2 begins a UTF-8 sequence that never ends, so the bytes as a whole are read as
    // Latin-1.
    EXPECT_EQ(ted::fromFileBytes(QByteArray("A\xC2")), QStringLiteral("A\u00C2"));
}

} // namespace
