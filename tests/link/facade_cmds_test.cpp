/*
 * Checks how the facade's text commands judge what a logger answers. Each row of a table pairs a
 * command with a reply; the simulated logger is set up to give that reply, run() calls the facade
 * operation behind the command name, and the result, the outputs and last_error are compared with
 * the row. Rows without a reply take the simulator's own answer and cover the success path.
 * Outputs are preset to marker values, so one that the operation left alone shows up in the text.
 */
#include "link_test_address.h"
#include "logger_data_handler_class.h"
#include "sim_logger_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What one facade text command gives for one logger reply.
struct FacadeReplyCase {
    // Also the key by which run() picks the operation, so a new command needs a branch there.
    const char* command; // the catalogue name the reply replaces
    QByteArray reply;    // what the logger answers
    bool result;
    QString last_error;
    // A null string, written {}, skips the comparison, while "" demands that the outputs be empty.
    QString outputs; // the operation's outputs as text, see run()
};

// Value-parameterised: each row becomes a test of its own, with its index at the end of the test
// name.
class FacadeCommands : public ::testing::TestWithParam<FacadeReplyCase> {};

// Runs the operation behind `command` and describes its outputs.
bool run(Logger_Data_Handler_Class& f, const QString& command, QString* outputs)
{
    if (command == QLatin1String("sys_get_software_version")) {
        // -1 marks an output that was not written: "software_version=2" ends as "-1.-1". With
        // "x,61" the unreadable x counts as 0 and the result is "0.61".
        int major = -1, minor = -1;
        const bool ok = f.cmd_get_software_version(&major, &minor);
        *outputs = QStringLiteral("%1.%2").arg(major).arg(minor);
        return ok;
    }
    if (command == QLatin1String("sys_get_system_capabilities")) {
        // This operation has no output parameters; it fills members of the facade, so those are
        // reset to tell a fresh value from an older one.
        f.sys_cap_0 = f.sys_cap_agm = f.sys_cap_gps = f.sys_cap_lte = -1;
        f.sys_cap_can_channels = f.sys_cap_automotive_eth = f.sys_cap_rs485_ports = f.sys_cap_ethercat = -1;
        const bool ok = f.cmd_get_system_capabilities();
        *outputs = QStringLiteral("%1 agm%2 gps%3 can%4 lte%5 eth%6 rs%7 ecat%8")
                       .arg(f.sys_cap_0)
                       .arg(f.sys_cap_agm)
                       .arg(f.sys_cap_gps)
                       .arg(f.sys_cap_can_channels)
                       .arg(f.sys_cap_lte)
                       .arg(f.sys_cap_automotive_eth)
                       .arg(f.sys_cap_rs485_ports)
                       .arg(f.sys_cap_ethercat);
        return ok;
    }
    // This and the other operations without outputs leave *outputs null, so their rows give {}.
    if (command == QLatin1String("sys_get_subsystems_rdy"))
        return f.cmd_get_subsystems_rdy();
    if (command == QLatin1String("get_mst_cpu_hw_version")) {
        // The value is handed out even when the result is false: a reply of 0 fails but gives "0",
        // and one without a value leaves -1.
        int v = -1;
        const bool ok = f.cmd_get_mst_cpu_hw_version(&v);
        *outputs = QString::number(v);
        return ok;
    }
    if (command == QLatin1String("sys_disable_stop_logging"))
        return f.cmd_disable_stop_logging();
    if (command == QLatin1String("sys_restart_lte"))
        return f.cmd_restart_lte();
    if (command == QLatin1String("sys_write_lte_config"))
        return f.cmd_write_lte_config(QStringLiteral("APN=internet"));
    if (command == QLatin1String("sys_read_lte_config")) {
        // A failed read has to clear the text: the rows with a bad length expect "" and would see
        // "old" if it were left alone.
        QString text = QStringLiteral("old");
        const bool ok = f.cmd_read_lte_config(&text);
        *outputs = text;
        return ok;
    }
    if (command == QLatin1String("get_n5tap_3_channel_infos")) {
        QString module = "-", one_wire = "-", boot = "-", fw = "-", hw = "-";
        // 99 marks an untouched byte. Larger numbers are cut to eight bits: in the row with 13
        // values, 258 arrives as status 2 and 257 as term 1.
        uint8_t status = 99, term = 99;
        const bool ok = f.cmd_get_n5tap_channel_infos(3, 4, &module, &one_wire, &status, &term, &boot, &fw, &hw);
        *outputs =
            QStringList{module, one_wire, QString::number(status), QString::number(term), boot, fw, hw}.join('|');
        return ok;
    }
    if (command == QLatin1String("write_can_5_msg"))
        return f.cmd_send_can_msg(5, 1, 0, 0x18FF0001, 3, QByteArray("A1B2C3\0ignored", 14));
    // Many rows expect false, so a name without a branch needs a failure of its own or it could
    // pass as a refused reply.
    ADD_FAILURE() << "no operation for " << command.toStdString();
    return false;
}

