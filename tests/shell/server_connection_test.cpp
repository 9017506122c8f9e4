// The rules of a connection attempt that need no server: the command line,
// the proxy choice and its bypass list, the version test and the checksum.
#include "shell/server_connection.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

QStringList args(std::initializer_list<const char*> list)
{
    QStringList a{QStringLiteral("/opt/halvetra/halvetra-console")};
    for (const char* s : list)
        a << QString::fromUtf8(s);
    return a;
}

} // namespace

TEST(CommandLine, Forms)
{
    struct Case
    {
        QStringList arguments;
        bool hasHost;
        const char* host;
        int port;
        bool ssl;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {args({"/localhost"}), true, "127.0.0.1", 3777, false, "", ""},
        {args({"/192.168.1.5"}), true, "192.168.1.5", 0, false, "", ""},
        {args({"/server.lan:3778"}), true, "server.lan", 3778, false, "", ""},
        {args({"/url", "halvetras://admin:s%C3%A9cret@home.example:8443/"}), true, "home.example", 8443, true,
         "admin", "s\u00e9cret"},
        {args({"/url", "halvetra://home.example"}), true, "home.example", 0, false, "", ""},
        // Only the exact scheme switches SSL on.
        {args({"/url", "HALVETRASX://home.example:1"}), true, "home.example", 1, false, "", ""},
        // A lone "/debug" names the host "debug".
        {args({"/debug"}), true, "debug", 0, false, "", ""},
        {args({"/127.0.0.1:3777", "/debug", "/record"}), true, "127.0.0.1", 3777, false, "", ""},
        // Switches are case-sensitive at their fixed position.
        {args({"/LOCALHOST"}), true, "LOCALHOST", 0, false, "", ""},
        {args({}), false, "", 0, false, "", ""},
        {args({"server"}), false, "", 0, false, "", ""},
        {args({"/url"}), false, "", 0, false, "", ""},
        {args({"/"}), false, "", 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLineServer s = ServerFromCommandLine(c.arguments);
        EXPECT_TRUE(s.Error.isEmpty());
        ASSERT_EQ(s.HasHost, c.hasHost);
        if (!c.hasHost)
            continue;
        EXPECT_EQ(s.Connection.Host, QString::fromUtf8(c.host));
        EXPECT_EQ(s.Connection.Port, c.port);
        EXPECT_EQ(s.Connection.UseSSL, c.ssl);
        EXPECT_EQ(s.Connection.Username, QString::fromUtf8(c.user));
        EXPECT_EQ(s.Connection.Password, QString::fromUtf8(c.password));
    }
}

TEST(CommandLine, PortThatIsNoNumberIsAnError)
{
    for (const char* port : {"/host:abc", "/host:", "/host:12x"}) {
        const TCommandLineServer s = ServerFromCommandLine(args({port}));
        EXPECT_FALSE(s.HasHost) << port;
        EXPECT_TRUE(s.Error.contains(QStringLiteral("is not a valid integer value"))) << port;
    }
}

TEST(CommandLine, DashboardFormSwitch)
{
    EXPECT_TRUE(IsDashboardCommandLine(args({"/127.0.0.1:3777", "/form:12345"})));
    EXPECT_FALSE(IsDashboardCommandLine(args({"/127.0.0.1:3777", "/FORM:12345"})));
    EXPECT_FALSE(IsDashboardCommandLine(args({"/form:12345"})));
}

TEST(Proxy, ParseProxyText)
{
    struct Case
    {
        const char* text;
        const char* scheme;
        bool found;
        const char* server;
        int port;
    };
    const Case cases[] = {
        {"proxy.lan:3128", "http", true, "proxy.lan", 3128},
        {"http://proxy.lan:3128/", "http", true, "proxy.lan", 3128},
        {"http://user:pw@proxy.lan:8080", "https", true, "proxy.lan", 8080},
        {"http=web:80 https=secure:443", "https", true, "secure", 443},
        {"http=web:80;https=secure:443", "http", true, "web", 80},
        {"proxy.lan", "http", false, "", 0},
        {"proxy.lan:port", "http", true, "proxy.lan", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString server;
        int port = -1;
        ASSERT_EQ(ParseProxyText(QString::fromUtf8(c.text), QString::fromUtf8(c.scheme), server, port),
                  c.found);
        if (c.found) {
            EXPECT_EQ(server, QString::fromUtf8(c.server));
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(Proxy, BypassRules)
{
    // Names resolve through a table, so no name service is asked.
    const THostResolver resolve = [](const QString& name) -> QString {
        if (name == QLatin1String("nas"))
            return QStringLiteral("192.168.1.20");
        if (name == QLatin1String("far.example"))
            return QStringLiteral("203.0.113.7");
        return QString();
    };
    struct Case
    {
        const char* host;
        int port;
        const char* list;
        bool bypassed;
    };
    const Case cases[] = {
        {"192.168.1.20", 3777, "<local>", true},
        {"10.1.2.3", 3777, "<local>", true},
        {"172.16.0.1", 3777, "<local>", true},
        {"172.32.0.1", 3777, "<local>", false},
        {"169.254.3.4", 3777, "<local>", true},
        {"nas", 3777, "<local>", true},
        {"far.example", 3777, "<local>", false},
        {"far.example", 3777, "<foo> far.example", true},
        {"203.0.113.7", 3777, "far.example:3777", true},
        {"203.0.113.7", 3778, "far.example:3777", false},
        {"203.0.113.7", 3777, "far.example:3777:1", false},
        {"nas", 82, "192.168.1.20", true},
        // Two names that do not resolve are not the same host.
        {"unknown", 80, "alsounknown", false},
        {"far.example", 80, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.list);
        EXPECT_EQ(IsProxyBypassed(QString::fromUtf8(c.host), c.port, QString::fromUtf8(c.list), resolve),
                  c.bypassed);
    }
}

TEST(Proxy, ChoiceFromTheEnvironment)
{
    qputenv("http_proxy", "http://proxy.test:3128");
    qputenv("https_proxy", "http://secure.test:8443");
    qputenv("no_proxy", "203.0.113.9,<local>");
    TServerConnection plain;
    plain.Host = QStringLiteral("203.0.113.1");
    plain.Port = 3777;
    ChooseProxy(plain);
    EXPECT_EQ(plain.ProxyServer, QStringLiteral("proxy.test"));
    EXPECT_EQ(plain.ProxyPort, 3128);

    TServerConnection ssl = plain;
    ssl.ProxyServer.clear();
    ssl.ProxyPort = 0;
    ssl.UseSSL = true;
    ChooseProxy(ssl);
    EXPECT_EQ(ssl.ProxyServer, QStringLiteral("secure.test"));
    EXPECT_EQ(ssl.ProxyPort, 8443);

    TServerConnection bypassed;
    bypassed.Host = QStringLiteral("203.0.113.9");
    ChooseProxy(bypassed);
    EXPECT_TRUE(bypassed.ProxyServer.isEmpty());

    // 127.0.0.1 never goes through a proxy, even one given explicitly.
    TServerConnection loopback;
    loopback.Host = QStringLiteral("127.0.0.1");
    loopback.ProxyServer = QStringLiteral("given.test");
    loopback.ProxyPort = 1;
    ChooseProxy(loopback);
    EXPECT_TRUE(loopback.ProxyServer.isEmpty());
    EXPECT_EQ(loopback.ProxyPort, 0);

    for (const char* v : {"http_proxy", "https_proxy", "no_proxy"})
        qunsetenv(v);
    TServerConnection none;
    none.Host = QStringLiteral("203.0.113.1");
    ChooseProxy(none);
    EXPECT_TRUE(none.ProxyServer.isEmpty());
}

TEST(KernelVersion, Threshold)
{
    EXPECT_NO_THROW(CheckKernelVersion(QStringLiteral("4.4")));
    EXPECT_NO_THROW(CheckKernelVersion(QStringLiteral("6.3")));
    EXPECT_NO_THROW(CheckKernelVersion(QStringLiteral("0")));
    try {
        CheckKernelVersion(QStringLiteral("4.3"));
        FAIL() << "4.3 accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "This management console only connects to Halvetra 4.4 or newer!");
    }
    try {
        CheckKernelVersion(QStringLiteral("beta"));
        FAIL() << "a version that is no number accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "'beta' is not a valid floating point value");
    }
}

TEST(Checksum, CRC32OfDataAndFile)
{
    EXPECT_EQ(DataCRC32("123456789"), QStringLiteral("CBF43926"));
    EXPECT_EQ(DataCRC32(QByteArray()), QStringLiteral("00000000"));
    // Larger than one 2048-byte block, so the blockwise file CRC is checked.
    QByteArray data(5000, 'x');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(data);
    file.flush();
    EXPECT_EQ(FileCRC32(file.fileName()), DataCRC32(data));
    EXPECT_THROW(FileCRC32(QStringLiteral("/nonexistent/console")), std::runtime_error);
}
