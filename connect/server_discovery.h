// Discovery of servers on the local network: one UDP socket per local IPv4
// address sends the search to the multicast group and receives the unicast
// answers. The sockets exist only as long as this object, which only the
// connection wizard creates while the user chooses a server; nothing joins
// a multicast group.
#pragma once

#include "connect/discovery_answer.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

class QUdpSocket;

class TServerDiscovery : public QObject
{
    Q_OBJECT
public:
    // Opens the sockets; addresses empty: the machine's IPv4 addresses, or
    // 0.0.0.0 when it has none. Addresses whose socket cannot be set up are
    // listed in SetupErrors and skipped.
    explicit TServerDiscovery(QList<QHostAddress> addresses = {}, QObject* parent = nullptr);
    ~TServerDiscovery() override;

    // Sends one search through every socket; a failed send is skipped.
    void Search();
    // "address: error" for each address that has no socket.
    const QStringList& SetupErrors() const { return fSetupErrors; }
    int SocketCount() const { return int(fSockets.size()); }

    // At most this many datagrams are read per turn of the event loop, so
    // that a flood of answers cannot hold up the window.
    static constexpr int kDatagramsPerSlice = 16;

signals:
    void Found(const TFoundServer& server);

private:
    void readSlice(QUdpSocket* socket);

    QList<QUdpSocket*> fSockets;
    QStringList fSetupErrors;
};
