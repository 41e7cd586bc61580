// SPDX-License-Identifier: GPL-3.0-or-later
// The auxiliary windows built on their own libraries alone, without the main
// window: each has its pictures and works, and the captions name the
// project's version.
#include "About/aboutbox.h"
#include "Ext/codelist.h"
#include "Ext/extendform.h"
#include "meaning/fontmaps.h"
#include "platform/forms/errorbox.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowsAlone : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aboutBoxHasItsPictures();
    void extendedWindowSendsACode();
    void captionsNameTheProjectVersion();

private:
    QTemporaryDir m_noMaps;
};

void TestWindowsAlone::aboutBoxHasItsPictures()
{
    TAboutBox about;
    const QPixmap icon = about.findChild<QLabel*>(u"Image1"_s)->pixmap();
    QVERIFY(!QPixmap(u":/MAINICON.xpm"_s).isNull());
    QCOMPARE(icon.toImage(), QPixmap(u":/MAINICON.xpm"_s).toImage());
    QVERIFY(!about.findChild<QPushButton*>(u"BitBtn1"_s)->icon().isNull());
}

void TestWindowsAlone::extendedWindowSendsACode()
{
    TExtendForm form;
    int sent = -1;
    form.setExportFontName([] { return u"Liberation Serif"_s; });
    form.setAddToPhrase([&sent](uchar code) { sent = code; });
    FontMaps maps(m_noMaps.path());
    form.setFontMaps(&maps);
    form.FormActivate();
    auto* list = form.findChild<CodeList*>(u"ExtendedListBox"_s);
    QCOMPARE(list->model()->rowCount(), 256);
    QCOMPARE(form.findChild<QWidget*>(u"AsciiValPanelNum"_s)->property("text").toString(), u"65"_s);
    list->setCurrentIndex(list->codeIndex(0xE9));
    form.ExtendedListBoxMouseDown();
    QCOMPARE(form.findChild<QWidget*>(u"AsciiValPanelNum"_s)->property("text").toString(),
             u"233"_s);
    form.ExtendedListBoxDblClick();
    QCOMPARE(sent, 0xE9);
    // Each code says what it means in the export font.
    QCOMPARE(list->codeIndex(0xE9).data(Qt::AccessibleTextRole).toString(),
             u"LATIN SMALL LETTER E WITH ACUTE"_s);
}

// The captions are written out as the program has always shown them; they
// must follow the project's version when it changes.
void TestWindowsAlone::captionsNameTheProjectVersion()
{
    const QString version = QStringLiteral(ORVALIS_VERSION);
    QCOMPARE(ErrorBox::title(), u"Orvalis "_s + version);
    TAboutBox about;
    QCOMPARE(about.findChild<QLabel*>(u"Version"_s)->text(), u"Version "_s + version);
}

QTEST_MAIN(TestWindowsAlone)
#include "tst_windowsalone.moc"
