// The connection wizard: reading discovery answers, the three lists, the
// relay check against loopback stand-ins, connecting from each tab, and
// discovery of a demo server. Multicast is only ever sent inside a network
// namespace this test creates (unshare -rn) whose only interface is the
// loopback; without one those tests are skipped.
#include "connect/connection_manage_server.h"
#include "connect/connection_wizard.h"
#include "connect/discovery_answer.h"
#include "connect/server_discovery.h"
#include "core/json_rpc.h"
#include "tests/connect/connect_test_support.h"
#include "tests/support/demo_server_process.h"
#include "tests/support/test_namespace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

#include <net/if.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Marker variable shared by RunInsideNewNamespace and InsideTestNamespace, so the
// WizardInNamespace test runs only in the child process the outer test starts.
const char* kInnerVariable = "HVT_WIZARD_TEST_IN_NAMESPACE";

// Polls the condition while processing Qt events in 20 ms slices with 5 ms sleeps, so sockets and
// timers make progress; returns false once the deadline (8 s by default) passes with the condition
// still false.
bool waitFor(const std::function<bool()>& condition, int ms = 8000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Lists each item's text, with " ssl" appended where the item's data is true, so labels and SSL
// flags compare as one QStringList.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i) + (box->itemData(i).toBool() ? QStringLiteral(" ssl") : QString());
    return out;
}

class WizardTest : public ConnectFixture
{
protected:
    void SetUp() override
    {
        ConnectFixture::SetUp();
        TDialogScript::Reset();
        relay.listen(QHostAddress::LocalHost);
        list = std::make_unique<TServerList>(settingsFile());
    }
    // No discovery; the relay check goes to the loopback stand-in.
    TWizardOptions options(bool discovery = false) const
    {
        TWizardOptions o;
        o.Discovery = discovery;
        o.RelayHost = QStringLiteral("127.0.0.1");
        // serverPort is known only after listen in SetUp, so options() must not be called before
        // SetUp.
        o.RelayPort = relay.serverPort();
        // When discovery is on, it searches on the loopback address only.
        if (discovery)
            o.Addresses = {QHostAddress::LocalHost};
        return o;
    }
    // Adds an entry with the given type and SSL flag; the password goes through AddServer, and so
    // into the fixture's keyring.
    void store(const QString& name, const QString& host, int port, TServerType type, bool ssl = false,
               const QString& user = {}, const QString& password = {})
    {
        TServerEntry e;
        e.name = name;
        e.host = host;
        e.port = port;
        e.type = type;
        e.useSSL = ssl;
        e.username = user;
        list->AddServer(e, password);
    }
    // Accepts connections only to be reachable; a test closes it to make the relay unreachable.
    QTcpServer relay;
    std::unique_ptr<TServerList> list;
};

} // namespace

