// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled TECkit tables (.tec) of any bytes, as a user may give one: the
// program checks a table's structure (TecTable) before TECkit sees it, in
// its own process, so the check must survive any bytes, under the
// sanitizers. A table it takes is read and converted as the program does
// it, in the map helper, where TECkit may still crash or loop; the
// program's side must then hold up: the reading has an error and no
// readings, or readings of Unicode text and a converter; the converter
// answers every run, and a conversion that fails is said once and never
// tried again.
#include "fuzzcheck.h"
#include "meaning/maphelper.h"
#include "meaning/mapreader.h"
#include "meaning/tectable.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MapHelper::setProgram(QStringLiteral(ORVALIS_FUZZ_MAPHELPER));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte is the length of a phrase that follows it; the rest is
    // the table.
    if (size < 1 || size < 1 + std::size_t(data[0]))
        return 0;
    const QByteArray phrase(reinterpret_cast<const char*>(data) + 1, data[0]);
    const QByteArray table(reinterpret_cast<const char*>(data) + 1 + data[0],
                           qsizetype(size - 1 - data[0]));
    const QString problem = TecTable::problem(table);
    check(problem == TecTable::problem(table), "the check says the same twice");
    if (!problem.isEmpty())
        return 0;

    const MapReader::Result read = MapReader::read(table, false, u"fuzz.tec"_s, 2000);
    const bool usable = read.error.isEmpty();
    check(usable == bool(read.converter), "a map read has a converter, and only then");
    const auto decided = std::count_if(read.readings.begin(), read.readings.end(),
                                       [](const auto& reading) { return reading.has_value(); });
    if (!usable) {
        check(decided == 0, "a map that fails decides nothing");
        return 0;
    }
    check(read.table == table, "the table converted is the one given");
    for (const auto& reading : read.readings) {
        if (!reading)
            continue;
        check(QStringView(reading->text).isValidUtf16(), "a reading is text");
        for (const auto& form : reading->otherForms)
            check(!form.where.isEmpty() && form.text != reading->text,
                  "another form says where and differs from the meaning");
    }

    // The phrase, the codes the map decides, many of them and none: what
    // the phrase's conversion hands over.
    std::vector<QByteArray> runs;
    QByteArray all;
    for (int code = 0; code < 256; ++code) {
        if (read.readings[code])
            all.append(char(code));
    }
    runs.push_back(phrase);
    runs.push_back(all);
    runs.push_back(all.repeated(1 + data[0] % 16));
    runs.push_back(QByteArray());
    QString failure;
    const auto texts = read.converter->convertRuns(runs, &failure);
    check(texts.size() == runs.size(), "every run has its answer");
    if (!failure.isEmpty()) {
        check(std::none_of(texts.begin(), texts.end(), [](const auto& text) { return bool(text); }),
              "a failed conversion gives no text");
        check(failure.startsWith(u"TECkit crashed converting"_s) ||
                  failure.startsWith(u"TECkit did not finish converting"_s) ||
                  failure.startsWith(u"the map helper ended converting"_s),
              "a failed conversion says why");
        QString again;
        const auto later = read.converter->convertRuns(runs, &again);
        check(later.size() == runs.size() && again.isEmpty(), "a failure is said once");
        check(std::none_of(later.begin(), later.end(), [](const auto& text) { return bool(text); }),
              "a map that failed is not tried again");
    }
    return 0;
}
