// SPDX-License-Identifier: GPL-3.0-or-later
// Help from the main window: the menu item and the tool bar button open the
// program's help at its contents page, and a missing file is the help
// window's to report.
#include "mainwindow.h"
#include "platform/help/helpengine.h"
#include "platform/help/helpfile.h"
#include "platform/help/helpviewer.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

class TestHelpCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void bothCommandsOpenTheContents();
    void missingFileIsReportedByTheViewer();

private:
    HelpEngine* engine() const { return m_main->findChild<HelpEngine*>(); }
    void help() { m_main->findChild<QAction*>(u"Help"_s)->trigger(); }
    void toolButton()
    {
        QTest::mouseClick(m_main->findChild<QWidget*>(u"SpeedButton8"_s), Qt::LeftButton);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TOrvalis> m_main;
};

void TestHelpCommands::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

void TestHelpCommands::init()
{
    m_main = showMainWindow(StoredSettings());
    QVERIFY(m_main);
}

void TestHelpCommands::cleanup()
{
    m_main.reset();
}

void TestHelpCommands::bothCommandsOpenTheContents()
{
    toolButton();
    HelpViewer* viewer = engine()->viewer();
    QVERIFY(viewer);
    QCOMPARE(engine()->helpFile(), u"Orvalis.hlp"_s);
    QVERIFY2(viewer->errorText().isEmpty(), qPrintable(viewer->errorText()));
    QVERIFY(viewer->isVisible());
    const QString contents = viewer->currentPageId();
    QCOMPARE(viewer->windowTitle(), u"Orvalis Help - "_s + viewer->pageTitle());

    // Somewhere else in the help, then the menu item: back at the contents,
    // in the same window, with the name set again.
    engine()->setHelpFile(u"Other.hlp"_s);
    viewer->browser()->setSource(HelpFile::pageUrl(u"keyboard"_s));
    QCOMPARE(viewer->currentPageId(), u"keyboard"_s);
    help();
    QCOMPARE(engine()->helpFile(), u"Orvalis.hlp"_s);
    QCOMPARE(engine()->viewer(), viewer);
    QCOMPARE(viewer->currentPageId(), contents);
    QVERIFY(viewer->errorText().isEmpty());
    QCOMPARE(viewer->parentWidget(), m_main.get()); // owned by the main window
}

void TestHelpCommands::missingFileIsReportedByTheViewer()
{
    QTemporaryDir empty;
    engine()->setSearchDirectory(empty.path());
    help();
    HelpViewer* viewer = engine()->viewer();
    QVERIFY(viewer);
    QVERIFY(viewer->errorText().contains(u"Orvalis.hlp"_s));
    QVERIFY(viewer->isVisible());
    // The program carries on.
    QVERIFY(m_main->isVisible());
    m_main->findChild<QAction*>(u"Clear1"_s)->trigger();
    toolButton();
    QVERIFY(!viewer->errorText().isEmpty());
}

QTEST_MAIN(TestHelpCommands)
#include "tst_helpcommands.moc"
