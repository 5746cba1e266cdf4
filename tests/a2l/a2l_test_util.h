#pragma once
#include "a2l_lexer.h"
#include "node.h"

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace a2ltest {

// A parse in miniature: a lexer over text, the error list and a plain root node on both, as a block keyword
// constructor finds them through its parent.
struct Parse {
    explicit Parse(const QByteArray& text) : lexer(text), root(nullptr, &lexer, &errors, "Node") { lexer.resetLine(); }
    QStringList errors;
    A2lLexer lexer;
    Node root;
};

struct Token {
    TokenKind kind;
    std::string lexeme;
    int line;
};

// Every token up to and including the first Eof.
inline std::vector<Token> lexAll(const QByteArray& text)
{
    A2lLexer lexer(text);
    lexer.resetLine();
    std::vector<Token> tokens;
    for (;;) {
        const TokenKind kind = lexer.getNextToken();
        tokens.push_back({kind, lexer.currentLexeme(), lexer.getLine()});
        if (kind == A2lToken::Eof || tokens.size() > 1000)
            return tokens;
    }
}

using Names = std::vector<std::string>;

// The names of a node's children and of its one-line keywords, in list order.
inline Names childNames(const Node* node)
{
    Names names;
    for (const Node* child : node->children())
        names.push_back(child->name);
    return names;
}

inline Names itemNames(const Node* node)
{
    Names names;
    for (const Item* item : node->optionalItems())
        names.push_back(item->name);
    return names;
}

// The messages of an error list, which holds each error as a location entry followed by its message.
inline QStringList messages(const QStringList& errors)
{
    QStringList out;
    for (int i = 1; i < errors.size(); i += 2)
        out << errors[i];
    return out;
}

inline std::string joined(const QStringList& list)
{
    return list.join(QLatin1Char('|')).toStdString();
}

// Runs body; when it has not returned after ten seconds (it takes microseconds), aborts the test process with
// a message: the faults these tests guard against loop for ever, some eating memory as they go.
template <class Body>
void endsSoon(const char* what, Body body)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
            std::fprintf(stderr, "%s: still running after ten seconds (an endless loop)\n", what);
            std::abort();
        }
    });
    body();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
}

} // namespace a2ltest
