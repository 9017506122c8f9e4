// halvetra-cli against a scripted server: exact output for a small known
// snapshot, the usage and error exit codes, and where the password comes from.
#include "tests/cli/cli_process.h"
#include "tests/cli/fake_server.h"
#include "tests/support/raw_http_server.h"

#include <gtest/gtest.h>

#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Builds one snapshot object entry from parent id, numeric type, name and kind-specific data; all
// other fields hold neutral defaults.
json object(int parent, int type, const std::string& name, json data = json::object())
{
    return {{"parentID", parent}, {"type", type},      {"ident", ""},       {"name", name},
            {"info", ""},         {"icon", ""},        {"summary", ""},     {"position", 0},
            {"hidden", false},    {"disabled", false}, {"readOnly", false}, {"data", std::move(data)}};
}

// Variable data block: numeric value type, value and profile name, with fixed timestamps and no
// lock or action.
json variable(int type, json value, const std::string& profile)
{
    return {
        {"lastUpdate", 1700000000},  {"lastChange", 1700000000}, {"isLocked", false}, {"type", type},
        {"value", std::move(value)}, {"profile", profile},       {"action", 0},       {"customProfile", ""},
        {"customAction", 0}};
}

// Profile with a fixed range of 0 to 100 and step 1; associations map values to names, icons and
// colours.
json profile(int type, const std::string& suffix, int digits, json associations = json::array())
{
    return {{"type", type},      {"prefix", ""},
            {"suffix", suffix},  {"minValue", 0},
            {"maxValue", 100},   {"stepSize", 1},
            {"digits", digits},  {"icon", ""},
            {"readOnly", false}, {"associations", std::move(associations)}};
}

// A small tree with every kind, non-ASCII names and a tab inside a value.
json smallSnapshot()
{
    // Entries are keyed "ID" plus the id; their parent ids give this tree: 0 holds 12, 42 and 6,
    // 12 holds 3, 41, 5 and 7, and 3 holds 40.
    json objects = json::object();
    objects["ID0"] = object(0, 0, "Root");
    objects["ID12"] = object(0, 0, "Küche");
    objects["ID3"] = object(12, 1, "Sensor",
                            {{"connectionID", 0},
                             {"status", 102},
                             {"moduleID", "{485D0419-BE97-4548-AA9C-C083EB82E61E}"},
                             {"moduleName", "Dummy Module"},
                             {"moduleType", 3}});
    // With profile ~Temp (one digit, suffix " °C") the value 21.5 prints as 21.5 °C.
    objects["ID40"] = object(3, 2, "Temperatur", variable(2, 21.5, "~Temp"));
    // Boolean true goes through the Switch association with value 1 and prints as An.
    objects["ID41"] = object(12, 2, "Licht", variable(0, true, "Switch"));
    // The tab inside this string value prints as a space in tree's plain output, which keeps four
    // fields per line.
    objects["ID42"] = object(0, 2, "Text", variable(3, "a\tb", ""));
    objects["ID5"] =
        object(12, 3, "Szene", {{"type", 0}, {"lastExecute", 0}, {"isBroken", false}, {"file", "5.hvt.php"}});
    objects["ID6"] = object(0, 6, "Verknüpfung", {{"targetID", 40}});
    objects["ID7"] = object(12, 5, "Bild",
                            {{"type", 1},
                             {"lastUpdate", 0},
                             {"file", "media/7.png"},
                             {"crc", ""},
                             {"size", 10},
                             {"isAvailable", true}});
    json profiles = json::object();
    profiles["~Temp"] = profile(2, " °C", 1);
    // The association values are given as integers here, but profiles --json prints them as 0.0
    // and 1.0.
    profiles["Switch"] =
        profile(0, "", 0,
                json::array({{{"value", 0}, {"name", "Aus"}, {"icon", ""}, {"color", -1}},
                             {{"value", 1}, {"name", "An"}, {"icon", "Bulb"}, {"color", 65280}}}));
    return {{"objects", objects}, {"profiles", profiles}, {"timestamp", 1}};
}

