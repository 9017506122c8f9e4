// "RPC Requests": the console's own server requests as they are sent (from
// any thread), with hit counts per method and per kernel message. Passwords
// never reach it: the client's request observer masks them.
#pragma once

#include "viewkit/view_interfaces.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QTimer;
class QTreeWidget;

class TfrmViewRPC : public QWidget, public IWindow
{
    Q_OBJECT
public:
    explicit TfrmViewRPC(QWidget* parent = nullptr);
    ~TfrmViewRPC() override;

    // The request observer: any thread; only appends under the lock.
    void AddRequest(const QString& methodName, const QString& requestText);
    // The 100 ms pass on the window's thread: takes the pending requests.
    void Drain();
    // The once-a-second status line.
    void UpdateStatus();
    void Clear();
    void MessageSink(const THVTMessage& Msg) override;

    // "%.2d:%.2d:%.2d" of a duration in seconds.
    static QString LogTimeText(qint64 seconds);

    qint64 Requests() const { return fRequests; }
    qint64 Messages() const { return fMessages; }
    // Milliseconds since the epoch; tests replace it.
    std::function<qint64()> Clock;

    QTreeWidget* vtRequests;
    QTreeWidget* vtRequestHits;
    QTreeWidget* vtMessageHits;
    QAction* actClear;
    QAction* actAutoScroll;
    QLabel* lblCounts;
    QLabel* lblRates;
    QLabel* lblLogTime;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TPending
    {
        qint64 Time;
        QString Method;
        QString Text;
    };
    // Shared with the observer: a request thread may still hold a copy of
    // the observer after the view is gone.
    struct TBuffer
    {
        QMutex Lock;
        std::vector<TPending> Pending; // guarded by Lock
    };
    static void countHit(QTreeWidget* list, QHash<QString, qint64>& hits, const QString& name);

    std::shared_ptr<TBuffer> fBuffer;
    qint64 fCreated = 0;
    qint64 fRequests = 0;
    qint64 fMessages = 0;
    QHash<QString, qint64> fRequestHits;
    QHash<QString, qint64> fMessageHits;
    QTimer* tmrDrain;
    QTimer* tmrStatus;
    bool fHooked = false;
};
