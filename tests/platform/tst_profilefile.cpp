// SPDX-License-Identifier: GPL-3.0-or-later

#include "filesizelimit.h"
#include "namedpipe.h"
#include "platform/core/failure.h"
#include "platform/core/numbers.h"
#include "platform/core/profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString FileName = u"kvt.ini"_s;
const QByteArray Bom = "\xEF\xBB\xBF";

QByteArray entry(const QByteArray& value)
{
    return "[S]\nK=" + value + "\n";
}

// The whole of a literal, NUL bytes included.
template <qsizetype N> QByteArray bytesOf(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

bool runsAsRoot()
{
    return geteuid() == 0;
}

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void parseInteger_data();
    void parseInteger();
    void profileDirectory_data();
    void profileDirectory();
    void nameWithDirectoryIsUsedAsGiven();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void unreadableFileReadsAsEmpty_data();
    void unreadableFileReadsAsEmpty();

    void write_data();
    void write();
    void writeIntegerAndBool();
    void writeCreatesTheFolder();
    void writeKeepsPermissions_data();
    void writeKeepsPermissions();
    void refusedWrite_data();
    void refusedWrite();
    void refusedWriteNamesTheGivenFile();

private:
    QString folder() const { return m_dir->path() + u"/orvalis"_s; }
    QString path() const { return folder() + u'/' + FileName; }
    void putFile(const QByteArray& bytes) const;
    QByteArray fileBytes() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProfileFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
}

void TestProfileFile::cleanup()
{
    // Make whatever a test locked down removable again.
    QFile::setPermissions(folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_dir.reset();
}

void TestProfileFile::putFile(const QByteArray& bytes) const
{
    QVERIFY(QDir().mkpath(folder()));
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestProfileFile::fileBytes() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return "<no file>";
    return file.readAll();
}

void TestProfileFile::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("zeroX");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("value");

    const auto both = [](const char* row, const QString& text, bool converts, int value) {
        QTest::addRow("%s, $ only", row) << text << false << converts << value;
        QTest::addRow("%s, $ or 0x", row) << text << true << converts << value;
    };
    both("decimal", u"12"_s, true, 12);
    both("leading spaces skipped", u"   12"_s, true, 12);
    both("plus sign", u"+14"_s, true, 14);
    both("minus sign", u"-12"_s, true, -12);
    both("spaces before the sign", u"  -7"_s, true, -7);
    both("leading zeros", u"007"_s, true, 7);
    both("zero", u"0"_s, true, 0);
    both("minus zero", u"-0"_s, true, 0);
    both("largest decimal", u"2147483647"_s, true, 2147483647);
    both("smallest decimal", u"-2147483648"_s, true, -2147483647 - 1);
    both("decimal one too large", u"2147483648"_s, false, 0);
    both("decimal one too small", u"-2147483649"_s, false, 0);
    both("decimal far too large", u"99999999999999999999999"_s, false, 0);
    both("long run of leading zeros", u"00000000000000000000012"_s, true, 12);
    both("$ hex", u"$10"_s, true, 16);
    both("$ hex lower case", u"$ff"_s, true, 255);
    both("$ hex mixed case", u"$aBcD"_s, true, 0xABCD);
    both("$ hex with minus", u"-$10"_s, true, -16);
    both("$ hex with plus", u"+$10"_s, true, 16);
    both("$ hex all 32 bits", u"$FFFFFFFF"_s, true, -1);
    both("$ hex top bit", u"$80000000"_s, true, -2147483647 - 1);
    both("$ hex minus all 32 bits", u"-$FFFFFFFF"_s, true, 1);
    both("$ hex minus top bit", u"-$80000000"_s, true, -2147483647 - 1);
    both("$ hex 33 bits", u"$100000000"_s, false, 0);
    both("$ hex leading zeros beyond 8 digits", u"$000000000010"_s, true, 16);
    both("$ without digits", u"$"_s, false, 0);
    both("$ with a non-hex digit", u"$1G"_s, false, 0);
    both("space after $", u"$ 10"_s, false, 0);
    both("trailing space", u"12 "_s, false, 0);
    both("trailing letters", u"14pt"_s, false, 0);
    both("letters", u"abc"_s, false, 0);
    both("decimal point", u"1.5"_s, false, 0);
    both("sign alone", u"-"_s, false, 0);
    both("two signs", u"+-1"_s, false, 0);
    both("space after sign", u"- 1"_s, false, 0);
    both("empty", QString(), false, 0);
    both("spaces only", u"   "_s, false, 0);
    both("tab is not a space", u"\t12"_s, false, 0);
    both("non-ASCII digits", u"\u0661\u0662"_s, false, 0);
    both("full-width digits", u"\uFF11\uFF12"_s, false, 0);
    both("x alone is no prefix", u"x10"_s, false, 0);
    both("0x without digits", u"0x"_s, false, 0);

    QTest::newRow("0x10 with $ only") << u"0x10"_s << false << false << 0;
    QTest::newRow("0x10 with 0x") << u"0x10"_s << true << true << 16;
    QTest::newRow("0X10 with 0x") << u"0X10"_s << true << true << 16;
    QTest::newRow("0x1 with 0x") << u"0x1"_s << true << true << 1;
    QTest::newRow("0x all 32 bits") << u"0xffffffff"_s << true << true << -1;
    QTest::newRow("0x 33 bits") << u"0x100000000"_s << true << false << 0;
    QTest::newRow("minus 0x10") << u"-0x10"_s << true << true << -16;
    QTest::newRow("spaces before 0x") << u"  0x10"_s << true << true << 16;
    QTest::newRow("0$10 is no prefix") << u"0$10"_s << true << false << 0;
    QTest::newRow("$0x10 is no prefix") << u"$0x10"_s << true << false << 0;
}

