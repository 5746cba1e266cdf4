#pragma once
// Records the information boxes of the A2L selection dialogs and answers their file chooser, for as long as
// it lives.
#include "a2l_import_prompts.h"

#include <QString>
#include <QStringList>

struct A2lPromptRecorder {
    QStringList titles;
    QStringList texts;
    QString chosenFile;
    QStringList chooserCalls; // "key|caption|filter"

    A2lPromptRecorder()
    {
        a2limportui::setInfoBox([this](QWidget*, const QString& title, const QString& text) {
            titles << title;
            texts << text;
        });
        a2limportui::setOpenFileChooser([this](const QString& key, const QString& caption, const QString& filter,
                                               QWidget*) {
            chooserCalls << key + "|" + caption + "|" + filter;
            return chosenFile;
        });
    }
    ~A2lPromptRecorder()
    {
        a2limportui::setInfoBox({});
        a2limportui::setOpenFileChooser({});
    }
    A2lPromptRecorder(const A2lPromptRecorder&) = delete;
    A2lPromptRecorder& operator=(const A2lPromptRecorder&) = delete;
};
