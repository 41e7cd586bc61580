// SPDX-License-Identifier: GPL-3.0-or-later
// The font map of a family: how long building it takes, the first time (the
// font file cold in FreeType, fontconfig just started) and then again, with
// and without a user map, and what a kept map costs to hand out again.
//
//   bench_fontmap N FAMILY... - N builds of each family's map; with
//                               ORVALIS_BENCH_MAP=file.map, that map is put
//                               in a maps folder of the bench's own for
//                               every family
//
// Prints one line per family and case: the median, the 90th percentile and
// the first build's time in milliseconds.
#include "meaning/fontmaps.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void report(const QString& what, std::vector<double> times)
{
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("%-52s median %7.2f ms  p90 %7.2f ms  first %7.2f ms\n", qPrintable(what),
                times[times.size() / 2], times[times.size() * 9 / 10], first);
}

template <typename F> std::vector<double> timed(int runs, F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_fontmap N FAMILY...\n");
        return 2;
    }
    const int runs = std::max(1, args[1].toInt());
    QTemporaryDir maps;
    const QString mapSource = qEnvironmentVariable("ORVALIS_BENCH_MAP");

    for (const QString& family : args.mid(2)) {
        report(family + u", no map"_s, timed(runs, [&] { FontMap::build(family, QString()); }));
        if (!mapSource.isEmpty()) {
            QFile::remove(QDir(maps.path()).filePath(family + u".map"_s));
            if (!QFile::copy(mapSource, QDir(maps.path()).filePath(family + u".map"_s)))
                return 1;
            report(family + u", with "_s + QFileInfo(mapSource).fileName(),
                   timed(runs, [&] { FontMap::build(family, maps.path()); }));
        }
        FontMaps kept(maps.path());
        kept.forFamily(family);
        report(family + u", kept (file checks only)"_s,
               timed(runs, [&] { kept.forFamily(family); }));
    }
    return 0;
}
