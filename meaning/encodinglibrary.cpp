// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/encodinglibrary.h"

#include "meaning/fontface.h"
#include "meaning/usermap.h"
#include "platform/core/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The byte classes of a table's rules, by name, as its rule lines define
// them.
using ByteClasses = QHash<QString, std::array<bool, 256>>;

// The codes a list of TECkit's byte pass names: codes ("0x41"), ranges
// ("0x61..0x7A") and classes defined before ("[LETTER]").
std::array<bool, 256> codesIn(const QString& text, const ByteClasses& classes)
{
    std::array<bool, 256> codes{};
    static const QRegularExpression item(
        u"\\b0x([0-9A-Fa-f]{1,2})\\b(?:\\s*\\.\\.\\s*0x([0-9A-Fa-f]{1,2})\\b)?|\\[\\s*([^\\]\\s]+)\\s*\\]"_s);
    for (auto it = item.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.hasCaptured(3)) {
            const auto found = classes.constFind(match.captured(3));
            if (found != classes.constEnd()) {
                for (std::size_t code = 0; code < codes.size(); ++code)
                    codes[code] = codes[code] || (*found)[code];
            }
            continue;
        }
        const int first = match.captured(1).toInt(nullptr, 16);
        const int last = match.hasCaptured(2) ? match.captured(2).toInt(nullptr, 16) : first;
        for (int code = first; code <= last; ++code)
            codes[std::size_t(code)] = true;
    }
    return codes;
}

// The byte codes a TECkit rule line of the byte pass converts: those on the
// left of its ">", before any context ("/"), written out or through a class;
// a class definition is kept for the lines after it. The line itself was
// compiled and checked at build time.
void markRuleCodes(const QString& line, ByteClasses& classes, std::array<bool, 256>& inRules)
{
    QString rule = line.left(line.indexOf(u';')).trimmed();
    static const QRegularExpression byteClass(
        u"^ByteClass\\s*\\[\\s*([^\\]\\s]+)\\s*\\]\\s*=\\s*\\((.*)\\)"_s);
    if (const QRegularExpressionMatch match = byteClass.match(rule); match.hasMatch()) {
        classes.insert(match.captured(1), codesIn(match.captured(2), classes));
        return;
    }
    if (rule.startsWith(u"UniClass"_s) || rule.startsWith(u"Define"_s))
        return;
    const qsizetype arrow = rule.indexOf(u'>');
    if (arrow < 0)
        return;
    rule.truncate(arrow);
    if (rule.endsWith(u'<'))
        rule.chop(1);
    rule = rule.left(rule.indexOf(u'/'));
    const std::array<bool, 256> codes = codesIn(rule, classes);
    for (std::size_t code = 0; code < codes.size(); ++code)
        inRules[code] = inRules[code] || codes[code];
}

// A table is a few kilobytes; its rules may make it a few hundred. Anything
// far larger in a data folder is no table of ours, and is not read whole.
constexpr qint64 MaxTableBytes = 4 * 1024 * 1024;
constexpr qint64 MaxCompiledBytes = 16 * 1024 * 1024;
constexpr qint64 MaxChoiceBytes = 64 * 1024;
constexpr int MaxTablesPerFolder = 2000;
// The longest text one code stands for (a ligature with its marks).
constexpr int MaxPointsPerCode = 32;

const QString TableSuffix = u".enc"_s;
const QString CompiledSuffix = u".tec"_s;
const QString ChoiceSuffix = u".encoding"_s;

bool isEncodingId(const QString& id)
{
    static const QRegularExpression pattern(u"\\A[a-z0-9][a-z0-9-]*\\z"_s);
    return pattern.match(id).hasMatch();
}

