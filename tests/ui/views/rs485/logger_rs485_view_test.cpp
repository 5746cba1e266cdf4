// The RS485 page on the real facade, offline and against the simulated logger: its mode, rate and supply
// writes, the acquisition state, the channel table built from TED texts and live values, the channel details
// and a whole TED editing run started from the page.
#include "data_handler_class.h"
#include "dialogn5tap_channel_details.h"
#include "dialogteditor.h"
#include "fakes.h"
#include "live_data_containers.h"
#include "logger_rs485_view.h"
#include "loopback.h"
#include "model_n5tap_channels.h"
#include "n5tap_ted_info.h"
#include "n5taptransparent.h"
#include "sim_logger_harness.h"
#include "streamingclass_cfg_rs485.h"
#include "terminalstruct.h"

#include <QApplication>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Index of the port under test, used for the facade's commands and signals, the record array and
// the page title. Port + 1 serves as the foreign port whose signals the page has to ignore.
constexpr int Port = 3;
constexpr uint8_t RefreshDtiMode = 2; // the mode whose table shows DTI voltages

// Each page test below passes a number of its own, from 1 to 8, so two tests do not claim the same
// entry of the block. A new test needs a number not yet in use.
QHostAddress address(int n)
{
    return vkdtest::loopback(vkdtest::LoopbackBlock::ViewsRs485, n);
}

// A field's value runs up to the next "$": names and units the table shows stand in the standard part.
QString tedText(int channel, const QString& locat = QString())
{
    // The channel is padded to three digits: channel 2 gives MODULE002 and, without a locat, the
    // name Sensor2. SENSA is the offset and SENSB the factor of the shown value, so a sample of
    // 100 becomes 2 * 100 + 0.5 = 200.5. The expected cells in ChannelsInOrderWithScaledValues are
    // worked out from these two fields and change with them.
    return QStringLiteral("#MODULE%1xyOW-UUID-0000000001x$MANUF=VKD$SENEQ=0$SENSA=0.5$SENSB=2$LOCAT=%2$PHYSU=bar"
                          "$STCHK=0$$@UTCHK=0@@")
        .arg(channel, 3, 10, QLatin1Char('0'))
        .arg(locat.isEmpty() ? QStringLiteral("Sensor%1").arg(channel) : locat);
}

