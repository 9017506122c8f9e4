// halvetra-cli against the demo server: the commands agree with each other on
// a synthetic tree, watch follows changes made with call, the stream's death,
// login and certificate pinning.
#include "tests/cli/cli_process.h"
#include "tests/support/demo_server_process.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <map>
#include <set>

using nlohmann::json;

namespace {

// Prepends the demo server's port option to the command and its arguments, so every run targets
// the server started by the test.
QStringList at(const DemoServerProcess& server, QStringList rest)
{
    return QStringList{QStringLiteral("--port"), QString::number(server.port())} + rest;
}

// Counts the change-stream poll requests the server has recorded so far; comparing this count
// against an earlier reading shows whether a client has polled since then.
qsizetype polls(const DemoServerProcess& server)
{
    return server.recordedMethods(true).count(QStringLiteral("HVT_GetSnapshotChanges"));
}

// Waits until a watching client has loaded and polls the change stream (more
// polls than `before`), so that changes made afterwards reach it as messages.
bool waitForPoll(const DemoServerProcess& server, qsizetype before = 0, int timeoutMs = 20000)
{
    // Checks every 50 ms until the poll count exceeds before or timeoutMs has passed; with the
    // default 20000 ms that is about 400 checks at most.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (polls(server) > before)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Parses each non-empty output line as its own JSON value; json::parse throws on a malformed line,
// which fails the test.
std::vector<json> jsonLines(const QByteArray& out)
{
    std::vector<json> lines;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            lines.push_back(json::parse(line.toStdString()));
    return lines;
}

// Linear search of the tree array by id; the returned pointer points into tree and stays valid
// only while tree lives, and it is nullptr when no entry has that id.
const json* findById(const json& tree, int id)
{
    for (const json& o : tree)
        if (o["id"] == id)
            return &o;
    return nullptr;
}

} // namespace

// Cross-checks stats, tree, value, location and profiles against one generated server with 1500
// objects and a fixed seed, so all commands must describe the same tree.
TEST(CliDemo, CommandsAgreeOnASyntheticTree)
{
    DemoServerProcess server({QStringLiteral("--objects"), QStringLiteral("1500"), QStringLiteral("--seed"),
                              QStringLiteral("11")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();

    CliResult r = runCli(at(server, {QStringLiteral("stats")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::map<std::string, long long> stats;
    // Only two-field tab-separated lines become counts; the load ms line is left out of the map.
    for (const QByteArray& line : r.out.split('\n')) {
        const QList<QByteArray> kv = line.split('\t');
        if (kv.size() == 2 && kv[0] != "load ms")
            stats[kv[0].toStdString()] = kv[1].toLongLong();
    }
    EXPECT_GT(stats["snapshot bytes"], 0);

    r = runCli(at(server, {QStringLiteral("tree"), QStringLiteral("--json")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json tree = json::parse(r.out.toStdString());
    // The JSON tree must have exactly one entry per object that stats counted.
    ASSERT_EQ(static_cast<long long>(tree.size()), stats["objects"]);

    std::map<std::string, long long> perKind;
    std::set<int> ids;
    // Ids must come strictly ascending, which also rules out duplicate entries.
    int previous = -1;
    for (const json& o : tree) {
        EXPECT_GT(o["id"].get<int>(), previous);
        previous = o["id"];
        ids.insert(previous);
        ++perKind[o["type"].get<std::string>()];
        // Only Variable entries carry valueType and value; every other kind must lack both keys.
        EXPECT_EQ(o.contains("valueType"), o["type"] == "Variable");
        EXPECT_EQ(o.contains("value"), o["type"] == "Variable");
    }
    // Each of the seven kinds must appear at least once and match the per-kind count printed by
    // stats.
    for (const char* kind : {"Category", "Instance", "Variable", "Script", "Event", "Media", "Link"}) {
        EXPECT_EQ(perKind[kind], stats[kind]) << kind;
        EXPECT_GT(perKind[kind], 0) << kind;
    }
    // Children lists and parent ids describe the same tree.
    for (const json& o : tree)
        for (int child : o["children"]) {
            // A child id with no entry of its own stops the whole test here.
            const json* c = findById(tree, child);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ((*c)["parentID"], o["id"]);
        }

    // The plain tree lists the same objects with the same locations and values.
    r = runCli(at(server, {QStringLiteral("tree")}));
    ASSERT_EQ(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(static_cast<size_t>(lines.size()), tree.size());
    // Samples every 97th line (0, 97, 194, ...) instead of all 1500; each plain line has four tab
    // fields: id, location, type and value, and the first three are compared.
    for (size_t i = 0; i < tree.size(); i += 97) {
        const QList<QByteArray> f = lines[int(i)].split('\t');
        ASSERT_EQ(f.size(), 4) << lines[int(i)].toStdString();
        EXPECT_EQ(f[0].toInt(), tree[i]["id"].get<int>());
        EXPECT_EQ(f[1].toStdString(), tree[i]["location"].get<std::string>());
        EXPECT_EQ(f[2].toStdString(), tree[i]["type"].get<std::string>());
    }

    // value and location of a variable match its tree entry.
    for (const json& o : tree) {
        // Only one variable is probed: the first whose value holds no tab, since its tree value is
        // compared verbatim with value's output plus a newline; the loop then breaks.
        if (o["type"] != "Variable" || o["value"].get<std::string>().find('\t') != std::string::npos)
            continue;
        const QString id = QString::number(o["id"].get<int>());
        r = runCli(at(server, {QStringLiteral("value"), id}));
        EXPECT_EQ(r.out.toStdString(), o["value"].get<std::string>() + "\n");
        r = runCli(at(server, {QStringLiteral("location"), id}));
        EXPECT_EQ(r.out.toStdString(), o["location"].get<std::string>() + "\n");
        break;
    }

    // The profiles JSON array must have as many entries as the profiles count from stats.
    r = runCli(at(server, {QStringLiteral("profiles"), QStringLiteral("--json")}));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(static_cast<long long>(json::parse(r.out.toStdString()).size()), stats["profiles"]);
}

// Renames a category and sets an integer variable through call while watch runs, first with plain
// output and then as JSON followed by the tree.
TEST(CliDemo, WatchShowsChangesMadeWithCallThenTheTree)
{
    DemoServerProcess server(
        {QStringLiteral("--objects"), QStringLiteral("200"), QStringLiteral("--seed"), QStringLiteral("5")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    CliResult r = runCli(at(server, {QStringLiteral("tree"), QStringLiteral("--json")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Takes the first category other than the root (id 0) and the first Integer variable; both
    // must exist for the calls below.
    int category = -1, variable = -1;
    for (const json& o : json::parse(r.out.toStdString())) {
        if (category < 0 && o["type"] == "Category" && o["id"] != 0)
            category = o["id"];
        if (variable < 0 && o["type"] == "Variable" && o["valueType"] == "Integer")
            variable = o["id"];
    }
    ASSERT_GT(category, 0);
    ASSERT_GT(variable, 0);

    // Plain lines first, then the JSON form with --then tree.
    for (const bool asJson : {false, true}) {
        QStringList args =
            at(server, {QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("2")});
        if (asJson)
            args << QStringLiteral("--json") << QStringLiteral("--then") << QStringLiteral("tree");
        // Reading the poll count before starting watch makes waitForPoll wait for this client's
        // polls, not for those of the previous round.
        const qsizetype before = polls(server);
        auto watch = startCli(args);
        // The calls wait until watch is polling, so the changes they make reach it as messages.
        ASSERT_TRUE(waitForPoll(server, before));
        // Each round uses its own non-ASCII name, so the expected text identifies the round and
        // checks that UTF-8 survives both directions.
        const QString name = asJson ? QStringLiteral("Küche ✓ json") : QStringLiteral("Küche ✓ plain");
        ASSERT_EQ(runCli(at(server, {QStringLiteral("call"), QStringLiteral("HVT_SetName"),
                                     QString::number(category), QStringLiteral("\"%1\"").arg(name)}))
                      .exitCode,
                  0);
        ASSERT_EQ(runCli(at(server, {QStringLiteral("call"), QStringLiteral("SetValueInteger"),
                                     QString::number(variable),
                                     asJson ? QStringLiteral("77") : QStringLiteral("66")}))
                      .exitCode,
                  0);
        // With --count 2, watch exits by itself after the two messages; 30000 ms bounds the wait.
        r = finishCli(*watch, 30000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (!asJson) {
            const QList<QByteArray> lines = r.out.split('\n');
            ASSERT_GE(lines.size(), 2);
            // A plain message line is sender id, message name and JSON data, tab-separated; for
            // VM_UPDATE only the start of the data, the value 66 and true, is compared.
            EXPECT_EQ(lines[0].toStdString(),
                      std::to_string(category) + "\tOM_CHANGENAME\t[\"Küche ✓ plain\"]");
            EXPECT_TRUE(lines[1].startsWith(QByteArray::number(variable) + "\tVM_UPDATE\t[66,true,"))
                << lines[1].toStdString();
            // Splitting output that ends in a newline yields an empty last element, so three
            // elements mean exactly two lines.
            EXPECT_EQ(lines.size(), 3); // nothing after the two messages
            continue;
        }
        const std::vector<json> out = jsonLines(r.out);
        // Two message lines plus one line holding the tree printed for --then tree.
        ASSERT_EQ(out.size(), 3u) << r.out.toStdString();
        EXPECT_EQ(out[0],
                  json::parse("{\"sender\":" + std::to_string(category) +
                              ",\"message\":10404,\"name\":\"OM_CHANGENAME\",\"data\":[\"Küche ✓ json\"]}"));
        EXPECT_EQ(out[1]["sender"], variable);
        EXPECT_EQ(out[1]["name"], "VM_UPDATE");
        EXPECT_EQ(out[1]["data"][0], 77);
        // The tree shows the mirror after both messages.
        const json& tree = out[2];
        // The tree printed after the messages carries both changes: the new category name, and a
        // variable value equal to what a fresh value call prints.
        ASSERT_TRUE(tree.is_array());
        EXPECT_EQ((*findById(tree, category))["name"], "Küche ✓ json");
        const CliResult now = runCli(at(server, {QStringLiteral("value"), QString::number(variable)}));
        EXPECT_EQ((*findById(tree, variable))["value"].get<std::string>() + "\n", now.out.toStdString());
    }
}

// Stopping the server while watch is polling must end watch with exit code 3 and the interrupted
// text at the start of stderr.
TEST(CliDemo, StoppedServerEndsTheWatchWithExitThree)
{
    DemoServerProcess server({QStringLiteral("--objects"), QStringLiteral("50")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    auto watch = startCli(at(server, {QStringLiteral("watch")}));
    // Waiting for a poll makes sure watch has loaded the snapshot and is streaming, so stopping
    // the server breaks the stream rather than the initial load.
    ASSERT_TRUE(waitForPoll(server));
    server.stop();
    const CliResult r = finishCli(*watch, 30000);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.startsWith("Connection to the Halvetra server was interrupted."))
        << r.err.toStdString();
}

TEST(CliDemo, LoginUsesThePasswordFromTheEnvironment)
{
    QProcessEnvironment serverEnv = QProcessEnvironment::systemEnvironment();
    // The server gets a password with a space and a non-ASCII character, so the client's
    // credential encoding is exercised too.
    serverEnv.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), QStringLiteral("pa55 wörd"));
    DemoServerProcess server({QStringLiteral("--user"), QStringLiteral("admin")}, serverEnv);
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const struct
    {
        QString password;
        int exitCode;
    } cases[] = {{QStringLiteral("pa55 wörd"), 0}, {QStringLiteral("wrong"), 1}, {QString(), 1}};
    // The right password exits 0; a wrong one, or none at all (a null QString, so cliEnvironment
    // sets no password variable), exits 1 with HTTP 401 on stderr.
    for (const auto& c : cases) {
        const CliResult r =
            runCli({QStringLiteral("--port"), QString::number(server.port()), QStringLiteral("--user"),
                    QStringLiteral("admin"), QStringLiteral("stats")},
                   cliEnvironment(c.password));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.password.toStdString() << ": " << r.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.err.contains("HTTP 401")) << r.err.toStdString();
        }
        EXPECT_FALSE(r.err.contains("pa55")); // the password never shows
    }
}

// A TLS server's certificate is refused until its SHA-256 fingerprint is pinned, and the refusal
// tells the user how to pin it.
TEST(CliDemo, UntrustedCertificateIsRefusedUntilPinned)
{
    DemoServerProcess server({QStringLiteral("--tls")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const QString fingerprint = server.certificateSha256();
    // A SHA-256 fingerprint in hex has 64 characters.
    ASSERT_EQ(fingerprint.size(), 64);

    // Without a pin, --ssl refuses the connection with exit 1 and prints the fingerprint together
    // with a ready-made --pin option.
    CliResult r = runCli(at(server, {QStringLiteral("--ssl"), QStringLiteral("stats")}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(fingerprint.toLatin1())) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("--pin " + fingerprint.toLatin1())) << r.err.toStdString();

    // Pinning the served fingerprint lets the same stats command succeed.
    r = runCli(
        at(server, {QStringLiteral("--ssl"), QStringLiteral("--pin"), fingerprint, QStringLiteral("stats")}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("objects\t"));

    r = runCli(at(server, {QStringLiteral("--ssl"), QStringLiteral("--pin"), QString(64, QLatin1Char('0')),
                           QStringLiteral("call"), QStringLiteral("HVT_GetKernelDir")}));
    EXPECT_EQ(r.exitCode, 1);
    // This pin is refused with exit 1 as well, and the error still names the server's actual
    // fingerprint.
    EXPECT_TRUE(r.err.contains(fingerprint.toLatin1())) << r.err.toStdString();
}
