#include "loada2lasync.h"

#include "a2l_progress_texts.h"
#include "ui_loada2lasync.h"

LoadA2lAsync::LoadA2lAsync(QWidget* parent) : QDialog(parent), m_ui(new Ui_DialogYAP)
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Loading A2L File."));
    setModal(true);
}

LoadA2lAsync::~LoadA2lAsync() = default;

QString LoadA2lAsync::status_text() const
{
    return m_ui->statusNfo->text();
}

void LoadA2lAsync::onErrWarnStatus(const QString& errors, const QString& warnings)
{
    m_errorText = errors;
    m_warningText = warnings;
}

void LoadA2lAsync::onMeasurementReadoutStatus(qulonglong count, qulonglong done, const QString& name)
{
    m_ui->statusNfo->setText(a2lMeasurementReadoutText(count, done, name));
}

void LoadA2lAsync::onSomeStatusText(const QString& text)
{
    m_ui->statusNfo->setText(text);
}

void LoadA2lAsync::onLoadFinished(bool)
{
    close();
}
