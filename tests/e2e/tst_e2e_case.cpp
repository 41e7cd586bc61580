// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's case and the phrase's direction, driven the way a user does
// it: the right mouse button held over the keys, the physical Shift key, and
// physical typing right to left (auto-repeat included). Each case runs its own
// program with its own settings folder and reads the phrase back through the
// clipboard.
#include "xdotool.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Client coordinates (the 607 x 419 area below the menu bar).
constexpr QPoint KeyQ{70 + 20, 93 + 20};        // BitBtn16
constexpr QPoint KeyW{110 + 20, 93 + 20};       // BitBtn17
constexpr QPoint KeyE{150 + 20, 93 + 20};       // BitBtn18
constexpr QPoint SpaceBar{150 + 150, 213 + 20}; // BitBtn56
constexpr QPoint PhraseBox{300, 360};
constexpr QPoint ToolBar{181, 22}; // bare tool bar between the help button and the case panel

constexpr int Settle = 80;

using e2e::xdotool;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

class TestEndToEndCase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void leftClickWhileRightButtonHeld();
    void upperStaysAfterRightRelease_data();
    void upperStaysAfterRightRelease();
    void physicalShiftRelabels();
    void shiftSpaceOnAFocusedKey_data();
    void shiftSpaceOnAFocusedKey();
    void typingRightToLeft();
    void autoRepeatStepsBackOnce();

private:
    void start(bool rightToLeft);
    void quit();
    void moveTo(QPoint client);
    void button(const QString& action, int number);
    void clickAt(QPoint client);
    void keys(const QString& action, const QStringList& names);
    void copyPhrase(bool rightToLeft);

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QProcess> m_program;
    QString m_window;
    int m_clientTop = 0;
};

void TestEndToEndCase::init()
{
    // A phrase copied by an earlier program must not pass for this one's.
    QGuiApplication::clipboard()->clear();
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
}

void TestEndToEndCase::cleanup()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(5000);
    }
    m_program.reset();
    m_config.reset();
}

void TestEndToEndCase::start(bool rightToLeft)
{
    if (rightToLeft) {
        QVERIFY(QDir(m_config->path()).mkpath(u"orvalis"_s));
        QFile settings(m_config->filePath(u"orvalis/kvt.ini"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[RightToLeft]\nChecked=1\n");
    }
    m_program = std::make_unique<QProcess>();
    QVERIFY(e2e::startProgram(*m_program, m_config->path()));

    const e2e::MainWindow window = e2e::findMainWindow();
    QVERIFY2(!window.id.isEmpty(), "the main window did not appear");
    QVERIFY(window.height > 419);
    m_window = window.id;
    m_clientTop = window.clientTop();
    // The physical keys go through the server (XTEST), as typed keys do, so
    // that they auto-repeat: the window must hold the input focus.
    xdotool({u"windowfocus"_s, u"--sync"_s, m_window});
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getwindowfocus"_s}), m_window, 5000);
}

void TestEndToEndCase::quit()
{
    keys(u"key"_s, {u"alt+x"_s});
    QTRY_COMPARE_WITH_TIMEOUT(m_program->state(), QProcess::NotRunning, 10000);
    QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->exitCode(), 0);
}

void TestEndToEndCase::moveTo(QPoint client)
{
    xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(client.x()),
             QString::number(m_clientTop + client.y())});
    QTest::qWait(Settle);
}

void TestEndToEndCase::button(const QString& action, int number)
{
    xdotool({action, QString::number(number)});
    QTest::qWait(Settle);
}

void TestEndToEndCase::clickAt(QPoint client)
{
    moveTo(client);
    button(u"click"_s, 1);
}

void TestEndToEndCase::keys(const QString& action, const QStringList& names)
{
    xdotool(QStringList{action} + names);
    QTest::qWait(Settle);
}

// Right to left, Ctrl+A would not do: the release of its A steps the caret
// back and drops the selection before Ctrl+C. End and Home swap there, so End
// goes to the start of the line and Shift+Home selects to its end; the copy
// happens on the press of C.
void TestEndToEndCase::copyPhrase(bool rightToLeft)
{
    if (rightToLeft)
        keys(u"key"_s, {u"End"_s, u"shift+Home"_s, u"ctrl+c"_s});
    else
        keys(u"key"_s, {u"ctrl+a"_s, u"ctrl+c"_s});
}

