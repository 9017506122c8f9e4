// The demo server as a process: start-up through DemoServerProcess, the
// JSON-RPC envelope over HTTP, and the command-line options.
#include "demo_server_process.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A tiny HTTP client on QProcess would be slow; curl is part of the setup.
struct HttpReply
{
    int status = 0;
    std::string body;
};

HttpReply post(const DemoServerProcess& server, const std::string& body)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-w"),
                QStringLiteral("\n%{http_code}"), QStringLiteral("-X"), QStringLiteral("POST"),
                QStringLiteral("--data-binary"), QString::fromStdString(body),
                QStringLiteral("http://%1:%2/api/").arg(server.host()).arg(server.port())});
    curl.waitForFinished(10000);
    const QByteArray out = curl.readAllStandardOutput();
    const int nl = out.lastIndexOf('\n');
    return {out.mid(nl + 1).toInt(), out.left(nl).toStdString()};
}

} // namespace

TEST(DemoServerProcess, StartsOnEphemeralPortAndAnswersCalls)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    EXPECT_EQ(server.host(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(server.port(), 0);

    HttpReply reply = post(server, R"({"jsonrpc":"2.0","method":"HVT_GetSnapshot","params":[],"id":1})");
    ASSERT_EQ(reply.status, 200);
    json response = json::parse(reply.body);
    ASSERT_TRUE(response["result"].is_string());
    json snapshot = json::parse(response["result"].get<std::string>());
    EXPECT_TRUE(snapshot["objects"].contains("ID0"));

    const auto calls = server.recordedCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0]["method"], "HVT_GetSnapshot");
    EXPECT_EQ(calls[0]["params"], json::array());
    EXPECT_EQ(server.stop(), 0);
}
