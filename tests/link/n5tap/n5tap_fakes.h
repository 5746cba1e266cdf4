#pragma once
// A command link that records what the controller sends and answers from a script, and a view that records
// what the controller shows.
#include "n5tap_transparent_view.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace n5taptest {

class FakeLink : public N5TapCommandLink {
public:
    QByteArray sendCommand(const QByteArray& command) override
    {
        sent << command;
        return reply ? reply(command) : QByteArray("OK");
    }
    QString errorText(const QByteArray& r) const override
    {
        return QStringLiteral("logger says ") + QString::fromLatin1(r);
    }

    QList<QByteArray> sent;
    std::function<QByteArray(const QByteArray&)> reply; // default: "OK" to everything
};

// Shared with the test through a pointer: the controller owns the view.
struct ViewLog {
    QStringList calls;    // "clear", "names:<ids joined by |>", "editor on", "editor off", "text:<index>"
    QStringList progress; // every progress text, in order
    QStringList messages; // every box: the text, and " | " with the informative text when there is one
    QString header, text; // of the last TED shown
    bool editorVisible = false;
    bool progressVisible = false;
};

class FakeView : public N5TapTransparentView {
public:
    explicit FakeView(ViewLog* log) : log(log) {}
    void clearModuleNames() override { log->calls << QStringLiteral("clear"); }
    void addModuleNames(const QStringList& ids) override { log->calls << QStringLiteral("names:") + ids.join('|'); }
    void showEditor() override
    {
        log->editorVisible = true;
        log->calls << QStringLiteral("editor on");
    }
    void hideEditor() override
    {
        log->editorVisible = false;
        log->calls << QStringLiteral("editor off");
    }
    bool editorVisible() const override { return log->editorVisible; }
    void showTedText(int index, const QString& header, const QString& text) override
    {
        log->calls << QStringLiteral("text:%1").arg(index);
        log->header = header;
        log->text = text;
    }
    void showProgress(const QString& text) override
    {
        log->progress << text;
        log->progressVisible = true;
    }
    void hideProgress() override { log->progressVisible = false; }
    void message(const QString& text, const QString& informative) override
    {
        log->messages << (informative.isEmpty() ? text : text + QStringLiteral(" | ") + informative);
    }

private:
    ViewLog* log;
};

} // namespace n5taptest
