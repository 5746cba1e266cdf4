/*
 * Sends each information box to one shared function object, or to QMessageBox while that object is
 * empty.
 */
#include "dbc_info_box.h"

#include <QMessageBox>

namespace dbcui {

namespace {

InfoBox& installed()
{
    // Built on the first call, so even static initialisers can use it.
    static InfoBox box;
    return box;
}

} // namespace

void information(QWidget* parent, const QString& title, const QString& text)
{
    if (installed()) {
        installed()(parent, title, text);
        return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void setInfoBox(InfoBox box)
{
    installed() = std::move(box);
}

} // namespace dbcui
