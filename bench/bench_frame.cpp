// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up until the main window is shown and painted, and one key click
// through AddToPhrase until the phrase box has repainted.
//
//   bench_frame startup   - one start, prints the milliseconds (run it many
//                           times: bench/run.sh does and takes the median)
//   bench_frame click N   - N clicks on the Q key, prints the median and the
//                           90th percentile in microseconds
//   bench_frame steps     - one start, step by step: prints the milliseconds
//                           each step took (the application, the font
//                           database and the font list ahead of the windows,
//                           the main window, the settings, the show, the
//                           first paint, the activation, FormActivate, the
//                           auxiliary windows made after it) as NAME=MS
//                           pairs on one line; run it many times
#include "Board/keybutton.h"
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "app/startup.h"
#include "benchsupport.h"
#include "platform/forms/screenfonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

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
    PaintWatch watch(program->main->findChild<PhraseBox*>(u"OutputMemo1"_s)->viewport());
    showProgram(*program);
    waitForPaint(watch);
    std::printf("%.2f\n", double(g_clock.nsecsElapsed()) / 1e6);
    return 0;
}

// The steps of start-up as startProgram and showProgram take them, timed one
// by one. The font database is asked for first so that its enumeration is a
// step of its own (the main window's FormCreate then finds the list made).
class Steps {
public:
    void mark(const char* name) { markAt(name, g_clock.nsecsElapsed()); }
    void markAt(const char* name, qint64 at)
    {
        m_steps.emplace_back(name, double(at - m_last) / 1e6);
        m_last = at;
    }
    void print() const
    {
        for (const auto& [name, ms] : m_steps)
            std::printf("%s=%.2f ", name, ms);
        std::printf("total=%.2f\n", double(m_last) / 1e6);
    }

private:
    std::vector<std::pair<const char*, double>> m_steps;
    qint64 m_last = 0;
};

// The first paint of the main window is every paint of its widgets before
// the window is first activated (the first expose paints them all at once,
// and the activation comes after it); FormActivate ends by giving the phrase
// box the focus.
class FirstShowWatch : public QObject {
public:
    FirstShowWatch(QWidget* window, QWidget* memo) : m_window(window), m_memo(memo)
    {
        qApp->installEventFilter(this);
    }
    qint64 lastPaint = 0;
    qint64 activated = 0;
    qint64 focused = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const qint64 now = g_clock.nsecsElapsed();
        if (event->type() == QEvent::Paint && !activated && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == m_window)
            lastPaint = now;
        else if (event->type() == QEvent::WindowActivate && object == m_window && !activated)
            activated = now;
        else if (event->type() == QEvent::FocusIn && object == m_memo && !focused)
            focused = now;
        return false;
    }

private:
    QWidget* m_window;
    QWidget* m_memo;
};

int steps(Steps& steps)
{
    // An empty settings file (every value its default) and no word processor
    // on PATH: opening the link asks the bus once and finds nothing to start.
    QTemporaryDir dir;
    if (!bench::prepareEnvironment(dir, QByteArray()))
        return 1;
    steps.mark("environment");
    QFontDatabase::families();
    steps.mark("fontdatabase");
    screenFonts();
    steps.mark("fontlist");
    auto program = createProgram();
    steps.mark("main");
    loadSettings(*program);
    steps.mark("settings");
    FirstShowWatch watch(program->main.get(),
                         program->main->findChild<PhraseBox*>(u"OutputMemo1"_s));
    showProgram(*program);
    steps.mark("show");
    while (!watch.focused)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    steps.markAt("paint", watch.lastPaint);
    steps.markAt("activation", watch.activated);
    steps.markAt("formactivate", watch.focused);
    while (!program->extend)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    steps.mark("auxiliary");
    steps.print();
    return 0;
}

int clicks(int count)
{
    auto program = startProgram();
    showProgram(*program);
    if (!QTest::qWaitForWindowExposed(program->main.get()))
        return 1;
    auto* memo = program->main->findChild<PhraseBox*>(u"OutputMemo1"_s);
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
    Steps timed;
    QApplication app(argc, argv);
    timed.mark("application");
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("startup");
    if (mode == "steps")
        return steps(timed);
    if (mode == "click")
        return clicks(argc > 2 ? std::max(1, atoi(argv[2])) : 500);
    return startup();
}
