/*
 * Reads the server from the command line and holds the helpers around a TServerConnection that
 * need no window: display name and address, proxy choice, the kernel version test and CRC-32
 * checksums. Failures are raised as std::runtime_error carrying text translated in the
 * ServerConnection context.
 */
#include "shell/server_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QUrl>

#include <stdexcept>
#include <zlib.h>

namespace {

// The texts of these free functions share one translation context.
class ServerConnection
{
    Q_DECLARE_TR_FUNCTIONS(ServerConnection)
};

// The text goes in as UTF-8, so what() carries the translated message.
std::runtime_error error(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

} // namespace

TConnectionServices& TConnectionServices::instance()
{
    // A function-local static, built on first use and shared afterwards. Its function members stay
    // empty until the program fills them.
    static TConnectionServices services;
    return services;
}

bool IsDashboardCommandLine(const QStringList& arguments)
{
    // Example: {program, "/srv", "/form:7"} gives true. With fewer than three arguments the result
    // is false.
    return arguments.size() >= 3 && arguments.at(2).left(6) == QLatin1String("/form:");
}

TCommandLineServer ServerFromCommandLine(const QStringList& arguments)
{
    TCommandLineServer result;
    // Without a server argument, HasHost stays false and Error stays empty.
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
        // An invalid URL, or one without a host, returns with HasHost false and no Error. A URL
        // without a port gives port(0) = 0, and qMax keeps the port from going negative.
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
            // The leading '+' is checked for separately, because toInt would take it as valid.
            if (!ok || portText.startsWith(QLatin1Char('+'))) {
                result.Error = ServerConnection::tr("'%1' is not a valid integer value").arg(portText);
                return result;
            }
            c.Port = port;
        }
        result.HasHost = !c.Host.isEmpty();
    }
    return result;
}

QString ServerDisplayName(const TServerConnection& c)
{
    return c.Name.isEmpty() ? c.Host : c.Name;
}

QString ServerDisplayAddress(const TServerConnection& c)
{
    // An IPv6 address is bracketed so that the port stays readable.
    const QString host =
        c.Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + c.Host + QLatin1Char(']') : c.Host;
    QString address = (c.UseSSL ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
    if (c.Port != 0)
        address += QLatin1Char(':') + QString::number(c.Port);
    return address;
}

void ChooseProxy(TServerConnection& c)
{
    ::ChooseProxy(c.Host, c.Port, c.UseSSL, c.ProxyServer, c.ProxyPort);
}

double ParseKernelVersion(const QString& text)
{
    bool ok = false;
    // The C locale parses "4.4" with a dot whatever the user's locale is. Surrounding spaces are
    // trimmed first.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw error(ServerConnection::tr("'%1' is not a valid floating point value").arg(text));
    return v;
}

void CheckKernelVersion(const QString& text)
{
    const double v = ParseKernelVersion(text);
    // "0" passes, "4.3" raises and "4.4" passes. Text that is not a number raises in
    // ParseKernelVersion.
    if (v != 0 && v < 4.4)
        throw error(ServerConnection::tr("This management console only connects to Halvetra 4.4 or newer!"));
}

QString DataCRC32(const QByteArray& data)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    // Eight upper-case hex digits padded with zeros, so 0xABC gives "00000ABC". FileCRC32 uses the
    // same format, so the two results compare as strings.
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
}

QString FileCRC32(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw error(ServerConnection::tr("Cannot read %1: %2").arg(path, file.errorString()));
    uLong crc = crc32(0L, Z_NULL, 0);
    char block[2048];
    // Reads 2 KB blocks, so a file is never loaded whole. A read error midway raises, and a read
    // of 0 bytes ends the loop.
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            throw error(ServerConnection::tr("Cannot read %1: %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block), uInt(n));
    }
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
}
