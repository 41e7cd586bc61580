// SPDX-License-Identifier: GPL-3.0-or-later

#include "filesizelimit.h"
#include "platform/core/failure.h"
#include "platform/core/profilefile.h"
#include "platform/core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

SettingsToSave someSettings()
{
    return SettingsToSave{
        .exportFontName = u"Greek Display"_s,
        .exportSizeText = u"14"_s,
        .wpFontName = u"Times New Roman"_s,
        .wpFontSize = 10,
        .screenFontSize = 20,
        .rightToLeft = true,
    };
}

const QByteArray SomeSettingsFile = "[ExportFont]\n"
                                    "Font=Greek Display\n"
                                    "Size=14\n"
                                    "[BaseFont]\n"
                                    "Font=Times New Roman\n"
                                    "Size=10\n"
                                    "[ScreenFontSize]\n"
                                    "Size=20\n"
                                    "[RightToLeft]\n"
                                    "Checked=1\n";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void noFileGivesDefaults();
    void read_data();
    void read();
    void newFileHoldsTheSixEntriesInOrder();
    void leftToRightIsWrittenAsZero();
    void exportSizeTextIsWrittenUnchanged();
    void unknownSectionsSurvive();
    void refusedWrite_data();
    void refusedWrite();
    void unicodeExportRead_data();
    void unicodeExportRead();
    void unicodeExportWritten_data();
    void unicodeExportWritten();
    void unicodeExportRefusedAfterTheSix();

private:
    QString path() const { return m_dir->path() + u"/orvalis/kvt.ini"_s; }
    void putFile(const QByteArray& bytes) const;
    QByteArray fileBytes() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
}

void TestSettings::cleanup()
{
    m_dir.reset();
}

void TestSettings::putFile(const QByteArray& bytes) const
{
    QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestSettings::fileBytes() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return "<no file>";
    return file.readAll();
}

void TestSettings::noFileGivesDefaults()
{
    const StoredSettings settings = readSettings(ProfileFile(SettingsFileName));
    QCOMPARE(settings.wpFontName, u"System"_s);
    QCOMPARE(settings.wpFontSize, qint16(12));
    QCOMPARE(settings.exportFontName, u"System"_s);
    QCOMPARE(settings.exportFontSize, qint16(12));
    QCOMPARE(settings.screenFontSize, qint16(12));
    QCOMPARE(settings.rightToLeft, false);
    QVERIFY(!QFileInfo::exists(path()));
}

void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("wpFontName");
    QTest::addColumn<int>("wpFontSize");
    QTest::addColumn<QString>("exportFontName");
    QTest::addColumn<int>("exportFontSize");
    QTest::addColumn<int>("screenFontSize");
    QTest::addColumn<bool>("rightToLeft");

    const QString system = u"System"_s;
    QTest::newRow("all six entries")
        << SomeSettingsFile << u"Times New Roman"_s << 10 << u"Greek Display"_s << 14 << 20 << true;
    QTest::newRow("screen size 12 + 2^16 reads as 12")
        << QByteArray("[ScreenFontSize]\nSize=65548\n") << system << 12 << system << 12 << 12
        << false;
    QTest::newRow("screen size 500 is used unchanged")
        << QByteArray("[ScreenFontSize]\nSize=500\n") << system << 12 << system << 12 << 500
        << false;
    QTest::newRow("screen size 0 is used unchanged")
        << QByteArray("[ScreenFontSize]\nSize=0\n") << system << 12 << system << 12 << 0 << false;
    QTest::newRow("font sizes keep their low 16 bits")
        << QByteArray("[BaseFont]\nSize=-70000\n[ExportFont]\nSize=$18000\n") << system << -4464
        << system << -32768 << 12 << false;
    QTest::newRow("sizes that do not convert read as 12")
        << QByteArray("[BaseFont]\nSize=abc\n[ExportFont]\nSize=14pt\n[ScreenFontSize]\nSize=\n")
        << system << 12 << system << 12 << 12 << false;
    QTest::newRow("hex sizes")
        << QByteArray(
               "[BaseFont]\nSize=0x10\n[ExportFont]\nSize=$10\n[ScreenFontSize]\nSize=0X10\n")
        << system << 16 << system << 16 << 16 << false;
    QTest::newRow("empty font names stay empty")
        << QByteArray("[BaseFont]\nFont=\n[ExportFont]\nFont=\n") << QString() << 12 << QString()
        << 12 << 12 << false;
    QTest::newRow("long font names come whole")
        << "[ExportFont]\nFont=" + QByteArray(40, 'f') + "\n"
        << system << 12 << QString(40, u'f') << 12 << 12 << false;
    QTest::newRow("Checked 2 is right to left")
        << QByteArray("[RightToLeft]\nChecked=2\n") << system << 12 << system << 12 << 12 << true;
    QTest::newRow("Checked yes is left to right") << QByteArray("[RightToLeft]\nChecked=yes\n")
                                                  << system << 12 << system << 12 << 12 << false;
    QTest::newRow("names in another case")
        << QByteArray("[exportfont]\nFONT=Arial\n[RIGHTTOLEFT]\nchecked=1\n") << system << 12
        << u"Arial"_s << 12 << 12 << true;
}

