#include "core/json_rpc.h"
#include "core/json_rpc_p.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <simdjson.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("JSONRPC", text);
}

std::runtime_error error(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

constexpr size_t kBodyPadding = 64;
static_assert(kBodyPadding >= simdjson::SIMDJSON_PADDING, "the body padding must cover simdjson's");
// Content-Length values above this are not trusted for pre-allocation.
constexpr size_t kMaxReserve = size_t(1) << 30;

struct Settings
{
    QString host;
    int port = 0;
    bool useSSL = false;
    int proxyPort = 0;
    QString proxyServer;
    QString password;
    QString username;
    QString pin; // normalised: lower-case hex, no colons
    TRPCMonitor monitor;
};

std::mutex gSettingsMutex;
Settings gSettings;

Settings settingsSnapshot()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings;
}

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One reused easy handle per thread: libcurl keeps the connection alive
// between calls on the same handle.
struct ThreadClient
{
    CURL* curl = nullptr;
    bool initialized = false;
    std::string configKey; // what the open connection was made for
    std::string buffer;    // reused response buffer of CallRPC
    char errorText[CURL_ERROR_SIZE] = {};

    ~ThreadClient()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

thread_local ThreadClient tClient;

// State of the exchange in progress on this thread; the TLS verify callback
// runs inside curl_easy_perform on the same thread and reports into it.
struct Exchange
{
    std::string* body = nullptr;
    long status = 0;
    std::string reason;
    std::string pin;
    std::string leafFingerprint;
    bool pinMismatch = false;
    bool writeFailed = false;
};

thread_local Exchange* tExchange = nullptr;

std::string toHex(const unsigned char* data, unsigned len)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0xF]);
    }
    return out;
}

QString normalisePin(const QString& pin)
{
    QString out;
    for (QChar c : pin) {
        if (c == QLatin1Char(':') || c.isSpace())
            continue;
        out.append(c.toLower());
    }
    return out;
}

int verifyCallback(int preverifyOk, X509_STORE_CTX* store)
{
    Exchange* ex = tExchange;
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (!ex || !leaf)
        return ex && !ex->pin.empty() ? 0 : preverifyOk;
    if (ex->leafFingerprint.empty()) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned len = 0;
        if (X509_digest(leaf, EVP_sha256(), md, &len) == 1)
            ex->leafFingerprint = toHex(md, len);
    }
    if (ex->pin.empty())
        return preverifyOk; // ordinary verification decides
    // A pin replaces the chain and host checks: exactly this certificate.
    if (!ex->leafFingerprint.empty() && ex->leafFingerprint == ex->pin)
        return 1;
    ex->pinMismatch = true;
    return 0;
}

CURLcode sslContextFunction(CURL*, void* sslctx, void*)
{
    SSL_CTX_set_verify(static_cast<SSL_CTX*>(sslctx), SSL_VERIFY_PEER, verifyCallback);
    return CURLE_OK;
}

size_t writeCallback(char* data, size_t size, size_t count, void* userdata)
{
    auto* ex = static_cast<Exchange*>(userdata);
    const size_t n = size * count;
    try {
        ex->body->append(data, n);
    } catch (...) {
        ex->writeFailed = true;
        return 0;
    }
    return n;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

size_t headerCallback(char* data, size_t size, size_t count, void* userdata)
{
    auto* ex = static_cast<Exchange*>(userdata);
    const size_t n = size * count;
    std::string_view line(data, n);
    try {
        if (line.substr(0, 5) == "HTTP/") {
            // Status line of a (possibly intermediate) response: "HTTP/1.1 200 OK".
            ex->reason.clear();
            ex->body->clear();
            const size_t sp1 = line.find(' ');
            if (sp1 != std::string_view::npos) {
                const size_t sp2 = line.find(' ', sp1 + 1);
                if (sp2 != std::string_view::npos)
                    ex->reason = std::string(trim(line.substr(sp2 + 1)));
            }
        } else if (startsWithNoCase(line, "content-length:")) {
            const std::string_view value = trim(line.substr(15));
            size_t length = 0;
            for (char c : value) {
                if (c < '0' || c > '9' || length > kMaxReserve)
                    break;
                length = length * 10 + size_t(c - '0');
            }
            if (length > 0 && length <= kMaxReserve)
                ex->body->reserve(length + kBodyPadding);
        }
    } catch (...) {
        // A failed reservation only costs re-allocations later.
    }
    return n;
}

bool isMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return ::gettid() == ::getpid();
}

std::string baseUrl(const Settings& s)
{
    QString host = s.host;
    // An IPv6 literal needs brackets inside a URL.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("%1://%2:%3/api/")
        .arg(s.useSSL ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(s.port)
        .toStdString();
}

QString excerpt(const char* body, size_t length)
{
    constexpr size_t kMax = 200;
    QString text = QString::fromUtf8(body, qsizetype(std::min(length, kMax)));
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (length > kMax)
        text += QStringLiteral("...");
    return text;
}

QString errorMessageOf(const nlohmann::json& err)
{
    if (err.is_object()) {
        auto it = err.find("message");
        if (it != err.end())
            return it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>())
                                   : QString::fromStdString(it->dump());
    }
    if (err.is_string())
        return QString::fromStdString(err.get_ref<const std::string&>());
    return QString::fromStdString(err.dump());
}

