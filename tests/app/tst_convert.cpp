// SPDX-License-Identifier: GPL-3.0-or-later
// orvalis --convert as a user runs it: the real program with a file on
// standard input, no display and no session bus, the fixtures' fonts through
// a fontconfig configuration of the test's own and the maps in a data folder
// of the test's own.
#include "commandrun.h"
#include "meaning/fontmap.h"
#include "meaning/mapedits.h"
#include "namedpipe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString LatinNames = u"Orvalis Test Latin Names"_s; // Greek shapes
const QString Hebrew = u"Orvalis Test Hebrew"_s;
const QString Symbols = u"Standard Symbols PS"_s;

// The letters of the fixtures' maps, for texts too long to write out.
const QHash<char, char16_t> GreekLetters = {
    {'a', 0x3B1}, {'b', 0x3B2}, {'g', 0x3B3}, {'d', 0x3B4}, {'e', 0x3B5}, {'z', 0x3B6},
    {'h', 0x3B7}, {'q', 0x3B8}, {'i', 0x3B9}, {'k', 0x3BA}, {'l', 0x3BB}, {'m', 0x3BC},
    {'n', 0x3BD}, {'x', 0x3BE}, {'o', 0x3BF}, {'p', 0x3C0}, {'r', 0x3C1}, {'s', 0x3C3},
    {'t', 0x3C4}, {'u', 0x3C5}, {'f', 0x3C6}, {'c', 0x3C7}, {'y', 0x3C8}, {'w', 0x3C9}};
// Without kaf, whose form depends on its place.
const QHash<char, char16_t> HebrewLetters = {
    {'a', 0x5D0}, {'b', 0x5D1}, {'g', 0x5D2}, {'d', 0x5D3}, {'h', 0x5D4},
    {'v', 0x5D5}, {'z', 0x5D6}, {'x', 0x5D7}, {'j', 0x5D8}, {'y', 0x5D9},
    {'l', 0x5DC}, {'m', 0x5DE}, {'M', 0x5DD}, {'n', 0x5E0}, {'N', 0x5DF},
    {'s', 0x5E1}, {'e', 0x5E2}, {'p', 0x5E4}, {'P', 0x5E3}, {'c', 0x5E6},
    {'C', 0x5E5}, {'q', 0x5E7}, {'r', 0x5E8}, {'w', 0x5E9}, {'t', 0x5EA}};

// Random words of the letters, one space between them: a line with no
// period, so that a line cut anywhere and converted in two pieces shows.
QByteArray randomLine(const QHash<char, char16_t>& letters, qsizetype bytes)
{
    const QList<char> keys = letters.keys();
    QRandomGenerator random(16);
    QByteArray line;
    while (line.size() < bytes) {
        if (!line.isEmpty())
            line += ' ';
        const int length = random.bounded(1, 9);
        for (int i = 0; i < length; ++i)
            line += keys.at(random.bounded(int(keys.size())));
    }
    return line;
}

// The Greek map's text of a line of its letters and spaces: a sigma at the
// end of a word takes its final form.
QByteArray greekOf(const QByteArray& line)
{
    QString text;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        const bool wordEnd = i + 1 == line.size() || line.at(i + 1) == ' ';
        text += c == ' ' ? QChar(u' ') : QChar(c == 's' && wordEnd ? 0x3C2 : GreekLetters[c]);
    }
    return text.toUtf8();
}

// A line of Hebrew letters and single spaces in display order, read right to
// left: the letters backwards.
QByteArray hebrewReadingOf(const QByteArray& line)
{
    QString text;
    for (qsizetype i = line.size() - 1; i >= 0; --i)
        text += line.at(i) == ' ' ? QChar(u' ') : QChar(HebrewLetters[line.at(i)]);
    return text.toUtf8();
}

} // namespace

class TestConvert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void converts_data();
    void converts();
    void familyInAnotherCase_data();
    void familyInAnotherCase();
    void badInput_data();
    void badInput();
    void mapThatFailsConverting_data();
    void mapThatFailsConverting();
    void agreesWithTECkit_data();
    void agreesWithTECkit();

