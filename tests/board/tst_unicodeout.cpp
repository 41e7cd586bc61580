// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's ways out as Unicode: the three items of the Fonts menu
// (Export as Unicode kept in kvt.ini by Exit, the Unicode font's dialog, the
// map editor) and Copy as Unicode from the phrase box's context menu and
// from Ctrl+Shift+C. The fonts are the system's and the fixtures (the font
// map tests' fontconfig file); nothing here talks to a word processor.
#include "Board/keybutton.h"
#include "Board/keytable.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "meaning/fontmaps.h"
#include "meaning/mapedits.h"
#include "platform/forms/familydialog.h"
#include "platform/forms/unicodequestion.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using Answer = UnicodeQuestion::Answer;

namespace {

const QByteArray SixEntries = "[ExportFont]\nFont=Standard Symbols PS\nSize=12\n"
                              "[BaseFont]\nFont=Arial\nSize=10\n"
                              "[ScreenFontSize]\nSize=12\n[RightToLeft]\nChecked=0\n";
const QString Theta = u"\u03B8\u03C9\u03B5\u03C1\u03C4"_s; // "qwert" in Standard Symbols PS

} // namespace

class TestUnicodeOut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fontsMenuItems();
    void exportChoiceKeptByExit_data();
    void exportChoiceKeptByExit();
    void unicodeFontDialog();
    void unicodeFontDialogOffersFamiliesOnly();
    void editMapOpensTheEditor();
    void encodingChosenInTheEditorShowsOnTheKeys();
    void copyAsUnicode_data();
    void copyAsUnicode();
    void contextMenuOffersItAfterCopy();
    void copyAsUnicodeAsks();
    void copyAsUnicodeOutlivesAMapThatCrashesTECkit();
    void questionWhileShiftIsDown_data();
    void questionWhileShiftIsDown();

private:
    void start(const QByteArray& settings);
    void answerFromTheList();
    PhraseBox* memo() const { return m_program->main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    QAction* action(const QString& name) const
    {
        return m_program->main->findChild<QAction*>(name);
    }
    QByteArray settingsFile() const;

    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<Program> m_program;
    QStringList m_asked;
    QList<Answer> m_answers;
};

void TestUnicodeOut::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    qputenv("PATH", m_dir.path().toLocal8Bit());
    answerFromTheList();
}

// The question is not shown: its text is kept and the next answer of the
// list given.
void TestUnicodeOut::answerFromTheList()
{
    UnicodeQuestion::setHandler([this](const QString& text, const QString& go, bool) {
        m_asked.append(go + u": "_s + text);
        return m_answers.isEmpty() ? Answer::Cancel : m_answers.takeFirst();
    });
}

void TestUnicodeOut::init()
{
    m_asked.clear();
    m_answers.clear();
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toLocal8Bit());
}

void TestUnicodeOut::cleanup()
{
    m_program.reset();
    FamilyDialog::setHandler({});
}

void TestUnicodeOut::start(const QByteArray& settings)
{
    m_program = startProgramWith(m_dir.path(), settings);
    QVERIFY(m_program);
}

