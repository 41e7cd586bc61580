#include "officeconnection.h"

#include "officestrings.h"

#include <QElapsedTimer>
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

constexpr int connectIntervalMs = 100;

} // namespace

OfficeConnection::OfficeConnection(OfficeOptions options)
    : m_options(std::move(options)), m_pipe(Writer::pipeName(m_options.profileUrl))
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
        QThread::msleep(connectIntervalMs);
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
