// A scripted loopback JSON-RPC server for halvetra-cli tests: each method is
// answered by a handler the test sets, and every request is recorded.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback HTTP server that answers POSTs on /api/ as JSON-RPC. Each request body is parsed and
// logged with its method, params and Authorization header. It is then passed to the handler
// registered for that method, and methods with no handler get a -32601 error. Handlers and the log
// share one mutex, so on() and requests() may be called while requests arrive. start() must follow
// construction to bind and listen on a background thread, which the destructor stops and joins.
class FakeServer
{
public:
    struct Request
    {
        std::string method;
        nlohmann::json params;
        std::string authorization; // empty when the header was absent
        bool hasAuthorization = false;
    };
    // Fills status and body for one call.
    using Handler = std::function<void(const nlohmann::json& params, int& status, std::string& body)>;

    FakeServer()
    {
        m_server.set_tcp_nodelay(true);
        m_server.Post("/api/", [this](const httplib::Request& req, httplib::Response& res) {
            // Parsing does not throw, so a malformed body gives a non-object and leaves method and
            // params empty; the request is still logged and answered.
            const auto request = nlohmann::json::parse(req.body, nullptr, false);
            Request r;
            if (request.is_object()) {
                r.method = request.value("method", std::string());
                r.params = request.value("params", nlohmann::json());
            }
            r.hasAuthorization = req.has_header("Authorization");
            r.authorization = req.get_header_value("Authorization");
            // The handler is copied under the lock and run after releasing it, so a slow handler
            // does not block on() or requests().
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(r);
                auto it = m_handlers.find(r.method);
                if (it != m_handlers.end())
                    handler = it->second;
            }
            int status = 200;
            std::string body;
            if (handler)
                handler(r.params, status, body);
            else
                body = R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found"}})";
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    ~FakeServer()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    int start()
    {
        // The port is picked by the OS, so tests running at the same time do not collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return m_port;
    }
    // Stays 0 until start() has run.
    int port() const { return m_port; }

    void on(const std::string& method, Handler handler)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handlers[method] = std::move(handler);
    }
    // Answers `method` with {"result": result}.
    void result(const std::string& method, nlohmann::json result)
    {
        on(method, [result](const nlohmann::json&, int&, std::string& body) {
            body = nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump();
        });
    }

    // Returns a copy, so the caller can read it while the server keeps appending.
    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, Handler> m_handlers;
    std::vector<Request> m_requests;
};
