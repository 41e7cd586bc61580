// SPDX-License-Identifier: GPL-3.0-or-later

#include "MapEditor/chooseencoding.h"

#include "meaning/accents.h"
#include "meaning/codetext.h"
#include "meaning/encodinglibrary.h"
#include "meaning/fontmap.h"
#include "meaning/unicodefonts.h"
#include "meaning/unicodenames.h"
#include "platform/core/codepage.h"
#include "platform/forms/fontpages.h"
#include "platform/forms/glyphpainter.h"
#include "ui_chooseencoding.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString pointsText(const std::u32string& points)
{
    return CodeText::fromPoints(points);
}

// A sample cell: one slot a code, as wide as the row is high, each code's
// glyph (FontColumn: the font's own, drawn as the map editor draws it) or
// characters (CharactersColumn: in the row's Unicode family, a mark on a
// dotted circle) centred in its slot, so that the two cells of a row line
// up code by code.
class SampleDelegate : public QStyledItemDelegate {
public:
    SampleDelegate(const QFont& glyphFont, QObject* parent)
        : QStyledItemDelegate(parent), m_glyphFont(glyphFont)
    {
    }

    int slotWidth() const { return QFontMetrics(m_glyphFont).height() + 6; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        item.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const bool glyphs = index.column() == TChooseEncoding::FontColumn;
        QFont unicodeFont(index.data(TChooseEncoding::FamilyRole).toString());
        unicodeFont.setPixelSize(m_glyphFont.pixelSize());
        const QStringList texts = index.data(TChooseEncoding::TextsRole).toStringList();
        const int slot = slotWidth();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QRectF rect(option.rect.left() + 4 + i * slot, option.rect.top(), slot,
                              option.rect.height());
            const QString& text = texts[i];
            if (glyphs) {
                if (text.size() != 1)
                    continue;
                if (GlyphPainter::faceOf(m_glyphFont, text.front(), rect) ==
                    GlyphPainter::Face::Text) {
                    painter->setFont(m_glyphFont);
                    painter->drawText(rect, Qt::AlignCenter, text);
                } else {
                    GlyphPainter::drawFace(painter, m_glyphFont, text.front(), rect);
                }
            } else {
                painter->setFont(unicodeFont);
                painter->drawText(rect, Qt::AlignCenter, Accents::shown(text));
            }
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {TChooseEncoding::SampleSize * slotWidth() + 8, slotWidth()};
    }

private:
    QFont m_glyphFont;
};

// The codes' characters on the family's page, which the font draws.
QStringList pageTexts(const CodePage& page, const QList<int>& codes)
{
    QStringList characters;
    for (int code : codes)
        characters.append(QString(page.toChar(uchar(code))));
    return characters;
}

} // namespace