private:
    bool installMap(const QString& fixture, const QString& file);
    Run convert(const QStringList& arguments, const QByteArray& input,
                const QString& outputFile = {});

    std::unique_ptr<QTemporaryDir> m_data;
};

void TestConvert::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    QVERIFY(QDir().mkpath(m_data->filePath(u"orvalis/maps"_s)));
}

bool TestConvert::installMap(const QString& fixture, const QString& file)
{
    return QFile::copy(QStringLiteral(ORVALIS_MAP_FIXTURES) + u'/' + fixture,
                       m_data->filePath(u"orvalis/maps/"_s + file));
}

Run TestConvert::convert(const QStringList& arguments, const QByteArray& input,
                         const QString& outputFile)
{
    // Nothing to draw on and no bus: a program that made its application
    // object (xcb, no display) or reached for the bus would fail.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
    env.insert(u"FONTCONFIG_FILE"_s, QStringLiteral(ORVALIS_FONTS_CONF));
    env.insert(u"XDG_DATA_HOME"_s, m_data->path());
    return runCommand(QStringLiteral(ORVALIS_BINARY), arguments, env, input, outputFile);
}

void TestConvert::converts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map"); // a fixture, installed as the family's map
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("errors");

    const QString greek = u"greek.map"_s;
    const QString hebrew = u"hebrew.map"_s;
    const QStringList none;
    const QStringList rightToLeft{u"--right-to-left"_s};

    QTest::newRow("Greek, a final sigma at a word's end and at a line's")
        << LatinNames << greek << none << QByteArray("qwert kosmos\nabc des, ok")
        << u"\u03b8\u03c9\u03b5\u03c1\u03c4 \u03ba\u03bf\u03c3\u03bc\u03bf\u03c2\n"
           u"\u03b1\u03b2\u03c7 \u03b4\u03b5\u03c2, \u03bf\u03ba"_s
        << 0 << QByteArray();
    QTest::newRow("Greek from the glyph names of Standard Symbols PS")
        << Symbols << QString() << none << QByteArray("qwert\n")
        << u"\u03b8\u03c9\u03b5\u03c1\u03c4\n"_s << 0 << QByteArray();
    // Display order: each line's first code is its leftmost; an accent
    // follows its letter. Kaf at the end of a word read right to left is
    // final kaf.
    QTest::newRow("Hebrew right to left, in reading order")
        << Hebrew << hebrew << rightToLeft << QByteArray("kk ba`\nMvlw\n")
        << u"\u05d0\u05b8\u05d1 \u05db\u05da\n\u05e9\u05dc\u05d5\u05dd\n"_s << 0 << QByteArray();
    QTest::newRow("Hebrew with digits, right to left")
        << Hebrew << hebrew << rightToLeft << QByteArray("ba 12 Mvlw")
        << u"\u05e9\u05dc\u05d5\u05dd 12 \u05d0\u05d1"_s << 0 << QByteArray();
    QTest::newRow("Hebrew left to right stays in its order")
        << Hebrew << hebrew << none << QByteArray("Mvlw") << u"\u05dd\u05d5\u05dc\u05e9"_s << 0
        << QByteArray();
    QTest::newRow("carriage returns, line feeds and tabs pass as themselves")
        << LatinNames << greek << none << QByteArray("ab\tg\r\nd\re\n\n")
        << u"\u03b1\u03b2\t\u03b3\r\n\u03b4\r\u03b5\n\n"_s << 0 << QByteArray();
    QTest::newRow("codes without a meaning are private use and counted")
        << Hebrew << hebrew << none << QByteArray("af{f\n") << u"\u05d0\uf066\uf07b\uf066\n"_s << 1
        << QByteArray("0x66: 2 times, no Unicode meaning\n"
                      "0x7B: 1 time, no Unicode meaning\n"
                      "orvalis: 2 codes without a Unicode meaning, 3 times in all, written as "
                      "U+F000 + code.\n");
    QTest::newRow("a presumed meaning is none without --presumed-ok")
        << LatinNames << greek << none << QByteArray("a!b!") << u"\u03b1\uf021\u03b2\uf021"_s << 1
        << QByteArray("0x21: 2 times, only presumed to be U+0021 from the font's Latin names "
                      "(--presumed-ok takes it)\n"
                      "orvalis: 1 code without a Unicode meaning, 2 times in all, written as "
                      "U+F000 + code.\n");
    QTest::newRow("a presumed meaning with --presumed-ok")
        << LatinNames << greek << QStringList{u"--presumed-ok"_s} << QByteArray("a!b!")
        << u"\u03b1!\u03b2!"_s << 0 << QByteArray();
    QTest::newRow("without a map every code is presumed")
        << Hebrew << QString() << QStringList{u"--presumed-ok"_s} << QByteArray("ab") << u"ab"_s
        << 0 << QByteArray();
    QTest::newRow("empty input") << LatinNames << greek << none << QByteArray() << QString() << 0
                                 << QByteArray();

    // Longer than a read: a line cut at a read and converted in pieces would
    // come out in another order (right to left) or with a final sigma inside
    // a word.
    const QByteArray greekLine = randomLine(GreekLetters, 700 * 1024);
    QTest::newRow("a line longer than a read, left to right")
        << LatinNames << greek << none << greekLine + "\nab"
        << QString::fromUtf8(greekOf(greekLine) + "\n\xce\xb1\xce\xb2") << 0 << QByteArray();
    const QByteArray hebrewLine = randomLine(HebrewLetters, 700 * 1024);
    QTest::newRow("a line longer than a read, right to left")
        << Hebrew << hebrew << rightToLeft << QByteArray("ab\n") + hebrewLine
        << QString::fromUtf8("\xd7\x91\xd7\x90\n" + hebrewReadingOf(hebrewLine)) << 0
        << QByteArray();
}

