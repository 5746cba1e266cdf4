/*
 * Routes the two dialog calls through replaceable function slots: a call runs the installed
 * function when its slot holds one and otherwise falls back to the Qt dialog built here. Each slot
 * is a function-local static that starts empty, and the accessors return it by reference so that a
 * setter's assignment reaches the object the next call tests.
 */
#include "a2l_import_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace a2limportui {
namespace {

void messageBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

QString rememberedFolderChooser(const QString& key, const QString& caption, const QString& filter, QWidget* parent)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("TALVO"), QStringLiteral("VKD"));
    const QString saved = settings.value(key).toString();
    // A remembered folder that no longer exists gives an empty start, which leaves the starting
    // directory to Qt.
    const QString start = !saved.isEmpty() && QFileInfo(saved).isDir() ? saved : QString();
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, start, filter);
    // Cancelling yields an empty path and keeps the stored folder; choosing /data/x.a2l stores
    // /data.
    if (!chosen.isEmpty() && QFileInfo::exists(chosen))
        settings.setValue(key, QFileInfo(chosen).path());
    return chosen;
}

InfoBox& infoBox()
{
    static InfoBox box;
    return box;
}

OpenFileChooser& fileChooser()
{
    static OpenFileChooser chooser;
    return chooser;
}

} // namespace

void information(QWidget* parent, const QString& title, const QString& text)
{
    if (infoBox())
        infoBox()(parent, title, text);
    else
        messageBox(parent, title, text);
}

QString openFileWithKey(const QString& key, const QString& caption, const QString& filter, QWidget* parent)
{
    if (fileChooser())
        return fileChooser()(key, caption, filter, parent);
    return rememberedFolderChooser(key, caption, filter, parent);
}

void setInfoBox(InfoBox box)
{
    infoBox() = std::move(box);
}

void setOpenFileChooser(OpenFileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

} // namespace a2limportui
