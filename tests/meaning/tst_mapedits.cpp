// SPDX-License-Identifier: GPL-3.0-or-later
// The map editor's entries file without a display: what a typed meaning is,
// the file written for a family (which TECkit's own compiler must take as it
// is), its replacement under faults, a save beside what another program
// has written (under a lock a child can hold), importing a user's map and
// exporting every meaning in force. The fonts come from the tests' own fontconfig
// configuration (fonts.conf.in).
#include "filesizelimit.h"
#include "fixturefiles.h"
#include "meaning/fontmap.h"
#include "meaning/fontmaps.h"
#include "meaning/mapedits.h"
#include "meaning/mapprobe.h"
#include "meaning/unicodenames.h"
#include "meaning/unicodetext.h"
#include "meaning/usermap.h"
#include "namedpipe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using Entries = MapEdits::Entries;
using Source = FontMap::Source;

namespace {

const QString LatinNames = u"Orvalis Test Latin Names"_s;

QString chars(std::initializer_list<char32_t> points)
{
    return QString::fromUcs4(points.begin(), qsizetype(points.size()));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fixture(const QString& name)
{
    return QStringLiteral(ORVALIS_MAP_FIXTURES) + u'/' + name;
}

// teckit_compile on a file as it is; its messages when it refuses.
QString teckitCompile(const QString& map, const QString& table)
{
    const QString tool = QStandardPaths::findExecutable(u"teckit_compile"_s);
    if (tool.isEmpty())
        return u"teckit_compile is not installed (Debian package teckit)"_s;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {map, u"-o"_s, table});
    if (!process.waitForFinished(30000))
        return u"teckit_compile did not finish"_s;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !QFile::exists(table))
        return u"teckit_compile refused it: "_s + QString::fromUtf8(process.readAll());
    return {};
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(dir.filePath(name)));
    return files;
}

Entries sampleEntries()
{
    return {
        {0x20, u" "_s},           {0x22, u"\""_s},
        {0x3B, u";"_s},           {0x5C, u"\\"_s},
        {0x61, chars({0x03B1})},  {0x62, chars({0x03B2, 0x0301})},
        {0x73, chars({0x03C3})},  {0x60, chars({0x05B8})},
        {0xFF, chars({0x1F600})}, {0x01, chars({0x10FFFF})},
    };
}

} // namespace

class TestMapEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void typedMeanings_data();
    void typedMeanings();

    void writtenFileCompilesAsItIs_data();
    void writtenFileCompilesAsItIs();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void clearingEveryEntryRemovesTheFile();
    void saveKeepsWhatTheFileHolds_data();
    void saveKeepsWhatTheFileHolds();
    void saveRefusesAFileItCannotRead();
    void saveWaitsForAnotherProgramsLock();
    void saveTakesWhatTheLockHolderWrote();

    void importTakesEffect_data();
    void importTakesEffect();
    void refusedImportChangesNothing_data();
    void refusedImportChangesNothing();

    void exportHoldsEveryMeaningInForce();

    void savedMapConvertsAsTheProgramDoes_data();
    void savedMapConvertsAsTheProgramDoes();
};

void TestMapEdits::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith(u"fonts.conf"_s),
             "FONTCONFIG_FILE is not the test's own");
    QVERIFY2(!QStandardPaths::findExecutable(u"teckit_compile"_s).isEmpty(),
             "teckit_compile is missing: install the Debian package teckit");
}

