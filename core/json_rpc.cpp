/*
 * Sends JSON-RPC 2.0 calls over HTTP or HTTPS through libcurl, with one reused easy handle per
 * thread, and checks the answers. Settings live in one mutex-guarded struct that each call copies.
 * InitializeRPC stores them on the main thread; other threads call InitializeRPCForThread before
 * their first call and FinalizeRPCForThread after their last. perform builds the request and runs
 * the transfer while the header, write, progress and TLS verify callbacks report into the thread's
 * Exchange. CallRPC parses the body with bounded nlohmann parsing, while CallRPCRawBody checks it
 * with simdjson and returns padded text. Failures raise TextError, EJSONRPCException (status not
 * 200) or ECertificateException.
 */
#include "core/json_rpc.h"
#include "core/huge_pages.h"
#include "core/json_bounded.h"
#include "core/json_rpc_p.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <simdjson.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

using hvt::rpc_detail::TextError;

namespace {

// The texts of these free functions share one translation context.
class JSONRPC
{
    // Gives the class a static tr() in the JSONRPC context, so the free functions can call
    // JSONRPC::tr without a QObject.
    Q_DECLARE_TR_FUNCTIONS(JSONRPC)
};

// Zero bytes are kept after a body so that simdjson, which may read up to SIMDJSON_PADDING bytes
// past the end, can parse it in place. The assertion stops compiling if simdjson's padding ever
// exceeds this value.
constexpr size_t kBodyPadding = 64;
static_assert(kBodyPadding >= simdjson::SIMDJSON_PADDING, "the body padding must cover simdjson's");

// Copied whole for each call by settingsSnapshot, so a call sees one consistent set of host,
// credentials, pin and limits even while another thread changes them.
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
    TRPCTimeouts timeouts;
    TRPCReplyLimits limits;
};

// Guards gSettings; every setter and getter below holds it for the whole access.
std::mutex gSettingsMutex;
Settings gSettings;

Settings settingsSnapshot()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings;
}

// curl_global_init must run once before any easy handle is made; call_once gives exactly one call
// even when several threads initialise at the same moment.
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
    // perform compares this with the key of the current settings and forces a new connection when
    // they differ. A failed transfer clears it, so the next call reconnects too.
    std::string configKey;    // what the open connection was made for
    hvt::TLargeString buffer; // reused response buffer of CallRPC
    // Registered with CURLOPT_ERRORBUFFER. Living in the same struct as the handle, it stays valid
    // for every transfer; perform empties it before each one.
    char errorText[CURL_ERROR_SIZE] = {};
    // When set, perform hands the exchange to this function, and no libcurl option or transfer is
    // used.
    hvt::rpc_detail::TFakeTransport fake;      // tests and fuzzing: no network
    // Read by progressCallback during each transfer, so the flag it points to must outlive every
    // call made while it is set.
    const std::atomic<bool>* cancel = nullptr; // set: the call in progress ends

    // Runs when the thread key's destructor deletes the client at thread exit, closing any
    // connection the handle still keeps.
    ~ThreadClient()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// The thread's client lives until the thread ends, through a thread key
// rather than a thread_local object: registering a thread_local object's
// destructor takes the dynamic loader's lock, so a thread making its first
// call while the program loads a library (the console loads its window part
// while the start-up worker connects) would wait for the whole load.
pthread_key_t clientKey()
{
    // The key is created once, in a thread-safe static initialiser. pthread calls its destructor
    // at exit for each thread whose value is non-null, deleting that thread's client.
    static const pthread_key_t key = [] {
        pthread_key_t k{};
        if (pthread_key_create(&k, [](void* client) { delete static_cast<ThreadClient*>(client); }) != 0)
            throw std::runtime_error("no thread key for the HTTP client");
        return k;
    }();
    return key;
}

// A raw pointer keeps this thread_local trivially destructible; the key, not this variable, owns
// the client.
thread_local ThreadClient* tClientOfThread = nullptr; // trivial: no destructor to register

ThreadClient& threadClient()
{
    if (!tClientOfThread) {
        // The client is held in a unique_ptr until the key holds it, so a failing
        // pthread_setspecific deletes it instead of leaking it; only then does the cached pointer
        // take it.
        auto client = std::make_unique<ThreadClient>();
        if (pthread_setspecific(clientKey(), client.get()) != 0)
            throw std::runtime_error("no thread key for the HTTP client");
        tClientOfThread = client.release();
    }
    return *tClientOfThread;
}

