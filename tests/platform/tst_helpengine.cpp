// SPDX-License-Identifier: GPL-3.0-or-later

#include "helplinks.h"
#include "platform/help/helpengine.h"
#include "platform/help/helpviewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Where the build puts the help file: share/orvalis beside the folder of the
// test binaries, as beside the program's.
QString shippedDirectory()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../share/orvalis"_s);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray helpWithContents(const QByteArray& text)
{
    return "ORVALIS HELP 1\n@page contents Contents\n<p>" + text +
           "</p><p><a href=\"more\">More</a></p>\n@page more More\n<p>More text.</p>\n";
}

QPushButton* button(HelpViewer* viewer, const char* name)
{
    return viewer->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TestHelpEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void resolvedPath_data();
    void resolvedPath();
    void showsTheShippedFileAtItsContents();
    void followsLinksOfTheShippedFile();
    void secondCallReusesTheWindow();
    void secondCallReadsTheFileAgain();
    void minimisedWindowComesBack();
    void missingFileShowsTheViewersMessage();
    void noNameShowsTheViewersMessage();
    void nameSetAgainBeforeEachCall_data();
    void nameSetAgainBeforeEachCall();
    void withoutOwner();
    void ownerClosedFirst();

private:
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHelpEngine::init()
{
    m_owner = std::make_unique<QWidget>();
    m_owner->setWindowTitle(u"Owner"_s);
    m_owner->show();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHelpEngine::cleanup()
{
    m_owner.reset();
    m_dir.reset();
}

void TestHelpEngine::resolvedPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("searchDirectory");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bare name, program's folder")
        << u"Orvalis.hlp"_s << QString() << shippedDirectory() + u"/Orvalis.hlp"_s;
    QTest::newRow("bare name, folder of the test seam")
        << u"Orvalis.hlp"_s << u"/tmp/elsewhere"_s << u"/tmp/elsewhere/Orvalis.hlp"_s;
    QTest::newRow("absolute path used as given")
        << u"/opt/help/Other.hlp"_s << u"/tmp/elsewhere"_s << u"/opt/help/Other.hlp"_s;
    QTest::newRow("relative path used as given")
        << u"docs/Orvalis.hlp"_s << QString() << u"docs/Orvalis.hlp"_s;
    QTest::newRow("no name") << QString() << QString() << QString();
}

void TestHelpEngine::resolvedPath()
{
    QFETCH(QString, name);
    QFETCH(QString, searchDirectory);
    QFETCH(QString, expected);

    HelpEngine engine(m_owner.get());
    engine.setSearchDirectory(u"/somewhere/first"_s);
    engine.setSearchDirectory(searchDirectory);
    engine.setHelpFile(name);
    QCOMPARE(engine.helpFile(), name);
    QCOMPARE(engine.resolvedPath(), expected);
}

void TestHelpEngine::showsTheShippedFileAtItsContents()
{
    HelpEngine engine(m_owner.get());
    engine.setHelpFile(u"Orvalis.hlp"_s);
    QVERIFY2(QFileInfo::exists(engine.resolvedPath()), qPrintable(engine.resolvedPath()));
    QCOMPARE(engine.viewer(), nullptr);

    engine.showContents();
    HelpViewer* viewer = engine.viewer();
    QVERIFY(viewer);
    QCOMPARE(viewer->errorText(), QString());
    QCOMPARE(viewer->path(), engine.resolvedPath());
    QCOMPARE(viewer->currentPageId(), u"contents"_s);
    QCOMPARE(viewer->windowTitle(), u"Orvalis Help - Contents"_s);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), m_owner.get());
    QCOMPARE(viewer->windowModality(), Qt::NonModal);
    QVERIFY(viewer->browser()->toPlainText().contains(u"Orvalis Help"_s));
}

void TestHelpEngine::followsLinksOfTheShippedFile()
{
    HelpEngine engine(m_owner.get());
    engine.setHelpFile(u"Orvalis.hlp"_s);
    engine.showContents();
    HelpViewer* viewer = engine.viewer();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));

    QVERIFY(clickHelpLink(viewer->browser(), u"keyboard"_s));
    QCOMPARE(viewer->currentPageId(), u"keyboard"_s);
    QCOMPARE(viewer->windowTitle(), u"Orvalis Help - The keyboard"_s);
    QTest::mouseClick(button(viewer, "backButton"), Qt::LeftButton);
    QCOMPARE(viewer->currentPageId(), u"contents"_s);
    QTest::mouseClick(button(viewer, "forwardButton"), Qt::LeftButton);
    QCOMPARE(viewer->currentPageId(), u"keyboard"_s);

    QVERIFY(clickHelpLink(viewer->browser(), u"case"_s));
    QCOMPARE(viewer->currentPageId(), u"case"_s);
    QTest::mouseClick(button(viewer, "contentsButton"), Qt::LeftButton);
    QCOMPARE(viewer->currentPageId(), u"contents"_s);
    QTest::mouseClick(button(viewer, "backButton"), Qt::LeftButton);
    QCOMPARE(viewer->currentPageId(), u"case"_s);
}

