#pragma once
// The small busy window the transparent-mode controller shows while it talks to the modules.
#include <QDialog>

class QLabel;
class QProgressBar;

class dialogTEDprogress : public QDialog {
    Q_OBJECT
public:
    explicit dialogTEDprogress(QWidget* parent = nullptr);
    void setStatusText(const QString& text);
    QString statusText() const;

private:
    QLabel* statusNfo;
    QProgressBar* progBar;
};