// Header values go into one-line, tab-separated listings and tooltips.
bool hasControls(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

struct TableError {
    QString message;
};

// The table format's own reader: the same lines are taken as make_teckit.py
// takes them (a table it refuses fails the build, so none that it takes is
// refused here), and what could harm us is refused on top of that: code
// points that are no characters, overlong meanings, controls in the names.
Encoding parseTable(const QByteArray& data, const QString& path)
{
    const auto fail = [&path](int number, const QString& what) {
        return TableError{number ? u"line %1: %2"_s.arg(number).arg(what) : what};
    };
    if (data.contains('\0'))
        throw fail(0, u"it holds a zero byte, so it is no text"_s);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data);
    if (decoder.hasError())
        throw fail(0, u"it is not UTF-8"_s);

    static const QRegularExpression codeLine(
        u"\\A0x([0-9A-Fa-f]{2})\\s+((?:U\\+[0-9A-Fa-f]{4,6}\\s*)+)(?:#.*)?\\z"_s);
    static const QRegularExpression point(u"U\\+([0-9A-Fa-f]{4,6})"_s);
    static const QStringList headerKeys{u"id"_s,     u"name"_s,    u"script"_s, u"aliases"_s,
                                        u"source"_s, u"licence"_s, u"check"_s,  u"differs"_s};

    Encoding encoding;
    enum class Section { Header, Codes, Rules, Pass } section = Section::Header;
    ByteClasses byteClasses;
    QStringList seen;
    bool anyCode = false;
    std::array<bool, 256> given{};
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString stripped = line.trimmed();
        if (stripped == u"codes:"_s) {
            section = Section::Codes;
            continue;
        }
        if (stripped == u"rules:"_s) {
            section = Section::Rules;
            continue;
        }
        if (stripped.startsWith(u"pass:"_s)) {
            const QString kind = stripped.mid(5).trimmed();
            if (kind != u"unicode"_s)
                throw fail(number, u"only 'pass: unicode' is known, not '%1'"_s.arg(kind));
            section = Section::Pass;
            continue;
        }
        switch (section) {
        case Section::Header: {
            if (stripped.isEmpty() || stripped.startsWith(u'#'))
                break;
            const qsizetype colon = stripped.indexOf(u':');
            const QString key = colon < 0 ? QString() : stripped.left(colon).trimmed();
            if (!headerKeys.contains(key))
                throw fail(number, u"not a header line"_s);
            const QString value = stripped.mid(colon + 1).trimmed();
            if (hasControls(value))
                throw fail(number, u"a control character in the header"_s);
            if (key == u"source"_s) {
                encoding.sources.append(value);
            } else if (key == u"aliases"_s) {
                for (const QString& alias : value.split(u'|')) {
                    if (!alias.trimmed().isEmpty())
                        encoding.aliases.append(alias.trimmed());
                }
            } else if (key == u"check"_s || key == u"differs"_s) {
                // One or more; what they say is for the table check only.
            } else if (seen.contains(key)) {
                throw fail(number, u"'%1' given twice"_s.arg(key));
            } else {
                seen.append(key);
                if (key == u"id"_s)
                    encoding.id = value;
                else if (key == u"name"_s)
                    encoding.name = value;
                else if (key == u"script"_s)
                    encoding.script = value;
            }
            break;
        }
        case Section::Codes: {
            if (stripped.isEmpty() || stripped.startsWith(u'#'))
                break;
            const QRegularExpressionMatch match = codeLine.match(stripped);
            if (!match.hasMatch())
                throw fail(number, u"not a code line"_s);
            const int code = match.captured(1).toInt(nullptr, 16);
            if (given[code])
                throw fail(number, u"code 0x%1 given twice"_s.arg(code, 2, 16, QChar(u'0')));
            given[code] = true;
            anyCode = true;
            std::u32string points;
            auto it = point.globalMatch(match.captured(2));
            while (it.hasNext()) {
                const auto value = char32_t(it.next().captured(1).toUInt(nullptr, 16));
                if (value > 0x10FFFF || QChar::isSurrogate(value) || value == 0)
                    throw fail(number, u"U+%1 is no character"_s.arg(uint(value), 4, 16));
                points += value;
            }
            if (points.size() > std::size_t(MaxPointsPerCode))
                throw fail(number,
                           u"more than %1 code points for one code"_s.arg(MaxPointsPerCode));
            encoding.codes[std::size_t(code)] = std::move(points);
            break;
        }
        case Section::Rules:
            markRuleCodes(line, byteClasses, encoding.inRules);
            break;
        case Section::Pass:
            // TECkit's own lines, compiled and checked at build time.
            break;
        }
    }
    for (const QString& key : {u"id"_s, u"name"_s, u"script"_s}) {
        if (!seen.contains(key))
            throw fail(0, u"no '%1:' line"_s.arg(key));
    }
    if (!isEncodingId(encoding.id))
        throw fail(0,
                   u"the id '%1' is not lower-case letters, digits and hyphens"_s.arg(encoding.id));
    if (encoding.name.isEmpty() || encoding.script.isEmpty())
        throw fail(0, u"an empty name or script"_s);
    if (!anyCode)
        throw fail(0, u"no codes"_s);
    const QFileInfo file(path);
    if (file.completeBaseName() != encoding.id)
        throw fail(0, u"its id '%1' is not its file's name"_s.arg(encoding.id));
    encoding.tablePath = file.absoluteFilePath();
    encoding.compiledPath = file.absoluteDir().filePath(encoding.id + CompiledSuffix);
    return encoding;
}

