// SPDX-License-Identifier: GPL-3.0-or-later
// The companion's commands carried out in a real LibreOffice Writer, on a
// profile of the test's own, checked character by character through a
// bridge of the test's own (officeprobe.h).
#include "officeprobe.h"
#include "word/writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fontconfig/fontconfig.h>

using namespace Qt::StringLiterals;

namespace {

const FontCommand Surrounding{u"Liberation Sans"_s, 10};
const QString PhraseFont = u"Orvalis Test"_s;
constexpr int OfficeTimeoutMs = 60000;

std::optional<double> size(double points)
{
    return points > 0 ? std::optional(points) : std::nullopt;
}

QString withoutCursor(QString text)
{
    return text.remove(u'|').remove(u'[').remove(u']');
}

QString latin1Upper()
{
    QString text;
    for (char16_t c = 0x80; c <= 0xFF; ++c)
        text += QChar(c);
    return text;
}

// What fontconfig makes of a font name: the family the program draws.
QString fontconfigFamily(const char* name)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    QString found;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        found = QString::fromUtf8(reinterpret_cast<const char*>(family));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

class tst_Writer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void noOfficeToStart_data();
    void noOfficeToStart();
    void startsTheOffice();
    void paste_data();
    void paste();
    void pasteIsOneUndoStep();
    void unicodePaste_data();
    void unicodePaste();
    void bytePasteKeepsTheOtherScripts();
    void fontForTyping_data();
    void fontForTyping();
    void systemFont_data();
    void systemFont();
    void officeGoneBetweenPastes_data();
    void officeGoneBetweenPastes();
    // Last: the office keeps an owner's list of formats for a while, and that
    // of an owner with NUL bytes in its text spoils the next paste or two.
    void noTextOnTheClipboard_data();
    void noTextOnTheClipboard();

private:
    probe::Document document(const QString& marked);
    bool paste(const std::optional<FontCommand>& font);
    void waitForNoOffice();

    QTemporaryDir m_profile{QDir::tempPath() + u"/tst_writer-XXXXXX"_s};
    OfficeOptions m_options;
    std::unique_ptr<Writer> m_writer;
    probe::Office m_office;
};

void tst_Writer::initTestCase()
{
    QVERIFY(m_profile.isValid());
    m_options.profileUrl = QUrl::fromLocalFile(m_profile.path()).toString();
    m_options.extraArguments =
        QStringList{u"--norestore"_s, u"--nologo"_s, u"--nolockcheck"_s, u"--nodefault"_s};
    m_options.startTimeoutMs = OfficeTimeoutMs;
    m_writer = std::make_unique<Writer>(m_options);
}

void tst_Writer::cleanupTestCase()
{
    m_office.disconnect();
    m_writer.reset();
    probe::kill(probe::officeProcesses(m_profile.path()));
    waitForNoOffice();
}

// A new document, the current one, written as marked (see probe::Marked) in
// the Surrounding font; the others are closed.
probe::Document tst_Writer::document(const QString& marked)
{
    return m_office.soleNewDocument(marked, Surrounding);
}

bool tst_Writer::paste(const std::optional<FontCommand>& font)
{
    return probe::offThread([&] { return m_writer->paste(font, std::nullopt); });
}

void tst_Writer::waitForNoOffice()
{
    QVERIFY(QTest::qWaitFor([&] { return probe::officeProcesses(m_profile.path()).isEmpty(); },
                            OfficeTimeoutMs));
}

void tst_Writer::noOfficeToStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("no such program") << u"/nonexistent/soffice"_s;
    QTest::newRow("a program that never accepts") << u"true"_s;
}

// A failure in time, and no exception.
void tst_Writer::noOfficeToStart()
{
    QFETCH(QString, program);

    const QTemporaryDir profile;
    Writer writer(OfficeOptions{program, QUrl::fromLocalFile(profile.path()).toString(), {}, 500});
    QVERIFY(!probe::offThread([&] { return writer.prepare(); }));
    QGuiApplication::clipboard()->setText(u"Abc"_s);
    QVERIFY(!probe::offThread([&] {
        return writer.paste(FontCommand{PhraseFont, 20}, std::nullopt);
    }));
}