TChooseEncoding::TChooseEncoding(const EncodingLibrary& library, std::shared_ptr<const FontMap> map,
                                 const QFont& font, const QString& mapsFolder,
                                 const QString& current, QWidget* parent)
    : QDialog(parent), ui(new Ui::TChooseEncoding), m_map(std::move(map)),
      m_family(m_map->family()), m_mapsFolder(mapsFolder)
{
    ui->setupUi(this);
    setWindowTitle(u"Choose Encoding - %1"_s.arg(m_family));
    ui->FontLabel->setText(
        u"Which encoding are the codes of the font \"%1\" in? Each row shows your font's glyphs "
        u"on a few of the encoding's codes beside the characters the encoding gives them: "
        u"choose the one whose characters look like your glyphs."_s.arg(m_family));

    m_glyphFont = font;
    m_glyphFont.setStyleStrategy(QFont::NoFontMerging);
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : 20;
    m_glyphFont.setPixelSize(qBound(16, pixels, 28));

    m_encodings = library.all();
    std::stable_sort(m_encodings.begin(), m_encodings.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->name, b->name, Qt::CaseInsensitive) < 0;
    });

    const CodePage page = FontPages::forFamily(m_family);
    auto* model = new QStandardItemModel(0, ColumnCount, this);
    model->setHorizontalHeaderLabels(
        {u"Encoding"_s, u"Script"_s, u"Your font"_s, u"The encoding's characters"_s});
    QStringList scripts;
    for (const std::shared_ptr<const Encoding>& encoding : std::as_const(m_encodings)) {
        const QList<int> codes = sampleCodes(*encoding, *m_map);
        QVariantList codeList;
        QStringList texts;
        QStringList names;
        std::array<FontMap::Meaning, 256> meanings{};
        for (int code : codes) {
            codeList.append(code);
            const QString text = pointsText(encoding->codes[uchar(code)]);
            texts.append(text);
            meanings[uchar(code)] = {text, FontMap::Source::GlyphNames, {}, {}};
            QStringList pointNames;
            for (char32_t point : text.toUcs4())
                pointNames.append(UnicodeNames::name(point));
            names.append(u"%1 %2"_s.arg(CodeText::hex(uchar(code)), pointNames.join(u", "_s)));
        }
        const QString family = UnicodeFonts::covering(
            FontMap::fromMeanings(encoding->name, meanings, std::array<FontFace::Glyph, 256>{}));

        auto* name = new QStandardItem(encoding->name);
        name->setData(encoding->id, IdRole);
        QString tip = u"%1 (%2)"_s.arg(encoding->name, encoding->id);
        if (!encoding->aliases.isEmpty())
            tip += u"\nFonts: "_s + encoding->aliases.join(u", "_s);
        for (const QString& source : encoding->sources)
            tip += u"\nFrom: "_s + source;
        name->setToolTip(tip);
        auto* script = new QStandardItem(encoding->script);
        const QStringList onPage = pageTexts(page, codes);
        auto* glyphs = new QStandardItem(onPage.join(u' '));
        glyphs->setData(codeList, CodesRole);
        glyphs->setData(onPage, TextsRole);
        glyphs->setData(u"Your font's glyphs on codes %1"_s.arg([&] {
            QStringList hex;
            for (int code : codes)
                hex.append(CodeText::hex(uchar(code)));
            return hex.join(u' ');
        }()),
                        Qt::AccessibleTextRole);
        auto* characters = new QStandardItem(texts.join(u' '));
        characters->setData(codeList, CodesRole);
        characters->setData(texts, TextsRole);
        characters->setData(family, FamilyRole);
        characters->setData(names.join(u"; "_s), Qt::AccessibleTextRole);
        characters->setToolTip(names.join(u'\n'));
        for (QStandardItem* item : {name, script, glyphs, characters})
            item->setEditable(false);
        model->appendRow({name, script, glyphs, characters});
        if (!scripts.contains(encoding->script))
            scripts.append(encoding->script);
    }
    std::sort(scripts.begin(), scripts.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    ui->ScriptBox->addItem(u"All scripts"_s);
    ui->ScriptBox->addItems(scripts);

    QTableView* list = ui->EncodingList;
    list->setModel(model);
    auto* samples = new SampleDelegate(m_glyphFont, this);
    list->setItemDelegateForColumn(FontColumn, samples);
    list->setItemDelegateForColumn(CharactersColumn, samples);
    list->verticalHeader()->setDefaultSectionSize(
        qMax(samples->slotWidth(), list->verticalHeader()->defaultSectionSize()));
    QHeaderView* header = list->horizontalHeader();
    for (int column : {NameColumn, ScriptColumn, FontColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CharactersColumn, QHeaderView::Stretch);

    connect(ui->FindEdit, &QLineEdit::textChanged, this, &TChooseEncoding::FindEditChange);
    connect(ui->ScriptBox, &QComboBox::currentIndexChanged, this,
            &TChooseEncoding::ScriptBoxChange);
    connect(ui->OKButton, &QPushButton::clicked, this, &TChooseEncoding::OKButtonClick);
    connect(ui->NoEncodingButton, &QPushButton::clicked, this,
            &TChooseEncoding::NoEncodingButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &TChooseEncoding::CancelButtonClick);
    // Return is the default button's, wherever the focus is; the view's own
    // activation on Return would choose a second time.
    connect(list, &QAbstractItemView::doubleClicked, this, &TChooseEncoding::OKButtonClick);
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui->OKButton->setEnabled(currentRow() >= 0); });
    ui->FindEdit->installEventFilter(this);

    int start = 0;
    for (int row = 0; row < m_encodings.size(); ++row) {
        if (m_encodings[row]->id == current)
            start = row;
    }
    applyFilter();
    if (!m_encodings.isEmpty())
        list->setCurrentIndex(model->index(start, NameColumn));
    ui->OKButton->setEnabled(currentRow() >= 0);
    if (m_encodings.isEmpty())
        ui->StatusLabel->setText(u"No encoding is installed."_s);

    const QAbstractItemView* view = list;
    int columns = 0;
    for (int column = 0; column < ColumnCount; ++column)
        columns += qMax(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    const QMargins margins = layout()->contentsMargins();
    const int wanted = columns + 2 * list->frameWidth() +
                       list->verticalScrollBar()->sizeHint().width() + margins.left() +
                       margins.right();
    const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : wanted;
    resize(qMax(560, qMin(wanted, room)), 520);
    ui->FindEdit->setFocus();
}

