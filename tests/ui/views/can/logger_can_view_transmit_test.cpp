// The transmit panel: the length rules, the identifier field, the text command it sends and each failure.
#include "can_page_fixture.h"
#include "can_transmit_rules.h"
#include "logger_data_handler_class.h"
#include "terminalstruct.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Panel looks its widgets up once, in the constructor, and keeps bare pointers that it does not
// delete, so it may only be used while the CanPages it was built from is alive.
struct Panel {
    Panel(CanPages& f, int ch)
        : dlc(f.child<QSpinBox>(ch, "spinBox_dlc")), fd(f.child<QCheckBox>(ch, "checkBox_fd_format")),
          ext(f.child<QCheckBox>(ch, "checkBox_29_bit")), rtr(f.child<QCheckBox>(ch, "checkBox_rtr")),
          id(f.child<QLineEdit>(ch, "lineEdit_id")), longField(f.child<QLineEdit>(ch, "lineEdit_fd_data")),
          send(f.child<QPushButton>(ch, "pushButton_send_msg"))
    {
        // The fields are named lineEdit_D0 to lineEdit_D7, so an index into bytes is also the
        // byte's position in the frame. The temporary QByteArray behind constData() lives until
        // the call returns.
        for (int i = 0; i < 8; ++i)
            bytes[i] = f.child<QLineEdit>(ch, QStringLiteral("lineEdit_D%1").arg(i).toLatin1().constData());
    }
    // QWidget::isEnabled() is also false when a parent is disabled, so this gives 0 on a locked
    // panel whatever the length is. Open the panel with openPanel() before relying on the count.
    int openByteFields() const
    {
        int n = 0;
        for (QLineEdit* b : bytes)
            n += b->isEnabled() ? 1 : 0;
        return n;
    }
    QSpinBox* dlc;
    QCheckBox *fd, *ext, *rtr;
    QLineEdit *id, *longField;
    QPushButton* send;
    QLineEdit* bytes[8];
};

// The panel is open on a connected page whose channel is enabled; `fd`: the channel runs CAN FD, so that
// "FD" can be ticked.
void openPanel(CanPages& f, int ch, bool fd)
{
    // The record is filled in before the signal goes out, so that whatever the signal starts finds
    // the new values. The function may be called again on an open page to change the mode.
    f.record(ch).can_enabled = 1;
    f.record(ch).can_mode = fd ? 1 : 0;
    emit f.fl.facade->signal_update_cfg_can(ch);
    EXPECT_TRUE(f.child<QWidget>(ch, "groupBox_transmit")->isEnabled());
}

} // namespace

TEST(CanTransmit, FdMaskGroupsEightBytes)
{
    // A separator leads the mask and follows each group, the last one being shorter when the
    // length is no multiple of 8: 12 bytes give groups of 8 and 4 and three separators.
    EXPECT_EQ(cantx::fdDataMask(12), QStringLiteral(" - ") + QStringLiteral("HH ").repeated(8) + QStringLiteral(" - ")
                                         + QStringLiteral("HH ").repeated(4) + QStringLiteral(" - "));
    EXPECT_EQ(cantx::fdDataMask(64).count(QStringLiteral("HH ")), 64);
    // 64 bytes make 8 groups, and the leading separator makes it 9.
    EXPECT_EQ(cantx::fdDataMask(64).count(QStringLiteral(" - ")), 9);
}

