// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLatin1StringView>
#include <QString>

class ProfileFile;

// The six values that persist between runs, in the settings file "kvt.ini",
// and the choice of Unicode export in a section of its own after them.
// Start-up reads them once before the main window is shown; only the Exit
// command writes them.

inline constexpr QLatin1StringView SettingsFileName{"kvt.ini"};

// The section "UnicodeExport".
struct UnicodeExportSettings {
    // Export: on only for "1"; off when absent or anything else.
    bool exportAsUnicode = false;
    // Font: empty (absent, blank, or no name a font command can carry: a
    // double quote or a control character in it) means the default family
    // for the export font's map. Cut to 31 characters.
    QString fontName;
};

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
    UnicodeExportSettings unicodeExport;
};

// Reads "BaseFont" Font and Size, "ExportFont" Font and Size, "ScreenFontSize"
// Size and "RightToLeft" Checked, in that order, then "UnicodeExport" Export
// and Font.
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

// Exit calls it after writeSettings: "UnicodeExport" Export ("1" or "0") and
// Font, each only when the user changed it in this run, that is when it
// differs from what start-up read (`atStart`). A value the program reads
// otherwise than it stands (Export= 2 is off, a font name with a quote or a
// tab is the default one, a long one is cut) goes back as the file has it
// unless the user changes it, and a user who never touches the choice keeps
// the six entries alone. A refused write throws Failure("Unable to write to
// kvt.ini") as the six do; an entry written before it stays written.
void writeUnicodeExport(ProfileFile& file, const UnicodeExportSettings& atStart,
                        const UnicodeExportSettings& now);

// Exit's save: writeSettings, then writeUnicodeExport, into the settings
// file, with their rules (a refused write throws Failure, and what was
// written before it stays written).
void saveSettings(const SettingsToSave& settings, const UnicodeExportSettings& unicodeAtStart,
                  const UnicodeExportSettings& unicodeNow);
