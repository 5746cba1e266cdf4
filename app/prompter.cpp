/*
 * Sends message and question requests to one replaceable prompter, which by default shows a modal
 * QMessageBox. The functions in `prompt` fill a PromptRequest and pass it to whatever prompter()
 * returns at that moment, so none of them builds a box itself. The installed pointer is the only
 * shared state and is not owned: an installed object has to live until setPrompter puts another
 * one, or nullptr, in its place.
 */
#include "prompter.h"

#include "quoted_text.h"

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
        if (!r.detailedText.isEmpty())
            box.setDetailedText(r.detailedText);
        // NoButton means the request names none; the choice is then left to QMessageBox.
        if (r.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(r.defaultButton);
        // Blocks until the box is closed. The box has standard buttons only, so the result is one
        // of their values and the cast holds.
        const int result = box.exec();
        return QMessageBox::StandardButton(result);
    }
};

// Static storage keeps this fallback available for setPrompter(nullptr) without anyone having to
// create it.
MessageBoxPrompter messageBoxes;
Prompter* currentPrompter = &messageBoxes;

// Leaves the buttons at the request's default, Ok alone, so the answer carries no choice and is
// dropped.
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

// With 1200 warnings the text holds the count line, 5 warnings and "... and 1195 more under Show
// Details."; the details hold the first 1000 and "... and 200 more." Up to 5 warnings appear in
// the text alone, without count or details.
void warnings(QWidget* parent, const QString& title, const QString& lead, const QStringList& list)
{
    // The first few a box shows in its text, and how many its details hold: a list of many thousand lines
    // would take a while to lay out and give no more.
    constexpr int kShown = 5;
    constexpr int kDetailed = 1000;
    constexpr int kWarningLength = 600;
    // Limits the length of a single warning, as the two counts limit their number; both are needed
    // to keep the box small.
    const auto cut = [](const QString& w) { return quotedText(w, kWarningLength); };
    PromptRequest r;
    r.kind = PromptRequest::Warning;
    r.parent = parent;
    r.title = title;
    QStringList lines;
    if (!lead.isEmpty())
        lines << lead;
    if (list.size() > kShown)
        lines << QStringLiteral("%1 warnings, the first %2:").arg(list.size()).arg(kShown);
    for (int i = 0; i < list.size() && i < kShown; ++i)
        lines << cut(list[i]);
    if (list.size() > kShown) {
        lines << QStringLiteral("... and %1 more under Show Details.").arg(list.size() - kShown);
        // Starts again from the first warning, so the details can be read without the text above
        // them.
        QStringList all;
        for (int i = 0; i < list.size() && i < kDetailed; ++i)
            all << cut(list[i]);
        if (list.size() > kDetailed)
            all << QStringLiteral("... and %1 more.").arg(list.size() - kDetailed);
        r.detailedText = all.join(QStringLiteral("\n\n")); // a blank line between warnings of several lines
    }
    r.text = lines.join(QStringLiteral("\r\n"));
    prompter().prompt(r);
}

bool question(QWidget* parent, const QString& title, const QString& text)
{
    PromptRequest r;
    r.kind = PromptRequest::Question;
    r.parent = parent;
    r.title = title;
    r.text = text;
    r.buttons = QMessageBox::Yes | QMessageBox::No;
    // Escape or the close box gives No here, so dismissing the question never counts as consent.
    return prompter().prompt(r) == QMessageBox::Yes;
}

} // namespace prompt