void TestProfileFile::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, zeroX);
    QFETCH(bool, converts);
    QFETCH(int, value);

    const auto prefix = zeroX ? Numbers::HexPrefix::DollarOrZeroX : Numbers::HexPrefix::DollarOnly;
    const std::optional<qint32> result = Numbers::parseInteger(text, prefix);
    QCOMPARE(result.has_value(), converts);
    if (converts)
        QCOMPARE(*result, value);
}

void TestProfileFile::profileDirectory_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<bool>("xdgSet");
    QTest::addColumn<QString>("expected");

    QTest::newRow("XDG_CONFIG_HOME set") << QByteArray("/x/conf") << true << u"/x/conf/orvalis"_s;
    QTest::newRow("XDG_CONFIG_HOME with trailing slash")
        << QByteArray("/x/conf/") << true << u"/x/conf/orvalis"_s;
    QTest::newRow("XDG_CONFIG_HOME empty") << QByteArray() << true << u"/h/me/.config/orvalis"_s;
    QTest::newRow("XDG_CONFIG_HOME unset") << QByteArray() << false << u"/h/me/.config/orvalis"_s;
    QTest::newRow("XDG_CONFIG_HOME relative")
        << QByteArray("conf") << true << u"/h/me/.config/orvalis"_s;
}

void TestProfileFile::profileDirectory()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(bool, xdgSet);
    QFETCH(QString, expected);

    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", "/h/me");
    if (xdgSet)
        qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");

    const QString directory = ProfileFile::profileDirectory();
    const QString resolved = ProfileFile(FileName).path();
    qputenv("HOME", oldHome);

    QCOMPARE(directory, expected);
    QCOMPARE(resolved, expected + u"/kvt.ini"_s);
}

void TestProfileFile::nameWithDirectoryIsUsedAsGiven()
{
    const QString given = m_dir->path() + u"/elsewhere/my.ini"_s;
    ProfileFile file(given);
    QCOMPARE(file.fileName(), given);
    QCOMPARE(file.path(), given);
    QCOMPARE(ProfileFile(FileName).fileName(), FileName);
    QCOMPARE(ProfileFile(FileName).path(), path());
}

