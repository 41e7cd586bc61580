// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting into the phrase box: text with soft hyphen codes, which go in as
// glyph objects between the runs of plain text, lands byte for byte and as one
// step of Undo; a phrase of a megabyte pasted with Ctrl+V into the real main
// window leaves on the clipboard whole when it is exported. A drop is taken
// as a paste, and only when it carries text: a drag of nothing (the box's own
// empty selection) is refused.
#include "Board/phrasebox.h"
#include "platform/forms/clipboardtext.h"
#include "mainwindow.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Words from every printable code, 0xAD among them, one line of them.
QByteArray megabytePhrase()
{
    QByteArray phrase;
    constexpr qsizetype Size = 1 << 20;
    phrase.reserve(Size);
    for (int code = 0x21; phrase.size() < Size; code = code == 0xFF ? 0x21 : code + 1) {
        phrase.append(char(code == 0x7F ? 0xA0 : code));
        if (code % 7 == 0)
            phrase.append(' ');
    }
    phrase.truncate(Size);
    return phrase;
}

} // namespace

class TestPhrasePaste : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pasteWithHiddenCodes_data();
    void pasteWithHiddenCodes();
    void megabytePhraseSurvivesPasteAndExport();
    void dropTakesOnlyText_data();
    void dropTakesOnlyText();

private:
    QTemporaryDir m_dir;
};

void TestPhrasePaste::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    // No word processor answers on this bus, and none can be started.
    qputenv("PATH", m_dir.path().toLocal8Bit());
}

void TestPhrasePaste::pasteWithHiddenCodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QByteArray>("pasted");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("caret");

    // '~' stands for the soft hyphen code 0xAD.
    auto bytes = [](const char* text) { return QByteArray(text).replace('~', '\xAD'); };
    QTest::newRow("plain text") << bytes("ad") << 1 << 0 << bytes("bc") << bytes("abcd") << 3;
    QTest::newRow("soft hyphen codes between letters")
        << bytes("") << 0 << 0 << bytes("a~b~~c") << bytes("a~b~~c") << 6;
    QTest::newRow("a soft hyphen code at either end")
        << bytes("xy") << 1 << 0 << bytes("~b~") << bytes("x~b~y") << 4;
    QTest::newRow("nothing but soft hyphen codes")
        << bytes("x") << 0 << 0 << bytes("~~") << bytes("~~x") << 2;
    QTest::newRow("replacing a selection that holds one")
        << bytes("p~qr") << 1 << 2 << bytes("1~2") << bytes("p1~2r") << 4;
}

void TestPhrasePaste::pasteWithHiddenCodes()
{
    QFETCH(QByteArray, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QByteArray, pasted);
    QFETCH(QByteArray, expected);
    QFETCH(int, caret);
    PhraseBox box;
    QFont font(u"Liberation Serif"_s);
    font.setPixelSize(20);
    box.setPhraseFont(font);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setSelText(text);
    box.document()->clearUndoRedoStacks();
    box.setSelStart(selStart);
    box.setSelLength(selLength);

    QGuiApplication::clipboard()->setText(CodePage().toText(pasted));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), expected);
    QCOMPARE(box.selStart(), caret);
    QCOMPARE(box.textCursor().selectionEnd(), caret);
    box.undo();
    QCOMPARE(box.text(), text);
    QVERIFY(!box.document()->isUndoAvailable());
}

void TestPhrasePaste::megabytePhraseSurvivesPasteAndExport()
{
    StoredSettings settings;
    settings.exportFontName = u"Liberation Serif"_s;
    const auto main = showMainWindow(settings);
    QVERIFY(main);
    auto* memo = main->findChild<PhraseBox*>(u"OutputMemo1"_s);
    QCOMPARE(QApplication::focusWidget(), memo);

    const QByteArray phrase = megabytePhrase();
    QGuiApplication::clipboard()->setText(CodePage().toText(phrase));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // Compared by hand: a failed QCOMPARE would print the megabyte.
    QVERIFY2(memo->text() == phrase, qPrintable(QString::number(memo->text().size())));

    QTest::mouseClick(main->findChild<QToolButton*>(u"SpeedButton2"_s), Qt::LeftButton);
    QVERIFY(memo->text().isEmpty());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QByteArray bytes = data->data(u"text/plain;charset=windows-1252"_s);
    QVERIFY2(bytes == phrase, qPrintable(QString::number(bytes.size())));
    QVERIFY2(data->text() == CodePage().toText(phrase),
             qPrintable(QString::number(data->text().size())));
}

void TestPhrasePaste::dropTakesOnlyText_data()
{
    QTest::addColumn<QByteArray>("dragged"); // the bytes of the box's own mime data
    QTest::addColumn<bool>("plainTextOnly"); // a plain QMimeData with the text alone
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("a phrase") << QByteArray("bc") << false << true << QByteArray("abcd");
    QTest::newRow("a phrase as plain text")
        << QByteArray("bc") << true << true << QByteArray("abcd");
    // What the box drags when its selection is empty.
    QTest::newRow("an empty selection") << QByteArray() << false << false << QByteArray("ad");
    QTest::newRow("empty plain text") << QByteArray() << true << false << QByteArray("ad");
}

// The drag enters, moves and drops over the box as Qt delivers a drag to a
// widget; a refused one goes no further than the enter.
void TestPhrasePaste::dropTakesOnlyText()
{
    QFETCH(QByteArray, dragged);
    QFETCH(bool, plainTextOnly);
    QFETCH(bool, taken);
    QFETCH(QByteArray, expected);
    PhraseBox box;
    box.resize(300, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setSelText("ad");
    box.setSelStart(1);

    std::unique_ptr<QMimeData> data;
    if (plainTextOnly) {
        data = std::make_unique<QMimeData>();
        data->setText(CodePage().toText(dragged));
    } else {
        data.reset(ClipboardText::mimeData(dragged));
    }
    QWidget* viewport = box.viewport();
    const QPoint at = box.cursorRect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    if (taken) {
        QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
    }
    QCOMPARE(box.text(), expected);
}

QTEST_MAIN(TestPhrasePaste)
#include "tst_phrasepaste.moc"
