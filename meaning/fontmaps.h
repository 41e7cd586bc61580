// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/fontmap.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <list>
#include <memory>
#include <thread>

// The font maps of the families in use, each built once and kept until its
// font file, one of its three map files (the editor's entries, the .map,
// the .tec), its encoding choice (<family>.encoding) or the maps folder
// itself changes (a choice written for another family, which a renamed copy
// of its font now takes by its fingerprint, is a file renamed into the
// folder). Each file is stamped by its modification time to the nanosecond,
// its size and its inode at every request: a stat call, and an lstat as well
// where stat finds nothing (a missing file, a symlink that leads nowhere); a
// family with no font file has no stat for it. A map file is read (in the
// map helper) only when its own stamp has changed, so a new entry in the
// editor's file does not read the user's map again; the font's part (its
// glyph names and the library's encoding) is made again when the font, the
// choice or the folder changes. A map file that does not compile is reported
// once per change of the file, through mapFailed, for the window to show
// without blocking; its message stays in the map for the tooltips. A map
// whose whole-text conversion crashes TECkit or passes its deadline is
// reported through mapFailed too, once. fontconfig is asked once per build of
// the font's part: a family installed while a map of it is kept is seen once
// one of its files changes or the program starts again.
//
// The window never waits for a map to be read: current() gives the font's
// own meanings (and whatever map files are already read) while the maps are
// read on a thread of their own, and mapsRead() says when the family's map
// has them. forFamily() waits for them, as long as their reading may take
// (the helper's deadline).
class FontMaps : public QObject {
    Q_OBJECT

public:
    explicit FontMaps(QString mapsFolder = defaultMapsFolder(), QObject* parent = nullptr);
    // Readings under way are stopped (their helpers killed) and waited for.
    ~FontMaps() override;

    // $XDG_DATA_HOME/orvalis/maps, so ~/.local/share/orvalis/maps by default.
    static QString defaultMapsFolder();
    QString mapsFolder() const { return m_mapsFolder; }

    // The encodings the maps take; the installed library unless a test
    // gives its own. Kept maps are built again.
    void setLibrary(const EncodingLibrary& library);
    const EncodingLibrary& library() const { return *m_library; }
    // The encoding every family takes before any other (the command line's
    // --encoding); none to take it back. Kept maps are built again.
    void setForcedEncoding(std::shared_ptr<const Encoding> encoding);
    const std::shared_ptr<const Encoding>& forcedEncoding() const { return m_forced; }

    // The same map while nothing has changed, a new one after a change; its
    // maps read, waiting for a reading under way.
    std::shared_ptr<const FontMap> forFamily(const QString& family);
    // Without waiting: as forFamily, but while the family's map files are
    // read, the map without them, and their reading is started if it is not
    // under way; mapsRead follows.
    std::shared_ptr<const FontMap> current(const QString& family);
    // Whether the family's map files are being read, for a map current()
    // gave.
    bool isReading(const QString& family) const;

Q_SIGNALS:
    void mapFailed(const QString& family, const QString& mapFile, const QString& message);
    // The family's map now has its map files, read on another thread; what
    // current() gives has changed.
    void mapsRead(const QString& family);

private:
    struct Reading;
    struct Relay;
    struct Entry {
        std::shared_ptr<const FontMap> map;
        std::shared_ptr<const FontMap> font; // the map without its map files
        QList<QString> stamp;                // the font's, the entries', the .map's, the .tec's
        FontMap::MapFiles files;             // read for the stamp
        std::shared_ptr<Reading> reading;    // under way, for the stamp
        QList<QString> reported;             // the map files' stamps when their errors were said
    };

    std::shared_ptr<const FontMap> request(const QString& family, bool wait);
    QList<QString> stampFor(const QString& family, const QString& fontFile) const;
    void startReading(const QString& family, Entry& entry, bool edits, bool user);
    void readingDone(const QString& family, const std::shared_ptr<Reading>& reading);
    void complete(const QString& family, Entry& entry);
    void joinFinished();
    void forgetAll();

    QString m_mapsFolder;
    const EncodingLibrary* m_library = &EncodingLibrary::installed();
    std::shared_ptr<const Encoding> m_forced;
    QHash<QString, Entry> m_entries;
    std::shared_ptr<Relay> m_relay;
    std::list<std::pair<std::thread, std::shared_ptr<Reading>>> m_threads;
};
