// The DAQ assignment strategy question: boxes from the stored byte, one exclusive choice written at once,
// expanded PIDs offered only where they can work, and the two ways out.
#include "dialogdaqassstratsel.h"
#include "streamingclass_a2l_cfg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The order matches the stored byte: the index of a name is the strategy that ticks it (0, 1, 2).
// "chkBoxExpPids" stays out because it is a separate flag and not part of the exclusive choice.
const char* const kBoxes[] = {"chkBoxNoSplit", "chkBoxEnforceByteSize", "chkBoxOptMsgCnt"};

// The lookup goes by object name through all descendants, so a box renamed in the dialog shows up
// as a failure that carries the old name.
QCheckBox* box(QDialog& d, const char* name)
{
    auto* b = d.findChild<QCheckBox*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// The names of the ticked strategy boxes.
QStringList ticked(QDialog& d)
{
    // Names come out in the order of kBoxes, whatever was clicked first, so results can be
    // compared with a plain list.
    QStringList out;
    for (const char* name : kBoxes)
        if (box(d, name)->isChecked())
            out << QLatin1String(name);
    return out;
}

} // namespace

TEST(DaqStrategyDialog, BoxesFollowTheStoredStrategy)
{
    struct Case {
        quint8 strategy;
        QStringList expected;
    };
    // 3 is the first value past the known strategies and 255 the largest a quint8 holds; both must
    // leave every strategy box unticked instead of falling back to one.
    const Case cases[] = {
        {0, {"chkBoxNoSplit"}}, {1, {"chkBoxEnforceByteSize"}}, {2, {"chkBoxOptMsgCnt"}}, {3, {}}, {255, {}}};
    for (const Case& c : cases) {
        StreamingClass_A2L_CFG cfg;
        // Set before the dialog is built, because the boxes are checked right after construction
        // with nothing else to refresh them.
        cfg.assign_strategy = c.strategy;
        DialogDaqAssStratSel d(&cfg, nullptr);
        // The cast makes a failure print the number; a quint8 would be streamed as a character.
        EXPECT_EQ(ticked(d), c.expected) << int(c.strategy);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("A2L DAQ Assignment Strategy Selector"));
        EXPECT_EQ(d.objectName(), QStringLiteral("DialogDaqAssStratSelUI"));
    }
}

TEST(DaqStrategyDialog, ClicksAreOneExclusiveChoiceWrittenAtOnce)
{
    StreamingClass_A2L_CFG cfg;
    cfg.assign_strategy = 3; // nothing ticked until a click
    DialogDaqAssStratSel d(&cfg, nullptr);
    d.show();
    struct Step {
        const char* click;
        quint8 stored;
    };
    // The box already ticked stays ticked when clicked again.
    const Step steps[] = {{"chkBoxOptMsgCnt", 2},
                          {"chkBoxOptMsgCnt", 2},
                          {"chkBoxEnforceByteSize", 1},
                          {"chkBoxNoSplit", 0},
                          {"chkBoxNoSplit", 0}};
    // The steps share one dialog and one configuration, so each starts from the state the previous
    // one left: none, 2, 2, 1, 0, 0.
    for (const Step& s : steps) {
        box(d, s.click)->click();
        // Read straight after the click, without "Next", which is what proves the choice is
        // written at once.
        EXPECT_EQ(cfg.assign_strategy, s.stored) << s.click;
        // Comparing the whole list also proves that the other two boxes were cleared.
        EXPECT_EQ(ticked(d), QStringList{QLatin1String(s.click)}) << s.click;
    }
}

