#pragma once
#include "a2l_syntax_table.h"
#include "token_kind.h"

#include <QMap>
#include <QString>

#include <string>
#include <string_view>

class Node;

using A2lParameterMap = QMap<std::string, std::string>;

// The fixed parameters a keyword object has read: its grammar entry and the texts of the tokens it accepted, in
// reading order (a refused token leaves no place, so later texts move up). The texts and the array live in
// the parse's arena.
class FixedParameters {
public:
    // Reads one token per expected kind of syntax through reader's nextToken (comments skipped) and keeps the
    // text of each token rule accepts; each other token is consumed and its message ("expected token : <kinds of
    // the mask, joined by or>\nfind token : <found>", and which parameter is missing where a token that is no
    // value stands in its place) goes to refuse (a lenient rule keeps an empty text in place of a token it passes
    // over without a message; a token that cannot be read is never passed over). With required >= 0 the
    // parameters after the first required ones are optional: once that many texts are kept, a token that does
    // not fit ends the reading and is left for the next reader.
    template <class Refuse>
    void read(Node& reader, const A2lItemSyntax& syntax, const TokenRule& rule, Refuse refuse, int required = -1);

    const A2lItemSyntax* syntax() const { return syntax_; }
    void setSyntax(const A2lItemSyntax& syntax) { syntax_ = &syntax; }
    int count() const { return count_; }
    const char* at(int i) const { return i >= 0 && i < count_ ? values_[i] : nullptr; }
    // The text stored at the place of the first parameter of that name (exact); null when none is.
    const char* byName(std::string_view name) const;
    // Each name paired with the text at its place, for the places that both have.
    A2lParameterMap map() const;

private:
    // The loop of read: hands the message of each refused token to refuse.
    void readAll(Node& reader, const A2lItemSyntax& syntax, const TokenRule& rule,
                 void (*refuse)(void* context, const QString& message), void* context, int required);

    const A2lItemSyntax* syntax_ = nullptr;
    const char** values_ = nullptr;
    int count_ = 0;
};

template <class Refuse>
void FixedParameters::read(Node& reader, const A2lItemSyntax& syntax, const TokenRule& rule, Refuse refuse,
                           int required)
{
    readAll(
        reader, syntax, rule, [](void* context, const QString& message) { (*static_cast<Refuse*>(context))(message); },
        &refuse, required);
}
