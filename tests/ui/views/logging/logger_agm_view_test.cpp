// The AGM page and its configuration dialog. Addresses 40 to 69 of the block.
#include "logger_agm_view.h"

#include "link_wait.h"

#include "config_record_types.h"
#include "dialogagm_cfg.h"
#include "live_data_containers.h"
#include "live_record_builder.h"
#include "logging_replies.h"
#include "logging_test_env.h"
#include "terminalstruct.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using logtest::Env;

namespace {

// Ties one Logger_AGM_View to a test environment and finds its widgets by object name, as the
// tests do in place of a user. It holds the Env by reference and the page gets raw pointers into
// it, so the Env has to outlive this object.
class AgmPage {
public:
    explicit AgmPage(Env& env)
        : env(env), page(nullptr, env.facade.get(), &env.controller, QStringLiteral("Logger_Agm_View"))
    {
        // Registration comes before show(), so the controller already knows the page when it first
        // becomes visible.
        page.registerAtController();
        page.show();
    }
    // Looks below `in` when one is given, which lets the dialog tests search their own window, and
    // below the page otherwise. The check is an EXPECT because gtest's ASSERT macros need a void
    // function. A wrong name is therefore logged first, and the null pointer still goes back to
    // the caller.
    template <typename T>
    T* w(const char* name, QObject* in = nullptr)
    {
        T* widget = (in ? in : &page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString value(const char* label) { return w<QLabel>(label)->text(); }
    // Nine flags in the order the logger's text uses: accel x, y, z, then gyro, then mag. The
    // index is sensor * 3 + axis, so gyro z is 2 + 3 = 5 and mag y is 1 + 6 = 7.
    QList<bool> invertFlags()
    {
        QList<bool> out;
        for (const char* sensor : {"accel", "gyro", "mag"}) {
            for (const char* axis : {"x", "y", "z"}) {
                // The name is kept in a local because constData() points into it and has to stay
                // valid during the lookup.
                const QByteArray name = QByteArray("checkBox_") + sensor + "_invert_" + axis;
                out << w<QCheckBox>(name.constData())->isChecked();
            }
        }
        return out;
    }
    // Whether the mount picture is the one of `orientation`.
    bool showsPicture(int orientation)
    {
        // Both sides pass through a QPixmap before they are compared as images, so a format
        // conversion on loading affects both alike.
        const QPixmap shown = w<QLabel>("label_logger_mount_position")->pixmap(Qt::ReturnByValue);
        const QImage expected = QPixmap(logging_replies::orientation_picture(orientation)).toImage();
        // Two null images compare equal, so without the first test a missing resource and an empty
        // label would count as a match.
        return !expected.isNull() && shown.toImage() == expected;
    }
    // Order: accel passed, accel failed, gyro passed, gyro failed. isVisibleTo() asks whether a
    // label would show if the page did, so the answer does not depend on the page window itself.
    QList<bool> selfTests()
    {
        return {w<QLabel>("label_accel_selftest_passed")->isVisibleTo(&page),
                w<QLabel>("label_accel_selftest_failed")->isVisibleTo(&page),
                w<QLabel>("label_gyro_selftest_passed")->isVisibleTo(&page),
                w<QLabel>("label_gyro_selftest_failed")->isVisibleTo(&page)};
    }

    Env& env;
    Logger_AGM_View page;
};

// Fills the words from index 0 and leaves the rest zero. Nothing checks the length, so pass no
// more words than `data` holds. Word 0 is not a measured axis: words 1 to 3 are accel, 4 to 6 gyro
// and 7 to 9 mag. Negative values are stored as their two's complement bits.
AGM_DataContainer sample(std::initializer_list<int32_t> words)
{
    AGM_DataContainer s{};
    int i = 0;
    for (int32_t w : words)
        s.data[i++] = uint32_t(w);
    return s;
}

QByteArray orientationReply(const char* args)
{
    return QByteArray("orientation=") + args;
}

// The page connected to a logger on address n that answers get_orientation with `reply` (silence when it is
// empty), in "Connected - Init", where nothing reads the orientation: the connect's steps come first.
struct OrientationLogger {
    // The override is set while the Env is being built, so the simulated logger has its answer
    // before the connect.
    OrientationLogger(int n, const QByteArray& reply)
        : env(n, [&](SimKnobs& k) { k.reply_overrides.insert(QStringLiteral("get_orientation"), reply); }), p(env)
    {
        // A silent logger ends a command by time-out, so those time-outs are swapped in before the
        // connect and for this case alone.
        if (reply.isEmpty())
            env.facade->set_timeouts(vkdtest::silentLoggerTimeouts());
        EXPECT_TRUE(env.connect());
        // Gives the tests a known starting count: each get_orientation they see afterwards comes
        // from their own steps.
        EXPECT_EQ(env.commands("get_orientation"), 0);
    }
    // Declared before the page, so it is built first and destroyed last, as the page's references
    // require.
    Env env;
    AgmPage p;
};

} // namespace

// A path starting with ":/" names a Qt resource, and a QPixmap of an unknown resource is null
// rather than an error. A picture left out of the resource file would otherwise only show as an
// empty label. A fresh page starts at orientation 1 and keeps the magnetometer widgets hidden.
TEST(LoggerAgmView, PicturesAreCompiledIn)
{
    Env env(0);
    AgmPage p(env);
    for (int n = 1; n <= logging_replies::kOrientations; ++n)
        EXPECT_FALSE(QPixmap(logging_replies::orientation_picture(n)).isNull()) << n;
    EXPECT_FALSE(QPixmap(QStringLiteral(":/images/logger/xyz.png")).isNull());
    EXPECT_TRUE(p.showsPicture(1));
    EXPECT_FALSE(p.w<QGroupBox>("groupBox_magneto")->isVisibleTo(&p.page));
    EXPECT_FALSE(p.w<QCheckBox>("checkBox_mag_invert_z")->isVisibleTo(&p.page));
    EXPECT_FALSE(p.w<QLabel>("label__invert_magnetometer")->isVisibleTo(&p.page));
}

TEST(LoggerAgmView, ShowsTheLastSampleScaledPerSensorOnlyWhileEnabled)
{
    Env env(0);
    env.facade->terminal_struct->cfg_agm.enabled = 1;
    AgmPage p(env);
    // Qt also reports a widget as disabled when one of its parents is, so the group is switched on
    // by hand, as no connect does it here.
    p.w<QGroupBox>("groupBox_agm_realtime")->setEnabled(true); // as when connected
    // With just the accel bit set, the gyro counts as failed: a clear bit shows "failed", not
    // nothing.
    env.facade->system_infos->status_bits = SystemInfo_DataContainer::AccelSelfTestPassed;
    AGM_DataContainer older = sample({0, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    // Accel and gyro are divided by 1000000 and mag by 1000: -250000 shows as -0.250 and mag 1500
    // as +1.500. Zero gets a plus sign. The 99 in word 0 appears in no label.
    AGM_DataContainer newest = sample({99, 1000000, 0, -3000000, -250000, 2, 0, 1500, -1, 0});
    // The list carries pointers, so both samples are locals that live through the call. Taking the
    // older one would show +0.000 for accel x, since 5 / 1000000 rounds to zero.
    p.page.slot_receive_agm_data_list({&older, &newest});
    EXPECT_EQ(p.value("label_fis1100_accel_x"), QStringLiteral("+1.000"));
    EXPECT_EQ(p.value("label_fis1100_accel_y"), QStringLiteral("+0.000"));
    EXPECT_EQ(p.value("label_fis1100_accel_z"), QStringLiteral("-3.000"));
    EXPECT_EQ(p.value("label_fis1100_gyro_x"), QStringLiteral("-0.250"));
    EXPECT_EQ(p.value("label_fis1100_mag_x"), QStringLiteral("+1.500"));
    EXPECT_EQ(p.value("label_fis1100_mag_y"), QStringLiteral("-0.001"));
    EXPECT_EQ(p.selfTests(), (QList<bool>{true, false, false, true}));

    // Disabled in the configuration: neither values nor self-tests change.
    env.facade->terminal_struct->cfg_agm.enabled = 0;
    // Both the bits and the sample differ from what is shown: an update let through would turn the
    // results around and put +7.000 into accel x.
    env.facade->system_infos->status_bits = SystemInfo_DataContainer::GyroSelfTestPassed;
    AGM_DataContainer later = sample({0, 7000000});
    p.page.slot_receive_agm_data_list({&later});
    EXPECT_FALSE(p.w<QFrame>("frame_agm_realtime")->isEnabled());
    EXPECT_EQ(p.value("label_fis1100_accel_x"), QStringLiteral("+1.000"));
    EXPECT_EQ(p.selfTests(), (QList<bool>{true, false, false, true}));

    // Leaving the connected states hides both results until the next sample.
    env.setState(APP_STA_CONN_LOG_OFF);
    // The page was never connected in this test, so it is first put into a connected state that it
    // can then leave.
    env.setState(APP_STA_DISCONN);
    EXPECT_EQ(p.selfTests(), (QList<bool>{false, false, false, false}));
}

TEST(LoggerAgmView, SamplesAndSelfTestsFromTheLogger)
{
    Env env(40);
    env.facade->terminal_struct->cfg_agm.enabled = 1;
    AgmPage p(env);
    // Same layout as sample(), but sent through the simulated logger and the live data path
    // instead of straight into the slot.
    const uint32_t words[10] = {0, 1000000, 0, 0, uint32_t(-250000), 0, 0, 1500, 0, 0};
    env.sim->setLiveKnobs([&](SimLiveKnobs& k) { k.agm_frame = LiveRecordBuilder::agmFrame(words); });
    // The self-test results come from the status bits and not from the AGM frame, which is why
    // they get a wait of their own at the end.
    env.statusBits(SystemInfo_DataContainer::GyroSelfTestPassed);
    ASSERT_TRUE(env.connect());
    env.enableLiveData();
    ASSERT_TRUE(vkdtest::wait_until([&] { return p.value("label_fis1100_accel_x") == QLatin1String("+1.000"); }));
    // No further wait is needed: these labels are filled from the same sample as the accel value
    // just seen.
    EXPECT_EQ(p.value("label_fis1100_gyro_x"), QStringLiteral("-0.250"));
    EXPECT_EQ(p.value("label_fis1100_mag_x"), QStringLiteral("+1.500"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return p.selfTests() == QList<bool>{false, true, true, false}; }));
}

// A reply can fail at two depths. If its form is wrong, with a bad prefix, too few numbers, an
// error code or silence, the frame is disabled. If the form is right but the orientation lies
// outside 1 to 24, the frame stays enabled and the whole reply is dropped, flags included. In each
// failing case the spin box and the picture stay at 1.
TEST(LoggerAgmView, OrientationReplies)
{
    struct Case {
        QByteArray reply;    // empty: silence
        const char* message; // null: none
        bool frameEnabled;
        int spin;
        QList<bool> flags;
    };
    QList<bool> none;
    for (int i = 0; i < 9; ++i)
        none << false;
    // Index 0 is accel x, the first flag after the orientation number.
    QList<bool> accelX = none;
    accelX[0] = true;
    const QList<Case> cases = {
        {orientationReply("5,1,0,0,0,0,0,0,0,0"), nullptr, true, 5, accelX},
        {orientationReply("0,1,1,1,1,1,1,1,1,1"),
         "Invalid orientation-value.\r\n Response: orientation=0,1,1,1,1,1,1,1,1,1.", true, 1, none},
        {orientationReply("25,1,1,1,1,1,1,1,1,1"),
         "Invalid orientation-value.\r\n Response: orientation=25,1,1,1,1,1,1,1,1,1.", true, 1, none},
        {orientationReply("5,1,0,0,0,0,0,0,0"), "Unknown CMD-Response.\r\n Response: orientation=5,1,0,0,0,0,0,0,0.",
         false, 1, none},
        {"orient=5,1,0,0,0,0,0,0,0,0", "Invalid CMD-Response.\r\n Response: orient=5,1,0,0,0,0,0,0,0,0.", false, 1,
         none},
        {"ERROR=-1103", "The logger refused the command as invalid (ERROR_CODE_INAVLID_CMD).", false, 1, none},
        {QByteArray(), "No CMD-Response. (AGM Orientation)", false, 1, none},
        // Flags of 1 or more count as set; the hidden magnetometer flags too.
        {orientationReply("24,0,2,0,0,0,0,0,0,1,7"),
         nullptr,
         true,
         24,
         {false, true, false, false, false, false, false, false, true}},
    };
    // One address for each of the eight cases, 41 to 48, so that no two loggers share one.
    int n = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        OrientationLogger o(n++, c.reply);
        Env& env = o.env;
        AgmPage& p = o.p;
        // The outcome is checked right after the click, without a wait: the click returns when the
        // read has been answered or has timed out.
        p.w<QPushButton>("pushButton_read_logger_orientation")->click(); // the user's read says what went wrong
        EXPECT_EQ(env.commands("get_orientation"), 1);
        EXPECT_EQ(p.w<QFrame>("frame_orientation_data")->isEnabled(), c.frameEnabled);
        EXPECT_EQ(p.w<QSpinBox>("spinBox_logger_orientation")->value(), c.spin);
        EXPECT_TRUE(p.showsPicture(c.spin));
        EXPECT_EQ(p.invertFlags(), c.flags);
        if (c.message) {
            // ASSERT, because the next lines index the list and must not run on an empty one.
            ASSERT_EQ(env.prompts.seen.size(), 1);
            EXPECT_EQ(env.prompts.seen[0].title, QStringLiteral("Warning"));
            EXPECT_EQ(env.prompts.seen[0].text, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(env.prompts.seen.isEmpty());
        }
    }
}

// Once the connect is through, and on every later change of the state or the configuration, the page reads the
// orientation again by itself: unattended, one read at a time, and a read that fails says nothing (the frame
// stays disabled).
TEST(LoggerAgmView, OrientationIsReadAgainUnattendedAndQuietly)
{
    struct Case {
        QByteArray reply; // empty: silence
        bool frameEnabled;
    };
    // One good reply, one silence and one refusal. All three must lead to the same number of reads
    // and to no prompt, and only the frame tells them apart.
    const Case cases[] = {
        {orientationReply("7,0,0,0,0,0,0,0,0,0"), true}, {QByteArray(), false}, {"ERROR=-1103", false}};
    int n = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        OrientationLogger o(n++, c.reply);
        Env& env = o.env;
        AgmPage& p = o.p;
        env.setState(APP_STA_CONN_LOG_OFF);
        emit env.facade->signal_full_update(); // asked again while the first read is out: read once more after it
        EXPECT_EQ(linkwait::depth(), 0);
        // Two requests give two reads: the first goes out on the state change, the second when the
        // first is over. In the silent case that means after its time-out.
        ASSERT_TRUE(vkdtest::wait_until([&] { return env.commands("get_orientation") == 2; }));
        Env::settle();
        // The condition is never true, so this simply lets events run for the whole time. A
        // surplus third read would turn up here and break the count below.
        vkdtest::wait_until([] { return false; }, 500); // the replies, or their time-outs
        EXPECT_EQ(env.commands("get_orientation"), 2);
        EXPECT_EQ(p.w<QFrame>("frame_orientation_data")->isEnabled(), c.frameEnabled);
        if (c.frameEnabled) {
            EXPECT_EQ(p.w<QSpinBox>("spinBox_logger_orientation")->value(), 7);
        }
        EXPECT_TRUE(env.prompts.seen.isEmpty()) << env.prompts.titles().join(QLatin1Char(',')).toStdString();
    }
}

// No reply is overridden, so the simulated logger stores what it is sent, and a later read shows
// what really arrived there.
TEST(LoggerAgmView, OrientationIsKeptByTheLoggerAndWrittenWithEveryFlag)
{
    Env env(50);
    AgmPage p(env);
    ASSERT_TRUE(env.connect());
    auto* spin = p.w<QSpinBox>("spinBox_logger_orientation");
    spin->setValue(12);
    EXPECT_TRUE(p.showsPicture(12));
    p.w<QCheckBox>("checkBox_gyro_invert_z")->setChecked(true);
    // Drops what the connect sent, so the save command stands alone in the list.
    env.clearReceived();
    p.w<QPushButton>("pushButton_save_logger_orientation")->click();
    // The orientation comes first and then the nine flags in the order of invertFlags(). Gyro z is
    // the sixth flag, hence the 1 in seventh place.
    EXPECT_EQ(env.texts(), QList<QByteArray>{"set_orientation(12,0,0,0,0,0,1,0,0,0)\r\n"});
    EXPECT_TRUE(env.prompts.seen.isEmpty());

    // The hidden magnetometer flag goes out and comes back like the others.
    p.w<QCheckBox>("checkBox_mag_invert_y")->setChecked(true);
    p.w<QPushButton>("pushButton_save_logger_orientation")->click();
    EXPECT_EQ(env.texts().last(), QByteArray("set_orientation(12,0,0,0,0,0,1,0,1,0)\r\n"));
    // These three edits are not saved. They move the widgets away from the stored values, so that
    // 12 and the two flags can only come back from the logger.
    spin->setValue(3);
    p.w<QCheckBox>("checkBox_gyro_invert_z")->setChecked(false);
    p.w<QCheckBox>("checkBox_mag_invert_y")->setChecked(false);
    p.w<QPushButton>("pushButton_read_logger_orientation")->click();
    EXPECT_EQ(spin->value(), 12);
    EXPECT_TRUE(p.showsPicture(12));
    EXPECT_EQ(p.invertFlags(), (QList<bool>{false, false, false, false, false, true, false, true, false}));

    // Values outside 1 to 24 leave the picture alone.
    p.page.on_spinBox_logger_orientation_valueChanged(0);
    // The slot was called directly, so the 0 reached it whatever range the spin box allows. The
    // picture is still the one of 12.
    EXPECT_TRUE(p.showsPicture(12));
}

TEST(LoggerAgmView, WriteFailuresAreShown)
{
    // The save button reports each kind of failure once. "orientation=1" has the form of an answer
    // to a read and is not accepted as the acknowledgement of a write.
    struct Case {
        QByteArray reply;
        const char* message;
    };
    const Case cases[] = {
        {QByteArray(), "No CMD-Response. (set_orientation)"},
        {"ERROR=-1103", "The logger refused the command as invalid (ERROR_CODE_INAVLID_CMD)."},
        {"orientation=1", "CMD-Response error.\r\n Response: orientation=1."},
    };
    int n = 51;
    for (const Case& c : cases) {
        Env env(n++, [&](SimKnobs& k) { k.reply_overrides.insert(QStringLiteral("set_orientation"), c.reply); });
        AgmPage p(env);
        // Has to happen before the click, since the silent case gets its message from the
        // time-out.
        if (c.reply.isEmpty())
            env.facade->set_timeouts(vkdtest::silentLoggerTimeouts());
        ASSERT_TRUE(env.connect());
        p.w<QPushButton>("pushButton_save_logger_orientation")->click();
        ASSERT_EQ(env.prompts.seen.size(), 1) << c.message;
        EXPECT_EQ(env.prompts.seen[0].text, QString::fromLatin1(c.message));
    }
}

TEST(LoggerAgmView, EnableButtonsAndStates)
{
    Env env(54);
    AgmPage p(env);
    EXPECT_EQ(p.w<QLabel>("label_agm_enable_status")->text(), QStringLiteral("Disabled"));
    // Nothing to read or write without a logger, so the group stays disabled until the connect.
    EXPECT_FALSE(p.w<QGroupBox>("groupBox_orientation")->isEnabled());
    ASSERT_TRUE(env.connect());
    EXPECT_TRUE(p.w<QGroupBox>("groupBox_orientation")->isEnabled());
    EXPECT_TRUE(p.w<QGroupBox>("groupBox_agm_realtime")->isEnabled());

    env.clearReceived();
    p.w<QPushButton>("pushButton_agm_enable")->click();
    ASSERT_EQ(env.records(cfgrecord::TYPE_AGM).size(), 1);
    // The button sends a complete AGM record and not a single flag, so the record is decoded to
    // look at `enabled`.
    EXPECT_EQ(logtest::decode<StreamingClass_Cfg_AGM>(env.records(cfgrecord::TYPE_AGM).first()).enabled, 1);
    // The label does not follow the click at once, so its change is waited for.
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return p.w<QLabel>("label_agm_enable_status")->text() == QLatin1String("Enabled"); }));
    // Every refresh while connected reads it again, but not while the connect's own steps run.
    EXPECT_EQ(env.commands("get_orientation"), 0);

    auto* cfg = p.w<QFrame>("frame_cfg");
    // Of the connected states tried here, LOG_OFF alone leaves the configuration editable. Leaving
    // the connect's own state also starts the first unattended read of the orientation.
    env.setState(APP_STA_CONN_LOG_ON);
    EXPECT_FALSE(cfg->isEnabled());
    EXPECT_TRUE(vkdtest::wait_until([&] { return env.commands("get_orientation") >= 1; }));
    env.setState(APP_STA_CONN_LOG_OFF);
    EXPECT_TRUE(cfg->isEnabled());
    env.setState(APP_STA_CONN_TRANSPARENT);
    EXPECT_FALSE(cfg->isEnabled());
    env.setState(APP_STA_CONN_UPDATE);
    EXPECT_FALSE(cfg->isEnabled());
}

