// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/profilefile.h"

#include "platform/core/failure.h"
#include "platform/core/numbers.h"
#include "platform/core/regularfile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// How the file is read and written:
//
// - The file is kept as raw lines, each with its own line end ("\r\n", "\n",
//   or none for a final line without one), so that lines we do not rewrite
//   go back byte for byte. Added lines take the line end of the file's first
//   line, or "\n" in a file that has none.
// - Names and values are UTF-8 in the file.
// - A UTF-8 byte-order mark at the start of the file is skipped on reading
//   and kept on writing.
// - For reading, a line ends at its first NUL byte, as it would for the C
//   string functions that such files were made for.
// - Blanks (spaces and tabs) around a section name, a key and a value are not
//   part of them. Values are not unquoted.
// - A line whose first non-blank character is ';' is a comment. A line
//   starting with '[' is a section header; its name ends at the first ']'.
//   Any other line holding '=' is an entry; lines before the first section
//   belong to no section.
// - Only the first section of a name counts, and within it only the first
//   entry of a key; later duplicates are read by nobody and kept as they are.
// - Names are compared by their first 127 characters, ignoring ASCII case;
//   values are read up to 255 characters. Characters are Unicode code points.
// - A new key goes after the last line of its section that is neither blank
//   nor a comment, so blank lines and comments that lead into the next
//   section stay in front of it. A new section goes at the end of the file.
// - A value is written up to its first line break, which would otherwise
//   start a line of its own.

namespace {

constexpr qsizetype NameLength = 127;
constexpr qsizetype ValueLength = 255;
constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

struct Line {
    QByteArray text;
    QByteArray end;
};

struct Document {
    QList<Line> lines;
    QByteArray lineEnd = "\n";
};

enum class Kind { Blank, Comment, Section, Entry, Other };

struct Classified {
    Kind kind = Kind::Blank;
    QByteArrayView name;
    QByteArrayView value;
};

// Where a key was found, or where it would go.
struct Location {
    qsizetype section = -1;
    qsizetype entry = -1;
    qsizetype insertAt = -1;
};

QString firstCharacters(const QString& text, qsizetype count)
{
    qsizetype i = 0;
    for (qsizetype n = 0; i < text.size() && n < count; ++n) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString name(const QString& text)
{
    return firstCharacters(text, NameLength);
}

bool sameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

Document parse(const QByteArray& bytes)
{
    Document document;
    bool lineEndKnown = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            document.lines.append({bytes.sliced(start), {}});
            break;
        }
        qsizetype textEnd = newline;
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        Line line{bytes.sliced(start, textEnd - start),
                  bytes.sliced(textEnd, newline + 1 - textEnd)};
        if (!lineEndKnown) {
            document.lineEnd = line.end;
            lineEndKnown = true;
        }
        document.lines.append(std::move(line));
        start = newline + 1;
    }
    return document;
}

QByteArray serialize(const Document& document)
{
    QByteArray bytes;
    for (const Line& line : document.lines)
        bytes += line.text + line.end;
    return bytes;
}

Classified classify(const Document& document, qsizetype index)
{
    QByteArrayView text = document.lines[index].text;
    if (index == 0 && text.startsWith(ByteOrderMark))
        text = text.sliced(ByteOrderMark.size());
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text = text.first(nul);
    text = trimmed(text);

    if (text.isEmpty())
        return {Kind::Blank, {}, {}};
    if (text.front() == ';')
        return {Kind::Comment, {}, {}};
    if (text.front() == '[') {
        const QByteArrayView inside = text.sliced(1);
        const qsizetype close = inside.indexOf(']');
        return {Kind::Section, trimmed(close < 0 ? inside : inside.first(close)), {}};
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {Kind::Other, {}, {}};
    return {Kind::Entry, trimmed(text.first(equals)), trimmed(text.sliced(equals + 1))};
}

bool matches(QByteArrayView fileName, const QString& wanted)
{
    return sameName(name(QString::fromUtf8(fileName)), wanted);
}

// section and key are already cut to their significant length.
Location locate(const Document& document, const QString& section, const QString& key)
{
    Location location;
    for (qsizetype i = 0; i < document.lines.size(); ++i) {
        const Classified line = classify(document, i);
        if (line.kind == Kind::Section) {
            if (location.section >= 0)
                break;
            if (matches(line.name, section)) {
                location.section = i;
                location.insertAt = i + 1;
            }
            continue;
        }
        if (location.section < 0 || line.kind == Kind::Blank || line.kind == Kind::Comment)
            continue;
        location.insertAt = i + 1;
        if (line.kind == Kind::Entry && location.entry < 0 && matches(line.name, key))
            location.entry = i;
    }
    return location;
}

// Nothing when the file exists but cannot be read, or is no regular file (a
// named pipe would hold the program up until someone writes to it); an empty
// text when it does not exist.
std::optional<QByteArray> readBytes(const QString& path)
{
    RegularFile::Status status = RegularFile::Status::Failed;
    std::optional<QByteArray> bytes = RegularFile::read(path, nullptr, &status);
    if (status == RegularFile::Status::Missing)
        return QByteArray();
    return bytes;
}

void endLastLine(Document& document, qsizetype before)
{
    if (before > 0 && document.lines[before - 1].end.isEmpty())
        document.lines[before - 1].end = document.lineEnd;
}

void appendSection(Document& document, const QByteArray& header, const QByteArray& entry)
{
    QByteArray prefix;
    // A file of nothing but a byte-order mark keeps it in front of the new
    // section; anywhere else those bytes are text of a line of their own.
    if (document.lines.size() == 1 && document.lines.last().text == ByteOrderMark &&
        document.lines.last().end.isEmpty()) {
        prefix = document.lines.takeLast().text;
    }
    endLastLine(document, document.lines.size());
    document.lines.append({prefix + header, document.lineEnd});
    document.lines.append({entry, document.lineEnd});
}

QString singleLine(const QString& value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\r' || value[i] == u'\n')
            return value.left(i);
    }
    return value;
}

