#pragma once
// Records the information boxes of the A2L selection dialogs and answers their file chooser, for as long as
// it lives. The folders that the chooser remembers go to the test's own settings file.
#include "fakes.h"
#include "test_output.h"

#include <QSettings>
#include <QString>
#include <QStringList>

struct A2lPromptRecorder {
    FakePrompter prompter;
    FakeFileDialogs files; // answers: the chosen paths, in order; cancelled when none is left
    QStringList titles;
    QStringList texts;

    A2lPromptRecorder()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, vkdtest::outputPath("settings"));
        prompter.onPrompt = [this](const PromptRequest& r) {
            titles << r.title;
            texts << r.text;
        };
    }
    A2lPromptRecorder(const A2lPromptRecorder&) = delete;
    A2lPromptRecorder& operator=(const A2lPromptRecorder&) = delete;
};
