#include "demoserver/connection_loop.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace demo {

using Clock = std::chrono::steady_clock;

// How long a worker waits for the next request on a connection it has just
// answered before it hands the connection back to the loop.
constexpr int kLingerMilliseconds = 2;

// Named, not anonymous: the loop's own structs (declared in the header) hold
// these types.
namespace loop_detail {

// Threads started on demand up to a bound; requests queue beyond it.
class WorkerPool
{
public:
    explicit WorkerPool(size_t maxThreads) : m_max(std::max<size_t>(1, maxThreads)) {}
    ~WorkerPool() { shutdown(); }

    void post(std::function<void()> job)
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_idle > 0)
            m_wake.notify_one();
        else if (m_threads.size() < m_max)
            m_threads.emplace_back([this] { work(); });
    }

    void shutdown()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            if (t.joinable())
                t.join();
        m_threads.clear();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty())
                return; // stopping
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

// epoll's data pointer: the wake-up descriptor, a listener or a connection.
struct Tag
{
    enum Kind
    {
        Wake,
        Accept,
        Socket
    } kind;
    void* object;
};

} // namespace loop_detail

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

using loop_detail::Tag;
using loop_detail::WorkerPool;

enum class Phase
{
    Handshake, // TLS handshake
    Head,      // reading a request head
    Body,      // reading a request body
    Idle       // kept alive, waiting for a request
};

struct ConnectionLoop::Listener
{
    Tag tag{Tag::Accept, this};
    int socket = -1;
    SSL_CTX* tls = nullptr;
    Processor processor;
    std::unique_ptr<WorkerPool> workers;
};

struct ConnectionLoop::Connection
{
    Tag tag{Tag::Socket, this};
    int socket = -1;
    SSL* ssl = nullptr;
    Listener* listener = nullptr;
    Phase phase = Phase::Head;
    // Set and cleared by the loop thread only: while a worker has the
    // connection it may change the phase itself (waiting for a next request
    // on the same connection), so the phase cannot tell the loop whether it
    // may close the connection.
    bool withWorker = false;
    Clock::time_point deadline;
    Clock::time_point lastUsed;
    uint32_t watching = 0; // epoll events, 0 = not registered

    std::string in;          // bytes received and not yet answered
    size_t headEnd = 0;      // after the blank line, 0 while unknown
    size_t scanFrom = 0;     // where the search for the blank line goes on
    bool chunked = false;    // body framing
    size_t bodyLength = 0;   // with Content-Length
    size_t chunkAt = 0;      // chunked: next chunk-size line
    bool cutShort = false;   // handed over before its body was complete
    bool closeAfter = false; // HTTP/1.0 or "Connection: close": no further request
    size_t consumed = 0;     // what the worker read

    void resetRequest()
    {
        headEnd = scanFrom = chunkAt = bodyLength = consumed = 0;
        chunked = cutShort = closeAfter = false;
    }
};

namespace {

// What a worker reads the request from (the loop's buffer) and writes the
// answer to (the socket, waiting while it is full).
class RequestStream : public httplib::Stream
{
public:
    RequestStream(ConnectionLoop::Connection& c, int writeSeconds) : m_c(c), m_writeSeconds(writeSeconds) {}