void TestSettings::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, wpFontName);
    QFETCH(int, wpFontSize);
    QFETCH(QString, exportFontName);
    QFETCH(int, exportFontSize);
    QFETCH(int, screenFontSize);
    QFETCH(bool, rightToLeft);

    putFile(bytes);
    const StoredSettings settings = readSettings(ProfileFile(SettingsFileName));
    QCOMPARE(settings.wpFontName, wpFontName);
    QCOMPARE(settings.wpFontSize, qint16(wpFontSize));
    QCOMPARE(settings.exportFontName, exportFontName);
    QCOMPARE(settings.exportFontSize, qint16(exportFontSize));
    QCOMPARE(settings.screenFontSize, qint16(screenFontSize));
    QCOMPARE(settings.rightToLeft, rightToLeft);
}

void TestSettings::newFileHoldsTheSixEntriesInOrder()
{
    ProfileFile file(SettingsFileName);
    writeSettings(file, someSettings());
    QCOMPARE(fileBytes(), SomeSettingsFile);

    const StoredSettings back = readSettings(ProfileFile(SettingsFileName));
    QCOMPARE(back.exportFontName, u"Greek Display"_s);
    QCOMPARE(back.exportFontSize, qint16(14));
    QCOMPARE(back.wpFontName, u"Times New Roman"_s);
    QCOMPARE(back.wpFontSize, qint16(10));
    QCOMPARE(back.screenFontSize, qint16(20));
    QCOMPARE(back.rightToLeft, true);
}

void TestSettings::leftToRightIsWrittenAsZero()
{
    SettingsToSave settings = someSettings();
    settings.rightToLeft = false;
    settings.screenFontSize = -5;
    ProfileFile file(SettingsFileName);
    writeSettings(file, settings);
    QVERIFY(fileBytes().endsWith("[ScreenFontSize]\nSize=-5\n[RightToLeft]\nChecked=0\n"));
    QCOMPARE(readSettings(file).rightToLeft, false);
}

void TestSettings::exportSizeTextIsWrittenUnchanged()
{
    SettingsToSave settings = someSettings();
    settings.exportSizeText = u"abc"_s;
    ProfileFile file(SettingsFileName);
    writeSettings(file, settings);
    QVERIFY(fileBytes().contains("[ExportFont]\nFont=Greek Display\nSize=abc\n[BaseFont]"));
    QCOMPARE(readSettings(file).exportFontSize, qint16(12));
}

void TestSettings::unknownSectionsSurvive()
{
    putFile("; settings\n"
            "[Zeta]\n"
            "one=1\n"
            "\n"
            "[BaseFont]\n"
            "Size=9\n"
            "Style=bold\n"
            "\n"
            "[Alpha]\n"
            "two = 2\n"
            "[RightToLeft]\n"
            "Checked=0\n"
            "Other=x\n");
    ProfileFile file(SettingsFileName);
    writeSettings(file, someSettings());
    QCOMPARE(fileBytes(), QByteArray("; settings\n"
                                     "[Zeta]\n"
                                     "one=1\n"
                                     "\n"
                                     "[BaseFont]\n"
                                     "Size=10\n"
                                     "Style=bold\n"
                                     "Font=Times New Roman\n"
                                     "\n"
                                     "[Alpha]\n"
                                     "two = 2\n"
                                     "[RightToLeft]\n"
                                     "Checked=1\n"
                                     "Other=x\n"
                                     "[ExportFont]\n"
                                     "Font=Greek Display\n"
                                     "Size=14\n"
                                     "[ScreenFontSize]\n"
                                     "Size=20\n"));
}

