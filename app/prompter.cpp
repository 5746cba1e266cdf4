#include "prompter.h"

namespace {

class MessageBoxPrompter final : public Prompter {
public:
    QMessageBox::StandardButton prompt(const PromptRequest& r) override
    {
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (r.kind) {
        case PromptRequest::Information:
            icon = QMessageBox::Information;
            break;
        case PromptRequest::Warning:
            icon = QMessageBox::Warning;
            break;
        case PromptRequest::Critical:
            icon = QMessageBox::Critical;
            break;
        case PromptRequest::Question:
            icon = QMessageBox::Question;
            break;
        }
        QMessageBox box(icon, r.title, r.text, r.buttons, r.parent);
        if (!r.informativeText.isEmpty())
            box.setInformativeText(r.informativeText);
        if (r.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(r.defaultButton);
        const int result = box.exec();
        return QMessageBox::StandardButton(result);
    }
};

MessageBoxPrompter messageBoxes;
Prompter* currentPrompter = &messageBoxes;

void show(PromptRequest::Kind kind, QWidget* parent, const QString& title, const QString& text)
{
    PromptRequest r;
    r.kind = kind;
    r.parent = parent;
    r.title = title;
    r.text = text;
    prompter().prompt(r);
}

} // namespace

Prompter& prompter()
{
    return *currentPrompter;
}

void setPrompter(Prompter* p)
{
    currentPrompter = p ? p : &messageBoxes;
}

namespace prompt {

void information(QWidget* parent, const QString& title, const QString& text)
{
    show(PromptRequest::Information, parent, title, text);
}

void warning(QWidget* parent, const QString& title, const QString& text)
{
    show(PromptRequest::Warning, parent, title, text);
}

void critical(QWidget* parent, const QString& title, const QString& text)
{
    show(PromptRequest::Critical, parent, title, text);
}

bool question(QWidget* parent, const QString& title, const QString& text)
{
    PromptRequest r;
    r.kind = PromptRequest::Question;
    r.parent = parent;
    r.title = title;
    r.text = text;
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    return prompter().prompt(r) == QMessageBox::Yes;
}

} // namespace prompt
