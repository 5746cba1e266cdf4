// The logger's own settings: clock, LAN address, Wi-Fi SSIDs, debug levels, the reset of a tripped supply output,
// and the numbered processes (file-system clean-up, ping of the PC) with their status polls and kill.
#include "sim_command_table.h"
#include "sim_system_state.h"

#include <QRegularExpression>

namespace {

// Inclusive bound: levels 0 to 6 are accepted for each of the three settings.
constexpr int kMaxDebugLevel = 6;

// Every argument a decimal number; false otherwise.
bool numbers(const QStringList& args, QList<int>* out)
{
    for (const QString& a : args) {
        bool ok = false;
        // The value is appended before the check, so after a failure the list ends with a useless
        // 0 and must not be used. An empty argument list succeeds, which is why the callers check
        // the argument count first.
        out->append(a.toInt(&ok, 10));
        if (!ok)
            return false;
    }
    return true;
}

// Four decimal numbers 0 to 255 without leading zeros, as the logger's network set-up takes an address.
bool dottedIpv4(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return re.match(text).hasMatch();
}

QByteArray setVbatOut(SimCommandContext& c)
{
    QList<int> v;
    // The order of the tests matters: v[0] exists only after the count and the conversion have
    // passed.
    if (c.cmd.args.size() != 1 || !numbers(c.cmd.args, &v) || v[0] < 0 || v[0] > 1)
        return SimCommandTable::badArguments();
    // Switching the output on clears the error bit and leaves the other status bits alone.
    // Switching it off is acknowledged without any change.
    if (v[0] == 1)
        c.system.change([](SimSystemSettings& s) { s.status_bits &= ~SimSystemSettings::SupplyOutputError; });
    return SimCommandTable::ok();
}

QByteArray setLanIpv4(SimCommandContext& c)
{
    if (c.cmd.args.size() != 2)
        return SimCommandTable::badArguments();
    // Both texts are checked before either is stored, so a refused command leaves the old pair in
    // place. A malformed address has its own error code, while a wrong argument count gets the
    // general reply. The netmask is checked for its dotted form only.
    if (!dottedIpv4(c.cmd.args[0]) || !dottedIpv4(c.cmd.args[1]))
        return QByteArrayLiteral("ERROR=-1102");
    c.system.change([&](SimSystemSettings& s) {
        s.lan_ip = c.cmd.args[0];
        s.lan_netmask = c.cmd.args[1];
    });
    return SimCommandTable::ok();
}

QByteArray getLanIpv4(SimCommandContext& c)
{
    // Address and mask come from one copy of the settings, so the reply shows a pair that belongs
    // together.
    const SimSystemSettings s = c.system.settings();
    return "sys_lan_ipv4=" + s.lan_ip.toLatin1() + ',' + s.lan_netmask.toLatin1();
}

QByteArray setWifiSsid(SimCommandContext& c)
{
    // Letters, digits and underscore only, 1 to 30 of them. This also keeps commas out of the
    // name, which getWifiSsid puts into a comma-separated reply.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,30}$"));
    if (c.cmd.args.size() != 1 || !re.match(c.cmd.args[0]).hasMatch())
        return SimCommandTable::badArguments();
    // Only the current name changes; the default one stays as it is and is still reported beside
    // it.
    c.system.change([&](SimSystemSettings& s) { s.ssid_current = c.cmd.args[0]; });
    return SimCommandTable::ok();
}

QByteArray getWifiSsid(SimCommandContext& c)
{
    const SimSystemSettings s = c.system.settings();
    return "sys_wifi_ssid=" + s.ssid_current.toLatin1() + ',' + s.ssid_default.toLatin1();
}

QByteArray setDebugLevels(SimCommandContext& c)
{
    QList<int> v;
    if (c.cmd.args.size() != 3 || !numbers(c.cmd.args, &v))
        return SimCommandTable::badArguments();
    // All three levels are checked before the first is stored, so one bad level leaves the whole
    // set unchanged.
    for (int level : v)
        if (level < 0 || level > kMaxDebugLevel)
            return SimCommandTable::badArguments();
    c.system.change([&](SimSystemSettings& s) {
        for (int i = 0; i < 3; ++i)
            s.debug_levels[i] = v[i];
    });
    return SimCommandTable::ok();
}

QByteArray getDebugLevels(SimCommandContext& c)
{
    const SimSystemSettings s = c.system.settings();
    return "sys_debug_lvl_nfo=" + QByteArray::number(s.debug_levels[0]) + ',' + QByteArray::number(s.debug_levels[1])
           + ',' + QByteArray::number(s.debug_levels[2]);
}

QByteArray getRtcStatus(SimCommandContext& c)
{
    return "rtc_status=" + c.system.settings().rtc_state.toLatin1();
}

QByteArray getDatetime(SimCommandContext& c)
{
    // The reply is zero-padded with the day before the month: five past nine on 7 March 2024 reads
    // "09:05:00 07/03/2024".
    const QDateTime now = c.system.settings().clock_now();
    return "datetime=" + now.toString(QStringLiteral("HH:mm:ss dd/MM/yyyy")).toLatin1();
}

QByteArray setDatetime(SimCommandContext& c)
{
    QList<int> v;
    if (c.cmd.args.size() != 6 || !numbers(c.cmd.args, &v))
        return SimCommandTable::badArguments();
    // The command gives day, month, year, but QDate wants year, month, day, hence the reversed
    // indices.
    const QDate date(v[5], v[4], v[3]);
    const QTime time(v[0], v[1], v[2]);
    const QDateTime value(date, time);
    // The date check refuses days such as 31 February. The combined value is checked too, since a
    // valid date and a valid time can still name a local time that a daylight-saving change skips.
    if (!date.isValid() || !time.isValid() || !value.isValid())
        return SimCommandTable::badArguments();
    return c.system.change([&](SimSystemSettings& s) {
        // A clock chip that cannot be reached takes no time; a stopped one runs again once set.
        if (s.rtc_state == QLatin1String("COM_ERROR"))
            return QByteArrayLiteral("ERROR=-1000");
        s.set_clock(value);
        s.rtc_state = QStringLiteral("VALID");
        return SimCommandTable::ok();
    });
}

// The process named by the first argument, or null.
SimProcessRun* process(SimSystemSettings& s, const QStringList& args)
{
    bool ok = false;
    const int n = args.value(0).toInt(&ok, 10);
    if (!ok)
        return nullptr;
    const auto it = s.processes.find(n);
    // The pointer leads into the settings' own container, so it is meant for use inside the
    // change() callback that supplied s. A missing or non-numeric argument has already returned
    // null above.
    return it == s.processes.end() ? nullptr : &*it;
}

QByteArray startProcess(SimCommandContext& c)
{
    return c.system.change([&](SimSystemSettings& s) {
        SimProcessRun* p = process(s, c.cmd.args);
        // The clean-up takes no argument after its number; the ping takes the address to ping.
        const int wanted = c.cmd.args.value(0) == QLatin1String("1") ? 2 : 1;
        // The wanted sizes include the process number itself: two arguments for process "1", one
        // for the others.
        if (!p || c.cmd.args.size() != wanted)
            return SimCommandTable::badArguments();
        // A new start rewinds the polls, so a scripted status sequence plays from its beginning
        // again. The starts counter keeps growing over restarts, and start_args leaves out the
        // process number.
        p->started = true;
        p->polls = 0;
        ++p->starts;
        p->start_args = c.cmd.args.mid(1);
        return SimCommandTable::ok();
    });
}

QByteArray processStatus(SimCommandContext& c)
{
    return c.system.change([&](SimSystemSettings& s) {
        SimProcessRun* p = process(s, c.cmd.args);
        if (!p || c.cmd.args.size() != 1)
            return SimCommandTable::badArguments();
        // Nothing here resets the kills counter, so a process that was killed once and is not
        // running reports "Process killed", and one never killed "Process not started".
        if (!p->started)
            return SimSystemSettings::proc_status(2, 0, p->kills ? "Process killed" : "Process not started");
        // An empty script gets a fixed status. The test also protects the line below, where the
        // last index would be -1.
        if (p->script.isEmpty())
            return SimSystemSettings::proc_status(1, 100);
        // Each poll moves one entry on, and the last entry repeats. With three entries, the polls
        // return entries 0, 1, 2, 2 and so on.
        return p->script.at(qMin(p->polls++, p->script.size() - 1));
    });
}

QByteArray killProcess(SimCommandContext& c)
{
    return c.system.change([&](SimSystemSettings& s) {
        SimProcessRun* p = process(s, c.cmd.args);
        if (!p || c.cmd.args.size() != 1)
            return SimCommandTable::badArguments();
        // The process need not be running: a kill is counted either way, and later status polls
        // report it until the next start. The poll position stays, as startProcess resets it.
        p->started = false;
        ++p->kills;
        return SimCommandTable::ok();
    });
}

} // namespace

