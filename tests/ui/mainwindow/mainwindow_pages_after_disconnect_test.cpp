// The pages once the program has left the logger, set up as the README's first steps set them up: CAN-0 with
// the DBC and CCP examples, the Ethernet example, the EtherCAT master, Live ticks. After the disconnect no page
// may still say that a session runs, every live value keeps the last value the logger sent, in grey, and an
// edit of the selection made offline keeps the other rows' values; a row without its Live tick shows no value,
// also after the next connect.
#include "first_steps_support.h"

#include "dialogcan_cfg.h"
#include "logger_ethercat_view.h"
#include "model_ethercat.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTest>

#include <algorithm>

using namespace mwtest;

namespace {

// What a user reads in a label: rich text without its tags.
QString readable(const QLabel* label)
{
    if (!Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The labels of every page that speak of a session as if it went on, as "page/label: text".
QStringList labelsSayingLive(const Window& w)
{
    static const QRegularExpression live(QStringLiteral(
        "\\b(Running|Active|Operational|Connect\\.\\.\\.|Connected\\.\\.\\.|Doing|Initializing|Starting|"
        "Allocating|Freeing|Getting|Preparing|Checking|restarts)\\b"));
    QStringList found;
    for (const QString& name : w.pages(false)) {
        const QWidget* page = w.page(name);
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (label->window() != page->window()) // a dialog of the page, such as the import's progress
                continue;
            const QString text = readable(label);
            if (live.match(text).hasMatch())
                found << name + QLatin1Char('/') + label->objectName() + QStringLiteral(": ") + text;
        }
    }
    return found;
}

// A value cell of a live table, looked up at every use: the pages make their rows anew at every record.
struct LiveCell {
    QString what;
    std::function<QModelIndex()> find;
    QString text() const { return find().data().toString(); }
    // Shown in a grey (a darker one where the rows are grey themselves), not in the text's own colour.
    bool grey() const
    {
        const QColor c = find().data(Qt::ForegroundRole).value<QColor>();
        return c.isValid() && c.hsvSaturation() < 40 && c.value() > 0 && c.value() < 255;
    }
};

// The Value cell of the row named `name`.
LiveCell valueOf(const QString& table, const QAbstractItemModel* m, const char* name)
{
    const QString row = QLatin1String(name);
    return {table + QLatin1Char(' ') + row, [m, row] { return cellOf(m, row, QStringLiteral("Value")); }};
}

std::string describe(const QList<LiveCell>& cells)
{
    QStringList parts;
    for (const LiveCell& c : cells)
        parts << c.what + QStringLiteral("=") + c.text() + (c.grey() ? QStringLiteral(" (grey)") : QString());
    return parts.join(QStringLiteral(", ")).toStdString();
}

// Answers as a user does: logging stopped at every connect, the EtherCAT discovery confirmed, offline edits
// discarded at the next connect.
void answerAsTheReadmeDoes(Window& w)
{
    w.prompts.onPrompt = [&w](const PromptRequest& r) {
        if (r.kind != PromptRequest::Question && !(r.buttons & QMessageBox::Yes))
            return;
        if (r.title == QLatin1String("...logging enabled..."))
            w.prompts.answers.prepend(QMessageBox::Yes);
        else if (r.buttons & QMessageBox::Discard) // the offline edits: the logger's configuration replaces them
            w.prompts.answers.prepend(QMessageBox::Discard);
        else if (r.buttons & QMessageBox::Ok)
            w.prompts.answers.prepend(QMessageBox::Ok);
        else
            w.prompts.answers.prepend(QMessageBox::No);
    };
}

} // namespace

TEST(PagesAfterDisconnect, NoPageSaysLiveTheLastValuesStayGreyAndOfflineEditsKeepThem)
{
    vkdtest::SimulatedLogger logger(address(240));
    Window w;
    w.window->show();
    answerAsTheReadmeDoes(w);
    w.connectTo(address(240));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    QTest::qWait(100); // the configuration the logger sent arrives

    setUpCan0(w);
    if (HasFatalFailure())
        return;
    setUpEthernetExample(w);
    if (HasFatalFailure())
        return;
    auto* can0 = qobject_cast<Logger_CAN_View*>(w.page(QStringLiteral("Logger_CAN_View_0")));
    auto* eth = qobject_cast<Logger_Ethernet_View*>(w.page(QStringLiteral("Logger_Ethernet_View_0")));
    auto* ecat = qobject_cast<Logger_EtherCAT_View*>(w.page(QStringLiteral("Logger_EtherCAT_View")));
    ASSERT_TRUE(can0 && eth && ecat);

    // The EtherCAT master on, its slaves and signals found.
    const StreamingClass_Cfg_EtherCAT& master = w.window->facade()->terminal_struct->cfg_ethercat[0];
    ecat->findChild<QPushButton*>(QStringLiteral("pushButton_ecat_enable"))->click();
    ASSERT_TRUE(vkdtest::wait_until([&] { return master.enabled != 0; }));
    auto* ecatStatus = ecat->findChild<QLabel*>(QStringLiteral("info_status_txt"));
    ASSERT_TRUE(vkdtest::wait_until([&] { return ecatStatus->text().contains(QStringLiteral("Operational")); }))
        << qPrintable(ecatStatus->text());
    ecat->on_pushButton_show_ecat_details_clicked();
    auto* ecatSignals = ecat->findChild<QTableView*>(QStringLiteral("tableView_ecat_signals"))->model();
    ASSERT_GT(ecatSignals->rowCount(), 0);

    // Live ticks in the three tables.
    Model_DBC_Signals* dbc = can0->dbc_model();
    Model_A2L_Signals* ccp = can0->a2l_model();
    Model_A2L_Signals* xcp = eth->get_signal_model();
    for (const char* name : {"EngineSpeed", "EngineTemp", "ModeA"})
        setTicked(dbc, cellOf(dbc, QLatin1String(name), QStringLiteral("Live")), true);
    for (const char* name : {"n_engine", "t_oil"})
        setTicked(ccp, cellOf(ccp, QLatin1String(name), QStringLiteral("Live")), true);
    for (const char* name : {"GEAR", "SPEED"})
        setTicked(xcp, cellOf(xcp, QLatin1String(name), QStringLiteral("Live")), true);
    QList<LiveCell> live;
    for (const char* name : {"EngineSpeed", "EngineTemp", "ModeA"})
        live << valueOf(QStringLiteral("DBC"), dbc, name);
    for (const char* name : {"n_engine", "t_oil"})
        live << valueOf(QStringLiteral("CCP"), ccp, name);
    for (const char* name : {"GEAR", "SPEED"})
        live << valueOf(QStringLiteral("XCP"), xcp, name);
    for (int row = 0; row < ecatSignals->rowCount(); ++row)
        for (int column : {Model_EtherCAT_Signals::COL_RAW, Model_EtherCAT_Signals::COL_CALC})
            live.append({QStringLiteral("EtherCAT %1/%2").arg(row).arg(column),
                         [=] { return ecatSignals->index(row, column); }});
    auto* ccpStatus = can0->findChild<QLabel*>(QStringLiteral("label_ccp_status_txt"));
    auto* xcpStatus = eth->findChild<QLabel*>(QStringLiteral("label_xcp_status"));
    ASSERT_TRUE(vkdtest::wait_until(
        [&] {
            for (const LiveCell& c : live)
                if (c.text().isEmpty() || c.grey())
                    return false;
            return ccpStatus->text().contains(QStringLiteral("Active/Running")) &&
                   xcpStatus->text().contains(QStringLiteral("DAQ Running"));
        },
        20000))
        << qPrintable(ccpStatus->text()) << " " << qPrintable(xcpStatus->text()) << " " << describe(live);

    // Live removed from one row of each table: the row shows no value (the logger keeps the change).
    const QList<LiveCell> withoutLive{valueOf(QStringLiteral("DBC"), dbc, "EngineSpeed"),
                                      valueOf(QStringLiteral("CCP"), ccp, "n_engine"),
                                      valueOf(QStringLiteral("XCP"), xcp, "GEAR")};
    setTicked(dbc, cellOf(dbc, QStringLiteral("EngineSpeed"), QStringLiteral("Live")), false);
    setTicked(ccp, cellOf(ccp, QStringLiteral("n_engine"), QStringLiteral("Live")), false);
    setTicked(xcp, cellOf(xcp, QStringLiteral("GEAR"), QStringLiteral("Live")), false);
    const auto expectNoValue = [&] {
        for (const LiveCell& c : withoutLive)
            EXPECT_EQ(c.text().toStdString(), "") << qPrintable(c.what);
    };
    expectNoValue();
    for (const LiveCell& c : withoutLive)
        live.erase(std::find_if(live.begin(), live.end(), [&](const LiveCell& l) { return l.what == c.what; }));

    // Disconnected: the values stop where the logger left them.
    w.click("pushButton_connect_disconnect");
    ASSERT_EQ(w.controller.getState(), APP_STA_DISCONN);
    QMap<QString, QString> last;
    for (const LiveCell& c : live)
        last.insert(c.what, c.text());
    QTest::qWait(500); // anything still on its way
    const QStringList saying = labelsSayingLive(w);
    EXPECT_TRUE(saying.isEmpty()) << qPrintable(saying.join(QLatin1Char('\n')));
    const auto expectTheLastValuesInGrey = [&](const QList<LiveCell>& shown) {
        for (const LiveCell& c : shown) {
            EXPECT_EQ(c.text().toStdString(), last.value(c.what).toStdString()) << qPrintable(c.what);
            EXPECT_FALSE(c.text().isEmpty()) << qPrintable(c.what);
            EXPECT_TRUE(c.grey()) << qPrintable(c.what);
        }
    };
    expectTheLastValuesInGrey(live);

    // An offline edit of the selection keeps every other row's last value.
    setTicked(dbc, cellOf(dbc, QStringLiteral("EngineTemp"), QStringLiteral("Record")), false);
    setTicked(ccp, cellOf(ccp, QStringLiteral("t_oil"), QStringLiteral("Recording")), false);
    ASSERT_TRUE(ecatSignals->setData(ecatSignals->index(0, Model_EtherCAT_Signals::COL_DESCRIPTION),
                                     QStringLiteral("edited offline"), Qt::EditRole));
    QTest::qWait(100);
    expectTheLastValuesInGrey(live);

    // The next connect: the logger's configuration replaces the offline edits, the Live rows are live again
    // and the rows without Live still show no value.
    QSignalSpy configurationRead(w.window->facade(), &Logger_Data_Handler_Class::signal_full_update);
    w.connectTo(address(240));
    ASSERT_EQ(w.controller.getState(), APP_STA_CONN_LOG_OFF);
    ASSERT_TRUE(vkdtest::wait_until([&] { return configurationRead.count() > 0; }));
    const QList<LiveCell> stillLive{valueOf(QStringLiteral("DBC"), dbc, "ModeA"),
                                    valueOf(QStringLiteral("CCP"), ccp, "t_oil"),
                                    valueOf(QStringLiteral("XCP"), xcp, "SPEED")};
    EXPECT_TRUE(vkdtest::wait_until(
        [&] {
            for (const LiveCell& c : stillLive)
                if (c.grey() || c.text() == last.value(c.what))
                    return false;
            return true;
        },
        20000))
        << describe(stillLive);
    expectNoValue();
}

// Every dialog the CAN page opens for its channel fits a 1024 x 700 screen with its buttons in view.
TEST(PagesAfterDisconnect, TheCanConfigurationFitsASmallScreen)
{
    Window w;
    w.window->show();
    selectPage(w, QStringLiteral("CAN-0"));
    auto* can0 = qobject_cast<Logger_CAN_View*>(w.page(QStringLiteral("Logger_CAN_View_0")));
    ASSERT_NE(can0, nullptr);
    can0->findChild<QPushButton*>(QStringLiteral("pushButton_can_configuration"))->click();
    auto* dialog = can0->findChild<DialogCAN_Cfg*>();
    ASSERT_NE(dialog, nullptr);
    expectFitsASmallScreen(dialog);
    dialog->reject();
}
