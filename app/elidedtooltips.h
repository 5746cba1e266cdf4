#pragma once

class QAbstractItemView;

// Long names (A2L measurements such as "ASAM.M.ARRAY_SIZE_16.UBYTE...") are cut short with "..." in
// narrow table cells, and rows then read alike. With this, hovering a cut cell shows its whole text as
// tool tip, as it does a text of several lines in a row of one; a cell that shows its whole text, or whose model
// gives a tool tip of its own, is left as it is.
// The helper is a child of the view and works as long as the view lives. GUI thread only.
void showElidedTextAsToolTip(QAbstractItemView* view);
