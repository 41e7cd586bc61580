#include "exportcommands.h"

#include "codepage.h"

namespace ExportCommands {

namespace {

// A character outside the code page (a font name the user typed) goes as '?'.
QByteArray ansiBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(CodePage::ansiByte(c).value_or('?')));
    return bytes;
}

} // namespace

QByteArray font(const QString& name, const QString& sizeText)
{
    const QString command = QStringLiteral("[Font \"%1\",%2]").arg(name, sizeText.left(MaxLength));
    return ansiBytes(command.left(MaxLength));
}

QByteArray editPaste()
{
    return QByteArrayLiteral("[EditPaste]");
}

} // namespace ExportCommands
