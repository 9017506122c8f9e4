// The client against servers that misbehave: replies nested too deeply or too
// large, answers to another request, redirects, oversized header lines, and
// servers that accept a connection and then fall silent.
#include "tests/core/rpc_test_server.h"
#include "tests/support/raw_http_server.h"

#include "core/json_bounded.h"
#include "core/json_rpc.h"
#include "core/json_rpc_p.h"
#include "core/rpc_calls.h"

#include <gtest/gtest.h>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the RPC client against misbehaving servers and checks the exact error text. errorOf runs
// a call and returns its exception's message, or "(no error)". nested builds bracket nesting.
// FakeReply installs a per-thread fake transport that feeds a scripted head line by line and then
// the body in chunks, with no socket. Replies come from FakeReply, from RpcTestServer over HTTP,
// or from RawHttpServer, whose script writes bytes straight to the socket. ScopedRPCTimeouts and
// ScopedRPCReplyLimits put the process-wide settings back after each test.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

template <class F> std::string errorOf(F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // A call that returns normally maps to this fixed text, so expectations compare strings
    // directly in both cases.
    return "(no error)";
}

std::string nested(int levels, const std::string& inner = {})
{
    // nested(2, "1") is "[[1]]"; with no inner text, nested(256) is 256 nested empty arrays.
    return std::string(size_t(levels), '[') + inner + std::string(size_t(levels), ']');
}

// Answers every call of this thread with the given head and body, without a
// socket; restores the network afterwards.
class FakeReply
{
public:
    FakeReply(std::string head, std::string body, size_t chunk = 4096)
    {
        InitializeRPC(s("127.0.0.1"), 9, false, 0, QString(), QString(), QString());
        // head, body and chunk are captured by copy, so the transport stays valid after the
        // constructor returns.
        hvt::rpc_detail::SetFakeTransportForThread([=](const auto& header, const auto& sink) {
            size_t at = 0;
            while (at < head.size()) {
                size_t end = head.find('\n', at);
                // Each line passed on keeps its '\n'; a last line without one is passed whole.
                // okHead thus gives the status line, two header lines and a final "\r\n".
                end = end == std::string::npos ? head.size() : end + 1;
                // A false from header or sink stops delivery, which lets the client refuse a reply
                // partway through.
                if (!header(std::string_view(head).substr(at, end - at)))
                    return;
                at = end;
            }
            for (size_t i = 0; i < body.size(); i += chunk)
                if (!sink(std::string_view(body).substr(i, chunk)))
                    return;
        });
    }
    // Clears the fake transport so later calls on this thread use the network again.
    ~FakeReply() { hvt::rpc_detail::SetFakeTransportForThread(nullptr); }
};

std::string okHead(size_t length)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

} // namespace

