// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace Controls {

namespace {

// Qt's combo box reports more than the user's choices as "activated": when an
// edit is finished (Enter, or the focus leaving the box) and the text matches
// an item other than the current one, the box selects that item and emits
// activated, although the user chose nothing and the text stays as it was
// (it may have been set by code). The watch brackets those moments, by
// connecting before and after the box's own reaction to the line edit's
// signals, and drops what the box emits in between.
class ComboWatch : public QObject {
public:
    ComboWatch(QComboBox* box, std::function<void()> handler)
        : QObject(box), m_box(box), m_handler(std::move(handler))
    {
        if (box->isEditable())
            adoptLineEdit();
        connect(box, &QComboBox::activated, this, [this] {
            if (!m_settling)
                m_handler();
        });
    }

private:
    // The box connects to its line edit when the edit is installed, so our
    // first connections must be made to a new line edit before it is.
    void adoptLineEdit()
    {
        const QLineEdit* old = m_box->lineEdit();
        const bool completes = old->completer() != nullptr;
        const QValidator* validator = old->validator();
        auto* edit = new QLineEdit(m_box);
        edit->setLayoutDirection(old->layoutDirection());
        bracket(edit, true);
        m_box->setLineEdit(edit);
        bracket(edit, false);
        if (!completes)
            m_box->setCompleter(nullptr); // a new line edit gets Qt's default completer
        edit->setValidator(validator);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_handler(); });
    }

    void bracket(QLineEdit* edit, bool settling)
    {
        connect(edit, &QLineEdit::returnPressed, this, [this, settling] { m_settling = settling; });
        connect(edit, &QLineEdit::editingFinished, this,
                [this, settling] { m_settling = settling; });
    }

    QComboBox* m_box;
    std::function<void()> m_handler;
    bool m_settling = false;
};

} // namespace

void onUserChange(QComboBox* box, std::function<void()> handler)
{
    new ComboWatch(box, std::move(handler));
}

void onClick(QCheckBox* box, std::function<void()> handler)
{
    QObject::connect(box, &QAbstractButton::toggled, box,
                     [handler = std::move(handler)] { handler(); });
}

void onClick(QRadioButton* button, std::function<void()> handler)
{
    // Qt unchecks the auto-exclusive siblings before the button's own toggled
    // signal, and a click on the checked button changes nothing.
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [handler = std::move(handler)](bool checked) {
                         if (checked)
                             handler();
                     });
}

void checkedIsTabStop(QRadioButton* button)
{
    auto follow = [button](bool checked) {
        const auto policy = button->focusPolicy();
        button->setFocusPolicy(checked ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                       : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    };
    follow(button->isChecked());
    QObject::connect(button, &QAbstractButton::toggled, button, follow);
}

QWidget* activeControl(QWidget* window)
{
    // For a window that is not active, focusWidget() is the widget that will
    // get the focus when it is activated.
    return window ? window->window()->focusWidget() : nullptr;
}

void setActiveControl(QWidget* window, QWidget* control)
{
    if (!control || activeControl(window) == control)
        return;
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace Controls