void TestProfileFile::readString_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString s = u"S"_s;
    const QString k = u"K"_s;
    const QString def = u"default"_s;

    QTest::newRow("plain value") << entry("Arial") << s << k << u"Arial"_s;
    QTest::newRow("empty value is not the default") << entry("") << s << k << QString();
    QTest::newRow("missing key") << QByteArray("[S]\nL=1\n") << s << k << def;
    QTest::newRow("missing section") << QByteArray("[T]\nK=1\n") << s << k << def;
    QTest::newRow("empty file") << QByteArray() << s << k << def;
    QTest::newRow("section names ignore case")
        << QByteArray("[basefont]\nFont=Times\n") << u"BaseFont"_s << u"Font"_s << u"Times"_s;
    QTest::newRow("key names ignore case")
        << QByteArray("[S]\nfONT=Times\n") << s << u"Font"_s << u"Times"_s;
    QTest::newRow("CRLF line ends") << QByteArray("[S]\r\nK=v\r\nL=w\r\n") << s << k << u"v"_s;
    QTest::newRow("CRLF last entry") << QByteArray("[S]\r\nK=v\r\n") << s << k << u"v"_s;
    QTest::newRow("byte-order mark before the first section") << Bom + "[S]\nK=v\n"
                                                              << s << k << u"v"_s;
    QTest::newRow("byte-order mark only counts at the start") << "[T]\n" + Bom + "[S]\nK=v\n"
                                                              << s << k << def;
    QTest::newRow("no final line end") << QByteArray("[S]\nK=v") << s << k << u"v"_s;
    QTest::newRow("blanks around the equals sign")
        << QByteArray("[S]\n  K \t=  v w \t\n") << s << k << u"v w"_s;
    QTest::newRow("blanks around the section name")
        << QByteArray("  [ S\t]  \nK=v\n") << s << k << u"v"_s;
    QTest::newRow("text after the section header")
        << QByteArray("[S] ; fonts\nK=v\n") << s << k << u"v"_s;
    QTest::newRow("equals sign in the value") << entry("a=b") << s << k << u"a=b"_s;
    QTest::newRow("quotes are kept") << entry("\"v\"") << s << k << u"\"v\""_s;
    QTest::newRow("duplicate section, first wins")
        << QByteArray("[S]\nK=1\n[S]\nK=2\n") << s << k << u"1"_s;
    QTest::newRow("duplicate section, only the first is searched")
        << QByteArray("[S]\nL=1\n[S]\nK=2\n") << s << k << def;
    QTest::newRow("duplicate key, first wins") << QByteArray("[S]\nK=1\nk=2\n") << s << k << u"1"_s;
    QTest::newRow("key in the next section does not count")
        << QByteArray("[S]\nL=1\n[T]\nK=2\n") << s << k << def;
    QTest::newRow("entries before any section belong to none")
        << QByteArray("K=0\n[S]\nL=1\n") << s << k << def;
    QTest::newRow("commented-out entry") << QByteArray("[S]\n;K=1\nK=2\n") << s << k << u"2"_s;
    QTest::newRow("indented comment") << QByteArray("[S]\n  ;K=1\n") << s << k << def;
    QTest::newRow("commented-out section") << QByteArray(";[S]\nK=1\n") << s << k << def;
    QTest::newRow("line without equals sign is no entry")
        << QByteArray("[S]\nK\nK=v\n") << s << k << u"v"_s;
    QTest::newRow("UTF-8 value") << entry("Gr\xC3\xBC\xC3\x9F"
                                          "e")
                                 << s << k << u"Grüße"_s;
    QTest::newRow("UTF-8 section name") << QByteArray("[Gr\xC3\xBC\xC3\x9F"
                                                      "e]\nK=v\n")
                                        << u"Grüße"_s << k << u"v"_s;
    QTest::newRow("value of 300 characters is cut to 255")
        << entry(QByteArray(300, 'v')) << s << k << QString(255, u'v');
    QTest::newRow("value of 255 characters is whole")
        << entry(QByteArray(255, 'v')) << s << k << QString(255, u'v');
    QTest::newRow("cut counts characters, not bytes")
        << entry(QByteArray("\xC3\xA9").repeated(300)) << s << k << QString(255, u'é');
    QTest::newRow("names match on their first 127 characters")
        << "[S]\n" + QByteArray(127, 'k') + "abc=v\n"
        << s << QString(127, u'k') + u"xyz"_s << u"v"_s;
    QTest::newRow("names differing within 127 characters do not match")
        << "[S]\n" + QByteArray(126, 'k') + "a=v\n"
        << s << QString(126, u'k') + u"b"_s << def;
    QTest::newRow("long section names match on their first 127 characters")
        << "[" + QByteArray(130, 's') + "]\nK=v\n"
        << QString(127, u's') << k << u"v"_s;
    QTest::newRow("NUL ends the value") << entry(bytesOf("Ari\0al")) << s << k << u"Ari"_s;
    QTest::newRow("NUL line before the section")
        << bytesOf("\0\0junk\n[S]\nK=v\n") << s << k << u"v"_s;
    QTest::newRow("NUL in an earlier entry") << bytesOf("[S]\nL=a\0b\nK=v\n") << s << k << u"v"_s;
    QTest::newRow("NUL before the equals sign hides the entry")
        << bytesOf("[S]\nK\0=v\n") << s << k << def;
    QTest::newRow("very long line before the section")
        << QByteArray(4'000'000, 'x') + "\n[S]\nK=v\n"
        << s << k << u"v"_s;
    QTest::newRow("very long value")
        << entry(QByteArray(4'000'000, 'v')) << s << k << QString(255, u'v');
    QTest::newRow("invalid UTF-8 does not stop reading")
        << QByteArray("[T]\nX=\xFF\xFE\n[S]\nK=v\n") << s << k << u"v"_s;
}

