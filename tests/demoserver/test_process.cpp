// The demo server as a process: the JSON-RPC envelope over HTTP, malformed
// requests, authentication, TLS, --fail-status, --record, persistence,
// scripts with php-cli, and the HTTP settings that keep small calls fast.
#include "core/hvt_types.h"
#include "tests/support/demo_server_process.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Returns the Base64 text of the raw bytes; HVT_SetMediaContent takes media content in this form.
std::string b64(const std::string& in)
{
    return QByteArray::fromStdString(in).toBase64().toStdString();
}

// One keep-alive connection to the server, as a console thread holds it.
class Client
{
public:
    // With an empty user no credentials are set, and the password is then ignored.
    explicit Client(const DemoServerProcess& server, const std::string& user = {},
                    const std::string& password = {})
        : m_http(server.host().toStdString(), server.port())
    {
        // Keep-alive holds one TCP connection across calls, which the timing test below depends on
        // to measure small calls without connection setup.
        m_http.set_keep_alive(true);
        m_http.set_tcp_nodelay(true); // as libcurl does
        m_http.set_read_timeout(60);
        if (!user.empty())
            m_http.set_basic_auth(user, password);
    }

    // Sends a body to /api/ as given, with no envelope, so tests can send malformed JSON or
    // another content type; the result is empty when no HTTP answer arrived.
    httplib::Result post(const std::string& body, const char* contentType = "application/json")
    {
        return m_http.Post("/api/", body, contentType);
    }

    // The full response object of one call.
    json call(const std::string& method, json params = json::array())
    {
        // Every request carries the fixed id 1; params defaults to an empty array, so a call with
        // no arguments still sends "params":[].
        auto res = post(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}, {"id", 1}}.dump());
        // A missing answer (refused connection, timeout) becomes an exception named after
        // httplib's error.
        if (!res)
            throw std::runtime_error("no answer: " + httplib::to_string(res.error()));
        // Non-200 statuses such as 401 throw, so a caller of call only ever sees JSON-RPC answers.
        if (res->status != 200)
            throw std::runtime_error("HTTP " + std::to_string(res->status) + ": " + res->body);
        // The whole response object is returned, leaving an "error" member for the caller to
        // inspect instead of throwing.
        return json::parse(res->body);
    }
    json result(const std::string& method, json params = json::array())
    {
        // Builds on call: transport and HTTP failures already threw there, and a JSON-RPC error
        // throws here with the server's message.
        json r = call(method, params);
        if (r.contains("error"))
            throw std::runtime_error(r["error"]["message"].get<std::string>());
        return r["result"];
    }

private:
    httplib::Client m_http;
};

// Turns the helper's error text into a std::string for ASSERT messages when start fails.
std::string startError(const DemoServerProcess& server)
{
    return server.errorString().toStdString();
}

// Runs the server binary to its exit instead of through DemoServerProcess, for cases where it must
// stop during startup. Gives back the exit code and the merged output, or -1 if it was still
// running after 15 seconds and had to be killed.
int runServer(const QStringList& args, const QProcessEnvironment& env, QString* output)
{
    QProcess p;
    // Merging stdout and stderr lets a test search one string for a message printed to either
    // stream.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(DemoServerProcess::serverPath(), args);
    // A server that did start would listen forever; the timeout turns that into -1 instead of a
    // hung test.
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

// php-cli is looked up on PATH; its absence skips the script test rather than failing it.
bool phpInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty();
}

} // namespace

