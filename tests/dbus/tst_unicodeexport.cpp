// SPDX-License-Identifier: GPL-3.0-or-later
// Export as Unicode from the real main window against the test peer: the
// Unicode font in the first font command, the text as a UTF-8 Clipboard poke
// and on the clipboard, right-to-left phrases in reading order; with it off,
// the export of old. Codes without a meaning are asked about first: Cancel
// sends nothing, Export sends them as U+F000 + code, and confirming presumed
// meanings writes them into the family's edits file before they go out.
// The fonts are the system's and the fixtures (the font map tests'
// fontconfig file).
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "meaning/mapedits.h"
#include "peerprocess.h"
#include "platform/conversation/ddeclientconv.h"
#include "platform/forms/errorbox.h"
#include "platform/forms/unicodequestion.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Answer = UnicodeQuestion::Answer;

namespace {

const QString Hebrew = u"Orvalis Test Hebrew"_s;

QString pokeUtf8Line(quint64 conversation, const QString& text)
{
    return u"Poke %1 Clipboard text/plain;charset=utf-8 %2"_s.arg(conversation)
        .arg(QString::fromLatin1(text.toUtf8().toHex()));
}

QString fontLine(const QByteArray& command)
{
    return peer::executeLine(1, command + '\0');
}

QByteArray settingsFile(const QString& exportFont, bool rightToLeft, const QByteArray& unicode)
{
    return "[ExportFont]\nFont=" + exportFont.toUtf8() + "\nSize=12\n[BaseFont]\nFont=Arial\n" +
           "Size=10\n[RightToLeft]\nChecked=" + (rightToLeft ? "1" : "0") + "\n" + unicode;
}

// One question as the handler saw it.
struct Asked {
    QString text;
    QString goButton;
    bool offerConfirm = false;
    bool operator==(const Asked&) const = default;
};

} // namespace

Q_DECLARE_METATYPE(Asked)
Q_DECLARE_METATYPE(QList<Asked>)
Q_DECLARE_METATYPE(QList<Answer>)

namespace QTest {
template <> char* toString(const Asked& asked)
{
    return qstrdup(qPrintable(u"(%1 | %2 | %3)"_s.arg(asked.text, asked.goButton,
                                                      asked.offerConfirm ? u"confirm"_s : u"-"_s)));
}
} // namespace QTest

class TestUnicodeExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void exportsTheText_data();
    void exportsTheText();
    void theQuestion_data();
    void theQuestion();
    void aConfirmThatCannotBeWritten();

private:
    void startProgram(const QByteArray& settings);
    void exportPhrase(const QByteArray& phrase);
    PhraseBox* memo() const { return m_program->main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QStringList transactions() const;
    QString mapsFolder() const { return m_data->filePath(u"orvalis/maps"_s); }

    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_log;
    std::unique_ptr<peer::Process> m_peer;
    std::unique_ptr<Program> m_program;
    QList<Asked> m_asked;
    QList<Answer> m_answers;
};

void TestUnicodeExport::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    qputenv("PATH", m_dir.path().toLocal8Bit());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    UnicodeQuestion::setHandler([this](const QString& text, const QString& go, bool confirm) {
        m_asked.append({text, go, confirm});
        return m_answers.isEmpty() ? Answer::Cancel : m_answers.takeFirst();
    });
}

void TestUnicodeExport::init()
{
    m_asked.clear();
    m_answers.clear();
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toLocal8Bit());
    QVERIFY(QDir().mkpath(mapsFolder()));
    m_log = m_dir.filePath(u"peer-%1.log"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
    QFile::remove(m_log);
    m_peer = std::make_unique<peer::Process>(m_log, QStringList());
    QVERIFY(m_peer->isServing());
}

void TestUnicodeExport::cleanup()
{
    m_program.reset();
    m_peer.reset();
}

void TestUnicodeExport::startProgram(const QByteArray& settings)
{
    m_program = startProgramWith(m_dir.path(), settings);
    QVERIFY(m_program);
    QVERIFY(m_program->main->findChild<DdeClientConv*>()->isOpen());
}

void TestUnicodeExport::exportPhrase(const QByteArray& phrase)
{
    memo()->setSelText(phrase);
    m_program->main->findChild<QAction*>(u"Export1"_s)->trigger();
}

QStringList TestUnicodeExport::transactions() const
{
    QStringList lines = peer::readLines(m_log);
    lines.removeIf([](const QString& line) {
        return !line.startsWith(u"Poke"_s) && !line.startsWith(u"Execute"_s);
    });
    return lines;
}

