// SPDX-License-Identifier: GPL-3.0-or-later

#include "word/officeconnection.h"

#include "platform/core/regularfile.h"
#include "word/officestrings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <csignal>
#include <rtl/bootstrap.hxx>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOffice, "orvalis.word.office", QtInfoMsg)

using namespace Qt::StringLiterals;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace {

// Hears of the office going away: its bridge breaking (a crash, a kill) or its
// desktop quitting (the user closed it). Called on the bridge's threads.
class GoneListener : public cppu::WeakImplHelper1<css::frame::XTerminateListener> {
public:
    explicit GoneListener(std::shared_ptr<std::atomic_bool> lost) : m_lost(std::move(lost)) {}

    void SAL_CALL disposing(const css::lang::EventObject&) override { *m_lost = true; }
    // Never a veto: the user's office is the user's to close.
    void SAL_CALL queryTermination(const css::lang::EventObject&) override {}
    void SAL_CALL notifyTermination(const css::lang::EventObject&) override { *m_lost = true; }

private:
    std::shared_ptr<std::atomic_bool> m_lost;
};

constexpr int ConnectIntervalMs = 100;

// Where osl puts a pipe of ours, whatever TMPDIR says.
QByteArray pipeSocketPath(const QString& pipe)
{
    return "/tmp/OSL_PIPE_" + QByteArray::number(::getuid()) + '_' + pipe.toUtf8();
}

// The inode of the socket listening at the path, from the kernel's table of
// Unix sockets: "Num RefCount Protocol Flags Type St Inode Path", a
// listening socket's Flags being __SO_ACCEPTCON.
QByteArray listeningInode(const QByteArray& path)
{
    const std::optional<QByteArray> table = RegularFile::read(u"/proc/net/unix"_s);
    if (!table)
        return {};
    for (const QByteArray& line : table->split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 8 && fields.at(7) == path && fields.at(3) == "00010000")
            return fields.at(6);
    }
    return {};
}

// The process holding the socket, by its descriptors; other users' are
// closed to us, and so are the processes of another pid namespace (a
// sandboxed office), which then is not found.
pid_t socketOwner(const QByteArray& inode)
{
    const QString socket = u"socket:["_s + QString::fromLatin1(inode) + u']';
    const QStringList processes = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        bool isPid = false;
        const pid_t pid = process.toInt(&isPid);
        if (!isPid || pid == ::getpid())
            continue;
        const QString fds = u"/proc/"_s + process + u"/fd"_s;
        const QStringList entries = QDir(fds).entryList(QDir::Files | QDir::System);
        for (const QString& fd : entries) {
            if (QFile::symLinkTarget(fds + u'/' + fd).endsWith(socket))
                return pid;
        }
    }
    return 0;
}

// The VCL plugins the process has loaded, by their libraries' names
// ("gen", "gtk3", ...).
QStringList vclPlugins(pid_t office)
{
    const std::optional<QByteArray> maps =
        RegularFile::read(u"/proc/"_s + QString::number(office) + u"/maps"_s);
    if (!maps)
        return {};
    QStringList plugins;
    for (const QByteArray& line : maps->split('\n')) {
        const qsizetype at = line.lastIndexOf("/libvclplug_");
        if (at < 0 || !line.endsWith("lo.so"))
            continue;
        const QString name = QString::fromLatin1(line.mid(at + 12, line.size() - at - 12 - 5));
        if (!plugins.contains(name))
            plugins.append(name);
    }
    return plugins;
}

} // namespace

OfficeConnection::OfficeConnection(OfficeOptions options)
    : m_options(std::move(options)), m_pipe(officePipeName(m_options.profileUrl))
{
}

OfficeConnection::~OfficeConnection()
{
    drop();
}

bool OfficeConnection::open()
{
    if (isOpen())
        return true;
    drop();
    if (!localContext().is()) {
        qCWarning(lcOffice) << "cannot read the office's UNO registries in"
                            << ORVALIS_OFFICE_PROGRAM_DIR;
        return false;
    }
    if (connect())
        return true;
    if (!startOffice()) {
        qCWarning(lcOffice) << "cannot start" << m_options.program;
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < m_options.startTimeoutMs) {
        QThread::msleep(ConnectIntervalMs);
        if (connect()) {
            qCDebug(lcOffice) << "office accepting after" << waited.elapsed() << "ms";
            return true;
        }
    }
    qCWarning(lcOffice) << "no office accepted on pipe" << m_pipe << "within"
                        << m_options.startTimeoutMs << "ms";
    return false;
}

bool OfficeConnection::isOpen() const
{
    return m_desktop.is() && m_lost && !*m_lost;
}

void OfficeConnection::drop()
{
    if (isOpen())
        removeListener();
    try {
        if (m_bridge.is())
            m_bridge->dispose();
    } catch (const css::uno::Exception&) {
    }
    m_desktop.clear();
    m_remote.clear();
    m_bridge.clear();
    m_listener.clear();
    m_lost.reset();
    m_clipboardSafe.reset();
}

bool OfficeConnection::checkLost()
{
    if (!isOpen())
        return true;
    try {
        m_desktop->getCurrentComponent();
        return false;
    } catch (const css::uno::RuntimeException&) {
        *m_lost = true;
        return true;
    }
}

