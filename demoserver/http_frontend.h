// The HTTP(S) front end: POST /api/ into the dispatcher, the visualisation
// page at GET /, Basic authentication, the --fail-status and --record
// options, and the internal loopback endpoint through which running scripts
// call back. Connections are served by a ConnectionLoop; cpp-httplib parses
// and routes the requests.
#pragma once

#include <openssl/types.h>

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace demo {

class ConnectionLoop;
class DemoServer;
class RoutedServer;

class HttpFrontend
{
public:
    explicit HttpFrontend(DemoServer& server);
    ~HttpFrontend();

    // Binds the listening socket (and the script callback endpoint); returns
    // the port. Throws std::runtime_error with a clear message on failure.
    int bind();
    // The connection loop's limits, for tests of the demo server itself.
    ConnectionLoop& connections() { return *m_loop; }
    // Serves until stop() is called.
    void run();
    void stop();

    // SHA-256 of the certificate (DER) as lower-case hex, with --tls.
    const std::string& certificateSha256() const { return m_certificateSha256; }
    std::string displayAddress() const; // "127.0.0.1:3777" or "[::1]:3777"
    int port() const { return m_port; }
    // Loopback endpoint for scripts; valid after bind().
    std::string scriptCallbackUrl() const
    {
        return "http://127.0.0.1:" + std::to_string(m_internalPort) + "/api/";
    }
    // Maps a script token to its script depth (-1: refused).
    void setTokenCheck(std::function<int(const std::string&)> check) { m_tokenCheck = std::move(check); }

private:
    void setupRoutes(httplib::Server& server, bool internal);
    void record(const std::string& method, const std::string& paramsText);

    DemoServer& m_server;
    std::unique_ptr<RoutedServer> m_http;
    std::unique_ptr<RoutedServer> m_internal;
    std::unique_ptr<ConnectionLoop> m_loop;
    SSL_CTX* m_tls = nullptr;
    int m_socket = -1;
    int m_internalSocket = -1;
    int m_port = 0;
    int m_internalPort = 0;
    std::string m_certificateSha256;
    std::function<int(const std::string&)> m_tokenCheck;
    std::string m_expectedAuthorization; // "Basic ..." or empty
    std::mutex m_recordMutex;
    std::ofstream m_record;
};

} // namespace demo