TEST(DemoServerProcess, StartsOnEphemeralPortAndRecordsCalls)
{
    DemoServerProcess server({QStringLiteral("--kernel-version"), QStringLiteral("7.1")});
    ASSERT_TRUE(server.start()) << startError(server);
    EXPECT_EQ(server.host(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(server.port(), 0);
    // The first line of output announces the loopback address and the port that was chosen.
    EXPECT_TRUE(server.output().startsWith(QLatin1String("listening on 127.0.0.1:")));

    Client client(server);
    EXPECT_EQ(client.result("HVT_GetKernelVersion"), "7.1");
    // HVT_GetSnapshot returns the snapshot as a JSON string inside the result, hence the second
    // parse.
    json snapshot = json::parse(client.result("HVT_GetSnapshot").get<std::string>());
    EXPECT_TRUE(snapshot["objects"].contains("ID0"));
    int id = client.result("HVT_CreateCategory");
    client.call("HVT_SetName", {id, "Küche"});
    // One parameter short; call rather than result keeps the refusal from throwing.
    client.call("HVT_SetName", {id}); // refused, still recorded
    client.call("HVT_SetSecurity", {2, "do-not-record-me"});

    // The device description discovery answers point to.
    httplib::Client plain(server.host().toStdString(), server.port());
    auto description = plain.Get("/upnp/");
    ASSERT_TRUE(description);
    EXPECT_NE(description->body.find("<friendlyName>Halvetra Demo Server</friendlyName>"), std::string::npos);

    // Six calls went through client: two reads, the create, both SetName calls and SetSecurity;
    // the GET of /upnp/ does not count.
    const auto calls = server.recordedCalls();
    ASSERT_EQ(calls.size(), 6);
    // The second parameter of HVT_SetSecurity is stored as "***", so its value never reaches the
    // record.
    EXPECT_EQ(calls[5]["params"], json::array({2, "***"}));
    // The extra parentheses make the braced json one macro argument despite its commas.
    EXPECT_EQ(calls[2], (json{{"method", "HVT_CreateCategory"}, {"params", json::array()}}));
    EXPECT_EQ(calls[3], (json{{"method", "HVT_SetName"}, {"params", {id, "Küche"}}}));
    EXPECT_EQ(calls[4]["params"], json::array({id}));
    EXPECT_EQ(server.recordedMethods(),
              (QStringList{QStringLiteral("HVT_GetKernelVersion"), QStringLiteral("HVT_GetSnapshot"),
                           QStringLiteral("HVT_CreateCategory"), QStringLiteral("HVT_SetName"),
                           QStringLiteral("HVT_SetName"), QStringLiteral("HVT_SetSecurity")}));
    EXPECT_EQ(server.stop(), 0) << server.output().toStdString();
}

TEST(DemoServerProcess, MalformedRequestsGiveJsonRpcErrorsNotCrashes)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.start()) << startError(server);
    Client client(server);
    struct Case
    {
        std::string body;
        int code;
    };
    // Each body with the JSON-RPC code it must produce: -32700 parse error, -32600 invalid
    // request, -32601 unknown method, -32602 invalid params.
    const Case cases[] = {
        {"{bad", -32700},
        {"", -32700},
        {std::string("\xff\xfe\x00garbage", 10), -32700},
        {std::string(200000, '['), -32700},
        {R"({"jsonrpc":"2.0","method":"HVT_GetKernelVersion","id":1,"params":[)" + std::string(100000, '[') +
             std::string(100000, ']') + "]}",
         -32700},
        {"42", -32600},
        {"[]", -32600},
        {R"({"jsonrpc":"2.0","id":1})", -32600},
        {R"({"jsonrpc":"2.0","method":7,"id":1})", -32600},
        {R"({"jsonrpc":"2.0","method":"HVT_GetKernelVersion","params":{},"id":1})", -32602},
        {R"({"jsonrpc":"2.0","method":"HVT_SetName","params":[1],"id":1})", -32602},
        {R"({"jsonrpc":"2.0","method":"HVT_Unknown","params":[],"id":1})", -32601},
    };
    for (const auto& c : cases) {
        auto res = client.post(c.body);
        ASSERT_TRUE(res) << c.body.substr(0, 40);
        // Envelope errors still arrive as HTTP 200; only the body carries the code.
        EXPECT_EQ(res->status, 200) << c.body.substr(0, 40);
        json answer = json::parse(res->body);
        // Failure messages show the first 40 bytes of the body so the huge cases do not flood the
        // log.
        EXPECT_EQ(answer["error"]["code"], c.code) << c.body.substr(0, 40);
        EXPECT_EQ(answer["jsonrpc"], "2.0");
    }
    // Clients that send no JSON content type still get their big calls through.
    auto big = client.post(R"({"jsonrpc":"2.0","method":"HVT_GetKernelVersion","params":[")" +
                               std::string(300000, 'x') + R"("],"id":1})",
                           "application/x-www-form-urlencoded");
    // The 300000-byte body with a form content type still gets an answer: its one parameter is
    // refused as -32602, which shows it was read as JSON-RPC and not rejected for its type or
    // size.
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 200);
    EXPECT_EQ(json::parse(big->body)["error"]["code"], -32602);

    // A batch answers each call; a notification answers nothing.
    auto batch = client.post(R"([{"jsonrpc":"2.0","method":"HVT_GetKernelVersion","id":"a"},)"
                             R"({"jsonrpc":"2.0","method":"HVT_Nope","id":"b"}])");
    ASSERT_TRUE(batch);
    // Each call in the batch gets its own answer, matched here by index and id.
    json answers = json::parse(batch->body);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["id"], "a");
    EXPECT_EQ(answers[1]["error"]["code"], -32601);
    // Without an id the request is a notification, so the answer is 204 with no body.
    auto note = client.post(R"({"jsonrpc":"2.0","method":"HVT_CreateCategory","params":[]})");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->status, 204);
    // Still serving after all of that.
    EXPECT_EQ(client.result("HVT_GetKernelVersion"), "6.3");
    EXPECT_TRUE(server.isRunning());
}

