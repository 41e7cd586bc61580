// SPDX-License-Identifier: GPL-3.0-or-later
// The export and word processor fonts: the four boxes of the font bar, edited
// as a user edits them, and the font dialogs (the two fonts' and the Unicode
// font's), through their test seam and for real, driven by keys.
#include "Board/keybutton.h"
#include "Board/phrasebox.h"
#include "mainwindow.h"
#include "platform/forms/dialogfont.h"
#include "platform/forms/errorbox.h"
#include "platform/forms/fontdialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What a user met in a real font dialog.
struct DialogRun {
    bool opened = false;      // a modal dialog came up and took the focus
    bool shown = false;       // its chooser's lists were showing
    bool closedByKey = false; // the last key closed it (else the test had to)
    bool emptied = false;     // a list of it was hidden when the keys were done
};

} // namespace

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sizeText_data();
    void sizeText();
    void typingASizeRunsOncePerCharacter();
    void exportFontName();
    void wordProcessorBoxes();
    void exportFontDialog_data();
    void exportFontDialog();
    void wordProcessorFontDialog_data();
    void wordProcessorFontDialog();
    void realDialogKeys_data();
    void realDialogKeys();
    void realDialogShowsItsChooser_data();
    void realDialogShowsItsChooser();

private:
    QComboBox* box(const char* name) const
    {
        return m_main->findChild<QComboBox*>(QString::fromLatin1(name));
    }
    PhraseBox* memo() const { return m_main->findChild<PhraseBox*>(u"OutputMemo1"_s); }
    // The user replaces the box's text in one step, by pasting over it.
    void paste(QComboBox* box, const QString& text);
    // The family that the font command of the main window's action changes.
    QString family(const QString& command) const;
    // Opens the real dialog of the command as a user does (its shortcut, or
    // the menu item), goes to the family box with Alt+F and types there,
    // then presses the key.
    DialogRun runRealDialog(const QString& command, const QString& typed, Qt::Key key);

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
    QStringList m_errors;
};

void TestFonts::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

void TestFonts::init()
{
    m_errors.clear();
    // Installed before the window is made, so an error during start-up is recorded too, and
    // sizeText() would then fail on its count.
    ErrorBox::setHandler([this](const QString& text) { m_errors.append(text); });
    StoredSettings settings;
    settings.exportFontName = u"Liberation Sans"_s;
    settings.exportFontSize = 13;
    settings.wpFontName = u"Liberation Serif"_s;
    settings.wpFontSize = 10;
    m_main = showMainWindow(settings);
    QVERIFY(m_main);
}

void TestFonts::cleanup()
{
    m_main.reset();
    ErrorBox::setHandler({});
    // The dialog tests install handlers that refer to their own local variables, so these must be
    // gone before another test can open a dialog. This runs after a failed check as well.
    FontDialog::setHandler({});
}

void TestFonts::paste(QComboBox* box, const QString& text)
{
    QLineEdit* edit = box->lineEdit();
    edit->setFocus();
    // Selecting everything first lets the paste replace the old text as a single change. Typing 12
    // would apply 1 and then 12.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // An empty text cannot be pasted, so the selection is deleted instead.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Also shows that the box keeps the text as entered, even when the font takes a shortened form
    // of it or refuses it.
    QCOMPARE(box->currentText(), text);
}

void TestFonts::sizeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fails");
    // The size has no meaning in the rows that fail.
    QTest::addColumn<int>("size");
    QTest::newRow("12") << u"12"_s << false << 12;
    QTest::newRow("$10 is hexadecimal") << u"$10"_s << false << 16;
    QTest::newRow("leading space") << u" 12"_s << false << 12;
    QTest::newRow("trailing space fails") << u"12 "_s << true << 0;
    QTest::newRow("a minus sign alone fails") << u"-"_s << true << 0;
    QTest::newRow("empty fails") << QString() << true << 0;
    QTest::newRow("letters fail") << u"abc"_s << true << 0;
    QTest::newRow("a decimal point fails") << u"12.5"_s << true << 0;
    QTest::newRow("0x is not hexadecimal here") << u"0x10"_s << true << 0;
    QTest::newRow("200 is taken") << u"200"_s << false << 200;
    QTest::newRow("0 is taken") << u"0"_s << false << 0;
    QTest::newRow("negative") << u"-7"_s << false << -7;
    // The size is kept in 16 bits: 70000 - 65536 = 4464.
    QTest::newRow("the low 16 bits") << u"70000"_s << false << 4464;
    // Hex FFFF is 65535, and its 16 bits read as a signed number are -1.
    QTest::newRow("$FFFF is -1") << u"$FFFF"_s << false << -1;
    // This is 2 to the power of 32, one more than 32 bits can hold. It is refused, while 70000
    // above is cut down.
    QTest::newRow("past 32 bits fails") << u"4294967296"_s << true << 0;
}

