// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench_startup: the least a Qt Widgets program does to
// put a window with one label on the screen.
#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(u"Orvalis 2.0"_s);
    label.show();
    return app.exec();
}
