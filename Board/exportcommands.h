#pragma once

#include <QByteArray>
#include <QString>

// The word processor commands of an export, as the bytes sent: Windows-1252
// text (the conversation adds the zero terminator). Each command is built in
// at most 255 characters; what would follow the 255th is dropped, closing
// bracket included.
namespace ExportCommands {

inline constexpr int MaxLength = 255;

// [Font "<name>",<size>]: the size box's text goes in as it stands, number or
// not, read as at most 255 characters.
QByteArray font(const QString& name, const QString& sizeText);
QByteArray editPaste();

} // namespace ExportCommands
