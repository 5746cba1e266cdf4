/*
 * Builds the info dialog and wires its button.
 */
#include "dialoginfoaim.h"

#include "aim_manual.h"
#include "ui_dialoginfoaim.h"

DialogInfoAim::DialogInfoAim(QWidget* page) : QDialog(page), form(std::make_unique<Ui_DialogInfoAIM>())
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("Info: AIM-Module"));
    connect(form->pushButton, &QPushButton::clicked, this, &QDialog::close);
    // Deferred, because the button is a child and its clicked() is still being emitted.
    connect(form->pushButton, &QPushButton::clicked, this, &QObject::deleteLater);
}

DialogInfoAim::~DialogInfoAim() = default;
