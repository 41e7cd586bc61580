// SPDX-License-Identifier: GPL-3.0-or-later

#include "Ext/codelist.h"

#include "Ext/codemodel.h"
#include "platform/forms/accessiblefactory.h"
#include "platform/forms/fontpages.h"
#include "platform/forms/glyphpainter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

// A cell whose character Qt's text drawing would show wrongly (see
// GlyphPainter::Face) is drawn by hand: the cell without its text, then the
// face. The list's font is set without merging, so no other font fills in.
//
// A cell is drawn left to right whatever the interface's direction: the list
// may run its columns from the right, as Qt mirrors it, but a right-to-left
// cell would show a bracket's mirror, ")" for code 0x28.
class CodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        item.direction = Qt::LeftToRight;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.size() != 1 || GlyphPainter::faceOf(option.font, text.at(0), option.rect) ==
                                    GlyphPainter::Face::Text) {
            QStyledItemDelegate::paint(painter, item, index);
            return;
        }
        initStyleOption(&item, index);
        GlyphPainter::drawCell(painter, item, option.font, text);
    }
};

// One code of the list for a screen reader. Qt's own item says only that it
// can be selected; this one also sends its code when pressed.
class AccessibleCode : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleCode(CodeList* list, int code) : m_list(list), m_code(code) {}

    int code() const { return m_code; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    bool isValid() const override { return m_list; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_list)
            return {};
        const QModelIndex index = m_list->codeIndex(m_code);
        switch (t) {
        case QAccessible::Name: {
            const QString name = index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!m_list)
            return {};
        const QRect item = m_list->visualRect(m_list->codeIndex(m_code));
        return QRect(m_list->viewport()->mapToGlobal(item.topLeft()), item.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_list)
            return state;
        const QModelIndex index = m_list->codeIndex(m_code);
        state.selectable = true;
        state.focusable = true;
        state.selected = m_list->selectionModel()->isSelected(index);
        state.focused = m_list->currentIndex() == index;
        state.invisible = !m_list->viewport()->rect().intersects(m_list->visualRect(index));
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == pressAction() ? QStringList{u"Space"_s} : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (!m_list)
            return;
        if (name == pressAction()) {
            m_list->pressCode(m_code);
        } else if (name == setFocusAction()) {
            m_list->setCurrentIndex(m_list->codeIndex(m_code));
            m_list->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    QPointer<CodeList> m_list;
    int m_code;
};

// The list with its codes as children, made when a screen reader first asks
// for them and kept while the list lives.
class AccessibleCodeList : public QAccessibleWidget {
public:
    explicit AccessibleCodeList(CodeList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~AccessibleCodeList() override
    {
        for (const QAccessible::Id id : std::as_const(m_codes))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return CodeModel::CodeCount; }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= CodeModel::CodeCount)
            return nullptr;
        if (const auto known = m_codes.constFind(index); known != m_codes.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* code = new AccessibleCode(list(), index);
        m_codes.insert(index, QAccessible::registerAccessibleInterface(code));
        return code;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || child->role() != QAccessible::ListItem || child->object())
            return -1;
        const int code = static_cast<const AccessibleCode*>(child)->code();
        return m_codes.value(code) ==
                       QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child))
                   ? code
                   : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    CodeList* list() const { return static_cast<CodeList*>(widget()); }

    mutable QMap<int, QAccessible::Id> m_codes;
};

} // namespace

CodeList::CodeList(QWidget* parent) : QListView(parent), m_model(new CodeModel(this))
{
    installAccessibleFactory<CodeList, AccessibleCodeList>();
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

void CodeList::pressCode(int code)
{
    setCurrentIndex(codeIndex(code));
    Q_EMIT sendChosen();
}

// Space sends instead of starting a type-ahead search for the space
// character; with a modifier it keeps the list's own meaning.
void CodeList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (!event->isAutoRepeat())
            Q_EMIT sendChosen();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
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
