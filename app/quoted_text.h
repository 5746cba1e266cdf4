#pragma once
// How a message quotes a text of an input file (a word, a name, a line): whole while it is short, else its
// beginning followed by "... (<n> characters)", so that a giant word or line never makes a giant message or
// a box that takes minutes to lay out. The readers of A2L and DBC files both quote this way.
#include <QString>
#include <QStringView>

// How much of a word or name a message quotes.
constexpr int kQuotedLength = 60;

// What stands for the rest of a text cut for a message.
inline QString quotedRest(qint64 length)
{
    return QLatin1String("... (") + QString::number(length) + QLatin1String(" characters)");
}

// text whole up to `limit` characters, else its first `limit` characters and quotedRest.
inline QString quotedText(QStringView text, int limit = kQuotedLength)
{
    if (text.size() <= limit)
        return text.toString();
    return text.left(limit).toString() + quotedRest(text.size());
}