void TestUnicodeExport::exportsTheText_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("map");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QByteArray>("unicodeSection");
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("fontCommand");

    const QString symbols = u"Standard Symbols PS"_s;
    const QByteArray on = "[UnicodeExport]\nExport=1\n";
    QTest::newRow("Standard Symbols PS: theta omega epsilon rho tau in the default font")
        << symbols << QString() << false << on << QByteArray("qwert")
        << u"\u03B8\u03C9\u03B5\u03C1\u03C4"_s << QByteArray("[Font \"DejaVu Sans\",12]");
    QTest::newRow("the Unicode font chosen")
        << symbols << QString() << false << on + "Font=Liberation Serif\n"
        << QByteArray("qw") << u"\u03B8\u03C9"_s << QByteArray("[Font \"Liberation Serif\",12]");
    QTest::newRow("lines and a tab pass as themselves")
        << symbols << QString() << false << on << QByteArray("q\tw\nr")
        << u"\u03B8\t\u03C9\n\u03C1"_s << QByteArray("[Font \"DejaVu Sans\",12]");
    // Typed right to left, "lk" ("lamed kaf") is stored as "kl": the kaf ends
    // the word, so the map gives its final form.
    QTest::newRow("right to left Hebrew in reading order, a final kaf")
        << Hebrew << u"hebrew.map"_s << true << on << QByteArray("kl") << u"\u05DC\u05DA"_s
        << QByteArray("[Font \"DejaVu Sans\",12]");
    QTest::newRow("right to left Hebrew, two words")
        << Hebrew << u"hebrew.map"_s << true << on << QByteArray("gba kl")
        << u"\u05DC\u05DA \u05D0\u05D1\u05D2"_s << QByteArray("[Font \"DejaVu Sans\",12]");
}

void TestUnicodeExport::exportsTheText()
{
    QFETCH(QString, family);
    QFETCH(QString, map);
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, unicodeSection);
    QFETCH(QByteArray, phrase);
    QFETCH(QString, text);
    QFETCH(QByteArray, fontCommand);
    if (!map.isEmpty())
        QVERIFY(QFile::copy(QStringLiteral(ORVALIS_FIXTURES) + u"/maps/"_s + map,
                            QDir(mapsFolder()).filePath(family + u".map"_s)));
    startProgram(settingsFile(family, rightToLeft, unicodeSection));
    QVERIFY(m_program->main->exportsAsUnicode());
    QGuiApplication::clipboard()->setText(u"before"_s);
    exportPhrase(phrase);
    QTRY_COMPARE(transactions(), (QStringList{pokeUtf8Line(1, text), fontLine(fontCommand),
                                              peer::executeLine(1, QByteArray("[EditPaste]", 12)),
                                              fontLine("[Font \"Arial\",10]")}));
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(u"text/plain;charset=utf-8"_s),
             text.toUtf8());
    QVERIFY(
        !QGuiApplication::clipboard()->mimeData()->hasFormat(u"text/plain;charset=windows-1252"_s));
    QCOMPARE(memo()->text(), QByteArray());
    QTRY_VERIFY(m_program->main->isMinimized());
    QVERIFY(m_asked.isEmpty());

    // Turned off, the same phrase goes out as its bytes in the export font,
    // as it always has.
    m_program->main->showNormal();
    m_program->main->findChild<QAction*>(u"ExportAsUnicode1"_s)->trigger();
    QVERIFY(!m_program->main->exportsAsUnicode());
    exportPhrase(phrase);
    QTRY_COMPARE(transactions().size(), 8);
    QCOMPARE(
        transactions().mid(4),
        (QStringList{peer::pokeLine(1, phrase), fontLine("[Font \"" + family.toUtf8() + "\",12]"),
                     peer::executeLine(1, QByteArray("[EditPaste]", 12)),
                     fontLine("[Font \"Arial\",10]")}));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(u"text/plain;charset=windows-1252"_s),
             phrase);
}

void TestUnicodeExport::theQuestion_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QList<Asked>>("asked");
    QTest::addColumn<QString>("text");  // empty: nothing is sent
    QTest::addColumn<QString>("edits"); // the entries written, as "code=text;..."

    const QString greek = u"Orvalis Test Greek"_s;
    const QString unknown = u"2 codes of this phrase have no Unicode meaning: 0x63, 0x6F"_s;
    // 'c' has no glyph, 'o' a name in no list.
    QTest::newRow("codes without a meaning, Cancel: nothing is sent")
        << greek << QByteArray("acoc") << QList<Answer>{Answer::Cancel}
        << QList<Asked>{{unknown, u"&Export"_s, false}} << QString() << QString();
    QTest::newRow("codes without a meaning, Export: they go as U+F000 + code")
        << greek << QByteArray("acoc") << QList<Answer>{Answer::Go}
        << QList<Asked>{{unknown, u"&Export"_s, false}} << u"\u03B1\uF063\uF06F\uF063"_s
        << QString();
    // Without its map the Hebrew fixture's letters are presumed Latin.
    const QString presumed = u"2 codes of this phrase have no Unicode meaning: 0x61, 0x62"_s;
    QTest::newRow("presumed meanings, Cancel")
        << Hebrew << QByteArray("aba") << QList<Answer>{Answer::Cancel}
        << QList<Asked>{{presumed, u"&Export"_s, true}} << QString() << QString();
    QTest::newRow("presumed meanings, Export: not taken")
        << Hebrew << QByteArray("ab") << QList<Answer>{Answer::Go}
        << QList<Asked>{{presumed, u"&Export"_s, true}} << u"\uF061\uF062"_s << QString();
    QTest::newRow("presumed meanings confirmed: written and sent, no second question")
        << Hebrew << QByteArray("aba") << QList<Answer>{Answer::ConfirmPresumed}
        << QList<Asked>{{presumed, u"&Export"_s, true}} << u"aba"_s << u"97=a;98=b"_s;
    // '{' has no glyph in the fixture.
    QTest::newRow("confirmed, a code still without one: asked again without Confirm")
        << Hebrew << QByteArray("a{") << QList<Answer>{Answer::ConfirmPresumed, Answer::Go}
        << QList<Asked>{{u"2 codes of this phrase have no Unicode meaning: 0x61, 0x7B"_s,
                         u"&Export"_s, true},
                        {u"1 code of this phrase has no Unicode meaning: 0x7B"_s, u"&Export"_s,
                         false}}
        << u"a\uF07B"_s << u"97=a"_s;
    QTest::newRow("confirmed, then Cancel: the entries stay, nothing is sent")
        << Hebrew << QByteArray("a{") << QList<Answer>{Answer::ConfirmPresumed, Answer::Cancel}
        << QList<Asked>{{u"2 codes of this phrase have no Unicode meaning: 0x61, 0x7B"_s,
                         u"&Export"_s, true},
                        {u"1 code of this phrase has no Unicode meaning: 0x7B"_s, u"&Export"_s,
                         false}}
        << QString() << u"97=a"_s;
}

