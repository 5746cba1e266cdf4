// The MDF4 export naming dialog opened from the Ethernet page: its texts, the stored choice, the preview made by
// the conversion's naming, and what Ok, Cancel and closing send.
#include "dialogcanexpoptscfg.h"
#include "ethernet_page_fixture.h"
#include "ui_dialogcan_expopts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

using ethtest::EthPage;

namespace {

// Opens the dialog as the page's pencil button does.
DialogCanExpOptsCfg* open(EthPage& f)
{
    // click() returns with the dialog already open, so the page must show it without a blocking
    // loop. findChild then takes the first match below the page, which is why a test that opens
    // the dialog twice has to let the earlier one go first.
    f.ui().buttCustomExpOpt->click();
    auto* d = f.page->findChild<DialogCanExpOptsCfg*>();
    EXPECT_NE(d, nullptr);
    EXPECT_TRUE(d && d->isVisible() && d->windowModality() == Qt::WindowModal);
    return d;
}

// Looks a widget up by its object name in the form, at whatever depth it sits. A wrong name or
// type is reported with that name.
template <typename T>
T* child(QObject* d, const char* name)
{
    T* w = d->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString preview(QObject* d)
{
    // The label's raw rich text is returned, so a comparison covers the markup as well as the
    // names.
    return child<QLabel>(d, "labelCCPXCPpreview")->text();
}

QString previewOf(const QString& group, const QString& channel)
{
    // Both arguments go in with one arg() call, which fills the places in a single pass: a %
    // sequence inside a name would not be taken for a place. The channel name appears on two lines
    // of the tree.
    return QStringLiteral("<html><head/><body><p>+-- %1 <br/>| +-- %2<br/>| +-- %2<br/></p></body></html>")
        .arg(group, channel);
}

// Call this after the dialog has been told to close, by whatever button or key. The caller's
// pointer is dangling afterwards.
void closeAndDelete(DialogCanExpOptsCfg* d)
{
    QPointer<DialogCanExpOptsCfg> alive(d);
    // A deleteLater() is carried out by an event loop, and none runs here between the steps.
    // Sending the DeferredDelete events by hand does the deletion now, so that the guarded pointer
    // can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // however it closes, it goes
}

} // namespace

TEST(EthernetNamingDialog, TextsOfTheEthernetPort)
{
    EthPage f(50);
    DialogCanExpOptsCfg* d = open(f);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Export Option Configuration ETH-0"));
    EXPECT_EQ(child<QGroupBox>(d, "groupBox_filters")->title(), QStringLiteral("ETH Export Options"));
    EXPECT_EQ(child<QLabel>(d, "label_2")->text(), QStringLiteral("ETH channel group custom name for MDF4 export"));
    EXPECT_EQ(child<QCheckBox>(d, "checkBox_merge_sig_name_with_ch_name")->text(),
              QStringLiteral("merge channel group name with signal / measurement name (delivered from A2L)"));
    EXPECT_EQ(child<QLabel>(d, "label_4")->text(),
              QStringLiteral("MMD - Module Meta Data - Module Name (ie. ETH_XCP) and Module-Nr (ie. 1)"));
    // isHidden() asks whether this label itself was hidden, whereas isVisible() would also be
    // false because of a hidden parent.
    EXPECT_TRUE(child<QLabel>(d, "labelDBCpreview")->isHidden());
    EXPECT_EQ(preview(d), previewOf("ETH_0_XCP", "A2L_MEASUREMENT_NAME"));
    child<QPushButton>(d, "pushButton_cancel")->click();
    closeAndDelete(d);
}

// The stored byte holds the choice in bits 0 and 1 and the merge box in bit 2. So 5 is 1 + 4:
// module meta data with the custom name, giving ETH_0_XCP_Engine, and merging puts that group name
// and an underscore before the channel name.
TEST(EthernetNamingDialog, StoredChoiceAndPreview)
{
    struct Case {
        quint8 stored;
        const char* checked;
        bool merge;
        QString group, channel;
    };
    const Case cases[] = {
        {0, "radioButton_mmd_only", false, "ETH_0_XCP", "A2L_MEASUREMENT_NAME"},
        {5, "radioButton_mmd_n_custom", true, "ETH_0_XCP_Engine", "ETH_0_XCP_Engine_A2L_MEASUREMENT_NAME"},
        {2, "radioButton_custom_only", false, "Engine", "A2L_MEASUREMENT_NAME"},
        {3, "radioButton_custom_only", false, "Engine", "A2L_MEASUREMENT_NAME"}, // both bits: custom name wins
        {6, "radioButton_custom_only", true, "Engine", "Engine_A2L_MEASUREMENT_NAME"},
    };
    for (const Case& c : cases) {
        EthPage f(51);
        // The record is filled before the dialog opens, because the boxes and the name are
        // expected to show what was stored at that moment.
        f.setRecord([&](StreamingClass_Cfg_Ethernet& r) {
            r.set_export_options(c.stored);
            r.set_ch_group_custom_name(QStringLiteral("Engine"));
        });
        DialogCanExpOptsCfg* d = open(f);
        // All three buttons are checked in each case, so a second one left ticked fails too.
        // QByteArray compares the characters of the two names, not their addresses.
        for (const char* b : {"radioButton_mmd_only", "radioButton_mmd_n_custom", "radioButton_custom_only"})
            EXPECT_EQ(child<QRadioButton>(d, b)->isChecked(), QByteArray(b) == c.checked) << int(c.stored) << b;
        EXPECT_EQ(child<QCheckBox>(d, "checkBox_merge_sig_name_with_ch_name")->isChecked(), c.merge);
        EXPECT_EQ(child<QLineEdit>(d, "lineEditChGroupCustomName")->text(), QStringLiteral("Engine"));
        EXPECT_EQ(preview(d), previewOf(c.group, c.channel)) << int(c.stored);
        QTest::keyClick(d, Qt::Key_Escape);
        closeAndDelete(d);
    }
}

// The preview has to follow each edit at once, without Ok, and collect_export_options() has to
// give the byte for the boxes as they stand.
TEST(EthernetNamingDialog, EditsChangeThePreview)
{
    EthPage f(52);
    DialogCanExpOptsCfg* d = open(f);
    // The name plays no part with module meta data only.
    QTest::keyClicks(child<QLineEdit>(d, "lineEditChGroupCustomName"), "Body");
    EXPECT_EQ(preview(d), previewOf("ETH_0_XCP", "A2L_MEASUREMENT_NAME"));
    child<QRadioButton>(d, "radioButton_mmd_n_custom")->click();
    EXPECT_EQ(preview(d), previewOf("ETH_0_XCP_Body", "A2L_MEASUREMENT_NAME"));
    // The second choice is 1, and the merge box is still off, so bit 2 adds nothing.
    EXPECT_EQ(d->collect_export_options(), 1);
    child<QCheckBox>(d, "checkBox_merge_sig_name_with_ch_name")->click();
    EXPECT_EQ(preview(d), previewOf("ETH_0_XCP_Body", "ETH_0_XCP_Body_A2L_MEASUREMENT_NAME"));
    child<QRadioButton>(d, "radioButton_custom_only")->click();
    EXPECT_FALSE(child<QRadioButton>(d, "radioButton_mmd_n_custom")->isChecked());
    // Custom name only is 2 and the merge box, ticked above, adds 4. Bit 0 of the former choice
    // must be gone, or the result would be 7.
    EXPECT_EQ(d->collect_export_options(), 6);
    child<QLineEdit>(d, "lineEditChGroupCustomName")->clear(); // an empty name is no error
    // The merge still puts its underscore in front although the group name before it is empty.
    EXPECT_EQ(preview(d), previewOf("", "_A2L_MEASUREMENT_NAME"));
    child<QPushButton>(d, "pushButton_cancel")->click();
    closeAndDelete(d);
}

TEST(EthernetNamingDialog, OkSendsOnlyAChange)
{
    // A connected logger is needed here, since sentRecords() reads what the simulated logger
    // received.
    EthPage f(53, true);
    // Unchanged: nothing sent, the title stays.
    DialogCanExpOptsCfg* d = open(f);
    child<QPushButton>(d, "pushButton_ok")->click();
    closeAndDelete(d);
    EXPECT_TRUE(f.sentRecords().empty());
    EXPECT_EQ(f.ui().label_eth_view_title->text(), QStringLiteral("ETH-0"));

    // Edited, then cancelled: nothing sent, the record as it was.
    d = open(f);
    QTest::keyClicks(child<QLineEdit>(d, "lineEditChGroupCustomName"), "Cancelled");
    child<QCheckBox>(d, "checkBox_merge_sig_name_with_ch_name")->click();
    child<QPushButton>(d, "pushButton_cancel")->click();
    closeAndDelete(d);
    EXPECT_TRUE(f.sentRecords().empty());
    EXPECT_TRUE(f.record().get_ch_group_custom_name().isEmpty());
    // Both edits were made in the dialog alone: the ticked box would have given 4 had Cancel
    // written it back.
    EXPECT_EQ(f.record().get_export_options(), 0);

    // A new name: record 80 once, and the page's new title.
    d = open(f);
    QTest::keyClicks(child<QLineEdit>(d, "lineEditChGroupCustomName"), "Gateway");
    child<QPushButton>(d, "pushButton_ok")->click();
    closeAndDelete(d);
    auto sent = f.sentRecords();
    // Nothing was cleared since the start, so a count of one also confirms that the two earlier
    // rounds sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()->get_ch_group_custom_name(), QStringLiteral("Gateway"));
    EXPECT_EQ(sent.front()->get_export_options(), 0);
    EXPECT_EQ(f.ui().label_eth_view_title->text(), QStringLiteral("ETH-0-Gateway"));

    // Only the box: the options byte with bit 2 alone changed.
    f.fl.sim->logger()->clear_received();
    d = open(f);
    child<QCheckBox>(d, "checkBox_merge_sig_name_with_ch_name")->click();
    child<QPushButton>(d, "pushButton_ok")->click();
    closeAndDelete(d);
    sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()->get_export_options(), 4);
    EXPECT_EQ(sent.front()->get_ch_group_custom_name(), QStringLiteral("Gateway"));
}

// Opening the dialog on 3 ticks custom name only, which collects as 2. That differs from the
// stored 3, so Ok counts as a change although nothing was clicked.
TEST(EthernetNamingDialog, BothBitsStoredAreSentAsCustomNameOnly)
{
    EthPage f(54, true);
    f.setRecord([](StreamingClass_Cfg_Ethernet& r) { r.set_export_options(3); });
    DialogCanExpOptsCfg* d = open(f);
    child<QPushButton>(d, "pushButton_ok")->click();
    closeAndDelete(d);
    const auto sent = f.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()->get_export_options(), 2);
    EXPECT_EQ(f.record().get_export_options(), 2); // stored locally as well
}
