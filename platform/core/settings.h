#pragma once

#include <QLatin1StringView>
#include <QString>

class ProfileFile;

// The six values that persist between runs, in the settings file "kvt.ini".
// Start-up reads them once before the main window is shown; only the Exit
// command writes them.

inline constexpr QLatin1StringView SettingsFileName{"kvt.ini"};

// What start-up takes from the file, defaults filled in. The font names are
// as stored: an empty name stays empty here, and applying it to a font leaves
// the font's name as it was. The sizes keep the low 16 bits of the stored
// integer and are not range-checked.
struct StoredSettings {
    QString wpFontName;
    qint16 wpFontSize = 12;
    QString exportFontName;
    qint16 exportFontSize = 12;
    qint16 screenFontSize = 12;
    bool rightToLeft = false;
};

// Reads "BaseFont" Font and Size, "ExportFont" Font and Size, "ScreenFontSize"
// Size and "RightToLeft" Checked, in that order.
StoredSettings readSettings(const ProfileFile& file);

// What Exit saves. The export size is the text of the export size box,
// written unchanged whatever it holds (it reads back as 12 when it is not an
// integer).
struct SettingsToSave {
    QString exportFontName;
    QString exportSizeText;
    QString wpFontName;
    qint16 wpFontSize = 12;
    qint16 screenFontSize = 12;
    bool rightToLeft = false;
};

// Writes the export font name and size, the word processor font name and
// size, the key face size and the direction ("1" or "0"), in that order, so a
// new file has its sections in the order ExportFont, BaseFont, ScreenFontSize,
// RightToLeft. A refused write throws Failure("Unable to write to kvt.ini");
// the entries before it stay written and the later ones are not written.
void writeSettings(ProfileFile& file, const SettingsToSave& settings);
