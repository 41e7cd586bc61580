// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: a new key face size through UpdateKeyboard until the 47
// character keys have repainted, and a right-to-left keystroke with an
// accent swap until the phrase box has repainted.
//
//   bench_keyboard resize N              - N size changes through the spin
//                                          arrows, 12 and 13 points in turn
//   bench_keyboard extreme FONT SIZE N   - N updates at a size taken as the
//                                          settings file gives it, SIZE and
//                                          SIZE - 1 in turn
//   bench_keyboard accent N              - N strokes of a letter and '`' right
//                                          to left, timing the '`'; then 20
//                                          strokes next to a 10 000 character
//                                          phrase
//
// Each prints one line per measurement: the median, the 90th percentile and
// the first run's time in milliseconds.
#include "Board/keybutton.h"
#include "Board/keytable.h"
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "app/startup.h"
#include "platform/core/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int LongPhraseLength = 10000;
constexpr int LongPhraseStrokes = 20;

// Counts the paint events of the watched widgets.
class PaintCounter : public QObject {
public:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        m_counts[widget] = 0;
    }
    void reset()
    {
        for (int& count : m_counts)
            count = 0;
    }
    bool allPainted() const
    {
        return std::all_of(m_counts.cbegin(), m_counts.cend(), [](int n) { return n > 0; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        return false;
    }

private:
    QHash<QObject*, int> m_counts;
};

struct Times {
    std::vector<double> ms;

    void print(const char* what) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%s median %.3f ms, p90 %.3f ms, first %.3f ms (%zu runs)\n", what,
                    sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], ms.front(),
                    ms.size());
        std::fflush(stdout);
    }
};

double timeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

std::unique_ptr<Program> showWith(const StoredSettings& settings)
{
    auto program = createProgram();
    program->main->applySettings(settings);
    showProgram(*program);
    // Activation runs FormActivate: the first UpdateKeyboard and the phrase
    // box's focus.
    if (!QTest::qWaitForWindowActive(program->main.get())) {
        std::fprintf(stderr, "the main window was not activated\n");
        return nullptr;
    }
    return program;
}

std::vector<KeyButton*> characterKeys(const TOrvalis& main)
{
    std::vector<KeyButton*> keys;
    for (const KeySpec& spec : keyTable()) {
        if (spec.kind == KeyKind::Character)
            keys.push_back(main.key(spec.number));
    }
    return keys;
}

// UpdateKeyboard only marks what changed as dirty; the event loop later paints
// all of it in one pass of the window's backing store with a single flush.
// That pass is what is timed here: every character key is marked dirty (a face
// that did not change, as when two sizes map to the same pixel height, would
// otherwise paint nothing) and the last key is repainted, which paints
// everything dirty in the window at once, as the event loop would. Repainting
// each key in turn would add 46 flushes; repainting the window would add the
// tool bar, the phrase box and the decorative keys. The counter proves that
// every key did paint.
bool paintKeys(const std::vector<KeyButton*>& keys, PaintCounter& counter)
{
    counter.reset();
    for (KeyButton* key : keys)
        key->update();
    keys.back()->repaint();
    return counter.allPainted();
}

// Runs one size change per run and times it with the paint of the keys; the
// untimed step before it and the pending events are flushed first so that
// only this run's painting is timed.
int timeUpdates(TOrvalis& main, int count, const char* what,
                const std::function<void(int run)>& untimedStep,
                const std::function<void(int run)>& timedStep)
{
    const std::vector<KeyButton*> keys = characterKeys(main);
    if (keys.size() != size_t(CharacterKeyCount))
        return 1;
    PaintCounter counter;
    for (KeyButton* key : keys)
        counter.watch(key);
    Times times;
    bool painted = true;
    for (int run = 0; run < count; ++run) {
        untimedStep(run);
        QCoreApplication::processEvents();
        times.ms.push_back(timeMs([&] {
            timedStep(run);
            painted = paintKeys(keys, counter);
        }));
        if (!painted) {
            std::fprintf(stderr, "%s: a key did not repaint\n", what);
            return 1;
        }
    }
    times.print(what);
    return 0;
}

