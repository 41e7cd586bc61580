// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QLatin1StringView>
#include <QObject>

// Gives the widgets of one class an accessible interface of the program's
// own: installs, the first time it is called for the pair, a factory that
// makes an Accessible (constructed from a Widget*) for each Widget a screen
// reader asks about. A widget class calls it from its constructor.
template <class Widget, class Accessible> void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1StringView(Widget::staticMetaObject.className()) &&
                    object->isWidgetType())
                    return new Accessible(static_cast<Widget*>(object));
                return nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}
