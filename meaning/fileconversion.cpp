// SPDX-License-Identifier: GPL-3.0-or-later

#include "meaning/fileconversion.h"

#include "meaning/codetext.h"
#include "meaning/filedescriptor.h"
#include "meaning/fontface.h"
#include "meaning/fontmaps.h"
#include "meaning/mapedits.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Controls (and line and paragraph separators) written out, so that a
// message stays one line whatever a name or TECkit's text holds; with
// `quotes`, double quotes and backslashes too, for a text between quotes.
QString escaped(const QString& text, bool quotes)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (quotes && (c == u'"' || c == u'\\'))
            out += u'\\' + QChar(c);
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                 category == QChar::Separator_Paragraph)
            out += u"\\u{%1}"_s.arg(uint(c), 4, 16, QChar(u'0'));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// A name the user gave (a family) between double quotes.
QString quoted(const QString& name)
{
    return u'"' + escaped(name, true) + u'"';
}

// A file name (named after a family): as it is when nothing in it needs
// writing out, quoted otherwise.
QString fileName(const QString& name)
{
    const QString plain = escaped(name, true);
    return plain == name ? name : u'"' + plain + u'"';
}

// TECkit gives a line per fault; the message takes them on one line.
QString oneLine(const QString& message)
{
    QStringList lines = message.split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = escaped(line, false);
    return lines.join(u"; "_s);
}

// A map that is there but cannot be read says so, not that it does not
// compile.
QString whatIsWrong(const QString& error, const QString& failsToCompile)
{
    const QString unreadable = u"cannot be read: "_s;
    return error.startsWith(unreadable) ? unreadable + oneLine(error.mid(unreadable.size()))
                                        : failsToCompile + u": "_s + oneLine(error);
}

void say(std::FILE* messages, const QString& line)
{
    std::fprintf(messages, "orvalis: %s\n", line.toLocal8Bit().constData());
}

