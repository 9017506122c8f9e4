// The demo server's connections: one event loop (epoll) accepts them, does
// the TLS handshakes and reads requests, and hands only complete requests to
// a pool of worker threads. Idle keep-alive connections and slow senders so
// cost no thread, and each has a time limit:
//   - a request head must arrive within headerSeconds of its first byte (of
//     the accept for a new connection),
//   - its body within bodySeconds after the head,
//   - a kept-alive connection without a request is closed after idleSeconds.
// When the connection limit is reached, the idle connection unused longest
// (else the oldest one still sending its request) makes room for a new one.
// The worker pool grows on demand up to its bound, so calls that run long
// (script runs, big answers) do not hold up others.
#pragma once

#include <openssl/types.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace httplib {
class Stream;
}

namespace demo {

struct ConnectionLimits
{
    int headerSeconds = 10;
    int bodySeconds = 60;
    int idleSeconds = 30;
    int writeSeconds = 60;        // one stalled write of an answer
    size_t maxConnections = 4096; // lowered to what the open-file limit allows
    size_t maxHeadBytes = 64 * 1024;
    size_t maxBodyBytes = 256u * 1024 * 1024;
};

class ConnectionLoop
{
public:
    // Answers one complete request read from the stream; returns false when
    // the connection must be closed (connectionClosed: the request asked so).
    using Processor =
        std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;

    explicit ConnectionLoop(ConnectionLimits limits);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;

    // A bound socket to accept connections on (listen() is called here);
    // tls may be null. Each listener has a worker pool of its own.
    void addListener(int socket, SSL_CTX* tls, Processor processor, size_t maxWorkers);

    // Serves until stop(); returns when every running request has ended.
    void run();
    void stop(); // from any thread

    const ConnectionLimits& limits() const { return m_limits; }

    struct Connection;
    struct Listener;

private:
    void accept(Listener& listener);
    void onEvent(Connection& c, uint32_t events);
    void readAvailable(Connection& c);
    bool receive(Connection& c); // false when the peer closed or failed
    // On a worker: true when the next request on the connection is complete
    // now or within a moment.
    bool nextRequestSoon(Connection& c);
    bool requestComplete(Connection& c);
    void dispatch(Connection& c);
    void resume(Connection& c, bool keep);
    void close(Connection& c);
    void sweep();
    bool makeRoom();
    void watch(Connection& c, uint32_t events);
    void wake();

    ConnectionLimits m_limits;
    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::unordered_map<Connection*, std::unique_ptr<Connection>> m_connections;
    size_t m_busy = 0;

    // Connections workers are done with, for the loop to take back.
    std::mutex m_returnMutex;
    std::vector<std::pair<Connection*, bool>> m_returned;
};

} // namespace demo
