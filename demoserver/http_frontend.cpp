#include "http_frontend.h"

#include "base64.h"
#include "demo_server.h"
#include "json_text.h"
#include "tls_certificate.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace demo {

namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

bool sameSecret(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

constexpr int kWorkerThreads = 32;

} // namespace

HttpFrontend::HttpFrontend(DemoServer& server) : m_server(server)
{
    const auto& config = server.config();
    if (!config.user.empty())
        m_expectedAuthorization = "Basic " + base64Encode(config.user + ":" + config.password);
    if (!config.recordFile.empty()) {
        m_record.open(config.recordFile, std::ios::app);
        if (!m_record)
            throw std::runtime_error("Cannot open the record file " + config.recordFile);
    }

    if (config.tls) {
        std::string cert = config.certFile, key = config.keyFile;
        if (cert.empty() != key.empty())
            throw std::runtime_error("--cert and --key must be given together");
        if (cert.empty()) {
            cert = server.files().root() + "demo-server-cert.pem";
            key = server.files().root() + "demo-server-key.pem";
            ensureSelfSignedCertificate(cert, key, config.listen);
        }
        m_certificateSha256 = demo::certificateSha256(cert);
        auto ssl = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        if (!ssl->is_valid())
            throw std::runtime_error("Cannot use the TLS certificate " + cert + " with the key " + key);
        m_http = std::move(ssl);
    } else {
        m_http = std::make_unique<httplib::Server>();
    }
    setupRoutes(*m_http, false);
    m_internal = std::make_unique<httplib::Server>();
    setupRoutes(*m_internal, true);
}

HttpFrontend::~HttpFrontend()
{
    stop();
}

