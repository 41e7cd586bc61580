// SPDX-License-Identifier: GPL-3.0-or-later

#include "MapEditor/mapmodel.h"

#include "meaning/accents.h"
#include "meaning/codetext.h"
#include "meaning/fontmap.h"
#include "meaning/mapedits.h"
#include "meaning/meaningtext.h"
#include "meaning/unicodenames.h"

#include <QBrush>
#include <QColor>

using namespace Qt::StringLiterals;

MapModel::MapModel(QObject* parent) : QAbstractTableModel(parent) {}

void MapModel::setPage(const CodePage& page)
{
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT dataChanged(index(1, GlyphColumn), index(CodeCount - 1, GlyphColumn), {Qt::DisplayRole});
}

void MapModel::setMap(std::shared_ptr<const FontMap> map)
{
    if (map == m_map)
        return;
    m_map = std::move(map);
    for (int code = 0; code < CodeCount; ++code) {
        QString& names = m_names[code];
        names.clear();
        if (!m_map || m_map->meaning(uchar(code)).source == FontMap::Source::Unknown)
            continue;
        for (char32_t point : m_map->meaning(uchar(code)).text.toUcs4()) {
            // ICU's labels for the nameless ("<control-0007>") are no names.
            const QString name = UnicodeNames::name(point);
            if (!name.isEmpty() && !name.startsWith(u'<'))
                names += name + u'\n';
        }
    }
    Q_EMIT dataChanged(index(0, 0), index(CodeCount - 1, ColumnCount - 1));
}

bool MapModel::shows(int code, Filter filter) const
{
    if (!m_map || code < 0 || code >= CodeCount)
        return true;
    const FontMap::Source source = m_map->meaning(uchar(code)).source;
    switch (filter) {
    case WithoutMeaning:
        return source == FontMap::Source::Unknown;
    case Presumed:
        return source == FontMap::Source::PresumedLatin;
    case YourEntries:
        return source == FontMap::Source::Edits;
    case AccentsToCheck:
        return !Accents::warning(*m_map, uchar(code)).isEmpty();
    case AllCodes:
        break;
    }
    return true;
}

bool MapModel::finds(int code, const QString& text) const
{
    if (code < 0 || code >= CodeCount)
        return false;
    const QString wanted = text.simplified();
    if (wanted.isEmpty())
        return true;
    bool isNumber = false;
    const int number = wanted.startsWith(u"0x"_s, Qt::CaseInsensitive)
                           ? wanted.mid(2).toInt(&isNumber, 16)
                           : wanted.toInt(&isNumber, 10);
    if (isNumber && number == code)
        return true;
    if (code != 0 && wanted == QString(m_page.toChar(uchar(code))))
        return true;
    if (!m_map || m_map->meaning(uchar(code)).source == FontMap::Source::Unknown)
        return false;
    if (m_map->meaning(uchar(code)).text.contains(wanted))
        return true;
    // One letter is in nearly every name: it finds its character alone.
    return wanted.size() > 1 && m_names[code].contains(wanted, Qt::CaseInsensitive);
}

int MapModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CodeCount;
}

int MapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MapModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto code = uchar(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return display(code, column);
    case Qt::ToolTipRole:
        return m_map ? MeaningText::toolTip(*m_map, code) : QVariant();
    case Qt::AccessibleTextRole:
        return accessibleText(code, column);
    case Qt::AccessibleDescriptionRole:
        if (m_map && column == GlyphColumn)
            return MeaningText::accessibleDescription(*m_map, code);
        return {};
    case CodePointsRole:
        if (m_map && column == MeaningColumn &&
            m_map->meaning(code).source != FontMap::Source::Unknown)
            return MapEdits::codePoints(m_map->meaning(code).text);
        return column == MeaningColumn ? QVariant(QString()) : QVariant();
    case Qt::ForegroundRole:
        return column == CheckColumn ? QVariant(QBrush(QColor(0xA0, 0x50, 0x00))) : QVariant();
    default:
        return {};
    }
}

QVariant MapModel::display(uchar code, int column) const
{
    switch (column) {
    case CodeColumn:
        return u"%1  %2"_s.arg(code, 3).arg(CodeText::hex(code));
    case GlyphColumn:
        return code == 0 ? QString() : QString(m_page.toChar(code));
    default:
        break;
    }
    if (!m_map)
        return {};
    const FontMap::Meaning& meaning = m_map->meaning(code);
    switch (column) {
    case MeaningColumn:
        if (meaning.source == FontMap::Source::Unknown)
            return QString();
        return shownMeaning(meaning.text) + u"   "_s + MapEdits::codePoints(meaning.text);
    case SourceColumn:
        return MeaningText::sourceText(*m_map, code);
    case CheckColumn:
        return Accents::warning(*m_map, code);
    default:
        return {};
    }
}

QVariant MapModel::accessibleText(uchar code, int column) const
{
    if (column == CodeColumn)
        return u"Code %1"_s.arg(code);
    if (!m_map)
        return {};
    switch (column) {
    case GlyphColumn:
        return u"Glyph of code %1: %2"_s.arg(code).arg(MeaningText::accessibleName(*m_map, code));
    case MeaningColumn:
        if (m_map->meaning(code).source == FontMap::Source::Unknown)
            return u"No meaning"_s;
        return u"Meaning: %1"_s.arg(MeaningText::accessibleName(*m_map, code));
    case CheckColumn: {
        // The whole reason for a screen reader: the glyph draws nothing of
        // its own width, so its meaning should be a mark that sits on a
        // letter.
        const QString warning = Accents::warning(*m_map, code);
        return warning.isEmpty() ? u"Nothing to check"_s
                                 : warning + u": the glyph has no advance, so its meaning "
                                             u"should be a combining mark"_s;
    }
    default:
        return {};
    }
}

QVariant MapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CodeColumn:
        return u"Code"_s;
    case GlyphColumn:
        return u"Glyph"_s;
    case MeaningColumn:
        return u"Meaning"_s;
    case SourceColumn:
        return u"Source"_s;
    case CheckColumn:
        return u"Check"_s;
    default:
        return {};
    }
}

Qt::ItemFlags MapModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == MeaningColumn ? flags | Qt::ItemIsEditable : flags;
}

QString MapModel::shownMeaning(const QString& text)
{
    return text.isEmpty() ? u"(no text)"_s : Accents::shown(text);
}
