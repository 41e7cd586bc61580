// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTimer>
#include <QWidget>

// An up arrow above a down arrow. A click fires its arrow's event on the
// release over that arrow. Held down, an arrow repeats its event 400 ms after
// the press and then every 100 ms while the pointer stays on it; the release
// fires it once more. With the focus, the Up and Down keys fire the events.
//
// The arrows hold no number of their own; the owner tells them the value
// they step (setValue, setRange), which a screen reader reads as the value of
// a spin control whose increase and decrease actions fire the arrows.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int FirstRepeatMs = 400;
    static constexpr int RepeatMs = 100;

    explicit SpinButton(QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);
    // Fires the arrow toward the value, once a step, until the value is
    // reached or stops changing.
    void stepTo(int value);
    void stepUp() { fire(UpArrow); }
    void stepDown() { fire(DownArrow); }

Q_SIGNALS:
    void upClicked();
    void downClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum Arrow { NoArrow, UpArrow, DownArrow };

    Arrow arrowAt(const QPoint& pos) const;
    QRect arrowRect(Arrow arrow) const;
    void fire(Arrow arrow);
    void repeat();

    Arrow m_pressed = NoArrow;
    bool m_pointerOnPressed = false;
    QTimer m_repeat;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 0;
};
