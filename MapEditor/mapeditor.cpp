#include "mapeditor.h"

#include "accents.h"
#include "fontmaps.h"
#include "fontpages.h"
#include "glyphpainter.h"
#include "meaningtext.h"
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
            switch (GlyphPainter::faceOf(m_font, c)) {
            case GlyphPainter::Face::Text:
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
        line->setText(index.data(Qt::UserRole).toString());
        line->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        if (typed != index.data(Qt::UserRole).toString())
            m_commit(index.row(), typed);
    }

private:
    std::function<void(int, const QString&)> m_commit;
};

QString hexCode(uchar code)
{
    return u"0x"_s + QString::number(code, 16).toUpper().rightJustified(2, u'0');
}

// A combining mark is shown on a dotted circle, as the tooltips do.
QString shownText(const QString& text)
{
    return text.isEmpty() ? u"(no text)"_s : Accents::shown(text);
}

} // namespace

TMapEditor::TMapEditor(FontMaps& maps, const QFont& font, QWidget* parent)
    : QDialog(parent), ui(new Ui::TMapEditor), m_maps(maps),
      m_family(font.families().isEmpty() ? font.family() : font.families().first())
{
    ui->setupUi(this);
    setWindowTitle(u"Edit Map - %1"_s.arg(m_family));
    ui->FontLabel->setText(u"Meanings of the codes of the font \"%1\"; your entries come first "
                           u"and are kept as soon as you make them."_s.arg(m_family));

    // The export font alone, at its own size within what a row can show.
    m_glyphFont = font;
    m_glyphFont.setStyleStrategy(QFont::NoFontMerging);
    const int pixels =
        font.pixelSize() > 0 ? font.pixelSize() : qRound(qMax(font.pointSizeF(), 1.0) * 96 / 72);
    m_glyphFont.setPixelSize(qBound(14, pixels, 40));

    QTableWidget* table = ui->CodeTable;
    table->setAccessibleName(u"Codes of the font %1"_s.arg(m_family));
    table->setItemDelegateForColumn(GlyphColumn, new GlyphDelegate(m_glyphFont, this));
    table->setItemDelegateForColumn(
        MeaningColumn, new MeaningDelegate(
                           [this](int row, const QString& typed) {
                               // After the editor has closed: the table is
                               // filled again, which an open editor forbids.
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
    for (int column : {CodeColumn, GlyphColumn, MeaningColumn, CheckColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(SourceColumn, QHeaderView::Stretch);

    connect(ui->FilterBox, &QComboBox::currentIndexChanged, this, &TMapEditor::FilterBoxChange);
    connect(ui->ImportButton, &QPushButton::clicked, this, &TMapEditor::ImportButtonClick);
    connect(ui->ExportButton, &QPushButton::clicked, this, &TMapEditor::ExportButtonClick);
    connect(ui->ClearButton, &QPushButton::clicked, this, &TMapEditor::ClearButtonClick);
    connect(ui->CloseButton, &QPushButton::clicked, this, &TMapEditor::CloseButtonClick);
    // Enter on a row (the platform's activation) edits its meaning.
    connect(table, &QTableWidget::activated, this, [table](const QModelIndex& index) {
        table->edit(table->model()->index(index.row(), MeaningColumn));
    });
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateClearButton(); });
    table->installEventFilter(this);

    const CodePage page = FontPages::forFamily(m_family);
    for (int code = 0; code < 256; ++code) {
        auto* codeItem = new QTableWidgetItem(u"%1  %2"_s.arg(code, 3).arg(hexCode(uchar(code))));
        codeItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(code, CodeColumn, codeItem);
        auto* glyph =
            new QTableWidgetItem(code == 0 ? QString() : QString(page.toChar(uchar(code))));
        glyph->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(code, GlyphColumn, glyph);
        for (int column : {MeaningColumn, SourceColumn, CheckColumn})
            table->setItem(code, column, new QTableWidgetItem);
    }

    reload();
    // Wide enough for every column's texts, the sources too, where the
    // screen has room for it.
    const QAbstractItemView* view = table; // QTableView hides the hint it overrides
    int columns = 0;
    for (int column = CodeColumn; column <= CheckColumn; ++column)
        columns += qMax(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    const QMargins margins = layout()->contentsMargins();
    const int wanted = columns + 2 * table->frameWidth() +
                       table->verticalScrollBar()->sizeHint().width() + margins.left() +
                       margins.right();
    const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : wanted;
    resize(qMax(640, qMin(wanted, room)), 480);
    table->setCurrentCell('a', MeaningColumn);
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
    const QTableWidget* table = ui->CodeTable;
    if (table->indexWidget(table->model()->index(table->currentRow(), MeaningColumn)))
        return;
    if (m_maps.forFamily(m_family) != m_map)
        reload();
}

void TMapEditor::reload()
{
    m_map = m_maps.forFamily(m_family);
    QString entriesError;
    m_entries = MapEdits::read(m_family, m_maps.mapsFolder(), &entriesError);

    QStringList problems;
    if (!entriesError.isEmpty())
        problems.append(u"Your entries file %1 cannot be read, so no entry can be kept until it "
                        u"is mended or removed: %2"_s.arg(m_map->editsFile(), entriesError));
    if (!m_map->mapError().isEmpty())
        problems.append(
            u"Your map %1 cannot be used: %2"_s.arg(m_map->mapFile(), m_map->mapError()));
    if (!m_map->isFontFound())
        problems.append(u"No font of the family \"%1\" is installed."_s.arg(m_family));
    if (!problems.isEmpty())
        ui->StatusLabel->setText(problems.join(u'\n'));

    for (int code = 0; code < 256; ++code)
        fillRow(code);
    applyFilter();
    updateClearButton();
}

void TMapEditor::fillRow(int code)
{
    const auto c = uchar(code);
    const FontMap::Meaning& meaning = m_map->meaning(c);
    const bool known = meaning.source != FontMap::Source::Unknown;
    QTableWidget* table = ui->CodeTable;
    const QString toolTip = MeaningText::toolTip(*m_map, c);
    const QString name = MeaningText::accessibleName(*m_map, c);
    const QString description = MeaningText::accessibleDescription(*m_map, c);
    for (int column = CodeColumn; column <= CheckColumn; ++column)
        table->item(code, column)->setToolTip(toolTip);
    table->item(code, CodeColumn)->setData(Qt::AccessibleTextRole, u"Code %1"_s.arg(code));
    table->item(code, GlyphColumn)
        ->setData(Qt::AccessibleTextRole, u"Glyph of code %1: %2"_s.arg(code).arg(name));
    table->item(code, GlyphColumn)->setData(Qt::AccessibleDescriptionRole, description);

    QTableWidgetItem* meaningItem = table->item(code, MeaningColumn);
    meaningItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    const QString points = MapEdits::codePoints(meaning.text);
    meaningItem->setData(Qt::DisplayRole,
                         known ? shownText(meaning.text) + u"   "_s + points : QString());
    // The line editor starts from the code points, which read back as the
    // same text. A table item keeps one value for its display and edit
    // roles, so they go in a role of their own.
    meaningItem->setData(Qt::UserRole, known ? points : QString());
    meaningItem->setData(Qt::AccessibleTextRole,
                         known ? u"Meaning: %1"_s.arg(name) : u"No meaning"_s);

    QTableWidgetItem* source = table->item(code, SourceColumn);
    source->setText(MeaningText::sourceText(*m_map, c));
    source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);

    QTableWidgetItem* check = table->item(code, CheckColumn);
    const QString warning = Accents::warning(*m_map, c);
    check->setText(warning);
    // The whole reason for a screen reader: the glyph draws nothing of its
    // own width, so its meaning should be a mark that sits on a letter.
    check->setData(Qt::AccessibleTextRole,
                   warning.isEmpty() ? u"Nothing to check"_s
                                     : warning + u": the glyph has no advance, so its meaning "
                                                 u"should be a combining mark"_s);
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    check->setForeground(QColor(0xA0, 0x50, 0x00));
}

void TMapEditor::commitMeaning(uchar code, const QString& typed)
{
    QString why;
    const std::optional<QString> meaning = MapEdits::parseMeaning(typed, &why);
    if (!meaning) {
        ui->StatusLabel->setText(
            u"Code %1 (%2): \"%3\" is not kept: %4."_s.arg(code).arg(hexCode(code), typed, why));
        QApplication::beep();
        fillRow(code);
        return;
    }
    if (meaning->isEmpty() && !m_entries.contains(code)) {
        fillRow(code);
        return;
    }
    const QString what =
        meaning->isEmpty()
            ? u"Your entry for code %1 (%2) is cleared."_s.arg(code).arg(hexCode(code))
            : u"Code %1 (%2) now means %3 (%4)."_s.arg(code).arg(hexCode(code), shownText(*meaning),
                                                                 MapEdits::codePoints(*meaning));
    keep(code, *meaning, what);
}

bool TMapEditor::keep(uchar code, const QString& meaning, const QString& what)
{
    // The file is read again under its lock and only this code changes in
    // it, so the entries another program has saved since stay; one that
    // cannot be read refuses the save.
    QString error;
    if (!MapEdits::save(m_family, m_maps.mapsFolder(), {{code, meaning}}, &error))
        error = error.isEmpty() ? u"it cannot be written"_s : error;
    else
        error.clear();
    if (!error.isEmpty()) {
        QMessageBox::warning(
            this, windowTitle(),
            u"The entry is not kept, and your entries stay as they were:\n%1"_s.arg(error));
        reload();
        return false;
    }
    const int row = ui->CodeTable->currentRow();
    reload();
    ui->StatusLabel->setText(what);
    if (row >= 0)
        ui->CodeTable->setCurrentCell(row, MeaningColumn);
    return true;
}

bool TMapEditor::shows(int code) const
{
    const FontMap::Source source = m_map->meaning(uchar(code)).source;
    switch (Filter(ui->FilterBox->currentIndex())) {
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

void TMapEditor::applyFilter()
{
    int shown = 0;
    for (int code = 0; code < 256; ++code) {
        const bool visible = shows(code);
        ui->CodeTable->setRowHidden(code, !visible);
        shown += visible ? 1 : 0;
    }
    ui->CountLabel->setText(shown == 1 ? u"1 code"_s : u"%1 codes"_s.arg(shown));
    ui->CountLabel->setAccessibleName(ui->CountLabel->text());
}

void TMapEditor::FilterBoxChange(int)
{
    applyFilter();
    // The first code shown becomes current, so the keyboard goes on there.
    QTableWidget* table = ui->CodeTable;
    if (table->currentRow() < 0 || table->isRowHidden(table->currentRow())) {
        for (int code = 0; code < 256; ++code) {
            if (!table->isRowHidden(code)) {
                table->setCurrentCell(code, MeaningColumn);
                break;
            }
        }
    }
}

int TMapEditor::currentCode() const
{
    const int row = ui->CodeTable->currentRow();
    return row >= 0 && !ui->CodeTable->isRowHidden(row) ? row : -1;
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
    if (!MapEdits::exportTo(*m_map, file, &error)) {
        QMessageBox::warning(this, windowTitle(), u"The map is not exported:\n%1"_s.arg(error));
        return;
    }
    ui->StatusLabel->setText(u"Every meaning in force is written to %1."_s.arg(file));
}

void TMapEditor::CloseButtonClick()
{
    accept();
}
