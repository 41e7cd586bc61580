// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/help/helpfile.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString SourceRoot = QStringLiteral(ORVALIS_FIXTURES "/../..");

QByteArray helpText(const QByteArray& pages)
{
    return "ORVALIS HELP 1\n" + pages;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    bytes[size / 2] = '\0';
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a page shows as links, anchors and pictures, read the way the help
// window's browser reads the page.
struct PageParts {
    QStringList hrefs;
    QSet<QString> anchors;
    QStringList images;
};

PageParts partsOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    PageParts parts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.anchorHref().isEmpty())
                parts.hrefs << format.anchorHref();
            for (const QString& name : format.anchorNames())
                parts.anchors.insert(name);
            if (format.isImageFormat())
                parts.images << format.toImageFormat().name();
        }
    }
    return parts;
}

// The names under which the program's resources file offers its pictures,
// as "qrc:/prefix/alias".
QSet<QString> resourceNames()
{
    QFile file(SourceRoot + u"/resources/resources.qrc"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> names;
    QString prefix;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"qresource"_s) {
            prefix = xml.attributes().value(u"prefix"_s).toString();
        } else if (xml.name() == u"file"_s) {
            const QString alias = xml.attributes().value(u"alias"_s).toString();
            const QString name = alias.isEmpty() ? xml.readElementText() : alias;
            names.insert(u"qrc:"_s + (prefix.endsWith(u'/') ? prefix : prefix + u'/') + name);
        }
    }
    return names;
}

} // namespace

class TestHelpFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goodInput_data();
    void goodInput();
    void badInput_data();
    void badInput();
    void pageLookup();
    void linksResolveToPages_data();
    void linksResolveToPages();

    void readFile_data();
    void readFile();
    void readUnreadableFile();

    void shippedFile();
};

void TestHelpFile::goodInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("firstHtml");

    QTest::newRow("one page") << helpText("@page contents Contents\n<p>x</p>\n")
                              << QStringList{u"contents"_s} << QStringList{u"Contents"_s}
                              << u"<p>x</p>\n"_s;
    QTest::newRow("CRLF line ends")
        << QByteArray("ORVALIS HELP 1\r\n@page contents Contents\r\n<p>x</p>\r\n")
        << QStringList{u"contents"_s} << QStringList{u"Contents"_s} << u"<p>x</p>\n"_s;
    QTest::newRow("byte order mark before the magic line")
        << QByteArray("\xEF\xBB\xBFORVALIS HELP 1\n@page a A\n") << QStringList{u"a"_s}
        << QStringList{u"A"_s} << QString();
    QTest::newRow("comments and blank lines before the first page")
        << helpText("# a comment\n\n   \n  # indented comment\n@page a A\n<p>y</p>\n")
        << QStringList{u"a"_s} << QStringList{u"A"_s} << u"<p>y</p>\n"_s;
    QTest::newRow("title of several words, spacing simplified")
        << helpText("@page  keyboard   The    keyboard  \n") << QStringList{u"keyboard"_s}
        << QStringList{u"The keyboard"_s} << QString();
    QTest::newRow("tab between id and title")
        << helpText("@page\tkeys\tKeys and menus\n") << QStringList{u"keys"_s}
        << QStringList{u"Keys and menus"_s} << QString();
    QTest::newRow("last line without a line end")
        << helpText("@page a A\n<p>end</p>") << QStringList{u"a"_s} << QStringList{u"A"_s}
        << u"<p>end</p>\n"_s;
    QTest::newRow("UTF-8 title and text")
        << helpText("@page ext Jeu étendu\n<p>Ω</p>\n") << QStringList{u"ext"_s}
        << QStringList{u"Jeu étendu"_s} << u"<p>Ω</p>\n"_s;
    QTest::newRow("@pages and # lines inside a page are text")
        << helpText("@page a A\n@pages\n# not a comment\n") << QStringList{u"a"_s}
        << QStringList{u"A"_s} << u"@pages\n# not a comment\n"_s;
    QTest::newRow("pages keep their order, the first is the contents")
        << helpText("@page z Last letter\n<p>1</p>\n@page a_1 First-letter\n<p>2</p>\n"
                    "@page M-2 Middle\n")
        << QStringList{u"z"_s, u"a_1"_s, u"M-2"_s}
        << QStringList{u"Last letter"_s, u"First-letter"_s, u"Middle"_s} << u"<p>1</p>\n"_s;
}

void TestHelpFile::goodInput()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, titles);
    QFETCH(QString, firstHtml);

    QString error = u"untouched"_s;
    const std::optional<HelpFile> file = HelpFile::parse(data, &error);
    QVERIFY2(file, qPrintable(error));
    QStringList gotIds;
    QStringList gotTitles;
    for (const HelpFile::Page& page : file->pages()) {
        gotIds << page.id;
        gotTitles << page.title;
    }
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotTitles, titles);
    QCOMPARE(file->contents().id, ids.first());
    QCOMPARE(file->contents().html, firstHtml);
}