// Through the real export size box: a good text sets the export font's size
// and the phrase box's; a bad one shows the conversion error and changes
// neither. The keys keep the key face size either way.
void TestFonts::sizeText()
{
    QFETCH(QString, text);
    QFETCH(bool, fails);
    QFETCH(int, size);
    const int keyPixels = m_main->key(16)->font().pixelSize();
    const int memoPixels = memo()->font().pixelSize();
    // Read from the window and not taken as the 13 of the settings, since the keyboard update may
    // already have put the key face size there.
    const qint16 before = m_main->exportFont().size();

    paste(box("ExportSizeComboBox"), text);
    if (fails) {
        // Exactly one message, which quotes the text as typed with its spaces; for an empty box
        // the quotes stand empty.
        QCOMPARE(m_errors, QStringList(u"'%1' is not a valid integer value."_s.arg(text)));
        QCOMPARE(m_main->exportFont().size(), before);
        QCOMPARE(memo()->font().pixelSize(), memoPixels);
        QCOMPARE(box("ExportSizeComboBox")->currentText(), text); // the box keeps it
    } else {
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(m_main->exportFont().size(), qint16(size));
        QCOMPARE(memo()->font().pixelSize(), DialogFont::pixelHeight(size));
    }
    QCOMPARE(m_main->key(16)->font().pixelSize(), keyPixels);

    // Cleared so that the count below belongs to the word processor box alone.
    m_errors.clear();
    paste(box("WPSizeComboBox"), text);
    QCOMPARE(m_errors.size(), fails ? 1 : 0);
    // After a bad text the font keeps the 10 given in init().
    QCOMPARE(m_main->wpFont().size(), fails ? qint16(10) : qint16(size));
}

