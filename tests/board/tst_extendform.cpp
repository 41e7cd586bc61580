// SPDX-License-Identifier: GPL-3.0-or-later
// The extended character set window, opened from the main window as the user
// opens it and driven with the mouse through the window (Qt's own event path).
#define QTEST_QPA_MOUSE_HANDLING

#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "Ext/codelist.h"
#include "Ext/extendform.h"
#include "app/startup.h"
#include "mainwindow.h"
#include "platform/core/settings.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestExtendForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layout();
    void everyOpeningShowsAAnd65();
    void moveShowsTheSelectedItem();
    void pressShowsTheItemUnderIt_data();
    void pressShowsTheItemUnderIt();
    void pressBesideTheItemsChangesNothing();
    void doubleClickSendsTheCode_data();
    void doubleClickSendsTheCode();
    void spaceAndPressActionSendAsADoubleClick_data();
    void spaceAndPressActionSendAsADoubleClick();
    void keyboardSelectionShowsInThePreview();
    void returnClosesTheWindow();
    void previewAndValueAreRead();
    void exportFontNameAtEachOpening();
    void codeAdIsDrawn();
    void bracketsRightToLeft_data();
    void bracketsRightToLeft();
    void openedFromEveryCommand();

private:
    void start(const QByteArray& settings);
    // Runs the steps while the window is open (modal), then closes it.
    void whileOpen(const std::function<void()>& steps);
    void openedBy(const std::function<void()>& command, const std::function<void()>& steps);
    QPoint itemCentre(int code) const;
    void press(int code, Qt::MouseButton button = Qt::LeftButton);
    QString preview() const;
    QString value() const;

    CodeList* list() const { return m_program->extend->findChild<CodeList*>(); }
    PhraseBox* memo() const { return m_program->main->findChild<PhraseBox*>(u"OutputMemo1"_s); }

    QTemporaryDir m_dir;
    std::unique_ptr<Program> m_program;
};

void TestExtendForm::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTest.ttf")) >= 0);
    QVERIFY(QFontDatabase::addApplicationFont(
                QStringLiteral(ORVALIS_FIXTURES "/OrvalisTestSymbol.ttf")) >= 0);
}

void TestExtendForm::init()
{
    start("[ExportFont]\nFont=Orvalis Test\nSize=15\n");
}

void TestExtendForm::cleanup()
{
    m_program.reset();
}

void TestExtendForm::start(const QByteArray& settings)
{
    m_program.reset();
    m_program = startProgramWith(m_dir.path(), settings);
    QVERIFY(m_program);
}

void TestExtendForm::whileOpen(const std::function<void()>& steps)
{
    openedBy([this] { m_program->main->SpeedButton4Click(); }, steps);
}