void tst_Writer::startsTheOffice()
{
    QVERIFY(probe::officeProcesses(m_profile.path()).isEmpty());
    QVERIFY(probe::offThread([&] { return m_writer->prepare(); }));
    QVERIFY(!probe::officeProcesses(m_profile.path()).isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return m_office.connect(officePipeName(m_options.profileUrl)); },
                            OfficeTimeoutMs));
    const QList<probe::Document> documents = m_office.textDocuments();
    QCOMPARE(documents.size(), 1);
    QCOMPARE(m_office.currentDocument(), documents.first());
}

void tst_Writer::paste_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("font");
    QTest::addColumn<double>("points"); // 0: none
    QTest::addColumn<QString>("expected");

    const QString f = PhraseFont;
    QTest::newRow("end of a paragraph")
        << u"Hello world|"_s << u"Abc"_s << f << 20.0 << u"Hello world{Abc}|"_s;
    QTest::newRow("end of a word")
        << u"Hello| world"_s << u"Abc"_s << f << 20.0 << u"Hello{Abc}| world"_s;
    QTest::newRow("inside a word")
        << u"Hel|lo world"_s << u"Abc"_s << f << 20.0 << u"Hel{Abc}|lo world"_s;
    QTest::newRow("start of the text") << u"|Hello"_s << u"Abc"_s << f << 20.0 << u"{Abc}|Hello"_s;
    QTest::newRow("empty document") << u"|"_s << u"Abc"_s << f << 20.0 << u"{Abc}|"_s;
    QTest::newRow("empty paragraph")
        << u"one\n|\ntwo"_s << u"Abc"_s << f << 20.0 << u"one\n{Abc}|\ntwo"_s;
    QTest::newRow("selection is replaced")
        << u"Hello [big ]world"_s << u"Abc"_s << f << 20.0 << u"Hello {Abc}|world"_s;
    QTest::newRow("selection over two paragraphs")
        << u"Hel[lo\nwo]rld"_s << u"Abc"_s << f << 20.0 << u"Hel{Abc}|rld"_s;
    QTest::newRow("no size keeps the size around")
        << u"Hel|lo"_s << u"Abc"_s << f << 0.0 << u"Hel{Abc}|lo"_s;
    QTest::newRow("fractional size") << u"Hel|lo"_s << u"Abc"_s << f << 13.5 << u"Hel{Abc}|lo"_s;
    QTest::newRow("no font takes the font around")
        << u"Hel|lo"_s << u"Abc"_s << QString() << 0.0 << u"HelAbc|lo"_s;
    QTest::newRow("line feeds become paragraphs")
        << u"Hello |world"_s << u"one\ntwo\n\nthree"_s << f << 20.0
        << u"Hello {one}\n{two}\n\n{three}|world"_s;
    QTest::newRow("CR LF becomes one paragraph break")
        << u"Hello |world"_s << u"one\r\ntwo"_s << f << 20.0 << u"Hello {one}\n{two}|world"_s;
    QTest::newRow("U+0080 to U+00FF survive")
        << u"Hel|lo"_s << latin1Upper() << f << 20.0 << u"Hel{"_s + latin1Upper() + u"}|lo"_s;
}

// The phrase in its font, where the cursor was or in place of the selection,
// and the cursor after it; the text around it untouched.
void tst_Writer::paste()
{
    QFETCH(QString, document);
    QFETCH(QString, clipboard);
    QFETCH(QString, font);
    QFETCH(double, points);
    QFETCH(QString, expected);

    const probe::Document target = this->document(document);
    QGuiApplication::clipboard()->setText(clipboard);
    const std::optional<FontCommand> command =
        font.isEmpty() ? std::nullopt : std::optional(FontCommand{font, size(points)});
    QVERIFY(paste(command));
    const FontCommand inserted{font, points > 0 ? points : *Surrounding.points};
    QCOMPARE(probe::describe(target, inserted, Surrounding), expected);
}

