// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/fontmaps.h"

#include "meaning/maphelper.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// A family's map files read on a thread of its own, for the stamp its entry
// had when it started.
struct FontMaps::Reading {
    bool edits = false; // which files to read
    bool user = false;
    std::atomic_bool cancel{false};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false; // under the mutex
    FontMap::MapFiles files;
};

// Where the reading threads and the converters find the FontMaps they
// report to, as long as it is there.
struct FontMaps::Relay {
    std::mutex mutex;
    FontMaps* maps = nullptr;

    template <typename Call> void post(Call call)
    {
        const std::lock_guard lock(mutex);
        if (maps)
            QMetaObject::invokeMethod(
                maps, [maps = maps, call] { call(maps); }, Qt::QueuedConnection);
    }
};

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

// The font's part and the map files' parts, then the encoding choice's and
// the maps folder's, which decide only the encoding (a choice written for
// another family, which a renamed copy of its font takes by its
// fingerprint, is a file renamed into the folder).
enum StampPart {
    FontPart = 0,
    EditsPart = 1,
    SourcePart = 2,
    TablePart = 3,
    ChoicePart = 4,
    MapFileParts = 3
};

} // namespace

FontMaps::FontMaps(QString mapsFolder, QObject* parent)
    : QObject(parent), m_mapsFolder(std::move(mapsFolder)), m_relay(std::make_shared<Relay>())
{
    m_relay->maps = this;
}

FontMaps::~FontMaps()
{
    for (auto& [thread, reading] : m_threads)
        reading->cancel = true;
    {
        const std::lock_guard lock(m_relay->mutex);
        m_relay->maps = nullptr;
    }
    for (auto& [thread, reading] : m_threads)
        thread.join();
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
    forgetAll();
}

void FontMaps::setForcedEncoding(std::shared_ptr<const Encoding> encoding)
{
    m_forced = std::move(encoding);
    forgetAll();
}

// Every kept map is built again at its next request; readings under way are
// of maps no longer kept.
void FontMaps::forgetAll()
{
    for (Entry& entry : m_entries) {
        if (entry.reading)
            entry.reading->cancel = true;
    }
    m_entries.clear();
}

// The font file, the three map files, then the choice and the folder, which
// decide only the encoding.
QList<QString> FontMaps::stampFor(const QString& family, const QString& fontFile) const
{
    QList<QString> stamp{fontFile.isEmpty() ? u"-"_s : stampOf(fontFile)};
    const QStringList paths = FontMap::mapPaths(family, m_mapsFolder);
    for (const QString& path : paths)
        stamp.append(stampOf(path));
    while (stamp.size() < ChoicePart)
        stamp.append(u"-"_s);
    const QString choice = EncodingChoice::path(family, m_mapsFolder);
    stamp.append(choice.isEmpty() ? u"-"_s : stampOf(choice));
    stamp.append(m_mapsFolder.isEmpty() ? u"-"_s : stampOf(m_mapsFolder));
    return stamp;
}

std::shared_ptr<const FontMap> FontMaps::forFamily(const QString& family)
{
    return request(family, true);
}

std::shared_ptr<const FontMap> FontMaps::current(const QString& family)
{
    return request(family, false);
}

bool FontMaps::isReading(const QString& family) const
{
    const auto it = m_entries.constFind(family);
    return it != m_entries.constEnd() && it->reading;
}

std::shared_ptr<const FontMap> FontMaps::request(const QString& family, bool wait)
{
    joinFinished();
    auto it = m_entries.find(family);
    const bool known = it != m_entries.end();
    QList<QString> stamp;
    if (known) {
        stamp = stampFor(family, it->font->fontFile());
        if (stamp == it->stamp) {
            if (it->reading && wait)
                complete(family, *it);
            return m_entries.value(family).map;
        }
    }
    Entry& entry = known ? *it : m_entries[family];
    const QList<QString> old = known ? entry.stamp : QList<QString>();
    if (entry.reading) {
        entry.reading->cancel = true;
        entry.reading.reset();
    }
    if (!known || stamp[FontPart] != old[FontPart] ||
        stamp.mid(ChoicePart) != old.mid(ChoicePart)) {
        entry.font = std::make_shared<const FontMap>(
            FontMap::withoutMaps(family, m_mapsFolder, *m_library, m_forced));
        stamp = stampFor(family, entry.font->fontFile());
    }
    entry.stamp = stamp;
    // Only a file whose stamp has changed is read again.
    const bool editsChanged = !known || stamp[EditsPart] != old[EditsPart];
    const bool userChanged =
        !known || stamp[SourcePart] != old[SourcePart] || stamp[TablePart] != old[TablePart];
    if (editsChanged)
        entry.files.edits.reset();
    if (userChanged)
        entry.files.user.reset();
    const QString editsPath = FontMap::editsPath(family, m_mapsFolder);
    const bool readEdits = editsChanged && !editsPath.isEmpty() && FontMap::isThere(editsPath);
    const bool readUser = userChanged && !FontMap::userMapPath(family, m_mapsFolder).isEmpty();
    if (!readEdits && !readUser) {
        entry.map = std::make_shared<const FontMap>(entry.font->withMaps(entry.files));
        complete(family, entry);
        return m_entries.value(family).map;
    }
    if (wait) {
        if (readEdits)
            entry.files.edits = MapReader::read(editsPath);
        if (readUser)
            entry.files.user = MapReader::read(FontMap::userMapPath(family, m_mapsFolder));
        entry.map = std::make_shared<const FontMap>(entry.font->withMaps(entry.files));
        complete(family, entry);
        return m_entries.value(family).map;
    }
    // The window shows what is known while the files are read.
    entry.map = std::make_shared<const FontMap>(entry.font->withMaps(entry.files));
    startReading(family, entry, readEdits, readUser);
    return entry.map;
}

