/*
 * Builds the search datagram, reads discovery answers into found servers, and converts between a
 * server's name, host and port and the wizard's item text. An answer must pass a size limit and a
 * product-name check; takeServer then consumes it piece by piece, the http location and its name
 * first, then the https one in what is left. A malformed address or port in either drops the whole
 * answer.
 */
#include "connect/discovery_answer.h"

#include <optional>

namespace {

// Text between the first `from` of the rest and the first `to` after it; the
// rest then starts after `to`. Without both, nothing and the rest stays.
std::optional<QString> takeBetween(QString& rest, QLatin1String from, QLatin1String to)
{
    const qsizetype start = rest.indexOf(from);
    if (start < 0)
        return std::nullopt;
    const qsizetype begin = start + from.size();
    const qsizetype end = rest.indexOf(to, begin);
    if (end < 0)
        return std::nullopt;
    QString between = rest.mid(begin, end - begin);
    rest = rest.mid(end + to.size());
    return between;
}

// Accepts ASCII letters, digits, '.', '-' and '_', at most 253 characters; isLetterOrNumber alone
// would pass non-ASCII letters, hence the code-point test.
bool plausibleHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char('_')) ||
            c.unicode() > 0x7F)
            return false;
    return true;
}

enum class TLocation
{
    None,    // no location of this kind
    Server,  // found with its name
    Dropped, // the whole answer is not to be used
};

TLocation takeServer(QString& rest, QLatin1String location, bool ssl, std::vector<TFoundServer>& out)
{
    const std::optional<QString> address = takeBetween(rest, location, QLatin1String("/upnp/"));
    if (!address)
        return TLocation::None;
    const std::optional<QString> name =
        takeBetween(rest, QLatin1String("X-HALVETRA-NAME: "), QLatin1String("\r\n"));
    if (!name)
        return TLocation::None;
    const qsizetype colon = address->indexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? QString() : address->left(colon);
    const QString portText = colon < 0 ? *address : address->mid(colon + 1);
    bool ok = false;
    const int port = portText.toInt(&ok, 10);
    // Without a colon the host is empty, which plausibleHost rejects; "+8080" is dropped as well,
    // though it converts.
    if (!ok || port < 1 || port > 65535 || portText.startsWith(QLatin1Char('+')) || !plausibleHost(host))
        return TLocation::Dropped;
    out.push_back({*name, host, port, ssl});
    return TLocation::Server;
}

} // namespace

QByteArray DiscoverySearchRequest()
{
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: ssdp:discover\r\n"
                             "MX: 3\r\nST: upnp:rootdevice\r\n\r\n");
}

std::vector<TFoundServer> ParseDiscoveryAnswer(const QByteArray& datagram)
{
    std::vector<TFoundServer> found;
    // The byte check runs before UTF-8 decoding; the decoded text is checked again.
    if (datagram.size() > kMaxDiscoveryAnswerBytes || !datagram.contains("Halvetra"))
        return found;
    QString rest = QString::fromUtf8(datagram);
    if (!rest.contains(QLatin1String("Halvetra")))
        return found;
    // Dropped on either location discards servers already collected, so one bad entry voids the
    // whole answer.
    if (takeServer(rest, QLatin1String("LOCATION: http://"), false, found) == TLocation::Dropped)
        return {};
    if (takeServer(rest, QLatin1String("LOCATION: https://"), true, found) == TLocation::Dropped)
        return {};
    return found;
}

QString FoundServerText(const QString& name, const QString& host, int port)
{
    return name + QStringLiteral(" (") + host + QLatin1Char(':') + QString::number(port) + QLatin1Char(')');
}

bool SplitServerText(const QString& text, QString& name, QString& host, int& port)
{
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    const qsizetype close = text.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        return false;
    // The blank before the bracket is not part of the name.
    name = text.left(open > 0 ? open - 1 : 0);
    const QString address = text.mid(open + 1, close - open - 1);
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    host = address.left(colon);
    bool ok = false;
    port = address.mid(colon + 1).toInt(&ok, 10);
    // On failure, name and host may already have been overwritten.
    return ok && !host.isEmpty();
}
