/*
 * Checks the row filter of the signal table against a small standard item model, so that a failure
 * points at the filter and not at the table behind it. The fixture fills six rows and attaches the
 * filter. A test then passes set_sorting_string a column, a text, a ticked-rows switch and the
 * columns to search for ticks, and compares the names left over, in source order. A later call
 * replaces the earlier rule, so one filter serves a series of cases.
 */
#include "filtermodel_a2l_signals.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Names in column 0, descriptions in column 1, check boxes in columns 4 to 6.
class FilterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList names{"ABCDEF", "abc_x", "xabc", "xABCx", "def", "other"};
        source.setColumnCount(7);
        for (const QString& n : names) {
            QList<QStandardItem*> row;
            row << new QStandardItem(n) << new QStandardItem(n + " text");
            for (int c = 2; c < 7; ++c) {
                auto* item = new QStandardItem;
                if (c >= 4)
                    item->setData(int(Qt::Unchecked), Qt::CheckStateRole);
                row << item;
            }
            source.appendRow(row);
        }
        filter.setSourceModel(&source);
    }

    QStringList shown() const
    {
        QStringList out;
        for (int r = 0; r < filter.rowCount(); ++r)
            out << filter.data(filter.index(r, 0)).toString();
        return out;
    }

    QStandardItemModel source;
    FilterModel_A2L_Signals filter;
};

TEST_F(FilterFixture, TextRules)
{
    // A single word matches as a prefix without regard to case, or anywhere in the text after a
    // leading "*". Several words match whole texts, so "abc def" finds def but not ABCDEF.
    const struct {
        const char* text;
        QStringList rows;
    } cases[] = {
        {"  abc ", {"ABCDEF", "abc_x"}},
        {"*abc", {"ABCDEF", "abc_x", "xabc", "xABCx"}},
        {"*BCx", {"xABCx"}},
        {"abc def", {"def"}},
        {"ABCDEF\r\ndef\tXABC", {"ABCDEF", "xabc", "def"}},
        {"*", {"ABCDEF", "abc_x", "xabc", "xABCx", "def", "other"}},
        {"", {"ABCDEF", "abc_x", "xabc", "xABCx", "def", "other"}},
        {"* abc_x", {"abc_x"}}, // in a word list "*" is just a word
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        filter.set_sorting_string(0, QString::fromUtf8(c.text), false, {});
        EXPECT_EQ(shown(), c.rows) << c.text;
    }
    // Two words make a word list here too: "def t" is a prefix of "def text" but neither word
    // equals a description.
    filter.set_sorting_string(1, "def t", false, {});
    EXPECT_EQ(shown(), QStringList());
    filter.set_sorting_string(1, "DEF", false, {});
    EXPECT_EQ(shown(), QStringList({"def"}));
}

TEST_F(FilterFixture, SelectionsOnlyKeepsRowsTickedInTheListedColumns)
{
    source.item(1, 4)->setData(int(Qt::Checked), Qt::CheckStateRole);
    source.item(2, 5)->setData(int(Qt::Checked), Qt::CheckStateRole);
    source.item(3, 6)->setData(int(Qt::Checked), Qt::CheckStateRole);
    filter.set_sorting_string(0, "", true, {4, 5});
    EXPECT_EQ(shown(), QStringList({"abc_x", "xabc"}));
    // Text and tick must both fit: xABCx also begins with x, but its tick is in column 6, which is
    // not listed.
    filter.set_sorting_string(0, "x", true, {4, 5});
    EXPECT_EQ(shown(), QStringList({"xabc"}));
    filter.set_sorting_string(0, "", true, {});
    EXPECT_EQ(shown(), QStringList());
}

TEST_F(FilterFixture, HeadersAreTheSourcesUnmapped)
{
    // Row 0 of the filter is now source row 4, yet it has to carry the header of source row 0, so
    // the visible numbers run on without gaps.
    filter.set_sorting_string(0, "def", false, {});
    EXPECT_EQ(filter.headerData(0, Qt::Vertical).toString(), source.headerData(0, Qt::Vertical).toString());
    EXPECT_EQ(FilterModel_A2L_Signals::filter_words("  a\r\n\tb  c "), QStringList({"a", "b", "c"}));
}

} // namespace
