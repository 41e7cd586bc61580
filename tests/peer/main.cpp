// SPDX-License-Identifier: GPL-3.0-or-later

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

// A choice among fixed words; an empty list takes any text.
struct Choice {
    QString name;
    QString TestPeer::Options::*member;
    QStringList values;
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
        {u"no-poke"_s, &TestPeer::Options::noPoke,
         u"Answer Poke as a server that has none: UnknownMethod."_s},
        {u"no-name"_s, &TestPeer::Options::noName, u"Serve the object, never take the name."_s},
        {u"no-object"_s, &TestPeer::Options::noObject, u"Take the name, serve no object."_s},
        {u"forge-owner-change"_s, &TestPeer::Options::forgeOwnerChange,
         u"Flood with NameOwnerChanged from this connection: the name lost its owner."_s},
    };
    const QList<Count> counts = {
        {u"disconnect-after"_s, &TestPeer::Options::disconnectAfter,
         u"End the conversation of the Nth Execute."_s},
        {u"quit-after"_s, &TestPeer::Options::quitAfter,
         u"End all conversations, give up the name and exit after the Nth Execute."_s},
        {u"die-after"_s, &TestPeer::Options::dieAfter,
         u"Answer the Nth Execute, then exit at once without a word."_s},
        {u"delay-own"_s, &TestPeer::Options::ownDelayMs, u"Take the bus name after MS."_s},
        {u"delay-connect"_s, &TestPeer::Options::connectDelayMs,
         u"Answer Connect after MS; the conversation opens then."_s},
        {u"flood"_s, &TestPeer::Options::flood,
         u"Emit Disconnected N times at the first Execute."_s},
        {u"flood-delay"_s, &TestPeer::Options::floodDelayMs,
         u"Flood MS after the start instead."_s},
    };
    const QList<Choice> choices = {
        {u"connect-reply"_s,
         &TestPeer::Options::connectReply,
         {u"string"_s, u"negative"_s, u"several"_s, u"empty"_s, u"largest"_s},
         u"Answer Connect with a string, -1, two ids, nothing, or the largest id."_s},
        {u"execute-reply"_s,
         &TestPeer::Options::executeReply,
         {u"value"_s, u"foreign-error"_s},
         u"Answer Execute with values, or an error the contract does not name."_s},
        {u"flood-ids"_s,
         &TestPeer::Options::floodIds,
         {},
         u"What the flood names: own (the Execute's conversation, which it ends), unknown "
         u"(ids never granted) or one id."_s},
    };
    const QCommandLineOption service(u"service"_s, u"The DDE service to serve."_s, u"name"_s);
    const QCommandLineOption log(u"log"_s, u"Append one line per call to FILE."_s, u"file"_s);
    const QCommandLineOption openLog(
        u"open-log"_s, u"Append the number of open conversations to FILE as it changes."_s,
        u"file"_s);
    const QCommandLineOption lifetime(u"lifetime"_s, u"Exit after MS in any case."_s, u"ms"_s,
                                      u"60000"_s);
    parser.addOptions({service, log, openLog, lifetime});
    for (const Flag& flag : flags)
        parser.addOption(QCommandLineOption(flag.name, flag.help));
    for (const Count& count : counts)
        parser.addOption(QCommandLineOption(count.name, count.help, u"n"_s, u"0"_s));
    for (const Choice& choice : choices)
        parser.addOption(QCommandLineOption(choice.name, choice.help, u"kind"_s));
    parser.process(app);
    if (!parser.isSet(service))
        parser.showHelp(1);

    TestPeer::Options options;
    options.service = u"org.orvalis.DDE."_s + parser.value(service);
    options.logFile = parser.value(log);
    options.openLogFile = parser.value(openLog);
    for (const Flag& flag : flags)
        options.*flag.member = parser.isSet(flag.name);
    for (const Count& count : counts)
        options.*count.member = parser.value(count.name).toInt();
    for (const Choice& choice : choices) {
        const QString value = parser.value(choice.name);
        if (!value.isEmpty() && !choice.values.isEmpty() && !choice.values.contains(value))
            parser.showHelp(1);
        options.*choice.member = value;
    }

    TestPeer peer(options);
    if (!peer.start())
        return 1;
    QTimer::singleShot(parser.value(lifetime).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
