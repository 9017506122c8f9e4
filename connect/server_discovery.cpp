/*
 * Finds servers on the local network by sending a search datagram through each bound UDP socket to
 * a fixed multicast group and port, and turning every answer into Found signals. The constructor
 * binds one socket per address on a system-chosen port, records each failure as text and connects
 * readyRead to readSlice. Search may then be called any number of times. readSlice reads answers
 * in bounded batches and reschedules itself with a zero-delay timer while datagrams remain, so
 * reading takes turns with other events.
 */
#include "connect/server_discovery.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

namespace {

const QHostAddress kGroup(QStringLiteral("239.255.255.250"));
constexpr quint16 kGroupPort = 1900;

QList<QHostAddress> localIPv4Addresses()
{
    QList<QHostAddress> out;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            out << a;
    // With no IPv4 address at all, one wildcard socket is still opened so that Search has
    // something to send through.
    if (out.isEmpty())
        out << QHostAddress(QHostAddress::AnyIPv4);
    return out;
}

QNetworkInterface interfaceOf(const QHostAddress& address)
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip() == address)
                return i;
    // A default-constructed interface is invalid, so the caller leaves the system's choice of
    // multicast interface in place.
    return {};
}

} // namespace

TServerDiscovery::TServerDiscovery(QList<QHostAddress> addresses, QObject* parent) : QObject(parent)
{
    if (addresses.isEmpty())
        addresses = localIPv4Addresses();
    for (const QHostAddress& address : addresses) {
        auto* socket = new QUdpSocket(this);
        // One socket sends the search and receives the answers, which come
        // back by unicast to the search's source address and port.
        if (!socket->bind(address, 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            fSetupErrors << address.toString() + QStringLiteral(": ") + socket->errorString();
            delete socket;
            continue;
        }
        socket->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(2));
        // Loopback is enabled so that a listener on this same host also receives the search.
        socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
        if (const QNetworkInterface iface = interfaceOf(address); iface.isValid())
            socket->setMulticastInterface(iface);
        connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readSlice(socket); });
        fSockets << socket;
    }
}

TServerDiscovery::~TServerDiscovery() = default;

void TServerDiscovery::Search()
{
    const QByteArray request = DiscoverySearchRequest();
    for (QUdpSocket* socket : std::as_const(fSockets))
        socket->writeDatagram(request, kGroup, kGroupPort);
}

void TServerDiscovery::readSlice(QUdpSocket* socket)
{
    for (int n = 0; n < kDatagramsPerSlice && socket->hasPendingDatagrams(); ++n) {
        // An oversized datagram is taken off the socket without its body.
        const qint64 size = socket->pendingDatagramSize();
        // A negative size also lands here; reading one byte into skip still removes the whole
        // datagram, because a UDP read takes one datagram whatever the buffer size.
        if (size < 0 || size > kMaxDiscoveryAnswerBytes) {
            char skip;
            socket->readDatagram(&skip, 1);
            continue;
        }
        const QNetworkDatagram datagram = socket->receiveDatagram(kMaxDiscoveryAnswerBytes);
        for (const TFoundServer& server : ParseDiscoveryAnswer(datagram.data()))
            emit Found(server);
    }
    // What is left after kDatagramsPerSlice datagrams is read on a later event-loop turn; the
    // timer's context is the socket, so the call is dropped if the socket is destroyed first.
    if (socket->hasPendingDatagrams())
        QTimer::singleShot(0, socket, [this, socket] { readSlice(socket); });
}
