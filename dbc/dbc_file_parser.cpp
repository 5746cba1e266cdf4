#include "dbc_file_parser.h"

#include "dbc_statement.h"
#include "dbc_text.h"

#include "bitextract.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A vehicle database is a few megabytes; a larger file is no DBC file, and its text would not fit a string.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;
// What a CAN FD frame carries: 64 bytes, so 512 bits; a signal's raw value is at most 64 bits.
constexpr qint32 kMaxDlc = 64;
// What a classic CAN frame carries.
constexpr qint32 kClassicDlc = 8;
constexpr qint32 kMaxStartBit = kMaxDlc * 8 - 1;
constexpr qint32 kMaxBitLength = 64;

// Whether the signal's bits reach past the `dlc` bytes of its message: no frame of it carries the signal, so it
// never gets a value.
bool liesBeyondMessage(const StreamingClass_DBC_Signal& s, int dlc)
{
    static const uint8_t zeros[kMaxDlc] = {};
    return extractRawU64(zeros, dlc, s.startBit, s.bitLength, s.byteOrder).status == ExtractStatus::ShortPayload;
}

QString lineError(QStringView what, int lineNumber, QStringView line)
{
    return QStringLiteral("DBC-File: %1, line number %2 \r\n( %3 )")
        .arg(what.toString(), QString::number(lineNumber), dbctext::quotedLine(line));
}

bool endsWith(QStringView s, char c)
{
    return !s.isEmpty() && s.back() == QLatin1Char(c);
}

bool startsWith(QStringView s, char c)
{
    return !s.isEmpty() && s.front() == QLatin1Char(c);
}

void skipSpace(QStringView s, qsizetype& pos)
{
    while (pos < s.size() && dbctext::isSpace(s[pos]))
        ++pos;
}