QByteArray TestUnicodeOut::settingsFile() const
{
    QFile file(m_dir.filePath(u"orvalis/kvt.ini"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void TestUnicodeOut::fontsMenuItems()
{
    start(SixEntries);
    auto* fonts = m_program->main->findChild<QMenu*>(u"Fonts1"_s);
    QVERIFY(fonts);
    QStringList items;
    for (const QAction* item : fonts->actions())
        items.append(item->isSeparator() ? u"-"_s : item->objectName() + u' ' + item->text());
    QCOMPARE(items, (QStringList{u"ChangeExportFont1 Change &Export Font"_s,
                                 u"ChangeWPFont1 Change &WP Font"_s,
                                 u"ExtendedCharacterSet1 E&xtended Character Set"_s, u"-"_s,
                                 u"ExportAsUnicode1 Export as &Unicode"_s,
                                 u"UnicodeFont1 Unicode &Font..."_s, u"EditMap1 Edit &Map..."_s}));
    QVERIFY(action(u"ExportAsUnicode1"_s)->isCheckable());
    QVERIFY(!action(u"ExportAsUnicode1"_s)->isChecked());
    QCOMPARE(action(u"CopyAsUnicode1"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+C"_s));
}

void TestUnicodeOut::exportChoiceKeptByExit_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("never touched: the six entries alone") << SixEntries << false << 0 << SixEntries;
    QTest::newRow("turned on: the section after the six, with the choice alone")
        << SixEntries << false << 1 << SixEntries + "[UnicodeExport]\nExport=1\n";
    QTest::newRow("read as on, shown checked, turned off")
        << SixEntries + "[UnicodeExport]\nExport=1\nFont=Noto Sans\n"
        << true << 1 << SixEntries + "[UnicodeExport]\nExport=0\nFont=Noto Sans\n";
    // What the user did not change goes back as the file had it, however the
    // program read it.
    const QByteArray odd = SixEntries + "[UnicodeExport]\nExport= 2\nFont=Deja\tVu \"Sans\"\n";
    QTest::newRow("values that read as off and the default font, untouched")
        << odd << false << 0 << odd;
    QTest::newRow("turned on and off again: nothing changed") << odd << false << 2 << odd;
    const QByteArray long300 =
        SixEntries + "[UnicodeExport]\nExport=on\nFont=" + QByteArray(300, 'f') + "\n";
    QTest::newRow("a 300-character font name, untouched") << long300 << false << 0 << long300;
    QTest::newRow("turned on: the odd font stays")
        << odd << false << 1 << SixEntries + "[UnicodeExport]\nExport=1\nFont=Deja\tVu \"Sans\"\n";
}

void TestUnicodeOut::exportChoiceKeptByExit()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, checked);
    QFETCH(int, clicks);
    QFETCH(QByteArray, after);
    start(before);
    QCOMPARE(action(u"ExportAsUnicode1"_s)->isChecked(), checked);
    QCOMPARE(m_program->main->exportsAsUnicode(), checked);
    for (int i = 0; i < clicks; ++i)
        action(u"ExportAsUnicode1"_s)->trigger();
    QCOMPARE(m_program->main->exportsAsUnicode(), checked != (clicks % 2 == 1));
    action(u"Exit1"_s)->trigger();
    QCOMPARE(settingsFile(), after);
}

// The dialog starts at the family in use (the default one for Standard
// Symbols PS, whose symbols no text family has all of); OK keeps the family
// chosen, Cancel nothing, and Exit writes it.
void TestUnicodeOut::unicodeFontDialog()
{
    start(SixEntries);
    QStringList started;
    bool ok = false;
    FamilyDialog::setHandler([&](QString& family) {
        started.append(family);
        family = u"Liberation Serif"_s;
        return ok;
    });
    action(u"UnicodeFont1"_s)->trigger();
    QCOMPARE(m_program->main->unicodeFontName(), u"DejaVu Sans"_s);
    ok = true;
    action(u"UnicodeFont1"_s)->trigger();
    QCOMPARE(m_program->main->unicodeFontName(), u"Liberation Serif"_s);
    action(u"UnicodeFont1"_s)->trigger();
    QCOMPARE(started, (QStringList{u"DejaVu Sans"_s, u"DejaVu Sans"_s, u"Liberation Serif"_s}));
    action(u"Exit1"_s)->trigger();
    QCOMPARE(settingsFile(), SixEntries + "[UnicodeExport]\nFont=Liberation Serif\n");
}

// The real dialog offers only what is taken, the family: one list, each
// family in it once (Standard Symbols PS comes from two foundries here, and
// Qt names each), with no face, size, colour or effect beside it.
void TestUnicodeOut::unicodeFontDialogOffersFamiliesOnly()
{
    start(SixEntries);
    QStringList raw;
    for (const QString& family : QFontDatabase::families()) {
        if (family.startsWith(u"Standard Symbols PS"))
            raw.append(family);
    }
    QVERIFY2(raw.size() > 1, qPrintable(raw.join(u", "_s))); // the fault needs two foundries
    bool opened = false;
    QList<QStringList> lists;
    QStringList others;
    QTimer user;
    user.setSingleShot(true);
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (!dialog)
            return;
        for (const QListView* view : dialog->findChildren<QListView*>()) {
            QStringList rows;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                rows.append(view->model()->index(row, 0).data().toString());
            lists.append(rows);
        }
        for (const char* kind : {"QComboBox", "QCheckBox", "QSpinBox", "QFontDialog"}) {
            for (const QObject* child : dialog->findChildren<QObject*>()) {
                if (child->inherits(kind))
                    others.append(QString::fromLatin1(kind));
            }
        }
        dialog->reject();
    });
    user.start(0);
    action(u"UnicodeFont1"_s)->trigger();
    QVERIFY(opened);
    QVERIFY(!lists.isEmpty());
    for (const QString& family : lists[0])
        QVERIFY2(!family.contains(u" ["_s), qPrintable(family));
    QCOMPARE(lists[0].count(u"Standard Symbols PS"_s), 1);
    QCOMPARE(lists[0].count(u"DejaVu Sans"_s), 1);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(others, QStringList());
}

