/*
 * Runs PHP scripts for the demo server as child processes, each with a stripped environment and a
 * token valid for one run, through which the script calls back into the server over JSON-RPC. A
 * run first claims one of ThreadCount slots (acquireThread, which emits SE_RUNNING), then runPhp
 * spawns php with a generated prelude prepended, feeds stdin and gathers combined stdout and
 * stderr under a deadline, and releaseThread frees the slot and emits SE_EXECUTE. Each token maps
 * to a nesting depth, so scripts started from scripts stop at kMaxDepth. m_mutex guards tokens,
 * slots, the async thread lists and the callback URL; where both locks are held, the store mutex
 * is taken first.
 */
#include "demoserver/script_engine.h"

#include "demoserver/content_files.h"
#include "demoserver/demo_server.h"
#include "demoserver/json_text.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace demo {

namespace {

// Cap on the output kept per run; bytes past it are read and dropped, and a note is appended.
constexpr size_t kMaxOutput = 16u * 1024 * 1024;
// Depths 0 to 2 may run and depth 3 is refused; a run at depth d hands out a token of depth d+1,
// so a script started at depth 2 gets a depth-3 token whose callbacks cannot start another script.
constexpr int kMaxDepth = 3;

// Draws 24 bytes from OpenSSL's random generator and returns them as 48 lowercase hex digits; it
// throws rather than return a token built from bytes that failed to generate.
std::string randomToken()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("Cannot create a script token");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High nibble first, so the byte 0xA7 becomes "a7".
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

// True only for an existing regular file the process may execute; directories fail S_ISREG even
// when they carry execute bits.
bool isExecutable(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Shell-like lookup: a name containing a slash is checked as given, otherwise each PATH entry in
// order, an empty entry meaning the current folder. With PATH "/usr/bin::/bin" it tries
// "/usr/bin/php", "./php", then "/bin/php". Returns an empty string when nothing matches.
std::string findOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return isExecutable(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= also visits the empty entry after a trailing colon; after the last entry start
    // becomes size+1 and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        std::string candidate = dir + "/" + program;
        if (isExecutable(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

// Steady clock, so deadlines are unaffected by wall-clock changes; only differences between two
// calls mean anything.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// PHP prepended to every run. __hvt_rpc posts a JSON-RPC 2.0 request to the URL from the
// environment, with the run's token in a header, and returns the result, or false with a warning
// when the server is unreachable, the answer is not JSON or it holds an error. $_HVT gets the
// run's variables, an empty array when they are absent or invalid.
const char* kPreludeHead = R"php(<?php
// Functions the Halvetra demo server offers to scripts. Each one calls the
// server that started this script, with a token that is valid for this run only.
if (!function_exists('__hvt_rpc')) {
    function __hvt_rpc(string $method, array $params)
    {
        $body = json_encode(['jsonrpc' => '2.0', 'method' => $method, 'params' => $params, 'id' => 1],
                            JSON_INVALID_UTF8_SUBSTITUTE | JSON_PRESERVE_ZERO_FRACTION);
        $context = stream_context_create(['http' => [
            'method' => 'POST',
            'header' => "Content-Type: application/json\r\nX-Halvetra-Script-Token: " . getenv('HALVETRA_RPC_TOKEN') . "\r\n",
            'content' => $body,
            'ignore_errors' => true,
            'timeout' => 120,
        ]]);
        $response = @file_get_contents(getenv('HALVETRA_RPC_URL'), false, $context);
        if ($response === false) {
            trigger_error("$method: the demo server cannot be reached", E_USER_WARNING);
            return false;
        }
        $data = json_decode($response, true);
        if (!is_array($data)) {
            trigger_error("$method: the demo server sent an answer that is not JSON", E_USER_WARNING);
            return false;
        }
        if (isset($data['error'])) {
            trigger_error($data['error']['message'], E_USER_WARNING);
            return false;
        }
        return $data['result'] ?? null;
    }
}
$_HVT = json_decode(getenv('HALVETRA_SCRIPT_VARS') ?: '{}', true) ?: [];
)php";

} // namespace

ScriptEngine::ScriptEngine(DemoServer& server) : m_server(server) {}

// The private folder (home of the runs, the prelude) is made for the first
// run, so that a server that never runs php writes nothing for it.
void ScriptEngine::preparePrivateDir()
{
    // Callers hold m_mutex. m_privateDir is set only after the prelude is written, so a failed
    // write leaves it empty and the next run tries a fresh folder.
    if (!m_privateDir.empty())
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/halvetra-scripts-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder readable only by this user.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("Cannot create a private folder for scripts: " +
                                 std::string(std::strerror(errno)));
    // The prelude is written once, so methods registered after the first run get no PHP wrapper.
    writeFileAtomic(tmpl + "/prelude.php", prelude(), 0600);
    m_privateDir = tmpl;
    m_preludePath = m_privateDir + "/prelude.php";
}

// The list is taken out under the lock and joined outside it, because each async thread locks
// m_mutex as its last step; joining while holding it would deadlock. Removal errors of the folder
// are ignored.
ScriptEngine::~ScriptEngine()
{
    std::list<std::thread> running;
    {
        std::lock_guard lock(m_mutex);
        running.swap(m_async);
    }
    for (auto& t : running)
        if (t.joinable())
            t.join();
    std::error_code ec;
    if (!m_privateDir.empty())
        std::filesystem::remove_all(m_privateDir, ec);
}

std::string ScriptEngine::notInstalledMessage()
{
    return "PHP is not installed on this demo server (php-cli)";
}

// The PATH lookup is cached in m_available (-1 means not yet checked), so php installed after the
// first check goes unnoticed here; runPhp still looks it up again on each run.
bool ScriptEngine::available() const
{
    std::lock_guard lock(m_mutex);
    if (m_available < 0)
        m_available = findOnPath(m_server.config().phpBinary).empty() ? 0 : 1;
    return m_available == 1;
}

// Appends one wrapper per method flagged scriptFunction, forwarding its positional arguments as
// the params array: a method Foo becomes function Foo(...$args) calling __hvt_rpc('Foo', $args).
std::string ScriptEngine::prelude() const
{
    std::string out = kPreludeHead;
    for (const auto& [name, spec] : m_server.dispatcher().methods()) {
        if (!spec.scriptFunction)
            continue;
        out += "if (!function_exists('" + name + "')) { function " + name +
               "(...$args) { return __hvt_rpc('" + name + "', $args); } }\n";
    }
    return out;
}

// runPhp reads the URL at each start; runs started before this is called get an empty URL.
void ScriptEngine::setCallbackUrl(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    m_callbackUrl = url;
}

// Returns -1 for an empty or unknown token, including one whose run has ended, since TokenGuard
// erases it; otherwise the depth given to that run's callbacks.
int ScriptEngine::depthForToken(const std::string& token) const
{
    if (token.empty())
        return -1;
    std::lock_guard lock(m_mutex);
    auto it = m_tokens.find(token);
    return it == m_tokens.end() ? -1 : it->second;
}

// Returns the slots in use or used before, padded with idle entries numbered up to ThreadCount; if
// ThreadCount was lowered, slots beyond it still appear.
std::vector<ScriptThreadInfo> ScriptEngine::threads() const
{
    int64_t count = 10;
    {
        std::lock_guard storeLock(m_server.store().mutex());
        count = m_server.option("ThreadCount");
    }
    std::lock_guard lock(m_mutex);
    std::vector<ScriptThreadInfo> out = m_threads;
    for (int i = static_cast<int>(out.size()); i < count; ++i) {
        ScriptThreadInfo t;
        t.threadID = i + 1;
        out.push_back(t);
    }
    return out;
}

// Grows m_threads up to ThreadCount and never shrinks it, then claims the lowest-numbered idle
// slot (startTime 0) within ThreadCount, so after ThreadCount is lowered the higher slots are
// skipped. The SE_RUNNING event is emitted under the same store lock as the claim.
int ScriptEngine::acquireThread(THVTID scriptID, const std::string& filePath, const std::string& sender)
{
    int64_t count = 10;
    int threadID = 0;
    int64_t start = 0;
    {
        std::lock_guard storeLock(m_server.store().mutex());
        count = m_server.option("ThreadCount");
        start = m_server.store().now();
        std::lock_guard lock(m_mutex);
        while (static_cast<int64_t>(m_threads.size()) < count) {
            ScriptThreadInfo t;
            t.threadID = static_cast<int>(m_threads.size()) + 1;
            m_threads.push_back(t);
        }
        for (auto& t : m_threads) {
            if (t.threadID <= count && t.startTime == 0) {
                t.startTime = start;
                t.scriptID = scriptID;
                t.filePath = filePath;
                t.sender = sender;
                threadID = t.threadID;
                break;
            }
        }
        if (threadID == 0)
            fail("All " + std::to_string(count) + " script threads are busy; try again later");
        m_server.store().emit(scriptID, SE_RUNNING, json::array({sender, filePath, threadID, start}));
    }
    return threadID;
}

// Clears the slot that matches threadID and counts the execution. If none matches, scriptID and
// started stay 0. The elapsed value is the store-time difference times 1000, clamped at zero.
void ScriptEngine::releaseThread(int threadID)
{
    std::lock_guard storeLock(m_server.store().mutex());
    THVTID scriptID = 0;
    int64_t started = 0;
    {
        std::lock_guard lock(m_mutex);
        for (auto& t : m_threads) {
            if (t.threadID != threadID)
                continue;
            scriptID = static_cast<THVTID>(t.scriptID);
            started = t.startTime;
            ++t.executeCount;
            t.startTime = 0;
            t.scriptID = 0;
            t.filePath.clear();
            t.sender.clear();
        }
    }
    const int64_t now = m_server.store().now();
    m_server.store().setScriptExecuted(scriptID, now);
    m_server.store().emit(scriptID, SE_EXECUTE,
                          json::array({0, std::max<int64_t>(0, (now - started) * 1000), threadID, now}));
}

// Spawns php with the given arguments and returns its output, exit code, duration and timeout
// flag; a nonzero exit is not an error here, only failing to start is.
ScriptRunResult ScriptEngine::runPhp(const std::vector<std::string>& args, const std::string& stdinText,
                                     const json& variables, int depth)
{
    const std::string php = findOnPath(m_server.config().phpBinary);
    if (php.empty())
        fail(notInstalledMessage());

    const std::string token = randomToken();
    std::string url;
    {
        std::lock_guard lock(m_mutex);
        preparePrivateDir();
        // Callbacks made with this token count as one level deeper than this run.
        m_tokens[token] = depth + 1;
        url = m_callbackUrl;
    }
    // Erases the token on every way out, including throws, so it is valid only while the run
    // lasts.
    struct TokenGuard
    {
        ScriptEngine* self;
        std::string token;
        ~TokenGuard()
        {
            std::lock_guard lock(self->m_mutex);
            self->m_tokens.erase(token);
        }
    } tokenGuard{this, token};

    // A clean environment: the script sees nothing of the server's own
    // (no credentials), only what it needs to call back.
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                    "LANG=C.UTF-8",
                                    "HOME=" + m_privateDir,
                                    "HALVETRA_RPC_URL=" + url,
                                    "HALVETRA_RPC_TOKEN=" + token,
                                    "HALVETRA_SCRIPT_VARS=" + dumpJson(variables)};
    // At least 1 second. PHP gets this as max_execution_time, and the server kills the run 2
    // seconds later: 30 gives a PHP limit of 30 s and a kill 32 s after spawn.
    const int timeout = std::max(1, m_server.config().scriptTimeoutSeconds);
    // display_errors and html_errors put PHP errors into the captured output; the caller's
    // arguments follow the options, so a script path or "-l path" comes last.
    std::vector<std::string> argv = {php,
                                     "-d",
                                     "short_open_tag=1",
                                     "-d",
                                     "display_errors=1",
                                     "-d",
                                     "html_errors=1",
                                     "-d",
                                     "log_errors=0",
                                     "-d",
                                     "error_reporting=E_ALL",
                                     "-d",
                                     "max_execution_time=" + std::to_string(timeout),
                                     "-d",
                                     "auto_prepend_file=" + m_preludePath};
    argv.insert(argv.end(), args.begin(), args.end());

    int inPipe[2], outPipe[2];
    // O_CLOEXEC keeps the server's pipe ends out of child processes; dup2 onto fds 0 to 2 clears
    // the flag on the copies the child uses.
    if (::pipe2(inPipe, O_CLOEXEC) != 0)
        fail(std::string("Cannot start PHP: ") + std::strerror(errno));
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        fail(std::string("Cannot start PHP: ") + std::strerror(errno));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    // stderr shares the stdout pipe, so both arrive interleaved in one string.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    const std::string workDir = m_server.files().scriptsDir();
    // A glibc extension: the script runs in the scripts folder, so relative paths resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals and default handling for SIGPIPE, SIGINT and
    // SIGTERM, whatever the server set; a process group of its own lets kill(-pid) reach the
    // script and everything it started.
    sigset_t noSignals, defaults;
    sigemptyset(&noSignals);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> cargv, cenv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    pid_t pid = 0;
    const int64_t started = nowMs();
    int rc = posix_spawn(&pid, php.c_str(), &actions, &attr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    if (rc != 0) {
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        fail(std::string("Cannot start PHP: ") + std::strerror(rc));
    }

    ScriptRunResult result;
    int inFd = inPipe[1];
    int outFd = outPipe[0];
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    size_t written = 0;
    // Empty input is closed at once, so a script reading stdin sees end of file immediately.
    if (stdinText.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    const int64_t deadline = started + (timeout + 2) * 1000LL;
    bool truncated = false;
    char buffer[65536];
    while (outFd >= 0) {
        pollfd fds[2];
        int n = 0;
        fds[n++] = {outFd, POLLIN, 0};
        if (inFd >= 0)
            fds[n++] = {inFd, POLLOUT, 0};
        // Waits at most one second per poll so the deadline is rechecked.
        int64_t left = deadline - nowMs();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        int ready = ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<int64_t>(left, 1000)));
        // A poll error other than EINTR ends the loop without timedOut; output read so far is
        // returned.
        if (ready < 0 && errno != EINTR)
            break;
        // POLLERR and POLLHUP also lead to a write, which then fails and drops the rest of the
        // input; any write error other than EAGAIN or EINTR treats the input as sent.
        if (n > 1 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = ::write(inFd, stdinText.data() + written, stdinText.size() - written);
            if (w > 0)
                written += static_cast<size_t>(w);
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                written = stdinText.size();
            if (written >= stdinText.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
        // Reading goes on past the cap so the child is never blocked on a full pipe. With 10 bytes
        // of room and 64 KB read, 10 bytes are kept and truncated is set.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t r = ::read(outFd, buffer, sizeof buffer);
            if (r > 0) {
                size_t room = kMaxOutput > result.output.size() ? kMaxOutput - result.output.size() : 0;
                result.output.append(buffer, std::min(room, static_cast<size_t>(r)));
                if (static_cast<size_t>(r) > room)
                    truncated = true;
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(outFd);
                outFd = -1;
            }
        }
    }
    if (inFd >= 0)
        ::close(inFd);
    if (outFd >= 0)
        ::close(outFd);
    // Killing the group first keeps waitpid from hanging on a script that outran the deadline.
    if (result.timedOut)
        ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Anything the script left running in its process group goes too.
    ::kill(-pid, SIGKILL);
    // Shell convention for signal deaths: SIGKILL gives 128+9 = 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.durationMs = nowMs() - started;
    // Notes go after the cut, so the output can end slightly past kMaxOutput.
    if (truncated)
        result.output += "\n[output cut after 16 MB]";
    if (result.timedOut)
        result.output += "\nScript stopped: it ran longer than " + std::to_string(timeout) + " seconds";
    return result;
}

// Runs PHP source fed on stdin with no file argument; SELF and the slot's script id are 0. A
// missing SENDER defaults to RunScript, and a non-string SENDER is shown as RunScript in the slot
// but left unchanged in the variables. The slot is released on success and on any exception.
std::string ScriptEngine::runText(const std::string& text, const json& variables, int depth)
{
    if (!available())
        fail(notInstalledMessage());
    if (depth >= kMaxDepth)
        fail("Scripts may start other scripts only " + std::to_string(kMaxDepth) + " levels deep");
    json vars = variables.is_object() ? variables : json::object();
    if (!vars.contains("SENDER"))
        vars["SENDER"] = "RunScript";
    vars["SELF"] = 0;
    int thread =
        acquireThread(0, "", vars["SENDER"].is_string() ? vars["SENDER"].get<std::string>() : "RunScript");
    vars["THREAD"] = thread;
    ScriptRunResult result;
    try {
        result = runPhp({}, text, vars, depth);
    } catch (...) {
        releaseThread(thread);
        throw;
    }
    releaseThread(thread);
    return result.output;
}

// The script's path is resolved under the store lock; the file check sits inside the try so a
// missing file still releases the slot. Output is returned whatever the exit code or timeout.
std::string ScriptEngine::runScript(THVTID scriptID, const json& variables, int depth)
{
    if (!available())
        fail(notInstalledMessage());
    if (depth >= kMaxDepth)
        fail("Scripts may start other scripts only " + std::to_string(kMaxDepth) + " levels deep");
    std::string path;
    {
        std::lock_guard lock(m_server.store().mutex());
        const DemoObject& o = m_server.store().getKind(scriptID, otScript);
        path = m_server.files().scriptPath(o.script().file);
    }
    json vars = variables.is_object() ? variables : json::object();
    if (!vars.contains("SENDER"))
        vars["SENDER"] = "RunScript";
    vars["SELF"] = scriptID;
    int thread = acquireThread(scriptID, path,
                               vars["SENDER"].is_string() ? vars["SENDER"].get<std::string>() : "RunScript");
    vars["THREAD"] = thread;
    ScriptRunResult result;
    try {
        if (!fileExists(path))
            fail("The file of script #" + std::to_string(scriptID) + " is missing");
        result = runPhp({path}, std::string(), vars, depth);
    } catch (...) {
        releaseThread(thread);
        throw;
    }
    releaseThread(thread);
    return result.output;
}

// Availability, depth and the script's existence are checked here, so those errors reach the
// caller; only the run itself happens on the new thread.
void ScriptEngine::runScriptAsync(THVTID scriptID, const json& variables, int depth)
{
    if (!available())
        fail(notInstalledMessage());
    if (depth >= kMaxDepth)
        fail("Scripts may start other scripts only " + std::to_string(kMaxDepth) + " levels deep");
    {
        std::lock_guard storeLock(m_server.store().mutex());
        m_server.store().getKind(scriptID, otScript);
    }
    std::lock_guard lock(m_mutex);
    // Join runs that have ended, so the list does not grow.
    for (auto it = m_async.begin(); it != m_async.end();) {
        auto done = std::find(m_finished.begin(), m_finished.end(), it->get_id());
        if (done != m_finished.end()) {
            it->join();
            m_finished.erase(done);
            it = m_async.erase(it);
        } else {
            ++it;
        }
    }
    // The thread holds its own copy of the variables and records its id in m_finished as its last
    // step; the next async call or the destructor joins it.
    m_async.emplace_back([this, scriptID, variables, depth] {
        try {
            runScript(scriptID, variables, depth);
        } catch (const std::exception&) {
            // Nobody waits for the answer; failures show as the missing effect.
        }
        std::lock_guard doneLock(m_mutex);
        m_finished.push_back(std::this_thread::get_id());
    });
}

// Runs php -l on the file at depth 0 with no variables. Without php it returns true, so the check
// is skipped.
bool ScriptEngine::lint(const std::string& path)
{
    if (!available())
        return true;
    ScriptRunResult result = runPhp({"-l", path}, std::string(), json::object(), 0);
    return result.exitCode == 0;
}

} // namespace demo