// The configuration dialog.

namespace {

// Opens the dialog through the page's button, as a user would. The click returns while the dialog
// is still open, so the test can go on to work its widgets.
class AgmDialog {
public:
    explicit AgmDialog(AgmPage& p) : page(p)
    {
        p.w<QPushButton>("pushButton_agm_configuration")->click();
        // Found by type and not by name, so an earlier dialog of the same page must be gone by now
        // or it could be picked up instead.
        dialog = p.page.findChild<DialogAGM_Cfg*>();
        EXPECT_NE(dialog.data(), nullptr);
    }
    template <typename T>
    T* w(const char* name)
    {
        // Searches from the dialog down, so a widget of the page with the same name cannot be
        // returned.
        return page.w<T>(name, dialog.data());
    }
    bool checked(const char* radio) { return w<QRadioButton>(radio)->isChecked(); }
    AgmPage& page;
    // A QPointer turns null when the dialog is destroyed, which is how the tests see that closing
    // also deletes it.
    QPointer<DialogAGM_Cfg> dialog;
};

} // namespace

TEST(DialogAgmCfg, LoadsTheStoredRecord)
{
    struct Case {
        qint16 gyro;
        qint16 accel;
        quint8 rate;
        const char* gyroRadio;
        const char* accelRadio;
        const char* rateText;
    };
    // Gyro scales are 32 << n: 0 gives 32, 4 gives 512 and 7 gives 4096. Values the dialog has no
    // choice for fall back: gyro 9 to 256, accel 5 and -1 to 2g, rate 7 to 31.25Hz, the same text
    // as rate 3.
    const Case cases[] = {
        {3, 0, 7, "radioButton_fis1100_cfg_gyro_scale_256", "radioButton_fis1100_cfg_accel_scale_2g", "31.25Hz"},
        {9, 1, 0, "radioButton_fis1100_cfg_gyro_scale_256", "radioButton_fis1100_cfg_accel_scale_4g", "1000Hz"},
        {0, 2, 1, "radioButton_fis1100_cfg_gyro_scale_32", "radioButton_fis1100_cfg_accel_scale_8g", "250Hz"},
        {7, 5, 2, "radioButton_fis1100_cfg_gyro_scale_4096", "radioButton_fis1100_cfg_accel_scale_2g", "125Hz"},
        {4, -1, 3, "radioButton_fis1100_cfg_gyro_scale_512", "radioButton_fis1100_cfg_accel_scale_2g", "31.25Hz"},
    };
    Env env(0);
    AgmPage p(env);
    for (const Case& c : cases) {
        // The record is filled before the dialog opens, because the dialog loads its widgets from
        // it on opening.
        StreamingClass_Cfg_AGM& agm = env.facade->terminal_struct->cfg_agm;
        agm.gyro_scale = c.gyro;
        agm.accel_scale = c.accel;
        agm.accel_gyro_rate = c.rate;
        agm.enabled = 1;
        agm.accel_high_pass_filter = 1;
        agm.gyro_low_pass_filter = 0;
        agm.mag_offset_z = -7;
        AgmDialog d(p);
        EXPECT_TRUE(d.checked(c.gyroRadio)) << c.gyro;
        EXPECT_TRUE(d.checked(c.accelRadio)) << c.accel;
        EXPECT_EQ(d.w<QComboBox>("comboBox_accel_gyro_rate")->currentText(), QLatin1String(c.rateText));
        EXPECT_TRUE(d.w<QCheckBox>("checkBox_enabled")->isChecked());
        EXPECT_TRUE(d.w<QCheckBox>("checkBox_accel_high_pass_filter")->isChecked());
        EXPECT_FALSE(d.w<QCheckBox>("checkBox_gyro_low_pass_filter")->isChecked());
        EXPECT_EQ(d.w<QSpinBox>("spinBox_fis1100_cfg_mag_z_offset")->value(), -7);
        EXPECT_FALSE(d.w<QGroupBox>("groupBox_magnetometer")->isVisibleTo(d.dialog));
        d.w<QPushButton>("pushButton_cancel")->click();
        Env::settle();
        // deleteLater() only posts an event, and ordinary event processing may leave it waiting
        // when no event loop is running. Sending it here destroys the dialog before the next round
        // opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.dialog.isNull());
    }
}