// A server that serves `snapshot` (as the JSON string result) and an empty
// change stream.
void serveSnapshot(FakeServer& server, const std::string& snapshotText)
{
    // Each of the three methods answers with a fixed result; the snapshot is sent as a string, so
    // the client parses the text a second time to read the tree.
    server.result("HVT_GetKernelDir", "/var/lib/halvetra/");
    server.result("HVT_GetSnapshot", snapshotText);
    server.result("HVT_GetSnapshotChanges", json::array());
}

// Builds --port with the given port, followed by the remaining arguments read as UTF-8.
QStringList args(int port, std::initializer_list<const char*> rest)
{
    QStringList a{QStringLiteral("--port"), QString::number(port)};
    for (const char* r : rest)
        a << QString::fromUtf8(r);
    return a;
}

// Sets a UTF-8 C locale so the formatted values and non-ASCII names come out the same on any
// machine.
QProcessEnvironment cLocale()
{
    QProcessEnvironment env = cliEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// Binds a loopback socket to port 0 so the kernel picks a free port, reads that port back, then
// closes the socket without listening, so connections to it are refused.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd); // never listened on: connections are refused
    return ntohs(addr.sin_port);
}

} // namespace

TEST(CliUsage, BadCommandLinesExitWithUsage)
{
    // Each case must exit 64 with the usage text on stderr and nothing on stdout: no command, an
    // unknown command or option, a password option, a bad port, pin or stall timeout, an option
    // the command does not take, a missing or non-numeric id, and call without a method or with a
    // parameter that is not JSON.
    const std::vector<QStringList> cases = {
        {},
        {QStringLiteral("bogus")},
        {QStringLiteral("--frobnicate"), QStringLiteral("stats")},
        {QStringLiteral("--password"), QStringLiteral("secret"), QStringLiteral("stats")},
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("stats")},
        {QStringLiteral("--port"), QStringLiteral("http"), QStringLiteral("stats")},
        {QStringLiteral("--pin"), QStringLiteral("abc"), QStringLiteral("stats")},
        // A pin without TLS would protect nothing.
        {QStringLiteral("--pin"), QString(64, QLatin1Char('a')), QStringLiteral("stats")},
        {QStringLiteral("--stall-timeout"), QStringLiteral("0"), QStringLiteral("stats")},
        {QStringLiteral("call"), QStringLiteral("Echo"), QString::fromStdString(std::string(300, '['))},
        {QStringLiteral("stats"), QStringLiteral("--json")},
        {QStringLiteral("tree"), QStringLiteral("extra")},
        {QStringLiteral("tree"), QStringLiteral("--count"), QStringLiteral("3")},
        {QStringLiteral("watch"), QStringLiteral("--then"), QStringLiteral("tree")},
        {QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("0")},
        {QStringLiteral("watch"), QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--then"),
         QStringLiteral("stats")},
        {QStringLiteral("value")},
        {QStringLiteral("value"), QStringLiteral("abc")},
        {QStringLiteral("location"), QStringLiteral("70000")},
        {QStringLiteral("call")},
        {QStringLiteral("call"), QStringLiteral("HVT_SetName"), QStringLiteral("1"),
         QStringLiteral("unquoted")},
    };
    for (const QStringList& a : cases) {
        const CliResult r = runCli(a);
        EXPECT_EQ(r.exitCode, 64) << a.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains("usage: halvetra-cli")) << a.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // --help prints the same usage on stdout and exits 0.
    const CliResult help = runCli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("usage: halvetra-cli"));
}

