// The proxy rules shared by the console and the command-line client: the
// proxy comes from the environment ("https_proxy" for HTTPS, "http_proxy"
// otherwise, upper-case names as fallback) unless the bypass list in
// "no_proxy" names the server, and 127.0.0.1 is never reached through a
// proxy.
#pragma once

#include <QString>

#include <functional>

// The environment's proxy settings; empty when none is configured. The
// bypass list comes back with blanks between its entries.
QString SystemProxyText(bool useSSL);
QString SystemBypassList();
// Proxy server and port for scheme ("http"/"https") out of a proxy text
// ("host:port", "http://user@host:port/", or "http=host:port;https=..."):
// false when it names none. The port is 0 when it is not a number.
bool ParseProxyText(const QString& text, const QString& scheme, QString& server, int& port);

using THostResolver = std::function<QString(const QString& host)>; // last IPv4 address or empty
// The last IPv4 address the system's resolver gives for host; empty when the
// name does not resolve.
QString ResolveHostIPv4(const QString& host);
// True when host:port is reached without proxy under the bypass list
// (entries separated by blanks): "<local>" for loopback and private IPv4
// addresses, a host name or address, or host:port. Names are compared by
// their resolved IPv4 address; a text with exactly three dots counts as an
// address already.
bool IsProxyBypassed(const QString& host, int port, const QString& bypassList,
                     const THostResolver& resolve = ResolveHostIPv4);
bool IsLocalAddress(const QString& host);

// Chooses the proxy for a connection to host:port: a proxy already given
// (server and port both set) is kept; otherwise the environment's proxy for
// the scheme unless the host is bypassed. 127.0.0.1 never gets one.
void ChooseProxy(const QString& host, int port, bool useSSL, QString& proxyServer, int& proxyPort,
                 const THostResolver& resolve = ResolveHostIPv4);
