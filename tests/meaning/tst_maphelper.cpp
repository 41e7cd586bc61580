// SPDX-License-Identifier: GPL-3.0-or-later
// The map helper: maps read and converted in a process of our own, which a
// map that crashes TECkit or sends it round for good takes down instead of
// the program; the deadlines, the cap on a map's size, the reading away
// from the caller, and the check of a compiled table before TECkit sees it.
#include "fixturefiles.h"
#include "meaning/fontmaps.h"
#include "meaning/maphelper.h"
#include "meaning/mapreader.h"
#include "meaning/tectable.h"
#include "meaning/unicodetext.h"
#include "meaning/usermap.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;
using Source = FontMap::Source;

namespace {

const QString LatinNames = u"Orvalis Test Latin Names"_s;

QString chars(std::initializer_list<char32_t> points)
{
    return QString::fromUcs4(points.begin(), qsizetype(points.size()));
}

// What the crash fixture's codes give alone: its letters in Greek.
const QString HelloInGreek = chars({0x03B7, 0x03B5, 0x03BB, 0x03BB, 0x03BF});

// TECkit's own compiler, uncompressed, for tables to damage.
QByteArray uncompressed(const QByteArray& source)
{
    QTemporaryDir dir;
    if (!writeFile(dir.filePath(u"x.map"_s), source))
        return {};
    QProcess compiler;
    compiler.start(QStringLiteral(ORVALIS_TECKIT_COMPILE),
                   {u"-z"_s, dir.filePath(u"x.map"_s), u"-o"_s, dir.filePath(u"x.tec"_s)});
    if (!compiler.waitForFinished() || compiler.exitCode() != 0)
        return {};
    QFile table(dir.filePath(u"x.tec"_s));
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
}

void put32(QByteArray& data, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char(value >> (24 - 8 * i));
}

bool processIsGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

class TestMapHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crashWhileConvertingIsContainedAndSaidOnce();
    void hangWhileConvertingEndsAtTheDeadline();
    void hungHelperIsKilledAtTheDeadline();
    void helperThatCannotStart();
    void mapOverTheCapIsRefused_data();
    void mapOverTheCapIsRefused();
    void mapsAreReadAwayFromTheCaller();
    void aReadingUnderWayNeverHoldsTheCaller();
    void tablesAreCheckedBeforeTECkitSeesThem_data();
    void tablesAreCheckedBeforeTECkitSeesThem();
};

// TECkit dies converting "hello" with this table (tests/fixtures/maps/
// make_crash_table.py), in the helper: the text takes the codes' own
// meanings, the failure is said once, and the map is not tried again.
void TestMapHelper::crashWhileConvertingIsContainedAndSaidOnce()
{
    QTemporaryDir dir;
    QVERIFY(
        writeFile(dir.filePath(LatinNames + u".tec"_s), fixtureMap(u"crashes-converting.tec"_s)));
    FontMaps maps(dir.path());
    QSignalSpy failed(&maps, &FontMaps::mapFailed);
    const std::shared_ptr<const FontMap> map = maps.forFamily(LatinNames);
    QCOMPARE(map->mapError(), QString());
    QCOMPARE(map->meaning('h').source, Source::UserMap);
    QCOMPARE(map->meaning('h').text, chars({0x03B7}));

    const UnicodeText converter(map);
    const UnicodeText::Result first = converter.convert("abd hello", {});
    QCOMPARE(first.text, chars({0x03B1, 0x03B2, 0x03B4, 0x20}) + HelloInGreek);
    QCOMPARE(first.mapFailures.size(), 1);
    QCOMPARE(first.mapFailures[0].fileName, LatinNames + u".tec"_s);
    QCOMPARE(first.mapFailures[0].message, u"TECkit crashed converting text with it (signal 11)"_s);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), LatinNames);
    QCOMPARE(failed[0][1].toString(), LatinNames + u".tec"_s);
    QCOMPARE(failed[0][2].toString(), u"TECkit crashed converting text with it (signal 11)"_s);

    // Once is enough: the map is not given the text again.
    const UnicodeText::Result second = converter.convert("hello", {});
    QCOMPARE(second.text, HelloInGreek);
    QVERIFY(second.mapFailures.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 1);

    // The helper that died is replaced: another map reads and converts.
    QTemporaryDir other;
    QVERIFY(writeFile(other.filePath(LatinNames + u".map"_s), fixtureMap(u"greek.map"_s)));
    FontMaps fresh(other.path());
    const UnicodeText::Result greek = UnicodeText(fresh.forFamily(LatinNames)).convert("abs", {});
    QCOMPARE(greek.text, chars({0x03B1, 0x03B2, 0x03C2}));
    QVERIFY(greek.mapFailures.isEmpty());
}

