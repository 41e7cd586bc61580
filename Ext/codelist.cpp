#include "codelist.h"

#include "fontpages.h"
#include "glyphpainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// An item whose character Qt's text layout would hide is drawn by its glyph.
class CodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.size() != 1 || !GlyphPainter::isHidden(text.at(0))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        QStyledItemDelegate::paint(painter, plain, QModelIndex());
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        GlyphPainter::drawCentred(painter, option.font, text.at(0), option.rect);
        painter->restore();
    }
};

} // namespace

CodeList::CodeList(QWidget* parent) : QListWidget(parent)
{
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CodeDelegate(this));
    viewport()->setMouseTracking(true);
    for (int code = 0; code < 256; ++code) {
        auto* item = new QListWidgetItem(this);
        item->setTextAlignment(Qt::AlignCenter);
    }
}

int CodeList::itemIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void CodeList::showCodes(const QString& fontName)
{
    const CodePage page = FontPages::forFamily(fontName);
    for (int code = 1; code < 256; ++code)
        item(code)->setText(QString(page.toChar(uchar(code))));
}

// The columns share the list's width: (width + columns - 3) / columns, 22
// pixels for the designed 433.
void CodeList::resizeEvent(QResizeEvent* event)
{
    setGridSize(QSize((width() + Columns - 3) / Columns, RowHeight));
    QListWidget::resizeEvent(event);
}

void CodeList::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    Q_EMIT mouseMoved();
}

// Only the left button selects, as in a Windows list box.
void CodeList::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    if (event->button() == Qt::LeftButton)
        QListWidget::mousePressEvent(event);
    Q_EMIT mousePressed(event->button());
}

void CodeList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QListWidget::mouseReleaseEvent(event);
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
    QListWidget::mouseDoubleClickEvent(event);
    if (!m_pressed)
        Q_EMIT mousePressed(event->button());
    Q_EMIT doubleClicked();
}
