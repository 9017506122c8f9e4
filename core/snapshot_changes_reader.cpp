/*
 * Turns the server's change stream into messages for the mirror. Start runs execute on a worker
 * thread: it waits out the poll interval, fetches HVT_GetSnapshotChanges from the proxy's snapshot
 * timestamp, checks the JSON-RPC envelope with a per-thread simdjson parser and turns the records
 * into messages with convertRecords. handOver then passes them to the mirror thread in timed
 * slices through runOnMirrorThread, each slice wrapped in a message batch on the proxy. Terminate,
 * WaitFor and the destructor stop the thread, and the atomic fields are what other threads read.
 * Any failure is reported once on the mirror thread and ends the loop.
 */
#include "core/snapshot_changes_reader.h"

#include "core/json_rpc_p.h"

#include <QCoreApplication>
#include <QThread>

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <exception>

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

std::runtime_error readerError(const char* text)
{
    // The text is looked up in the "THVTSOAPProxy" translation context, so these errors come out
    // in the user's language.
    return std::runtime_error(QCoreApplication::translate("THVTSOAPProxy", text).toStdString());
}

[[noreturn]] void badRecord()
{
    throw readerError(QT_TRANSLATE_NOOP("THVTSOAPProxy", "Invalid snapshot changes record"));
}

// One long-lived parser per thread: the reader's parses reuse its buffers.
simdjson::dom::parser& threadParser()
{
    // thread_local gives the worker thread and any caller of ParseChangeRecords separate parsers,
    // so parses on different threads never share buffers.
    thread_local simdjson::dom::parser parser;
    // Initialising a thread_local bool from a comma expression runs BoundParserDepth exactly once
    // per thread, on the first call, and never again.
    thread_local const bool bounded = (hvt::rpc_detail::BoundParserDepth(parser), true);
    (void)bounded;
    return parser;
}

