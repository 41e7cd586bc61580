// SPDX-License-Identifier: GPL-3.0-or-later
// User maps through TECkit: a map source of any bytes is compiled, and a map
// that compiles is read for all 256 codes. The program reads maps in the map
// helper, since TECkit's compiler itself crashes on some sources; the helper
// must answer or be reported as crashed, never take the fuzzer with it.
// Where TECkit survives, the same map is read here, in process, so that our
// own code runs under the sanitizers, and the readings keep their promises:
// they are the helper's; a map either works or says why not; a code that
// converts alone has a reading; every character is a Unicode scalar value;
// other forms differ from the meaning and from each other; and reading twice
// gives the same (the converter keeps nothing from one text to the next).
#include "fuzzcheck.h"
#include "meaning/maphelper.h"
#include "meaning/mapprobe.h"
#include "meaning/mapreader.h"
#include "meaning/usermap.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

bool isScalarText(const QString& text)
{
    for (char32_t point : text.toUcs4()) {
        if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
    }
    return true;
}

bool sameReadings(const std::array<std::optional<MapProbe::Reading>, 256>& a,
                  const std::array<std::optional<MapProbe::Reading>, 256>& b)
{
    for (int code = 0; code < 256; ++code) {
        if (a[code].has_value() != b[code].has_value())
            return false;
        if (!a[code])
            continue;
        if (a[code]->text != b[code]->text ||
            a[code]->otherForms.size() != b[code]->otherForms.size())
            return false;
        for (qsizetype i = 0; i < a[code]->otherForms.size(); ++i) {
            if (a[code]->otherForms[i].text != b[code]->otherForms[i].text ||
                a[code]->otherForms[i].where != b[code]->otherForms[i].where)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MapHelper::setProgram(QStringLiteral(ORVALIS_FUZZ_MAPHELPER));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray source(reinterpret_cast<const char*>(data), qsizetype(size));
    const MapReader::Result child = MapReader::read(source, true, u"fuzz.map"_s);
    if (child.error.startsWith(u"TECkit crashed"_s) ||
        child.error.startsWith(u"TECkit did not finish"_s)) {
        check(std::none_of(child.readings.begin(), child.readings.end(),
                           [](const auto& reading) { return reading.has_value(); }),
              "a crashed map decides nothing");
        return 0;
    }
    const UserMap map = UserMap::fromSource(source, u"fuzz.map"_s);
    check(map.isUsable() == map.error().isEmpty(), "a map works or says why not");
    // TECkit's compiler reads memory it never wrote on some broken sources,
    // so the words of a refusal may differ between the helper's process and
    // this one (a fork of it gave the same words); whether the map works may
    // not.
    check(child.error.isEmpty() == map.error().isEmpty(),
          "the helper and this process agree whether the map works");

    const auto readings = MapProbe::readAll(map);
    check(sameReadings(readings, child.readings), "the helper reads what is read here");
    QByteArray all;
    for (int code = 0; code < 256; ++code) {
        all.append(char(code));
        const auto alone = map.convert(QByteArray(1, char(code)));
        check(map.isUsable() || (!alone && !readings[code]), "an unusable map decides nothing");
        if (alone)
            check(readings[code].has_value(), "a code that converts alone has a reading");
        if (!readings[code])
            continue;
        check(isScalarText(readings[code]->text), "the meaning is Unicode text");
        QSet<QString> seen{readings[code]->text};
        for (const MapProbe::OtherForm& form : readings[code]->otherForms) {
            check(isScalarText(form.text), "another form is Unicode text");
            check(!seen.contains(form.text), "other forms differ from the meaning and each other");
            check(!form.where.isEmpty(), "another form says where");
            seen.insert(form.text);
        }
    }
    if (const auto whole = map.convert(all)) {
        for (char32_t point : *whole)
            check(point <= 0x10FFFF, "the whole page converts to Unicode");
    }
    check(sameReadings(readings, MapProbe::readAll(map)), "reading twice gives the same");
    return 0;
}