void TestSettings::refusedWrite_data()
{
    QTest::addColumn<bool>("halfway");
    QTest::newRow("refused at the first entry") << false;
    QTest::newRow("refused at the fourth entry") << true;
}

void TestSettings::refusedWrite()
{
    QFETCH(bool, halfway);

    // The file as the first three writes leave it; the fourth makes it longer.
    const QByteArray firstThree = "[ExportFont]\nFont=Greek Display\nSize=14\n"
                                  "[BaseFont]\nFont=Times New Roman\n";
    if (halfway)
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
    else
        QVERIFY(QDir().mkpath(path())); // a directory in the file's place stops every write

    ProfileFile file(SettingsFileName);
    bool thrown = false;
    try {
        std::optional<FileSizeLimit> limit;
        if (halfway)
            limit.emplace(rlim_t(firstThree.size()));
        writeSettings(file, someSettings());
    } catch (const Failure& failure) {
        thrown = true;
        QCOMPARE(failure.message(), u"Unable to write to kvt.ini"_s);
    }
    QVERIFY(thrown);

    if (halfway) {
        QCOMPARE(fileBytes(), firstThree);
        QCOMPARE(QDir(QFileInfo(path()).path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"kvt.ini"_s});
    } else {
        QVERIFY(QFileInfo(path()).isDir());
        QVERIFY(QDir(path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

void TestSettings::unicodeExportRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exportAsUnicode");
    QTest::addColumn<QString>("font");
    QTest::newRow("no section: off, the default font") << SomeSettingsFile << false << QString();
    QTest::newRow("on, with a font")
        << SomeSettingsFile + "[UnicodeExport]\nExport=1\nFont=DejaVu Sans\n"
        << true << u"DejaVu Sans"_s;
    QTest::newRow("off") << QByteArray("[UnicodeExport]\nExport=0\nFont=Noto Sans\n") << false
                         << u"Noto Sans"_s;
    QTest::newRow("section and keys in another case")
        << QByteArray("[unicodeexport]\nEXPORT=1\nfont=Noto Sans\n") << true << u"Noto Sans"_s;
    QTest::newRow("blanks around the 1")
        << QByteArray("[UnicodeExport]\nExport= 1 \n") << true << QString();
    QTest::newRow("2 is not on") << QByteArray("[UnicodeExport]\nExport=2\n") << false << QString();
    QTest::newRow("yes is not on")
        << QByteArray("[UnicodeExport]\nExport=yes\n") << false << QString();
    QTest::newRow("an empty value is off")
        << QByteArray("[UnicodeExport]\nExport=\n") << false << QString();
    QTest::newRow("an empty font is the default")
        << QByteArray("[UnicodeExport]\nExport=1\nFont=\n") << true << QString();
    QTest::newRow("a blank font is the default")
        << QByteArray("[UnicodeExport]\nExport=1\nFont=   \n") << true << QString();
    QTest::newRow("a font with a double quote is the default")
        << QByteArray("[UnicodeExport]\nExport=1\nFont=De\"jaVu\n") << true << QString();
    QTest::newRow("a font with a tab is the default")
        << QByteArray("[UnicodeExport]\nExport=1\nFont=Deja\tVu\n") << true << QString();
    QTest::newRow("a long font name is cut to 31")
        << "[UnicodeExport]\nFont=" + QByteArray(40, 'f') + "\n"
        << false << QString(31, u'f');
    QTest::newRow("a font name in UTF-8")
        << QByteArray("[UnicodeExport]\nFont=Caf\xC3\xA9\n") << false << u"Caf\u00E9"_s;
}

void TestSettings::unicodeExportRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exportAsUnicode);
    QFETCH(QString, font);
    putFile(bytes);
    const StoredSettings settings = readSettings(ProfileFile(SettingsFileName));
    QCOMPARE(settings.unicodeExport.exportAsUnicode, exportAsUnicode);
    QCOMPARE(settings.unicodeExport.fontName, font);
    // The six are read as ever beside it.
    if (bytes.startsWith(SomeSettingsFile)) {
        QCOMPARE(settings.exportFontName, u"Greek Display"_s);
        QCOMPARE(settings.rightToLeft, true);
    }
}

void TestSettings::unicodeExportWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("exportAsUnicode");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QByteArray>("after");
    const QByteArray none = "<no file>";
    QTest::newRow("never used: the six alone") << none << false << QString() << SomeSettingsFile;
    QTest::newRow("on: the section after the six, with the choice alone")
        << none << true << QString() << SomeSettingsFile + "[UnicodeExport]\nExport=1\n";
    QTest::newRow("a font chosen, export untouched")
        << none << false << u"Noto Sans"_s
        << SomeSettingsFile + "[UnicodeExport]\nFont=Noto Sans\n";
    QTest::newRow("turned off: the section keeps it and the font")
        << SomeSettingsFile + "[UnicodeExport]\nExport=1\nFont=DejaVu Sans\n"
        << false << u"DejaVu Sans"_s
        << SomeSettingsFile + "[UnicodeExport]\nExport=0\nFont=DejaVu Sans\n";
    QTest::newRow("a section before the six stays where it is")
        << QByteArray("[UnicodeExport]\nFont=x\nOther=y\n") << true << u"DejaVu Sans"_s
        << "[UnicodeExport]\nFont=DejaVu Sans\nOther=y\nExport=1\n" + SomeSettingsFile;

    // Values the program reads otherwise than they stand, kept as they are
    // while the user leaves them (the program's values are what it read).
    const auto untouched = [&](const char* name, const QByteArray& section, bool on,
                               const QString& read) {
        const QByteArray file = SomeSettingsFile + "[UnicodeExport]\n" + section;
        QTest::newRow(name) << file << on << read << file;
    };
    untouched("2 is off and stays 2", "Export= 2\n", false, QString());
    untouched("blanks around a 1 stay", "Export= 1 \n", true, QString());
    untouched("a font with a double quote stays", "Export=1\nFont=De\"jaVu\n", true, QString());
    untouched("a font with a tab stays", "Font=Deja\tVu\n", false, QString());
    untouched("a font with a control character stays", "Font=Deja\x01Vu\n", false, QString());
    untouched("a 300-character font stays whole", "Font=" + QByteArray(300, 'f') + "\n", false,
              QString(31, u'f'));
    QTest::newRow("the changed value alone is written")
        << SomeSettingsFile + "[UnicodeExport]\nExport= 2\nFont=" + QByteArray(300, 'f') + "\n"
        << true << QString(31, u'f')
        << SomeSettingsFile + "[UnicodeExport]\nExport=1\nFont=" + QByteArray(300, 'f') + "\n";
}

