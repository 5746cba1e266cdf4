/*
 * Drives an AppController with components that record what they are told, and checks who hears of
 * a state change, in which order and how often. The recorders and the controller's signal append
 * to one shared log, so the order of its entries is the order of the calls. Registering already
 * tells a component the current state, so the tests that watch a later change clear the log
 * between registering and requesting. The last tests need no fixture: they check the texts of the
 * states, including values outside the enum, and the listing of the registered components.
 */
#include "appcomponentbaseclass.h"
#include "appcontroller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// One notification. The comparison lets EXPECT_EQ check a whole log at once, order and repeats
// included.
struct Event {
    QString who;
    AppSta_t state;
    bool operator==(const Event& o) const { return who == o.who && state == o.state; }
};

// Records every notification into a log shared by all components and the controller's signal.
class Recorder : public AppComponentBaseClass {
public:
    // Constructing a recorder does not register it, so each test chooses when and in which order
    // that happens. The log is borrowed and must outlive the recorder.
    Recorder(AppController* c, const QString& name, QList<Event>* log) : AppComponentBaseClass(c, name), log(log) {}
    void appStateChanged(AppSta_t& state) override
    {
        // The entry is written before onState runs. If onState requests another state, the entries
        // of that nested change therefore follow this one.
        log->append({getName(), state});
        if (onState)
            onState(state);
    }
    QList<Event>* log;
    std::function<void(AppSta_t)> onState;
};

class AppControllerTest : public ::testing::Test {
protected:
    AppControllerTest()
    {
        // The lambda is called directly by the emit, so its entry lands in the log at the moment
        // of the signal. Connecting here puts it in place before any test changes the state.
        QObject::connect(&controller, &AppController::sigAppStateChanged, [this](AppSta_t& s) {
            log.append({QStringLiteral("signal"), s});
        });
    }
    AppController controller;
    QList<Event> log;
};

TEST_F(AppControllerTest, RegisteringTellsTheCurrentStateAtOnce)
{
    // A state other than the initial one is set first, so the check can tell the current state
    // from a default. The signal of this change is then cleared away.
    controller.slotSetAppState(APP_STA_CONN_INIT);
    log.clear();
    Recorder a(&controller, QStringLiteral("A"), &log);
    a.registerAtController();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], (Event{QStringLiteral("A"), APP_STA_CONN_INIT}));
}

