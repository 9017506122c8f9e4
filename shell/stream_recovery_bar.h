// The strip below the lost-connection banner while the console recovers the
// change stream by itself: why the stream was lost, when the next attempt
// comes (with "Retry now"), the progress of a re-sync, and afterwards which
// views with unsaved edits are about objects the server changed meanwhile.
#pragma once

#include "core/mirror_diff.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class TMirrorResync;

// The views with unsaved edits whose object the diff changes or removes:
// one line each, "caption (object name)".
QStringList UnsavedViewsTouchedBy(const QList<QPointer<QWidget>>& views, const TMirrorDiff& diff,
                                  const THVTSOAPProxy* proxy);

class TStreamRecoveryBar : public QWidget
{
    Q_OBJECT
public:
    TStreamRecoveryBar(TMirrorResync* resync, QWidget* parent = nullptr);

    // Views to check for unsaved edits when a re-sync is about to apply.
    void SetViews(std::function<QList<QPointer<QWidget>>()> views) { fViews = std::move(views); }

    // The notice after a re-sync that touched views with unsaved edits
    // (empty when there was none).
    QStringList Clashes() const { return fClashes; }
    QString Text() const;
    void Dismiss();

Q_SIGNALS:
    // The stream is live again: the banner above may go.
    void Recovered();

private:
    void refresh();
    void beforeApplying();
    void synced();

    TMirrorResync* fResync;
    QLabel* lblStatus;
    QTimer* tmrCountdown;
    std::function<QList<QPointer<QWidget>>()> fViews;
    QStringList fClashes;
    bool fShowingNotice = false;
};
