// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"

#include "About/aboutbox.h"
#include "Board/orvalis.h"
#include "Ext/extendform.h"
#include "platform/core/profilefile.h"
#include "platform/core/settings.h"

#include <QApplication>

Program::Program() = default;
Program::~Program() = default;

// The program title is the main window's caption and the error box's; it is
// not made the application's display name, which Qt would append to every
// other window's caption.
std::unique_ptr<Program> createProgram()
{
    auto program = std::make_unique<Program>();
    program->main = std::make_unique<TOrvalis>();
    // The maker lives in the main window, which goes with the program, so it
    // never runs for a program that is gone.
    program->main->setAuxiliaryWindowMaker(
        [program = program.get()] { createAuxiliaryWindows(*program); });
    return program;
}

void createAuxiliaryWindows(Program& program)
{
    if (program.about)
        return;
    program.about = std::make_unique<TAboutBox>(program.main.get());
    program.extend = std::make_unique<TExtendForm>(program.main.get());
    program.main->setAuxiliaryWindows(program.about.get(), program.extend.get());
}

// The settings file object lives only while the file is read.
void loadSettings(Program& program)
{
    const ProfileFile settingsFile(SettingsFileName);
    program.main->applySettings(readSettings(settingsFile));
}

std::unique_ptr<Program> startProgram()
{
    auto program = createProgram();
    loadSettings(*program);
    return program;
}

void showProgram(Program& program)
{
    program.main->showCentred();
}