bool OfficeConnection::arrangesWindows()
{
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qgetenv("XDG_SESSION_TYPE") != "wayland" && !qEnvironmentVariableIsEmpty("DISPLAY");
}

pid_t OfficeConnection::officeProcess() const
{
    const QByteArray inode = listeningInode(pipeSocketPath(m_pipe));
    return inode.isEmpty() ? 0 : socketOwner(inode);
}

// The plugin is loaded before the office accepts anybody, so what the maps
// show of a live bridge's office holds for the bridge's life.
bool OfficeConnection::clipboardIsSafe()
{
    if (!isOpen())
        return false;
    if (m_clipboardSafe)
        return *m_clipboardSafe;
    const pid_t office = officeProcess();
    const QStringList plugins = office ? vclPlugins(office) : QStringList();
    if (office == 0)
        qCWarning(lcOffice) << "cannot find the office process listening on pipe" << m_pipe;
    else if (plugins.isEmpty())
        // Headless, or no plugin of a name we know: it may yet come, so ask again.
        qCWarning(lcOffice) << "office" << office << "has no VCL plugin that we know of";
    else
        qCDebug(lcOffice) << "office" << office << "runs on the VCL plugin" << plugins;
    const bool safe = plugins == QStringList{u"gen"_s};
    if (office == 0 || !plugins.isEmpty())
        m_clipboardSafe = safe;
    return safe;
}

// Read once, and never released: at exit it would outlive the runtime it
// belongs to. The office's registries name their types in two steps, and the
// second (offapi.rdb, with every type of the office) only through the
// office's fundamental ini.
Reference<css::uno::XComponentContext> OfficeConnection::localContext()
{
    static const auto* context = [] {
        // A bridge writes to the pipe of an office that may die at any moment
        // (the user quits it, it crashes): the write must fail, and the call
        // with it, instead of killing this process.
        std::signal(SIGPIPE, SIG_IGN);
        const QString program = QStringLiteral("file://" ORVALIS_OFFICE_PROGRAM_DIR);
        rtl::Bootstrap::set(toOUString(u"URE_BOOTSTRAP"_s),
                            toOUString(u"vnd.sun.star.pathname:"_s +
                                       QStringLiteral(ORVALIS_OFFICE_PROGRAM_DIR) +
                                       u"/fundamentalrc"_s));
        try {
            return new Reference<css::uno::XComponentContext>(
                cppu::defaultBootstrap_InitialComponentContext(toOUString(program + u"/unorc"_s)));
        } catch (...) {
            // cppu::BootstrapException is no UNO exception.
            return new Reference<css::uno::XComponentContext>();
        }
    }();
    return *context;
}

bool OfficeConnection::connect()
{
    try {
        const Reference<css::connection::XConnection> connection =
            css::connection::Connector::create(localContext())
                ->connect(toOUString(u"pipe,name="_s + m_pipe));
        const Reference<css::bridge::XBridge> bridge =
            css::bridge::BridgeFactory::create(localContext())
                ->createBridge(rtl::OUString(), toOUString(u"urp"_s), connection, nullptr);
        m_bridge.set(bridge, UNO_QUERY_THROW);
        auto lost = std::make_shared<std::atomic_bool>(false);
        m_listener = new GoneListener(lost);
        m_bridge->addEventListener(Reference<css::lang::XEventListener>(m_listener.get()));
        m_remote.set(bridge->getInstance(toOUString(u"StarOffice.ComponentContext"_s)),
                     UNO_QUERY_THROW);
        m_desktop = css::frame::Desktop::create(m_remote);
        m_desktop->addTerminateListener(m_listener);
        m_lost = std::move(lost);
        return true;
    } catch (const css::uno::Exception&) {
        // Nobody listens yet, or an office that is starting or quitting.
        drop();
        return false;
    }
}

// An office already running on the profile (the user's, which listens to
// nobody) takes the accept string from this call and the call returns at
// once; else it becomes the office. Either way its output is none of ours:
// it may outlive us, and must not hold on to whatever our caller reads.
bool OfficeConnection::startOffice() const
{
    QStringList arguments{u"--accept=pipe,name="_s + m_pipe + u";urp;"_s};
    // Whatever window a new office opens (its Start Center, the splash)
    // must not come up over the program that is linking to it. The
    // document we open comes minimised as well; a running office takes
    // this without opening anything.
    if (arrangesWindows())
        arguments << u"--minimized"_s;
    if (!m_options.profileUrl.isEmpty())
        arguments << u"-env:UserInstallation="_s + m_options.profileUrl;
    arguments << m_options.extraArguments;
    QProcess office;
    office.setProgram(m_options.program);
    office.setArguments(arguments);
    office.setStandardInputFile(QProcess::nullDevice());
    office.setStandardOutputFile(QProcess::nullDevice());
    office.setStandardErrorFile(QProcess::nullDevice());
    return office.startDetached();
}

void OfficeConnection::removeListener()
{
    try {
        m_desktop->removeTerminateListener(m_listener);
    } catch (const css::uno::Exception&) {
    }
}
