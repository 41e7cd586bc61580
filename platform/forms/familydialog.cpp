// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/familydialog.h"

#include "platform/forms/screenfonts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace FamilyDialog {

namespace {

Handler& handler()
{
    static Handler instance;
    return instance;
}

// The arrow and page keys pressed in the family box move through the list,
// so that a family can be picked without leaving the box.
class ListKeys : public QObject {
public:
    ListKeys(QListWidget* list, QObject* parent) : QObject(parent), m_list(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* press = static_cast<QKeyEvent*>(event);
            const int key = press->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                key == Qt::Key_PageDown) {
                QKeyEvent copy(QEvent::KeyPress, key, press->modifiers(), press->text(),
                               press->isAutoRepeat(), ushort(press->count()));
                QCoreApplication::sendEvent(m_list, &copy);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget* m_list;
};

// The family to show as chosen for a text: the one of that name, else the
// first that starts with it, else the first that holds it; null when none
// holds it.
QListWidgetItem* bestMatch(const QListWidget& list, const QString& text)
{
    QListWidgetItem* starts = nullptr;
    QListWidgetItem* holds = nullptr;
    for (int row = 0; row < list.count(); ++row) {
        QListWidgetItem* item = list.item(row);
        if (item->isHidden())
            continue;
        if (item->text().compare(text, Qt::CaseInsensitive) == 0)
            return item;
        if (!starts && item->text().startsWith(text, Qt::CaseInsensitive))
            starts = item;
        if (!holds)
            holds = item;
    }
    return starts ? starts : holds;
}

// The dialog itself.
class FamilyChooser : public QDialog {
public:
    FamilyChooser(const QString& family, QWidget* parent);
    ~FamilyChooser() override { m_list->disconnect(this); }

    // Null while the box matches no family.
    QListWidgetItem* chosen() const { return m_list->currentItem(); }

private:
    void typed(const QString& text);
    void picked(QListWidgetItem* current);

    QLineEdit* m_box;
    QListWidget* m_list;
    QPushButton* m_ok;
    bool m_filtering = false;
};

FamilyChooser::FamilyChooser(const QString& family, QWidget* parent)
    : QDialog(parent), m_box(new QLineEdit(this)), m_list(new QListWidget(this))
{
    setWindowTitle(u"Font"_s);
    m_box->setObjectName(u"FamilyBox"_s);
    auto* label = new QLabel(u"&Family:"_s, this);
    label->setBuddy(m_box);
    m_list->setObjectName(u"FamilyList"_s);
    m_list->setUniformItemSizes(true);
    m_list->addItems(screenFonts());
    m_box->installEventFilter(new ListKeys(m_list, this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_box);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    connect(m_box, &QLineEdit::textEdited, this, &FamilyChooser::typed);
    connect(m_list, &QListWidget::currentItemChanged, this, &FamilyChooser::picked);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_box->setText(family);
    m_list->setCurrentItem(m_list->findItems(family, Qt::MatchFixedString).value(0));
    m_ok->setEnabled(chosen() != nullptr);
    if (chosen())
        m_list->scrollToItem(chosen(), QAbstractItemView::PositionAtCenter);
    m_box->selectAll();
    m_box->setFocus();
}

// What is typed narrows the list, and is not overwritten as it is typed.
void FamilyChooser::typed(const QString& text)
{
    m_filtering = true;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
    m_list->setCurrentItem(bestMatch(*m_list, text));
    if (chosen())
        m_list->scrollToItem(chosen());
    m_ok->setEnabled(chosen() != nullptr);
    m_filtering = false;
}

// A family picked in the list shows in the box.
void FamilyChooser::picked(QListWidgetItem* current)
{
    m_ok->setEnabled(current != nullptr);
    if (current && !m_filtering)
        m_box->setText(current->text());
}

} // namespace

bool execute(QString& family, QWidget* parent)
{
    if (handler())
        return handler()(family);
    FamilyChooser dialog(family, parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return false;
    family = dialog.chosen()->text();
    return true;
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace FamilyDialog
