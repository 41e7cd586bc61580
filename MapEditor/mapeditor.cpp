// SPDX-License-Identifier: GPL-3.0-or-later

#include "MapEditor/mapeditor.h"

#include "MapEditor/chooseencoding.h"
#include "MapEditor/mapmodel.h"
#include "meaning/codetext.h"
#include "meaning/fontmaps.h"
#include "platform/forms/dialogfont.h"
#include "platform/forms/fontpages.h"
#include "platform/forms/glyphpainter.h"
#include "ui_mapeditor.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The glyph cells drawn in the export font alone, through GlyphPainter where
// Qt's text drawing would show something else (a glyph the font lacks, an
// accent without advance hung off its cell).
class GlyphDelegate : public QStyledItemDelegate {
public:
    GlyphDelegate(const QFont& font, QObject* parent) : QStyledItemDelegate(parent), m_font(font) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        GlyphPainter::drawCell(painter, item, m_font, item.text);
    }

    // Wide enough for the glyph as it is drawn in the export font (an accent
    // without advance by its ink, a hidden character by the font's own
    // advance, a missing glyph as a faint mark), and never narrower than the
    // row is high.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(m_font);
        const QString text = index.data(Qt::DisplayRole).toString();
        int glyph = metrics.height();
        if (text.size() == 1) {
            const QChar c = text.front();
            // Only the width is asked: a glyph taller than the row is drawn
            // shrunk into it, no wider than its ink.
            const QRectF row(0, 0, 4 * metrics.height(), metrics.height());
            switch (GlyphPainter::faceOf(m_font, c, row)) {
            case GlyphPainter::Face::Text:
            case GlyphPainter::Face::Outside:
                glyph = std::max(
                    {glyph, metrics.horizontalAdvance(c), metrics.boundingRect(c).width()});
                break;
            case GlyphPainter::Face::ZeroWidth:
                glyph = qMax(glyph, metrics.boundingRect(c).width());
                break;
            case GlyphPainter::Face::Hidden:
                glyph = qMax(glyph, qCeil(GlyphPainter::advance(m_font, c)));
                break;
            case GlyphPainter::Face::Missing:
                break;
            }
        }
        // Not the item's own hint, which measures the character in the
        // table's font, where a tab is a tab stop wide.
        return {glyph + 8, metrics.height() + 6};
    }

private:
    QFont m_font;
};

// The meaning's editor: a line that starts from the code points (so that an
// accent is seen and changed as what it is), and hands the typed text over
// on Enter or when the focus leaves, instead of storing it in the table.
class MeaningDelegate : public QStyledItemDelegate {
public:
    MeaningDelegate(std::function<void(int row, const QString&)> commit, QObject* parent)
        : QStyledItemDelegate(parent), m_commit(std::move(commit))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        line->setAccessibleName(u"Meaning of code %1"_s.arg(index.row()));
        line->setPlaceholderText(u"U+03B1, or the character"_s);
        return line;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = static_cast<QLineEdit*>(editor);
        line->setText(index.data(MapModel::CodePointsRole).toString());
        line->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        if (typed != index.data(MapModel::CodePointsRole).toString())
            m_commit(index.row(), typed);
    }

private:
    std::function<void(int, const QString&)> m_commit;
};

} // namespace

