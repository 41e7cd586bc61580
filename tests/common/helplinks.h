// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

// Clicks the first link of the shown page whose href is exactly the one given,
// with the mouse, as a user would: scrolled into view, pressed and released
// in the middle of its text. False when the page has no such link.
inline bool clickHelpLink(QTextBrowser* browser, const QString& href)
{
    QTextDocument* document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href || fragment.length() < 2)
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            const QPoint middle = browser->cursorRect(cursor).center() + QPoint(1, 0);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, middle);
            return true;
        }
    }
    return false;
}
