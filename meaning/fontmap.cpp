// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/fontmap.h"

#include "meaning/adobeglyphlist.h"
#include "meaning/codetext.h"
#include "meaning/maphelper.h"
#include "meaning/mapreader.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::u32string ansiPoints(uchar code)
{
    return std::u32string(1, char32_t(CodePage::ansiChar(code).unicode()));
}

bool isAnsiLetter(uchar code)
{
    return CodePage::ansiChar(code).isLetter();
}

// A glyph without ink is no letter of any script, so a blank glyph named
// "space", or any blank glyph with an advance on the space's own code, is
// the space: Latin names that cannot be trusted for the letters and a symbol
// font's names that only repeat the code say nothing against it.
bool isSpaceGlyph(uchar code, const FontFace::Glyph& glyph)
{
    if (!glyph.index || !glyph.blank || glyph.zeroWidth)
        return false;
    return code == 0x20 || glyph.name.left(glyph.name.indexOf('.')) == "space";
}

bool isPrivateUse(const std::u32string& points)
{
    return std::any_of(points.begin(), points.end(), AdobeGlyphList::isPrivateUse);
}

} // namespace

namespace {

bool isFileName(const QString& family)
{
    return !family.isEmpty() && !family.contains(u'/') && family != u"."_s && family != u".."_s;
}

} // namespace

