// SPDX-License-Identifier: GPL-3.0-or-later
// The WordBasic commands: what the companion makes of a transaction's text,
// and what the program sends, built and then read back as the companion
// reads it.
#include "platform/conversation/wordcommand.h"
#include "platform/core/codepage.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QList<WordCommand>>)

namespace {

using Commands = std::optional<QList<WordCommand>>;

Commands font(const QString& name, std::optional<double> points)
{
    return QList<WordCommand>{FontCommand{name, points}};
}

Commands paste()
{
    return QList<WordCommand>{EditPaste{}};
}

QString describe(const Commands& commands)
{
    if (!commands)
        return u"refused"_s;
    QStringList parts;
    for (const WordCommand& command : *commands) {
        if (const auto* f = std::get_if<FontCommand>(&command))
            parts << u"Font(%1, %2)"_s.arg(f->name,
                                           f->points ? QString::number(*f->points) : u"-"_s);
        else
            parts << u"EditPaste"_s;
    }
    return parts.join(u' ');
}

} // namespace

class TestWordCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parses_data();
    void parses();
    void buildsFont_data();
    void buildsFont();
    void buildsPaste();
};

void TestWordCommand::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Commands>("expected");
    const Commands refused;

    QTest::newRow("the program's export font command")
        << u"[Font \"System\",12]"_s << font(u"System"_s, 12);
    QTest::newRow("paste") << u"[EditPaste]"_s << paste();
    QTest::newRow("decimal size") << u"[Font \"Arial\",10.5]"_s << font(u"Arial"_s, 10.5);
    QTest::newRow("size with a point and no decimals")
        << u"[Font \"Arial\",10.]"_s << font(u"Arial"_s, 10);
    QTest::newRow("size of decimals only") << u"[Font \"Arial\",.5]"_s << font(u"Arial"_s, 0.5);
    QTest::newRow("200 points") << u"[Font \"Arial\",200]"_s << font(u"Arial"_s, 200);
    QTest::newRow("letters leave the size")
        << u"[Font \"System\",abc]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("empty size leaves the size")
        << u"[Font \"System\",]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("no size at all") << u"[Font \"System\"]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("hex size is no number")
        << u"[Font \"System\",$10]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("exponent is no number")
        << u"[Font \"System\",1e2]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("zero points") << u"[Font \"System\",0]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("negative points")
        << u"[Font \"System\",-12]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("beyond Writer's largest")
        << u"[Font \"System\",1000]"_s << font(u"System"_s, std::nullopt);
    QTest::newRow("huge digit run")
        << u"[Font \"System\",%1]"_s.arg(QString(400, u'9')) << font(u"System"_s, std::nullopt);
    QTest::newRow("blanks around the size") << u"[Font \"Arial\" ,  14 ]"_s << font(u"Arial"_s, 14);
    QTest::newRow("blanks inside the brackets") << u"[ EditPaste\t]"_s << paste();
    QTest::newRow("statement names in any case")
        << u"[fONT \"Arial\",9][editpaste]"_s
        << Commands(QList<WordCommand>{FontCommand{u"Arial"_s, 9}, EditPaste{}});
    QTest::newRow("no blank after Font") << u"[Font\"Arial\",9]"_s << font(u"Arial"_s, 9);
    QTest::newRow("bracket and comma inside the name")
        << u"[Font \"A]b,c\",9]"_s << font(u"A]b,c"_s, 9);
    QTest::newRow("Windows-1252 letters in the name")
        << u"[Font \"Caf\u00e9 \u20ac\",9]"_s << font(u"Caf\u00e9 \u20ac"_s, 9);
    QTest::newRow("three statements in one transaction")
        << u"[Font \"Symbol\",12] [EditPaste]\t[Font \"Arial\",10]"_s
        << Commands(QList<WordCommand>{FontCommand{u"Symbol"_s, 12}, EditPaste{},
                                       FontCommand{u"Arial"_s, 10}});

    QTest::newRow("empty text") << QString() << refused;
    QTest::newRow("blanks only") << u"  "_s << refused;
    QTest::newRow("unknown statement") << u"[FileClose]"_s << refused;
    QTest::newRow("statement that starts like a known one") << u"[EditPasteSpecial]"_s << refused;
    QTest::newRow("a macro call") << u"[ToolsMacro .Name = \"x\", .Run]"_s << refused;
    QTest::newRow("no brackets") << u"EditPaste"_s << refused;
    QTest::newRow("no closing bracket") << u"[EditPaste"_s << refused;
    QTest::newRow("cut after the size") << u"[Font \"System\",12"_s << refused;
    QTest::newRow("no closing quote") << u"[Font \"System,12]"_s << refused;
    QTest::newRow("name without quotes") << u"[Font System,12]"_s << refused;
    QTest::newRow("empty name") << u"[Font \"\",12]"_s << refused;
    QTest::newRow("text after the statement") << u"[EditPaste]x"_s << refused;
    QTest::newRow("text after the size's bracket") << u"[Font \"X\",a]b]"_s << refused;
    QTest::newRow("arguments to EditPaste") << u"[EditPaste 1]"_s << refused;
    QTest::newRow("a good statement and a bad one") << u"[EditPaste][FileExit]"_s << refused;
    QTest::newRow("line break between statements") << u"[EditPaste]\n[EditPaste]"_s << refused;
}

void TestWordCommand::parses()
{
    QFETCH(QString, text);
    QFETCH(Commands, expected);
    QCOMPARE(describe(parseWordCommands(text)), describe(expected));
    QVERIFY(parseWordCommands(text) == expected);
}

// Each row's bytes are written from the command's form, [Font "<name>",<size>]
// cut at 255 characters, so that a fault the builder and the parser share
// still shows; the parsed column is what the companion then carries out.
void TestWordCommand::buildsFont_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Commands>("parsed");
    const Commands refused;

    QTest::newRow("System 12, 18 characters")
        << u"System"_s << u"12"_s << QByteArray("[Font \"System\",12]") << font(u"System"_s, 12);
    QTest::newRow("Arial 10") << u"Arial"_s << u"10"_s << QByteArray("[Font \"Arial\",10]")
                              << font(u"Arial"_s, 10);
    QTest::newRow("a decimal size")
        << u"Arial"_s << u"10.5"_s << QByteArray("[Font \"Arial\",10.5]") << font(u"Arial"_s, 10.5);
    QTest::newRow("blanks around the size go as they are")
        << u"Arial"_s << u" 14 "_s << QByteArray("[Font \"Arial\", 14 ]") << font(u"Arial"_s, 14);
    QTest::newRow("a size that is no number goes as it is")
        << u"System"_s << u"abc"_s << QByteArray("[Font \"System\",abc]")
        << font(u"System"_s, std::nullopt);
    QTest::newRow("an empty size") << u"System"_s << QString() << QByteArray("[Font \"System\",]")
                                   << font(u"System"_s, std::nullopt);

    QTest::newRow("a name in Windows-1252")
        << u"Caf\u00E9 \u20AC"_s << u"9"_s << QByteArray("[Font \"Caf\xE9 \x80\",9]")
        << font(u"Caf\u00E9 \u20AC"_s, 9);
    QTest::newRow("a character outside it goes as ?")
        << u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"_s << u"9"_s << QByteArray("[Font \"??????\",9]")
        << font(u"??????"_s, 9);
    QTest::newRow("one beyond the BMP as two")
        << u"A\U0001F600"_s << u"9"_s << QByteArray("[Font \"A??\",9]") << font(u"A??"_s, 9);
    QTest::newRow("a comma in the name")
        << u"Times, Bold"_s << u"12"_s << QByteArray("[Font \"Times, Bold\",12]")
        << font(u"Times, Bold"_s, 12);
    QTest::newRow("brackets in the name")
        << u"A]b[c"_s << u"12"_s << QByteArray("[Font \"A]b[c\",12]") << font(u"A]b[c"_s, 12);
    QTest::newRow("percent signs in the name go as they are")
        << u"50%1 %2"_s << u"12"_s << QByteArray("[Font \"50%1 %2\",12]") << font(u"50%1 %2"_s, 12);
    QTest::newRow("a quote in the name goes as it is, and is refused")
        << u"Say \"Hi\""_s << u"12"_s << QByteArray("[Font \"Say \"Hi\"\",12]") << refused;
    QTest::newRow("a name of one quote")
        << u"\""_s << u"12"_s << QByteArray("[Font \"\"\",12]") << refused;
    QTest::newRow("an empty name is refused")
        << QString() << u"12"_s << QByteArray("[Font \"\",12]") << refused;

    // [Font " is 7 characters and ",12] 5, so 243 of a name fill the 255.
    QTest::newRow("a name of 243 characters just fits")
        << QString(243, u'N') << u"12"_s
        << QByteArray("[Font \"") + QByteArray(243, 'N') + QByteArray("\",12]")
        << font(QString(243, u'N'), 12);
    QTest::newRow("one more loses the bracket")
        << QString(244, u'N') << u"12"_s
        << QByteArray("[Font \"") + QByteArray(244, 'N') + QByteArray("\",12") << refused;
    QTest::newRow("a name of 255 characters loses its closing quote")
        << QString(255, u'N') << u"12"_s << QByteArray("[Font \"") + QByteArray(248, 'N')
        << refused;
    QTest::newRow("cut after 255 characters, bracket included")
        << u"Symbol"_s << QString(300, u'7')
        << QByteArray("[Font \"Symbol\",") + QByteArray(255 - 15, '7') << refused;
    QTest::newRow("exactly 255 keeps the bracket")
        << u"Symbol"_s << QString(239, u'7')
        << QByteArray("[Font \"Symbol\",") + QByteArray(239, '7') + ']'
        << font(u"Symbol"_s, std::nullopt);
}

void TestWordCommand::buildsFont()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QByteArray, bytes);
    QFETCH(Commands, parsed);
    const QByteArray built = WordBasic::font(name, size);
    QCOMPARE(built, bytes);
    QVERIFY(built.size() <= WordBasic::MaxLength);
    // Read as the companion reads a transaction's data.
    const QString text = CodePage().toText(built);
    QCOMPARE(describe(parseWordCommands(text)), describe(parsed));
    QVERIFY(parseWordCommands(text) == parsed);
}

void TestWordCommand::buildsPaste()
{
    const QByteArray built = WordBasic::editPaste();
    QCOMPARE(built, QByteArray("[EditPaste]"));
    QVERIFY(parseWordCommands(CodePage().toText(built)) == paste());
}

QTEST_APPLESS_MAIN(TestWordCommand)
#include "tst_wordcommand.moc"