// The usage texts give the argument order by which the handlers index: the year of set_datetime,
// for instance, is argument 5. Change a text and its handler together.
void sim_commands_settings(SimCommandTable& t)
{
    t.add(QStringLiteral("set_vbat_out"), QStringLiteral("set_vbat_out(0|1)"), setVbatOut);
    t.add(QStringLiteral("sys_set_lan_ipv4"), QStringLiteral("sys_set_lan_ipv4(ip,netmask)"), setLanIpv4);
    t.add(QStringLiteral("sys_get_lan_ipv4"), QStringLiteral("sys_get_lan_ipv4()"), getLanIpv4);
    t.add(QStringLiteral("sys_set_wifi_ssid"), QStringLiteral("sys_set_wifi_ssid(ssid)"), setWifiSsid);
    t.add(QStringLiteral("sys_get_wifi_ssid"), QStringLiteral("sys_get_wifi_ssid()"), getWifiSsid);
    t.add(QStringLiteral("sys_set_debug_lvl"), QStringLiteral("sys_set_debug_lvl(event,debug,eth0)"), setDebugLevels);
    t.add(QStringLiteral("sys_get_debug_lvl_nfo"), QStringLiteral("sys_get_debug_lvl_nfo()"), getDebugLevels);
    t.add(QStringLiteral("get_rtc_status"), QStringLiteral("get_rtc_status()"), getRtcStatus);
    t.add(QStringLiteral("get_datetime"), QStringLiteral("get_datetime()"), getDatetime);
    t.add(QStringLiteral("set_datetime"), QStringLiteral("set_datetime(h,m,s,day,month,year)"), setDatetime);
    t.add(QStringLiteral("sys_start_process"), QStringLiteral("sys_start_process(n[,pc_address])"), startProcess);
    t.add(QStringLiteral("sys_get_proc_status"), QStringLiteral("sys_get_proc_status(n)"), processStatus);
    t.add(QStringLiteral("sys_kill_proc"), QStringLiteral("sys_kill_proc(n)"), killProcess);
}
