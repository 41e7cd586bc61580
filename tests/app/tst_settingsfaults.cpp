// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file when things go wrong: the program killed while Exit
// writes it, a folder it may not write, a full disk, and files that other
// programs or hands have made. Every case runs the program's own start-up and
// Exit in a process of its own (the exit harness, on a settings folder of the
// test's own) and compares the file byte for byte afterwards.
#include "namedpipe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>
#include <csignal>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Generous, for a loaded machine; a healthy run answers in well under a second.
constexpr int AnswerMs = 30000;

// The six entries as the file holds them, in the order in which Exit writes
// them: ExportFont Font and Size, BaseFont Font and Size, ScreenFontSize Size,
// RightToLeft Checked. A null RightToLeft value stands for a file without
// that section.
using Entries = std::array<QByteArray, 6>;

const Entries OldEntries{"Old Export", "10", "Old WP", "9", "20", {}};
// What the user's changes of edit() make of OldEntries.
const Entries NewEntries{"Edited Export", "15", "Edited WP", "11", "21", "1"};

// The first `written` entries of `next`, the others of `before`: the file's
// entries once Exit has made that many of its writes.
Entries partly(const Entries& before, const Entries& next, int written)
{
    Entries entries = before;
    std::copy_n(next.begin(), written, entries.begin());
    return entries;
}

bool rightToLeft(const Entries& entries)
{
    return !entries[5].isNull() && entries[5] != "0";
}

// The harness's "state" line for a file with these entries.
QStringList readBack(const Entries& entries)
{
    QStringList state{u"state"_s};
    for (int i = 0; i < 5; ++i)
        state.append(QString::fromUtf8(entries[i]));
    state.append(rightToLeft(entries) ? u"1"_s : u"0"_s);
    return state;
}

const QStringList DefaultState{u"state"_s, u"System"_s, u"12"_s, u"System"_s,
                               u"12"_s,    u"12"_s,     u"0"_s};

// Sections of other programs, about `bytes` long.
QByteArray otherSections(qsizetype bytes, const QByteArray& tag)
{
    QByteArray text;
    text.reserve(bytes + 200);
    for (int n = 0; text.size() < bytes; ++n) {
        const QByteArray number = QByteArray::number(n);
        text += "[" + tag + " " + number + "]\nName=Entry " + number + " of another program\n" +
                "Data=" + QByteArray::number(quint64(n) * 2654435761u, 16).repeated(6) + "\n\n";
    }
    return text;
}