void TestMapEdits::typedMeanings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why"); // a part of the message

    const QString alpha = chars({0x03B1});
    const QString alphaAcute = chars({0x03B1, 0x0301});
    QTest::newRow("the character itself") << alpha << true << alpha << QString();
    QTest::newRow("its code point") << u"U+03B1"_s << true << alpha << QString();
    QTest::newRow("code points in either case")
        << u"u+03b1 U+0301"_s << true << alphaAcute << QString();
    QTest::newRow("bare hex with a digit") << u"03B1"_s << true << alpha << QString();
    QTest::newRow("a character and a code point")
        << alpha + u" U+0301"_s << true << alphaAcute << QString();
    QTest::newRow("white space around is dropped") << u"  U+03B1\t"_s << true << alpha << QString();
    QTest::newRow("six digits beyond the BMP")
        << u"U+01F600"_s << true << chars({0x1F600}) << QString();
    QTest::newRow("the last code point") << u"U+10FFFF"_s << true << chars({0x10FFFF}) << QString();
    QTest::newRow("a word of hex letters is the word")
        << u"face"_s << true << u"face"_s << QString();
    QTest::newRow("a space alone is a space") << u" "_s << true << u" "_s << QString();
    QTest::newRow("nothing clears the entry") << QString() << true << QString() << QString();

    QTest::newRow("a surrogate") << u"U+D800"_s << false << QString() << u"surrogate"_s;
    QTest::newRow("beyond U+10FFFF") << u"U+110000"_s << false << QString() << u"U+10FFFF"_s;
    QTest::newRow("U+0000") << u"U+0000"_s << false << QString() << u"U+0000"_s;
    QTest::newRow("too few digits") << u"U+12"_s << false << QString() << u"4 to 6"_s;
    QTest::newRow("six digits with zeros") << u"U+0003B1"_s << true << alpha << QString();
    QTest::newRow("seven digits") << u"U+00003B1"_s << false << QString() << u"4 to 6"_s;
    QTest::newRow("no hex after U+") << u"U+03G1"_s << false << QString() << u"U+03G1"_s;
    QTest::newRow("U+ alone") << u"U+"_s << false << QString() << u"no code point"_s;
    QTest::newRow("a control character") << u"a\u0007"_s << false << QString() << u"U+0007"_s;
    QTest::newRow("half a surrogate pair")
        << QString(QChar(0xD83D)) << false << QString() << u"surrogate"_s;
    QTest::newRow("more characters than a meaning holds")
        << QString(40, u'x') << false << QString() << u"at most"_s;
}

void TestMapEdits::typedMeanings()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, text);
    QFETCH(QString, why);
    QString message;
    const std::optional<QString> meaning = MapEdits::parseMeaning(typed, &message);
    QCOMPARE(meaning.has_value(), taken);
    if (!taken) {
        QVERIFY2(message.contains(why), qPrintable(message));
        return;
    }
    QCOMPARE(*meaning, text);
    // What the editor shows of it reads back as the same text.
    if (!text.trimmed().isEmpty())
        QCOMPARE(MapEdits::parseMeaning(MapEdits::codePoints(text)), std::optional(text));
}

void TestMapEdits::writtenFileCompilesAsItIs_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("a fixture font") << LatinNames;
    QTest::newRow("quotes") << u"Quote \"Me\" 'x'"_s;
    QTest::newRow("a semicolon and a rule") << u"Semi; 0x61 <> U+0041"_s;
    QTest::newRow("not ASCII") << u"Ελληνικά Σύγχρονα"_s;
    QTest::newRow("a line break and an EncodingName")
        << u"New\nEncodingName \"evil\"\n0x62 <> U+0042"_s;
    QTest::newRow("a backslash at the end, which joins lines") << u"Back\\slash\\"_s;
    QTest::newRow("controls and separators") << u"Tab\there\r\u2028\u2029\u200f"_s;
}

void TestMapEdits::writtenFileCompilesAsItIs()
{
    QFETCH(QString, family);
    QTemporaryDir maps;
    const Entries entries = sampleEntries();
    QString error;
    QVERIFY2(MapEdits::write(family, maps.path(), entries, &error), qPrintable(error));
    const QString path = FontMap::editsPath(family, maps.path());
    const QByteArray written = readFile(path);
    QCOMPARE(written, MapEdits::source(family, entries));

    const QString table = maps.filePath(u"compiled.tec"_s);
    const QString refused = teckitCompile(path, table);
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QCOMPARE(readFile(path), written);

    // One rule a code, U+ code points and the characters' names; besides,
    // only comments, the EncodingName and the pass.
    static const QRegularExpression ruleLine(
        u"^0x([0-9A-F]{2}) <> (U\\+[0-9A-F]{4,6}(?: U\\+[0-9A-F]{4,6})*) ; (.+)$"_s);
    int rules = 0;
    const QStringList lines = QString::fromUtf8(written).split(u'\n');
    QVERIFY(lines.first().startsWith(u"; "_s));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(u';') || line == u"pass(Byte_Unicode)"_s)
            continue;
        if (line.startsWith(u"EncodingName "_s)) {
            QVERIFY2(
                QRegularExpression(u"^EncodingName \"[A-Za-z0-9-]+\"$"_s).match(line).hasMatch(),
                qPrintable(line));
            continue;
        }
        const QRegularExpressionMatch match = ruleLine.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const auto code = uchar(match.captured(1).toUInt(nullptr, 16));
        QVERIFY(entries.contains(code));
        QCOMPARE(MapEdits::parseMeaning(match.captured(2)), std::optional(entries[code]));
        QCOMPARE(match.captured(3),
                 UnicodeNames::name(char32_t(entries[code].toUcs4().first())) +
                     (entries[code].toUcs4().size() > 1 ? u", "_s : QString()) +
                     (entries[code].toUcs4().size() > 1
                          ? UnicodeNames::name(char32_t(entries[code].toUcs4()[1]))
                          : QString()));
        ++rules;
    }
    QCOMPARE(rules, entries.size());

    QCOMPARE(MapEdits::read(family, maps.path(), &error), entries);
    QVERIFY(error.isEmpty());
    if (family == LatinNames) {
        const FontMap map = FontMap::build(family, maps.path());
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            QCOMPARE(map.meaning(it.key()).source, Source::Edits);
            QCOMPARE(map.meaning(it.key()).text, it.value());
        }
        QCOMPARE(map.meaning('c').source, Source::PresumedLatin);
    }
}

