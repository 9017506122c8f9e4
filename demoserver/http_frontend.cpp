/*
 * Serves JSON-RPC calls over HTTP or HTTPS by wiring two cpp-httplib route tables into a
 * connection loop: a public one on the configured address and an internal one on a loopback port
 * for script callbacks. The constructor prepares the Basic credentials, the record file, the TLS
 * context and both route tables. bind() then opens both sockets and hands them to the loop, each
 * with its TLS context or none and a worker bound; run() and stop() drive the loop after that.
 * Public requests are checked against the expected Authorization header and internal ones against
 * the token check. Both pass the body to the dispatcher, and public calls are also appended to the
 * record file as JSON lines.
 */
#include "demoserver/http_frontend.h"

#include "demoserver/base64.h"
#include "demoserver/connection_loop.h"
#include "demoserver/demo_server.h"
#include "demoserver/json_text.h"
#include "demoserver/tls_certificate.h"
#include "demoserver/visualisation_page.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace demo {

namespace {

// Gives the standard reason phrase for a handful of redirect and error codes. Any other code, say
// 418, falls to the generic "Error". The result only feeds the text of the forced-failure body.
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

// CRYPTO_memcmp takes the same time whatever bytes differ, so the position of the first mismatch
// cannot be timed. A length mismatch returns false at once, without comparing any bytes.
bool sameSecret(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Worker threads: calls that run long (script runs wait for php, big
// answers) each hold one, so the bound is generous; idle and slow
// connections hold none.
constexpr size_t kWorkerThreads = 256;
// Worker bound for the loopback listener registered in bind(), given separately from the public
// listener's kWorkerThreads.
constexpr size_t kScriptCallbackThreads = 128;

// Builds a server-side TLS context that refuses versions below TLS 1.2 and disables compression
// and renegotiation. The partial-write modes let a write that only went out in part be retried
// from a buffer at a different address.
SSL_CTX* makeTlsContext(const std::string& cert, const std::string& key)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        throw std::runtime_error("Cannot set up TLS");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Loads the PEM chain and key and checks that they match. On any failure the context is freed
    // before the throw, because the caller never receives it.
    if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        throw std::runtime_error("Cannot use the TLS certificate " + cert + " with the key " + key);
    }
    return ctx;
}

// A bound TCP socket on host:port (0: any free port); -1 when none can be had.
int bindSocket(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_PASSIVE with a null host yields wildcard addresses, so an empty listen setting binds
    // every interface. AI_NUMERICSERV keeps the port string from being looked up as a service
    // name.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found) !=
        0)
        return -1;
    int s = -1;
    // Tries the resolved addresses in order and stops at the first that binds. For example, if a
    // name resolves to both an IPv6 and an IPv4 address and the first bind fails, the next entry
    // is tried.
    for (addrinfo* a = found; a && s < 0; a = a->ai_next) {
        s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        int one = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // A failed bind closes that socket and resets s to -1, which keeps the loop going to the
        // next address.
        if (::bind(s, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(s);
            s = -1;
        }
    }
    ::freeaddrinfo(found);
    return s;
}

// Reads back the port the kernel actually assigned, which is how a requested port 0 becomes a
// concrete number. Returns -1 if getsockname fails or the family is neither IPv4 nor IPv6.
int boundPort(int s)
{
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return -1;
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return -1;
}

} // namespace

// cpp-httplib's request handling (parsing, routing, answering) on a stream
// the connection loop provides.
class RoutedServer : public httplib::Server
{
public:
    using httplib::Server::process_request;
};

// An empty user turns authentication off. Otherwise the full header value is built once; for
// example, user "a" with password "b" gives "Basic YTpi". The record file is opened in append
// mode, so each run adds to earlier lines.
HttpFrontend::HttpFrontend(DemoServer& server) : m_server(server)
{
    m_loop = std::make_unique<ConnectionLoop>(ConnectionLimits{});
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
        // Giving exactly one of the two files is an error. With neither, a certificate and key
        // under the files root are used, created by ensureSelfSignedCertificate as needed.
        if (cert.empty() != key.empty())
            throw std::runtime_error("--cert and --key must be given together");
        if (cert.empty()) {
            cert = server.files().root() + "demo-server-cert.pem";
            key = server.files().root() + "demo-server-key.pem";
            ensureSelfSignedCertificate(cert, key, config.listen);
        }
        m_certificateSha256 = demo::certificateSha256(cert);
        m_tls = makeTlsContext(cert, key);
    }
    m_http = std::make_unique<RoutedServer>();
    // Both route tables are built here; the internal flag selects token checks instead of Basic
    // authentication and leaves out the page routes and the forced failure.
    setupRoutes(*m_http, false);
    m_internal = std::make_unique<RoutedServer>();
    setupRoutes(*m_internal, true);
}

// The loop is stopped and destroyed first, since it holds references to the route tables and uses
// the TLS context. Only sockets that bind() never handed over are still non-negative here, and the
// context is freed last.
HttpFrontend::~HttpFrontend()
{
    stop();
    m_loop.reset();                            // closes what is still open
    for (int s : {m_socket, m_internalSocket}) // bound but never handed to the loop
        if (s >= 0)
            ::close(s);
    if (m_tls)
        SSL_CTX_free(m_tls);
}