// Exit writes what start-up read with the user's changes: here the file is
// read first, as start-up does, and the row gives the values at Exit.
void TestSettings::unicodeExportWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, exportAsUnicode);
    QFETCH(QString, font);
    QFETCH(QByteArray, after);
    if (before != "<no file>")
        putFile(before);
    ProfileFile file(SettingsFileName);
    const UnicodeExportSettings atStart = readSettings(file).unicodeExport;
    writeSettings(file, someSettings());
    writeUnicodeExport(file, atStart, UnicodeExportSettings{exportAsUnicode, font});
    QCOMPARE(fileBytes(), after);
    const StoredSettings back = readSettings(file);
    QCOMPARE(back.unicodeExport.exportAsUnicode, exportAsUnicode);
    QCOMPARE(back.unicodeExport.fontName, font);
}

// The section is written after the six, with their rule: a refused write is
// reported and the six stay written.
void TestSettings::unicodeExportRefusedAfterTheSix()
{
    QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
    ProfileFile file(SettingsFileName);
    bool thrown = false;
    try {
        FileSizeLimit limit(rlim_t(SomeSettingsFile.size()));
        writeSettings(file, someSettings());
        writeUnicodeExport(file, UnicodeExportSettings{}, UnicodeExportSettings{true, QString()});
    } catch (const Failure& failure) {
        thrown = true;
        QCOMPARE(failure.message(), u"Unable to write to kvt.ini"_s);
    }
    QVERIFY(thrown);
    QCOMPARE(fileBytes(), SomeSettingsFile);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
