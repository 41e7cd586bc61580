// SPDX-License-Identifier: GPL-3.0-or-later
// The companion program as the word processor's service: `word` itself on the
// test's session bus, carrying exports out in a real LibreOffice Writer on a
// profile of the test's own, checked through a bridge of the test's own
// (officeprobe.h). This process owns the clipboard the office pastes from.
#include "busorder.h"
#include "officeprobe.h"
#include "word/writer.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString ServiceName = u"org.orvalis.DDE.Winword"_s;
const QString ObjectPath = u"/org/orvalis/DDE"_s;
const QString InterfaceName = u"org.orvalis.DDE.Server"_s;
const QString notProcessed = u"org.orvalis.DDE.Error.NotProcessed"_s;
constexpr int OfficeTimeoutMs = 90000;

const FontCommand ExportFont{u"Standard Symbols PS"_s, 14};
const FontCommand WordProcessorFont{u"Liberation Serif"_s, 10};

QByteArray fontCommand(const FontCommand& font)
{
    return "[Font \"" + font.name.toLatin1() + "\"," + QByteArray::number(*font.points) + ']';
}

QDBusPendingCall call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().asyncCall(message, OfficeTimeoutMs);
}

// Our event loop keeps the clipboard served while the office reads it.
QString outcome(const QDBusPendingCall& pending)
{
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, OfficeTimeoutMs))
        return u"no answer"_s;
    return pending.isError() ? pending.error().name() : u"done"_s;
}

class SignalLog : public QObject {
    Q_OBJECT
public:
    QList<qulonglong> ended;
public Q_SLOTS:
    void disconnected(qulonglong conversation) { ended << conversation; }
};

} // namespace

class TestCompanion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void theFirstExportStartsTheOffice();
    void anExportIsOneUndoStep();
    void aUnicodePokeLandsAsItsCodePoints();
    void refusedCommandsLeaveTheDocumentAlone_data();
    void refusedCommandsLeaveTheDocumentAlone();
    void anExportAfterTheOfficeWentAway_data();
    void anExportAfterTheOfficeWentAway();
    void exportsQueuedWhileTheOfficeStartsPasteTheirOwnPhrases();
    void aSecondCompanionLeavesTheFirst();
    void stoppingSaysGoodbyeAndLeavesTheOffice();

private:
    bool startCompanion(QProcess& word);
    qulonglong connect();
    QStringList exportPhrase(qulonglong conversation, const QString& phrase);
    bool reachOffice();
    QString document();

    QTemporaryDir m_profile;
    QString m_profileUrl;
    QProcess m_word;
    qulonglong m_conversation = 0;
    probe::Office m_office;
};

void TestCompanion::initTestCase()
{
    QVERIFY(m_profile.isValid());
    m_profileUrl = QUrl::fromLocalFile(m_profile.path()).toString();
    QVERIFY(probe::officeProcesses(m_profile.path()).isEmpty());
    QVERIFY(startCompanion(m_word));
}

void TestCompanion::cleanupTestCase()
{
    m_office.disconnect();
    m_word.kill();
    m_word.waitForFinished(5000);
    probe::kill(probe::officeProcesses(m_profile.path()));
}

bool TestCompanion::startCompanion(QProcess& word)
{
    word.setProcessChannelMode(QProcess::ForwardedChannels);
    word.start(QStringLiteral(ORVALIS_WORD),
               {u"--profile"_s, m_profileUrl, u"--office-option=--norestore"_s,
                u"--office-option=--nologo"_s, u"--office-option=--nolockcheck"_s,
                u"--office-option=--nodefault"_s});
    return word.waitForStarted();
}

qulonglong TestCompanion::connect()
{
    if (!QTest::qWaitFor([] {
            return QDBusConnection::sessionBus()
                .interface()
                ->isServiceRegistered(ServiceName)
                .value();
        }))
        return 0;
    QDBusPendingReply<qulonglong> granted = call(u"Connect"_s, {QString()});
    return outcome(granted) == u"done"_s ? granted.value() : 0;
}

// The three commands of an export, as the program sends them; the outcome of
// each.
QStringList TestCompanion::exportPhrase(qulonglong conversation, const QString& phrase)
{
    QGuiApplication::clipboard()->setText(phrase);
    QList<QDBusPendingCall> calls;
    for (const QByteArray& command :
         {fontCommand(ExportFont), QByteArray("[EditPaste]"), fontCommand(WordProcessorFont)})
        calls << call(u"Execute"_s, {QVariant::fromValue(conversation), command + '\0'});
    QStringList outcomes;
    for (const QDBusPendingCall& pending : calls)
        outcomes << outcome(pending);
    return outcomes;
}