TEST(CliErrors, RefusedConnectionExitsOne)
{
    // Every command that needs the server must exit 1 with a message and print nothing on stdout;
    // value also gets an id, so the command line itself passes parsing.
    const int port = closedPort();
    for (const char* command : {"stats", "tree", "watch", "value"}) {
        QStringList a = args(port, {command});
        if (QLatin1String(command) == QLatin1String("value"))
            a << QStringLiteral("1");
        const CliResult r = runCli(a);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << command;
        EXPECT_TRUE(r.out.isEmpty()) << command;
    }
    // call is checked for exit 1 and a non-empty message only.
    const CliResult r = runCli(args(port, {"call", "HVT_GetKernelDir"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.trimmed().isEmpty());
}

// A snapshot that cannot be downloaded, parsed or loaded ends with exit 2 and the matching load
// message on stderr.
TEST(CliErrors, BrokenSnapshotExitsTwoWithTheLoadMessage)
{
    json missingName = smallSnapshot();
    // Removing name from ID41 makes the load fail with a message naming that entry's key.
    missingName["objects"]["ID41"].erase("name");
    const struct
    {
        const char* what;
        std::function<void(FakeServer&)> setup;
        const char* message;
    } cases[] = {
        {"not JSON", [](FakeServer& s) { serveSnapshot(s, "{\"objects\": {"); }, "Could not parse snapshot."},
        {"entry without a key", [&](FakeServer& s) { serveSnapshot(s, missingName.dump()); },
         "Could not load object ID41."},
        {"HTTP 500",
         [](FakeServer& s) {
             // The defaults are set first; the handler then answers HVT_GetSnapshot with status
             // 500 and a plain body, which the expected message quotes in parentheses.
             serveSnapshot(s, "");
             s.on("HVT_GetSnapshot", [](const json&, int& status, std::string& body) {
                 status = 500;
                 body = "snapshot store unavailable";
             });
         },
         "Could not download snapshot from server! (snapshot store unavailable)"},
    };
    // Each case gets a fresh FakeServer on its own port.
    for (const auto& c : cases) {
        FakeServer server;
        c.setup(server);
        const int port = server.start();
        const CliResult r = runCli(args(port, {"stats"}));
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.what;
    }
}

TEST(CliErrors, ServerErrorOfACallExitsOne)
{
    FakeServer server;
    // A JSON-RPC error object: its message must be the first line on stderr, with exit 1.
    server.on("Broken", [](const json&, int&, std::string& body) {
        body = R"({"jsonrpc":"2.0","id":1,"error":{"code":-1,"message":"Object #77 does not exist"}})";
    });
    // A non-200 HTTP status is reported with its code, also with exit 1.
    server.on("Locked", [](const json&, int& status, std::string& body) {
        status = 401;
        body = "Unauthorized";
    });
    const int port = server.start();
    CliResult r = runCli(args(port, {"call", "Broken"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("Object #77 does not exist\n")) << r.err.toStdString();
    r = runCli(args(port, {"call", "Locked"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("HTTP 401")) << r.err.toStdString();
}

TEST(CliErrors, StreamFailureExitsThreeWithTheInterruptedText)
{
    FakeServer server;
    serveSnapshot(server, smallSnapshot().dump());
    // The stream delivers one change whose Data is [null]; watch must fail with exit 3 and give
    // the reason in parentheses after the interrupted text.
    server.result(
        "HVT_GetSnapshotChanges",
        json::array({{{"TimeStamp", 2}, {"Message", 10404}, {"SenderID", 12}, {"Data", {nullptr}}}}));
    const int port = server.start();
    const CliResult r = runCli(args(port, {"watch"}));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("Connection to the Halvetra server was interrupted.")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("(Invalid data type for snapshot changes)")) << r.err.toStdString();
}

TEST(CliErrors, HostileServersEndWithAClearErrorNotACrashOrAHang)
{
    // 100000 nested arrays; the client must refuse the reply with this exact one-line message and
    // exit 1.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    FakeServer server;
    server.on("Deep", [&](const json&, int&, std::string& body) {
        body = R"({"jsonrpc":"2.0","id":1,"result":)" + deep + "}";
    });
    // This reply carries id 7, while the Deep reply above uses id 1; the client must reject it as
    // belonging to another request.
    server.on("Other",
              [](const json&, int&, std::string& body) { body = R"({"jsonrpc":"2.0","id":7,"result":1})"; });
    const int port = server.start();
    CliResult r = runCli(args(port, {"call", "Deep"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(),
              "The server's response was refused. The JSON text is nested deeper than 256 levels.\n");
    r = runCli(args(port, {"call", "Other"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("belongs to another request")) << r.err.toStdString();

    // Accepts, reads the request and never answers.
    RawHttpServer silent([](int, const std::string&) { return false; });
    for (const char* command : {"call", "stats"}) {
        QStringList a = args(silent.port(), {"--stall-timeout", "1", command});
        if (QLatin1String(command) == QLatin1String("call"))
            a << QStringLiteral("HVT_GetKernelVersion");
        r = runCli(a);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_TRUE(r.err.startsWith("The server stopped answering: nothing was received for 1 s"))
            << command << ": " << r.err.toStdString();
    }
}

TEST(CliErrors, FrozenChangeStreamExitsThree)
{
    // The handler holds each poll until released, which is set only after runCli returns, so the
    // poll hangs for the whole run and the handler's loop can end before server goes out of scope.
    std::atomic<bool> released{false};
    FakeServer server;
    serveSnapshot(server, smallSnapshot().dump());
    server.on("HVT_GetSnapshotChanges", [&](const json&, int&, std::string& body) {
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        body = R"({"jsonrpc":"2.0","id":1,"result":[]})";
    });
    const int port = server.start();
    // The snapshot loads normally; the stalled poll then trips the 1 s stall timeout while
    // watching, which gives exit 3 rather than the exit 1 of stalled requests outside the stream.
    const CliResult r = runCli(args(port, {"--stall-timeout", "1", "watch"}));
    released = true;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("Connection to the Halvetra server was interrupted.")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("(The server stopped answering: nothing was received for 1 s"))
        << r.err.toStdString();
}

// The environment's proxy and bypass list, as the console reads them.
TEST(CliProxy, FollowsTheEnvironmentLikeTheConsole)
{
    // The proxy always answers "via" and the direct server "direct", so the printed result shows
    // which route each call took.
    const std::string answer = R"({"jsonrpc":"2.0","id":1,"result":"via"})";
    RawHttpServer proxy([&](int fd, const std::string&) {
        RawHttpServer::sendJson(fd, answer);
        return true;
    });
    // 127.0.0.2 is a loopback address that is not 127.0.0.1 (which never
    // goes through a proxy) and needs no name lookup.
    RawHttpServer direct(
        [](int fd, const std::string&) {
            RawHttpServer::sendJson(fd, R"({"jsonrpc":"2.0","id":1,"result":"direct"})");
            return true;
        },
        "127.0.0.2");
    const QString proxyText = QStringLiteral("http://127.0.0.1:%1/").arg(proxy.port());
    const QStringList call = {QStringLiteral("--host"), QStringLiteral("127.0.0.2"),
                              QStringLiteral("--port"), QString::number(direct.port()),
                              QStringLiteral("call"),   QStringLiteral("Ping")};
    // Addresses only in the lists: a name would be looked up.
    const struct
    {
        std::string noProxy;
        std::string printed;
    } cases[] = {
        {"", "\"via\"\n"},
        {"10.1.2.3, 127.0.0.2", "\"direct\"\n"},
        {"<local>", "\"direct\"\n"},
        {"127.0.0.2:" + std::to_string(direct.port()), "\"direct\"\n"},
        {"127.0.0.2:1", "\"via\"\n"},
    };
    // An empty no_proxy sends the call through the proxy; a listed address, <local>, or the
    // address with its matching port bypass it, while the same address with port 1 does not.
    for (const auto& c : cases) {
        QProcessEnvironment env = cliEnvironment();
        env.insert(QStringLiteral("http_proxy"), proxyText);
        env.insert(QStringLiteral("no_proxy"), QString::fromStdString(c.noProxy));
        const CliResult r = runCli(call, env);
        EXPECT_EQ(r.exitCode, 0) << c.noProxy << ": " << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), c.printed) << c.noProxy;
    }
    // Only the two "via" cases reached the proxy, and their request line uses the absolute URL of
    // the target server.
    const auto seen = proxy.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].substr(0, seen[0].find("\r\n")),
              "POST http://127.0.0.2:" + std::to_string(direct.port()) + "/api/ HTTP/1.1");

    const CliResult help = runCli({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains("no_proxy")) << "the proxy rules are documented";
}

TEST(CliCall, ParametersAreJsonValuesAndTheResultIsPrintedAsJson)
{
    FakeServer server;
    // Echo returns its params as the result, so the output shows how each command-line argument
    // was parsed.
    server.on("Echo", [](const json& params, int&, std::string& body) {
        body = json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", params}}.dump();
    });
    // A null result must print as the text null.
    server.result("Nothing", nullptr);
    const int port = server.start();
    const CliResult r = runCli(
        args(port, {"call", "Echo", "1", "20.0", "-2.5", "true", "\"Küche ✓\"", "null", "{\"a\":[1]}"}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Integers and floating-point numbers stay apart (20 vs 20.0).
    EXPECT_EQ(r.out.toStdString(), "[1,20.0,-2.5,true,\"Küche ✓\",null,{\"a\":[1]}]\n");
    // The params the server received match too, not only the printed echo.
    EXPECT_EQ(server.requests().back().params, json::parse(R"([1,20.0,-2.5,true,"Küche ✓",null,{"a":[1]}])"));

    const CliResult none = runCli(args(port, {"call", "Nothing"}));
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out.toStdString(), "null\n");
}

TEST(CliAuth, PasswordComesOnlyFromTheEnvironment)
{
    FakeServer server;
    server.result("Ping", true);
    const int port = server.start();

    // With --user and the password variable set, the request carries a Basic authorization header.
    CliResult r = runCli({QStringLiteral("--port"), QString::number(port), QStringLiteral("--user"),
                          QStringLiteral("admin"), QStringLiteral("call"), QStringLiteral("Ping")},
                         cliEnvironment(QStringLiteral("s3cr3t")));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(server.requests().back().authorization, "Basic YWRtaW46czNjcjN0"); // admin:s3cr3t

    // Without the variable there is no password, so no credentials are sent.
    r = runCli({QStringLiteral("--port"), QString::number(port), QStringLiteral("--user"),
                QStringLiteral("admin"), QStringLiteral("call"), QStringLiteral("Ping")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(server.requests().back().hasAuthorization);

    // A --password option is a usage error (64) whose message names the environment variable to
    // use, and no request reaches the server.
    const size_t before = server.requests().size();
    r = runCli({QStringLiteral("--port"), QString::number(port), QStringLiteral("--user"),
                QStringLiteral("admin"), QStringLiteral("--password=s3cr3t"), QStringLiteral("call"),
                QStringLiteral("Ping")});
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_TRUE(r.err.contains("HALVETRA_PASSWORD"));
    EXPECT_EQ(server.requests().size(), before);
}

TEST(CliOutput, TreeProfilesValueAndLocationOfAKnownSnapshot)
{
    FakeServer server;
    serveSnapshot(server, smallSnapshot().dump());
    const int port = server.start();

    // Plain lines are sorted by id; a location joins ancestor names with backslashes and leaves
    // out the root, the root's own location reads None, and objects other than variables have an
    // empty value field.
    CliResult r = runCli(args(port, {"tree"}), cLocale());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "0\tNone\tCategory\t\n"
                                   "3\tKüche\\Sensor\tInstance\t\n"
                                   "5\tKüche\\Szene\tScript\t\n"
                                   "6\tVerknüpfung\tLink\t\n"
                                   "7\tKüche\\Bild\tMedia\t\n"
                                   "12\tKüche\tCategory\t\n"
                                   "40\tKüche\\Sensor\\Temperatur\tVariable\t21.5 °C\n"
                                   "41\tKüche\\Licht\tVariable\tAn\n"
                                   "42\tText\tVariable\ta b\n");

    r = runCli(args(port, {"tree", "--json"}), cLocale());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json tree = json::parse(r.out.toStdString());
    ASSERT_EQ(tree.size(), 9u);
    // The root entry lists its children as [12,42,6].
    EXPECT_EQ(tree[0], json::parse(R"({"id":0,"parentID":0,"type":"Category","name":"Root","ident":"",
                                       "location":"None","children":[12,42,6]})"));
    // Entries come by ascending id (0, 3, 5, 6, 7, 12, 40, 41, 42), so index 6 is id 40, index 1
    // is the instance 3, index 2 is script 5 and index 7 is variable 41.
    const json& temp = tree[6];
    EXPECT_EQ(temp["id"], 40);
    EXPECT_EQ(temp["parentID"], 3);
    EXPECT_EQ(temp["type"], "Variable");
    EXPECT_EQ(temp["name"], "Temperatur");
    EXPECT_EQ(temp["location"], "Küche\\Sensor\\Temperatur");
    EXPECT_EQ(temp["valueType"], "Float");
    EXPECT_EQ(temp["value"], "21.5 °C");
    EXPECT_EQ(temp["children"], json::array());
    EXPECT_FALSE(tree[1].contains("valueType")); // not a variable
    EXPECT_EQ(tree[2]["type"], "Script");
    EXPECT_EQ(tree[7]["valueType"], "Boolean");

    r = runCli(args(port, {"profiles", "--json"}), cLocale());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json profiles = json::parse(r.out.toStdString());
    ASSERT_EQ(profiles.size(), 2u);
    for (const json& p : profiles)
        for (const char* key : {"name", "type", "prefix", "suffix", "minValue", "maxValue", "stepSize",
                                "digits", "icon", "readOnly", "associations"})
            EXPECT_TRUE(p.contains(key)) << key;
    // The test does not rely on the order of the two profiles, so Switch is picked by name.
    const json& sw = profiles[0]["name"] == "Switch" ? profiles[0] : profiles[1];
    EXPECT_EQ(sw["type"], "Boolean");
    // Association values come out as floating point (0.0, 1.0) although the snapshot gave
    // integers.
    EXPECT_EQ(sw["associations"], json::parse(R"([{"value":0.0,"name":"Aus","icon":"","color":-1},
                              {"value":1.0,"name":"An","icon":"Bulb","color":65280}])"));

    r = runCli(args(port, {"profiles"}), cLocale());
    ASSERT_EQ(r.exitCode, 0);
    // The plain form prints one line per profile, so two profiles give two newlines.
    EXPECT_EQ(r.out.count('\n'), 2);

    const struct
    {
        const char* command;
        const char* id;
        const char* expected;
    } lookups[] = {{"value", "40", "21.5 °C\n"}, {"value", "41", "An\n"},
                   {"value", "12", "N/A\n"},     {"location", "40", "Küche\\Sensor\\Temperatur\n"},
                   {"location", "0", "None\n"},  {"location", "999", "Object #999 does not exist\n"}};
    // value of a category prints N/A, and location of an unknown id prints a message on stdout
    // with exit 0, unlike a failed call.
    for (const auto& l : lookups) {
        r = runCli(args(port, {l.command, l.id}), cLocale());
        EXPECT_EQ(r.exitCode, 0) << l.command << ' ' << l.id;
        EXPECT_EQ(r.out.toStdString(), l.expected) << l.command << ' ' << l.id;
    }
}

TEST(CliOutput, StatsCountsKindsProfilesAndSize)
{
    FakeServer server;
    const std::string text = smallSnapshot().dump();
    serveSnapshot(server, text);
    const int port = server.start();
    const CliResult r = runCli(args(port, {"stats"}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::map<std::string, std::string> fields;
    for (const QByteArray& line : r.out.split('\n')) {
        const QList<QByteArray> kv = line.split('\t');
        if (kv.size() == 2)
            fields[kv[0].toStdString()] = kv[1].toStdString();
    }
    // The counts follow smallSnapshot: 9 objects, 2 categories (0 and 12), 3 variables (40, 41,
    // 42), no event, and snapshot bytes equal to the length of the served text.
    EXPECT_EQ(fields["objects"], "9");
    EXPECT_EQ(fields["Category"], "2");
    EXPECT_EQ(fields["Instance"], "1");
    EXPECT_EQ(fields["Variable"], "3");
    EXPECT_EQ(fields["Script"], "1");
    EXPECT_EQ(fields["Event"], "0");
    EXPECT_EQ(fields["Media"], "1");
    EXPECT_EQ(fields["Link"], "1");
    EXPECT_EQ(fields["profiles"], "2");
    EXPECT_EQ(fields["snapshot bytes"], std::to_string(text.size()));
    // load ms is a measured duration, so it is only required to be positive.
    EXPECT_GT(std::stod(fields["load ms"]), 0.0);
}