qsizetype readSome(int in, char* data, qsizetype size)
{
    for (;;) {
        const ssize_t got = ::read(in, data, std::size_t(size));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

QString times(quint64 count)
{
    return count == 1 ? u"1 time"_s : u"%1 times"_s.arg(count);
}

class Conversion {
public:
    Conversion(const UnicodeText& converter, UnicodeText::Options options, int out)
        : m_converter(converter), m_options(options), m_out(out)
    {
    }

    // Whole lines, or the file's last line: false when they cannot be
    // written, or when a map failed converting them (failure says which and
    // why, and nothing of these lines is written).
    bool convert(const QByteArray& lines, QString* failure)
    {
        const UnicodeText::Result result = m_converter.convert(lines, m_options);
        if (!result.mapFailures.isEmpty()) {
            const UnicodeText::Result::MapFailure& failed = result.mapFailures.constFirst();
            const bool edits = failed.fileName == m_converter.map().editsFile();
            *failure = u"%1 %2 could not convert the text: %3"_s.arg(
                edits ? u"the map editor's entries"_s : u"the map"_s, fileName(failed.fileName),
                oneLine(failed.message));
            return false;
        }
        for (int code = 0; code < 256; ++code) {
            m_unmeant[code] += result.unmeant[code];
            m_presumed[code] = m_presumed[code] || result.presumed[code];
        }
        return FileDescriptor::writeAll(m_out, result.text.toUtf8());
    }

    FileConversion::Status report(std::FILE* messages) const
    {
        quint64 total = 0;
        int codes = 0;
        for (int code = 0; code < 256; ++code) {
            const quint64 count = m_unmeant[code];
            if (!count)
                continue;
            total += count;
            ++codes;
            const QString why =
                m_presumed[code]
                    ? u"only presumed to be %1 from the font's Latin names (--presumed-ok takes it)"_s
                          .arg(MapEdits::codePoints(m_converter.map().meaning(uchar(code)).text))
                    : u"no Unicode meaning"_s;
            std::fprintf(messages, "%s: %s, %s\n",
                         CodeText::hex(uchar(code)).toLatin1().constData(),
                         times(count).toLatin1().constData(), why.toLocal8Bit().constData());
        }
        if (!total)
            return FileConversion::AllMeant;
        say(messages,
            u"%1 %2 without a Unicode meaning, %3 in all, written as U+F000 + code."_s.arg(
                QString::number(codes), codes == 1 ? u"code"_s : u"codes"_s, times(total)));
        return FileConversion::SomeWithoutMeaning;
    }

private:
    const UnicodeText& m_converter;
    UnicodeText::Options m_options;
    int m_out;
    std::array<quint64, 256> m_unmeant{};
    std::array<bool, 256> m_presumed{};
};

} // namespace

FileConversion::Status FileConversion::run(const Options& options, int in, int out,
                                           std::FILE* messages)
{
    const auto fail = [messages](const QString& message) {
        say(messages, message);
        return BadInput;
    };
    if (options.family.isEmpty())
        return fail(u"--convert needs the name of a font family."_s);
    FontMaps maps(options.mapsFolder.isEmpty() ? FontMaps::defaultMapsFolder()
                                               : options.mapsFolder);
    maps.setForcedEncoding(options.encoding);
    // The maps are named after the family as fontconfig spells it, whatever
    // case the user typed it in.
    // A text in a font that is not installed here (a document from someone
    // else) converts all the same where the library knows its encoding, by
    // the family's name or by --encoding.
    const QString installed = FontFace::installedFamily(options.family);
    const QString family = installed.isEmpty() ? options.family : installed;
    const std::shared_ptr<const FontMap> map = maps.forFamily(family);
    if (!map->isFontFound() && !map->encodingInForce().encoding)
        return fail(u"the font family %1 is not installed."_s.arg(quoted(options.family)));
    // A broken map would leave its codes to the font's names: a different
    // text from the one the user's map was written for.
    if (!map->editsError().isEmpty()) {
        return fail(u"the map editor's entries %1 %2"_s.arg(
            fileName(map->editsFile()), whatIsWrong(map->editsError(), u"do not compile"_s)));
    }
    if (!map->mapError().isEmpty()) {
        return fail(u"the map %1 %2"_s.arg(fileName(map->mapFile()),
                                           whatIsWrong(map->mapError(), u"does not compile"_s)));
    }

    const EncodingInForce& encoding = map->encodingInForce();
    if (encoding.reason == EncodingInForce::Reason::Ambiguous) {
        say(messages, u"the font family %1: %2 (--encoding takes one)."_s.arg(
                          quoted(family), escaped(encoding.reasonText(), false)));
    }

    const UnicodeText converter(map);
    Conversion conversion(converter, options.text, out);
    const qsizetype blockBytes = std::max<qsizetype>(options.blockBytes, 1);
    QByteArray block(blockBytes, Qt::Uninitialized);
    // The start of a line whose end is still to come.
    QByteArray pending;
    // A map that crashes TECkit (in the map helper) or never finishes: the
    // text up to the lines it failed on stays written.
    QString mapFailure;
    const auto writeFailed = [&fail, &mapFailure] {
        if (!mapFailure.isEmpty())
            return fail(mapFailure);
        return fail(
            u"cannot write the text: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno))));
    };
    for (;;) {
        const qsizetype got = readSome(in, block.data(), blockBytes);
        if (got < 0)
            return fail(
                u"cannot read the file: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (got == 0)
            break;
        const char* data = block.constData();
        const auto* firstFeed = static_cast<const char*>(std::memchr(data, '\n', std::size_t(got)));
        const auto* lastFeed = static_cast<const char*>(::memrchr(data, '\n', std::size_t(got)));
        // The pending line ends at the first line feed, if this block has one.
        if (pending.size() + (firstFeed ? firstFeed - data : got) > MaxLineBytes) {
            return fail(u"a line is longer than %1 MiB: this is no text file."_s.arg(
                MaxLineBytes / (1024 * 1024)));
        }
        const qsizetype whole = lastFeed ? lastFeed - data + 1 : 0;
        if (whole > 0) {
            bool written = false;
            if (pending.isEmpty()) {
                written = conversion.convert(QByteArray::fromRawData(data, whole), &mapFailure);
            } else {
                pending.append(data, whole);
                written = conversion.convert(pending, &mapFailure);
                pending.clear();
            }
            if (!written)
                return writeFailed();
        }
        pending.append(data + whole, got - whole);
    }
    if (!pending.isEmpty() && !conversion.convert(pending, &mapFailure))
        return writeFailed();
    return conversion.report(messages);
}
