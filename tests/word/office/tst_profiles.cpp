// SPDX-License-Identifier: GPL-3.0-or-later
// Which office the companion talks to: the pipe is named for the profile
// that the office will really use, so that one profile folder has one name
// and two never share one. Without --profile that is the office's default
// user installation, which follows HOME and XDG_CONFIG_HOME; two sessions of
// one user with other homes each reach their own office.
#include "officeprobe.h"
#include "word/writer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int OfficeTimeoutMs = 90000;
const FontCommand ExportFont{u"Liberation Mono"_s, 14};
const FontCommand WordProcessorFont{u"Liberation Serif"_s, 10};

QString url(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Sets the variable for one test, or unsets it for a null value.
class Variable {
public:
    Variable(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        set(value);
    }
    ~Variable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    void set(const QString& value)
    {
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, value.toLocal8Bit());
    }
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A session bus of its own, for one of two sessions at once.
class Bus {
public:
    explicit Bus(const QString& name) : m_name(name)
    {
        m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (!m_daemon.waitForStarted() ||
            !QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 10000))
            return;
        m_address = QString::fromLocal8Bit(m_daemon.readLine().trimmed());
    }
    ~Bus()
    {
        QDBusConnection::disconnectFromBus(m_name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, m_name); }

private:
    QString m_name;
    QProcess m_daemon;
    QString m_address;
};

QString outcome(const QDBusPendingCall& pending)
{
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, OfficeTimeoutMs))
        return u"no answer"_s;
    return pending.isError() ? pending.error().name() : u"done"_s;
}

QDBusPendingCall call(const QDBusConnection& bus, const QString& method,
                      const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        u"org.orvalis.DDE.Winword"_s, u"/org/orvalis/DDE"_s, u"org.orvalis.DDE.Server"_s, method);
    message.setArguments(arguments);
    return bus.asyncCall(message, OfficeTimeoutMs);
}

} // namespace

class tst_Profiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDefaultProfile_data();
    void theDefaultProfile();
    void oneFolderOneName_data();
    void oneFolderOneName();
    void twoSessionsAtOnce_data();
    void twoSessionsAtOnce();

private:
    QTemporaryDir m_dir{QDir::tempPath() + u"/tst_profiles-XXXXXX"_s};
};

void tst_Profiles::theDefaultProfile_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("configHome"); // null: unset; relative to the test's folder
    QTest::addColumn<QString>("profile");    // the folder the office takes

    QTest::newRow("home") << u"a"_s << QString() << u"a/.config/libreoffice/4"_s;
    QTest::newRow("another home") << u"b"_s << QString() << u"b/.config/libreoffice/4"_s;
    QTest::newRow("XDG_CONFIG_HOME") << u"a"_s << u"config"_s << u"config/libreoffice/4"_s;
    QTest::newRow("empty XDG_CONFIG_HOME") << u"a"_s << u""_s << u"a/.config/libreoffice/4"_s;
    QTest::newRow("XDG_CONFIG_HOME that does not exist")
        << u"a"_s << u"missing"_s << u"a/.config/libreoffice/4"_s;
    QTest::newRow("a space in the home")
        << u"my home"_s << QString() << u"my home/.config/libreoffice/4"_s;
}

// The default is the office's own: the same name as the folder given by hand,
// and no other.
void tst_Profiles::theDefaultProfile()
{
    QFETCH(QString, home);
    QFETCH(QString, configHome);
    QFETCH(QString, profile);

    QVERIFY(m_dir.isValid());
    for (const QString& folder : {u"a"_s, u"b"_s, u"config"_s, u"my home"_s})
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
    const Variable homeVariable("HOME", m_dir.filePath(home));
    const Variable configVariable("XDG_CONFIG_HOME",
                                  configHome.isEmpty() ? configHome : m_dir.filePath(configHome));
    const Variable noOverride("UserInstallation", QString());

    QCOMPARE(officeProfileUrl(QString()), url(m_dir.filePath(profile)));
    QCOMPARE(officePipeName(QString()), officePipeName(url(m_dir.filePath(profile))));
    QVERIFY(officePipeName(QString()) != officePipeName(url(m_dir.filePath(u"a"_s))));
}

void tst_Profiles::oneFolderOneName_data()
{
    QTest::addColumn<QString>("spelling"); // of the folder "a/profile", relative to the test's
    QTest::addColumn<bool>("same");

    QTest::newRow("as it is") << u"a/profile"_s << true;
    QTest::newRow("a final slash") << u"a/profile/"_s << true;
    QTest::newRow("a doubled slash") << u"a//profile"_s << true;
    QTest::newRow("a dot") << u"a/./profile"_s << true;
    QTest::newRow("a dot dot") << u"b/../a/profile"_s << true;
    QTest::newRow("through a link") << u"link/profile"_s << true;
    QTest::newRow("another folder") << u"b/profile"_s << false;
    QTest::newRow("a folder inside") << u"a/profile/user"_s << false;
}

void tst_Profiles::oneFolderOneName()
{
    QFETCH(QString, spelling);
    QFETCH(bool, same);

    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(u"a/profile"_s));
    QVERIFY(QDir(m_dir.path()).mkpath(u"b"_s));
    QFile::link(m_dir.filePath(u"a"_s), m_dir.filePath(u"link"_s));
    const QString name = officePipeName(url(m_dir.filePath(u"a/profile"_s)));
    QCOMPARE(officePipeName(u"file://"_s + m_dir.path() + u'/' + spelling) == name, same);
}

