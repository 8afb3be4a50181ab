/*
 * Reads and writes an INI-style text file by loading all of its lines on every call and searching
 * them. Section and key names compare without regard to case, and only the first section of a
 * given name, and the first key of a name within it, count. Reads go from readLines through
 * findKey or sectionKeys to valueAt, which undoes the quoting of encodeValue and cuts the value to
 * 2047 characters. Writes read the lines together with their line ending and encoding, change them
 * through applyWrite, and commit the whole file through SafeFile only when some line actually
 * changed. Integer, bool and date access is built on the string reads and writes.
 */
#include "files/IniFile.h"

#include "files/SafeFile.h"

#include "platform/Clock.h"
#include "platform/Failure.h"
#include "platform/TextCodec.h"

#include <QHash>
#include <QTime>

#include <cctype>

namespace {

// Values come back through a 2048-character buffer, terminator included.
constexpr qsizetype kMaxValueLength = 2047;

bool sectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    // A header is any trimmed line that begins with '['; the name is the text up to the first ']',
    // or the rest of the line when there is none, so "[ Main ] x" gives "Main".
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// A key line is "key=value"; comment lines (starting with ';') and lines without '=' hold no key.
bool keyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    // The '=' is looked for in the untrimmed line; the key is trimmed here, while the value keeps
    // its blanks until valueAt trims it.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    // A line such as "=x" names no key and does not count as one.
    if (key->isEmpty())
        return false;
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool quotedLooking(const QString &text)
{
    // At least two characters are required, so a lone '"' does not count as quoted.
    return text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
}

// Loosens a date or time format for reading: "dd"/"MM"/"HH"/"hh"/"mm"/"ss" also accept one digit, as people
// and older files write them. Quoted literal text is kept. Reports whether the year is two-digit.
QString lenientFormat(const QString &format, bool *twoDigitYear, bool fourDigitYear)
{
    QString out;
    bool shortYear = false;
    // The format is read in runs of one repeated letter, so "yyyy" is one run of four and is never
    // taken for "yy".
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Quoted literal text is copied unchanged through its closing quote; a quote that is never
        // closed copies the rest of the format.
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        const QString token = format.mid(i, run);
        // A two-letter run becomes one letter, which Qt reads as one or two digits: "dd.MM.yyyy"
        // becomes "d.M.yyyy" and accepts both "5.3.2026" and "05.03.2026".
        if (run == 2 && QStringLiteral("dMHhms").contains(c))
            out += c;
        else if (c == QLatin1Char('y') && run == 2) {
            shortYear = true;
            out += fourDigitYear ? QStringLiteral("yyyy") : token;
        } else
            out += token;
        i += run;
    }
    if (twoDigitYear)
        *twoDigitYear = shortYear;
    return out;
}

QDate parseDateOnly(const QString &text, const QString &format, int currentYear)
{
    bool twoDigitYear = false;
    const QString lenient = lenientFormat(format, &twoDigitYear, false);
    QDate d = QDate::fromString(text, lenient);
    if (d.isValid() && twoDigitYear) {
        // Qt reads "yy" as 19yy; put the year in the fifty years either side of now instead, so a date
        // written as "3/15/26" in 2026 comes back in 2026.
        int year = (currentYear / 100) * 100 + d.year() % 100;
        if (year > currentYear + 50)
            year -= 100;
        else if (year <= currentYear - 50)
            year += 100;
        d = QDate(year, d.month(), d.day());
        return d;
    }
    if (!d.isValid() && twoDigitYear) // a four-digit year is accepted where two digits are the custom
        d = QDate::fromString(text, lenientFormat(format, nullptr, true));
    return d;
}

bool parseTime(const QString &text, const QString &format)
{
    // The user's format is tried first, loosened, then fixed 24-hour and 12-hour forms with and
    // without seconds; an empty user format is skipped.
    const QString candidates[] = {lenientFormat(format, nullptr, false), QStringLiteral("H:m:s"), QStringLiteral("H:m"),
                                  QStringLiteral("h:m:s AP"), QStringLiteral("h:m AP")};
    for (const QString &f : candidates) {
        // Only whether the time parses matters; its value is discarded, since the caller keeps
        // only the date.
        if (!f.isEmpty() && QTime::fromString(text, f).isValid())
            return true;
    }
    return false;
}

} // namespace

IniFile::IniFile(const QString &path, const Clock *clock) : m_path(path), m_clock(clock) {}

