/*
 * Answers SSDP M-SEARCH datagrams. start binds a UDP socket to port 1900 on the multicast group
 * address, joins the group on the listening interface, creates a wake pipe and runs run on a
 * thread. run polls the socket and the pipe, passes each datagram to answer and sends any reply
 * back by unicast to the sender. stop wakes the thread through the pipe, joins it and then closes
 * all three descriptors; the destructor calls it. The device uuid is drawn at random in the
 * constructor, so each responder has its own.
 */
#include "demoserver/ssdp_responder.h"
#include "demoserver/text_util.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace demo {

namespace {

constexpr const char* kGroup = "239.255.255.250";
constexpr int kPort = 1900;

// Value of a header (case-insensitive name), trimmed; empty when absent.
std::string header(const std::string& message, const std::string& name)
{
    // The search runs on a lowered copy, and the same offsets are then used on the original text,
    // so the value keeps its own case.
    const std::string low = lower(message);
    // The leading newline means only header lines match, never the request line. Only the first
    // matching header is used.
    const std::string key = "\n" + lower(name) + ":";
    size_t pos = low.find(key);
    if (pos == std::string::npos)
        return {};
    pos += key.size();
    size_t end = message.find_first_of("\r\n", pos);
    std::string value = message.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // A value made only of blanks is cleared by the first erase. find_last_not_of then returns
    // npos, and npos + 1 wraps to 0, so the second erase is harmless.
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    return value;
}

std::string makeUuid()
{
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1)
        throw std::runtime_error("Cannot create an SSDP device id");
    // These bit settings mark a random version 4 UUID with the standard variant, as RFC 4122
    // defines them.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits plus 4 hyphens plus the terminating zero make 37 characters.
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

} // namespace

SsdpResponder::SsdpResponder(std::string name, std::string listenAddress, int port, bool tls,
                             std::string version)
    : m_name(std::move(name)), m_listen(std::move(listenAddress)), m_port(port), m_tls(tls),
      m_version(std::move(version)), m_uuid(makeUuid())
{
}

SsdpResponder::~SsdpResponder()
{
    stop();
}

std::string SsdpResponder::locationHost(const std::string& requester) const
{
    in_addr fixed{};
    if (inet_pton(AF_INET, m_listen.c_str(), &fixed) == 1 && fixed.s_addr != htonl(INADDR_ANY))
        return m_listen;
    // Listening on every address: answer with the one the requester reaches us by.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::string out = "127.0.0.1";
    if (fd >= 0) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(kPort);
        // Connecting a UDP socket sends nothing; it only makes the kernel choose a route and a
        // local address. getsockname then reports the address on the interface that faces the
        // requester. Any failure leaves 127.0.0.1.
        if (inet_pton(AF_INET, requester.c_str(), &peer.sin_addr) == 1 &&
            ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
            sockaddr_in local{};
            socklen_t len = sizeof local;
            char text[INET_ADDRSTRLEN];
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
                inet_ntop(AF_INET, &local.sin_addr, text, sizeof text))
                out = text;
        }
        ::close(fd);
    }
    return out;
}

std::string SsdpResponder::answer(const std::string& datagram, const std::string& requesterAddress) const
{
    // The datagram must begin with exactly this request line; rfind at position 0 is a prefix
    // test.
    if (datagram.rfind("M-SEARCH * HTTP/1.1", 0) != 0)
        return {};
    if (lower(header(datagram, "MAN")).find("ssdp:discover") == std::string::npos)
        return {};
    const std::string st = header(datagram, "ST");
    // An ST missing or empty, ssdp:all or upnp:rootdevice (compared case-sensitively) gets an
    // answer; the reply always names upnp:rootdevice as its ST.
    if (!st.empty() && st != "ssdp:all" && st != "upnp:rootdevice")
        return {};
    const std::string location = std::string(m_tls ? "https://" : "http://") +
                                 locationHost(requesterAddress) + ":" + std::to_string(m_port) + "/upnp/";
    return "HTTP/1.1 200 OK\r\n"
           "CACHE-CONTROL: max-age=1800\r\n"
           "EXT:\r\n"
           "LOCATION: " +
           location +
           "\r\n"
           "SERVER: Linux UPnP/1.0 Halvetra/" +
           m_version +
           "\r\n"
           "ST: upnp:rootdevice\r\n"
           "USN: uuid:" +
           m_uuid +
           "::upnp:rootdevice\r\n"
           "X-HALVETRA-NAME: " +
           m_name + "\r\n\r\n";
}

void SsdpResponder::start()
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::runtime_error(std::string("SSDP: cannot open a socket: ") + std::strerror(errno));
    // Results are ignored. These options let other SSDP listeners on the host share port 1900;
    // without them, bind fails whenever another listener is already there.
    int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kPort);
    inet_pton(AF_INET, kGroup, &addr.sin_addr); // only datagrams sent to the group
    // On failure the socket is closed and m_fd reset before throwing, so stop later finds nothing
    // open.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::string why = std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        throw std::runtime_error("SSDP: cannot listen on " + std::string(kGroup) + ":1900: " + why);
    }
    ip_mreq group{};
    inet_pton(AF_INET, kGroup, &group.imr_multiaddr);
    in_addr iface{};
    // An address that is not IPv4 text joins on INADDR_ANY, leaving the kernel to choose the
    // interface.
    if (inet_pton(AF_INET, m_listen.c_str(), &iface) != 1)
        iface.s_addr = htonl(INADDR_ANY);
    group.imr_interface = iface;
    if (::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        std::string why = std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        throw std::runtime_error("SSDP: cannot join the multicast group on " + m_listen + ": " + why);
    }
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("SSDP: cannot create a pipe");
    // The thread starts last, after the socket, the membership and the pipe all exist.
    m_thread = std::thread([this] { run(); });
}

void SsdpResponder::stop()
{
    if (m_thread.joinable()) {
        // Any byte on the pipe wakes poll in run, which then returns. The (void)! discards the
        // result of write without a compiler warning.
        char c = 1;
        (void)!::write(m_wake[1], &c, 1);
        // The join comes before closing the descriptors, so run never polls a descriptor that has
        // already been closed.
        m_thread.join();
    }
    // Each descriptor is reset to -1 after closing, so a second stop, for example from the
    // destructor after an explicit one, closes nothing twice.
    for (int* fd : {&m_fd, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void SsdpResponder::run()
{
    char buffer[2048];
    while (true) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // No timeout: the loop only wakes for a datagram or the pipe. An interrupted poll is
        // retried, and any other error ends the thread.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the pipe, including a hangup, ends the loop.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // A datagram longer than the 2048-byte buffer is cut short by recvfrom.
        ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0)
            continue;
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &from.sin_addr, text, sizeof text))
            continue;
        const std::string reply = answer(std::string(buffer, static_cast<size_t>(n)), text);
        if (reply.empty())
            continue;
        // Answers go back by unicast to where the search came from.
        ::sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}

} // namespace demo