TEST(DemoServerProcess, BasicAuthenticationGuardsEveryCall)
{
    // The password is taken only from the environment; its colon, space and non-ASCII letter must
    // survive Basic authentication intact.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), QStringLiteral("pa:ss wörd"));
    DemoServerProcess server({QStringLiteral("--user"), QStringLiteral("admin")}, env);
    ASSERT_TRUE(server.start()) << startError(server);

    // No credentials, a wrong password and the right one; only the last may get through.
    Client anonymous(server), wrong(server, "admin", "nope"), right(server, "admin", "pa:ss wörd");
    for (Client* c : {&anonymous, &wrong}) {
        auto res = c->post(R"({"jsonrpc":"2.0","method":"HVT_GetKernelVersion","params":[],"id":1})");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        // rfind with position 0 is a starts-with check: the challenge has to offer the Basic
        // scheme.
        EXPECT_EQ(res->get_header_value("WWW-Authenticate").rfind("Basic", 0), 0u);
        // Refusals still carry a JSON-RPC error body.
        EXPECT_EQ(json::parse(res->body)["error"]["message"], "Unauthorized");
    }
    EXPECT_EQ(right.result("HVT_GetKernelVersion"), "6.3");
    // Refused calls are not recorded: they never reached the server.
    EXPECT_EQ(server.recordedMethods(), QStringList{QStringLiteral("HVT_GetKernelVersion")});

    // Without the password in the environment the server does not start.
    QString out;
    QProcessEnvironment noPassword = QProcessEnvironment::systemEnvironment();
    noPassword.remove(QStringLiteral("HALVETRA_DEMO_PASSWORD"));
    // --user without HALVETRA_DEMO_PASSWORD in the environment ends the start with exit code 2.
    EXPECT_EQ(runServer({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--user"),
                         QStringLiteral("admin")},
                        noPassword, &out),
              2);
    // The startup message names the missing variable.
    EXPECT_TRUE(out.contains(QLatin1String("HALVETRA_DEMO_PASSWORD"))) << out.toStdString();
}

// The page a browser gets at "/": behind the server's login like every call,
// and with a policy whose hashes really name its inline style and script (a
// mismatch would leave a blank page in every browser).
TEST(DemoServerProcess, VisualisationPageIsServedBehindTheSameLogin)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), QStringLiteral("secret"));
    // open runs without a login; guarded requires admin with the password "secret".
    DemoServerProcess open, guarded({QStringLiteral("--user"), QStringLiteral("admin")}, env);
    ASSERT_TRUE(open.start()) << startError(open);
    ASSERT_TRUE(guarded.start()) << startError(guarded);

    struct Case
    {
        const char* what;
        DemoServerProcess* server;
        const char* user;
        const char* password;
        int status;
    } cases[] = {
        {"no login configured", &open, nullptr, nullptr, 200},
        {"login configured, none sent", &guarded, nullptr, nullptr, 401},
        {"wrong password", &guarded, "admin", "nope", 401},
        {"right login", &guarded, "admin", "secret", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Client http(c.server->host().toStdString(), c.server->port());
        if (c.user)
            http.set_basic_auth(c.user, c.password);
        auto res = http.Get("/");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 401) {
            EXPECT_EQ(res->get_header_value("WWW-Authenticate").rfind("Basic", 0), 0u);
            // The 401 answer carries no script, so nothing of the page is delivered before login.
            EXPECT_EQ(res->body.find("<script"), std::string::npos);
            continue;
        }
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
        const std::string policy = res->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;
        EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos) << policy;
        // No "unsafe" keyword such as 'unsafe-inline' may appear anywhere in the policy.
        EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
        // For each inline element, its exact inner text is hashed and the policy must list that
        // hash under the matching script-src or style-src.
        for (const std::string tag : {"script", "style"}) {
            const std::string& body = res->body;
            // Only the first tag written exactly as "<script>" or "<style>" is found; the check
            // expects one of each, without attributes.
            const size_t from = body.find("<" + tag + ">");
            const size_t to = body.find("</" + tag + ">");
            ASSERT_NE(from, std::string::npos) << tag;
            ASSERT_NE(to, std::string::npos) << tag;
            // The inner text starts after the opening tag, tag.size() + 2 bytes long; for "style"
            // it skips 7 bytes and its length is to - from - 7.
            const QByteArray inner =
                QByteArray::fromStdString(body.substr(from + tag.size() + 2, to - from - tag.size() - 2));
            // Builds the source expression as it stands in the header: 'sha256-' plus the Base64
            // digest, in single quotes.
            const std::string hash =
                "'sha256-" +
                QCryptographicHash::hash(inner, QCryptographicHash::Sha256).toBase64().toStdString() + "'";
            EXPECT_NE(policy.find(tag + "-src " + hash), std::string::npos) << tag << ": " << policy;
        }
        // Server data reaches the page as text only.
        EXPECT_EQ(res->body.find("innerHTML"), std::string::npos);
    }
}

