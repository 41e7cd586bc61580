// SPDX-License-Identifier: GPL-3.0-or-later
// orvalis --convert on a file of ten megabytes, as a user runs it: the real
// program, the file on standard input, the text to /dev/null, timed from the
// start of the process to its end (so the map's build is in it, a few
// milliseconds). Four cases: left to right and right to left, each with and
// without a user map.
//
//   bench_convert ORVALIS MAPS_FIXTURES [RUNS] [MEGABYTES]
//
// FONTCONFIG_FILE must find the fixture fonts (the font map tests' fonts.conf).
// Prints, per case, the median of the runs in MB/s of input (10^6 bytes), the
// slowest and fastest run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Case {
    QString name;
    QString family;
    QString map; // a fixture installed as the family's map; empty: none
    QStringList options;
    QByteArray letters; // what the words are made of
};

// Lines of 40 to 100 bytes, words of 1 to 9 letters.
QByteArray generate(const QByteArray& letters, qsizetype bytes)
{
    QRandomGenerator random(10);
    QByteArray text;
    text.reserve(bytes + 128);
    qsizetype lineStart = 0;
    int lineLength = random.bounded(40, 101);
    while (text.size() < bytes) {
        const int length = random.bounded(1, 10);
        for (int i = 0; i < length; ++i)
            text += letters.at(random.bounded(int(letters.size())));
        if (text.size() - lineStart >= lineLength) {
            text += '\n';
            lineStart = text.size();
            lineLength = random.bounded(40, 101);
        } else {
            text += ' ';
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_convert ORVALIS MAPS_FIXTURES [RUNS] [MEGABYTES]\n");
        return 2;
    }
    const QString program = args.at(1);
    const QString fixtures = args.at(2);
    const int runs = std::max(1, args.value(3, u"5"_s).toInt());
    const qsizetype bytes = qsizetype(std::max(1, args.value(4, u"10"_s).toInt())) * 1000 * 1000;

    // Letters the maps and fonts give a meaning to, so that the report on
    // standard error stays empty.
    const QByteArray greek = "abgdezhqiklmnxoprstufcyw";
    const QByteArray hebrew = "abgdhvzxjyklmMnNsepPcCqrwt";
    const QList<Case> cases = {
        {u"left to right, glyph names (Standard Symbols PS)"_s,
         u"Standard Symbols PS"_s,
         {},
         {},
         greek},
        {u"left to right, user map (greek.map)"_s,
         u"Orvalis Test Latin Names"_s,
         u"greek.map"_s,
         {},
         greek},
        {u"right to left, presumed Latin (no map)"_s,
         u"Orvalis Test Hebrew"_s,
         {},
         {u"--right-to-left"_s, u"--presumed-ok"_s},
         hebrew},
        {u"right to left, user map (hebrew.map)"_s,
         u"Orvalis Test Hebrew"_s,
         u"hebrew.map"_s,
         {u"--right-to-left"_s},
         hebrew},
    };

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir().mkpath(dir.filePath(u"data/orvalis/maps"_s)))
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));

    for (const Case& c : cases) {
        const QString input = dir.filePath(u"input.txt"_s);
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(generate(c.letters, bytes)) < 0)
            return 1;
        file.close();
        const QString installed = dir.filePath(u"data/orvalis/maps/"_s + c.family + u".map"_s);
        QFile::remove(installed);
        if (!c.map.isEmpty() && !QFile::copy(fixtures + u'/' + c.map, installed))
            return 1;

        std::vector<double> rates;
        for (int run = 0; run < runs; ++run) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.setStandardInputFile(input);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QElapsedTimer timer;
            timer.start();
            process.start(program, QStringList{u"--convert"_s, c.family} + c.options);
            if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
                process.exitCode() != 0) {
                std::fprintf(stderr, "%s: the conversion failed (status %d)\n", qPrintable(c.name),
                             process.exitCode());
                return 1;
            }
            rates.push_back(double(file.size()) / 1e6 / (double(timer.nsecsElapsed()) / 1e9));
        }
        std::sort(rates.begin(), rates.end());
        std::printf("convert %-50s median %7.1f MB/s  (%.1f to %.1f, %d runs of %.1f MB)\n",
                    qPrintable(c.name), rates[rates.size() / 2], rates.front(), rates.back(), runs,
                    double(file.size()) / 1e6);
    }
    return 0;
}
