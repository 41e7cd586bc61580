// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/virtualkey.h"

#include <QKeyEvent>
#include <QTest>

using namespace Qt::StringLiterals;

class TestVirtualKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromQtKey_data();
    void fromQtKey();
    void fromEvent_data();
    void fromEvent();
    void toQtKey_data();
    void toQtKey();
    void toQtKeyComesBack();
};

void TestVirtualKey::fromQtKey_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("virtualKey");

    QTest::newRow("A reads as 65") << int(Qt::Key_A) << 65;
    QTest::newRow("M reads as 77") << int(Qt::Key_M) << 77;
    QTest::newRow("Z reads as 90") << int(Qt::Key_Z) << 90;
    QTest::newRow("0 reads as 48") << int(Qt::Key_0) << 48;
    QTest::newRow("9 reads as 57") << int(Qt::Key_9) << 57;
    QTest::newRow("! is the 1 key") << int(Qt::Key_Exclam) << 49;
    QTest::newRow("* is the 8 key") << int(Qt::Key_Asterisk) << 56;
    QTest::newRow(") is the 0 key") << int(Qt::Key_ParenRight) << 48;
    QTest::newRow("F1 reads as 112") << int(Qt::Key_F1) << 112;
    QTest::newRow("F12 reads as 123") << int(Qt::Key_F12) << 123;
    QTest::newRow("F24 reads as 135") << int(Qt::Key_F24) << 135;
    QTest::newRow("F25 has none") << int(Qt::Key_F25) << 0;
    QTest::newRow("Shift reads as 16") << int(Qt::Key_Shift) << 16;
    QTest::newRow("Control reads as 17") << int(Qt::Key_Control) << 17;
    QTest::newRow("Alt reads as 18") << int(Qt::Key_Alt) << 18;
    QTest::newRow("AltGr reads as 18") << int(Qt::Key_AltGr) << 18;
    QTest::newRow("Caps Lock reads as 20") << int(Qt::Key_CapsLock) << 20;
    QTest::newRow("Escape reads as 27") << int(Qt::Key_Escape) << 27;
    QTest::newRow("Space reads as 32") << int(Qt::Key_Space) << 32;
    QTest::newRow("Return reads as 13") << int(Qt::Key_Return) << 13;
    QTest::newRow("Enter reads as 13") << int(Qt::Key_Enter) << 13;
    QTest::newRow("Backspace reads as 8") << int(Qt::Key_Backspace) << 8;
    QTest::newRow("Tab reads as 9") << int(Qt::Key_Tab) << 9;
    QTest::newRow("Backtab reads as 9") << int(Qt::Key_Backtab) << 9;
    QTest::newRow("Clear reads as 12") << int(Qt::Key_Clear) << 12;
    QTest::newRow("Page Up reads as 33") << int(Qt::Key_PageUp) << 33;
    QTest::newRow("Page Down reads as 34") << int(Qt::Key_PageDown) << 34;
    QTest::newRow("End reads as 35") << int(Qt::Key_End) << 35;
    QTest::newRow("Home reads as 36") << int(Qt::Key_Home) << 36;
    QTest::newRow("Left reads as 37") << int(Qt::Key_Left) << 37;
    QTest::newRow("Up reads as 38") << int(Qt::Key_Up) << 38;
    QTest::newRow("Right reads as 39") << int(Qt::Key_Right) << 39;
    QTest::newRow("Down reads as 40") << int(Qt::Key_Down) << 40;
    QTest::newRow("Insert reads as 45") << int(Qt::Key_Insert) << 45;
    QTest::newRow("Delete reads as 46") << int(Qt::Key_Delete) << 46;
    QTest::newRow("Meta reads as 91") << int(Qt::Key_Meta) << 91;
    QTest::newRow("Super reads as 91") << int(Qt::Key_Super_L) << 91;
    QTest::newRow("Menu key reads as 93") << int(Qt::Key_Menu) << 93;
    QTest::newRow("; reads as 186") << int(Qt::Key_Semicolon) << 186;
    QTest::newRow(": reads as 186") << int(Qt::Key_Colon) << 186;
    QTest::newRow("= reads as 187") << int(Qt::Key_Equal) << 187;
    QTest::newRow("+ reads as 187") << int(Qt::Key_Plus) << 187;
    QTest::newRow(", reads as 188") << int(Qt::Key_Comma) << 188;
    QTest::newRow("< reads as 188") << int(Qt::Key_Less) << 188;
    QTest::newRow("- reads as 189") << int(Qt::Key_Minus) << 189;
    QTest::newRow("_ reads as 189") << int(Qt::Key_Underscore) << 189;
    QTest::newRow(". reads as 190") << int(Qt::Key_Period) << 190;
    QTest::newRow("? reads as 191") << int(Qt::Key_Question) << 191;
    QTest::newRow("~ reads as 192") << int(Qt::Key_AsciiTilde) << 192;
    QTest::newRow("[ reads as 219") << int(Qt::Key_BracketLeft) << 219;
    QTest::newRow("| reads as 220") << int(Qt::Key_Bar) << 220;
    QTest::newRow("} reads as 221") << int(Qt::Key_BraceRight) << 221;
    QTest::newRow("' reads as 222") << int(Qt::Key_Apostrophe) << 222;
    QTest::newRow("\" reads as 222") << int(Qt::Key_QuoteDbl) << 222;
    QTest::newRow("unknown key has none") << int(Qt::Key_unknown) << 0;
    QTest::newRow("0 has none") << 0 << 0;
    QTest::newRow("volume key has none") << int(Qt::Key_VolumeUp) << 0;
}