TEST(DemoServerProcess, TlsCertificateIsMadeOnceAndItsFingerprintPrinted)
{
    // One data directory serves both runs, so the second finds the certificate and key the first
    // created.
    QTemporaryDir data;
    const QStringList args{QStringLiteral("--tls"), QStringLiteral("--data"), data.path()};
    QString first;
    {
        DemoServerProcess server(args);
        ASSERT_TRUE(server.start()) << startError(server);
        first = server.certificateSha256();
        // 64 characters: the 32 bytes of a SHA-256 digest in hex.
        ASSERT_EQ(first.size(), 64);

        const QString certPath = data.filePath(QStringLiteral("demo-server-cert.pem"));
        QFile certFile(certPath);
        ASSERT_TRUE(certFile.open(QIODevice::ReadOnly));
        const QByteArray pem = certFile.readAll();
        // The PEM certificate is re-encoded as DER and hashed, so the printed fingerprint must be
        // the SHA-256 of the DER form, in lower-case hex as toHex gives it.
        BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
        X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        ASSERT_NE(cert, nullptr);
        unsigned char* der = nullptr;
        int len = i2d_X509(cert, &der);
        const QByteArray digest = QCryptographicHash::hash(QByteArray(reinterpret_cast<char*>(der), len),
                                                           QCryptographicHash::Sha256);
        // The DER buffer from i2d_X509 is freed with OPENSSL_free, then the certificate, then the
        // BIO reading from pem, which outlives all three.
        OPENSSL_free(der);
        X509_free(cert);
        BIO_free(bio);
        EXPECT_EQ(first, QString::fromLatin1(digest.toHex()));
        // The private key may not be readable by group or others.
        EXPECT_EQ(QFile::permissions(data.filePath(QStringLiteral("demo-server-key.pem"))) &
                      (QFile::ReadGroup | QFile::ReadOther),
                  0);

        // A client that trusts exactly this certificate connects with verification on.
        httplib::SSLClient tls(server.host().toStdString(), server.port());
        // Trusting the certificate file itself as the authority, verification passes only against
        // this self-issued certificate.
        tls.set_ca_cert_path(certPath.toStdString());
        tls.enable_server_certificate_verification(true);
        auto res =
            tls.Post("/api/", R"({"jsonrpc":"2.0","method":"HVT_GetKernelVersion","params":[],"id":1})",
                     "application/json");
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(json::parse(res->body)["result"], "6.3");

        // Plain HTTP on the TLS port gets nowhere.
        httplib::Client plain(server.host().toStdString(), server.port());
        auto bad = plain.Post("/api/", "{}", "application/json");
        // Either no answer or a non-200 answer counts as refused.
        EXPECT_TRUE(!bad || bad->status != 200);
    }
    // Same arguments and data directory: the stored certificate is reused, so the fingerprint is
    // unchanged.
    DemoServerProcess again(args);
    ASSERT_TRUE(again.start()) << startError(again);
    EXPECT_EQ(again.certificateSha256(), first);
}

