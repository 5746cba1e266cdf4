#pragma once
// Showing a value of the logger's configuration in a spin box without writing anything back.
//
// A page fills its controls from the configuration the logger sent; a value the page's own edits could not
// give (12,000 mV where the page offers 4,900 to 6,000) is still what the logger holds. It is shown as it is:
// the box's range is widened to it for as long as it is shown, and the tool tip says that it lies outside what
// the page offers. Filling sends no change signal, so nothing is written that the user did not change; a page
// that builds a whole record from its controls takes the logger's value for every box the user left as filled
// (taken), so a value the box rounds (more decimals than it shows) is not written either. GUI thread only.
class QSpinBox;
class QDoubleSpinBox;

namespace recordfill {

// Shows `value` in `box`; the page's own edits keep to `lowest` to `highest`.
void show(QSpinBox* box, int value, int lowest, int highest);
void show(QDoubleSpinBox* box, double value, double lowest, double highest);

// What a record built from the page's controls takes from `box`: the value show() was given while the box still
// shows what it filled in, else the user's value brought into the page's range.
int taken(const QSpinBox* box);
double taken(const QDoubleSpinBox* box);
// The user's value of `box` brought into the range of the page's own edits (show() gave it).
int bounded(const QSpinBox* box, int value);

} // namespace recordfill