void notifyObserver(const Settings& s, const QString& methodName, const nlohmann::json& request)
{
    if (!s.monitor)
        return;
    if (hvt::rpc_detail::IsSensitiveMethod(methodName)) {
        nlohmann::json masked = request;
        nlohmann::json& params = masked["params"];
        if (params.is_array())
            for (auto& p : params)
                p = "***";
        s.monitor(methodName, QString::fromStdString(masked.dump()));
    } else {
        s.monitor(methodName, QString::fromStdString(request.dump()));
    }
}

// Sends one request and receives the whole answer into `body`. Transport and
// TLS failures raise here; HTTP status handling is the caller's.
void perform(const QString& methodName, const nlohmann::json& params, std::string& body, long& status,
             std::string& reason)
{
    ThreadClient& client = tClient;
    if (!client.initialized)
        throw error(tr("JSON-RPC is not initialized yet."));
    if (!client.curl)
        throw error(tr("JSON-RPC is not initialized for this thread yet."));

    const nlohmann::json request = {{"jsonrpc", "2.0"},
                                    {"method", methodName.toStdString()},
                                    {"params", params.is_array() ? params : nlohmann::json::array({params})},
                                    {"id", 1}};
    const Settings s = settingsSnapshot();
    notifyObserver(s, methodName, request);
    const std::string requestText = request.dump();

    CURL* curl = client.curl;
    const std::string url = baseUrl(s);
    const bool useProxy = !s.proxyServer.isEmpty() && s.proxyPort > 0;
    const std::string proxy = useProxy ? s.proxyServer.toStdString() : std::string();
    const std::string pin = s.useSSL ? s.pin.toStdString() : std::string();

    // A changed target, proxy or pin must not ride on a connection that was
    // opened (and verified) under other settings.
    const std::string configKey = url + '\n' + proxy + ':' + std::to_string(s.proxyPort) + '\n' + pin;
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, configKey != client.configKey ? 1L : 0L);
    client.configKey = configKey;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (useProxy) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(s.proxyPort));
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, ""); // no proxy, and none from the environment
    }
    if (s.useSSL) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, pin.empty() ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, pin.empty() ? 2L : 0L);
    }

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "ContentType: application/json");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    std::string auth;
    if (!s.username.isEmpty() && !s.password.isEmpty()) {
        auth = "Authorization: Basic " +
               (s.username + QLatin1Char(':') + s.password).toUtf8().toBase64().toStdString();
        headers = curl_slist_append(headers, auth.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, requestText.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requestText.size()));

    body.clear();
    Exchange ex;
    ex.body = &body;
    ex.pin = pin;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ex);
    client.errorText[0] = 0;
    tExchange = &ex;
    const CURLcode rc = curl_easy_perform(curl);
    tExchange = nullptr;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (!auth.empty())
        std::fill(auth.begin(), auth.end(), '\0');

    if (rc != CURLE_OK) {
        body.clear();
        client.configKey.clear();
        const QString detail =
            QString::fromUtf8(client.errorText[0] ? client.errorText : curl_easy_strerror(rc));
        if (ex.pinMismatch) {
            throw ECertificateException(
                tr("The server's certificate has changed: its SHA-256 fingerprint is %1, but %2 was "
                   "expected.")
                    .arg(QString::fromStdString(ex.leafFingerprint), QString::fromStdString(pin)),
                QString::fromStdString(ex.leafFingerprint), QString::fromStdString(pin));
        }
        if (rc == CURLE_PEER_FAILED_VERIFICATION && !ex.leafFingerprint.empty()) {
            throw ECertificateException(tr("The server's certificate could not be verified (%1). Its SHA-256 "
                                           "fingerprint is %2.")
                                            .arg(detail, QString::fromStdString(ex.leafFingerprint)),
                                        QString::fromStdString(ex.leafFingerprint), QString());
        }
        if (ex.writeFailed)
            throw error(tr("Out of memory while receiving the server's response."));
        throw error(detail);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reason = std::move(ex.reason);
}

void addPadding(std::string& body)
{
    const size_t n = body.size();
    body.append(kBodyPadding, '\0');
    body.resize(n);
}

[[noreturn]] void throwStatusError(long status, const std::string& reason, const std::string& body)
{
    const QString statusText = QString::fromUtf8(reason.data(), qsizetype(reason.size()));
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_object()) {
        auto it = parsed.find("error");
        if (it != parsed.end())
            throw EJSONRPCException(int(status), statusText, errorMessageOf(*it));
    }
    throw EJSONRPCException(int(status), statusText, QString::fromUtf8(body.data(), qsizetype(body.size())));
}

} // namespace