void TestHelpFile::badInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << QByteArray() << u"the file is empty"_s;
    QTest::newRow("a zero byte") << helpText("@page a A\n") + QByteArray(1, '\0') + "x\n"
                                 << u"it holds binary data, not text"_s;
    QTest::newRow("random bytes") << randomBytes(4096) << u"it holds binary data, not text"_s;
    QTest::newRow("not UTF-8") << helpText("@page a A\n<p>caf\xE9</p>\n")
                               << u"it is not UTF-8 text"_s;
    QTest::newRow("an HTML file") << QByteArray("<html><body>Help</body></html>\n")
                                  << u"it is not an Orvalis help file (its first line is not "
                                     u"\"ORVALIS HELP 1\")"_s;
    QTest::newRow("magic line not first")
        << QByteArray("\nORVALIS HELP 1\n@page a A\n")
        << u"it is not an Orvalis help file (its first line is not \"ORVALIS HELP 1\")"_s;
    QTest::newRow("another version") << QByteArray("ORVALIS HELP 2\n@page a A\n")
                                     << u"it is a help file of version 2, which this program "
                                        u"cannot read"_s;
    QTest::newRow("no pages") << helpText("# only a comment\n\n") << u"it holds no pages"_s;
    QTest::newRow("magic line only") << QByteArray("ORVALIS HELP 1") << u"it holds no pages"_s;
    QTest::newRow("text before the first page")
        << helpText("<p>stray</p>\n@page a A\n") << u"line 2: text stands outside a page"_s;
    QTest::newRow("page without id")
        << helpText("@page a A\n@page   \n") << u"line 3: a page needs an id and a title"_s;
    QTest::newRow("page without title")
        << helpText("\n@page contents   \n") << u"line 3: the page \"contents\" has no title"_s;
    QTest::newRow("page id with a slash")
        << helpText("@page a/b Title\n")
        << u"line 2: the page id \"a/b\" may hold only letters, digits, \"-\" and \"_\""_s;
    QTest::newRow("page id with a hash")
        << helpText("@page a#b Title\n")
        << u"line 2: the page id \"a#b\" may hold only letters, digits, \"-\" and \"_\""_s;
    QTest::newRow("page id with a non-ASCII letter")
        << helpText("@page clé Title\n")
        << u"line 2: the page id \"clé\" may hold only letters, digits, \"-\" and \"_\""_s;
    QTest::newRow("two pages with one id") << helpText("@page a A\n<p>1</p>\n@page a Again\n")
                                           << u"line 4: there is already a page \"a\""_s;
}

void TestHelpFile::badInput()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);

    QString error;
    QVERIFY(!HelpFile::parse(data, &error));
    QCOMPARE(error, reason);
    QVERIFY(!HelpFile::parse(data, nullptr));
}

void TestHelpFile::pageLookup()
{
    const auto file =
        HelpFile::parse(helpText("@page a A\n<p>1</p>\n@page b B\n<p>2</p>\n"), nullptr);
    QVERIFY(file);
    QVERIFY(file->page(u"b"_s));
    QCOMPARE(file->page(u"b"_s)->title, u"B"_s);
    QCOMPARE(file->page(u"b"_s)->html, u"<p>2</p>\n"_s);
    QCOMPARE(file->page(u"B"_s), nullptr);
    QCOMPARE(file->page(u"c"_s), nullptr);
    QCOMPARE(file->page(QString()), nullptr);
}

void TestHelpFile::linksResolveToPages_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("pageId");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("page id") << u"keyboard"_s << u"keyboard"_s << QString();
    QTest::newRow("page id with an anchor") << u"keyboard#shift"_s << u"keyboard"_s << u"shift"_s;
    QTest::newRow("anchor on the same page") << u"#top"_s << u"contents"_s << u"top"_s;
    QTest::newRow("written with the scheme") << u"help:fonts"_s << u"fonts"_s << QString();
    QTest::newRow("web page") << u"http://example.org/keyboard"_s << QString() << QString();
    QTest::newRow("secure web page") << u"https://example.org/"_s << QString() << QString();
    QTest::newRow("local file") << u"file:///etc/passwd"_s << QString() << QString();
    QTest::newRow("mail") << u"mailto:someone@example.org"_s << QString() << QString();
    QTest::newRow("another host") << u"//example.org/keyboard"_s << QString() << QString();
    QTest::newRow("a path") << u"share/keyboard"_s << QString() << QString();
}

