/*
 * Shows the current connection as permanent labels: server, security, change stream and poll
 * latency. The bar stays hidden until Attach, which fills the server and security labels once from
 * the RPC settings, then starts a 500 ms timer and shows the bar. Refresh recomputes only the
 * stream and latency labels, on each tick and whenever the recovery object reports a state change.
 */
#include "shell/connection_status_bar.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"
#include "core/mirror_resync.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// "ab12..." as "AB:12:...", the way certificate viewers show it.
QString groupedFingerprint(const QString& hex)
{
    // Pairs hex digits with colons, e.g. "ab12cd" gives "AB:12:CD"; an odd length leaves a last
    // single digit.
    QString out;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (!out.isEmpty())
            out += QLatin1Char(':');
        out += hex.mid(i, 2).toUpper();
    }
    return out;
}

QLabel* section(QStatusBar* bar, const char* name)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QLatin1String(name));
    label->setContentsMargins(6, 0, 6, 0);
    bar->addPermanentWidget(label);
    return label;
}

} // namespace

// Hidden until Attach so that no empty bar appears before there is a connection.
TConnectionStatusBar::TConnectionStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("sbConnection"));
    setSizeGripEnabled(false);
    // Left to right: who, how, the stream, how fast.
    lblServer = new QLabel(this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setContentsMargins(6, 0, 6, 0);
    addWidget(lblServer, 1);
    lblSecurity = section(this, "lblSecurity");
    lblStream = section(this, "lblStream");
    lblLatency = section(this, "lblLatency");
    tmrRefresh = new QTimer(this);
    tmrRefresh->setInterval(500);
    connect(tmrRefresh, &QTimer::timeout, this, [this] { Refresh(); });
    hide();
}

void TConnectionStatusBar::Attach(const QString& serverName, THVTSOAPProxy* proxy, TMirrorResync* resync)
{
    fProxy = proxy;
    fResync = resync;
    const QString host = GetRPCHost();
    const int port = GetRPCPort();
    const bool tls = GetRPCUseSSL();
    // A host containing ':' is an IPv6 literal and gets brackets, e.g. "::1" on 8443 gives
    // "[::1]:8443".
    const QString address =
        (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
        QLatin1Char(':') + QString::number(port);
    // When the name is just the host, the address alone is shown to avoid repeating it.
    lblServer->setText(serverName == host ? address : tr("%1 (%2)").arg(serverName, address));
    lblServer->setToolTip(
        QStringLiteral("%1://%2/api/").arg(tls ? QStringLiteral("https") : QStringLiteral("http"), address));

    const QString pin = GetRPCPinnedCertificate();
    // A non-empty pin on TLS means the certificate was accepted by fingerprint, so it is checked
    // before the verified case.
    if (!tls) {
        lblSecurity->setText(tr("Plain HTTP"));
        lblSecurity->setToolTip(tr("Not encrypted: passwords and data travel readable on the network."));
    } else if (!pin.isEmpty()) {
        lblSecurity->setText(tr("TLS pinned"));
        lblSecurity->setToolTip(tr("The certificate did not verify; you trusted it by its SHA-256 "
                                   "fingerprint:\n%1")
                                    .arg(groupedFingerprint(pin)));
    } else {
        lblSecurity->setText(tr("TLS verified"));
        const QString seen = GetRPCServerFingerprint();
        lblSecurity->setToolTip(
            seen.isEmpty()
                ? tr("The certificate was verified by a trusted authority.")
                : tr("The certificate was verified by a trusted authority. SHA-256 fingerprint:\n%1")
                      .arg(groupedFingerprint(seen)));
    }
    // Without a recovery object, Refresh treats the state as Idle.
    if (resync)
        connect(resync, &TMirrorResync::StateChanged, this, [this] { Refresh(); });
    Refresh();
    tmrRefresh->start();
    show();
}

void TConnectionStatusBar::Refresh()
{
    // Before Attach there is nothing to read.
    if (!fProxy)
        return;
    using S = TMirrorResync::TState;
    const S state = fResync ? fResync->State() : S::Idle;
    QString stream;
    QString tip;
    // The checks run in priority order: recovery waiting, recovery loading or applying, reader
    // stopped, unshown records, then live.
    if (state == S::Waiting) {
        // Rounds the wait up to whole seconds, so 1001 ms shows as 2 s.
        stream = tr("Reconnecting in %n s", nullptr, int((fResync->RemainingMs() + 999) / 1000));
        tip = fResync->Reason();
    } else if (state == S::Loading || state == S::Applying) {
        stream = tr("Reconnecting...");
        tip = fResync->Reason();
    } else if (!fProxy->ChangesReaderRunning()) {
        stream = tr("Stream lost");
        tip = fProxy->LastReaderError();
    } else if (const size_t behind = fProxy->PendingRecords(); behind > 0) {
        // Clamped because the plural count is an int.
        stream = tr("Behind by %n record(s)", nullptr, int(std::min<size_t>(behind, INT_MAX)));
        tip = tr("Changes received from the server and not yet shown.");
    } else {
        stream = tr("Live");
        tip = tr("Every change the server reported is shown.");
    }
    // Set only when the text differs, so an unchanged text is not reset on every tick.
    if (lblStream->text() != stream)
        lblStream->setText(stream);
    lblStream->setToolTip(tip);

    const qint64 us = fProxy->LastPollMicroseconds();
    QString latency;
    // A negative time or any recovery state other than Idle shows a dash. Under 10 ms one decimal
    // is shown (2345 us gives "2.3"); otherwise whole milliseconds, truncated (25678 us gives
    // "25").
    if (us < 0 || state != S::Idle)
        latency = tr("Poll: -");
    else if (us < 10000)
        latency = tr("Poll: %1 ms").arg(double(us) / 1000.0, 0, 'f', 1);
    else
        latency = tr("Poll: %1 ms").arg(us / 1000);
    if (lblLatency->text() != latency)
        lblLatency->setText(latency);
    lblLatency->setToolTip(tr("Round-trip time of the last poll for changes."));
}
