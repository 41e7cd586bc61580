// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

// The program's own message: a modal warning box with an OK button, centred
// on the screen.
namespace MessageDlg {

void warning(const QString& caption, const QString& text);

// Test seam: while a handler is set, warning() hands it caption and text
// instead of opening the box. An empty function restores the box.
using Handler = std::function<void(const QString& caption, const QString& text)>;
void setHandler(Handler handler);

} // namespace MessageDlg