void TestProfileFile::readString()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    putFile(bytes);
    QCOMPARE(ProfileFile(FileName).readString(section, key, u"default"_s), expected);
}

void TestProfileFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("0x10 reads as 16") << QByteArray("0x10") << 16;
    QTest::newRow("0X10 reads as 16") << QByteArray("0X10") << 16;
    QTest::newRow("$10 reads as 16") << QByteArray("$10") << 16;
    QTest::newRow("+14 reads as 14") << QByteArray("+14") << 14;
    QTest::newRow("spaces then 14 read as 14") << QByteArray("   14") << 14;
    QTest::newRow("-12 reads as -12") << QByteArray("-12") << -12;
    QTest::newRow("abc reads as the default") << QByteArray("abc") << 12;
    QTest::newRow("14pt reads as the default") << QByteArray("14pt") << 12;
    QTest::newRow("empty reads as the default") << QByteArray() << 12;
    QTest::newRow("2147483648 reads as the default") << QByteArray("2147483648") << 12;
    QTest::newRow("-2147483648 reads as it is") << QByteArray("-2147483648") << -2147483647 - 1;
    QTest::newRow("$FFFFFFFF reads as -1") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("65548 reads whole") << QByteArray("65548") << 65548;
}

void TestProfileFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    putFile("[ScreenFontSize]\nSize=" + value + "\n");
    QCOMPARE(ProfileFile(FileName).readInteger(u"ScreenFontSize"_s, u"Size"_s, 12), expected);
}

