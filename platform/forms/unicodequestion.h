#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The question asked before a phrase leaves the program as Unicode text when
// some of its codes have no meaning (they would go out as U+F000 + code):
// "3 codes of this phrase have no Unicode meaning: 0x7B, 0x7D, 0xA9", with
// the button that sends it anyway ("Export", "Copy"), Cancel, which is the
// default and the Escape key's, and, where some of the codes only have a
// meaning presumed from the font's Latin names, "Confirm presumed meanings".
namespace UnicodeQuestion {

enum class Answer { Cancel, Go, ConfirmPresumed };

// At most this many codes are listed; more end the list with "…".
inline constexpr int MaxListed = 16;

// The question's text for the codes (distinct, in code order).
QString text(const QList<uchar>& codes);

// goButton: the caption of the button that sends the text ("&Export").
Answer ask(const QList<uchar>& codes, const QString& goButton, bool offerConfirm, QWidget* parent);

// Test seam: while a handler is set, ask() hands it the question's text, the
// go button's caption and whether Confirm is offered instead of showing the
// box, and returns its answer. An empty function restores the box.
using Handler =
    std::function<Answer(const QString& text, const QString& goButton, bool offerConfirm)>;
void setHandler(Handler handler);

} // namespace UnicodeQuestion
