#pragma once

#include <QColor>
#include <QFont>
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
    QColor color = Qt::black;

    // The pixel height of a point size on a screen of the given resolution,
    // rounded to the nearest pixel; clamped to what QFont can take.
    static int pixelHeight(int points, int dotsPerInch = 96);

    // A QFont with this face, style and the given character height in pixels.
    QFont toQFont(int pixelHeight) const;

private:
    QString m_name;
    qint16 m_size;
};
