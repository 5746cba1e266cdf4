/*
 * Splits command texts into name and arguments, and resolves names to the rows that answer them.
 * add() files each row's index under its exact name, or as the prefix and suffix around its "#";
 * find() tries the exact names first, then the patterns in the order added. The standard table is
 * filled on first use.
 */
#include "sim_command_table.h"

#include "sim_command_families.h" // generated: calls every sim_commands_<family>

SimCommand SimCommand::parse(const QByteArray& text)
{
    SimCommand cmd;
    QByteArray t = text;
    while (t.endsWith('\n') || t.endsWith('\r'))
        t.chop(1);
    const int open = t.indexOf('(');
    // The last ")" ends the list, so inner brackets stay in their argument: "f(a(1),b)" gives
    // "a(1)" and "b".
    const int close = t.lastIndexOf(')');
    if (open < 0 || close < open) {
        cmd.name = QString::fromLatin1(t.trimmed());
        return cmd;
    }
    cmd.name = QString::fromLatin1(t.left(open).trimmed());
    cmd.raw_args = t.mid(open + 1, close - open - 1);
    const QString inner = QString::fromLatin1(cmd.raw_args).trimmed();
    // Splitting an empty text would give one empty argument; "f()" must give none.
    if (!inner.isEmpty()) {
        for (const QString& a : inner.split(QLatin1Char(',')))
            cmd.args.append(a.trimmed());
    }
    return cmd;
}

void SimCommandTable::add(const QString& name, const QString& usage, SimCommandHandler handler)
{
    bool repeated = false;
    for (const SimCommandRow& r : rows)
        repeated = repeated || r.name == name;
    if (!handler || name.isEmpty() || name.count(QLatin1Char('#')) > 1 || repeated)
        qFatal("SimCommandTable: bad or repeated command row \"%s\"", qPrintable(name));
    // An index stays good when the vector grows; a pointer to the row might not.
    const int row = int(rows.size());
    rows.push_back({name, usage, handler});
    const int hash = name.indexOf(QLatin1Char('#'));
    if (hash < 0)
        exact.insert(name, row);
    else
        patterns.push_back({name.left(hash), name.mid(hash + 1), row});
}

const SimCommandRow* SimCommandTable::find(const QString& name, int* number) const
{
    *number = -1;
    const auto it = exact.constFind(name);
    if (it != exact.constEnd())
        return &rows[size_t(*it)];
    for (const Pattern& p : patterns) {
        // "<=" asks for at least one character in place of the "#".
        if (name.size() <= p.prefix.size() + p.suffix.size() || !name.startsWith(p.prefix) || !name.endsWith(p.suffix))
            continue;
        const QStringRef digits = name.midRef(p.prefix.size(), name.size() - p.prefix.size() - p.suffix.size());
        // Nine digits always fit an int: 999999999 is below 2147483647.
        bool all_digits = digits.size() <= 9;
        for (const QChar c : digits)
            all_digits = all_digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!all_digits)
            continue;
        *number = digits.toInt();
        return &rows[size_t(p.row)];
    }
    return nullptr;
}

QStringList SimCommandTable::usages() const
{
    QStringList out;
    for (const SimCommandRow& r : rows)
        out.append(r.usage);
    return out;
}

const SimCommandTable& SimCommandTable::standard()
{
    static const SimCommandTable table = [] {
        SimCommandTable t;
        sim_add_every_command_family(t);
        return t;
    }();
    return table;
}