TEST(CanTransmit, LengthRules)
{
    CanPages f(10, true);
    openPanel(f, 0, false);
    Panel p(f, 0);
    // Without FD a length above 8 never stays.
    p.dlc->setValue(12);
    // The correction happens inside setValue(), with no event loop running, so the next line
    // already reads 8.
    EXPECT_EQ(p.dlc->value(), 8);
    EXPECT_EQ(p.openByteFields(), 8);
    EXPECT_FALSE(p.longField->isEnabled());
    p.dlc->setValue(3);
    EXPECT_EQ(p.openByteFields(), 3);
    // Fields open from the front: length 3 opens indices 0 to 2, so 2 is the last open one and 3
    // the first closed one.
    EXPECT_TRUE(p.bytes[2]->isEnabled());
    EXPECT_FALSE(p.bytes[3]->isEnabled());

    openPanel(f, 0, true);
    p.dlc->setValue(8);
    // click() does nothing on a disabled box, which is why the mode is switched to FD first and
    // the tick is asserted before the walk begins.
    p.fd->click();
    ASSERT_TRUE(p.fd->isChecked());
    // The arrows walk the CAN FD lengths up and back down.
    const int up[] = {12, 16, 20, 24, 32, 48, 64};
    for (int expected : up) {
        p.dlc->stepUp();
        EXPECT_EQ(p.dlc->value(), expected);
        EXPECT_TRUE(p.longField->isEnabled());
        EXPECT_EQ(p.longField->inputMask(), cantx::fdDataMask(expected));
        EXPECT_EQ(p.openByteFields(), 0);
    }
    // The walk down starts from the 64 that the loop above ended on, and its last step to 8 must
    // hand the data back from the long field to the eight byte fields.
    const int down[] = {48, 32, 24, 20, 16, 12, 8};
    for (int expected : down) {
        p.dlc->stepDown();
        EXPECT_EQ(p.dlc->value(), expected);
    }
    EXPECT_FALSE(p.longField->isEnabled());
    EXPECT_TRUE(p.longField->inputMask().isEmpty());
    EXPECT_EQ(p.openByteFields(), 8);

    // Typed lengths snap in the direction of the change.
    struct Snap {
        // "from" has to be a valid length itself, because setting it passes through the same
        // snapping; the ASSERT in the loop stops the test if it was changed.
        int from, typed, expected;
    };
    // Going up, the value becomes the next valid length at or above the typed one; going down, the
    // next at or below it. It is not the nearest: 32 to 31 gives 24, although 32 is closer. A
    // valid length such as 64 is taken as typed, even straight from 8.
    const std::vector<Snap> snaps = {{8, 9, 12},   {8, 11, 12},  {12, 10, 8},  {12, 13, 16}, {16, 14, 12},
                                     {16, 19, 20}, {20, 23, 24}, {24, 21, 20}, {24, 25, 32}, {32, 31, 24},
                                     {32, 40, 48}, {48, 33, 32}, {48, 63, 64}, {64, 49, 48}, {8, 64, 64}};
    for (const Snap& s : snaps) {
        p.dlc->setValue(s.from);
        ASSERT_EQ(p.dlc->value(), s.from);
        p.dlc->setValue(s.typed);
        EXPECT_EQ(p.dlc->value(), s.expected) << s.from << " -> " << s.typed;
        EXPECT_EQ(p.longField->isEnabled(), s.expected > 8);
    }
    // Unticking FD brings a long frame back to 8 bytes.
    p.dlc->setValue(24);
    p.fd->click();
    EXPECT_EQ(p.dlc->value(), 8);
    EXPECT_FALSE(p.longField->isEnabled());
    // A channel switched to classic CAN unticks and locks "FD"; the length keeps its state.
    p.fd->click();
    p.dlc->setValue(16);
    // The click above cut 24 to 8. When the tick is removed by the configuration instead, 16 stays
    // and the long field remains open, so the two ways of leaving FD must be kept apart.
    f.record(0).can_mode = 0;
    emit f.fl.facade->signal_update_cfg_can(0);
    EXPECT_FALSE(p.fd->isChecked());
    EXPECT_FALSE(p.fd->isEnabled());
    EXPECT_EQ(p.dlc->value(), 16);
    EXPECT_TRUE(p.longField->isEnabled());
}

TEST(CanTransmit, IdentifierStaysInItsRange)
{
    CanPages f(11, true);
    openPanel(f, 0, false);
    Panel p(f, 0);
    struct Case {
        bool ext;
        QString typed;
        QString shown;
    };
    const std::vector<Case> cases = {
        {false, QStringLiteral("FFF"), QStringLiteral("7FF")},
        {false, QStringLiteral("123"), QStringLiteral("123")},
        {false, QString(), QStringLiteral("0")},
        {true, QStringLiteral("FFFFFFFF"), QStringLiteral("1FFFFFFF")},
        {true, QStringLiteral("18DAF110"), QStringLiteral("18DAF110")},
    };
    // One panel serves each case in turn. As click() toggles, the box is clicked only when it is
    // not yet in the wanted state; the limit for the text follows from that state, 7FF or
    // 1FFFFFFF.
    for (const Case& c : cases) {
        if (p.ext->isChecked() != c.ext)
            p.ext->click();
        p.id->setText(c.typed);
        EXPECT_EQ(p.id->text(), c.shown) << c.typed.toStdString();
    }
    // Switching the format pads or cuts the text.
    struct Switch {
        QString before;
        bool toExt;
        QString after;
    };
    // Going to 11 bits keeps the last three digits and then applies the limit: 18DAF110 becomes
    // 110, which fits, while 1234ABCD becomes BCD, which is above 7FF and ends as 7FF. Limiting
    // the whole number first would turn both into 7FF.
    const std::vector<Switch> switches = {{QStringLiteral("123"), true, QStringLiteral("00000123")},
                                          {QStringLiteral("7FF"), true, QStringLiteral("000007FF")},
                                          {QStringLiteral("18DAF110"), false, QStringLiteral("110")},
                                          {QStringLiteral("1234ABCD"), false, QStringLiteral("7FF")}};
    for (const Switch& s : switches) {
        // The box is first put into the opposite state, so that "before" is entered under the old
        // format and the click further down is the switch being tested.
        if (p.ext->isChecked() == s.toExt)
            p.ext->click();
        p.id->setText(s.before);
        p.ext->click();
        EXPECT_EQ(p.id->text(), s.after) << s.before.toStdString();
        EXPECT_EQ(p.id->maxLength(), s.toExt ? 8 : 3);
    }
}