TEST(DemoServerProcess, FailStatusAnswersEveryCallWithIt)
{
    // Each status needs a fresh server, since the flag applies to the whole process.
    for (int status : {302, 401, 403, 500}) {
        DemoServerProcess server({QStringLiteral("--fail-status"), QString::number(status)});
        ASSERT_TRUE(server.start()) << startError(server);
        Client client(server);
        auto res = client.post(R"({"jsonrpc":"2.0","method":"HVT_GetKernelVersion","params":[],"id":1})");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status);
        // The body mentions the status number.
        EXPECT_NE(res->body.find(std::to_string(status)), std::string::npos);
        if (status == 302) {
            // The redirect target uses the reserved .invalid domain, which never resolves.
            EXPECT_EQ(res->get_header_value("Location"), "https://relay.invalid/");
        }
    }
}

TEST(DemoServerProcess, SmallCallsAreFastOnOneConnectionAndParallelClientsWork)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.start()) << startError(server);
    Client client(server);
    // A warm-up call outside the timing, so connection setup is not counted.
    client.result("HVT_GetKernelVersion");
    const int calls = 300;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        client.result("HVT_GetKernelVersion");
    const double perCall =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
    std::cout << "[ figures  ] small call on a kept-alive connection: " << perCall << " us" << std::endl;
    // A delayed ACK (no TCP_NODELAY) or a closed connection every few calls would cost tens of ms.
    EXPECT_LT(perCall, 5000.0);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Four threads with 50 create-and-rename pairs each on connections of their own: 4 × 50 = 200
    // categories named "Parallel".
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            Client own(server);
            for (int i = 0; i < 50; ++i) {
                try {
                    int id = own.result("HVT_CreateCategory");
                    own.result("HVT_SetName", {id, "Parallel"});
                } catch (const std::exception&) {
                    // failures is atomic because all four threads may count at once.
                    ++failures;
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    json snapshot = json::parse(client.result("HVT_GetSnapshot").get<std::string>());
    int parallel = 0;
    // Counts every object named "Parallel"; each of the 200 renames must have landed.
    for (const auto& [key, entry] : snapshot["objects"].items())
        parallel += entry["name"] == "Parallel" ? 1 : 0;
    EXPECT_EQ(parallel, 200);
}

// A raw loopback connection to the server, for clients that misbehave.
int rawConnection(const DemoServerProcess& server)
{
    // SOCK_CLOEXEC keeps the descriptor out of processes started later. The result is the
    // connected socket, or -1 when connect fails, or socket's own negative result when creation
    // fails.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // connect is tried only when socket creation succeeded.
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

TEST(DemoServerProcess, IdleAndSlowConnectionsDoNotStarveOtherClients)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.start()) << startError(server);
    // Kept-alive clients that made a call and went quiet.
    std::vector<std::unique_ptr<Client>> idle;
    // 50 kept-alive clients, each holding a connection after one call.
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<Client>(server));
        idle.back()->result("HVT_GetKernelVersion");
    }
    // Clients sending their request head a byte a second (or not at all).
    std::vector<int> slow;
    for (int i = 0; i < 10; ++i) {
        int s = rawConnection(server);
        ASSERT_GE(s, 0);
        // 30 bytes: a request line and a Host header with no blank line, so the head is never
        // complete and the server keeps waiting.
        ASSERT_GT(::send(s, "POST /api/ HTTP/1.1\r\nHost: x\r\n", 30, MSG_NOSIGNAL), 0);
        slow.push_back(s);
    }
    std::atomic<bool> stop{false};
    // One byte per slow socket every 500 ms; MSG_DONTWAIT keeps a full send buffer from stalling
    // the loop.
    std::thread trickle([&] {
        while (!stop) {
            for (int s : slow)
                ::send(s, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });

    // Another client is served at once (the bound is generous; starved, it took minutes).
    auto start = std::chrono::steady_clock::now();
    Client fresh(server);
    EXPECT_EQ(fresh.result("HVT_GetKernelVersion"), "6.3");
    // The call, connection included, has to finish within five seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The idle clients still have their connections and go on.
    EXPECT_EQ(idle.front()->result("HVT_GetKernelVersion"), "6.3");

    // A request head has a time limit however slowly it trickles in: the
    // server closes those connections.
    int closed = 0;
    for (int s : slow) {
        // Waits up to 20 seconds per socket for it to become readable.
        pollfd p{s, POLLIN, 0};
        char c;
        // recv returning 0 is an orderly close, a negative value an error such as a reset; a byte
        // of data would not count.
        if (::poll(&p, 1, 20000) > 0 && ::recv(s, &c, 1, MSG_DONTWAIT) <= 0)
            ++closed;
    }
    // The trickle thread is stopped before the sockets are closed, so it never sends on a closed
    // descriptor.
    stop = true;
    trickle.join();
    for (int s : slow)
        ::close(s);
    EXPECT_EQ(closed, 10);
}

TEST(DemoServerProcess, StatePersistsAndACorruptFileStopsTheStart)
{
    QTemporaryDir data;
    // --demo with --seed 3 gives a populated start that is the same each run; the second run
    // reuses the arguments but loads the saved state.
    const QStringList args{QStringLiteral("--data"), data.path(), QStringLiteral("--demo"),
                           QStringLiteral("--seed"), QStringLiteral("3")};
    json before;
    int category = 0;
    {
        DemoServerProcess server(args);
        ASSERT_TRUE(server.start()) << startError(server);
        Client client(server);
        category = client.result("HVT_CreateCategory");
        client.result("HVT_SetName", {category, "Persisted ✓"});
        client.result("HVT_CreateVariableProfile", {"Saved", 1});
        int script = client.result("HVT_CreateScript", {0});
        client.result("HVT_SetScriptContent", {script, "<?php echo 'kept';"});
        int media = client.result("HVT_CreateMedia", {mtDocument});
        client.result("HVT_SetMediaContent", {media, b64("document body")});
        before = json::parse(client.result("HVT_GetSnapshot").get<std::string>());
        // A clean stop must exit with 0 and leave the state written.
        EXPECT_EQ(server.stop(), 0) << server.output().toStdString(); // a clean stop writes the state
    }
    const QString state = data.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(QFile::exists(state));
    // After the stop, no file matching *.tmp* is left in the data directory.
    EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("*.tmp*")}, QDir::Files).isEmpty());
    {
        DemoServerProcess server(args);
        ASSERT_TRUE(server.start()) << startError(server);
        Client client(server);
        json after = json::parse(client.result("HVT_GetSnapshot").get<std::string>());
        EXPECT_EQ(after["objects"], before["objects"])
            << json::diff(after["objects"], before["objects"]).dump();
        EXPECT_EQ(after["profiles"], before["profiles"]);
        // The stream goes on from where it was, so old positions are not reused.
        EXPECT_GE(after["timestamp"].get<uint32_t>(), before["timestamp"].get<uint32_t>());
        for (const auto& [key, entry] : after["objects"].items()) {
            // Keys are "ID" followed by the number; substr(2) drops the prefix.
            int id = std::stoi(key.substr(2));
            if (entry["type"] == otScript) {
                EXPECT_FALSE(client.result("HVT_GetScriptContent", {id}).get<std::string>().empty());
            }
            // Only available, non-stream media must have content after the restart.
            if (entry["type"] == otMedia && entry["data"]["isAvailable"] == true &&
                entry["data"]["type"] != mtStream) {
                EXPECT_FALSE(client.result("HVT_GetMediaContent", {id}).get<std::string>().empty());
            }
        }
    }

    // A damaged state file: the server refuses to start and leaves it alone.
    QFile file(state);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray content = file.readAll();
    // Half the file is kept, so the JSON no longer parses.
    content.truncate(content.size() / 2);
    // resize(0) followed by write replaces the content in place.
    file.resize(0);
    file.write(content);
    file.close();
    QString out;
    // A damaged state file ends the start with exit code 1 and a message containing "damaged".
    EXPECT_EQ(
        runServer({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()},
                  QProcessEnvironment::systemEnvironment(), &out),
        1);
    EXPECT_TRUE(out.contains(QLatin1String("damaged"))) << out.toStdString();
    QFile check(state);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The truncated bytes are still there unchanged: the server neither repaired nor overwrote the
    // file.
    EXPECT_EQ(check.readAll(), content);
}