void setEntry(Document& document, const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = name(section);
    const QString keyName = name(key);
    const QByteArray entry = keyName.toUtf8() + '=' + singleLine(value).toUtf8();
    const Location location = locate(document, sectionName, keyName);

    if (location.entry >= 0) {
        document.lines[location.entry].text = entry;
    } else if (location.section >= 0) {
        endLastLine(document, location.insertAt);
        document.lines.insert(location.insertAt, {entry, document.lineEnd});
    } else {
        appendSection(document, '[' + sectionName.toUtf8() + ']', entry);
    }
}

bool saveBytes(const QString& path, const QByteArray& bytes)
{
    if (!QFileInfo(path).absoluteDir().mkpath(u"."_s))
        return false;
    // QSaveFile writes a temporary file next to the target and renames it
    // over the target on commit; until then the target is untouched. It
    // refuses a target that is a directory or not writable. Its commit
    // ignores both a failing flush of its buffer and a failing sync, so both
    // are done and checked here: otherwise a full disk would leave a cut file
    // in the old one's place.
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile copies the old file's permissions as Qt sees them, where the
    // user's bits are what the user may do: for root a read-only file would
    // come back writable (0644), and set-id bits are lost. The mode goes over
    // as it was.
    const bool modeKept = !replacing || ::fchmod(file.handle(), old.st_mode & 07777) == 0;
    if (!modeKept || file.write(bytes) != bytes.size() || !file.flush() ||
        ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

ProfileFile::ProfileFile(QString fileName)
    : m_fileName(std::move(fileName)),
      m_path(m_fileName.contains(u'/') ? m_fileName : profileDirectory() + u'/' + m_fileName)
{
}

QString ProfileFile::profileDirectory()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative paths in XDG variables are to be ignored: they would make the
    // file's place depend on the working directory.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            home = QDir::homePath();
        base = home + u"/.config"_s;
    }
    return QDir::cleanPath(base + u"/orvalis"_s);
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& def) const
{
    const Document document = parse(readBytes(m_path).value_or(QByteArray()));
    const Location location = locate(document, name(section), name(key));
    if (location.entry < 0)
        return def;
    const QByteArrayView value = classify(document, location.entry).value;
    return firstCharacters(QString::fromUtf8(value), ValueLength);
}

qint32 ProfileFile::readInteger(const QString& section, const QString& key, qint32 def) const
{
    const QString text = readString(section, key, QString());
    return Numbers::parseInteger(text, Numbers::HexPrefix::DollarOrZeroX).value_or(def);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A file that exists but cannot be read is not replaced: its other lines
    // would be lost.
    const std::optional<QByteArray> old = readBytes(m_path);
    if (!old)
        throw Failure(u"Unable to write to %1"_s.arg(m_fileName));
    Document document = parse(*old);
    setEntry(document, section, key, value);
    if (!saveBytes(m_path, serialize(document)))
        throw Failure(u"Unable to write to %1"_s.arg(m_fileName));
}

void ProfileFile::writeInteger(const QString& section, const QString& key, qint32 value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}