TEST(DaqStrategyDialog, ExpandedPidsOnlyOffCanWithDynamicListsAndNoOverloadIndication)
{
    struct Case {
        quint32 daqFlags;
        quint8 daqMode;
        quint8 transport;
        bool offered;
    };
    const quint32 noOverload = StreamingClass_A2L_CFG::kDaqFlagNoOverloadIndication;
    const quint8 dynamic = StreamingClass_A2L_CFG::kDaqModeDynamic;
    // The last three rows each break one condition and keep the other two: CAN as transport, the
    // overload flag missing, a mode that is not dynamic.
    const Case cases[] = {
        {noOverload, dynamic, ACTIVE_A2L_IF_XCP_O_UDP, true},      {noOverload, dynamic, ACTIVE_A2L_IF_XCP_O_TCP, true},
        {noOverload, dynamic, ACTIVE_A2L_IF_CCP_XCP_O_CAN, false}, {0, dynamic, ACTIVE_A2L_IF_XCP_O_UDP, false},
        {noOverload, 0, ACTIVE_A2L_IF_XCP_O_UDP, false},
    };
    for (const Case& c : cases) {
        StreamingClass_A2L_CFG cfg;
        cfg.set_daq_flags(c.daqFlags);
        cfg.daq_mode = c.daqMode;
        cfg.set_transport(c.transport);
        DialogDaqAssStratSel d(&cfg, nullptr);
        EXPECT_EQ(box(d, "chkBoxExpPids")->isEnabled(), c.offered) << int(c.transport);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("labelExpPids"))->isEnabled(), c.offered);
    }

    StreamingClass_A2L_CFG cfg;
    cfg.set_daq_flags(noOverload | StreamingClass_A2L_CFG::kDaqFlagExpandedPids);
    cfg.daq_mode = dynamic;
    cfg.set_transport(ACTIVE_A2L_IF_XCP_O_UDP);
    // PIDs count from 0, so a highest PID of 191 gives the 192 ODTs the label names below.
    ASSERT_EQ(cfg.get_max_pid_expanded(), 191);
    DialogDaqAssStratSel d(&cfg, nullptr);
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("labelExpPids"))->text(),
              QStringLiteral("Allows addressing 192 ODTs instead of 127. Experimental! Available only if "
                             "OVERLOAD_INDICATION_PID is not set,\nDAQ is DYNAMIC and ethernet is used."));
    EXPECT_TRUE(box(d, "chkBoxExpPids")->isChecked());
    d.show();
    // Each click inverts the flag alone; two leave it as it was.
    box(d, "chkBoxExpPids")->click();
    // The whole flag word is compared, so a click that also touched the overload bit would fail
    // here.
    EXPECT_EQ(cfg.get_daq_flags(), noOverload);
    box(d, "chkBoxExpPids")->click();
    EXPECT_EQ(cfg.get_daq_flags(), noOverload | StreamingClass_A2L_CFG::kDaqFlagExpandedPids);
}

TEST(DaqStrategyDialog, NextFinishesCancelEscapeAndCloseCancel)
{
    StreamingClass_A2L_CFG cfg;
    const std::function<void(DialogDaqAssStratSel&)> ways[] = {
        [](DialogDaqAssStratSel& d) { d.findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click(); },
        [](DialogDaqAssStratSel& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](DialogDaqAssStratSel& d) { d.close(); },
    };
    // Each way gets a fresh dialog and fresh spies, so the counts cannot add up across ways.
    for (const auto& way : ways) {
        DialogDaqAssStratSel d(&cfg, nullptr);
        // QDialog turns a close into a rejection only while it is visible, so the dialog is shown
        // first.
        d.show();
        // A spy records only what is emitted after it is created, hence both stand before the
        // action.
        QSignalSpy finished(&d, &DialogDaqAssStratSel::selectionFinished);
        QSignalSpy canceled(&d, &DialogDaqAssStratSel::selectionCanceled);
        way(d);
        // Exactly one: a way out that passed through both rejecting and closing must not announce
        // the cancel twice.
        EXPECT_EQ(canceled.size(), 1);
        EXPECT_EQ(finished.size(), 0);
    }
    DialogDaqAssStratSel d(&cfg, nullptr);
    d.show();
    QSignalSpy finished(&d, &DialogDaqAssStratSel::selectionFinished);
    QSignalSpy canceled(&d, &DialogDaqAssStratSel::selectionCanceled);
    d.findChild<QPushButton*>(QStringLiteral("pushButtonNext"))->click();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(canceled.size(), 0);
    EXPECT_TRUE(d.isVisible()); // the opener closes it
}