void TestConvert::converts()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, errors);

    if (!map.isEmpty())
        QVERIFY(installMap(map, family + u".map"_s));
    const Run run = convert(QStringList{u"--convert"_s, family} + options, input);
    QCOMPARE(run.err, errors);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out.size(), output.toUtf8().size());
    QCOMPARE(QString::fromUtf8(run.out), output);
}

void TestConvert::familyInAnotherCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("as fontconfig spells it") << Hebrew;
    QTest::newRow("in lower case") << u"orvalis test hebrew"_s;
    QTest::newRow("in upper case") << u"ORVALIS TEST HEBREW"_s;
    QTest::newRow("in mixed case") << u"oRVALIS tEST hEBREW"_s;
}

// The family as the user types it finds the font, and its map and the
// editor's entries under fontconfig's own spelling of the family.
void TestConvert::familyInAnotherCase()
{
    QFETCH(QString, typed);
    QVERIFY(installMap(u"hebrew.map"_s, Hebrew + u".map"_s));
    QString error;
    QVERIFY2(
        MapEdits::write(Hebrew, m_data->filePath(u"orvalis/maps"_s), {{'f', u"\u00a7"_s}}, &error),
        qPrintable(error));
    const Run run = convert({u"--convert"_s, typed}, "abf\n");
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), u"\u05d0\u05d1\u00a7\n"_s);
}

