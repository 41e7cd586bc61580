// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

class QKeyEvent;

// Windows virtual-key codes, the key numbers the program's key handlers speak.
// Qt's key events are mapped to them here and nowhere else.
namespace VirtualKey {

enum : quint16 {
    None = 0,
    Back = 8,
    Tab = 9,
    Clear = 12,
    Return = 13,
    Shift = 16,
    Control = 17,
    Menu = 18, // Alt
    Pause = 19,
    Capital = 20, // Caps Lock
    Escape = 27,
    Space = 32,
    Prior = 33,
    Next = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Select = 41,
    Execute = 43,
    Snapshot = 44, // Print Screen
    Insert = 45,
    Delete = 46,
    Help = 47,
    Key0 = 48, // '0' to '9' are 48 to 57
    KeyA = 65, // 'A' to 'Z' are 65 to 90
    LWin = 91, // Meta, Super
    RWin = 92,
    Apps = 93, // the menu key
    Sleep = 95,
    Numpad0 = 96, // keypad digits are 96 to 105
    Multiply = 106,
    Add = 107,
    Subtract = 109,
    Decimal = 110,
    Divide = 111,
    F1 = 112, // F1 to F24 are 112 to 135
    NumLock = 144,
    Scroll = 145,
    Oem1 = 186,      // ; :
    OemPlus = 187,   // = +
    OemComma = 188,  // , <
    OemMinus = 189,  // - _
    OemPeriod = 190, // . >
    Oem2 = 191,      // / ?
    Oem3 = 192,      // ` ~
    Oem4 = 219,      // [ {
    Oem5 = 220,      // \ |
    Oem6 = 221,      // ] }
    Oem7 = 222,      // ' "
    Oem8 = 223,      // any other key that types a character
};

// The virtual key of a Qt key (Qt::Key); None for keys without one. Keypad
// keys need the event's keypad flag: see fromEvent.
quint16 fromQtKey(int qtKey);
// The virtual key of a key event, keypad keys included. A key that Qt names
// by a character outside the US layout (a national letter) but that types a
// character gives Oem8, so that it counts as an ordinary character key.
quint16 fromEvent(const QKeyEvent& event);
// The Qt key that a handler's changed virtual key stands for (Qt::Key_unknown
// for none).
int toQtKey(quint16 virtualKey);

} // namespace VirtualKey
