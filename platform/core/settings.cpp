#include "settings.h"

#include "numbers.h"
#include "profilefile.h"

using namespace Qt::StringLiterals;

namespace {

const QString BaseFont = u"BaseFont"_s;
const QString ExportFont = u"ExportFont"_s;
const QString ScreenFontSize = u"ScreenFontSize"_s;
const QString RightToLeft = u"RightToLeft"_s;
const QString Font = u"Font"_s;
const QString Size = u"Size"_s;
const QString Checked = u"Checked"_s;
const QString DefaultFontName = u"System"_s;
constexpr qint32 DefaultSize = 12;

qint16 readSize(const ProfileFile& file, const QString& section)
{
    return Numbers::low16(file.readInteger(section, Size, DefaultSize));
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