// The map's last rule takes longer than any deadline on a run of "a"; the
// helper is killed at the conversion's deadline.
void TestMapHelper::hangWhileConvertingEndsAtTheDeadline()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(LatinNames + u".map"_s), fixtureMap(u"hangs-converting.map"_s)));
    FontMaps maps(dir.path());
    const std::shared_ptr<const FontMap> map = maps.forFamily(LatinNames);
    QCOMPARE(map->mapError(), QString());
    const QByteArray phrase(40, 'a');
    const UnicodeText::Result result = UnicodeText(map).convert(phrase, {});
    QCOMPARE(result.text, QString(40, QChar(0x03B1)));
    QCOMPARE(result.mapFailures.size(), 1);
    QCOMPARE(result.mapFailures[0].message,
             u"TECkit did not finish converting text with it in 5 s"_s);
}

// A helper that never answers (a stand-in that only sleeps) is killed when
// the reading's deadline passes, and the map has the deadline for its error.
void TestMapHelper::hungHelperIsKilledAtTheDeadline()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(u"pid"_s);
    const QString standIn = dir.filePath(u"maphelper"_s);
    QVERIFY(writeFile(standIn, "#!/bin/sh\necho $$ > \"" + QFile::encodeName(pidFile) +
                                   "\"\nexec sleep 600\n"));
    QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::ExeOwner));
    const QString real = MapHelper::program();
    const auto restore = qScopeGuard([&] { MapHelper::setProgram(real); });
    MapHelper::setProgram(standIn);

    const MapReader::Result read =
        MapReader::read(fixtureMap(u"greek.map"_s), true, u"greek.map"_s, 300);
    QCOMPARE(read.error, u"TECkit did not finish reading it in 0.3 s"_s);
    QVERIFY(!read.converter);
    QVERIFY(std::none_of(read.readings.begin(), read.readings.end(),
                         [](const auto& reading) { return reading.has_value(); }));
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    QVERIFY(processIsGone(pid.readAll().trimmed().toLongLong()));
}

void TestMapHelper::helperThatCannotStart()
{
    const QString real = MapHelper::program();
    const auto restore = qScopeGuard([&] { MapHelper::setProgram(real); });
    MapHelper::setProgram(u"/nonexistent/maphelper"_s);
    const MapReader::Result read = MapReader::read(fixtureMap(u"greek.map"_s), true, u"g.map"_s);
    QCOMPARE(read.error, u"the map helper cannot be started (/nonexistent/maphelper: No such "
                         u"file or directory)"_s);
}

void TestMapHelper::mapOverTheCapIsRefused_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("error"); // empty: read

    QTest::newRow("at the cap") << MapReader::MaxBytes << QString();
    QTest::newRow("a byte over") << MapReader::MaxBytes + 1
                                 << u"it is 4.0 MiB, larger than the 4 MiB a map may be"_s;
    QTest::newRow("far over") << qsizetype(9) * 1024 * 1024
                              << u"it is 9.0 MiB, larger than the 4 MiB a map may be"_s;
}

// A map of valid rules padded with comments to the size; said with the
// file's name, as the window says it.
void TestMapHelper::mapOverTheCapIsRefused()
{
    QFETCH(qsizetype, size);
    QFETCH(QString, error);

    QByteArray source = fixtureMap(u"greek.map"_s);
    const QByteArray line = "; " + QByteArray(76, 'x') + '\n';
    while (source.size() + line.size() <= size)
        source += line;
    source += ';' + QByteArray(size - source.size() - 2, 'y') + '\n';
    QCOMPARE(source.size(), size);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(LatinNames + u".map"_s), source));
    FontMaps maps(dir.path());
    QSignalSpy failed(&maps, &FontMaps::mapFailed);
    const std::shared_ptr<const FontMap> map = maps.forFamily(LatinNames);
    QCOMPARE(map->mapError(), error);
    QCOMPARE(map->meaning('a').source, error.isEmpty() ? Source::UserMap : Source::PresumedLatin);
    QCOMPARE(failed.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty()) {
        QCOMPARE(failed[0][1].toString(), LatinNames + u".map"_s);
        QCOMPARE(failed[0][2].toString(), error);
    }
}

// current() gives the font's own meanings at once, reads the map on another
// thread and says when it has: then the map's meanings are in.
void TestMapHelper::mapsAreReadAwayFromTheCaller()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(LatinNames + u".map"_s), fixtureMap(u"greek.map"_s)));
    FontMaps maps(dir.path());
    QSignalSpy read(&maps, &FontMaps::mapsRead);
    const std::shared_ptr<const FontMap> first = maps.current(LatinNames);
    if (maps.isReading(LatinNames))
        QCOMPARE(first->meaning('a').source, Source::PresumedLatin);
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(read[0][0].toString(), LatinNames);
    QVERIFY(!maps.isReading(LatinNames));
    QCOMPARE(maps.current(LatinNames)->meaning('a').source, Source::UserMap);
    QCOMPARE(maps.current(LatinNames), maps.forFamily(LatinNames));

    // A change of the file is read the same way.
    QVERIFY(writeFile(dir.filePath(LatinNames + u".map"_s), fixtureMap(u"plain.map"_s)));
    maps.current(LatinNames);
    QTRY_COMPARE(read.size(), 2);
    QCOMPARE(maps.current(LatinNames)->meaning('s').source, Source::PresumedLatin);
    QCOMPARE(maps.current(LatinNames)->meaning('b').text, chars({0x03B2}));
}

