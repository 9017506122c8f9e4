// The discovery protocol's texts: the search request the wizard sends and
// the reading of an answer. QtCore only (the fuzz target builds it alone).
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The search datagram (99 bytes of ASCII).
QByteArray DiscoverySearchRequest();

// Answers larger than this are not read at all: a real one is a few hundred
// bytes.
inline constexpr int kMaxDiscoveryAnswerBytes = 4096;

struct TFoundServer
{
    QString Name;
    QString Host;
    int Port = 0;
    bool UseSSL = false;
    bool operator==(const TFoundServer&) const = default;
};

// The servers an answer announces: an "http" location with its name, then
// an "https" one with its name, in that order, each at most once. An answer
// without the product name, oversized, without a location of the expected
// form or without the name after it announces nothing; so does one whose
// port is not a number from 1 to 65535 or whose host is empty or holds
// characters no host name or address has.
std::vector<TFoundServer> ParseDiscoveryAnswer(const QByteArray& datagram);

// The wizard's item text: name + " (" + host + ":" + port + ")".
QString FoundServerText(const QString& name, const QString& host, int port);
// The reverse: the name before the last " (", the host and port inside the
// brackets. False when the text has no such address.
bool SplitServerText(const QString& text, QString& name, QString& host, int& port);
