// Kernel methods: snapshot and change stream, kernel information, options,
// security mode, script threads, timers and the files offered to consoles.
#include "demoserver/base64.h"
#include "demoserver/content_files.h"
#include "demoserver/demo_server.h"
#include "demoserver/rpc_params.h"
#include "demoserver/script_engine.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/utsname.h>
#include <zlib.h>

#include <cstdio>

namespace demo {

using namespace params;

namespace {

// registerKernelMethods gives every name here a value in m_options. option and setOption refuse
// any name not in that map, so a new option needs its name here, and an entry in the defaults
// table if it should not start at 0.
const char* const kOptionNames[] = {"BackupCount",        "LogfileCount",      "SaveInterval",
                                    "ThreadCount",        "ThreadQueueLimit",  "MessageRingBufferSize",
                                    "ArchiveRecordLimit", "LogfileVerbose",    "VariableWatch",
                                    "ScriptWatch",        "MessageQueueWatch", "SettingsWatch",
                                    "ConnectWatch",       "DiscoveryWatch",    "CompatibilityRequired"};

// Writes each byte as two lowercase hex digits, high nibble first. For example 0xA5 becomes "a5",
// so the output is always twice the input length, and an empty input gives an empty string.
std::string hexOf(const unsigned char* data, size_t len)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < len; ++i) {
        out += hex[data[i] >> 4];
        out += hex[data[i] & 0xF];
    }
    return out;
}

// "salt$hash", PBKDF2-HMAC-SHA256; the password itself is never kept.
std::string hashPassword(const std::string& password, const std::string& saltHex = {})
{
    // A new salt of 16 random bytes is drawn only when none is passed in. passwordMatches passes
    // the stored salt text, so the same hash is rebuilt.
    unsigned char salt[16];
    std::string saltText = saltHex;
    if (saltText.empty()) {
        if (RAND_bytes(salt, sizeof salt) != 1)
            fail("Cannot create a salt for the security password");
        // PBKDF2 receives the hex text of the salt, not the raw bytes, and the same text is stored
        // before the "$", so checking a password needs nothing but the stored string.
        saltText = hexOf(salt, sizeof salt);
    }
    unsigned char out[32];
    // 100000 rounds of HMAC-SHA256 give 32 bytes, stored as 64 hex digits after the 32 hex digits
    // of salt and the "$".
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(saltText.data()),
                      static_cast<int>(saltText.size()), 100000, EVP_sha256(), sizeof out, out);
    return saltText + "$" + hexOf(out, sizeof out);
}

// Splits the stored text at the first "$", hashes the given password again with that salt, and
// compares the whole "salt$hash" strings. A stored value with no "$" never matches.
bool passwordMatches(const std::string& password, const std::string& stored)
{
    auto dollar = stored.find('$');
    if (dollar == std::string::npos)
        return false;
    std::string computed = hashPassword(password, stored.substr(0, dollar));
    // CRYPTO_memcmp takes the same time however many bytes agree. The length check comes first
    // because the compare reads stored.size() bytes from both strings.
    return computed.size() == stored.size() &&
           CRYPTO_memcmp(computed.data(), stored.data(), stored.size()) == 0;
}

std::string crc32Text(const std::string& bytes)
{
    // crc32(0, Z_NULL, 0) yields zlib's starting value, and the second call folds in every byte of
    // the text.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char buf[9];
    // Masking keeps the value to 32 bits where uLong is wider. %08lX pads to exactly eight
    // uppercase hex digits, which with the terminator fill the 9-byte buffer; a CRC of 0x1F
    // becomes "0000001F".
    std::snprintf(buf, sizeof buf, "%08lX", crc & 0xFFFFFFFFUL);
    return buf;
}

} // namespace

// An unknown name fails here instead of silently adding a 0 entry, as operator[] would.
int64_t DemoServer::option(const std::string& name) const
{
    auto it = m_options.find(name);
    if (it == m_options.end())
        fail("Option '" + name + "' is not known");
    return it->second;
}

void DemoServer::setOption(const std::string& name, int64_t value)
{
    if (m_options.find(name) == m_options.end())
        fail("Option '" + name + "' is not known");
    // Only this option takes effect at once. The log capacity changes before the value is stored,
    // so if setCapacity fails the old value stays recorded.
    if (name == "MessageRingBufferSize") {
        if (value < 100 || value > 10000000)
            fail("MessageRingBufferSize must be between 100 and 10000000");
        m_store->log().setCapacity(static_cast<size_t>(value));
    } else if (name == "ThreadCount") {
        // ThreadCount is only range-checked and stored here.
        if (value < 1 || value > 100)
            fail("ThreadCount must be between 1 and 100");
    } else if (value < -1) {
        fail("Option '" + name + "' must not be negative");
    }
    m_options[name] = value;
}