void TestFonts::typingASizeRunsOncePerCharacter()
{
    QComboBox* size = box("ExportSizeComboBox");
    paste(size, u"9"_s);
    // With the 9 selected, the 1 replaces it, so the sizes applied are 1 and then 14.
    QTest::keyClick(size->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(size->lineEdit(), Qt::Key_1);
    QCOMPARE(m_main->exportFont().size(), qint16(1));
    QCOMPARE(memo()->font().pixelSize(), DialogFont::pixelHeight(1));
    QTest::keyClick(size->lineEdit(), Qt::Key_4);
    QCOMPARE(m_main->exportFont().size(), qint16(14));
    // This agrees with 14 points at 96 dots an inch: 14 * 96 / 72 = 18.7, rounded to 19.
    QCOMPARE(memo()->font().pixelSize(), 19);
    QTest::keyClick(size->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(size->lineEdit(), Qt::Key_Backspace);
    // The first Backspace leaves 1, which is a good size. The second empties the box, so there is
    // a single error and the size stays at 1.
    QCOMPARE(m_errors, QStringList(u"'' is not a valid integer value."_s));
    QCOMPARE(m_main->exportFont().size(), qint16(1));
    QCOMPARE(m_main->key(16)->font().pixelSize(), 16); // the key face size throughout
}

void TestFonts::exportFontName()
{
    QComboBox* name = box("ExportFontComboBox");
    paste(name, u"Liberation Mono"_s);
    QCOMPARE(m_main->exportFont().name(), u"Liberation Mono"_s);
    QCOMPARE(m_main->key(16)->font().family(), u"Liberation Mono"_s);
    QCOMPARE(memo()->font().family(), u"Liberation Mono"_s);

    // Each letter typed applies the partial name.
    QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
    // family() returns the name that was asked for, so a partial name shows here even though no
    // such font exists.
    QCOMPARE(m_main->key(16)->font().family(), u"Liberation Mon"_s);

    // An empty box leaves the name, and the keyboard update still runs: it
    // puts the key face size back into the export font.
    paste(box("ExportSizeComboBox"), u"20"_s);
    // A size unlike the key face size, so that the return to it below can be seen.
    QCOMPARE(m_main->exportFont().size(), qint16(20));
    paste(name, QString());
    QCOMPARE(m_main->exportFont().name(), u"Liberation Mon"_s);
    // The name did not change, yet the size went from 20 back to the key face size, which proves
    // that the update ran.
    QCOMPARE(m_main->exportFont().size(), m_main->screenFontSize());

    paste(name, u"A face name longer than thirty-one characters"_s);
    // The name is cut to its first 31 characters, and the hyphen is the 31st.
    QCOMPARE(m_main->exportFont().name(), u"A face name longer than thirty-"_s);
}

void TestFonts::wordProcessorBoxes()
{
    paste(box("WPFontComboBox"), u"Liberation Mono"_s);
    QCOMPARE(m_main->wpFont().name(), u"Liberation Mono"_s);
    paste(box("WPFontComboBox"), QString());
    // An empty name is ignored, as in the export box.
    QCOMPARE(m_main->wpFont().name(), u"Liberation Mono"_s);
    paste(box("WPSizeComboBox"), u"$C"_s);
    // Hexadecimal works in this box too: $C is 12.
    QCOMPARE(m_main->wpFont().size(), qint16(12));
    // The word processor font is no concern of the keys.
    QCOMPARE(m_main->key(16)->font().family(), u"Liberation Sans"_s);
}

void TestFonts::exportFontDialog_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// The dialog starts at the key face size, which the keyboard update has put
// into the export font; the boxes then show the font, and the keys take it.
void TestFonts::exportFontDialog()
{
    QFETCH(bool, ok);
    // Starts empty, so the checks on it fail if the dialog is never asked for.
    DialogFont seen(QString(), 0);
    // Stands in for the dialog: it gets the font to edit in place and returns true for OK. On
    // Cancel it returns before it changes anything.
    FontDialog::setHandler([&](DialogFont& font) {
        seen = font;
        if (!ok)
            return false;
        font.setName(u"Liberation Serif"_s);
        font.setSize(20);
        font.bold = true;
        font.color = Qt::blue;
        return true;
    });
    const int memoPixels = memo()->font().pixelSize();
    QTest::keyClick(memo(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(seen.name(), u"Liberation Sans"_s);
    // The settings said 13; 12 is the key face size that has taken its place.
    QCOMPARE(seen.size(), qint16(12));
    QCOMPARE(box("ExportFontComboBox")->currentText(),
             ok ? u"Liberation Serif"_s : u"Liberation Sans"_s);
    // After Cancel the box shows 12 as well, the size the dialog was given and not the 13 of the
    // settings.
    QCOMPARE(box("ExportSizeComboBox")->currentText(), ok ? u"20"_s : u"12"_s);
    const QFont face = m_main->key(16)->font();
    QCOMPARE(face.family(), ok ? u"Liberation Serif"_s : u"Liberation Sans"_s);
    QCOMPARE(face.bold(), ok);
    // The keys take name, weight and colour from the dialog but not the 20, so they stay at 16
    // pixels.
    QCOMPARE(face.pixelSize(), 16);
    QCOMPARE(m_main->key(16)->palette().color(QPalette::ButtonText),
             ok ? QColor(Qt::blue) : QColor(Qt::black));
    // This key keeps its own font whatever the export font is.
    QCOMPARE(m_main->key(56)->font().family(), u"Arial"_s);
    // The 20 stays in the box alone; the font itself is back at the key face size once the keys
    // are updated.
    QCOMPARE(m_main->exportFont().size(), m_main->screenFontSize());
    // The phrase box keeps its own colour and its size, even when the dialog chose blue and 20.
    QCOMPARE(memo()->palette().color(QPalette::Text), QColor(128, 0, 0));
    QCOMPARE(memo()->font().pixelSize(), memoPixels);
    QVERIFY(m_errors.isEmpty());
}

void TestFonts::wordProcessorFontDialog_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestFonts::wordProcessorFontDialog()
{
    QFETCH(bool, ok);
    FontDialog::setHandler([&](DialogFont& font) {
        if (!ok)
            return false;
        font.setName(u"Liberation Mono"_s);
        font.setSize(11);
        return true;
    });
    QTest::keyClick(memo(), Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(box("WPFontComboBox")->currentText(),
             ok ? u"Liberation Mono"_s : u"Liberation Serif"_s);
    // Unlike the export font, this one goes into the dialog with its stored size, so Cancel leaves
    // the 10 from the settings.
    QCOMPARE(box("WPSizeComboBox")->currentText(), ok ? u"11"_s : u"10"_s);
    QCOMPARE(m_main->wpFont().size(), ok ? qint16(11) : qint16(10));
    // The keys follow the export font, so neither answer may change them.
    QCOMPARE(m_main->key(16)->font().family(), u"Liberation Sans"_s);
}

QString TestFonts::family(const QString& command) const
{
    if (command == u"ChangeExportFont1")
        return m_main->exportFont().name();
    if (command == u"ChangeWPFont1")
        return m_main->wpFont().name();
    return m_main->unicodeFontName();
}

DialogRun TestFonts::runRealDialog(const QString& command, const QString& typed, Qt::Key key)
{
    DialogRun run;
    // The shortcuts work only in the active window. Headless, no window
    // manager gives the main window the focus back when a dialog closes: do
    // as one would.
    m_main->activateWindow();
    if (!QTest::qWaitForWindowActive(m_main.get()))
        return run;
    // Stopped on return, should the command open nothing.
    QTimer user;
    user.setSingleShot(true);
    connect(&user, &QTimer::timeout, this, [&] {
        QDialog* dialog = nullptr;
        run.opened = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isActiveWindow() && QApplication::focusWidget();
            },
            5000);
        if (!dialog)
            return;
        const QList<QListView*> lists = dialog->findChildren<QListView*>();
        run.shown = QTest::qWaitFor(
            [&] {
                return !lists.isEmpty() &&
                       std::all_of(lists.begin(), lists.end(),
                                   [](const QListView* list) { return list->isVisible(); });
            },
            5000);
        if (!typed.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
            QTest::keyClicks(QApplication::focusWidget(), typed);
        }
        QTest::keyClick(QApplication::focusWidget(), key);
        run.closedByKey = !dialog->isVisible();
        run.emptied = std::any_of(lists.begin(), lists.end(), [&](const QListView* list) {
            return !list->isVisibleTo(dialog);
        });
        // Never leave the test waiting on a dialog that the keys failed to close.
        if (dialog->isVisible())
            dialog->reject();
    });
    user.start(0);
    QAction* action = m_main->findChild<QAction*>(command);
    if (!action)
        return run;
    if (action->shortcut().isEmpty()) {
        action->trigger();
    } else {
        const QKeyCombination shortcut = action->shortcut()[0];
        QTest::keyClick(memo(), shortcut.key(), shortcut.keyboardModifiers());
    }
    return run;
}

void TestFonts::realDialogKeys_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ok");
    const struct {
        const char* name;
        QString command;
        QString typed;
    } dialogs[] = {
        {"Change Export Font", u"ChangeExportFont1"_s, u"Liberation Serif"_s},
        {"Change WP Font", u"ChangeWPFont1"_s, u"Liberation Mono"_s},
        {"Unicode Font", u"UnicodeFont1"_s, u"Liberation Mono"_s},
    };
    for (const auto& dialog : dialogs) {
        QTest::addRow("%s: Escape after typing cancels", dialog.name)
            << dialog.command << dialog.typed << int(Qt::Key_Escape) << false;
        QTest::addRow("%s: Return in the family box is OK", dialog.name)
            << dialog.command << dialog.typed << int(Qt::Key_Return) << true;
    }
}

// Escape and Return end our dialog, whichever of its parts has the focus,
// and never a part of it alone. The commands carry on either way: Change
// Export Font puts the size the dialog started at (the key face size) into
// the export size box, after Cancel too.
void TestFonts::realDialogKeys()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, ok);
    const QString before = family(command);
    QVERIFY(before != typed);
    const DialogRun run = runRealDialog(command, typed, Qt::Key(key));
    QVERIFY(run.opened);
    QVERIFY(run.shown);
    QVERIFY2(run.closedByKey, "the key left the dialog open");
    QVERIFY2(!run.emptied, "the key hid the chooser inside the dialog");
    QCOMPARE(family(command), ok ? typed : before);
    if (command == u"ChangeExportFont1") {
        QCOMPARE(box("ExportFontComboBox")->currentText(), family(command));
        QCOMPARE(box("ExportSizeComboBox")->currentText(),
                 QString::number(m_main->screenFontSize()));
        QCOMPARE(m_main->key(16)->font().family(), family(command));
    } else if (command == u"ChangeWPFont1") {
        QCOMPARE(box("WPFontComboBox")->currentText(), family(command));
        QCOMPARE(box("WPSizeComboBox")->currentText(), u"10"_s);
    }
}

void TestFonts::realDialogShowsItsChooser_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Change Export Font") << u"ChangeExportFont1"_s;
    QTest::newRow("Change WP Font") << u"ChangeWPFont1"_s;
    QTest::newRow("Unicode Font") << u"UnicodeFont1"_s;
}

// Every opening shows the chooser: none comes up empty.
void TestFonts::realDialogShowsItsChooser()
{
    QFETCH(QString, command);
    int shown = 0;
    for (int opening = 0; opening < 50; ++opening) {
        const DialogRun run = runRealDialog(command, QString(), Qt::Key_Escape);
        QVERIFY2(run.opened, qPrintable(u"opening %1"_s.arg(opening + 1)));
        shown += run.shown ? 1 : 0;
    }
    QCOMPARE(shown, 50);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