void TestMapEdits::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("the disk takes no more") << u"limit"_s;
    QTest::newRow("an entry that no map can give") << u"nul"_s;
    QTest::newRow("an entry of half a character") << u"surrogate"_s;
    QTest::newRow("the folder is a file") << u"folder"_s;
}

void TestMapEdits::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, fault);
    QTemporaryDir maps;
    QString error;
    QVERIFY2(MapEdits::write(LatinNames, maps.path(), sampleEntries(), &error), qPrintable(error));
    const QMap<QString, QByteArray> before = snapshot(maps.path());

    Entries more = sampleEntries();
    for (int code = 0x80; code < 0x100; ++code)
        more.insert(uchar(code), chars({char32_t(0x0400 + code)}));
    if (fault == u"limit"_s) {
        const FileSizeLimit limit(64);
        QVERIFY(!MapEdits::write(LatinNames, maps.path(), more, &error));
    } else if (fault == u"nul"_s) {
        more.insert('x', u"a"_s + QChar(0));
        QVERIFY(!MapEdits::write(LatinNames, maps.path(), more, &error));
    } else if (fault == u"surrogate"_s) {
        more.insert('x', QString(QChar(0xDC00)));
        QVERIFY(!MapEdits::write(LatinNames, maps.path(), more, &error));
    } else {
        // The file of the entries stays, but its folder cannot be written
        // to: a directory where the new file's temporary copy would go is
        // not enough (QSaveFile picks its own name), so the maps folder
        // given is a file.
        QVERIFY(writeFile(maps.filePath(u"plain-file"_s), "x"));
        QVERIFY(!MapEdits::write(LatinNames, maps.filePath(u"plain-file"_s), more, &error));
        QVERIFY(QFile::remove(maps.filePath(u"plain-file"_s)));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(snapshot(maps.path()), before);
    QCOMPARE(MapEdits::read(LatinNames, maps.path()), sampleEntries());
}

void TestMapEdits::clearingEveryEntryRemovesTheFile()
{
    QTemporaryDir maps;
    QString error;
    QVERIFY(MapEdits::write(LatinNames, maps.path(), sampleEntries(), &error));
    const QString path = FontMap::editsPath(LatinNames, maps.path());
    QVERIFY(QFile::exists(path));
    QVERIFY2(MapEdits::write(LatinNames, maps.path(), {}, &error), qPrintable(error));
    QVERIFY(!QFile::exists(path));
    QVERIFY(MapEdits::write(LatinNames, maps.path(), {}, &error));
    QCOMPARE(FontMap::build(LatinNames, maps.path()).meaning('a').source, Source::PresumedLatin);
    QVERIFY(!MapEdits::write(u"a/b"_s, maps.path(), sampleEntries(), &error));
}