// The two numbers of "(a,b)" or "[a|b]" at pos in text, blanks allowed around each: exactly one separator
// inside the brackets. pos moves past the closing bracket.
bool readPair(QStringView text, qsizetype& pos, char open, char close, char separator, double& a, double& b)
{
    skipSpace(text, pos);
    if (pos == text.size() || text[pos] != QLatin1Char(open))
        return false;
    const QChar* const begin = text.data() + pos + 1;
    const QChar* const last = text.data() + text.size();
    const QChar* cut = nullptr;
    int separators = 0;
    const QChar* end = begin;
    for (; end < last && *end != QLatin1Char(close); ++end) {
        if (*end == QLatin1Char(separator)) {
            cut = end;
            ++separators;
        }
    }
    if (end == last)
        return false;
    pos = end - text.data() + 1;
    const auto number = [](const QChar* from, const QChar* to, double& value) {
        while (from < to && dbctext::isSpace(*from))
            ++from;
        while (to > from && dbctext::isSpace(to[-1]))
            --to;
        return dbctext::parseDouble(QStringView(from, to), value);
    };
    return separators == 1 && number(begin, cut, a) && number(cut + 1, end, b);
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

// Where the signal lines that follow belong: to the open message, to a message left out (the pseudo message
// of signals without a message, or one no frame can carry), or to no message.
enum class MessageState { None, Open, LeftOut };

struct OpenMessage {
    bool open = false;
    quint32 id = 0;
    quint32 written = 0; // the identifier as the line writes it
    quint8 extended = 0;
    quint8 dlc = 0;
};

// What reading a line gave besides the record: an error ends the load; a refusal leaves the message or
// signal out and a note reads it differently, each with a warning.
struct LineResult {
    const char* error = nullptr;
    QString refusal;
    QString note;
};

// Lines of one kind that one warning names: the first of them, and how many up to which line.
struct LineRun {
    int count = 0;
    int firstNumber = 0;
    QStringView firstLine;
    int lastNumber = 0;

    void add(int number, QStringView line)
    {
        if (count++ == 0) {
            firstNumber = number;
            firstLine = line;
        }
        lastNumber = number;
    }
};

// Whether the line lets a list go on to the next line: it ends with a comma.
bool continuesList(QStringView line)
{
    const QStringView t = dbctext::trimmed(line);
    return !t.isEmpty() && t.back() == QLatin1Char(',');
}

// A message line; opens the message it describes, or closes the open one.
LineResult readMessage(const dbctext::Tokens& t, OpenMessage& message)
{
    LineResult r;
    if (t.size() < 5) {
        r.error = "Invalid Message-Structure";
        return r;
    }
    message.open = false;
    if (dbctext::equals(t.at(2), "VECTOR__INDEPENDENT_SIG_MSG")) // items hold no white space to trim
        return r; // the pseudo-message of signals without a message: they belong to none
    quint32 number = 0;
    if (!dbctext::parseUInt32(t.at(1), number)) {
        r.error = "Unable to parse Message-ID";
        return r;
    }
    qint32 dlc = 0;
    if (!dbctext::parseInt32(t.at(3), dlc)) {
        r.error = "Unable to parse DLC";
        return r;
    }
    const bool marked = (number & dbctext::kExtendedBit) != 0;
    // Bit 29 or 30 set, with the extended flag or without: no frame carries such an identifier.
    if ((number & ~dbctext::kExtendedBit) > dbctext::kId29Mask) {
        r.refusal = QStringLiteral("Message identifier %1 is beyond 29 bits, the message is left out").arg(number);
        return r;
    }
    if (dlc < 0 || dlc > kMaxDlc) {
        r.refusal = QStringLiteral("DLC %1 is out of range (0 to %2), the message is left out").arg(dlc).arg(kMaxDlc);
        return r;
    }
    message.open = true;
    message.written = number;
    // Some files write 29-bit identifiers without bit 31: as standard frames they could never match.
    message.extended = marked || number > dbctext::kMaxStandardId ? 1 : 0;
    message.id = message.extended != 0 ? number & dbctext::kId29Mask : number;
    message.dlc = quint8(dlc);
    return r;
}

// The position "start|length@order sign" into s.
const char* readPosition(QStringView token, StreamingClass_DBC_Signal& s, QString& refusal)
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
    // A line refused already (for its multiplexor value) keeps that reason.
    if (refusal.isEmpty() && (start < 0 || start > kMaxStartBit))
        refusal = QStringLiteral("Start bit %1 is out of range (0 to %2), the signal is left out").arg(start).arg(kMaxStartBit);
    else if (refusal.isEmpty() && (length < 1 || length > kMaxBitLength))
        refusal = QStringLiteral("Bit length %1 is out of range (1 to %2), the signal is left out").arg(length).arg(kMaxBitLength);
    s.startBit = qint16(start);
    s.bitLength = qint16(length);
    s.byteOrder = order == QLatin1Char('1') ? 1 : 0;
    s.valueType = sign == QLatin1Char('-') ? 1 : 0;
    return nullptr;
}

// The multiplexer indicator "M", "m<value>" or "m<value>M" into s; false when item is none. extended: the
// signal is multiplexed and a multiplexor at once (extended multiplexing), read as multiplexed by its value.
bool readIndicator(QStringView item, StreamingClass_DBC_Signal& s, bool& extended, LineResult& r)
{
    if (dbctext::equals(item, "M")) {
        s.muxType = DBC_MUX_SWITCH;
        return true;
    }
    if (!startsWith(item, 'm'))
        return false;
    if (item.size() == 1) {
        r.note = QStringLiteral("Multiplexed signal without a multiplexor value, read as a plain signal");
        return true;
    }
    extended = item.size() > 2 && endsWith(item, 'M');
    const QStringView value = item.mid(1, item.size() - (extended ? 2 : 1));
    if (!dbctext::parseInt32(value, s.muxValue)) {
        const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        if (value.isEmpty() || !std::all_of(value.begin(), value.end(), digit)) {
            r.error = "Unable to parse multiplexor-value";
            return true;
        }
        r.refusal = QStringLiteral("Multiplexor value %1 is out of range, the signal is left out").arg(value);
    }
    s.muxType = DBC_MUX_MULTIPLEXED;
    return true;
}

