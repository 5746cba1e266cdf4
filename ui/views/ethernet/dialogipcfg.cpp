#include "dialogipcfg.h"

#include "ui_dialogipconfigui.h"

#include <QRegularExpressionValidator>
#include <QStringList>

DialogIpCfg::DialogIpCfg(QWidget* parent, const QString& address, const QString& title)
    : QDialog(parent), addressAtOpening(address), ui(new Ui_DialogIpConfigUI)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Change IP"));
    ui->groupBox_filters->setTitle(title);

    // The input mask leaves a blank in every empty digit position, so an octet may hold blanks around its
    // digits; above 255 it never matches.
    const QString oct = QStringLiteral(
        "(([ 0]+)|([ 0]*[0-9] *)|([0-9][0-9] )|([ 0][0-9][0-9])|(1[0-9][0-9])|([2][0-4][0-9])|(25[0-5]))");
    const QString dot = QStringLiteral("\\.");
    auto* validator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^") + oct + dot + oct + dot + oct + dot + oct + QStringLiteral("$")), this);
    ui->lineEditIP->setText(address);
    ui->lineEditIP->setValidator(validator);
    ui->lineEditIP->setInputMask(QStringLiteral("000.000.000.000"));
    ui->lineEditIP->setCursorPosition(0);
}

DialogIpCfg::~DialogIpCfg()
{
    delete ui;
}

QString DialogIpCfg::normalized_address(const QString& entry)
{
    const QStringList octets = entry.split(QLatin1Char('.'));
    if (octets.size() != 4)
        return QString();
    QStringList out;
    for (const QString& o : octets) {
        const QString digits = o.trimmed();
        bool ok = false;
        const uint value = digits.toUInt(&ok, 10);
        if (digits.isEmpty() || !ok || value > 255 || digits.size() > 3)
            return QString();
        out << QString::number(value);
    }
    return out.join(QLatin1Char('.'));
}

void DialogIpCfg::on_pushButtonSaveIP_clicked()
{
    const QString address = normalized_address(ui->lineEditIP->text());
    // An octet left empty is no address the logger can use: nothing is handed back, the entry stays open.
    if (address.isEmpty())
        return;
    if (address != addressAtOpening)
        emit ipChanged(address);
    close();
}

void DialogIpCfg::on_pushButtonCancellP_clicked()
{
    close();
}

void DialogIpCfg::on_DialogIpConfigUI_rejected()
{
    close();
    deleteLater();
}
