// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/messagedlg.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace MessageDlg {

namespace {

Handler& handler()
{
    static Handler instance;
    return instance;
}

} // namespace

void warning(const QString& caption, const QString& text)
{
    if (handler()) {
        handler()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    box.exec();
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace MessageDlg