TChooseEncoding::~TChooseEncoding()
{
    delete ui;
}

QList<int> TChooseEncoding::sampleCodes(const Encoding& encoding, const FontMap& map)
{
    struct Candidate {
        int code;
        int rank;
    };
    QList<Candidate> candidates;
    for (int code = 0x21; code < 256; ++code) {
        const std::u32string& points = encoding.codes[uchar(code)];
        if (points.empty())
            continue;
        const char32_t first = points.front();
        if (first < 0x20 || (first >= 0x7F && first <= 0x9F) || QChar::isSpace(first))
            continue;
        const QChar latin = CodePage().toChar(uchar(code));
        int rank = 0;
        if (map.glyph(uchar(code)).index != 0)
            rank += 4;
        if (points.size() != 1 || first != char32_t(latin.unicode()))
            rank += 2;
        if (QChar::isLetter(first))
            rank += 1;
        candidates.append({code, rank});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
    QList<int> codes;
    for (qsizetype i = 0; i < candidates.size() && i < SampleSize; ++i)
        codes.append(candidates[i].code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The arrows and page keys in the filter move in the list, so that a name
// typed and an arrow pressed choose without a mouse.
bool TChooseEncoding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->FindEdit && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(ui->EncodingList, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TChooseEncoding::applyFilter()
{
    const QString wanted = ui->FindEdit->text().simplified();
    const QString folded = EncodingLibrary::foldName(wanted);
    const QString script =
        ui->ScriptBox->currentIndex() > 0 ? ui->ScriptBox->currentText() : QString();
    const auto holds = [&](const QString& name) {
        return name.contains(wanted, Qt::CaseInsensitive) ||
               (!folded.isEmpty() && EncodingLibrary::foldName(name).contains(folded));
    };
    int shown = 0;
    for (int row = 0; row < m_encodings.size(); ++row) {
        const Encoding& encoding = *m_encodings[row];
        bool visible = script.isEmpty() || encoding.script == script;
        if (visible && !wanted.isEmpty())
            visible = holds(encoding.name) || holds(encoding.id) ||
                      std::any_of(encoding.aliases.begin(), encoding.aliases.end(), holds);
        ui->EncodingList->setRowHidden(row, !visible);
        shown += visible ? 1 : 0;
    }
    ui->CountLabel->setText(shown == 0   ? u"no encoding"_s
                            : shown == 1 ? u"1 encoding"_s
                                         : u"%1 encodings"_s.arg(shown));
    ui->CountLabel->setAccessibleName(ui->CountLabel->text());

    // The first row shown becomes current where the current one is hidden.
    QTableView* list = ui->EncodingList;
    if (currentRow() < 0) {
        list->setCurrentIndex({});
        for (int row = 0; row < m_encodings.size(); ++row) {
            if (!list->isRowHidden(row)) {
                list->setCurrentIndex(list->model()->index(row, NameColumn));
                break;
            }
        }
    }
    if (currentRow() >= 0)
        list->scrollTo(list->currentIndex());
    ui->OKButton->setEnabled(currentRow() >= 0);
}

int TChooseEncoding::currentRow() const
{
    const int row = ui->EncodingList->currentIndex().row();
    return row >= 0 && !ui->EncodingList->isRowHidden(row) ? row : -1;
}

void TChooseEncoding::FindEditChange(const QString&)
{
    applyFilter();
}

void TChooseEncoding::ScriptBoxChange(int)
{
    applyFilter();
}

void TChooseEncoding::OKButtonClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const Encoding& encoding = *m_encodings[row];
    QString error;
    if (!EncodingChoice::write(m_family, {encoding.id, FontFingerprint::of(m_family)}, m_mapsFolder,
                               &error)) {
        QMessageBox::warning(this, windowTitle(),
                             u"The choice is not kept:\n%1"_s.arg(
                                 error.isEmpty() ? u"it cannot be written"_s : error));
        return;
    }
    m_chosenId = encoding.id;
    accept();
}

void TChooseEncoding::NoEncodingButtonClick()
{
    QString error;
    if (!EncodingChoice::clear(m_family, m_mapsFolder, &error)) {
        QMessageBox::warning(this, windowTitle(),
                             u"The choice is not taken back:\n%1"_s.arg(
                                 error.isEmpty() ? u"it cannot be removed"_s : error));
        return;
    }
    m_chosenId.clear();
    accept();
}

void TChooseEncoding::CancelButtonClick()
{
    reject();
}
