// Drills against halvetra-demo-server on 127.0.0.1, bounded in count and
// time, printing figures:
//
//   hvt-demo-drill connections SERVER [--idle N] [--slow N] [--calls N] [--limit S]
//     latency of a small call on a fresh connection, alone and while N idle
//     keep-alive sockets and N slow-header sockets (one header byte a second)
//     are held open.
//   hvt-demo-drill rate SERVER [--writers N] [--seconds S] [--data 0|1]
//     writes per second of writers setting values on variables of their own,
//     with a data folder (journal) or without (in memory).
//   hvt-demo-drill crash SERVER [--kills N] [--writers N] [--seconds S]
//     writers set increasing values on variables of their own through
//     keep-alive connections; the server is killed (SIGKILL) while they run
//     and started again on the same data folder. Counts the answered writes
//     that are missing after the restart, and the write rate.
//
// SERVER is the path of halvetra-demo-server; it is started with --port 0.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time as fractional seconds.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- the server process ---------------------------------------------------

class ServerProcess
{
public:
    // Forks and execs the server with "--port 0" in front of the given arguments and its stdout on
    // a pipe, then reads the first line. Anything other than "listening on …:PORT" kills the child
    // and throws; otherwise the port is the number after the last colon.
    ServerProcess(const std::string& path, std::vector<std::string> args)
    {
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(path.c_str()));
            // execv takes non-const char* pointers; these strings and the argument copies stay
            // alive until execv replaces the process.
            static std::string port0[] = {"--port", "0"};
            argv.push_back(port0[0].data());
            argv.push_back(port0[1].data());
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            // Reached only if execv fails; the parent then reads end of stream, gets an empty line
            // and throws.
            _exit(127);
        }
        ::close(out[1]);
        // "listening on 127.0.0.1:PORT"
        std::string line;
        char c;
        // One byte at a time, so nothing past the first newline is consumed; end of stream ends
        // the loop with whatever was read.
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        m_out = out[0];
        auto colon = line.rfind(':');
        // rfind with position 0 is a prefix test.
        if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
            kill(SIGKILL);
            throw std::runtime_error("the server did not start: " + line);
        }
        m_port = std::atoi(line.c_str() + colon + 1);
    }
    // Stops the server with SIGTERM unless kill already ran.
    ~ServerProcess() { kill(SIGTERM); }
    int port() const { return m_port; }
    // Sends the signal and waits for the process to end. m_pid is set to -1 so a second kill, e.g.
    // the destructor after a SIGKILL, does nothing; the pipe's read end is closed here too.
    void kill(int signal)
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        ::close(m_out);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

// ---- a minimal keep-alive HTTP client --------------------------------------

int connectTo(int port)
{
    // SOCK_CLOEXEC keeps client sockets out of server processes started later with fork and execv.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    // TCP_NODELAY sends each small request at once, so Nagle's delay does not end up in the
    // measured latencies.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection returns -1 instead of throwing; callers treat a negative descriptor as
    // no connection.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Loops over partial sends; MSG_NOSIGNAL turns a write to a closed peer into an error return, and
// any error or zero-byte send gives false.
bool sendAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Posts one JSON-RPC call and reads the answer; nullopt on a closed
// connection or when `limit` seconds pass.
std::optional<std::string> call(int fd, const std::string& body, double limit)
{
    std::string request = "POST /api/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!sendAll(fd, request))
        return std::nullopt;
    // One deadline for the whole answer, not for each read.
    const auto deadline = Clock::now() + std::chrono::duration<double>(limit);
    std::string in;
    size_t headEnd = std::string::npos, total = 0;
    char buf[16384];
    for (;;) {
        // The head is searched for once. total is head length + 4 + Content-Length: a head ending
        // at offset 60 with "Content-Length: 42" gives 106. Without the header the body counts as
        // empty; only the two spellings shown are recognised.
        if (headEnd == std::string::npos) {
            headEnd = in.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                auto cl = in.find("Content-Length: ");
                if (cl == std::string::npos)
                    cl = in.find("content-length: ");
                total = headEnd + 4 +
                        (cl == std::string::npos ? 0 : std::strtoul(in.c_str() + cl + 16, nullptr, 10));
            }
        }
        // Only the body is returned, and one request is outstanding at a time, so the keep-alive
        // connection can take the next call.
        if (headEnd != std::string::npos && in.size() >= total)
            return in.substr(headEnd + 4, total - headEnd - 4);
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or interruption loops back to the deadline check.
        if (::poll(&p, 1, left) <= 0)
            continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // recv returning 0 means the server closed the connection.
        if (n <= 0)
            return std::nullopt;
        in.append(buf, static_cast<size_t>(n));
    }
}

