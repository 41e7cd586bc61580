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
// list (by mouse or arrow keys). Text set by code runs nothing.
void onUserChange(QComboBox* box, std::function<void()> handler);

// Runs the handler whenever the check box changes state, by the user or by
// code; setting the state it already has runs nothing.
void onClick(QCheckBox* box, std::function<void()> handler);

// Runs the handler when the radio button becomes checked, by the user or by
// code. The siblings it unchecks run nothing; checking a checked button, or
// clicking it, runs nothing.
void onClick(QRadioButton* button, std::function<void()> handler);

// The window's active control: the control that has, or will get when the
// window is next activated, the keyboard focus.
QWidget* activeControl(QWidget* window);
// Assigning the control that already is the active control does nothing.
void setActiveControl(QWidget* window, QWidget* control);

} // namespace Controls
