// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "meaning/unicodetext.h"

#include <QList>
#include <QString>

#include <optional>

// What is asked before a phrase leaves the program as Unicode text when some
// of its codes have no meaning (they would go out as U+F000 + code): the
// question's words ("3 codes of this phrase have no Unicode meaning: 0x7B,
// 0x7D, 0xA9"), whether "Confirm presumed meanings" is offered, and which
// codes a confirm writes into the family's entries. The window that asks
// only shows what this decides.
namespace UnmeantCodes {

// At most this many codes are listed; more end the list with "…".
inline constexpr int MaxListed = 16;

struct Question {
    QString text;
    bool offerConfirm = false;
    // The codes that only have a meaning presumed from the font's Latin
    // names, which a confirm keeps as entries.
    QList<uchar> toConfirm;
};

// The question for a conversion, or none when every code had a meaning.
// mayConfirm: false once the presumed meanings have been confirmed for this
// phrase, so that the confirm is not offered a second time.
std::optional<Question> question(const UnicodeText::Result& result, bool mayConfirm);

// The question's words for the codes (distinct, in code order).
QString text(const QList<uchar>& codes);

} // namespace UnmeantCodes
