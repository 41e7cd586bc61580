// SPDX-License-Identifier: GPL-3.0-or-later
// From the real Orvalis window into a real LibreOffice Writer: the program
// launches `word` (the companion of this build, on an office profile of the
// test's own), keys are clicked with xdotool under Xvfb, Export is clicked,
// and the phrase is read back from the document through a bridge of the
// test's own.
#include "officeprobe.h"
#include "word/writer.h"
#include "xdotool.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

using namespace Qt::StringLiterals;
using e2e::xdotool;

namespace {

constexpr int OfficeTimeoutMs = 90000;

// What the program launches as "word": the companion on the test's profile,
// noting its pid first so that the test can end it.
bool writeLauncher(const QString& path, const QString& profileUrl, const QString& pidFile)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(
        u"#!/bin/sh\necho $$ > '%1'\nexec '%2' --profile '%3' --office-option=--norestore "
        "--office-option=--nologo --office-option=--nolockcheck "
        "--office-option=--nodefault\n"_s.arg(pidFile, QStringLiteral(ORVALIS_WORD), profileUrl)
            .toLocal8Bit());
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// The program with its settings, the companion it launches and the office
// that brings up, on folders of the test's own; all of it ended at the end.
class Session {
public:
    ~Session()
    {
        m_program.kill();
        m_program.waitForFinished(5000);
        office.disconnect();
        QFile pid(m_dir.filePath(u"word.pid"_s));
        if (pid.open(QIODevice::ReadOnly))
            ::kill(pid.readAll().trimmed().toInt(), SIGKILL);
        probe::kill(probe::officeProcesses(m_profile.path()));
    }

    // The settings are kvt.ini's text.
    bool start(const QByteArray& settings)
    {
        const QString profileUrl = QUrl::fromLocalFile(m_profile.path()).toString();
        const QString launcher = m_dir.filePath(u"launch-word"_s);
        if (!writeLauncher(launcher, profileUrl, m_dir.filePath(u"word.pid"_s)) ||
            !QDir().mkpath(m_dir.filePath(u"orvalis"_s)))
            return false;
        QFile file(m_dir.filePath(u"orvalis/kvt.ini"_s));
        if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
            return false;
        file.close();
        // What the program and the companion say is the test's to show.
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!e2e::startProgram(m_program, m_dir.path(), launcher))
            return false;
        window = e2e::findMainWindow();
        if (window.id.isEmpty())
            return false;
        // The link launched the companion, whose connect brought the office
        // up on a new document.
        if (!QTest::qWaitFor([&] { return office.connect(officePipeName(profileUrl)); },
                             OfficeTimeoutMs) ||
            !QTest::qWaitFor([&] { return office.textDocuments().size() == 1; }, OfficeTimeoutMs))
            return false;
        // The office's window may have come up over ours, and may do so
        // again while it settles: ours is in front once the pointer over the
        // middle of its keys finds it there.
        return QTest::qWaitFor(
            [&] {
                xdotool({u"windowraise"_s, window.id});
                return e2e::windowAt(window, 300, 150) == window.id;
            },
            10000);
    }

    // Clicks the client points (the keys' corners from the key table, and
    // Export), each a little inside.
    void click(const QList<QPoint>& points, int inset = 20)
    {
        for (const QPoint& point : points) {
            xdotool({u"mousemove"_s, u"--window"_s, window.id, QString::number(point.x() + inset),
                     QString::number(window.clientTop() + point.y() + inset), u"click"_s, u"1"_s});
            QTest::qWait(80);
        }
    }

    void clickExport() { click({{8, 5}}, 16); }

    bool isRunning() const { return m_program.state() == QProcess::Running; }

    probe::Office office;
    e2e::MainWindow window;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_profile;
    QProcess m_program;
};

} // namespace

class TestEndToEndWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exportLandsInWriter();
    void unicodeExportLandsInWriter_data();
    void unicodeExportLandsInWriter();

private:
    QTemporaryDir m_data;
};

