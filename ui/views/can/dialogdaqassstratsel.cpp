/*
 * Lets the user pick one packing strategy and switch expanded packet identifiers, writing each
 * click straight into the configuration passed in. The constructor enables the expanded option
 * only where the configuration permits it, then ticks the boxes from the stored values. Strategy
 * clicks pass through choose(), which stores the value and redraws the boxes from it. The slots
 * have no connect() calls: setupUi() wires them by their on_object_signal names, so renaming a
 * widget or a slot breaks the link without a compile error.
 */
#include "dialogdaqassstratsel.h"

#include "streamingclass_a2l_cfg.h"
#include "ui_dialogdaqassstratsel.h"

DialogDaqAssStratSel::DialogDaqAssStratSel(StreamingClass_A2L_CFG* cfg, QWidget* parent)
    : QDialog(parent), ui(new Ui_DialogDaqAssStratSelUI), cfg(cfg)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("A2L DAQ Assignment Strategy Selector"));

    // Expanded PIDs need room for PIDs above the overload indication and freely sized DAQ lists; CAN
    // identifiers leave no room for them at all.
    const bool expandable = (cfg->get_daq_flags() & StreamingClass_A2L_CFG::kDaqFlagNoOverloadIndication)
                            && (cfg->daq_mode & StreamingClass_A2L_CFG::kDaqModeDynamic)
                            && cfg->get_transport() != ACTIVE_A2L_IF_CCP_XCP_O_CAN;
    ui->layoutExpPids->setEnabled(expandable);
    ui->chkBoxExpPids->setEnabled(expandable);
    ui->labelExpPids->setEnabled(expandable);
    // The first number is the highest expanded PID plus one, as PIDs count from 0: a highest PID
    // of 999 is shown as 1000.
    ui->labelExpPids->setText(QStringLiteral("Allows addressing %1 ODTs instead of %2. Experimental! Available only "
                                             "if OVERLOAD_INDICATION_PID is not set,\nDAQ is DYNAMIC and ethernet "
                                             "is used.")
                                  .arg(int(cfg->get_max_pid_expanded()) + 1)
                                  .arg(127));
    update_check_boxes();
}

DialogDaqAssStratSel::~DialogDaqAssStratSel()
{
    delete ui;
}

void DialogDaqAssStratSel::update_check_boxes()
{
    // setChecked() does not emit clicked(), so redrawing the boxes cannot re-enter the click
    // slots.
    ui->chkBoxEnforceByteSize->setChecked(false);
    ui->chkBoxNoSplit->setChecked(false);
    ui->chkBoxOptMsgCnt->setChecked(false);
    switch (cfg->assign_strategy) {
    case DAQ_ASS_STRAT_NO_SPLIT:
        ui->chkBoxNoSplit->setChecked(true);
        break;
    case DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE:
        ui->chkBoxEnforceByteSize->setChecked(true);
        break;
    case DAQ_ASS_STRAT_OPT_MSG_CNT:
        ui->chkBoxOptMsgCnt->setChecked(true);
        break;
    default:
        break;
    }
    ui->chkBoxExpPids->setChecked(cfg->get_daq_flags() & StreamingClass_A2L_CFG::kDaqFlagExpandedPids);
}

void DialogDaqAssStratSel::choose(quint8 strategy)
{
    cfg->assign_strategy = strategy;
    // Makes the three boxes act as one exclusive choice. Clicking the box already ticked would
    // untick it; the redraw ticks it again.
    update_check_boxes();
}

void DialogDaqAssStratSel::on_chkBoxOptMsgCnt_clicked()
{
    choose(DAQ_ASS_STRAT_OPT_MSG_CNT);
}

void DialogDaqAssStratSel::on_chkBoxEnforceByteSize_clicked()
{
    choose(DAQ_ASS_STRAT_ENFORCE_BYTE_SIZE);
}

void DialogDaqAssStratSel::on_chkBoxNoSplit_clicked()
{
    choose(DAQ_ASS_STRAT_NO_SPLIT);
}

void DialogDaqAssStratSel::on_chkBoxExpPids_clicked()
{
    // Flips the stored bit instead of reading the box. The two agree because the box was ticked
    // from this same flag.
    cfg->set_daq_flags(cfg->get_daq_flags() ^ StreamingClass_A2L_CFG::kDaqFlagExpandedPids);
}

void DialogDaqAssStratSel::on_pushButtonNext_clicked()
{
    emit selectionFinished();
}

void DialogDaqAssStratSel::on_pushButtonCancel_clicked()
{
    emit selectionCanceled();
}

void DialogDaqAssStratSel::on_DialogDaqAssStratSelUI_rejected()
{
    emit selectionCanceled();
}
