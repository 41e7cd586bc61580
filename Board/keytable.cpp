// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/keytable.h"

#include "platform/core/codepage.h"

using namespace Qt::StringLiterals;

namespace {

using enum KeyKind;

// Positions are client pixels at 96 dpi; neighbouring keys overlap by a pixel
// or two and rows by one, as on the drawing the keyboard was laid out from.
// clang-format off
const std::array<KeySpec, KeyCount> Keys = {{
    {1, {14, 53, 42, KeyHeight}, Character, 126, 96, true, true, nullptr, nullptr, nullptr},
    {2, {54, 53, 42, KeyHeight}, Character, 33, 49, true, true, nullptr, nullptr, nullptr},
    {3, {95, 53, 41, KeyHeight}, Character, 64, 50, true, true, nullptr, nullptr, nullptr},
    {4, {135, 53, 41, KeyHeight}, Character, 35, 51, true, true, nullptr, nullptr, nullptr},
    {5, {175, 53, 41, KeyHeight}, Character, 36, 52, true, true, nullptr, nullptr, nullptr},
    {6, {215, 53, 41, KeyHeight}, Character, 37, 53, true, true, nullptr, nullptr, nullptr},
    {7, {255, 53, 41, KeyHeight}, Character, 94, 54, true, true, nullptr, nullptr, nullptr},
    {8, {295, 53, 41, KeyHeight}, Character, 38, 55, true, true, nullptr, nullptr, nullptr},
    {9, {335, 53, 40, KeyHeight}, Character, 42, 56, true, true, nullptr, nullptr, nullptr},
    {10, {374, 53, 39, KeyHeight}, Character, 40, 57, true, true, nullptr, nullptr, nullptr},
    {11, {412, 53, 41, KeyHeight}, Character, 41, 48, true, true, nullptr, nullptr, nullptr},
    {12, {452, 53, 41, KeyHeight}, Character, 95, 45, true, true, nullptr, nullptr, nullptr},
    {13, {492, 53, 41, KeyHeight}, Character, 43, 61, true, true, nullptr, nullptr, nullptr},
    {14, {532, 53, 59, KeyHeight}, Decorative, 0, 0, false, false, ":/keys/backspace.xpm", nullptr, "Backspace"},
    {15, {14, 93, 57, KeyHeight}, Decorative, 0, 0, false, false, ":/keys/tab.xpm", nullptr, "Tab"},
    {16, {70, 93, 41, KeyHeight}, Character, 81, 113, true, true, nullptr, nullptr, nullptr},
    {17, {110, 93, 41, KeyHeight}, Character, 87, 119, true, true, nullptr, nullptr, nullptr},
    {18, {150, 93, 41, KeyHeight}, Character, 69, 101, true, true, nullptr, nullptr, nullptr},
    {19, {190, 93, 41, KeyHeight}, Character, 82, 114, true, true, nullptr, nullptr, nullptr},
    {20, {230, 93, 41, KeyHeight}, Character, 84, 116, true, true, nullptr, nullptr, nullptr},
    {21, {270, 93, 41, KeyHeight}, Character, 89, 121, true, true, nullptr, nullptr, nullptr},
    {22, {310, 93, 41, KeyHeight}, Character, 85, 117, true, true, nullptr, nullptr, nullptr},
    {23, {350, 93, 41, KeyHeight}, Character, 73, 105, true, true, nullptr, nullptr, nullptr},
    {24, {390, 93, 41, KeyHeight}, Character, 79, 111, true, true, nullptr, nullptr, nullptr},
    {25, {430, 93, 41, KeyHeight}, Character, 80, 112, true, true, nullptr, nullptr, nullptr},
    {26, {470, 93, 41, KeyHeight}, Character, 123, 91, true, true, nullptr, nullptr, nullptr},
    {27, {510, 93, 41, KeyHeight}, Character, 125, 93, true, true, nullptr, nullptr, nullptr},
    {28, {550, 93, 41, KeyHeight}, Character, 166, 92, true, true, nullptr, nullptr, nullptr},
    {29, {14, 133, 73, KeyHeight}, Decorative, 0, 0, false, false, nullptr, "Caps", "Caps Lock"},
    {30, {86, 133, 41, KeyHeight}, Character, 65, 97, true, true, nullptr, nullptr, nullptr},
    {31, {126, 133, 41, KeyHeight}, Character, 83, 115, true, true, nullptr, nullptr, nullptr},
    {32, {166, 133, 41, KeyHeight}, Character, 68, 100, true, true, nullptr, nullptr, nullptr},
    {33, {206, 133, 41, KeyHeight}, Character, 70, 102, true, true, nullptr, nullptr, nullptr},
    {34, {246, 133, 41, KeyHeight}, Character, 71, 103, true, true, nullptr, nullptr, nullptr},
    {35, {286, 133, 41, KeyHeight}, Character, 72, 104, true, true, nullptr, nullptr, nullptr},
    {36, {326, 133, 41, KeyHeight}, Character, 74, 106, true, true, nullptr, nullptr, nullptr},
    {37, {366, 133, 41, KeyHeight}, Character, 75, 107, true, true, nullptr, nullptr, nullptr},
    {38, {406, 133, 41, KeyHeight}, Character, 76, 108, true, true, nullptr, nullptr, nullptr},
    {39, {446, 133, 41, KeyHeight}, Character, 58, 59, true, true, nullptr, nullptr, nullptr},
    {40, {486, 133, 41, KeyHeight}, Character, 34, 39, true, true, nullptr, nullptr, nullptr},
    {41, {526, 133, 65, KeyHeight}, Decorative, 0, 0, false, false, ":/keys/enter.xpm", nullptr, "Enter"},
    {42, {14, 173, 97, KeyHeight}, Decorative, 0, 0, false, false, ":/keys/shift.xpm", nullptr, "Shift"},
    {43, {110, 173, 41, KeyHeight}, Character, 90, 122, true, true, nullptr, nullptr, nullptr},
    {44, {150, 173, 41, KeyHeight}, Character, 88, 120, true, true, nullptr, nullptr, nullptr},
    {45, {190, 173, 41, KeyHeight}, Character, 67, 99, true, true, nullptr, nullptr, nullptr},
    {46, {230, 173, 41, KeyHeight}, Character, 86, 118, true, true, nullptr, nullptr, nullptr},
    {47, {270, 173, 41, KeyHeight}, Character, 66, 98, true, true, nullptr, nullptr, nullptr},
    {48, {310, 173, 41, KeyHeight}, Character, 78, 110, true, true, nullptr, nullptr, nullptr},
    {49, {350, 173, 41, KeyHeight}, Character, 77, 109, true, true, nullptr, nullptr, nullptr},
    {50, {389, 173, 42, KeyHeight}, Character, 60, 44, true, true, nullptr, nullptr, nullptr},
    {51, {430, 173, 41, KeyHeight}, Character, 62, 46, true, true, nullptr, nullptr, nullptr},
    {52, {470, 173, 41, KeyHeight}, Character, 63, 47, true, true, nullptr, nullptr, nullptr},
    {53, {510, 173, 81, KeyHeight}, Decorative, 0, 0, false, false, ":/keys/shift.xpm", nullptr, "Shift"},
    {54, {14, 213, 65, KeyHeight}, Decorative, 0, 0, false, false, nullptr, "cntrl", "Control"},
    {55, {78, 213, 73, KeyHeight}, Decorative, 0, 0, false, false, nullptr, "alt", "Alt"},
    {56, {150, 213, 305, KeyHeight}, SpaceBar, 32, 32, true, false, nullptr, "space", nullptr},
    {57, {454, 213, 73, KeyHeight}, Decorative, 0, 0, false, false, nullptr, "alt", "Alt"},
    {58, {526, 213, 65, KeyHeight}, Decorative, 0, 0, false, false, nullptr, "cntrl", "Control"},
}};
// clang-format on

} // namespace

const std::array<KeySpec, KeyCount>& keyTable()
{
    return Keys;
}

QString keyCaption(uchar code, const CodePage& page)
{
    const QString glyph = code == '&' ? u"&&"_s : QString(page.toChar(code));
    return u"  "_s + glyph + u"  "_s;
}

QString decorativeKeyName(const KeySpec& key)
{
    if (key.kind != KeyKind::Decorative)
        return {};
    return QString::fromLatin1(key.name) + u" (not used)"_s;
}

uchar designedCode(const KeySpec& key)
{
    return key.number == 28 ? uchar('|') : key.shifted;
}
