#pragma once
#include <QDialog>

#include <memory>

class Ui_DialogInfoAIM;

// The small modeless dialog that names AIM as the maker of the strain-gauge module. "Ok" closes and destroys
// it; closing it by the window frame only hides it, and it goes with its parent page.
class DialogInfoAim : public QDialog {
    Q_OBJECT
public:
    explicit DialogInfoAim(QWidget* page);
    ~DialogInfoAim() override;

private:
    std::unique_ptr<Ui_DialogInfoAIM> form;
};
