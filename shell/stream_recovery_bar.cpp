/*
 * Drives the recovery strip from the state of TMirrorResync. Each StateChanged rebuilds the text
 * through refresh. Entering Applying first records the clashes: the unsaved views that the pending
 * diff touches. Synced turns any clashes into a notice that stays after the re-sync is Idle, until
 * Dismiss. While the state is not Idle, a 500 ms timer refreshes so that the countdown moves. The
 * label's "retry" and "dismiss" links lead to RetryNow and Dismiss.
 */
#include "shell/stream_recovery_bar.h"

#include "core/mirror_resync.h"
#include "viewkit/console_context.h"
#include "viewkit/message_dlg.h"
#include "viewkit/view_interfaces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

QStringList UnsavedViewsTouchedBy(const QList<QPointer<QWidget>>& views, const TMirrorDiff& diff,
                                  const THVTSOAPProxy* proxy)
{
    QStringList lines;
    for (const QPointer<QWidget>& view : views) {
        // Only views that are both savable and object windows are checked.
        auto* savable = dynamic_cast<ISavableWindow*>(view.data());
        auto* object = dynamic_cast<IObjectWindow*>(view.data());
        if (!savable || !object)
            continue;
        bool modified = false;
        THVTID id = 0;
        Guarded([&] {
            modified = savable->IsModified();
            id = object->GetObjectID();
        });
        if (!modified)
            continue;
        // binary_search needs diff.Changed and diff.Removed sorted ascending. An ID found in both
        // lists is reported as removed.
        const bool changed = std::binary_search(diff.Changed.begin(), diff.Changed.end(), id);
        const bool removed = std::binary_search(diff.Removed.begin(), diff.Removed.end(), id);
        if (!changed && !removed)
            continue;
        const THVTObject* o = proxy ? proxy->GetObject(id) : nullptr;
        // Without a proxy or a known object, the ID stands in as the name, e.g. "Caption (42):
        // ...".
        const QString name = o ? o->ObjectName : QString::number(id);
        lines << (removed ? TStreamRecoveryBar::tr("%1 (%2): deleted on the server; its view closes")
                          : TStreamRecoveryBar::tr("%1 (%2): changed on the server; your edits are kept"))
                     .arg(view->windowTitle(), name);
    }
    return lines;
}

TStreamRecoveryBar::TStreamRecoveryBar(TMirrorResync* resync, QWidget* parent)
    : QWidget(parent), fResync(resync)
{
    setObjectName(QStringLiteral("pStreamRecovery"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblRecoveryStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextFormat(Qt::RichText);
    lblStatus->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(lblStatus, 1);
    connect(lblStatus, &QLabel::linkActivated, this, [this](const QString& link) {
        Guarded(
            [&] {
                // Any other link text does nothing.
                if (link == QLatin1String("retry"))
                    fResync->RetryNow();
                else if (link == QLatin1String("dismiss"))
                    Dismiss();
            },
            this);
    });

    tmrCountdown = new QTimer(this);
    tmrCountdown->setInterval(500);
    connect(tmrCountdown, &QTimer::timeout, this, [this] { refresh(); });
    connect(fResync, &TMirrorResync::StateChanged, this, [this] {
        // The clashes are gathered before the views take the changes, since a view whose object is
        // removed closes and would drop out of the list.
        if (fResync->State() == TMirrorResync::TState::Applying)
            beforeApplying();
        refresh();
    });
    connect(fResync, &TMirrorResync::Synced, this, [this] { synced(); });
    hide();
}

QString TStreamRecoveryBar::Text() const
{
    return lblStatus->text();
}

void TStreamRecoveryBar::Dismiss()
{
    fShowingNotice = false;
    // In the Idle state this hides the bar.
    fClashes.clear();
    refresh();
}

void TStreamRecoveryBar::beforeApplying()
{
    // Checked before the first change reaches the views: a view closes when
    // its object goes.
    fClashes.clear();
    // Without a views source or a pending diff, the clashes stay empty and no notice follows.
    if (fViews && fResync->PendingDiff())
        fClashes = UnsavedViewsTouchedBy(fViews(), *fResync->PendingDiff(), HVTProxy());
}

void TStreamRecoveryBar::synced()
{
    // Recovered is emitted whether or not a notice is shown.
    fShowingNotice = !fClashes.isEmpty();
    refresh();
    Q_EMIT Recovered();
}

void TStreamRecoveryBar::refresh()
{
    using S = TMirrorResync::TState;
    const S state = fResync->State();
    // Idle with no notice hides the bar and stops the countdown timer.
    if (state == S::Idle && !fShowingNotice) {
        tmrCountdown->stop();
        hide();
        return;
    }
    QString text;
    if (state == S::Idle) {
        QStringList escaped;
        // The lines are escaped because the label shows rich text, where a title could otherwise
        // add markup.
        for (const QString& line : fClashes)
            escaped << line.toHtmlEscaped();
        text = tr("Reconnected; the console is in sync with the server again. While the connection was lost "
                  "the server changed objects that open views have unsaved edits of:") +
               QStringLiteral("<br>") + escaped.join(QStringLiteral("<br>")) +
               QStringLiteral("<br><a href=\"dismiss\">%1</a>").arg(tr("Dismiss"));
        setStyleSheet(QStringLiteral("TStreamRecoveryBar { background: palette(tooltip-base); }"));
    } else {
        const QString reason = fResync->Reason().toHtmlEscaped();
        QString what;
        switch (state) {
        case S::Waiting: {
            // The seconds are rounded up: 1 ms and 1000 ms both give 1 s, 1001 ms gives 2 s, and 0
            // gives 0.
            const int seconds = int((fResync->RemainingMs() + 999) / 1000);
            what = tr("Reconnecting in %n s...", nullptr, seconds) +
                   QStringLiteral(" <a href=\"retry\">%1</a>").arg(tr("Retry now"));
            break;
        }
        case S::Loading:
            what = tr("Reconnecting: loading the server's objects...");
            break;
        case S::Applying:
            what = tr("Reconnecting: bringing the views up to date (%1 of %2 changes)...")
                       .arg(fResync->AppliedMessages())
                       .arg(fResync->TotalMessages());
            break;
        case S::Idle:
            break;
        }
        text = tr("Reason: %1").arg(reason) + QStringLiteral("<br>") + what;
        setStyleSheet(QString());
        // The timer starts only when it is stopped, so repeated state changes do not restart its
        // interval.
        if (!tmrCountdown->isActive())
            tmrCountdown->start();
    }
    // Each tick would otherwise set the same text again, so the label changes only when the text
    // differs.
    if (lblStatus->text() != text)
        lblStatus->setText(text);
    show();
}