TMapEditor::TMapEditor(FontMaps& maps, const QFont& font, QWidget* parent)
    : QDialog(parent), ui(new Ui::TMapEditor), m_maps(maps),
      m_family(font.families().isEmpty() ? font.family() : font.families().first()),
      m_model(new MapModel(this))
{
    ui->setupUi(this);
    setWindowTitle(u"Edit Map - %1"_s.arg(m_family));
    ui->FontLabel->setText(u"Meanings of the codes of the font \"%1\"; your entries come first "
                           u"and are kept as soon as you make them."_s.arg(m_family));

    // The export font alone, at its own size within what a row can show.
    m_glyphFont = font;
    m_glyphFont.setStyleStrategy(QFont::NoFontMerging);
    const int pixels = font.pixelSize() > 0
                           ? font.pixelSize()
                           : DialogFont::pixelHeight(qMax(1, qRound(font.pointSizeF())));
    m_glyphFont.setPixelSize(qBound(14, pixels, 40));

    m_model->setPage(FontPages::forFamily(m_family));
    QTableView* table = ui->CodeTable;
    table->setModel(m_model);
    table->setAccessibleName(u"Codes of the font %1"_s.arg(m_family));
    table->setItemDelegateForColumn(MapModel::GlyphColumn, new GlyphDelegate(m_glyphFont, this));
    table->setItemDelegateForColumn(
        MapModel::MeaningColumn,
        new MeaningDelegate(
            [this](int row, const QString& typed) {
                // After the editor has closed: the table is filled again,
                // which an open editor forbids.
                QMetaObject::invokeMethod(
                    this, [this, row, typed] { commitMeaning(uchar(row), typed); },
                    Qt::QueuedConnection);
            },
            this));
    const int rowHeight =
        qMax(QFontMetrics(m_glyphFont).height() + 6, table->verticalHeader()->defaultSectionSize());
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Every column as wide as its texts in the fonts they are shown in (the
    // platform's font differs between X11 and Wayland), and the source,
    // the longest, takes whatever width is left.
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    for (int column : {MapModel::CodeColumn, MapModel::GlyphColumn, MapModel::MeaningColumn,
                       MapModel::CheckColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(MapModel::SourceColumn, QHeaderView::Stretch);

    connect(ui->FilterBox, &QComboBox::currentIndexChanged, this, &TMapEditor::FilterBoxChange);
    connect(ui->FindEdit, &QLineEdit::textChanged, this, &TMapEditor::FindEditChange);
    connect(ui->ImportButton, &QPushButton::clicked, this, &TMapEditor::ImportButtonClick);
    connect(ui->ChooseEncodingButton, &QPushButton::clicked, this,
            &TMapEditor::ChooseEncodingButtonClick);
    connect(ui->ExportButton, &QPushButton::clicked, this, &TMapEditor::ExportButtonClick);
    connect(ui->ClearButton, &QPushButton::clicked, this, &TMapEditor::ClearButtonClick);
    connect(ui->CloseButton, &QPushButton::clicked, this, &TMapEditor::CloseButtonClick);
    // Enter on a row (the platform's activation) edits its meaning.
    connect(table, &QTableView::activated, this, [table](const QModelIndex& index) {
        table->edit(index.siblingAtColumn(MapModel::MeaningColumn));
    });
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateClearButton(); });
    table->installEventFilter(this);
    ui->FindEdit->installEventFilter(this);

    reload();
    // Wide enough for every column's texts, the sources too, where the
    // screen has room for it.
    const QAbstractItemView* view = table; // QTableView hides the hint it overrides
    int columns = 0;
    for (int column = 0; column < MapModel::ColumnCount; ++column)
        columns += qMax(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    const QMargins margins = layout()->contentsMargins();
    const int wanted = columns + 2 * table->frameWidth() +
                       table->verticalScrollBar()->sizeHint().width() + margins.left() +
                       margins.right();
    const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : wanted;
    resize(qMax(640, qMin(wanted, room)), 480);
    setCurrentCode('a');
    table->setFocus();
}

TMapEditor::~TMapEditor()
{
    delete ui;
}

// Delete on a row clears its entry; the table itself would ignore the key.
// A meaning's line editor takes its own Delete, which never reaches here.
bool TMapEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->CodeTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & ~Qt::KeypadModifier)) {
            ClearButtonClick();
            return true;
        }
    }
    // From the find field the arrow down goes on to the codes it found.
    if (watched == ui->FindEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        ui->CodeTable->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Another program's map editor on the same family may have saved entries
// while this window was in the background. FontMaps builds the map again
// once the file's stamp has changed, and then the entries are read afresh;
// never under an open line editor, whose row would be filled under it.
void TMapEditor::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // Only the current row's meaning is ever edited.
    const QTableView* table = ui->CodeTable;
    if (table->indexWidget(table->currentIndex().siblingAtColumn(MapModel::MeaningColumn)))
        return;
    if (m_maps.forFamily(m_family) != m_model->map())
        reload();
}