QString programFolder()
{
    // Also without an application object (orvalis --convert makes none).
    return QFileInfo(QFileInfo(u"/proc/self/exe"_s).symLinkTarget()).absolutePath();
}

bool isFileName(const QString& family)
{
    return !family.isEmpty() && !family.contains(u'/') && !family.contains(QChar(0)) &&
           family != u"."_s && family != u".."_s;
}

// Whole words of style at the end of a family name, however they are joined.
const QStringList StyleWords{u"bolditalic"_s, u"boldoblique"_s, u"semibold"_s, u"demibold"_s,
                             u"bold"_s,       u"italic"_s,      u"oblique"_s,  u"regular"_s,
                             u"normal"_s,     u"medium"_s,      u"book"_s,     u"roman"_s};

QMutex convertersLock;

} // namespace

std::shared_ptr<const Encoding> EncodingLibrary::readTable(const QString& path, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    const QFileInfo info(path);
    if (info.isFile() && info.size() > MaxTableBytes)
        return failed(u"it is larger than %1 MiB"_s.arg(MaxTableBytes / (1024 * 1024)));
    QString why;
    const std::optional<QByteArray> data = RegularFile::read(path, &why);
    if (!data)
        return failed(u"it cannot be read: "_s + why);
    if (data->size() > MaxTableBytes)
        return failed(u"it is larger than %1 MiB"_s.arg(MaxTableBytes / (1024 * 1024)));
    try {
        return std::make_shared<const Encoding>(parseTable(*data, path));
    } catch (const TableError& fault) {
        return failed(fault.message);
    }
}

QStringList EncodingLibrary::dataFolders()
{
    QStringList folders{QDir::cleanPath(programFolder() + u"/../share/orvalis/encodings"_s)};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = u"/usr/local/share:/usr/share"_s;
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are to be ignored, as the base directory rules say.
        if (!QDir::isAbsolutePath(dir))
            continue;
        const QString folder = QDir::cleanPath(dir + u"/orvalis/encodings"_s);
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

const EncodingLibrary& EncodingLibrary::installed()
{
    static const EncodingLibrary library = fromFolders(dataFolders());
    return library;
}

EncodingLibrary EncodingLibrary::fromFolder(const QString& folder)
{
    return fromFolders({folder});
}

EncodingLibrary EncodingLibrary::fromFolders(const QStringList& folders)
{
    EncodingLibrary library;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        QStringList names =
            dir.entryList({u"*"_s + TableSuffix}, QDir::Files | QDir::System, QDir::Name);
        if (names.size() > MaxTablesPerFolder) {
            qWarning("orvalis: %s holds more than %d encoding tables; the first %d are read",
                     qPrintable(QDir::toNativeSeparators(folder)), MaxTablesPerFolder,
                     MaxTablesPerFolder);
            names = names.mid(0, MaxTablesPerFolder);
        }
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            QString error;
            const std::shared_ptr<const Encoding> encoding = readTable(path, &error);
            if (!encoding) {
                qWarning("orvalis: the encoding table %s is skipped: %s",
                         qPrintable(QDir::toNativeSeparators(path)), qPrintable(error));
                continue;
            }
            if (library.m_byId.contains(encoding->id))
                continue; // the first folder's table of an id wins
            library.m_byId.insert(encoding->id, encoding);
            library.m_all.append(encoding);
        }
    }
    std::sort(library.m_all.begin(), library.m_all.end(),
              [](const auto& a, const auto& b) { return a->id < b->id; });
    for (const auto& encoding : std::as_const(library.m_all)) {
        QStringList folded;
        for (const QString& alias : QStringList{encoding->name} + encoding->aliases) {
            const QString key = foldName(alias);
            if (!key.isEmpty() && !folded.contains(key))
                folded.append(key);
        }
        for (const QString& key : std::as_const(folded))
            library.m_byFoldedName[key].append(encoding);
    }
    return library;
}

