#include "codelist.h"

#include "codemodel.h"
#include "fontpages.h"
#include "glyphpainter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// A cell whose character Qt's text drawing would show wrongly (see
// GlyphPainter::Face) is drawn by hand: the cell without its text, then the
// face. The list's font is set without merging, so no other font fills in.
class CodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.size() != 1 ||
            GlyphPainter::faceOf(option.font, text.at(0)) == GlyphPainter::Face::Text) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style is called directly: QStyledItemDelegate::paint would
        // fill the text in again from the index.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget* widget = plain.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        GlyphPainter::drawFace(painter, option.font, text.at(0), option.rect);
        painter->restore();
    }
};

} // namespace

CodeList::CodeList(QWidget* parent) : QListView(parent), m_model(new CodeModel(this))
{
    setModel(m_model);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CodeDelegate(this));
    viewport()->setMouseTracking(true);
}

QModelIndex CodeList::codeIndex(int code) const
{
    return m_model->index(code);
}

int CodeList::itemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CodeList::showCodes(const QString& fontName)
{
    m_model->setPage(FontPages::forFamily(fontName));
}

// The columns share the list's width: (width + columns - 3) / columns, 22
// pixels for the designed 433.
void CodeList::resizeEvent(QResizeEvent* event)
{
    setGridSize(QSize((width() + Columns - 3) / Columns, RowHeight));
    QListView::resizeEvent(event);
}

void CodeList::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    Q_EMIT mouseMoved();
}

// Only the left button selects, as in a Windows list box.
void CodeList::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    if (event->button() == Qt::LeftButton)
        QListView::mousePressEvent(event);
    Q_EMIT mousePressed(event->button());
}

void CodeList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QListView::mouseReleaseEvent(event);
}

// Qt delivers the second press of a double click as a double click only (and
// off an item passes it on as a press): it is reported as a press either way.
void CodeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Q_EMIT mousePressed(event->button());
        return;
    }
    m_pressed = false;
    QListView::mouseDoubleClickEvent(event);
    if (!m_pressed)
        Q_EMIT mousePressed(event->button());
    Q_EMIT doubleClicked();
}
