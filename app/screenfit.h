#pragma once
#include <QMargins>
#include <QRect>

class QApplication;
class QObject;
class QWidget;

// Windows that would open larger than the screen they open on. The forms were drawn for large screens; on a
// laptop (1366 x 768) a tall dialog would hide its Ok and Cancel below the screen's edge.
namespace screenfit {

// Makes `window` fit into `available` (a screen's available area): a dialog whose content cannot become
// that small gets its content in a scroll area and opens at the available height (or width); any other
// window only shrinks. A window that fits is left alone. True when the content was put into a scroll area.
bool fitWindow(QWidget* window, const QRect& available);

// What the window manager adds around `window`: its title bar and border. Before the window is decorated (and
// where nothing decorates it) a title bar of the style's height and a thin border.
QMargins frameMargins(const QWidget* window);

// Fits every dialog and main window of the program once, when it is first shown, to the available area of
// its screen, frame included; message boxes and file dialogs size themselves. Returns the event filter, owned
// by `app`; deleting it ends the fitting.
QObject* install(QApplication& app);

} // namespace screenfit