void tst_Writer::pasteIsOneUndoStep()
{
    const QString before = u"Hello [big ]world"_s;
    const probe::Document target = document(before);
    const FontCommand font{PhraseFont, 20};
    const auto undo = probe::undoManager(target);
    const sal_Int32 steps = undo->getAllUndoActionTitles().getLength();
    QGuiApplication::clipboard()->setText(u"one\ntwo"_s);
    QVERIFY(paste(font));
    QCOMPARE(probe::describe(target, font, Surrounding), u"Hello {one}\n{two}|world"_s);
    QCOMPARE(undo->getAllUndoActionTitles().getLength(), steps + 1);
    undo->undo();
    QCOMPARE(withoutCursor(probe::describe(target, font, Surrounding)), withoutCursor(before));
}

void tst_Writer::unicodePaste_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("directions"); // of its paragraphs: 'R' right to left
    QTest::addColumn<QString>("text");       // handed over with the paste
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedDirections");
    QTest::addColumn<bool>("allScripts"); // the font for every kind of script

    const QString greek = u"\u03b8\u03c9\u03b5\u03c1\u03c4"_s;
    const QString shalom = u"\u05e9\u05dc\u05d5\u05dd"_s;
    const QString hebrewWords = u"\u05d0\u05d1 12 \u05d2\u05d3"_s;
    QTest::newRow("Greek beside text, left to right")
        << u"Hello |"_s << u"-"_s << greek << u"Hello {"_s + greek + u"}|"_s << u"-"_s << true;
    QTest::newRow("Hebrew into an empty paragraph")
        << u"one\n|\ntwo"_s << u"---"_s << shalom << u"one\n{"_s + shalom + u"}|\ntwo"_s << u"-R-"_s
        << true;
    QTest::newRow("Hebrew with digits into an empty document")
        << u"|"_s << u"-"_s << hebrewWords << u"{"_s + hebrewWords + u"}|"_s << u"R"_s << true;
    QTest::newRow("neutral characters before the first Hebrew letter")
        << u"|"_s << u"-"_s << u"(1) "_s + shalom << u"{(1) "_s + shalom + u"}|"_s << u"R"_s
        << true;
    QTest::newRow("Hebrew after text keeps the paragraph's direction")
        << u"Hello |"_s << u"-"_s << shalom << u"Hello {"_s + shalom + u"}|"_s << u"-"_s << true;
    QTest::newRow("Hebrew before text keeps the paragraph's direction")
        << u"|Hello"_s << u"-"_s << shalom << u"{"_s + shalom + u"}|Hello"_s << u"-"_s << true;
    QTest::newRow("Hebrew in place of all the paragraph's text")
        << u"one\n[Hello]"_s << u"--"_s << shalom << u"one\n{"_s + shalom + u"}|"_s << u"-R"_s
        << true;
    QTest::newRow("Latin first, then Hebrew") << u"|"_s << u"-"_s << u"Abc "_s + shalom
                                              << u"{Abc "_s + shalom + u"}|"_s << u"-"_s << true;
    QTest::newRow("Latin into an empty right-to-left paragraph stays right to left")
        << u"|"_s << u"R"_s << u"Abc"_s << u"{Abc}|"_s << u"R"_s << false;
    QTest::newRow("paragraphs between the ends decide for themselves")
        << u"Hello |world"_s << u"-"_s << shalom + u"\n"_s + shalom + u"\nAbc\n"_s + shalom
        << u"Hello {%1}\n{%1}\n{Abc}\n{%1}|world"_s.arg(shalom) << u"-R--"_s << true;
    QTest::newRow("several paragraphs into an empty one")
        << u"|"_s << u"-"_s << shalom + u"\r\nAbc\r\n"_s + shalom
        << u"{%1}\n{Abc}\n{%1}|"_s.arg(shalom) << u"R-R"_s << true;
}