// The editor is modal; what was changed in it (here, an entry written while
// it is open) shows on the keys once it has closed.
void TestUnicodeOut::editMapOpensTheEditor()
{
    const QString hebrew = u"Orvalis Test Hebrew"_s;
    start("[ExportFont]\nFont=Orvalis Test Hebrew\n");
    KeyButton* keyA = nullptr;
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind == KeyKind::Character && spec.unshifted == 'a')
            keyA = m_program->main->key(spec.number);
    }
    QVERIFY(keyA);
    QTRY_VERIFY(keyA->toolTip().contains(u"LATIN SMALL LETTER A"_s));
    QString opened;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            QString error;
            QVERIFY2(MapEdits::write(hebrew, m_program->main->fontMaps()->mapsFolder(),
                                     {{uchar('a'), u"\u05D0"_s}}, &error),
                     qPrintable(error));
            dialog->reject();
        }
    });
    action(u"EditMap1"_s)->trigger();
    QCOMPARE(opened, u"TMapEditor"_s);
    QVERIFY(m_program->main->isVisible());
    QTRY_VERIFY2(keyA->toolTip().contains(u"HEBREW LETTER ALEF"_s), qPrintable(keyA->toolTip()));
}

// An encoding chosen in the editor's Choose Encoding is the keys' source
// once the editor has closed.
void TestUnicodeOut::encodingChosenInTheEditorShowsOnTheKeys()
{
    start("[ExportFont]\nFont=Orvalis Test Hebrew\n");
    KeyButton* keyA = nullptr;
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind == KeyKind::Character && spec.unshifted == 'a')
            keyA = m_program->main->key(spec.number);
    }
    QVERIFY(keyA);
    QTRY_VERIFY(keyA->toolTip().contains(u"LATIN SMALL LETTER A"_s));
    QVERIFY(!keyA->toolTip().contains(u"Georgian Academy"_s));
    QStringList opened;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        opened.append(QString::fromLatin1(editor->metaObject()->className()));
        auto* choose = editor->findChild<QPushButton*>(u"ChooseEncodingButton"_s);
        if (!choose) {
            editor->reject();
            return;
        }
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            opened.append(QString::fromLatin1(chooser->metaObject()->className()));
            auto* find = chooser->findChild<QLineEdit*>(u"FindEdit"_s);
            if (find) {
                QTest::keyClicks(find, u"georgian"_s);
                QTest::keyClick(find, Qt::Key_Return);
            }
            if (chooser->isVisible())
                chooser->reject();
        });
        QTest::mouseClick(choose, Qt::LeftButton);
        editor->reject();
    });
    action(u"EditMap1"_s)->trigger();
    QCOMPARE(opened, (QStringList{u"TMapEditor"_s, u"TChooseEncoding"_s}));
    QTRY_VERIFY2(keyA->toolTip().contains(u"Georgian Academy"_s), qPrintable(keyA->toolTip()));
}

void TestUnicodeOut::copyAsUnicode_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ctrl+Shift+C, no selection: the whole phrase") << true << 0 << 0 << Theta;
    QTest::newRow("Ctrl+Shift+C, a selection: only it") << true << 1 << 2 << u"\u03C9\u03B5"_s;
    QTest::newRow("the action, no selection") << false << 0 << 0 << Theta;
}

void TestUnicodeOut::copyAsUnicode()
{
    QFETCH(bool, byKey);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, text);
    start(SixEntries);
    memo()->setSelText("qwert");
    memo()->setSelStart(selectFrom);
    memo()->setSelLength(selectLength);
    memo()->setFocus();
    QGuiApplication::clipboard()->setText(u"before"_s);
    if (byKey)
        QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    else
        action(u"CopyAsUnicode1"_s)->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), text);
    QCOMPARE(data->data(u"text/plain;charset=utf-8"_s), text.toUtf8());
    QVERIFY(!data->hasFormat(u"text/plain;charset=windows-1252"_s));
    // The phrase and its selection are as they were: the key reached no box.
    QCOMPARE(memo()->text(), QByteArray("qwert"));
    QCOMPARE(memo()->selectedBytes(), QByteArray("qwert").mid(selectFrom, selectLength));
    QVERIFY(m_asked.isEmpty());

    // The ordinary copy still copies the bytes.
    memo()->selectAll();
    QTest::keyClick(memo(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"qwert"_s);
}