TEST(DemoServerProcess, KilledWhileSavingItStillStartsFromAWholeStateFile)
{
    QTemporaryDir data;
    // 3000 objects make the state file large, and --simulate keeps values changing between saves.
    const QStringList args{QStringLiteral("--data"), data.path(), QStringLiteral("--objects"),
                           QStringLiteral("3000"), QStringLiteral("--simulate")};
    for (int round = 0; round < 4; ++round) {
        DemoServerProcess server(args);
        // The start timeout is raised to 30 seconds for the larger state.
        ASSERT_TRUE(server.start(30000)) << "round " << round << ": " << startError(server);
        {
            Client client(server);
            for (int i = 0; i < 30; ++i) {
                int id = client.result("HVT_CreateCategory");
                client.result("HVT_SetName", {id, "round " + std::to_string(round)});
            }
        }
        // Saves follow changes after half a second; kill at different moments of one.
        std::this_thread::sleep_for(std::chrono::milliseconds(450 + 60 * round));
        // kill, not stop, so there is no clean save on exit.
        server.kill();
    }
    DemoServerProcess last(args);
    ASSERT_TRUE(last.start(30000)) << startError(last);
    Client client(last);
    json snapshot = json::parse(client.result("HVT_GetSnapshot").get<std::string>());
    // At least 3000 objects: whichever state file was loaded, it was loaded whole.
    EXPECT_GE(snapshot["objects"].size(), 3000u);
}