void TestProfileFile::readBool_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");

    const auto value = [](const QByteArray& v) { return "[RightToLeft]\nChecked=" + v + "\n"; };
    QTest::newRow("1 is true") << value("1") << false << true;
    QTest::newRow("2 is true") << value("2") << false << true;
    QTest::newRow("-1 is true") << value("-1") << false << true;
    QTest::newRow("0x1 is true") << value("0x1") << false << true;
    QTest::newRow("0 is false") << value("0") << true << false;
    QTest::newRow("yes is the default false") << value("yes") << false << false;
    QTest::newRow("yes is the default true") << value("yes") << true << true;
    QTest::newRow("empty is the default") << value("") << true << true;
    QTest::newRow("missing is the default false") << QByteArray() << false << false;
    QTest::newRow("missing is the default true") << QByteArray() << true << true;
}

void TestProfileFile::readBool()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, def);
    QFETCH(bool, expected);

    putFile(bytes);
    QCOMPARE(ProfileFile(FileName).readBool(u"RightToLeft"_s, u"Checked"_s, def), expected);
}

void TestProfileFile::unreadableFileReadsAsEmpty_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no file") << u"none"_s;
    QTest::newRow("no folder") << u"no folder"_s;
    QTest::newRow("file is a directory") << u"directory"_s;
    QTest::newRow("file without read permission") << u"unreadable"_s;
    QTest::newRow("file is a named pipe") << u"pipe"_s;
}

void TestProfileFile::unreadableFileReadsAsEmpty()
{
    QFETCH(QString, how);

    std::optional<NamedPipe> pipe;
    if (how == u"pipe") {
        QVERIFY(QDir().mkpath(folder()));
        pipe.emplace(path());
        QVERIFY(pipe->isMade());
    }
    if (how == u"none")
        QVERIFY(QDir().mkpath(folder()));
    if (how == u"directory")
        QVERIFY(QDir().mkpath(path()));
    if (how == u"unreadable") {
        if (runsAsRoot())
            QSKIP("Running as root, which reads a file whatever its permissions");
        putFile(entry("v"));
        QVERIFY(QFile::setPermissions(path(), QFileDevice::WriteOwner));
    }

    const ProfileFile file(FileName);
    QCOMPARE(file.readString(u"S"_s, u"K"_s, u"default"_s), u"default"_s);
    QCOMPARE(file.readInteger(u"S"_s, u"K"_s, 12), 12);
    QCOMPARE(file.readBool(u"S"_s, u"K"_s, true), true);
    if (pipe)
        QVERIFY2(!pipe->released(), "a read waited for a writer of the named pipe");
    // Reading never creates the file or its folder.
    if (how == u"none")
        QVERIFY(!QFileInfo::exists(path()));
    if (how == u"no folder")
        QVERIFY(!QFileInfo::exists(folder()));
}

