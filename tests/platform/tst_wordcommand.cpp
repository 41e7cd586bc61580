#include "wordcommand.h"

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

QTEST_APPLESS_MAIN(TestWordCommand)
#include "tst_wordcommand.moc"