// The next item of a signal line at pos: its characters up to white space or ":" (which some writers put
// right after a name, "SG_ A:0|8@1+"). pos moves past it.
QStringView nextItem(QStringView line, qsizetype& pos)
{
    const auto separates = [](QChar c) { return c == QLatin1Char(':') || dbctext::isSpace(c); };
    while (pos < line.size() && separates(line[pos]))
        ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && !separates(line[pos]))
        ++pos;
    return line.mid(start, pos - start);
}

// A signal line of the open message into s; pos is where its keyword ends. The items are read from the line
// in their order, with or without blanks between them ("0|8@1+(2,1)[0|255]\"km\""): the name, the
// multiplexer indicator, the position, factor and offset, the range and the unit; the receivers may be
// missing. Blanks inside the brackets, and the unit's own blanks and colons, stay as written.
LineResult readSignal(QStringView line, qsizetype pos, UnitCache& units, StreamingClass_DBC_Signal& s, bool& extended)
{
    LineResult r;
    const QStringView name = nextItem(line, pos);
    const QStringView indicator = nextItem(line, pos);
    const bool indicated = dbctext::equals(indicator, "M") || startsWith(indicator, 'm');
    QStringView position = indicated ? nextItem(line, pos) : indicator;
    const qsizetype bracket = dbctext::find(position, '(');
    if (bracket >= 0) {
        pos = position.data() + bracket - line.data();
        position = position.left(bracket);
    }
    if (name.isEmpty() || position.isEmpty() || dbctext::trimmed(line.mid(pos)).isEmpty()) {
        r.error = "Invalid line-structure";
        return r;
    }
    if (indicated) {
        readIndicator(indicator, s, extended, r);
        if (r.error)
            return r;
    }
    if ((r.error = readPosition(position, s, r.refusal)))
        return r;
    if (!readPair(line, pos, '(', ')', ',', s.factor, s.offset)) {
        r.error = "Unable to parse factor & offset";
        return r;
    }
    if (!readPair(line, pos, '[', ']', '|', s.minimum, s.maximum)) {
        r.error = "Unable to parse value -minimum & -maximum";
        return r;
    }
    skipSpace(line, pos);
    const qsizetype close = pos < line.size() && line[pos] == QLatin1Char('"') ? dbctext::find(line, '"', pos + 1) : -1;
    if (close < 0) {
        r.error = "Unable to parse value-unit";
        return r;
    }
    s.unit = units.unit(line.mid(pos + 1, close - pos - 1));
    s.name = name.toString();
    return r;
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
    return QStringLiteral("DBC-File: %1 is too large (%2 MiB; at most %3 MiB).")
        .arg(path, QString::number((bytes + (1 << 20) - 1) >> 20), QString::number(kMaxFileBytes >> 20));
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
    m_longMessages.clear();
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

QStringList DBC_File_Parser::classic_can_warnings() const
{
    QSet<quint32> carried;
    for (const StreamingClass_DBC_Signal* s : dbc_signals)
        carried.insert(dbctext::messageKey(s->msgId, s->isExtended != 0));
    QStringList out;
    for (const auto& message : m_longMessages)
        if (carried.contains(message.first))
            out.append(message.second);
    return out;
}

bool DBC_File_Parser::load_dbc_text(const QByteArray& bytes)
{
    last_error.clear();
    warnings.clear();
    message_count = 0;
    m_warnings.clear();
    m_longMessages.clear();
    release_signals();
    const QString text = dbctext::decode(bytes);
    dbctext::LineReader lines(text);
    if (parse_signal_lines(lines) && parse_comment_lines(lines))
        resolve_multiplexing();
    m_signalLines.clear();
    m_muxValues.clear();
    m_passedOver.clear();
    m_joinedStatements.clear();
    m_leftOutSwitches.clear();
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
    m_longMessages.clear();
    message_count = 0;
    release_signals();
    return false;
}

void DBC_File_Parser::warn(const char* what, int lineNumber, QStringView line)
{
    warn(QString::fromLatin1(what), lineNumber, line);
}

void DBC_File_Parser::warn(const QString& what, int lineNumber, QStringView line)
{
    m_warnings.emplace_back(lineNumber, lineError(what, lineNumber, line));
}

void DBC_File_Parser::name_in_warning(const LeftOutSwitch& multiplexor, const QStringList& multiplexed)
{
    constexpr int kShown = 10;
    QStringList shown;
    for (int i = 0; i < multiplexed.size() && i < kShown; ++i)
        shown.append(quotedText(multiplexed[i]));
    QString names = shown.join(QLatin1String(", "));
    if (multiplexed.size() > kShown)
        names += QStringLiteral(" and %1 more").arg(multiplexed.size() - kShown);
    const QString what = QStringLiteral("%1, and with it the %2 signal%3 it multiplexes: %4")
                             .arg(multiplexor.refusal)
                             .arg(multiplexed.size())
                             .arg(QLatin1String(multiplexed.size() == 1 ? "" : "s"), names);
    m_warnings[multiplexor.warning].second = lineError(what, multiplexor.lineNumber, multiplexor.line);
}

bool DBC_File_Parser::parse_signal_lines(dbctext::LineReader& lines)
{
    dbctext::Tokens tokens;
    UnitCache units;
    OpenMessage message;
    MessageState state = MessageState::None;
    LineRun wide;        // message identifiers beyond 11 bits written without the extended flag
    LineRun outside;     // signal lines outside a message, since the last message line
    bool goesOn = false; // the last line that was not blank or a note ended with a comma: a list goes on
    const auto sayOutside = [&] {
        if (outside.count == 1)
            warn("Signal line outside a message, it is left out", outside.firstNumber, outside.firstLine);
        else if (outside.count > 1)
            warn(QStringLiteral("%1 signal lines outside a message are left out, from this line to line %2")
                     .arg(outside.count)
                     .arg(outside.lastNumber),
                 outside.firstNumber, outside.firstLine);
        outside = LineRun();
    };
    QStringView line;
    int lineNumber = 0;
    while (lines.next(line)) {
        ++lineNumber;
        // Most lines are told by their first item alone; "BO_:" and "SG_:" count as their keyword.
        const QStringView raw = dbctext::firstItem(line);
        if (raw.isEmpty())
            continue; // a blank line ends no message: the next statement does
        const qsizetype colon = dbctext::find(raw, ':');
        const QStringView keyword = colon < 0 ? raw : raw.left(colon);
        if (dbctext::equals(keyword, "SG_")) {
            goesOn = continuesList(line);
            if (state == MessageState::None && dbctext::hasMoreAfter(line, raw))
                outside.add(lineNumber, line); // (a keyword alone, as the list of symbols has them, is none)
            if (state != MessageState::Open)
                continue; // the signals of a message left out go with it
            auto s = std::make_unique<StreamingClass_DBC_Signal>();
            s->dlc = message.dlc;
            s->msgId = message.id;
            s->isExtended = message.extended;
            bool extended = false;
            const LineResult r = readSignal(line, keyword.data() + keyword.size() - line.data(), units, *s, extended);
            if (r.error) {
                last_error = lineError(QString::fromLatin1(r.error), lineNumber, line);
                return false;
            }
            if (!r.refusal.isEmpty()) {
                if (s->muxType == DBC_MUX_SWITCH)
                    m_leftOutSwitches.push_back({dbctext::messageKey(message.id, message.extended != 0), s->name,
                                                 lineNumber, line, r.refusal, m_warnings.size()});
                warn(r.refusal, lineNumber, line);
                continue;
            }
            if (!r.note.isEmpty())
                warn(r.note, lineNumber, line);
            if (extended)
                warn("Extended multiplexing is read as simple multiplexing", lineNumber, line);
            if (liesBeyondMessage(*s, message.dlc))
                warn(QStringLiteral("The signal lies beyond its message of %1 bytes: it never gets a value")
                         .arg(message.dlc),
                     lineNumber, line);
            dbc_signals.append(s.release());
            m_signalLines.push_back({lineNumber, line, message.written});
            continue;
        }
        if (dbctext::equals(keyword, "BO_")) {
            goesOn = false;
            sayOutside();
            tokens.split(line);
            const LineResult r = readMessage(tokens, message);
            if (r.error) {
                last_error = lineError(QString::fromLatin1(r.error), lineNumber, line);
                return false;
            }
            if (!r.refusal.isEmpty())
                warn(r.refusal, lineNumber, line);
            state = message.open ? MessageState::Open : MessageState::LeftOut;
            if (message.open)
                ++message_count;
            if (message.open && message.dlc > kClassicDlc) {
                QStringView name = tokens.at(2);
                if (endsWith(name, ':'))
                    name.chop(1);
                m_longMessages.emplace_back(
                    dbctext::messageKey(message.id, message.extended != 0),
                    lineError(
                        QStringLiteral("Message %1 is %2 bytes long, more than a classic CAN frame carries (%3): a "
                                       "classic CAN channel never receives it, nor records its signals")
                            .arg(name.toString(), QString::number(message.dlc), QString::number(kClassicDlc)),
                        lineNumber, line));
            }
            if (message.open && message.extended != 0 && (message.written & dbctext::kExtendedBit) == 0)
                wide.add(lineNumber, line);
            continue;
        }
        if (dbctext::startsWith(raw, "//")) {
            // A note, as some files and editors write them: it changes nothing, unless it is a message line
            // made a note, whose signal lines then belong to no message.
            const QStringView note = dbctext::trimmed(line).mid(2);
            if (dbctext::equals(dbctext::firstItem(note), "BO_"))
                state = MessageState::None;
            continue;
        }
        if (dbctext::beginsComment(line, raw)) {
            // A comment's lines are its text, whatever they begin with.
            state = MessageState::None;
            goesOn = false;
            if (!dbctext::commentEndsOnItsLine(line))
                dbctext::readComment(lines, line, lineNumber, nullptr);
            continue;
        }
        if (dbctext::isStatementKeyword(raw)) {
            // Any other statement ends the message. It goes on to its ";" over as many lines as its writer took
            // (BA_ "GenMsgCycleTime" on one line, BO_ 535 50; on the next), and its texts may go over several lines,
            // whatever those lines begin with: they are stepped over here, and the second pass steps over the same
            // lines or reads them as one.
            state = MessageState::None;
            goesOn = false;
            const int firstNumber = lineNumber;
            const dbctext::StatementExtent extent = dbctext::readStatement(lines, line, lineNumber, true);
            // A value table's extent is the second pass's to read and to warn about.
            if (lineNumber > firstNumber && !dbctext::equals(keyword, "VAL_"))
                m_passedOver.push_back({firstNumber, lineNumber, lines.mark()});
            if (extent.openText && !dbctext::equals(keyword, "VAL_"))
                warn("Text without its closing quote, the statement is passed over", firstNumber, line);
            continue;
        }
        // A line that begins no statement: the rest of a list the line before left open (receivers written
        // over two lines) keeps the message open; anything else ends it.
        if (!goesOn && raw.front() != QLatin1Char(','))
            state = MessageState::None;
        goesOn = continuesList(line);
    }
    sayOutside();
    if (wide.count == 1)
        warn("1 message identifier above 0x7FF is written without the extended flag (bit 31) and is read as a "
             "29-bit identifier",
             wide.firstNumber, wide.firstLine);
    else if (wide.count > 1)
        warn(QStringLiteral("%1 message identifiers above 0x7FF are written without the extended flag (bit 31) and "
                            "are read as 29-bit identifiers")
                 .arg(wide.count),
             wide.firstNumber, wide.firstLine);
    return true;
}
