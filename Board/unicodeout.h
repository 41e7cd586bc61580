// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class FontMap;
class FontMaps;
class QWidget;

// A phrase on its way out of the program as Unicode text (Copy as Unicode,
// Export as Unicode): converted through the family's meanings, and where
// codes of it have none, the user asked first (UnicodeQuestion shows what
// UnmeantCodes decides).
namespace UnicodeOut {

// How long Copy and Export as Unicode wait for the family's map files while
// they are being read: the two files' readings and their helpers' start.
inline constexpr int MapsWaitMs = 2 * 5000 + 1000;

// The text to send, or none when the user cancelled. While the family's map
// files are being read the text waits for them (repainting, taking no
// input, MapsWaitMs at most), so that it comes from the user's map. Confirming the presumed
// meanings writes them into the family's edits file, converts again with the
// new map and asks again only if codes are still without a meaning (without
// offering to confirm a second time). A confirm that cannot be written is
// reported in the error box, and the question comes again.
std::optional<QString> textToSend(FontMaps& maps, const QString& family, const QByteArray& phrase,
                                  bool rightToLeft, const QString& goButton, QWidget* parent);

// Writes the presumed meanings of the codes (their meanings in the map) as
// entries of the family's edits file, beside the entries already there.
// False and a message when the file cannot be read or written; a file that
// cannot be read is left as it is, so that none of its entries is lost.
bool confirmPresumed(const FontMap& map, const QList<uchar>& codes, const QString& mapsFolder,
                     QString* error);

// Puts the text on the clipboard as Unicode text alone (UTF-8 first, no code
// page format), for Copy as Unicode and Export as Unicode.
void toClipboard(const QString& text);

// The family the text goes out in: the one the user chose, else (chosen
// empty) the default for the export family's map.
QString fontFamily(FontMaps& maps, const QString& exportFamily, const QString& chosen);

// Unicode Font...: the family chooser, starting on `current`. The family
// chosen, cut as the settings file keeps a font's name, or none after
// Cancel. Only the family is chosen: the export size box gives the size.
std::optional<QString> chooseFontFamily(const QString& current, QWidget* parent);

} // namespace UnicodeOut
