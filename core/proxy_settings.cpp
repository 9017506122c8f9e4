#include "core/proxy_settings.h"

#include <QStringList>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <arpa/inet.h>

namespace {

QString envText(const char* lower, const char* upper)
{
    // The upper-case variable is read only when the lower-case one is unset or empty. Trimming
    // comes after that choice, so a lower-case value of only blanks hides the upper-case one and
    // yields an empty text.
    QString v = qEnvironmentVariable(lower);
    if (v.isEmpty())
        v = qEnvironmentVariable(upper);
    return v.trimmed();
}

} // namespace

QString SystemProxyText(bool useSSL)
{
    return useSSL ? envText("https_proxy", "HTTPS_PROXY") : envText("http_proxy", "HTTP_PROXY");
}

QString SystemBypassList()
{
    QString list = envText("no_proxy", "NO_PROXY");
    // Commas become blanks and simplified() collapses runs, so "hostA,  hostB:80" comes back as
    // "hostA hostB:80", the form IsProxyBypassed splits on.
    list.replace(QLatin1Char(','), QLatin1Char(' '));
    return list.simplified();
}

bool ParseProxyText(const QString& text, const QString& scheme, QString& server, int& port)
{
    QString t = text;
    // Blanks count as separators like ';', so "http=h1:80 https=h2:443" splits the same way as the
    // semicolon form.
    t.replace(QLatin1Char(' '), QLatin1Char(';'));
    QString part = t;
    const QString key = scheme + QLatin1Char('=');
    // With scheme "https" and "http=h1:80;https=h2:443", part becomes "h2:443"; without a matching
    // key the whole text is parsed as one proxy.
    const int at = t.indexOf(key);
    if (at >= 0) {
        part = t.mid(at + key.size());
        const int end = part.indexOf(QLatin1Char(';'));
        if (end >= 0)
            part.truncate(end);
    }
    // The environment gives proxies as addresses ("http://host:port/"):
    // drop the scheme, credentials and path so that host and port remain.
    const int schemeEnd = part.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0)
        part = part.mid(schemeEnd + 3);
    const int at2 = part.lastIndexOf(QLatin1Char('@'));
    if (at2 >= 0)
        part = part.mid(at2 + 1);
    const int slash = part.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        part.truncate(slash);
    const int colon = part.indexOf(QLatin1Char(':'));
    // With no colon the text gives no port and counts as naming no proxy, so "proxy" alone returns
    // false.
    if (colon < 0)
        return false;
    server = part.left(colon);
    bool ok = false;
    port = part.mid(colon + 1).toInt(&ok);
    // A non-numeric port such as "proxy:abc" still returns true, with port 0.
    if (!ok)
        port = 0;
    return true;
}

QString ResolveHostIPv4(const QString& host)
{
    if (host.isEmpty())
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Only IPv4 is asked for. SOCK_STREAM keeps one entry per address rather than one per socket
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &list) != 0)
        return QString();
    QString last;
    // Each match overwrites last, so the answer is the final IPv4 address in the resolver's order,
    // not the first.
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            last = QString::fromLatin1(text);
    }
    ::freeaddrinfo(list);
    return last;
}

bool IsLocalAddress(const QString& host)
{
    // The IPv6 loopback matches only in this written-out form; "::1" has no dots and returns false
    // below.
    if (host == QLatin1String("127.0.0.1") || host == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    bool ok1 = false, ok2 = false;
    const int a = parts[0].toInt(&ok1);
    const int b = parts[1].toInt(&ok2);
    if (!ok1 || !ok2)
        return false;
    return a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) ||
           (a == 192 && b == 168);
}

bool IsProxyBypassed(const QString& host, int port, const QString& bypassList, const THostResolver& resolve)
{
    auto resolved = [&](const QString& name) {
        // Text with exactly three dots is taken as an address without resolving; anything else
        // goes through resolve, which gives empty for a name that does not resolve.
        return name.count(QLatin1Char('.')) == 3 ? name : resolve(name);
    };
    const QString address = resolved(host);
    const QStringList entries = bypassList.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (entry == QLatin1String("<local>")) {
            if (IsLocalAddress(address))
                return true;
        } else if (entry.contains(QLatin1Char('<'))) {
            // Entries containing '<', other than "<local>", never match.
            continue;
        } else if (!entry.contains(QLatin1Char(':'))) {
            // Two names that both fail to resolve are not the same host.
            const QString e = resolved(entry);
            if (!e.isEmpty() && e == address)
                return true;
        } else {
            const QStringList p = entry.split(QLatin1Char(':'));
            // A "host:port" entry matches only when host resolves to the target's address and the
            // port text equals the decimal port; an entry with more than one colon is skipped.
            if (p.size() != 2)
                continue;
            const QString e = resolved(p[0]);
            if (!e.isEmpty() && e == address && p[1] == QString::number(port))
                return true;
        }
    }
    return false;
}

void ChooseProxy(const QString& host, int port, bool useSSL, QString& proxyServer, int& proxyPort,
                 const THostResolver& resolve)
{
    // A proxy given by the caller is kept only when both server and port are set. Otherwise the
    // environment may overwrite both.
    if (proxyServer.isEmpty() || proxyPort == 0) {
        const QString proxy = SystemProxyText(useSSL);
        // Only a configured proxy brings a bypass list with it.
        if (!proxy.isEmpty() && !IsProxyBypassed(host, port, SystemBypassList(), resolve)) {
            QString server;
            int serverPort = 0;
            // If parsing fails, the caller's values stay as they were.
            if (ParseProxyText(proxy, useSSL ? QStringLiteral("https") : QStringLiteral("http"), server,
                               serverPort)) {
                proxyServer = server;
                proxyPort = serverPort;
            }
        }
    }
    if (host == QLatin1String("127.0.0.1")) {
        proxyServer.clear();
        proxyPort = 0;
    }
}
