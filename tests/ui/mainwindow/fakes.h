/*
 * Stands in for the user in tests of code that opens message boxes or file dialogs. Each fake
 * installs itself as the global provider when constructed, records every request it receives, and
 * replies from queues the test fills beforehand. An empty queue acts as No or as a cancelled
 * dialog, so a test never waits for input.
 */
#pragma once
// Scripted stand-ins for the message boxes and file dialogs, installed for one test at a time.
#include "filedialogs.h"
#include "prompter.h"

#include <QList>
#include <QStringList>

#include <functional>

class FakePrompter : public Prompter {
public:
    FakePrompter() { setPrompter(this); }
    // Resets the provider to null instead of restoring an earlier one, so two fakes must not be
    // nested.
    ~FakePrompter() override { setPrompter(nullptr); }

    QMessageBox::StandardButton prompt(const PromptRequest& r) override
    {
        seen.append(r);
        // Runs after the request is recorded and before the answer is taken, so the callback can
        // inspect the request or still queue its answer.
        if (onPrompt)
            onPrompt(r);
        if (r.kind == PromptRequest::Question)
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        return QMessageBox::Ok;
    }
    QStringList titles() const
    {
        QStringList t;
        for (const PromptRequest& r : seen)
            t << r.title;
        return t;
    }

    QList<PromptRequest> seen;
    QList<QMessageBox::StandardButton> answers; // for questions, in order; No when exhausted
    std::function<void(const PromptRequest&)> onPrompt;
};

class FakeFileDialogs : public FileDialogProvider {
public:
    struct Call {
        QString kind, caption, dir, filter;
    };
    FakeFileDialogs() { setFileDialogProvider(this); }
    ~FakeFileDialogs() override { setFileDialogProvider(nullptr); }

    QString getOpenFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        calls.append({QStringLiteral("open"), caption, dir, filter});
        return next();
    }
    QStringList getOpenFileNames(QWidget*, const QString& caption, const QString& dir,
                                 const QString& filter) override
    {
        calls.append({QStringLiteral("openMany"), caption, dir, filter});
        return lists.isEmpty() ? QStringList() : lists.takeFirst();
    }
    QString getSaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        calls.append({QStringLiteral("save"), caption, dir, filter});
        return next();
    }
    QString getExistingDirectory(QWidget*, const QString& caption, const QString& dir) override
    {
        calls.append({QStringLiteral("dir"), caption, dir, QString()});
        return next();
    }

    QList<Call> calls;
    QStringList answers;      // single results, in order; empty (cancel) when exhausted
    QList<QStringList> lists; // results of getOpenFileNames

private:
    // Open, save and directory dialogs draw from this one queue, so answers must be queued in the
    // order the dialogs appear, whatever their kind.
    QString next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }
};