// State of the exchange in progress on this thread; the TLS verify callback
// runs inside curl_easy_perform on the same thread and reports into it.
struct Exchange
{
    // Points to the caller's buffer, which keeps the body of the latest response only, because
    // each status line clears it.
    hvt::TLargeString* body = nullptr;
    // The raw or ordinary reply limit from the settings; writeCallback and the Content-Length
    // check both hold the body to it.
    size_t maxBody = 0;
    bool tooLarge = false;
    unsigned long long announcedLength = 0; // Content-Length of a refused answer; 0 when unknown
    long status = 0;                        // from the last status line
    std::string reason;
    std::string location;
    // Empty for plain HTTP or when the pin is empty; otherwise it is the lower-case hex
    // fingerprint the leaf certificate must have.
    std::string pin;
    std::string leafFingerprint;
    bool pinMismatch = false;
    bool writeFailed = false;
    // Stall detection: the time of the last byte moved (or of the connection
    // being made) and the silence allowed after it.
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0, lastUp = 0;
    std::chrono::seconds stallLimit{0};
    bool stalled = false;
    bool cancelled = false;
};

// Set only while curl_easy_perform runs, because verifyCallback's signature carries no user
// pointer and it finds the exchange through this; null at every other time.
thread_local Exchange* tExchange = nullptr;

// Produces two lower-case digits per byte, high half first: the bytes 0x0F 0xA5 give "0fa5". This
// is the same form normalisePin gives a pin, so the two compare directly.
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

// Drops colons and white space and lowers the case, so "AB:CD ef" becomes "abcdef"; any other
// character is kept as it is.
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

// The fingerprint of the last certificate a connection accepted (for the
// connection's description in the window).
std::mutex gFingerprintMutex;
// Written by TLS verification on any thread and read by GetRPCServerFingerprint; empty until a
// certificate has been accepted.
std::string gAcceptedFingerprint;

// Returns 1 so verifyCallback can hand its result straight back to OpenSSL as an acceptance.
int noteAccepted(const std::string& fingerprint)
{
    std::lock_guard<std::mutex> lock(gFingerprintMutex);
    gAcceptedFingerprint = fingerprint;
    return 1;
}

// OpenSSL calls this once per certificate of the chain, with its own verdict in preverifyOk.
// X509_STORE_CTX_get0_cert returns the certificate being verified, the server's leaf, at every
// depth, so the fingerprint is always the leaf's.
int verifyCallback(int preverifyOk, X509_STORE_CTX* store)
{
    Exchange* ex = tExchange;
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (!ex || !leaf)
        return ex && !ex->pin.empty() ? 0 : preverifyOk;
    // Hashed once per exchange with SHA-256. A failed digest leaves it empty, which the pin
    // comparison below never accepts.
    if (ex->leafFingerprint.empty()) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned len = 0;
        if (X509_digest(leaf, EVP_sha256(), md, &len) == 1)
            ex->leafFingerprint = toHex(md, len);
    }
    if (ex->pin.empty()) {
        // Ordinary verification decides; the callback runs once per
        // certificate of the chain, the server's own last.
        if (preverifyOk && X509_STORE_CTX_get_error_depth(store) == 0)
            noteAccepted(ex->leafFingerprint);
        return preverifyOk;
    }
    // A pin replaces the chain and host checks: exactly this certificate.
    if (!ex->leafFingerprint.empty() && ex->leafFingerprint == ex->pin)
        return noteAccepted(ex->leafFingerprint);
    // Reached when the fingerprint is empty or differs from the pin. Since the fingerprint is the
    // leaf's at every depth, a match accepts each certificate of the chain, while a mismatch
    // rejects at the first call; the flag lets perform raise ECertificateException naming both
    // fingerprints.
    ex->pinMismatch = true;
    return 0;
}

CURLcode sslContextFunction(CURL*, void* sslctx, void*)
{
    // libcurl calls this after applying its own TLS options, so this verify mode and callback hold
    // even when perform switches peer verification off for a pinned server.
    SSL_CTX_set_verify(static_cast<SSL_CTX*>(sslctx), SSL_VERIFY_PEER, verifyCallback);
    return CURLE_OK;
}

// Returning less than n makes libcurl end the transfer with a write error, which perform turns
// into a message through tooLarge or writeFailed.
size_t writeCallback(char* data, size_t size, size_t count, void* userdata)
{
    auto* ex = static_cast<Exchange*>(userdata);
    const size_t n = size * count;
    // Written as a subtraction so size plus n cannot wrap, since the body never exceeds maxBody.
    // With maxBody 10 MiB and 9.9 MiB stored, about 102 KiB remain, so a 200 KiB chunk is refused.
    if (n > ex->maxBody - ex->body->size()) {
        ex->tooLarge = true; // an answer without (or beyond) its Content-Length
        return 0;
    }
    try {
        ex->body->append(data, n);
    } catch (...) {
        ex->writeFailed = true;
        return 0;
    }
    return n;
}

