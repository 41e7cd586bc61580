// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/core/failure.h"

#include <QString>

#include <functional>

// The application's general error box: a modal message box with the program
// title as caption, the stop icon, one OK button and the error text with a
// full stop appended.
namespace ErrorBox {

// The caption of the box and the program title.
QString title();

void show(const QString& text);

// Test seam: while a handler is set, show() hands it the full text of the box
// (full stop included) instead of opening the modal box. An empty function
// restores the real box.
using Handler = std::function<void(const QString& text)>;
void setHandler(Handler handler);

// Runs one event handler; a Failure raised inside it ends the handler and is
// reported through show().
template <class F> void guard(F&& handler)
{
    try {
        handler();
    } catch (const Failure& failure) {
        show(failure.message());
    }
}

} // namespace ErrorBox
