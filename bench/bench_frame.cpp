// Start-up until the main window is shown and painted, and one key click
// through AddToPhrase until the phrase box has repainted.
//
//   bench_frame startup   - one start, prints the milliseconds (run it many
//                           times: bench/run.sh does and takes the median)
//   bench_frame click N   - N clicks on the Q key, prints the median and the
//                           90th percentile in microseconds
#include "keybutton.h"
#include "orvalis.h"
#include "phrasebox.h"
#include "startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

QElapsedTimer g_clock;

// Notes when the watched widget has painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void waitForPaint(PaintWatch& watch)
{
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int startup()
{
    auto program = startProgram();
    PaintWatch watch(
        program->main->findChild<PhraseBox*>(QStringLiteral("OutputMemo1"))->viewport());
    showProgram(*program);
    waitForPaint(watch);
    std::printf("%.2f\n", double(g_clock.nsecsElapsed()) / 1e6);
    return 0;
}

int clicks(int count)
{
    auto program = startProgram();
    showProgram(*program);
    if (!QTest::qWaitForWindowExposed(program->main.get()))
        return 1;
    auto* memo = program->main->findChild<PhraseBox*>(QStringLiteral("OutputMemo1"));
    KeyButton* key = program->main->key(16);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0)
            memo->clear();
        QCoreApplication::processEvents();
        PaintWatch watch(memo->viewport());
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(key, Qt::LeftButton);
        waitForPaint(watch);
        times.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    std::sort(times.begin(), times.end());
    std::printf("click median %.1f us, p90 %.1f us (%d clicks)\n", times[times.size() / 2],
                times[times.size() * 9 / 10], count);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    g_clock.start();
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("startup");
    if (mode == "click")
        return clicks(argc > 2 ? std::max(1, atoi(argv[2])) : 500);
    return startup();
}
