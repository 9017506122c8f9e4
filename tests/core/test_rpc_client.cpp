/*
 * Runs the JSON-RPC client against a local RpcTestServer. Each test first points the client at the
 * server through connectTo or InitializeRPC, then queues canned responses and calls CallRPC,
 * CallRPCRawBody or the typed HVT_ wrappers. It then checks the requests the server recorded or
 * the exceptions thrown. Initialization persists between calls on a thread, so the server,
 * credentials, monitor and certificate pin set earlier in a test shape every later call in it.
 */
#include "tests/core/rpc_test_server.h"
#include "tests/core/test_certificate.h"

#include "core/hvt_types.h"
#include "core/json_rpc.h"
#include "core/rpc_calls.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using nlohmann::json;

namespace {

// Decodes the literal as UTF-8, so non-ASCII test text such as the names in the auth cases reaches
// QString with its characters intact.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Always targets loopback on the test server's port. InitializeRPC takes the password before the
// user, so the two are swapped here on purpose; empty strings mean no credentials.
void connectTo(const RpcTestServer& server, const QString& user = {}, const QString& password = {},
               bool ssl = false)
{
    InitializeRPC(s("127.0.0.1"), server.port(), ssl, 0, QString(), password, user);
}

// Runs `f` and returns the message of the std::exception it throws.
template <class F> std::string errorOf(F f)
{
    // Returns "(no error)" when f completes, so an expected failure that never happens shows up as
    // a readable mismatch. Exceptions not derived from std::exception still escape.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(RpcClient, RequestIsExactAndHeadersAreSet)
{
    RpcTestServer server;
    connectTo(server);
    server.respondResult(17);

    EXPECT_EQ(HVT_CreateCategory(), 17);
    CallRPC(s("HVT_SetName"), json::array({5, "Küche", true, 1.5, json{{"k", nullptr}}}));

    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    // Both requests carry id 1, and a call without arguments still sends an empty params array.
    EXPECT_EQ(reqs[0].json(),
              json::parse(R"({"jsonrpc":"2.0","method":"HVT_CreateCategory","params":[],"id":1})"));
    EXPECT_EQ(
        reqs[1].json(),
        json::parse(
            R"({"jsonrpc":"2.0","method":"HVT_SetName","params":[5,"Küche",true,1.5,{"k":null}],"id":1})"));
    for (const auto& r : reqs) {
        // None of the test values contain spaces or newlines, so any such character in the body
        // can only come from pretty-printing.
        EXPECT_EQ(r.body.find_first_of(" \n"), std::string::npos) << "compact JSON: " << r.body;
        // The header name is checked exactly as spelled, without a hyphen.
        EXPECT_EQ(r.header("ContentType"), "application/json");
        EXPECT_FALSE(r.hasHeader("Authorization"));
    }
    // An equal client-side port on both requests means both went over one reused TCP connection.
    EXPECT_EQ(reqs[0].remotePort, reqs[1].remotePort) << "the connection is kept alive";
}

TEST(RpcClient, BasicAuthOnlyWithUserAndPassword)
{
    struct Case
    {
        const char* user;
        const char* password;
        std::optional<std::string> header;
    };
    // The header is expected only when both user and password are non-empty. The last case puts
    // non-ASCII characters in both and a colon in the password.
    const Case cases[] = {
        {"admin", "secret", "Basic YWRtaW46c2VjcmV0"},
        {"admin", "", std::nullopt},
        {"", "secret", std::nullopt},
        {"jürgen", "pä:ss", "Basic asO8cmdlbjpww6Q6c3M="},
    };
    RpcTestServer server;
    // One server serves every case. Each connectTo re-initializes with new credentials, and
    // requests().back() is the request made in this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        connectTo(server, s(c.user), s(c.password));
        CallRPC(s("HVT_GetKernelDir"));
        const auto r = server.requests().back();
        if (c.header)
            EXPECT_EQ(r.header("Authorization"), *c.header);
        else
            EXPECT_FALSE(r.hasHeader("Authorization"));
    }
}

TEST(RpcClient, StatusAndErrorMapping)
{
    RpcTestServer server;
    connectTo(server);

    // With a non-JSON body, what() returns the raw body text and StatusText is the standard reason
    // phrase for the code.
    server.respond(500, "plain failure text");
    try {
        CallRPC(s("HVT_GetKernelDir"));
        FAIL();
    } catch (const EJSONRPCException& e) {
        EXPECT_EQ(e.StatusCode, 500);
        EXPECT_EQ(e.StatusText, s("Internal Server Error"));
        EXPECT_STREQ(e.what(), "plain failure text");
    }

    // With a JSON-RPC error body, what() comes from error.message, while the HTTP status is still
    // kept.
    server.respond(401, R"({"jsonrpc":"2.0","error":{"code":-1,"message":"Unauthorized access"},"id":1})");
    try {
        CallRPC(s("HVT_GetKernelDir"));
        FAIL();
    } catch (const EJSONRPCException& e) {
        EXPECT_EQ(e.StatusCode, 401);
        EXPECT_EQ(e.StatusText, s("Unauthorized"));
        EXPECT_STREQ(e.what(), "Unauthorized access");
    }

    // Status 200 with both members raises and does not return the result.
    server.respond(
        200, R"({"jsonrpc":"2.0","result":true,"error":{"code":1,"message":"Object #5 not found"},"id":1})");
    // The EJSONRPCException handler comes first, so catching there means the error was raised as
    // an HTTP-status exception rather than a plain runtime_error.
    bool wrongType = false;
    try {
        HVT_SetName(5, s("x"));
        FAIL();
    } catch (const EJSONRPCException&) {
        wrongType = true;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Object #5 not found");
    }
    EXPECT_FALSE(wrongType) << "a status-200 error is an ordinary error";
    // CallRPCRawBody also inspects the error member instead of handing back the body.
    EXPECT_EQ(errorOf([] { CallRPCRawBody(s("HVT_GetSnapshot")); }), "Object #5 not found");

    server.respond(200, "<html>Gateway says hello</html>");
    EXPECT_EQ(errorOf([] { CallRPC(s("HVT_GetKernelDir")); }),
              "Invalid response from server: <html>Gateway says hello</html>");
    EXPECT_EQ(errorOf([] { CallRPCRawBody(s("HVT_GetSnapshot")); }),
              "Invalid response from server: <html>Gateway says hello</html>");
    // For a 5000-character body, the message is the 30-character prefix plus only 203 body
    // characters, 233 in all, so long bodies are cut.
    server.respond(200, std::string(5000, 'x'));
    EXPECT_EQ(errorOf([] { CallRPC(s("HVT_GetKernelDir")); }).size(),
              std::string("Invalid response from server: ").size() + 203);
}

TEST(RpcClient, TypedResultsWhenResultIsMissingOrNull)
{
    RpcTestServer server;
    connectTo(server);
    // A missing result and an explicit null must behave the same in every typed wrapper.
    for (const char* body : {R"({"jsonrpc":"2.0","id":1})", R"({"jsonrpc":"2.0","result":null,"id":1})"}) {
        SCOPED_TRACE(body);
        server.respond(200, body);
        // Typed defaults: false, 0, an empty QString and a null json.
        EXPECT_FALSE(HVT_SetName(1, s("x")));
        EXPECT_EQ(HVT_CreateVariable(vtInteger), 0);
        EXPECT_EQ(HVT_GetConfiguration(1), QString());
        EXPECT_TRUE(HVT_GetInstance(1).is_null());
    }
    server.respondResult(json{{"a", 1}});
    // An object result is returned as compact JSON text.
    EXPECT_EQ(HVT_GetConfiguration(1), s(R"({"a":1})"));
    // A float result is truncated, so 3.9 becomes 3. An integer above int range is clamped, so
    // 2^40 becomes INT_MAX. HVT_GetSnapshotChanges keeps the full 64-bit value.
    server.respondResult(3.9);
    EXPECT_EQ(HVT_GetOption(s("x")), 3);
    server.respondResult(1ll << 40);
    EXPECT_EQ(HVT_GetOption(s("x")), std::numeric_limits<int>::max());
    EXPECT_EQ(HVT_GetSnapshotChanges(7).dump(), "1099511627776");
    EXPECT_EQ(server.requests().back().json()["params"], json::array({7}));
}

TEST(RpcClient, RawBodyIsPadded)
{
    RpcTestServer server;
    connectTo(server);
    server.respondResult("snapshot");
    const std::string body = CallRPCRawBody(s("HVT_GetSnapshot"));
    EXPECT_EQ(json::parse(body)["result"], "snapshot");
    // Reads the 64 bytes past size() but within capacity; each must be zero.
    ASSERT_GE(body.capacity(), body.size() + 64);
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(body.data()[body.size() + i], '\0');
}

TEST(RpcClient, ObserverNeverSeesCredentials)
{
    RpcTestServer server;
    connectTo(server, s("admin"), s("topsecret"));
    std::vector<std::pair<QString, QString>> seen;
    // The monitor receives the method name and the request text for every call.
    SetRPCMonitor([&](const QString& method, const QString& text) { seen.emplace_back(method, text); });

    CallRPC(s("HVT_SetName"), json::array({3, "Lamp"}));
    // For HVT_SetSecurity and HVT_Login, each parameter is replaced by "***" while the number of
    // parameters is kept.
    CallRPC(s("HVT_SetSecurity"), json::array({"oldpass", "newpass"}));
    CallRPC(s("HVT_Login"), json::array({"user", "pw"}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(json::parse(seen[0].second.toStdString())["params"], json::array({3, "Lamp"}));
    EXPECT_EQ(json::parse(seen[1].second.toStdString())["params"], json::array({"***", "***"}));
    EXPECT_EQ(json::parse(seen[2].second.toStdString())["params"], json::array({"***", "***"}));
    for (const auto& [method, text] : seen) {
        EXPECT_FALSE(text.contains(s("topsecret")));
        EXPECT_FALSE(text.contains(s("Authorization")));
    }
    // The server still received the real parameters.
    EXPECT_EQ(server.requests()[1].json()["params"], json::array({"oldpass", "newpass"}));

    // Re-initializing drops the monitor, so this call adds nothing to seen.
    connectTo(server); // clears the observer
    CallRPC(s("HVT_GetKernelDir"));
    EXPECT_EQ(seen.size(), 3u);
}

TEST(RpcClient, ThreadRules)
{
    RpcTestServer server;
    connectTo(server);
    std::string notInitialized, twice, initFromWorker;
    std::vector<int> ids;
    // On a fresh thread, CallRPC fails until InitializeRPCForThread runs. InitializeRPC is refused
    // off the main thread, and a second per-thread initialization is refused.
    std::thread worker([&] {
        notInitialized = errorOf([] { CallRPC(s("HVT_GetKernelDir")); });
        initFromWorker = errorOf([&] { connectTo(server); });
        InitializeRPCForThread();
        twice = errorOf([] { InitializeRPCForThread(); });
        for (int i = 0; i < 20; ++i)
            CallRPC(s("HVT_GetKernelDir"));
        FinalizeRPCForThread();
        FinalizeRPCForThread(); // harmless without a client
    });
    // Runs concurrently with the worker, using the main thread's client.
    for (int i = 0; i < 20; ++i)
        CallRPC(s("HVT_GetKernelDir"));
    worker.join();
    EXPECT_EQ(notInitialized, "JSON-RPC is not initialized yet.");
    EXPECT_EQ(initFromWorker, "Initialize RPC can only be called from main loop!");
    EXPECT_EQ(twice, "Cannot Initialize RPC twice for one thread!");
    const auto reqs = server.requests();
    // 20 calls from each thread arrive. Each per-thread client starts its ids at 1, and so does
    // each request here.
    EXPECT_EQ(reqs.size(), 40u);
    for (const auto& r : reqs)
        EXPECT_EQ(r.json()["id"], 1);
}

TEST(RpcClient, TransportFailureIsReported)
{
    int port = 0;
    {
        // Destroying the server at the end of this scope leaves a port with nothing listening, so
        // the call fails in transport.
        RpcTestServer server; // take a free port, then close it
        port = server.port();
    }
    InitializeRPC(s("127.0.0.1"), port, false, 0, QString(), QString(), QString());
    EXPECT_THROW(CallRPC(s("HVT_GetKernelDir")), std::runtime_error);
}

TEST(RpcClient, CertificateIsVerifiedOrPinned)
{
    TestCertificate cert;
    RpcTestServer server(cert.certFile, cert.keyFile);
    server.respondResult("C:\\Halvetra");
    // Clears any pin left by earlier code so the first call must verify the certificate normally.
    SetRPCPinnedCertificate(QString());
    connectTo(server, {}, {}, true);

    // Self-signed: refused, with the fingerprint to show the user.
    try {
        CallRPC(s("HVT_GetKernelDir"));
        FAIL() << "an unverified certificate was accepted";
    } catch (const ECertificateException& e) {
        EXPECT_EQ(e.Fingerprint.toStdString(), cert.sha256);
        EXPECT_TRUE(e.Pinned.isEmpty());
        EXPECT_NE(std::string(e.what()).find(cert.sha256), std::string::npos);
    }

    // Pinned (colons and case do not matter): accepted.
    QString pretty;
    // Builds the pin as uppercase pairs joined by colons, e.g. "ab12…" becomes "AB:12:…".
    // GetRPCPinnedCertificate must return the normalized form, equal to cert.sha256.
    for (size_t i = 0; i < cert.sha256.size(); i += 2)
        pretty += (i ? s(":") : QString()) + QString::fromStdString(cert.sha256.substr(i, 2)).toUpper();
    SetRPCPinnedCertificate(pretty);
    EXPECT_EQ(GetRPCPinnedCertificate().toStdString(), cert.sha256);
    EXPECT_EQ(RPCResultToText(CallRPC(s("HVT_GetKernelDir"))), s("C:\\Halvetra"));

    // Another pin: refused, naming both fingerprints.
    const QString wrong = QString(64, QLatin1Char('a'));
    SetRPCPinnedCertificate(wrong);
    try {
        CallRPC(s("HVT_GetKernelDir"));
        FAIL() << "a certificate other than the pinned one was accepted";
    } catch (const ECertificateException& e) {
        EXPECT_EQ(e.Fingerprint.toStdString(), cert.sha256);
        EXPECT_EQ(e.Pinned, wrong);
        const std::string text = e.what();
        EXPECT_NE(text.find(cert.sha256), std::string::npos);
        EXPECT_NE(text.find(wrong.toStdString()), std::string::npos);
    }
    // Removing the pin brings back the refusal of the self-signed certificate.
    SetRPCPinnedCertificate(QString());
    EXPECT_THROW(CallRPC(s("HVT_GetKernelDir")), ECertificateException);
}