// The command opens the window modally; the steps run inside its loop, and
// the window closes afterwards, also when a check failed.
void TestExtendForm::openedBy(const std::function<void()>& command,
                              const std::function<void()>& steps)
{
    bool ran = false;
    TExtendForm* form = m_program->extend.get();
    QTimer::singleShot(0, form, [&] {
        const auto close = qScopeGuard([form] { form->BitBtn1Click(); });
        QVERIFY(form->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        ran = true;
        steps();
    });
    command();
    QVERIFY2(ran, "the window did not open");
    QVERIFY(!form->isVisible());
}

void TestExtendForm::layout()
{
    TExtendForm* form = m_program->extend.get();
    QCOMPARE(form->windowTitle(), u"Extended Character Set"_s);
    whileOpen([&] {
        QCOMPARE(form->size(), QSize(589, 240));
        QCOMPARE(list()->geometry(), QRect(12, 12, 433, 187));
        QCOMPARE(list()->gridSize(), QSize(22, 22));
        QCOMPARE(list()->model()->rowCount(), 256);
        QCOMPARE(list()->codeIndex(0).data().toString(), QString());
        QCOMPARE(list()->codeIndex(65).data().toString(), u"A"_s);
        QCOMPARE(list()->codeIndex(255).data().toString(), u"\u00FF"_s);
        // Top to bottom, then left to right.
        const QRect first = list()->visualRect(list()->codeIndex(0));
        QCOMPARE(list()->visualRect(list()->codeIndex(1)).topLeft(),
                 first.topLeft() + QPoint(0, 22));
        const int rows = int(list()->viewport()->height() / 22);
        QCOMPARE(list()->visualRect(list()->codeIndex(rows)).topLeft(),
                 first.topLeft() + QPoint(22, 0));
        QVERIFY(list()->horizontalScrollBar()->maximum() > 0);
    });
}

void TestExtendForm::everyOpeningShowsAAnd65()
{
    whileOpen([&] {
        QCOMPARE(preview(), u"A"_s);
        QCOMPARE(value(), u"65"_s);
        press(66);
        QCOMPARE(preview(), u"B"_s);
        QCOMPARE(value(), u"66"_s);
    });
    whileOpen([&] {
        QCOMPARE(preview(), u"A"_s);
        QCOMPARE(value(), u"65"_s);
        QCOMPARE(list()->itemIndex(), 66);
    });
}

void TestExtendForm::moveShowsTheSelectedItem()
{
    whileOpen([&] {
        press(70);
        QCOMPARE(value(), u"70"_s);
        QTest::mouseMove(list()->viewport(), itemCentre(80));
        QCOMPARE(preview(), u"F"_s); // the selected item, not the one under the pointer
        QCOMPARE(value(), u"70"_s);
        // Dragging with the left button moves the selection; the preview follows.
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, itemCentre(70));
        QTest::mouseMove(list()->viewport(), itemCentre(72));
        QCOMPARE(list()->itemIndex(), 72);
        QCOMPARE(preview(), u"H"_s);
        QCOMPARE(value(), u"72"_s);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, itemCentre(72));
        // Code 0 selected: a move never shows it.
        list()->setCurrentIndex(list()->codeIndex(0));
        QCOMPARE(list()->itemIndex(), 0);
        QTest::mouseMove(list()->viewport(), itemCentre(3));
        QCOMPARE(value(), u"72"_s);
    });
}

void TestExtendForm::pressShowsTheItemUnderIt_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("selected");
    QTest::newRow("code 0 shows an empty preview") << 0 << int(Qt::LeftButton) << QString() << 0;
    QTest::newRow("code 65") << 65 << int(Qt::LeftButton) << u"A"_s << 65;
    QTest::newRow("code 255") << 255 << int(Qt::LeftButton) << u"\u00FF"_s << 255;
    QTest::newRow("the right button moves no selection: code 40 shows")
        << 66 << int(Qt::RightButton) << u"("_s << 40;
}

void TestExtendForm::pressShowsTheItemUnderIt()
{
    QFETCH(int, code);
    QFETCH(int, button);
    QFETCH(QString, shown);
    QFETCH(int, selected);
    whileOpen([&] {
        press(40);
        press(code, Qt::MouseButton(button));
        QCOMPARE(list()->itemIndex(), selected);
        QCOMPARE(preview(), shown);
        QCOMPARE(value(), QString::number(selected));
    });
}

// Beside the items a press leaves nothing selected: it has nothing to show,
// and a double click there sends nothing.
void TestExtendForm::pressBesideTheItemsChangesNothing()
{
    whileOpen([&] {
        press(65);
        const QPoint beside = itemCentre(255) + QPoint(0, 2 * CodeList::RowHeight);
        QVERIFY(!list()->indexAt(beside).isValid());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, beside);
        QCOMPARE(list()->itemIndex(), -1);
        QCOMPARE(preview(), u"A"_s);
        QCOMPARE(value(), u"65"_s);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, beside);
        QCOMPARE(memo()->text(), QByteArray());
        QVERIFY(m_program->extend->isVisible());
    });
}