// While the right button holds the Upper layout a left click types the
// shifted code; the right release over another character key goes back to
// Lower.
void TestEndToEndCase::leftClickWhileRightButtonHeld()
{
    start(false);
    if (QTest::currentTestFailed())
        return;

    moveTo(KeyQ);
    button(u"mousedown"_s, 3);
    clickAt(KeyW);
    moveTo(KeyE);
    button(u"mouseup"_s, 3);
    clickAt(KeyQ);

    copyPhrase(false);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), u"Wq"_s, 5000);
    quit();
}

void TestEndToEndCase::upperStaysAfterRightRelease_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");

    QTest::newRow("key pressed, released over the phrase box") << KeyQ << PhraseBox;
    QTest::newRow("key pressed, released over the tool bar") << KeyQ << ToolBar;
    QTest::newRow("space bar pressed and released") << SpaceBar << SpaceBar;
}

// Only a character key takes the right release back to Lower.
void TestEndToEndCase::upperStaysAfterRightRelease()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    start(false);
    if (QTest::currentTestFailed())
        return;

    moveTo(press);
    button(u"mousedown"_s, 3);
    moveTo(release);
    button(u"mouseup"_s, 3);
    clickAt(KeyQ);

    copyPhrase(false);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), u"Q"_s, 5000);
    quit();
}

void TestEndToEndCase::physicalShiftRelabels()
{
    start(false);
    if (QTest::currentTestFailed())
        return;

    keys(u"keydown"_s, {u"shift"_s});
    clickAt(KeyQ);
    keys(u"keyup"_s, {u"shift"_s});
    clickAt(KeyQ);

    copyPhrase(false);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), u"Qq"_s, 5000);
    quit();
}

void TestEndToEndCase::shiftSpaceOnAFocusedKey_data()
{
    QTest::addColumn<QStringList>("press");
    // xdotool's "shift+space" lets the Shift go before the Space, as a quick
    // hand does; the key clicks when the Space goes up.
    QTest::newRow("Shift released first") << QStringList{u"key"_s, u"shift+space"_s};
    QTest::newRow("Shift held over the Space")
        << QStringList{u"keydown"_s, u"shift"_s, u"key"_s, u"space"_s, u"keyup"_s, u"shift"_s};
}

// From the phrase box Shift+Tab twice goes to the space bar and then the
// slash key (BitBtn52); Shift+Space there types its shifted code once, and
// the layout is Lower again afterwards.
void TestEndToEndCase::shiftSpaceOnAFocusedKey()
{
    QFETCH(QStringList, press);
    start(false);
    if (QTest::currentTestFailed())
        return;

    keys(u"key"_s, {u"shift+Tab"_s, u"shift+Tab"_s});
    xdotool(press);
    QTest::qWait(Settle);
    clickAt(KeyQ);

    copyPhrase(false);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), u"?q"_s, 5000);
    quit();
}

// Each typed character goes in at the caret, which then steps back before it;
// Backspace removes the character to the right of the caret.
void TestEndToEndCase::typingRightToLeft()
{
    start(true);
    if (QTest::currentTestFailed())
        return;

    keys(u"key"_s, {u"a"_s, u"b"_s, u"c"_s});
    copyPhrase(true);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), u"cba"_s, 5000);

    // The copy left the caret at the start again.
    QGuiApplication::clipboard()->clear();
    keys(u"key"_s, {u"BackSpace"_s});
    copyPhrase(true);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), u"ba"_s, 5000);
    quit();
}

// A held key types on every repeat, but only its one release steps the caret
// back: a letter typed next lands before the last repeat.
void TestEndToEndCase::autoRepeatStepsBackOnce()
{
    start(true);
    if (QTest::currentTestFailed())
        return;

    // Down for about 600 ms (the settle time included): repeats come at 300
    // and 500 ms, the release halfway to the next one.
    keys(u"keydown"_s, {u"a"_s});
    QTest::qWait(600 - Settle);
    keys(u"keyup"_s, {u"a"_s});
    keys(u"key"_s, {u"b"_s});

    copyPhrase(true);
    QTRY_VERIFY_WITH_TIMEOUT(!clipboardText().isEmpty(), 5000);
    const QString phrase = clipboardText();
    // N held 'a's give N - 1 of them, the 'b', then the last: at least one
    // 'a' before the 'b' means the key did repeat.
    const QRegularExpression shape(u"^a+ba$"_s);
    QVERIFY2(shape.match(phrase).hasMatch(), qPrintable(u"phrase: \"%1\""_s.arg(phrase)));
    quit();
}

QTEST_MAIN(TestEndToEndCase)
#include "tst_e2e_case.moc"
