// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/mapedits.h"

#include "meaning/codetext.h"
#include "meaning/mapreader.h"
#include "meaning/meaningtext.h"
#include "meaning/unicodenames.h"
#include "platform/core/regularfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// TECkit refuses a rule whose output is longer than 255 units; a meaning is
// a character or a short sequence, so the editor takes far fewer.
constexpr qsizetype MaxPoints = 32;
constexpr qsizetype TeckitMaxPoints = 255;
// Enough of a family's name for a person to recognise it in the header.
constexpr qsizetype MaxNameInComment = 200;

QString hex(uint value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

// What an entry may give: a scalar value other than U+0000. TECkit would
// write a NUL, but the text goes on to the clipboard and the word processor,
// where a NUL ends it.
bool isWritable(char32_t point)
{
    return point != 0 && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
}

// A QString holding only whole characters (toUcs4 would quietly turn a lone
// surrogate into U+FFFD).
bool isWellFormed(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

QString fromPoint(uint point)
{
    const char32_t c = char32_t(point);
    return QString::fromUcs4(&c, 1);
}

// Why a text cannot be a rule's output; empty when it can.
QString whyNotWritable(const QString& text, qsizetype maxPoints = MaxPoints)
{
    if (text.isEmpty())
        return u"an entry holds at least one character"_s;
    if (!isWellFormed(text))
        return u"the text holds half of a surrogate pair"_s;
    const QList<uint> points = text.toUcs4();
    if (points.size() > maxPoints)
        return u"a meaning holds at most %1 characters"_s.arg(maxPoints);
    for (uint point : points) {
        if (!isWritable(point))
            return u"U+%1 is no character a map can give"_s.arg(hex(point, 4));
    }
    return {};
}

// A family's name as a comment may hold it: a line break would end the
// comment and start a rule, and TECkit joins a line that ends with a
// backslash to the next one, so controls, line and paragraph separators,
// invisible format characters and backslashes become '?'.
QString forComment(const QString& family)
{
    QString shown;
    const QList<uint> points = family.toUcs4();
    for (uint point : points) {
        const QChar::Category category = QChar::category(char32_t(point));
        const bool unsafe = point == u'\\' || category == QChar::Other_Control ||
                            category == QChar::Other_Format || category == QChar::Other_Surrogate ||
                            category == QChar::Other_NotAssigned ||
                            category == QChar::Separator_Line ||
                            category == QChar::Separator_Paragraph || point == 0xFFFD;
        shown += unsafe ? QString(u'?') : fromPoint(point);
        if (shown.size() >= MaxNameInComment) {
            shown += u"..."_s;
            break;
        }
    }
    return shown;
}

// An EncodingName of plain ASCII letters, digits and hyphens, which no
// quote, semicolon or backslash in a family's name can break.
QByteArray encodingName(const QString& family, const char* kind)
{
    QByteArray name = QByteArray("Orvalis-") + kind;
    QByteArray part;
    for (QChar c : family) {
        const char16_t u = c.unicode();
        const bool plain =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (plain)
            part.append(char(u));
        else if (!part.endsWith('-'))
            part.append('-');
        if (part.size() >= 64)
            break;
    }
    while (part.startsWith('-'))
        part.remove(0, 1);
    while (part.endsWith('-'))
        part.chop(1);
    if (!part.isEmpty())
        name += '-' + part;
    return name;
}

QByteArray rule(uchar code, const QString& text, const QString& comment)
{
    QStringList points;
    QStringList names;
    for (uint point : text.toUcs4()) {
        points.append(u"U+"_s + hex(point, 4));
        names.append(UnicodeNames::name(char32_t(point)));
    }
    QString line =
        CodeText::hex(code) + u" <> "_s + points.join(u' ') + u" ; "_s + names.join(u", "_s);
    if (!comment.isEmpty())
        line += u" ("_s + comment + u')';
    return line.toUtf8() + '\n';
}

bool sameAsEntries(const MapReader::Result& read, const MapEdits::Entries& entries)
{
    for (int code = 0; code < 256; ++code) {
        const auto& reading = read.readings[code];
        const auto entry = entries.constFind(uchar(code));
        if (entry == entries.constEnd()) {
            if (reading)
                return false;
        } else if (!reading || reading->text != *entry) {
            return false;
        }
    }
    return true;
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Replaces path with data atomically: QSaveFile writes a temporary file
// beside it and renames that over it on commit. Its commit ignores a failing
// flush of its buffer (a full disk, a size limit) and leaves the cut file in
// the old one's place, so the flush and a sync are checked here first.
bool saveFile(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, u"%1 cannot be written: %2"_s.arg(path, file.errorString()));
    if (file.write(data) != data.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(error, u"%1 cannot be written: %2"_s.arg(path, why));
    }
    if (!file.commit())
        return fail(error, u"%1 cannot be written: %2"_s.arg(path, file.errorString()));
    return true;
}

// The lock that puts the saves of every program on one family's entries in
// a row: flock on a file of its own beside the entries file. The file stays
// (were it removed, a program waiting on the old one would lock a file that
// no longer has the name); it is empty, so it costs no space and no write
// that a full disk could refuse. The kernel drops the lock of a process that
// dies, so a crashed editor never leaves it held.
class EditsLock {
public:
    EditsLock() = default;
    EditsLock(const EditsLock&) = delete;
    EditsLock& operator=(const EditsLock&) = delete;
    ~EditsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool take(const QString& entriesPath, std::chrono::milliseconds wait, QString* error)
    {
        const QString path = entriesPath + u".lock"_s;
        // Without blocking on a FIFO of that name, and never through a link.
        m_fd = ::open(QFile::encodeName(path).constData(),
                      O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (m_fd < 0)
            return fail(error, u"%1 cannot be made: %2"_s.arg(path, qt_error_string(errno)));
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
            return fail(error, u"%1 is no plain file, so the entries cannot be locked"_s.arg(path));
        const QDeadlineTimer deadline(wait);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            const int why = errno;
            if (why == EINTR)
                continue;
            // A file system without locks: the entries are still merged with
            // the file as it is now, only not in a row with another program's.
            if (why == ENOLCK || why == EOPNOTSUPP)
                return true;
            if (why != EWOULDBLOCK)
                return fail(error, u"%1 cannot be locked: %2"_s.arg(path, qt_error_string(why)));
            if (deadline.hasExpired())
                return fail(error, u"another program has been saving entries for this font for "
                                   u"%1 s and has not finished (it holds %2); try again"_s
                                       .arg(double(wait.count()) / 1000.0)
                                       .arg(path));
            const timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }

private:
    int m_fd = -1;
};

QString checkEntries(const MapEdits::Entries& entries)
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (const QString problem = whyNotWritable(it.value()); !problem.isEmpty())
            return u"code %1: %2"_s.arg(CodeText::hex(it.key()), problem);
    }
    return {};
}

// The entries in place of the file, under the lock: compiled and read as the
// program will read them, in a child in case TECkit's compiler fails on
// them, before anything is replaced; no entries remove the file.
bool replaceEntries(const QString& path, const QString& family, const MapEdits::Entries& entries,
                    QString* error)
{
    if (entries.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return fail(error, u"%1 cannot be removed"_s.arg(path));
        return true;
    }
    const QByteArray data = MapEdits::source(family, entries);
    const QString fileName = QFileInfo(path).fileName();
    const MapReader::Result read = MapReader::read(data, true, fileName);
    if (!read.error.isEmpty())
        return fail(error, u"TECkit does not take the entries: "_s + read.error);
    if (!sameAsEntries(read, entries))
        return fail(error, u"TECkit does not give the entries back as they were made"_s);
    return saveFile(path, data, error);
}

} // namespace

