// The controller's commands, buffer transfer and editing run, with a scripted command link and ticks driven
// by the test.
#include "n5tap_fakes.h"
#include "n5taptransparent.h"
#include "test_output.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace n5taptest;

namespace {

// Encodes IDs the way a reply carries them: 80 bytes per slot, 10 characters of 8 bits, highest
// bit first, with the bit held in 0x20. A one is written as 0x20 and a zero as 0xDF, its exact
// complement, so reading a wrong bit would give the inverted ID. 'M' (0x4D, 01001101) becomes DF
// 20 DF DF 20 20 DF 20. Slots must stay within 0 to 14, or the writes run past the 1200 bytes.
QByteArray enumerationWith(const QList<int>& present)
{
    QByteArray reply(n5tap::EnumerationReplySize, char(0x20)); // every slot absent
    for (int s : present) {
        const QByteArray id = "MOD-SLOT" + QByteArray::number(s).rightJustified(2, '0');
        for (int j = 0; j < 10; ++j)
            for (int b = 0; b < 8; ++b)
                reply[80 * s + 8 * j + b] = ((uchar(id[j]) >> (7 - b)) & 1) ? char(0x20) : char(0xDF);
    }
    return reply;
}

// Builds a module's answer to a read: '#', a 2728-byte image, then the closing status. After the
// 255 header bytes the text has 2473 bytes of room; leftJustified pads but does not cut, so a
// longer text would lengthen the image.
QByteArray tedReply(const QByteArray& text)
{
    QByteArray image = QByteArray(255, 'H') + text;
    image = image.leftJustified(2728, ' ');
    return "#" + image + ";2730;0;OK\r\n";
}

// The order of the members matters: link and log are declared before c, so they exist when c takes
// the link's address and are destroyed after it, while the view that c owns still points to log.
struct Controller {
    explicit Controller(int channel = 5) : c(nullptr, &link, channel)
    {
        c.setManualTicks(true);
        c.setView(std::make_unique<FakeView>(&log));
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            c.stateMachineTick();
    }
    // Start, supply, baud rate, enumeration sent; then the reply in pieces, some empty, and one more tick.
    void openEditor(const QList<int>& present = {0, 1, 2})
    {
        c.startTEDiting();
        ticks(3);
        const QByteArray reply = enumerationWith(present);
        // The 1200 bytes arrive as 500, 500 and 200, so the controller has to join them. The empty
        // arrivals in between must neither end nor restart the collecting.
        for (int off = 0; off < reply.size(); off += 500) {
            c.dataArrived(reply.mid(off, 500));
            c.dataArrived(QByteArray());
        }
        ticks(1);
    }
    int sentCount(const QByteArray& prefix) const
    {
        int n = 0;
        for (const QByteArray& s : link.sent)
            n += s.startsWith(prefix) ? 1 : 0;
        return n;
    }
    FakeLink link;
    ViewLog log;
    N5TAPTransparent c;
};

// The lengths lie on both sides of the 32-byte limit: 32 must not be followed by an empty chunk,
// and 33 must give a second chunk of one byte. The expected CPU numbers fit 8 + channel / 2, so
// channel 5 is on CPU 10 and channel 0 on CPU 8.
TEST(N5TapBuffer, ChunksOfThirtyTwoThenOneSend)
{
    struct Case {
        int length;
        QList<QPair<int, int>> chunks; // offset, count
    };
    const Case cases[] = {
        {9, {{0, 9}}}, {31, {{0, 31}}}, {32, {{0, 32}}}, {33, {{0, 32}, {32, 1}}}, {64, {{0, 32}, {32, 32}}},
    };
    for (const Case& k : cases) {
        Controller t(5);
        QByteArray bytes(k.length, '\0');
        for (int i = 0; i < k.length; ++i)
            bytes[i] = char(i);
        ASSERT_TRUE(t.c.cmdWriteBuff(5, bytes)) << k.length;
        ASSERT_EQ(t.link.sent.size(), k.chunks.size() + 1) << k.length;
        for (int i = 0; i < k.chunks.size(); ++i) {
            const auto [offset, count] = k.chunks[i];
            EXPECT_EQ(t.link.sent[i], "write_cpu_10_buff(" + QByteArray::number(offset) + ','
                                          + QByteArray::number(count) + ',' + bytes.mid(offset, count).toHex()
                                          + ")\r\n")
                << k.length;
        }
        EXPECT_EQ(t.link.sent.last(), "write_rs485_5_buff(0," + QByteArray::number(k.length) + ")\r\n");
    }

    Controller t(0);
    // The command is 2491 bytes long: 77 full chunks cover 2464, and the 78th, at index 77,
    // carries the remaining 27.
    ASSERT_TRUE(t.c.cmdWriteBuff(0, n5tap::writeTedCommand(QStringLiteral("$MANUF=VKD"), 1)));
    EXPECT_EQ(t.sentCount("write_cpu_8_buff("), 78);
    EXPECT_TRUE(t.link.sent.at(77).startsWith("write_cpu_8_buff(2464,27,"));
    EXPECT_EQ(t.link.sent.last(), QByteArray("write_rs485_0_buff(0,2491)\r\n"));
}

// 100 bytes would take four chunks and a send. Once the second chunk is refused, neither the rest
// nor the send may follow, or a half-filled buffer would go out to the modules.
TEST(N5TapBuffer, FailedChunkStopsTheTransfer)
{
    Controller t(2);
    int n = 0;
    t.link.reply = [&n](const QByteArray&) { return ++n == 2 ? QByteArray("ERROR=-5") : QByteArray("OK"); };
    EXPECT_FALSE(t.c.cmdWriteBuff(2, QByteArray(100, 'x')));
    EXPECT_EQ(t.link.sent.size(), 2);
    EXPECT_EQ(t.c.lastError(), QStringLiteral("logger says ERROR=-5"));
}

// The two command kinds treat the same reply differently: the buffer command passes an ERROR reply
// through the link's errorText and quotes an unknown one, while the mode command answers both with
// one fixed text. An empty reply gives the same message in both.
TEST(N5TapCommands, RepliesJudgedByKind)
{
    struct Case {
        const char* name;
        QByteArray reply;
        bool ok;
        QString bufferError, modeError;
    };
    const Case cases[] = {
        {"ok", "OK\r\n", true, QString(), QString()},
        {"none", QByteArray(), false, QStringLiteral("No CMD-Response. (N5TAP)"),
         QStringLiteral("No CMD-Response. (N5TAP)")},
        {"error", "ERROR=-1103", false, QStringLiteral("logger says ERROR=-1103"),
         QStringLiteral("Unknown CMD-Response.")},
        {"other", "Busy", false, QStringLiteral("Unknown CMD-Response.\r\n Response: Busy."),
         QStringLiteral("Unknown CMD-Response.")},
    };
    for (const Case& k : cases) {
        Controller t(3);
        t.link.reply = [&k](const QByteArray&) { return k.reply; };
        EXPECT_EQ(t.c.cmdWriteRS485Buff(3, 9), k.ok) << k.name;
        EXPECT_EQ(t.c.lastError(), k.bufferError) << k.name;
        Controller u(3);
        u.link.reply = t.link.reply;
        EXPECT_EQ(u.c.cmdSetTransparentMode(9, 1), k.ok) << k.name;
        EXPECT_EQ(u.c.lastError(), k.modeError) << k.name;
    }
    Controller t(7);
    t.c.cmdWriteRS485supplyOut(7, 1);
    t.c.cmdWriteRS485baudrate(7, 115200);
    t.c.cmdSetTransparentModeAllCPUs(0);
    EXPECT_EQ(t.link.sent, (QList<QByteArray>{"set_rs485_7_supply_out(1)\r\n", "set_rs485_7_baudrate(115200)\r\n",
                                              "sys_set_transparent_mode(0)\r\n"}));
}

// Three ticks send supply, baud rate and enumeration, and the fourth evaluates the reply. State 5
// is the idle state to which a finished read or write returns. A click just records the request;
// the next tick sends it, and a later tick looks at the answer.
TEST(N5TapRun, ReadEditWriteAndClose)
{
    Controller t(5);
    t.openEditor({0, 1, 2});
    EXPECT_EQ(t.link.sent.mid(0, 4),
              (QList<QByteArray>{"set_cpu_10_transparent_mode(1)\r\n", "set_rs485_5_supply_out(1)\r\n",
                                 "set_rs485_5_baudrate(115200)\r\n",
                                 "write_cpu_10_buff(0,9," + QByteArray(";AMOAD0\r\n").toHex() + ")\r\n"}));
    EXPECT_EQ(t.log.progress, (QStringList{"Setting RS485 Voltage..", "Setting RS485 Baudrate..",
                                           "RS485 - Starting Enumeration", "RS485 - Enumeration in Progress.."}));
    EXPECT_EQ(t.log.calls, (QStringList{"clear", "names:MOD-SLOT00|MOD-SLOT01|MOD-SLOT02", "editor on"}));
    EXPECT_FALSE(t.log.progressVisible);
    EXPECT_EQ(t.c.state(), 5);

    t.c.tedReadClicked(2);
    EXPECT_EQ(t.log.progress.last(), QStringLiteral("RS485 - Reading Ted from channel: 2"));
    t.ticks(1);
    EXPECT_EQ(t.link.sent.at(t.link.sent.size() - 2),
              "write_cpu_10_buff(0,15," + QByteArray(";2730;0;reee3\r\n").toHex() + ")\r\n");
    // The characters before the first '$' must not reach the shown text. A checksum brings the
    // byte sum of its part up to a multiple of 256: "$MANUF=AB" adds up to 603, 603 mod 256 is 91,
    // and 256 - 91 = 165. "@LOCAT=X" adds up to 584, which gives 184.
    const QByteArray reply = tedReply("junk$MANUF=AB$STCHK=165$$@LOCAT=X@UTCHK=184@@");
    t.c.dataArrived(reply.left(1000));
    t.ticks(1);
    EXPECT_EQ(t.c.state(), 7);
    t.c.dataArrived(reply.mid(1000));
    t.ticks(1);
    EXPECT_EQ(t.c.state(), 5);
    EXPECT_EQ(t.log.calls.last(), QStringLiteral("text:2"));
    EXPECT_EQ(t.log.header, QString(255, QLatin1Char('H')));
    EXPECT_TRUE(t.log.text.startsWith(QStringLiteral("$MANUF=AB\n$STCHK=165\n$\n$\n@LOCAT=X")));

    // Both checksums are wrong here and must be worked out again on writing. The maker part is
    // unchanged and gets 165 back, while Y in place of X raises the user part's sum by one, so 184
    // becomes 183. The editor's line breaks do not go to the module.
    t.c.tedWriteClicked(2, QStringLiteral("$MANUF=AB\n$STCHK=1\n$\n$\n@LOCAT=Y\n@UTCHK=1\n@\n@"));
    EXPECT_EQ(t.log.progress.last(), QStringLiteral("Writing TED to Channel:3"));
    t.link.sent.clear();
    t.ticks(1);
    EXPECT_EQ(t.sentCount("write_cpu_10_buff("), 78);
    // The hex digits stand between the last comma and the closing bracket with its line end.
    // Subtracting 4 from the length takes off the comma and those three characters.
    QByteArray written;
    for (const QByteArray& s : t.link.sent)
        if (s.startsWith("write_cpu_10_buff("))
            written += QByteArray::fromHex(s.mid(s.lastIndexOf(',') + 1, s.size() - s.lastIndexOf(',') - 4));
    EXPECT_TRUE(written.startsWith(";$MANUF=AB$STCHK=165$$@LOCAT=Y@UTCHK=183@@ "));
    EXPECT_TRUE(written.endsWith(";2473;256;WREE3\r\n"));
    t.c.dataArrived("O");
    t.ticks(1);
    EXPECT_EQ(t.c.state(), 9);
    t.c.dataArrived("k\r\n");
    t.ticks(1);
    EXPECT_EQ(t.c.state(), 5);
    EXPECT_EQ(t.log.messages, QStringList{"TED successfully written!"});

    t.link.sent.clear();
    EXPECT_TRUE(t.c.teditorClosed());
    EXPECT_EQ(t.c.state(), 0);
    EXPECT_FALSE(t.c.isRunning());
    EXPECT_EQ(t.log.calls.last(), QStringLiteral("editor off"));
    EXPECT_EQ(t.link.sent, QList<QByteArray>{"set_cpu_10_transparent_mode(0)\r\n"});
}

// The index clicked is a position in the list of found modules, here 1 for slot 11. The module
// number is the slot plus one, 12, written as the hex digit C in the read command and as decimal
// 12 in the write command.
TEST(N5TapRun, ModuleNumberIsTheSlotNotThePosition)
{
    Controller t(5);
    t.openEditor({0, 11}); // slots 1 to 10 empty
    EXPECT_EQ(t.c.moduleIds(), (QStringList{"MOD-SLOT00", "MOD-SLOT11"}));
    t.c.tedReadClicked(1);
    t.ticks(1);
    EXPECT_EQ(t.link.sent.at(t.link.sent.size() - 2),
              "write_cpu_10_buff(0,15," + QByteArray(";2730;0;reeeC\r\n").toHex() + ")\r\n");
    // The $STCHK of 0 does not fit its text, yet the read finishes and the next click is accepted,
    // so a wrong checksum does not hold up a read.
    t.c.dataArrived(tedReply("$MANUF=A$STCHK=0$$@UTCHK=0@@"));
    t.ticks(1);
    t.c.tedWriteClicked(1, QStringLiteral("$MANUF=A$STCHK=0$$@UTCHK=0@@"));
    EXPECT_EQ(t.log.progress.last(), QStringLiteral("Writing TED to Channel:12"));
    t.ticks(1);
    const QByteArray last = t.link.sent.at(t.link.sent.size() - 2);
    EXPECT_TRUE(QByteArray::fromHex(last.mid(last.lastIndexOf(',') + 1, last.size() - last.lastIndexOf(',') - 4))
                    .endsWith(";WREE12\r\n"));
}

TEST(N5TapRun, SupplySilentThreeTimesEndsTheRun)
{
    Controller t(1);
    t.c.startTEDiting();
    // The start's mode command has already been answered; from here on the set_rs485 commands get
    // nothing. Each tick tries the supply again, and the third failure gives the message and ends
    // the run.
    t.link.reply = [](const QByteArray& cmd) { return cmd.startsWith("set_rs485") ? QByteArray() : QByteArray("OK"); };
    t.ticks(2);
    EXPECT_EQ(t.c.state(), 1);
    EXPECT_TRUE(t.log.messages.isEmpty());
    t.ticks(1);
    EXPECT_EQ(t.log.messages, QStringList{"Setting Voltage Failed! No CMD-Response. (N5TAP)"});
    EXPECT_EQ(t.c.state(), 0);
    EXPECT_FALSE(t.c.isRunning());
    EXPECT_EQ(t.sentCount("set_cpu_8_transparent_mode(0)"), 0); // the CPU stays in transparent mode

    // The failures are remembered: the next run's first failure reports at once; a success resets.
    t.log.messages.clear();
    t.c.startTEDiting();
    t.ticks(1);
    EXPECT_EQ(t.log.messages.size(), 1);
    t.link.reply = {};
    t.c.startTEDiting();
    t.ticks(1);
    EXPECT_EQ(t.c.state(), 2);
}

TEST(N5TapRun, StartWhileRunningOnlyRepeatsTheModeCommand)
{
    Controller t(4);
    t.c.startTEDiting();
    t.ticks(2);
    t.link.sent.clear();
    t.log.calls.clear();
    t.c.startTEDiting();
    EXPECT_EQ(t.link.sent, QList<QByteArray>{"set_cpu_10_transparent_mode(1)\r\n"});
    EXPECT_EQ(t.c.state(), 3);
    EXPECT_TRUE(t.log.calls.isEmpty());
}

TEST(N5TapRun, EnumerationMissingOrEmpty)
{
    {
        // A reply one byte short counts as not arrived. The sent list is cleared before the wait,
        // so the check below shows that waiting sends nothing.
        Controller t(9);
        t.c.startTEDiting();
        t.ticks(3);
        t.c.dataArrived(QByteArray(1199, '\0'));
        t.link.sent.clear();
        t.ticks(30);
        EXPECT_TRUE(t.link.sent.isEmpty());
        EXPECT_TRUE(t.log.messages.isEmpty());
        t.ticks(1); // the 31st
        EXPECT_EQ(t.link.sent, QList<QByteArray>{"set_cpu_12_transparent_mode(0)\r\n"});
        EXPECT_EQ(t.log.messages, QStringList{"The Enumeration Data did not arrive!"});
        EXPECT_EQ(t.c.state(), 0);
        EXPECT_FALSE(t.c.isRunning());
    }
    {
        // A full reply is decoded even this late, but 0x20 throughout means all ones, the mark of
        // an absent slot, so the message differs from that for a missing reply.
        Controller t(9);
        t.c.startTEDiting();
        t.ticks(3);
        t.ticks(30);
        t.c.dataArrived(QByteArray(1200, char(0x20))); // before the 31st tick: accepted, but no module
        t.ticks(1);
        EXPECT_EQ(t.log.messages, QStringList{"The arrived Enumeration Data was incomplete / corrupt!"});
        EXPECT_EQ(t.c.state(), 0);
    }
}

TEST(N5TapRun, ReadAndWriteTimeOutsKeepTheEditorOpen)
{
    Controller t(6);
    t.openEditor();
    t.c.tedReadClicked(0);
    // One tick sends the request and 50 wait; the next one reports. Unlike a failed enumeration,
    // this leads back to state 5, with the editor still open.
    t.ticks(1 + 50);
    EXPECT_TRUE(t.log.messages.isEmpty());
    t.ticks(1);
    EXPECT_EQ(t.log.messages, QStringList{"TED data did not arrive!"});
    EXPECT_EQ(t.c.state(), 5);
    EXPECT_TRUE(t.c.isRunning());
    EXPECT_TRUE(t.log.editorVisible);

    // The read is still awaited, but the write's step takes the next reply for itself.
    t.c.tedWriteClicked(0, QStringLiteral("$MANUF=A$STCHK=0$$@UTCHK=0@@"));
    t.ticks(1);
    t.c.dataArrived("Ok\r\n");
    t.ticks(1);
    EXPECT_EQ(t.log.messages.last(), QStringLiteral("TED successfully written!"));

    t.c.tedWriteClicked(0, QStringLiteral("$MANUF=A$STCHK=0$$@UTCHK=0@@"));
    t.ticks(1 + 50);
    t.c.dataArrived("OK"); // not the module's word
    t.ticks(1);
    EXPECT_EQ(t.log.messages.last(), QStringLiteral("No Reply from N5TAP Device after writing TED!"));
    EXPECT_EQ(t.c.state(), 5);
}

TEST(N5TapRun, RequestsOutsideTheIdleStateAreIgnored)
{
    Controller t(6);
    t.c.tedReadClicked(0);
    t.c.tedWriteClicked(0, QStringLiteral("x"));
    EXPECT_EQ(t.c.state(), 0);
    t.openEditor();
    t.c.tedReadClicked(1);
    t.c.tedWriteClicked(1, QStringLiteral("x"));
    EXPECT_EQ(t.c.state(), 6);
    t.c.dataArrived("stray"); // awaited by nothing yet: dropped
    EXPECT_EQ(t.c.state(), 6);
}

TEST(N5TapFiles, SaveAndLoadBack)
{
    Controller t(0);
    const QString path = vkdtest::outputPath(QStringLiteral("sensor.ted"));
    // The empty checksums are filled in on saving. The degree sign counts as its Latin-1 byte 176:
    // "@LOCAT=" adds up to 496, together 672, 672 mod 256 is 160, and 256 - 160 = 96. The file
    // holds the sign as two UTF-8 bytes, so summing the file's bytes would give another value.
    t.c.tedSaveClicked(path, QStringLiteral("$MANUF=AB\n$STCHK=\n$\n$\n@LOCAT=\u00B0\n@UTCHK=\n@\n@"));
    EXPECT_EQ(t.log.messages, QStringList{QStringLiteral("File Saved as: ") + path});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // No header read yet: blanks stand in for it, so the text comes back as text.
    EXPECT_EQ(f.readAll(), QByteArray(255, ' ') + "$MANUF=AB$STCHK=165$$@LOCAT=\xC2\xB0@UTCHK=96@@");
    f.close();

    t.c.tedLoadClicked(path, 4);
    EXPECT_EQ(t.log.calls.last(), QStringLiteral("text:4"));
    EXPECT_EQ(t.log.text, QStringLiteral("$MANUF=AB\n$STCHK=165\n$\n$\n@LOCAT=\u00B0\n@UTCHK=96\n@\n@"));
    EXPECT_EQ(t.c.tedHeader(), QString(255, QLatin1Char(' ')));

    t.c.tedLoadClicked(path + QStringLiteral(".missing"), 0);
    EXPECT_EQ(t.log.messages.last(), QStringLiteral("Failed to Open the File! | ") + path + QStringLiteral(".missing"));
    t.c.tedSaveClicked(vkdtest::outputPath(QStringLiteral("no/such/dir/x.ted")), QStringLiteral("$MANUF=A"));
    EXPECT_TRUE(t.log.messages.last().startsWith(QStringLiteral("Failed to Create the File! | ")));
}

} // namespace