QStringList IniFile::readLines(QString *eol, TextCodec::FileEncoding *encoding) const
{
    // Throws Failure naming the file when something other than a regular file stands there.
    const std::optional<QByteArray> bytes = SafeFile::read(m_path);
    if (!bytes) {
        // A file that is absent yields no lines, LF endings and UTF-8, so the first write creates
        // a UTF-8 file with LF endings.
        if (eol)
            *eol = QStringLiteral("\n");
        if (encoding)
            *encoding = TextCodec::FileEncoding::Utf8;
        return {};
    }
    const QString text = TextCodec::decodeFile(*bytes, encoding);
    if (eol) {
        // Only the first line break decides: a CR before the first LF makes the whole file CRLF
        // when it is written back.
        const qsizetype lf = text.indexOf(QLatin1Char('\n'));
        *eol = (lf > 0 && text.at(lf - 1) == QLatin1Char('\r')) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    // The split leaves an empty last element after a final line break; commit() puts that line
    // break back, so the line count survives a round trip.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        // The trailing CR is removed, so CRLF lines parse and compare like LF lines.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

int IniFile::findKey(const QStringList &lines, const QString &section, const QString &key, int *sectionEnd)
{
    if (sectionEnd)
        *sectionEnd = -1;
    bool inSection = false;
    bool seen = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (sectionHeader(lines.at(i), &name)) {
            if (inSection)
                return -1; // only the first section of that name counts, as for reading
            // seen keeps a later section of the same name from matching once the first has ended.
            inSection = !seen && sameName(name, section);
            if (inSection) {
                seen = true;
                if (sectionEnd)
                    *sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        // sectionEnd follows the last non-blank line of the section, so a new key goes in before
        // the blank lines that separate it from the next section: header 3, key 4, blank 5 gives
        // sectionEnd 5.
        if (!lines.at(i).trimmed().isEmpty() && sectionEnd)
            *sectionEnd = i + 1;
        QString k;
        // The first matching key line is returned; later duplicates are never reached.
        if (keyLine(lines.at(i), &k, nullptr) && sameName(k, key))
            return i;
    }
    return -1;
}

QList<QPair<QString, int>> IniFile::sectionKeys(const QStringList &lines, const QString &section)
{
    QList<QPair<QString, int>> result;
    bool inSection = false;
    bool seen = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (sectionHeader(lines.at(i), &name)) {
            if (inSection)
                break;
            inSection = !seen && sameName(name, section);
            seen = seen || inSection;
            continue;
        }
        QString k;
        // Comments and lines without '=' are skipped; a key repeated in the section is listed each
        // time, in file order.
        if (inSection && keyLine(lines.at(i), &k, nullptr))
            result.append({k, i});
    }
    return result;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    for (const auto &[key, line] : sectionKeys(readLines(nullptr), section))
        result << key;
    return result;
}

QString IniFile::valueAt(const QStringList &lines, int index)
{
    QString k, value;
    // The index comes from findKey or sectionKeys and so always points at a key line; the result
    // of keyLine is not needed.
    keyLine(lines.at(index), &k, &value);
    // Blanks around an unquoted value are trimmed before decoding, and the result is cut to
    // kMaxValueLength characters.
    return decodeValue(value.trimmed()).left(kMaxValueLength);
}

QString IniFile::valueIn(const QStringList &lines, const QString &section, const QString &key,
                         const QString &defaultValue)
{
    const int index = findKey(lines, section, key, nullptr);
    return index < 0 ? defaultValue : valueAt(lines, index);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return valueIn(readLines(nullptr), section, key, defaultValue);
}

QStringList IniFile::readStrings(const QString &section, const QList<QPair<QString, QString>> &keysAndDefaults) const
{
    const QStringList lines = readLines(nullptr);
    // One pass over the section for all the keys (a language file holds hundreds): the first line of each key
    // counts, as for a single read.
    QHash<QString, int> firstLine;
    for (const auto &[key, line] : sectionKeys(lines, section)) {
        // Case-folded, so the lookup below matches names without regard to case, as sameName does
        // for single reads.
        const QString folded = key.toCaseFolded();
        if (!firstLine.contains(folded))
            firstLine.insert(folded, line);
    }
    QStringList values;
    values.reserve(keysAndDefaults.size());
    for (const auto &[key, defaultValue] : keysAndDefaults) {
        const auto found = firstLine.constFind(key.toCaseFolded());
        values << (found == firstLine.constEnd() ? defaultValue : valueAt(lines, *found));
    }
    return values;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString()).trimmed();
    // A missing key and an empty value both give the default.
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    // The hexadecimal branch needs at least one digit after "0x"; "0x" alone goes to the decimal
    // parse, fails there and gives the default.
    if (text.size() > 2 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        const QString digits = text.mid(2);
        // Up to eight hex digits, taken as the 32 bits of the number (0xFFFFFFFF is -1).
        if (digits.size() > 8)
            return defaultValue;
        for (const QChar c : digits) {
            // std::isxdigit takes only unsigned-char values, so anything above 0x7f is rejected
            // first; signs and blanks, as in "0x 1F", also fail here.
            if (c.unicode() > 0x7f || !std::isxdigit(c.unicode()))
                return defaultValue;
        }
        const uint value = digits.toUInt(&ok, 16);
        // The unsigned bits are reinterpreted: 0xFFFFFFFF gives -1 and 0x80000000 gives the lowest
        // int.
        return ok ? static_cast<int>(value) : defaultValue;
    }
    const int value = text.toInt(&ok, 10);
    // A decimal number outside the int range sets ok to false and gives the default.
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any non-zero number counts as true; text that is not a number, such as "yes", gives the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &defaultValue) const
{
    const QString text = readString(section, key, QString());
    // Without a Clock, fixed ISO formats and the system's current year are used.
    const QString dateFormat = m_clock ? m_clock->shortDateFormat() : QStringLiteral("yyyy-MM-dd");
    const QString timeFormat = m_clock ? m_clock->longTimeFormat() : QStringLiteral("HH:mm:ss");
    const int year = m_clock ? m_clock->today().year() : QDate::currentDate().year();
    const QDate date = parseDate(text, dateFormat, timeFormat, year);
    return date.isValid() ? date : defaultValue;
}

QDate IniFile::parseDate(const QString &text, const QString &dateFormat, const QString &timeFormat, int currentYear)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The whole text is tried as a date alone before it is split into a date and a time.
    QDate d = parseDateOnly(t, dateFormat, currentYear);
    if (d.isValid())
        return d;
    // A date followed by a time: try each blank as the border, the last one first, since a date format may
    // hold blanks of its own; a time such as "2:30:00 PM" has one too, so its border lies further left.
    for (qsizetype i = t.size() - 1; i > 0; --i) {
        if (!t.at(i).isSpace())
            continue;
        const QString datePart = t.left(i).trimmed();
        const QString timePart = t.mid(i + 1).trimmed();
        // A blank at either end of the text leaves one part empty and is not tried as the border.
        if (datePart.isEmpty() || timePart.isEmpty())
            continue;
        d = parseDateOnly(datePart, dateFormat, currentYear);
        if (d.isValid() && parseTime(timePart, timeFormat))
            return d;
    }
    return {};
}