TEST_P(FacadeCommands, JudgesTheReply)
{
    const FacadeReplyCase& c = GetParam();
    // Each case its own address: ctest runs the cases as separate processes side by side.
    const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The index after the last slash is added to 100: "JudgesTheReply/12" uses number 112. New
    // rows take further numbers upwards.
    const QHostAddress address = linktest::address(100 + name.section(QLatin1Char('/'), -1).toInt());
    vkdtest::FacadeWithLogger link(address, [&](SimKnobs& k) {
        // Tests for null, not for empty, so a row could also make the logger answer with an empty
        // text.
        if (!c.reply.isNull())
            k.reply_overrides.insert(c.command, c.reply);
    });
    ASSERT_TRUE(link.sim->started());
    Logger_Data_Handler_Class& facade = *link.facade;
    ASSERT_TRUE(facade.connectLogger(address));
    // Shows that the operation writes last_error itself. Success must empty it, and so must
    // failures that have no message, such as "sys_subsystems_rdy=0".
    facade.last_error = QStringLiteral("stale");
    QString outputs;
    EXPECT_EQ(run(facade, c.command, &outputs), c.result);
    EXPECT_EQ(facade.last_error, c.last_error);
    if (!c.outputs.isNull()) {
        EXPECT_EQ(outputs, c.outputs);
    }
}

const QByteArray kCatalogue; // null: the simulated logger's own answer

