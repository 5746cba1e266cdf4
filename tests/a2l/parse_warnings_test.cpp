// The warnings of a parse: what is read although the standard does not allow it (a file without ASAP2_VERSION,
// a '-' in a name) or passed over in interface data; never for text that is passed over unread.
#include "a2l_blocks.h"
#include "a2l_lexer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct WarnedParse {
    explicit WarnedParse(const QByteArray& text) : errors(new QStringList), lexer(new A2lLexer(text))
    {
        lexer->resetLine();
        root = std::make_unique<A2LFILE>(nullptr, lexer, errors, QStringLiteral("test.a2l"));
    }
    std::string warnings() const { return lexer->warnings().join(QLatin1Char('|')).toStdString(); }
    QStringList* errors;
    A2lLexer* lexer;
    std::unique_ptr<A2LFILE> root;
};

const char* kNoVersion =
    "the file has no ASAP2_VERSION line (a file of ASAP2 before version 1.6): read without a version";

} // namespace

TEST(A2lParseWarnings, ProjectWithoutVersionLine)
{
    struct Case {
        const char* what;
        QByteArray text;
        std::string warnings;
    };
    const Case cases[] = {
        {"project at once", "\n/begin PROJECT p \"\" /end PROJECT", std::string("line 2: ") + kNoVersion},
        {"only the A2ML version", "A2ML_VERSION 1 31\n/begin PROJECT p \"\" /end PROJECT",
         std::string("line 2: ") + kNoVersion},
        {"with the version", "ASAP2_VERSION 1 61\n/begin PROJECT p \"\" /end PROJECT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WarnedParse p(c.text);
        EXPECT_TRUE(p.errors->isEmpty()) << p.errors->join('|').toStdString();
        ASSERT_NE(p.root->getProject(), nullptr);
        EXPECT_STREQ(p.root->getProject()->name, "p");
        EXPECT_EQ(p.warnings(), c.warnings);
    }
}

TEST(A2lParseWarnings, DashesInNamesThatAreRead)
{
    // Warned where a block reads the name; quiet inside the blocks a module passes over, in interface data of
    // another tool and in A2ML.
    WarnedParse p("ASAP2_VERSION 1 61\n/begin PROJECT p \"\"\n/begin MODULE m \"\"\n"
                  "/begin CHARACTERISTIC c-1 \"\" VALUE 0x10 rl 0 ident 0 1 /end CHARACTERISTIC\n"
                  "/begin IF_DATA OTHER_TOOL a-b /end IF_DATA\n"
                  "/begin A2ML struct a-b; /end A2ML\n"
                  "/begin UNIT km-h \"\" \"km/h\" DERIVED /end UNIT\n"
                  "/end MODULE\n/end PROJECT\n");
    EXPECT_TRUE(p.errors->isEmpty()) << p.errors->join('|').toStdString();
    EXPECT_EQ(p.warnings(), "line 7: the name km-h holds a '-', which the A2L standard does not allow in names: read "
                            "as one name");
}

TEST(A2lParseWarnings, KeptUpToTheirLimitAndCountedBeyond)
{
    QByteArray text;
    const int n = A2lLexer::kMaxWarnings + 5;
    for (int i = 0; i < n; ++i)
        text += "a-b ";
    A2lLexer lexer(text);
    while (lexer.getNextToken() != A2lToken::Eof) {
    }
    EXPECT_EQ(lexer.warnings().size(), A2lLexer::kMaxWarnings);
    EXPECT_EQ(lexer.warningCount(), n);
}