// Whatever the reading takes (here a helper that never answers, until its
// deadline), current() does not wait for it: the caller has the font's map
// while the reading is still under way, and the error once it is over.
void TestMapHelper::aReadingUnderWayNeverHoldsTheCaller()
{
    QTemporaryDir dir;
    const QString standIn = dir.filePath(u"maphelper"_s);
    QVERIFY(writeFile(standIn, "#!/bin/sh\nexec sleep 600\n"));
    QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::ExeOwner));
    const QString real = MapHelper::program();
    const auto restore = qScopeGuard([&] { MapHelper::setProgram(real); });
    MapHelper::setProgram(standIn);
    QVERIFY(writeFile(dir.filePath(LatinNames + u".map"_s), fixtureMap(u"greek.map"_s)));

    FontMaps maps(dir.path());
    QSignalSpy failed(&maps, &FontMaps::mapFailed);
    const std::shared_ptr<const FontMap> map = maps.current(LatinNames);
    QVERIFY(maps.isReading(LatinNames));
    QCOMPARE(map->mapError(), QString());
    QCOMPARE(map->meaning('a').source, Source::PresumedLatin);
    QTRY_VERIFY_WITH_TIMEOUT(!maps.isReading(LatinNames), 15000);
    QCOMPARE(maps.current(LatinNames)->mapError(), u"TECkit did not finish reading it in 5 s"_s);
    QCOMPARE(failed.size(), 1);
}

void TestMapHelper::tablesAreCheckedBeforeTECkitSeesThem_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("problem"); // empty: sound

    for (const QString& fixture : {u"plain.map"_s, u"context.map"_s, u"greek.map"_s,
                                   u"hebrew.map"_s, u"hangs-converting.map"_s}) {
        const QByteArray source = fixtureMap(fixture);
        QTest::addRow("%s, compressed", qPrintable(fixture))
            << *UserMap::compile(source, nullptr) << QString();
        QTest::addRow("%s, uncompressed", qPrintable(fixture)) << uncompressed(source) << QString();
    }
    // TECkit's checks stop at its header; every one of these would have it
    // read outside the table (or, the last, loop for ever).
    const QByteArray good = uncompressed(fixtureMap(u"greek.map"_s));
    const quint32 names = u32(good, 20);
    const quint32 pass = u32(good, 32 + 4 * names);
    QTest::newRow("too short") << good.left(6) << u"it is too short for a TECkit table"_s;
    QByteArray damaged = good;
    damaged[0] = 'x';
    QTest::newRow("no magic number") << damaged << u"it does not start as a TECkit table"_s;
    damaged = good;
    put32(damaged, 20, 0x40000000);
    QTest::newRow("more names than its header holds")
        << damaged << u"its header has more entries than room"_s;
    damaged = good;
    put32(damaged, 32, 0x7FFFFFF0);
    QTest::newRow("a name beyond the header") << damaged << u"a name lies beyond its header"_s;
    damaged = good;
    put32(damaged, 32 + 4 * names, quint32(good.size()) - 2);
    QTest::newRow("a pass beyond the file") << damaged << u"a pass lies beyond the file"_s;
    damaged = good;
    put32(damaged, pass + 20, 0x00FFFFFF);
    QTest::newRow("the lookups beyond their pass")
        << damaged << u"an offset lies beyond its pass"_s;
    damaged = good;
    put32(damaged, pass + 20, u32(good, pass + 8) - 16);
    QTest::newRow("the lookups cut by their pass' end")
        << damaged << u"its lookup table lies beyond its pass"_s;
    damaged = good;
    damaged[pass + 40] = 0; // maxMatch: every rule matches more
    damaged[pass + 42] = 0; // maxPost
    QTest::newRow("rules longer than the pass says")
        << damaged << u"a rule matches more than its pass says any rule does"_s;
    damaged = *UserMap::compile(fixtureMap(u"greek.map"_s), nullptr);
    put32(damaged, 4, 0xF0000000);
    QTest::newRow("a compressed table that would unpack to 4 GB")
        << damaged << u"it unpacks to more than 64 MiB"_s;
    damaged = *UserMap::compile(fixtureMap(u"greek.map"_s), nullptr);
    damaged.chop(9);
    QTest::newRow("a compressed table cut short")
        << damaged << u"its packed contents are damaged"_s;
}

void TestMapHelper::tablesAreCheckedBeforeTECkitSeesThem()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, problem);
    QVERIFY(!table.isEmpty());
    QCOMPARE(TecTable::problem(table), problem);
    // Refused before TECkit, with the reason.
    const UserMap map = UserMap::fromCompiled(table, u"x.tec"_s);
    QCOMPARE(map.isUsable(), problem.isEmpty());
    if (!problem.isEmpty())
        QCOMPARE(map.error(), u"TECkit cannot use it as a compiled map: "_s + problem);
}

QTEST_GUILESS_MAIN(TestMapHelper)
#include "tst_maphelper.moc"
