// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// The font a font dialog works on: face name, point size, style and colour.
// It is the program's model of a font, kept apart from QFont because the name
// and size rules are the program's own.
class DialogFont {
public:
    static constexpr int MaxNameLength = 31;

    DialogFont(QString name, qint16 pointSize);

    const QString& name() const { return m_name; }
    // An empty name changes nothing; a longer one is cut to MaxNameLength.
    void setName(const QString& name);

    qint16 size() const { return m_size; }
    void setSize(qint16 points) { m_size = points; }

    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // The text colour; none (an invalid colour) stands for the system's
    // window-text colour, which follows the palette, until the user picks
    // one in the font dialog.
    QColor color;
    QColor colorIn(const QPalette& palette) const
    {
        return color.isValid() ? color : palette.color(QPalette::WindowText);
    }

    // The character height in pixels of a point size on a screen of the given
    // resolution: points x dots per inch / 72, to the nearest pixel (16 for
    // 12 points at 96 dpi). Sizes that no dialog offers still draw something
    // sensible:
    //  - 0 asks for the default size, 12 points, as a zero height asks the
    //    font mapper for its default;
    //  - a negative size counts by its magnitude, as a negative size stands
    //    for a cell height of that many points;
    //  - the height is at least 1 pixel and at most MaxPixelHeight (750
    //    points at 96 dpi, 25 times the height of a key), so a size of up to
    //    32767 points costs no more to draw than a large one.
    static int pixelHeight(int points, int dotsPerInch = 96);
    static constexpr int DefaultPointSize = 12;
    static constexpr int MaxPixelHeight = 1000;

    // A QFont with this face, style and the given character height in pixels.
    QFont toQFont(int pixelHeight) const;

private:
    QString m_name;
    qint16 m_size;
};
