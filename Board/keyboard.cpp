// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/keyboard.h"

#include "Board/keybutton.h"
#include "platform/forms/designfonts.h"
#include "platform/forms/dialogfont.h"
#include "platform/forms/fontpages.h"
#include "platform/forms/mouserouter.h"
#include "platform/forms/pictures.h"
#include "platform/forms/virtualkey.h"

#include <QGuiApplication>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QFont keyFaceFont(const char* family, int pixels)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// The decorative keys are always disabled: their black pictures are drawn in
// the greyed text colour so that they look as inactive as their captions.
QIcon greyedPicture(const QString& path, const QColor& grey)
{
    return Pictures::tinted(path, grey);
}

bool shiftHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace

Keyboard::Keyboard(QWidget* window, QWidget* panel, const CodePage& page,
                   std::function<void(bool upper)> switchTo)
    : QObject(window), m_panel(panel), m_switchTo(std::move(switchTo))
{
    createKeys(page);
    new MouseRouter(window);
}

void Keyboard::createKeys(const CodePage& page)
{
    // The keys take their black captions from the keyboard panel rather than
    // each from a palette of its own: the style keeps a drawn button face for
    // each size and palette, and with one palette the first paint draws each
    // size of key once instead of all 58 faces.
    m_panel->setPalette(withDesignedTextColor(m_panel, Qt::black));
    followPalette(m_panel, [this] {
        m_panel->setPalette(withDesignedTextColor(m_panel, Qt::black));
        showFaceColors();
        for (const KeySpec& spec : keyTable()) {
            KeyButton* key = m_keys[spec.number - 1];
            if (spec.kind == KeyKind::Decorative && spec.picture)
                key->setIcon(
                    greyedPicture(QString::fromLatin1(spec.picture),
                                  key->palette().color(QPalette::Disabled, QPalette::ButtonText)));
        }
    });
    for (const KeySpec& spec : keyTable()) {
        auto* key = new KeyButton(m_panel);
        key->setObjectName(u"BitBtn%1"_s.arg(spec.number));
        // The table places keys in the client area; the keyboard panel starts
        // at the tool bar's bottom edge.
        key->setGeometry(spec.geometry.translated(-m_panel->x(), -m_panel->y()));
        switch (spec.kind) {
        case KeyKind::Character:
            key->setFont(keyFaceFont("Arial", 13));
            key->setText(keyCaption(designedCode(spec), page));
            connect(key, &QPushButton::clicked, this,
                    [this, &spec] { Q_EMIT characterKeyClicked(spec); });
            break;
        case KeyKind::SpaceBar:
            key->setFont(keyFaceFont("Arial", 15));
            key->setText(QString::fromLatin1(spec.caption));
            connect(key, &QPushButton::clicked, this, &Keyboard::spaceBarClicked);
            break;
        case KeyKind::Decorative:
            key->setEnabled(false);
            key->setFont(keyFaceFont("System", 12));
            if (spec.picture) {
                key->setIcon(
                    greyedPicture(QString::fromLatin1(spec.picture),
                                  key->palette().color(QPalette::Disabled, QPalette::ButtonText)));
                key->setIconSize(QSize(32, 32));
            } else {
                key->setText(QString::fromLatin1(spec.caption));
            }
            break;
        }
        if (spec.pressHook)
            connect(key, &KeyButton::mousePressed, this,
                    [this, key](Qt::MouseButton button) { Q_EMIT mousePressed(key, button); });
        if (spec.releaseHook)
            connect(key, &KeyButton::mouseReleased, this,
                    [this, key](Qt::MouseButton button) { Q_EMIT mouseReleased(key, button); });
        connect(key, &KeyButton::keyboardHoldEnded, this, &Keyboard::keyboardHoldEnded);
        m_keys[spec.number - 1] = key;
    }
}

QWidget* Keyboard::chainTabOrder()
{
    for (int i = 1; i < KeyCount; ++i)
        QWidget::setTabOrder(m_keys[i - 1], m_keys[i]);
    return m_keys.back();
}

void Keyboard::nameDecorativeKeys()
{
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind == KeyKind::Decorative)
            m_keys[spec.number - 1]->setAccessibleName(decorativeKeyName(spec));
    }
}

void Keyboard::showHandCursor(qreal devicePixelRatio)
{
    const QCursor hand = Pictures::cursor(u":/MYCURSOR.xpm"_s, {0, 0}, devicePixelRatio);
    for (KeyButton* key : m_keys)
        key->setCursor(hand);
}

void Keyboard::showFaces(const DialogFont& font)
{
    QFont face = font.toQFont(DialogFont::pixelHeight(font.size()));
    face.setStyleStrategy(QFont::NoFontMerging);
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Character)
            continue;
        m_keys[spec.number - 1]->setFont(face);
    }
    m_faceColor = font.color;
    showFaceColors();
}

// A colour the user chose stays as chosen; the window-text colour is the
// palette's, and gives way under a dark or high-contrast one as the design's
// colours do.
void Keyboard::showFaceColors()
{
    if (!m_faceColor)
        return;
    const QColor windowText = QGuiApplication::palette().color(QPalette::WindowText);
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind != KeyKind::Character)
            continue;
        KeyButton* key = m_keys[spec.number - 1];
        key->setPalette(m_faceColor->isValid() ? withTextColor(key->palette(), *m_faceColor)
                                               : withDesignedTextColor(key, windowText));
    }
}

void Keyboard::relabel(bool upper, const QString& family)
{
    const CodePage page = FontPages::forFamily(family);
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind == KeyKind::Character)
            m_keys[spec.number - 1]->setText(
                keyCaption(upper ? spec.shifted : spec.unshifted, page));
    }
}

void Keyboard::windowKeyDown(quint16 key, bool upperNow)
{
    if (key != VirtualKey::Shift)
        return;
    // A press after a spent one: that one's release went elsewhere.
    m_shiftReleaseSpent = false;
    if (!std::exchange(m_shiftDown, true))
        m_upperBeforeShift = upperNow;
    m_switchTo(true);
}

void Keyboard::windowKeyUp(quint16& key)
{
    if (key != VirtualKey::Shift)
        return;
    m_shiftDown = false;
    if (std::exchange(m_shiftReleaseSpent, false)) {
        key = VirtualKey::None;
        return;
    }
    for (const KeyButton* held : m_keys) {
        if (held->isHeldFromKeyboard()) {
            m_shiftReleaseDue = true;
            return;
        }
    }
    m_switchTo(false);
}

void Keyboard::controlKeyDown(quint16 key)
{
    if (key == VirtualKey::Shift)
        m_switchTo(true);
}

void Keyboard::controlKeyUp(quint16 key)
{
    if (key == VirtualKey::Shift)
        m_switchTo(false);
}

// The press may be one whose release went to another program.
void Keyboard::windowBlocked()
{
    if (m_shiftDown)
        m_blockedWhileShiftDown = shiftHeld();
}

void Keyboard::windowUnblocked()
{
    if (m_blockedWhileShiftDown)
        caseAfterModal();
}

void Keyboard::caseAfterModal()
{
    m_blockedWhileShiftDown = false;
    m_shiftDown = false;
    m_shiftReleaseSpent = shiftHeld();
    m_switchTo(m_upperBeforeShift);
}

void Keyboard::keyboardHoldEnded()
{
    if (std::exchange(m_shiftReleaseDue, false))
        m_switchTo(false);
}