// Anything of the name in the folder, a symlink that leads nowhere (or to
// itself) included: it is a map the user meant, and one that cannot be read
// is said, never taken as no map.
bool FontMap::isThere(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString FontMap::editsPath(const QString& family, const QString& mapsFolder)
{
    if (!isFileName(family) || mapsFolder.isEmpty())
        return {};
    return QDir(mapsFolder).filePath(family + u".edits.map"_s);
}

QStringList FontMap::mapPaths(const QString& family, const QString& mapsFolder)
{
    // The files are named after the family exactly; a family that cannot be
    // a file name has none.
    if (!isFileName(family) || mapsFolder.isEmpty())
        return {};
    const QDir folder(mapsFolder);
    return {editsPath(family, mapsFolder), folder.filePath(family + u".map"_s),
            folder.filePath(family + u".tec"_s)};
}

QString FontMap::userMapPath(const QString& family, const QString& mapsFolder)
{
    const QStringList paths = mapPaths(family, mapsFolder);
    for (qsizetype i = 1; i < paths.size(); ++i) {
        if (isThere(paths[i]))
            return paths[i];
    }
    return {};
}

FontMap FontMap::build(const QString& family, const QString& mapsFolder,
                       const EncodingLibrary& library,
                       const std::shared_ptr<const Encoding>& forced)
{
    return withoutMaps(family, mapsFolder, library, forced).withMaps(readMaps(family, mapsFolder));
}

FontMap FontMap::withoutMaps(const QString& family, const QString& mapsFolder,
                             const EncodingLibrary& library,
                             const std::shared_ptr<const Encoding>& forced)
{
    FontMap map;
    map.m_family = family;
    map.m_face = FontFace::open(family);
    map.readFont();

    map.findEncoding(mapsFolder, library, forced);
    if (const std::shared_ptr<const Encoding>& encoding = map.m_encoding.encoding) {
        map.m_encodingConverter = library.converter(*encoding);
        const QString detail = encoding->name + u", "_s + map.m_encoding.reasonText();
        for (int code = 0; code < 256; ++code) {
            const std::u32string& points = encoding->codes[std::size_t(code)];
            if (!points.empty())
                map.m_meanings[code] = {CodeText::fromPoints(points), Source::Encoding, detail, {}};
        }
    }
    return map;
}

FontMap::MapFiles FontMap::readMaps(const QString& family, const QString& mapsFolder,
                                    const std::atomic_bool* cancel)
{
    MapFiles files;
    const QString edits = editsPath(family, mapsFolder);
    if (!edits.isEmpty() && isThere(edits))
        files.edits = MapReader::read(edits, MapHelper::ReadDeadlineMs, cancel);
    if (const QString user = userMapPath(family, mapsFolder); !user.isEmpty())
        files.user = MapReader::read(user, MapHelper::ReadDeadlineMs, cancel);
    return files;
}

FontMap FontMap::withMaps(const MapFiles& maps) const
{
    FontMap map = *this;
    if (maps.user) {
        const MapReader::Result& user = *maps.user;
        map.m_mapFile = user.fileName;
        map.m_mapError = user.error;
        map.m_mapConverter = user.error.isEmpty() ? user.converter : nullptr;
        for (int code = 0; code < 256; ++code) {
            const auto& reading = user.readings[code];
            if (!reading)
                continue;
            map.m_meanings[code] = {reading->text, Source::UserMap, user.fileName,
                                    reading->otherForms};
        }
    }
    // The editor's entries come before everything else.
    if (maps.edits) {
        const MapReader::Result& edits = *maps.edits;
        map.m_editsFile = edits.fileName;
        map.m_editsError = edits.error;
        map.m_editsConverter = edits.error.isEmpty() ? edits.converter : nullptr;
        for (int code = 0; code < 256; ++code) {
            const auto& reading = edits.readings[code];
            if (reading)
                map.m_meanings[code] = {reading->text, Source::Edits, edits.fileName,
                                        reading->otherForms};
        }
    }
    return map;
}

void FontMap::findEncoding(const QString& mapsFolder, const EncodingLibrary& library,
                           const std::shared_ptr<const Encoding>& forced)
{
    using Reason = EncodingInForce::Reason;
    const auto take = [this](Reason reason, std::shared_ptr<const Encoding> encoding) {
        m_encoding.reason = reason;
        m_encoding.encoding = std::move(encoding);
    };
    if (forced)
        return take(Reason::Forced, forced);
    // A choice of an encoding the library no longer has chooses nothing.
    if (const auto choice = EncodingChoice::read(m_family, mapsFolder)) {
        if (auto encoding = library.byId(choice->encodingId))
            return take(Reason::Chosen, std::move(encoding));
    }
    const auto ambiguous = [this](const QList<std::shared_ptr<const Encoding>>& candidates) {
        m_encoding.reason = Reason::Ambiguous;
        for (const auto& candidate : candidates) {
            m_encoding.candidates.append(candidate->id);
            m_encoding.candidateNames.append(candidate->name);
        }
    };
    const QList<std::shared_ptr<const Encoding>> named = library.byFamilyName(m_family);
    if (named.size() == 1)
        return take(Reason::ByName, named.front());
    if (named.size() > 1)
        return ambiguous(named);

    // A renamed copy of a font the user chose an encoding for.
    QList<std::shared_ptr<const Encoding>> copied;
    QString copiedFamily;
    const QString fingerprint = FontFingerprint::of(m_face);
    for (const QString& other : EncodingChoice::familiesWithFingerprint(fingerprint, mapsFolder)) {
        if (other == m_family)
            continue;
        const auto choice = EncodingChoice::read(other, mapsFolder);
        const auto encoding = choice ? library.byId(choice->encodingId) : nullptr;
        if (!encoding || copied.contains(encoding))
            continue;
        copied.append(encoding);
        if (copiedFamily.isEmpty())
            copiedFamily = other;
    }
    if (copied.size() == 1) {
        m_encoding.copiedFamily = copiedFamily;
        return take(Reason::ByFingerprint, copied.front());
    }
    if (copied.size() > 1)
        ambiguous(copied);
}

FontMap FontMap::fromMeanings(const QString& family, const std::array<Meaning, 256>& meanings,
                              const std::array<FontFace::Glyph, 256>& glyphs)
{
    FontMap map;
    map.m_family = family;
    map.m_face = FontFace::fromGlyphs(glyphs);
    map.m_meanings = meanings;
    return map;
}

void FontMap::readFont()
{
    if (!m_face.isFound()) {
        for (Meaning& meaning : m_meanings)
            meaning.detail = u"no font of this family is installed"_s;
        return;
    }
    std::vector<std::string> names;
    for (int code = 0; code < 256; ++code) {
        const FontFace::Glyph& glyph = m_face.glyph(uchar(code));
        if (glyph.index && !glyph.name.isEmpty())
            names.push_back(glyph.name.toStdString());
    }
    // Zapf Dingbats' names, TeX's or Adobe's, by the names on the codes.
    const AdobeGlyphList::Naming naming = AdobeGlyphList::namingOf(names);
    const bool greek = AdobeGlyphList::isMostlyGreek(names, naming);
    std::array<std::optional<std::u32string>, 256> named;
    bool namesMeanSomething = false;
    for (int code = 0; code < 256; ++code) {
        const FontFace::Glyph& glyph = m_face.glyph(uchar(code));
        if (!glyph.index || glyph.name.isEmpty())
            continue;
        named[code] = AdobeGlyphList::toCodePoints(glyph.name.toStdString(), naming, greek);
        if (named[code] && isAnsiLetter(uchar(code)) && *named[code] != ansiPoints(uchar(code)))
            namesMeanSomething = true;
    }
    const bool symbol = m_face.hasSymbolMap();

    for (int code = 0; code < 256; ++code) {
        const FontFace::Glyph& glyph = m_face.glyph(uchar(code));
        Meaning& meaning = m_meanings[code];
        const QString name = QString::fromLatin1(glyph.name);
        if (!glyph.index) {
            meaning.detail = u"the font has no glyph for this code"_s;
        } else if (isSpaceGlyph(uchar(code), glyph)) {
            meaning = {u" "_s,
                       Source::GlyphNames,
                       name.isEmpty() ? u"a blank glyph on the space's code"_s : name,
                       {}};
        } else if (!symbol && !namesMeanSomething) {
            meaning = {
                CodeText::fromPoints(ansiPoints(uchar(code))), Source::PresumedLatin, name, {}};
        } else if (name.isEmpty()) {
            meaning.detail = u"the glyph has no name"_s;
        } else if (!named[code]) {
            meaning.detail = u"the glyph name \"%1\" is in no list"_s.arg(name);
        } else if (isPrivateUse(*named[code])) {
            meaning.detail =
                u"the glyph name \"%1\" stands for a private-use character"_s.arg(name);
        } else if (symbol && *named[code] == ansiPoints(uchar(code))) {
            meaning.detail = u"the glyph name \"%1\" only repeats the code"_s.arg(name);
        } else {
            meaning = {CodeText::fromPoints(*named[code]), Source::GlyphNames, name, {}};
        }
    }
}
