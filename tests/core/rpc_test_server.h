// A scripted JSON-RPC endpoint on 127.0.0.1 (ephemeral port) for client
// tests: records every request and answers through a replaceable handler.
// With a certificate it serves HTTPS.
#pragma once

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include "core/json_rpc.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RecordedRequest
{
    std::string body;
    httplib::Headers headers;
    std::chrono::steady_clock::time_point at;
    int remotePort = 0;

    std::string header(const std::string& name) const
    {
        // A missing header gives an empty string, so use hasHeader to tell an empty value from an
        // absent one.
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    bool hasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }
    // Parsing with exceptions off turns a body that is not JSON into a discarded value, which
    // callers check with is_discarded().
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

class RpcTestServer
{
public:
    using Handler = std::function<void(const RecordedRequest&, httplib::Response&)>;

    // Plain HTTP.
    RpcTestServer() : fServer(std::make_unique<httplib::Server>()) { setup(); }
    // HTTPS with the given PEM files.
    RpcTestServer(const std::string& certFile, const std::string& keyFile)
        : fServer(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str()))
    {
        setup();
    }
    ~RpcTestServer()
    {
        // The calling thread's kept-alive connection would hold the server's
        // worker for its keep-alive time-out.
        FinalizeRPCForThread();
        // listen_after_bind returns only after stop, so joining first would block forever.
        fServer->stop();
        if (fThread.joinable())
            fThread.join();
    }

    int port() const { return fPort; }

    void setHandler(Handler handler)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fHandler = std::move(handler);
    }

    // Answers every request with this status and body.
    void respond(int status, std::string body)
    {
        // status and body are captured by value, so the handler keeps its own copy after respond
        // returns.
        setHandler([status, body](const RecordedRequest&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        });
    }

    // Answers {"jsonrpc":"2.0","result":<result>,"id":1}.
    void respondResult(const nlohmann::json& result)
    {
        // The id is fixed at 1, so a client that checks ids accepts this only for a request whose
        // id is 1.
        respond(200, nlohmann::json{{"jsonrpc", "2.0"}, {"result", result}, {"id", 1}}.dump());
    }

    std::vector<RecordedRequest> requests() const
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Returns a copy, so callers can inspect it while the server thread keeps appending.
        return fRequests;
    }

private:
    void setup()
    {
        fServer->set_tcp_nodelay(true);
        // A high per-connection request count lets a test's many calls reuse one kept-alive
        // connection.
        fServer->set_keep_alive_max_count(100000);
        fServer->Post("/api/", [this](const httplib::Request& req, httplib::Response& res) {
            RecordedRequest r{req.body, req.headers, std::chrono::steady_clock::now(), req.remote_port};
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(fMutex);
                fRequests.push_back(r);
                // Copying the handler under the lock and calling it after release lets a handler
                // call setHandler or requests() without deadlocking on fMutex.
                handler = fHandler;
            }
            if (handler) {
                handler(r, res);
            } else {
                res.status = 200;
                res.set_content(R"({"jsonrpc":"2.0","result":null,"id":1})", "application/json");
            }
        });
        fPort = fServer->bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer->listen_after_bind(); });
        // Polls every 1 ms so the constructor returns only when the server accepts; a test that
        // connects at once would otherwise race the thread.
        while (!fServer->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    int fPort = 0;
    // mutable so the const requests() can lock it.
    mutable std::mutex fMutex;
    Handler fHandler;
    std::vector<RecordedRequest> fRequests;
};

// Process-wide client settings changed for one test and restored after it.
class ScopedRPCTimeouts
{
public:
    explicit ScopedRPCTimeouts(const TRPCTimeouts& timeouts) { SetRPCTimeouts(timeouts); }
    ~ScopedRPCTimeouts() { SetRPCTimeouts(fSaved); }

private:
    // The member initializer runs before the constructor body, so the old timeouts are saved
    // before SetRPCTimeouts replaces them.
    TRPCTimeouts fSaved = GetRPCTimeouts();
};

class ScopedRPCReplyLimits
{
public:
    explicit ScopedRPCReplyLimits(const TRPCReplyLimits& limits) { SetRPCReplyLimits(limits); }
    ~ScopedRPCReplyLimits() { SetRPCReplyLimits(fSaved); }

private:
    // Saved before the constructor body runs, for the same reason as in ScopedRPCTimeouts.
    TRPCReplyLimits fSaved = GetRPCReplyLimits();
};
