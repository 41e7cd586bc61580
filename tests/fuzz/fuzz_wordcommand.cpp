// SPDX-License-Identifier: GPL-3.0-or-later
// The companion's command parser on the bytes a client can send: decoded as
// the server decodes them, then parsed. Whatever it accepts must be only the
// two statements, with a font name and size Writer can take, and must read
// back the same when written out again, by this target's writer and, for a
// font command that fits in one, by the program's builder.
#include "fuzzcheck.h"
#include "platform/conversation/wordcommand.h"
#include "platform/core/codepage.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

QString written(const QList<WordCommand>& commands)
{
    QString text;
    for (const WordCommand& command : commands) {
        if (const auto* font = std::get_if<FontCommand>(&command)) {
            text += u"[Font \""_s + font->name + u'"';
            if (font->points)
                text += u',' + QString::number(*font->points, 'f', QLocale::FloatingPointShortest);
            text += u']';
        } else {
            text += u"[EditPaste]"_s;
        }
    }
    return text;
}

// The program's font command for what the parser took, read as the companion
// reads it; none when the command would be cut.
std::optional<QList<WordCommand>> rebuilt(const FontCommand& font)
{
    const QString size = font.points
                             ? QString::number(*font.points, 'f', QLocale::FloatingPointShortest)
                             : QString();
    if (font.name.size() + size.size() + 10 > WordBasic::MaxLength)
        return std::nullopt;
    return parseWordCommands(CodePage().toText(WordBasic::font(font.name, size)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = CodePage().toText(bytes);
    const std::optional<QList<WordCommand>> commands = parseWordCommands(text);
    if (!commands)
        return 0;

    check(!commands->isEmpty(), "accepted nothing");
    check(text.contains(u'[') && text.trimmed().endsWith(u']'), "accepted text outside brackets");
    for (const WordCommand& command : *commands) {
        if (const auto* font = std::get_if<FontCommand>(&command)) {
            check(!font->name.isEmpty(), "empty font name");
            check(!font->name.contains(u'"'), "quote inside a font name");
            check(text.contains(font->name), "font name not taken from the text");
            if (font->points)
                check(*font->points > 0 && *font->points <= 999.9, "size out of range");
            if (const auto again = rebuilt(*font))
                check(*again == QList<WordCommand>{*font}, "built font command reads back");
        }
    }
    check(parseWordCommands(written(*commands)) == commands, "written commands read back");
    return 0;
}
