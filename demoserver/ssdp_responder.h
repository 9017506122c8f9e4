// Answers SSDP searches (M-SEARCH on 239.255.255.250:1900) so that the
// console's connection wizard finds the demo server. Only started with
// --ssdp; it joins the multicast group on the interface of the listening
// address (the loopback interface for 127.0.0.1), never by default.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace demo {

class SsdpResponder
{
public:
    SsdpResponder(std::string name, std::string listenAddress, int port, bool tls, std::string version);
    ~SsdpResponder();
    SsdpResponder(const SsdpResponder&) = delete;
    SsdpResponder& operator=(const SsdpResponder&) = delete;

    // Opens the socket and starts answering; throws std::runtime_error.
    void start();
    void stop();

    // The answer to a search from `requesterAddress` (IPv4 text); empty when
    // the datagram is not a search this server answers.
    std::string answer(const std::string& datagram, const std::string& requesterAddress) const;

private:
    void run();
    std::string locationHost(const std::string& requesterAddress) const;

    std::string m_name;
    std::string m_listen;
    int m_port;
    bool m_tls;
    std::string m_version;
    std::string m_uuid;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace demo
