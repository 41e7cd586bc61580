// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/virtualkey.h"

#include <QKeyEvent>

namespace VirtualKey {

namespace {

struct Pair {
    int qt;
    quint16 vk;
};

// Where several Qt keys share a virtual key, the first one listed is the one
// toQtKey gives back. The shifted symbols are listed with the key that types
// them on a US keyboard, because Qt names the symbol while Windows names the key.
constexpr Pair Pairs[] = {
    {Qt::Key_Backspace, Back},
    {Qt::Key_Tab, Tab},
    {Qt::Key_Backtab, Tab},
    {Qt::Key_Clear, Clear},
    {Qt::Key_Return, Return},
    {Qt::Key_Enter, Return},
    {Qt::Key_Shift, Shift},
    {Qt::Key_Control, Control},
    {Qt::Key_Alt, Menu},
    {Qt::Key_AltGr, Menu},
    {Qt::Key_Pause, Pause},
    {Qt::Key_CapsLock, Capital},
    {Qt::Key_Escape, Escape},
    {Qt::Key_Space, Space},
    {Qt::Key_PageUp, Prior},
    {Qt::Key_PageDown, Next},
    {Qt::Key_End, End},
    {Qt::Key_Home, Home},
    {Qt::Key_Left, Left},
    {Qt::Key_Up, Up},
    {Qt::Key_Right, Right},
    {Qt::Key_Down, Down},
    {Qt::Key_Select, Select},
    {Qt::Key_Execute, Execute},
    {Qt::Key_Print, Snapshot},
    {Qt::Key_Insert, Insert},
    {Qt::Key_Delete, Delete},
    {Qt::Key_Help, Help},
    {Qt::Key_ParenRight, Key0},
    {Qt::Key_Exclam, Key0 + 1},
    {Qt::Key_At, Key0 + 2},
    {Qt::Key_NumberSign, Key0 + 3},
    {Qt::Key_Dollar, Key0 + 4},
    {Qt::Key_Percent, Key0 + 5},
    {Qt::Key_AsciiCircum, Key0 + 6},
    {Qt::Key_Ampersand, Key0 + 7},
    {Qt::Key_Asterisk, Key0 + 8},
    {Qt::Key_ParenLeft, Key0 + 9},
    {Qt::Key_Meta, LWin},
    {Qt::Key_Super_L, LWin},
    {Qt::Key_Super_R, RWin},
    {Qt::Key_Menu, Apps},
    {Qt::Key_Sleep, Sleep},
    {Qt::Key_NumLock, NumLock},
    {Qt::Key_ScrollLock, Scroll},
    {Qt::Key_Semicolon, Oem1},
    {Qt::Key_Colon, Oem1},
    {Qt::Key_Equal, OemPlus},
    {Qt::Key_Plus, OemPlus},
    {Qt::Key_Comma, OemComma},
    {Qt::Key_Less, OemComma},
    {Qt::Key_Minus, OemMinus},
    {Qt::Key_Underscore, OemMinus},
    {Qt::Key_Period, OemPeriod},
    {Qt::Key_Greater, OemPeriod},
    {Qt::Key_Slash, Oem2},
    {Qt::Key_Question, Oem2},
    {Qt::Key_QuoteLeft, Oem3},
    {Qt::Key_AsciiTilde, Oem3},
    {Qt::Key_BracketLeft, Oem4},
    {Qt::Key_BraceLeft, Oem4},
    {Qt::Key_Backslash, Oem5},
    {Qt::Key_Bar, Oem5},
    {Qt::Key_BracketRight, Oem6},
    {Qt::Key_BraceRight, Oem6},
    {Qt::Key_Apostrophe, Oem7},
    {Qt::Key_QuoteDbl, Oem7},
    // Keypad keys without their keypad flag (toQtKey only).
    {Qt::Key_Asterisk, Multiply},
    {Qt::Key_Plus, Add},
    {Qt::Key_Minus, Subtract},
    {Qt::Key_Period, Decimal},
    {Qt::Key_Slash, Divide},
};

constexpr int FunctionKeys = 24;

quint16 fromKeypad(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return quint16(Numpad0 + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return Multiply;
    case Qt::Key_Plus:
        return Add;
    case Qt::Key_Minus:
        return Subtract;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return Decimal;
    case Qt::Key_Slash:
        return Divide;
    default:
        // With Num Lock off the keypad sends the navigation keys, and the
        // middle key sends Clear: the same virtual keys as Windows gives.
        return fromQtKey(qtKey);
    }
}

bool typesCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    // The soft hyphen types a character of the code page like any letter.
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QChar::SoftHyphen);
}

} // namespace

quint16 fromQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return quint16(KeyA + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return quint16(Key0 + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + FunctionKeys)
        return quint16(F1 + (qtKey - Qt::Key_F1));
    for (const Pair& pair : Pairs) {
        if (pair.qt == qtKey)
            return pair.vk;
    }
    return None;
}

quint16 fromEvent(const QKeyEvent& event)
{
    const int qtKey = event.key();
    if (qtKey == 0 || qtKey == Qt::Key_unknown)
        return None;
    const quint16 vk =
        event.modifiers() & Qt::KeypadModifier ? fromKeypad(qtKey) : fromQtKey(qtKey);
    if (vk == None && typesCharacter(event))
        return Oem8;
    return vk;
}

int toQtKey(quint16 virtualKey)
{
    if (virtualKey >= KeyA && virtualKey < KeyA + 26)
        return Qt::Key_A + (virtualKey - KeyA);
    if (virtualKey >= Key0 && virtualKey < Key0 + 10)
        return Qt::Key_0 + (virtualKey - Key0);
    if (virtualKey >= Numpad0 && virtualKey < Numpad0 + 10)
        return Qt::Key_0 + (virtualKey - Numpad0);
    if (virtualKey >= F1 && virtualKey < F1 + FunctionKeys)
        return Qt::Key_F1 + (virtualKey - F1);
    if (virtualKey == None)
        return Qt::Key_unknown;
    for (const Pair& pair : Pairs) {
        if (pair.vk == virtualKey)
            return pair.qt;
    }
    return Qt::Key_unknown;
}

} // namespace VirtualKey