std::optional<QString> MapEdits::parseMeaning(const QString& typed, QString* why)
{
    const auto refuse = [why](const QString& message) -> std::optional<QString> {
        if (why)
            *why = message;
        return std::nullopt;
    };
    if (typed.isEmpty())
        return QString();
    if (!isWellFormed(typed))
        return refuse(u"the text holds half of a surrogate pair"_s);
    // A meaning that is only white space is those characters (a space, a
    // no-break space): there is nothing else it could be.
    if (typed.trimmed().isEmpty()) {
        if (const QString problem = whyNotWritable(typed); !problem.isEmpty())
            return refuse(problem);
        return typed;
    }

    static const QRegularExpression codePoint(u"^[Uu]\\+([0-9A-Fa-f]+)$"_s);
    // Bare hex is a code point only with a digit in it and TECkit's 4 to 6
    // digits: "03B1" is alpha, while "face" and "cafe" are the words.
    static const QRegularExpression bareHex(u"^(?=.*[0-9])[0-9A-Fa-f]{4,6}$"_s);
    QString text;
    const QStringList tokens = typed.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        QString digits;
        if (const auto match = codePoint.match(token); match.hasMatch()) {
            digits = match.captured(1);
            if (digits.size() < 4 || digits.size() > 6)
                return refuse(u"\"%1\": a code point has 4 to 6 hex digits (U+03B1)"_s.arg(token));
        } else if (token.startsWith(u"U+"_s, Qt::CaseInsensitive)) {
            return refuse(
                u"\"%1\" is no code point: U+ and 4 to 6 hex digits (U+03B1)"_s.arg(token));
        } else if (bareHex.match(token).hasMatch()) {
            digits = token;
        }
        if (digits.isEmpty()) {
            for (uint point : token.toUcs4()) {
                const QChar::Category category = QChar::category(char32_t(point));
                if (category == QChar::Other_Control || point == 0)
                    return refuse(
                        u"U+%1 is a control character; type it as U+%1"_s.arg(hex(point, 4)));
            }
            text += token;
            continue;
        }
        const uint point = digits.toUInt(nullptr, 16);
        if (point == 0)
            return refuse(u"U+0000 is no character a map can give"_s);
        if (point >= 0xD800 && point <= 0xDFFF)
            return refuse(
                u"U+%1 is a surrogate, half of a character in UTF-16, not a character"_s.arg(
                    hex(point, 4)));
        if (point > 0x10FFFF)
            return refuse(u"U+%1 is beyond U+10FFFF, the last code point"_s.arg(hex(point, 4)));
        text += fromPoint(point);
    }
    if (const QString problem = whyNotWritable(text); !problem.isEmpty())
        return refuse(problem);
    return text;
}

