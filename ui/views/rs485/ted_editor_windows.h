#pragma once
// The TED editor and progress window of one port's transparent-mode controller: the widgets behind the
// controller's view seam. The controller owns them through the seam.
#include "n5tap_transparent_view.h"

#include <memory>

class N5TAPTransparent;
class dialogTEDitor;
class dialogTEDprogress;

class TedEditorWindows : public N5TapTransparentView {
public:
    // The editor (modal, without parent or modules) and the progress window are made on first use, so that
    // ten pages cost nothing at start-up; the editor's requests go to the controller's slots.
    explicit TedEditorWindows(N5TAPTransparent* controller);
    ~TedEditorWindows() override;

    // Gives the controller its windows unless it has some already.
    static void install(N5TAPTransparent* controller);

    dialogTEDitor* editor();
    dialogTEDprogress* progress();

    void clearModuleNames() override;
    void addModuleNames(const QStringList& ids) override;
    void showEditor() override;
    void hideEditor() override;
    bool editorVisible() const override;
    void showTedText(int moduleIndex, const QString& header, const QString& text) override;
    void showProgress(const QString& text) override;
    void hideProgress() override;
    void message(const QString& text, const QString& informativeText) override;

private:
    N5TAPTransparent* controller;
    std::unique_ptr<dialogTEDitor> teditor;
    std::unique_ptr<dialogTEDprogress> progressWindow;
};
