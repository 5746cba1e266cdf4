#include "n5tap_ted_info.h"

namespace {

// The simplified value of key in text; false when the key or its "=" is missing. A field ends at the marker
// that opens it: "$" in the maker's part, "@" in the user's part (the TED editor writes LOCAT and PHYSU there),
// so a user-part field does not run on into the fields after it.
bool fieldValue(const QString& text, const QString& key, QString& value)
{
    const int p = text.indexOf(key);
    if (p < 0)
        return false;
    const int eq = text.indexOf(QLatin1Char('='), p);
    if (eq < 0)
        return false;
    const int e = eq + 1;
    const QChar marker = p > 0 && text.at(p - 1) == QLatin1Char('@') ? QLatin1Char('@') : QLatin1Char('$');
    const int end = text.indexOf(marker, e);
    value = text.mid(e, end < 0 ? -1 : end - e).simplified();
    return true;
}

} // namespace

void N5Tap_TED_Info::set_ted_text(const QString& text)
{
    ted_text = text;
    module_id.clear();
    locat.clear();
    physu.clear();
    seneq = -1;
    sensa = 0.0;
    sensb = 1.0;
    scaling_valid = false;

    QString value;
    bool ok = false;
    if (fieldValue(text, QStringLiteral("SENEQ"), value)) {
        const int n = value.toInt(&ok, 10);
        if (ok)
            seneq = n;
    }
    bool offsetRead = false;
    if (fieldValue(text, QStringLiteral("SENSA"), value)) {
        const double v = value.toDouble(&offsetRead);
        if (offsetRead)
            sensa = v;
    }
    bool factorRead = false;
    if (fieldValue(text, QStringLiteral("SENSB"), value)) {
        const double v = value.toDouble(&factorRead);
        if (factorRead)
            sensb = v;
    }
    if (text.size() > 30)
        module_id = text.mid(1, 10);
    if (fieldValue(text, QStringLiteral("LOCAT"), value))
        locat = value;
    if (fieldValue(text, QStringLiteral("PHYSU"), value))
        physu = value;
    scaling_valid = seneq == 0 && offsetRead && factorRead;
}

double N5Tap_TED_Info::get_physical_value(qint16 raw)
{
    double v = double(raw);
    if (scaling_valid)
        v = double(raw) * sensb + sensa;
    last_value = v;
    return v;
}
