// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>
#include <QString>

#include <array>

class CodePage;

// The 58 keys of the on-screen keyboard, in key-number order (BitBtn1 to
// BitBtn58). Key n takes tab position n - 1 in the main window.
enum class KeyKind {
    Character,  // types its shifted or unshifted code
    SpaceBar,   // types a space in either layout
    Decorative, // disabled, completes the picture of a keyboard
};

struct KeySpec {
    int number;     // the n of BitBtn<n>
    QRect geometry; // in the main window's client area
    KeyKind kind;
    uchar shifted;       // Upper layout code (character keys)
    uchar unshifted;     // Lower layout code (character keys)
    bool pressHook;      // mouse presses go to the case switch
    bool releaseHook;    // mouse releases go to the case switch
    const char* picture; // resource path of a decorative key's picture
    const char* caption; // fixed caption of the space bar and text decorative keys
    const char* name;    // the key a decorative key stands for, for a screen reader
};

inline constexpr int KeyCount = 58;
inline constexpr int CharacterKeyCount = 47;
inline constexpr int KeyHeight = 41;

const std::array<KeySpec, KeyCount>& keyTable();

// A character key's face for a code: two spaces, the character, two spaces;
// the ampersand is doubled so that the button shows it instead of taking it as
// an accelerator mark.
QString keyCaption(uchar code, const CodePage& page);

// What a screen reader calls a decorative key: the key it stands for, and
// that it is not used ("Backspace (not used)"). Empty for the other keys,
// which are named for what they type.
QString decorativeKeyName(const KeySpec& key);

// The caption that the main window is designed with: the Upper layout, except
// that BitBtn28 shows code 124 until the first relabel.
uchar designedCode(const KeySpec& key);
