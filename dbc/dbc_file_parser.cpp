#include "dbc_file_parser.h"

#include "dbc_statement.h"
#include "dbc_text.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using dbctext::Tokens;

namespace {

constexpr quint32 kExtendedBit = 0x80000000u;
// A vehicle database is a few megabytes; a larger file is no DBC file, and its text would not fit a string.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;

QString lineError(const char* what, int lineNumber, QStringView line)
{
    return QStringLiteral("DBC-File: %1, line number %2 \r\n( %3 )")
        .arg(QLatin1String(what), QString::number(lineNumber), line.toString());
}

bool endsWith(QStringView s, char c)
{
    return !s.isEmpty() && s.back() == QLatin1Char(c);
}

bool startsWith(QStringView s, char c)
{
    return !s.isEmpty() && s.front() == QLatin1Char(c);
}

// The two numbers of "(a,b)" or "[a|b]": exactly one separator inside the brackets.
bool parsePair(QStringView token, char open, char close, char separator, double& a, double& b)
{
    if (token.size() < 2 || !startsWith(token, open) || !endsWith(token, close))
        return false;
    const QStringView inner = token.mid(1, token.size() - 2);
    const qsizetype cut = dbctext::find(inner, separator);
    if (cut < 0 || dbctext::find(inner, separator, cut + 1) >= 0)
        return false;
    return dbctext::parseDouble(inner.left(cut), a) && dbctext::parseDouble(inner.mid(cut + 1), b);
}

// The few distinct units of a file, each made once and shared by the records that carry it.
class UnitCache {
public:
    QString unit(QStringView text)
    {
        for (const QString& known : m_units) {
            if (dbctext::equals(known, text))
                return known;
        }
        QString made = text.toString();
        if (m_units.size() < kSize)
            m_units.push_back(made);
        else
            m_units[m_next++ % kSize] = made;
        return made;
    }

private:
    static constexpr size_t kSize = 16;
    std::vector<QString> m_units;
    size_t m_next = 0;
};

struct OpenMessage {
    bool open = false;
    quint32 id = 0;
    quint8 extended = 0;
    quint8 dlc = 0;
};

// A message line; nullptr when it was read (or passed over), else the error's name.
const char* readMessage(const Tokens& t, OpenMessage& message)
{
    if (t.size() < 5)
        return "Invalid Message-Structure";
    if (dbctext::equals(t.at(2), "VECTOR__INDEPENDENT_SIG_MSG")) // items hold no white space to trim
        return nullptr; // the pseudo-message of signals without a message: neither opens nor closes
    quint32 number = 0;
    if (!dbctext::parseUInt32(t.at(1), number))
        return "Unable to parse Message-ID";
    qint32 dlc = 0;
    if (!dbctext::parseInt32(t.at(3), dlc))
        return "Unable to parse DLC";
    message.open = true;
    message.extended = (number & kExtendedBit) != 0 ? 1 : 0;
    message.id = message.extended != 0 ? number & dbctext::kId29Mask : number;
    message.dlc = quint8(dlc);
    return nullptr;
}

// The position "start|length@order sign" into s.
const char* readPosition(QStringView token, StreamingClass_DBC_Signal& s)
{
    const qsizetype bar = dbctext::find(token, '|');
    const qsizetype at = dbctext::find(token, '@');
    if (bar < 0 || at < 0)
        return "Invalid Signal-Structure";
    if (bar == 0)
        return "Invalid Signal-Structure (start-bit)";
    qint32 start = 0;
    if (!dbctext::parseInt32(token.left(bar), start))
        return "Unable to parse start-bit";
    if (at < bar)
        return "Invalid Signal-Structure (bit-length)";
    qint32 length = 0;
    if (!dbctext::parseInt32(token.mid(bar + 1, at - bar - 1), length))
        return "Unable to parse bit-length";
    if (token.size() != at + 3)
        return "Unable to parse endianess";
    const QChar order = token[at + 1];
    if (order != QLatin1Char('0') && order != QLatin1Char('1'))
        return "Unable to parse endianess";
    const QChar sign = token[at + 2];
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return "Unable to parse value-type";
    s.startBit = qint16(quint16(start));
    s.bitLength = qint16(quint16(length));
    s.byteOrder = order == QLatin1Char('1') ? 1 : 0;
    s.valueType = sign == QLatin1Char('-') ? 1 : 0;
    return nullptr;
}

// The unit: the unit item, joined with the items after it up to the one that ends with a double quote
// (a unit written with blanks), must stand in double quotes.
const char* readUnit(const Tokens& t, int u, UnitCache& units, QString& unit)
{
    int last = u;
    if (!endsWith(t.at(u), '"')) {
        for (int k = u + 1; k < t.size(); ++k) {
            if (endsWith(t.at(k), '"')) {
                last = k;
                break;
            }
        }
    }
    if (!startsWith(t.at(u), '"') || !endsWith(t.at(last), '"'))
        return "Unable to parse value-unit";
    if (last == u) {
        const QStringView token = t.at(u);
        unit = units.unit(token.size() > 2 ? token.mid(1, token.size() - 2) : QStringView());
        return nullptr;
    }
    int length = 0;
    for (int k = u; k <= last; ++k)
        length += int(t.at(k).size());
    unit.reserve(length - 2);
    const auto append = [&unit](QStringView piece) { unit.append(piece.data(), int(piece.size())); };
    append(t.at(u).mid(1));
    for (int k = u + 1; k < last; ++k)
        append(t.at(k));
    append(t.at(last).chopped(1));
    return nullptr;
}

// A signal line of the open message into s. extended: the signal is multiplexed and a multiplexor at once
// (extended multiplexing), read as multiplexed by its value.
const char* readSignal(const Tokens& t, UnitCache& units, StreamingClass_DBC_Signal& s, bool& extended)
{
    if (t.size() < 7)
        return "Invalid line-structure";
    int p = 2; // the position item
    const QStringView indicator = t.at(2);
    if (dbctext::equals(indicator, "M")) {
        s.muxType = DBC_MUX_SWITCH;
        p = 3;
    } else if (startsWith(indicator, 'm')) {
        extended = indicator.size() > 2 && endsWith(indicator, 'M');
        if (!dbctext::parseInt32(indicator.mid(1, indicator.size() - (extended ? 2 : 1)), s.muxValue))
            return "Unable to parse multiplexor-value";
        s.muxType = DBC_MUX_MULTIPLEXED;
        p = 3;
    }
    if (const char* error = readPosition(t.at(p), s))
        return error;
    if (!parsePair(t.at(p + 1), '(', ')', ',', s.factor, s.offset))
        return "Unable to parse factor & offset";
    if (!parsePair(t.at(p + 2), '[', ']', '|', s.minimum, s.maximum))
        return "Unable to parse value -minimum & -maximum";
    if (const char* error = readUnit(t, p + 3, units, s.unit))
        return error;
    s.name = t.at(1).toString();
    return nullptr;
}

QString openError(const QString& path, const QString& reason)
{
    return QStringLiteral("DBC-File: Unable to open %1 \r\n( %2 )").arg(path, reason);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString tooLarge(const QString& path, qint64 bytes)
{
    return QStringLiteral("DBC-File: %1 is too large (%2 MB).")
        .arg(path, QString::number((bytes + (1 << 20) - 1) >> 20));
}

// Why the file that info describes is not read; empty when it is.
QString refusal(const QString& path, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return openError(path, systemError(EISDIR));
    if (!S_ISREG(info.st_mode))
        return openError(path, QStringLiteral("Not a regular file"));
    if (info.st_size > kMaxFileBytes)
        return tooLarge(path, info.st_size);
    return QString();
}

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The whole content of the open file fd, whose size was said to be size. Read to its end all the same (a
// file may hold more than its size says), but never past the limit.
bool readAll(int fd, const QString& path, qint64 size, QByteArray& bytes, QString& error)
{
    bytes.resize(int(std::max<qint64>(size + 1, 1 << 12))); // one more: the read that finds the end
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > kMaxFileBytes) {
                error = tooLarge(path, total);
                return false;
            }
            bytes.resize(int(std::min(total * 2, kMaxFileBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n == 0)
            break;
        if (n > 0) {
            total += n;
        } else if (errno != EINTR) {
            error = QStringLiteral("DBC-File: Unable to read %1 \r\n( %2 )").arg(path, systemError(errno));
            return false;
        }
    }
    bytes.truncate(int(total));
    return true;
}

// A regular file's whole content, or false with the error text. Anything else at the path (a folder, a
// FIFO, a device) is refused before it is opened, since opening a FIFO waits for a writer; should the path
// change in between, the open does not wait either and the open file is checked again. The size is checked
// before anything is read.
bool readRegularFile(const QString& path, QByteArray& bytes, QString& error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0) {
        error = openError(path, systemError(path.isEmpty() ? ENOENT : errno));
        return false;
    }
    error = refusal(path, info);
    if (!error.isEmpty())
        return false;
    const Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
        error = openError(path, systemError(errno));
        return false;
    }
    error = refusal(path, info);
    if (!error.isEmpty())
        return false;
    if (readAll(file.fd, path, info.st_size, bytes, error))
        return true;
    bytes.clear();
    return false;
}

} // namespace