// A settings file with the six entries among other lines, `others` twice
// between our sections, and the direction's section (when there is one) at
// the end, where Exit adds it when it is missing.
QByteArray settingsFile(const Entries& entries, const QByteArray& others)
{
    QByteArray file = "; Orvalis and other programs\n"
                      "[ExportFont]\nFont=" +
                      entries[0] + "\nSize=" + entries[1] + "\nStyle=bold\n\n" + others +
                      "[BaseFont]\nFont=" + entries[2] + "\nSize=" + entries[3] + "\n\n" + others +
                      "[ScreenFontSize]\nSize=" + entries[4] + "\n; nothing of ours below\n";
    if (!entries[5].isNull())
        file += "[RightToLeft]\nChecked=" + entries[5] + "\n";
    return file;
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

// The arguments of unshare for a mount namespace of the harness's own, so
// that nothing it mounts reaches the machine: a plain one for root with the
// capability, else one inside a user namespace. Empty when neither can be had
// (a container that allows neither, say).
QStringList privateMountNamespace()
{
    static const QStringList arguments = [] {
        const QStringList mountNamespace{u"-m"_s, u"--propagation"_s, u"private"_s};
        QList<QStringList> candidates{QStringList{u"-r"_s} + mountNamespace};
        if (runsAsRoot())
            candidates.prepend(mountNamespace);
        for (const QStringList& candidate : candidates) {
            QProcess probe;
            probe.start(u"unshare"_s, candidate + QStringList{u"true"_s});
            if (probe.waitForFinished(AnswerMs) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0)
                return candidate;
        }
        return QStringList();
    }();
    return arguments;
}

// Shell scripts that run the harness, given as their last argument, in a
// mount namespace. This one mounts the settings folder ($1) read-only.
const QString ReadOnlyFolder =
    u"mount --bind \"$1\" \"$1\"; mount -o remount,bind,ro \"$1\"; exec \"$2\""_s;
// This one puts a disk of 64 KiB over the settings folder ($1) with the old
// file from $2 on it, and fills it up. The disk goes with the namespace, so
// the script copies out to $2 what is on it when the harness ($3) has ended.
const QString FullDisk = u"mount -t tmpfs -o size=64k tmpfs \"$1\"\n"
                         "cp \"$2/before.ini\" \"$1/kvt.ini\"\n"
                         "dd if=/dev/zero of=\"$1/filler\" bs=4096 2>/dev/null || true\n"
                         "rc=0\n"
                         "\"$3\" || rc=$?\n"
                         "cp \"$1/kvt.ini\" \"$2/after.ini\"\n"
                         "ls -A \"$1\" > \"$2/listing\"\n"
                         "exit $rc\n"_s;

// The harness, talked to a line at a time.
class Harness {
public:
    enum class End { Itself, Killed };

    explicit Harness(const QString& configHome, End end = End::Itself)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A sanitizer build checks for leaks as the process ends; a kill that
        // falls into that check can leave a half-made report behind. A killed
        // process has no end to check.
        if (end == End::Killed) {
            const QString asan = env.value(u"ASAN_OPTIONS"_s);
            env.insert(u"ASAN_OPTIONS"_s,
                       asan + (asan.isEmpty() ? u""_s : u":"_s) + u"detect_leaks=0"_s);
        }
        env.insert(u"XDG_CONFIG_HOME"_s, configHome);
        // The word processor that the first activation launches gives up at
        // once.
        env.insert(u"PATH"_s, configHome + u"/bin:"_s + env.value(u"PATH"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~Harness()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(AnswerMs);
        }
    }

    // Writes beyond `bytes` fail with EFBIG in the harness.
    void limitFileSize(rlim_t bytes)
    {
        m_process.setChildProcessModifier([bytes] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }

    // The harness itself, or a program that runs it given as its last
    // argument. True once the harness says it is ready.
    bool start(const QString& program = {}, const QStringList& arguments = {})
    {
        const QString harness = QStringLiteral(ORVALIS_EXIT_HARNESS);
        if (program.isEmpty())
            m_process.start(harness, {});
        else
            m_process.start(program, arguments + QStringList{harness});
        return next() == QStringList{u"ready"_s};
    }

    void send(const QStringList& command)
    {
        m_process.write(command.join(u'\t').toUtf8() + '\n');
        m_process.waitForBytesWritten(AnswerMs);
    }

    // The next line the harness says, split at its tabs; empty when it says
    // nothing more.
    QStringList next()
    {
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(AnswerMs))
                break;
        }
        if (!m_process.canReadLine())
            return {};
        QByteArray line = m_process.readLine();
        line.chop(1);
        return QString::fromUtf8(line).split(u'\t');
    }

    QStringList ask(const QStringList& command)
    {
        send(command);
        return next();
    }

    // True when the program ended by itself, normally and with exit code 0.
    bool ended()
    {
        return m_process.waitForFinished(AnswerMs) &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // SIGKILL, and wait until it has taken effect.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(AnswerMs);
    }

private:
    QProcess m_process;
};

} // namespace

class TestSettingsFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void killedWhileExitWrites();
    void refusedWrite_data();
    void refusedWrite();
    void unusualFile_data();
    void unusualFile();

private:
    QString folder() const { return m_config->filePath(u"orvalis"_s); }
    QString path() const { return m_config->filePath(u"orvalis/kvt.ini"_s); }
    void putFile(const QByteArray& bytes) const;
    QByteArray fileBytes() const;
    QStringList folderEntries() const;
    void edit(Harness& harness, const Entries& from, const Entries& to) const;
    bool exitToTheEnd(Harness& harness) const;

    std::unique_ptr<QTemporaryDir> m_config;
};

void TestSettingsFaults::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QVERIFY(QDir(m_config->path()).mkpath(u"bin"_s));
    QVERIFY(QFile::link(u"/bin/false"_s, m_config->filePath(u"bin/word"_s)));
    QVERIFY(QDir(m_config->path()).mkpath(u"orvalis"_s));
}

