#include "shell/server_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QLocale>
#include <QUrl>

#include <stdexcept>
#include <zlib.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ServerConnection", text);
}

std::runtime_error error(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

QString envText(const char* lower, const char* upper)
{
    QString v = qEnvironmentVariable(lower);
    if (v.isEmpty())
        v = qEnvironmentVariable(upper);
    return v.trimmed();
}

} // namespace

TConnectionServices& TConnectionServices::instance()
{
    static TConnectionServices services;
    return services;
}

bool IsDashboardCommandLine(const QStringList& arguments)
{
    return arguments.size() >= 3 && arguments.at(2).left(6) == QLatin1String("/form:");
}

TCommandLineServer ServerFromCommandLine(const QStringList& arguments)
{
    TCommandLineServer result;
    if (arguments.size() < 2)
        return result;
    const QString first = arguments.at(1);
    TServerConnection& c = result.Connection;
    if (first == QLatin1String("/localhost")) {
        c.Host = QStringLiteral("127.0.0.1");
        c.Port = 3777;
        result.HasHost = true;
    } else if (first == QLatin1String("/url")) {
        if (arguments.size() < 3)
            return result;
        const QUrl url(arguments.at(2));
        if (!url.isValid() || url.host().isEmpty())
            return result;
        c.UseSSL = url.scheme() == QLatin1String("halvetras");
        c.Host = url.host();
        c.Port = qMax(0, url.port(0));
        c.Username = url.userName();
        c.Password = url.password();
        result.HasHost = true;
    } else if (first.startsWith(QLatin1Char('/'))) {
        const QString rest = first.mid(1);
        const int colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            c.Host = rest;
            c.Port = 0;
        } else {
            c.Host = rest.left(colon);
            const QString portText = rest.mid(colon + 1);
            bool ok = false;
            const int port = portText.toInt(&ok, 10);
            if (!ok || portText.startsWith(QLatin1Char('+'))) {
                result.Error = tr("'%1' is not a valid integer value").arg(portText);
                return result;
            }
            c.Port = port;
        }
        result.HasHost = !c.Host.isEmpty();
    }
    return result;
}

QString SystemProxyText(bool useSSL)
{
    return useSSL ? envText("https_proxy", "HTTPS_PROXY") : envText("http_proxy", "HTTP_PROXY");
}

QString SystemBypassList()
{
    QString list = envText("no_proxy", "NO_PROXY");
    list.replace(QLatin1Char(','), QLatin1Char(' '));
    return list.simplified();
}

bool ParseProxyText(const QString& text, const QString& scheme, QString& server, int& port)
{
    QString t = text;
    t.replace(QLatin1Char(' '), QLatin1Char(';'));
    QString part = t;
    const QString key = scheme + QLatin1Char('=');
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
    if (colon < 0)
        return false;
    server = part.left(colon);
    bool ok = false;
    port = part.mid(colon + 1).toInt(&ok);
    if (!ok)
        port = 0;
    return true;
}

QString ResolveHostIPv4(const QString& host)
{
    const QHostInfo info = QHostInfo::fromName(host);
    QString last;
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            last = a.toString();
    return last;
}

bool IsLocalAddress(const QString& host)
{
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
        return name.count(QLatin1Char('.')) == 3 ? name : resolve(name);
    };
    const QString address = resolved(host);
    const QStringList entries = bypassList.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (entry == QLatin1String("<local>")) {
            if (IsLocalAddress(address))
                return true;
        } else if (entry.contains(QLatin1Char('<'))) {
            continue;
        } else if (!entry.contains(QLatin1Char(':'))) {
            // Two names that both fail to resolve are not the same host.
            const QString e = resolved(entry);
            if (!e.isEmpty() && e == address)
                return true;
        } else {
            const QStringList p = entry.split(QLatin1Char(':'));
            if (p.size() != 2)
                continue;
            const QString e = resolved(p[0]);
            if (!e.isEmpty() && e == address && p[1] == QString::number(port))
                return true;
        }
    }
    return false;
}

void ChooseProxy(TServerConnection& c)
{
    if (c.ProxyServer.isEmpty() || c.ProxyPort == 0) {
        const QString proxy = SystemProxyText(c.UseSSL);
        // Only a configured proxy brings a bypass list with it.
        if (!proxy.isEmpty() && !IsProxyBypassed(c.Host, c.Port, SystemBypassList())) {
            QString server;
            int port = 0;
            if (ParseProxyText(proxy, c.UseSSL ? QStringLiteral("https") : QStringLiteral("http"), server,
                               port)) {
                c.ProxyServer = server;
                c.ProxyPort = port;
            }
        }
    }
    if (c.Host == QLatin1String("127.0.0.1")) {
        c.ProxyServer.clear();
        c.ProxyPort = 0;
    }
}

double ParseKernelVersion(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw error(tr("'%1' is not a valid floating point value").arg(text));
    return v;
}

void CheckKernelVersion(const QString& text)
{
    const double v = ParseKernelVersion(text);
    if (v != 0 && v < 4.4)
        throw error(tr("This management console only connects to Halvetra 4.4 or newer!"));
}

QString DataCRC32(const QByteArray& data)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
}

QString FileCRC32(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw error(tr("Cannot read %1: %2").arg(path, file.errorString()));
    uLong crc = crc32(0L, Z_NULL, 0);
    char block[2048];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            throw error(tr("Cannot read %1: %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block), uInt(n));
    }
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
}
