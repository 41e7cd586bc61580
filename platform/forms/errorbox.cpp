// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/forms/errorbox.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace ErrorBox {

namespace {

Handler& testHandler()
{
    static Handler handler;
    return handler;
}

} // namespace

QString title()
{
    return u"Orvalis 2.0"_s;
}

void show(const QString& text)
{
    const QString full = text + u'.';
    if (testHandler()) {
        testHandler()(full);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title(), full, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void setHandler(Handler handler)
{
    testHandler() = std::move(handler);
}

} // namespace ErrorBox
