// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/conversation/wordcommand.h"

#include "platform/core/codepage.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The statements' names, as the builder writes them; the parser takes them
// in any case.
constexpr QStringView FontStatement = u"Font";
constexpr QStringView PasteStatement = u"EditPaste";

// Writer takes no larger size.
constexpr double LargestPoints = 999.9;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A reading position in the text; every step either moves past what it
// wanted or leaves the position where it was.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_text[m_at]))
            ++m_at;
    }

    bool take(QChar c)
    {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    // A statement's name: letters only, as in WordBasic.
    QStringView word()
    {
        const qsizetype start = m_at;
        while (!atEnd() && m_text[m_at].isLetter() && m_text[m_at].unicode() < 0x80)
            ++m_at;
        return m_text.sliced(start, m_at - start);
    }

    // Everything up to the given character, which is not taken; none when the
    // text ends first.
    std::optional<QStringView> upTo(QChar c)
    {
        const qsizetype end = m_text.indexOf(c, m_at);
        if (end < 0)
            return std::nullopt;
        const QStringView piece = m_text.sliced(m_at, end - m_at);
        m_at = end;
        return piece;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// An integer or a decimal number of points that Writer can set; anything else
// is no size.
std::optional<double> pointsFrom(QStringView text)
{
    static const QRegularExpression number(u"\\A[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)\\z"_s);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double points = text.toDouble(&ok);
    if (!ok || points <= 0 || points > LargestPoints)
        return std::nullopt;
    return points;
}

// Font "name"[,size], after the statement's name.
std::optional<WordCommand> fontArguments(Reader& in)
{
    in.skipBlanks();
    if (!in.take(u'"'))
        return std::nullopt;
    const std::optional<QStringView> name = in.upTo(u'"');
    if (!name || name->isEmpty())
        return std::nullopt;
    in.take(u'"');
    in.skipBlanks();
    FontCommand font{name->toString(), std::nullopt};
    if (in.take(u',')) {
        const std::optional<QStringView> size = in.upTo(u']');
        if (!size)
            return std::nullopt;
        font.points = pointsFrom(size->trimmed());
    }
    return font;
}

// A character outside the code page (a font name the user typed) goes as '?'.
QByteArray ansiBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(CodePage::ansiByte(c).value_or('?')));
    return bytes;
}

std::optional<WordCommand> statement(Reader& in)
{
    if (!in.take(u'['))
        return std::nullopt;
    in.skipBlanks();
    const QStringView name = in.word();
    std::optional<WordCommand> command;
    if (name.compare(FontStatement, Qt::CaseInsensitive) == 0)
        command = fontArguments(in);
    else if (name.compare(PasteStatement, Qt::CaseInsensitive) == 0)
        command = EditPaste{};
    in.skipBlanks();
    if (!command || !in.take(u']'))
        return std::nullopt;
    return command;
}

} // namespace

std::optional<QList<WordCommand>> parseWordCommands(QStringView text)
{
    Reader in(text);
    QList<WordCommand> commands;
    in.skipBlanks();
    do {
        std::optional<WordCommand> command = statement(in);
        if (!command)
            return std::nullopt;
        commands.append(std::move(*command));
        in.skipBlanks();
    } while (!in.atEnd());
    return commands;
}

QByteArray WordBasic::font(const QString& name, const QString& sizeText)
{
    const QString command = u"[%1 \"%2\",%3]"_s.arg(FontStatement, name, sizeText.left(MaxLength));
    return ansiBytes(QStringView(command).left(MaxLength));
}

QByteArray WordBasic::editPaste()
{
    return ansiBytes(u"[%1]"_s.arg(PasteStatement));
}