TEST(DemoServerProcess, AnsweredWritesSurviveSigkillAndATornJournalEnd)
{
    QTemporaryDir data;
    const QStringList args{QStringLiteral("--data"), data.path()};
    const int writers = 3;
    std::vector<int> variables;
    // answered[w] is the last value whose SetValue got an answer; it carries over between rounds,
    // so each round writes on upward from it.
    std::vector<int64_t> answered(writers, 0);
    for (int round = 0; round < 3; ++round) {
        DemoServerProcess server(args);
        ASSERT_TRUE(server.start()) << "round " << round << ": " << startError(server);
        Client client(server);
        if (round == 0) {
            for (int w = 0; w < writers; ++w)
                variables.push_back(client.result("HVT_CreateVariable", {vtInteger}));
        } else {
            // Every answered write is there (one more may be, unanswered).
            for (int w = 0; w < writers; ++w)
                EXPECT_GE(client.result("GetValue", {variables[w]}).get<int64_t>(), answered[w])
                    << "round " << round << ", writer " << w;
        }
        // Round 2 only checks the values, after the journal was cut short in round 1.
        if (round == 2)
            break;
        // Writers on connections of their own, killed in the middle of their loop.
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w)
            threads.emplace_back([&, w] {
                Client own(server);
                // Values rise by one from the last answered one; the 100000 bound caps a round.
                for (int64_t next = answered[w] + 1; !stop && next < answered[w] + 100000; ++next) {
                    try {
                        // A result other than true ends that writer quietly.
                        if (own.result("SetValue", {variables[w], next}) != true)
                            return;
                    } catch (const std::exception&) {
                        return; // the server is gone
                    }
                    // Set only after the answer, so answered never exceeds what the server
                    // confirmed.
                    answered[w] = next;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        // The kill lands 800 ms in, while writers are mid-loop; stop is set afterwards, so the
        // kill comes during writes.
        server.kill();
        stop = true;
        for (auto& t : threads)
            t.join();
        for (int w = 0; w < writers; ++w)
            EXPECT_GT(answered[w], 0) << "writer " << w << " got no answer";
        if (round == 1) {
            // A record cut short at the end, as a crash during its write leaves it.
            QStringList journals =
                QDir(data.path()).entryList({QStringLiteral("settings.journal.*")}, QDir::Files, QDir::Name);
            ASSERT_FALSE(journals.isEmpty());
            QFile last(data.filePath(journals.last()));
            ASSERT_TRUE(last.open(QIODevice::Append));
            // The explicit length of 20 keeps the embedded zero bytes; Append adds them after the
            // records already there, which the next start must still load.
            last.write(QByteArray("\x40\x00\x00\x00\x12\x34\x56\x78{\"position\":", 20));
        }
    }
}

TEST(DemoServerProcess, ScriptsRunWithPhpAndCallBackIntoTheServer)
{
    if (!phpInstalled())
        GTEST_SKIP() << "php-cli is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVETRA_DEMO_PASSWORD"), QStringLiteral("top-secret"));
    // --script-timeout 2 gives the long-running script below a two-second limit.
    DemoServerProcess server({QStringLiteral("--user"), QStringLiteral("u"),
                              QStringLiteral("--script-timeout"), QStringLiteral("2")},
                             env);
    ASSERT_TRUE(server.start()) << startError(server);
    Client client(server, "u", "top-secret");
    int var = client.result("HVT_CreateVariable", {vtInteger});
    // Records from this position on are the ones the script run produces.
    const uint32_t position = json::parse(client.result("HVT_GetSnapshot").get<std::string>())["timestamp"];

    // Script text with shell syntax in it is only ever PHP input.
    std::string out =
        client.result("HVT_RunScriptTextWait",
                      {"<?php SetValue(" + std::to_string(var) + ", 42); echo 'value=' . GetValue(" +
                       std::to_string(var) + ") . ';`touch /tmp/x`;$(id)';"});
    // Output comes back verbatim: the backticks and $(id) are printed as text, never run.
    EXPECT_EQ(out, "value=42;`touch /tmp/x`;$(id)");
    json records = client.result("HVT_GetSnapshotChanges", {position});
    std::vector<int> messages;
    for (const auto& r : records)
        messages.push_back(r["Message"]);
    // Exactly these three records, in this order.
    EXPECT_EQ(messages, (std::vector<int>{SE_RUNNING, VM_UPDATE, SE_EXECUTE}));

    // Short open tags (what the console generates) work; errors come back as output.
    out = client.result("HVT_RunScriptTextWait", {"<?\necho $undefined . 'after';\n?>"});
    EXPECT_NE(out.find("Warning"), std::string::npos) << out;
    EXPECT_NE(out.find("after"), std::string::npos) << out;

    // A script object with parameters, and SE_EXECUTE on it.
    int script = client.result("HVT_CreateScript", {0});
    client.result("HVT_SetScriptContent", {script, "<?php echo $_HVT['SENDER'], ' ', $_HVT['SELF'];"});
    // The second parameter becomes $_HVT in the script; SELF is filled with the script's own id.
    EXPECT_EQ(client.result("HVT_RunScriptWaitEx", {script, {{"SENDER", "Execute"}}}),
              "Execute " + std::to_string(script));
    json snap = json::parse(client.result("HVT_GetSnapshot").get<std::string>());
    EXPECT_GT(snap["objects"]["ID" + std::to_string(script)]["data"]["lastExecute"].get<int64_t>(), 0);

    // Broken syntax marks the script broken.
    client.result("HVT_SetScriptContent", {script, "<?php if ( {"});
    snap = json::parse(client.result("HVT_GetSnapshot").get<std::string>());
    EXPECT_EQ(snap["objects"]["ID" + std::to_string(script)]["data"]["isBroken"], true);

    // Scripts see none of the server's environment, the password least of all.
    out = client.result("HVT_RunScriptTextWait", {"<?php var_export(getenv('HALVETRA_DEMO_PASSWORD'));"});
    EXPECT_EQ(out, "false");

    // A script that runs too long is stopped.
    auto start = std::chrono::steady_clock::now();
    out = client.result("HVT_RunScriptTextWait", {"<?php while (true) { usleep(10000); }"});
    // The bound leaves room above the two-second limit for starting and stopping php.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_NE(out.find("ran longer than 2 seconds"), std::string::npos) << out;
}