TEST(DiscoveryAnswer, ReadsWhatTheWizardTakes)
{
    // Common answer head; its SERVER line carries the product name that the parser requires.
    const QByteArray head = "HTTP/1.1 200 OK\r\nSERVER: Linux UPnP/1.0 Halvetra/5.0\r\n";
    struct Case
    {
        const char* why;
        QByteArray datagram;
        std::vector<TFoundServer> expected;
    };
    // Each case pairs a datagram with the servers it must yield, an empty list meaning the answer
    // is dropped; http gives UseSSL false and https true, so one answer with both locations yields
    // 3777 plain and 3778 with SSL, and a name counts only after its LOCATION line.
    const std::vector<Case> cases = {
        {"http location, then its name",
         head + "LOCATION: http://192.168.1.20:3777/upnp/d.xml\r\nX-HALVETRA-NAME: Office\r\n\r\n",
         {{"Office", "192.168.1.20", 3777, false}}},
        {"both locations give two servers",
         head + "LOCATION: http://10.0.0.5:3777/upnp/\r\nX-HALVETRA-NAME: Hall (North)\r\n"
                "LOCATION: https://10.0.0.5:3778/upnp/\r\nX-HALVETRA-NAME: Hall (North)\r\n",
         {{"Hall (North)", "10.0.0.5", 3777, false}, {"Hall (North)", "10.0.0.5", 3778, true}}},
        {"name before the location", head + "X-HALVETRA-NAME: A\r\nLOCATION: http://h:1/upnp/\r\n", {}},
        {"no product name", "HTTP/1.1 200 OK\r\nLOCATION: http://h:1/upnp/\r\nX-HALVETRA-NAME: A\r\n", {}},
        {"port not a number drops the answer",
         head + "LOCATION: http://h:37x7/upnp/\r\nX-HALVETRA-NAME: A\r\n",
         {}},
        {"port out of range", head + "LOCATION: http://h:70000/upnp/\r\nX-HALVETRA-NAME: A\r\n", {}},
        {"no host", head + "LOCATION: http://3777/upnp/\r\nX-HALVETRA-NAME: A\r\n", {}},
        {"host with a blank", head + "LOCATION: http://a b:1/upnp/\r\nX-HALVETRA-NAME: A\r\n", {}},
        {"oversized",
         head + "LOCATION: http://h:1/upnp/\r\nX-HALVETRA-NAME: A\r\n" +
             QByteArray(kMaxDiscoveryAnswerBytes, 'x'),
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDiscoveryAnswer(c.datagram), c.expected) << c.why;
    // Pins the search request's exact length, so any change to its text shows up here.
    EXPECT_EQ(DiscoverySearchRequest().size(), 99);

    QString name, host;
    int port = 0;
    // FoundServerText and SplitServerText must round-trip, even with parentheses inside the name,
    // as in "Hall (North)".
    ASSERT_TRUE(SplitServerText(FoundServerText("Hall (North)", "10.0.0.5", 3777), name, host, port));
    EXPECT_EQ(name, "Hall (North)");
    EXPECT_EQ(host, "10.0.0.5");
    EXPECT_EQ(port, 3777);
}

TEST_F(WizardTest, StoredListsAndConnectingFromTheStoredTabs)
{
    // Four entries of three types: two custom, one relayed and one local.
    store("beta", "b.example", 82, stCustom);
    store("Alpha", "a.example", 3777, stCustom, true, "admin", "pw");
    store("Relayed", "home.connect.halvetra.example", 443, stConnect, true);
    store("Known local", "10.0.0.9", 3777, stLocal);

    // options() turns discovery off, so no socket is opened and the local tab can only show found
    // servers.
    TfrmConnectionWizard wizard(*list, options());
    QStringList tried;
    // The first call returns false and later ones true, so only the second attempt closes the
    // wizard.
    wizard.ConnectTo = [&](const TWizardChoice& c) {
        tried << QStringLiteral("%1 %2 %3:%4 %5").arg(c.Index).arg(c.Name, c.Host).arg(c.Port).arg(c.UseSSL);
        return tried.size() > 1; // the first attempt fails: the wizard stays open
    };
    wizard.show();
    EXPECT_EQ(wizard.Discovery(), nullptr);
    EXPECT_EQ(items(wizard.cboCustomServers), QStringList({"Alpha (a.example:3777)", "beta (b.example:82)"}));
    EXPECT_EQ(items(wizard.cboConnectServers), QStringList({"Relayed (home.connect.halvetra.example:443)"}));
    // The stored local entry is not listed on the local tab.
    EXPECT_TRUE(items(wizard.cboLocalServers).isEmpty());
    // Tab 0 is the local tab, 1 the relay tab and 2 the custom tab, as the later clicks show.
    EXPECT_EQ(wizard.pcServers->currentIndex(), 0);
    EXPECT_FALSE(!wizard.lblWhatIsConnect->isHidden());
    ASSERT_TRUE(waitFor([&] { return wizard.RelayState().contains("is reachable"); }))
        << wizard.RelayState().toStdString();

    // The local tab has nothing to connect to.
    wizard.btnConnect->click();
    // Clicking on the empty local tab shows one message and calls ConnectTo not at all.
    EXPECT_EQ(TDialogScript::Texts(), QStringList({"Please select a server first"}));
    EXPECT_TRUE(tried.isEmpty());

    wizard.pcServers->setCurrentIndex(2);
    wizard.btnConnect->click();
    wizard.pcServers->setCurrentIndex(1);
    wizard.btnConnect->click();
    // Each attempt records index, name, host:port and SSL flag; Alpha is stored index 1 and
    // Relayed index 2.
    EXPECT_EQ(tried,
              QStringList({"1 Alpha a.example:3777 1", "2 Relayed home.connect.halvetra.example:443 1"}));
    // The second attempt returned true, so the wizard closed as accepted.
    EXPECT_EQ(wizard.result(), int(QDialog::Accepted));
}

TEST_F(WizardTest, RelayThatDoesNotAnswerIsReportedAndOptionsRefreshTheLists)
{
    TWizardOptions o = options();
    // Closing after options() keeps the port number in the options but leaves nothing listening on
    // it.
    relay.close(); // nothing listens there now
    TfrmConnectionWizard wizard(*list, o);
    wizard.show();
    EXPECT_TRUE(!wizard.lblWhatIsConnect->isHidden()); // no relayed server stored
    ASSERT_TRUE(waitFor([&] { return wizard.RelayState().contains("No relay service is reachable"); }))
        << wizard.RelayState().toStdString();

    // The options button opens the manage dialog; its handler pushes the add dialog's handler just
    // before NewServer opens that dialog, so each handler answers the dialog opened next.
    TDialogScript::PushDialog([&](QDialog& d) {
        auto& manage = dynamic_cast<TfrmConnectionManageServer&>(d);
        TDialogScript::PushDialog([](QDialog& add) {
            auto& a = dynamic_cast<TfrmConnectionAddServer&>(add);
            a.edName->setText("New one");
            a.edAddress->setText("n.example");
            // Only name and address are filled, and the list later shows port 3777 for the new
            // entry.
            return int(QDialog::Accepted);
        });
        manage.NewServer();
        return int(QDialog::Accepted);
    });
    wizard.btnOptions->click();
    // After the options dialog closes, the lists are rebuilt from the stored list and the new
    // entry is selected.
    EXPECT_EQ(items(wizard.cboCustomServers), QStringList({"New one (n.example:3777)"}));
    EXPECT_EQ(wizard.cboCustomServers->currentIndex(), 0);
}

TEST_F(WizardTest, FoundServersAreListedOnceAndOnlyRetypeAnExactlyMatchingEntry)
{
    // Entry 0 matches a found server exactly by host and port; entry 1 differs from a later answer
    // only in letter case.
    store("Office", "192.168.1.20", 3777, stCustom, false, "admin", "pw");
    store("Office upper", "OFFICE.example", 3777, stCustom);
    TfrmConnectionWizard wizard(*list, options());
    wizard.show();
    const TFoundServer office{"Office", "192.168.1.20", 3777, true};
    // Repeated answers are listed once, while the same host and port with another SSL flag gives a
    // second item.
    wizard.AddFoundServer(office);
    wizard.AddFoundServer(office); // every search answers again
    wizard.AddFoundServer({"Office", "192.168.1.20", 3777, false});
    wizard.AddFoundServer({"Other", "office.example", 3777, false});
    EXPECT_EQ(items(wizard.cboLocalServers),
              QStringList({"Office (192.168.1.20:3777) ssl", "Office (192.168.1.20:3777)",
                           "Other (office.example:3777)"}));
    // The exact match became a local server, address and credentials kept,
    // and was saved; the entry differing in letter case is unchanged.
    TServerList reread(settingsFile());
    // The entry's type is optional, hence the comparison with std::optional<int>.
    EXPECT_EQ(reread.GetServers()[0].type, std::optional<int>(stLocal));
    EXPECT_EQ(reread.GetServers()[0].host, "192.168.1.20");
    EXPECT_EQ(reread.GetServers()[0].username, "admin");
    EXPECT_EQ(reread.GetServers()[1].type, std::optional<int>(stCustom));

    // Connecting to a found server uses the stored entry's SSL flag and
    // credentials, not the answer's; an unstored one keeps its found name.
    std::vector<TWizardChoice> tried;
    wizard.ConnectTo = [&](const TWizardChoice& c) {
        tried.push_back(c);
        return false;
    };
    wizard.cboLocalServers->setCurrentIndex(0); // the https item
    wizard.btnConnect->click();
    wizard.cboLocalServers->setCurrentIndex(2);
    wizard.btnConnect->click();
    ASSERT_EQ(tried.size(), 2u);
    EXPECT_EQ(tried[0].Index, 0);
    // The answer offered SSL, but stored entry 0 has useSSL false, and the stored flag wins.
    EXPECT_FALSE(tried[0].UseSSL);
    // SearchServer ignores case: the "Other" answer finds the stored entry.
    EXPECT_EQ(tried[1].Index, 1);
    // The host passed on is the stored one, not the answer's lower-case form.
    EXPECT_EQ(tried[1].Host, "OFFICE.example");
}

TEST_F(WizardTest, DatagramsAreReadInSlicesAndOversizedOnesIgnored)
{
    // One socket, bound to the loopback address only.
    TServerDiscovery discovery({QHostAddress::LocalHost});
    ASSERT_EQ(discovery.SocketCount(), 1);
    QList<TFoundServer> found;
    QObject::connect(&discovery, &TServerDiscovery::Found, [&](const TFoundServer& s) { found << s; });
    // The listener's port, learnt from the search it sends (to loopback
    // here: the stand-in answers by unicast as a responder would).
    QUdpSocket responder;
    ASSERT_TRUE(responder.bind(QHostAddress::LocalHost, 0));
    // The listener is the discovery object's child socket, found by type so its port can be
    // addressed.
    auto* socket = discovery.findChild<QUdpSocket*>();
    ASSERT_NE(socket, nullptr);
    const QByteArray good = "HTTP/1.1 200 OK\r\nSERVER: Halvetra\r\nLOCATION: http://127.0.0.1:%1/upnp/\r\n"
                            "X-HALVETRA-NAME: S%1\r\n\r\n";
    // This datagram exceeds kMaxDiscoveryAnswerBytes even though it contains the product name, and
    // must yield nothing.
    responder.writeDatagram(QByteArray(kMaxDiscoveryAnswerBytes + 1, 'H') + "Halvetra",
                            QHostAddress::LocalHost, socket->localPort());
    // Three slices' worth of answers, each naming its own port from 1 to count, checks that
    // reading continues slice after slice until all are handled.
    const int count = 3 * TServerDiscovery::kDatagramsPerSlice;
    for (int i = 1; i <= count; ++i)
        responder.writeDatagram(QByteArray(good).replace("%1", QByteArray::number(i)),
                                QHostAddress::LocalHost, socket->localPort());
    ASSERT_TRUE(waitFor([&] { return found.size() == count; })) << found.size();
    // With exactly count servers found and the first on port 1, the oversized datagram added
    // nothing and order was kept.
    EXPECT_EQ(found.front().Port, 1);
}

TEST(WizardInNamespace, FindsTheDemoServerAndConnectsFromTheLocalTab)
{
    // Outside the namespace this test skips; WizardDiscovery reruns it inside one.
    if (!hvt::testns::InsideTestNamespace(kInnerVariable))
        GTEST_SKIP() << "runs only inside the network namespace made by WizardDiscovery";
    // The namespace's loopback must carry multicast before the wizard's search can reach the demo
    // server.
    ASSERT_TRUE(hvt::testns::SetUpLoopbackMulticast());

    // A private settings file and an in-memory keyring stand in for the fixture, which this plain
    // TEST does not have.
    QTemporaryDir dir;
    TMemoryPasswordStore keyring;
    SetPasswordStore(&keyring);
    TServerList list(dir.filePath("Halvetra.conf"));
    // The demo server answers discovery under the name given after --ssdp.
    DemoServerProcess server({QStringLiteral("--ssdp"), QStringLiteral("Hall (North)")});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();

    QTcpServer relay;
    relay.listen(QHostAddress::LocalHost);
    TWizardOptions o;
    o.Addresses = {QHostAddress::LocalHost};
    o.RelayHost = QStringLiteral("127.0.0.1");
    o.RelayPort = relay.serverPort();
    TfrmConnectionWizard wizard(list, o);
    bool connected = false;
    // Connecting makes a real JSON-RPC call to the demo server; a non-empty kernel version counts
    // as success.
    wizard.ConnectTo = [&](const TWizardChoice& c) {
        InitializeRPC(c.Host, c.Port, c.UseSSL, 0, QString(), QString(), QString());
        connected = !fromJson(CallRPC("HVT_GetKernelVersion")).isEmpty();
        return connected;
    };
    wizard.show();
    ASSERT_NE(wizard.Discovery(), nullptr);
    EXPECT_TRUE(wizard.Discovery()->SetupErrors().isEmpty());
    const QString item = QStringLiteral("Hall (North) (127.0.0.1:%1)").arg(server.port());
    ASSERT_TRUE(waitFor([&] { return items(wizard.cboLocalServers).contains(item); }))
        << items(wizard.cboLocalServers).join(", ").toStdString();
    // The search indicator stays shown while discovery runs.
    EXPECT_FALSE(wizard.aiSearching->isHidden());
    wizard.btnConnect->click();
    EXPECT_TRUE(connected);
    EXPECT_EQ(wizard.Choice()->Name, "Hall (North)");
    EXPECT_TRUE(server.recordedMethods().contains("HVT_GetKernelVersion"));
    // Closing the wizard closes its sockets.
    EXPECT_EQ(wizard.Discovery(), nullptr);
    // The keyring is a local object, so the global pointer is cleared before it goes out of scope.
    SetPasswordStore(nullptr);
}

TEST(WizardDiscovery, RunsInsideAPrivateNetworkNamespace)
{
    // Reruns this binary filtered to WizardInNamespace.* inside a fresh namespace and collects its
    // exit code and output.
    const hvt::testns::TInnerRun inner =
        hvt::testns::RunInsideNewNamespace(kInnerVariable, QStringLiteral("WizardInNamespace.*"));
    if (!inner.Possible)
        GTEST_SKIP() << "cannot create a network namespace (unshare -rn failed): "
                     << inner.Output.toStdString();
    ASSERT_TRUE(inner.Finished);
    const QString& output = inner.Output;
    EXPECT_EQ(inner.ExitCode, 0) << output.toStdString();
    // Requiring gtest's "1 test" passed line rules out an inner run that only skipped.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

#ifdef HVT_WIZARD_WITH_SHELL
#include "shell/connect_services.h"
#include "shell/server_connection.h"

// The start-up's choice of server: a start without one goes to the wizard
// (also after a failed attempt); a start that named a server gets the
// stored list, and no discovery socket is opened.
TEST_F(WizardTest, StartWithoutAServerChoosesInTheWizard)
{
    // One stored custom entry with credentials, which the chooser must hand back.
    store("Office", "192.168.1.20", 3777, stCustom, false, "admin", "pw");
    // hooks.Assign sets the global connection services and the wizard defaults for this test, the
    // defaults without discovery.
    hooks.Assign(TConnectionServices::instance(), TConnectionServices());
    hooks.Assign(ConnectionWizardDefaults(), options());
    InstallConnectServices(*list);
    auto& services = TConnectionServices::instance();

    QStringList shown;
    // Handler for each wizard: records whether discovery is on and any prompt text, then connects
    // from the custom tab.
    auto pickCustom = [&](QDialog& d) {
        auto& wizard = dynamic_cast<TfrmConnectionWizard&>(d);
        wizard.show();
        shown << (wizard.Discovery() ? "discovery" : "no discovery");
        if (auto* prompt = wizard.findChild<QLabel*>("lblPrompt"))
            shown << prompt->text();
        wizard.pcServers->setCurrentIndex(2);
        wizard.btnConnect->click();
        return wizard.result();
    };
    TDialogScript::PushDialog(pickCustom);
    // With no server named at start, ChooseServer opens the wizard and returns stored entry 0 with
    // its user and keyring password.
    std::optional<TStoredServer> picked = services.ChooseServer(nullptr, nullptr, -1);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->Index, 0);
    EXPECT_EQ(picked->Username, "admin");
    EXPECT_EQ(picked->Password, "pw");

    TServerConnection failed;
    failed.Host = "192.168.1.20";
    failed.Port = 3777;
    TDialogScript::PushDialog(pickCustom);
    EXPECT_TRUE(services.ChooseServer(nullptr, &failed, 0));
    // Three texts mean the first wizard had no lblPrompt child and the second had one, whose text
    // is shown[2].
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], "no discovery");
    EXPECT_TRUE(shown[2].contains("not connected to 192.168.1.20")) << shown[2].toStdString();

    // A start that named its server: the stored list, never the wizard.
    InstallConnectServices(*list);
    QString kind;
    TDialogScript::PushDialog([&](QDialog& d) {
        kind = d.metaObject()->className();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(services.ChooseServer(nullptr, &failed, 0));
    EXPECT_EQ(kind, "TfrmConnectionManageServer");
}
#endif