void TestMapEdits::saveKeepsWhatTheFileHolds_data()
{
    QTest::addColumn<Entries>("before"); // what another program has written
    QTest::addColumn<MapEdits::Changes>("changes");
    QTest::addColumn<Entries>("after");
    const QString alpha = chars({0x03B1});
    const QString beta = chars({0x03B2});
    const QString gamma = chars({0x03B3});
    QTest::newRow("another program's entry stays beside ours")
        << Entries{{'b', beta}} << MapEdits::Changes{{'a', alpha}}
        << Entries{{'a', alpha}, {'b', beta}};
    QTest::newRow("our entry wins for its code")
        << Entries{{'a', alpha}, {'b', beta}} << MapEdits::Changes{{'a', gamma}}
        << Entries{{'a', gamma}, {'b', beta}};
    QTest::newRow("our clear keeps the other entries")
        << Entries{{'a', alpha}, {'b', beta}} << MapEdits::Changes{{'a', QString()}}
        << Entries{{'b', beta}};
    QTest::newRow("a clear of a code the file no longer holds")
        << Entries{{'b', beta}} << MapEdits::Changes{{'a', QString()}} << Entries{{'b', beta}};
    QTest::newRow("no file yet") << Entries() << MapEdits::Changes{{'a', alpha}}
                                 << Entries{{'a', alpha}};
    QTest::newRow("several codes at once")
        << Entries{{'c', gamma}} << MapEdits::Changes{{'a', alpha}, {'b', beta}, {'c', QString()}}
        << Entries{{'a', alpha}, {'b', beta}};
    QTest::newRow("the last entry cleared takes the file with it")
        << Entries{{'a', alpha}} << MapEdits::Changes{{'a', QString()}} << Entries();
}

// The file as another program left it, a save of this one's changes: every
// code it does not change keeps what the file holds. The other program's
// FontMaps, made before the save, gives the saved entries at its next
// request.
void TestMapEdits::saveKeepsWhatTheFileHolds()
{
    QFETCH(Entries, before);
    QFETCH(MapEdits::Changes, changes);
    QFETCH(Entries, after);
    QTemporaryDir maps;
    QString error;
    QVERIFY2(MapEdits::write(LatinNames, maps.path(), before, &error), qPrintable(error));
    FontMaps other(maps.path());
    const std::shared_ptr<const FontMap> shown = other.forFamily(LatinNames);

    Entries saved{{'z', u"stale"_s}};
    QVERIFY2(MapEdits::save(LatinNames, maps.path(), changes, &error, &saved), qPrintable(error));
    QCOMPARE(saved, after);
    QCOMPARE(MapEdits::read(LatinNames, maps.path(), &error), after);
    QVERIFY(error.isEmpty());
    const QString path = FontMap::editsPath(LatinNames, maps.path());
    QCOMPARE(QFile::exists(path), !after.isEmpty());
    if (!after.isEmpty())
        QCOMPARE(readFile(path), MapEdits::source(LatinNames, after));

    const std::shared_ptr<const FontMap> seen = other.forFamily(LatinNames);
    QVERIFY(seen != shown);
    for (int code = 0; code < 256; ++code) {
        const auto c = uchar(code);
        QCOMPARE(seen->meaning(c).source == Source::Edits, after.contains(c));
        if (after.contains(c))
            QCOMPARE(seen->meaning(c).text, after[c]);
    }
}

// A file that does not compile may hold entries the user wants back: a save
// does not write over it.
void TestMapEdits::saveRefusesAFileItCannotRead()
{
    QTemporaryDir maps;
    const QString path = FontMap::editsPath(LatinNames, maps.path());
    const QByteArray broken = readFile(fixture(u"broken.map"_s));
    QVERIFY(!broken.isEmpty());
    QVERIFY(writeFile(path, broken));
    QString error;
    QVERIFY(!MapEdits::save(LatinNames, maps.path(), {{'a', chars({0x03B1})}}, &error));
    QVERIFY2(error.contains(u"cannot be read"_s), qPrintable(error));
    QCOMPARE(readFile(path), broken);
}

namespace {

// A child that takes the family's lock as another program would (flock on
// the lock file beside the entries file) and says "held" once it has it;
// then it runs the rest of its script, holding the lock until it ends.
bool holdLock(QProcess& child, const QString& entriesPath, const QString& script,
              const QStringList& arguments = {})
{
    child.start(u"/bin/sh"_s,
                QStringList{u"-c"_s, u"exec 9>>\"$0\" && flock -x 9 && echo held && "_s + script,
                            entriesPath + u".lock"_s} +
                    arguments);
    return child.waitForStarted(10000) && child.waitForReadyRead(10000) &&
           child.readLine() == "held\n";
}

} // namespace

