// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the first window and Exit, run on the real windows with the
// settings folder in a temporary place.
#include "About/aboutbox.h"
#include "Board/keybutton.h"
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "Ext/extendform.h"
#include "app/startup.h"
#include "platform/forms/dialogfont.h"
#include "platform/forms/errorbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Counts the presses of one key that reach the watched widget.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(int key) : m_key(key) {}
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++presses;
        return false;
    }

private:
    int m_key;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstWindowWithoutSettingsFile();
    void savedValuesReachTheWindow();
    void fontNamesFromTheFile();
    void startUpHandlersRunOnce_data();
    void startUpHandlersRunOnce();
    void fontAndSizeLists();
    void exitWritesTheSixEntries();
    void exitKeepsOtherSections();
    void windowCloseWritesNothing();
    void refusedWriteKeepsTheWindowOpen();
    void formActivateRunsOncePerRun();
    void menuShortcutsWinOverThePhraseBox();
    void f1DoesNothing();
    void everyMenuItemHasALetterOfItsOwn();

private:
    QString settingsPath() const { return m_dir->filePath(u"orvalis/kvt.ini"_s); }
    void writeSettingsFile(const QByteArray& bytes);
    QByteArray settingsBytes() const;
    void start();
    template <class T> T* child(const char* name) const
    {
        T* widget = m_program->main->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Program> m_program;
    QStringList m_errors;
};

void TestStartup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_dir->path().toLocal8Bit());
    m_errors.clear();
    ErrorBox::setHandler([this](const QString& text) { m_errors.append(text); });
}

void TestStartup::cleanup()
{
    m_program.reset();
    ErrorBox::setHandler({});
}

void TestStartup::writeSettingsFile(const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(m_dir->filePath(u"orvalis"_s)));
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray TestStartup::settingsBytes() const
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestStartup::start()
{
    m_program = startProgram();
    showProgram(*m_program);
    QVERIFY(QTest::qWaitForWindowActive(m_program->main.get()));
}

void TestStartup::firstWindowWithoutSettingsFile()
{
    start();
    TOrvalis& main = *m_program->main;
    QCOMPARE(main.windowTitle(), u"Orvalis 2.0"_s);
    QCOMPARE(main.centralWidget()->size(), QSize(607, 419));
    QVERIFY(child<QRadioButton>("Lower")->isChecked());
    QVERIFY(!child<QRadioButton>("Upper")->isChecked());
    QVERIFY(!child<QCheckBox>("RightToLeftCheckBox")->isChecked());
    QVERIFY(!child<PhraseBox>("OutputMemo1")->isRightJustified());
    QCOMPARE(child<QComboBox>("ExportFontComboBox")->currentText(), u"System"_s);
    QCOMPARE(child<QComboBox>("ExportSizeComboBox")->currentText(), u"12"_s);
    QCOMPARE(child<QComboBox>("WPFontComboBox")->currentText(), u"System"_s);
    QCOMPARE(child<QComboBox>("WPSizeComboBox")->currentText(), u"12"_s);
    QCOMPARE(child<QLineEdit>("SelectSizeEditBox")->text(), u"12"_s);
    QCOMPARE(main.key(16)->text(), u"  q  "_s);
    QCOMPARE(main.exportFont().size(), qint16(12)); // the key face size since the first update
    QCOMPARE(main.key(16)->font().pixelSize(), 16); // 12 points at 96 dpi
    QCOMPARE(QApplication::focusWidget(), child<PhraseBox>("OutputMemo1"));
    QVERIFY(child<PhraseBox>("OutputMemo1")->text().isEmpty());
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestStartup::savedValuesReachTheWindow()
{
    writeSettingsFile("[BaseFont]\nFont=Liberation Serif\nSize=10\n"
                      "[ExportFont]\nFont=Standard Symbols PS\nSize=24\n"
                      "[ScreenFontSize]\nSize=200\n[RightToLeft]\nChecked=1\n");
    start();
    TOrvalis& main = *m_program->main;
    QCOMPARE(child<QComboBox>("ExportFontComboBox")->currentText(), u"Standard Symbols PS"_s);
    QCOMPARE(child<QComboBox>("ExportSizeComboBox")->currentText(), u"24"_s);
    QCOMPARE(child<QComboBox>("WPFontComboBox")->currentText(), u"Liberation Serif"_s);
    QCOMPARE(child<QComboBox>("WPSizeComboBox")->currentText(), u"10"_s);
    QCOMPARE(child<QLineEdit>("SelectSizeEditBox")->text(), u"200"_s);
    QVERIFY(child<QCheckBox>("RightToLeftCheckBox")->isChecked());
    QVERIFY(child<PhraseBox>("OutputMemo1")->isRightJustified());
    QCOMPARE(child<PhraseBox>("OutputMemo1")->font().pixelSize(), 32); // the export size
    QCOMPARE(child<PhraseBox>("OutputMemo1")->font().family(), u"Standard Symbols PS"_s);
    QCOMPARE(main.key(30)->font().family(), u"Standard Symbols PS"_s);
    QVERIFY(child<PhraseBox>("OutputMemo1")->codePage().isSymbol());
    QCOMPARE(main.key(30)->text(),
             u"  "_s + child<PhraseBox>("OutputMemo1")->codePage().toChar('a') + u"  "_s);
    QCOMPARE(main.key(56)->font().family(), u"Arial"_s); // the space bar keeps its own
}

// An empty name keeps the designed "System"; a long one is cut to 31
// characters, and that is the name the window shows and Exit writes back.
void TestStartup::fontNamesFromTheFile()
{
    const QByteArray longName(40, 'N');
    writeSettingsFile("[BaseFont]\nFont=\n[ExportFont]\nFont=" + longName + "\n");
    start();
    QCOMPARE(child<QComboBox>("WPFontComboBox")->currentText(), u"System"_s);
    QCOMPARE(child<QComboBox>("ExportFontComboBox")->currentText(), QString(31, u'N'));
    m_program->main->SpeedButton7Click();
    QVERIFY(settingsBytes().contains("[ExportFont]\nFont=" + QByteArray(31, 'N') + "\n"));
    QVERIFY(settingsBytes().contains("[BaseFont]\nFont=System\n"));
}

void TestStartup::startUpHandlersRunOnce_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("directionClicks");
    QTest::newRow("saved right to left") << QByteArray("[RightToLeft]\nChecked=1\n") << 1;
    QTest::newRow("saved left to right") << QByteArray("[RightToLeft]\nChecked=0\n") << 0;
}