DBC_File_Parser::DBC_File_Parser() = default;

DBC_File_Parser::~DBC_File_Parser()
{
    release_signals();
}

void DBC_File_Parser::release_signals()
{
    qDeleteAll(dbc_signals);
    dbc_signals.clear();
}

bool DBC_File_Parser::load_dbc_file(const QString& path)
{
    last_error.clear();
    warnings.clear();
    release_signals();
    QElapsedTimer timer;
    timer.start();

    QByteArray bytes;
    if (!readRegularFile(path, bytes, last_error))
        return false;
    qDebug() << "readed filesize =" << bytes.size();

    if (!load_dbc_text(bytes))
        return false;
    qDebug() << "dbc-file load processtime=" << timer.elapsed() << "msec";
    return true;
}

bool DBC_File_Parser::load_dbc_text(const QByteArray& bytes)
{
    last_error.clear();
    warnings.clear();
    m_warnings.clear();
    release_signals();
    const QString text = dbctext::decode(bytes);
    dbctext::LineReader lines(text);
    if (parse_signal_lines(lines))
        parse_comment_lines(lines);
    if (last_error.isEmpty()) {
        // Each pass warns in line order; together they are put in order once.
        std::stable_sort(m_warnings.begin(), m_warnings.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& w : m_warnings) {
            qWarning().noquote() << w.second;
            warnings.append(std::move(w.second));
        }
        m_warnings.clear();
        return true;
    }
    m_warnings.clear();
    release_signals();
    return false;
}

