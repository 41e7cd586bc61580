// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

// One key of the on-screen keyboard. Besides the ordinary click it reports
// every mouse press and release with its button, which the case switch
// listens to, and whether it is held down from the keyboard (Space pressed
// while it has the focus), since it clicks only when Space goes up.
//
// A one-character face is drawn honestly: a character the key's font has no
// glyph for leaves the face empty but for a faint mark (the font is set
// without merging, so no other font fills in), and a glyph without width of
// its own (an accent) is drawn centred over a dotted circle, where Qt would
// put it off to one side. A glyph whose ink Qt would put partly or wholly
// outside the key (a tall glyph at a large face size) is drawn whole,
// centred by its ink and shrunk to fit, so that the face never looks blank.
// A key is drawn left to right under any interface direction: its face is
// its code's own glyph, never a mirrored bracket.
class KeyButton : public QPushButton {
    Q_OBJECT
public:
    explicit KeyButton(QWidget* parent = nullptr);

    bool isHeldFromKeyboard() const { return m_heldFromKeyboard; }

Q_SIGNALS:
    void mousePressed(Qt::MouseButton button);
    void mouseReleased(Qt::MouseButton button);
    // Space has gone up (after the click it makes) or the key lost the focus
    // while it was held.
    void keyboardHoldEnded();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void endKeyboardHold();

    bool m_heldFromKeyboard = false;
    bool m_releasing = false;
};