// The direction handler runs once when the saved direction is right to left
// and not at all otherwise; LowerClick runs once and UpperClick never.
void TestStartup::startUpHandlersRunOnce()
{
    QFETCH(QByteArray, file);
    QFETCH(int, directionClicks);
    writeSettingsFile(file);
    m_program = createProgram();
    QCOMPARE(m_program->main->key(16)->text(), u"  Q  "_s); // designed in the Upper layout
    QSignalSpy direction(child<QCheckBox>("RightToLeftCheckBox"), &QCheckBox::toggled);
    QSignalSpy upper(child<QRadioButton>("Upper"), &QRadioButton::toggled);
    QSignalSpy lower(child<QRadioButton>("Lower"), &QRadioButton::toggled);
    loadSettings(*m_program);
    QCOMPARE(direction.count(), directionClicks);
    QCOMPARE(lower.count(), 1);
    QCOMPARE(lower.first().first().toBool(), true);
    QCOMPARE(upper.count(), 1);
    QCOMPARE(upper.first().first().toBool(), false); // unchecked, so no click
    QCOMPARE(m_program->main->key(16)->text(), u"  q  "_s);
}

void TestStartup::fontAndSizeLists()
{
    start();
    for (const char* name : {"ExportSizeComboBox", "WPSizeComboBox"}) {
        auto* box = child<QComboBox>(name);
        QCOMPARE(box->count(), 127);
        QCOMPARE(box->itemText(0), u"1"_s);
        QCOMPARE(box->itemText(126), u"127"_s);
    }
    for (const char* name : {"ExportFontComboBox", "WPFontComboBox"}) {
        auto* box = child<QComboBox>(name);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        QCOMPARE(items.count(u"Standard Symbols PS"_s), 1);
        QCOMPARE(items.count(u"Liberation Serif"_s), 1);
        for (const QString& item : items)
            QVERIFY2(!item.contains(u'['), qPrintable(item));
        for (int i = 1; i < items.size(); ++i)
            QVERIFY(items[i - 1].compare(items[i], Qt::CaseInsensitive) <= 0);
    }
}

void TestStartup::exitWritesTheSixEntries()
{
    start();
    child<QComboBox>("ExportSizeComboBox")->setEditText(u"abc"_s);
    child<QCheckBox>("RightToLeftCheckBox")->setChecked(true);
    m_program->main->findChild<QAction*>(u"Exit1"_s)->trigger();
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!m_program->main->isVisible());
    QCOMPARE(settingsBytes(), QByteArray("[ExportFont]\nFont=System\nSize=abc\n"
                                         "[BaseFont]\nFont=System\nSize=12\n"
                                         "[ScreenFontSize]\nSize=12\n"
                                         "[RightToLeft]\nChecked=1\n"));
    // The next start shows the default size for the text that is no number.
    m_program.reset();
    start();
    QCOMPARE(child<QComboBox>("ExportSizeComboBox")->currentText(), u"12"_s);
    QVERIFY(child<QCheckBox>("RightToLeftCheckBox")->isChecked());
}

void TestStartup::exitKeepsOtherSections()
{
    const QByteArray before = "; written by hand\n[Mine]\nkey = kept as it is\n\n"
                              "[exportfont]\nSIZE=20\nFont=Liberation Sans\n\n[Other]\nx=1\n";
    writeSettingsFile(before);
    start();
    m_program->main->SpeedButton7Click();
    QCOMPARE(settingsBytes(), QByteArray("; written by hand\n[Mine]\nkey = kept as it is\n\n"
                                         "[exportfont]\nSize=20\nFont=Liberation Sans\n\n"
                                         "[Other]\nx=1\n"
                                         "[BaseFont]\nFont=System\nSize=12\n"
                                         "[ScreenFontSize]\nSize=12\n"
                                         "[RightToLeft]\nChecked=0\n"));
}

