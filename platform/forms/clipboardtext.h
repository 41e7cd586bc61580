// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QStringList>

class QMimeData;

// The phrase as it goes onto the system clipboard: the bytes read as
// Windows-1252 text, for Unicode readers, and the bytes themselves for a
// reader that asks for the code page.
//
// The order of the formats matters on Wayland. weston 10 cancels a
// version-3 data source as soon as the newest offer made of it is destroyed
// (a rule meant for drag and drop that it applies to the clipboard as well),
// and Qt destroys its own offer of the clipboard whenever the keyboard focus
// leaves the program. So when the program minimises and no other window
// takes the focus, weston ends the program's selection and Qt gives it up.
// What is left is weston's own copy of the selection, which keeps the first
// format offered and nothing else. UTF-8 text therefore comes first: it is
// the type that Wayland clients ask for. (weston's X bridge hands that copy
// on to no X client; only a live source of the program's crosses to X.)
namespace ClipboardText {

// The formats, in the order they are offered.
QStringList formats();

// A new QMimeData (the caller owns it) holding the bytes in every format.
QMimeData* mimeData(const QByteArray& bytes);

// A new QMimeData holding Unicode text (a phrase converted through its
// font's meanings) as UTF-8 first and plain text; no code page format, since
// the text is not the phrase's bytes.
QMimeData* unicodeMimeData(const QString& text);

} // namespace ClipboardText