// Called by libcurl at least about once a second. Ends the transfer when
// nothing moved for the stall limit once the connection is made (making it
// is the connect time-out's business). libcurl's own low-speed check counts
// the request's bytes over a window of several seconds, which delays it.
int progressCallback(void* userdata, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* ex = static_cast<Exchange*>(userdata);
    // The callback runs on the transferring thread, so this is the client whose handle is in use.
    const ThreadClient& client = threadClient();
    // Cancellation is checked first, on every call, so it ends even a transfer that is still
    // connecting; a non-zero return aborts with CURLE_ABORTED_BY_CALLBACK.
    if (client.cancel && client.cancel->load(std::memory_order_relaxed)) {
        ex->cancelled = true;
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    curl_off_t connected = 0;
    // Any change of the byte counters, or a connection not yet made (pre-transfer time unreadable
    // or 0), restarts the silence clock. With a 30 s limit, counters unchanged since a connection
    // at T end the transfer at the first call at or after T + 30 s.
    if (down != ex->lastDown || up != ex->lastUp ||
        curl_easy_getinfo(client.curl, CURLINFO_PRETRANSFER_TIME_T, &connected) != CURLE_OK ||
        connected == 0) {
        ex->lastDown = down;
        ex->lastUp = up;
        ex->lastActivity = now;
        return 0;
    }
    if (now - ex->lastActivity >= ex->stallLimit) {
        ex->stalled = true;
        return 1;
    }
    return 0;
}

// Only the text is lowered, so the prefix must be given in lower case; "Content-Length: 12"
// matches "content-length:".
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// Trailing CR and LF are removed as well, since header lines arrive with their line end.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// libcurl calls this once per header line of every response it receives, including each status
// line and the blank line that ends the headers.
size_t headerCallback(char* data, size_t size, size_t count, void* userdata)
{
    auto* ex = static_cast<Exchange*>(userdata);
    const size_t n = size * count;
    std::string_view line(data, n);
    try {
        if (line.substr(0, 5) == "HTTP/") {
            // Status line of a (possibly intermediate) response: "HTTP/1.1 200 OK".
            ex->status = 0;
            // Each status line starts the state afresh, so after the transfer only the last
            // response's status, reason, location and body remain.
            ex->reason.clear();
            ex->location.clear();
            ex->body->clear();
            const size_t sp1 = line.find(' ');
            if (sp1 != std::string_view::npos) {
                // Reads at most three digits after the first space: "HTTP/1.1 200 OK" gives 200,
                // and "HTTP/2 404" gives 404 with an empty reason.
                for (size_t i = sp1 + 1; i < line.size() && i < sp1 + 4; ++i) {
                    if (line[i] < '0' || line[i] > '9')
                        break;
                    ex->status = ex->status * 10 + (line[i] - '0');
                }
                const size_t sp2 = line.find(' ', sp1 + 1);
                if (sp2 != std::string_view::npos)
                    ex->reason = std::string(trim(line.substr(sp2 + 1)));
            }
        } else if (startsWithNoCase(line, "content-length:")) {
            // 15 is the length of "content-length:".
            const std::string_view value = trim(line.substr(15));
            unsigned long long length = 0;
            for (char c : value) {
                if (c < '0' || c > '9')
                    break;
                // Each step is capped at ~0 / 16, so multiplying by 10 for the next digit cannot
                // wrap around.
                length = std::min<unsigned long long>(length * 10 + unsigned(c - '0'), ~0ull / 16);
            }
            // Refused before a byte of the body is stored.
            if (length > ex->maxBody) {
                ex->tooLarge = true;
                ex->announcedLength = length;
                return 0;
            }
            // Reserves the padding together with the body, so addPadding later needs no
            // reallocation.
            if (length > 0)
                ex->body->reserve(size_t(length) + kBodyPadding);
        } else if (startsWithNoCase(line, "location:")) {
            // Kept to 2000 characters, since it only appears in the redirect message.
            ex->location = std::string(trim(line.substr(9)).substr(0, 2000));
        }
    } catch (...) {
        // A failed reservation only costs re-allocations later.
    }
    return n;
}

// With a Qt application, compares against the application object's thread; without one, the main
// thread on Linux is the one whose thread id equals the process id.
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

// Keeps at most 200 bytes, turns CR and LF into spaces so an error message stays on one line, and
// marks a cut with "...".
QString excerpt(const char* body, size_t length)
{
    constexpr size_t kMax = 200;
    QString text = QString::fromUtf8(body, qsizetype(std::min(length, kMax)));
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (length > kMax)
        text += QStringLiteral("...");
    return text;
}

// Prefers an object's "message", as text when it is a string and as JSON otherwise:
// {"code":-1,"message":5} gives "5". A bare string is used as is, and anything else is dumped
// whole.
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

// With no monitor set, nothing is built. For a sensitive method, a copy has each positional
// parameter replaced by "***"; perform always sends params as an array, so every parameter is
// masked.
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

struct Reply
{
    long status = 0;
    std::string reason;
    std::string location;
};

// Script runs and the snapshot work on the server before their first byte.
bool isLongRunning(const QString& methodName)
{
    // These calls get LongStallSeconds instead of StallSeconds: any method whose name contains
    // RunScript, in any case, and HVT_GetSnapshot exactly.
    return methodName.contains(QLatin1String("RunScript"), Qt::CaseInsensitive) ||
           methodName == QLatin1String("HVT_GetSnapshot");
}

// Sizes below 1 MiB are shown in bytes, others in MiB with one decimal: 15,000,000 bytes gives
// "14.3 MB".
QString sizeText(unsigned long long bytes)
{
    if (bytes < (1u << 20))
        return JSONRPC::tr("%1 bytes").arg(bytes);
    return JSONRPC::tr("%1 MB").arg(QString::number(double(bytes) / double(1 << 20), 'f', 1));
}

// Runs the exchange through the thread's fake transport instead of libcurl.
CURLcode performFake(const hvt::rpc_detail::TFakeTransport& fake, Exchange& ex)
{
    // Feeds the fake's header and body chunks through the real callbacks, so limits and status
    // parsing behave as they do with libcurl. Once a callback refuses a chunk, all later chunks
    // are refused and the result is CURLE_WRITE_ERROR.
    bool refused = false;
    std::string line;
    const hvt::rpc_detail::TFakeSink header = [&](std::string_view data) {
        if (refused)
            return false;
        // headerCallback takes a writable char pointer, so each chunk is copied into line first.
        line.assign(data);
        refused = headerCallback(line.data(), 1, line.size(), &ex) != line.size();
        return !refused;
    };
    const hvt::rpc_detail::TFakeSink body = [&](std::string_view data) {
        if (refused)
            return false;
        refused = writeCallback(const_cast<char*>(data.data()), 1, data.size(), &ex) != data.size();
        return !refused;
    };
    fake(header, body);
    return refused ? CURLE_WRITE_ERROR : CURLE_OK;
}

// Sends one request and receives the whole answer into `body`. Transport and
// TLS failures raise here; HTTP status handling is the caller's.
void perform(const QString& methodName, const nlohmann::json& params, hvt::TLargeString& body, Reply& reply,
             bool raw)
{
    ThreadClient& client = threadClient();
    // Both checks concern only this thread's client; InitializeRPC sets up the main thread alone.
    if (!client.initialized)
        throw TextError(JSONRPC::tr("JSON-RPC is not initialized yet."));
    if (!client.curl)
        throw TextError(JSONRPC::tr("JSON-RPC is not initialized for this thread yet."));

    // Params that are not an array are wrapped: 5 is sent as [5] and an object as [object]. The id
    // is always 1, the value checkResponseId expects back.
    const nlohmann::json request = {{"jsonrpc", "2.0"},
                                    {"method", methodName.toStdString()},
                                    {"params", params.is_array() ? params : nlohmann::json::array({params})},
                                    {"id", 1}};
    const Settings s = settingsSnapshot();
    notifyObserver(s, methodName, request);

    body.clear();
    Exchange ex;
    ex.body = &body;
    // Raw calls (CallRPCRawBodyUnchecked) get one limit, ordinary calls (CallRPC) the other.
    ex.maxBody = raw ? s.limits.Raw : s.limits.Ordinary;
    // At least one second, even when the settings hold 0 or less.
    const int stallSeconds =
        std::max(1, isLongRunning(methodName) ? s.timeouts.LongStallSeconds : s.timeouts.StallSeconds);

    CURL* curl = client.curl;
    CURLcode rc = CURLE_OK;
    std::string pin;
    // The fake path sets no option, so the connect time-out, stall limit, proxy and TLS settings
    // do not apply to it.
    if (client.fake) {
        rc = performFake(client.fake, ex);
    } else {
        const std::string requestText = request.dump();
        const std::string url = baseUrl(s);
        const bool useProxy = !s.proxyServer.isEmpty() && s.proxyPort > 0;
        const std::string proxy = useProxy ? s.proxyServer.toStdString() : std::string();
        pin = s.useSSL ? s.pin.toStdString() : std::string();

        // A changed target, proxy or pin must not ride on a connection that
        // was opened (and verified) under other settings.
        const std::string configKey = url + '\n' + proxy + ':' + std::to_string(s.proxyPort) + '\n' + pin;
        // Without a proxy, the key is the URL, a newline, ':' with the proxy port, a newline and
        // the pin; any change to these forces a fresh connection.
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
            // With a pin, libcurl's chain and host-name checks are off and verifyCallback accepts
            // only the pinned fingerprint; without a pin, both checks are on.
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, pin.empty() ? 1L : 0L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, pin.empty() ? 2L : 0L);
        }
        // No answer time-out: only silence ends a call.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, s.timeouts.ConnectMs)));
        ex.stallLimit = std::chrono::seconds(stallSeconds);
        ex.lastActivity = std::chrono::steady_clock::now();
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ex);

        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "ContentType: application/json");
        headers = curl_slist_append(headers, "Content-Type: application/json");
        // An empty Expect header stops libcurl from asking for 100-continue before sending the
        // request body.
        headers = curl_slist_append(headers, "Expect:");
        std::string auth;
        // Basic authentication is sent only when both the user name and the password are set.
        if (!s.username.isEmpty() && !s.password.isEmpty()) {
            auth = "Authorization: Basic " +
                   (s.username + QLatin1Char(':') + s.password).toUtf8().toBase64().toStdString();
            headers = curl_slist_append(headers, auth.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl does not copy POSTFIELDS, so requestText must live until curl_easy_perform
        // returns, which its scope ensures.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, requestText.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requestText.size()));

        ex.pin = pin;
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ex);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ex);
        client.errorText[0] = 0;
        tExchange = &ex;
        rc = curl_easy_perform(curl);
        tExchange = nullptr;
        // The header list is detached before it is freed, so the handle never keeps a pointer to
        // freed memory between calls.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        // Overwrites the credentials in the header text before the string is released.
        if (!auth.empty())
            std::fill(auth.begin(), auth.end(), '\0');
    }

    // A failure drops the partial body and the connection key. The callbacks' flags are tested
    // before rc because they explain it: a refused chunk shows as a write error, a cancel or stall
    // as an aborted transfer, and a pin mismatch as a TLS failure.
    if (rc != CURLE_OK) {
        body.clear();
        client.configKey.clear();
        const QString detail =
            QString::fromUtf8(client.errorText[0] ? client.errorText : curl_easy_strerror(rc));
        if (ex.pinMismatch) {
            throw ECertificateException(
                JSONRPC::tr("The server's certificate has changed: its SHA-256 fingerprint is %1, but %2 was "
                            "expected.")
                    .arg(QString::fromStdString(ex.leafFingerprint), QString::fromStdString(pin)),
                QString::fromStdString(ex.leafFingerprint), QString::fromStdString(pin));
        }
        // Carries the fingerprint in both the exception and its message, with an empty pinned
        // value.
        if (rc == CURLE_PEER_FAILED_VERIFICATION && !ex.leafFingerprint.empty()) {
            throw ECertificateException(
                JSONRPC::tr("The server's certificate could not be verified (%1). Its SHA-256 "
                            "fingerprint is %2.")
                    .arg(detail, QString::fromStdString(ex.leafFingerprint)),
                QString::fromStdString(ex.leafFingerprint), QString());
        }
        if (ex.tooLarge) {
            const QString limit = sizeText(ex.maxBody);
            if (ex.announcedLength)
                throw TextError(
                    JSONRPC::tr(
                        "The server's response is too large: it announced %1, the limit for %2 is %3.")
                        .arg(sizeText(ex.announcedLength), methodName, limit));
            throw TextError(JSONRPC::tr("The server's response is too large: more than %1 for %2.")
                                .arg(limit, methodName));
        }
        if (ex.writeFailed)
            throw TextError(JSONRPC::tr("Out of memory while receiving the server's response."));
        if (ex.cancelled)
            throw TextError(JSONRPC::tr("The call to %1 was cancelled.").arg(methodName));
        if (ex.stalled)
            throw TextError(JSONRPC::tr("The server stopped answering: nothing was received for %1 s (%2).")
                                .arg(stallSeconds)
                                .arg(methodName));
        // Only the connect time-out is set, so a time-out here means the connection was not made.
        if (rc == CURLE_OPERATION_TIMEDOUT)
            throw TextError(
                JSONRPC::tr(
                    "Could not connect to %1 port %2: the connection was not established within %3 s.")
                    .arg(s.host)
                    .arg(s.port)
                    .arg(QString::number(double(s.timeouts.ConnectMs) / 1000.0)));
        // libcurl reports a header line over its 100 KB limit as out of memory.
        if (rc == CURLE_OUT_OF_MEMORY)
            throw TextError(
                JSONRPC::tr("Malformed response from the server: a header line is too long (over 100 KB)."));
        if (rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_UNSUPPORTED_PROTOCOL ||
            rc == CURLE_BAD_CONTENT_ENCODING)
            throw TextError(JSONRPC::tr("Malformed response from the server: %1").arg(detail));
        throw TextError(detail);
    }
    // The fake has no handle to ask, so its status comes from the parsed status line.
    if (client.fake)
        reply.status = ex.status;
    else
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.reason = std::move(ex.reason);
    reply.location = std::move(ex.location);
}

