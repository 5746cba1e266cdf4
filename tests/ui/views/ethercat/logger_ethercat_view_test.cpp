// The EtherCAT page on the real facade, offline and against the simulated logger: discovery, comparison and
// reset as the logger sees them, the live master information, the live-data throttle, and edits.
#include "data_handler_class.h"
#include "ethercat_live_values.h"
#include "fakes.h"
#include "logger_ethercat_view.h"
#include "loopback.h"
#include "model_ethercat.h"
#include "sim_logger_harness.h"
#include "terminalstruct.h"
#include "tooltips.h"
#include "wait_until.h"

#include <QColor>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps these tests apart within a block shared with others: test number 5 gets entry 105.
QHostAddress address(int n)
{
    // The LTE tests take this block's addresses below 100.
    return vkdtest::loopback(vkdtest::LoopbackBlock::ViewsEthercatLte, 100 + n);
}

// Puts the page on a real facade whose logger is simulated. Tests drive the page's slots and
// widgets, then check three things: the shared record, the traffic the simulator received, and the
// prompts that were raised.
class EcatPage {
public:
    // With connect false the page is still built and registered, but no login happens and the
    // controller keeps its starting state. The tune function is handed on to the simulated
    // logger's setup, so it can shape replies from the start.
    explicit EcatPage(int n, bool connect = true, const std::function<void(SimKnobs&)>& tune = {})
        : fl(address(n), tune, connect)
    {
        page = std::make_unique<Logger_EtherCAT_View>(nullptr, fl.facade.get(), 0, &fl.controller,
                                                      QStringLiteral("Logger_EtherCAT_View"));
        // Registration comes before the connection, so the controller already knows the page when
        // the application state changes.
        page->registerAtController();
        if (connect) {
            EXPECT_TRUE(fl.connect());
            fl.controller.slotSetAppState(APP_STA_CONN_LOG_OFF);
            // Connecting can cause traffic of its own. Clearing it last makes traffic() start with
            // what the test itself triggers, which the exact list comparisons depend on.
            fl.sim->logger()->clear_received();
        }
    }
    // Disconnects while the page still exists and only then destroys it, so the page is gone
    // before the facade and controller whose pointers it was given.
    ~EcatPage()
    {
        if (fl.facade->is_connected())
            fl.facade->disconnectLogger();
        page.reset();
    }
    template <typename T>
    T* child(const char* name) const
    {
        // This check does not stop the test, and callers use the pointer at once. An object name
        // that no longer matches the form is therefore reported here by name before the null
        // pointer is used.
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Returns the live record that the page works on, not a copy. Discovery and reset replace its
    // slaves, so tests look them up again afterwards instead of keeping pointers.
    StreamingClass_Cfg_EtherCAT& record() const { return fl.facade->terminal_struct->cfg_ethercat[0]; }
    // The discovery commands and the EtherCAT records (as "record 70") the logger received, in order.
    QList<QByteArray> traffic() const
    {
        QList<QByteArray> out;
        for (const SimLogger::Received& r : fl.sim->received()) {
            // Commands that do not mention ecm_0 are dropped, so other traffic cannot upset the
            // expected lists. Records are reduced to their type number, which means their content
            // has to be checked through record().
            if (r.type == 1 && r.payload.contains("ecm_0"))
                out.append(r.payload);
            else if (r.type >= 70 && r.type <= 77)
                out.append("record " + QByteArray::number(r.type));
        }
        return out;
    }
    // Empties the list of seen prompts as it returns their texts, so each call covers only the
    // prompts raised since the previous one.
    QStringList takeMessages()
    {
        QStringList texts;
        for (const PromptRequest& r : prompts.seen)
            texts << r.text;
        prompts.seen.clear();
        return texts;
    }
    // Calls the slot directly instead of clicking, so it runs whether or not the button is
    // enabled. The Ok answers the question that appears when a configuration already exists.
    void discover()
    {
        prompts.answers = {QMessageBox::Ok};
        page->on_pushButton_show_ecat_details_clicked();
    }

    // Declared first because the page is built from its facade and controller; members are
    // destroyed in reverse order, so it also goes last.
    vkdtest::FacadeWithLogger fl;
    FakePrompter prompts;
    std::unique_ptr<Logger_EtherCAT_View> page;
};

// Builds the exact sequence expected from a discovery, where n is the highest slave index and m
// the number of TX-PDO entries per slave. For (2, 2) that is 1 + 3 x 5 = 16 entries, records
// included; for (2, 0) it is 1 + 3 x 3 = 10.
QList<QByteArray> discoveryCommands(int n, int m)
{
    QList<QByteArray> out{"get_ecm_0_slave_cnt()"};
    // The upper bound is inclusive because index 0 is the master, which comes on top of the
    // counted slaves: a count of 2 gives passes 0, 1 and 2.
    for (int i = 0; i <= n; ++i) {
        out << "get_ecm_0_slave_tx_pdo_cnt(" + QByteArray::number(i) + ")"
            << "get_ecm_0_slave_infos(" + QByteArray::number(i) + ")";
        for (int j = 0; j < m; ++j)
            out << "get_ecm_0_slave_tx_pdo_infos(" + QByteArray::number(i) + "," + QByteArray::number(j) + ")";
        out << "record 70";
    }
    return out;
}

} // namespace