// Unicode text in the phrase's font for every kind of script, and the
// direction of a paragraph that holds nothing but the paste set by its first
// strong character.
void tst_Writer::unicodePaste()
{
    QFETCH(QString, document);
    QFETCH(QString, directions);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, expectedDirections);
    QFETCH(bool, allScripts);

    const probe::Document target = this->document(document);
    probe::setDirections(target, directions);
    QCOMPARE(probe::directions(target), directions);
    const FontCommand font{PhraseFont, 20};
    QVERIFY(probe::offThread([&] { return m_writer->paste(font, text); }));
    QCOMPARE(probe::describe(target, font, Surrounding), expected);
    QCOMPARE(probe::directions(target), expectedDirections);

    // A character of any script comes out in the phrase's font; Latin text
    // alone is a byte paste's text, which sets the Western font alone.
    for (const probe::Character& c : probe::characters(target)) {
        if (!allScripts || !probe::sameFont(c, font))
            continue;
        QCOMPARE(c.complexFont, font.name);
        QCOMPARE(c.complexPoints, *font.points);
        QCOMPARE(c.asianFont, font.name);
        QCOMPARE(c.asianPoints, *font.points);
    }
}

// A paste of the bytes' text sets the Western font alone, as it always has.
void tst_Writer::bytePasteKeepsTheOtherScripts()
{
    const probe::Document target = document(u"Hel|lo"_s);
    const probe::Character before = probe::characters(target).constFirst();
    const FontCommand font{PhraseFont, 20};
    QVERIFY(probe::offThread([&] { return m_writer->paste(font, u"Ab\u00e9\u20ac"_s); }));
    QCOMPARE(probe::describe(target, font, Surrounding), u"Hel{Ab\u00e9\u20ac}|lo"_s);
    qsizetype pasted = 0;
    for (const probe::Character& c : probe::characters(target)) {
        QCOMPARE(c.complexFont, before.complexFont);
        QCOMPARE(c.complexPoints, before.complexPoints);
        QCOMPARE(c.asianFont, before.asianFont);
        pasted += probe::sameFont(c, font) ? 1 : 0;
    }
    QCOMPARE(pasted, 4);
    QVERIFY(before.complexFont != font.name);
}

void tst_Writer::fontForTyping_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<double>("points"); // 0: none
    QTest::addColumn<QString>("expected");

    QTest::newRow("end of a paragraph") << u"Hello|"_s << 20.0 << u"Hello{xy}|"_s;
    QTest::newRow("inside a word") << u"Hel|lo"_s << 20.0 << u"Hel{xy}|lo"_s;
    QTest::newRow("between words") << u"Hello |world"_s << 20.0 << u"Hello {xy}|world"_s;
    QTest::newRow("empty document") << u"|"_s << 20.0 << u"{xy}|"_s;
    QTest::newRow("no size keeps the size around") << u"Hel|lo"_s << 0.0 << u"Hel{xy}|lo"_s;
}

// What is typed after a font command comes out in that font, and nothing
// around it changes.
void tst_Writer::fontForTyping()
{
    QFETCH(QString, document);
    QFETCH(double, points);
    QFETCH(QString, expected);

    const probe::Document target = this->document(document);
    const FontCommand font{PhraseFont, size(points)};
    QVERIFY(probe::offThread([&] { return m_writer->setFont(font); }));
    probe::type(m_office.context(), target, u"xy"_s);
    const FontCommand typed{PhraseFont, points > 0 ? points : *Surrounding.points};
    QCOMPARE(probe::describe(target, typed, Surrounding), expected);
}

void tst_Writer::systemFont_data()
{
    QTest::addColumn<QString>("name");     // in the command
    QTest::addColumn<QString>("inWriter"); // in the document
    QTest::addColumn<bool>("paste");       // else a font command, then typing

    const QString system = fontconfigFamily("System");
    QTest::newRow("System, pasted") << u"System"_s << system << true;
    QTest::newRow("System, typed") << u"System"_s << system << false;
    QTest::newRow("another spelling is another name") << u"system"_s << u"system"_s << true;
    QTest::newRow("another font") << u"Liberation Serif"_s << u"Liberation Serif"_s << true;
}

// The program's default font, which is no font here, is what fontconfig
// gives for it, as the program drew it; other names are left as they are.
void tst_Writer::systemFont()
{
    QFETCH(QString, name);
    QFETCH(QString, inWriter);
    QFETCH(bool, paste);
    QVERIFY(!inWriter.isEmpty());
    if (name == u"System"_s)
        QVERIFY(inWriter != u"System"_s);

    const probe::Document target = document(u"Hel|lo"_s);
    const FontCommand font{name, 20};
    if (paste) {
        QVERIFY(probe::offThread([&] { return m_writer->paste(font, u"xy"_s); }));
    } else {
        QVERIFY(probe::offThread([&] { return m_writer->setFont(font); }));
        probe::type(m_office.context(), target, u"xy"_s);
    }
    QCOMPARE(probe::describe(target, FontCommand{inWriter, 20}, Surrounding), u"Hel{xy}|lo"_s);
}