    bool is_readable() const override { return m_c.consumed < m_c.in.size(); }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override
    {
        const size_t n = std::min(size, m_c.in.size() - m_c.consumed);
        std::memcpy(ptr, m_c.in.data() + m_c.consumed, n);
        m_c.consumed += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        size_t done = 0;
        while (done < size) {
            short wait = POLLOUT;
            if (m_c.ssl) {
                ERR_clear_error();
                int n =
                    SSL_write(m_c.ssl, ptr + done, static_cast<int>(std::min<size_t>(size - done, 1 << 30)));
                if (n > 0) {
                    done += static_cast<size_t>(n);
                    continue;
                }
                int error = SSL_get_error(m_c.ssl, n);
                if (error == SSL_ERROR_WANT_READ)
                    wait = POLLIN;
                else if (error != SSL_ERROR_WANT_WRITE)
                    return -1;
            } else {
                ssize_t n = ::send(m_c.socket, ptr + done, size - done, MSG_NOSIGNAL);
                if (n > 0) {
                    done += static_cast<size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                    return -1;
            }
            pollfd p{m_c.socket, wait, 0};
            if (::poll(&p, 1, m_writeSeconds * 1000) <= 0)
                return -1; // the peer does not read
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    socket_t socket() const override { return m_c.socket; }

private:
    void address(bool local, std::string& ip, int& port) const
    {
        sockaddr_storage a{};
        socklen_t length = sizeof a;
        int r = local ? ::getsockname(m_c.socket, reinterpret_cast<sockaddr*>(&a), &length)
                      : ::getpeername(m_c.socket, reinterpret_cast<sockaddr*>(&a), &length);
        if (r != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (a.ss_family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    ConnectionLoop::Connection& m_c;
    int m_writeSeconds;
};

} // namespace

ConnectionLoop::ConnectionLoop(ConnectionLimits limits) : m_limits(limits)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0)
        throw std::runtime_error(std::string("Cannot set up the connection loop: ") + std::strerror(errno));
    static Tag wakeTag{Tag::Wake, nullptr};
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = &wakeTag;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &e);

    // Every connection is a descriptor: use what the system allows, and keep
    // room for files, pipes to php and the journal.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
            ::setrlimit(RLIMIT_NOFILE, &files);
            ::getrlimit(RLIMIT_NOFILE, &files);
        }
        const size_t usable = files.rlim_cur > 256 ? static_cast<size_t>(files.rlim_cur) - 128 : 128;
        m_limits.maxConnections = std::min(m_limits.maxConnections, usable);
    }
}

ConnectionLoop::~ConnectionLoop()
{
    for (auto& [raw, c] : m_connections) {
        if (c->ssl)
            SSL_free(c->ssl);
        ::close(c->socket);
    }
    for (auto& l : m_listeners) {
        if (l->workers)
            l->workers->shutdown();
        if (l->socket >= 0)
            ::close(l->socket);
    }
    ::close(m_wake);
    ::close(m_epoll);
}

void ConnectionLoop::addListener(int socket, SSL_CTX* tls, Processor processor, size_t maxWorkers)
{
    if (::listen(socket, 1024) != 0)
        throw std::runtime_error(std::string("Cannot listen: ") + std::strerror(errno));
    int flags = ::fcntl(socket, F_GETFL);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    auto l = std::make_unique<Listener>();
    l->socket = socket;
    l->tls = tls;
    l->processor = std::move(processor);
    l->workers = std::make_unique<WorkerPool>(maxWorkers);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = &l->tag;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &e);
    m_listeners.push_back(std::move(l));
}

void ConnectionLoop::wake()
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

void ConnectionLoop::stop()
{
    m_stopping = true;
    wake();
}

void ConnectionLoop::watch(Connection& c, uint32_t events)
{
    if (c.watching == events)
        return;
    epoll_event e{};
    e.events = events;
    e.data.ptr = &c.tag;
    if (events == 0)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.socket, nullptr);
    else
        ::epoll_ctl(m_epoll, c.watching == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.socket, &e);
    c.watching = events;
}

void ConnectionLoop::run()
{
    std::vector<epoll_event> events(256);
    auto nextSweep = Clock::now();
    bool closedListeners = false;
    for (;;) {
        if (m_stopping && !closedListeners) {
            // No new connections; idle and unfinished ones end now; running
            // requests end their answers quickly (their sockets are shut).
            for (auto& l : m_listeners) {
                ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, l->socket, nullptr);
                ::close(l->socket);
                l->socket = -1;
            }
            std::vector<Connection*> all;
            for (auto& [raw, c] : m_connections)
                all.push_back(raw);
            for (Connection* c : all) {
                if (c->withWorker)
                    ::shutdown(c->socket, SHUT_RDWR);
                else
                    close(*c);
            }
            closedListeners = true;
        }
        if (closedListeners && m_busy == 0)
            break;

        int n = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 200);
        for (int i = 0; i < n; ++i) {
            auto* tag = static_cast<Tag*>(events[static_cast<size_t>(i)].data.ptr);
            if (tag->kind == Tag::Wake) {
                uint64_t count;
                [[maybe_unused]] ssize_t r = ::read(m_wake, &count, sizeof count);
                std::vector<std::pair<Connection*, bool>> returned;
                {
                    std::lock_guard lock(m_returnMutex);
                    returned.swap(m_returned);
                }
                for (auto& [c, keep] : returned) {
                    --m_busy;
                    resume(*c, keep);
                }
            } else if (tag->kind == Tag::Accept) {
                if (!m_stopping)
                    accept(*static_cast<Listener*>(tag->object));
            } else {
                auto* c = static_cast<Connection*>(tag->object);
                // Closed earlier in this round (made room for another)?
                if (m_connections.count(c))
                    onEvent(*c, events[static_cast<size_t>(i)].events);
            }
        }
        if (Clock::now() >= nextSweep) {
            sweep();
            nextSweep = Clock::now() + std::chrono::milliseconds(200);
        }
    }
    for (auto& l : m_listeners)
        l->workers->shutdown();
}

