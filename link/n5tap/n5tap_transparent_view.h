#pragma once
// What the transparent-mode controller shows: the TED editor, the progress window and its message boxes.
// The widgets live above the logger link, so the controller reaches them only through this seam; the RS485
// pages fill it for their port. Without one, messages go to the debug output and nothing is shown.
#include <QString>
#include <QStringList>

class N5TapTransparentView {
public:
    virtual ~N5TapTransparentView() = default;

    // The editor.
    virtual void clearModuleNames() = 0;
    virtual void addModuleNames(const QStringList& ids) = 0;
    virtual void showEditor() = 0;
    virtual void hideEditor() = 0;
    virtual bool editorVisible() const = 0;
    virtual void showTedText(int moduleIndex, const QString& header, const QString& text) = 0;

    // The progress window: the text, then shown when hidden; hidden when visible.
    virtual void showProgress(const QString& text) = 0;
    virtual void hideProgress() = 0;

    // A modal box with an Ok button; returns when it is closed.
    virtual void message(const QString& text, const QString& informativeText) = 0;
};

// The link to the logger's command channel that the controller sends its text commands through.
class N5TapCommandLink {
public:
    virtual ~N5TapCommandLink() = default;
    // The logger's reply; empty when none came within the command time-out.
    virtual QByteArray sendCommand(const QByteArray& command) = 0;
    // The reason of an error reply in words (the logger's error-code table).
    virtual QString errorText(const QByteArray& reply) const = 0;
};