// Holds a facade with its simulated logger and one page built on it. Offline, a command has
// changed the record by the time it returns; connected, the change comes with the logger's echo.
// Tests that run connected therefore wait for the record instead of reading it at once.
class Rs485Page {
public:
    explicit Rs485Page(int n, bool connect, const std::function<void(SimKnobs&)>& tune = {}) : fl(address(n), tune)
    {
        page = std::make_unique<Logger_RS485_View>(nullptr, fl.facade.get(), Port, &fl.controller,
                                                   QStringLiteral("Logger_RS485_View_%1").arg(Port));
        // Registration comes before the application state is set at the end of the constructor, so
        // the controller already knows the page when that state goes out.
        page->registerAtController();
        if (connect) {
            fl.sim->setLiveKnobs([](SimLiveKnobs& k) { k.all_record_types = false; });
            // A fatal ASSERT returns from the function and cannot be used in a constructor. With
            // EXPECT a failed connection is reported and the test body still runs.
            EXPECT_TRUE(fl.connect());
            fl.facade->data_handler->live_data_enabled = 1; // as the main window does after its gate
            fl.controller.slotSetAppState(APP_STA_CONN_LOG_OFF);
        }
    }
    ~Rs485Page()
    {
        // A test may have disconnected already, as AcquisitionStateOnlyWhileConnected does, hence
        // the check. The link ends while the page still exists, and the page goes before the
        // facade whose raw pointer it was given.
        if (fl.facade->is_connected())
            fl.facade->disconnectLogger();
        page.reset();
    }
    template <typename T>
    T* child(const char* name) const
    {
        // Looks the widget up by its object name and its type, so both must match the page's form.
        // Callers dereference the result directly; the failure message puts the missing name on
        // record first.
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    // Returns a reference into the facade's own table, so every call sees the current record and
    // not a snapshot from before a write.
    StreamingClass_Cfg_RS485& record() const { return fl.facade->terminal_struct->cfg_rs485[Port]; }
    Model_N5Tap_Channels* model() const { return page->channelModel(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    // Supply on and N5TAP on, so that the mode and rate buttons can be clicked.
    void enableAll()
    {
        // With a logger the record changes only when it comes back: each write waits for its echo.
        fl.facade->cmd_write_rs485_supply_out_enabled(Port, 1);
        // Supply comes first, and N5TAP is switched on only once the record shows the supply as
        // on. Offline the condition already holds here, so the same helper serves both kinds of
        // fixture.
        waitForRecord([this] { return record().supply_out_enabled != 0; });
        fl.facade->cmd_write_n5tap_enabled(Port, 1);
        waitForRecord([this] { return record().n5tap_cfg.enabled != 0; });
    }
    // A timeout counts as a failure but does not stop the test, so the checks after it still run
    // and show what the record held instead.
    void waitForRecord(const std::function<bool()>& done) { EXPECT_TRUE(vkdtest::wait_until(done)); }

    // Members are destroyed in reverse order: the page would go first, then the prompter that
    // answers its message boxes, and the facade last. Keep fl at the top, since the page holds
    // pointers into it.
    vkdtest::FacadeWithLogger fl;
    FakePrompter prompts;
    std::unique_ptr<Logger_RS485_View> page;
};

// Each row stores a mode and rate through the facade, clicks one button and looks at what the
// click alone caused. The whole table runs twice, offline and connected, to show that both ways
// give the same records.
TEST(Rs485Page, ModeAndRateButtonsSendOnlyAChange)
{
    // mode and rate are what is stored before the click; sentMode and sentRate are compared only
    // when sends is true, so the zeros in the other rows mean nothing.
    struct Case {
        const char* name;
        uint8_t mode, rate;
        const char* button;
        bool sends;
        uint8_t sentMode, sentRate;
    };
    // The rows show the codes in use: mode 0 is HS, 1 frame, 2 refresh and 3 VKD; rate 0 is 20
    // kHz, 1 is 10 kHz, 2 is 1 kHz and 3 is 5 kHz. In the first row a stored 20 kHz turns into
    // rate 2 on the change to VKD. Frame and refresh also go out with rate 2, although 10 kHz was
    // stored.
    const Case cases[] = {
        {"HS 20 kHz to VKD: 20 kHz does not count there", 0, 0, "radioButton_n5tap_hs12_mode", true, 3, 2},
        {"HS again", 0, 0, "radioButton_n5tap_hs_mode", false, 0, 0},
        {"HS 10 kHz", 0, 0, "radioButton_n5tap_hs_sample_rate_10khz", true, 0, 1},
        {"20 kHz again", 0, 0, "radioButton_n5tap_hs_sample_rate_20khz", false, 0, 0},
        {"VKD 5 kHz", 3, 1, "radioButton_n5tap_hs_sample_rate_5khz", true, 3, 3},
        {"VKD 1 kHz", 3, 3, "radioButton_n5tap_hs_sample_rate_1khz", true, 3, 2},
        {"frame", 3, 1, "radioButton_n5tap_frame_mode", true, 1, 2},
        {"refresh", 0, 1, "radioButton_n5tap_refresh_mode", true, 2, 2},
        {"frame to HS", 1, 2, "radioButton_n5tap_hs_mode", true, 0, 2},
    };
    for (bool connected : {false, true}) {
        Rs485Page p(1, connected);
        p.enableAll();
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (connected ? " (connected)" : " (offline)");
            SCOPED_TRACE(name);
            // The wait is for the signal and not for the record's values, because the record may
            // hold them already: "HS again" sends nothing, so the next row stores the same 0, 0
            // once more.
            QSignalSpy stored(p.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_rs485);
            p.fl.facade->cmd_write_n5tap_mode(Port, c.mode, c.rate, 1000);
            p.waitForRecord([&] { return stored.count() == 1; });
            // A second spy starts after the preparing write has come back, so its count holds only
            // what the click causes.
            QSignalSpy updates(p.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_rs485);
            p.child<QRadioButton>(c.button)->click();
            if (c.sends) {
                p.waitForRecord([&] { return updates.count() == 1; });
                EXPECT_EQ(p.record().n5tap_cfg.mode, c.sentMode) << name;
                EXPECT_EQ(p.record().n5tap_cfg.sample_rate, c.sentRate) << name;
                // The 1000 from the preparing write has to come back unchanged: a click on mode or
                // rate passes the record's remaining value along.
                EXPECT_EQ(p.record().n5tap_cfg.value, 1000) << name;
            } else {
                EXPECT_EQ(updates.count(), 0) << name;
            }
        }
        // The refresh after the VKD write leaves 20 kHz unusable there.
        p.fl.facade->cmd_write_n5tap_mode(Port, 3, 2, 1000);
        p.waitForRecord([&] { return p.record().n5tap_cfg.mode == 3; });
        // isEnabled() is also false when a parent is disabled, so this check says something only
        // because enableAll() has opened the tabs. The 5 kHz button being enabled next to it
        // proves that they are open.
        EXPECT_FALSE(p.child<QRadioButton>("radioButton_n5tap_hs_sample_rate_20khz")->isEnabled());
        EXPECT_TRUE(p.child<QRadioButton>("radioButton_n5tap_hs_sample_rate_5khz")->isEnabled());
        if (connected) {
            // For port 3 this counts received records of type 53. Seven is the number of rows with
            // sends set; the preparing writes may raise the count, hence "at least".
            EXPECT_GE(p.fl.sim->receivedTypes().count(50 + Port), 7);
        }
    }
}

// Runs offline, where each write has updated the record and the page by the time it returns, so
// the checks follow directly without waiting.
TEST(Rs485Page, RefreshShowsTheStoredRecord)
{
    Rs485Page p(2, false);
    EXPECT_EQ(p.text("label_rs485_view_title"), QStringLiteral("RS485-3"));
    // In a fresh record supply and N5TAP are off and the tabs are locked; the same widget is
    // checked again after enableAll() to show that they open.
    EXPECT_FALSE(p.child<QTabWidget>("tabWidget")->isEnabled());
    p.enableAll();
    EXPECT_EQ(p.text("label_rs485_voltage_out_status"), QStringLiteral("On"));
    EXPECT_EQ(p.text("label_n5tap_enable_disable_status"), QStringLiteral("Enabled"));
    EXPECT_TRUE(p.child<QTabWidget>("tabWidget")->isEnabled());

    // A stored 5 kHz in high-speed mode shows as 1 kHz; the refresh mode shows the DTI column.
    p.fl.facade->cmd_write_n5tap_mode(Port, 0, 3, 1000);
    EXPECT_TRUE(p.child<QRadioButton>("radioButton_n5tap_hs_mode")->isChecked());
    EXPECT_TRUE(p.child<QRadioButton>("radioButton_n5tap_hs_sample_rate_1khz")->isChecked());
    // The three columns are name, value and unit. Mode 2 adds a fourth for the DTI voltage, and
    // leaving it takes the column away again.
    EXPECT_EQ(p.model()->columnCount(), 3);
    p.fl.facade->cmd_write_n5tap_mode(Port, 2, 2, 1000);
    EXPECT_EQ(p.model()->columnCount(), 4);

    // The voltage: the stored value sends nothing, another one record, above 6000 is not offered.
    QSignalSpy updates(p.fl.facade.get(), &Logger_Data_Handler_Class::signal_update_cfg_rs485);
    auto* spin = p.child<QSpinBox>("spinBox_voltage_to_set");
    spin->setValue(5500);
    EXPECT_EQ(updates.count(), 0);
    spin->setValue(5050);
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(p.record().voltage_lvl, 5050);
    EXPECT_EQ(spin->maximum(), 6000);
}

TEST(Rs485Page, EditingFollowsTheApplicationState)
{
    Rs485Page p(3, false);
    struct Case {
        AppSta_t state;
        bool cfg, teditor;
    };
    // The order of the rows matters: the update state leaves the page as it was, so its expected
    // values are those of the transparent row before it. Moving that row would change what it has
    // to expect.
    const Case cases[] = {
        {APP_STA_DISCONN, true, false},     {APP_STA_CONN_LOG_ON, false, false},
        {APP_STA_CONN_LOG_OFF, true, true}, {APP_STA_CONN_TRANSPARENT, false, true},
        {APP_STA_CONN_UPDATE, false, true}, // changes nothing
    };
    for (const Case& c : cases) {
        AppSta_t s = c.state;
        p.page->appStateChanged(s);
        EXPECT_EQ(p.child<QWidget>("groupBox_cfg")->isEnabled(), c.cfg) << int(c.state);
        // The supply is off in this fixture, so the tab widget is disabled and isEnabled() on a
        // tab inside it would be false in each row. Qt sets WA_ForceDisabled only on a widget that
        // was disabled itself, which shows the page's own decision.
        EXPECT_EQ(!p.child<QWidget>("tab_3")->testAttribute(Qt::WA_ForceDisabled), c.cfg) << int(c.state);
        EXPECT_EQ(p.child<QPushButton>("pushButton_teditor")->isEnabled(), c.teditor) << int(c.state);
    }
}

TEST(Rs485Page, AcquisitionStateOnlyWhileConnected)
{
    Rs485Page p(4, true);
    Logger_Data_Handler_Class* f = p.fl.facade.get();
    struct Case {
        uchar status;
        QString text;
    };
    // Codes without a text of their own show their number, as 20 and 255 do. The last row leaves
    // 255 on the page, and the check with the other port relies on finding it there.
    const Case cases[] = {{0, "Inactive"},
                          {8, "session running"},
                          {19, "Error, RS485 not powered."},
                          {20, "Unknown status 20"},
                          {255, "Unknown status 255"}};
    for (const Case& c : cases) {
        emit f->signal_rs485_infos(Port, c.status, 5123);
        EXPECT_EQ(p.text("label_n5tap_status_txt"), c.text);
    }
    EXPECT_EQ(p.child<QLCDNumber>("lcdNumber_rs485_voltage_measured")->intValue(), 5123);
    emit f->signal_rs485_infos(Port + 1, 8, 1); // another port
    EXPECT_EQ(p.text("label_n5tap_status_txt"), QStringLiteral("Unknown status 255"));

    // "starting..." twice in a row drops the channels only the first time.
    emit f->signal_n5tap_TED_infos(Port, 0, tedText(0));
    emit f->signal_n5tap_TED_infos(Port, 1, tedText(1));
    ASSERT_EQ(p.model()->rowCount(), 2);
    // Code 1 is "starting...". The state before it was 255, so this is a change into starting and
    // the two channels go. The same code below is no change, and the channel reported in between
    // stays.
    emit f->signal_rs485_infos(Port, 1, 5000);
    EXPECT_EQ(p.model()->rowCount(), 0);
    emit f->signal_n5tap_TED_infos(Port, 0, tedText(0));
    emit f->signal_rs485_infos(Port, 1, 5000);
    EXPECT_EQ(p.model()->rowCount(), 1);

    // Disconnecting: the table empties, the LCD shows 0, the state text stays.
    f->disconnectLogger();
    // The refresh is called by hand here. The emit after it shows that a state arriving without a
    // connection is ignored, even though it is for the right port.
    p.page->full_update();
    EXPECT_EQ(p.model()->rowCount(), 0);
    EXPECT_EQ(p.child<QLCDNumber>("lcdNumber_rs485_voltage_measured")->intValue(), 0);
    EXPECT_EQ(p.text("label_n5tap_status_txt"), QStringLiteral("starting..."));
    emit f->signal_rs485_infos(Port, 8, 1);
    EXPECT_EQ(p.text("label_n5tap_status_txt"), QStringLiteral("starting..."));
}

TEST(Rs485Page, ChannelsInOrderWithScaledValues)
{
    Rs485Page p(5, false);
    Logger_Data_Handler_Class* f = p.fl.facade.get();
    QSignalSpy resets(p.model(), &QAbstractItemModel::modelReset);
    // Channels have to arrive without gaps. Channel 2 is dropped while only channel 0 exists and
    // accepted once channel 1 is there. Each channel added resets the model once, which makes
    // three resets; the drop and the text for the other port add none.
    emit f->signal_n5tap_TED_infos(Port, 0, tedText(0));
    emit f->signal_n5tap_TED_infos(Port, 2, tedText(2)); // beyond the next free channel: dropped
    emit f->signal_n5tap_TED_infos(Port, 1, tedText(1));
    emit f->signal_n5tap_TED_infos(Port, 2, tedText(2));
    emit f->signal_n5tap_TED_infos(Port + 1, 3, tedText(3));
    ASSERT_EQ(p.model()->rowCount(), 3);
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(p.cell(2, 0), QStringLiteral("Sensor2"));
    EXPECT_EQ(p.cell(2, 2), QStringLiteral("bar"));

    emit f->signal_n5tap_TED_infos(Port, 1, tedText(1));                         // the same again: nothing
    // A changed text for a known channel replaces the summary's content without a reset, so the
    // count stays at three.
    emit f->signal_n5tap_TED_infos(Port, 1, tedText(1, QStringLiteral("Rear"))); // changed: in place
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(p.cell(1, 0), QStringLiteral("Rear"));

    // The list carries the addresses of these local objects, so a receiver must neither delete
    // them nor keep the pointers beyond the test.
    N5Tap_Msg_Class m[4];
    m[0].channel = 0;
    m[0].values = {100};
    m[1].channel = 0;
    m[1].values = {7}; // a second sample of channel 0 in the same list is ignored
    m[2].channel = 2;
    m[2].values = {uint16_t(0xFFFF)}; // -1 as a signed sample
    m[3].channel = 9;                 // no summary
    m[3].values = {1};
    QSignalSpy changed(p.model(), &QAbstractItemModel::dataChanged);
    emit f->signal_n5tap_msg_list(Port, {&m[0], &m[1], &m[2], &m[3]});
    // 2 * 100 + 0.5 = 200.5. Had the second sample of the channel won, the cell would show 2 * 7 +
    // 0.5 = 14.5.
    EXPECT_EQ(p.cell(0, 1), QStringLiteral("200.5"));
    // 0xFFFF is read as -1, giving 2 * -1 + 0.5 = -1.5. Taken as the unsigned 65535 it would come
    // to 131070.5.
    EXPECT_EQ(p.cell(2, 1), QStringLiteral("-1.5"));
    EXPECT_EQ(p.cell(1, 1), QStringLiteral("0"));
    // One change for channel 0 and one for channel 2. The repeated sample and channel 9, which has
    // no summary, notify nobody.
    EXPECT_EQ(changed.count(), 2);

    // DTI voltages go through the model into the summaries (an offline refresh would drop the summaries).
    p.model()->setShowDti(true);
    emit f->signal_n5tap_infos(Port, 1, 4321);
    emit f->signal_n5tap_infos(Port, 7, 1);
    EXPECT_EQ(p.cell(1, 3), QStringLiteral("4321"));
    // The model keeps no copy of the voltage: it writes into the summary held by the facade's
    // record, where other readers find it too. Channel 7 has no summary and is skipped.
    EXPECT_EQ(p.record().ted_infos.at(1)->dti_voltage, 4321);
}

TEST(Rs485Page, SimulatedSessionReachesTheTable)
{
    // The simulated modules in slots 0, 1 and 2 go through the states one live burst at a time, report their TEDs
    // at "session running", then stream samples (channel c: 100 (c + 1) plus 0 to 9) and DTI voltages (5000 + c).
    Rs485Page p(8, true);
    // The mode is stored before supply and N5TAP go on, so the DTI column is already wanted when
    // the session starts.
    p.fl.facade->cmd_write_n5tap_mode(Port, RefreshDtiMode, 2, 1000);
    p.waitForRecord([&] { return p.record().n5tap_cfg.mode == RefreshDtiMode; });
    p.enableAll();

    EXPECT_TRUE(vkdtest::wait_until([&] { return p.text("label_n5tap_status_txt") == "session running"; }));
    ASSERT_TRUE(vkdtest::wait_until([&] { return p.model()->rowCount() == 3; }));
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(p.cell(c, 0), QStringLiteral("Sensor%1").arg(c));
        EXPECT_EQ(p.cell(c, 2), QStringLiteral("bar"));
        // value = SENSB * sample + SENSA
        EXPECT_TRUE(vkdtest::wait_until([&] { return !p.cell(c, 1).isEmpty() && p.cell(c, 1) != "0"; }));
        // The cell is read once, because the stream goes on and two reads could see different
        // samples. Channel 1 delivers 200 to 209, shown as 400.5 to 418.5. The ranges of the three
        // channels do not overlap, so values put in the wrong row would be noticed.
        const double v = p.cell(c, 1).toDouble();
        EXPECT_GE(v, 2 * 100 * (c + 1) + 0.5);
        EXPECT_LE(v, 2 * (100 * (c + 1) + 9) + 0.5);
        EXPECT_TRUE(vkdtest::wait_until([&] { return p.cell(c, 3) == QString::number(5000 + c); }));
    }
}

TEST(Rs485ChannelModel, CellsAndEdges)
{
    // The test owns the list and its entries; the model gets only a pointer to the list. Entries
    // appended by the helper below reach the model without a notice, so resetModel() has to
    // follow.
    QList<N5Tap_TED_Info*> infos;
    Model_N5Tap_Channels model(nullptr, &infos);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Unit"));
    auto add = [&](const QString& text, double value) {
        auto* t = new N5Tap_TED_Info;
        t->set_ted_text(text);
        t->last_value = value;
        infos.append(t);
    };
    add(QStringLiteral("$LOCAT=$"), 0.5);                                          // empty name and id
    add(QStringLiteral("#ABCDEFGHIJ") + QString(25, QLatin1Char('-')), 1234567.0); // id, no unit
    add(QString(), 0.0);
    model.resetModel();
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("no name"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("0.5"));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("ABCDEFGHIJ"));
    // Values are shown with six significant digits, so 1234567 turns into the exponent form.
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("1.23457e+06"));
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("---"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The first call adds the column and resets the model, the second changes nothing. The column
    // has to be there before the writes to column 3 below.
    model.setShowDti(true);
    model.setShowDti(true);
    EXPECT_EQ(resets.count(), 1);
    // A write to the DTI column needs a number and the display role; the empty string fails on the
    // first, the edit role on the second.
    EXPECT_FALSE(model.setData(model.index(0, 3), QString(), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(0, 3), 5, Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 3), 70000u, Qt::DisplayRole));
    // The voltage is kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(infos[0]->dti_voltage, 4464);
    // Row 5 lies beyond the three entries and causes no signal, so the single change counted comes
    // from the accepted write.
    model.updateCell(5, 1);
    EXPECT_EQ(changed.count(), 1);
    qDeleteAll(infos);
}

