// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/spinbutton.h"

#include "platform/forms/accessiblefactory.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

class AccessibleSpinButton : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSpinButton(SpinButton* spin) : QAccessibleWidget(spin, QAccessible::SpinBox)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(spin()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return spin()->value(); }
    void setCurrentValue(const QVariant& value) override { spin()->stepTo(value.toInt()); }
    QVariant maximumValue() const override { return spin()->maximum(); }
    QVariant minimumValue() const override { return spin()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            spin()->stepUp();
        else if (name == decreaseAction())
            spin()->stepDown();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    SpinButton* spin() const { return static_cast<SpinButton*>(widget()); }
};

} // namespace

SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
    installAccessibleFactory<SpinButton, AccessibleSpinButton>();
    setFocusPolicy(Qt::TabFocus);
    m_repeat.setSingleShot(false);
    // A coarse timer may fire up to 5 % early; the repeat must not start
    // before its 400 ms.
    m_repeat.setTimerType(Qt::PreciseTimer);
    connect(&m_repeat, &QTimer::timeout, this, &SpinButton::repeat);
}

SpinButton::Arrow SpinButton::arrowAt(const QPoint& pos) const
{
    if (!rect().contains(pos))
        return NoArrow;
    return pos.y() < height() / 2 ? UpArrow : DownArrow;
}

QRect SpinButton::arrowRect(Arrow arrow) const
{
    const int half = height() / 2;
    return arrow == UpArrow ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
}

void SpinButton::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

void SpinButton::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void SpinButton::stepTo(int value)
{
    for (int before = m_value; m_value != value; before = m_value) {
        fire(value > m_value ? UpArrow : DownArrow);
        if (m_value == before)
            return;
    }
}

void SpinButton::fire(Arrow arrow)
{
    if (arrow == UpArrow)
        Q_EMIT upClicked();
    else if (arrow == DownArrow)
        Q_EMIT downClicked();
}

void SpinButton::repeat()
{
    if (m_pointerOnPressed)
        fire(m_pressed);
    // Restarted once the step is done (a new size redraws every key), so that
    // on a slow machine the steps still come no closer than the interval.
    m_repeat.setInterval(RepeatMs);
}

void SpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = arrowAt(event->position().toPoint());
    m_pointerOnPressed = m_pressed != NoArrow;
    if (m_pressed != NoArrow)
        m_repeat.start(FirstRepeatMs);
    update();
}

void SpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == NoArrow)
        return;
    const bool on = arrowAt(event->position().toPoint()) == m_pressed;
    if (on != m_pointerOnPressed) {
        m_pointerOnPressed = on;
        update();
    }
}

void SpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed == NoArrow)
        return;
    const Arrow pressed = m_pressed;
    m_pressed = NoArrow;
    m_repeat.stop();
    update();
    if (arrowAt(event->position().toPoint()) == pressed)
        fire(pressed);
}

void SpinButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        fire(UpArrow);
    else if (event->key() == Qt::Key_Down)
        fire(DownArrow);
    else
        QWidget::keyPressEvent(event);
}

void SpinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (Arrow arrow : {UpArrow, DownArrow}) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = arrowRect(arrow);
        const bool sunken = m_pressed == arrow && m_pointerOnPressed;
        button.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);

        QStyleOption glyph;
        glyph.initFrom(this);
        glyph.rect = button.rect.adjusted(3, 2, -3, -2).translated(sunken ? 1 : 0, sunken ? 1 : 0);
        const auto primitive =
            arrow == UpArrow ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown;
        style()->drawPrimitive(primitive, &glyph, &painter, this);
    }
}