void TestExtendForm::doubleClickSendsTheCode_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("caret");
    QTest::newRow("code 65") << QList<int>{65} << false << false << QByteArray("A") << 1;
    QTest::newRow("the case buttons make no difference")
        << QList<int>{97, 65} << true << false << QByteArray("aA") << 2;
    QTest::newRow("code 255") << QList<int>{255} << false << false << QByteArray("\xFF") << 1;
    QTest::newRow("code 0 inserts nothing")
        << QList<int>{65, 0} << false << false << QByteArray("A") << 1;
    QTest::newRow("right to left each code goes left of the one before")
        << QList<int>{65, 66} << false << true << QByteArray("BA") << 0;
    QTest::newRow("right to left an accent moves behind its letter")
        << QList<int>{108, 96, 107} << true << true << QByteArray("kl`") << 0;
}

void TestExtendForm::doubleClickSendsTheCode()
{
    QFETCH(QList<int>, codes);
    QFETCH(bool, upper);
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, expected);
    QFETCH(int, caret);
    m_program->main->findChild<QCheckBox*>(u"RightToLeftCheckBox"_s)->setChecked(rightToLeft);
    m_program->main->findChild<QRadioButton*>(upper ? u"Upper"_s : u"Lower"_s)->setChecked(true);
    whileOpen([&] {
        for (int code : codes) {
            QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, itemCentre(code));
            QVERIFY(m_program->extend->isVisible()); // it stays open for the next one
        }
        QCOMPARE(memo()->text(), expected);
    });
    QCOMPARE(memo()->selStart(), caret);
    QTRY_COMPARE(QApplication::focusWidget(), memo());
}

// Only the names change: the list keeps its 19 pixels, the preview its 64
// bold, and the items are the characters of the font's code page.
void TestExtendForm::exportFontNameAtEachOpening()
{
    QWidget* panel = m_program->extend->findChild<QWidget*>(u"ExtendedPanel"_s);
    whileOpen([&] {
        QCOMPARE(list()->font().family(), u"Orvalis Test"_s);
        QCOMPARE(list()->font().pixelSize(), 19);
        QCOMPARE(panel->font().family(), u"Orvalis Test"_s);
        QCOMPARE(panel->font().pixelSize(), 64);
        QVERIFY(panel->font().bold());
    });
    StoredSettings settings;
    settings.exportFontName = u"Orvalis Test Symbol"_s;
    settings.exportFontSize = 40;
    m_program->main->applySettings(settings);
    whileOpen([&] {
        QCOMPARE(list()->font().family(), u"Orvalis Test Symbol"_s);
        QCOMPARE(list()->font().pixelSize(), 19);
        QCOMPARE(list()->codeIndex(65).data().toString(), u"\uF041"_s);
        QCOMPARE(panel->font().family(), u"Orvalis Test Symbol"_s);
        QCOMPARE(panel->font().pixelSize(), 64);
    });
}

// Code 0xAD is a glyph like any other, in the list and in the preview.
void TestExtendForm::codeAdIsDrawn()
{
    whileOpen([&] {
        const QPoint centre = itemCentre(0xAD);
        const QRect cell = list()->visualRect(list()->codeIndex(0xAD));
        auto inkIn = [](const QImage& image, const QRect& rect, auto isInk) {
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (isInk(image.pixelColor(x, y)))
                        return true;
            return false;
        };
        const QImage shown = list()->viewport()->grab().toImage();
        QVERIFY(inkIn(shown, cell, [](QColor c) { return c.lightness() < 80; }));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(value(), u"173"_s);
        QWidget* panel = m_program->extend->findChild<QWidget*>(u"ExtendedPanel"_s);
        const QImage preview = panel->grab().toImage();
        QVERIFY(inkIn(preview, preview.rect().adjusted(4, 4, -4, -4),
                      [](QColor c) { return c.green() > 200 && c.red() < 100 && c.blue() < 100; }));
    });
}

void TestExtendForm::bracketsRightToLeft_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("mirror");
    QTest::newRow("(") << 0x28 << 0x29;
    QTest::newRow(")") << 0x29 << 0x28;
    QTest::newRow("[") << 0x5B << 0x5D;
    QTest::newRow("]") << 0x5D << 0x5B;
    QTest::newRow("{") << 0x7B << 0x7D;
    QTest::newRow("}") << 0x7D << 0x7B;
    QTest::newRow("<") << 0x3C << 0x3E;
    QTest::newRow(">") << 0x3E << 0x3C;
}

