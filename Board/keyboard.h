// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Board/keytable.h"

#include <QColor>
#include <QObject>

#include <array>
#include <functional>
#include <optional>

class CodePage;
class DialogFont;
class KeyButton;
class QWidget;

// The on-screen keyboard: the 58 keys made from the key table, their faces
// in the export font and their captions for the layout in force, drawn
// through the font's code page, the hand cursor over them, and when the
// layout is to follow the Shift key.
//
// Which layout is in force is the window's (its Upper and Lower buttons, and
// the UpperClick and LowerClick that relabel): the keyboard says when to
// switch through `switchTo`, and the window switches. A key held down from
// the keyboard clicks when Space goes up; in a quick Shift+Space the Shift
// often goes up first, so the layout stays until that click has typed the
// key's shifted code, and the key's release brings the Lower layout. A modal
// box shown while Shift is down has the keys while it shows, so the window
// may never see the Shift go up: when the box goes, the layout goes back to
// the one from before the Shift press, and a release of a Shift still held
// changes nothing.
//
// The window's mouse events reach the keys as the case switch expects them
// (MouseRouter): a right button held on one key is released on the key under
// the pointer.
class Keyboard : public QObject {
    Q_OBJECT
public:
    // The keys go on `panel`, placed as the key table places them in the
    // window's client area, with the captions the window is designed with,
    // drawn through `page`. switchTo(true) switches to the Upper layout,
    // switchTo(false) to the Lower one.
    Keyboard(QWidget* window, QWidget* panel, const CodePage& page,
             std::function<void(bool upper)> switchTo);

    const std::array<KeyButton*, KeyCount>& keys() const { return m_keys; }
    // Key n is BitBtn<n>.
    KeyButton* key(int number) const { return m_keys.at(number - 1); }

    // Tab goes through the keys in number order (key n takes tab position
    // n - 1); the last key, from which the window's chain goes on.
    QWidget* chainTabOrder();
    // What a screen reader calls the decorative keys: the key each pictures.
    void nameDecorativeKeys();
    // The program's hand cursor over every key, for a screen of the ratio.
    void showHandCursor(qreal devicePixelRatio);
    // The character keys' faces in the font at its point size, in its colour,
    // with no glyph taken from another font.
    void showFaces(const DialogFont& font);
    // The character keys' captions for the layout, through the code page of
    // `family`: a key typing 'a' shows alpha in a Greek font.
    void relabel(bool upper, const QString& family);

    // The layout follows Shift: the window's key preview (`upperNow`: the
    // Upper layout is in force), the phrase box's own key handlers, and the
    // window blocked and unblocked by a modal box. A Shift release that
    // changes nothing becomes VirtualKey::None, so that not even the focused
    // control's own Shift handling runs.
    void windowKeyDown(quint16 key, bool upperNow);
    void windowKeyUp(quint16& key);
    void controlKeyDown(quint16 key);
    void controlKeyUp(quint16 key);
    void windowBlocked();
    void windowUnblocked();

Q_SIGNALS:
    void characterKeyClicked(const KeySpec& key);
    void spaceBarClicked();
    // A mouse press or release on a key that the case switch hears.
    void mousePressed(QObject* key, Qt::MouseButton button);
    void mouseReleased(QObject* key, Qt::MouseButton button);

private:
    void createKeys(const CodePage& page);
    void showFaceColors();
    void keyboardHoldEnded();
    void caseAfterModal();

    QWidget* m_panel;
    std::function<void(bool upper)> m_switchTo;
    std::array<KeyButton*, KeyCount> m_keys{};
    // The export font's colour on the character keys' faces: none until the
    // first update, invalid for the window-text colour.
    std::optional<QColor> m_faceColor;
    // A Shift released while a key was held down from the keyboard.
    bool m_shiftReleaseDue = false;
    // Shift as the window's key preview saw it go down, and the layout from
    // before that: a modal box shown meanwhile takes the keys, the release
    // with them (see caseAfterModal).
    bool m_shiftDown = false;
    bool m_upperBeforeShift = false;
    bool m_blockedWhileShiftDown = false;
    // The layout went back after a modal box while Shift was still held:
    // its release, when it comes, changes nothing.
    bool m_shiftReleaseSpent = false;
};
