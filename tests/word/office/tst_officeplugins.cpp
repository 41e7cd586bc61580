// SPDX-License-Identifier: GPL-3.0-or-later
// Writer on its different VCL plugins under X11 (Xvfb): the office is asked
// for the system clipboard only on the plain X11 plugin. Its gtk3 plugin,
// which an office takes by itself once libreoffice-gtk3 is installed, has
// hung for good (X11) and aborted (Wayland) while the clipboard was read over
// UNO, so there a paste without handed-over text is refused, and the office
// and the document stay as they were. Text handed over is pasted on every
// plugin. The other office tests pin the plain X11 plugin; these set their own.
#include "officeprobe.h"
#include "word/writer.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const FontCommand Surrounding{u"Liberation Sans"_s, 10};
const FontCommand PhraseFont{u"Liberation Mono"_s, 20};
constexpr int OfficeTimeoutMs = 60000;
// Far more than a paste takes; a read of a gtk3 office's clipboard never ends.
constexpr int PasteTimeoutMs = 20000;
const QString Unset = u"(unset)"_s;

// The call on a thread of its own while our event loop serves the clipboard;
// none when it has not returned in time, and then the office is killed,
// which ends the call.
template <typename Call>
std::optional<bool> offThread(Call call, int timeoutMs, const QList<pid_t>& office = {})
{
    std::atomic_bool done = false;
    bool result = false;
    std::thread worker([&] {
        result = call();
        done = true;
    });
    const bool inTime = QTest::qWaitFor([&] { return done.load(); }, timeoutMs);
    if (!inTime)
        probe::kill(office);
    while (!done)
        QTest::qWait(10);
    worker.join();
    return inTime ? std::optional(result) : std::nullopt;
}

void setPlugin(const QString& plugin)
{
    if (plugin == Unset)
        qunsetenv("SAL_USE_VCLPLUGIN");
    else
        qputenv("SAL_USE_VCLPLUGIN", plugin.toLocal8Bit());
}

bool pluginInstalled(const QString& plugin)
{
    return QFile::exists(QStringLiteral(ORVALIS_OFFICE_PROGRAM_DIR) + u"/libvclplug_"_s + plugin +
                         u"lo.so"_s);
}

// The plugin libraries the process has mapped, read here on our own.
QStringList mappedPlugins(pid_t pid)
{
    QFile maps(u"/proc/%1/maps"_s.arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        for (const char* name : {"gen", "gtk3", "gtk4", "qt5", "qt6", "kf5", "gtk3_kde5"}) {
            if (line.endsWith("/libvclplug_" + QByteArray(name) + "lo.so") &&
                !plugins.contains(QLatin1String(name)))
                plugins << QLatin1String(name);
        }
    }
    return plugins;
}

QDBusPendingCall call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        u"org.orvalis.DDE.Winword"_s, u"/org/orvalis/DDE"_s, u"org.orvalis.DDE.Server"_s, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().asyncCall(message, OfficeTimeoutMs);
}

QString outcome(const QDBusPendingCall& pending)
{
    if (!QTest::qWaitFor([&pending] { return pending.isFinished(); }, OfficeTimeoutMs))
        return u"no answer"_s;
    return pending.isError() ? pending.error().name() : u"done"_s;
}

} // namespace

class tst_OfficePlugins : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pasteWithoutText_data();
    void pasteWithoutText();
    void exportThroughTheCompanion_data();
    void exportThroughTheCompanion();

private:
    bool startOffice(const QString& plugin);
    probe::Document document(const QString& marked);
    QString describe(const probe::Document& document) const;

    std::unique_ptr<QTemporaryDir> m_profile;
    QString m_profileUrl;
    probe::Office m_office;
    pid_t m_officePid = 0;
};

void tst_OfficePlugins::init()
{
    m_profile = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/tst_officeplugins-XXXXXX"_s);
    QVERIFY(m_profile->isValid());
    m_profileUrl = QUrl::fromLocalFile(m_profile->path()).toString();
    m_officePid = 0;
}

void tst_OfficePlugins::cleanup()
{
    m_office.disconnect();
    probe::kill(probe::officeProcesses(m_profile->path()));
    QVERIFY(QTest::qWaitFor([&] { return probe::officeProcesses(m_profile->path()).isEmpty(); },
                            OfficeTimeoutMs));
    m_profile.reset();
    qputenv("SAL_USE_VCLPLUGIN", "gen");
}

// Reached through our own bridge, on the plugin that was asked for.
bool tst_OfficePlugins::startOffice(const QString& expected)
{
    if (!QTest::qWaitFor([&] { return m_office.connect(officePipeName(m_profileUrl)); },
                         OfficeTimeoutMs))
        return false;
    const QList<pid_t> offices = probe::officeProcesses(m_profile->path(), {u"soffice.bin"_s});
    if (offices.size() != 1)
        return false;
    m_officePid = offices.first();
    const QStringList plugins = mappedPlugins(m_officePid);
    if (plugins != QStringList{expected})
        qWarning() << "the office runs on" << plugins << "instead of" << expected;
    return plugins == QStringList{expected};
}

probe::Document tst_OfficePlugins::document(const QString& marked)
{
    return m_office.soleNewDocument(marked, Surrounding);
}

QString tst_OfficePlugins::describe(const probe::Document& document) const
{
    return probe::describe(document, PhraseFont, Surrounding);
}

void tst_OfficePlugins::pasteWithoutText_data()
{
    QTest::addColumn<QString>("setting"); // SAL_USE_VCLPLUGIN
    QTest::addColumn<QString>("plugin");  // the one the office loads
    QTest::addColumn<bool>("clipboardRead");
    QTest::newRow("plain X11") << u"gen"_s << u"gen"_s << true;
    QTest::newRow("gtk3") << u"gtk3"_s << u"gtk3"_s << false;
    // What a GNOME user's office takes by itself.
    QTest::newRow("gtk3, chosen by the office") << Unset << u"gtk3"_s << false;
}

