/*
 * Pins down how a reply from the logger is read: whether it is an OK, whether it is an error, its
 * readable text, its key and its arguments. One parameterized test runs five functions on each row
 * of a table, so a row states the full verdict on one reply. The remaining tests look at the error
 * table, at an error reply made by the program itself and at the encoding.
 */
#include "cmd_response.h"

#include <gtest/gtest.h>

namespace {

// One reply and what the five functions must return for it. ok and error may both be false: a
// reply such as key=a=b is neither.
struct ReplyCase {
    QByteArray reply;
    bool ok;
    bool error;
    QString error_text;
    QString key;
    QStringList args;
};

class ReplyRules : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyRules, JudgesReply)
{
    const ReplyCase& c = GetParam();
    EXPECT_EQ(is_cmd_response_ok(c.reply), c.ok);
    EXPECT_EQ(is_cmd_response_error(c.reply), c.error);
    EXPECT_EQ(get_cmd_response_error_text(c.reply), c.error_text);
    EXPECT_EQ(get_cmd_response_key(c.reply), c.key);
    EXPECT_EQ(get_cmd_response_args(c.reply), c.args);
}

// A null QString compares equal to an empty one, so this value fits replies without an equals sign
// as well as =5, which has nothing before it.
const QString kNoKey;

// The rows fix the finer rules. ok needs OK alone, apart from surrounding blanks. error looks at
// the start, ignoring blanks but not case, so ERRORS counts and error=-1101 does not. The error
// text turns a single decimal argument into a message whatever the key is, and otherwise returns
// the reply itself. The first equals sign ends the key: key=a=b gives the argument a=b. Arguments
// are trimmed, the key is not. A zero byte ends the reply, so the last row has one argument.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyRules,
    ::testing::Values(
        ReplyCase{"OK\r\n", true, false, "OK\r\n", kNoKey, {}}, ReplyCase{"  OK  ", true, false, "  OK  ", kNoKey, {}},
        ReplyCase{"ok", false, false, "ok", kNoKey, {}}, ReplyCase{"OK OK", false, false, "OK OK", kNoKey, {}},
        ReplyCase{"OK=1", false, false, "The logger reported error 1.", "OK", {"1"}},
        ReplyCase{"ERROR=-1103\r\n",
                  false,
                  true,
                  "The logger refused the command as invalid (ERROR_CODE_INAVLID_CMD).",
                  "ERROR",
                  {"-1103"}},
        ReplyCase{" ERROR=-1001", false, true, "Logger not connected", " ERROR", {"-1001"}},
        ReplyCase{"ERROR=-1108",
                  false,
                  true,
                  "The logger does not know the target CPU (ERROR_CODE_UNKNOWN_TARGET_CPU -1108).",
                  "ERROR",
                  {"-1108"}},
        ReplyCase{"ERROR=-1200", false, true, "The logger reported error -1200.", "ERROR", {"-1200"}},
        ReplyCase{"ERROR=+7", false, true, "The logger reported error 7.", "ERROR", {"+7"}},
        ReplyCase{"ERROR=0x10", false, true, "ERROR=0x10", "ERROR", {"0x10"}},
        ReplyCase{"ERROR=", false, true, "ERROR=", "ERROR", {""}}, ReplyCase{"ERROR", false, true, "ERROR", kNoKey, {}},
        ReplyCase{"ERRORS", false, true, "ERRORS", kNoKey, {}},
        ReplyCase{"error=-1101",
                  false,
                  false,
                  "The logger could not delete the file (ERROR_CODE_FAILED_TO_DELETE).",
                  "error",
                  {"-1101"}},
        ReplyCase{
            "software_version=1,61\r\n", false, false, "software_version=1,61\r\n", "software_version", {"1", "61"}},
        ReplyCase{"key = a , b", false, false, "key = a , b", "key ", {"a", "b"}},
        ReplyCase{"key=a,,b", false, false, "key=a,,b", "key", {"a", "", "b"}},
        ReplyCase{"key=", false, false, "key=", "key", {""}},
        ReplyCase{"key=a=b", false, false, "key=a=b", "key", {"a=b"}},
        ReplyCase{"=5", false, false, "The logger reported error 5.", kNoKey, {"5"}},
        ReplyCase{"plain text", false, false, "plain text", kNoKey, {}}, ReplyCase{"", false, false, "", kNoKey, {}},
        ReplyCase{QByteArray("OK\0garbage", 10), true, false, "OK", kNoKey, {}},
        ReplyCase{QByteArray("k=1\0,2", 6), false, false, "The logger reported error 1.", "k", {"1"}}));

TEST(ReplyFunctions, ErrorTableHasElevenEntries)
{
    EXPECT_EQ(cmd_error_texts.size(), 11);
    EXPECT_EQ(cmd_error_texts.value(-1000), QStringLiteral("Subsystem not connected"));
    EXPECT_EQ(cmd_error_texts.value(-1106), QStringLiteral("IP already assigned to wifi interface."));
    EXPECT_EQ(cmd_error_texts.value(-1107), QStringLiteral("Failed to check interface addresses."));
}

TEST(ReplyFunctions, MadeErrorReplyReadsBack)
{
    const QByteArray reply = make_cmd_error_response(-1001);
    EXPECT_EQ(reply, QByteArray("ERROR=-1001"));
    EXPECT_TRUE(is_cmd_response_error(reply));
    EXPECT_EQ(get_cmd_response_error_text(reply), QStringLiteral("Logger not connected"));
}

TEST(ReplyFunctions, RepliesAreUtf8)
{
    const QByteArray reply = QStringLiteral("k=\u00e4\u00f6").toUtf8();
    // The two letters take two bytes each in UTF-8; read as Latin-1 they would come back as four
    // characters.
    EXPECT_EQ(get_cmd_response_args(reply), QStringList{QStringLiteral("\u00e4\u00f6")});
}

} // namespace