QString MapEdits::codePoints(const QString& text)
{
    QStringList points;
    for (uint point : text.toUcs4())
        points.append(u"U+"_s + hex(point, 4));
    return points.join(u' ');
}

QByteArray MapEdits::source(const QString& family, const Entries& entries)
{
    QByteArray out;
    out += "; The map editor's entries for the font \"" + forComment(family).toUtf8() + "\".\n";
    out += "; Written by Orvalis, which replaces this file whenever an entry changes:\n"
           "; make the changes in its map editor (Fonts > Edit Map...). These meanings\n"
           "; come before the font's own map and its glyph names, code by code.\n";
    out += "EncodingName \"" + encodingName(family, "edits") + "\"\n";
    out += "\npass(Byte_Unicode)\n";
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        out += rule(it.key(), it.value(), {});
    return out;
}

MapEdits::Entries MapEdits::read(const QString& family, const QString& mapsFolder, QString* error)
{
    if (error)
        error->clear();
    const QString path = FontMap::editsPath(family, mapsFolder);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    const MapReader::Result read = MapReader::read(path);
    if (!read.error.isEmpty()) {
        if (error)
            *error = read.error;
        return {};
    }
    Entries entries;
    for (int code = 0; code < 256; ++code) {
        if (read.readings[code] && !read.readings[code]->text.isEmpty())
            entries.insert(uchar(code), read.readings[code]->text);
    }
    return entries;
}