// While another program holds the lock a save waits, up to its deadline,
// and then refuses with the file as it was; a holder that has died holds
// nothing (the kernel drops its lock), so the next save goes through.
void TestMapEdits::saveWaitsForAnotherProgramsLock()
{
    QTemporaryDir maps;
    QString error;
    QVERIFY(MapEdits::write(LatinNames, maps.path(), {{'b', chars({0x03B2})}}, &error));
    const QString path = FontMap::editsPath(LatinNames, maps.path());
    const QByteArray before = readFile(path);

    QProcess holder;
    QVERIFY(holdLock(holder, path, u"exec cat"_s));
    QVERIFY(!MapEdits::save(LatinNames, maps.path(), {{'a', chars({0x03B1})}}, &error, nullptr,
                            std::chrono::milliseconds(300)));
    QVERIFY2(error.contains(u"another program"_s), qPrintable(error));
    QCOMPARE(readFile(path), before);

    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY2(MapEdits::save(LatinNames, maps.path(), {{'a', chars({0x03B1})}}, &error, nullptr,
                            std::chrono::milliseconds(300)),
             qPrintable(error));
    QCOMPARE(MapEdits::read(LatinNames, maps.path()),
             Entries({{'a', chars({0x03B1})}, {'b', chars({0x03B2})}}));
}

// Another program's save under way: it holds the lock, then puts its own
// entries file in place. A save started meanwhile waits for it and reads
// the file it left, so its entry stays.
void TestMapEdits::saveTakesWhatTheLockHolderWrote()
{
    QTemporaryDir maps;
    const QString path = FontMap::editsPath(LatinNames, maps.path());
    const QString theirs = maps.filePath(u"theirs.map"_s);
    QVERIFY(writeFile(theirs, MapEdits::source(LatinNames, {{'b', chars({0x03B2})}})));

    QProcess holder;
    // The holder takes its time, as a program whose TECkit child is slow
    // does; the save below has started by then and waits.
    QVERIFY(holdLock(holder, path, u"sleep 1 && cp \"$1\" \"$0.new\" && mv \"$0.new\" \"$2\""_s,
                     {theirs, path}));
    QString error;
    QVERIFY2(MapEdits::save(LatinNames, maps.path(), {{'a', chars({0x03B1})}}, &error, nullptr,
                            std::chrono::seconds(30)),
             qPrintable(error));
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(MapEdits::read(LatinNames, maps.path()),
             Entries({{'a', chars({0x03B1})}, {'b', chars({0x03B2})}}));
}

void TestMapEdits::importTakesEffect_data()
{
    QTest::addColumn<QString>("suffix");  // of the file imported
    QTest::addColumn<QString>("inForce"); // the map of the family before: none, .map, .tec
    QTest::newRow("a source") << u".map"_s << QString();
    QTest::newRow("a compiled table") << u".tec"_s << QString();
    QTest::newRow("a source over a table in force") << u".map"_s << u".tec"_s;
    QTest::newRow("a table over a source in force, which goes aside") << u".tec"_s << u".map"_s;
    QTest::newRow("a source over a source, kept as .old") << u".map"_s << u".map"_s;
}

void TestMapEdits::importTakesEffect()
{
    QFETCH(QString, suffix);
    QFETCH(QString, inForce);
    QTemporaryDir work;
    const QString maps = work.filePath(u"maps"_s);
    QVERIFY(QDir().mkpath(maps));
    const QString base = QDir(maps).filePath(LatinNames);

    // The user's file: greek.map as it is, or compiled by TECkit's tool.
    QString file = fixture(u"greek.map"_s);
    if (suffix == u".tec"_s) {
        file = work.filePath(u"SGreek.tec"_s);
        const QString refused = teckitCompile(fixture(u"greek.map"_s), file);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
    }
    QByteArray oldMap;
    if (inForce == u".map"_s) {
        oldMap = readFile(fixture(u"context.map"_s));
        QVERIFY(writeFile(base + u".map"_s, oldMap));
    } else if (inForce == u".tec"_s) {
        oldMap = *UserMap::compile(readFile(fixture(u"context.map"_s)), nullptr);
        QVERIFY(writeFile(base + u".tec"_s, oldMap));
    }
    // Where the old map gives 'x' its meaning, the new one's must replace it.
    QCOMPARE(FontMap::build(LatinNames, maps).meaning('x').text,
             inForce.isEmpty() ? u"x"_s : chars({0x03B2, 0x03B1}));

    QString error;
    QVERIFY2(MapEdits::import(file, LatinNames, maps, &error), qPrintable(error));
    QCOMPARE(readFile(base + suffix), readFile(file));
    const QString other = suffix == u".map"_s ? u".tec"_s : u".map"_s;
    QVERIFY(!QFile::exists(base + other));
    if (!inForce.isEmpty())
        QCOMPARE(readFile(base + inForce + u".old"_s), oldMap);

    const FontMap map = FontMap::build(LatinNames, maps);
    QCOMPARE(map.mapFile(), LatinNames + suffix);
    QCOMPARE(map.mapError(), QString());
    QCOMPARE(map.meaning('g').source, Source::UserMap);
    QCOMPARE(map.meaning('g').text, chars({0x03B3}));
    QCOMPARE(map.meaning('x').text, chars({0x03BE}));
    QCOMPARE(map.meaning('s').text, chars({0x03C3}));
    QCOMPARE(map.meaning('s').otherForms.first().text, chars({0x03C2}));
}