TEST(Rs485Details, FromTheLoggerReply)
{
    Rs485Page p(6, true);
    p.fl.facade->cmd_write_rs485_supply_out_enabled(Port, 1); // the channel table's tab needs the supply
    p.waitForRecord([&] { return p.record().supply_out_enabled != 0; });
    Logger_Data_Handler_Class* f = p.fl.facade.get();
    emit f->signal_n5tap_TED_infos(Port, 0, tedText(0));
    auto* details = p.child<QPushButton>("pushButton_show_n5tap_details");
    details->click(); // nothing selected: nothing happens
    EXPECT_TRUE(p.page->findChildren<DialogN5Tap_Channel_Details*>().isEmpty());

    p.child<QTableView>("tableView_n5tap_channels")->selectRow(0);
    details->click();
    ASSERT_EQ(p.page->findChildren<DialogN5Tap_Channel_Details*>().size(), 1);
    auto* d = p.page->findChildren<DialogN5Tap_Channel_Details*>().first();
    // Row 0 is shown as channel 1, and the command to the logger counts from 1 as well, while the
    // TED signal above used 0.
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("label_title"))->text(), QStringLiteral("Channel 1 Details:"));
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("lineEdit_n5tap_uuid"))->text(), QStringLiteral("N5TAP-3-1"));
    EXPECT_TRUE(p.fl.sim->receivedText("get_n5tap_3_channel_infos( 1 )\r\n"));

    // A reply with twelve values is refused with an empty reason.
    p.fl.sim->setKnobs([](SimKnobs& k) {
        // From here on the simulated logger gives this fixed reply, so the second click takes the
        // refusal path. The dialog from the first click is still a child of the page, so a count
        // of one means that no second dialog was made.
        k.reply_overrides.insert(QStringLiteral("get_n5tap_3_channel_infos"),
                                 "n5tap_3_channel_infos=1,2,3,4,5,6,7,8,9,10,11,12");
    });
    details->click();
    ASSERT_EQ(p.prompts.seen.size(), 1);
    EXPECT_EQ(p.prompts.seen[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(p.prompts.seen[0].text, QStringLiteral("Unable to read details.\r\n"));
    EXPECT_EQ(p.page->findChildren<DialogN5Tap_Channel_Details*>().size(), 1);
}

TEST(Rs485Details, DialogFields)
{
    struct Case {
        uchar termination, oneWire;
        QString terminationText, oneWireText;
    };
    // A one-wire code of 0 shows the id that was passed in; codes 1 and 3 replace it with an error
    // text and the unlisted 5 leaves the field empty. For the termination, 255 reads "Auto" just
    // as 2 does.
    const Case cases[] = {
        {0, 0, "Disabled", "OW-UUID"},
        {1, 1, "Enabled", "Error 1: Bus could not be pulled low."},
        {2, 3, "Auto", "Error 3: No 1-Wire ID found on bus."},
        {255, 5, "Auto", ""},
    };
    for (const Case& c : cases) {
        DialogN5Tap_Channel_Details d(nullptr, 4, tedText(4), QStringLiteral("N5"), QStringLiteral("OW-UUID"),
                                      c.oneWire, c.termination, QStringLiteral("b"), QStringLiteral("f"),
                                      QStringLiteral("h"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("lineEdit_bus_termination"))->text(), c.terminationText);
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("lineEdit_1_wire_uuid"))->text(), c.oneWireText);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("label_title"))->text(), QStringLiteral("Channel 5 Details:"));
    }
    // The part after "#" is cut into 10 characters, 16 characters and the rest up to the first
    // "$". Then each field gets its own line, with the blanks around "=" removed, and the closing
    // "$$" and "@@" stand alone.
    EXPECT_EQ(
        DialogN5Tap_Channel_Details::tedLines(QStringLiteral("#0123456789ABCDEFGHIJKLMNOPxyz$A=1 $B = 2$$@C=3@@")),
        (QStringList{"0123456789", "ABCDEFGHIJKLMNOP", "xyz", "$A=1", "$B=2", "$$", "@C=3", "@@"}));
    EXPECT_TRUE(DialogN5Tap_Channel_Details::tedLines(QString(30, QLatin1Char('x'))).isEmpty());
}