void TestSettingsFaults::cleanup()
{
    QFile::setPermissions(folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_config.reset();
}

void TestSettingsFaults::putFile(const QByteArray& bytes) const
{
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestSettingsFaults::fileBytes() const
{
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

QStringList TestSettingsFaults::folderEntries() const
{
    return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                    QDir::System);
}

// The changes a user makes to turn the settings `from` into `to`: the four
// names and sizes typed into the font bar, one step of the key face size with
// the arrow keys, a click on the direction box.
void TestSettingsFaults::edit(Harness& harness, const Entries& from, const Entries& to) const
{
    const std::array<QString, 4> boxes{u"ExportFontComboBox"_s, u"ExportSizeComboBox"_s,
                                       u"WPFontComboBox"_s, u"WPSizeComboBox"_s};
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromUtf8(to[i]);
        QCOMPARE(harness.ask({u"type"_s, boxes[i], text}), (QStringList{u"typed"_s, text}));
    }
    QVERIFY(qAbs(to[4].toInt() - from[4].toInt()) == 1);
    const QString arrow = to[4].toInt() > from[4].toInt() ? u"Up"_s : u"Down"_s;
    QCOMPARE(harness.ask({u"key"_s, u"SelectSizeSpinButton"_s, arrow}), QStringList{u"pressed"_s});
    if (rightToLeft(from) != rightToLeft(to)) {
        QCOMPARE(harness.ask({u"click"_s, u"RightToLeftCheckBox"_s}),
                 (QStringList{u"clicked"_s, rightToLeft(to) ? u"1"_s : u"0"_s}));
    }
    QCOMPARE(harness.ask({u"state"_s}), readBack(to));
}

// Exit from the menu; the window closes and the program ends by itself.
bool TestSettingsFaults::exitToTheEnd(Harness& harness) const
{
    return harness.ask({u"trigger"_s, u"Exit1"_s}) == QStringList{u"done"_s, u"0"_s} &&
           harness.ended();
}

// Exit replaces the file once per entry, each time through a temporary file
// that is renamed over it. A kill at any moment leaves the file as one of
// these replacements left it: the old file with the first n of the six entries
// updated, n from 0 to 6; never a cut or a mixed file. Each round starts the
// program on the file the kill before left, so start-up must read every such
// file too. The kills fall from just before Exit to a little after its end,
// as measured on this machine by Exits that run to the end.
void TestSettingsFaults::killedWhileExitWrites()
{
    const int rounds = qEnvironmentVariableIsSet("ORVALIS_KILL_ROUNDS")
                           ? qEnvironmentVariableIntValue("ORVALIS_KILL_ROUNDS")
                           : 100;
    // Other programs' sections make each write long enough to be hit.
    const QByteArray others = otherSections(128 * 1024, "Other");
    Entries current = OldEntries;
    putFile(settingsFile(current, others));

    // Alternates between two sets of values, so that every write changes its
    // entry.
    auto nextEntries = [](const Entries& now) {
        Entries next;
        next[0] = now[0] == "Export A" ? "Export B" : "Export A";
        next[1] = now[1] == "15" ? "16" : "15";
        next[2] = now[2] == "WP A" ? "WP B" : "WP A";
        next[3] = now[3] == "11" ? "13" : "11";
        next[4] = QByteArray::number(now[4].toInt() > 20 ? now[4].toInt() - 1 : now[4].toInt() + 1);
        next[5] = rightToLeft(now) ? "0" : "1";
        return next;
    };

    // The quickest of a few Exits: a slower one in a round to come only
    // moves its kill towards the start.
    qint64 exitNs = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        Harness harness(m_config->path());
        QVERIFY(harness.start());
        const Entries target = nextEntries(current);
        edit(harness, current, target);
        if (QTest::currentTestFailed())
            return;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(exitToTheEnd(harness));
        exitNs = std::min(exitNs, timer.nsecsElapsed());
        QCOMPARE(fileBytes(), settingsFile(target, others));
        current = target;
    }

    std::array<int, 7> outcomes{};
    QRandomGenerator random(20240611);
    static const QRegularExpression saveFileTemporary(u"^kvt\\.ini\\.[A-Za-z0-9]{6}$"_s);
    for (int round = 0; round < rounds; ++round) {
        Harness harness(m_config->path(), Harness::End::Killed);
        QVERIFY2(harness.start(), qPrintable(u"round %1: the program did not start"_s.arg(round)));
        QCOMPARE(harness.ask({u"state"_s}), readBack(current));
        const Entries target = nextEntries(current);
        edit(harness, current, target);
        if (QTest::currentTestFailed())
            return;

        const qint64 delayUs = qint64(random.bounded(exitNs * 11 / 10 / 1000 + 1));
        harness.send({u"trigger"_s, u"Exit1"_s});
        QThread::usleep(delayUs);
        harness.kill();

        const QByteArray left = fileBytes();
        int written = -1;
        for (int n = 0; n <= 6 && written < 0; ++n) {
            if (left == settingsFile(partly(current, target, n), others))
                written = n;
        }
        QVERIFY2(written >= 0,
                 qPrintable(u"round %1: killed %2 us into Exit, the file (%3 bytes) "
                            "is neither the old one nor one that Exit's writes make"_s.arg(round)
                                .arg(delayUs)
                                .arg(left.size())));
        ++outcomes[written];
        current = partly(current, target, written);

        for (const QString& name : folderEntries()) {
            QVERIFY2(name == u"kvt.ini" || saveFileTemporary.match(name).hasMatch(),
                     qPrintable(u"round %1 left %2 in the settings folder"_s.arg(round).arg(name)));
        }
    }

    const QStringList strays = folderEntries().filter(saveFileTemporary);
    qInfo("%d kills over %lld us: %d before the first write, %d after writes 1 to 5 (%d %d %d %d "
          "%d), %d after the last; %lld temporary files left",
          rounds, exitNs * 11 / 10 / 1000, outcomes[0],
          std::accumulate(outcomes.begin() + 1, outcomes.begin() + 6, 0), outcomes[1], outcomes[2],
          outcomes[3], outcomes[4], outcomes[5], outcomes[6], qlonglong(strays.size()));
    // Kills that all fell before or after Exit would have tested nothing.
    if (rounds >= 20) {
        QVERIFY2(std::accumulate(outcomes.begin() + 1, outcomes.begin() + 6, 0) > 0,
                 "no kill fell between Exit's first write and its last");
    }
}