void TestVirtualKey::fromQtKey()
{
    QFETCH(int, qtKey);
    QFETCH(int, virtualKey);
    QCOMPARE(int(VirtualKey::fromQtKey(qtKey)), virtualKey);
}

void TestVirtualKey::fromEvent_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("virtualKey");

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::newRow("keypad 0 reads as 96") << int(Qt::Key_0) << keypad << u"0"_s << 96;
    QTest::newRow("keypad 9 reads as 105") << int(Qt::Key_9) << keypad << u"9"_s << 105;
    QTest::newRow("keypad * reads as 106") << int(Qt::Key_Asterisk) << keypad << u"*"_s << 106;
    QTest::newRow("keypad + reads as 107") << int(Qt::Key_Plus) << keypad << u"+"_s << 107;
    QTest::newRow("keypad - reads as 109") << int(Qt::Key_Minus) << keypad << u"-"_s << 109;
    QTest::newRow("keypad . reads as 110") << int(Qt::Key_Period) << keypad << u"."_s << 110;
    QTest::newRow("keypad / reads as 111") << int(Qt::Key_Slash) << keypad << u"/"_s << 111;
    QTest::newRow("keypad Enter reads as 13") << int(Qt::Key_Enter) << keypad << u"\r"_s << 13;
    QTest::newRow("keypad Home reads as 36") << int(Qt::Key_Home) << keypad << QString() << 36;
    QTest::newRow("keypad 5 without Num Lock reads as 12")
        << int(Qt::Key_Clear) << keypad << QString() << 12;
    QTest::newRow("Shift+8 reads as 56")
        << int(Qt::Key_Asterisk) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"*"_s << 56;
    QTest::newRow("Ctrl+X reads as 88")
        << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"\x18"_s << 88;
    QTest::newRow("national letter reads as 223")
        << int(Qt::Key_Adiaeresis) << none << u"\u00e4"_s << 223;
    QTest::newRow("Greek letter reads as 223") << 0x391 << none << u"\u03b1"_s << 223;
    QTest::newRow("silent unmapped key has none")
        << int(Qt::Key_VolumeUp) << none << QString() << 0;
    QTest::newRow("unknown key has none even with text")
        << int(Qt::Key_unknown) << none << u"x"_s << 0;
}

void TestVirtualKey::fromEvent()
{
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, virtualKey);
    const QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
    QCOMPARE(int(VirtualKey::fromEvent(event)), virtualKey);
}

void TestVirtualKey::toQtKey_data()
{
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<int>("qtKey");

    QTest::newRow("12 is Clear") << 12 << int(Qt::Key_Clear);
    QTest::newRow("13 is Return") << 13 << int(Qt::Key_Return);
    QTest::newRow("9 is Tab") << 9 << int(Qt::Key_Tab);
    QTest::newRow("35 is End") << 35 << int(Qt::Key_End);
    QTest::newRow("36 is Home") << 36 << int(Qt::Key_Home);
    QTest::newRow("18 is Alt") << 18 << int(Qt::Key_Alt);
    QTest::newRow("65 is A") << 65 << int(Qt::Key_A);
    QTest::newRow("49 is 1") << 49 << int(Qt::Key_1);
    QTest::newRow("101 is keypad 5") << 101 << int(Qt::Key_5);
    QTest::newRow("112 is F1") << 112 << int(Qt::Key_F1);
    QTest::newRow("186 is ;") << 186 << int(Qt::Key_Semicolon);
    QTest::newRow("222 is '") << 222 << int(Qt::Key_Apostrophe);
    QTest::newRow("0 is none") << 0 << int(Qt::Key_unknown);
    QTest::newRow("7 is none") << 7 << int(Qt::Key_unknown);
    QTest::newRow("255 is none") << 255 << int(Qt::Key_unknown);
}

void TestVirtualKey::toQtKey()
{
    QFETCH(int, virtualKey);
    QFETCH(int, qtKey);
    QCOMPARE(VirtualKey::toQtKey(quint16(virtualKey)), qtKey);
}

// A handler's changed key must reach the control as the key it named.
void TestVirtualKey::toQtKeyComesBack()
{
    for (int vk = 1; vk < 256; ++vk) {
        const int qtKey = VirtualKey::toQtKey(quint16(vk));
        if (qtKey == Qt::Key_unknown)
            continue;
        const bool keypad = vk >= VirtualKey::Numpad0 && vk <= VirtualKey::Divide;
        const QKeyEvent event(QEvent::KeyPress, qtKey,
                              keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY2(VirtualKey::fromEvent(event) == vk, qPrintable(QString::number(vk)));
    }
}

// An application, for the keyboard device that Qt makes for the first key event to belong to
// (without one it is never freed).
QTEST_GUILESS_MAIN(TestVirtualKey)
#include "tst_virtualkey.moc"
