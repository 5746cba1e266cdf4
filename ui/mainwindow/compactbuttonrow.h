#pragma once
#include <QList>
#include <QObject>
#include <QStringList>

class QAbstractButton;
class QLayout;
class QWidget;

// Keeps the main window's top row of buttons within the window on a small screen: while the window is
// narrower than the row with all its texts, the given buttons show their icons only (their tool tips say the
// same as their texts); wider again, the texts come back. The buttons may shrink to their icons, so the row
// never makes the window wider than the screen.
//
// Watches `area`, the widget whose width the row has (the window's central widget). GUI thread only.
class CompactButtonRow : public QObject {
    Q_OBJECT
public:
    CompactButtonRow(QWidget* area, QLayout* row, const QList<QAbstractButton*>& buttons);
    ~CompactButtonRow() override;

    bool isCompact() const { return compact; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measure();
    void fit();
    void setCompact(bool on);

    QWidget* area;
    QLayout* row;
    QList<QAbstractButton*> buttons;
    QStringList texts;
    int fullWidth = 0; // the row with every text, margins of the area's layout included
    bool compact = false;
};
