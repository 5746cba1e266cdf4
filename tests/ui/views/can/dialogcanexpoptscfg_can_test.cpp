// The MDF4 export naming dialog opened from a CAN page: the stored choice, the previews of both channel
// groups, what Ok sends to the simulated logger, Cancel and Escape, and names that look like markup.
#include "can_page_fixture.h"
#include "dialogcanexpoptscfg.h"
#include "streaming_frame.h"
#include "terminalstruct.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Presses the page's button and returns the dialog, which blocks only its own window, unlike the
// modeless configuration dialog. The lookup goes by type, so each test calls gone() before opening
// another.
DialogCanExpOptsCfg* openNaming(CanPages& f, int channel)
{
    f.child<QPushButton>(channel, "buttChanExpOpt")->click();
    auto* d = f.page(channel).findChild<DialogCanExpOptsCfg*>();
    EXPECT_NE(d, nullptr);
    EXPECT_TRUE(d && d->isVisible() && d->windowModality() == Qt::WindowModal);
    return d;
}

QString preview(const QString& group, const QString& channel)
{
    // Both values go into one arg() call, which fills the place holders in a single pass. With two
    // chained calls, a "%2" inside the group name would itself be replaced by the channel name.
    return QStringLiteral("<html><head/><body><p>+-- %1 <br/>| +-- %2<br/>| +-- %2<br/></p></body></html>")
        .arg(group, channel);
}

// Call this right after the button press. It still takes a pointer to a living dialog, so it
// relies on closing to defer the deletion, which is then carried out here.
void gone(DialogCanExpOptsCfg* d)
{
    QPointer<DialogCanExpOptsCfg> alive(d);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

} // namespace

TEST(CanNamingDialog, StoredChoiceAndBothPreviews)
{
    struct Case {
        quint8 stored;
        const char* checked;
        bool merge;
        const char *ccp, *ccpChannel, *dbc, *dbcChannel;
    };
    // The stored number is a set of bits: 1 adds the custom name to the group name, 2 uses the
    // custom name alone and 4 puts the group name before each channel name. So 5 is 4 + 1: group
    // "CAN_3_DBC_Engine", channel "CAN_3_DBC_Engine_DBC_SIGNAL_NAME". With 0 the stored "Engine"
    // is not used.
    const Case cases[] = {
        {0, "radioButton_mmd_only", false, "CAN_3_CCP_XCP", "A2L_MEASUREMENT_NAME", "CAN_3_DBC", "DBC_SIGNAL_NAME"},
        {5, "radioButton_mmd_n_custom", true, "CAN_3_CCP_XCP_Engine", "CAN_3_CCP_XCP_Engine_A2L_MEASUREMENT_NAME",
         "CAN_3_DBC_Engine", "CAN_3_DBC_Engine_DBC_SIGNAL_NAME"},
        {3, "radioButton_custom_only", false, "Engine", "A2L_MEASUREMENT_NAME", "Engine", "DBC_SIGNAL_NAME"},
    };
    for (const Case& c : cases) {
        // The stored value is part of the address number, giving 120, 125 and 123, so a new case
        // needs a value not used yet.
        CanPages f(120 + c.stored);
        f.record(3).set_export_options(c.stored);
        f.record(3).set_ch_group_custom_name(QStringLiteral("Engine"));
        DialogCanExpOptsCfg* d = openNaming(f, 3);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Export Option Configuration CAN-3"));
        EXPECT_EQ(childOf<QGroupBox>(d, "groupBox_filters")->title(), QStringLiteral("CAN Export Options"));
        for (const char* b : {"radioButton_mmd_only", "radioButton_mmd_n_custom", "radioButton_custom_only"})
            EXPECT_EQ(childOf<QRadioButton>(d, b)->isChecked(), QByteArray(b) == c.checked) << int(c.stored) << b;
        EXPECT_EQ(childOf<QCheckBox>(d, "checkBox_merge_sig_name_with_ch_name")->isChecked(), c.merge);
        EXPECT_EQ(childOf<QLabel>(d, "labelCCPXCPpreview")->text(), preview(c.ccp, c.ccpChannel)) << int(c.stored);
        EXPECT_EQ(childOf<QLabel>(d, "labelDBCpreview")->text(), preview(c.dbc, c.dbcChannel)) << int(c.stored);
        EXPECT_FALSE(childOf<QLabel>(d, "labelDBCpreview")->isHidden());
        childOf<QPushButton>(d, "pushButton_ok")->click();
        gone(d);
        // Both bits stored read as "custom name only", which Ok writes back as 2 alone.
        EXPECT_EQ(f.record(3).get_export_options(), c.stored == 3 ? 2 : c.stored);
    }
}

