#pragma once

#include "meaning/fontmap.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

// The font maps of the families in use, each built once and kept until its
// font file, one of its three map files (the editor's entries, the .map,
// the .tec), its encoding choice (<family>.encoding) or the maps folder
// itself changes (a choice written for another family, which a renamed copy
// of its font now takes by its fingerprint, is a file renamed into the
// folder). Each file is stamped by its modification time to the nanosecond,
// its size and its inode at every request (and again after a build): a stat
// call, and an lstat as well where stat finds nothing (a missing file, a
// symlink that leads nowhere); a family with no font file has no stat for
// it. A map file that does not compile is reported once per
// change of the file, through mapFailed, for the window to show without
// blocking; its message stays in the map for the tooltips. fontconfig is
// asked once per build: a family installed while a map of it is kept is seen
// once one of its files changes or the program starts again.
class FontMaps : public QObject {
    Q_OBJECT

public:
    explicit FontMaps(QString mapsFolder = defaultMapsFolder(), QObject* parent = nullptr);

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

    // The same map while nothing has changed, a new one after a change.
    std::shared_ptr<const FontMap> forFamily(const QString& family);

Q_SIGNALS:
    void mapFailed(const QString& family, const QString& mapFile, const QString& message);

private:
    struct Entry {
        std::shared_ptr<const FontMap> map;
        QList<QString> stamp;
    };
    QList<QString> stampFor(const QString& family, const QString& fontFile) const;

    QString m_mapsFolder;
    const EncodingLibrary* m_library = &EncodingLibrary::installed();
    std::shared_ptr<const Encoding> m_forced;
    QHash<QString, Entry> m_entries;
};
