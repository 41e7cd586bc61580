// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Board/orvalis.h"
#include "app/startup.h"
#include "platform/core/settings.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

// The main window as start-up leaves it for the user: the settings applied,
// the window shown and active, its first activation run. Null if it never
// became active.
inline std::unique_ptr<TOrvalis> showMainWindow(const StoredSettings& settings)
{
    auto window = std::make_unique<TOrvalis>();
    window->applySettings(settings);
    window->showCentred();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

// The whole program as main() starts it, reading the given kvt.ini from the
// settings folder under configHome, shown and active. Null if the file could
// not be written or the window never became active.
inline std::unique_ptr<Program> startProgramWith(const QString& configHome,
                                                 const QByteArray& settingsFile)
{
    QFile file(configHome + QStringLiteral("/orvalis/kvt.ini"));
    if (!QDir(configHome).mkpath(QStringLiteral("orvalis")) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(settingsFile) != settingsFile.size())
        return nullptr;
    file.close();
    std::unique_ptr<Program> program = startProgram();
    showProgram(*program);
    if (!QTest::qWaitForWindowActive(program->main.get()))
        return nullptr;
    return program;
}
