#include "screenfit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace screenfit {

namespace {

const char* const kFitted = "vkdScreenFitted";

// The content of `dialog` (its layout and every widget in it) into a scroll area that fills the dialog.
void scrollContent(QDialog* dialog)
{
    auto* content = new QWidget;
    // Takes the layout from the dialog together with the widgets it manages.
    content->setLayout(dialog->layout());
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("screenFitScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // The dialog's minimum size is that of the scroll area from now on, not that of the whole content.
    outer->activate();
}

// Fits the window with its frame into `available`, and moves it so that its title bar stays on the screen.
void fitFramed(QWidget* window, const QRect& available)
{
    const QMargins frame = frameMargins(window);
    const QRect inner = available.marginsRemoved(frame);
    const QSize before = window->size();
    fitWindow(window, inner);
    if (window->size() == before && !window->isMaximized()) {
        const QSize framed = before.grownBy(frame);
        if (framed.width() <= available.width() && framed.height() <= available.height())
            return;
    }
    // A top-level window's position is that of its frame.
    const QSize framed = window->size().grownBy(frame);
    QPoint at = window->pos();
    at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() + 1 - framed.width())));
    at.setY(qBound(available.top(), at.y(), qMax(available.top(), available.bottom() + 1 - framed.height())));
    if (at != window->pos())
        window->move(at);
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !w->property(kFitted).toBool() && wanted(w)) {
                w->setProperty(kFitted, true);
                if (const QScreen* screen = w->screen())
                    fitFramed(w, screen->availableGeometry());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool wanted(const QWidget* w)
    {
        if (qobject_cast<const QMainWindow*>(w))
            return true;
        return qobject_cast<const QDialog*>(w) && !qobject_cast<const QMessageBox*>(w)
               && !qobject_cast<const QFileDialog*>(w) && !qobject_cast<const QProgressDialog*>(w);
    }
};

} // namespace

QMargins frameMargins(const QWidget* window)
{
    if (const QWindow* handle = window ? window->windowHandle() : nullptr) {
        const QMargins decorated = handle->frameMargins();
        if (!decorated.isNull())
            return decorated;
    }
    const QStyle* style = window ? window->style() : QApplication::style();
    const int border = 4;
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(border, title + border, border, border);
}

bool fitWindow(QWidget* window, const QRect& available)
{
    if (!window || available.isEmpty())
        return false;
    const QSize wanted = window->size().expandedTo(window->minimumSizeHint());
    if (wanted.width() <= available.width() && wanted.height() <= available.height())
        return false;
    QSize size = wanted;
    bool scrolled = false;
    auto* dialog = qobject_cast<QDialog*>(window);
    const QSize least = window->minimumSizeHint();
    if (dialog && dialog->layout()
        && (least.width() > available.width() || least.height() > available.height())) {
        scrollContent(dialog);
        scrolled = true;
        // Room for the scroll bar, so that a dialog that scrolls one way need not scroll the other way too.
        const int bar = dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dialog);
        if (least.height() > available.height())
            size.rwidth() += bar;
        if (least.width() > available.width())
            size.rheight() += bar;
    }
    window->resize(size.boundedTo(available.size()));
    return scrolled;
}

QObject* install(QApplication& app)
{
    auto* filter = new Filter(&app);
    app.installEventFilter(filter);
    return filter;
}

} // namespace screenfit