void ConnectionLoop::accept(Listener& listener)
{
    for (;;) {
        int s = ::accept4(listener.socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (s < 0)
            return; // EAGAIN, or out of descriptors: the rest wait in the backlog
        if (m_connections.size() >= m_limits.maxConnections && !makeRoom()) {
            ::close(s);
            continue;
        }
        // Without TCP_NODELAY every small answer waits for the peer's delayed ACK.
        int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto owned = std::make_unique<Connection>();
        Connection& c = *owned;
        c.socket = s;
        c.listener = &listener;
        c.lastUsed = Clock::now();
        // A new connection has the head time for its handshake and first request.
        c.deadline = c.lastUsed + std::chrono::seconds(m_limits.headerSeconds);
        if (listener.tls) {
            c.ssl = SSL_new(listener.tls);
            if (!c.ssl) {
                ::close(s);
                continue;
            }
            SSL_set_fd(c.ssl, s);
            SSL_set_accept_state(c.ssl);
            c.phase = Phase::Handshake;
        } else {
            c.phase = Phase::Head;
        }
        m_connections.emplace(&c, std::move(owned));
        watch(c, EPOLLIN | EPOLLRDHUP);
    }
}

bool ConnectionLoop::makeRoom()
{
    // The idle connection unused longest, else the oldest one still sending.
    Connection* victim = nullptr;
    for (int pass = 0; pass < 2 && !victim; ++pass) {
        for (auto& [raw, c] : m_connections) {
            bool candidate = pass == 0 ? !c->withWorker && c->phase == Phase::Idle : !c->withWorker;
            if (candidate && (!victim || c->lastUsed < victim->lastUsed))
                victim = raw;
        }
    }
    if (!victim)
        return false;
    close(*victim);
    return true;
}

void ConnectionLoop::onEvent(Connection& c, uint32_t events)
{
    if (c.phase == Phase::Handshake) {
        ERR_clear_error();
        int r = SSL_accept(c.ssl);
        if (r != 1) {
            int error = SSL_get_error(c.ssl, r);
            if (error == SSL_ERROR_WANT_READ)
                watch(c, EPOLLIN | EPOLLRDHUP);
            else if (error == SSL_ERROR_WANT_WRITE)
                watch(c, EPOLLOUT | EPOLLRDHUP);
            else
                close(c);
            return;
        }
        c.phase = Phase::Head;
        watch(c, EPOLLIN | EPOLLRDHUP);
    }
    (void)events;
    readAvailable(c);
}

bool ConnectionLoop::receive(Connection& c)
{
    char buffer[65536];
    for (;;) {
        ssize_t n;
        if (c.ssl) {
            ERR_clear_error();
            int r = SSL_read(c.ssl, buffer, sizeof buffer);
            if (r > 0) {
                n = r;
            } else {
                int error = SSL_get_error(c.ssl, r);
                return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
            }
        } else {
            n = ::recv(c.socket, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (n <= 0)
                return false;
        }
        if (c.phase == Phase::Idle) {
            // The first byte of a request: its head has a time limit from now.
            c.phase = Phase::Head;
            c.deadline = Clock::now() + std::chrono::seconds(m_limits.headerSeconds);
        }
        c.in.append(buffer, static_cast<size_t>(n));
        c.lastUsed = Clock::now();
        if (c.in.size() > m_limits.maxHeadBytes + m_limits.maxBodyBytes)
            return true; // requestComplete() decides
    }
}

void ConnectionLoop::readAvailable(Connection& c)
{
    const bool open = receive(c);
    if (requestComplete(c))
        dispatch(c);
    else if (!open)
        close(c);
}

bool ConnectionLoop::nextRequestSoon(Connection& c)
{
    c.in.erase(0, c.consumed);
    c.resetRequest();
    c.lastUsed = Clock::now();
    c.phase = Phase::Idle;
    if (!c.in.empty()) {
        c.phase = Phase::Head;
        c.deadline = c.lastUsed + std::chrono::seconds(m_limits.headerSeconds);
    }
    if (requestComplete(c))
        return true;
    if (m_stopping || !c.in.empty())
        return false;
    pollfd p{c.socket, POLLIN, 0};
    if (!(c.ssl && SSL_pending(c.ssl) > 0) && ::poll(&p, 1, kLingerMilliseconds) <= 0)
        return false;
    return receive(c) && requestComplete(c);
}

bool ConnectionLoop::requestComplete(Connection& c)
{
    if (c.phase == Phase::Idle || c.phase == Phase::Handshake || c.in.empty())
        return false;
    if (c.headEnd == 0) {
        size_t at = c.in.find("\r\n\r\n", c.scanFrom);
        if (at == std::string::npos) {
            c.scanFrom = c.in.size() > 3 ? c.in.size() - 3 : 0;
            if (c.in.size() > m_limits.maxHeadBytes) {
                c.cutShort = true; // the library answers an over-long head itself
                return true;
            }
            return false;
        }
        c.headEnd = at + 4;
        // The framing of the body, from the head's fields.
        std::string_view head(c.in.data(), at);
        const std::string_view requestLine = head.substr(0, head.find("\r\n"));
        bool keepAlive = requestLine.size() < 8 || requestLine.substr(requestLine.size() - 8) != "HTTP/1.0";
        bool expectContinue = false;
        size_t expectLine = 0, expectLineEnd = 0;
        for (size_t line = head.find("\r\n"); line != std::string_view::npos;) {
            size_t next = head.find("\r\n", line + 2);
            std::string_view field =
                head.substr(line + 2, (next == std::string_view::npos ? head.size() : next) - line - 2);
            size_t colon = field.find(':');
            if (colon != std::string_view::npos) {
                std::string_view name = trimmed(field.substr(0, colon)),
                                 value = trimmed(field.substr(colon + 1));
                if (equalsIgnoringCase(name, "Content-Length")) {
                    c.bodyLength = 0;
                    for (char ch : value) {
                        if (ch < '0' || ch > '9' || c.bodyLength > m_limits.maxBodyBytes) {
                            c.bodyLength = m_limits.maxBodyBytes + 1;
                            break;
                        }
                        c.bodyLength = c.bodyLength * 10 + static_cast<size_t>(ch - '0');
                    }
                } else if (equalsIgnoringCase(name, "Connection")) {
                    if (equalsIgnoringCase(value, "close"))
                        keepAlive = false;
                    else if (equalsIgnoringCase(value, "keep-alive"))
                        keepAlive = true;
                } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
                    c.chunked = value.find("chunked") != std::string_view::npos;
                } else if (equalsIgnoringCase(name, "Expect") && equalsIgnoringCase(value, "100-continue")) {
                    // The field with the line break before it, so that the
                    // head still ends in one blank line.
                    expectContinue = true;
                    expectLine = line;
                    expectLineEnd = next == std::string_view::npos ? head.size() : next;
                }
            }
            line = next;
        }
        c.closeAfter = !keepAlive;
        c.phase = Phase::Body;
        c.deadline = Clock::now() + std::chrono::seconds(m_limits.bodySeconds);
        c.chunkAt = c.headEnd;
        if (!c.chunked && c.bodyLength > m_limits.maxBodyBytes) {
            c.cutShort = true; // the library refuses it (413) without reading it
            return true;
        }
        if (expectContinue) {
            // The client waits for this before it sends the body. The field
            // goes, so the library does not send a second one.
            c.in.erase(expectLine, expectLineEnd - expectLine);
            c.headEnd -= expectLineEnd - expectLine;
            c.chunkAt = c.headEnd;
            bool bodyHere = c.chunked ? c.in.size() > c.headEnd : c.in.size() >= c.headEnd + c.bodyLength;
            if (!bodyHere) {
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                if (c.ssl)
                    SSL_write(c.ssl, kContinue, sizeof kContinue - 1);
                else
                    ::send(c.socket, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
            }
        }
    }
    if (!c.chunked)
        return c.in.size() >= c.headEnd + c.bodyLength;
    // Chunked: size line, data, CRLF ... up to the last chunk and the trailer.
    for (;;) {
        size_t lineEnd = c.in.find("\r\n", c.chunkAt);
        if (lineEnd == std::string::npos)
            return false;
        size_t size = 0;
        size_t digits = 0;
        for (size_t i = c.chunkAt; i < lineEnd; ++i) {
            char ch = c.in[i];
            int v = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (v < 0)
                break; // extensions follow
            size = size * 16 + static_cast<size_t>(v);
            if (++digits > 12 || size > m_limits.maxBodyBytes) {
                c.cutShort = true;
                return true;
            }
        }
        if (digits == 0) {
            c.cutShort = true; // not chunked after all: the library answers 400
            return true;
        }
        if (size == 0) {
            // Trailer fields end with an empty line.
            size_t end = c.in.find("\r\n\r\n", lineEnd);
            if (c.in.compare(lineEnd, 4, "\r\n\r\n") == 0 || end != std::string::npos)
                return true;
            return false;
        }
        if (c.in.size() < lineEnd + 2 + size + 2)
            return false;
        c.chunkAt = lineEnd + 2 + size + 2;
        if (c.chunkAt - c.headEnd > m_limits.maxBodyBytes) {
            c.cutShort = true;
            return true;
        }
    }
}

void ConnectionLoop::dispatch(Connection& c)
{
    watch(c, 0);
    c.withWorker = true;
    ++m_busy;
    Connection* raw = &c;
    c.listener->workers->post([this, raw] {
        bool keep = false;
        try {
            // A client that calls again at once is served here: the next
            // request usually follows within a round trip, and handing the
            // connection back to the loop and out again costs two wake-ups.
            do {
                RequestStream stream(*raw, m_limits.writeSeconds);
                bool closed = false;
                const bool last = m_stopping.load() || raw->closeAfter;
                keep = raw->listener->processor(stream, last, closed) && !closed && !last && !raw->cutShort;
            } while (keep && nextRequestSoon(*raw));
        } catch (const std::exception&) {
            keep = false;
        }
        {
            std::lock_guard lock(m_returnMutex);
            m_returned.emplace_back(raw, keep);
        }
        wake();
    });
}

void ConnectionLoop::resume(Connection& c, bool keep)
{
    c.withWorker = false; // back from its worker
    c.phase = Phase::Idle;
    if (!keep || m_stopping) {
        close(c);
        return;
    }
    c.in.erase(0, c.consumed);
    c.resetRequest();
    c.lastUsed = Clock::now();
    if (c.in.empty()) {
        c.phase = Phase::Idle;
        c.deadline = c.lastUsed + std::chrono::seconds(m_limits.idleSeconds);
    } else {
        c.phase = Phase::Head; // the next request came along already
        c.deadline = c.lastUsed + std::chrono::seconds(m_limits.headerSeconds);
    }
    watch(c, EPOLLIN | EPOLLRDHUP);
    // Bytes may be waiting in the buffer or (TLS) inside the session.
    if (requestComplete(c))
        dispatch(c);
    else if (c.ssl && SSL_pending(c.ssl) > 0)
        readAvailable(c);
}

void ConnectionLoop::close(Connection& c)
{
    if (c.withWorker)
        return; // the worker hands it back first
    watch(c, 0);
    if (c.ssl) {
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
    }
    ::close(c.socket);
    m_connections.erase(&c);
}

void ConnectionLoop::sweep()
{
    const auto now = Clock::now();
    std::vector<Connection*> expired;
    for (auto& [raw, c] : m_connections)
        if (!c->withWorker && now >= c->deadline)
            expired.push_back(raw);
    for (Connection* c : expired)
        close(*c);
}

} // namespace demo
