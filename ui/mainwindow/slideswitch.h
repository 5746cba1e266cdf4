#pragma once
#include <QAbstractButton>
#include <QBrush>

class QPropertyAnimation;

// An on/off control drawn as a sliding switch: a rounded track and a round thumb that slides right
// when switched on. A left-button click toggles the state before `clicked` is emitted, so the owner
// reads the new state with isSwitchedOn(). QAbstractButton's own checked state plays no part.
class SlideSwitch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int offset READ offset WRITE setOffset)
    Q_PROPERTY(QBrush brush READ brush WRITE setBrush)

public:
    explicit SlideSwitch(QWidget* parent = nullptr);
    SlideSwitch(const QBrush& brush, QWidget* parent = nullptr);
    ~SlideSwitch() override;

    QSize sizeHint() const override;

    int offset() const { return m_x; }
    void setOffset(int o);
    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush& brush) { m_brush = brush; }

    bool isSwitchedOn() const { return m_switch; }
    // Sets the position from the owner: the thumb is placed at once and no `clicked` is emitted.
    void setSwitchedOn(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_switch = false;
    int m_x;
    int m_y;
    int m_height = 16;
    int m_margin = 3;
    QBrush m_thumb;
    QBrush m_brush;
    QPropertyAnimation* m_anim;
};