TEST(CanTransmit, SendsTheFrameAsOneTextCommand)
{
    CanPages f(12, true);
    openPanel(f, 2, true);
    Panel p(f, 2);
    // The cases build on each other: a step changes only what it names, and the rest of the frame
    // stays as the previous case left it. Reordering them changes the expected commands.
    struct Case {
        std::function<void()> set;
        QByteArray command;
    };
    const std::vector<Case> cases = {
        {[&] {
             // The identifier is typed in hex and sent in decimal, 0x123 as 291, while the data
             // bytes are sent as joined hex digits. With length 0 in the next case the data part
             // is 00 and not empty.
             p.id->setText(QStringLiteral("123"));
             p.dlc->setValue(3);
             p.bytes[0]->setText(QStringLiteral("AA"));
             p.bytes[1]->setText(QStringLiteral("BB"));
             p.bytes[2]->setText(QStringLiteral("CC"));
         },
         "write_can_2_msg(0,0,291,3,AABBCC)\r\n"},
        {[&] { p.dlc->setValue(0); }, "write_can_2_msg(0,0,291,0,00)\r\n"},
        {[&] {
             // The 29-bit box is ticked before the identifier is typed, since an 11-bit field
             // holds three digits only. 0x18DAF110 is 417001744. Byte 0 still holds AA from the
             // first case, and the single digit 5 is sent as 05.
             p.rtr->click();
             p.ext->click();
             p.id->setText(QStringLiteral("18DAF110"));
             p.dlc->setValue(2);
             p.bytes[1]->setText(QStringLiteral("5"));
         },
         "write_can_2_msg(1,1,417001744,2,AA05)\r\n"},
        {[&] {
             // The order matters: without FD the length 12 would fall back to 8, and the long
             // field gets its mask from the length, so its text comes last.
             p.fd->click();
             p.dlc->setValue(12);
             p.longField->setText(QStringLiteral("0102030405060708090A0B0C"));
         },
         "write_can_2_msg(1,1,417001744,12,0102030405060708090A0B0C)\r\n"},
    };
    for (const Case& c : cases) {
        // Emptying the simulator's log before each step lets the comparison demand exactly one
        // command for one click.
        f.fl.sim->logger()->clear_received();
        c.set();
        p.send->click();
        EXPECT_EQ(f.textsStartingWith("write_can_"), QList<QByteArray>{c.command});
    }
    EXPECT_TRUE(f.takePromptTexts().isEmpty());
}

TEST(CanTransmit, RefusesBlankBytesAndShowsTheFacadesFailures)
{
    CanPages f(13, true);
    openPanel(f, 1, true);
    Panel p(f, 1);
    // The position in the message counts from 0, so the second field is reported as byte 1.
    p.bytes[1]->setText(QString());
    p.send->click();
    EXPECT_EQ(f.takePromptTexts(),
              QStringList{QStringLiteral("Invalid Parameter | Invalid Value: CAN-Data,BytePos 1")});
    p.bytes[1]->setText(QStringLiteral("00"));
    // A blank group of the long field names the first byte of that group, counted across the groups.
    p.fd->click();
    p.dlc->setValue(16);
    // Eight of the 16 bytes are filled, which covers positions 0 to 7 and leaves the second group
    // blank from position 8 on.
    p.longField->setText(QStringLiteral("0001020304050607"));
    p.send->click();
    EXPECT_EQ(f.takePromptTexts(),
              QStringList{QStringLiteral("Invalid Parameter | Invalid Value: CAN-Data,BytePos 8")});
    EXPECT_TRUE(f.textsStartingWith("write_can_").isEmpty());
    // At length 8 the data comes from the byte fields again, even with FD still ticked. Byte 1 was
    // refilled above, so the sends below get past the blank check and reach the logger.
    p.dlc->setValue(8);

    struct Failure {
        std::function<void(SimKnobs&)> knob;
        QString text; // empty: the facade's text for an error reply
    };
    const std::vector<Failure> failures = {
        {[](SimKnobs& k) { k.error_code = -1103; }, QString()},
        {[](SimKnobs& k) { k.reply_overrides.insert(QStringLiteral("write_can_1_msg"), "BUSY"); },
         QStringLiteral("Unknown CMD-Response.\r\n Response: BUSY.")},
        {[](SimKnobs& k) { k.no_text_reply = true; }, QStringLiteral("No CMD-Response. (write_can_*_msg)")},
    };
    for (const Failure& fail : failures) {
        // The knobs are set back to their defaults before each failure is applied, so that an
        // earlier one cannot hide the next.
        f.fl.sim->setKnobs([&](SimKnobs& k) {
            k = SimKnobs();
            fail.knob(k);
        });
        // The case without a reply has to be announced before the click that causes it.
        if (fail.text.startsWith(QStringLiteral("No CMD")))
            f.fl.expectSilence();
        p.send->click();
        // The facade's error text is read after the click, because the failed send is what sets
        // it. The check for emptiness keeps the comparison from passing on a bare "Warning | ".
        const QString expected = fail.text.isEmpty() ? f.fl.facade->last_error : fail.text;
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(f.takePromptTexts(), QStringList{QStringLiteral("Warning | ") + expected});
    }
}
