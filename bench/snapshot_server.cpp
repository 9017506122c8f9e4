/*
 * Serves a prepared HVT_GetSnapshot response body over loopback HTTP and answers the other
 * JSON-RPC methods that /api/ POSTs ask for. The constructor stores the body and registers the
 * handler. Start binds the socket and runs the accept loop on a background thread. Stop, which the
 * destructor also calls, halts the server and joins that thread before Impl and its body are
 * released.
 */
#include "bench/snapshot_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace hvtbench {

struct SnapshotServer::Impl
{
    std::string snapshot;
    httplib::Server server;
    std::thread thread;
};

SnapshotServer::SnapshotServer(std::string snapshotResponse) : d(std::make_unique<Impl>())
{
    d->snapshot = std::move(snapshotResponse);
    // Without TCP_NODELAY every small answer waits for the peer's delayed ACK.
    d->server.set_tcp_nodelay(true);
    d->server.set_keep_alive_max_count(1000000);
    d->server.Post("/api/", [this](const httplib::Request& req, httplib::Response& res) {
        // Parsing with exceptions disabled turns a malformed body into a discarded value, so
        // method stays empty and the request falls through to the error reply.
        const auto request = nlohmann::json::parse(req.body, nullptr, false);
        const std::string method =
            request.is_object() && request.contains("method") && request["method"].is_string()
                ? request["method"].get<std::string>()
                : std::string();
        if (method == "HVT_GetSnapshot") {
            // Streamed from the prepared body: no 20+ MB copy per request.
            const std::string& body = d->snapshot;
            res.set_content_provider(body.size(), "application/json",
                                     [&body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // The provider may ask for more than remains, so min
                                         // clamps the last chunk to the bytes left; returning true
                                         // keeps the stream going.
                                         sink.write(body.data() + offset,
                                                    std::min(length, body.size() - offset));
                                         return true;
                                     });
            return;
        }
        // The reply always carries id 1, whatever id the request sent.
        nlohmann::json answer = {{"jsonrpc", "2.0"}, {"id", 1}};
        // Any other method, including the empty name from an unparsable request, gets JSON-RPC
        // error -32601.
        if (method == "HVT_GetKernelDir")
            answer["result"] = "/var/lib/halvetra/";
        else if (method == "HVT_GetSnapshotChanges")
            answer["result"] = nlohmann::json::array();
        else
            answer["error"] = {{"code", -32601}, {"message", "Method not found: " + method}};
        res.set_content(answer.dump(), "application/json");
    });
}

SnapshotServer::~SnapshotServer()
{
    Stop();
}

int SnapshotServer::Start(int port)
{
    // Port 0 lets the library pick a free port and return it; an explicit port returns a bool,
    // which is mapped to that port or to -1.
    const int bound = port == 0 ? d->server.bind_to_any_port("127.0.0.1")
                                : (d->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
    // listen_after_bind blocks until stop() is called, so it needs its own thread.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    return bound;
}

void SnapshotServer::Stop()
{
    // The thread is joinable only after a successful Start and before a Stop, so repeated Stop
    // calls, or a Stop when Start never ran or threw, do nothing.
    if (d->thread.joinable()) {
        d->server.stop();
        d->thread.join();
    }
}

} // namespace hvtbench
