#pragma once

#include "orvalis.h"
#include "settings.h"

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
