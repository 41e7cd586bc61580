// SPDX-License-Identifier: GPL-3.0-or-later
// What the map helper costs: a map's conversions run in a process of our
// own, so an Export (or Copy) as Unicode of a phrase with a user map costs
// one exchange with the helper on top of TECkit's own work. Measured on a
// phrase of the export's size, through the whole conversion (UnicodeText,
// as the export runs it) and through the converter alone, in the helper
// and in the program's own process (the same table, as a UserMap), and the
// helper's start, which the first reading after the program's start pays.
//
//   bench_maphelper MAP N [PHRASE BYTES, default 64]
//
// FONTCONFIG_FILE must find the fixture fonts (the font map tests'
// fonts.conf); MAP is installed as the map of "Orvalis Test Latin Names".
// Prints the median and the 90th percentile of N runs, in microseconds.
#include "meaning/fontmaps.h"
#include "meaning/maphelper.h"
#include "meaning/mapreader.h"
#include "meaning/unicodetext.h"
#include "meaning/usermap.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-58s median %9.1f us  p90 %9.1f us\n", what, times[times.size() / 2],
                times[times.size() * 9 / 10]);
}

template <typename F> std::vector<double> timed(int runs, F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_maphelper MAP N [PHRASE BYTES]\n");
        return 2;
    }
    const int runs = std::max(1, args[2].toInt());
    const int length = std::max(1, args.value(3, u"64"_s).toInt());
    const QString family = u"Orvalis Test Latin Names"_s;
    QTemporaryDir maps;
    if (!QFile::copy(args[1], QDir(maps.path()).filePath(family + u".map"_s)))
        return 1;

    // Words of Greek letters, as a phrase is typed.
    const QByteArray letters = "abgdezhqiklmnxoprstufcyw";
    QRandomGenerator random(7);
    QByteArray phrase;
    while (phrase.size() < length) {
        phrase += letters.at(random.bounded(int(letters.size())));
        if (random.bounded(6) == 0 && phrase.size() < length - 1)
            phrase += ' ';
    }

    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = source.readAll();
    report("helper start and first reading of the map",
           timed(1, [&] { MapReader::read(text, true, u"bench.map"_s); }));
    report("reading the map (compile and 256 codes) in the helper",
           timed(runs, [&] { MapReader::read(text, true, u"bench.map"_s); }));

    FontMaps kept(maps.path());
    const std::shared_ptr<const FontMap> map = kept.forFamily(family);
    if (!map->mapConverter() || !map->mapError().isEmpty()) {
        std::fprintf(stderr, "the map cannot be used: %s\n", qPrintable(map->mapError()));
        return 1;
    }
    const UnicodeText converter(map);
    std::printf("phrase of %lld bytes\n", qint64(phrase.size()));
    report("the phrase as Unicode text, the map in the helper",
           timed(runs, [&] { converter.convert(phrase, {}); }));

    const std::vector<QByteArray> runsOfPhrase{phrase};
    report("the phrase's run converted, in the helper",
           timed(runs, [&] { map->mapConverter()->convertRuns(runsOfPhrase); }));
    const UserMap inProcess = UserMap::fromSource(text, u"bench.map"_s);
    report("the phrase's run converted, in the program's process",
           timed(runs, [&] { inProcess.convertRuns(runsOfPhrase); }));
    return 0;
}
