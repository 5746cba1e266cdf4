#pragma once
// The TED text of an N5TAP module: a 255-character header, then the standard part ("$" fields up to "$$",
// its checksum in STCHK) and the user part ("@" fields up to "@@", its checksum in UTCHK).
//
// A TED is Latin-1 text, one byte per character: sums, lengths and the module's bytes agree only that way.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ted {

constexpr int HeaderLength = 255;
constexpr int MaxImageLength = 2729;
constexpr int MinWriteTextLength = 2473;

// A TED image split for the editor.
struct Split {
    QString header;
    QString text; // display form: a line break before every "$" and "@", starting at the first "$"
};

// Header and display text of an image; images longer than MaxImageLength are cut first.
Split splitImage(const QString& image);

// The device form of a display or device text with both checksum values written; `header` in front when
// given. A part whose markers are missing or out of order keeps its text as it is.
QString updateChecksums(const QString& text, const QString* header = nullptr);

// The checksum of a run of Latin-1 bytes: the 8-bit two's complement of their sum.
int checksum(const QByteArray& bytes);

// Findings of the editor's syntax check, in the order found; empty when the text may be written.
QStringList checkSyntax(const QString& text);

// The image in a module's reply to a TED read: without its first byte, cut at the first ";" from index 10
// on and at the first zero byte, each byte one character.
QString imageFromReadReply(const QByteArray& reply);

// The bytes of a TED text as a module and a file store them.
QString fromFileBytes(const QByteArray& bytes);

} // namespace ted
