// The demo server through the console's own core: JSON-RPC client, snapshot
// load and change reader. The mirror that follows the stream must equal a
// mirror loaded from a fresh snapshot, and the client's authentication, TLS
// pinning and status handling must meet the server's.
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/mirror_compare.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

using nlohmann::json;

namespace {

// Sends the method name as Latin-1. Params default to an empty array, since CallRPC is given a
// JSON array even for calls without arguments.
json rpc(const char* method, json params = json::array())
{
    return CallRPC(QString::fromLatin1(method), params);
}

// Reads the stream position the server has reached from the "timestamp" of a freshly requested
// snapshot.
uint32_t serverPosition()
{
    const QString text = fromJson(rpc("HVT_GetSnapshot"));
    return json::parse(text.toStdString())["timestamp"];
}

// Lets the reader hand its messages to this (the main) thread until the
// mirror has reached the position.
bool follow(THVTSOAPProxy& mirror, uint32_t position, int timeoutMs = 15000)
{
    // Fails on timeout or on any reader error, so a broken change reader cannot be mistaken for a
    // slow one.
    QDeadlineTimer deadline(timeoutMs);
    while (mirror.SnapshotTimestamp() < position || !mirror.LastReaderError().isEmpty()) {
        if (deadline.hasExpired() || !mirror.LastReaderError().isEmpty())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // The position is set before the poll's records are handed over.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Builds the reference copy from the snapshot text alone, with no change records applied.
void loadFresh(THVTSOAPProxy& fresh)
{
    const QByteArray text = fromJson(rpc("HVT_GetSnapshot")).toUtf8();
    fresh.LoadSnapshotText(text.constData(), static_cast<size_t>(text.size()));
}

} // namespace

// Performs a console-like session through raw RPC calls while the mirror follows only the change
// stream. It then requires the mirror to equal a copy loaded from a new snapshot.
TEST(CoreClientAgainstDemoServer, MirrorFollowsTheStreamOfAConsoleSession)
{
    DemoServerProcess server({QStringLiteral("--demo"), QStringLiteral("--seed"), QStringLiteral("11")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    // Plain connection with no TLS and no credentials.
    InitializeRPC(server.host(), server.port(), false, 0, QString(), QString(), QString());
    EXPECT_EQ(fromJson(rpc("HVT_GetKernelVersion")), QStringLiteral("6.3"));

    THVTSOAPProxy mirror;
    mirror.SetPollInterval(50);
    mirror.LoadAll();
    ASSERT_TRUE(mirror.ObjectsLoaded());
    EXPECT_EQ(mirror.KernelDir(), server.dataDir() + QLatin1Char('/'));
    EXPECT_GT(mirror.GetObjectList().size(), 150u);
    // The console finds its core instances active.
    const TInstanceIDs utils =
        mirror.GetInstanceListByModuleID(QStringLiteral("{B69010EA-96D5-46DF-B885-24821B8C8DBD}"));
    // Exactly one instance of that module is expected; its id is later passed to
    // UC_DuplicateObject.
    ASSERT_EQ(utils.size(), 1u);
    EXPECT_EQ(mirror.GetInstance(utils[0])->InstanceStatus, 102);

    // What a session does: add, rename, move, write values, profiles, delete.
    const int category = rpc("HVT_CreateCategory");
    rpc("HVT_SetName", {category, "Wintergarten ☀"});
    const int variable = rpc("HVT_CreateVariable", {vtFloat});
    rpc("HVT_SetParent", {variable, category});
    rpc("SetValueFloat", {variable, 23.5});
    rpc("HVT_CreateVariableProfile", {"Sun", vtFloat});
    rpc("HVT_SetVariableProfileAssociation", {"Sun", 1.0, "Bright", "", 0xFFFF00});
    rpc("HVT_SetVariableProfileAssociation", {"Sun", 0.0, "Dark", "", -1});
    rpc("HVT_SetVariableCustomProfile", {variable, "Sun"});
    const int event = rpc("HVT_CreateEvent", {etTrigger});
    rpc("HVT_SetParent", {event, category});
    rpc("HVT_SetEventTrigger", {event, evtOnChange, variable});
    rpc("HVT_SetEventCondition", {event, 0, 0, eoAND});
    rpc("HVT_SetEventConditionTimeRule", {event, 0, 1, ecGreater, 7, 30, 0});
    rpc("HVT_SetEventActive", {event, true});
    const int link = rpc("HVT_CreateLink");
    rpc("HVT_SetLinkTargetID", {link, variable});
    // Duplicating the category and deleting the link add creation and removal records that the
    // mirror must replay correctly.
    rpc("UC_DuplicateObject", {utils[0], category, 0, true});
    rpc("HVT_DeleteLink", {link});

    // The position is read only after every call above, so following it forces the mirror through
    // the whole session.
    ASSERT_TRUE(follow(mirror, serverPosition())) << mirror.LastReaderError().toStdString();
    THVTSOAPProxy fresh;
    loadFresh(fresh);
    mirror_compare::expectSameMirror(mirror, fresh);
    EXPECT_EQ(mirror.GetObject(category)->ObjectName, QStringLiteral("Wintergarten ☀"));
    EXPECT_EQ(mirror.GetVariable(variable)->VariableValue.ValueFloat, 23.5);
    // Stops the background reader before the mirror is destroyed at the end of the scope.
    mirror.StopChangesReader();
}

TEST(CoreClientAgainstDemoServer, AuthenticationTlsPinningAndStatusCodesMeetTheClient)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the server process only through its environment.
    env.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), QStringLiteral("geheim"));
    DemoServerProcess server({QStringLiteral("--tls"), QStringLiteral("--user"), QStringLiteral("admin")},
                             env);
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();

    // A self-signed certificate is refused until its fingerprint is pinned.
    InitializeRPC(server.host(), server.port(), true, 0, QString(), QStringLiteral("geheim"),
                  QStringLiteral("admin"));
    // An empty pin leaves the self-signed certificate unaccepted, so the first call must throw.
    SetRPCPinnedCertificate(QString());
    EXPECT_THROW(rpc("HVT_GetKernelVersion"), std::exception);
    SetRPCPinnedCertificate(server.certificateSha256());
    EXPECT_EQ(fromJson(rpc("HVT_GetKernelVersion")), QStringLiteral("6.3"));

    InitializeRPC(server.host(), server.port(), true, 0, QString(), QStringLiteral("wrong"),
                  QStringLiteral("admin"));
    // Pinning again after re-initialising ensures that the refusal can come only from the wrong
    // password.
    SetRPCPinnedCertificate(server.certificateSha256());
    try {
        rpc("HVT_GetKernelVersion");
        FAIL() << "a wrong password must fail";
    } catch (const EJSONRPCException& e) {
        EXPECT_EQ(e.StatusCode, 401);
    }
    // Clears the pin so it does not apply to the next server.
    SetRPCPinnedCertificate(QString());

    // The server started with --fail-status 403 checks that an HTTP status reaches the caller as
    // EJSONRPCException::StatusCode.
    DemoServerProcess relay({QStringLiteral("--fail-status"), QStringLiteral("403")});
    ASSERT_TRUE(relay.start()) << relay.errorString().toStdString();
    InitializeRPC(relay.host(), relay.port(), false, 0, QString(), QString(), QString());
    try {
        rpc("HVT_GetKernelVersion");
        FAIL() << "the status must raise";
    } catch (const EJSONRPCException& e) {
        EXPECT_EQ(e.StatusCode, 403);
    }
}

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, because follow() relies on
    // QCoreApplication::processEvents to deliver the reader's messages.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