bool TestCompanion::reachOffice()
{
    m_office.disconnect();
    return QTest::qWaitFor([this] { return m_office.connect(officePipeName(m_profileUrl)); },
                           OfficeTimeoutMs);
}

// The current document, the export font in braces.
QString TestCompanion::document()
{
    try {
        const probe::Document current = m_office.currentDocument();
        if (!current.is())
            return u"no document"_s;
        return probe::describe(current, ExportFont, WordProcessorFont);
    } catch (const css::uno::Exception& e) {
        return u"no office: "_s + toQString(e.Message);
    }
}

void TestCompanion::theFirstExportStartsTheOffice()
{
    m_conversation = connect();
    QVERIFY(m_conversation != 0);
    const QStringList done{u"done"_s, u"done"_s, u"done"_s};
    QCOMPARE(exportPhrase(m_conversation, u"abg\u00e9"_s), done);
    QVERIFY(reachOffice());
    QCOMPARE(m_office.textDocuments().size(), 1);
    QCOMPARE(document(), u"{abg\u00e9}|"_s);

    // What the user types next is in the word processor font.
    probe::type(m_office.context(), m_office.currentDocument(), u"xy"_s);
    QCOMPARE(document(), u"{abg\u00e9}xy|"_s);
    QCOMPARE(exportPhrase(m_conversation, u"d"_s), done);
    QCOMPARE(document(), u"{abg\u00e9}xy{d}|"_s);
}

void TestCompanion::anExportIsOneUndoStep()
{
    QVERIFY(m_conversation != 0);
    const auto undo = probe::undoManager(m_office.currentDocument());
    const sal_Int32 steps = undo->getAllUndoActionTitles().getLength();
    const QString before = document();
    QCOMPARE(exportPhrase(m_conversation, u"zz"_s), (QStringList{u"done"_s, u"done"_s, u"done"_s}));
    QCOMPARE(document(), u"{abg\u00e9}xy{dzz}|"_s);
    // The two font commands around the paste add no steps of their own.
    QCOMPARE(undo->getAllUndoActionTitles().getLength(), steps + 1);
    undo->undo();
    QCOMPARE(document(), before);
}

// An export as Unicode: the phrase poked as UTF-8, then the font commands
// with the Unicode font around the paste.
void TestCompanion::aUnicodePokeLandsAsItsCodePoints()
{
    QVERIFY(m_conversation != 0);
    const QString before = document();
    QGuiApplication::clipboard()->setText(u"not this"_s);
    const FontCommand unicodeFont{u"Liberation Sans"_s, 14};
    const QString greek = u"\u03b8\u03c9\u03b5\u03c1\u03c4"_s;
    const QVariant conversation = QVariant::fromValue(m_conversation);
    QList<QDBusPendingCall> calls;
    calls << call(u"Poke"_s,
                  {conversation, u"Clipboard"_s, u"text/plain;charset=utf-8"_s, greek.toUtf8()});
    for (const QByteArray& command :
         {fontCommand(unicodeFont), QByteArray("[EditPaste]"), fontCommand(WordProcessorFont)})
        calls << call(u"Execute"_s, {conversation, command + '\0'});
    for (const QDBusPendingCall& pending : std::as_const(calls))
        QCOMPARE(outcome(pending), u"done"_s);

    // Where the cursor was, the phrase in the Unicode font.
    QVERIFY(before.endsWith(u'|'));
    QCOMPARE(document(), before.chopped(1) + u"<Liberation Sans/14:"_s + greek + u">|"_s);
    const probe::Document current = m_office.currentDocument();
    QString inFont;
    for (const probe::Character& c : probe::characters(current)) {
        if (!probe::sameFont(c, unicodeFont))
            continue;
        inFont += c.c;
        QCOMPARE(c.complexFont, unicodeFont.name);
        QCOMPARE(c.asianFont, unicodeFont.name);
    }
    QCOMPARE(inFont.toUcs4(), (QList<uint>{0x3B8, 0x3C9, 0x3B5, 0x3C1, 0x3C4}));

    probe::undoManager(current)->undo();
    QCOMPARE(document(), before);
}