TEST(BoundedJson, DepthAndValueCountAreLimitedBeforeParsing)
{
    // The cases show a depth limit of 4 and a value limit of 5: nested(4, "1") passes and
    // nested(5, "1") does not; [1,2,3,4,5] passes and six values do not.
    const hvt::TJsonLimits small{4, 5};
    const struct
    {
        const char* why;
        std::string text;
        hvt::TJsonStatus expected;
    } cases[] = {
        {"at the depth limit", nested(4, "1"), hvt::TJsonStatus::Ok},
        {"one level deeper", nested(5, "1"), hvt::TJsonStatus::TooDeep},
        {"objects count as levels", R"({"a":{"b":{"c":{"d":{}}}}})", hvt::TJsonStatus::TooDeep},
        {"brackets inside strings do not count", R"(["[[[[[[", "{{{{{{"])", hvt::TJsonStatus::Ok},
        {"an escaped quote does not end the string", R"(["\"[[[[[[[", 1])", hvt::TJsonStatus::Ok},
        {"an escaped backslash does", R"(["\\", [[[[[1]]]]]])", hvt::TJsonStatus::TooDeep},
        {"at the value limit", "[1,2,3,4,5]", hvt::TJsonStatus::Ok},
        {"one value more", "[1,2,3,4,5,6]", hvt::TJsonStatus::TooManyValues},
        {"commas in strings do not count", R"(["a,b,c,d,e,f,g"])", hvt::TJsonStatus::Ok},
        {"not JSON", "[1,", hvt::TJsonStatus::Invalid},
        {"trailing text", "[1] x", hvt::TJsonStatus::Invalid},
    };
    for (const auto& c : cases) {
        hvt::TJsonStatus status = hvt::TJsonStatus::Ok;
        const json value = hvt::ParseJsonBounded(c.text, &status, small);
        EXPECT_EQ(status, c.expected) << c.why;
        // A refused or invalid text yields a discarded value, and an accepted one yields a real
        // value.
        EXPECT_EQ(value.is_discarded(), c.expected != hvt::TJsonStatus::Ok) << c.why;
    }
    // The defaults: 256 levels, and a clear text beyond them.
    EXPECT_NO_THROW(hvt::ParseJsonBoundedOrThrow(nested(256)));
    // 100000 levels is reported against the default limit of 256.
    EXPECT_EQ(errorOf([] { hvt::ParseJsonBoundedOrThrow(nested(100000)); }),
              "The JSON text is nested deeper than 256 levels.");
}

// 10^5 levels of brackets as a result used to overflow the stack when the
// result was turned into text.
TEST(HostileReplies, DeeplyNestedResultIsRefused)
{
    RpcTestServer server;
    InitializeRPC(s("127.0.0.1"), server.port(), false, 0, QString(), QString(), QString());
    const std::string deep = nested(100000);
    // A deep result, a deep error message and a bare deep array are each refused with the same
    // text, both on the parsed-reply path and on the raw-body path.
    for (const std::string& body :
         {R"({"jsonrpc":"2.0","id":1,"result":)" + deep + "}",
          R"({"jsonrpc":"2.0","id":1,"error":{"code":1,"message":)" + deep + "}}", deep}) {
        server.respond(200, body);
        EXPECT_EQ(errorOf([] { HVT_GetConfiguration(1); }),
                  "The server's response was refused. The JSON text is nested deeper than 256 levels.");
        EXPECT_EQ(errorOf([] { CallRPCRawBody(s("HVT_GetSnapshot")); }),
                  "The server's response was refused. The JSON text is nested deeper than 256 levels.");
    }
    // Under status 500 the deep error body still ends in EJSONRPCException; only the exception
    // type is checked here.
    server.respond(500, R"({"error":{"code":1,"message":)" + deep + "}}");
    EXPECT_THROW(HVT_GetConfiguration(1), EJSONRPCException);
}

TEST(HostileReplies, AnswersToAnotherRequestAreRefused)
{
    const struct
    {
        const char* body;
        const char* error; // nullptr: accepted
    } cases[] = {
        {R"({"jsonrpc":"2.0","id":7,"result":true})",
         "The server's response belongs to another request: its id is 7, the request's id is 1."},
        {R"({"jsonrpc":"2.0","id":"1","result":true})",
         "The server's response belongs to another request: its id is \"1\", the request's id is 1."},
        {R"({"jsonrpc":"2.0","id":null,"result":true})",
         "The server's response has a null id but no error; it does not answer this request."},
        {R"({"jsonrpc":"2.0","id":7,"error":{"code":1,"message":"nope"}})",
         "The server's response belongs to another request: its id is 7, the request's id is 1."},
        // The server could not read the request's id: its error still counts.
        {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})", "Parse error"},
        {R"({"jsonrpc":"2.0","result":true})", nullptr},
        {R"({"jsonrpc":"2.0","id":1.0,"result":true})", nullptr},
    };
    // The cases show that a string "1" is refused while 1.0 and a missing id are accepted; a null
    // id passes only with an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        FakeReply reply(okHead(std::strlen(c.body)), c.body);
        const std::string expected = c.error ? c.error : "(no error)";
        EXPECT_EQ(errorOf([] { CallRPC(s("HVT_SetName")); }), expected);
        EXPECT_EQ(errorOf([] { CallRPCRawBody(s("HVT_GetSnapshot")); }), expected);
    }
}

TEST(HostileReplies, OversizedRepliesAreRefusedEarly)
{
    // The cases show the first value is the limit for parsed calls and the second the limit for
    // raw bodies: the 3036-byte body exceeds 1000 but fits 5000.
    ScopedRPCReplyLimits limits({1000, 5000});
    const std::string body = R"({"jsonrpc":"2.0","id":1,"result":")" + std::string(3000, 'x') + "\"}";

    // Announced by Content-Length: refused before the body is read.
    {
        FakeReply reply(okHead(body.size()), body);
        EXPECT_EQ(errorOf([] { CallRPC(s("HVT_GetKernelVersion")); }),
                  "The server's response is too large: it announced " + std::to_string(body.size()) +
                      " bytes, the limit for HVT_GetKernelVersion is 1000 bytes.");
        EXPECT_NO_THROW(CallRPCRawBody(s("HVT_GetSnapshot"))) << "raw bodies have their own limit";
    }
    // Without a length: refused once the body grows past the limit.
    {
        // Chunked with no length, the 3036-byte body arrives in 100-byte pieces and is refused
        // once the total passes 1000.
        FakeReply reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", body, 100);
        EXPECT_EQ(errorOf([] { CallRPC(s("HVT_GetKernelVersion")); }),
                  "The server's response is too large: more than 1000 bytes for HVT_GetKernelVersion.");
    }
    // Far more values than any real reply: refused before a value is built.
    {
        std::string many = R"({"jsonrpc":"2.0","id":1,"result":[0)";
        // The leading 0 plus kMaxJsonValues more gives one value beyond the limit, which the error
        // text gives as 2097152.
        for (size_t i = 0; i < hvt::kMaxJsonValues; ++i)
            many += ",0";
        many += "]}";
        // The size limits are raised to the text's own size, so the size check passes and only the
        // value count refuses the reply.
        ScopedRPCReplyLimits big({many.size(), many.size()});
        FakeReply reply(okHead(many.size()), many);
        EXPECT_EQ(errorOf([] { CallRPC(s("HVT_GetKernelVersion")); }),
                  "The server's response was refused. The JSON text holds more than 2097152 values.");
    }
}

TEST(HostileReplies, RedirectNamesStatusAndTarget)
{
    RpcTestServer server;
    InitializeRPC(s("127.0.0.1"), server.port(), false, 0, QString(), QString(), QString());
    server.setHandler([](const RecordedRequest&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "https://elsewhere.example/api/");
    });
    try {
        CallRPC(s("HVT_GetKernelVersion"));
        FAIL() << "a redirect was accepted";
    } catch (const EJSONRPCException& e) {
        EXPECT_EQ(e.StatusCode, 302) << "the connection code acts on the status";
        EXPECT_EQ(e.StatusText, s("Found"));
        EXPECT_STREQ(e.what(), "The server redirected the request (HTTP 302 Found) to "
                               "https://elsewhere.example/api/. Redirects are not followed; connect to that "
                               "address if you trust it.");
    }
    // The server saw exactly one request, so the Location target was never contacted.
    EXPECT_EQ(server.requests().size(), 1u) << "not followed";
}

TEST(HostileReplies, OversizedHeaderLineIsNamed)
{
    RawHttpServer server([](int fd, const std::string&) {
        // The single header line is 200000 bytes, beyond the 100 KB named in the expected error.
        RawHttpServer::send(fd, "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(200000, 'a') + "\r\n\r\n");
        return true;
    });
    InitializeRPC(s("127.0.0.1"), server.port(), false, 0, QString(), QString(), QString());
    EXPECT_EQ(errorOf([] { CallRPC(s("HVT_GetKernelVersion")); }),
              "Malformed response from the server: a header line is too long (over 100 KB).");
}

// A server that accepts and then says nothing, or stops in the middle of its
// answer, ends the call with a connection error after the stall time.
TEST(HostileReplies, SilentServerEndsTheCall)
{
    // The expected text reports 1 s, matching the stall setting given here.
    ScopedRPCTimeouts timeouts({15000, 1, 1});
    const struct
    {
        const char* what;
        RawHttpServer::Script script;
        const char* method;
    } cases[] = {
        {"no answer", [](int, const std::string&) { return false; }, "HVT_GetKernelVersion"},
        {"frozen in the body",
         [](int fd, const std::string&) {
             // Announces 1000 bytes of body but sends only its start, so the client waits for the
             // rest.
             RawHttpServer::send(fd, okHead(1000) + R"({"jsonrpc":"2.0","id":1,"result":")");
             return false;
         },
         "HVT_GetKernelVersion"},
        {"no snapshot", [](int, const std::string&) { return false; }, "HVT_GetSnapshot"},
    };
    for (const auto& c : cases) {
        RawHttpServer server(c.script);
        InitializeRPC(s("127.0.0.1"), server.port(), false, 0, QString(), QString(), QString());
        const QString method = s(c.method);
        EXPECT_EQ(errorOf([&] { CallRPCRawBody(method); }),
                  "The server stopped answering: nothing was received for 1 s (" + std::string(c.method) +
                      ").")
            << c.what;
        // Drops this thread's client connection before this case's server is destroyed at the end
        // of the iteration.
        FinalizeRPCForThread();
    }
}

// A TLS handshake that never happens is a connection never made.
TEST(HostileReplies, ConnectionThatIsNeverMadeEndsTheCall)
{
    // The 500 appears in the error as 0.5 s; the 30 s bound below checks that the call ends on
    // that limit, not on the 60 values.
    ScopedRPCTimeouts timeouts({500, 60, 60});
    RawHttpServer server([](int, const std::string&) { return false; });
    // TLS is on against a server that never writes, so the handshake never completes.
    InitializeRPC(s("127.0.0.1"), server.port(), true, 0, QString(), QString(), QString());
    const auto start = Clock::now();
    EXPECT_EQ(errorOf([] { CallRPC(s("HVT_GetKernelVersion")); }),
              "Could not connect to 127.0.0.1 port " + std::to_string(server.port()) +
                  ": the connection was not established within 0.5 s.");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    FinalizeRPCForThread();
}