void tst_OfficePlugins::pasteWithoutText()
{
    QFETCH(QString, setting);
    QFETCH(QString, plugin);
    QFETCH(bool, clipboardRead);
    if (!pluginInstalled(plugin))
        QSKIP("this VCL plugin of the office is not installed");

    setPlugin(setting);
    OfficeOptions options;
    options.profileUrl = m_profileUrl;
    options.extraArguments = {u"--norestore"_s, u"--nologo"_s, u"--nolockcheck"_s,
                              u"--nodefault"_s};
    options.startTimeoutMs = OfficeTimeoutMs;
    Writer writer(options);
    QCOMPARE(offThread([&] { return writer.prepare(); }, OfficeTimeoutMs), std::optional(true));
    QVERIFY(startOffice(plugin));

    // The companion's own finding of the office, by its pipe.
    QCOMPARE(OfficeConnection(options).officeProcess(), m_officePid);

    const probe::Document target = document(u"Hel|lo"_s);
    QGuiApplication::clipboard()->setText(u"Abc"_s);
    const std::optional<bool> pasted = offThread(
        [&] { return writer.paste(PhraseFont, std::nullopt); }, PasteTimeoutMs, {m_officePid});
    if (!pasted)
        QFAIL("the paste did not come back: the office hung reading its clipboard");
    QCOMPARE(*pasted, clipboardRead);
    const QString afterClipboard = clipboardRead ? u"Hel{Abc}|lo"_s : u"Hel|lo"_s;
    QCOMPARE(describe(target), afterClipboard);
    // Alive, and still the office we had.
    QCOMPARE(::kill(m_officePid, 0), 0);
    QCOMPARE(m_office.currentDocument(), target);

    QCOMPARE(offThread([&] { return writer.paste(PhraseFont, u"Xyz"_s); }, PasteTimeoutMs),
             std::optional(true));
    QCOMPARE(describe(target), clipboardRead ? u"Hel{AbcXyz}|lo"_s : u"Hel{Xyz}|lo"_s);
}

void tst_OfficePlugins::exportThroughTheCompanion_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<bool>("clipboardRead");
    QTest::newRow("plain X11") << u"gen"_s << true;
    QTest::newRow("gtk3") << u"gtk3"_s << false;
}

// Exports as the program makes them, the phrase poked before the three
// commands, and then one from a program that does not poke.
void tst_OfficePlugins::exportThroughTheCompanion()
{
    QFETCH(QString, plugin);
    QFETCH(bool, clipboardRead);
    if (!pluginInstalled(plugin))
        QSKIP("this VCL plugin of the office is not installed");

    QProcess word;
    const auto stop = qScopeGuard([&] {
        word.kill();
        word.waitForFinished(5000);
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"SAL_USE_VCLPLUGIN"_s, plugin);
    word.setProcessEnvironment(environment);
    word.setProcessChannelMode(QProcess::ForwardedChannels);
    word.start(QStringLiteral(ORVALIS_WORD),
               {u"--profile"_s, m_profileUrl, u"--office-option=--norestore"_s,
                u"--office-option=--nologo"_s, u"--office-option=--nolockcheck"_s,
                u"--office-option=--nodefault"_s});
    QVERIFY(word.waitForStarted());
    QVERIFY(QTest::qWaitFor([] {
        return QDBusConnection::sessionBus()
            .interface()
            ->isServiceRegistered(u"org.orvalis.DDE.Winword"_s)
            .value();
    }));
    QDBusPendingReply<qulonglong> granted = call(u"Connect"_s, {QString()});
    QCOMPARE(outcome(granted), u"done"_s);
    const QVariant conversation = QVariant::fromValue(granted.value());

    const QByteArray font = "[Font \"Liberation Mono\",20]";
    const QByteArray base = "[Font \"Liberation Sans\",10]";
    auto exportPhrase = [&](const std::optional<QByteArray>& poke) {
        QList<QDBusPendingCall> calls;
        if (poke)
            calls << call(u"Poke"_s, {conversation, u"Clipboard"_s,
                                      u"text/plain;charset=windows-1252"_s, *poke});
        for (const QByteArray& command : {font, QByteArray("[EditPaste]"), base})
            calls << call(u"Execute"_s, {conversation, command + '\0'});
        QStringList outcomes;
        for (const QDBusPendingCall& pending : calls)
            outcomes << outcome(pending);
        return outcomes;
    };

    QGuiApplication::clipboard()->setText(u"zz"_s);
    QCOMPARE(exportPhrase(QByteArray("abg\xe9")),
             (QStringList{u"done"_s, u"done"_s, u"done"_s, u"done"_s}));
    QVERIFY(startOffice(plugin));
    QCOMPARE(m_office.textDocuments().size(), 1);
    const probe::Document target = m_office.textDocuments().constFirst();
    QCOMPARE(describe(target), u"{abg\u00e9}|"_s);

    const QString paste = clipboardRead ? u"done"_s : u"org.orvalis.DDE.Error.NotProcessed"_s;
    QCOMPARE(exportPhrase(std::nullopt), (QStringList{u"done"_s, paste, u"done"_s}));
    QCOMPARE(describe(target), clipboardRead ? u"{abg\u00e9zz}|"_s : u"{abg\u00e9}|"_s);
    QCOMPARE(::kill(m_officePid, 0), 0);
    QCOMPARE(word.state(), QProcess::Running);
}

QTEST_MAIN(tst_OfficePlugins)
#include "tst_officeplugins.moc"
