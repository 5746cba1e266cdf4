/*
 * Loads one A2L file into memory, lets the root node build the keyword tree from a lexer over
 * those bytes, and copies the outcome into the lists the accessors return. parse() times the work;
 * readAndParse() clears the previous results, refuses a file that cannot be opened, is too large
 * or is UTF-16, and otherwise hands a new lexer and error list to the root. While the tree grows,
 * the lexer's byte reports drive the progress signal.
 */
#include "a2l.h"

#include "a2l_lexer.h"
#include "a2l_root.h"
#include "node.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

A2l::A2l(const QString& fileName, QObject* parent) : QObject(parent), fileName_(fileName) {}

A2l::~A2l() = default;

void A2l::parse()
{
    QElapsedTimer timer;
    timer.start();
    outputText_.clear();
    readAndParse();
    // A refused file leaves the root null and gets no timing line; a file with parse errors still
    // gets one.
    if (root_) {
        const double seconds = double(timer.elapsed()) / 1000.0;
        outputText_.append(QLatin1String("parsing-time: ") + QString::number(seconds, 'g', 6) + QLatin1String(" s"));
    }
}

void A2l::readAndParse()
{
    // The old tree goes first: its name points into rootName_, which is overwritten further down.
    root_.reset();
    progressCurrent_ = 0;
    progressMaximum_ = 0;
    messages_.clear();
    warnings_.clear();
    warningCount_ = 0;
    QFile file(fileName_);
    const bool opened = file.open(QIODevice::ReadOnly);
    const qint64 size = opened ? file.size() : 0;
    if (!opened || size > A2lLexer::kMaxTotalBytes) {
        outputText_.append(QLatin1String("Cannot read file ") + fileName_);
        messages_.append(outputText_.last() + QLatin1String(": ")
                         + (opened ? QStringLiteral("the file is too large") : file.errorString()));
        ok_ = false;
        return;
    }
    // One read into one buffer; a short read keeps only the bytes actually read.
    QByteArray text = file.read(size);
    file.close();
    progressMaximum_ = int(size);
    if (isUtf16(text)) {
        outputText_.append(QStringLiteral("The file is UTF-16 text: A2L files are read as 8-bit text (ISO 8859-1)"));
        messages_.append(outputText_.last());
        ok_ = false;
        return;
    }

    auto* lexer = new A2lLexer(text);
    connect(lexer, &A2lLexer::returnedToken, this, &A2l::checkProgressStream, Qt::DirectConnection);
    lexer->resetLine();
    lexer->setSourcePath(fileName_);
    auto* errorList = new QStringList;
    lexer->setErrorList(errorList);
    root_.reset(createA2lRoot(lexer, errorList, fileName_));
    warnings_ = lexer->warnings();
    warningCount_ = lexer->warningCount();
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
        // Each report is a line naming the class and the line, then the message.
        for (int i = 0; i + 1 < errorList->size(); i += 2)
            messages_.append(errorList->at(i) + QLatin1Char('\n') + errorList->at(i + 1));
    }
}

bool A2l::isUtf16(const QByteArray& text)
{
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        return true;
    // Without a byte-order mark: ASCII text in UTF-16 has a zero byte beside every character.
    const int n = std::min(text.size(), 64) & ~1;
    // At most 64 bytes are looked at, in pairs; fewer than two pairs are too little to judge by.
    if (n < 4)
        return false;
    int evenZeros = 0;
    int oddZeros = 0;
    for (int i = 0; i < n; i += 2) {
        evenZeros += text[i] == 0;
        oddZeros += text[i + 1] == 0;
    }
    // Zeros must fill one side of at least three quarters of the pairs: with n = 64, 24 of 32.
    // Zeros at even places mean the high byte comes first, at odd places the low byte.
    return evenZeros * 4 >= n * 3 / 2 || oddZeros * 4 >= n * 3 / 2;
}

void A2l::checkProgressStream(int delta)
{
    // Also keeps a maximum of 0 out of the division below.
    if (progressCurrent_ >= progressMaximum_)
        return;
    // Summed in 64 bits and then capped, so the int counter cannot overflow.
    const qint64 current = qint64(progressCurrent_) + 2 * qint64(delta);
    progressCurrent_ = int(qMin<qint64>(current, std::numeric_limits<int>::max()));
    if (double(progressCurrent_) / double(progressMaximum_) > 0.98)
        emit incProgressBar(progressMaximum_, progressMaximum_);
    else
        emit incProgressBar(progressCurrent_, progressMaximum_);
}