bool MapEdits::write(const QString& family, const QString& mapsFolder, const Entries& entries,
                     QString* error)
{
    const QString path = FontMap::editsPath(family, mapsFolder);
    if (path.isEmpty())
        return fail(error, u"the family's name \"%1\" cannot be a file name"_s.arg(family));
    if (const QString problem = checkEntries(entries); !problem.isEmpty())
        return fail(error, problem);
    // No folder holds no file to remove.
    if (entries.isEmpty() && !QFileInfo::exists(mapsFolder))
        return true;
    if (!QDir().mkpath(mapsFolder))
        return fail(error, u"the folder %1 cannot be made"_s.arg(mapsFolder));
    EditsLock lock;
    return lock.take(path, LockWait, error) && replaceEntries(path, family, entries, error);
}

bool MapEdits::save(const QString& family, const QString& mapsFolder, const Changes& changes,
                    QString* error, Entries* saved, std::chrono::milliseconds lockWait)
{
    const QString path = FontMap::editsPath(family, mapsFolder);
    if (path.isEmpty())
        return fail(error, u"the family's name \"%1\" cannot be a file name"_s.arg(family));
    Entries made;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (!it.value().isEmpty())
            made.insert(it.key(), it.value());
    }
    if (const QString problem = checkEntries(made); !problem.isEmpty())
        return fail(error, problem);
    if (!QDir().mkpath(mapsFolder))
        return fail(error, u"the folder %1 cannot be made"_s.arg(mapsFolder));

    EditsLock lock;
    if (!lock.take(path, lockWait, error))
        return false;
    // What the file holds now, another program's entries with it.
    QString readError;
    Entries entries = read(family, mapsFolder, &readError);
    if (!readError.isEmpty())
        return fail(error, u"%1 cannot be read, so no entry can be kept until it is mended or "
                           u"removed: %2"_s.arg(path, readError));
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value().isEmpty())
            entries.remove(it.key());
        else
            entries.insert(it.key(), it.value());
    }
    if (!replaceEntries(path, family, entries, error))
        return false;
    if (saved)
        *saved = entries;
    return true;
}

