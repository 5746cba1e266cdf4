#include "a2l.h"

#include "a2l_lexer.h"
#include "a2l_root.h"
#include "node.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <limits>

A2l::A2l(const QString& fileName, QObject* parent) : QObject(parent), fileName_(fileName) {}

A2l::~A2l() = default;

void A2l::parse()
{
    QElapsedTimer timer;
    timer.start();
    outputText_.clear();
    readAndParse();
    if (root_) {
        const double seconds = double(timer.elapsed()) / 1000.0;
        outputText_.append(QLatin1String("parsing-time: ") + QString::number(seconds, 'g', 6) + QLatin1String(" s"));
    }
}

void A2l::readAndParse()
{
    root_.reset();
    progressCurrent_ = 0;
    progressMaximum_ = 0;
    QFile file(fileName_);
    const bool opened = file.open(QIODevice::ReadOnly);
    const qint64 size = opened ? file.size() : 0;
    if (!opened || size > std::numeric_limits<int>::max() - 1) {
        outputText_.append(QLatin1String("Cannot read file ") + fileName_);
        ok_ = false;
        return;
    }
    // One read into one buffer; a short read keeps only the bytes actually read.
    QByteArray text = file.read(size);
    file.close();
    progressMaximum_ = int(size);

    auto* lexer = new A2lLexer(text);
    connect(lexer, &A2lLexer::returnedToken, this, &A2l::checkProgressStream, Qt::DirectConnection);
    lexer->resetLine();
    auto* errorList = new QStringList;
    root_.reset(createA2lRoot(lexer, errorList, fileName_));
    rootName_ = QFileInfo(fileName_).fileName().toLatin1();
    root_->name = rootName_.constData();
    lexer->releaseInput();
    text.clear();

    if (errorList->isEmpty()) {
        outputText_.append(QStringLiteral("file parsed with success ..."));
        ok_ = true;
    } else {
        ok_ = false;
        qDebug() << "ErrorList:" << *errorList;
        outputText_.append(*errorList);
    }
}

void A2l::checkProgressStream(int delta)
{
    if (progressCurrent_ >= progressMaximum_)
        return;
    const qint64 current = qint64(progressCurrent_) + 2 * qint64(delta);
    progressCurrent_ = int(qMin<qint64>(current, std::numeric_limits<int>::max()));
    if (double(progressCurrent_) / double(progressMaximum_) > 0.98)
        emit incProgressBar(progressMaximum_, progressMaximum_);
    else
        emit incProgressBar(progressCurrent_, progressMaximum_);
}
