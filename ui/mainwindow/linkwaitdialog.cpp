#include "linkwaitdialog.h"

#include "link_timeouts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

LinkWaitDialog::LinkWaitDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LinkWaitDialog"));
    setWindowTitle(QStringLiteral("Waiting for the logger"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label_wait"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMinimumWidth(320);
    layout->addWidget(label);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // how long it takes is not known
    bar->setTextVisible(false);
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &LinkWaitDialog::reject);
    layout->addWidget(buttons);
    show_timer.setSingleShot(true);
    connect(&show_timer, &QTimer::timeout, this, [this] {
        if (depth > 0)
            show();
    });
    hide_timer.setSingleShot(true);
    connect(&hide_timer, &QTimer::timeout, this, [this] {
        if (depth == 0)
            hide();
    });
    linkwait::setIndicator(this);
}

LinkWaitDialog::~LinkWaitDialog()
{
    linkwait::clearIndicator(this);
}

void LinkWaitDialog::begin(const QString& what, const std::function<void()>& cancel)
{
    label->setText(what + QStringLiteral("..."));
    cancel_waits = cancel;
    hide_timer.stop();
    if (depth++ == 0 && !isVisible())
        show_timer.start(linktime::scaled(ShowAfterMs));
}

void LinkWaitDialog::end()
{
    if (depth > 0 && --depth > 0)
        return;
    show_timer.stop();
    cancel_waits = nullptr;
    // The next step of the same work begins before the event loop runs again; the window stays for it.
    if (isVisible())
        hide_timer.start(0);
}

bool LinkWaitDialog::takesInputFor(const QObject* receiver) const
{
    if (!isVisible())
        return false;
    if (receiver->isWidgetType())
        return static_cast<const QWidget*>(receiver)->window() == this;
    // Input reaches a window before its widgets.
    return receiver == windowHandle();
}

void LinkWaitDialog::reject()
{
    // The dialog stays until the wait it shows has ended; the waits end at once.
    if (cancel_waits)
        cancel_waits();
}
