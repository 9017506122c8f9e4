// The JSON-RPC 2.0 client: process-wide settings written once by the
// connection sequence, one reused HTTP connection per thread, and the generic
// CallRPC on which every typed server call is built.
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

// A failed HTTP exchange (status other than 200).
class EJSONRPCException : public std::runtime_error
{
public:
    EJSONRPCException(int statusCode, QString statusText, const QString& payload);
    static EJSONRPCException CreateError(int statusCode, const QString& statusText, const QString& payload)
    {
        return EJSONRPCException(statusCode, statusText, payload);
    }
    int StatusCode;
    QString StatusText;
};

// The server's TLS certificate did not verify and is not the pinned one.
// Fingerprint is the SHA-256 of the presented certificate (DER), as
// colon-free lower-case hex; Pinned is the pin that was in force, if any.
class ECertificateException : public std::runtime_error
{
public:
    ECertificateException(const QString& message, QString fingerprint, QString pinned);
    QString Fingerprint;
    QString Pinned;
};

using TRPCMonitor = std::function<void(const QString& methodName, const QString& requestText)>;

// When a call gives up on a server that does not answer. Calls may take as
// long as the server keeps sending; only silence ends them: a connection
// (TCP and TLS) not made within ConnectMs, or no byte received for
// StallSeconds while waiting for or receiving the answer. Script runs
// (methods containing "RunScript") and the snapshot do their work before the
// first byte, so they get LongStallSeconds. Both end the call with a
// connection error naming what happened.
struct TRPCTimeouts
{
    int ConnectMs = 15000;
    int StallSeconds = 60;
    int LongStallSeconds = 600;
};
void SetRPCTimeouts(const TRPCTimeouts& timeouts);
TRPCTimeouts GetRPCTimeouts();

// The largest answer accepted. CallRPC builds a JSON value from the answer
// (many times its size in memory), so ordinary calls stop at 64 MB. The raw
// body calls (the snapshot, the change stream) are parsed in place and may
// be far larger: a 65,535-object snapshot is about 26 MB. A larger answer is
// refused as soon as its Content-Length (or its running size) shows it.
inline constexpr size_t kRPCMaxReplyBytes = size_t(64) << 20;
inline constexpr size_t kRPCMaxRawReplyBytes = size_t(256) << 20;
struct TRPCReplyLimits
{
    size_t Ordinary = kRPCMaxReplyBytes;
    size_t Raw = kRPCMaxRawReplyBytes;
};
// Process-wide; for tests and tools.
void SetRPCReplyLimits(const TRPCReplyLimits& limits);
TRPCReplyLimits GetRPCReplyLimits();

// Main thread only. Clears the observer, stores the settings, re-creates the
// calling thread's client.
void InitializeRPC(const QString& host, int port, bool useSSL, int proxyPort, const QString& proxyServer,
                   const QString& password, const QString& username);
// Accept exactly this certificate (SHA-256 hex, colons and case ignored) for
// the configured host even when it does not verify; empty = verify only.
// While a pin is set, every other certificate is refused, including one that
// would verify. The pin is process-wide and survives InitializeRPC: the
// connection code sets (or clears) it for the server entry it connects to.
// Without a pin, a certificate that does not verify raises
// ECertificateException carrying its fingerprint.
void SetRPCPinnedCertificate(const QString& sha256);
QString GetRPCPinnedCertificate();
// SHA-256 (hex) of the server certificate the last TLS connection accepted,
// empty before any.
QString GetRPCServerFingerprint();

void InitializeRPCForThread();
void FinalizeRPCForThread();
bool IsRPCInitializedForThread();
// The calling thread's calls end with an error soon (within about a second)
// after *flag becomes true; nullptr: never. For a worker whose owner must
// stop it before the program ends. The flag must outlive its use.
void SetRPCCancelFlagForThread(const std::atomic<bool>* flag);

// Params: a JSON array of positional values. Returns "result" (null when absent).
// A status-200 body that is not a JSON object raises
// "Invalid response from server: <first 200 characters>"; one nested deeper
// than hvt::kMaxJsonDepth or holding more than hvt::kMaxJsonValues values is
// refused with its own message. An answer whose "id" is not the request's 1
// belongs to another exchange and is refused; a missing "id" is accepted,
// and so is a null "id" on an error answer (the server could not read the
// request's id). A redirect (3xx) raises EJSONRPCException naming the
// status and the target address.
nlohmann::json CallRPC(const QString& methodName, const nlohmann::json& params = nlohmann::json::array());

// Same exchange as CallRPC, but hands back the raw response body (with at
// least 64 bytes of zeroed padding after size()) once the status and error
// checks passed, so the big snapshot can be parsed in place. The returned
// string's size() is the body length.
std::string CallRPCRawBody(const QString& methodName, const nlohmann::json& params = nlohmann::json::array());

// The observer gets the method name and the compact request text. For a
// method whose name (in any case) contains "password", "passwd", "security",
// "login", "auth", "credential", "secret" or "token" every parameter is
// replaced by "***". Headers (the Authorization header included) are never
// passed on.
void SetRPCMonitor(TRPCMonitor monitor);

QString GetRPCHost();
int GetRPCPort();
bool GetRPCUseSSL();
QString GetRPCUsername();
// Only for answering the same server's own HTTP login (the website view
// showing a page of the connected server); never for display or logs.
QString GetRPCPassword();

// JSON helpers for callers building parameter lists from Qt strings.
inline nlohmann::json toJson(const QString& s)
{
    return nlohmann::json(s.toStdString());
}
inline QString fromJson(const nlohmann::json& j)
{
    return j.is_string() ? QString::fromStdString(j.get_ref<const std::string&>()) : QString();
}
