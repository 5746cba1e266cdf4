/*
 * Replaces message boxes and file dialogs with scripted answers while a fake object lives. Code
 * under test reaches the fakes through the globally installed prompter and dialog provider. Each
 * call is recorded first and then answered from the front of a queue, so a test fills the queues
 * beforehand and checks the records afterwards.
 */
#include "fakes.h"

FakePrompter::FakePrompter()
{
    setPrompter(this);
}

FakePrompter::~FakePrompter()
{
    setPrompter(nullptr);
}

QMessageBox::StandardButton FakePrompter::prompt(const PromptRequest& r)
{
    seen.append(r);
    // Runs before the answer is picked, so the callback can look at the state behind the box or
    // still append the answer to it.
    if (onPrompt)
        onPrompt(r);
    // Any box that offers Yes asks something, whatever its icon.
    if (r.kind == PromptRequest::Question || (r.buttons & QMessageBox::Yes))
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    return QMessageBox::Ok;
}

QStringList FakePrompter::titles() const
{
    QStringList t;
    for (const PromptRequest& r : seen)
        t << r.title;
    return t;
}

FakeFileDialogs::FakeFileDialogs()
{
    setFileDialogProvider(this);
}

FakeFileDialogs::~FakeFileDialogs()
{
    setFileDialogProvider(nullptr);
}

QString FakeFileDialogs::getOpenFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter)
{
    calls.append({QStringLiteral("open"), caption, dir, filter});
    return next();
}

QStringList FakeFileDialogs::getOpenFileNames(QWidget*, const QString& caption, const QString& dir,
                                              const QString& filter)
{
    calls.append({QStringLiteral("openMany"), caption, dir, filter});
    // Multi-file results have a queue of their own, so they never use up an entry of answers.
    return lists.isEmpty() ? QStringList() : lists.takeFirst();
}

QString FakeFileDialogs::getSaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter)
{
    calls.append({QStringLiteral("save"), caption, dir, filter});
    return next();
}

QString FakeFileDialogs::getExistingDirectory(QWidget*, const QString& caption, const QString& dir)
{
    calls.append({QStringLiteral("dir"), caption, dir, QString()});
    return next();
}

QString FakeFileDialogs::next()
{
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
