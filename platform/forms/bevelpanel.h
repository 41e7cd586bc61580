// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFrame>

// A panel with an optional single-line border, up to two bevels, outer and
// inner, each raised or lowered, and a caption drawn in its centre: the tool
// bar, the keyboard area, the font bar and the preview panels are drawn with it.
// A caption of one character is a code's glyph and is drawn left to right
// under any interface direction, never as a mirrored bracket.
// A screen reader reads a panel without controls on it as a label.
class BevelPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(Bevel outerBevel READ outerBevel WRITE setOuterBevel)
    Q_PROPERTY(Bevel innerBevel READ innerBevel WRITE setInnerBevel)
    Q_PROPERTY(bool singleBorder READ singleBorder WRITE setSingleBorder)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    enum Bevel { None, Raised, Lowered };
    Q_ENUM(Bevel)

    explicit BevelPanel(QWidget* parent = nullptr);

    Bevel outerBevel() const { return m_outer; }
    void setOuterBevel(Bevel bevel);
    Bevel innerBevel() const { return m_inner; }
    void setInnerBevel(Bevel bevel);
    bool singleBorder() const { return m_border; }
    void setSingleBorder(bool on);
    const QString& text() const { return m_text; }
    // Setting the caption it already shows does nothing.
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel m_outer = Raised;
    Bevel m_inner = None;
    bool m_border = false;
    QString m_text;
};