void FontMaps::startReading(const QString& family, Entry& entry, bool edits, bool user)
{
    auto reading = std::make_shared<Reading>();
    reading->edits = edits;
    reading->user = user;
    entry.reading = reading;
    std::thread thread([reading, relay = m_relay, family, folder = m_mapsFolder] {
        FontMap::MapFiles files;
        if (reading->edits) {
            files.edits = MapReader::read(FontMap::editsPath(family, folder),
                                          MapHelper::ReadDeadlineMs, &reading->cancel);
        }
        if (const QString path = FontMap::userMapPath(family, folder);
            reading->user && !path.isEmpty()) {
            files.user = MapReader::read(path, MapHelper::ReadDeadlineMs, &reading->cancel);
        }
        {
            const std::lock_guard lock(reading->mutex);
            reading->files = std::move(files);
            reading->finished = true;
        }
        reading->done.notify_all();
        relay->post([family, reading](FontMaps* maps) { maps->readingDone(family, reading); });
    });
    m_threads.emplace_back(std::move(thread), std::move(reading));
}

void FontMaps::readingDone(const QString& family, const std::shared_ptr<Reading>& reading)
{
    joinFinished();
    const auto it = m_entries.find(family);
    if (it == m_entries.end() || it->reading != reading)
        return; // a reading of files that have changed since
    complete(family, *it);
}

// The entry's map made from its files, once a reading under way has ended;
// its failures said, and the window told of a map that was read away from
// it. The signals come last, since their receivers may ask for maps again.
void FontMaps::complete(const QString& family, Entry& entry)
{
    const bool wasReading = entry.reading != nullptr;
    if (wasReading) {
        const std::shared_ptr<Reading> reading = std::move(entry.reading);
        std::unique_lock lock(reading->mutex);
        reading->done.wait(lock, [&] { return reading->finished; });
        if (reading->edits)
            entry.files.edits = reading->files.edits;
        if (reading->user)
            entry.files.user = reading->files.user;
        entry.map = std::make_shared<const FontMap>(entry.font->withMaps(entry.files));
    }
    const std::shared_ptr<const FontMap> map = entry.map;

    // A map whose conversion fails later is said then, once.
    for (const auto& [converter, file] : {std::pair{map->editsConverter(), map->editsFile()},
                                          std::pair{map->mapConverter(), map->mapFile()}}) {
        if (!converter)
            continue;
        MapHelper::onFailure(*converter, [relay = m_relay, family, file](const QString& message) {
            relay->post([family, file, message](FontMaps* maps) {
                Q_EMIT maps->mapFailed(family, file, message);
            });
        });
    }

    // A new font file under the same broken map is no news to the user.
    QList<std::pair<QString, QString>> failures;
    if (!map->editsError().isEmpty())
        failures.append({map->editsFile(), map->editsError()});
    if (!map->mapError().isEmpty())
        failures.append({map->mapFile(), map->mapError()});
    const QList<QString> mapStamps = entry.stamp.mid(EditsPart, MapFileParts);
    const bool say = !failures.isEmpty() && entry.reported != mapStamps;
    entry.reported = failures.isEmpty() ? QList<QString>() : mapStamps;

    if (say) {
        for (const auto& [file, message] : failures)
            Q_EMIT mapFailed(family, file, message);
    }
    if (wasReading)
        Q_EMIT mapsRead(family);
}

void FontMaps::joinFinished()
{
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        bool finished = false;
        {
            const std::lock_guard lock(it->second->mutex);
            finished = it->second->finished;
        }
        if (finished) {
            it->first.join();
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}
