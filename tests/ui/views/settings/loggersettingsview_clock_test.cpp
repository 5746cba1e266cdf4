// The settings page's clock: the status and date-time replies, the labels they show, and the write.
#include "settings_test_support.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// One bit for each label, so a set of visible labels fits in a single number: Stopped and Invalid
// together are 2 + 4 = 6.
enum Label { Valid = 1, Invalid = 2, Stopped = 4, ComError = 8 };
const std::pair<const char*, int> kLabels[] = {{"label_rtc_valid", Valid},
                                               {"label_rtc_invalid", Invalid},
                                               {"label_rtc_stopped", Stopped},
                                               {"label_rtc_com_error", ComError}};

int visibleLabels(const PageFixture& f)
{
    int shown = 0;
    for (const auto& l : kLabels)
        shown |= f.child<QLabel>(l.first)->isVisibleTo(f.page.get()) ? l.second : 0;
    return shown;
}

bool labelsEnabled(const PageFixture& f, bool enabled)
{
    // One label in the other state is enough for false. A mixed set therefore fails for true and
    // for false alike.
    for (const auto& l : kLabels)
        if (f.child<QLabel>(l.first)->isEnabled() != enabled)
            return false;
    return true;
}

// What the date-time edit holds before a usable reply has come in; rows that expect it show that
// the edit was left alone.
const QDateTime kStart(QDate(2017, 1, 1), QTime(0, 0, 0));

} // namespace

TEST(SettingsClock, ReadRows)
{
    struct Case {
        const char* status;
        const char* datetime; // null: the date-time is not asked for
        QDateTime shown;      // what the edit shows afterwards
        int labels;
        QString message;
    };
    // Dates are read day first, so 01/02/2020 is 1 February. Hour 25 leaves the edit as it was and
    // gives no message. The name before "=" is checked in the status reply but not in the
    // date-time reply, and a second status argument is ignored. The state is compared with its
    // case, so "valid" counts as invalid.
    const Case cases[] = {
        {"rtc_status=STOPPED",
         "datetime=12:00:00 01/02/2020",
         QDateTime(QDate(2020, 2, 1), QTime(12, 0, 0)),
         Stopped | Invalid,
         {}},
        {"rtc_status=VALID", "datetime=25:00:00 01/02/2020", kStart, Invalid, {}},
        {"rtc_status=VALID,extra",
         "any=23:59:59 31/12/2099",
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)),
         Valid,
         {}},
        {"rtc_status=valid",
         "datetime=12:00:00 01/02/2020",
         QDateTime(QDate(2020, 2, 1), QTime(12, 0, 0)),
         Invalid,
         {}},
        {"rtc_status=COM_ERROR",
         "datetime=12:00:00 01/02/2020",
         QDateTime(QDate(2020, 2, 1), QTime(12, 0, 0)),
         ComError | Invalid,
         {}},
        {"rtc_status=", nullptr, kStart, Invalid, "CMD-Response without arguments.\r\n Response: rtc_status=."},
        {"rtc_status", nullptr, kStart, Invalid, "Unknown CMD-Response.\r\n Response: rtc_status."},
        {"status=VALID", nullptr, kStart, Invalid, "Unknown CMD-Response.\r\n Response: status=VALID."},
        {"ERROR=-1103", nullptr, kStart, Invalid,
         "The logger refused the command as invalid (ERROR_CODE_INAVLID_CMD)."},
        {"rtc_status=VALID", "ERROR=-1000", kStart, Valid, "Subsystem not connected"},
        {"rtc_status=STOPPED", "datetime 12:00:00 01/02/2020", kStart, Stopped | Invalid,
         "CMD-Response Argument error.\r\n Response: datetime 12:00:00 01/02/2020."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + std::string(" / ") + (c.datetime ? c.datetime : "-"));
        // Each row gets a fresh page, so an edit value or a label left by an earlier row cannot
        // pass for a result.
        PageFixture f(20);
        f.setKnobs([&](SimKnobs& k) {
            k.reply_overrides.insert(QStringLiteral("get_rtc_status"), c.status);
            if (c.datetime)
                k.reply_overrides.insert(QStringLiteral("get_datetime"), c.datetime);
        });
        f.click("pushButton_rtc_read");
        // A status reply that cannot be used ends the read, so the second command is expected only
        // in rows with a date-time.
        QList<QByteArray> expected{"get_rtc_status()\r\n"};
        if (c.datetime)
            expected << "get_datetime()\r\n";
        EXPECT_EQ(f.commands(), expected);
        EXPECT_EQ(f.child<QDateTimeEdit>("dateTimeEdit_rtc_datetime")->dateTime(), c.shown);
        EXPECT_EQ(visibleLabels(f), c.labels);
        // Without a message all four labels are enabled; with one they are all disabled.
        EXPECT_TRUE(labelsEnabled(f, c.message.isEmpty()));
        EXPECT_EQ(f.takeMessages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// A write sends the edit's value and reads the clock back at once.
TEST(SettingsClock, WriteReadsBack)
{
    PageFixture f(21);
    // The clock is halted so that its time stands still, and the reported state is set to match.
    // This gives the write something visible to put right.
    f.system()->change([](SimSystemSettings& s) {
        s.clock_running = false;
        s.set_clock(QDateTime(QDate(2020, 1, 1), QTime(8, 0, 0)));
        s.rtc_state = QStringLiteral("STOPPED");
    });
    f.click("pushButton_rtc_read");
    EXPECT_EQ(visibleLabels(f), Stopped | Invalid);
    // Drops the commands of the first read, so the list below holds only what the write causes.
    f.clearCommands();

    QDateTimeEdit* edit = f.child<QDateTimeEdit>("dateTimeEdit_rtc_datetime");
    const QDateTime written(QDate(2024, 3, 7), QTime(23, 5, 9));
    edit->setDateTime(written);
    f.click("pushButton_rtc_write");
    // The arguments are hour, minute, second, day, month and year without leading zeros: 23:05:09
    // on 7 March 2024. The two read commands have to come after the write, or the page would show
    // the old time.
    EXPECT_EQ(f.commands(),
              (QList<QByteArray>{"set_datetime(23,5,9,7,3,2024)\r\n", "get_rtc_status()\r\n", "get_datetime()\r\n"}));
    EXPECT_EQ(edit->dateTime(), written);
    EXPECT_EQ(visibleLabels(f), Valid); // the logger's clock runs again
    EXPECT_TRUE(f.takeMessages().isEmpty());

    // A refused write reads nothing back.
    f.system()->change([](SimSystemSettings& s) { s.rtc_state = QStringLiteral("COM_ERROR"); });
    f.clearCommands();
    f.click("pushButton_rtc_write");
    // The edit still holds the written time, so the same command goes out again. After the refusal
    // the list ends with it, and the reason is shown once.
    EXPECT_EQ(f.commands(), QList<QByteArray>{"set_datetime(23,5,9,7,3,2024)\r\n"});
    EXPECT_EQ(f.takeMessages(), QStringList{"Subsystem not connected"});
}
