// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QWidget;

// The event rules the program's handlers are written against, on top of the
// Qt controls.
namespace Controls {

// Runs the handler after every change of the box's text made by the user: an
// edit of the text (once per character typed or deleted) or a choice from the
// list (by mouse, arrow keys or wheel). Text set by code runs nothing, nor does
// Enter or the focus leaving the box (where Qt itself selects the item that
// matches the text and calls it "activated").
//
// An editable box gets a new line edit of ours; whether the old one had a
// completer, and its validator, carry over. Call this after setEditable(true)
// and before anything else is set on box->lineEdit(). For the handler to see
// exactly what the user typed, the box wants no completer (inline completion
// adds text) and insertPolicy NoInsert (else Enter adds items).
void onUserChange(QComboBox* box, std::function<void()> handler);

// Runs the handler whenever the check box changes state, by the user or by
// code; setting the state it already has runs nothing.
void onClick(QCheckBox* box, std::function<void()> handler);

// Runs the handler when the radio button becomes checked, by the user or by
// code. The siblings it unchecks run nothing; checking a checked button, or
// clicking it, runs nothing.
void onClick(QRadioButton* button, std::function<void()> handler);

// A checked radio button is a tab stop and an unchecked one is not: Tab and
// Shift+Tab reach the group at its checked button. Qt's own rule makes the
// focused button of the group its stop, which the first Tab into a group
// whose buttons have never had the focus does not follow.
void checkedIsTabStop(QRadioButton* button);

// The window's active control: the control that has, or will get when the
// window is next activated, the keyboard focus.
QWidget* activeControl(QWidget* window);
// Assigning the control that already is the active control does nothing.
void setActiveControl(QWidget* window, QWidget* control);

} // namespace Controls