void TestStartup::windowCloseWritesNothing()
{
    const QByteArray before = "[ExportFont]\nFont=Liberation Sans\nSize=14\n";
    writeSettingsFile(before);
    start();
    child<QComboBox>("ExportSizeComboBox")->setEditText(u"30"_s);
    child<QCheckBox>("RightToLeftCheckBox")->setChecked(true);
    QVERIFY(m_program->main->close());
    QCOMPARE(settingsBytes(), before);
}

void TestStartup::refusedWriteKeepsTheWindowOpen()
{
    QVERIFY(QDir().mkpath(settingsPath())); // kvt.ini is a folder: no write can replace it
    start();
    m_program->main->findChild<QAction*>(u"Exit1"_s)->trigger();
    QCOMPARE(m_errors, QStringList{u"Unable to write to kvt.ini."_s});
    QVERIFY(m_program->main->isVisible());
    QVERIFY(QFileInfo(settingsPath()).isDir());
}

// Closing a modal window gives the focus back to the control that had it and
// does not activate the main window anew (no second link attempt, no reset of
// the size box).
void TestStartup::formActivateRunsOncePerRun()
{
    start();
    auto* sizeBox = child<QLineEdit>("SelectSizeEditBox");
    auto* exportSize = child<QComboBox>("ExportSizeComboBox");
    sizeBox->setText(u"typed"_s);
    exportSize->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), exportSize);
    bool aboutShown = false;
    QTimer::singleShot(0, this, [&] {
        aboutShown = m_program->about->isVisible();
        m_program->about->close();
    });
    m_program->main->About1Click();
    QVERIFY(aboutShown);
    QTRY_COMPARE(QApplication::focusWidget(), exportSize);
    QCOMPARE(sizeBox->text(), u"typed"_s);

    // Leaving for another window and coming back runs nothing either.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    m_program->main->activateWindow();
    QTRY_VERIFY(m_program->main->isActiveWindow());
    QCOMPARE(sizeBox->text(), u"typed"_s);
}

// Ctrl+X, which a text box takes for cut, opens the extended character set
// window from the phrase box and leaves the phrase alone.
void TestStartup::menuShortcutsWinOverThePhraseBox()
{
    start();
    auto* memo = child<PhraseBox>("OutputMemo1");
    memo->setSelText("abc");
    memo->selectAll();
    bool extendShown = false;
    QTimer::singleShot(0, this, [&] {
        extendShown = m_program->extend->isVisible();
        m_program->extend->close();
    });
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(extendShown);
    QCOMPARE(memo->text(), QByteArray("abc"));
}

// F1 belongs to the Help title: it is consumed before any control sees it,
// and nothing opens.
void TestStartup::f1DoesNothing()
{
    start();
    auto* memo = child<PhraseBox>("OutputMemo1");
    KeyCounter counter(Qt::Key_F1);
    memo->installEventFilter(&counter);
    QTest::keyClick(memo, Qt::Key_F1);
    QCOMPARE(counter.presses, 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(memo->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), memo);
}

// In a menu, the underlined letter chooses an item only when no other item
// of that menu has it; a letter two items share only moves the highlight
// between them. Every menu of the window: the menu bar, its menus and the
// phrase box's context menu.
void TestStartup::everyMenuItemHasALetterOfItsOwn()
{
    start();
    // The items' captions, menu by menu (the context menu's items go with it).
    QList<std::pair<QString, QStringList>> menus;
    const auto captions = [](const QList<QAction*>& items) {
        QStringList texts;
        for (const QAction* item : items) {
            if (!item->isSeparator())
                texts.append(item->text());
        }
        return texts;
    };
    auto* bar = child<QMenuBar>("MainMenu1");
    menus.append({u"the menu bar"_s, captions(bar->actions())});
    for (const QAction* item : bar->actions()) {
        if (item->menu())
            menus.append({item->menu()->title(), captions(item->menu()->actions())});
    }
    auto* memo = child<PhraseBox>("OutputMemo1");
    memo->setSelText("qw");
    memo->selectAll();
    QTimer user;
    user.setSingleShot(true);
    connect(&user, &QTimer::timeout, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menus.append({u"the phrase box's context menu"_s, captions(menu->actions())});
            menu->close();
        }
    });
    user.start(0);
    const QPoint at = memo->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo->viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo->viewport(), &event);
    QCOMPARE(menus.size(), 4);

    QStringList shared;
    for (const auto& [menu, texts] : menus) {
        QMap<QString, QStringList> byLetter;
        for (const QString& text : texts) {
            const QKeySequence letter = QKeySequence::mnemonic(text);
            if (!letter.isEmpty())
                byLetter[letter.toString()].append(text);
        }
        for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it) {
            if (it->size() > 1)
                shared.append(menu + u", "_s + it.key() + u": "_s + it->join(u" | "_s));
        }
    }
    QVERIFY2(shared.isEmpty(), qPrintable(shared.join(u"; "_s)));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