void DBC_File_Parser::warn(const char* what, int lineNumber, QStringView line)
{
    m_warnings.emplace_back(lineNumber, lineError(what, lineNumber, line));
}

bool DBC_File_Parser::parse_signal_lines(dbctext::LineReader& lines)
{
    Tokens tokens;
    UnitCache units;
    OpenMessage message;
    QStringView line;
    int lineNumber = 0;
    while (lines.next(line)) {
        ++lineNumber;
        // Most lines are told by their first item alone; only message and signal lines, and a first item
        // with a colon (which leaves the line), need all items.
        const QStringView raw = dbctext::firstItem(line);
        if (raw.isEmpty()) {
            message.open = false;
            continue;
        }
        if (dbctext::beginsComment(line, raw)) {
            // A comment's lines are its text, whatever they begin with.
            message.open = false;
            if (!dbctext::commentEndsOnItsLine(line))
                dbctext::readComment(lines, line, lineNumber, nullptr);
            continue;
        }
        if (dbctext::find(raw, ':') < 0) {
            const bool messageLine = dbctext::equals(raw, "BO_");
            if (!messageLine && (!dbctext::equals(raw, "SG_") || !message.open)) {
                message.open = false; // any other line closes the message; a signal line outside one is skipped
                continue;
            }
        }
        tokens.split(line);
        if (tokens.size() == 0) {
            message.open = false;
            continue;
        }
        const QStringView first = tokens.at(0);
        if (dbctext::equals(first, "BO_")) {
            if (const char* error = readMessage(tokens, message)) {
                last_error = lineError(error, lineNumber, line);
                return false;
            }
            continue;
        }
        if (!message.open)
            continue;
        if (!dbctext::equals(first, "SG_")) {
            message.open = false;
            continue;
        }
        auto* s = new StreamingClass_DBC_Signal();
        s->dlc = message.dlc;
        s->msgId = message.id;
        s->isExtended = message.extended;
        bool extended = false;
        if (const char* error = readSignal(tokens, units, *s, extended)) {
            delete s;
            last_error = lineError(error, lineNumber, line);
            return false;
        }
        if (extended)
            warn("Extended multiplexing is read as simple multiplexing", lineNumber, line);
        dbc_signals.append(s);
    }
    return true;
}