// The steps build on each other: the comparison needs the discovered configuration, Cancel must
// leave it intact, and the reset then removes it.
TEST(EthercatPage, DiscoveryCompareAndReset)
{
    EcatPage f(1);
    f.discover();
    EXPECT_TRUE(f.takeMessages().isEmpty()); // nothing configured yet: nobody asked
    // 1 + 3 x (2 + 2) commands without line end, and the record after every pass.
    EXPECT_EQ(f.traffic(), discoveryCommands(2, 2));
    // Stops the test on a wrong count, since the next lines index into the list.
    ASSERT_EQ(f.record().slave_list.size(), 3);
    EXPECT_EQ(f.record().slave_list[0]->name, QStringLiteral("Master"));
    // The first 20 characters of "EL3102 Analog Input 2Ch" end with the space after "Input", so
    // trimming leaves 19.
    EXPECT_EQ(f.record().slave_list[1]->name, QStringLiteral("EL3102 Analog Input")); // cut to 20, then trimmed
    EXPECT_EQ(f.record().slave_list[2]->vendor_id, 2);
    const StreamingClass_EtherCAT_Signal& s = *f.record().slave_list[1]->signal_list.at(1);
    EXPECT_EQ(s.name, QStringLiteral("Value"));
    // Bit 48 is byte 6 of the process data, so this 16-bit value fills bytes 6 and 7, which are
    // bytes 14 and 15 of a live block with its 8 header bytes.
    EXPECT_EQ(s.start_bit, 48);
    EXPECT_EQ(s.bit_length, 16);
    EXPECT_EQ(s.data_type, 3);
    // From here on, these are the settings a newly discovered signal starts with: no scaling,
    // placeholder texts and an unticked check box.
    EXPECT_EQ(s.multiplier, 1.0);
    EXPECT_EQ(s.unit, QStringLiteral("Unit..."));
    EXPECT_EQ(s.description, QStringLiteral("Add a Note..."));
    EXPECT_EQ(s.mdf4_flag, 0);
    // Three slaves with two signals each, the master included.
    EXPECT_EQ(f.child<QTableView>("tableView_ecat_signals")->model()->rowCount(), 6);
    EXPECT_EQ(f.child<QTableView>("tableView_ecat_slaves")->model()->rowCount(), 3);

    // The bus as it is: the uncut name differs from the configured one.
    f.fl.sim->logger()->clear_received();
    f.page->on_pushButton_show_ecat_slaves_clicked();
    // A comparison asks only for the count and the slave infos. No TX-PDO request and no record
    // appears, so looking at the bus does not alter the logger's configuration.
    EXPECT_EQ(f.traffic(), (QList<QByteArray>{"get_ecm_0_slave_cnt()", "get_ecm_0_slave_infos(0)",
                                              "get_ecm_0_slave_infos(1)", "get_ecm_0_slave_infos(2)"}));
    ASSERT_EQ(f.page->currentSlaves().size(), 3);
    EXPECT_EQ(f.page->currentSlaves()[1]->name, QStringLiteral("EL3102 Analog Input 2Ch"));
    QAbstractItemModel* current = f.child<QTableView>("tableView_ecat_slaves_current")->model();
    // Green marks a row whose bus name equals the configured one, orange a row where they differ.
    const QColor green(177, 255, 136), orange(255, 184, 64);
    EXPECT_EQ(current->data(current->index(0, 0), Qt::BackgroundRole).value<QColor>(), green);
    EXPECT_EQ(current->data(current->index(1, 0), Qt::BackgroundRole).value<QColor>(), orange);
    EXPECT_EQ(current->data(current->index(2, 0), Qt::BackgroundRole).value<QColor>(), green);
    // What differs is said (a narrow column cuts both names alike): the orange row's tool tip names both.
    const QString differs = QStringLiteral("Configured in this row: \"EL3102 Analog Input\"\n"
                                           "On the bus: \"EL3102 Analog Input 2Ch\"");
    // The tool tip belongs to the whole row, so it must appear whichever column is hovered.
    for (int column = 0; column < current->columnCount(); ++column)
        EXPECT_EQ(current->data(current->index(1, column), Qt::ToolTipRole).toString(), differs) << column;
    EXPECT_FALSE(current->data(current->index(0, 1), Qt::ToolTipRole).isValid());
    // A cut name in the tables shows itself whole when hovered.
    f.page->resize(1200, 800);
    // The view is shown and events are processed before hovering, so that the cells have their
    // real geometry when the tool tip is decided.
    f.page->show();
    auto* configuredView = f.child<QTableView>("tableView_ecat_slaves");
    // Interactive mode lets the width set next take effect; a stretching or content-sized section
    // would override it and the name might not be cut.
    configuredView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    configuredView->setColumnWidth(1, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(vkdtest::toolTipOfCell(configuredView, configuredView->model()->index(1, 1)),
              QStringLiteral("EL3102 Analog Input"));
    auto* signalView = f.child<QTableView>("tableView_ecat_signals");
    signalView->setColumnWidth(Model_EtherCAT_Signals::COL_NAME, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(vkdtest::toolTipOfCell(signalView, signalView->model()->index(1, Model_EtherCAT_Signals::COL_NAME)),
              QStringLiteral("Value"));

    // A second discovery asks first; Cancel keeps everything.
    f.fl.sim->logger()->clear_received();
    // The slot is called directly here because discover() would overwrite this answer with Ok.
    f.prompts.answers = {QMessageBox::Cancel};
    f.page->on_pushButton_show_ecat_details_clicked();
    EXPECT_EQ(f.takeMessages(), QStringList{QStringLiteral(
                                    "The Update will erase all the Signal Settings (Offset, Description, Unit).")});
    // The question comes before the first command: after Cancel not even the slave count has been
    // requested.
    EXPECT_TRUE(f.traffic().isEmpty());
    EXPECT_EQ(f.record().slave_list.size(), 3);

    // Reset: the empty record, then the clearing command.
    f.prompts.answers = {QMessageBox::Ok};
    f.page->on_pushButton_ecat_reset_clicked();
    EXPECT_EQ(f.takeMessages(), QStringList{QStringLiteral(
                                    "This action will erase all the Signal Settings (Offset, Description, Unit).")});
    // The order matters to this check: the record goes out before the command. The list shows only
    // the record's number, so the next line is what proves that the configuration is empty.
    EXPECT_EQ(f.traffic(), (QList<QByteArray>{"record 70", "clr_ecm_0_req_slaves()"}));
    EXPECT_TRUE(f.record().slave_list.isEmpty());
    EXPECT_EQ(f.child<QTableView>("tableView_ecat_signals")->model()->rowCount(), 0);
}

// Counts the configuration cannot take change nothing; short replies add nothing.
TEST(EthercatPage, BadCountsAndShortRepliesKeepTheConfiguration)
{
    // The first discovery supplies the three slaves that the refused counts below must leave in
    // place.
    EcatPage f(2);
    f.discover();
    ASSERT_EQ(f.record().slave_list.size(), 3);
    // 0 and 16 lie on either side of the accepted range, whose top is 15. 2147483648 is one more
    // than a signed 32-bit integer can hold, and the last reply carries no count at all.
    for (const char* reply : {"ecm_0_slave_cnt=0", "ecm_0_slave_cnt=16", "ecm_0_slave_cnt=2147483648", "ERROR=-5"}) {
        SCOPED_TRACE(reply);
        f.fl.sim->setKnobs([&](SimKnobs& k) { k.reply_overrides[QStringLiteral("get_ecm_0_slave_cnt")] = reply; });
        f.fl.sim->logger()->clear_received();
        f.discover();
        EXPECT_EQ(f.takeMessages().size(), 2); // the question, then the warning
        // The refusal happens right after the count reply, so no slave is queried and no record is
        // sent.
        EXPECT_EQ(f.traffic(), QList<QByteArray>{"get_ecm_0_slave_cnt()"});
        EXPECT_EQ(f.record().slave_list.size(), 3);
    }
    // Seven arguments are one short of an entry; a TX-PDO count above 1,024 is not believed.
    f.fl.sim->setKnobs([](SimKnobs& k) {
        // Removes the bad count left by the loop. Overrides stay in force until cleared, and with
        // that one still active the discovery would stop before reaching the reply under test.
        k.reply_overrides.clear();
        k.reply_overrides[QStringLiteral("get_ecm_0_slave_tx_pdo_infos")] = "ecm_0_slave_tx_pdo_infos=0,0,a,0,16,1,1";
    });
    f.discover();
    ASSERT_EQ(f.record().slave_list.size(), 3);
    for (const StreamingClass_EtherCAT_Slave* slave : f.record().slave_list)
        EXPECT_TRUE(slave->signal_list.isEmpty());
    f.fl.sim->setKnobs([](SimKnobs& k) {
        k.reply_overrides.clear();
        k.reply_overrides[QStringLiteral("get_ecm_0_slave_tx_pdo_cnt")] = "ecm_0_slave_tx_pdo_cnt=0,1025";
    });
    f.fl.sim->logger()->clear_received();
    f.discover();
    // The count of 1025 is treated as no entries: each pass skips the TX-PDO requests but still
    // sends its record.
    EXPECT_EQ(f.traffic(), discoveryCommands(2, 0));
    // A pass whose slave does not answer drops its entries instead of giving them to another slave.
    f.fl.sim->setKnobs([](SimKnobs& k) {
        k.reply_overrides.clear();
        k.reply_overrides[QStringLiteral("get_ecm_0_slave_infos")] = "ERROR=-7";
    });
    f.discover();
    // The slave count was good, so the old configuration has already been given up. As every pass
    // fails, nothing takes its place.
    EXPECT_TRUE(f.record().slave_list.isEmpty());
}

TEST(EthercatPage, WithoutALoggerNothingChanges)
{
    EcatPage f(3, false);
    // The slave goes straight into the record, which keeps the pointer; there is no logger here to
    // discover one from.
    auto* slave = new StreamingClass_EtherCAT_Slave;
    slave->name = QStringLiteral("kept");
    f.record().slave_list.append(slave);
    // This answers Ok to any question, so the slave survives because there is no logger, not
    // because the user declined.
    f.discover();
    EXPECT_EQ(f.record().slave_list.size(), 1);
    f.page->on_pushButton_show_ecat_slaves_clicked();
    EXPECT_TRUE(f.page->currentSlaves().isEmpty());
    EXPECT_FALSE(f.child<QPushButton>("pushButton_ecat_reset")->isEnabled());
    EXPECT_EQ(f.child<QLabel>("info_status_txt")->text(), QStringLiteral("Not Connected"));
}

TEST(EthercatPage, TheUpdateButtonShowsItsAmpersand)
{
    EcatPage f(8, false);
    auto* button = f.child<QPushButton>("pushButton_show_ecat_details");
    // Doubled in the form, so that it is shown and makes no keyboard shortcut of " Slaves".
    EXPECT_EQ(button->text(), QStringLiteral("Update + Configure Signals && Slaves "));
    // mnemonic() reads a doubled ampersand as a literal one and returns an empty key sequence.
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty());
}

TEST(EthercatPage, ComparisonBound)
{
    EcatPage f(4, true,
               [](SimKnobs& k) { k.reply_overrides[QStringLiteral("get_ecm_0_slave_cnt")] = "ecm_0_slave_cnt=15"; });
    f.page->on_pushButton_show_ecat_slaves_clicked();
    // 15 is the highest accepted count: one count request plus infos for indices 0 to 15 make 17
    // commands.
    EXPECT_EQ(f.traffic().size(), 1 + 16);
    EXPECT_EQ(f.page->currentSlaves().size(), 3); // the others answer "ERROR"
    f.fl.sim->setKnobs(
        [](SimKnobs& k) { k.reply_overrides[QStringLiteral("get_ecm_0_slave_cnt")] = "ecm_0_slave_cnt=16"; });
    f.fl.sim->logger()->clear_received();
    f.page->on_pushButton_show_ecat_slaves_clicked();
    EXPECT_EQ(f.traffic().size(), 1);
    // Unlike the configuration after a refused count, the list from the previous comparison is
    // emptied, so no outdated bus is shown.
    EXPECT_TRUE(f.page->currentSlaves().isEmpty());
}

TEST(EthercatPage, MasterInformation)
{
    EcatPage f(5, false);
    // Known codes lie between 300 and 347, with 0 for no error. Gaps inside that range, such as
    // 321, and codes just outside it fall back to a text with the number.
    EXPECT_EQ(Logger_EtherCAT_View::errorText(0), QStringLiteral("No errors."));
    EXPECT_EQ(Logger_EtherCAT_View::errorText(321), QStringLiteral("Unknown ERRI = 321"));
    EXPECT_EQ(Logger_EtherCAT_View::errorText(335), QStringLiteral("Check the Cabling - Detached?"));
    EXPECT_EQ(Logger_EtherCAT_View::errorText(300), QStringLiteral("ERRI_NO_SOCKET_CONNECTION"));
    EXPECT_EQ(Logger_EtherCAT_View::errorText(347), QStringLiteral("SLAVE ORDER IS INCORRECT"));
    EXPECT_EQ(Logger_EtherCAT_View::errorText(299), QStringLiteral("Unknown ERRI = 299"));
    EXPECT_EQ(Logger_EtherCAT_View::errorText(348), QStringLiteral("Unknown ERRI = 348"));
    QLabel* status = f.child<QLabel>("info_status_txt");
    QLabel* error = f.child<QLabel>("error_txt");
    // The second argument selects the status text and the fourth the error text. In state 3
    // updating is blocked, while comparing with the bus stays possible.
    f.page->slot_receive_ethercat_infos(0, 3, 7, 335, 0);
    EXPECT_EQ(status->text(), QStringLiteral("<font color='red'>Error</font>"));
    EXPECT_EQ(error->text(), QStringLiteral("Check the Cabling - Detached?"));
    EXPECT_FALSE(f.child<QPushButton>("pushButton_show_ecat_details")->isEnabled());
    EXPECT_TRUE(f.child<QPushButton>("pushButton_show_ecat_slaves")->isEnabled());
    f.page->slot_receive_ethercat_infos(0, 1, 7, 0, 0);
    // State 1 with error code 0 leaves the previous error text standing; states 9 and 2 below
    // replace it.
    EXPECT_EQ(error->text(), QStringLiteral("Check the Cabling - Detached?"));
    f.page->slot_receive_ethercat_infos(0, 9, 7, 0, 0);
    EXPECT_EQ(status->text(), QStringLiteral("<font color='blue'>Standby-None</font>"));
    EXPECT_EQ(error->text(), QStringLiteral("No Error Checking - Standby"));
    f.page->slot_receive_ethercat_infos(0, 2, 9, 0, 0);
    EXPECT_EQ(error->text(), QStringLiteral("No errors."));
    EXPECT_TRUE(f.child<QPushButton>("pushButton_show_ecat_details")->isEnabled());
    // A state without a text of its own is shown as undefined.
    f.page->slot_receive_ethercat_infos(0, 42, 9, 0, 0);
    EXPECT_EQ(status->text(), QStringLiteral("<font color='black'>Undefined</font>"));
}

// The first block only starts the clock; later blocks are used when more than 250 ms have passed.
TEST(EthercatPage, LiveBlocksAreThrottled)
{
    EcatPage f(6, false);
    qint64 now = 1000;
    // The clock is static and therefore shared by all pages. The lambda refers to the local
    // variable, so the test moves time on by changing it.
    Logger_EtherCAT_View::set_live_clock([&] { return now; });
    auto* slave = new StreamingClass_EtherCAT_Slave;
    auto* s = new StreamingClass_EtherCAT_Signal;
    // Type 5 reads one unsigned byte, so this signal takes block[8], the first byte after the
    // header.
    s->data_type = 5;
    slave->signal_list.append(s);
    f.record().slave_list.append(slave);
    unsigned char block[9] = {0, 0, 0, 0, 0, 0, 0, 0, 11};
    f.page->slot_receive_ethercat_prot(0, block, 9);
    EXPECT_EQ(s->raw_value, 0u);
    now += 260;
    f.page->slot_receive_ethercat_prot(0, block, 9);
    EXPECT_EQ(s->raw_value, 11u);
    block[8] = 22;
    now += 100;
    f.page->slot_receive_ethercat_prot(0, block, 9);
    // Only 100 ms have passed since the last block that was used, so the value 22 is not taken
    // over.
    EXPECT_EQ(s->raw_value, 11u);
    now += 200;
    f.page->slot_receive_ethercat_prot(0, block, 9);
    // 300 ms after the last used block the value is accepted. Had the skipped block restarted the
    // wait, only 200 ms would have counted and 11 would remain.
    EXPECT_EQ(s->raw_value, 22u);
    // The clock must be put back before the local variable goes out of scope, or later pages would
    // call a lambda with a dangling reference.
    Logger_EtherCAT_View::set_live_clock(nullptr);
}

// An edit sends the record once; Space on the check-box cell ticks it; the spin box sends only a new rate.
TEST(EthercatPage, EditsGoToTheLogger)
{
    EcatPage f(7);
    f.discover();
    f.fl.sim->logger()->clear_received();
    Model_EtherCAT_Signals* model = f.page->signalsModel();
    // The edit goes through the model, whose transfer request makes the page send the record;
    // exactly one must arrive.
    EXPECT_TRUE(model->setData(model->index(1, Model_EtherCAT_Signals::COL_UNIT), QStringLiteral("bar"), Qt::EditRole));
    EXPECT_EQ(f.traffic(), QList<QByteArray>{"record 70"});

    QTableView* table = f.child<QTableView>("tableView_ecat_signals");
    table->show();
    // The key press acts on the current cell, so the check-box cell has to be selected first.
    table->setCurrentIndex(model->index(0, 0));
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(f.record().slave_list[0]->signal_list[0]->mdf4_flag, 1);

    // Ticking the box requests a transfer too. It is cleared so that only the spin box is counted
    // below.
    f.fl.sim->logger()->clear_received();
    QSpinBox* spin = f.child<QSpinBox>("control_sampling_spinBox");
    // Qt also emits this signal when the field merely loses focus, so the page has to compare the
    // rate before sending.
    emit spin->editingFinished(); // unchanged: nothing
    EXPECT_TRUE(f.traffic().isEmpty());
    spin->setValue(500);
    emit spin->editingFinished();
    // One record for both lines above: setValue() reports a changed value as well, and that must
    // not cause a second transfer.
    EXPECT_EQ(f.traffic(), QList<QByteArray>{"record 70"});
    EXPECT_TRUE(vkdtest::wait_until([&] { return f.record().sample_rate == 500; }));
    EXPECT_EQ(spin->value(), 500);
}

// As a user does it: Enable, wait for the master, then the update button: the slaves and signals appear.
TEST(EthercatPage, EnabledMasterComesUpAndItsSlavesAreDiscovered)
{
    EcatPage f(8);
    f.fl.facade->data_handler->live_data_enabled = 1;
    auto* update = f.child<QPushButton>("pushButton_show_ecat_details");
    // click() does nothing on a disabled button, so this also requires that Enable is available
    // after connecting.
    f.child<QPushButton>("pushButton_ecat_enable")->click();
    QLabel* status = f.child<QLabel>("info_status_txt");
    // The state comes from the simulated logger and takes time, so it is polled for up to 20
    // seconds; a failure prints the last status seen.
    ASSERT_TRUE(vkdtest::wait_until([&] { return status->text().contains(QLatin1String("Operational")); }, 20000))
        << qPrintable(status->text());
    EXPECT_EQ(status->text(), QStringLiteral("<font color='green'>Operational</font>"));
    EXPECT_EQ(f.child<QLabel>("error_txt")->text(), QStringLiteral("No errors."));
    EXPECT_TRUE(update->isEnabled());
    f.prompts.answers = {QMessageBox::Ok};
    // Unlike discover(), this goes through the button itself and depends on the master's state
    // having enabled it.
    update->click();
    EXPECT_EQ(f.child<QTableView>("tableView_ecat_slaves")->model()->rowCount(), 3);
    EXPECT_EQ(f.child<QTableView>("tableView_ecat_signals")->model()->rowCount(), 6);
}
