#pragma once

#include <memory>

class TAboutBox;
class TExtendForm;
class TOrvalis;

// The program's three windows, created hidden in this order at start-up and
// destroyed together at the end.
struct Program {
    std::unique_ptr<TOrvalis> main;
    std::unique_ptr<TAboutBox> about;
    std::unique_ptr<TExtendForm> extend;

    Program();
    ~Program();
};

// The start-up sequence up to the message loop, in two steps: the program
// title and the three windows; then the settings file read into the main
// window, which also sets the direction and the unshifted layout. Nothing is
// shown yet.
std::unique_ptr<Program> createProgram();
void loadSettings(Program& program);
std::unique_ptr<Program> startProgram();

// Shows the main window, centred; its first activation runs FormActivate.
void showProgram(Program& program);
