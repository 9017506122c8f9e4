// A loopback TCP server that answers with raw bytes, for client tests against
// servers that misbehave in ways an HTTP library will not: silence, a frozen
// answer, oversized header lines, a proxy's view of a request. Each
// connection reads one request (head and Content-Length body) and hands it to
// the test's script; the script writes what it likes and returns whether the
// connection closes now (true) or stays open, silent, until the server ends.
// Header-only; POSIX sockets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class RawHttpServer
{
public:
    using Script = std::function<bool(int fd, const std::string& request)>;

    explicit RawHttpServer(Script script, const char* address = "127.0.0.1") : fScript(std::move(script))
    {
        fListen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &addr.sin_addr);
        socklen_t len = sizeof addr;
        ::bind(fListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fListen, reinterpret_cast<sockaddr*>(&addr), &len);
        fPort = ntohs(addr.sin_port);
        ::listen(fListen, 16);
        fAccept = std::thread([this] { acceptLoop(); });
    }

    ~RawHttpServer()
    {
        fStop = true;
        fAccept.join();
        ::close(fListen);
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            for (int fd : fOpen)
                ::shutdown(fd, SHUT_RDWR);
            workers.swap(fWorkers);
        }
        for (auto& t : workers)
            t.join();
        for (int fd : fOpen)
            ::close(fd);
    }

    int port() const { return fPort; }

    // Every request received so far (head and body).
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fRequests;
    }

    static void send(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            bytes.remove_prefix(size_t(n));
        }
    }

    // A complete 200 answer with this JSON body.
    static void sendJson(int fd, std::string_view body, std::string_view extraHeaders = {})
    {
        send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n" + std::string(extraHeaders) + "\r\n");
        send(fd, body);
    }

private:
    void acceptLoop()
    {
        while (!fStop) {
            pollfd p{fListen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(fListen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::lock_guard<std::mutex> lock(fMutex);
            fOpen.push_back(fd);
            fWorkers.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        std::string data;
        char buffer[65536];
        size_t headEnd = std::string::npos;
        size_t length = 0;
        for (;;) {
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const size_t at = lowered(data.substr(0, headEnd)).find("\r\ncontent-length:");
                    if (at != std::string::npos)
                        length = std::stoul(data.substr(at + 17));
                }
            }
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            data.append(buffer, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fRequests.push_back(data);
        }
        if (fScript(fd, data))
            ::shutdown(fd, SHUT_RDWR);
    }

    static std::string lowered(std::string s)
    {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return s;
    }

    Script fScript;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fAccept;
    std::mutex fMutex;
    std::vector<int> fOpen;
    std::vector<std::thread> fWorkers;
    std::vector<std::string> fRequests;
};
