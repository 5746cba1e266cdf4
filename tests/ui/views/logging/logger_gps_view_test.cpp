// The GPS page. Addresses 30 to 39 of the block.
#include "logger_gps_view.h"

#include "config_record_types.h"
#include "live_data_containers.h"
#include "live_record_builder.h"
#include "logging_test_env.h"
#include "terminalstruct.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using logtest::Env;

namespace {

// Drives one Logger_gps_view by its object names. The page gets pointers into the Env and the Env
// is held by reference, so the Env must be declared first and live longer.
class GpsPage {
public:
    explicit GpsPage(Env& env)
        : env(env), page(nullptr, env.facade.get(), &env.controller, QStringLiteral("Logger_Gps_View"))
    {
        page.registerAtController();
        page.show();
    }
    template <typename T>
    T* w(const char* name)
    {
        T* widget = page.findChild<T*>(QString::fromLatin1(name));
        // Reports the missing name without ending the test, as ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char* field) { return w<QLineEdit>(field)->text(); }
    // Which of each indicator pair is shown: valid, invalid, antenna, no antenna.
    QList<bool> indicators()
    {
        // isVisibleTo() looks at the labels' own state below the page. Each pair has three
        // possible states: one of the two shown, or neither, as before the first fix.
        return {w<QLabel>("label_realtime_gps_valid")->isVisibleTo(&page),
                w<QLabel>("label_realtime_gps_invalid")->isVisibleTo(&page),
                w<QLabel>("label_realtime_gps_antenna_detected")->isVisibleTo(&page),
                w<QLabel>("label_realtime_gps_antenna_not_detected")->isVisibleTo(&page)};
    }

    Env& env;
    Logger_gps_view page;
};

// Builds a fix in the logger's units: speed in hundredths, course and altitude in tenths,
// positions in signed degrees. So 1234 is shown as 12.3, 1805 as 180.5 and -125 as -12.5. The
// position is valid but no antenna is detected, so the two indicator pairs point different ways
// and a mix-up would show. The one-digit time and date parts test the zero padding.
GPS_DataContainer fix(uint16_t speed, int16_t altitude, double latitude, double longitude)
{
    GPS_DataContainer g{};
    g.position_valid = 1;
    g.antenna_detected = 0;
    g.hour = 7;
    g.minute = 5;
    g.second = 3;
    g.day = 1;
    g.month = 2;
    g.year = 2019;
    g.speed = speed;
    g.course = 1805;
    g.altitude = altitude;
    g.latitude = latitude;
    g.longitude = longitude;
    return g;
}

} // namespace

TEST(LoggerGpsView, ShowsTheLastFixOfABatch)
{
    Env env(0);
    env.facade->terminal_struct->cfg_gps.enabled = 1;
    GpsPage p(env);
    GPS_DataContainer older = fix(999, 10, 1.0, 1.0);
    GPS_DataContainer newest = fix(1234, -125, -48.1374, 0.0);
    // The batch holds pointers, so both fixes must live through the call. The last one is shown,
    // and nothing of the older one remains.
    p.page.slot_receive_gps_data_list({&older, &newest});

    EXPECT_EQ(p.text("lineEdit_speed"), QStringLiteral("12.3"));
    EXPECT_EQ(p.text("lineEdit_alti_msl"), QStringLiteral("-12.5"));
    EXPECT_EQ(p.text("lineEdit_course"), QStringLiteral("180.5"));
    // The sign becomes a letter and the number is shown without it: -48.1374 gives "48.1374000 S".
    // Zero counts as north and east.
    EXPECT_EQ(p.text("lineEdit_latitude"), QStringLiteral("48.1374000 S"));
    EXPECT_EQ(p.text("lineEdit_longitude"), QStringLiteral("0.0000000 E"));
    EXPECT_EQ(p.text("lineEdit_time"), QStringLiteral("07:05:03"));
    EXPECT_EQ(p.text("lineEdit_date"), QStringLiteral("01.02.2019"));
    EXPECT_EQ(p.indicators(), (QList<bool>{true, false, false, true}));

    // Turns everything round: zero latitude, a western longitude and both indicators swapped, so
    // that each label of a pair is seen on and off.
    GPS_DataContainer north = fix(0, 0, 0.0, -11.5);
    north.position_valid = 0;
    north.antenna_detected = 1;
    p.page.slot_receive_gps_data_list({&north});
    EXPECT_EQ(p.text("lineEdit_latitude"), QStringLiteral("0.0000000 N"));
    EXPECT_EQ(p.text("lineEdit_longitude"), QStringLiteral("11.5000000 W"));
    EXPECT_EQ(p.indicators(), (QList<bool>{false, true, true, false}));
}

TEST(LoggerGpsView, ASelectedPositionKeepsItsTextAndAnEmptyBatchOnlySetsTheFrame)
{
    Env env(0);
    env.facade->terminal_struct->cfg_gps.enabled = 1;
    GpsPage p(env);
    GPS_DataContainer a = fix(100, 0, 10.0, 20.0);
    p.page.slot_receive_gps_data_list({&a});
    // Only the field with the selection is held. The second fix still reaches longitude and speed,
    // which shows that the page did take it.
    p.w<QLineEdit>("lineEdit_latitude")->selectAll();
    GPS_DataContainer b = fix(200, 0, 11.0, 21.0);
    p.page.slot_receive_gps_data_list({&b});
    EXPECT_EQ(p.text("lineEdit_latitude"), QStringLiteral("10.0000000 N"));
    EXPECT_EQ(p.text("lineEdit_longitude"), QStringLiteral("21.0000000 E"));
    EXPECT_EQ(p.text("lineEdit_speed"), QStringLiteral("2.0"));

    env.facade->terminal_struct->cfg_gps.enabled = 0;
    p.page.slot_receive_gps_data_list({});
    // The enable flag is applied even when the batch brings no fix, while the texts of the last
    // one stay.
    EXPECT_FALSE(p.w<QFrame>("frame_gps_realtime")->isEnabledTo(&p.page));
    EXPECT_EQ(p.text("lineEdit_speed"), QStringLiteral("2.0"));
}

TEST(LoggerGpsView, EnableFlagAndStates)
{
    Env env(0);
    GpsPage p(env);
    auto* cfg = p.w<QFrame>("frame_cfg");
    EXPECT_EQ(p.w<QLabel>("label_gps_enable_status")->text(), QStringLiteral("Disabled"));
    EXPECT_FALSE(p.w<QGroupBox>("groupBox_realtime_data")->isEnabled());
    EXPECT_EQ(p.indicators(), (QList<bool>{false, false, false, false}));

    // Offline the buttons act on the working configuration.
    p.w<QPushButton>("pushButton_gps_enable")->click();
    // Checked without a wait: no logger has to answer, so the click changes the record and the
    // label directly.
    EXPECT_EQ(env.facade->terminal_struct->cfg_gps.enabled, 1);
    EXPECT_EQ(p.w<QLabel>("label_gps_enable_status")->text(), QStringLiteral("Enabled"));

    // The configuration can be changed when disconnected or when connected with logging off. It is
    // locked in the other four states, the connect's initial steps included. Every step flips or
    // confirms the state left by the one before.
    const struct {
        AppSta_t state;
        bool cfgEnabled;
    } steps[] = {{APP_STA_CONN_LOG_ON, false},      {APP_STA_CONN_INIT, false},   {APP_STA_CONN_LOG_OFF, true},
                 {APP_STA_CONN_TRANSPARENT, false}, {APP_STA_CONN_UPDATE, false}, {APP_STA_DISCONN, true}};
    for (const auto& s : steps) {
        env.setState(s.state);
        EXPECT_EQ(cfg->isEnabled(), s.cfgEnabled) << int(s.state);
    }
}

TEST(LoggerGpsView, SwitchesRecordingOnTheLoggerAndShowsItsFixes)
{
    Env env(30);
    GpsPage p(env);
    ASSERT_TRUE(env.connect());
    EXPECT_TRUE(p.w<QGroupBox>("groupBox_realtime_data")->isEnabled());

    // Records sent during the connect must not count as the answer to the button.
    env.clearReceived();
    p.w<QPushButton>("pushButton_gps_enable")->click();
    ASSERT_EQ(env.records(cfgrecord::TYPE_GPS).size(), 1);
    // The whole GPS record goes out, so it is decoded to see the one flag that matters here.
    EXPECT_EQ(logtest::decode<StreamingClass_Cfg_GPS>(env.records(cfgrecord::TYPE_GPS).first()).enabled, 1);
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return p.w<QLabel>("label_gps_enable_status")->text() == QLatin1String("Enabled"); }));

    // Same units as in fix(): 1234 becomes 12.3, -125 becomes -12.5 and a longitude of -1.25
    // becomes "1.2500000 W". The frame is in place before live data is switched on, so the first
    // fix to arrive is already this one.
    env.sim->setLiveKnobs([](SimLiveKnobs& k) {
        k.gps_frame =
            LiveRecordBuilder::gpsFrame(1, true, true, 23, 59, 58, 2026, 12, 31, 3599, 1234, 52.5, -1.25, -125);
    });
    env.enableLiveData();
    // The time text marks the arrival. The other fields come from the same fix and need no wait of
    // their own.
    ASSERT_TRUE(vkdtest::wait_until([&] { return p.text("lineEdit_time") == QLatin1String("23:59:58"); }));
    EXPECT_EQ(p.text("lineEdit_speed"), QStringLiteral("12.3"));
    EXPECT_EQ(p.text("lineEdit_alti_msl"), QStringLiteral("-12.5"));
    EXPECT_EQ(p.text("lineEdit_latitude"), QStringLiteral("52.5000000 N"));
    EXPECT_EQ(p.text("lineEdit_longitude"), QStringLiteral("1.2500000 W"));
    EXPECT_EQ(p.text("lineEdit_date"), QStringLiteral("31.12.2026"));
    EXPECT_EQ(p.indicators(), (QList<bool>{true, false, true, false}));

    env.clearReceived();
    p.w<QPushButton>("pushButton_gps_disable")->click();
    // Cleared again just before, so this one record is the switch-off and not the earlier
    // switch-on.
    ASSERT_EQ(env.records(cfgrecord::TYPE_GPS).size(), 1);
    EXPECT_EQ(logtest::decode<StreamingClass_Cfg_GPS>(env.records(cfgrecord::TYPE_GPS).first()).enabled, 0);
    ASSERT_TRUE(vkdtest::wait_until(
        [&] { return p.w<QLabel>("label_gps_enable_status")->text() == QLatin1String("Disabled"); }));
    // The frame follows the configuration, so it goes off although the logger is still connected.
    EXPECT_FALSE(p.w<QFrame>("frame_gps_realtime")->isEnabled());

    // After a disconnect the realtime group is disabled and the indicators hidden; the values stay.
    env.facade->disconnectLogger();
    EXPECT_FALSE(p.w<QGroupBox>("groupBox_realtime_data")->isEnabled());
    EXPECT_EQ(p.indicators(), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(p.text("lineEdit_speed"), QStringLiteral("12.3"));
}
