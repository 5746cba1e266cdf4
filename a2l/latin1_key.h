#pragma once
#include "quoted_text.h"

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The tree's Latin-1 bytes as a QString.
inline QString latin1Text(std::string_view text)
{
    return QString::fromLatin1(text.data(), int(text.size()));
}

// A text for a message with its control characters written out (\f, \v, \x01 ...), so that a form feed or a
// vertical tab of the file never lands raw in a box or a log.
QString withVisibleControls(const QString& text);

// A text of the file as a message quotes it: whole up to kQuotedLength characters, else its first kQuotedLength
// characters followed by "... (<n> characters)", so that a giant word never makes a giant message (or box).
inline QString quotedText(std::string_view text)
{
    if (text.size() <= size_t(kQuotedLength))
        return withVisibleControls(latin1Text(text));
    return withVisibleControls(latin1Text(text.substr(0, size_t(kQuotedLength)))) + quotedRest(qint64(text.size()));
}

inline QString quotedText(const char* text)
{
    return quotedText(std::string_view(text ? text : ""));
}

inline QString quotedText(const QString& text)
{
    return text.size() <= kQuotedLength ? withVisibleControls(text)
                                        : withVisibleControls(text.left(kQuotedLength)) + quotedRest(text.size());
}

// A query argument as the Latin-1 bytes the tree's names are made of, without a heap block for the usual
// short names. A text with a character beyond Latin-1 matches no name: valid() is then false.
class Latin1Key {
public:
    explicit Latin1Key(QStringView text)
    {
        char* out = buffer_;
        if (text.size() > qsizetype(sizeof buffer_)) {
            heap_.resize(size_t(text.size()));
            out = &heap_[0];
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const ushort c = text[i].unicode();
            if (c > 0xFF)
                valid_ = false;
            out[i] = char(c);
        }
        view_ = std::string_view(out, size_t(text.size()));
    }
    Latin1Key(const Latin1Key&) = delete;
    Latin1Key& operator=(const Latin1Key&) = delete;

    bool valid() const { return valid_; }
    std::string_view view() const { return view_; }

private:
    char buffer_[128];
    std::string heap_;
    std::string_view view_;
    bool valid_ = true;
};