void TestMapEdits::refusedImportChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("why");
    QTest::newRow("a map that does not compile")
        << u"broken.map"_s << readFile(fixture(u"broken.map"_s))
        << u"unexpected identifier: \"greek_small_letter_nonsense\" at line 7"_s;
    QTest::newRow("a map that crashes TECkit's compiler")
        << u"crashes.map"_s << readFile(fixture(u"crashes-teckit.map"_s)) << u"crashed"_s;
    QTest::newRow("a table that is no table")
        << u"garbage.tec"_s << QByteArray("qmap not a table") << u"compiled map"_s;
    QTest::newRow("a map that converts no byte")
        << u"unicode.map"_s << QByteArray("EncodingName \"u\"\npass(Byte_Unicode)\n") << u"none"_s;
    QTest::newRow("a file that is no map")
        << u"notes.txt"_s << QByteArray("0x61 <> U+03B1") << u"no TECkit map"_s;
    QTest::newRow("a named pipe") << u"pipe.map"_s << QByteArray("<pipe>")
                                  << u"pipe.map cannot be read: it is not an ordinary file"_s;
}

void TestMapEdits::refusedImportChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, why);
    QVERIFY(!data.isEmpty());
    QTemporaryDir work;
    const QString maps = work.filePath(u"maps"_s);
    QVERIFY(QDir().mkpath(maps));
    QVERIFY(writeFile(QDir(maps).filePath(LatinNames + u".map"_s),
                      readFile(fixture(u"context.map"_s))));
    QString error;
    QVERIFY(MapEdits::write(LatinNames, maps, {{'q', u"Q"_s}}, &error));
    const QMap<QString, QByteArray> before = snapshot(maps);
    const QString file = work.filePath(name);
    std::optional<NamedPipe> pipe;
    if (data == "<pipe>") {
        pipe.emplace(file);
        QVERIFY(pipe->isMade());
    } else {
        QVERIFY(writeFile(file, data));
    }

    QVERIFY(!MapEdits::import(file, LatinNames, maps, &error));
    if (pipe)
        QVERIFY2(!pipe->released(), "the named pipe was opened as a file");
    QVERIFY2(error.contains(why), qPrintable(error));
    QCOMPARE(snapshot(maps), before);
    const FontMap map = FontMap::build(LatinNames, maps);
    QCOMPARE(map.meaning('a').text, chars({0x03B1}));
    QCOMPARE(map.meaning('q').source, Source::Edits);
}

