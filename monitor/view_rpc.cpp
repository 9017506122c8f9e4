/*
 * Lists the console's server requests and counts hits per request method and per kernel message
 * name. Requests arrive on any thread through an observer installed on first show, or through
 * AddRequest. Both only append to a shared buffer under its mutex. A 100 ms timer drains the
 * buffer into the request list and hit counts on the window's thread, and a 1 s timer refreshes
 * the totals, rates and elapsed time.
 */
#include "monitor/view_rpc.h"

#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The long poll of the change stream counts but is not listed.
const QLatin1String kPollMethod("HVT_GetSnapshotChanges");

// Ordered by hits, highest first.
class THitItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares in reverse, so sorting in ascending order puts the largest count first. Example: an
    // item with 5 hits sorts "less than" one with 3 and is listed above it.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return data(1, Qt::UserRole).toLongLong() > other.data(1, Qt::UserRole).toLongLong();
    }
};

QTreeWidget* hitList(const QString& first, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setHeaderLabels({first, QCoreApplication::translate("TfrmViewRPC", "Hits")});
    list->setRootIsDecorated(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return list;
}

} // namespace

TfrmViewRPC::TfrmViewRPC(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmViewRPC"));
    setWindowTitle(tr("RPC Requests"));
    // Timestamps here use Clock, but the observer installed in showEvent reads the system clock
    // directly.
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    fBuffer = std::make_shared<TBuffer>();
    fCreated = Clock();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    actClear = toolbar->addAction(tr("Clear"));
    actAutoScroll = toolbar->addAction(tr("AutoScroll"));
    actAutoScroll->setCheckable(true);
    actAutoScroll->setChecked(true);
    layout->addWidget(toolbar);
    auto* split = new QSplitter(Qt::Horizontal, this);
    vtRequests = new QTreeWidget(split);
    vtRequests->setObjectName(QStringLiteral("vtRequests"));
    vtRequests->setHeaderLabels({tr("Time"), tr("Message")});
    vtRequests->setRootIsDecorated(false);
    vtRequests->setUniformRowHeights(true);
    auto* hits = new QSplitter(Qt::Vertical, split);
    vtRequestHits = hitList(tr("Message"), hits);
    vtRequestHits->setObjectName(QStringLiteral("vtRequestHits"));
    vtMessageHits = hitList(tr("Message"), hits);
    vtMessageHits->setObjectName(QStringLiteral("vtMessageHits"));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(6, 2, 6, 4);
    lblCounts = new QLabel(this);
    lblRates = new QLabel(this);
    lblLogTime = new QLabel(this);
    status->addWidget(lblCounts, 1);
    status->addWidget(lblRates, 1);
    status->addWidget(lblLogTime);
    layout->addLayout(status);
    connect(actClear, &QAction::triggered, this, [this] { Clear(); });
    tmrDrain = new QTimer(this);
    tmrDrain->setInterval(100);
    connect(tmrDrain, &QTimer::timeout, this, [this] { Drain(); });
    tmrDrain->start();
    tmrStatus = new QTimer(this);
    tmrStatus->setInterval(1000);
    connect(tmrStatus, &QTimer::timeout, this, [this] { UpdateStatus(); });
    tmrStatus->start();
    UpdateStatus();
    resize(760, 420);
}

// The observer is removed only if this view installed it. The empty function passed here replaces
// it.
TfrmViewRPC::~TfrmViewRPC()
{
    if (fHooked)
        SetRPCMonitor({});
}

void TfrmViewRPC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hooks only once, however often the view is shown. The observer captures the shared buffer
    // rather than this, so a copy still running on another thread writes into a buffer that is
    // still alive.
    if (!fHooked) {
        fHooked = true;
        SetRPCMonitor([buffer = fBuffer](const QString& method, const QString& text) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            QMutexLocker lock(&buffer->Lock);
            buffer->Pending.push_back({now, method, text});
        });
    }
}

void TfrmViewRPC::AddRequest(const QString& methodName, const QString& requestText)
{
    const qint64 now = Clock();
    QMutexLocker lock(&fBuffer->Lock);
    fBuffer->Pending.push_back({now, methodName, requestText});
}

void TfrmViewRPC::countHit(QTreeWidget* list, QHash<QString, qint64>& hits, const QString& name)
{
    // The count lives in the hash. The item is looked up by its exact name in column 0 and created
    // on first use. Every hit re-sorts the whole list.
    const qint64 count = ++hits[name];
    QTreeWidgetItem* item = nullptr;
    const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
    item = found.isEmpty() ? new THitItem(list, QStringList{name}) : found.front();
    item->setText(1, QString::number(count));
    item->setData(1, Qt::UserRole, count);
    list->sortItems(1, Qt::AscendingOrder);
}

void TfrmViewRPC::Drain()
{
    std::vector<TPending> pending;
    {
        QMutexLocker lock(&fBuffer->Lock);
        // Swapping leaves an empty buffer and releases the lock before any widget work, so request
        // threads are not held up.
        pending.swap(fBuffer->Pending);
    }
    if (pending.empty())
        return;
    QTreeWidgetItem* last = nullptr;
    for (const TPending& p : pending) {
        // Poll calls are counted in the totals and the hit list, but get no row.
        if (p.Method != kPollMethod) {
            last = new QTreeWidgetItem(
                vtRequests,
                {QDateTime::fromMSecsSinceEpoch(p.Time).toString(QStringLiteral("HH:mm:ss.zzz")), p.Method});
            // The parameters as the observer passed them (passwords masked).
            last->setToolTip(1, p.Text.left(2000));
        }
        ++fRequests;
        countHit(vtRequestHits, fRequestHits, p.Method);
    }
    // Scrolls once per drain, to the newest listed row.
    if (last && actAutoScroll->isChecked())
        vtRequests->scrollToItem(last);
}

void TfrmViewRPC::MessageSink(const THVTMessage& Msg)
{
    ++fMessages;
    countHit(vtMessageHits, fMessageHits, GetMessageName(Msg.Message));
}

QString TfrmViewRPC::LogTimeText(qint64 seconds)
{
    // Example: 3725 seconds gives 3725/3600 = 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as
    // 01:02:05.
    return QString::asprintf("%.2d:%.2d:%.2d", int(seconds / 3600), int(seconds / 60 % 60),
                             int(seconds % 60));
}

void TfrmViewRPC::UpdateStatus()
{
    lblCounts->setText(tr("Requests:") + QLatin1Char(' ') + QString::number(fRequests) +
                       QStringLiteral(", ") + tr("Messages:") + QLatin1Char(' ') +
                       QString::number(fMessages));
    // Whole seconds since the view was created.
    const qint64 seconds = (Clock() - fCreated) / 1000;
    lblLogTime->setText(tr("Logtime:") + QLatin1Char(' ') + LogTimeText(seconds));
    // Below one second the rates label keeps its previous text. Example: 120 requests in 60 s
    // shows 2.00 rpc-req/s.
    if (seconds >= 1)
        lblRates->setText(QString::asprintf("%.2f rpc-req/s, %.2f hvt-msg/s",
                                            double(fRequests) / double(seconds),
                                            double(fMessages) / double(seconds)));
}

void TfrmViewRPC::Clear()
{
    vtRequests->clear();
    vtRequestHits->clear();
    fRequestHits.clear();
    fRequests = 0;
    fMessages = 0;
    UpdateStatus();
}