// JSON-RPC 2.0 request with id 1; params must already be JSON text, usually an array.
std::string rpc(const std::string& method, const std::string& params)
{
    return "{\"jsonrpc\":\"2.0\",\"method\":\"" + method + "\",\"params\":" + params + ",\"id\":1}";
}

// The result member of an answer as text ("" when there is none).
std::string resultOf(const std::string& answer)
{
    // The text between "result": and the last ,"id" of the answer:
    // {"jsonrpc":"2.0","result":42,"id":1} gives "42". It depends on id following result.
    auto at = answer.find("\"result\":");
    if (at == std::string::npos)
        return {};
    auto end = answer.rfind(",\"id\"");
    return answer.substr(at + 9, end - at - 9);
}

// The search starts at index 3, after the program, the drill name and the server path; atoi turns
// a non-number into 0.
int argValue(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 3; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// ---- connections -----------------------------------------------------------

// Latency of fresh-connection calls; -1 for a call that got no answer in time.
std::vector<double> timeCalls(int port, int calls, double limit)
{
    // Each call uses a new connection, so a time covers connect, request and answer; a failed
    // connect or a missing answer within limit is recorded as -1.
    std::vector<double> out;
    for (int i = 0; i < calls; ++i) {
        auto start = Clock::now();
        int fd = connectTo(port);
        bool ok = fd >= 0 && call(fd, rpc("HVT_GetKernelVersion", "[]"), limit).has_value();
        out.push_back(ok ? secondsSince(start) : -1.0);
        if (fd >= 0)
            ::close(fd);
    }
    return out;
}

void printCalls(const char* label, const std::vector<double>& times, double limit)
{
    std::printf("%-44s", label);
    for (double t : times) {
        if (t < 0)
            std::printf("  >%.0f s (no answer)", limit);
        else
            std::printf("  %.1f ms", t * 1000.0);
    }
    std::printf("\n");
}

int drillConnections(const std::string& server, int argc, char** argv)
{
    const int idle = argValue(argc, argv, "--idle", 500);
    const int slow = argValue(argc, argv, "--slow", 40);
    const int calls = argValue(argc, argv, "--calls", 3);
    // Read as a whole number of seconds.
    const double limit = argValue(argc, argv, "--limit", 60);
    ServerProcess process(server, {"--demo"});
    const int port = process.port();

    printCalls("small call, nothing else open:", timeCalls(port, calls, limit), limit);

    // Idle keep-alive sockets: one call each, then silence.
    std::vector<int> idleSockets;
    auto start = Clock::now();
    // Opening stops at the first refused connection.
    for (int i = 0; i < idle; ++i) {
        int fd = connectTo(port);
        if (fd < 0)
            break;
        idleSockets.push_back(fd);
        // Only the first few get their call answered before the pool is full;
        // the rest send theirs and are left waiting, as idle clients are.
        std::string body = rpc("HVT_GetKernelVersion", "[]");
        // The request is sent but its answer is never read, so the socket stays open with a
        // request behind it.
        sendAll(fd, "POST /api/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    std::printf("opened %zu idle keep-alive sockets in %.1f s\n", idleSockets.size(), secondsSince(start));
    printCalls("small call with the idle sockets open:", timeCalls(port, calls, limit), limit);

    // Slow-header sockets: the request head one byte a second.
    std::vector<int> slowSockets;
    for (int i = 0; i < slow; ++i) {
        int fd = connectTo(port);
        if (fd < 0)
            break;
        // The head lacks its closing blank line, so it never completes.
        sendAll(fd, "POST /api/ HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        slowSockets.push_back(fd);
    }
    std::atomic<bool> stop{false};
    // Sends one more header byte on each slow socket about once a second; MSG_DONTWAIT keeps a
    // full send buffer from stalling the loop, and the 100 ms sleeps let stop be seen quickly.
    std::thread trickle([&] {
        while (!stop) {
            for (int fd : slowSockets)
                ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int i = 0; i < 10 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Two seconds for the slow sockets to settle before measuring.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("opened %zu slow-header sockets\n", slowSockets.size());
    printCalls("small call with idle and slow sockets open:", timeCalls(port, calls, limit), limit);
    // The slow sockets a bounded header time has closed by now.
    std::this_thread::sleep_for(std::chrono::seconds(12));
    int closed = 0;
    for (int fd : slowSockets) {
        char c;
        pollfd p{fd, POLLIN, 0};
        // A zero-timeout poll; a socket counts as closed when it is readable and recv reports end
        // of stream or an error.
        if (::poll(&p, 1, 0) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0)
            ++closed;
    }
    std::printf("slow-header sockets closed by the server after 14 s: %d of %zu\n", closed,
                slowSockets.size());
    // The trickle thread is stopped and joined before the descriptors it writes to are closed.
    stop = true;
    trickle.join();
    for (int fd : idleSockets)
        ::close(fd);
    for (int fd : slowSockets)
        ::close(fd);
    return 0;
}

// ---- crash -----------------------------------------------------------------

int drillCrash(const std::string& server, int argc, char** argv)
{
    const int kills = argValue(argc, argv, "--kills", 5);
    const int writers = argValue(argc, argv, "--writers", 4);
    const int seconds = argValue(argc, argv, "--seconds", 3);
    char tmpl[] = "/tmp/hvt-drill-XXXXXX";
    if (!::mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp");
    const std::string data = tmpl;

    std::vector<int> variables;
    // answered[w] is the last value writer w had confirmed; each thread writes only its own slot,
    // and the main thread reads it after the join.
    std::vector<long long> answered(static_cast<size_t>(writers), 0);
    long long totalAnswered = 0, totalLost = 0;
    double writeSeconds = 0;
    // Fixed seed, so the kill times repeat from run to run.
    std::mt19937 random(4711);
    // kills + 1 server starts: round 0 creates the variables, each later round first checks what
    // survived the previous kill, and the last round stops after that check.
    for (int round = 0; round <= kills; ++round) {
        ServerProcess process(server, {"--data", data});
        int fd = connectTo(process.port());
        if (round == 0) {
            // value() throws when no answer comes within 30 s; main reports it as an error.
            for (int w = 0; w < writers; ++w)
                variables.push_back(
                    std::atoi(resultOf(call(fd, rpc("HVT_CreateVariable", "[1]"), 30).value()).c_str()));
            // A slow first state save must not count as lost writes.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        } else {
            long long lost = 0;
            // Missing writes are confirmed values the server no longer has, never negative:
            // answered 1200 and kept 1195 count 5, while kept 1201 (stored but its answer lost)
            // counts 0.
            for (int w = 0; w < writers; ++w) {
                auto v = call(
                    fd, rpc("GetValue", "[" + std::to_string(variables[static_cast<size_t>(w)]) + "]"), 30);
                // No answer is read as nothing kept.
                long long kept = v ? std::atoll(resultOf(*v).c_str()) : 0;
                lost += std::max(0LL, answered[static_cast<size_t>(w)] - kept);
                // The next round goes on from what the server kept.
                answered[static_cast<size_t>(w)] = kept;
            }
            std::printf("restart %d: %lld answered writes missing\n", round, lost);
            totalLost += lost;
        }
        ::close(fd);
        if (round == kills)
            break;
        std::atomic<bool> stop{false};
        std::atomic<long long> count{0};
        std::vector<std::thread> threads;
        auto start = Clock::now();
        for (int w = 0; w < writers; ++w) {
            // Each writer has its own connection and sets consecutive values from answered + 1, so
            // the value kept after a restart shows how many confirmed writes survived.
            threads.emplace_back([&, w] {
                int c = connectTo(process.port());
                long long next = answered[static_cast<size_t>(w)] + 1;
                while (!stop && c >= 0) {
                    auto a = call(c,
                                  rpc("SetValue", "[" + std::to_string(variables[static_cast<size_t>(w)]) +
                                                      "," + std::to_string(next) + "]"),
                                  10);
                    // Only an answer containing "result":true counts; the first failure, normally
                    // the kill, ends the thread.
                    if (!a || a->find("\"result\":true") == std::string::npos)
                        break;
                    answered[static_cast<size_t>(w)] = next++;
                    ++count;
                }
                if (c >= 0)
                    ::close(c);
            });
        }
        // The kill comes between seconds/2 and 1.5 × seconds after the start: seconds 3 gives 1500
        // ms plus 0–2999 ms.
        int ms = seconds * 1000 / 2 + static_cast<int>(random() % static_cast<unsigned>(seconds * 1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        process.kill(SIGKILL);
        // Time is taken at the kill, so the rate covers only the time the server was running.
        const double elapsed = secondsSince(start);
        stop = true;
        for (auto& t : threads)
            t.join();
        std::printf("round %d: %lld writes answered in %.2f s (%.0f/s), then SIGKILL\n", round + 1,
                    count.load(), elapsed, count / elapsed);
        totalAnswered += count;
        writeSeconds += elapsed;
    }
    // The overall rate divides all answered writes by the summed running time of the rounds.
    std::printf("total: %lld answered writes over %d kills, %lld missing after restarts; %.0f writes/s\n",
                totalAnswered, kills, totalLost, totalAnswered / writeSeconds);
    std::filesystem::remove_all(data);
    return 0;
}

// ---- rate -------------------------------------------------------------------

int drillRate(const std::string& server, int argc, char** argv)
{
    const int writers = argValue(argc, argv, "--writers", 4);
    const int seconds = argValue(argc, argv, "--seconds", 5);
    // --data 0 runs the server without a data folder, keeping its state in memory.
    const bool withData = argValue(argc, argv, "--data", 1) != 0;
    char tmpl[] = "/tmp/hvt-drill-XXXXXX";
    if (!::mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp");
    const std::string data = tmpl;
    {
        // The server lives in this block, so its destructor stops it before the folder is removed.
        ServerProcess process(server, withData ? std::vector<std::string>{"--data", data}
                                               : std::vector<std::string>{});
        std::atomic<bool> stop{false};
        std::atomic<long long> count{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&] {
                int c = connectTo(process.port());
                // Each writer makes its own variable; the id text is put into SetValue's params
                // unchanged.
                auto id = resultOf(call(c, rpc("HVT_CreateVariable", "[1]"), 30).value());
                for (long long next = 1; !stop; ++next) {
                    auto a = call(c, rpc("SetValue", "[" + id + "," + std::to_string(next) + "]"), 10);
                    if (!a || a->find("\"result\":true") == std::string::npos)
                        break;
                    ++count;
                }
                ::close(c);
            });
        }
        // The first 500 ms are warm-up; the rate counts only the writes made during the following
        // seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long long before = count;
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double rate = (count - before) / secondsSince(start);
        stop = true;
        for (auto& t : threads)
            t.join();
        std::printf("%d writers, %s: %.0f writes/s\n", writers, withData ? "--data (journal)" : "in memory",
                    rate);
    }
    std::filesystem::remove_all(data);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s connections|crash|rate SERVER [options]\n", argv[0]);
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // SIGPIPE is ignored just before, so a write to a server that has gone returns an error
    // instead of ending the drill.
    try {
        const std::string mode = argv[1];
        // Each drill returns its own exit code; an unknown name falls through to the message below
        // with code 2.
        if (mode == "connections")
            return drillConnections(argv[2], argc, argv);
        if (mode == "crash")
            return drillCrash(argv[2], argc, argv);
        if (mode == "rate")
            return drillRate(argv[2], argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hvt-demo-drill: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown drill %s\n", argv[1]);
    return 2;
}
