// SPDX-License-Identifier: GPL-3.0-or-later

#include "helplinks.h"
#include "platform/help/helpviewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray longPage()
{
    QByteArray html;
    for (int i = 0; i < 200; ++i)
        html += "<p>Paragraph " + QByteArray::number(i) + " of the second page.</p>\n";
    return html + "<p><a name=\"end\">The end</a> of the second page.</p>\n";
}

QByteArray sampleHelp(const QByteArray& contentsText = "Welcome to the sample.")
{
    return "ORVALIS HELP 1\n"
           "@page contents Contents\n"
           "<h1>Sample</h1><p>" +
           contentsText +
           "</p>\n"
           "<p><a href=\"second\">Second page</a></p>\n"
           "<p><a href=\"second#end\">End of the second page</a></p>\n"
           "<p><a href=\"nowhere\">A page that is not there</a></p>\n"
           "<p><a href=\"http://example.org/\">A web page</a></p>\n"
           "<p><a href=\"file:///etc/hostname\">A local file</a></p>\n"
           "<p><a href=\"mailto:someone@example.org\">A mail address</a></p>\n"
           "@page second Second page\n"
           "<h1>Second</h1><p><a href=\"contents\">Back to the contents</a></p>\n" +
           longPage();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QPushButton* button(HelpViewer& viewer, const char* name)
{
    return viewer.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensAtTheContentsPage();
    void linksBackAndForward();
    void keysGoBackAndForward_data();
    void keysGoBackAndForward();
    void contentsButton();
    void linkToAnAnchor();
    void linksOutOfTheFileAreIgnored_data();
    void linksOutOfTheFileAreIgnored();
    void linkToAMissingPage();
    void pageNamingADeviceLoadsNothing();
    void reopeningLoadsTheFileAgain_data();
    void reopeningLoadsTheFileAgain();
    void badFiles_data();
    void badFiles();

private:
    bool openSample();
    QString sample() const { return m_dir->filePath(u"Sample.hlp"_s); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HelpViewer> m_viewer;
};

void TestHelpViewer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(sample(), sampleHelp()));
    m_viewer = std::make_unique<HelpViewer>();
    m_viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
}

void TestHelpViewer::cleanup()
{
    m_viewer.reset();
    m_dir.reset();
}

bool TestHelpViewer::openSample()
{
    return m_viewer->open(sample());
}

void TestHelpViewer::opensAtTheContentsPage()
{
    QVERIFY(openSample());
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QCOMPARE(m_viewer->pageTitle(), u"Contents"_s);
    QCOMPARE(m_viewer->windowTitle(), u"Orvalis Help - Contents"_s);
    QCOMPARE(m_viewer->errorText(), QString());
    QCOMPARE(m_viewer->path(), sample());
    QVERIFY(m_viewer->browser()->toPlainText().contains(u"Welcome to the sample."_s));
    QVERIFY(m_viewer->isWindow());
    QVERIFY(button(*m_viewer, "contentsButton")->isEnabled());
    QVERIFY(!button(*m_viewer, "backButton")->isEnabled());
    QVERIFY(!button(*m_viewer, "forwardButton")->isEnabled());
}

void TestHelpViewer::linksBackAndForward()
{
    QVERIFY(openSample());
    QPushButton* back = button(*m_viewer, "backButton");
    QPushButton* forward = button(*m_viewer, "forwardButton");

    QVERIFY(clickHelpLink(m_viewer->browser(), u"second"_s));
    QCOMPARE(m_viewer->currentPageId(), u"second"_s);
    QCOMPARE(m_viewer->windowTitle(), u"Orvalis Help - Second page"_s);
    QVERIFY(m_viewer->browser()->toPlainText().contains(u"Paragraph 7 of the second"_s));
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QCOMPARE(m_viewer->windowTitle(), u"Orvalis Help - Contents"_s);
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());

    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(m_viewer->currentPageId(), u"second"_s);
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // A link back to the contents is a step forward in the history, not Back.
    QVERIFY(clickHelpLink(m_viewer->browser(), u"contents"_s));
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_viewer->currentPageId(), u"second"_s);
}

