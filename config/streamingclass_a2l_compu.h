#pragma once
// Computation methods and conversion tables of an A2L module: how a measurement's raw value becomes a
// physical one. A table owns its rows; the module owns methods and tables. GUI thread only.
#include <QDataStream>
#include <QList>
#include <QString>
#include <QtGlobal>

// Conversion type of a computation method or table, one byte.
enum A2lConversionType_t : quint8 {
    A2L_CONV_IDENTICAL = 0,
    A2L_CONV_FORM = 1,
    A2L_CONV_LINEAR = 2,
    A2L_CONV_RAT_FUNC = 3,
    A2L_CONV_TAB_INTP = 4,
    A2L_CONV_TAB_NOINTP = 5,
    A2L_CONV_TAB_VERB = 6,
};

class StreamingClass_A2L_COMPU_METHOD {
public:
    static constexpr qint32 kFormatVersion = 1;

    quint8 get_conversionType() const { return conversion_type; }

    QString name;
    QString long_identifier;
    quint8 conversion_type = A2L_CONV_IDENTICAL;
    QString unit;
    double coeffs[6] = {};        // RAT_FUNC a, b, c, d, e, f
    double coeffs_linear[2] = {}; // LINEAR a, b
    QString compu_tab_ref;        // name of the numeric or verbal table
    QString formula;              // FORM text
};

// Row of a numeric table: raw value -> physical value.
class StreamingClass_A2L_COMPU_TAB_PAIR {
public:
    static constexpr qint32 kFormatVersion = 1;
    double in_value = 0.0;
    double out_value = 0.0;
};

// Row of a verbal table: raw value -> text.
class StreamingClass_A2L_COMPU_VTAB_PAIR {
public:
    static constexpr qint32 kFormatVersion = 1;
    qint32 value = 0;
    QString text;
};

// A table owns its rows: they go with the table, and a reader replaces them (old rows deleted first).
// Tables are not copied by value; copy one through its blob (recordframe::deepCopy).
template <typename Pair, quint8 DefaultType>
class A2lTableRecord {
public:
    static constexpr qint32 kFormatVersion = 1;

    A2lTableRecord() = default;
    A2lTableRecord(const A2lTableRecord&) = delete;
    A2lTableRecord& operator=(const A2lTableRecord&) = delete;
    ~A2lTableRecord() { clear_pairs(); }

    // Deletes every row, first to last.
    void clear_pairs()
    {
        QList<Pair*> doomed;
        doomed.swap(pairs);
        for (Pair* p : doomed)
            delete p;
    }

    QString name;
    QString long_identifier;
    quint8 conversion_type = DefaultType;
    qint16 number_value_pairs = 0; // as the file declares it; not checked against the row count
    QList<Pair*> pairs;            // owned
};

class StreamingClass_A2L_COMPU_TAB : public A2lTableRecord<StreamingClass_A2L_COMPU_TAB_PAIR, A2L_CONV_TAB_NOINTP> {};
class StreamingClass_A2L_COMPU_VTAB : public A2lTableRecord<StreamingClass_A2L_COMPU_VTAB_PAIR, A2L_CONV_TAB_VERB> {};

// Blobs of format version 1. Every version is read as the version-1 layout.
QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_METHOD& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_METHOD& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_METHOD*& r);

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_TAB_PAIR& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB_PAIR& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB_PAIR*& r);

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_VTAB_PAIR& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB_PAIR& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB_PAIR*& r);

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_TAB& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB*& r);

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_VTAB& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB& r);
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB*& r);
