// SPDX-License-Identifier: GPL-3.0-or-later
// A phrase of a megabyte in the real main window, with no word processor:
//
//   (a) paste: the clipboard holds the phrase as text, Ctrl+V in the phrase
//       box; timed until the key has been handled, then until the box has
//       laid the phrase out whole and painted it;
//   (b) export: a click on the export button; the clipboard must then hold
//       the phrase whole, byte for byte;
//   (c) typing right to left on the physical keyboard, one key press and
//       release per character, from an empty box: the time to each of the
//       given counts of characters. Past the time limit the run stops, and the
//       counts not reached are extrapolated from the cost per key so far.
//
//   bench_bigphrase [BYTES [LIMIT_S [COUNTS...]]]
//
// BYTES is the phrase's size (default 1048576), LIMIT_S the time limit of the
// typing in seconds (default 300), COUNTS the typing counts (default 1000
// 10000 100000 and BYTES). The phrase is one line of words, which the box
// wraps: the longest line it can be given.
#include "Board/orvalis.h"
#include "Board/phrasebox.h"
#include "app/startup.h"
#include "benchsupport.h"
#include "processmemory.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Settings("[ExportFont]\nFont=Liberation Serif\nSize=12\n"
                          "[BaseFont]\nFont=Liberation Sans\nSize=10\n");
const QString Windows1252 = u"text/plain;charset=windows-1252"_s;

double residentMib()
{
    return double(memory::residentKib()) / 1024;
}

double timeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Words of 1 to 9 characters from the printable codes of Windows-1252, the
// soft hyphen code among them, each followed by a space.
QByteArray makePhrase(qsizetype size)
{
    QByteArray phrase;
    phrase.reserve(size);
    quint32 state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    while (phrase.size() < size) {
        const int length = 1 + int(next() % 9);
        for (int i = 0; i < length && phrase.size() < size; ++i) {
            const quint32 pick = next() % (94 + 95);
            phrase.append(char(pick < 94 ? 0x21 + pick : 0xA1 + (pick - 94)));
        }
        if (phrase.size() < size)
            phrase.append(' ');
    }
    return phrase;
}

struct Window {
    std::unique_ptr<Program> program;
    PhraseBox* memo = nullptr;

    TOrvalis& main() const { return *program->main; }
};

std::optional<Window> showStarted()
{
    Window window{startProgram()};
    showProgram(*window.program);
    if (!QTest::qWaitForWindowActive(&window.main())) {
        std::fprintf(stderr, "the main window was not activated\n");
        return std::nullopt;
    }
    window.memo = window.main().findChild<PhraseBox*>(u"OutputMemo1"_s);
    if (QApplication::focusWidget() != window.memo) {
        std::fprintf(stderr, "the phrase box has no focus\n");
        return std::nullopt;
    }
    return window;
}

// The first position where the two differ, or -1.
qsizetype firstDifference(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? -1 : common;
}

bool sameBytes(const char* what, const QByteArray& got, const QByteArray& expected)
{
    const qsizetype at = firstDifference(got, expected);
    if (at < 0)
        return true;
    std::fprintf(stderr, "%s: %lld bytes instead of %lld, first difference at %lld\n", what,
                 qlonglong(got.size()), qlonglong(expected.size()), qlonglong(at));
    return false;
}

bool paste(Window& window, const QByteArray& phrase)
{
    QGuiApplication::clipboard()->setText(CodePage().toText(phrase));
    QCoreApplication::processEvents();
    const double key =
        timeMs([&] { QTest::keyClick(window.memo, Qt::Key_V, Qt::ControlModifier); });
    const double layout =
        timeMs([&] { window.memo->document()->documentLayout()->documentSize(); });
    const double paint = timeMs([&] { window.memo->viewport()->repaint(); });
    std::printf("paste %lld bytes: Ctrl+V %.0f ms, then laid out whole %.0f ms, painted %.0f ms; "
                "resident %.1f MiB\n",
                qlonglong(phrase.size()), key, layout, paint, residentMib());
    return sameBytes("the phrase box after the paste", window.memo->text(), phrase);
}