void TestUnicodeExport::theQuestion()
{
    QFETCH(QString, family);
    QFETCH(QByteArray, phrase);
    QFETCH(QList<Answer>, answers);
    QFETCH(QList<Asked>, asked);
    QFETCH(QString, text);
    QFETCH(QString, edits);
    startProgram(settingsFile(family, false, "[UnicodeExport]\nExport=1\nFont=DejaVu Sans\n"));
    m_answers = answers;
    QGuiApplication::clipboard()->setText(u"before"_s);
    exportPhrase(phrase);
    QCOMPARE(m_asked, asked);

    QStringList written;
    const MapEdits::Entries entries = MapEdits::read(family, mapsFolder());
    for (auto it = entries.begin(); it != entries.end(); ++it)
        written.append(u"%1=%2"_s.arg(it.key()).arg(it.value()));
    QCOMPARE(written.join(u';'), edits);
    QCOMPARE(QFile::exists(FontMap::editsPath(family, mapsFolder())), !edits.isEmpty());

    if (text.isEmpty()) {
        // Nothing left the program, and the phrase is as it was.
        QCOMPARE(memo()->text(), phrase);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
        QVERIFY(!m_program->main->isMinimized());
        // An export of old afterwards: the peer takes transactions in the
        // order sent, so anything the cancelled one sent would come first.
        m_program->main->findChild<QAction*>(u"ExportAsUnicode1"_s)->trigger();
        memo()->clear();
        exportPhrase("z");
        QTRY_COMPARE(
            transactions(),
            (QStringList{peer::pokeLine(1, "z"), fontLine("[Font \"" + family.toUtf8() + "\",12]"),
                         peer::executeLine(1, QByteArray("[EditPaste]", 12)),
                         fontLine("[Font \"Arial\",10]")}));
        QCOMPARE(m_asked, asked);
        return;
    }
    QTRY_COMPARE(transactions(),
                 (QStringList{pokeUtf8Line(1, text), fontLine("[Font \"DejaVu Sans\",12]"),
                              peer::executeLine(1, QByteArray("[EditPaste]", 12)),
                              fontLine("[Font \"Arial\",10]")}));
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(memo()->text(), QByteArray());
}

// The maps folder is a file: the meanings cannot be kept. The user is told
// why, and asked again, Confirm still offered; Cancel then sends nothing.
void TestUnicodeExport::aConfirmThatCannotBeWritten()
{
    QVERIFY(QDir(mapsFolder()).removeRecursively());
    QFile blocker(mapsFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList errors;
    ErrorBox::setHandler([&errors](const QString& text) { errors.append(text); });
    startProgram(settingsFile(Hebrew, false, "[UnicodeExport]\nExport=1\n"));
    m_answers = {Answer::ConfirmPresumed, Answer::Cancel};
    exportPhrase("ab");
    ErrorBox::setHandler({});
    const QString presumed = u"2 codes of this phrase have no Unicode meaning: 0x61, 0x62"_s;
    QCOMPARE(m_asked,
             (QList<Asked>{{presumed, u"&Export"_s, true}, {presumed, u"&Export"_s, true}}));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(
        errors[0].startsWith(u"The meanings for \"Orvalis Test Hebrew\" could not be kept: "_s),
        qPrintable(errors[0]));
    QCOMPARE(memo()->text(), QByteArray("ab"));
    QVERIFY(!m_program->main->isMinimized());
    QVERIFY(QFileInfo(mapsFolder()).isFile());
}

QTEST_MAIN(TestUnicodeExport)
#include "tst_unicodeexport.moc"
