/*
 * Tests how a command line for the simulated logger is taken apart, matched to a row and answered.
 * `SimCommand::parse` gives the name and arguments, `SimCommandTable` finds the row by exact name
 * or by a name with a number in it, and `SimCommandCatalogue` puts the knobs in front of the rows
 * and keeps what commands have set. The table tests build small tables of their own; the catalogue
 * tests use the real rows.
 */
#include "sim_command_catalogue.h"
#include "sim_command_table.h"
#include "sim_config_store.h"

#include <gtest/gtest.h>

namespace {

// The table tests only look rows up and read their usage, so this handler and the next are there
// to fill the rows and are not run.
QByteArray echoNumber(SimCommandContext& c)
{
    return QByteArray::number(c.cmd.number);
}

QByteArray echoArgs(SimCommandContext& c)
{
    return c.cmd.args.join(QLatin1Char('|')).toLatin1();
}

TEST(SimCommandTable, ExactNamesAndNumberedNames)
{
    SimCommandTable t;
    t.add(QStringLiteral("plain"), QStringLiteral("plain()"), echoArgs);
    t.add(QStringLiteral("write_can_#_msg"), QStringLiteral("write_can_N_msg(...)"), echoNumber);
    t.add(QStringLiteral("write_can_1_msg"), QStringLiteral("write_can_1_msg()"), echoArgs); // exact beats #
    // A value that `find` never gives, so the -1 below proves that an exact match sets the number
    // too.
    int number = 99;
    EXPECT_EQ(t.find(QStringLiteral("plain"), &number)->usage, QStringLiteral("plain()"));
    EXPECT_EQ(number, -1);
    EXPECT_EQ(t.find(QStringLiteral("write_can_11_msg"), &number)->usage, QStringLiteral("write_can_N_msg(...)"));
    EXPECT_EQ(number, 11);
    EXPECT_EQ(t.find(QStringLiteral("write_can_1_msg"), &number)->usage, QStringLiteral("write_can_1_msg()"));
    // "#" stands for digits alone, at least one and no more than fit an `int`, and the rest of the
    // name must match to its end. 9999999999 is above 2147483647 and so finds nothing.
    for (const char* miss : {"plai", "plain2", "write_can__msg", "write_can_x_msg", "write_can_1x_msg",
                             "write_can_9999999999_msg", "write_can_1_msg_"})
        EXPECT_EQ(t.find(QString::fromLatin1(miss), &number), nullptr) << miss;
    // In the order of adding, not sorted.
    EXPECT_EQ(t.usages(), (QStringList{"plain()", "write_can_N_msg(...)", "write_can_1_msg()"}));
}

TEST(SimCommandTable, RepeatedRowStopsTheProgram)
{
    // The block runs in a child process, and its error output must contain "repeated".
    EXPECT_DEATH(
        {
            SimCommandTable t;
            t.add(QStringLiteral("a_#"), QString(), echoNumber);
            t.add(QStringLiteral("a_#"), QString(), echoNumber);
        },
        "repeated");
}

// Blanks around each argument go, while `raw_args` keeps everything between the brackets as it
// came. Empty brackets give no argument at all, not one empty argument.
TEST(SimCommand, ParsesNameArgumentsAndLineEnd)
{
    const SimCommand c = SimCommand::parse("sys_write_lte_config(5, a,b )\r\n");
    EXPECT_EQ(c.name, QStringLiteral("sys_write_lte_config"));
    EXPECT_EQ(c.args, (QStringList{"5", "a", "b"}));
    EXPECT_EQ(c.raw_args, QByteArray("5, a,b "));
    EXPECT_EQ(SimCommand::parse("no_brackets\n").name, QStringLiteral("no_brackets"));
    EXPECT_TRUE(SimCommand::parse("f()").args.isEmpty());
}

// The standard table through the catalogue: knobs first, then the rows, with state kept per logger.
TEST(SimCommandCatalogue, KnobsRowsAndFamilyState)
{
    SimConfigStore config;
    SimCommandCatalogue catalogue(config);
    SimKnobs k;
    EXPECT_EQ(catalogue.reply("sys_get_software_version()\r\n", k), QByteArray("software_version=1,61"));
    EXPECT_EQ(catalogue.reply("nonsense()", k), QByteArray("ERROR=-1100"));
    // Channels run from 0 to 11. A number outside is answered as a wrong argument, -1103, whereas
    // the tap number 10 below is answered like an unknown command, -1100.
    EXPECT_EQ(catalogue.reply("write_can_12_msg(0,0,1,1,AA)", k), QByteArray("ERROR=-1103"));
    EXPECT_EQ(catalogue.reply("write_can_11_msg(0,0,1,1,AA)", k), QByteArray("OK"));
    EXPECT_EQ(catalogue.reply("get_n5tap_10_channel_infos(1)", k), QByteArray("ERROR=-1100"));

    EXPECT_EQ(catalogue.reply("sys_write_lte_config(4,a,bc)", k), QByteArray("OK"));
    EXPECT_EQ(catalogue.reply("sys_read_lte_config()", k), QByteArray("sys_lte_config=4,a,bc"));
    // Built on the same `config`, which shows that the LTE setting is kept in the catalogue and
    // not in the shared store.
    SimCommandCatalogue other(config); // another logger remembers nothing of it
    EXPECT_EQ(other.reply("sys_read_lte_config()", k), QByteArray("sys_lte_config=0,"));

    k.error_code = -1000;
    EXPECT_EQ(catalogue.reply("sys_get_software_version()", k), QByteArray("ERROR=-1000"));
    // `error_code` is still set here, so this also shows that an override for a command wins over
    // the general error.
    k.reply_overrides.insert(QStringLiteral("sys_get_software_version"), "software_version=2,0");
    EXPECT_EQ(catalogue.reply("sys_get_software_version()", k), QByteArray("software_version=2,0"));
}

TEST(SimCommandTable, StandardTableListsEveryFamily)
{
    const QStringList usages = SimCommandTable::standard().usages();
    for (const char* u : {"sys_get_software_version()", "sys_read_lte_config()", "get_n5tap_P_channel_infos( C )",
                          "write_can_N_msg(ext29,rtr,id,len,hexdata)"})
        EXPECT_TRUE(usages.contains(QString::fromLatin1(u))) << u;
}

} // namespace