void TestProfileFile::write_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString s = u"S"_s;
    const QString k = u"K"_s;
    const QString v = u"v"_s;

    QTest::newRow("new file") << false << QByteArray() << s << k << v << QByteArray("[S]\nK=v\n");
    QTest::newRow("empty file") << true << QByteArray() << s << k << v << QByteArray("[S]\nK=v\n");
    QTest::newRow("existing key") << true << QByteArray("[S]\nK=old\nL=x\n") << s << k << v
                                  << QByteArray("[S]\nK=v\nL=x\n");
    QTest::newRow("existing key is rewritten as key=value")
        << true << QByteArray("[s]\n  k = old \t\n") << s << k << v << QByteArray("[s]\nK=v\n");
    QTest::newRow("existing key with an empty value")
        << true << QByteArray("[S]\nK=\n") << s << k << v << QByteArray("[S]\nK=v\n");
    QTest::newRow("existing key written empty")
        << true << QByteArray("[S]\nK=old\n") << s << k << QString() << QByteArray("[S]\nK=\n");
    QTest::newRow("existing key on the last line without line end")
        << true << QByteArray("[S]\nK=old") << s << k << v << QByteArray("[S]\nK=v");
    QTest::newRow("CRLF file stays CRLF") << true << QByteArray("[S]\r\nK=old\r\nL=x\r\n") << s << k
                                          << v << QByteArray("[S]\r\nK=v\r\nL=x\r\n");
    QTest::newRow("missing key before blank lines and the next section")
        << true << QByteArray("[A]\nx=1\n\n\n[S]\nL=2\n\n[B]\ny=3\n") << s << k << v
        << QByteArray("[A]\nx=1\n\n\n[S]\nL=2\nK=v\n\n[B]\ny=3\n");
    QTest::newRow("missing key before a comment that leads into the next section")
        << true << QByteArray("[S]\nL=2\n\n; the next one\n[B]\n") << s << k << v
        << QByteArray("[S]\nL=2\nK=v\n\n; the next one\n[B]\n");
    QTest::newRow("missing key after a line without equals sign")
        << true << QByteArray("[S]\nL=2\nstray\n[B]\n") << s << k << v
        << QByteArray("[S]\nL=2\nstray\nK=v\n[B]\n");
    QTest::newRow("missing key in an empty section")
        << true << QByteArray("[S]\n\n[B]\n") << s << k << v << QByteArray("[S]\nK=v\n\n[B]\n");
    QTest::newRow("missing key in the last section without line end")
        << true << QByteArray("[S]\nL=2") << s << k << v << QByteArray("[S]\nL=2\nK=v\n");
    QTest::newRow("missing key in a header-only last line")
        << true << QByteArray("[S]") << s << k << v << QByteArray("[S]\nK=v\n");
    QTest::newRow("missing key, CRLF") << true << QByteArray("[S]\r\nL=2\r\n\r\n[B]\r\n") << s << k
                                       << v << QByteArray("[S]\r\nL=2\r\nK=v\r\n\r\n[B]\r\n");
    QTest::newRow("missing key goes into the first of duplicate sections")
        << true << QByteArray("[S]\nL=1\n[S]\nK=2\n") << s << k << v
        << QByteArray("[S]\nL=1\nK=v\n[S]\nK=2\n");
    QTest::newRow("duplicate key, the first is written")
        << true << QByteArray("[S]\nK=1\nK=2\n") << s << k << v << QByteArray("[S]\nK=v\nK=2\n");
    QTest::newRow("duplicate section, the first is written")
        << true << QByteArray("[S]\nK=1\n[S]\nK=2\n") << s << k << v
        << QByteArray("[S]\nK=v\n[S]\nK=2\n");
    QTest::newRow("missing section is appended")
        << true << QByteArray("[A]\nx=1\n") << s << k << v << QByteArray("[A]\nx=1\n[S]\nK=v\n");
    QTest::newRow("missing section after a final line without line end")
        << true << QByteArray("[A]\nx=1") << s << k << v << QByteArray("[A]\nx=1\n[S]\nK=v\n");
    QTest::newRow("missing section, CRLF without final line end")
        << true << QByteArray("[A]\r\nx=1") << s << k << v
        << QByteArray("[A]\r\nx=1\r\n[S]\r\nK=v\r\n");
    QTest::newRow("missing section after blank lines")
        << true << QByteArray("[A]\nx=1\n\n") << s << k << v
        << QByteArray("[A]\nx=1\n\n[S]\nK=v\n");
    QTest::newRow("line end taken from the first line")
        << true << QByteArray("; made by hand\r\n[A]\nx=1\n") << s << k << v
        << QByteArray("; made by hand\r\n[A]\nx=1\n[S]\r\nK=v\r\n");
    QTest::newRow("entries before any section are not the section's")
        << true << QByteArray("K=1\n") << s << k << v << QByteArray("K=1\n[S]\nK=v\n");
    QTest::newRow("byte-order mark is kept") << true << Bom + "[S]\nK=old\n"
                                             << s << k << v << Bom + "[S]\nK=v\n";
    QTest::newRow("byte-order mark only") << true << Bom << s << k << v << Bom + "[S]\nK=v\n";
    QTest::newRow("byte-order mark bytes on a last line of their own stay a line")
        << true << "[A]\n" + Bom << s << k << v << "[A]\n" + Bom + "\n[S]\nK=v\n";
    QTest::newRow("untouched lines stay byte for byte")
        << true
        << QByteArray("; top comment\r\nstray line\n[Other]\nz = 3 \n\t\n"
                      "[S]\nK = old\n;K=2\n[Zeta]\nq=\"quoted\"\nr=\xFF\xFE\n")
        << s << k << v
        << QByteArray("; top comment\r\nstray line\n[Other]\nz = 3 \n\t\n"
                      "[S]\nK=v\n;K=2\n[Zeta]\nq=\"quoted\"\nr=\xFF\xFE\n");
    QTest::newRow("NUL bytes in other lines are kept")
        << true << bytesOf("[O]\nx=a\0b\n[S]\nK=1\n") << s << k << v
        << bytesOf("[O]\nx=a\0b\n[S]\nK=v\n");
    QTest::newRow("UTF-8 names and value")
        << false << QByteArray() << u"Größe"_s << u"Schrift"_s << u"Grüße"_s
        << QByteArray("[Gr\xC3\xB6\xC3\x9F"
                      "e]\nSchrift=Gr\xC3\xBC\xC3\x9F"
                      "e\n");
    QTest::newRow("value is written up to its first line break")
        << false << QByteArray() << s << k << u"a\r\nb"_s << QByteArray("[S]\nK=a\n");
    QTest::newRow("long names are written cut to 127 characters")
        << false << QByteArray() << QString(130, u's') << QString(130, u'k') << v
        << "[" + QByteArray(127, 's') + "]\n" + QByteArray(127, 'k') + "=v\n";
    QTest::newRow("long value is written whole")
        << false << QByteArray() << s << k << QString(300, u'v')
        << "[S]\nK=" + QByteArray(300, 'v') + "\n";
}

