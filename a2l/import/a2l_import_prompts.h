#pragma once
// The information boxes and the file chooser of the A2L selection dialogs go through replaceable functions,
// so that tests can see and answer them. The defaults show a modal QMessageBox with the one button OK, and a
// file chooser that opens in the folder remembered under its key (the program's settings "TALVO"/"VKD",
// where the main window's choosers remember theirs) and remembers the folder of a chosen file there.
// GUI thread only.
#include <QString>

#include <functional>

class QWidget;

namespace a2limportui {

using InfoBox = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
// Returns the chosen path, or an empty text when the user cancels.
using OpenFileChooser =
    std::function<QString(const QString& key, const QString& caption, const QString& filter, QWidget* parent)>;

void information(QWidget* parent, const QString& title, const QString& text);
QString openFileWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent);

// Installs a replacement; an empty function restores the default.
void setInfoBox(InfoBox box);
void setOpenFileChooser(OpenFileChooser chooser);

} // namespace a2limportui
