// Discovery answers (--ssdp). Multicast is only ever sent inside a network
// namespace this test creates (unshare -rn) whose only interface is the
// loopback; without such a namespace the test is skipped.
#include "tests/support/demo_server_process.h"
#include "tests/support/test_namespace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

const char* kInnerVariable = "HVT_SSDP_TEST_IN_NAMESPACE";

// Sends one datagram to the SSDP group from the loopback address and returns
// the first answer (empty after the time-out).
std::string search(const std::string& payload, int timeoutMs = 2000)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    // IP_MULTICAST_IF picks the loopback as the outgoing interface for the group address, since it
    // is the only interface inside the test namespace.
    in_addr iface{};
    inet_pton(AF_INET, "127.0.0.1", &iface);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &iface, sizeof iface);
    unsigned char ttl = 2;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(1900);
    inet_pton(AF_INET, "239.255.255.250", &group.sin_addr);
    ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    std::string answer;
    pollfd pfd{fd, POLLIN, 0};
    // Waits up to timeoutMs for the first datagram; a time-out or a poll error leaves the answer
    // empty, which callers read as "no answer".
    if (::poll(&pfd, 1, timeoutMs) > 0) {
        char buffer[2048];
        // Only the first datagram is read, and recv cuts it at the 2048-byte buffer.
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            answer.assign(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

// A root-device search with MX 3; the tests below expect an answer to exactly this search target
// and none to another.
const std::string kSearch =
    "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: ssdp:discover\r\nMX: 3\r\n"
    "ST: upnp:rootdevice\r\n\r\n";

} // namespace

TEST(SsdpInNamespace, AnswersSearchesAsTheWizardReadsThem)
{
    // Outside the namespace this test does nothing; SsdpDiscovery starts this binary again inside
    // one with kInnerVariable set, filtered to this suite.
    if (!hvt::testns::InsideTestNamespace(kInnerVariable))
        GTEST_SKIP() << "runs only inside the network namespace made by SsdpDiscovery";
    // Multicast over the loopback must be set up inside the fresh namespace before any search can
    // be answered.
    ASSERT_TRUE(hvt::testns::SetUpLoopbackMulticast());

    // The same checks run for a plain and a TLS server; only the scheme in LOCATION differs.
    for (bool tls : {false, true}) {
        // Parentheses, a blank and a non-ASCII letter in the name check that X-HALVETRA-NAME
        // carries it unchanged.
        QStringList args{QStringLiteral("--ssdp"), QStringLiteral("Hall (North) ä")};
        if (tls)
            args << QStringLiteral("--tls");
        DemoServerProcess server(args);
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const std::string answer = search(kSearch);
        ASSERT_FALSE(answer.empty()) << "no answer to the search";
        // What the connection wizard looks for, in this order.
        EXPECT_NE(answer.find("Halvetra"), std::string::npos);
        const std::string location = std::string("LOCATION: ") + (tls ? "https://" : "http://") +
                                     "127.0.0.1:" + std::to_string(server.port()) + "/upnp/";
        // The name header is searched from the LOCATION match onward, so it must come after
        // LOCATION, as the wizard reads them.
        const size_t at = answer.find(location);
        ASSERT_NE(at, std::string::npos) << answer;
        EXPECT_NE(answer.find("X-HALVETRA-NAME: Hall (North) ä\r\n", at), std::string::npos) << answer;

        // Other datagrams and other search targets get no answer.
        EXPECT_TRUE(search("NOTIFY * HTTP/1.1\r\n\r\n", 500).empty());
        EXPECT_TRUE(
            search("M-SEARCH * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\nST: urn:other:device\r\n\r\n", 500)
                .empty());
    }
}

TEST(SsdpDiscovery, RunsInsideAPrivateNetworkNamespace)
{
    // Runs this test binary again in a new network namespace, restricted to SsdpInNamespace.*,
    // with kInnerVariable set for it.
    const hvt::testns::TInnerRun inner =
        hvt::testns::RunInsideNewNamespace(kInnerVariable, QStringLiteral("SsdpInNamespace.*"));
    // Possible is false when the namespace cannot be made; that skips the test instead of failing
    // it.
    if (!inner.Possible)
        GTEST_SKIP() << "cannot create a network namespace (unshare -rn failed): "
                     << inner.Output.toStdString();
    ASSERT_TRUE(inner.Finished);
    const QString& output = inner.Output;
    EXPECT_EQ(inner.ExitCode, 0) << output.toStdString();
    // Requiring "1 test" passed makes sure the inner test really ran; a skipped inner test would
    // not be counted as passed.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