std::shared_ptr<const Encoding> EncodingLibrary::byId(const QString& id) const
{
    return m_byId.value(id);
}

QString EncodingLibrary::foldName(const QString& family)
{
    static const QRegularExpression subset(u"\\A[A-Z]{6}\\+"_s);
    QString name = family;
    name.remove(subset);
    QString folded;
    for (const QChar c : name.toCaseFolded()) {
        if (!c.isSpace() && c != u'-' && c != u'_')
            folded += c;
    }
    // The style at the end, in any order ("BoldItalic", "Italic Bold"), as
    // long as a name is left.
    for (bool cut = true; cut;) {
        cut = false;
        for (const QString& word : StyleWords) {
            if (folded.size() > word.size() && folded.endsWith(word)) {
                folded.chop(word.size());
                cut = true;
                break;
            }
        }
    }
    return folded;
}

QList<std::shared_ptr<const Encoding>> EncodingLibrary::byFamilyName(const QString& family) const
{
    const QString key = foldName(family);
    return key.isEmpty() ? QList<std::shared_ptr<const Encoding>>() : m_byFoldedName.value(key);
}

std::shared_ptr<const UserMap> EncodingLibrary::converter(const Encoding& encoding) const
{
    const QMutexLocker locker(&convertersLock);
    const auto it = m_converters.constFind(encoding.compiledPath);
    if (it != m_converters.constEnd())
        return *it;
    std::shared_ptr<const UserMap> made;
    const QFileInfo info(encoding.compiledPath);
    QString why;
    std::optional<QByteArray> table;
    if (info.isFile() && info.size() > MaxCompiledBytes)
        why = u"it is larger than %1 MiB"_s.arg(MaxCompiledBytes / (1024 * 1024));
    else
        table = RegularFile::read(encoding.compiledPath, &why);
    if (table) {
        auto map = std::make_shared<const UserMap>(
            UserMap::fromCompiled(*table, QFileInfo(encoding.compiledPath).fileName()));
        if (map->isUsable())
            made = map;
        else
            why = map->error();
    }
    if (!made) {
        qWarning("orvalis: the encoding %s converts code by code: its compiled table %s %s",
                 qPrintable(encoding.id),
                 qPrintable(QDir::toNativeSeparators(encoding.compiledPath)),
                 qPrintable(table ? why : u"cannot be read: "_s + why));
    }
    m_converters.insert(encoding.compiledPath, made);
    return made;
}

QString FontFingerprint::of(const QString& family)
{
    return of(FontFace::open(family));
}

QString FontFingerprint::of(const FontFace& face)
{
    if (!face.isFound())
        return {};
    QStringList parts;
    for (int code = 0; code < 256; ++code) {
        const FontFace::Glyph& glyph = face.glyph(uchar(code));
        if (glyph.index)
            parts.append(u"%1:%2"_s.arg(code, 2, 16, QChar(u'0')).toUpper().arg(glyph.advance));
    }
    return parts.join(u' ');
}