void TestUnicodeOut::contextMenuOffersItAfterCopy()
{
    start(SixEntries);
    memo()->setSelText("qw");
    QGuiApplication::clipboard()->setText(u"before"_s);
    QStringList items;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* item : menu->actions()) {
            items.append(item->isSeparator() ? u"-"_s : item->objectName());
            if (item->objectName() == u"CopyAsUnicode1")
                item->trigger();
        }
        menu->close();
    });
    const QPoint at = memo()->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo()->viewport(), &event);
    const qsizetype copy = items.indexOf(u"edit-copy"_s);
    QVERIFY2(copy >= 0, qPrintable(items.join(u' ')));
    QCOMPARE(items.value(copy + 1), u"CopyAsUnicode1"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"\u03B8\u03C9"_s);
}

// In the Greek fixture 'c' has no glyph: the question comes with Copy, and
// Cancel leaves the clipboard.
void TestUnicodeOut::copyAsUnicodeAsks()
{
    start("[ExportFont]\nFont=Orvalis Test Greek\n");
    memo()->setSelText("ac");
    QGuiApplication::clipboard()->setText(u"before"_s);
    m_answers = {Answer::Cancel, Answer::Go};
    action(u"CopyAsUnicode1"_s)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    action(u"CopyAsUnicode1"_s)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"\u03B1\uF063"_s);
    const QString asked = u"&Copy: 1 code of this phrase has no Unicode meaning: 0x63"_s;
    QCOMPARE(m_asked, (QStringList{asked, asked}));
    QCOMPARE(memo()->text(), QByteArray("ac"));
}

// TECkit dies converting "hello" with the export font's map (the crash
// fixture, tests/fixtures/maps/make_crash_table.py): in the map helper, so
// the program goes on, the phrase stays, the codes' own meanings are copied
// and the map is named once in a box that does not stop the user.
void TestUnicodeOut::copyAsUnicodeOutlivesAMapThatCrashesTECkit()
{
    const QString family = u"Orvalis Test Latin Names"_s;
    QVERIFY(QDir().mkpath(m_data->filePath(u"orvalis/maps"_s)));
    QVERIFY(QFile::copy(QStringLiteral(ORVALIS_FIXTURES) + u"/maps/crashes-converting.tec"_s,
                        m_data->filePath(u"orvalis/maps/"_s + family + u".tec"_s)));
    start("[ExportFont]\nFont=" + family.toUtf8() + "\nSize=12\n");
    const auto notices = [this] {
        return m_program->main->findChildren<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly);
    };
    memo()->setSelText("abd hello");
    const QString greek = u"\u03B1\u03B2\u03B4 \u03B7\u03B5\u03BB\u03BB\u03BF"_s;
    for (int copy = 0; copy < 2; ++copy) {
        QGuiApplication::clipboard()->setText(u"before"_s);
        action(u"CopyAsUnicode1"_s)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), greek);
        QCOMPARE(memo()->text(), QByteArray("abd hello"));
        QTRY_COMPARE(notices().size(), 1);
        QVERIFY(!notices().first()->isModal());
        QCOMPARE(notices().first()->text(),
                 u"Your map %1.tec for \"%1\" cannot be used: TECkit crashed converting text "
                 u"with it (signal 11)"_s.arg(family));
        QCoreApplication::processEvents();
    }
    QCOMPARE(notices().size(), 1);
    QVERIFY(m_asked.isEmpty());
}

void TestUnicodeOut::questionWhileShiftIsDown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("upperBefore");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("releasedWhileAsked");
    // Escape answers only once the other keys are up: the box takes plain
    // Escape for Cancel, as every Qt dialog does, and not Shift+Escape.
    struct Way {
        const char* command;
        const char* name;
        const char* answer;
        bool early;
    };
    const Way ways[] = {
        {"copy", "Ctrl+Shift+C", "Escape", true},
        {"copy", "Ctrl+Shift+C", "Cancel", true},
        {"copy", "Ctrl+Shift+C", "Cancel", false},
        {"copy", "Ctrl+Shift+C", "&Copy", true},
        {"copy", "Ctrl+Shift+C", "&Copy", false},
        {"export", "Shift+click on Export", "Escape", true},
        {"export", "Shift+click on Export", "Cancel", true},
        {"export", "Shift+click on Export", "Cancel", false},
    };
    for (const bool upper : {false, true}) {
        for (const Way& way : ways) {
            QTest::addRow("%s from %s, %s, Shift released %s", way.name, upper ? "Upper" : "Lower",
                          way.answer, way.early ? "while asked" : "after")
                << QString::fromLatin1(way.command) << upper << QString::fromLatin1(way.answer)
                << way.early;
        }
    }
}