TEST(Rs485Teditor, WholeRunFromThePage)
{
    Rs485Page p(7, true);
    N5TAPTransparent* c = p.fl.facade->n5tap_transparent[Port];
    // The state machine now moves only when the test ticks it, so each step can be checked before
    // the next. The rhythm below is the same each time: tick, wait for the reply, tick again to
    // have it handled.
    c->setManualTicks(true);
    p.child<QPushButton>("pushButton_teditor")->click();
    for (int i = 0; i < 3; ++i)
        c->stateMachineTick();
    // The reply comes in while wait_until runs. The next tick must not come before it is there,
    // because that tick evaluates it.
    ASSERT_TRUE(vkdtest::wait_until([&] { return c->enumerationReply().size() >= 1200; }));
    c->stateMachineTick();
    ASSERT_EQ(c->state(), 5);
    dialogTEDitor* editor = nullptr;
    // The editor is a window of its own and is looked for among the top-level widgets. The
    // visibility check passes over dialogs that exist but are not on screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<dialogTEDitor*>(w); e && e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editState(), dialogTEDitor::Chosen);

    editor->findChild<QPushButton*>(QStringLiteral("pushButtonRead"))->click();
    c->stateMachineTick();
    ASSERT_TRUE(vkdtest::wait_until([&] { return c->tedReadReply().size() > 2728; }));
    c->stateMachineTick();
    EXPECT_EQ(editor->editState(), dialogTEDitor::Unchanged);
    auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("customTextEditor"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("@LOCAT=Port3Module0")));
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("labelUUID"))->text(), QStringLiteral("1000000000000300"));

    text->setPlainText(text->toPlainText().replace(QStringLiteral("Port3Module0"), QStringLiteral("Left")));
    EXPECT_EQ(editor->editState(), dialogTEDitor::Changed);
    editor->findChild<QPushButton*>(QStringLiteral("pushButtonWrite"))->click();
    c->stateMachineTick();
    ASSERT_TRUE(vkdtest::wait_until([&] { return c->writeAcknowledgement().contains("Ok"); }));
    c->stateMachineTick();
    // last() on an empty list is an error in Qt, so a missing message has to end the test here.
    ASSERT_FALSE(p.prompts.seen.isEmpty());
    EXPECT_EQ(p.prompts.seen.last().text, QStringLiteral("TED successfully written!"));
    // Checks the simulated module itself and not only the success message. The "@" right after
    // Left shows that the line break of the editor is gone and that nothing of the longer old name
    // Port3Module0 is left behind it.
    EXPECT_TRUE(p.fl.sim->logger()->system()->rs485().module_image(Port, 0).contains("@LOCAT=Left@"));

    // The text matches what was written, so closing needs no answer. It also takes the state
    // machine back to 0 and sends the logger the command that ends transparent mode.
    editor->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(c->state(), 0);
    EXPECT_TRUE(p.fl.sim->receivedText("set_cpu_9_transparent_mode(0)\r\n"));
}

} // namespace
