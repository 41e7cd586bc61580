// The font chooser on its own, without the windows that open it.
#include "dialogfont.h"
#include "fontdialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestFontDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void realDialogOpensAtTheFont();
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

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
