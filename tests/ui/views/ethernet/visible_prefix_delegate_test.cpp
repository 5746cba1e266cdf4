// Long cells are drawn from their start on one line, and only as much text is laid out as the cell can show.
#include "visible_prefix_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

class OpenDelegate : public VisiblePrefixDelegate {
public:
    using VisiblePrefixDelegate::initStyleOption;
};

QString longHex(int bytes)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = char(i);
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

TEST(VisiblePrefixDelegate, KeepsJustMoreThanTheCellShows)
{
    const QFontMetrics fm(QApplication::font());
    const QString text = longHex(1500);
    struct Case {
        const char* name;
        QString text;
        int width;
    } cases[] = {
        {"empty", QString(), 100},
        {"fits", QStringLiteral("AB CD"), 1000},
        {"long, narrow cell", text, 120},
        {"long, wide cell", text, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = VisiblePrefixDelegate::visibleLength(c.text, fm, c.width);
        ASSERT_LE(n, c.text.size());
        if (fm.horizontalAdvance(c.text) <= c.width) {
            EXPECT_EQ(n, c.text.size());
            continue;
        }
        // What is kept still overflows the cell (so the style elides it as it would the whole text) ...
        EXPECT_GT(fm.horizontalAdvance(c.text.left(n)), c.width);
        // ... and is a small part of it.
        EXPECT_LT(n, c.text.size() / 4);
    }
}

TEST(VisiblePrefixDelegate, PaintsOneLineFromTheStartAndMeasuresEverything)
{
    QStandardItemModel model(1, 1);
    const QString text = longHex(1500);
    model.setData(model.index(0, 0), text);
    OpenDelegate delegate;

    QStyleOptionViewItem paint;
    paint.rect = QRect(0, 0, 300, 20);
    paint.features |= QStyleOptionViewItem::WrapText;
    delegate.initStyleOption(&paint, model.index(0, 0));
    EXPECT_TRUE(text.startsWith(paint.text));
    EXPECT_LT(paint.text.size(), text.size());
    EXPECT_FALSE(paint.features & QStyleOptionViewItem::WrapText);
    EXPECT_EQ(paint.textElideMode, Qt::ElideRight);

    QStyleOptionViewItem measure; // no rectangle: a size hint
    delegate.initStyleOption(&measure, model.index(0, 0));
    EXPECT_EQ(measure.text, text);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), text);
}

} // namespace
