// SPDX-License-Identifier: GPL-3.0-or-later
// The export's transactions, without a window or a word processor: a fake
// conversation records what the sequence hands it. The expected bytes are
// written out here, so that the builder of the commands cannot agree with a
// mistake of its own.
#include "Board/exportsequence.h"
#include "platform/conversation/ddeclientconv.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One transaction as a readable line: the poke's item, format and data, or
// the execute's command and its wait flag.
struct Transaction {
    QByteArray kind;
    QString item;
    QString format;
    QByteArray data;
    bool wait = false;

    friend bool operator==(const Transaction&, const Transaction&) = default;
};

QByteArray describe(const QList<Transaction>& transactions)
{
    QByteArray text;
    for (const Transaction& t : transactions) {
        text += t.kind + ' ';
        if (t.kind == "poke")
            text += t.item.toUtf8() + ' ' + t.format.toUtf8() + ' ';
        text += t.data.toHex(' ') + (t.wait ? " wait" : "") + '\n';
    }
    return text;
}

class FakeConversation {
public:
    explicit FakeConversation(bool open) : m_open(open) {}

    bool pokeData(const QString& item, const QString& format, const QByteArray& data)
    {
        transactions.append({"poke", item, format, data, false});
        return m_open;
    }
    bool executeMacro(const QByteArray& command, bool wait)
    {
        transactions.append({"execute", {}, {}, command, wait});
        return m_open;
    }

    QList<Transaction> transactions;

private:
    bool m_open;
};

static_assert(ExportConversation<DdeClientConv>, "the program's conversation takes an export");
static_assert(ExportConversation<FakeConversation>);

Transaction poke(const char* format, const QByteArray& data)
{
    return {"poke", u"Clipboard"_s, QString::fromLatin1(format), data, false};
}

Transaction execute(const QByteArray& command)
{
    return {"execute", {}, {}, command, false};
}

} // namespace

Q_DECLARE_METATYPE(ExportFont)
Q_DECLARE_METATYPE(QList<Transaction>)

class TestExportSequence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sends_data();
    void sends();
    void closedConversationIsOfferedEveryTransaction();
};

void TestExportSequence::sends_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<ExportFont>("first");
    QTest::addColumn<ExportFont>("wordProcessor");
    QTest::addColumn<QList<Transaction>>("expected");

    const char* const bytes = "text/plain;charset=windows-1252";
    const char* const utf8 = "text/plain;charset=utf-8";
    const ExportFont times{u"Times New Roman"_s, u"10"_s};
    const QByteArray backToTimes = "[Font \"Times New Roman\",10]";

    QTest::newRow("bytes: the phrase, the export font, paste, the word processor's font")
        << QString::fromLatin1(bytes) << QByteArray("abc")
        << ExportFont{u"Greek Display"_s, u"13"_s} << times
        << QList<Transaction>{poke(bytes, "abc"), execute("[Font \"Greek Display\",13]"),
                              execute("[EditPaste]"), execute(backToTimes)};
    QTest::newRow("bytes: a phrase longer than a command goes whole, codes above 127 too")
        << QString::fromLatin1(bytes) << QByteArray(1000, 'x') + "\x80\xFF"
        << ExportFont{u"Greek Display"_s, u"13"_s} << times
        << QList<Transaction>{poke(bytes, QByteArray(1000, 'x') + "\x80\xFF"),
                              execute("[Font \"Greek Display\",13]"), execute("[EditPaste]"),
                              execute(backToTimes)};
    QTest::newRow("a size that is no number goes as it is typed")
        << QString::fromLatin1(bytes) << QByteArray("a")
        << ExportFont{u"Greek Display"_s, u" 1x "_s} << ExportFont{u"Arial"_s, QString()}
        << QList<Transaction>{poke(bytes, "a"), execute("[Font \"Greek Display\", 1x ]"),
                              execute("[EditPaste]"), execute("[Font \"Arial\",]")};
    QTest::newRow("a name outside the code page: Windows-1252, else '?'")
        << QString::fromLatin1(bytes) << QByteArray("a")
        << ExportFont{u"Caf\u00E9 \u0391"_s, u"12"_s} << ExportFont{u"\u20AC"_s, u"9"_s}
        << QList<Transaction>{poke(bytes, "a"), execute("[Font \"Caf\xE9 ?\",12]"),
                              execute("[EditPaste]"), execute("[Font \"\x80\",9]")};
    QTest::newRow("a long name: the command stops at 255 characters")
        << QString::fromLatin1(bytes) << QByteArray("a") << ExportFont{QString(300, u'n'), u"12"_s}
        << times
        << QList<Transaction>{poke(bytes, "a"), execute("[Font \"" + QByteArray(248, 'n')),
                              execute("[EditPaste]"), execute(backToTimes)};
    QTest::newRow("Unicode: the text as UTF-8, pasted in the Unicode font")
        << QString::fromLatin1(utf8) << u"\u03B1\u03B2 \u05D0"_s.toUtf8()
        << ExportFont{u"DejaVu Sans"_s, u"13"_s} << times
        << QList<Transaction>{poke(utf8, "\xCE\xB1\xCE\xB2 \xD7\x90"),
                              execute("[Font \"DejaVu Sans\",13]"), execute("[EditPaste]"),
                              execute(backToTimes)};
}

void TestExportSequence::sends()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    QFETCH(ExportFont, first);
    QFETCH(ExportFont, wordProcessor);
    QFETCH(QList<Transaction>, expected);
    FakeConversation conversation(true);
    ExportSequence(format, payload, first, wordProcessor).sendTo(conversation);
    QCOMPARE(describe(conversation.transactions), describe(expected));
    QVERIFY(conversation.transactions == expected);
}

// The answers are not looked at: with no word processor every transaction
// is still handed over, and each is refused at once.
void TestExportSequence::closedConversationIsOfferedEveryTransaction()
{
    FakeConversation conversation(false);
    ExportSequence(u"text/plain;charset=windows-1252"_s, "abc", {u"Symbol"_s, u"12"_s},
                   {u"Arial"_s, u"10"_s})
        .sendTo(conversation);
    QCOMPARE(
        describe(conversation.transactions),
        describe({poke("text/plain;charset=windows-1252", "abc"), execute("[Font \"Symbol\",12]"),
                  execute("[EditPaste]"), execute("[Font \"Arial\",10]")}));
}

QTEST_GUILESS_MAIN(TestExportSequence)
#include "tst_exportsequence.moc"
