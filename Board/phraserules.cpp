// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/phraserules.h"

#include "Board/phraseedit.h"
#include "platform/forms/virtualkey.h"

void PhraseRules::addCharacter(PhraseEdit& edit, uchar code, bool rightToLeft)
{
    caretXBefore = qint16(edit.caretX());
    edit.setSelText(QByteArray(1, char(code)));
    if (rightToLeft)
        edit.setSelStart(edit.selStart() - 1);
    caretXAfter = qint16(edit.caretX());
    // Code 0 inserts nothing, so there is no new character to reorder: the
    // caret only stepped back, and an accent already standing there (or the
    // first character, at index 0) must stay where the user put it.
    if (rightToLeft && code != 0)
        switchAccent(edit);
}

void PhraseRules::switchAccent(PhraseEdit& edit)
{
    if (caretXAfter != caretXBefore)
        return;
    edit.setSelLength(1);
    const QByteArray accent = edit.selText();
    edit.setSelText(QByteArray());
    edit.setSelStart(edit.selStart() + 1);
    edit.setSelText(accent);
    edit.setSelStart(edit.selStart() - 2);
}

void PhraseRules::addSpace(PhraseEdit& edit, bool rightToLeft)
{
    edit.setSelText(QByteArray(1, ' '));
    if (rightToLeft)
        edit.setSelStart(edit.selStart() - 1);
}

namespace {

// Home and End trade places, down and up alike: the line is read from its
// right end.
bool swapHomeAndEnd(quint16& key)
{
    if (key != VirtualKey::Home && key != VirtualKey::End)
        return false;
    key = key == VirtualKey::Home ? VirtualKey::End : VirtualKey::Home;
    return true;
}

} // namespace

void PhraseRules::rightToLeftKeyDown(PhraseEdit& edit, quint16& key)
{
    if (swapHomeAndEnd(key))
        return;
    switch (key) {
    case VirtualKey::Return:
        enterLine = qint16(edit.lineFromChar());
        break;
    case VirtualKey::Delete:
        if (edit.selStart() != 0)
            edit.setSelStart(edit.selStart() - 1);
        else
            key = VirtualKey::Clear;
        break;
    case VirtualKey::Back:
        edit.setSelStart(edit.selStart() + 1);
        break;
    default:
        break;
    }
}

void PhraseRules::rightToLeftKeyUp(PhraseEdit& edit, quint16& key)
{
    if (swapHomeAndEnd(key))
        return;
    switch (key) {
    case VirtualKey::Return:
        edit.exchangeLines(enterLine, enterLine + 1);
        break;
    case VirtualKey::Shift:
    case VirtualKey::Delete:
    case VirtualKey::Insert:
    case VirtualKey::Up:
    case VirtualKey::Down:
    case VirtualKey::Left:
    case VirtualKey::Right:
    case VirtualKey::Prior:
    case VirtualKey::Next:
    case VirtualKey::Back:
    case VirtualKey::Tab:
        break;
    default:
        edit.setSelStart(edit.selStart() - 1);
        caretXAfter = qint16(edit.caretX());
        switchAccent(edit);
        break;
    }
}