TEST(DialogAgmCfg, OkSendsARecordBuiltFromTheWidgetsEveryTime)
{
    Env env(60);
    AgmPage p(env);
    ASSERT_TRUE(env.connect());
    // A reference to the working configuration, not a copy. The test writes the starting values
    // through it and later watches mag_scale_y go from 200 to 100, the sign that the sent record
    // has come back.
    StreamingClass_Cfg_AGM& agm = env.facade->terminal_struct->cfg_agm;
    agm.mag_scale_x = 100;
    agm.mag_scale_y = 200;
    agm.mag_scale_z = 300;
    agm.mag_offset_y = 5;
    for (qint16& s : agm.mag_skew)
        s = 9;
    agm.gyro_scale = 6;
    agm.accel_gyro_rate = 2;

    env.clearReceived();
    AgmDialog d(p);
    d.w<QPushButton>("pushButton_set_ok")->click();
    QList<QByteArray> sent = env.records(cfgrecord::TYPE_AGM);
    ASSERT_EQ(sent.size(), 1);
    const auto out = logtest::decode<StreamingClass_Cfg_AGM>(sent.first());
    EXPECT_EQ(out.mag_scale_x, 100);
    // The three magnetometer scales go out as 100 and the skew as 0 whatever was stored, while the
    // offset keeps its value. Stored 200 and 300 are therefore replaced, and so are the nines.
    EXPECT_EQ(out.mag_scale_y, 100);
    EXPECT_EQ(out.mag_scale_z, 100);
    EXPECT_EQ(out.mag_offset_y, 5);
    for (qint16 s : out.mag_skew)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(out.gyro_scale, 6);
    EXPECT_EQ(out.accel_gyro_rate, 2);
    EXPECT_EQ(out.gyro_low_pass_filter, 1);
    Env::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.dialog.isNull());

    // Nothing changed: it still goes out.
    ASSERT_TRUE(vkdtest::wait_until([&] { return agm.mag_scale_y == 100; }));
    // Needed so that the count below covers the second dialog alone. OK does not compare with the
    // stored record, so an unchanged one is sent as well.
    env.clearReceived();
    AgmDialog again(p);
    again.w<QPushButton>("pushButton_set_ok")->click();
    EXPECT_EQ(env.records(cfgrecord::TYPE_AGM).size(), 1);
}

TEST(DialogAgmCfg, CancelSendsNothingAndARefreshReplacesUnsentEdits)
{
    Env env(61);
    AgmPage p(env);
    ASSERT_TRUE(env.connect());
    AgmDialog d(p);
    d.w<QRadioButton>("radioButton_fis1100_cfg_gyro_scale_1024")->setChecked(true);
    // 1 stands for 32 << 1 = 64. The signal makes the open dialog load the record again, and the
    // 1024 that was picked but not sent is lost.
    env.facade->terminal_struct->cfg_agm.gyro_scale = 1;
    emit env.facade->sigUpdCfgAgm();
    EXPECT_TRUE(d.checked("radioButton_fis1100_cfg_gyro_scale_64"));

    env.clearReceived();
    d.w<QPushButton>("pushButton_cancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.dialog.isNull());
    // The page can open a new dialog because the cancelled one has already been deleted. Closing
    // the window must end like Cancel: deleted, and nothing sent.
    AgmDialog closed(p);
    closed.dialog->close(); // the window's close button
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.dialog.isNull());
    // Gives a wrongly sent record time to arrive before the list is expected to be empty.
    Env::settle();
    EXPECT_TRUE(env.records(cfgrecord::TYPE_AGM).isEmpty());
}