// One error code can read differently by command: -1104 is explained for sys_get_software_version,
// but sys_restart_lte only says "Unknown CMD-Response.". Capabilities need eight values: seven
// fail and leave the members at -1, while a ninth is ignored. In "sys_lte_config=5,ab,cd" the five
// bytes are "ab,cd" with the second comma; a count of 6 is more than came and fails.
INSTANTIATE_TEST_SUITE_P(
    Replies, FacadeCommands,
    ::testing::Values(
        // The simulated logger's own answers.
        FacadeReplyCase{"sys_get_software_version", kCatalogue, true, "", "1.61"},
        FacadeReplyCase{"sys_get_system_capabilities", kCatalogue, true, "", "1 agm1 gps1 can12 lte1 eth1 rs10 ecat1"},
        FacadeReplyCase{"sys_get_subsystems_rdy", kCatalogue, true, "", {}},
        FacadeReplyCase{"get_mst_cpu_hw_version", kCatalogue, true, "", "3"},
        FacadeReplyCase{"sys_disable_stop_logging", kCatalogue, true, "", {}},
        FacadeReplyCase{"sys_restart_lte", kCatalogue, true, "", {}},
        FacadeReplyCase{"sys_write_lte_config", kCatalogue, true, "", {}},
        FacadeReplyCase{"sys_read_lte_config", kCatalogue, true, "", ""},
        FacadeReplyCase{"get_n5tap_3_channel_infos", kCatalogue, true, "", "N5TAP-3-5|OW-3-5|1|1|1.02|2.10|B3"},
        FacadeReplyCase{"write_can_5_msg", kCatalogue, true, "", {}},
        // Keyed queries.
        // A reply of the right key without two values says what came.
        FacadeReplyCase{"sys_get_software_version", "software_version=2", false,
                        "Unknown CMD-Response.\r\n Response: software_version=2.", "-1.-1"},
        FacadeReplyCase{"sys_get_software_version", "software_version=1,60,0", false,
                        "Unknown CMD-Response.\r\n Response: software_version=1,60,0.", "-1.-1"},
        FacadeReplyCase{"sys_get_software_version", "software_version=x,61", true, "", "0.61"},
        FacadeReplyCase{"sys_get_software_version", "ERROR=-1104", false,
                        "The logger reported an error without naming it (ERROR_CODE_UNKNOWN).", "-1.-1"},
        FacadeReplyCase{"sys_get_software_version", "version=1,61", false,
                        "Unknown CMD-Response.\r\n Response: version=1,61.", "-1.-1"},
        FacadeReplyCase{"sys_get_system_capabilities", "sys_system_capabilities=1,1,1,12,1,1,10", false,
                        "Unknown CMD-Response.\r\n Response: sys_system_capabilities=1,1,1,12,1,1,10.",
                        "-1 agm-1 gps-1 can-1 lte-1 eth-1 rs-1 ecat-1"},
        FacadeReplyCase{"sys_get_system_capabilities", "sys_system_capabilities=0,1,0,4,1,0,2,0,9", true, "",
                        "0 agm1 gps0 can4 lte1 eth0 rs2 ecat0"},
        FacadeReplyCase{"sys_get_subsystems_rdy", "sys_subsystems_rdy=1,1", false, "", {}},
        FacadeReplyCase{"sys_get_subsystems_rdy", "sys_subsystems_rdy=0", false, "", {}},
        FacadeReplyCase{"sys_get_subsystems_rdy", "ERROR=-1000", false, "Subsystem not connected", {}},
        FacadeReplyCase{"get_mst_cpu_hw_version", "mst_cpu_hw_version=0", false, "", "0"},
        FacadeReplyCase{"get_mst_cpu_hw_version", "mst_cpu_hw_version", false, "", "-1"},
        // Plain acknowledgements.
        FacadeReplyCase{"sys_restart_lte", "ERROR=-1104", false, "Unknown CMD-Response.", {}},
        FacadeReplyCase{"sys_write_lte_config", "DONE", false, "Unknown CMD-Response.", {}},
        // Acknowledgement or error.
        FacadeReplyCase{"sys_disable_stop_logging",
                        "ERROR=-1105",
                        false,
                        "The logger did not find the file (ERROR_CODE_FILE_NOT_FOUND).",
                        {}},
        FacadeReplyCase{"sys_disable_stop_logging", "ERROR=-99", false, "The logger reported error -99.", {}},
        FacadeReplyCase{"write_can_5_msg", "NOPE", false, "Unknown CMD-Response.\r\n Response: NOPE.", {}},
        // The LTE configuration text: n bytes after the first comma.
        FacadeReplyCase{"sys_read_lte_config", "sys_lte_config=5,ab,cd", true, "", "ab,cd"},
        FacadeReplyCase{"sys_read_lte_config", "sys_lte_config=6,ab,cd", false, "", ""},
        FacadeReplyCase{"sys_read_lte_config", "sys_lte_config=-2,abcd", false, "", ""},
        FacadeReplyCase{"sys_read_lte_config", "sys_lte_config=", false, "", ""},
        // N5TAP channel information needs exactly 13 values.
        FacadeReplyCase{"get_n5tap_3_channel_infos", "n5tap_3_channel_infos=5,257,M,b,f,h,0,0,0,0,0,W", false, "",
                        "-|-|99|99|-|-|-"},
        FacadeReplyCase{"get_n5tap_3_channel_infos", "n5tap_3_channel_infos=5,257,M,b,f,h,0,0,0,0,0,W,258", true, "",
                        "M|W|2|1|b|f|h"},
        FacadeReplyCase{"get_n5tap_3_channel_infos",
                        "n5tap_4_channel_infos=5,1,M,b,f,h,0,0,0,0,0,W,1",
                        false,
                        "Unknown CMD-Response.\r\n Response: n5tap_4_channel_infos=5,1,M,b,f,h,0,0,0,0,0,W,1.",
                        {}}));

} // namespace