void TestConvert::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("map"); // installed as the file named
    QTest::addColumn<QString>("installedAs");
    QTest::addColumn<bool>("fullDisk"); // standard output on /dev/full
    QTest::addColumn<QByteArray>("mentions");

    QTest::newRow("a family that is not installed")
        << QStringList{u"--convert"_s, u"Orvalis No Such Font"_s} << QString() << QString() << false
        << QByteArray("\"Orvalis No Such Font\" is not installed");
    QTest::newRow("a map that does not compile")
        << QStringList{u"--convert"_s, Hebrew} << u"broken.map"_s << Hebrew + u".map"_s << false
        << QByteArray("Orvalis Test Hebrew.map does not compile");
    QTest::newRow("editor's entries that do not compile")
        << QStringList{u"--convert"_s, Hebrew} << u"broken.map"_s << Hebrew + u".edits.map"_s
        << false << QByteArray("entries Orvalis Test Hebrew.edits.map do not compile");
    QTest::newRow("a map that crashes TECkit's compiler")
        << QStringList{u"--convert"_s, Hebrew} << u"crashes-teckit.map"_s << Hebrew + u".map"_s
        << false << QByteArray("does not compile");
    QTest::newRow("no family") << QStringList{u"--convert"_s, QString()} << QString() << QString()
                               << false << QByteArray("needs the name of a font family");
    QTest::newRow("--convert without its family")
        << QStringList{u"--convert"_s} << QString() << QString() << false
        << QByteArray("Missing value after '--convert'");
    QTest::newRow("--right-to-left alone")
        << QStringList{u"--right-to-left"_s} << QString() << QString() << false
        << QByteArray("--right-to-left goes with --convert");
    QTest::newRow("--presumed-ok alone")
        << QStringList{u"--presumed-ok"_s} << QString() << QString() << false
        << QByteArray("--presumed-ok goes with --convert");
    QTest::newRow("an argument besides the family")
        << QStringList{u"--convert"_s, Hebrew, u"in.txt"_s} << QString() << QString() << false
        << QByteArray("Unexpected argument 'in.txt'");
    QTest::newRow("--convert given twice")
        << QStringList{u"--convert"_s, Hebrew, u"--convert"_s, Symbols} << QString() << QString()
        << false << QByteArray("Option '--convert' is given more than once");
    // Quoted, with its controls written out, so that the message stays one line.
    QTest::newRow("a family with a line break")
        << QStringList{u"--convert"_s, u"No Such\nFont\t\"x\\"_s} << QString() << QString() << false
        << QByteArray("the font family \"No Such\\nFont\\t\\\"x\\\\\" is not installed.");
    QTest::newRow("a named pipe as the map")
        << QStringList{u"--convert"_s, Hebrew} << u"<pipe>"_s << Hebrew + u".map"_s << false
        << QByteArray("the map Orvalis Test Hebrew.map cannot be read: it is not an ordinary file");
    QTest::newRow("a named pipe as the editor's entries")
        << QStringList{u"--convert"_s, Hebrew} << u"<pipe>"_s << Hebrew + u".edits.map"_s << false
        << QByteArray("the map editor's entries Orvalis Test Hebrew.edits.map cannot be read: "
                      "it is not an ordinary file");
    QTest::newRow("a dangling symlink as the map")
        << QStringList{u"--convert"_s, Hebrew} << u"<dangling>"_s << Hebrew + u".tec"_s << false
        << QByteArray("the map Orvalis Test Hebrew.tec cannot be read: No such file or directory");
    QTest::newRow("the output cannot be written")
        << QStringList{u"--convert"_s, Symbols} << QString() << QString() << true
        << QByteArray("cannot write the text: No space left on device");
}

// Status 2, one line on standard error that says why, nothing converted.
void TestConvert::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, map);
    QFETCH(QString, installedAs);
    QFETCH(bool, fullDisk);
    QFETCH(QByteArray, mentions);

    std::optional<NamedPipe> pipe;
    const QString installed = m_data->filePath(u"orvalis/maps/"_s + installedAs);
    if (map == u"<pipe>"_s)
        QVERIFY(pipe.emplace(installed).isMade());
    else if (map == u"<dangling>"_s)
        QVERIFY(QFile::link(m_data->filePath(u"gone.tec"_s), installed));
    else if (!map.isEmpty())
        QVERIFY(installMap(map, installedAs));
    const Run run = convert(arguments, "qwert\n", fullDisk ? u"/dev/full"_s : QString());
    if (pipe)
        QVERIFY2(!pipe->released(), "the program opened the named pipe as a file");
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(mentions), run.err.constData());
    QVERIFY(run.err.startsWith("orvalis: "));
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QCOMPARE(run.out, QByteArray());
}