// The question is a modal box: while it shows, the keys go to it, the Shift
// release with them. Whatever the answer, and whenever Shift goes up, the
// layout afterwards is the one from before Shift went down, and the next
// click on a key types its code of that layout. The keys are window-system
// events, so that Ctrl+Shift+C goes through Qt's shortcut matching.
void TestUnicodeOut::questionWhileShiftIsDown()
{
    QFETCH(QString, command);
    QFETCH(bool, upperBefore);
    QFETCH(QString, answer);
    QFETCH(bool, releasedWhileAsked);
    UnicodeQuestion::setHandler({});
    const auto restoreSeam = qScopeGuard([this] { answerFromTheList(); });
    // Without a map every code of the Hebrew fixture has a meaning only
    // presumed from its Latin names: the question comes.
    start("[ExportFont]\nFont=Orvalis Test Hebrew\n");
    TOrvalis* main = m_program->main.get();
    if (command == u"export")
        action(u"ExportAsUnicode1"_s)->trigger();
    auto* upper = main->findChild<QRadioButton*>(u"Upper"_s);
    if (upperBefore)
        QTest::mouseClick(upper, Qt::LeftButton, {}, QPoint(6, upper->height() / 2));
    QCOMPARE(upper->isChecked(), upperBefore);
    memo()->setSelText("ab");
    memo()->setFocus();
    QGuiApplication::clipboard()->setText(u"before"_s);

    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    auto key = [](QWindow* window, bool press, Qt::Key key, Qt::KeyboardModifiers held) {
        QTest::simulateEvent(window, press, key, held, QString(), false);
    };
    auto releaseAll = [&](QWindow* window) {
        if (command == u"copy") {
            key(window, false, Qt::Key_C, ctrlShift);
            key(window, false, Qt::Key_Control, ctrlShift);
        }
        key(window, false, Qt::Key_Shift, Qt::ShiftModifier);
    };

    QString asked;
    bool answered = false;
    bool forced = false;
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->isVisible())
            return;
        if (answered) {
            forced = true; // the answer did not close it: do not hang
            box->reject();
            return;
        }
        answered = true;
        asked = box->text();
        QWindow* window = box->windowHandle();
        if (releasedWhileAsked)
            releaseAll(window);
        const Qt::KeyboardModifiers held = releasedWhileAsked   ? Qt::NoModifier
                                           : command == u"copy" ? ctrlShift
                                                                : Qt::ShiftModifier;
        if (answer == u"Escape") {
            key(window, true, Qt::Key_Escape, held);
            key(window, false, Qt::Key_Escape, held);
            return;
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == answer)
                QTest::mouseClick(button, Qt::LeftButton, held);
        }
    });
    answerer.start();

    QWindow* window = main->windowHandle();
    key(window, true, Qt::Key_Shift, Qt::ShiftModifier);
    QVERIFY(upper->isChecked());
    if (command == u"copy") {
        key(window, true, Qt::Key_Control, ctrlShift);
        key(window, true, Qt::Key_C, ctrlShift);
    } else {
        auto* exportButton = main->findChild<QWidget*>(u"SpeedButton2"_s);
        QTest::mouseClick(exportButton, Qt::LeftButton, Qt::ShiftModifier);
    }
    QTRY_VERIFY(answered);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    answerer.stop();
    QVERIFY2(!forced, "the answer did not close the question");
    QVERIFY2(asked.contains(u"codes of this phrase have no Unicode meaning"_s), qPrintable(asked));
    if (!releasedWhileAsked)
        releaseAll(window);

    QCOMPARE(QGuiApplication::clipboard()->text(),
             answer == u"&Copy" ? u"\uF061\uF062"_s : u"before"_s);
    QCOMPARE(upper->isChecked(), upperBefore);
    QCOMPARE(main->findChild<QRadioButton*>(u"Lower"_s)->isChecked(), !upperBefore);
    memo()->setSelStart(memo()->text().size());
    KeyButton* keyQ = main->key(16);
    QTest::mouseClick(keyQ, Qt::LeftButton);
    QCOMPARE(memo()->text().right(1), upperBefore ? QByteArray("Q") : QByteArray("q"));
}

QTEST_MAIN(TestUnicodeOut)
#include "tst_unicodeout.moc"
