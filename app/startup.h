// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

class TAboutBox;
class TExtendForm;
class TOrvalis;

// The program's three windows, created hidden in this order at start-up and
// destroyed together at the end. The main window comes first and is shown;
// the About box and the extended character set window appear in nothing it
// shows first, so they are made when its first activation has been handled
// and drawn (or when one of its commands opens one sooner): by the time the
// main window is active, they exist.
struct Program {
    std::unique_ptr<TOrvalis> main;
    std::unique_ptr<TAboutBox> about;
    std::unique_ptr<TExtendForm> extend;

    Program();
    ~Program();
};

// The start-up sequence up to the message loop, in two steps: the program
// title and the main window; then the settings file read into the main
// window, which also sets the direction and the unshifted layout. Nothing is
// shown yet.
std::unique_ptr<Program> createProgram();
void loadSettings(Program& program);
std::unique_ptr<Program> startProgram();

// The About box and the extended character set window, if they are not made
// yet; the main window asks for them itself (see Program).
void createAuxiliaryWindows(Program& program);

// Shows the main window, centred; its first activation runs FormActivate.
void showProgram(Program& program);