void TestConvert::mapThatFailsConverting_data()
{
    QTest::addColumn<QString>("map"); // a fixture, installed as the file named
    QTest::addColumn<QString>("installedAs");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("message");

    // TECkit dies on "hello" with this table, in the map helper.
    QTest::newRow("a map that crashes TECkit while converting")
        << u"crashes-converting.tec"_s << LatinNames + u".tec"_s << QByteArray("abd\nhello world\n")
        << QByteArray("orvalis: the map Orvalis Test Latin Names.tec could not convert the text: "
                      "TECkit crashed converting text with it (signal 11)\n");
    // TECkit takes longer than any deadline on a run of "a"; the helper is
    // killed at the conversion's.
    QTest::newRow("a map that sends TECkit round for good")
        << u"hangs-converting.map"_s << LatinNames + u".map"_s << QByteArray(40, 'a') + '\n'
        << QByteArray("orvalis: the map Orvalis Test Latin Names.map could not convert the text: "
                      "TECkit did not finish converting text with it in 5 s\n");
}

// The program lives to say which map did it, in one line, with status 2;
// the lines the map failed on are not written.
void TestConvert::mapThatFailsConverting()
{
    QFETCH(QString, map);
    QFETCH(QString, installedAs);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, message);

    QVERIFY(installMap(map, installedAs));
    const Run run = convert({u"--convert"_s, LatinNames}, input);
    QCOMPARE(run.err, message);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
}

void TestConvert::agreesWithTECkit_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map"); // a fixture; empty: the map editor's entries
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("Greek, final sigmas")
        << LatinNames << u"greek.map"_s
        << QByteArray("qwert kosmos\nabc des, ok.\n\nsss s ss. lasts\n") +
               randomLine(GreekLetters, 20000);
    QTest::newRow("Hebrew, final kaf, points")
        << Hebrew << u"hebrew.map"_s << QByteArray("kk, bak k.\nb=a`k 12 (kv)\nmelek: k\n");
    QTest::newRow("the map editor's entries")
        << Hebrew << QString() << QByteArray("abg ab\n\nga") + randomLine(HebrewLetters, 5000);
}

// The same map source through TECkit's own txtconv, a line at a time (each
// line is a text of its own to the program, so a line's end is a word's end
// to the map's rules; txtconv would take the line feed for an unmapped byte).
// The editor's entries are the file the map editor writes.
void TestConvert::agreesWithTECkit()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(QByteArray, input);

    const QString compiler = QStringLiteral(ORVALIS_TECKIT_COMPILE);
    const QString txtconv = QStringLiteral(ORVALIS_TXTCONV);
    const QString folder = m_data->filePath(u"orvalis/maps"_s);
    QString source = folder + u'/' + family + u".map"_s;
    if (map.isEmpty()) {
        MapEdits::Entries entries;
        for (auto letter = HebrewLetters.cbegin(); letter != HebrewLetters.cend(); ++letter)
            entries.insert(uchar(letter.key()), QString(QChar(letter.value())));
        entries.insert(uchar(' '), u" "_s);
        QString error;
        QVERIFY2(MapEdits::write(family, folder, entries, &error), qPrintable(error));
        source = FontMap::editsPath(family, folder);
    } else {
        QVERIFY(installMap(map, family + u".map"_s));
    }
    const QString table = m_data->filePath(u"map.tec"_s);
    QCOMPARE(QProcess::execute(compiler, {source, u"-o"_s, table}), 0);

    QByteArray expected;
    const QList<QByteArray> lines = input.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            expected += '\n';
        if (lines.at(i).isEmpty())
            continue;
        QFile in(m_data->filePath(u"line.txt"_s));
        QVERIFY(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
        in.write(lines.at(i));
        in.close();
        const QString outPath = m_data->filePath(u"line.utf8"_s);
        QCOMPARE(QProcess::execute(txtconv, {u"-i"_s, in.fileName(), u"-o"_s, outPath, u"-t"_s,
                                             table, u"-of"_s, u"utf8"_s, u"-nobom"_s, u"-nfc"_s}),
                 0);
        QFile out(outPath);
        QVERIFY(out.open(QIODevice::ReadOnly));
        expected += out.readAll();
    }
    QVERIFY(!expected.contains("\xef\xbf\xbd")); // every byte mapped

    const Run run = convert({u"--convert"_s, family}, input);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), QString::fromUtf8(expected));
}

QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
