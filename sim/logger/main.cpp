// vkd-logger-sim: a stand-in for the VKD data logger on a loopback address, for development and tests.
#include "console_messages.h"
#include "sim_command_table.h"
#include "sim_exit_signals.h"
#include "sim_live_service.h"
#include "sim_logger.h"
#include "sim_rld_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

// Options are turned into knob structs, then the logger is built and started, and the event loop
// runs until a signal ends it. Exit code 2 means an option value was refused here, 1 that the
// start failed; otherwise the code is that of the event loop.
int main(int argc, char** argv)
{
    // Beside the program in one console: warnings and errors only, as the program's own, unless --verbose.
    consolemessages::install(consolemessages::verboseRequested(argc, argv));
    // The application object has to exist before parser.process(app) and before the event loop at
    // the end.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vkd-logger-sim"));

    QCommandLineParser parser;
    // The list of text commands is read from the command table itself, so the help text follows
    // the table when commands are added or renamed.
    parser.setApplicationDescription(
        QStringLiteral("Simulated VKD data logger: command service on TCP 19867, live-data service on TCP 19860, file "
                       "service on TCP 9999.\n"
                       "Text commands answered: ")
        + SimCommandTable::standard().usages().join(QStringLiteral(", "))
        + QStringLiteral(".\nTyped records are acknowledged (type 100) and echoed as stored; type 2 is answered "
                         "with the whole configuration (type 3)."));
    parser.addHelpOption();
    // This option and --seq carry a default value, so value() works for them without an isSet()
    // test. The other options that take a value give an empty string when absent, which toInt()
    // turns into 0.
    const QCommandLineOption address({QStringLiteral("a"), QStringLiteral("address")},
                                     QStringLiteral("Loopback IPv4 address to listen on (default 127.0.0.1)."),
                                     QStringLiteral("A"), QStringLiteral("127.0.0.1"));
    // There is deliberately no default value here: an empty result is what later makes main create
    // the folder of generated logs.
    const QCommandLineOption files({QStringLiteral("f"), QStringLiteral("files")},
                                   QStringLiteral("Folder whose files the file service serves, and into which the "
                                                  "logger records a raw log VKD_LOG_<n>.rld while its status word "
                                                  "says it records (default: a folder of generated raw log files)."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption error_code(QStringLiteral("error-code"),
                                        QStringLiteral("Answer every text command with ERROR=<code>."),
                                        QStringLiteral("code"));
    const QCommandLineOption no_text_reply(QStringLiteral("no-text-reply"),
                                           QStringLiteral("Never answer text commands."));
    const QCommandLineOption no_record_ack(QStringLiteral("no-record-ack"),
                                           QStringLiteral("Never acknowledge or echo typed records."));
    // Repeating the option collects several types, because they are read with values() and not
    // value().
    const QCommandLineOption unacked_type(
        QStringLiteral("no-ack-type"),
        QStringLiteral("Never acknowledge or echo typed records of this type (20 to 31: a CAN channel); repeatable."),
        QStringLiteral("type"));
    const QCommandLineOption no_echo(QStringLiteral("no-echo"),
                                     QStringLiteral("Acknowledge typed records without sending them back."));
    const QCommandLineOption seq(QStringLiteral("seq"),
                                 QStringLiteral("Sequence numbers of replies: same (default), wrong, old or zero."),
                                 QStringLiteral("mode"), QStringLiteral("same"));
    const QCommandLineOption split(QStringLiteral("split"), QStringLiteral("Write every reply in pieces of <n> bytes."),
                                   QStringLiteral("n"));
    const QCommandLineOption stray(QStringLiteral("stray"),
                                   QStringLiteral("Write these bytes (hex, e.g. 0013) before every reply frame."),
                                   QStringLiteral("hex"));
    // Zero is a meaningful length here, so whether the option was given has to be tested with
    // isSet() and cannot be told from the number.
    const QCommandLineOption bad_length(QStringLiteral("bad-length"),
                                        QStringLiteral("Announce this frame length in the first reply (0, above "
                                                       "100000000 or more than the reply holds makes the program "
                                                       "disconnect)."),
                                        QStringLiteral("n"));
    const QCommandLineOption close_on_command(QStringLiteral("close-on-command"),
                                              QStringLiteral("Close the connection on the first command."));
    // The text may itself contain an equals sign, as in the example below; only the first one
    // separates name and text.
    const QCommandLineOption reply(QStringLiteral("reply"),
                                   QStringLiteral("Answer the command <name> with <text> (repeatable), e.g. "
                                                  "--reply sys_get_subsystems_rdy=sys_subsystems_rdy=0."),
                                   QStringLiteral("name=text"));
    const QCommandLineOption version(QStringLiteral("software-version"),
                                     QStringLiteral("Firmware version to report (default 1.61)."),
                                     QStringLiteral("major.minor"));
    const QCommandLineOption live_off(QStringLiteral("live-off"),
                                      QStringLiteral("Accept live-data connections but stream nothing."));
    const QCommandLineOption live_interval(QStringLiteral("live-interval"),
                                           QStringLiteral("Milliseconds between live-data bursts (default 10)."),
                                           QStringLiteral("ms"));
    const QCommandLineOption live_can(QStringLiteral("live-can"),
                                      QStringLiteral("CAN FD frames per live-data burst (default 12)."),
                                      QStringLiteral("n"));
    const QCommandLineOption live_can_only(QStringLiteral("live-can-only"),
                                           QStringLiteral("Stream CAN frames only, no other record types."));
    const QCommandLineOption live_split(QStringLiteral("live-split"),
                                        QStringLiteral("Write every live-data burst in pieces of <n> bytes."),
                                        QStringLiteral("n"));
    const QCommandLineOption live_stray(QStringLiteral("live-stray"),
                                        QStringLiteral("Write these bytes (hex) before every live-data burst."),
                                        QStringLiteral("hex"));
    // Zero is a real activation value, so leaving the option out differs from passing 0: without
    // it the knob is not touched at all.
    const QCommandLineOption eth_activation(
        QStringLiteral("eth-activation"),
        QStringLiteral("Keep and echo every Ethernet record with this HSFZ activation byte (0 off, 1 requested, "
                       "2 waiting)."),
        QStringLiteral("n"));
    const QCommandLineOption live_tunneled(
        QStringLiteral("live-tunneled"),
        QStringLiteral("Tunnelled messages per live-data burst while the Ethernet record has tunnelling on "
                       "(default 8)."),
        QStringLiteral("n"));
    const QCommandLineOption live_packets(
        QStringLiteral("live-packets"),
        QStringLiteral("Sniffed packets per live-data burst while the Ethernet record has mirroring on (default 4)."),
        QStringLiteral("n"));
    // Each use adds one object, and the objects keep the order of the command line.
    const QCommandLineOption live_xcp_dto(
        QStringLiteral("live-xcp-dto"),
        QStringLiteral("An XCP data transfer object (hex, PID first) sent in every live-data burst while the "
                       "Ethernet record has XCP on; repeatable."),
        QStringLiteral("hex"));
    const QCommandLineOption live_xcp_state(
        QStringLiteral("live-xcp-state"),
        QStringLiteral("The XCP state record (4 hex bytes: error, state, a, b) sent in every live-data burst while "
                       "the Ethernet record has XCP on."),
        QStringLiteral("hex"));
    const QCommandLineOption live_all_records(
        QStringLiteral("live-all-records"),
        QStringLiteral("Stream records of XCP on Ethernet, tunnelling, mirroring and CCP/XCP sessions in every "
                       "live-data burst, whatever the configuration has on (by default only while it has them on)."));
    const QCommandLineOption logfiles_no_line_end(QStringLiteral("logfiles-no-line-end"),
                                                  QStringLiteral("Send the log-file list without its final line end."));
    const QCommandLineOption free_space(QStringLiteral("free-space"),
                                        QStringLiteral("Report this text as the free storage (may be no number)."),
                                        QStringLiteral("text"));
    const QCommandLineOption live_status(QStringLiteral("live-status"),
                                         QStringLiteral("Status word of the system-status record, hex (default 1A01: "
                                                        "recording, supply on, accelerometer self-test passed)."),
                                         QStringLiteral("hex"));
    // The three "after" options take a byte position where 0 is valid and means before the first
    // byte, so their absence is passed on as -1.
    const QCommandLineOption file_close(QStringLiteral("file-close-after"),
                                        QStringLiteral("File service: close the connection after <k> bytes."),
                                        QStringLiteral("k"));
    const QCommandLineOption file_stall(QStringLiteral("file-stall-after"),
                                        QStringLiteral("File service: send nothing more after <k> bytes, keep the "
                                                       "connection open."),
                                        QStringLiteral("k"));
    const QCommandLineOption file_reset(QStringLiteral("file-reset-after"),
                                        QStringLiteral("File service: reset the connection after <k> bytes."),
                                        QStringLiteral("k"));
    const QCommandLineOption file_extra(QStringLiteral("file-extra"),
                                        QStringLiteral("File service: send <k> bytes more than the file holds."),
                                        QStringLiteral("k"));
    const QCommandLineOption file_rate(QStringLiteral("file-rate"),
                                       QStringLiteral("File service: send no faster than <n> bytes per second."),
                                       QStringLiteral("n"));
    const QCommandLineOption file_keep_open(QStringLiteral("file-keep-open"),
                                            QStringLiteral("File service: keep the connection open after the last "
                                                           "byte instead of closing it."));
    // An option has to be registered before process() runs: the parser refuses unregistered names
    // on the command line, and isSet() cannot find them. A new option therefore needs both its
    // declaration and a place in one of these lists.
    parser.addOptions({file_close, file_stall, file_reset, file_extra, file_rate, file_keep_open});
    // A given list replaces the default slots instead of adding to them.
    const QCommandLineOption n5tap_modules(QStringLiteral("n5tap-modules"),
                                           QStringLiteral("N5TAP module slots (0-14, comma-separated) on every "
                                                          "RS485 port; default 0,1,2."),
                                           QStringLiteral("slots"));
    const QCommandLineOption n5tap_silent(QStringLiteral("n5tap-silent"),
                                          QStringLiteral("The N5TAP modules never answer."));
    const QCommandLineOption n5tap_enum_bytes(QStringLiteral("n5tap-enum-bytes"),
                                              QStringLiteral("Size of the modules' enumeration answer (1200)."),
                                              QStringLiteral("n"));
    const QCommandLineOption n5tap_late(
        QStringLiteral("n5tap-late"), QStringLiteral("Module answers wait <n> live-data bursts."), QStringLiteral("n"));
    // The AIM modules on the CAN buses: none unless a bus is named.
    const QCommandLineOption aim_wheel_bus(QStringLiteral("aim-wheel-bus"),
                                           QStringLiteral("CAN bus (0-11) of a simulated AIM wheel-sensor pair."),
                                           QStringLiteral("bus"));
    const QCommandLineOption aim_gauge_bus(QStringLiteral("aim-gauge-bus"),
                                           QStringLiteral("CAN bus (0-11) of simulated AIM strain-gauge modules."),
                                           QStringLiteral("bus"));
    const QCommandLineOption aim_gauges(QStringLiteral("aim-gauges"),
                                        QStringLiteral("Strain-gauge modules on that bus, 1-4 (1)."),
                                        QStringLiteral("n"));
    const QCommandLineOption aim_channels(QStringLiteral("aim-gauge-channels"),
                                          QStringLiteral("Channels per strain-gauge module: 4, 8, 12 or 16 (16)."),
                                          QStringLiteral("n"));
    // Silent modules still carry out commands, so offsets, sensitivities and the angle setting
    // change; only the answers to reads are dropped.
    const QCommandLineOption aim_silent(QStringLiteral("aim-silent"),
                                        QStringLiteral("The AIM modules never answer a read."));
    const QCommandLineOption aim_answer_length(QStringLiteral("aim-answer-length"),
                                               QStringLiteral("Every AIM answer has <n> bytes (a wrong length)."),
                                               QStringLiteral("n"));
    const QCommandLineOption aim_overload(QStringLiteral("aim-overload"),
                                          QStringLiteral("The strain-gauge modules report a bus overload."));
    const QCommandLineOption aim_short(QStringLiteral("aim-short-frames"),
                                       QStringLiteral("AIM status, angle and data frames lose their last bytes."));
    // Unlike --aim-silent, this keeps the frame from reaching the bus, so the modules' state does
    // not change either.
    const QCommandLineOption aim_error(QStringLiteral("aim-error"),
                                       QStringLiteral("Answer write_can_N_msg with ERROR=<code> and send nothing."),
                                       QStringLiteral("code"));
    parser.addOptions({aim_wheel_bus, aim_gauge_bus, aim_gauges, aim_channels, aim_silent, aim_answer_length,
                       aim_overload, aim_short, aim_error});
    parser.addOptions(
        {address,       files,       error_code,     no_text_reply, no_record_ack,    unacked_type,
         no_echo,       seq,         split,          stray,         bad_length,       close_on_command,
         reply,         version,     eth_activation, live_off,      live_interval,    live_can,
         live_can_only, live_split,  live_stray,     live_tunneled, live_packets,     logfiles_no_line_end,
         free_space,    live_status, n5tap_modules,  n5tap_silent,  n5tap_enum_bytes, n5tap_late});
    parser.addOptions({live_xcp_dto, live_xcp_state, live_all_records});
    // Read before Qt starts (above); listed here so that --help names it and the parser accepts it.
    parser.addOption(QCommandLineOption(QStringLiteral("verbose"),
                                        QStringLiteral("Show every debug message, not only warnings and errors.")));
    // For --help or an unknown option this call prints its text and ends the program itself, so
    // the code below sees only a command line that parsed.
    parser.process(app);

    QTextStream err(stderr);
    // The text is parsed as a literal address and no name is looked up, so "localhost" gives a
    // null address and is refused like a non-loopback one.
    const QHostAddress host(parser.value(address));
    if (host.isNull() || !host.isLoopback()) {
        err << "vkd-logger-sim: --address must be a loopback IPv4 address (127.x.y.z)\n";
        return 2;
    }

    // The struct starts with its own defaults. Options whose absence cannot be expressed as 0,
    // empty or false are copied only under isSet(), so that those defaults survive.
    SimKnobs k;
    // Text that is no number gives 0, the same value as leaving the option out.
    k.error_code = parser.value(error_code).toInt();
    k.no_text_reply = parser.isSet(no_text_reply);
    k.no_record_ack = parser.isSet(no_record_ack);
    for (const QString& type : parser.values(unacked_type))
        k.unacked_record_types.insert(type.toInt());
    k.echo_records = !parser.isSet(no_echo);
    // For "same" no branch assigns anything and the knob keeps its default. Any other unknown word
    // is an error, so a typing mistake cannot quietly run a test in the default mode.
    const QString mode = parser.value(seq);
    if (mode == QLatin1String("wrong"))
        k.seq_mode = SimKnobs::SEQ_WRONG;
    else if (mode == QLatin1String("old"))
        k.seq_mode = SimKnobs::SEQ_OLD;
    else if (mode == QLatin1String("zero"))
        k.seq_mode = SimKnobs::SEQ_ZERO;
    else if (mode != QLatin1String("same")) {
        err << "vkd-logger-sim: --seq must be same, wrong, old or zero\n";
        return 2;
    }
    k.split_bytes = parser.value(split).toInt();
    // "0013" becomes the two bytes 0x00 0x13. fromHex() skips characters that are not hex digits,
    // so "00 13" gives the same bytes, and an absent option gives none.
    k.stray_bytes = QByteArray::fromHex(parser.value(stray).toLatin1());
    if (parser.isSet(bad_length))
        k.bad_length = parser.value(bad_length).toLongLong();
    k.close_on_command = parser.isSet(close_on_command);
    for (const QString& r : parser.values(reply)) {
        // With sys_get_subsystems_rdy=sys_subsystems_rdy=0 the first equals sign is at index 22,
        // so the name is sys_get_subsystems_rdy and the text sys_subsystems_rdy=0.
        const int eq = r.indexOf(QLatin1Char('='));
        // This refuses both a missing equals sign (-1) and an empty name (0). An empty text after
        // the sign is accepted and gives an empty reply.
        if (eq <= 0) {
            err << "vkd-logger-sim: --reply needs name=text\n";
            return 2;
        }
        k.reply_overrides.insert(r.left(eq), r.mid(eq + 1).toUtf8());
    }
    // The value is clamped to what one byte holds, so 300 becomes 255 and -1 becomes 0.
    if (parser.isSet(eth_activation))
        k.eth_hsfz_activation = qBound(0, parser.value(eth_activation).toInt(), 255);
    k.logging.logfiles_without_line_end = parser.isSet(logfiles_no_line_end);
    // The text is passed on unconverted, which lets a test report something that is no number.
    k.logging.free_space = parser.value(free_space).toUtf8();
    // Returns the given number, or `off` when the option is absent. The two cases stay apart even
    // for 0: --file-close-after 0 yields 0, while leaving it out yields -1. The numbers are
    // 64-bit, so positions beyond 2 GiB fit.
    const auto count = [&](const QCommandLineOption& o, int64_t off) {
        return parser.isSet(o) ? int64_t(parser.value(o).toLongLong()) : off;
    };
    k.files.close_after = count(file_close, -1);
    k.files.stall_after = count(file_stall, -1);
    k.files.reset_after = count(file_reset, -1);
    // For the extra bytes and the rate, 0 already means no change, so it serves as the value for
    // an absent option.
    k.files.extra_bytes = count(file_extra, 0);
    k.files.bytes_per_second = count(file_rate, 0);
    k.files.keep_open = parser.isSet(file_keep_open);
    if (parser.isSet(version)) {
        // value(i) returns an empty string past the end of the list, so "2" gives major 2 and
        // minor 0, and "1.61" gives 1 and 61.
        const QStringList v = parser.value(version).split(QLatin1Char('.'));
        k.software_major = v.value(0).toInt();
        k.software_minor = v.value(1).toInt();
    }

    // The handlers are in place before the temporary folder is made. A signal with its default
    // action would end the process without running destructors and leave that folder behind.
    if (!quit_on_termination_signals(app)) {
        err << "vkd-logger-sim: cannot handle SIGTERM and SIGINT\n";
        return 1;
    }
    // A folder of generated raw logs only when none was named; it goes when the program ends, also by
    // SIGTERM or SIGINT (which end the event loop, so that main returns).
    std::unique_ptr<QTemporaryDir> generated;
    QString dir = parser.value(files);
    if (dir.isEmpty()) {
        generated = std::make_unique<QTemporaryDir>();
        // The constructor does not throw when the folder cannot be created; isValid() is the only
        // sign of it.
        if (!generated->isValid()) {
            err << "vkd-logger-sim: cannot make a folder for the generated raw log files: " << generated->errorString()
                << '\n';
            return 1;
        }
        dir = generated->path();
        // The files are written before the logger is constructed on this folder.
        generate_sim_rld_files(dir);
    }

    // The general knobs are set before listening starts. The live, RS485 and AIM knobs follow
    // after it, but still before exec() starts the event loop in main.
    SimLogger sim(host, dir);
    sim.set_knobs(k);
    QString error;
    // On failure the logger puts the reason into `error`; returning from here also removes a
    // generated folder.
    if (!sim.listen(&error)) {
        err << "vkd-logger-sim: " << error << '\n';
        return 1;
    }
    SimLiveKnobs lk;
    lk.streaming = !parser.isSet(live_off);
    // Guarded because an absent option would read as 0 and be raised to 1 ms, replacing the
    // default interval. Given values of 0 or less, or no number, do become 1 ms.
    if (parser.isSet(live_interval))
        lk.interval_ms = qMax(1, parser.value(live_interval).toInt());
    // Zero is allowed and means bursts without these frames; negative counts are raised to it.
    if (parser.isSet(live_can))
        lk.can_per_burst = qMax(0, parser.value(live_can).toInt());
    lk.all_record_types = !parser.isSet(live_can_only);
    // Absent gives 0, so no isSet() test is made; the same goes for the stray bytes, which are
    // then empty.
    lk.split_bytes = parser.value(live_split).toInt();
    lk.stray_bytes = QByteArray::fromHex(parser.value(live_stray).toLatin1());
    if (parser.isSet(live_tunneled))
        lk.tunneled_per_burst = qMax(0, parser.value(live_tunneled).toInt());
    if (parser.isSet(live_packets))
        lk.packets_per_burst = qMax(0, parser.value(live_packets).toInt());
    for (const QString& dto : parser.values(live_xcp_dto))
        lk.xcp_dtos.append(QByteArray::fromHex(dto.toLatin1()));
    // The length is not checked here: whatever bytes the hex text holds are passed on, and an
    // absent option gives an empty array.
    lk.xcp_state = QByteArray::fromHex(parser.value(live_xcp_state).toLatin1());
    lk.unconfigured_records = parser.isSet(live_all_records);
    if (parser.isSet(live_status)) {
        // Base 16 accepts "1A01" with or without a 0x prefix. Text that is no hex number gives 0,
        // which clears every status bit.
        const uint32_t bits = parser.value(live_status).toUInt(nullptr, 16);
        // The whole status word is replaced, not merged with the default. It is only the starting
        // state: sys_disable_stop_logging later clears its Recording bit in the same settings.
        sim.system()->change([bits](SimSystemSettings& s) { s.status_bits = bits; });
    }
    sim.live()->set_knobs(lk);
    SimRs485Knobs rk;
    if (parser.isSet(n5tap_modules)) {
        // The default slots are removed first, so "3,5" gives exactly those two. An empty list
        // leaves no module at all, since empty parts are skipped below.
        rk.module_slots.clear();
        for (const QString& slot : parser.value(n5tap_modules).split(QLatin1Char(','), Qt::SkipEmptyParts))
            rk.module_slots << slot.toInt();
    }
    rk.modules_silent = parser.isSet(n5tap_silent);
    // Guarded because an absent option would otherwise read as 0 and replace the default size.
    // Given sizes are held within 0 to 4096 bytes.
    if (parser.isSet(n5tap_enum_bytes))
        rk.enumeration_bytes = qBound(0, parser.value(n5tap_enum_bytes).toInt(), 4096);
    // Needs no guard: an absent option gives 0, so answers do not wait.
    rk.late_bursts = qMax(0, parser.value(n5tap_late).toInt());
    sim.system()->rs485().set_knobs(rk);
    SimAimKnobs ak;
    // Without the test an absent option would read as 0 and put a wheel-sensor pair on bus 0.
    // Given numbers are clamped, so 12 becomes 11, and any negative number becomes -1, meaning
    // none.
    if (parser.isSet(aim_wheel_bus))
        ak.wheel_sensor_bus = qBound(-1, parser.value(aim_wheel_bus).toInt(), 11);
    if (parser.isSet(aim_gauge_bus))
        ak.strain_gauge_bus = qBound(-1, parser.value(aim_gauge_bus).toInt(), 11);
    if (parser.isSet(aim_gauges))
        ak.strain_gauge_modules = qBound(1, parser.value(aim_gauges).toInt(), 4);
    // Dividing and multiplying by 4 rounds down to whole frames of four channels: 10 becomes 8,
    // and 3 becomes 0, which the lower bound raises to 4.
    if (parser.isSet(aim_channels))
        ak.strain_gauge_channels = qBound(4, parser.value(aim_channels).toInt() / 4 * 4, 16);
    ak.silent = parser.isSet(aim_silent);
    // Zero leaves the answers at their natural length; 64 bytes is the largest payload of a CAN FD
    // frame.
    ak.answer_length = qBound(0, parser.value(aim_answer_length).toInt(), 64);
    ak.overload = parser.isSet(aim_overload);
    ak.short_frames = parser.isSet(aim_short);
    ak.error_code = parser.value(aim_error).toInt();
    // set_knobs() replaces the whole struct, so `streaming`, which has no option, goes in with its
    // default of true.
    sim.system()->aim().set_knobs(ak);
    // Printed only once listening has succeeded, so a test can wait for this line before
    // connecting. Qt::endl flushes it, which matters when the output is a pipe.
    QTextStream(stdout) << "vkd-logger-sim: listening on " << host.toString()
                        << " (commands 19867, live data 19860, files 9999), "
                        << "serving " << QDir::toNativeSeparators(dir) << Qt::endl;
    // After the loop ends, locals are destroyed in reverse order: the logger first, then the
    // generated folder.
    return app.exec();
}
