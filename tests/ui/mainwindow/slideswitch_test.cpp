/*
 * Drives a slide switch by mouse clicks and by its setter, and checks its position, the offset of
 * its thumb, the clicked signal and the painted colour. Each test builds a switch of its own, so
 * nothing carries over. After a click the thumb slides, so its offset is waited for, whereas after
 * the setter the offset is read at once.
 */
#include "slideswitch.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QColor pixel(SlideSwitch& s, int x, int y)
{
    QImage img(s.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without the fill a pixel the switch leaves unpainted
    // would be random.
    img.fill(Qt::white);
    s.render(&img);
    return img.pixelColor(x, y);
}

} // namespace

TEST(SlideSwitch, StartsOffWithItsSizeHint)
{
    SlideSwitch s;
    EXPECT_FALSE(s.isSwitchedOn());
    EXPECT_EQ(s.sizeHint(), QSize(38, 22));
    EXPECT_EQ(s.offset(), 8);
    // The position is kept apart from QAbstractButton's checked state, which stays false even
    // after a click.
    EXPECT_FALSE(s.isCheckable());
}

TEST(SlideSwitch, LeftClickTogglesBeforeClickedAndTheThumbSlides)
{
    SlideSwitch s;
    s.resize(s.sizeHint());
    s.show();
    bool stateSeen = false;
    // Reads the position inside the signal: a toggle made after the emit would leave stateSeen
    // false.
    QObject::connect(&s, &QAbstractButton::clicked, [&] { stateSeen = s.isSwitchedOn(); });
    QSignalSpy clicked(&s, &QAbstractButton::clicked);

    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(stateSeen);
    QTRY_COMPARE_WITH_TIMEOUT(s.offset(), 22, 2000); // 38 - 16
    EXPECT_FALSE(s.isChecked());

    QTest::mouseClick(&s, Qt::LeftButton);
    EXPECT_FALSE(s.isSwitchedOn());
    QTRY_COMPARE_WITH_TIMEOUT(s.offset(), 8, 2000);
}

TEST(SlideSwitch, OtherButtonsChangeNothing)
{
    SlideSwitch s;
    s.resize(s.sizeHint());
    s.show();
    QTest::mouseClick(&s, Qt::RightButton);
    QTest::mouseClick(&s, Qt::MiddleButton);
    EXPECT_FALSE(s.isSwitchedOn());
}

TEST(SlideSwitch, SettingThePositionMovesTheThumbWithoutClicked)
{
    SlideSwitch s;
    s.resize(s.sizeHint());
    QSignalSpy clicked(&s, &QAbstractButton::clicked);
    s.setSwitchedOn(true);
    EXPECT_TRUE(s.isSwitchedOn());
    EXPECT_EQ(s.offset(), 22);
    s.setSwitchedOn(true);
    EXPECT_EQ(s.offset(), 22);
    s.setSwitchedOn(false);
    EXPECT_EQ(s.offset(), 8);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(SlideSwitch, DisabledDrawsAGreyThumbWhateverTheState)
{
    SlideSwitch s;
    s.resize(s.sizeHint());
    s.setSwitchedOn(true);
    s.setEnabled(false);
    // Thumb centre at (offset, 8 + 3) roughly: with the thumb on the right it covers x = 22.
    EXPECT_EQ(pixel(s, 24, 11), QColor(QStringLiteral("#BDBDBD")));
    // The switch is still on, so the thumb covers the same pixel and only the enabled state can
    // change its colour.
    s.setEnabled(true);
    EXPECT_NE(pixel(s, 24, 11), QColor(QStringLiteral("#BDBDBD")));
}
