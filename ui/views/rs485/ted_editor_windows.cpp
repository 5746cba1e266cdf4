/*
 * Puts real windows behind the transparent-mode controller's view interface. Calls from the
 * controller arrive at the overrides, and those that need a window get it from two accessors that
 * build it the first time. Requests from the editor travel back through signal connections made at
 * that same moment. Hiding and the visibility query test the pointers instead, so asking about a
 * window or hiding it does not create one.
 */
#include "ted_editor_windows.h"

#include "dialogteditor.h"
#include "dialogtedprogress.h"
#include "n5taptransparent.h"

TedEditorWindows::TedEditorWindows(N5TAPTransparent* c) : controller(c) {}

dialogTEDitor* TedEditorWindows::editor()
{
    if (!teditor) {
        teditor = std::make_unique<dialogTEDitor>(nullptr, nullptr, true);
        dialogTEDitor* e = teditor.get();
        N5TAPTransparent* c = controller;
        // Connected once, together with the construction, so that later calls of editor() cannot
        // make one click arrive twice.
        QObject::connect(e, &dialogTEDitor::sigTedLoadClicked, c, &N5TAPTransparent::tedLoadClicked);
        QObject::connect(e, &dialogTEDitor::sigTedSaveClicked, c, &N5TAPTransparent::tedSaveClicked);
        QObject::connect(e, &dialogTEDitor::sigTedReadClicked, c, &N5TAPTransparent::tedReadClicked);
        QObject::connect(e, &dialogTEDitor::sigTedWriteClicked, c, &N5TAPTransparent::tedWriteClicked);
        QObject::connect(e, &dialogTEDitor::sigTeditorClosed, c, &N5TAPTransparent::teditorClosed);
    }
    return teditor.get();
}

dialogTEDprogress* TedEditorWindows::progress()
{
    if (!progressWindow)
        progressWindow = std::make_unique<dialogTEDprogress>(nullptr);
    return progressWindow.get();
}

// Defined here because unique_ptr needs the complete dialog types to delete them, and the header
// only declares them.
TedEditorWindows::~TedEditorWindows() = default;

void TedEditorWindows::install(N5TAPTransparent* controller)
{
    if (controller && !controller->hasView())
        controller->setView(std::make_unique<TedEditorWindows>(controller));
}

void TedEditorWindows::clearModuleNames()
{
    editor()->clearChannelNames();
}

void TedEditorWindows::addModuleNames(const QStringList& ids)
{
    editor()->addChannelNames(ids);
}

void TedEditorWindows::showEditor()
{
    editor()->show();
}

void TedEditorWindows::hideEditor()
{
    if (teditor)
        teditor->hide();
}

bool TedEditorWindows::editorVisible() const
{
    return teditor && teditor->isVisible();
}

void TedEditorWindows::showTedText(int moduleIndex, const QString& header, const QString& text)
{
    editor()->slotReceiveTextFromDev(moduleIndex, header, text);
}

void TedEditorWindows::showProgress(const QString& text)
{
    progress()->setStatusText(text);
    // The member can be used directly, since progress() has just made sure that it exists.
    if (progressWindow->isHidden())
        progressWindow->show();
}

void TedEditorWindows::hideProgress()
{
    if (progressWindow && progressWindow->isVisible())
        progressWindow->hide();
}

void TedEditorWindows::message(const QString& text, const QString& informativeText)
{
    tedOkBox(text, informativeText);
}
