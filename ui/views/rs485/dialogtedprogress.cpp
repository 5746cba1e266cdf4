/*
 * Builds a small modal window in code, with a status line above a busy bar that shows activity
 * without a measured progress.
 */
#include "dialogtedprogress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

dialogTEDprogress::dialogTEDprogress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialogTEDprogress"));
    setWindowTitle(QStringLiteral("TEDitor Progress"));
    resize(400, 145);
    setModal(true);
    // Given the dialog as parent, the layout installs itself on it; the widgets are its children
    // too, so Qt deletes them all and no destructor is needed.
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout0"));
    statusNfo = new QLabel(QStringLiteral("Status Text..."), this);
    statusNfo->setObjectName(QStringLiteral("statusNfo"));
    progBar = new QProgressBar(this);
    progBar->setObjectName(QStringLiteral("progBar"));
    progBar->setMaximum(0); // with minimum 0: the moving busy indicator
    progBar->setValue(-1);
    progBar->setTextVisible(false);
    progBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(statusNfo);
    layout->addWidget(progBar);
}

void dialogTEDprogress::setStatusText(const QString& text)
{
    statusNfo->setText(text);
}

QString dialogTEDprogress::statusText() const
{
    // The label itself is the only store of the status text.
    return statusNfo->text();
}
