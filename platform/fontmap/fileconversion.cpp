#include "fileconversion.h"

#include "fontmaps.h"
#include "mapedits.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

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

bool writeAll(int out, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(out, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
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

    // Whole lines, or the file's last line.
    bool convert(const QByteArray& lines)
    {
        const UnicodeText::Result result = m_converter.convert(lines, m_options);
        for (int code = 0; code < 256; ++code) {
            m_unmeant[code] += result.unmeant[code];
            m_presumed[code] = m_presumed[code] || result.presumed[code];
        }
        return writeAll(m_out, result.text.toUtf8());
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
            std::fprintf(messages, "0x%02X: %s, %s\n", code, times(count).toLatin1().constData(),
                         why.toLocal8Bit().constData());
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
    const std::shared_ptr<const FontMap> map = maps.forFamily(options.family);
    if (!map->isFontFound())
        return fail(u"the font family \"%1\" is not installed."_s.arg(options.family));
    // A broken map would leave its codes to the font's names: a different
    // text from the one the user's map was written for.
    if (!map->editsError().isEmpty()) {
        return fail(u"the map editor's entries %1 do not compile: %2"_s.arg(map->editsFile(),
                                                                            map->editsError()));
    }
    if (!map->mapError().isEmpty())
        return fail(u"the map %1 does not compile: %2"_s.arg(map->mapFile(), map->mapError()));

    const UnicodeText converter(map);
    Conversion conversion(converter, options.text, out);
    const qsizetype blockBytes = std::max<qsizetype>(options.blockBytes, 1);
    QByteArray block(blockBytes, Qt::Uninitialized);
    // The start of a line whose end is still to come.
    QByteArray pending;
    const auto writeFailed = [&fail] {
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
                written = conversion.convert(QByteArray::fromRawData(data, whole));
            } else {
                pending.append(data, whole);
                written = conversion.convert(pending);
                pending.clear();
            }
            if (!written)
                return writeFailed();
        }
        pending.append(data + whole, got - whole);
    }
    if (!pending.isEmpty() && !conversion.convert(pending))
        return writeFailed();
    return conversion.report(messages);
}