// The fixture fonts for the program (and the office it leads to), and the
// user's maps in a data folder of the test's own.
void TestEndToEndWriter::initTestCase()
{
    QVERIFY(m_data.isValid());
    const QString maps = m_data.filePath(u"orvalis/maps"_s);
    QVERIFY(QDir().mkpath(maps));
    QVERIFY(QFile::copy(QStringLiteral(ORVALIS_MAP_FIXTURES) + u"/hebrew.map"_s,
                        maps + u"/Orvalis Test Hebrew.map"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    qputenv("FONTCONFIG_FILE", ORVALIS_FONTS_CONF);
}

void TestEndToEndWriter::exportLandsInWriter()
{
    Session session;
    QVERIFY2(session.start("[ExportFont]\nFont=Standard Symbols PS\nSize=14\n"
                           "[BaseFont]\nFont=Liberation Serif\nSize=10\n"),
             "the program, its window or the office did not come up");
    session.click({{70, 93}, {110, 93}, {150, 93}}); // q w e
    session.clickExport();

    const FontCommand exportFont{u"Standard Symbols PS"_s, 14};
    const FontCommand wordProcessorFont{u"Liberation Serif"_s, 10};
    QTRY_COMPARE_WITH_TIMEOUT(
        probe::describe(session.office.textDocuments().constFirst(), exportFont, wordProcessorFont),
        u"{qwe}|"_s, OfficeTimeoutMs);
    QVERIFY(session.isRunning());
}

void TestEndToEndWriter::unicodeExportLandsInWriter_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QList<QPoint>>("keys");
    QTest::addColumn<QList<uint>>("codePoints");
    QTest::addColumn<QString>("directions");

    const QByteArray unicode = "[UnicodeExport]\nExport=1\nFont=Liberation Sans\n";
    QTest::newRow("Greek from Standard Symbols PS")
        << QByteArray("[ExportFont]\nFont=Standard Symbols PS\nSize=14\n"
                      "[BaseFont]\nFont=Liberation Serif\nSize=10\n") +
               unicode
        << QList<QPoint>{{70, 93}, {110, 93}, {150, 93}, {190, 93}, {230, 93}} // q w e r t
        << QList<uint>{0x3B8, 0x3C9, 0x3B5, 0x3C1, 0x3C4} << u"-"_s;
    // Typed right to left k l b, space, b r k: the phrase box holds "krb blk"
    // from left to right. Read from the right with the Hebrew map: kaf lamed
    // bet, space, bet resh and final kaf at the word's end.
    QTest::newRow("Hebrew typed right to left")
        << QByteArray("[ExportFont]\nFont=Orvalis Test Hebrew\nSize=14\n"
                      "[BaseFont]\nFont=Liberation Serif\nSize=10\n"
                      "[RightToLeft]\nChecked=1\n") +
               unicode
        << QList<QPoint>{{366, 133}, {406, 133}, {270, 173}, {280, 213},
                         {270, 173}, {190, 93},  {366, 133}}
        << QList<uint>{0x5DB, 0x5DC, 0x5D1, 0x20, 0x5D1, 0x5E8, 0x5DA} << u"R"_s;
}

// With Export as Unicode on, the phrase lands as the text it stands for, in
// reading order, in the Unicode font for every kind of script; a phrase that
// reads right to left makes its new paragraph right to left.
void TestEndToEndWriter::unicodeExportLandsInWriter()
{
    QFETCH(QByteArray, settings);
    QFETCH(QList<QPoint>, keys);
    QFETCH(QList<uint>, codePoints);
    QFETCH(QString, directions);

    Session session;
    QVERIFY2(session.start(settings), "the program, its window or the office did not come up");
    session.click(keys);
    session.clickExport();

    const FontCommand unicodeFont{u"Liberation Sans"_s, 14};
    const FontCommand wordProcessorFont{u"Liberation Serif"_s, 10};
    const QString text = QString::fromUcs4(
        reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size());
    const probe::Document document = session.office.textDocuments().constFirst();
    QTRY_COMPARE_WITH_TIMEOUT(probe::describe(document, unicodeFont, wordProcessorFont),
                              u"{"_s + text + u"}|"_s, OfficeTimeoutMs);
    QString pasted;
    for (const probe::Character& c : probe::characters(document)) {
        pasted += c.c;
        QCOMPARE(c.complexFont, unicodeFont.name);
        QCOMPARE(c.asianFont, unicodeFont.name);
    }
    QCOMPARE(pasted.toUcs4(), codePoints);
    QCOMPARE(probe::directions(document), directions);
    // A right-to-left paragraph starts at the right, as the phrase box did.
    QCOMPARE(probe::alignments(document), directions);
    QVERIFY(session.isRunning());
}

QTEST_GUILESS_MAIN(TestEndToEndWriter)
#include "tst_e2e_writer.moc"
