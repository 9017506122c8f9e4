// The connection at a glance, at the bottom of the main window: which server
// (name and address), how (plain, TLS verified, TLS pinned, with the
// certificate's fingerprint in the tooltip), the change stream's health and
// the round-trip time of the last poll. With several servers in use, the
// user always sees which one the console changes.
#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;
class THVTSOAPProxy;
class TMirrorResync;

class TConnectionStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TConnectionStatusBar(QWidget* parent = nullptr);

    // Shows the connection made: the server's name as the user knows it
    // (the stored entry's, else the host) and the mirror and recovery whose
    // state the stream part shows. Both must outlive the bar.
    void Attach(const QString& serverName, THVTSOAPProxy* proxy, TMirrorResync* resync);

    // Reads the current state into the labels (also every 500 ms).
    void Refresh();

    QLabel* lblServer;
    QLabel* lblSecurity;
    QLabel* lblStream;
    QLabel* lblLatency;

private:
    THVTSOAPProxy* fProxy = nullptr;
    TMirrorResync* fResync = nullptr;
    QTimer* tmrRefresh;
};