void tst_Writer::noTextOnTheClipboard_data()
{
    QTest::addColumn<QByteArray>("utf8"); // empty: the clipboard is cleared
    QTest::newRow("nobody owns the clipboard") << QByteArray();
    QTest::newRow("NUL bytes in the text") << QByteArray("TARGETS\0TEXT\0", 13);
}

// Given up after a few tries, and the document as it was.
void tst_Writer::noTextOnTheClipboard()
{
    QFETCH(QByteArray, utf8);

    const QString before = u"Hel|lo"_s;
    const probe::Document target = document(before);
    if (utf8.isEmpty()) {
        QGuiApplication::clipboard()->clear();
    } else {
        auto* data = new QMimeData;
        data->setData(u"text/plain;charset=utf-8"_s, utf8);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    QVERIFY(!paste(FontCommand{PhraseFont, 20}));
    QCOMPARE(probe::describe(target, FontCommand{PhraseFont, 20}, Surrounding), before);
}

void tst_Writer::officeGoneBetweenPastes_data()
{
    QTest::addColumn<bool>("killed");       // else closed by the user
    QTest::addColumn<bool>("userRestarts"); // without listening, before the paste
    QTest::newRow("killed") << true << false;
    QTest::newRow("closed") << false << false;
    QTest::newRow("closed, then started by the user") << false << true;
}

// The second paste lands in a new document of a new office, or of the one
// the user started again.
void tst_Writer::officeGoneBetweenPastes()
{
    QFETCH(bool, killed);
    QFETCH(bool, userRestarts);

    const FontCommand font{PhraseFont, 20};
    const probe::Document first = document(u"Hel|lo"_s);
    QGuiApplication::clipboard()->setText(u"Abc"_s);
    QVERIFY(paste(font));
    QCOMPARE(probe::describe(first, font, Surrounding), u"Hel{Abc}|lo"_s);

    const QList<pid_t> gone = probe::officeProcesses(m_profile.path(), {u"soffice.bin"_s});
    QCOMPARE(gone.size(), 1);
    if (killed)
        probe::kill(probe::officeProcesses(m_profile.path()));
    else
        m_office.terminate();
    m_office.disconnect();
    waitForNoOffice();

    pid_t restarted = 0;
    if (userRestarts) {
        // With its Start Center, which is no document to paste into.
        QProcess office;
        office.setProgram(u"soffice"_s);
        office.setArguments({u"-env:UserInstallation="_s + m_options.profileUrl, u"--norestore"_s,
                             u"--nologo"_s, u"--nolockcheck"_s});
        office.setStandardOutputFile(QProcess::nullDevice());
        office.setStandardErrorFile(QProcess::nullDevice());
        QVERIFY(office.startDetached());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto offices = probe::officeProcesses(m_profile.path(), {u"soffice.bin"_s});
                restarted = offices.value(0);
                return offices.size() == 1 && probe::takesOtherStarts(restarted);
            },
            OfficeTimeoutMs));
    }

    QVERIFY(paste(font));
    const QList<pid_t> now = probe::officeProcesses(m_profile.path(), {u"soffice.bin"_s});
    QCOMPARE(now.size(), 1);
    QVERIFY(now != gone);
    if (userRestarts)
        QCOMPARE(now.first(), restarted);
    QVERIFY(QTest::qWaitFor([&] { return m_office.connect(officePipeName(m_options.profileUrl)); },
                            OfficeTimeoutMs));
    const QList<probe::Document> documents = m_office.textDocuments();
    QCOMPARE(documents.size(), 1);
    QCOMPARE(probe::describe(documents.first(), font, Surrounding), u"{Abc}|"_s);
}

QTEST_MAIN(tst_Writer)
#include "tst_writer.moc"