// Writes kBodyPadding zero bytes after the body and sets the size back, leaving the body unchanged
// and the zeros behind it for simdjson to read past the end.
void addPadding(hvt::TLargeString& body)
{
    const size_t n = body.size();
    body.append(kBodyPadding, '\0');
    body.resize(n);
}

// A JSON-RPC error in the body is preferred as the message. A 3xx names the Location target, since
// libcurl is not set to follow redirects, and any other status carries the raw body. The HTTP
// status and reason stay in the exception.
[[noreturn]] void throwStatusError(const Reply& reply, std::string_view body)
{
    const QString statusText = QString::fromUtf8(reply.reason.data(), qsizetype(reply.reason.size()));
    const nlohmann::json parsed = hvt::ParseJsonBounded(body);
    if (parsed.is_object()) {
        auto it = parsed.find("error");
        if (it != parsed.end())
            throw EJSONRPCException(int(reply.status), statusText, errorMessageOf(*it));
    }
    if (reply.status >= 300 && reply.status < 400) {
        // Calls are never sent on to another address; say where the server
        // wanted them to go.
        const QString status = QStringLiteral("HTTP %1 %2").arg(reply.status).arg(statusText).trimmed();
        const QString text =
            reply.location.empty()
                ? JSONRPC::tr("The server redirected the request (%1) without naming a target.").arg(status)
                : JSONRPC::tr(
                      "The server redirected the request (%1) to %2. Redirects are not followed; connect to "
                      "that address if you trust it.")
                      .arg(status,
                           QString::fromUtf8(reply.location.data(), qsizetype(reply.location.size())));
        throw EJSONRPCException(int(reply.status), statusText, text);
    }
    throw EJSONRPCException(int(reply.status), statusText,
                            QString::fromUtf8(body.data(), qsizetype(body.size())));
}