// Under a right-to-left interface the list may run its columns from the
// right, as Qt mirrors it, but a code's cell and its preview show the code's
// own glyph, drawn as left to right, never its mirror; a double click sends
// the code itself.
void TestExtendForm::bracketsRightToLeft()
{
    QFETCH(int, code);
    QFETCH(int, mirror);
    const auto leftToRightAgain =
        qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    // The fixture font's boxes for a bracket and its mirror are too alike.
    const QByteArray settings = "[ExportFont]\nFont=DejaVu Sans\nSize=15\n";
    start(settings);
    QWidget* label = m_program->extend->findChild<QWidget*>(u"Label1"_s);
    auto cell = [this](int shown) {
        const QRect rect = list()->visualRect(list()->codeIndex(shown));
        return list()->viewport()->grab(rect).toImage();
    };
    auto previewPanel = [this] {
        return m_program->extend->findChild<QWidget*>(u"ExtendedPanel"_s)->grab().toImage();
    };
    QImage ownCell;
    QImage ownPreview;
    whileOpen([&] {
        // Away from the list: no cell is drawn hovered.
        QTest::mouseMove(label);
        itemCentre(code);
        ownCell = cell(code);
        QVERIFY(ownCell != cell(mirror)); // a mirrored cell would show
        press(code);
        ownPreview = previewPanel();
    });

    m_program.reset();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    start(settings);
    label = m_program->extend->findChild<QWidget*>(u"Label1"_s);
    whileOpen([&] {
        QCOMPARE(m_program->extend->layoutDirection(), Qt::RightToLeft);
        QTest::mouseMove(label);
        itemCentre(code);
        QVERIFY2(cell(code) == ownCell, "the cell is not drawn as left to right");
        press(code);
        QCOMPARE(value(), QString::number(code));
        QVERIFY2(previewPanel() == ownPreview, "the preview is not drawn as left to right");
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, itemCentre(code));
        QCOMPARE(memo()->text(), QByteArray(1, char(code)));
    });
}

void TestExtendForm::openedFromEveryCommand()
{
    auto shows65 = [this] {
        QCOMPARE(preview(), u"A"_s);
        QCOMPARE(value(), u"65"_s);
    };
    TOrvalis* main = m_program->main.get();
    openedBy(
        [main] { QTest::mouseClick(main->findChild<QWidget*>(u"SpeedButton4"_s), Qt::LeftButton); },
        shows65);
    openedBy([main] { main->findChild<QAction*>(u"ExtendedCharacterSet1"_s)->trigger(); }, shows65);
    QTRY_VERIFY(main->isActiveWindow());
    openedBy([this] { QTest::keyClick(memo(), Qt::Key_X, Qt::ControlModifier); }, shows65);
}

void TestExtendForm::spaceAndPressActionSendAsADoubleClick_data()
{
    doubleClickSendsTheCode_data();
}

// Space on the selected code, and a screen reader's press on a code, each
// send it as a double click does; the window stays open for the next one.
void TestExtendForm::spaceAndPressActionSendAsADoubleClick()
{
    QFETCH(QList<int>, codes);
    QFETCH(bool, upper);
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, expected);
    QFETCH(int, caret);
    m_program->main->findChild<QCheckBox*>(u"RightToLeftCheckBox"_s)->setChecked(rightToLeft);
    m_program->main->findChild<QRadioButton*>(upper ? u"Upper"_s : u"Lower"_s)->setChecked(true);
    for (const bool bySpace : {true, false}) {
        memo()->clear();
        whileOpen([&] {
            for (int code : codes) {
                if (bySpace) {
                    list()->setFocus();
                    list()->setCurrentIndex(list()->codeIndex(code));
                    QTest::keyClick(list(), Qt::Key_Space);
                } else {
                    QAccessibleInterface* item =
                        QAccessible::queryAccessibleInterface(list())->child(code);
                    QVERIFY(item && item->actionInterface());
                    QCOMPARE(item->actionInterface()->actionNames().value(0),
                             QAccessibleActionInterface::pressAction());
                    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    QCOMPARE(list()->itemIndex(), code);
                }
                QVERIFY(m_program->extend->isVisible());
            }
            QCOMPARE(memo()->text(), expected);
        });
        QCOMPARE(memo()->selStart(), caret);
    }
}

