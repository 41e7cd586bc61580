#include "startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalis"));
    QApplication::setDesktopFileName(QStringLiteral("orvalis"));
    auto program = startProgram();
    showProgram(*program);
    app.exec();
    return 0;
}