[[noreturn]] void throwWrongId(const QString& idText)
{
    throw TextError(
        JSONRPC::tr("The server's response belongs to another request: its id is %1, the request's id is 1.")
            .arg(idText));
}

[[noreturn]] void throwNullIdWithoutError()
{
    throw TextError(
        JSONRPC::tr("The server's response has a null id but no error; it does not answer this request."));
}

// The same rule as hvt::rpc_detail::CheckResponseId, on a parsed value.
void checkResponseId(const nlohmann::json& envelope)
{
    auto id = envelope.find("id");
    if (id == envelope.end())
        return;
    if (id->is_null()) {
        if (envelope.contains("error"))
            return;
        throwNullIdWithoutError();
    }
    if (id->is_number() && id->get<double>() == 1.0)
        return;
    // The replace handler keeps dump from throwing on invalid UTF-8 in a string id.
    const std::string text = id->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    throwWrongId(excerpt(text.data(), text.size()));
}

[[noreturn]] void throwRefused(hvt::TJsonStatus status)
{
    throw TextError(JSONRPC::tr("The server's response was refused. %1").arg(hvt::JsonStatusText(status)));
}

} // namespace

// what() returns the payload text; the HTTP status code and reason are kept separately.
EJSONRPCException::EJSONRPCException(int statusCode, QString statusText, const QString& payload)
    : std::runtime_error(payload.toStdString()), StatusCode(statusCode), StatusText(std::move(statusText))
{
}