int resize(int count)
{
    StoredSettings settings;
    settings.exportFontName = u"Liberation Serif"_s;
    auto program = showWith(settings);
    if (!program)
        return 1;
    TOrvalis& main = *program->main;
    const qint16 size = main.screenFontSize();
    return timeUpdates(
        main, count, "keyboard update 12/13 pt Liberation Serif", [](int) {},
        [&main, size](int) {
            if (main.screenFontSize() == size)
                main.SelectSizeSpinButtonUpClick();
            else
                main.SelectSizeSpinButtonDownClick();
        });
}

int extreme(const QString& font, qint16 size, int count)
{
    StoredSettings settings;
    settings.exportFontName = font;
    settings.screenFontSize = size;
    auto program = showWith(settings);
    if (!program)
        return 1;
    TOrvalis& main = *program->main;
    const QByteArray what =
        u"keyboard update %1/%2 pt %3"_s.arg(size).arg(size - 1).arg(font).toUtf8();
    // The spin arrows stop at 127, so the two sizes come in the way start-up
    // brings them: through the settings.
    return timeUpdates(
        main, count, what.constData(),
        [&main, settings, size](int run) mutable {
            settings.screenFontSize = qint16(run % 2 ? size - 1 : size);
            main.applySettings(settings);
        },
        [&main](int) { main.UpdateKeyboard(); });
}

// One stroke: a letter (untimed), then the accent pressed and released, the
// release stepping the caret back and swapping the accent behind the letter,
// until the phrase box has repainted.
double accentStroke(PhraseBox* memo)
{
    QTest::keyClick(memo, 'a');
    QCoreApplication::processEvents();
    return timeMs([memo] {
        QTest::keyClick(memo, '`');
        memo->repaint();
    });
}

int accent(int count)
{
    if (QFontDatabase::addApplicationFont(QStringLiteral(ORVALIS_FIXTURES "/OrvalisTest.ttf")) < 0)
        return 1;
    StoredSettings settings;
    settings.exportFontName = u"Orvalis Test"_s;
    settings.rightToLeft = true;
    auto program = showWith(settings);
    if (!program)
        return 1;
    auto* memo = program->main->findChild<PhraseBox*>(u"OutputMemo1"_s);
    if (QApplication::focusWidget() != memo) {
        std::fprintf(stderr, "the phrase box has no focus\n");
        return 1;
    }
    Times times;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0)
            memo->clear();
        times.ms.push_back(accentStroke(memo));
        if (i == 0 && memo->text() != "a`") {
            std::fprintf(stderr, "no accent swap: the phrase reads \"%s\"\n",
                         memo->text().constData());
            return 1;
        }
    }
    times.print("right-to-left accent stroke");

    QByteArray phrase;
    while (phrase.size() < LongPhraseLength)
        phrase.append("orvalis ");
    phrase.truncate(LongPhraseLength);
    memo->clear();
    memo->setSelText(phrase);
    memo->setSelStart(0); // right to left the caret stays in front of what was typed
    Times longTimes;
    for (int i = 0; i < LongPhraseStrokes; ++i)
        longTimes.ms.push_back(accentStroke(memo));
    if (!memo->text().startsWith("a`a`")) {
        std::fprintf(stderr, "no accent swap in front of the long phrase\n");
        return 1;
    }
    longTimes.print("right-to-left accent stroke, 10000 character phrase");
    return 0;
}

int count(int argc, char* argv[], int index, int fallback)
{
    return argc > index ? std::max(1, atoi(argv[index])) : fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("resize");
    if (mode == "extreme" && argc > 3)
        return extreme(QString::fromLocal8Bit(argv[2]), qint16(atoi(argv[3])),
                       count(argc, argv, 4, 20));
    if (mode == "accent")
        return accent(count(argc, argv, 2, 500));
    return resize(count(argc, argv, 2, 300));
}
