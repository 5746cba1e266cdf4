#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class Node;

// The parser front: turns one A2L file into a keyword tree. parse() reads the whole file into memory, runs a
// lexer over its bytes (ISO 8859-1) and lets the root keyword class build the tree by recursive descent; every
// problem becomes two lines in the parse's error list, and the parse always runs to the end. isOk() tells
// whether the file was read and the error list stayed empty; outputText() holds the lines for the caller:
// "Cannot read file <path>", or "file parsed with success ..." (or every error line) and
// "parsing-time: <seconds> s". A UTF-16 file is not parsed: A2L files are 8-bit text. messages() holds what
// refused the file, warnings() what was read although the standard does not allow it, or passed over.
//
// The root owns the lexer and the error list of its parse, and this object owns the root: the tree, with every
// text and grammar reference in it, lives until this object is destroyed.
//
// Progress: the lexer's returnedToken reaches checkProgressStream directly, which emits incProgressBar(current,
// maximum) with maximum the file size, and (maximum, maximum) once past 98 %.
//
// One thread: parse() and every read of the tree run on the thread that calls parse().
class A2l : public QObject {
    Q_OBJECT
public:
    explicit A2l(const QString& fileName, QObject* parent = nullptr);
    ~A2l() override;

    // Reads and parses the file and fills the output text. A second call replaces the first tree.
    void parse();
    bool isOk() const { return ok_; }
    QStringList outputText() const { return outputText_; }
    // The root node built by the last parse; null before a parse and after a file that could not be read.
    Node* root() const { return root_.get(); }
    // What kept the last parse from succeeding, one entry per report (a report of the parse is the line naming
    // the class and the line, a line feed, and the message): "Cannot read file <path>: <reason>", the note on a
    // UTF-16 file, or the error list's reports in the order found. Empty after a parse that succeeded.
    const QStringList& messages() const { return messages_; }
    // The warnings of the last parse ("line <n>: <text>"): the first A2lLexer::kMaxWarnings of warningCount().
    const QStringList& warnings() const { return warnings_; }
    int warningCount() const { return warningCount_; }
    // Whether text is UTF-16 (a byte-order mark, or a zero byte beside most characters at its start).
    static bool isUtf16(const QByteArray& text);
    int progressCurrent() const { return progressCurrent_; }
    int progressMaximum() const { return progressMaximum_; }

signals:
    void incProgressBar(int current, int maximum);

public slots:
    // delta: the number of input bytes the lexer read since its previous report.
    void checkProgressStream(int delta);

private:
    void readAndParse();

    std::unique_ptr<Node> root_;
    QString fileName_;
    QStringList outputText_;
    QStringList messages_;
    QStringList warnings_;
    int warningCount_ = 0;
    bool ok_ = true;
    int progressCurrent_ = 0;
    int progressMaximum_ = 0;
    // The root's name (the file name without its folder); the root only points at it.
    QByteArray rootName_;
};