void tst_Profiles::twoSessionsAtOnce_data()
{
    QTest::addColumn<bool>("configHomes"); // else two homes
    QTest::newRow("two homes") << false;
    QTest::newRow("one home, two XDG_CONFIG_HOMEs") << true;
}

// Two companions on two buses, neither given a profile, each starting its
// own office: each export lands in its own session's document.
void tst_Profiles::twoSessionsAtOnce()
{
    QFETCH(bool, configHomes);

    const QTemporaryDir dir(QDir::tempPath() + u"/tst_profiles-XXXXXX"_s);
    QVERIFY(dir.isValid());
    struct Session {
        QString name;
        QString home;
        QString configHome;
        QString profile;
        std::unique_ptr<Bus> bus;
        QProcess word;
        qulonglong conversation = 0;
    };
    std::array<Session, 2> sessions;
    for (int i = 0; i < 2; ++i) {
        Session& session = sessions[i];
        session.name = u"session%1"_s.arg(i);
        session.home = dir.filePath(configHomes ? u"home"_s : session.name);
        session.configHome = configHomes ? dir.filePath(session.name + u"-config"_s) : QString();
        QVERIFY(QDir().mkpath(configHomes ? session.configHome : session.home));
        session.profile =
            (configHomes ? session.configHome : session.home + u"/.config"_s) + u"/libreoffice/4"_s;
    }
    const auto stop = qScopeGuard([&] {
        for (Session& session : sessions) {
            session.word.kill();
            session.word.waitForFinished(5000);
            probe::kill(probe::officeProcesses(officePipeName(url(session.profile))));
            session.bus.reset();
        }
    });

    for (Session& session : sessions) {
        session.bus = std::make_unique<Bus>(session.name);
        QVERIFY(!session.bus->address().isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, session.bus->address());
        environment.insert(u"HOME"_s, session.home);
        environment.remove(u"XDG_CONFIG_HOME"_s);
        if (!session.configHome.isNull())
            environment.insert(u"XDG_CONFIG_HOME"_s, session.configHome);
        session.word.setProcessEnvironment(environment);
        session.word.setProcessChannelMode(QProcess::ForwardedChannels);
        session.word.start(QStringLiteral(ORVALIS_WORD),
                           {u"--office-option=--norestore"_s, u"--office-option=--nologo"_s,
                            u"--office-option=--nolockcheck"_s, u"--office-option=--nodefault"_s});
        QVERIFY(session.word.waitForStarted());
    }
    // Both at once: the second office starts while the first does.
    for (Session& session : sessions) {
        const QDBusConnection bus = session.bus->connection();
        QVERIFY(bus.isConnected());
        QVERIFY(QTest::qWaitFor([&] {
            return bus.interface()->isServiceRegistered(u"org.orvalis.DDE.Winword"_s).value();
        }));
        QDBusPendingReply<qulonglong> granted = call(bus, u"Connect"_s, {QString()});
        QCOMPARE(outcome(granted), u"done"_s);
        session.conversation = granted.value();
    }
    QList<QList<QDBusPendingCall>> exports;
    for (const Session& session : sessions) {
        const QDBusConnection bus = session.bus->connection();
        const QVariant conversation = QVariant::fromValue(session.conversation);
        exports.append(
            {call(bus, u"Poke"_s,
                  {conversation, u"Clipboard"_s, u"text/plain;charset=windows-1252"_s,
                   session.name.toLatin1()}),
             call(bus, u"Execute"_s, {conversation, "[Font \"Liberation Mono\",14]\0"_ba}),
             call(bus, u"Execute"_s, {conversation, "[EditPaste]\0"_ba}),
             call(bus, u"Execute"_s, {conversation, "[Font \"Liberation Serif\",10]\0"_ba})});
    }
    for (const auto& calls : exports) {
        for (const QDBusPendingCall& pending : calls)
            QCOMPARE(outcome(pending), u"done"_s);
    }

    QList<pid_t> offices;
    for (const Session& session : sessions) {
        // The office works in the session's own profile...
        QVERIFY2(QFileInfo(session.profile + u"/user"_s).isDir(), qPrintable(session.profile));
        // ... and holds the session's phrase, and only that.
        probe::Office office;
        QVERIFY(QTest::qWaitFor(
            [&] { return office.connect(officePipeName(url(session.profile))); }, OfficeTimeoutMs));
        const QList<probe::Document> documents = office.textDocuments();
        QCOMPARE(documents.size(), 1);
        QCOMPARE(probe::describe(documents.first(), ExportFont, WordProcessorFont),
                 u"{"_s + session.name + u"}|"_s);
        const QList<pid_t> soffice =
            probe::officeProcesses(officePipeName(url(session.profile)), {u"soffice.bin"_s});
        QCOMPARE(soffice.size(), 1);
        offices << soffice.first();
    }
    QVERIFY(offices.first() != offices.last());
}

QTEST_MAIN(tst_Profiles)
#include "tst_profiles.moc"
