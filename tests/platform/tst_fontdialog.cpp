// SPDX-License-Identifier: GPL-3.0-or-later
// The font chooser on its own, without the windows that open it.
#include "platform/forms/dialogfont.h"
#include "platform/forms/fontdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestFontDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realDialogOpensAtTheFont();
    void windowTextColourUntilOnePicked_data();
    void windowTextColourUntilOnePicked();
    void keysEndOurDialog_data();
    void keysEndOurDialog();
};

// The real chooser starts at the font's face and size; OK without a change
// keeps them.
void TestFontDialog::realDialogOpensAtTheFont()
{
    DialogFont font(u"Liberation Serif"_s, 14);
    font.italic = true;
    font.color = QColor(128, 0, 128);
    QFont started;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* chooser = dialog->findChild<QFontDialog*>();
        QVERIFY(chooser);
        started = chooser->currentFont();
        dialog->accept();
    });
    QVERIFY(FontDialog::execute(font, nullptr));
    QCOMPARE(started.family(), u"Liberation Serif"_s);
    QCOMPARE(started.pointSize(), 14);
    QVERIFY(started.italic());
    QCOMPARE(font.name(), u"Liberation Serif"_s);
    QCOMPARE(font.size(), qint16(14));
    QVERIFY(font.italic);
    QCOMPARE(font.color, QColor(128, 0, 128));

    QTimer::singleShot(0, this, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    font.setSize(0);
    QVERIFY(!FontDialog::execute(font, nullptr));
    QCOMPARE(font.size(), qint16(0));
}

void TestFontDialog::windowTextColourUntilOnePicked_data()
{
    QTest::addColumn<QString>("pick"); // empty: the colour box left alone
    QTest::addColumn<QColor>("kept");  // invalid: the window-text colour

    QTest::newRow("OK without a pick keeps the window-text colour") << QString() << QColor();
    QTest::newRow("black picked is black for good") << u"Black"_s << QColor(0, 0, 0);
    QTest::newRow("a colour picked is kept") << u"Teal"_s << QColor(0, 128, 128);
}

// The window-text colour follows the palette; a colour the user picks,
// even the one it shows as, is the user's under every palette.
void TestFontDialog::windowTextColourUntilOnePicked()
{
    QFETCH(QString, pick);
    QFETCH(QColor, kept);
    DialogFont font(u"Liberation Serif"_s, 14);
    QVERIFY(!font.color.isValid());
    QString shown;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QComboBox* colors = nullptr;
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            if (box->findText(u"Teal"_s) >= 0)
                colors = box;
        }
        QVERIFY(colors);
        shown = colors->currentText();
        // Typed as the user would: the box's search picks the colour.
        QTest::keyClicks(colors, pick);
        QCOMPARE(colors->currentText(), pick.isEmpty() ? shown : pick);
        dialog->accept();
    });
    QVERIFY(FontDialog::execute(font, nullptr));
    QCOMPARE(shown, u"Black"_s); // the default palette's window text
    QCOMPARE(font.color, kept);
}

void TestFontDialog::keysEndOurDialog_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ok");
    for (const char* part : {"family list", "style list", "size list", "size box", "colour box"}) {
        QTest::addRow("Return in the %s is OK", part)
            << QString::fromLatin1(part) << int(Qt::Key_Return) << true;
        QTest::addRow("Escape in the %s is Cancel", part)
            << QString::fromLatin1(part) << int(Qt::Key_Escape) << false;
    }
}

// Wherever the focus is, Return and Escape end our dialog as OK and Cancel,
// and the chooser inside it is never hidden on its own.
void TestFontDialog::keysEndOurDialog()
{
    QFETCH(QString, part);
    QFETCH(int, key);
    QFETCH(bool, ok);
    bool focused = false;
    bool closed = false;
    bool chooserHidden = false;
    QTimer user;
    user.setSingleShot(true);
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* chooser = dialog->findChild<QFontDialog*>();
        QWidget* target = nullptr;
        if (chooser) {
            const QList<QListView*> lists = chooser->findChildren<QListView*>();
            const QStringList order = {u"family list"_s, u"style list"_s, u"size list"_s};
            if (order.contains(part) && lists.size() == 3)
                target = lists[order.indexOf(part)];
            for (QLineEdit* edit : chooser->findChildren<QLineEdit*>()) {
                if (part == u"size box" && !edit->isReadOnly())
                    target = edit;
            }
        }
        if (part == u"colour box")
            target = dialog->findChild<QComboBox*>();
        if (target && QTest::qWaitForWindowActive(dialog)) {
            target->setFocus();
            focused = QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 5000);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        closed = !dialog->isVisible();
        chooserHidden = chooser && chooser->isHidden();
        if (dialog->isVisible())
            dialog->reject();
    });
    user.start(0);
    DialogFont font(u"Liberation Serif"_s, 14);
    QCOMPARE(FontDialog::execute(font, nullptr), ok);
    QVERIFY(focused);
    QVERIFY2(closed, "the key left the dialog open");
    QVERIFY2(!chooserHidden, "the key hid the chooser");
    QCOMPARE(font.name(), u"Liberation Serif"_s);
    QCOMPARE(font.size(), qint16(14));
}

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
