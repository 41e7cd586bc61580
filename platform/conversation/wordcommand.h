// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

// The two WordBasic statements of the conversation: the program builds them
// (WordBasic::font, WordBasic::editPaste) and the companion parses them
// (parseWordCommands) and carries them out.
//
// [Font "name",size] sets the font at the insertion point. The size is in
// points and may have decimals; a size that is no number leaves the size as
// it was, and then there is none here.
struct FontCommand {
    QString name;
    std::optional<double> points;

    friend bool operator==(const FontCommand&, const FontCommand&) = default;
};

// [EditPaste] inserts the clipboard's text at the insertion point. The
// client may have handed that text over with the command (a Clipboard poke);
// the parser never fills it in, the server does.
struct EditPaste {
    std::optional<QString> text;

    friend bool operator==(const EditPaste&, const EditPaste&) = default;
};

using WordCommand = std::variant<FontCommand, EditPaste>;

// One execute transaction's text: one or more bracketed statements, and
// nothing else but blanks around them. Anything the parser does not know in
// full gives none, so that nothing of it is carried out.
std::optional<QList<WordCommand>> parseWordCommands(QStringView text);

namespace WordBasic {

// The commands as the program sends them: Windows-1252 text (the
// conversation adds the zero terminator), a character outside the code page
// as '?'. Each command is built in at most MaxLength characters; what would
// follow the 255th is dropped, closing bracket included.
inline constexpr int MaxLength = 255;

// [Font "<name>",<size>]: the name goes in as it stands (one holding a quote
// makes a command that the parser refuses), and so does the size box's text,
// number or not, read as at most 255 characters.
QByteArray font(const QString& name, const QString& sizeText);
QByteArray editPaste();

} // namespace WordBasic