void TestMapEdits::exportHoldsEveryMeaningInForce()
{
    // Entries, a user map with a final sigma and a deleted code, and the
    // font's presumed Latin meanings for the rest.
    QTemporaryDir maps;
    QVERIFY(writeFile(QDir(maps.path()).filePath(LatinNames + u".map"_s),
                      readFile(fixture(u"context.map"_s))));
    QString error;
    QVERIFY(
        MapEdits::write(LatinNames, maps.path(), {{'a', chars({0x05D0})}, {'q', u"Q"_s}}, &error));
    const FontMap map = FontMap::build(LatinNames, maps.path());
    QCOMPARE(map.meaning('s').otherForms.size(), 1);
    QCOMPARE(map.meaning(0x7E).source, Source::UserMap);

    const QByteArray exported = MapEdits::exportSource(map);
    const QString path = maps.filePath(u"export.map"_s);
    QVERIFY(writeFile(path, exported));
    const QString refused = teckitCompile(path, maps.filePath(u"export.tec"_s));
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QVERIFY(exported.contains("contextual rules"));
    QVERIFY(exported.contains(LatinNames.toUtf8()));

    const UserMap read = UserMap::fromSource(exported, u"export.map"_s);
    QVERIFY2(read.isUsable(), qPrintable(read.error()));
    const auto readings = MapProbe::readAll(read);
    QHash<Source, int> sources;
    for (int code = 0; code < 256; ++code) {
        const FontMap::Meaning& meaning = map.meaning(uchar(code));
        ++sources[meaning.source];
        if (meaning.source == Source::Unknown || (code == 0 && meaning.text == QChar(0))) {
            QVERIFY2(!readings[code], qPrintable(QString::number(code)));
            continue;
        }
        QVERIFY2(readings[code], qPrintable(QString::number(code)));
        QCOMPARE(readings[code]->text, meaning.text);
        QVERIFY(readings[code]->otherForms.isEmpty());
    }
    QCOMPARE(sources.value(Source::Edits), 2);
    QVERIFY(sources.value(Source::UserMap) > 5);
    QVERIFY(sources.value(Source::PresumedLatin) > 100);
}

void TestMapEdits::savedMapConvertsAsTheProgramDoes_data()
{
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << QByteArray("abg") << chars({0x03B1, 0x03B2, 0x03B3});
    QTest::newRow("words and punctuation")
        << QByteArray("abg de.") << chars({0x03B1, 0x03B2, 0x03B3, 0x20, 0x03B4, 0x03B5, 0x2E});
    QTest::newRow("a letter and an accent, composed") << QByteArray("a'") << chars({0x03AC});
    QTest::newRow("two code points, composed") << QByteArray("hd") << chars({0x1FC3, 0x03B4});
    QTest::newRow("beyond the BMP") << QByteArray("a\xff") << chars({0x03B1, 0x1F600});
}

// The editor's file through TECkit's own tools, teckit_compile and txtconv
// (normalised to NFC, stopping at an unmapped byte), gives what the program
// converts the phrase to.
void TestMapEdits::savedMapConvertsAsTheProgramDoes()
{
    QFETCH(QByteArray, phrase);
    QFETCH(QString, text);
    QTemporaryDir maps;
    const Entries entries{
        {'a', chars({0x03B1})},   {'b', chars({0x03B2})}, {'g', chars({0x03B3})},
        {'d', chars({0x03B4})},   {'e', chars({0x03B5})}, {'h', chars({0x03B7, 0x0345})},
        {'\'', chars({0x0301})},  {' ', u" "_s},          {'.', u"."_s},
        {0xFF, chars({0x1F600})},
    };
    QString error;
    QVERIFY2(MapEdits::write(LatinNames, maps.path(), entries, &error), qPrintable(error));
    const QString table = maps.filePath(u"edits.tec"_s);
    const QString refused = teckitCompile(FontMap::editsPath(LatinNames, maps.path()), table);
    QVERIFY2(refused.isEmpty(), qPrintable(refused));

    const QString input = maps.filePath(u"phrase.txt"_s);
    const QString output = maps.filePath(u"phrase.utf8"_s);
    QVERIFY(writeFile(input, phrase));
    const QString txtconv = QStandardPaths::findExecutable(u"txtconv"_s);
    QVERIFY2(!txtconv.isEmpty(), "txtconv is missing: install the Debian package teckit");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(txtconv, {u"-i"_s, input, u"-o"_s, output, u"-t"_s, table, u"-if"_s, u"bytes"_s,
                            u"-of"_s, u"utf8"_s, u"-nobom"_s, u"-nfc"_s, u"-u"_s, u"2"_s});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAll().constData());
    const QString byTeckit = QString::fromUtf8(readFile(output));
    QCOMPARE(byTeckit, text);

    FontMaps fontMaps(maps.path());
    const UnicodeText converter(fontMaps.forFamily(LatinNames));
    const UnicodeText::Result result = converter.convert(phrase, {});
    QCOMPARE(result.text, byTeckit);
    QCOMPARE(result.unmeantCount(), quint64(0));
}

QTEST_GUILESS_MAIN(TestMapEdits)
#include "tst_mapedits.moc"