TEST(CanNamingDialog, OkSendsOnlyAChangeAndRetitlesThePage)
{
    CanPages f(130, true);
    f.record(3).set_ch_group_custom_name(QStringLiteral("Engine"));
    // Channel 3 sends its record as type 20 + 3 = 23. The list is read anew at each call, so the
    // checks below cover everything sent since the connection was made.
    auto sentOn3 = [&] { return f.recordsOfType(23); };

    DialogCanExpOptsCfg* d = openNaming(f, 3);
    childOf<QPushButton>(d, "pushButton_ok")->click(); // untouched
    gone(d);
    EXPECT_TRUE(sentOn3().isEmpty());

    // Edits then Cancel or Escape: nothing sent, nothing stored.
    for (bool escape : {false, true}) {
        d = openNaming(f, 3);
        // Both the name and the choice are edited, so each has its own check below that leaving
        // the dialog discarded it.
        QTest::keyClicks(childOf<QLineEdit>(d, "lineEditChGroupCustomName"), "X");
        childOf<QRadioButton>(d, "radioButton_custom_only")->click();
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            childOf<QPushButton>(d, "pushButton_cancel")->click();
        gone(d);
        EXPECT_TRUE(sentOn3().isEmpty());
        EXPECT_EQ(f.record(3).get_ch_group_custom_name(), QStringLiteral("Engine"));
        EXPECT_EQ(f.record(3).get_export_options(), 0);
    }

    // The box alone: one record with bit 2 set, and the title with the name.
    d = openNaming(f, 3);
    childOf<QCheckBox>(d, "checkBox_merge_sig_name_with_ch_name")->click();
    childOf<QPushButton>(d, "pushButton_ok")->click();
    gone(d);
    const QList<QByteArray> sent = sentOn3();
    // The first record in the whole test: neither the untouched Ok nor the two abandoned edits
    // added one.
    ASSERT_EQ(sent.size(), 1);
    StreamingClass_Cfg_CAN r;
    recordframe::fromBytes(sent.front(), r);
    EXPECT_EQ(r.get_export_options(), 4);
    EXPECT_EQ(r.get_ch_group_custom_name(), QStringLiteral("Engine"));
    EXPECT_EQ(f.text(3, "label_can_view_title"), QStringLiteral("CAN-3-Engine"));
    // Type 22 would be channel 2, so this checks that the change did not go out under the
    // neighbouring channel.
    EXPECT_TRUE(f.recordsOfType(22).isEmpty());
}

TEST(CanNamingDialog, NamesAreShownAsTyped)
{
    CanPages f(131);
    DialogCanExpOptsCfg* d = openNaming(f, 3);
    // With this choice the group name in the preview is the typed name alone, so the expected text
    // holds nothing but its escaped form.
    childOf<QRadioButton>(d, "radioButton_custom_only")->click();
    childOf<QLineEdit>(d, "lineEditChGroupCustomName")->setText(QStringLiteral("<b>%2"));
    // Escaped for the rich-text label, and the "%2" not taken for a place holder.
    EXPECT_EQ(childOf<QLabel>(d, "labelDBCpreview")->text(), preview("&lt;b&gt;%2", "DBC_SIGNAL_NAME"));
    childOf<QPushButton>(d, "pushButton_ok")->click();
    gone(d);
    EXPECT_EQ(f.record(3).get_ch_group_custom_name(), QStringLiteral("<b>%2"));
    EXPECT_EQ(f.text(3, "label_can_view_title"), QStringLiteral("CAN-3-<b>%2"));
    // Plain text format is what makes the title show "<b>" as characters; the record and the title
    // keep the name unescaped, and only the rich-text preview escapes it.
    EXPECT_EQ(f.child<QLabel>(3, "label_can_view_title")->textFormat(), Qt::PlainText);
}