// Fingerprint is the server's leaf fingerprint; Pinned is the expected pin, empty when the failure
// was plain verification.
ECertificateException::ECertificateException(const QString& message, QString fingerprint, QString pinned)
    : std::runtime_error(message.toStdString()), Fingerprint(std::move(fingerprint)),
      Pinned(std::move(pinned))
{
}

// Only the main thread may change host, port, proxy and credentials. The monitor is cleared, while
// pin, time-outs and limits stay. The main thread's handle is made anew, dropping its connection.
// Other threads keep their handles, and the changed settings give their next call a new connection
// key and so a fresh connection.
void InitializeRPC(const QString& host, int port, bool useSSL, int proxyPort, const QString& proxyServer,
                   const QString& password, const QString& username)
{
    if (!isMainThread())
        throw TextError(JSONRPC::tr("Initialize RPC can only be called from main loop!"));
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
    // Finalize runs before Initialize because InitializeRPCForThread refuses a thread whose handle
    // still exists.
    FinalizeRPCForThread();
    InitializeRPCForThread();
}

// Takes effect on the next call of any thread; because the pin is part of the connection key, that
// call opens a new, verified connection.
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

// The last fingerprint accepted on any thread; empty before the first accepted TLS connection.
QString GetRPCServerFingerprint()
{
    std::lock_guard<std::mutex> lock(gFingerprintMutex);
    return QString::fromStdString(gAcceptedFingerprint);
}

