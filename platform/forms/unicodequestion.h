// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QWidget;

// The box that asks before a phrase leaves the program as Unicode text with
// codes that have no meaning (they would go out as U+F000 + code). It shows
// the question it is given ("3 codes of this phrase have no Unicode meaning:
// 0x7B, 0x7D, 0xA9"; what to ask is the font map layer's UnmeantCodes), with
// the button that sends it anyway ("Export", "Copy"), Cancel, which is the
// default and the Escape key's, and, where it is offered, "Confirm presumed
// meanings".
namespace UnicodeQuestion {

enum class Answer { Cancel, Go, ConfirmPresumed };

// goButton: the caption of the button that sends the text ("&Export").
Answer ask(const QString& question, const QString& goButton, bool offerConfirm, QWidget* parent);

// Test seam: while a handler is set, ask() hands it the question's text, the
// go button's caption and whether Confirm is offered instead of showing the
// box, and returns its answer. An empty function restores the box.
using Handler =
    std::function<Answer(const QString& text, const QString& goButton, bool offerConfirm)>;
void setHandler(Handler handler);

} // namespace UnicodeQuestion
