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

// The text to send, or none when the user cancelled. Confirming the presumed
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

} // namespace UnicodeOut
