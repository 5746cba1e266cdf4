/*
 * Fills spin boxes from configuration values and reads them back without losing what a box cannot
 * display. The state travels on the box as dynamic properties: filling stores the limits, the
 * exact value and what the box displayed of it, and reading compares the current value with the
 * displayed one to tell an untouched box from an edited one. The int and double overloads share
 * the same two templates. Limits apply only to a box that has been filled; before that its value
 * passes through unchanged.
 */
#include "recordfill.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVariant>

#include <algorithm>

namespace recordfill {

namespace {

// Kept on the box itself: what the page offers, what the configuration holds and what the box showed of it.
constexpr const char* kLowest = "vkd_fill_lowest";
constexpr const char* kHighest = "vkd_fill_highest";
constexpr const char* kHeld = "vkd_fill_held";
constexpr const char* kShown = "vkd_fill_shown";
constexpr const char* kOwnTip = "vkd_fill_own_tooltip";

// The box's locale as the box writes its numbers: without group separators.
QLocale numbers(const QAbstractSpinBox* box)
{
    QLocale locale = box->locale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QString shown(const QSpinBox* box, int value)
{
    return numbers(box).toString(value);
}

QString shown(const QDoubleSpinBox* box, double value)
{
    return numbers(box).toString(value, 'f', box->decimals());
}

template <class Box, class Value>
void showIn(Box* box, Value value, Value lowest, Value highest, const QString& text)
{
    // The box's own tool tip (from its form) comes back once the value is inside again.
    if (!box->property(kOwnTip).isValid())
        box->setProperty(kOwnTip, box->toolTip());
    const QSignalBlocker quiet(box);
    // The range must widen before setValue, which would clamp otherwise: 12000 with limits 4900 to
    // 6000 gives the range 4900 to 12000.
    box->setRange(std::min(lowest, value), std::max(highest, value));
    box->setValue(value);
    box->setProperty(kLowest, QVariant::fromValue(lowest));
    box->setProperty(kHighest, QVariant::fromValue(highest));
    box->setProperty(kHeld, QVariant::fromValue(value));
    // Read back after setValue because a double box rounds: with two decimals, 1.23456 is held in
    // full but shown as 1.23.
    box->setProperty(kShown, QVariant::fromValue(box->value()));
    const bool outside = value < lowest || value > highest;
    box->setToolTip(outside ? QStringLiteral("The logger holds %1, outside %2 to %3 that can be set here.")
                                  .arg(text, shown(box, lowest), shown(box, highest))
                            : box->property(kOwnTip).toString());
}

template <class Box, class Value>
Value takenFrom(const Box* box)
{
    const QVariant held = box->property(kHeld);
    // An edit that ends on the displayed number counts as untouched and yields the held value.
    if (held.isValid() && box->value() == box->property(kShown).template value<Value>())
        return held.template value<Value>();
    const QVariant lowest = box->property(kLowest);
    if (!lowest.isValid())
        return box->value();
    // The box may still have its widened range, so 9000 typed against limits 4900 to 6000 comes
    // back as 6000.
    return std::clamp(box->value(), lowest.template value<Value>(), box->property(kHighest).template value<Value>());
}

} // namespace

void show(QSpinBox* box, int value, int lowest, int highest)
{
    showIn(box, value, lowest, highest, shown(box, value) + box->suffix());
}

void show(QDoubleSpinBox* box, double value, double lowest, double highest)
{
    // 17 significant digits identify a double exactly, whatever the box rounds away.
    showIn(box, value, lowest, highest, QString::number(value, 'g', 17));
}

int taken(const QSpinBox* box)
{
    return takenFrom<QSpinBox, int>(box);
}

double taken(const QDoubleSpinBox* box)
{
    return takenFrom<QDoubleSpinBox, double>(box);
}

int bounded(const QSpinBox* box, int value)
{
    const QVariant lowest = box->property(kLowest);
    if (!lowest.isValid())
        return value;
    return std::clamp(value, lowest.toInt(), box->property(kHighest).toInt());
}

} // namespace recordfill