void TestProfileFile::write()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    if (fileExists)
        putFile(before);
    ProfileFile file(FileName);
    file.writeString(section, key, value);
    QCOMPARE(fileBytes(), after);
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{FileName});
}

void TestProfileFile::writeIntegerAndBool()
{
    ProfileFile file(FileName);
    file.writeInteger(u"S"_s, u"Negative"_s, -2147483647 - 1);
    file.writeInteger(u"S"_s, u"Zero"_s, 0);
    file.writeInteger(u"S"_s, u"Size"_s, 12);
    file.writeBool(u"S"_s, u"Yes"_s, true);
    file.writeBool(u"S"_s, u"No"_s, false);
    QCOMPARE(fileBytes(), QByteArray("[S]\nNegative=-2147483648\nZero=0\nSize=12\nYes=1\nNo=0\n"));
    QCOMPARE(file.readInteger(u"S"_s, u"Negative"_s, 1), -2147483647 - 1);
    QCOMPARE(file.readBool(u"S"_s, u"No"_s, true), false);
}

void TestProfileFile::writeCreatesTheFolder()
{
    const QString base = m_dir->path() + u"/not/yet"_s;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base));
    ProfileFile(FileName).writeString(u"S"_s, u"K"_s, u"v"_s);
    QFile file(base + u"/orvalis/kvt.ini"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[S]\nK=v\n"));
}

void TestProfileFile::writeKeepsPermissions_data()
{
    QTest::addColumn<uint>("mode");
    QTest::newRow("owner writes, group reads") << 0640u;
    QTest::newRow("private") << 0600u;
    QTest::newRow("group writes too") << 0664u;
    QTest::newRow("set-group-id") << 02644u;
    // Only root gets past the permissions to write it.
    QTest::newRow("read-only, written by root") << 0444u;
}