// Must run once on each thread before its first call, after FinalizeRPCForThread if the thread
// already had a handle; a second call raises.
void InitializeRPCForThread()
{
    ThreadClient& client = threadClient();
    if (client.curl)
        throw TextError(JSONRPC::tr("Cannot Initialize RPC twice for one thread!"));
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl)
        throw TextError(JSONRPC::tr("Could not create the HTTP client."));
    // Signals cannot serve time-outs in a multi-threaded program, and NOSIGNAL keeps libcurl from
    // using them.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)); // keeps reason phrases
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 0L); // the answer may take as long as it takes
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Halvetra Management Console");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, client.errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    // Progress reporting must be on, or libcurl never calls progressCallback and neither
    // cancellation nor stall detection runs.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, sslContextFunction);
    // A resumed TLS session skips the certificate check; every new connection
    // must show its certificate.
    curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    client.curl = curl;
    client.configKey.clear();
    client.initialized = true;
}

// Frees the handle, and frees the reply buffer by swapping it with an empty one; a thread without
// a handle only has its flags reset.
void FinalizeRPCForThread()
{
    ThreadClient& client = threadClient();
    if (client.curl) {
        curl_easy_cleanup(client.curl);
        client.curl = nullptr;
    }
    client.initialized = false;
    client.configKey.clear();
    hvt::TLargeString().swap(client.buffer);
}

// Pass nullptr to stop watching a flag; the setting holds for every later call on this thread.
void SetRPCCancelFlagForThread(const std::atomic<bool>* flag)
{
    threadClient().cancel = flag;
}

bool IsRPCInitializedForThread()
{
    const ThreadClient& client = threadClient();
    return client.initialized && client.curl;
}

// Uses the thread's reused buffer. Any status other than 200 raises through throwStatusError. A
// body past the depth or value limits is refused, and one that is not a JSON object is invalid.
// Then the id is checked, an error member raises, and a missing result gives null.
nlohmann::json CallRPC(const QString& methodName, const nlohmann::json& params)
{
    hvt::TLargeString& body = threadClient().buffer;
    // The buffer is kept for the next call, unless one big answer grew it.
    struct Trim
    {
        hvt::TLargeString& b;
        // Runs on return and on every throw alike, dropping a buffer whose capacity grew past 8
        // MiB.
        ~Trim()
        {
            if (b.capacity() > (size_t(8) << 20))
                hvt::TLargeString().swap(b);
        }
    } trim{body};
    Reply reply;
    perform(methodName, params, body, reply, false);
    if (reply.status != 200)
        throwStatusError(reply, body);
    hvt::TJsonStatus status = hvt::TJsonStatus::Ok;
    nlohmann::json parsed = hvt::ParseJsonBounded(body, &status);
    if (status == hvt::TJsonStatus::TooDeep || status == hvt::TJsonStatus::TooManyValues)
        throwRefused(status);
    if (parsed.is_discarded() || !parsed.is_object())
        hvt::rpc_detail::ThrowInvalidResponse(body.data(), body.size());
    checkResponseId(parsed);
    auto err = parsed.find("error");
    if (err != parsed.end())
        throw TextError(errorMessageOf(*err));
    auto result = parsed.find("result");
    if (result == parsed.end())
        return nullptr;
    return std::move(*result);
}

// simdjson is told not to reallocate while parsing, which relies on the padding
// CallRPCRawBodyUnchecked added.
std::string CallRPCRawBody(const QString& methodName, const nlohmann::json& params)
{
    const hvt::TLargeString body = hvt::rpc_detail::CallRPCRawBodyUnchecked(methodName, params);
    simdjson::dom::parser parser;
    hvt::rpc_detail::BoundParserDepth(parser);
    simdjson::dom::element root;
    simdjson::dom::object rootObj;
    if (const auto rc = parser.parse(body.data(), body.size(), false).get(root))
        hvt::rpc_detail::ThrowUnparsableResponse(rc, body.data(), body.size());
    if (root.get_object().get(rootObj))
        hvt::rpc_detail::ThrowInvalidResponse(body.data(), body.size());
    hvt::rpc_detail::CheckResponseId(rootObj);
    simdjson::dom::element err;
    // simdjson's get returns an error code, so a false result means an error member exists; it is
    // minified and parsed with nlohmann to reuse errorMessageOf.
    if (!rootObj["error"].get(err))
        throw TextError(errorMessageOf(hvt::ParseJsonBounded(simdjson::minify(err))));
    // A copy with the same padding: this call serves tests and tools, the
    // snapshot load keeps the body where it was received.
    std::string copy;
    // The copy reserves room for the padding, writes zeros there and shrinks back, so the returned
    // string keeps the same zero bytes behind its end.
    copy.reserve(body.size() + kBodyPadding);
    copy.assign(body.data(), body.size());
    copy.append(kBodyPadding, '\0');
    copy.resize(body.size());
    return copy;
}