void TestHelpFile::linksResolveToPages()
{
    QFETCH(QString, href);
    QFETCH(QString, pageId);
    QFETCH(QString, fragment);

    const QUrl target = HelpFile::pageUrl(u"contents"_s).resolved(QUrl(href));
    QCOMPARE(HelpFile::pageId(target), pageId);
    if (!pageId.isEmpty())
        QCOMPARE(target.fragment(), fragment);
}

void TestHelpFile::readFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    const QByteArray good = helpText("@page a A\n<p>1</p>\n");
    const QByteArray atLimit = good + QByteArray(HelpFile::MaxSize - good.size(), '\n');

    QTest::newRow("a help file") << u"good.hlp"_s << good << QString();
    QTest::newRow("a help file of the largest size") << u"limit.hlp"_s << atLimit << QString();
    QTest::newRow("one byte larger") << u"over.hlp"_s << atLimit + "\n"
                                     << u"it is larger than 1 MB, too large for a help file"_s;
    QTest::newRow("a file of 5 MB") << u"big.hlp"_s << randomBytes(5 * 1024 * 1024)
                                    << u"it is larger than 1 MB, too large for a help file"_s;
    QTest::newRow("a binary file")
        << u"binary.hlp"_s << randomBytes(20000) << u"it holds binary data, not text"_s;
    QTest::newRow("an empty file") << u"empty.hlp"_s << QByteArray() << u"the file is empty"_s;
    QTest::newRow("a missing file")
        << u"missing.hlp"_s << QByteArray("<absent>") << u"there is no such file"_s;
    QTest::newRow("a folder") << u"folder.hlp"_s << QByteArray("<folder>")
                              << u"it is a folder, not a file"_s;
    QTest::newRow("a named pipe") << u"pipe.hlp"_s << QByteArray("<pipe>")
                                  << u"it is not an ordinary file"_s;
    QTest::newRow("a device") << u"/dev/zero"_s << QByteArray("<system>")
                              << u"it is not an ordinary file"_s;
    QTest::newRow("no name") << QString() << QByteArray("<system>") << u"no help file was named"_s;
}

void TestHelpFile::readFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = name.startsWith(u'/') || name.isEmpty() ? name : dir.filePath(name);
    if (content == "<folder>")
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (content == "<pipe>")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (content != "<absent>" && content != "<system>")
        QVERIFY(writeFile(path, content));

    QString error;
    const std::optional<HelpFile> file = HelpFile::read(path, &error);
    QCOMPARE(error, reason);
    QCOMPARE(bool(file), reason.isEmpty());
}

void TestHelpFile::readUnreadableFile()
{
    if (::geteuid() == 0)
        QSKIP("File permissions do not stop root from reading");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"locked.hlp"_s);
    QVERIFY(writeFile(path, helpText("@page a A\n")));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QString error;
    QVERIFY(!HelpFile::read(path, &error));
    QVERIFY2(error.startsWith(u"it cannot be read ("_s), qPrintable(error));
}

// The help the program ships: it parses, every link leads to a page (and
// anchor) that exists, every page can be reached from the contents, and every
// picture is one of the program's resources.
void TestHelpFile::shippedFile()
{
    const QString path = SourceRoot + u"/resources/help/Orvalis.hlp"_s;
    QString error;
    const std::optional<HelpFile> file = HelpFile::read(path, &error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(file->contents().id, u"contents"_s);

    QHash<QString, PageParts> parts;
    for (const HelpFile::Page& page : file->pages())
        parts.insert(page.id, partsOf(page.html));

    const QSet<QString> resources = resourceNames();
    QVERIFY(!resources.isEmpty());
    QHash<QString, QStringList> targets;
    for (const HelpFile::Page& page : file->pages()) {
        for (const QString& href : parts[page.id].hrefs) {
            const QUrl target = HelpFile::pageUrl(page.id).resolved(QUrl(href));
            const QString id = HelpFile::pageId(target);
            const QString where = page.id + u": "_s + href;
            QVERIFY2(file->page(id), qPrintable(u"dead link "_s + where));
            if (!target.fragment().isEmpty())
                QVERIFY2(parts[id].anchors.contains(target.fragment()),
                         qPrintable(u"missing anchor "_s + where));
            targets[page.id] << id;
        }
        for (const QString& image : parts[page.id].images)
            QVERIFY2(resources.contains(image),
                     qPrintable(u"unknown picture "_s + page.id + u": "_s + image));
    }

    QSet<QString> reached{file->contents().id};
    QQueue<QString> queue;
    queue.enqueue(file->contents().id);
    while (!queue.isEmpty()) {
        for (const QString& id : targets.value(queue.dequeue())) {
            if (!reached.contains(id)) {
                reached.insert(id);
                queue.enqueue(id);
            }
        }
    }
    for (const HelpFile::Page& page : file->pages())
        QVERIFY2(reached.contains(page.id), qPrintable(u"unreachable page "_s + page.id));
}

QTEST_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