void TestHelpViewer::keysGoBackAndForward_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("focus in the page") << u"helpBrowser"_s;
    QTest::newRow("focus on a button") << u"contentsButton"_s;
}

void TestHelpViewer::keysGoBackAndForward()
{
    QFETCH(QString, focus);
    QVERIFY(openSample());
    m_viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_viewer.get()));
    QVERIFY(clickHelpLink(m_viewer->browser(), u"second"_s));
    QWidget* focused = m_viewer->findChild<QWidget*>(focus);
    focused->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focused);

    QTest::keyClick(focused, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QTest::keyClick(focused, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(m_viewer->currentPageId(), u"second"_s);
    // Nothing further forward: the key changes nothing.
    QTest::keyClick(focused, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(m_viewer->currentPageId(), u"second"_s);
    QTest::keyClick(focused, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
}

void TestHelpViewer::contentsButton()
{
    QVERIFY(openSample());
    QPushButton* contents = button(*m_viewer, "contentsButton");
    QVERIFY(clickHelpLink(m_viewer->browser(), u"second"_s));
    QTest::mouseClick(contents, Qt::LeftButton);
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QVERIFY(button(*m_viewer, "backButton")->isEnabled());
    QVERIFY(!button(*m_viewer, "forwardButton")->isEnabled());
    QTest::mouseClick(button(*m_viewer, "backButton"), Qt::LeftButton);
    QCOMPARE(m_viewer->currentPageId(), u"second"_s);
}

void TestHelpViewer::linkToAnAnchor()
{
    QVERIFY(openSample());
    QScrollBar* scroll = m_viewer->browser()->verticalScrollBar();
    QCOMPARE(scroll->value(), 0);
    QVERIFY(clickHelpLink(m_viewer->browser(), u"second#end"_s));
    QCOMPARE(m_viewer->currentPageId(), u"second"_s);
    QVERIFY(scroll->maximum() > 0);
    QTRY_VERIFY(scroll->value() > scroll->maximum() / 2);
}

void TestHelpViewer::linksOutOfTheFileAreIgnored_data()
{
    QTest::addColumn<QString>("href");
    QTest::newRow("web page") << u"http://example.org/"_s;
    QTest::newRow("local file") << u"file:///etc/hostname"_s;
    QTest::newRow("mail address") << u"mailto:someone@example.org"_s;
}

void TestHelpViewer::linksOutOfTheFileAreIgnored()
{
    QFETCH(QString, href);
    QVERIFY(openSample());
    const QString before = m_viewer->browser()->toHtml();
    QVERIFY(clickHelpLink(m_viewer->browser(), href));
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QCOMPARE(m_viewer->browser()->source(), QUrl(u"help:contents"_s));
    QCOMPARE(m_viewer->browser()->toHtml(), before);
    QVERIFY(!button(*m_viewer, "backButton")->isEnabled());
}

void TestHelpViewer::linkToAMissingPage()
{
    QVERIFY(openSample());
    QVERIFY(clickHelpLink(m_viewer->browser(), u"nowhere"_s));
    QCOMPARE(m_viewer->currentPageId(), u"nowhere"_s);
    QCOMPARE(m_viewer->pageTitle(), u"Page not found"_s);
    QVERIFY(m_viewer->browser()->toPlainText().contains(u"has no page \"nowhere\""_s));
    QTest::mouseClick(button(*m_viewer, "backButton"), Qt::LeftButton);
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
}

// Were pictures and stylesheets read from disk like pages of a web browser,
// this page would never finish loading.
void TestHelpViewer::pageNamingADeviceLoadsNothing()
{
    const QString path = m_dir->filePath(u"Device.hlp"_s);
    QVERIFY(writeFile(path,
                      "ORVALIS HELP 1\n@page contents Contents\n"
                      "<link rel=\"stylesheet\" type=\"text/css\" href=\"file:///dev/zero\"/>\n"
                      "<p>Before <img src=\"file:///dev/zero\"> after "
                      "<img src=\"qrc:/no/such/picture\"></p>\n"));
    QVERIFY(m_viewer->open(path));
    QVERIFY(m_viewer->browser()->toPlainText().contains(u"after"_s));
}

void TestHelpViewer::reopeningLoadsTheFileAgain_data()
{
    QTest::addColumn<bool>("leaveTheContents");
    QTest::newRow("from another page") << true;
    QTest::newRow("from the contents page") << false;
}

void TestHelpViewer::reopeningLoadsTheFileAgain()
{
    QFETCH(bool, leaveTheContents);
    QVERIFY(openSample());
    if (leaveTheContents)
        QVERIFY(clickHelpLink(m_viewer->browser(), u"second"_s));
    QVERIFY(writeFile(sample(), sampleHelp("The file was changed.")));

    QVERIFY(openSample());
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QVERIFY(m_viewer->browser()->toPlainText().contains(u"The file was changed."_s));
    QVERIFY(!m_viewer->browser()->toPlainText().contains(u"Welcome"_s));
    QVERIFY(!button(*m_viewer, "backButton")->isEnabled());
    QVERIFY(!button(*m_viewer, "forwardButton")->isEnabled());
}

void TestHelpViewer::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QByteArray binary(64 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(3);
    for (char& byte : binary)
        byte = char(generator.bounded(256));
    binary[10] = '\0';

    QTest::newRow("missing") << u"Missing.hlp"_s << QByteArray("<absent>")
                             << u"there is no such file"_s;
    QTest::newRow("empty") << u"Empty.hlp"_s << QByteArray() << u"the file is empty"_s;
    QTest::newRow("binary") << u"Binary.hlp"_s << binary << u"it holds binary data, not text"_s;
    QTest::newRow("folder") << u"Folder.hlp"_s << QByteArray("<folder>")
                            << u"it is a folder, not a file"_s;
    QTest::newRow("5 MB") << u"Big.hlp"_s << QByteArray(5 * 1024 * 1024, 'x')
                          << u"it is larger than 1 MB, too large for a help file"_s;
    QTest::newRow("named pipe") << u"Pipe.hlp"_s << QByteArray("<pipe>")
                                << u"it is not an ordinary file"_s;
    QTest::newRow("plain text") << u"Notes.txt"_s << QByteArray("Some notes.\n")
                                << u"it is not an Orvalis help file (its first line is not "
                                   u"\"ORVALIS HELP 1\")"_s;
}

// The window tells which file and why, offers no pages, survives the
// navigation keys, and opens the next good file normally.
void TestHelpViewer::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    const QString path = m_dir->filePath(name);
    if (content == "<folder>")
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    else if (content == "<pipe>")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (content != "<absent>")
        QVERIFY(writeFile(path, content));

    QVERIFY(openSample());
    QVERIFY(clickHelpLink(m_viewer->browser(), u"second"_s));
    QVERIFY(!m_viewer->open(path));

    const QString expected = u"The help file \"%1\" cannot be shown: %2."_s.arg(path, reason);
    QCOMPARE(m_viewer->errorText(), expected);
    QCOMPARE(m_viewer->path(), path);
    QCOMPARE(m_viewer->currentPageId(), QString());
    QCOMPARE(m_viewer->windowTitle(), u"Orvalis Help"_s);
    QVERIFY(m_viewer->browser()->toPlainText().contains(expected));
    for (const char* name : {"contentsButton", "backButton", "forwardButton"})
        QVERIFY2(!button(*m_viewer, name)->isEnabled(), name);

    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up})
        QTest::keyClick(m_viewer->browser(), key, Qt::AltModifier);
    QVERIFY(m_viewer->browser()->toPlainText().contains(expected));
    QCOMPARE(m_viewer->currentPageId(), QString());

    QVERIFY(openSample());
    QCOMPARE(m_viewer->errorText(), QString());
    QCOMPARE(m_viewer->currentPageId(), u"contents"_s);
    QCOMPARE(m_viewer->windowTitle(), u"Orvalis Help - Contents"_s);
    QVERIFY(m_viewer->browser()->toPlainText().contains(u"Welcome to the sample."_s));
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
