#pragma once
// Scripted stand-ins for the message boxes and file dialogs, installed for one test at a time: each
// installs itself on construction and puts the real thing back on destruction.
#include "filedialogs.h"
#include "prompter.h"

#include <QList>
#include <QStringList>

#include <functional>

class FakePrompter : public Prompter {
public:
    FakePrompter();
    ~FakePrompter() override;

    // Records the request; questions take the next answer (No when none is left), other boxes Ok.
    QMessageBox::StandardButton prompt(const PromptRequest& r) override;
    // The titles of every box shown, in order.
    QStringList titles() const;

    QList<PromptRequest> seen;
    QList<QMessageBox::StandardButton> answers; // for questions, in order; No when exhausted
    std::function<void(const PromptRequest&)> onPrompt;
};

class FakeFileDialogs : public FileDialogProvider {
public:
    struct Call {
        QString kind, caption, dir, filter; // kind: "open", "openMany", "save" or "dir"
    };
    FakeFileDialogs();
    ~FakeFileDialogs() override;

    QString getOpenFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QStringList getOpenFileNames(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QString getSaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QString getExistingDirectory(QWidget*, const QString& caption, const QString& dir) override;

    QList<Call> calls;
    QStringList answers;      // single results, in order; empty (cancel) when exhausted
    QList<QStringList> lists; // results of getOpenFileNames

private:
    QString next();
};