void HttpFrontend::setupRoutes(httplib::Server& http, bool internal)
{
    // Connections, their time limits and TCP_NODELAY are the connection
    // loop's; the library sees one complete request at a time.
    http.set_payload_max_length(m_loop->limits().maxBodyBytes);

    const int failStatus = m_server.config().failStatus;
    if (!internal) {
        // Only the public table gets this handler, so scripts calling back on the internal
        // endpoint keep working under --fail-status. With --fail-status 503, every public request
        // answers 503 with a body naming "503 Service Unavailable". Codes from 300 to 399 also get
        // a Location header, so the redirect is well formed.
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
            // The internal endpoint refuses the call with 403 when no token check is set or the
            // check returns a negative value. A non-negative result becomes the call's script
            // depth.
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
                    // Works on a copy, so the dispatched parameters are unchanged. For example,
                    // ["x","pw"] is recorded as ["x","***"].
                    masked[1] = "***";
                    record(method, dumpJson(masked));
                    return;
                }
                record(method, dumpJson(params));
            });
        // An empty dispatcher result is answered with 204 No Content rather than an empty JSON
        // body.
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
        // Collects every chunk into one string; returning true tells the library to keep reading.
        reader([&body](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        handler(req, res, body);
    };
    // Both spellings of the path reach the same handler, with and without the trailing slash.
    http.Post("/api/", reading);
    http.Post("/api", reading);
    if (!internal) {
        // The visualisation page, behind the same login as the calls it makes:
        // a browser asks once and then sends the credentials with them.
        http.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
            // Same credential check as the API handler, but the 401 body is plain text for a
            // browser.
            if (!m_expectedAuthorization.empty() &&
                !sameSecret(req.get_header_value("Authorization"), m_expectedAuthorization)) {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"Halvetra\", charset=\"UTF-8\"");
                res.set_content("Unauthorized", "text/plain; charset=utf-8");
                return;
            }
            res.set_header("Content-Security-Policy", visualisationPagePolicy());
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Referrer-Policy", "no-referrer");
            res.set_header("Cache-Control", "no-store");
            res.set_content(visualisationPage(), "text/html; charset=utf-8");
        });
        // The device description an SSDP answer's LOCATION points to.
        http.Get("/upnp/", [this](const httplib::Request&, httplib::Response& res) {
            const auto& config = m_server.config();
            std::string name =
                config.ssdpName.empty() ? std::string("Halvetra Demo Server") : config.ssdpName;
            std::string escaped;
            // Escapes the three characters that would break XML element content; for example,
            // "A&B" becomes "A&amp;B". Quotes need no escaping inside an element.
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
    // Any exception escaping a handler becomes a JSON-RPC internal error with a null id; the
    // exception's text is not sent to the client.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(
            "{\"jsonrpc\":\"2.0\",\"error\":{\"code\":-32603,\"message\":\"Internal error\"},\"id\":null}",
            "application/json");
    });
}

void HttpFrontend::record(const std::string& method, const std::string& paramsText)
{
    // Does nothing when no record file was configured.
    if (!m_record.is_open())
        return;
    std::string line = "{\"method\":";
    appendJsonString(line, method);
    line += ",\"params\":";
    line += paramsText;
    line += "}\n";
    // The line is built before taking the lock, so only the write and flush are serialised. Each
    // call therefore lands as one whole line, flushed at once.
    std::lock_guard lock(m_recordMutex);
    m_record << line;
    m_record.flush();
}

int HttpFrontend::bind()
{
    const auto& config = m_server.config();
    m_socket = bindSocket(config.listen, config.port);
    // The message depends on whether a fixed port or any free port was asked for.
    if (m_socket < 0) {
        if (config.port == 0)
            throw std::runtime_error("Cannot listen on " + config.listen + " (any port)");
        throw std::runtime_error("Cannot listen on " + config.listen + ":" + std::to_string(config.port) +
                                 " (address in use or not available)");
    }
    m_port = boundPort(m_socket);
    // Port 0 lets the kernel choose a free loopback port; boundPort then reads back the chosen
    // number for scriptCallbackUrl().
    m_internalSocket = bindSocket("127.0.0.1", 0);
    if (m_internalSocket < 0)
        throw std::runtime_error("Cannot open the loopback endpoint for scripts");
    m_internalPort = boundPort(m_internalSocket);
    // Each processor holds a reference to its route table. That reference stays valid because the
    // destructor resets the loop before m_http and m_internal are destroyed.
    auto processor = [](RoutedServer& routes) {
        return [&routes](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
            return routes.process_request(stream, closeConnection, connectionClosed, nullptr);
        };
    };
    // The loop owns the sockets from here on.
    m_loop->addListener(m_socket, m_tls, processor(*m_http), kWorkerThreads);
    m_loop->addListener(m_internalSocket, nullptr, processor(*m_internal), kScriptCallbackThreads);
    // Marks both sockets as handed over, so the destructor does not close them a second time.
    m_socket = m_internalSocket = -1;
    return m_port;
}

std::string HttpFrontend::displayAddress() const
{
    const auto& host = m_server.config().listen;
    // A host containing a colon is taken as an IPv6 literal and bracketed, so the port separator
    // stays unambiguous. m_port is still 0 before bind().
    if (host.find(':') != std::string::npos)
        return "[" + host + "]:" + std::to_string(m_port);
    return host + ":" + std::to_string(m_port);
}

void HttpFrontend::run()
{
    m_loop->run();
}

void HttpFrontend::stop()
{
    if (m_loop)
        m_loop->stop();
}

} // namespace demo