void TestSettingsFaults::refusedWrite_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("writtenBefore");

    QTest::newRow("kvt.ini is a folder") << u"folder"_s << 0;
    // Read as no file (the defaults) and never opened as one: the window
    // comes up at once.
    QTest::newRow("kvt.ini is a named pipe") << u"pipe"_s << 0;
    QTest::newRow("read-only folder") << u"read-only"_s << 0;
    QTest::newRow("full disk") << u"full disk"_s << 0;
    QTest::newRow("file size limit at the first entry") << u"size limit"_s << 0;
    QTest::newRow("file size limit at the fourth entry") << u"size limit"_s << 3;
}

// Exit reports the refused write in the error box and stops; the window stays
// open, the program keeps working, and closing it ends the program as usual.
// The entries written before the refused one stay written, no other byte
// changes, and nothing is left behind in the folder.
void TestSettingsFaults::refusedWrite()
{
    QFETCH(QString, how);
    QFETCH(int, writtenBefore);

    const QByteArray others = "[Other]\nkey=value\n";
    const QByteArray before = settingsFile(OldEntries, others);
    const QByteArray expected = settingsFile(partly(OldEntries, NewEntries, writtenBefore), others);
    QStringList expectedFolder{u"kvt.ini"_s};
    QStringList state = readBack(OldEntries);

    Harness harness(m_config->path());
    QString program;
    QStringList arguments;
    // Where the file is to be found once the harness has ended.
    QString result = path();
    QString listing;

    std::optional<NamedPipe> pipe;
    const bool noFile = how == u"folder" || how == u"pipe";
    if (how == u"folder") {
        QVERIFY(QDir(folder()).mkdir(u"kvt.ini"_s));
        state = DefaultState;
    } else if (how == u"pipe") {
        pipe.emplace(path());
        QVERIFY(pipe->isMade());
        state = DefaultState;
    } else {
        putFile(before);
    }
    if (how == u"read-only") {
        if (!runsAsRoot()) {
            QVERIFY(
                QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            // Root writes whatever the permissions say; a read-only mount
            // stops it.
            if (privateMountNamespace().isEmpty())
                QSKIP("Running as root without mount namespaces: the folder cannot be made "
                      "read-only (the size limit rows refuse the same writes)");
            program = u"unshare"_s;
            arguments = privateMountNamespace() +
                        QStringList{u"sh"_s, u"-ec"_s, ReadOnlyFolder, u"sh"_s, folder()};
        }
    }
    if (how == u"full disk") {
        if (privateMountNamespace().isEmpty())
            QSKIP("No mount namespace here for a small disk of the test's own (the size limit "
                  "rows refuse the same writes)");
        const QString out = m_config->filePath(u"out"_s);
        QVERIFY(QDir().mkpath(out));
        QVERIFY(QFile::copy(path(), out + u"/before.ini"_s));
        result = out + u"/after.ini"_s;
        listing = out + u"/listing"_s;
        program = u"unshare"_s;
        arguments = privateMountNamespace() +
                    QStringList{u"sh"_s, u"-ec"_s, FullDisk, u"sh"_s, folder(), out};
        expectedFolder = QStringList{u"filler"_s, u"kvt.ini"_s};
    }
    if (how == u"size limit")
        harness.limitFileSize(rlim_t(expected.size()));

    QVERIFY(harness.start(program, arguments));
    QCOMPARE(harness.ask({u"state"_s}), state);
    edit(harness, noFile ? Entries{"System", "12", "System", "12", "12", {}} : OldEntries,
         noFile ? Entries{"Edited Export", "15", "Edited WP", "11", "13", "1"} : NewEntries);
    if (QTest::currentTestFailed())
        return;

    harness.send({u"trigger"_s, u"Exit1"_s});
    QCOMPARE(harness.next(), (QStringList{u"box"_s, u"Orvalis 2.0"_s, u"3"_s,
                                          u"Unable to write to kvt.ini."_s, u"OK"_s}));
    QCOMPARE(harness.next(), (QStringList{u"done"_s, u"1"_s}));
    QCOMPARE(harness.ask({u"key"_s, u"SelectSizeSpinButton"_s, u"Up"_s}),
             QStringList{u"pressed"_s});
    harness.send({u"close"_s});
    QVERIFY(harness.ended());

    if (how == u"folder") {
        QVERIFY(QFileInfo(path()).isDir());
        QVERIFY(QDir(path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        return;
    }
    if (pipe) {
        QVERIFY2(!pipe->released(), "the program opened the named pipe as a file");
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path()).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(folderEntries(), expectedFolder);
        return;
    }
    QFile file(result);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    if (listing.isEmpty()) {
        QCOMPARE(folderEntries(), expectedFolder);
    } else {
        QFile names(listing);
        QVERIFY(names.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(names.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 expectedFolder);
    }
}

void TestSettingsFaults::unusualFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("state");
    QTest::addColumn<QByteArray>("after");

    // Each file's program starts with these values but for the ones a row
    // names; the user's changes are the same in every row.
    auto state = [](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList values = readBack(OldEntries);
        for (const auto& [field, value] : changes)
            values[field + 1] = value;
        return values;
    };
    const QByteArray ours = "[ExportFont]\nFont=Old Export\nSize=10\n"
                            "[BaseFont]\nFont=Old WP\nSize=9\n"
                            "[ScreenFontSize]\nSize=20\n";
    const QByteArray oursAfter = "[ExportFont]\nFont=Edited Export\nSize=15\n"
                                 "[BaseFont]\nFont=Edited WP\nSize=11\n"
                                 "[ScreenFontSize]\nSize=21\n";
    const QByteArray direction = "[RightToLeft]\nChecked=1\n";

    QTest::newRow("CRLF line ends, missing keys and section added with CRLF")
        << QByteArray("; written on another system\r\n"
                      "[ExportFont]\r\nFont=Old Export\r\nSize=10\r\n\r\n"
                      "[Other]\r\nx = 1 \r\n"
                      "[BaseFont]\r\nFont=Old WP\r\n\r\n"
                      "[ScreenFontSize]\r\nSize=20\r\n")
        << state({{3, u"12"_s}})
        << QByteArray("; written on another system\r\n"
                      "[ExportFont]\r\nFont=Edited Export\r\nSize=15\r\n\r\n"
                      "[Other]\r\nx = 1 \r\n"
                      "[BaseFont]\r\nFont=Edited WP\r\nSize=11\r\n\r\n"
                      "[ScreenFontSize]\r\nSize=21\r\n"
                      "[RightToLeft]\r\nChecked=1\r\n");
    QTest::newRow("no final line end, on an entry of ours")
        << ours + "[RightToLeft]\nChecked=0" << state({}) << oursAfter + "[RightToLeft]\nChecked=1";
    QTest::newRow("no final line end, before an added section")
        << ours + "[Other]\nlast=line" << state({})
        << oursAfter + "[Other]\nlast=line\n" + direction;
    QTest::newRow("UTF-8 byte order mark")
        << "\xEF\xBB\xBF" + ours + "[Other]\nname=Gr\xC3\xBC\xC3\x9F" + "e\n"
        << state({})
        << "\xEF\xBB\xBF" + oursAfter + "[Other]\nname=Gr\xC3\xBC\xC3\x9F" + "e\n" + direction;
    const QByteArray binary = bytesOf("[Other]\nbinary=a\0b\0\n\0\0\0\n");
    QTest::newRow("NUL bytes")
        << binary + bytesOf("[ExportFont]\nFont=Old Export\0rest of a C string\nSize=10\0\n") +
               "[BaseFont]\nFont=Old WP\nSize=9\n[ScreenFontSize]\nSize=20\n"
        << state({}) << binary + oursAfter + direction;
    const QByteArray longComment = "; " + QByteArray(100000, 'c') + "\n";
    const QByteArray longOther =
        "[Other]\nlong=" + QByteArray(100000, 'v') + "\n[" + QByteArray(100000, 's') + "]\nk=v\n";
    QTest::newRow("lines of 100,000 characters")
        << longComment + "[ExportFont]\nFont=" + QByteArray(100000, 'x') + "\nSize=10\n" +
               longOther + "[BaseFont]\nFont=Old WP\nSize=9\n[ScreenFontSize]\nSize=20\n"
        << state({{0, QString(31, u'x')}})
        << longComment + "[ExportFont]\nFont=Edited Export\nSize=15\n" + longOther +
               "[BaseFont]\nFont=Edited WP\nSize=11\n[ScreenFontSize]\nSize=21\n" + direction;
    QTest::newRow("duplicate sections and keys, the first wins")
        << QByteArray("[ExportFont]\nFont=Old Export\nFont=Second Export\n"
                      "[BaseFont]\nSize=9\n"
                      "[EXPORTFONT]\nSize=99\nFont=Third Export\n"
                      "[basefont]\nFont=Late WP\nSize=8\n"
                      "[ScreenFontSize]\nSize=20\nSize=30\n"
                      "[RightToLeft]\nChecked=0\n[RightToLeft]\nChecked=1\n")
        << state({{1, u"12"_s}, {2, u"System"_s}})
        << QByteArray("[ExportFont]\nFont=Edited Export\nFont=Second Export\nSize=15\n"
                      "[BaseFont]\nSize=11\nFont=Edited WP\n"
                      "[EXPORTFONT]\nSize=99\nFont=Third Export\n"
                      "[basefont]\nFont=Late WP\nSize=8\n"
                      "[ScreenFontSize]\nSize=21\nSize=30\n"
                      "[RightToLeft]\nChecked=1\n[RightToLeft]\nChecked=1\n");
    const QByteArray front = otherSections(5 << 20, "Front");
    const QByteArray back = otherSections(5 << 20, "Back");
    QTest::newRow("10 MB of other sections") << front + ours + "[RightToLeft]\nChecked=0\n" + back
                                             << state({}) << front + oursAfter + direction + back;
}

// The program starts on the file with the values that count (the first of a
// name, cut where they are too long), takes the user's changes, and its Exit
// writes the six entries and leaves every other byte as it was.
void TestSettingsFaults::unusualFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, state);
    QFETCH(QByteArray, after);

    putFile(before);
    Harness harness(m_config->path());
    QVERIFY(harness.start());
    QCOMPARE(harness.ask({u"state"_s}), state);

    Entries from;
    for (int i = 0; i < 5; ++i)
        from[i] = state[i + 1].toUtf8();
    from[5] = state[6].toUtf8();
    const Entries to{"Edited Export", "15", "Edited WP", "11", "21", rightToLeft(from) ? "0" : "1"};
    edit(harness, from, to);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(exitToTheEnd(harness));

    const QByteArray written = fileBytes();
    if (written.size() > 4096 && written != after) {
        qsizetype at = 0;
        while (at < written.size() && at < after.size() && written[at] == after[at])
            ++at;
        QFAIL(qPrintable(u"the files differ from byte %1 on: %2 bytes instead of %3"_s.arg(at)
                             .arg(written.size())
                             .arg(after.size())));
    }
    QCOMPARE(written, after);
    QCOMPARE(folderEntries(), QStringList{u"kvt.ini"_s});
}

QTEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_settingsfaults.moc"