// Type-ahead and the arrows move the selection; the preview follows as it
// does a mouse move (never to code 0). Space is no type-ahead for code 32.
void TestExtendForm::keyboardSelectionShowsInThePreview()
{
    whileOpen([&] {
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_B, Qt::ShiftModifier);
        QCOMPARE(list()->itemIndex(), 66);
        QCOMPARE(preview(), u"B"_s);
        QCOMPARE(value(), u"66"_s);
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(list()->itemIndex(), 67);
        QCOMPARE(preview(), u"C"_s);
        QCOMPARE(value(), u"67"_s);
        QTest::keyClick(list(), Qt::Key_Home);
        QCOMPARE(list()->itemIndex(), 0);
        QCOMPARE(value(), u"67"_s);
        QTest::keyClick(list(), Qt::Key_Space);
        QCOMPARE(list()->itemIndex(), 0);
        QCOMPARE(memo()->text(), QByteArray()); // code 0 inserts nothing
    });
    whileOpen([&] {
        QCOMPARE(preview(), u"A"_s); // every opening still shows A and 65
        QCOMPARE(value(), u"65"_s);
    });
}

void TestExtendForm::returnClosesTheWindow()
{
    whileOpen([&] {
        list()->setFocus();
        list()->setCurrentIndex(list()->codeIndex(66));
        QTest::keyClick(list(), Qt::Key_Return);
        QVERIFY(!m_program->extend->isVisible());
    });
    QCOMPARE(memo()->text(), QByteArray());
}

// The preview and the value panel read as labels: the preview by what its
// code means (as the list's item says it), the value by its number.
void TestExtendForm::previewAndValueAreRead()
{
    auto read = [this](const char* name) {
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(
            m_program->extend->findChild<QWidget*>(QString::fromLatin1(name)));
        return panel ? std::pair{panel->role(), panel->text(QAccessible::Name)}
                     : std::pair{QAccessible::NoRole, QString()};
    };
    auto itemName = [this](int code) {
        return QAccessible::queryAccessibleInterface(list())->child(code)->text(QAccessible::Name);
    };
    whileOpen([&] {
        QCOMPARE(read("AsciiValPanel"), std::pair(QAccessible::StaticText, u"Ascii Value"_s));
        QCOMPARE(read("AsciiValPanelNum"), std::pair(QAccessible::StaticText, u"65"_s));
        QCOMPARE(read("ExtendedPanel"), std::pair(QAccessible::StaticText, itemName(65)));
        press(70);
        QCOMPARE(read("AsciiValPanelNum"), std::pair(QAccessible::StaticText, u"70"_s));
        QCOMPARE(read("ExtendedPanel"), std::pair(QAccessible::StaticText, itemName(70)));
        QVERIFY(!itemName(70).isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(list())->childCount(), 256);
    });
}

QPoint TestExtendForm::itemCentre(int code) const
{
    list()->scrollTo(list()->codeIndex(code));
    return list()->visualRect(list()->codeIndex(code)).center();
}

void TestExtendForm::press(int code, Qt::MouseButton button)
{
    QTest::mouseClick(list()->viewport(), button, {}, itemCentre(code));
}

QString TestExtendForm::preview() const
{
    return m_program->extend->findChild<QWidget*>(u"ExtendedPanel"_s)->property("text").toString();
}

QString TestExtendForm::value() const
{
    return m_program->extend->findChild<QWidget*>(u"AsciiValPanelNum"_s)
        ->property("text")
        .toString();
}

QTEST_MAIN(TestExtendForm)
#include "tst_extendform.moc"