bool exportWhole(Window& window, const QByteArray& phrase)
{
    auto* button = window.main().findChild<QToolButton*>(u"SpeedButton2"_s);
    const double ms = timeMs([&] { QTest::mouseClick(button, Qt::LeftButton); });
    if (!window.memo->text().isEmpty() || !window.main().isMinimized()) {
        std::fprintf(stderr, "the export left the phrase or the window as it was\n");
        return false;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const bool whole =
        sameBytes("the clipboard's Windows-1252 bytes", data->data(Windows1252), phrase) &&
        sameBytes("the clipboard's text as Windows-1252",
                  CodePage().toBytes(QGuiApplication::clipboard()->text()), phrase);
    std::printf("export %lld bytes: %.0f ms; the clipboard holds %s; resident %.1f MiB\n",
                qlonglong(phrase.size()), ms,
                whole ? "the phrase whole, byte for byte" : "something else", residentMib());
    return whole;
}

// The key that types the character, as the keyboard sends it.
Qt::Key keyFor(char c)
{
    return c >= 'a' && c <= 'z' ? Qt::Key(Qt::Key_A + (c - 'a')) : Qt::Key(uchar(c));
}

// Where a typing run stood after a count of keys.
struct Checkpoint {
    qsizetype typed = 0;
    double ms = 0;       // from the first key
    double perKeyMs = 0; // over the last 1000 keys
};

// Each key costs about a + b * (characters already in the box): the box lays
// its paragraph out anew on every key. A least squares line through the
// per-key costs at the checkpoints gives a and b; the time to the target is
// the sum over the keys still to type.
double extrapolatedMs(const QList<Checkpoint>& checkpoints, qsizetype target)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Checkpoint& point : checkpoints) {
        const double x = double(point.typed);
        sx += x;
        sy += point.perKeyMs;
        sxx += x * x;
        sxy += x * point.perKeyMs;
    }
    const double n = double(checkpoints.size());
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double a = (sy - b * sx) / n;
    const double from = double(checkpoints.back().typed);
    const double to = double(target);
    return checkpoints.back().ms + a * (to - from) + b * (to * to - from * from) / 2;
}

// One key press and release per character, letters and spaces, from an
// empty box until the largest count or the time limit, the time noted at
// each count; right to left the stored phrase is the typed text backwards.
bool typeRightToLeft(Window& window, QList<qsizetype> counts, double limitMs)
{
    static const QByteArray Letters("orvalis phrase box typing ");
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    window.memo->clear();
    QByteArray typed;
    typed.reserve(counts.back());
    QList<Checkpoint> checkpoints;
    QElapsedTimer timer;
    timer.start();
    qint64 thousandStart = 0;
    qsizetype next = 0;
    while (typed.size() < counts.back() && timer.elapsed() < limitMs) {
        if (typed.size() % 1000 == 0)
            thousandStart = timer.nsecsElapsed();
        const char c = Letters[typed.size() % Letters.size()];
        QTest::sendKeyEvent(QTest::Click, window.memo, keyFor(c), QString(QLatin1Char(c)),
                            Qt::NoModifier);
        typed.append(c);
        const qsizetype inBlock = (typed.size() - 1) % 1000 + 1;
        if (typed.size() % 1000 == 0 || typed.size() == counts[next]) {
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const Checkpoint point{typed.size(), ms,
                                   (ms - double(thousandStart) / 1e6) / double(inBlock)};
            if (typed.size() == counts[next]) {
                std::printf("type right to left %lld characters: %.0f ms, %.3f ms per key; "
                            "the last keys %.3f ms each; resident %.1f MiB\n",
                            qlonglong(point.typed), point.ms, point.ms / double(point.typed),
                            point.perKeyMs, residentMib());
                std::fflush(stdout);
                ++next;
            }
            checkpoints.append(point);
        }
    }
    std::reverse(typed.begin(), typed.end());
    if (!sameBytes("the phrase typed right to left", window.memo->text(), typed))
        return false;
    if (next == counts.size() || checkpoints.size() < 2)
        return true;
    const Checkpoint& last = checkpoints.back();
    std::printf("stopped at the %.0f s limit after %lld characters, the last keys %.3f ms each\n",
                limitMs / 1000, qlonglong(last.typed), last.perKeyMs);
    for (; next < counts.size(); ++next)
        std::printf("type right to left %lld characters: extrapolated %.0f s\n",
                    qlonglong(counts[next]), extrapolatedMs(checkpoints, counts[next]) / 1000);
    return true;
}

bool typing(Window& window, const QList<qsizetype>& counts, double limitMs)
{
    window.main().showNormal();
    window.main().activateWindow();
    if (!QTest::qWaitForWindowActive(&window.main()))
        return false;
    window.main().findChild<QCheckBox*>(u"RightToLeftCheckBox"_s)->setChecked(true);
    return typeRightToLeft(window, counts, limitMs);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const qsizetype size = argc > 1 ? std::max(1LL, atoll(argv[1])) : 1 << 20;
    const double limitMs = (argc > 2 ? std::max(1, atoi(argv[2])) : 300) * 1000.0;
    QList<qsizetype> counts;
    for (int i = 3; i < argc; ++i)
        counts.append(std::max(1LL, atoll(argv[i])));
    if (counts.isEmpty())
        counts = {1000, 10000, 100000, size};

    QTemporaryDir dir;
    if (!bench::prepareEnvironment(dir, Settings))
        return 1;
    auto window = showStarted();
    if (!window)
        return 1;
    const QByteArray phrase = makePhrase(size);
    if (!paste(*window, phrase) || !exportWhole(*window, phrase))
        return 1;
    std::fflush(stdout);
    return typing(*window, counts, limitMs) ? 0 : 1;
}
