#include "testpeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

struct Flag {
    QString name;
    bool TestPeer::Options::*member;
    QString help;
};

struct Count {
    QString name;
    int TestPeer::Options::*member;
    QString help;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves a DDE service on the session bus for tests."_s);
    parser.addHelpOption();

    const QList<Flag> flags = {
        {u"hang-connect"_s, &TestPeer::Options::hangConnect, u"Never answer Connect."_s},
        {u"refuse-connect"_s, &TestPeer::Options::refuseConnect, u"Refuse every Connect."_s},
        {u"zero-id"_s, &TestPeer::Options::zeroConversation, u"Answer Connect with 0."_s},
        {u"hang-execute"_s, &TestPeer::Options::hangExecute, u"Never answer Execute."_s},
        {u"refuse-execute"_s, &TestPeer::Options::refuseExecute, u"Answer NotProcessed."_s},
    };
    const QList<Count> counts = {
        {u"disconnect-after"_s, &TestPeer::Options::disconnectAfter,
         u"End the conversation of the Nth Execute."_s},
        {u"quit-after"_s, &TestPeer::Options::quitAfter,
         u"End all conversations, give up the name and exit after the Nth Execute."_s},
        {u"delay-own"_s, &TestPeer::Options::ownDelayMs, u"Take the bus name after MS."_s},
    };
    const QCommandLineOption service(u"service"_s, u"The DDE service to serve."_s, u"name"_s);
    const QCommandLineOption log(u"log"_s, u"Append one line per call to FILE."_s, u"file"_s);
    const QCommandLineOption lifetime(u"lifetime"_s, u"Exit after MS in any case."_s, u"ms"_s,
                                      u"60000"_s);
    parser.addOptions({service, log, lifetime});
    for (const Flag& flag : flags)
        parser.addOption(QCommandLineOption(flag.name, flag.help));
    for (const Count& count : counts)
        parser.addOption(QCommandLineOption(count.name, count.help, u"n"_s, u"0"_s));
    parser.process(app);
    if (!parser.isSet(service))
        parser.showHelp(1);

    TestPeer::Options options;
    options.service = u"org.orvalis.DDE."_s + parser.value(service);
    options.logFile = parser.value(log);
    for (const Flag& flag : flags)
        options.*flag.member = parser.isSet(flag.name);
    for (const Count& count : counts)
        options.*count.member = parser.value(count.name).toInt();

    TestPeer peer(options);
    if (!peer.start())
        return 1;
    QTimer::singleShot(parser.value(lifetime).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