void HttpFrontend::setupRoutes(httplib::Server& http, bool internal)
{
    http.new_task_queue = [internal] { return new httplib::ThreadPool(internal ? 8 : kWorkerThreads); };
    // Without TCP_NODELAY every small answer waits for the peer's delayed ACK.
    http.set_tcp_nodelay(true);
    // The console keeps one connection per thread for the whole session.
    http.set_keep_alive_max_count(1u << 30);
    http.set_keep_alive_timeout(30);
    http.set_read_timeout(60);
    http.set_write_timeout(120);
    http.set_payload_max_length(256u * 1024 * 1024);

    const int failStatus = m_server.config().failStatus;
    if (!internal) {
        http.set_pre_routing_handler([this, failStatus](const httplib::Request&, httplib::Response& res) {
            if (failStatus > 0) {
                res.status = failStatus;
                if (failStatus >= 300 && failStatus < 400)
                    res.set_header("Location", "https://relay.invalid/");
                res.set_content(std::string("Demo server: every call answers HTTP ") +
                                    std::to_string(failStatus) + " " + reasonPhrase(failStatus) +
                                    " (--fail-status)",
                                "text/plain");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    auto handler = [this, internal](const httplib::Request& req, httplib::Response& res,
                                    const std::string& body) {
        CallContext context;
        if (internal) {
            int depth = -1;
            if (m_tokenCheck)
                depth = m_tokenCheck(req.get_header_value("X-Halvetra-Script-Token"));
            if (depth < 0) {
                res.status = 403;
                res.set_content("{\"jsonrpc\":\"2.0\",\"error\":{\"code\":-32001,\"message\":\"Forbidden\"},"
                                "\"id\":null}",
                                "application/json");
                return;
            }
            context.scriptDepth = depth;
        } else if (!m_expectedAuthorization.empty() &&
                   !sameSecret(req.get_header_value("Authorization"), m_expectedAuthorization)) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Halvetra\", charset=\"UTF-8\"");
            res.set_content("{\"jsonrpc\":\"2.0\",\"error\":{\"code\":-32001,\"message\":\"Unauthorized\"},"
                            "\"id\":null}",
                            "application/json");
            return;
        }
        std::string out = m_server.dispatcher().handleBody(
            body, context, [this, internal](const std::string& method, const json& params) {
                if (internal)
                    return;
                if (method == "HVT_SetSecurity" && params.is_array() && params.size() > 1) {
                    // The security password never goes into the record in the clear.
                    json masked = params;
                    masked[1] = "***";
                    record(method, dumpJson(masked));
                    return;
                }
                record(method, dumpJson(params));
            });
        if (out.empty()) {
            res.status = 204;
            return;
        }
        res.set_content(std::move(out), "application/json; charset=utf-8");
    };
    // The body is read here whatever the request's Content-Type says: clients
    // that send none get curl's form type, which the library would otherwise
    // cap at 8 KB (too little for scripts and media content).
    auto reading = [handler](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
        std::string body;
        reader([&body](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        handler(req, res, body);
    };
    http.Post("/api/", reading);
    http.Post("/api", reading);
    if (!internal) {
        // The device description an SSDP answer's LOCATION points to.
        http.Get("/upnp/", [this](const httplib::Request&, httplib::Response& res) {
            const auto& config = m_server.config();
            std::string name =
                config.ssdpName.empty() ? std::string("Halvetra Demo Server") : config.ssdpName;
            std::string escaped;
            for (char c : name) {
                if (c == '<')
                    escaped += "&lt;";
                else if (c == '>')
                    escaped += "&gt;";
                else if (c == '&')
                    escaped += "&amp;";
                else
                    escaped += c;
            }
            res.set_content("<?xml version=\"1.0\"?>\n"
                            "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\n"
                            "  <specVersion><major>1</major><minor>0</minor></specVersion>\n"
                            "  <device>\n"
                            "    <deviceType>urn:schemas-upnp-org:device:Basic:1</deviceType>\n"
                            "    <friendlyName>" +
                                escaped +
                                "</friendlyName>\n"
                                "    <manufacturer>Halvetra</manufacturer>\n"
                                "    <modelName>Halvetra Demo Server " +
                                config.kernelVersion +
                                "</modelName>\n"
                                "  </device>\n"
                                "</root>\n",
                            "text/xml");
        });
    }
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(
            "{\"jsonrpc\":\"2.0\",\"error\":{\"code\":-32603,\"message\":\"Internal error\"},\"id\":null}",
            "application/json");
    });
}

void HttpFrontend::record(const std::string& method, const std::string& paramsText)
{
    if (!m_record.is_open())
        return;
    std::string line = "{\"method\":";
    appendJsonString(line, method);
    line += ",\"params\":";
    line += paramsText;
    line += "}\n";
    std::lock_guard lock(m_recordMutex);
    m_record << line;
    m_record.flush();
}

int HttpFrontend::bind()
{
    const auto& config = m_server.config();
    if (config.port == 0) {
        m_port = m_http->bind_to_any_port(config.listen);
        if (m_port <= 0)
            throw std::runtime_error("Cannot listen on " + config.listen + " (any port)");
    } else {
        if (!m_http->bind_to_port(config.listen, config.port))
            throw std::runtime_error("Cannot listen on " + config.listen + ":" + std::to_string(config.port) +
                                     " (address in use or not available)");
        m_port = config.port;
    }
    m_internalPort = m_internal->bind_to_any_port("127.0.0.1");
    if (m_internalPort <= 0)
        throw std::runtime_error("Cannot open the loopback endpoint for scripts");
    return m_port;
}

std::string HttpFrontend::displayAddress() const
{
    const auto& host = m_server.config().listen;
    if (host.find(':') != std::string::npos)
        return "[" + host + "]:" + std::to_string(m_port);
    return host + ":" + std::to_string(m_port);
}

void HttpFrontend::run()
{
    std::thread internal([this] { m_internal->listen_after_bind(); });
    m_http->listen_after_bind();
    m_internal->stop();
    internal.join();
}

namespace {

// Connections kept alive by clients would hold the worker threads (and so the
// end of the process) until their keep-alive time runs out; shutting their
// sockets down ends them at once.
void shutdownConnections(const std::vector<int>& ports)
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || fd < 0 || fd == ::dirfd(dir))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            ::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        int port = 0;
        if (local.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
        else if (local.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
        else
            continue;
        if (std::find(ports.begin(), ports.end(), port) != ports.end())
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    ::closedir(dir);
}

} // namespace

void HttpFrontend::stop()
{
    if (m_http)
        m_http->stop();
    if (m_internal)
        m_internal->stop();
    shutdownConnections({m_port, m_internalPort});
}

} // namespace demo
