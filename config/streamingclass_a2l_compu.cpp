/*
 * Writes and reads conversion methods, tables and table rows as versioned blobs. A writer and its
 * reader must name the fields in the same order, since nothing in the blob labels them. The
 * numeric and the verbal table share one pair of templates, which store the table's own fields
 * first and then its rows through the pointer-list helpers. The readers into a pointer all go
 * through recordframe::readNew.
 */
#include "streamingclass_a2l_compu.h"

#include "streaming_frame.h"

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_METHOD& r)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_COMPU_METHOD::kFormatVersion, [&](QDataStream& s) {
        s << r.name << r.long_identifier << r.conversion_type << r.unit;
        // The coefficients are written without a count, so the array sizes, six here and two
        // below, are part of the format.
        for (double c : r.coeffs)
            s << c;
        for (double c : r.coeffs_linear)
            s << c;
        s << r.compu_tab_ref << r.formula;
    });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_METHOD& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> r.name >> r.long_identifier >> r.conversion_type >> r.unit;
        for (double& c : r.coeffs)
            s >> c;
        for (double& c : r.coeffs_linear)
            s >> c;
        s >> r.compu_tab_ref >> r.formula;
    });
}

// Takes the pointer by reference, so that reading can set the caller's own pointer.
QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_METHOD*& r)
{
    return recordframe::readNew(in, r);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_TAB_PAIR& r)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_COMPU_TAB_PAIR::kFormatVersion,
                                  [&](QDataStream& s) { s << r.in_value << r.out_value; });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB_PAIR& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) { s >> r.in_value >> r.out_value; });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB_PAIR*& r)
{
    return recordframe::readNew(in, r);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_VTAB_PAIR& r)
{
    return recordframe::writeBlob(out, StreamingClass_A2L_COMPU_VTAB_PAIR::kFormatVersion,
                                  [&](QDataStream& s) { s << r.value << r.text; });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB_PAIR& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) { s >> r.value >> r.text; });
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB_PAIR*& r)
{
    return recordframe::readNew(in, r);
}

namespace {
// Works for both table types because they inherit the same members from A2lTableRecord. They share
// its kFormatVersion too, so raising that changes the version written for both.
template <typename Table>
QDataStream& writeTable(QDataStream& out, const Table& r)
{
    return recordframe::writeBlob(out, Table::kFormatVersion, [&](QDataStream& s) {
        // number_value_pairs is stored as declared, not taken from the rows: a table declaring 5
        // with only 4 rows still reads back as 5.
        s << r.name << r.long_identifier << r.conversion_type << r.number_value_pairs;
        recordframe::writePtrList(s, r.pairs);
    });
}

template <typename Table>
QDataStream& readTable(QDataStream& in, Table& r)
{
    return recordframe::readBlob(in, [&](recordframe::Fields& s, qint32) {
        s >> r.name >> r.long_identifier >> r.conversion_type >> r.number_value_pairs;
        // The rows are read into a list of their own and replace the old rows only once complete.
        decltype(r.pairs) rows;
        recordframe::readPtrList(s, rows);
        // Must come before the assignment, which would otherwise drop the only pointers to the old
        // rows without deleting them.
        r.clear_pairs();
        // Ownership passes to the table here; the local list holds plain pointers and deletes
        // nothing when it goes.
        r.pairs = rows;
    });
}
} // namespace

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_TAB& r)
{
    return writeTable(out, r);
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB& r)
{
    return readTable(in, r);
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_TAB*& r)
{
    return recordframe::readNew(in, r);
}

QDataStream& operator<<(QDataStream& out, const StreamingClass_A2L_COMPU_VTAB& r)
{
    return writeTable(out, r);
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB& r)
{
    return readTable(in, r);
}

QDataStream& operator>>(QDataStream& in, StreamingClass_A2L_COMPU_VTAB*& r)
{
    return recordframe::readNew(in, r);
}
