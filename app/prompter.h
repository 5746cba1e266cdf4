#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>

// Every message and question box of the main window and the pages goes through the prompter, so that
// tests can answer them. The default shows a modal QMessageBox. GUI thread only.
struct PromptRequest {
    enum Kind { Information, Warning, Critical, Question };
    Kind kind = Information;
    QWidget* parent = nullptr;
    QString title;
    QString text;
    QString informativeText; // shown below the text when not empty
    QString detailedText;    // behind the box's Show Details button, scrollable, when not empty
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows the box and returns the button that closed it (Escape and the close box give the escape button).
    virtual QMessageBox::StandardButton prompt(const PromptRequest& request) = 0;
};

// The prompter in use; never null.
Prompter& prompter();
// Installs `p` (not owned); nullptr restores the message boxes.
void setPrompter(Prompter* p);

namespace prompt {
// Information, warning and critical boxes with the one button Ok.
void information(QWidget* parent, const QString& title, const QString& text);
void warning(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
// A question with Yes and No and no default button; true only for Yes.
bool question(QWidget* parent, const QString& title, const QString& text);
// A warning box over a list of warnings that fits the screen however long the list: `lead` (when not empty),
// then the warnings; beyond the first few, their count, the first few, and every one of them behind Show
// Details. A warning of more than a few hundred characters is cut, as input files are quoted.
void warnings(QWidget* parent, const QString& title, const QString& lead, const QStringList& list);
} // namespace prompt
