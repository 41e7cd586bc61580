#include "meaning/fontmaps.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The file's modification time to the nanosecond, its size and its inode:
// the map editor replaces its file (by a rename, so a new inode) twice in a
// millisecond at times, with a file of the same size. A symlink that leads
// nowhere is a map that cannot be read, not a missing one, so it has the
// link's own stamp.
QString stampOf(const QString& path)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0 && ::lstat(name.constData(), &info) != 0)
        return u"-"_s;
    return u"%1.%2 %3 %4"_s.arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec))
        .arg(qint64(info.st_size))
        .arg(quint64(info.st_ino));
}

} // namespace

FontMaps::FontMaps(QString mapsFolder, QObject* parent)
    : QObject(parent), m_mapsFolder(std::move(mapsFolder))
{
}

QString FontMaps::defaultMapsFolder()
{
    // QStandardPaths reads XDG_DATA_HOME and falls back to ~/.local/share.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/orvalis/maps"_s;
}

void FontMaps::setLibrary(const EncodingLibrary& library)
{
    m_library = &library;
    m_entries.clear();
}

void FontMaps::setForcedEncoding(std::shared_ptr<const Encoding> encoding)
{
    m_forced = std::move(encoding);
    m_entries.clear();
}

// The font file, the three map files, then the choice and the folder, which
// decide only the encoding.
QList<QString> FontMaps::stampFor(const QString& family, const QString& fontFile) const
{
    QList<QString> stamp{fontFile.isEmpty() ? u"-"_s : stampOf(fontFile)};
    for (const QString& path : FontMap::mapPaths(family, m_mapsFolder))
        stamp.append(stampOf(path));
    const QString choice = EncodingChoice::path(family, m_mapsFolder);
    stamp.append(choice.isEmpty() ? u"-"_s : stampOf(choice));
    stamp.append(m_mapsFolder.isEmpty() ? u"-"_s : stampOf(m_mapsFolder));
    return stamp;
}

std::shared_ptr<const FontMap> FontMaps::forFamily(const QString& family)
{
    const auto it = m_entries.constFind(family);
    if (it != m_entries.constEnd() && it->stamp == stampFor(family, it->map->fontFile()))
        return it->map;

    // A new font file under the same broken map is no news to the user.
    const bool reported = it != m_entries.constEnd() &&
                          (!it->map->mapError().isEmpty() || !it->map->editsError().isEmpty());
    constexpr qsizetype MapFiles = 3;
    const QList<QString> oldMaps = reported ? it->stamp.mid(1, MapFiles) : QList<QString>();
    auto map =
        std::make_shared<const FontMap>(FontMap::build(family, m_mapsFolder, *m_library, m_forced));
    const QList<QString> stamp = stampFor(family, map->fontFile());
    m_entries.insert(family, {map, stamp});
    if (!reported || oldMaps != stamp.mid(1, MapFiles)) {
        if (!map->editsError().isEmpty())
            Q_EMIT mapFailed(family, map->editsFile(), map->editsError());
        if (!map->mapError().isEmpty())
            Q_EMIT mapFailed(family, map->mapFile(), map->mapError());
    }
    return map;
}
