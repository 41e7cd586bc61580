#include "spinbutton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

SpinButton::SpinButton(QWidget* parent) : QWidget(parent)
{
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