QString IniFile::encodeValue(const QString &value)
{
    const bool lineBreak = value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    // Only values with a line break, or that look quoted once trimmed, are quoted: the value "a"
    // in quotes is stored as "\"a\"", so it reads back with its quotes.
    if (!lineBreak && !quotedLooking(value.trimmed()))
        return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString IniFile::decodeValue(const QString &stored)
{
    // Unquoted stored text comes back as it is.
    if (!quotedLooking(stored))
        return stored;
    QString out;
    const qsizetype end = stored.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = stored.at(i);
        if (c == QLatin1Char('"'))
            return stored; // a bare quote inside: not one of ours
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash just before the closing quote leaves the whole stored text undecoded.
        if (i + 1 >= end)
            return stored;
        const QChar e = stored.at(++i);
        // Only the four escapes that encodeValue writes are undone; any other, such as "\t",
        // leaves the whole stored text undecoded.
        if (e == QLatin1Char('\\') || e == QLatin1Char('"'))
            out += e;
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            return stored;
    }
    return out;
}

bool IniFile::applyWrite(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    int sectionEnd = -1;
    const int index = findKey(lines, section, key, &sectionEnd);
    const QString encoded = encodeValue(value);
    if (index >= 0) {
        QString existingKey;
        keyLine(lines.at(index), &existingKey, nullptr);
        // The key keeps the spelling it has in the file; when the new line equals the old one,
        // nothing changes and no commit follows.
        const QString line = existingKey + QLatin1Char('=') + encoded;
        if (line == lines.at(index))
            return false;
        lines[index] = line;
    } else if (sectionEnd >= 0) {
        // The new key goes right after the last non-blank line of the section.
        lines.insert(sectionEnd, key + QLatin1Char('=') + encoded);
    } else {
        // A blank line separates a new section from earlier text, unless the last line is already
        // blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + encoded;
    }
    return true;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString eol;
    TextCodec::FileEncoding encoding;
    QStringList lines = readLines(&eol, &encoding);
    if (applyWrite(lines, section, key, value))
        commit(lines, eol, encoding);
}

void IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &values)
{
    QString eol;
    TextCodec::FileEncoding encoding;
    QStringList lines = readLines(&eol, &encoding);
    bool changed = false;
    for (const auto &[key, value] : values)
        changed = applyWrite(lines, section, key, value) || changed;
    if (changed)
        commit(lines, eol, encoding);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    // Written in decimal, which readInteger parses back.
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    // Stored as "1" or "0", which readBool reads back through readInteger.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    writeString(section, key, dateText(value));
}

QString IniFile::dateText(const QDate &value) const
{
    // With a Clock, the user's short date format is used, which readDate parses back with the same
    // Clock.
    return m_clock ? m_clock->formatShortDate(value) : value.toString(QStringLiteral("yyyy-MM-dd"));
}

void IniFile::commit(const QStringList &lines, const QString &eol, TextCodec::FileEncoding encoding) const
{
    QString text = lines.join(eol);
    // A final line ending follows the last line; an empty list writes an empty file.
    if (!lines.isEmpty())
        text += eol;
    // A file saved as UTF-16 or with a UTF-8 mark stays so, for the editor that made it. Windows-1251 cannot
    // hold every value (a folder name in any script), so such a file becomes UTF-8, which it is read back as.
    if (encoding == TextCodec::FileEncoding::Windows1251)
        encoding = TextCodec::FileEncoding::Utf8;
    // Replaced as a whole: a crash or a full disk in the middle leaves the previous file as it was.
    SafeFile::write(m_path, TextCodec::encodeFile(text, encoding));
}
