// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "word/officeoptions.h"

#include <QLoggingCategory>

#include <atomic>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XTerminateListener.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <memory>
#include <optional>
#include <sys/types.h>

Q_DECLARE_LOGGING_CATEGORY(lcOffice)

// A UNO bridge to the office that works on one profile. The office may quit
// or die at any time; the bridge then counts as lost, and the next open()
// builds a new one, starting the office again if need be.
class OfficeConnection {
public:
    explicit OfficeConnection(OfficeOptions options);
    ~OfficeConnection();

    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    // Makes sure there is a live bridge: keeps the one there is, else
    // connects, else starts an office and waits for it to accept.
    bool open();
    bool isOpen() const;
    // Forgets the bridge and everything reached through it.
    void drop();
    // Whether the bridge is gone, asking the office when nobody told us yet:
    // for a call that failed with a RuntimeException, which a live office
    // may throw as well.
    bool checkLost();

    const css::uno::Reference<css::uno::XComponentContext>& context() const { return m_remote; }
    // This process's own UNO runtime, which every bridge needs on our side;
    // none when the office's registries cannot be read.
    static css::uno::Reference<css::uno::XComponentContext> localContext();
    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return m_desktop; }

    // Whether we may keep the office's windows down and raise them: on X11,
    // and not on Wayland, where a client can neither place nor raise
    // another's window. Told by our own session, whose environment an
    // office we start shares.
    static bool arrangesWindows();

    // Whether the office may be asked for the system clipboard. Its gtk3
    // plugin has aborted on native Wayland, and hung for good on X11, while
    // we read its clipboard; only the plain X11 plugin has been found safe.
    // An office whose plugin we cannot tell counts as unsafe. Asked once per
    // bridge.
    bool clipboardIsSafe();
    // The office process behind the bridge: the one listening on the pipe,
    // among this user's processes that we can see. 0 when there is none.
    pid_t officeProcess() const;

private:
    bool connect();
    bool startOffice() const;
    void removeListener();

    OfficeOptions m_options;
    QString m_pipe;
    css::uno::Reference<css::lang::XComponent> m_bridge;
    css::uno::Reference<css::uno::XComponentContext> m_remote;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
    css::uno::Reference<css::frame::XTerminateListener> m_listener;
    // Set on the bridge's threads; one per bridge, so that a late word from an
    // old bridge cannot condemn a new one.
    std::shared_ptr<std::atomic_bool> m_lost;
    std::optional<bool> m_clipboardSafe; // for this bridge
};
