// SPDX-License-Identifier: GPL-3.0-or-later
// Export without a word processor: what the user is left with (the phrase on
// the clipboard, an empty box, the program minimised), or the warning for an
// empty phrase. The commands it sends are tested with their parser.
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "platform/forms/messagedlg.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void exportsToTheClipboard_data();
    void exportsToTheClipboard();
    void emptyPhraseWarns();

private:
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
    QStringList m_warnings;
};

void TestExport::initTestCase()
{
    // The environment has to be set before the first window is made, so that settings are looked
    // up in the temporary directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    // No word processor answers on this bus, and none can be started.
    qputenv("PATH", m_dir.path().toLocal8Bit());
}

void TestExport::init()
{
    m_warnings.clear();
    // Caption and text are joined so that one comparison checks both. The handler is in place
    // before the window is made, so a warning during start-up is recorded too.
    MessageDlg::setHandler([this](const QString& caption, const QString& text) {
        m_warnings.append(caption + u": "_s + text);
    });
    StoredSettings settings;
    // exportsToTheClipboard() looks for this name in the font box after the export.
    settings.exportFontName = u"Liberation Sans"_s;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
}

void TestExport::cleanup()
{
    // The window goes first, while the handler can still take a message from it. The handler must
    // then be removed because it holds this object's address.
    m_main.reset();
    MessageDlg::setHandler({});
}

void TestExport::exportsToTheClipboard_data()
{
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("a word") << QByteArray("abc") << u"abc"_s;
    QTest::newRow("spaces only are a phrase") << QByteArray("   ") << u"   "_s;
    QTest::newRow("a line break only is a phrase") << QByteArray("\n") << u"\n"_s;
    // The phrase is 1001 bytes long: the 255 limit belongs to the commands and does not touch the
    // clipboard.
    QTest::newRow("longer than 255 goes whole")
        << QByteArray(1000, 'x') + "\xE9" << QString(1000, u'x') + u"\u00E9"_s;
    // Code 80 tells Windows-1252 from Latin-1: it must become U+20AC, while A4 and FF keep their
    // numbers.
    QTest::newRow("codes above 127 as Windows-1252")
        << QByteArray("\x80\xA4\xFF") << u"\u20AC\u00A4\u00FF"_s;
}

// The conversation is closed (no word processor): the commands are refused
// at once and nothing else is different.
void TestExport::exportsToTheClipboard()
{
    QFETCH(QByteArray, phrase);
    QFETCH(QString, clipboard);
    // A known text goes in first, so an export that copies nothing fails the comparison instead of
    // finding the text of an earlier row.
    QGuiApplication::clipboard()->setText(u"before"_s);
    memo()->setSelText(phrase);
    // With the caret at the start and nothing selected, the whole phrase must still be exported.
    memo()->setSelStart(0);
    m_main->findChild<QAction*>(u"Export1"_s)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // Beside the decoded text, the clipboard carries the phrase's own bytes unchanged under a type
    // that names the code page.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(u"text/plain;charset=windows-1252"_s),
             phrase);
    QCOMPARE(memo()->text(), QByteArray());
    // The window system may report the new state a little later, so this check waits for it.
    QTRY_VERIFY(m_main->isMinimized());
    // The refused commands must not reach the user as a warning.
    QVERIFY(m_warnings.isEmpty());
    // The fonts and their boxes are as before.
    QCOMPARE(m_main->findChild<QComboBox*>(u"ExportFontComboBox"_s)->currentText(),
             u"Liberation Sans"_s);
}

void TestExport::emptyPhraseWarns()
{
    QGuiApplication::clipboard()->setText(u"before"_s);
    memo()->setFocus();
    // This test goes through the button, while exportsToTheClipboard() uses the menu action.
    QTest::mouseClick(m_main->findChild<QWidget*>(u"SpeedButton2"_s), Qt::LeftButton);
    // Comparing the whole list also proves that the warning came exactly once.
    QCOMPARE(m_warnings, QStringList(u"Warning: You cannot export without a phase to send!"_s));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    QVERIFY(!m_main->isMinimized());
    QCOMPARE(QApplication::focusWidget(), memo());
}

QTEST_MAIN(TestExport)
#include "tst_export.moc"