namespace {

bool isFingerprint(const QString& text)
{
    static const QRegularExpression pattern(
        u"\\A(?:[0-9A-F]{2}:-?[0-9]+(?: [0-9A-F]{2}:-?[0-9]+)*)?\\z"_s);
    return pattern.match(text).hasMatch();
}

std::optional<EncodingChoice::Choice> readChoiceFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() > MaxChoiceBytes)
        return std::nullopt;
    const std::optional<QByteArray> data = RegularFile::read(path);
    if (!data || data->size() > MaxChoiceBytes)
        return std::nullopt;
    EncodingChoice::Choice choice;
    for (const QByteArray& raw : data->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u"encoding:"_s))
            choice.encodingId = line.mid(9).trimmed();
        else if (line.startsWith(u"fingerprint:"_s))
            choice.fingerprint = line.mid(12).trimmed();
    }
    if (!isEncodingId(choice.encodingId) || !isFingerprint(choice.fingerprint))
        return std::nullopt;
    return choice;
}

} // namespace

QString EncodingChoice::path(const QString& family, const QString& mapsFolder)
{
    if (!isFileName(family) || mapsFolder.isEmpty())
        return {};
    return QDir(mapsFolder).filePath(family + ChoiceSuffix);
}

std::optional<EncodingChoice::Choice> EncodingChoice::read(const QString& family,
                                                           const QString& mapsFolder)
{
    const QString file = path(family, mapsFolder);
    if (file.isEmpty())
        return std::nullopt;
    return readChoiceFile(file);
}

bool EncodingChoice::write(const QString& family, const Choice& choice, const QString& mapsFolder,
                           QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString file = path(family, mapsFolder);
    if (file.isEmpty())
        return failed(u"the family's name \"%1\" cannot be a file name"_s.arg(family));
    if (!isEncodingId(choice.encodingId))
        return failed(u"\"%1\" is no encoding's id"_s.arg(choice.encodingId));
    if (!isFingerprint(choice.fingerprint))
        return failed(u"the fingerprint is not one FontFingerprint makes"_s);
    if (!QDir().mkpath(mapsFolder))
        return failed(u"the folder %1 cannot be made"_s.arg(QDir::toNativeSeparators(mapsFolder)));
    // Written whole or not at all: the family is recognised by it at once.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    const QByteArray text = "# The encoding chosen for this family in Orvalis's map editor.\n"
                            "encoding: " +
                            choice.encodingId.toUtf8() +
                            "\n"
                            "fingerprint: " +
                            choice.fingerprint.toUtf8() + "\n";
    if (out.write(text) != text.size() || !out.commit())
        return failed(out.errorString());
    return true;
}

bool EncodingChoice::clear(const QString& family, const QString& mapsFolder, QString* error)
{
    const QString file = path(family, mapsFolder);
    if (file.isEmpty()) {
        if (error)
            *error = u"the family's name \"%1\" cannot be a file name"_s.arg(family);
        return false;
    }
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile choice(file);
    if (!choice.remove()) {
        if (error)
            *error = choice.errorString();
        return false;
    }
    return true;
}

QStringList EncodingChoice::familiesWithFingerprint(const QString& fingerprint,
                                                    const QString& mapsFolder)
{
    QStringList families;
    if (fingerprint.isEmpty() || mapsFolder.isEmpty())
        return families;
    const QDir dir(mapsFolder);
    const QStringList names = dir.entryList({u"*"_s + ChoiceSuffix},
                                            QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const std::optional<Choice> choice = readChoiceFile(dir.filePath(name));
        if (choice && choice->fingerprint == fingerprint)
            families.append(name.chopped(ChoiceSuffix.size()));
    }
    return families;
}

QString EncodingInForce::reasonText() const
{
    switch (reason) {
    case Reason::None:
        return {};
    case Reason::Forced:
        return u"given on the command line"_s;
    case Reason::Chosen:
        return u"chosen"_s;
    case Reason::ByName:
        return u"recognised by name"_s;
    case Reason::ByFingerprint:
        return copiedFamily.isEmpty()
                   ? u"recognised by the font's codes and widths"_s
                   : u"recognised by the font's codes and widths, those of %1"_s.arg(copiedFamily);
    case Reason::Ambiguous: {
        QStringList named;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const QString name = i < candidateNames.size() ? candidateNames[i] : QString();
            named.append(name.isEmpty() ? candidates[i] : u"%1 (%2)"_s.arg(name, candidates[i]));
        }
        return u"several encodings fit the family, none is taken: "_s + named.join(u", "_s);
    }
    }
    return {};
}
