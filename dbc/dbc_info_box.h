#pragma once
// The information boxes of the DBC dialogs go through one replaceable function, so that tests can see and
// answer them. The default shows a modal QMessageBox with the one button OK. GUI thread only.
#include <QString>

#include <functional>

class QWidget;

namespace dbcui {

using InfoBox = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

// Shows an information box through the installed function.
void information(QWidget* parent, const QString& title, const QString& text);
// Installs box; an empty function restores the message box.
void setInfoBox(InfoBox box);

} // namespace dbcui