TEST(DemoServerProcess, ScriptsFailClearlyWithoutPhp)
{
    // --php points at a missing binary, so the test does not depend on php being absent from the
    // machine.
    DemoServerProcess server({QStringLiteral("--php"), QStringLiteral("/nonexistent/php")});
    ASSERT_TRUE(server.start()) << startError(server);
    Client client(server);
    json answer = client.call("HVT_RunScriptTextWait", {"<?php echo 1;"});
    EXPECT_EQ(answer["error"]["message"], "PHP is not installed on this demo server (php-cli)");
}

TEST(DemoServerProcess, SimulationChangesDeviceValuesAndDebugOutputFlows)
{
    DemoServerProcess server({QStringLiteral("--demo"), QStringLiteral("--simulate")});
    ASSERT_TRUE(server.start()) << startError(server);
    Client client(server);
    const uint32_t position = json::parse(client.result("HVT_GetSnapshot").get<std::string>())["timestamp"];
    int gateway =
        client.result("HVT_GetInstanceListByModuleID", {"{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}"})[0];
    client.result("HVT_EnableDebug", {gateway, 60});
    // 3.5 seconds of simulation, so several value updates and debug records can pile up.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    int updates = 0, debug = 0;
    for (const auto& r : client.result("HVT_GetSnapshotChanges", {position})) {
        updates += r["Message"] == VM_UPDATE ? 1 : 0;
        if (r["Message"] == KL_DEBUG && r["SenderID"] == gateway) {
            ++debug;
            EXPECT_FALSE(
                QByteArray::fromBase64(QByteArray::fromStdString(r["Data"][1].get<std::string>())).isEmpty());
        }
    }
    EXPECT_GT(updates, 0);
    // More than one debug record, so the output keeps flowing and is not a single message.
    EXPECT_GT(debug, 1);
}
