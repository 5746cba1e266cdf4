// Golden bytes and version handling of the GPS, byte-pair, AGM and event records.
#include "record_test_util.h"
#include "streamingclass_cfg_agm.h"
#include "streamingclass_cfg_event_measurement.h"
#include "streamingclass_cfg_gps.h"

#include <gtest/gtest.h>

using recordtest::blob;
using recordtest::bytesOf;
using recordtest::hex;
using recordtest::readFrom;
using recordtest::readInto;

TEST(CfgGps, FlagSetIsTheNineGoldenBytes)
{
    // The leading count covers the four version bytes and the fields but not itself: 4 + 1 gives 5
    // here, and nine bytes in all.
    StreamingClass_Cfg_GPS gps;
    gps.enabled = 1;
    const QByteArray golden = hex("00 00 00 05 00 00 00 01 01");
    EXPECT_EQ(bytesOf(gps), golden);
    EXPECT_EQ(readFrom<StreamingClass_Cfg_GPS>(golden).enabled, 1);
}

TEST(CfgBytePair, DefaultBlobAndRoundTrip)
{
    // Same framing with two field bytes, so the count is 4 + 2 = 6.
    EXPECT_EQ(bytesOf(StreamingClass_Cfg_BytePair()), hex("00 00 00 06 00 00 00 01 00 00"));
    StreamingClass_Cfg_BytePair pair;
    pair.byte_0 = 0xAB;
    pair.byte_1 = 0x01;
    const auto back = readFrom<StreamingClass_Cfg_BytePair>(bytesOf(pair));
    EXPECT_EQ(back.byte_0, 0xAB);
    EXPECT_EQ(back.byte_1, 0x01);
}

TEST(CfgAgm, DefaultRecordIsGolden)
{
    // The count 0x26 is 38: 4 for the version, 1 for the enable, 6 for the scales, 18 for the
    // offsets and skews, and the last 4 + 5 bytes.
    const QByteArray golden = hex("00 00 00 26 | 00 00 00 01 | 00 | 10 00 10 00 10 00 |"
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 |"
                                  "00 00 00 03 | 03 00 00 01 01");
    EXPECT_EQ(bytesOf(StreamingClass_Cfg_AGM()), golden);

    // These fields are zeroed first so that a read which skipped them could not pass on values
    // left by the constructor.
    StreamingClass_Cfg_AGM changed;
    changed.gyro_scale = 0;
    changed.accel_gyro_rate = 0;
    changed.gyro_low_pass_filter = 0;
    readInto(golden, changed);
    EXPECT_FALSE(changed != StreamingClass_Cfg_AGM());
}

TEST(CfgAgm, RoundTripOfEveryField)
{
    StreamingClass_Cfg_AGM agm;
    agm.enabled = 1;
    agm.mag_scale_x = -1;
    agm.mag_scale_y = 2;
    agm.mag_scale_z = 3;
    agm.mag_offset_x = -300;
    agm.mag_offset_y = 301;
    agm.mag_offset_z = 302;
    // Gives -1, -11, -21 up to -51: distinct negative values, so a swapped index or a lost sign
    // shows.
    for (int i = 0; i < 6; ++i)
        agm.mag_skew[i] = qint16(-10 * i - 1);
    agm.accel_scale = 2;
    agm.gyro_scale = 7;
    agm.accel_gyro_rate = 1;
    agm.accel_low_pass_filter = 1;
    agm.accel_high_pass_filter = 1;
    agm.gyro_low_pass_filter = 0;
    agm.gyro_high_pass_filter = 0;
    const QByteArray bytes = bytesOf(agm);
    const auto back = readFrom<StreamingClass_Cfg_AGM>(bytes);
    EXPECT_FALSE(back != agm);
    // The inequality operator leaves the enable out, so it needs a check of its own; the byte
    // comparison below then covers the whole record again.
    EXPECT_EQ(back.enabled, 1);
    EXPECT_EQ(bytesOf(back), bytes);
}

TEST(CfgAgm, InequalityAndCopyLeaveTheEnableAlone)
{
    StreamingClass_Cfg_AGM a;
    StreamingClass_Cfg_AGM b;
    b.enabled = 1;
    EXPECT_FALSE(a != b);
    // The last skew entry is used, so a comparison loop that stopped one short would be noticed.
    b.mag_skew[5] = 1;
    EXPECT_TRUE(a != b);
    a.copy_settings(b);
    EXPECT_FALSE(a != b);
    EXPECT_EQ(a.enabled, 0);
}

TEST(CfgEventMeasurement, GoldenAndRoundTrip)
{
    StreamingClass_Cfg_Event_Measurement event;
    // QDataStream writes a null QString with length FF FF FF FF but an empty one with length 0, so
    // the golden bytes below depend on a name that is empty and not null.
    EXPECT_FALSE(event.event_measurement_name.isNull());
    EXPECT_EQ(bytesOf(event), hex("00 00 00 09 00 00 00 02 00 00 00 00 00"));

    event.event_measurement_name = QStringLiteral("Drive_01.a-b");
    event.aux_supply_control = 2;
    const auto back = readFrom<StreamingClass_Cfg_Event_Measurement>(bytesOf(event));
    EXPECT_EQ(back.event_measurement_name, event.event_measurement_name);
    EXPECT_EQ(back.aux_supply_control, 2);
}

TEST(CfgEventMeasurement, SupplyModeByVersion)
{
    // A QString is streamed as its length in bytes and then UTF-16 units: 2 bytes, then 00 41.
    const QByteArray name = hex("00 00 00 02 00 41"); // "A"
    struct Case {
        qint32 version;
        QByteArray fields;
        int expected;
    };
    const Case cases[] = {
        {1, name, 2},                   // version 1 has no supply mode: kept
        {0, name, 0},                   // version 0: reset
        {2, name + hex("01"), 1},       // version 2: read
        {3, name + hex("01 FF FF"), 1}, // newer: read, the rest skipped
    };
    for (const Case& c : cases) {
        StreamingClass_Cfg_Event_Measurement event;
        // Starting from 2 keeps the outcomes apart: kept stays 2, reset gives 0, read gives 1.
        event.aux_supply_control = 2;
        readInto(blob(c.version, c.fields), event);
        EXPECT_EQ(event.aux_supply_control, c.expected) << "version " << c.version;
        EXPECT_EQ(event.event_measurement_name, QStringLiteral("A"));
    }

    // With no bytes at all the record ends up as for version 0: the supply mode is reset instead
    // of kept.
    StreamingClass_Cfg_Event_Measurement missing;
    missing.aux_supply_control = 2;
    readInto(QByteArray(), missing);
    EXPECT_EQ(missing.aux_supply_control, 0);
    EXPECT_TRUE(missing.event_measurement_name.isEmpty());
}
