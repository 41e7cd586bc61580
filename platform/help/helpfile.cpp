// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/help/helpfile.h"

#include "platform/core/regularfile.h"

#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

const QString MagicLine = u"ORVALIS HELP 1"_s;
const QString MagicPrefix = u"ORVALIS HELP "_s;
const QString PageKeyword = u"@page"_s;
const QString Scheme = u"help"_s;

std::optional<HelpFile> failure(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

QString atLine(qsizetype number, const QString& what)
{
    return u"line %1: %2"_s.arg(number).arg(what);
}

QString magicError(QStringView firstLine)
{
    if (firstLine.startsWith(MagicPrefix)) {
        bool isNumber = false;
        const int version = firstLine.sliced(MagicPrefix.size()).toInt(&isNumber);
        if (isNumber)
            return u"it is a help file of version %1, which this program cannot read"_s.arg(
                version);
    }
    return u"it is not an Orvalis help file (its first line is not \"%1\")"_s.arg(MagicLine);
}

bool isPageLine(QStringView line)
{
    return line.startsWith(PageKeyword) &&
           (line.size() == PageKeyword.size() || line.at(PageKeyword.size()).isSpace());
}

bool isIgnorableOutsidePage(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u'#');
}

// Builds the pages line by line; the parser's only state is the page being
// filled.
class HelpFileBuilder {
public:
    HelpFileBuilder(QList<HelpFile::Page>& pages, QHash<QString, qsizetype>& index)
        : m_pages(pages), m_index(index)
    {
    }

    // Returns the reason when the line is wrong.
    QString add(QStringView line, qsizetype number)
    {
        if (isPageLine(line))
            return startPage(line.sliced(PageKeyword.size()).trimmed(), number);
        if (m_pages.isEmpty())
            return isIgnorableOutsidePage(line) ? QString()
                                                : atLine(number, u"text stands outside a page"_s);
        m_pages.back().html.append(line).append(u'\n');
        return {};
    }

private:
    QString startPage(QStringView header, qsizetype number)
    {
        qsizetype space = 0;
        while (space < header.size() && !header.at(space).isSpace())
            ++space;
        const QStringView id = header.first(space);
        const QString title = header.sliced(space).toString().simplified();
        if (id.isEmpty())
            return atLine(number, u"a page needs an id and a title"_s);
        if (!HelpFile::isValidId(id))
            return atLine(number, u"the page id \"%1\" may hold only letters, digits, \"-\" and "
                                  u"\"_\""_s.arg(id));
        if (title.isEmpty())
            return atLine(number, u"the page \"%1\" has no title"_s.arg(id));
        if (m_index.contains(id.toString()))
            return atLine(number, u"there is already a page \"%1\""_s.arg(id));
        m_index.insert(id.toString(), m_pages.size());
        m_pages.append({id.toString(), title, QString()});
        return {};
    }

    QList<HelpFile::Page>& m_pages;
    QHash<QString, qsizetype>& m_index;
};

} // namespace

std::optional<HelpFile> HelpFile::parse(const QByteArray& data, QString* error)
{
    if (data.isEmpty())
        return failure(error, u"the file is empty"_s);
    if (data.contains('\0'))
        return failure(error, u"it holds binary data, not text"_s);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return failure(error, u"it is not UTF-8 text"_s);

    HelpFile file;
    HelpFileBuilder builder(file.m_pages, file.m_index);
    qsizetype number = 0;
    QStringView lines(text);
    // A line end ends the last line; it starts no empty one after it.
    if (lines.endsWith(u'\n'))
        lines.chop(1);
    for (QStringView line : lines.tokenize(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (number == 1) {
            if (line.trimmed() != MagicLine)
                return failure(error, magicError(line.trimmed()));
            continue;
        }
        if (const QString reason = builder.add(line, number); !reason.isEmpty())
            return failure(error, reason);
    }
    if (file.m_pages.isEmpty())
        return failure(error, u"it holds no pages"_s);
    return file;
}

std::optional<HelpFile> HelpFile::read(const QString& path, QString* error)
{
    const QString tooLarge =
        u"it is larger than %1 MB, too large for a help file"_s.arg(MaxSize / (1024 * 1024));
    if (path.isEmpty())
        return failure(error, u"no help file was named"_s);
    // Pipes and devices could block the open or never end the read.
    QFile file(path);
    QString why;
    switch (RegularFile::open(file, &why)) {
    case RegularFile::Status::Opened:
        break;
    case RegularFile::Status::Missing:
        return failure(error, u"there is no such file"_s);
    case RegularFile::Status::Folder:
    case RegularFile::Status::NotRegular:
        return failure(error, why);
    case RegularFile::Status::Failed:
        return failure(error, u"it cannot be read (%1)"_s.arg(why));
    }
    if (file.size() > MaxSize)
        return failure(error, tooLarge);
    const QByteArray data = file.read(MaxSize + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(error, u"it cannot be read (%1)"_s.arg(file.errorString()));
    if (data.size() > MaxSize)
        return failure(error, tooLarge);
    return parse(data, error);
}

const HelpFile::Page* HelpFile::page(const QString& id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? nullptr : &m_pages.at(*found);
}

QUrl HelpFile::pageUrl(const QString& id)
{
    QUrl url;
    url.setScheme(Scheme);
    url.setPath(id);
    return url;
}

QString HelpFile::pageId(const QUrl& url)
{
    if (url.scheme() != Scheme || !url.authority().isEmpty())
        return {};
    const QString path = url.path();
    return isValidId(path) ? path : QString();
}

bool HelpFile::isValidId(QStringView id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const bool ascii = c.unicode() < 128;
        if (!ascii || !(c.isLetterOrNumber() || c == u'-' || c == u'_'))
            return false;
    }
    return true;
}
