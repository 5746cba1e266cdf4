/*
 * Keeps the on/off state in m_switch and draws it as a thumb placed by m_x. A click flips the
 * state and starts an animation that writes the offset property, so setOffset() moves the thumb
 * and asks for a repaint at each step. setSwitchedOn() bypasses the animation.
 */
#include "slideswitch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

SlideSwitch::SlideSwitch(QWidget* parent) : SlideSwitch(QBrush(QColor(QStringLiteral("#009688"))), parent) {}

SlideSwitch::SlideSwitch(const QBrush& brush, QWidget* parent)
    : QAbstractButton(parent), m_x(0), m_y(0), m_thumb(QColor(QStringLiteral("#d5d5d5"))),
      m_anim(new QPropertyAnimation(this, "offset", this))
{
    // The resting place when off is 8, half of m_height.
    setOffset(m_height / 2);
    m_y = m_height / 2;
    setBrush(brush);
}

SlideSwitch::~SlideSwitch() = default;

QSize SlideSwitch::sizeHint() const
{
    // With height 16 and margin 3 this is 38 by 22.
    return QSize(2 * (m_height + m_margin), m_height + 2 * m_margin);
}

void SlideSwitch::setOffset(int o)
{
    m_x = o;
    update();
}

void SlideSwitch::setSwitchedOn(bool on)
{
    if (on == m_switch)
        return;
    // A slide still running would go on writing the offset and pull the thumb away from the place
    // set below.
    m_anim->stop();
    m_switch = on;
    m_thumb = on ? m_brush : QBrush(QColor(QStringLiteral("#d5d5d5")));
    setOffset(on ? width() - m_height : m_height / 2);
}

void SlideSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_switch = !m_switch;
        m_thumb = m_switch ? m_brush : QBrush(QColor(QStringLiteral("#d5d5d5")));
        if (m_switch) {
            m_anim->setStartValue(m_height / 2);
            m_anim->setEndValue(width() - m_height);
        } else {
            // Starts from the thumb's current place, so a click during the slide to the right does
            // not make it jump.
            m_anim->setStartValue(m_x);
            m_anim->setEndValue(m_height / 2);
        }
        m_anim->setDuration(120);
        m_anim->start();
    }
    // The base class emits clicked from here, so it comes after the flip.
    QAbstractButton::mouseReleaseEvent(event);
}

void SlideSwitch::enterEvent(QEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void SlideSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::NoPen);
    const QRectF track(m_margin, m_margin, width() - 2 * m_margin, height() - 2 * m_margin);
    if (isEnabled()) {
        p.setBrush(m_switch ? brush() : QBrush(Qt::black));
        p.setOpacity(m_switch ? 0.5 : 0.38);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawRoundedRect(track, 8.0, 8.0);
        p.setBrush(m_thumb);
        p.setOpacity(1.0);
    } else {
        p.setBrush(Qt::black);
        p.setOpacity(0.12);
        p.drawRoundedRect(track, 8.0, 8.0);
        p.setOpacity(1.0);
        p.setBrush(QColor(QStringLiteral("#BDBDBD")));
    }
    // At 38 by 22 the thumb spans 0 to 22 when off and 14 to 36 when on.
    p.drawEllipse(QRectF(m_x - m_height / 2, m_y - m_height / 2, height(), height()));
}