TEST_F(AppControllerTest, ChangeTellsComponentsInOrderThenEmits)
{
    Recorder a(&controller, QStringLiteral("A"), &log), b(&controller, QStringLiteral("B"), &log),
        c(&controller, QStringLiteral("C"), &log);
    a.registerAtController();
    b.registerAtController();
    c.registerAtController();
    log.clear();
    // The request comes from the middle component, yet A is told first: the order is that of
    // registering, and the one who asks is told like the others.
    b.triggerAppStateChange(APP_STA_CONN_LOG_ON);
    const QList<Event> expected{{QStringLiteral("A"), APP_STA_CONN_LOG_ON},
                                {QStringLiteral("B"), APP_STA_CONN_LOG_ON},
                                {QStringLiteral("C"), APP_STA_CONN_LOG_ON},
                                {QStringLiteral("signal"), APP_STA_CONN_LOG_ON}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(controller.getState(), APP_STA_CONN_LOG_ON);
    EXPECT_EQ(controller.getStateText(), QStringLiteral("Connected - Logging Enabled"));
    EXPECT_EQ(controller.getStateEnumName(), QStringLiteral("APP_STA_CONN_LOG_ON"));
}

TEST_F(AppControllerTest, RequestingTheCurrentStateCallsNobody)
{
    Recorder a(&controller, QStringLiteral("A"), &log);
    a.registerAtController();
    log.clear();
    QSignalSpy spy(&controller, &AppController::sigAppStateChanged);
    // The controller starts in APP_STA_DISCONN, so this asks for the state it already has.
    a.triggerAppStateChange(APP_STA_DISCONN);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(AppControllerTest, NestedRequestFromLastComponentTellsEveryoneBothStatesOnce)
{
    Recorder a(&controller, QStringLiteral("A"), &log), b(&controller, QStringLiteral("B"), &log),
        gate(&controller, QStringLiteral("Gate"), &log);
    // The gate answers only APP_STA_CONN_INIT. The nested pass tells it APP_STA_CONN_LOG_OFF,
    // which it ignores, and that ends the recursion.
    gate.onState = [&gate](AppSta_t s) {
        if (s == APP_STA_CONN_INIT)
            gate.triggerAppStateChange(APP_STA_CONN_LOG_OFF);
    };
    a.registerAtController();
    b.registerAtController();
    gate.registerAtController();
    log.clear();
    a.triggerAppStateChange(APP_STA_CONN_INIT);
    // The nested pass runs to its end, signal included, inside the gate's callback. Only then does
    // the outer pass emit, and by now the state is APP_STA_CONN_LOG_OFF, so the signal comes twice
    // with that value and never with APP_STA_CONN_INIT. Because the gate is registered last, A and
    // B have both heard the first state before the second.
    const QList<Event> expected{
        {QStringLiteral("A"), APP_STA_CONN_INIT},         {QStringLiteral("B"), APP_STA_CONN_INIT},
        {QStringLiteral("Gate"), APP_STA_CONN_INIT},      {QStringLiteral("A"), APP_STA_CONN_LOG_OFF},
        {QStringLiteral("B"), APP_STA_CONN_LOG_OFF},      {QStringLiteral("Gate"), APP_STA_CONN_LOG_OFF},
        {QStringLiteral("signal"), APP_STA_CONN_LOG_OFF}, {QStringLiteral("signal"), APP_STA_CONN_LOG_OFF}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(controller.getState(), APP_STA_CONN_LOG_OFF);
}

TEST_F(AppControllerTest, ComponentRegisteredDuringAPassIsToldToo)
{
    Recorder late(&controller, QStringLiteral("Late"), &log);
    Recorder a(&controller, QStringLiteral("A"), &log);
    // Late registers while the controller is walking its components, so the pass must cope with a
    // list that grows under it and go on to the new entry.
    a.onState = [&](AppSta_t s) {
        if (s == APP_STA_CONN_INIT)
            late.registerAtController();
    };
    a.registerAtController();
    log.clear();
    controller.slotSetAppState(APP_STA_CONN_INIT);
    // Told once on registering and once more by the pass that now reaches it.
    const QList<Event> expected{{QStringLiteral("A"), APP_STA_CONN_INIT},
                                {QStringLiteral("Late"), APP_STA_CONN_INIT},
                                {QStringLiteral("Late"), APP_STA_CONN_INIT},
                                {QStringLiteral("signal"), APP_STA_CONN_INIT}};
    EXPECT_EQ(log, expected);
}

TEST(AppState, TextsAndUnknownValues)
{
    struct Case {
        int64_t value;
        const char* name;
        const char* text;
        int editable; // whether a page's configuration can be edited: 1, 0, or -1 for "as it is"
    };
    // Editing is allowed when disconnected or with logging disabled, and refused while logging or
    // in transparent mode. The other states, and values outside the enum, give no answer.
    const Case cases[] = {
        {0, "APP_STA_DISCONN", "Disconnected", 1},
        {1, "APP_STA_CONN_INIT", "Connected - Init", -1},
        {2, "APP_STA_CONN_LOG_ON", "Connected - Logging Enabled", 0},
        {3, "APP_STA_CONN_LOG_OFF", "Connected - Logging Disabled", 1},
        {4, "APP_STA_CONN_UPDATE", "Connected - Update Sent", -1},
        {5, "APP_STA_CONN_TRANSPARENT", "Connected - Transparent Mode", 0},
        {6, "Unknown State!", "Unknown State!", -1},
        {-1, "Unknown State!", "Unknown State!", -1},
        {std::numeric_limits<int32_t>::max(), "Unknown State!", "Unknown State!", -1},
    };
    for (const Case& c : cases) {
        const auto s = static_cast<AppSta_t>(c.value);
        EXPECT_EQ(appStaToEnumName(s), QString::fromLatin1(c.name)) << c.value;
        EXPECT_EQ(appStaToText(s), QString::fromLatin1(c.text)) << c.value;
        const std::optional<bool> editable = appStaCfgEditable(s);
        // The optional is folded into one number for comparing: no value gives -1, false 0 and
        // true 1.
        EXPECT_EQ(editable.has_value() ? int(*editable) : -1, c.editable) << c.value;
    }
}

TEST(AppController, ListingAlignsIndicesBelowTen)
{
    AppController controller;
    QList<Event> log;
    // The recorders are held by pointer, so the vector can grow without moving components that are
    // already registered.
    std::vector<std::unique_ptr<Recorder>> parts;
    // Eleven is the smallest count that gives an index with two digits, 10.
    for (int i = 0; i < 11; ++i) {
        parts.push_back(std::make_unique<Recorder>(&controller, QStringLiteral("C%1").arg(i), &log));
        parts.back()->registerAtController();
    }
    const QStringList lines = controller.registeredComponentsListing();
    // Three heading lines, one line for each component and a closing line. Component i is
    // therefore found at lines[i + 3].
    ASSERT_EQ(lines.size(), 3 + 11 + 1);
    EXPECT_EQ(lines[0], QString(47, QLatin1Char('*')));
    EXPECT_EQ(lines[1], QStringLiteral("* AppController - Registered App Components:  *"));
    // An index below ten is padded to two columns, "0  |" against "10 |". The address differs from
    // run to run, so the check ends at "0x".
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("0  | C0 | 0x"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("2  | C2 | 0x")));
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("10 | C10 | 0x"))) << lines[13].toStdString();
    EXPECT_EQ(lines.last(), QString(47, QLatin1Char('*')));
}

} // namespace
