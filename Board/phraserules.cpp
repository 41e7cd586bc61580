#include "phraserules.h"

#include "phraseedit.h"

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
