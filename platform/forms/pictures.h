// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>

class QColor;
class QCursor;
class QIcon;
class QString;

// The program's pictures, sharp at every screen scale. An icon made from one
// small bitmap hands that bitmap to the painter on a scaled screen, which
// stretches it smoothly: blurred at 1.5, 2 or 3. Files for other scales do
// not cure it: Qt 6.4 takes a "@2x" file beside the picture only at scale 2
// (at 1.5 the small bitmap is stretched still), and an icon given files at
// explicit sizes stretches the nearest of them at any scale it has no file
// for (1.25, 3). These icons draw a pixmap of exactly the device pixels
// asked for instead:
// - the bitmap itself at its own size;
// - a picture that is geometry (the key faces) also comes as a fine drawing,
//   a .png of the same name a whole number of times larger and smoothed; every
//   other size is that drawing reduced, as if drawn as vectors at that size;
// - any other picture is pixel art, and larger sizes repeat its pixels, each
//   in whole device pixels, so that no edge is blurred; smaller sizes are
//   reduced smoothly.
namespace Pictures {

// The picture at `path`, a resource such as ":/toolbar/export.xpm". The modes
// other than Normal are the style's versions of the drawing, as with any icon.
QIcon icon(const QString& path);

// The same, with every pixel drawn in `colour` and its own opacity, in every
// mode: a black picture on a control that stays disabled, in its greyed text.
QIcon tinted(const QString& path, const QColor& colour);

// A cursor of the picture for a screen of `devicePixelRatio`, its pixmap in
// that screen's pixels; the hot spot is in the picture's own pixels, as
// QCursor takes it. The arrow if there is no such picture.
QCursor cursor(const QString& path, QPoint hotSpot, qreal devicePixelRatio);

} // namespace Pictures