void TestCompanion::refusedCommandsLeaveTheDocumentAlone_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("unknown command") << QByteArray("[FileClose 2]\0", 14);
    QTest::newRow("a macro") << QByteArray("[ToolsMacro .Name = \"AutoExec\", .Run]\0", 39);
    QTest::newRow("malformed font command") << QByteArray("[Font \"Liberation Sans,12]\0", 27);
    QTest::newRow("a paste followed by junk") << QByteArray("[EditPaste] rm -rf\0", 19);
}

void TestCompanion::refusedCommandsLeaveTheDocumentAlone()
{
    QFETCH(QByteArray, data);
    QVERIFY(m_conversation != 0);
    QGuiApplication::clipboard()->setText(u"never"_s);
    const QString before = document();
    QCOMPARE(outcome(call(u"Execute"_s, {QVariant::fromValue(m_conversation), data})),
             notProcessed);
    QCOMPARE(document(), before);
    QCOMPARE(m_office.textDocuments().size(), 1);
}

void TestCompanion::anExportAfterTheOfficeWentAway_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("the user closed it") << false;
    QTest::newRow("it was killed") << true;
}

void TestCompanion::anExportAfterTheOfficeWentAway()
{
    QFETCH(bool, killed);
    QVERIFY(m_conversation != 0);
    QVERIFY(!probe::officeProcesses(m_profile.path()).isEmpty());
    if (killed) {
        probe::kill(probe::officeProcesses(m_profile.path()));
    } else {
        m_office.terminate();
    }
    m_office.disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(probe::officeProcesses(m_profile.path()).isEmpty(), 30000);

    // The conversation is still open; the companion starts the office again.
    const QStringList done{u"done"_s, u"done"_s, u"done"_s};
    QCOMPARE(exportPhrase(m_conversation, u"ez"_s), done);
    QCOMPARE(m_word.state(), QProcess::Running);
    QVERIFY(reachOffice());
    QCOMPARE(document(), u"{ez}|"_s);
}

// Two exports sent at once while the office is still to be started, each
// with its phrase poked as the program sends it: each paste takes its own,
// in order, and neither reads the clipboard, which holds something else.
void TestCompanion::exportsQueuedWhileTheOfficeStartsPasteTheirOwnPhrases()
{
    QVERIFY(m_conversation != 0);
    probe::kill(probe::officeProcesses(m_profile.path()));
    m_office.disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(probe::officeProcesses(m_profile.path()).isEmpty(), 30000);

    QGuiApplication::clipboard()->setText(u"not this"_s);
    const QVariant conversation = QVariant::fromValue(m_conversation);
    QList<QDBusPendingCall> calls;
    for (const QByteArray& phrase : {QByteArray("e"), QByteArray("z")}) {
        calls << call(u"Poke"_s,
                      {conversation, u"Clipboard"_s, u"text/plain;charset=windows-1252"_s, phrase});
        for (const QByteArray& command :
             {fontCommand(ExportFont), QByteArray("[EditPaste]"), fontCommand(WordProcessorFont)})
            calls << call(u"Execute"_s, {conversation, command + '\0'});
    }
    for (const QDBusPendingCall& pending : std::as_const(calls))
        QCOMPARE(outcome(pending), u"done"_s);
    QVERIFY(reachOffice());
    QCOMPARE(document(), u"{ez}|"_s);
}

void TestCompanion::aSecondCompanionLeavesTheFirst()
{
    QProcess second;
    QVERIFY(startCompanion(second));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(m_word.state(), QProcess::Running);
    QCOMPARE(exportPhrase(m_conversation, u"h"_s), (QStringList{u"done"_s, u"done"_s, u"done"_s}));
    QCOMPARE(document(), u"{ezh}|"_s);
}

void TestCompanion::stoppingSaysGoodbyeAndLeavesTheOffice()
{
    SignalLog log;
    QVERIFY(QDBusConnection::sessionBus().connect(QString(), ObjectPath, InterfaceName,
                                                  u"Disconnected"_s, &log,
                                                  SLOT(disconnected(qulonglong))));
    QVERIFY(busorder::subscriptionsInPlace(QDBusConnection::sessionBus()));
    m_word.terminate();
    QVERIFY(m_word.waitForFinished(10000));
    QCOMPARE(m_word.exitCode(), 0);
    QTRY_COMPARE(log.ended, QList<qulonglong>{m_conversation});
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(ServiceName).value());
    // The office and the document are the user's: still there.
    QVERIFY(!probe::officeProcesses(m_profile.path()).isEmpty());
    QCOMPARE(document(), u"{ezh}|"_s);
}

QTEST_MAIN(TestCompanion)
#include "tst_companion.moc"