EJSONRPCException::EJSONRPCException(int statusCode, QString statusText, const QString& payload)
    : std::runtime_error(payload.toStdString()), StatusCode(statusCode), StatusText(std::move(statusText))
{
}

ECertificateException::ECertificateException(const QString& message, QString fingerprint, QString pinned)
    : std::runtime_error(message.toStdString()), Fingerprint(std::move(fingerprint)),
      Pinned(std::move(pinned))
{
}

void InitializeRPC(const QString& host, int port, bool useSSL, int proxyPort, const QString& proxyServer,
                   const QString& password, const QString& username)
{
    if (!isMainThread())
        throw error(tr("Initialize RPC can only be called from main loop!"));
    {
        std::lock_guard<std::mutex> lock(gSettingsMutex);
        gSettings.monitor = nullptr;
        gSettings.host = host;
        gSettings.port = port;
        gSettings.useSSL = useSSL;
        gSettings.proxyPort = proxyPort;
        gSettings.proxyServer = proxyServer;
        gSettings.password = password;
        gSettings.username = username;
    }
    FinalizeRPCForThread();
    InitializeRPCForThread();
}

void SetRPCPinnedCertificate(const QString& sha256)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gSettings.pin = normalisePin(sha256);
}

QString GetRPCPinnedCertificate()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.pin;
}

void InitializeRPCForThread()
{
    ThreadClient& client = tClient;
    if (client.curl)
        throw error(tr("Cannot Initialize RPC twice for one thread!"));
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl)
        throw error(tr("Could not create the HTTP client."));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)); // keeps reason phrases
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 0L); // the answer may take as long as it takes
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Halvetra Management Console");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, client.errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, sslContextFunction);
    // A resumed TLS session skips the certificate check; every new connection
    // must show its certificate.
    curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    client.curl = curl;
    client.configKey.clear();
    client.initialized = true;
}

void FinalizeRPCForThread()
{
    ThreadClient& client = tClient;
    if (client.curl) {
        curl_easy_cleanup(client.curl);
        client.curl = nullptr;
    }
    client.initialized = false;
    client.configKey.clear();
    std::string().swap(client.buffer);
}

bool IsRPCInitializedForThread()
{
    return tClient.initialized && tClient.curl;
}

nlohmann::json CallRPC(const QString& methodName, const nlohmann::json& params)
{
    std::string& body = tClient.buffer;
    // The buffer is kept for the next call, unless one big answer grew it.
    struct Trim
    {
        std::string& b;
        ~Trim()
        {
            if (b.capacity() > (size_t(8) << 20))
                std::string().swap(b);
        }
    } trim{body};
    long status = 0;
    std::string reason;
    perform(methodName, params, body, status, reason);
    if (status != 200)
        throwStatusError(status, reason, body);
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        hvt::rpc_detail::ThrowInvalidResponse(body.data(), body.size());
    auto err = parsed.find("error");
    if (err != parsed.end())
        throw error(errorMessageOf(*err));
    auto result = parsed.find("result");
    if (result == parsed.end())
        return nullptr;
    return std::move(*result);
}

std::string CallRPCRawBody(const QString& methodName, const nlohmann::json& params)
{
    std::string body = hvt::rpc_detail::CallRPCRawBodyUnchecked(methodName, params);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::object rootObj;
    if (parser.parse(body.data(), body.size(), false).get(root) || root.get_object().get(rootObj))
        hvt::rpc_detail::ThrowInvalidResponse(body.data(), body.size());
    simdjson::dom::element err;
    if (!rootObj["error"].get(err))
        throw error(errorMessageOf(nlohmann::json::parse(simdjson::minify(err), nullptr, false)));
    return body;
}

void SetRPCMonitor(TRPCMonitor monitor)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gSettings.monitor = std::move(monitor);
}

QString GetRPCHost()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.host;
}

int GetRPCPort()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.port;
}

bool GetRPCUseSSL()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.useSSL;
}

QString GetRPCUsername()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.username;
}

namespace hvt::rpc_detail {

std::string CallRPCRawBodyUnchecked(const QString& methodName, const nlohmann::json& params)
{
    std::string body;
    long status = 0;
    std::string reason;
    perform(methodName, params, body, status, reason);
    if (status != 200)
        throwStatusError(status, reason, body);
    addPadding(body);
    return body;
}

void ThrowInvalidResponse(const char* body, size_t length)
{
    throw error(tr("Invalid response from server: %1").arg(excerpt(body, length)));
}

bool IsSensitiveMethod(const QString& methodName)
{
    // The observer feeds a debug view: any method whose name speaks of
    // credentials has all its parameters masked, whatever their position.
    static const char* const kWords[] = {"password", "passwd",     "security", "login",
                                         "auth",     "credential", "secret",   "token"};
    const QString lower = methodName.toLower();
    for (const char* word : kWords)
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace hvt::rpc_detail