void DemoServer::registerKernelMethods()
{
    // Any name in kOptionNames missing from this table starts at 0. MessageRingBufferSize is one
    // of them, and it is overwritten just below.
    static const std::map<std::string, int64_t> defaults = {
        {"BackupCount", 10},       {"LogfileCount", 7},           {"SaveInterval", 10},  {"ThreadCount", 10},
        {"ThreadQueueLimit", 500}, {"ArchiveRecordLimit", 10000}, {"LogfileVerbose", 0}, {"VariableWatch", 0},
        {"ScriptWatch", 0},        {"MessageQueueWatch", 0},      {"SettingsWatch", 0},  {"ConnectWatch", 0},
        {"DiscoveryWatch", 0},     {"CompatibilityRequired", 0}};
    for (const char* name : kOptionNames)
        m_options[name] = defaults.count(name) ? defaults.at(name) : 0;
    // The ring buffer option reports the capacity the log already has, so the option and the log
    // agree from the start.
    m_options["MessageRingBufferSize"] = static_cast<int64_t>(m_store->log().capacity());

    // The handlers keep references to this server and its store, so both must outlive every call
    // through the dispatcher.
    auto& d = *m_dispatcher;
    auto& s = *m_store;

    // ---- snapshot and change stream ----
    d.add(MethodSpec{
        "HVT_GetSnapshot", {}, vtString, [&s](CallContext&, const json&) {
            // The snapshot text is already JSON and is passed on as it is rather than parsed and
            // written again.
            return RpcResult::rawJson(s.snapshotResultText());
        }}.hidden());
    d.add(MethodSpec{
        "HVT_GetSnapshotChanges", {Int("TimeStamp")}, vtArray, [&s](CallContext&, const json& p) {
            int64_t position = argInt(p, 0);
            // The log position is an unsigned 32-bit value. Anything outside 0 to 4294967295 fails
            // instead of being cast, which would, for example, turn 4294967296 into 0.
            if (position < 0 || position > 0xFFFFFFFFLL)
                fail("Snapshot position " + std::to_string(position) + " is out of range");
            return RpcResult::rawJson(s.log().changesSince(static_cast<uint32_t>(position)));
        }}.hidden());

    // ---- kernel information ----
    d.add({"HVT_GetKernelDir", {}, vtString, [this](CallContext&, const json&) -> RpcResult {
               return json(m_files->root());
           }});
    d.add({"HVT_GetKernelVersion", {}, vtString, [this](CallContext&, const json&) -> RpcResult {
               return json(m_config.kernelVersion);
           }});
    d.add({"HVT_GetKernelRevision", {}, vtString, [](CallContext&, const json&) -> RpcResult {
               return json("d3m05e7b");
           }});
    d.add({"HVT_GetKernelDate", {}, vtInteger, [](CallContext&, const json&) -> RpcResult {
               return json(1735689600);
           }});
    d.add({"HVT_GetKernelStartTime", {}, vtInteger, [this](CallContext&, const json&) -> RpcResult {
               return json(m_startTime);
           }});
    d.add({"HVT_GetKernelPlatform", {}, vtString, [](CallContext&, const json&) -> RpcResult {
               struct utsname u;
               // On success the answer combines the system name and machine from uname, such as
               // "Linux (x86_64)". Only a failed uname gives the fixed "Linux".
               if (uname(&u) == 0)
                   return json(std::string(u.sysname) + " (" + u.machine + ")");
               return json("Linux");
           }});
    d.add({"HVT_GetLicensee", {}, vtString, [](CallContext&, const json&) -> RpcResult {
               return json("owner@demo.invalid");
           }});
    d.add({"HVT_LogMessage", {Str("Sender"), Str("Message")}, vtBoolean, [&s](CallContext&, const json& p) {
               // Sender and message text are logged as given at KL_CUSTOM level.
               s.logMessage(KL_CUSTOM, 0, argString(p, 0), argString(p, 1));
               return RpcResult(json(true));
           }});

    // ---- options ----
    d.add({"HVT_GetOption", {Str("Option")}, vtInteger, [this](CallContext&, const json& p) -> RpcResult {
               return json(option(argString(p, 0)));
           }});
    d.add(
        {"HVT_SetOption", {Str("Option"), Int("Value")}, vtBoolean, [this, &s](CallContext&, const json& p) {
             // setOption fails before anything is logged, so only accepted values reach the log.
             setOption(argString(p, 0), argInt(p, 1));
             s.logMessage(KL_MESSAGE, 0, "Kernel",
                          "Option " + argString(p, 0) + " set to " + std::to_string(argInt(p, 1)));
             return RpcResult(json(true));
         }});

    // ---- security ----
    d.add({"HVT_GetSecurityMode", {}, vtInteger, [this](CallContext&, const json&) -> RpcResult {
               return json(m_securityMode);
           }});
    d.add(MethodSpec{
        "HVT_SetSecurity",
        {Int("Mode"), Str("Password")},
        vtBoolean,
        [this, &s](CallContext&, const json& p) {
            int mode = argInt32(p, 0);
            const std::string& password = argString(p, 1);
            // Only the bits 1, 2, 4 and 128 may be set. Mode 5 passes, while mode 8 and any
            // negative mode fail.
            if ((mode & ~(1 | 2 | 4 | 128)) != 0 || mode < 0)
                fail("Security mode " + std::to_string(mode) + " is not valid (bits 1, 2, 4 and 128)");
            // While security is on, every change, even switching it off, needs the current
            // password.
            if (m_securityMode > 0) {
                if (!passwordMatches(password, m_securityHash))
                    fail("The security password is not correct");
            } else if (mode > 0 && password.empty()) {
                fail("A security password is needed to enable security");
            }
            m_securityMode = mode;
            // The given password is stored again with a fresh salt, so a mode change while on
            // keeps the password but gets a new hash. Mode 0 clears the stored hash.
            m_securityHash = mode > 0 ? hashPassword(password) : std::string();
            s.logMessage(KL_NOTIFY, 0, "Kernel",
                         mode > 0 ? "Security enabled (mode " + std::to_string(mode) + ")"
                                  : "Security disabled");
            return RpcResult(json(true));
        }}.hidden());

    // ---- threads and timers ----
    d.add(MethodSpec{
        "HVT_GetScriptThreads", {Arr("ThreadIDs")}, vtArray, [this](CallContext&, const json&) -> RpcResult {
            json out = json::array();
            for (const auto& t : m_scripts->threads())
                out.push_back({{"ThreadID", t.threadID},
                               {"StartTime", t.startTime},
                               {"ScriptID", t.scriptID},
                               {"FilePath", t.filePath},
                               {"Sender", t.sender},
                               {"ExecuteCount", t.executeCount}});
            return out;
        }}.unlocked());
    d.add({"HVT_GetTimers", {Arr("TimerIDs")}, vtArray, [this, &s](CallContext&, const json&) -> RpcResult {
               json out = json::array();
               const int64_t now = s.now();
               // Timer IDs count up from 1 across all instances in the order forEachObject visits
               // them. An ID therefore names a place in this list, not a lasting timer.
               int timerID = 1;
               s.forEachObject([&](const DemoObject& o) {
                   // Only instances whose module is known contribute timers.
                   if (o.type != otInstance)
                       return;
                   const ModuleInfo* module = m_modules.find(o.instance().moduleID);
                   if (!module)
                       return;
                   for (const auto& t : module->timers) {
                       int64_t interval = t.fixedInterval;
                       // A timer with an interval property takes that property's applied value
                       // times its scale. A missing property counts as 0, which leaves LastRun and
                       // NextRun at 0.
                       if (!t.intervalProperty.empty())
                           interval = o.instance().applied.value(t.intervalProperty, 0) * t.intervalScale;
                       // Timers run in step with the server's start.
                       int64_t lastRun = 0, nextRun = 0;
                       if (interval > 0) {
                           // Example: start 1000, now 1250, interval 100. Elapsed is 250, LastRun
                           // is 1000 + 2*100 = 1200 and NextRun is 1000 + 3*100 = 1300. At now
                           // 1050 no run has passed yet, so LastRun is 0 and NextRun is 1100.
                           int64_t elapsed = now - m_startTime;
                           lastRun = elapsed >= interval ? m_startTime + elapsed / interval * interval : 0;
                           nextRun = m_startTime + (elapsed / interval + 1) * interval;
                       }
                       out.push_back({{"InstanceID", o.id},
                                      {"TimerID", timerID++},
                                      {"Name", t.name},
                                      {"Interval", interval},
                                      {"LastRun", lastRun},
                                      {"NextRun", nextRun}});
                   }
               });
               return out;
           }});

    // ---- files for consoles ----
    d.add(MethodSpec{
        "HVT_GetLiveConsoleCRC", {}, vtString, [this](CallContext&, const json&) -> RpcResult {
            // With no console file configured the CRC is an empty string rather than a failure.
            if (m_config.consoleFile.empty())
                return json("");
            // The file is read again on every call, so the CRC follows any change to it.
            return json(crc32Text(readFile(m_config.consoleFile)));
        }}.hidden());
    d.add(MethodSpec{
        "HVT_GetLiveConsoleFile", {}, vtString, [this](CallContext&, const json&) -> RpcResult {
            if (m_config.consoleFile.empty())
                fail("This demo server offers no console file (start it with --console-file)");
            // The whole file goes back as Base64 text in a single string.
            return json(base64Encode(readFile(m_config.consoleFile)));
        }}.hidden());
    d.add(MethodSpec{
        "HVT_GetLiveDashboardFile", {}, vtString, [](CallContext&, const json&) -> RpcResult {
            // This handler always fails, so callers of this method get this message.
            fail("The dashboard designer is not available from this demo server");
        }}.hidden());
}

} // namespace demo