void TMapEditor::reload()
{
    const std::shared_ptr<const FontMap> map = m_maps.forFamily(m_family);
    QString entriesError;
    m_entries = MapEdits::read(m_family, m_maps.mapsFolder(), &entriesError);

    QStringList problems;
    if (!entriesError.isEmpty())
        problems.append(u"Your entries file %1 cannot be read, so no entry can be kept until it "
                        u"is mended or removed: %2"_s.arg(map->editsFile(), entriesError));
    if (!map->mapError().isEmpty())
        problems.append(u"Your map %1 cannot be used: %2"_s.arg(map->mapFile(), map->mapError()));
    if (!map->isFontFound())
        problems.append(u"No font of the family \"%1\" is installed."_s.arg(m_family));
    if (!problems.isEmpty())
        ui->StatusLabel->setText(problems.join(u'\n'));

    m_model->setMap(map);
    showEncoding();
    applyFilter();
    updateClearButton();
}

void TMapEditor::showEncoding()
{
    const EncodingInForce& inForce = m_model->map()->encodingInForce();
    QString text;
    switch (inForce.reason) {
    case EncodingInForce::Reason::None:
        text =
            u"No encoding of the program's library is in force for \"%1\": none is "
            u"chosen, and none is recognised by the font's name or by its codes and widths."_s.arg(
                m_family);
        break;
    case EncodingInForce::Reason::Ambiguous:
        text = u"No encoding is in force: %1. Choose the one the font is in."_s.arg(
            inForce.reasonText());
        break;
    default:
        text = u"Encoding in force: %1 (%2), %3."_s.arg(inForce.encoding->name,
                                                        inForce.encoding->id, inForce.reasonText());
        if (inForce.reason == EncodingInForce::Reason::Forced)
            text += u" It is taken before any choice while the program runs with --encoding."_s;
        break;
    }
    ui->EncodingLabel->setText(text);
    ui->EncodingLabel->setAccessibleName(text);
}

void TMapEditor::commitMeaning(uchar code, const QString& typed)
{
    QString why;
    const std::optional<QString> meaning = MapEdits::parseMeaning(typed, &why);
    if (!meaning) {
        ui->StatusLabel->setText(u"Code %1 (%2): \"%3\" is not kept: %4."_s.arg(code).arg(
            CodeText::hex(code), typed, why));
        QApplication::beep();
        return;
    }
    if (meaning->isEmpty() && !m_entries.contains(code))
        return;
    const QString what =
        meaning->isEmpty()
            ? u"Your entry for code %1 (%2) is cleared."_s.arg(code).arg(CodeText::hex(code))
            : u"Code %1 (%2) now means %3 (%4)."_s.arg(code).arg(CodeText::hex(code),
                                                                 MapModel::shownMeaning(*meaning),
                                                                 MapEdits::codePoints(*meaning));
    keep(code, *meaning, what);
}

void TMapEditor::keep(uchar code, const QString& meaning, const QString& what)
{
    // The file is read again under its lock and only this code changes in
    // it, so the entries another program has saved since stay; one that
    // cannot be read refuses the save.
    QString error;
    if (!MapEdits::save(m_family, m_maps.mapsFolder(), {{code, meaning}}, &error)) {
        QMessageBox::warning(
            this, windowTitle(),
            u"The entry is not kept, and your entries stay as they were:\n%1"_s.arg(
                error.isEmpty() ? u"it cannot be written"_s : error));
        reload();
        return;
    }
    const int row = ui->CodeTable->currentIndex().row();
    reload();
    ui->StatusLabel->setText(what);
    if (row >= 0)
        setCurrentCode(row);
}

void TMapEditor::applyFilter()
{
    int shown = 0;
    for (int code = 0; code < MapModel::CodeCount; ++code) {
        const bool visible =
            m_model->shows(code, MapModel::Filter(ui->FilterBox->currentIndex())) &&
            m_model->finds(code, ui->FindEdit->text());
        ui->CodeTable->setRowHidden(code, !visible);
        shown += visible ? 1 : 0;
    }
    ui->CountLabel->setText(shown == 0   ? u"no code"_s
                            : shown == 1 ? u"1 code"_s
                                         : u"%1 codes"_s.arg(shown));
    ui->CountLabel->setAccessibleName(ui->CountLabel->text());
}