void TestHelpEngine::secondCallReusesTheWindow()
{
    HelpEngine engine(m_owner.get());
    engine.setHelpFile(u"Orvalis.hlp"_s);
    engine.showContents();
    HelpViewer* viewer = engine.viewer();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(clickHelpLink(viewer->browser(), u"fonts"_s));
    QCOMPARE(viewer->currentPageId(), u"fonts"_s);
    viewer->close();
    QVERIFY(!viewer->isVisible());

    engine.setHelpFile(u"Orvalis.hlp"_s);
    engine.showContents();
    QCOMPARE(engine.viewer(), viewer);
    QCOMPARE(m_owner->findChildren<HelpViewer*>().size(), 1);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->currentPageId(), u"contents"_s);
    QVERIFY(!button(viewer, "backButton")->isEnabled());
    QVERIFY(!button(viewer, "forwardButton")->isEnabled());
}

void TestHelpEngine::secondCallReadsTheFileAgain()
{
    HelpEngine engine(m_owner.get());
    engine.setSearchDirectory(m_dir->path());
    engine.setHelpFile(u"Orvalis.hlp"_s);
    QVERIFY(writeFile(m_dir->filePath(u"Orvalis.hlp"_s), helpWithContents("First text.")));
    engine.showContents();
    QVERIFY(engine.viewer()->browser()->toPlainText().contains(u"First text."_s));

    QVERIFY(writeFile(m_dir->filePath(u"Orvalis.hlp"_s), helpWithContents("Second text.")));
    engine.showContents();
    QVERIFY(engine.viewer()->browser()->toPlainText().contains(u"Second text."_s));
    QCOMPARE(engine.viewer()->currentPageId(), u"contents"_s);
}

void TestHelpEngine::minimisedWindowComesBack()
{
    HelpEngine engine(m_owner.get());
    engine.setHelpFile(u"Orvalis.hlp"_s);
    engine.showContents();
    engine.viewer()->showMinimized();
    QVERIFY(engine.viewer()->isMinimized());
    engine.showContents();
    QVERIFY(!engine.viewer()->isMinimized());
    QVERIFY(engine.viewer()->isVisible());
}

void TestHelpEngine::missingFileShowsTheViewersMessage()
{
    HelpEngine engine(m_owner.get());
    engine.setSearchDirectory(m_dir->path());
    engine.setHelpFile(u"Orvalis.hlp"_s);
    engine.showContents();

    HelpViewer* viewer = engine.viewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    const QString path = m_dir->filePath(u"Orvalis.hlp"_s);
    QCOMPARE(viewer->errorText(),
             u"The help file \"%1\" cannot be shown: there is no such file."_s.arg(path));
    QVERIFY(viewer->browser()->toPlainText().contains(path));
    QCOMPARE(viewer->currentPageId(), QString());
}

void TestHelpEngine::noNameShowsTheViewersMessage()
{
    HelpEngine engine(m_owner.get());
    engine.showContents();
    QCOMPARE(engine.viewer()->errorText(), u"No help file was named."_s);
    QVERIFY(engine.viewer()->isVisible());
}

void TestHelpEngine::nameSetAgainBeforeEachCall_data()
{
    QTest::addColumn<QStringList>("names");
    // "own" stands for a help file of the test's, given with its folder.
    QTest::newRow("missing, then the shipped file")
        << QStringList{u"Missing.hlp"_s, u"Orvalis.hlp"_s};
    QTest::newRow("shipped file, then missing, then shipped")
        << QStringList{u"Orvalis.hlp"_s, u"Missing.hlp"_s, u"Orvalis.hlp"_s};
    QTest::newRow("own file, then the shipped file, then own")
        << QStringList{u"own"_s, u"Orvalis.hlp"_s, u"own"_s};
    QTest::newRow("shipped file twice") << QStringList{u"Orvalis.hlp"_s, u"Orvalis.hlp"_s};
}

void TestHelpEngine::nameSetAgainBeforeEachCall()
{
    QFETCH(QStringList, names);
    const QString own = m_dir->filePath(u"Own.hlp"_s);
    QVERIFY(writeFile(own, helpWithContents("Our own help.")));

    HelpEngine engine(m_owner.get());
    HelpViewer* first = nullptr;
    for (const QString& step : names) {
        const QString name = step == u"own"_s ? own : step;
        engine.setHelpFile(name);
        engine.showContents();
        HelpViewer* viewer = engine.viewer();
        if (!first)
            first = viewer;
        QCOMPARE(viewer, first);
        QCOMPARE(viewer->path(), engine.resolvedPath());
        const QString text = viewer->browser()->toPlainText();
        if (name == u"Missing.hlp"_s) {
            QVERIFY(viewer->errorText().contains(engine.resolvedPath()));
            continue;
        }
        QCOMPARE(viewer->errorText(), QString());
        QCOMPARE(viewer->currentPageId(), u"contents"_s);
        QCOMPARE(text.contains(u"Our own help."_s), name == own);
    }
}

void TestHelpEngine::withoutOwner()
{
    QPointer<HelpViewer> viewer;
    {
        HelpEngine engine(nullptr);
        engine.setHelpFile(u"Orvalis.hlp"_s);
        engine.showContents();
        viewer = engine.viewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->parentWidget(), nullptr);
        QCOMPARE(viewer->currentPageId(), u"contents"_s);
    }
    QVERIFY(!viewer);
}

void TestHelpEngine::ownerClosedFirst()
{
    auto* engine = new HelpEngine(m_owner.get());
    QPointer<HelpEngine> guard(engine);
    engine->setHelpFile(u"Orvalis.hlp"_s);
    engine->showContents();
    QPointer<HelpViewer> viewer = engine->viewer();
    m_owner.reset();
    QVERIFY(!guard);
    QVERIFY(!viewer);
}

QTEST_MAIN(TestHelpEngine)
#include "tst_helpengine.moc"
