// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core/settings.h"

#include "platform/core/numbers.h"
#include "platform/core/profilefile.h"

using namespace Qt::StringLiterals;

namespace {

const QString BaseFont = u"BaseFont"_s;
const QString ExportFont = u"ExportFont"_s;
const QString ScreenFontSize = u"ScreenFontSize"_s;
const QString RightToLeft = u"RightToLeft"_s;
const QString Font = u"Font"_s;
const QString Size = u"Size"_s;
const QString Checked = u"Checked"_s;
const QString UnicodeExport = u"UnicodeExport"_s;
const QString Export = u"Export"_s;
constexpr qsizetype MaxFontName = 31;
const QString DefaultFontName = u"System"_s;
constexpr qint32 DefaultSize = 12;

qint16 readSize(const ProfileFile& file, const QString& section)
{
    return Numbers::low16(file.readInteger(section, Size, DefaultSize));
}

// A font command carries the name between double quotes, and the companion
// takes printable names only; anything else leaves the choice to the program.
QString unicodeFontName(const ProfileFile& file)
{
    const QString name = file.readString(UnicodeExport, Font, QString()).trimmed();
    for (QChar c : name) {
        if (c == u'"' || !c.isPrint())
            return QString();
    }
    return name.left(MaxFontName);
}

UnicodeExportSettings readUnicodeExport(const ProfileFile& file)
{
    return UnicodeExportSettings{
        .exportAsUnicode = file.readString(UnicodeExport, Export, QString()).trimmed() == u"1"_s,
        .fontName = unicodeFontName(file),
    };
}

} // namespace

StoredSettings readSettings(const ProfileFile& file)
{
    // The initialisers of a braced list run in order, so the reads keep the
    // order of the entries.
    return StoredSettings{
        .wpFontName = file.readString(BaseFont, Font, DefaultFontName),
        .wpFontSize = readSize(file, BaseFont),
        .exportFontName = file.readString(ExportFont, Font, DefaultFontName),
        .exportFontSize = readSize(file, ExportFont),
        .screenFontSize = readSize(file, ScreenFontSize),
        .rightToLeft = file.readBool(RightToLeft, Checked, false),
        .unicodeExport = readUnicodeExport(file),
    };
}

void writeSettings(ProfileFile& file, const SettingsToSave& settings)
{
    file.writeString(ExportFont, Font, settings.exportFontName);
    file.writeString(ExportFont, Size, settings.exportSizeText);
    file.writeString(BaseFont, Font, settings.wpFontName);
    file.writeInteger(BaseFont, Size, settings.wpFontSize);
    file.writeInteger(ScreenFontSize, Size, settings.screenFontSize);
    file.writeBool(RightToLeft, Checked, settings.rightToLeft);
}

void writeUnicodeExport(ProfileFile& file, const UnicodeExportSettings& atStart,
                        const UnicodeExportSettings& now)
{
    if (now.exportAsUnicode != atStart.exportAsUnicode)
        file.writeBool(UnicodeExport, Export, now.exportAsUnicode);
    if (now.fontName != atStart.fontName)
        file.writeString(UnicodeExport, Font, now.fontName);
}

void saveSettings(const SettingsToSave& settings, const UnicodeExportSettings& unicodeAtStart,
                  const UnicodeExportSettings& unicodeNow)
{
    ProfileFile file(SettingsFileName);
    writeSettings(file, settings);
    writeUnicodeExport(file, unicodeAtStart, unicodeNow);
}
