// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase rules against a phrase of plain bytes, with no font and no
// window: letters are 10 px wide and the grave accent (`) has no width, and
// right to left the text stands against the right margin, as in the box.
#include "Board/phraseedit.h"
#include "Board/phraserules.h"
#include "platform/forms/virtualkey.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class FakePhrase : public PhraseEdit {
public:
    bool rightAligned = false;

    int selStart() const override { return m_start; }
    void setSelStart(int n) override
    {
        m_start = std::clamp(n, 0, int(m_text.size()));
        m_length = 0;
    }
    void setSelLength(int n) override { m_length = std::clamp(n, 0, int(m_text.size()) - m_start); }
    QByteArray selText() const override { return m_text.mid(m_start, m_length).left(255); }
    void setSelText(const QByteArray& text) override
    {
        const QByteArray inserted =
            text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
        m_text.replace(m_start, m_length, inserted);
        m_start += int(inserted.size());
        m_length = 0;
    }
    // Measured on the caret's line; right to left the line ends at x = 0.
    int caretX() const override
    {
        const int lineStart = int(m_text.lastIndexOf('\n', m_start - 1)) + 1;
        const qsizetype end = m_text.indexOf('\n', m_start);
        const int lineEnd = end < 0 ? int(m_text.size()) : int(end);
        const int x = width(m_text.mid(lineStart, m_start - lineStart));
        return rightAligned ? x - width(m_text.mid(lineStart, lineEnd - lineStart)) : x;
    }
    int lineFromChar() const override { return int(m_text.left(m_start).count('\n')); }
    void exchangeLines(int i, int j) override
    {
        QList<QByteArray> lines = m_text.split('\n');
        if (i < 0 || j >= lines.size())
            return;
        std::swap(lines[i], lines[j]);
        m_text = lines.join('\n');
        int end = 0;
        for (int line = 0; line <= j; ++line)
            end += int(lines[line].size()) + (line < j ? 1 : 0);
        setSelStart(end);
    }
    QByteArray text() const override { return m_text; }
    void clear() override
    {
        m_text.clear();
        setSelStart(0);
    }

    // What the box itself does with a key between its key-down and key-up.
    void process(quint16 key, char typed)
    {
        switch (key) {
        case VirtualKey::Back:
            if (m_start > 0) {
                setSelStart(m_start - 1);
                setSelLength(1);
                setSelText(QByteArray());
            }
            break;
        case VirtualKey::Delete:
            setSelLength(1);
            setSelText(QByteArray());
            break;
        case VirtualKey::Home:
            setSelStart(int(m_text.lastIndexOf('\n', m_start - 1)) + 1);
            break;
        case VirtualKey::End: {
            const qsizetype end = m_text.indexOf('\n', m_start);
            setSelStart(end < 0 ? int(m_text.size()) : int(end));
            break;
        }
        case VirtualKey::Return:
            setSelText("\n");
            break;
        case VirtualKey::Clear:
            break;
        default:
            setSelText(QByteArray(1, typed));
            break;
        }
    }

private:
    static int width(const QByteArray& text) { return 10 * int(text.size() - text.count('`')); }

    QByteArray m_text;
    int m_start = 0;
    int m_length = 0;
};

// A key of the physical keyboard: a letter or one of the named keys.
quint16 keyOf(const QString& token, char& typed)
{
    static const QHash<QString, quint16> named{{u"Back"_s, VirtualKey::Back},
                                               {u"Delete"_s, VirtualKey::Delete},
                                               {u"Home"_s, VirtualKey::Home},
                                               {u"End"_s, VirtualKey::End},
                                               {u"Return"_s, VirtualKey::Return}};
    typed = 0;
    if (named.contains(token))
        return named.value(token);
    typed = token.at(0).toLatin1();
    return quint16(QChar(token.at(0)).toUpper().unicode());
}

} // namespace

class TestPhraseRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onScreenKeys_data();
    void onScreenKeys();
    void physicalKeysRightToLeft_data();
    void physicalKeysRightToLeft();
};