// The new file that replaces the old one has the old one's mode, bit for bit.
void TestProfileFile::writeKeepsPermissions()
{
    QFETCH(uint, mode);
    if ((mode & 0200) == 0 && !runsAsRoot())
        QSKIP("Only root writes a read-only file (refusedWrite has it for everyone else)");
    putFile(entry("old"));
    const QByteArray name = QFile::encodeName(path());
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    struct stat before {};
    QCOMPARE(::stat(name.constData(), &before), 0);
    QCOMPARE(uint(before.st_mode & 07777), mode);

    ProfileFile(FileName).writeString(u"S"_s, u"K"_s, u"new"_s);
    QCOMPARE(fileBytes(), entry("new"));
    struct stat after {};
    QCOMPARE(::stat(name.constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino); // replaced, not written in place
    QCOMPARE(QString::number(after.st_mode & 07777, 8), QString::number(mode, 8));
}

void TestProfileFile::refusedWrite_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("kvt.ini is a directory") << u"directory"_s;
    QTest::newRow("the folder path is a regular file") << u"folder is a file"_s;
    QTest::newRow("the new file would be too large") << u"too large"_s;
    QTest::newRow("read-only folder") << u"read-only folder"_s;
    QTest::newRow("read-only file") << u"read-only file"_s;
    QTest::newRow("file without read permission") << u"unreadable"_s;
    QTest::newRow("kvt.ini is a named pipe") << u"pipe"_s;
}

void TestProfileFile::refusedWrite()
{
    QFETCH(QString, how);

    const bool needsPermissions =
        how == u"read-only folder" || how == u"read-only file" || how == u"unreadable";
    if (needsPermissions && runsAsRoot())
        QSKIP("Running as root, where permission bits do not stop a write");

    const QByteArray before = "; kept\n[S]\nK=old\n";
    QString watched = path();
    std::optional<NamedPipe> pipe;
    if (how == u"directory") {
        QVERIFY(QDir().mkpath(path()));
    } else if (how == u"pipe") {
        QVERIFY(QDir().mkpath(folder()));
        pipe.emplace(path());
        QVERIFY(pipe->isMade());
    } else if (how == u"folder is a file") {
        watched = folder();
        QFile file(folder());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    } else {
        putFile(before);
    }
    if (how == u"read-only folder")
        QVERIFY(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (how == u"read-only file")
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner));
    if (how == u"unreadable")
        QVERIFY(QFile::setPermissions(path(), QFileDevice::WriteOwner));

    ProfileFile file(FileName);
    bool thrown = false;
    try {
        // Any size limit allows the old file; the new one is larger.
        std::optional<FileSizeLimit> limit;
        if (how == u"too large")
            limit.emplace(rlim_t(before.size()));
        file.writeString(u"S"_s, u"K"_s, u"a longer value than before"_s);
    } catch (const Failure& failure) {
        thrown = true;
        QCOMPARE(failure.message(), u"Unable to write to kvt.ini"_s);
    }
    QVERIFY(thrown);

    QFile::setPermissions(folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (how == u"directory") {
        QVERIFY(QFileInfo(path()).isDir());
        QVERIFY(QDir(path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    } else if (pipe) {
        QVERIFY2(!pipe->released(), "the write waited for a writer of the named pipe");
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path()).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    } else {
        QFile result(watched);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), before);
    }
    if (QFileInfo(folder()).isDir()) {
        const QStringList left = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                          QDir::Hidden | QDir::System);
        QCOMPARE(left, QStringList{FileName});
    }
}

void TestProfileFile::refusedWriteNamesTheGivenFile()
{
    const QString given = m_dir->path() + u"/dir.ini"_s;
    QVERIFY(QDir().mkpath(given));
    ProfileFile file(given);
    try {
        file.writeBool(u"S"_s, u"K"_s, true);
        QFAIL("The write into a directory was not refused");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), u"Unable to write to "_s + given);
    }
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
