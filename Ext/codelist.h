// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QListView>

class CodeModel;

// The list of the 256 character codes, a view of a CodeModel: one item per
// code, in code order, so that an item's row is its code. Items fill 22-pixel columns from top to
// bottom and the columns from left to right; the list scrolls sideways.
// Besides the list's own signals it reports every mouse move over it (with
// or without a button held), every press (the second press of a double click
// included) and every double click of the left button, each after the list
// has moved its selection. Only the left button selects.
//
// From the keyboard, the arrows and type-ahead move the selection and Space
// asks for the selected code to be sent; a screen reader sees each code as a
// list item named for its meaning, whose press action selects the item and
// sends it.
class CodeList : public QListView {
    Q_OBJECT
public:
    static constexpr int Columns = 20;
    // The height of a row in the list's designed font, Arial of 19 pixels.
    static constexpr int RowHeight = 22;

    explicit CodeList(QWidget* parent = nullptr);

    CodeModel* codeModel() const { return m_model; }
    QModelIndex codeIndex(int code) const;
    // The selected item's row, -1 when no item is selected.
    int itemIndex() const;
    // Draws the codes as the characters of the font's code page; the item
    // of code 0 is empty.
    void showCodes(const QString& fontName);
    // Selects the code, as a press on it would, and asks for it to be sent.
    void pressCode(int code);

Q_SIGNALS:
    void mouseMoved();
    void mousePressed(Qt::MouseButton button);
    void doubleClicked();
    // Space, or a screen reader's press on an item: the selected code is to
    // be sent.
    void sendChosen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CodeModel* m_model;
    bool m_pressed = false;
};