// Codes clicked on the on-screen keys ("_" is the space bar, "0" code 0).
void TestPhraseRules::onScreenKeys_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QByteArray>("clicked");
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<int>("caret");

    QTest::newRow("left to right, as typed")
        << false << QByteArray("a`b") << QByteArray("a`b") << 3;
    QTest::newRow("each letter goes left of the one before")
        << true << QByteArray("abc") << QByteArray("cba") << 0;
    QTest::newRow("an accent goes behind its letter")
        << true << QByteArray("a`") << QByteArray("a`") << 0;
    QTest::newRow("a letter after an accented one")
        << true << QByteArray("a`b") << QByteArray("ba`") << 0;
    QTest::newRow("an accent first stays where it is")
        << true << QByteArray("`") << QByteArray("`") << 0;
    QTest::newRow("code 0 inserts nothing and moves nothing")
        << true << QByteArray("a`0") << QByteArray("a`") << 0;
    QTest::newRow("a space goes left; an accent after it goes behind it")
        << true << QByteArray("a_`") << QByteArray(" `a") << 0;
}

void TestPhraseRules::onScreenKeys()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QByteArray, clicked);
    QFETCH(QByteArray, phrase);
    QFETCH(int, caret);
    FakePhrase edit;
    edit.rightAligned = rightToLeft;
    PhraseRules rules;
    for (char code : std::as_const(clicked)) {
        if (code == '_')
            rules.addSpace(edit, rightToLeft);
        else
            rules.addCharacter(edit, code == '0' ? 0 : uchar(code), rightToLeft);
    }
    QCOMPARE(edit.text(), phrase);
    QCOMPARE(edit.selStart(), caret);
}

// Right to left the phrase is read from the right margin leftwards: "cba"
// reads a, b, c.
void TestPhraseRules::physicalKeysRightToLeft_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("startCaret");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("phrase");
    QTest::addColumn<int>("caret");

    QTest::newRow("typed letters read from the right")
        << QByteArray() << 0 << QStringList{u"a"_s, u"b"_s} << QByteArray("ba") << 0;
    QTest::newRow("an accent typed after its letter stays behind it")
        << QByteArray() << 0 << QStringList{u"a"_s, u"`"_s} << QByteArray("a`") << 0;
    QTest::newRow("Backspace removes the last one read")
        << QByteArray("cba") << 0 << QStringList{u"Back"_s} << QByteArray("ba") << 0;
    QTest::newRow("Delete removes the next one read")
        << QByteArray("cba") << 1 << QStringList{u"Delete"_s} << QByteArray("ba") << 0;
    QTest::newRow("Delete at the very start does nothing")
        << QByteArray("cba") << 0 << QStringList{u"Delete"_s} << QByteArray("cba") << 0;
    QTest::newRow("Home goes to the right end")
        << QByteArray("cba") << 1 << QStringList{u"Home"_s} << QByteArray("cba") << 3;
    QTest::newRow("End goes to the left end")
        << QByteArray("cba") << 1 << QStringList{u"End"_s} << QByteArray("cba") << 0;
    QTest::newRow("Enter keeps the part read first on top")
        << QByteArray("cba") << 1 << QStringList{u"Return"_s} << QByteArray("ba\nc") << 4;
}

void TestPhraseRules::physicalKeysRightToLeft()
{
    QFETCH(QByteArray, start);
    QFETCH(int, startCaret);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, phrase);
    QFETCH(int, caret);
    FakePhrase edit;
    edit.rightAligned = true;
    edit.setSelText(start);
    edit.setSelStart(startCaret);
    PhraseRules rules;
    for (const QString& token : std::as_const(keys)) {
        char typed = 0;
        const quint16 pressed = keyOf(token, typed);
        // As the window's key-down handler does before the rules. The box
        // processes the key as key-down left it; key-up is an event of its
        // own, with the key that was pressed.
        rules.caretXBefore = qint16(edit.caretX());
        quint16 down = pressed;
        rules.rightToLeftKeyDown(edit, down);
        edit.process(down, typed);
        quint16 up = pressed;
        rules.rightToLeftKeyUp(edit, up);
    }
    QCOMPARE(edit.text(), phrase);
    QCOMPARE(edit.selStart(), caret);
}

QTEST_APPLESS_MAIN(TestPhraseRules)
#include "tst_phraserules.moc"