QVariant convertData(element e)
{
    switch (e.type()) {
    case element_type::BOOL:
        // value_unsafe is used because the switch on type() has already established the kind, so
        // the typed getter cannot fail here.
        return QVariant(bool(e.get_bool().value_unsafe()));
    case element_type::INT64: {
        const int64_t v = e.get_int64().value_unsafe();
        // Integers that fit 32 bits become int, wider ones stay qint64: 5 gives int 5, while
        // 5000000000 gives qint64 5000000000.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return QVariant(int(v));
        return QVariant(qint64(v));
    }
    case element_type::UINT64:
        // simdjson reports UINT64 only for integers above the int64 range, and those become
        // double.
        return QVariant(double(e.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return QVariant(e.get_double().value_unsafe());
    case element_type::STRING: {
        std::string_view s = e.get_string().value_unsafe();
        return QVariant(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    default:
        // null, objects and arrays have no QVariant mapping here, so the whole parse fails.
        throw readerError(QT_TRANSLATE_NOOP("THVTSOAPProxy", "Invalid data type for snapshot changes"));
    }
}

void convertRecords(element root, std::vector<THVTMessage>& out, quint32* lastTimeStamp)
{
    simdjson::dom::array records;
    // The top level must be a JSON array of records; anything else is refused before any record is
    // read.
    if (root.get_array().get(records))
        throw readerError(QT_TRANSLATE_NOOP("THVTSOAPProxy", "Invalid response for snapshot changes"));
    // Appends to out rather than replacing it, so callers clear it first when they reuse a vector.
    out.reserve(records.size());
    quint32 last = 0;
    for (element record : records) {
        simdjson::dom::object obj;
        if (record.get_object().get(obj))
            badRecord();
        element ts, message, sender, data;
        uint64_t tsValue;
        int64_t messageValue, senderValue;
        simdjson::dom::array dataArray;
        // TimeStamp must be an unsigned integer that fits quint32: a negative value fails
        // get_uint64, and 4294967296 fails the range check.
        if (obj["TimeStamp"].get(ts) || ts.get_uint64().get(tsValue) || tsValue > 0xFFFFFFFFu)
            badRecord();
        if (obj["Message"].get(message) || message.get_int64().get(messageValue) ||
            messageValue < INT32_MIN || messageValue > INT32_MAX)
            badRecord();
        // SenderID must lie in 0..65535 before it becomes a THVTID; a record with -1 or 70000 is
        // refused as a whole.
        if (obj["SenderID"].get(sender) || sender.get_int64().get(senderValue) || senderValue < 0 ||
            senderValue > 0xFFFF)
            badRecord();
        if (obj["Data"].get(data) || data.get_array().get(dataArray))
            badRecord();
        QVariantList values;
        values.reserve(qsizetype(dataArray.size()));
        for (element item : dataArray)
            values.append(convertData(item));
        out.emplace_back(THVTID(senderValue), int(messageValue), std::move(values));
        // Only the last record's timestamp matters, because the caller resumes the stream from
        // that position.
        last = quint32(tsValue);
    }
    // An empty array leaves *lastTimeStamp untouched, so the caller keeps its old position.
    if (lastTimeStamp && !out.empty())
        *lastTimeStamp = last;
}

QString interruptedText(const QString& message)
{
    // Line breaks inside the error text become spaces, so the detail stays in the parentheses
    // after the fixed text's own line breaks.
    QString detail = message;
    detail.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QCoreApplication::translate("THVTSOAPProxy",
                                       "Connection to the Halvetra server was interrupted.\r\n\r\nEither the "
                                       "Halvetra service has been "
                                       "stopped, a webserver configuration has changed or too many messages "
                                       "were received at once. Please "
                                       "restart the Halvetra management console to proceed. \r\n\r\n(%1)")
        .arg(detail);
}

} // namespace

std::vector<THVTMessage> ParseChangeRecords(const char* data, size_t len, quint32* lastTimeStamp)
{
    element root;
    // The true argument lets the parser copy the input into a padded buffer of its own, so the
    // caller's bytes need no padding.
    if (const auto rc = threadParser().parse(data, len, true).get(root)) {
        // Nesting that is too deep goes through the shared unparsable-response path; every other
        // parse failure gets the snapshot-specific text.
        if (rc == simdjson::DEPTH_ERROR)
            hvt::rpc_detail::ThrowUnparsableResponse(rc, data, len);
        throw readerError(QT_TRANSLATE_NOOP("THVTSOAPProxy", "Invalid response for snapshot changes"));
    }
    std::vector<THVTMessage> out;
    convertRecords(root, out, lastTimeStamp);
    return out;
}

// ---------------------------------------------------------------------------

TSnapshotChangesReader::TSnapshotChangesReader(THVTSOAPProxy* proxy, THandOff handOff, int pollIntervalMs,
                                               std::function<void(const QString&)> notice,
                                               std::shared_ptr<TReaderClock> clock)
    : fProxy(proxy), fHandOff(std::move(handOff)), fPollInterval(pollIntervalMs), fNotice(std::move(notice)),
      fClock(clock ? std::move(clock) : std::make_shared<TSteadyReaderClock>())
{
}

TSnapshotChangesReader::~TSnapshotChangesReader()
{
    // Terminate runs first so that a thread waiting between polls wakes up; without it, join would
    // block for up to a whole interval.
    Terminate();
    if (fThread.joinable())
        fThread.join();
}

void TSnapshotChangesReader::Start()
{
    fThread = std::thread([this] { execute(); });
}

void TSnapshotChangesReader::Terminate()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // The flag is set under the mutex the waiting thread holds while it checks the predicate,
        // so the notify cannot slip in between that check and the wait.
        fTerminated = true;
    }
    fWake.notify_all();
}

void TSnapshotChangesReader::WaitFor()
{
    if (!fThread.joinable())
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Only the application's thread can serve a BlockingQueuedConnection hand-off; if it blocked
    // in join while the reader waits on a hand-off, neither would go on.
    const bool serve = app && QThread::currentThread() == app->thread();
    while (!fFinished.load()) {
        if (serve)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // fFinished is set only after FinalizeRPCForThread, so this join does not wait for RPC
    // teardown.
    fThread.join();
}

void TSnapshotChangesReader::SetSlices(int budgetMs, int maxMessages)
{
    // Negative values are clamped to 0. A message count of 0 means no count cap, and a budget of 0
    // makes every slice hold exactly one message, because of the do-while in handOver.
    fSliceBudget = std::chrono::milliseconds(std::max(0, budgetMs));
    fSliceMessages = size_t(std::max(0, maxMessages));
}

bool TSnapshotChangesReader::runOnMirrorThread(const std::function<void()>& work)
{
    // Exceptions are carried back to the reader instead of crossing the
    // mirror thread's event loop.
    std::exception_ptr failure;
    bool ran = false;
    const std::function<void()> guarded = [&] {
        // ran is set only when the hand-off actually invokes guarded, so a dropped hand-off leaves
        // it false.
        ran = true;
        // fInHandOff is raised around the work itself, so InHandOff reports true only while the
        // mirror thread runs this reader's code.
        fInHandOff = true;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        fInHandOff = false;
    };
    if (fHandOff) {
        fHandOff(guarded);
    } else {
        QCoreApplication* app = QCoreApplication::instance();
        // From a worker thread the call blocks until the application's thread has run guarded. On
        // that thread itself a blocking queued call would deadlock, so guarded runs directly.
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(app, guarded, Qt::BlockingQueuedConnection);
        else
            guarded();
    }
    if (failure)
        std::rethrow_exception(failure);
    return ran;
}

void TSnapshotChangesReader::handOver(const std::vector<THVTMessage>& messages)
{
    // One hand-off per slice: between slices the main thread goes back to its
    // event loop (paints, input, timers), and the views hear of each slice as
    // one batch so that they can update their widgets once per slice. The
    // reader goes on only when the last slice is applied, so the messages
    // stay in stream order and every one is applied and forwarded.
    // A slice ends when its messages have taken the budget; what the views do
    // at the end of the slice comes on top, so each slice is also sized by
    // how many messages the last one managed per unit of its whole time. The
    // first slice the reader ever hands over, with nothing learnt yet, gets a
    // quarter of the budget.
    using clock = std::chrono::steady_clock;
    // Converted to steady_clock ticks so that it matches fPerTick, which counts messages per tick.
    const auto budget = std::chrono::duration_cast<clock::duration>(fSliceBudget);
    size_t next = 0;
    while (next < messages.size()) {
        const bool ran = runOnMirrorThread([&] {
            const auto start = clock::now();
            // Until a rate has been measured the deadline is a quarter of the budget. For example,
            // a 20 ms budget gives a first slice of 5 ms.
            const auto deadline = start + (fPerTick > 0 ? budget : budget / 4);
            size_t end = messages.size();
            if (fSliceMessages > 0)
                end = std::min(end, next + fSliceMessages);
            if (fPerTick > 0)
                end = std::min(end, next + std::max<size_t>(1, size_t(fPerTick * double(budget.count()))));
            const size_t first = next;
            {
                struct TBatch
                {
                    THVTSOAPProxy* proxy;
                    // Holding the batch in a scoped object means EndMessageBatch runs even when
                    // MessageSink throws, so no batch is left open.
                    explicit TBatch(THVTSOAPProxy* p) : proxy(p) { proxy->BeginMessageBatch(); }
                    ~TBatch() { proxy->EndMessageBatch(); }
                } batch(fProxy);
                // The do-while applies at least one message per slice even when the deadline has
                // already passed, so every slice makes progress.
                do {
                    fProxy->MessageSink(messages[next++]);
                } while (next < end && clock::now() < deadline);
            }
            fPending = messages.size() - next;
            // The rate is taken over the slice's whole time, including EndMessageBatch, so view
            // updates at the end of the slice shrink the next one. The tick count is at least 1,
            // so there is never a division by zero.
            fPerTick = double(next - first) / double(std::max<clock::rep>(1, (clock::now() - start).count()));
        });
        if (!ran)
            return; // shutting down: the rest of the poll is dropped
    }
}

void TSnapshotChangesReader::execute()
{
    const auto interval = std::chrono::milliseconds(fPollInterval);
    try {
        InitializeRPCForThread();
        // A default time_point makes the first due time lie in the past, so the first poll starts
        // without waiting.
        TReaderClock::time_point previousStart{};
        const std::function<bool()> terminated = [this] { return fTerminated.load(); };
        std::vector<THVTMessage> messages;
        while (!fTerminated) {
            {
                // Poll starts are at least one interval apart; a termination
                // request ends the wait early.
                std::unique_lock<std::mutex> lock(fMutex);
                const auto due = previousStart + interval;
                // WaitUntil returning true means termination was requested during the wait, and
                // the loop ends without polling.
                if (fClock->Now() < due && fClock->WaitUntil(lock, fWake, due, terminated))
                    break;
            }
            // The start is recorded before the ObjectsLoaded check, so polls are skipped at the
            // same pace while objects are not loaded.
            previousStart = fClock->Now();
            if (!fProxy->ObjectsLoaded())
                continue;

            const auto pollStart = std::chrono::steady_clock::now();
            // The raw body is fetched so that the large response is parsed once, by the thread
            // parser, without being converted to nlohmann::json.
            const hvt::TLargeString body = hvt::rpc_detail::CallRPCRawBodyUnchecked(
                QStringLiteral("HVT_GetSnapshotChanges"),
                nlohmann::json::array({fProxy->SnapshotTimestamp()}));
            // Covers only the request itself, not parsing or applying; it is exposed through
            // LastPollMicroseconds.
            fLastPollUs = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - pollStart)
                              .count();
            hvt::rpc_detail::PrepareParser(threadParser(), body.size());
            element envelope;
            simdjson::dom::object envObj;
            // false means the body is parsed as it is, without the parser's own copy;
            // PrepareParser has been given the body size first.
            if (const auto rc = threadParser().parse(body.data(), body.size(), false).get(envelope))
                hvt::rpc_detail::ThrowUnparsableResponse(rc, body.data(), body.size());
            if (envelope.get_object().get(envObj))
                hvt::rpc_detail::ThrowInvalidResponse(body.data(), body.size());
            hvt::rpc_detail::CheckResponseId(envObj);
            element member;
            if (!envObj["error"].get(member)) {
                element message;
                std::string_view text;
                // An error object with a string "message" raises that text; any other error value
                // raises its compact JSON.
                if (member.is_object() && !member["message"].get(message) && !message.get_string().get(text))
                    throw std::runtime_error(std::string(text));
                throw std::runtime_error(simdjson::minify(member));
            }
            if (envObj["result"].get(member))
                throw readerError(
                    QT_TRANSLATE_NOOP("THVTSOAPProxy", "Invalid response for snapshot changes"));
            messages.clear();
            quint32 last = 0;
            convertRecords(member, messages, &last);
            // An empty poll moves neither the position nor the pending count, and no hand-off
            // takes place.
            if (messages.empty())
                continue;

            // The position moves before anything is applied: a message that
            // fails to apply is not fetched again.
            fProxy->fSnapshotTimestamp = last;
            fPending = messages.size();
            handOver(messages);
            // Reset after the last slice; handOver also updates fPending from inside each slice.
            fPending = 0;
        }
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        try {
            // The failure is reported on the mirror thread so that the proxy, the notice and the
            // callback run where the views live.
            runOnMirrorThread([&] {
                fProxy->readerDied(message);
                // Each step runs even when the one before it fails.
                try {
                    if (fNotice)
                        fNotice(interruptedText(message));
                } catch (...) {
                }
                if (fProxy->OnSnapshotChangesDied)
                    fProxy->OnSnapshotChangesDied(fProxy);
            });
        } catch (...) {
        }
        Terminate();
    } catch (...) {
        Terminate();
    }
    FinalizeRPCForThread();
    // Set last: WaitFor polls this flag and joins once it is true.
    fFinished = true;
}
