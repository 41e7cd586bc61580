// SPDX-License-Identifier: GPL-3.0-or-later
// One keyboard per session. This test process plays the keyboard that runs
// (the program's own OneInstance, with a window of the test's), and the real
// program is the later start: it must ask over the bus, end at once with
// status 0 and have touched no settings; with --new-instance, or when the
// keyboard that has the name is on its way out or does not answer, it runs.
#include "app/oneinstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView Settings = "[BaseFont]\nFont=System\nSize=12\n[RightToLeft]\nChecked=1\n";

// Every file under the folder with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::AllDirs);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isDir()) {
            const auto inner = filesUnder(path);
            for (auto it = inner.begin(); it != inner.end(); ++it)
                files.insert(name + u'/' + it.key(), it.value());
            files.insert(name + u'/', {});
        } else {
            QFile file(path);
            files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : "(unreadable)");
        }
    }
    return files;
}

// The pids of the connections waiting in the bus's queue for the name, its
// owner first.
QList<uint> queuedPids()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"ListQueuedOwners"_s)
        << KeyboardNames::BusName);
    QList<uint> pids;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return pids;
    for (const QString& name : reply.arguments().value(0).toStringList())
        pids.append(bus.interface()->servicePid(name).value());
    return pids;
}

} // namespace

class TestOneInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void laterStartShowsTheFirst_data();
    void laterStartShowsTheFirst();
    void newInstanceStartsAnother();
    void laterStartRunsWithoutAWillingFirst_data();
    void laterStartRunsWithoutAWillingFirst();
    void commandLineModesUnaffected_data();
    void commandLineModesUnaffected();

private:
    void startLater(const QStringList& arguments = {});

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QProcess> m_later;
};

