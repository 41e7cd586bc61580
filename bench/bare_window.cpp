// The yardstick of bench_startup: the least a Qt Widgets program does to
// put a window with one label on the screen.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Orvalis 2.0"));
    label.show();
    return app.exec();
}