// The setters below change only the shared settings; each takes effect on the next call of any
// thread, since perform copies the settings at its start.
void SetRPCTimeouts(const TRPCTimeouts& timeouts)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gSettings.timeouts = timeouts;
}

TRPCTimeouts GetRPCTimeouts()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.timeouts;
}

void SetRPCReplyLimits(const TRPCReplyLimits& limits)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gSettings.limits = limits;
}

TRPCReplyLimits GetRPCReplyLimits()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.limits;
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

QString GetRPCPassword()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gSettings.password;
}

namespace hvt::rpc_detail {

// Uses the raw reply limit and checks only the HTTP status, leaving the JSON-RPC envelope to the
// caller.
hvt::TLargeString CallRPCRawBodyUnchecked(const QString& methodName, const nlohmann::json& params)
{
    hvt::TLargeString body;
    Reply reply;
    perform(methodName, params, body, reply, true);
    if (reply.status != 200)
        throwStatusError(reply, body);
    addPadding(body);
    return body;
}

void ThrowInvalidResponse(const char* body, size_t length)
{
    throw TextError(JSONRPC::tr("Invalid response from server: %1").arg(excerpt(body, length)));
}

void ThrowUnparsableResponse(simdjson::error_code code, const char* body, size_t length)
{
    // A DEPTH_ERROR gets the same refusal message as CallRPC's bounded parse; any other simdjson
    // error is reported as an invalid response.
    if (code == simdjson::DEPTH_ERROR)
        throwRefused(hvt::TJsonStatus::TooDeep);
    ThrowInvalidResponse(body, length);
}

// Follows checkResponseId's rule; here a non-zero error code from get means the member is absent.
void CheckResponseId(const simdjson::dom::object& envelope)
{
    simdjson::dom::element id;
    if (envelope["id"].get(id))
        return;
    if (id.is_null()) {
        simdjson::dom::element err;
        if (!envelope["error"].get(err))
            return;
        throwNullIdWithoutError();
    }
    double value = 0;
    // Any numeric id equal to 1.0 is accepted, whether it is stored as an integer or as floating
    // point.
    if (id.is_number() && !id.get_double().get(value) && value == 1.0)
        return;
    const std::string text = simdjson::minify(id);
    throwWrongId(excerpt(text.data(), text.size()));
}

// Allocates the smallest document capacity with kMaxJsonDepth as the maximum depth, so a deeper
// document fails with DEPTH_ERROR.
void BoundParserDepth(simdjson::dom::parser& parser)
{
    // On failure the parser keeps its own (non-recursive) default depth.
    if (parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, hvt::kMaxJsonDepth) != simdjson::SUCCESS)
        return;
}

void PrepareParser(simdjson::dom::parser& parser, size_t length)
{
    // Only an input larger than the current capacity and at least kLargeBufferSize long is
    // prepared; smaller ones are left to the parser's own growth.
    if (length <= parser.capacity() || length < hvt::kLargeBufferSize)
        return;
    if (parser.allocate(length, hvt::kMaxJsonDepth) != simdjson::SUCCESS)
        return;
    // simdjson sizes its buffers from the capacity: the tape holds at least
    // one 8-byte word, the string buffer at least 5/3 bytes and the
    // structural index at least one 4-byte entry per input byte. Advising
    // these lower bounds never reaches past a buffer.
    hvt::AdviseHugePages(parser.doc.tape.get(), length * sizeof(uint64_t));
    hvt::AdviseHugePages(parser.doc.string_buf.get(), length / 3 * 5);
    if (parser.implementation)
        hvt::AdviseHugePages(parser.implementation->structural_indexes.get(), length * sizeof(uint32_t));
}

// An empty function sends later calls on this thread back to the network.
void SetFakeTransportForThread(TFakeTransport transport)
{
    threadClient().fake = std::move(transport);
}

bool IsSensitiveMethod(const QString& methodName)
{
    // The observer feeds a debug view: any method whose name speaks of
    // credentials has all its parameters masked, whatever their position.
    static const char* const kWords[] = {"password", "passwd",     "security", "login",
                                         "auth",     "credential", "secret",   "token"};
    // Matches any listed word as a substring, ignoring case, so "SetUserPassword" and "GetAuthor"
    // both count as sensitive.
    const QString lower = methodName.toLower();
    for (const char* word : kWords)
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace hvt::rpc_detail