void TestOneInstance::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QVERIFY(QDir(m_config->path()).mkpath(u"orvalis"_s));
    QVERIFY(QDir(m_config->path()).mkpath(u"bin"_s));
    QVERIFY(QFile::link(u"/bin/false"_s, m_config->filePath(u"bin/word"_s)));
    QFile settings(m_config->filePath(u"orvalis/kvt.ini"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(Settings.data(), Settings.size());
}

void TestOneInstance::cleanup()
{
    if (m_later && m_later->state() != QProcess::NotRunning) {
        m_later->kill();
        m_later->waitForFinished(5000);
    }
    m_later.reset();
    m_config.reset();
}

// The real program, headless, with the settings folder of the test and a
// "word" that gives up at once.
void TestOneInstance::startLater(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, m_config->path());
    env.insert(u"PATH"_s, m_config->filePath(u"bin"_s) + u':' + env.value(u"PATH"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    m_later = std::make_unique<QProcess>();
    m_later->setProcessEnvironment(env);
    m_later->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_later->start(QStringLiteral(ORVALIS_BINARY), arguments);
    QVERIFY(m_later->waitForStarted());
}

void TestOneInstance::laterStartShowsTheFirst_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("the first minimised") << Qt::WindowMinimized;
    QTest::newRow("the first shown") << Qt::WindowNoState;
}

void TestOneInstance::laterStartShowsTheFirst()
{
    QFETCH(Qt::WindowState, state);
    QWidget window;
    window.setWindowState(state);
    window.show();
    QCOMPARE(window.isMinimized(), state == Qt::WindowMinimized);
    OneInstance first;
    first.setWindow(&window);
    QVERIFY(!first.start(true));
    QCOMPARE(queuedPids(), QList<uint>{uint(QCoreApplication::applicationPid())});
    QSignalSpy shown(&first, &OneInstance::shown);
    const auto before = filesUnder(m_config->path());

    startLater();
    QTRY_COMPARE_WITH_TIMEOUT(m_later->state(), QProcess::NotRunning, 20000);
    QCOMPARE(m_later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_later->exitCode(), 0);
    QCOMPARE(shown.count(), 1);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QCOMPARE(filesUnder(m_config->path()), before);
    // The first keeps the name; the later start left the queue.
    QCOMPARE(queuedPids(), QList<uint>{uint(QCoreApplication::applicationPid())});
}

// It runs beside the first, waiting in the queue for the name, which it
// would have taken at once had the first not had it.
void TestOneInstance::newInstanceStartsAnother()
{
    QWidget window;
    window.show();
    OneInstance first;
    first.setWindow(&window);
    QVERIFY(!first.start(true));
    QSignalSpy shown(&first, &OneInstance::shown);

    startLater({u"--new-instance"_s});
    const QList<uint> both{uint(QCoreApplication::applicationPid()), uint(m_later->processId())};
    QTRY_COMPARE_WITH_TIMEOUT(queuedPids(), both, 20000);
    QCOMPARE(m_later->state(), QProcess::Running);
    QCOMPARE(shown.count(), 0);
}

void TestOneInstance::laterStartRunsWithoutAWillingFirst_data()
{
    QTest::addColumn<bool>("ending");
    QTest::newRow("the first on its way out") << true;
    QTest::newRow("the name's owner offers no Show") << false;
}

// The later start becomes the keyboard: it owns the name, and the first
// showed nothing.
void TestOneInstance::laterStartRunsWithoutAWillingFirst()
{
    QFETCH(bool, ending);
    QWidget window;
    window.showMinimized();
    OneInstance first;
    first.setWindow(&window);
    QSignalSpy shown(&first, &OneInstance::shown);
    // A connection of its own that holds the name and answers nothing.
    QDBusConnection silent =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"silent owner"_s);
    if (ending) {
        QVERIFY(!first.start(true));
        first.end();
    } else {
        QVERIFY(silent.registerService(KeyboardNames::BusName));
    }

    startLater();
    QTRY_VERIFY_WITH_TIMEOUT(queuedPids().contains(uint(m_later->processId())), 20000);
    if (ending)
        QCOMPARE(queuedPids(), QList<uint>{uint(m_later->processId())});
    QCOMPARE(m_later->state(), QProcess::Running);
    QCOMPARE(shown.count(), 0);
    QVERIFY(window.isMinimized());
    if (ending) {
        // A Show already on its way when the first turned to leave is
        // refused.
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QDBusMessage refused =
            bus.call(QDBusMessage::createMethodCall(bus.baseService(), KeyboardNames::ObjectPath,
                                                    KeyboardNames::Interface, u"Show"_s),
                     QDBus::BlockWithGui);
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(refused.errorName(), KeyboardNames::Ending);
        QVERIFY(window.isMinimized());
    }
    silent.unregisterService(KeyboardNames::BusName);
    QDBusConnection::disconnectFromBus(u"silent owner"_s);
}

void TestOneInstance::commandLineModesUnaffected_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("--convert") << QStringList{u"--convert"_s, u"DejaVu Sans"_s}
                               << QByteArray("abc\n");
    QTest::newRow("--list-encodings") << QStringList{u"--list-encodings"_s} << QByteArray();
    QTest::newRow("--help") << QStringList{u"--help"_s} << QByteArray();
    QTest::newRow("--version") << QStringList{u"--version"_s} << QByteArray();
}

// With a keyboard running, the command-line modes answer as ever and ask
// nothing of it.
void TestOneInstance::commandLineModesUnaffected()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QWidget window;
    window.showMinimized();
    OneInstance first;
    first.setWindow(&window);
    QVERIFY(!first.start(true));
    QSignalSpy shown(&first, &OneInstance::shown);

    startLater(arguments);
    m_later->write(input);
    m_later->closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(m_later->state(), QProcess::NotRunning, 20000);
    QCOMPARE(m_later->exitStatus(), QProcess::NormalExit);
    QVERIFY(m_later->exitCode() == 0 || (input.size() && m_later->exitCode() == 1));
    QVERIFY(!m_later->readAllStandardOutput().isEmpty());
    QCOMPARE(shown.count(), 0);
    QVERIFY(window.isMinimized());
}

QTEST_MAIN(TestOneInstance)
#include "tst_oneinstance.moc"