void TMapEditor::FilterBoxChange(int)
{
    applyFilter();
    showFirstCode();
}

void TMapEditor::FindEditChange(const QString&)
{
    applyFilter();
    showFirstCode();
}

void TMapEditor::showFirstCode()
{
    // The first code shown becomes current, so the keyboard goes on there.
    QTableView* table = ui->CodeTable;
    const int row = table->currentIndex().row();
    if (row < 0 || table->isRowHidden(row)) {
        for (int code = 0; code < MapModel::CodeCount; ++code) {
            if (!table->isRowHidden(code)) {
                setCurrentCode(code);
                break;
            }
        }
    }
    if (currentCode() >= 0)
        table->scrollTo(table->currentIndex());
}

int TMapEditor::currentCode() const
{
    const int row = ui->CodeTable->currentIndex().row();
    return row >= 0 && !ui->CodeTable->isRowHidden(row) ? row : -1;
}

void TMapEditor::setCurrentCode(int code)
{
    ui->CodeTable->setCurrentIndex(m_model->index(code, MapModel::MeaningColumn));
}

void TMapEditor::updateClearButton()
{
    const int code = currentCode();
    ui->ClearButton->setEnabled(code >= 0 && m_entries.contains(uchar(code)));
}

void TMapEditor::ClearButtonClick()
{
    const int code = currentCode();
    if (code < 0 || !m_entries.contains(uchar(code)))
        return;
    commitMeaning(uchar(code), QString());
}

void TMapEditor::ChooseEncodingButtonClick()
{
    const std::shared_ptr<const FontMap> map = m_model->map();
    const EncodingInForce& inForce = map->encodingInForce();
    TChooseEncoding dialog(m_maps.library(), map, m_glyphFont, m_maps.mapsFolder(),
                           inForce.encoding ? inForce.encoding->id : QString(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The choice file's stamp has changed, so FontMaps builds the map
    // again, and the main window's keys take it when this window closes.
    reload();
    const std::shared_ptr<const Encoding> chosen = m_maps.library().byId(dialog.chosenId());
    ui->StatusLabel->setText(
        chosen ? u"The codes of \"%1\" are now read as %2."_s.arg(m_family, chosen->name)
               : u"No encoding is chosen for \"%1\" now."_s.arg(m_family));
}

void TMapEditor::ImportButtonClick()
{
    const QString file =
        QFileDialog::getOpenFileName(this, u"Import a TECkit Map"_s, QDir::homePath(),
                                     u"TECkit maps (*.map *.tec);;All files (*)"_s);
    if (file.isEmpty())
        return;
    QString error;
    if (!MapEdits::import(file, m_family, m_maps.mapsFolder(), &error)) {
        QMessageBox::warning(this, windowTitle(),
                             u"The map is not imported, and the maps in force stay as they "
                             u"were:\n%1"_s.arg(error));
        return;
    }
    reload();
    ui->StatusLabel->setText(u"%1 is now the map of \"%2\"; your entries still come first."_s.arg(
        QFileInfo(file).fileName(), m_family));
}

void TMapEditor::ExportButtonClick()
{
    QString name = m_family;
    name.replace(u'/', u'-');
    const QString file = QFileDialog::getSaveFileName(this, u"Export the Map"_s,
                                                      QDir::home().filePath(name + u".map"_s),
                                                      u"TECkit map sources (*.map)"_s);
    if (file.isEmpty())
        return;
    QString error;
    if (!MapEdits::exportTo(*m_model->map(), file, &error)) {
        QMessageBox::warning(this, windowTitle(), u"The map is not exported:\n%1"_s.arg(error));
        return;
    }
    ui->StatusLabel->setText(u"Every meaning in force is written to %1."_s.arg(file));
}

void TMapEditor::CloseButtonClick()
{
    accept();
}
