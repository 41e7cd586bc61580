// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/encodinglibrary.h"
#include "meaning/fontface.h"
#include "meaning/mapconverter.h"
#include "meaning/mapprobe.h"
#include "meaning/mapreader.h"
#include "platform/core/codepage.h"

#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

// What each byte code of a font family stands for in Unicode, and where that
// came from. The sources are decided code by code, the first that applies:
// 0. the user's own entries from the map editor (<family>.edits.map in the
//    maps folder, a TECkit source the program writes; see MapEdits);
// 1. the user's TECkit map for the family (<family>.map, or else
//    <family>.tec, in the maps folder), for the codes it maps;
// 2. the library's encoding in force for the family (EncodingInForce: the
//    one given on the command line, else the one chosen for the family,
//    else the one its name is an alias of, else the one chosen for another
//    family whose font has the same fingerprint), for the codes its table
//    has: a curated table is believed over the font's glyph names and over
//    a presumed Latin. A name that fits several encodings takes none;
// 3. the font's own glyph names, where the font's names can be trusted:
//    - in a font with a (3,0) symbol map a name that only repeats the
//      Windows-1252 character of its code ("a", "zero" on icons) says
//      nothing, and any other name from the lists counts; such a font is
//      never presumed Latin, since its codes are drawn as icons;
//    - in any other font, names mean something when some letter code
//      carries the name of another character ("alpha" on 0x61), and then
//      every name from the lists counts ("zero" on 0x30 too);
//    - otherwise (no names, or letters that only repeat Windows-1252: an
//      ordinary Latin font and a legacy font with Latin names on Greek
//      shapes look the same) every code with a glyph is presumed to be its
//      Windows-1252 character. Letters alone decide, because ordinary fonts
//      put stray names on the rest (Liberation Serif 1.07 calls its space
//      "uni00A0").
//    A name that the lists turn into a private-use character is no meaning.
//    Whatever the rest of the font says, a blank glyph (with an advance)
//    named "space", or on code 32 with any name or none, is the space: a
//    glyph without ink is no letter, so nothing is presumed of it. In a font
//    whose letter names are mostly Greek, "Delta", "Omega" and "mu" are the
//    Greek letters, not the signs the list gives them (AdobeGlyphList).
// 4. Otherwise unknown: a code the font has no glyph for, a name outside the
//    lists, no name in a font whose names mean something.
// A map that does not compile keeps its message (mapError) and decides no
// code.
class FontMap {
public:
    enum class Source { Edits, UserMap, Encoding, GlyphNames, PresumedLatin, Unknown };

    struct Meaning {
        QString text; // none, one or several code points
        Source source = Source::Unknown;
        // The map's file name (UserMap), the encoding's name and why it is
        // in force (Encoding: "Georgian Academy, recognised by name"), the
        // glyph's name (GlyphNames, PresumedLatin), or why the meaning is
        // unknown.
        QString detail;
        // Where the map gives the code another form (a final sigma).
        QList<MapProbe::OtherForm> otherForms;
    };

    // Everything at once: the font, the library's encoding, then its maps
    // read in the helper. `forced` (the command line's) before any other
    // encoding.
    static FontMap build(const QString& family, const QString& mapsFolder,
                         const EncodingLibrary& library = EncodingLibrary::installed(),
                         const std::shared_ptr<const Encoding>& forced = nullptr);

    // The two halves of a build, for reading the maps away from the window:
    // what the font and the library's encoding say (the choice file and the
    // fingerprints are in the maps folder), and the maps' files read in the
    // helper (an
    // entries file or user map that is not there is none; `cancel` stops a
    // reading under way).
    static FontMap withoutMaps(const QString& family, const QString& mapsFolder = {},
                               const EncodingLibrary& library = EncodingLibrary::installed(),
                               const std::shared_ptr<const Encoding>& forced = nullptr);
    struct MapFiles {
        std::optional<MapReader::Result> edits;
        std::optional<MapReader::Result> user;
    };
    static MapFiles readMaps(const QString& family, const QString& mapsFolder,
                             const std::atomic_bool* cancel = nullptr);
    // This map with the maps' meanings over the font's, code by code.
    FontMap withMaps(const MapFiles& maps) const;

    QString family() const { return m_family; }
    bool isFontFound() const { return m_face.isFound(); }
    QString fontFile() const { return m_face.file(); }
    // The code page the program draws the family with (see CodePage).
    CodePage::Kind page() const { return m_face.page(); }

    // The map file taken (its name only), and its error; both empty
    // without a map.
    QString mapFile() const { return m_mapFile; }
    QString mapError() const { return m_mapError; }
    // The same for the editor's entries.
    QString editsFile() const { return m_editsFile; }
    QString editsError() const { return m_editsError; }

    // The maps in force as TECkit converters, for converting whole texts
    // with their contextual rules; null where there is none or it failed.
    // The user's maps convert in the map helper, which has read every code
    // of them.
    const std::shared_ptr<const MapConverter>& editsConverter() const { return m_editsConverter; }
    const std::shared_ptr<const MapConverter>& mapConverter() const { return m_mapConverter; }
    // The library encoding's, built and checked with the program; it
    // converts in the program's own process.
    const std::shared_ptr<const UserMap>& encodingConverter() const { return m_encodingConverter; }

    // The library's encoding in force for the family, and why.
    const EncodingInForce& encodingInForce() const { return m_encoding; }

    const Meaning& meaning(uchar code) const { return m_meanings[code]; }
    const FontFace::Glyph& glyph(uchar code) const { return m_face.glyph(code); }

    // The map files looked for, in order: the editor's entries, then the
    // user's map as a source, then as a compiled table.
    static QStringList mapPaths(const QString& family, const QString& mapsFolder);
    // <family>.edits.map; empty for a family that cannot be a file name.
    static QString editsPath(const QString& family, const QString& mapsFolder);
    // The user's map in force: the .map where anything of that name is
    // there (a source that fails does not hand over to the compiled one),
    // else the .tec where anything is; empty when neither is.
    static QString userMapPath(const QString& family, const QString& mapsFolder);
    // Anything of the name, a symlink that leads nowhere included: a map the
    // user meant.
    static bool isThere(const QString& path);

    // A map of given meanings and glyphs, with no font or map file behind
    // it (for checking the conversions on made-up fonts).
    static FontMap fromMeanings(const QString& family, const std::array<Meaning, 256>& meanings,
                                const std::array<FontFace::Glyph, 256>& glyphs);

private:
    void readFont();
    void findEncoding(const QString& mapsFolder, const EncodingLibrary& library,
                      const std::shared_ptr<const Encoding>& forced);

    QString m_family;
    FontFace m_face;
    QString m_mapFile;
    QString m_mapError;
    QString m_editsFile;
    QString m_editsError;
    std::shared_ptr<const MapConverter> m_editsConverter;
    std::shared_ptr<const MapConverter> m_mapConverter;
    std::shared_ptr<const UserMap> m_encodingConverter;
    EncodingInForce m_encoding;
    std::array<Meaning, 256> m_meanings{};
};