bool MapEdits::import(const QString& file, const QString& family, const QString& mapsFolder,
                      QString* error)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    if (suffix != u"map"_s && suffix != u"tec"_s)
        return fail(error, u"%1 is no TECkit map: a map is a .map source or a compiled .tec"_s.arg(
                               info.fileName()));
    const QStringList paths = FontMap::mapPaths(family, mapsFolder);
    if (paths.size() < 3)
        return fail(error, u"the family's name \"%1\" cannot be a file name"_s.arg(family));
    const bool source = suffix == u"map"_s;
    const QString target = source ? paths[1] : paths[2];
    const QString other = source ? paths[2] : paths[1];

    QFile in(file);
    if (QString why; RegularFile::open(in, &why) != RegularFile::Status::Opened)
        return fail(error, u"%1 cannot be read: %2"_s.arg(file, why));
    if (const QString large = MapReader::tooLarge(in.size()); !large.isEmpty())
        return fail(error, info.fileName() + u": "_s + large);
    const QByteArray data = in.read(MapReader::MaxBytes + 1);
    if (in.error() != QFileDevice::NoError)
        return fail(error, u"%1 cannot be read: %2"_s.arg(file, in.errorString()));
    if (const QString large = MapReader::tooLarge(data.size()); !large.isEmpty())
        return fail(error, info.fileName() + u": "_s + large);

    // The child compiles it and converts every code, alone and inside words
    // (the phrases MapProbe reads meanings from): a map that crashes or stalls
    // TECkit, or converts none of the 256 codes, is no map for this family.
    const MapReader::Result read = MapReader::read(data, source, info.fileName());
    if (!read.error.isEmpty())
        return fail(error, info.fileName() + u": "_s + read.error);
    if (std::none_of(read.readings.begin(), read.readings.end(),
                     [](const auto& reading) { return reading.has_value(); }))
        return fail(error, info.fileName() + u": it converts none of the codes 0 to 255"_s);

    if (!QDir().mkpath(mapsFolder))
        return fail(error, u"the folder %1 cannot be made"_s.arg(mapsFolder));
    // The map it replaces is kept, as <name>.old, where the user can get it
    // back; so is the map of the other kind, which must go since a .map wins
    // over a .tec. Each step that fails leaves the maps in force as they
    // were: the old map is copied aside before the new one replaces it, and
    // the other kind is moved aside only once the new map is in place (and
    // put back if that fails).
    if (QFileInfo::exists(target)) {
        QString why;
        const std::optional<QByteArray> old = RegularFile::read(target, &why);
        if (!old)
            return fail(error, u"%1 cannot be read: %2"_s.arg(target, why));
        if (!saveFile(target + u".old"_s, *old, error))
            return false;
    }
    const bool otherExists = QFileInfo::exists(other);
    const QString aside = other + u".old"_s;
    if (otherExists && std::rename(QFile::encodeName(other).constData(),
                                   QFile::encodeName(aside).constData()) != 0)
        return fail(error, u"%1 cannot be put aside as %2"_s.arg(other, aside));
    if (!saveFile(target, data, error)) {
        if (otherExists)
            std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(other).constData());
        return false;
    }
    return true;
}

QByteArray MapEdits::exportSource(const FontMap& map)
{
    QByteArray out;
    out += "; The meanings of the font \"" + forComment(map.family()).toUtf8() +
           "\", code by code,\n"
           "; exported by Orvalis. Each rule's comment says where its meaning came from.\n";
    if (!map.mapFile().isEmpty()) {
        out += "; Your map " + forComment(map.mapFile()).toUtf8() +
               " gave some of them: each code has the meaning it has there\n"
               "; inside a word, and that map's contextual rules (a final form, say)\n"
               "; are not carried over.\n";
    }
    if (const auto& encoding = map.encodingInForce().encoding) {
        out += "; The library's encoding " + forComment(encoding->name).toUtf8() +
               " gave some of them, each code its own meaning; its contextual\n"
               "; rules are not carried over.\n";
    }
    out += "EncodingName \"" + encodingName(map.family(), "export") + "\"\n";
    out += "\npass(Byte_Unicode)\n";
    for (int code = 0; code < 256; ++code) {
        const FontMap::Meaning& meaning = map.meaning(uchar(code));
        const QString from = forComment(MeaningText::sourceText(map, uchar(code)));
        if (meaning.source == FontMap::Source::Unknown) {
            // Listed where a user might fill one in; the controls are left out.
            if (code >= 0x20)
                out += "; " + CodeText::hex(uchar(code)).toUtf8() + " has no meaning (" +
                       from.toUtf8() + ")\n";
            continue;
        }
        if (meaning.text.isEmpty()) {
            // The map deletes the code; a rule one way only, since nothing
            // would turn back into it.
            out +=
                CodeText::hex(uchar(code)).toUtf8() + " > () ; no text (" + from.toUtf8() + ")\n";
            continue;
        }
        if (!whyNotWritable(meaning.text, TeckitMaxPoints).isEmpty()) {
            out += "; " + CodeText::hex(uchar(code)).toUtf8() + " means U+0000 or no character (" +
                   from.toUtf8() + "), which a map cannot give\n";
            continue;
        }
        out += rule(uchar(code), meaning.text, from);
    }
    return out;
}

bool MapEdits::exportTo(const FontMap& map, const QString& file, QString* error)
{
    return saveFile(file, exportSource(map), error);
}
