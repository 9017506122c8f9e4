// The snapshot load over HTTP and the change reader. Runs with a
// QCoreApplication (see main below) because the reader's default hand-off
// goes through the application's event loop.
#include "tests/core/rpc_test_server.h"
#include "tests/core/snapshot_fixture.h"

#include "core/json_rpc.h"
#include "core/snapshot_changes_reader.h"
#include "tests/support/fake_reader_clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>
#include <thread>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Same UTF-8 to QString helper as in the query tests.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Answers HVT_GetKernelDir, HVT_GetSnapshot and HVT_GetSnapshotChanges; the
// change polls take their results from a queue (an empty array when it is
// empty) and are recorded with their position parameter.
class ScriptedServer
{
public:
    // The handler runs on the server's threads while the test thread reads the queue and the log,
    // so everything it touches apart from the two atomic flags is guarded by mutex.
    ScriptedServer()
    {
        server.setHandler([this](const RecordedRequest& r, httplib::Response& res) {
            const json req = r.json();
            const std::string method = req.value("method", "");
            // A frozen server: the poll is taken and never answered.
            while (method == "HVT_GetSnapshotChanges" && freezePolls && !released)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The lock is taken only after the freeze loop, so a frozen poll never blocks
            // queueChanges or pollCount.
            std::lock_guard<std::mutex> lock(mutex);
            json result;
            if (method == "HVT_GetKernelDir") {
                result = "/var/lib/halvetra/";
            } else if (method == "HVT_GetSnapshot") {
                // When snapshotBody is set it replaces the whole response, which lets tests send
                // malformed envelopes or error replies.
                if (!snapshotBody.empty()) {
                    res.set_content(snapshotBody, "application/json");
                    return;
                }
                result = snapshot;
            } else if (method == "HVT_GetSnapshotChanges") {
                // The position parameter is logged before the answer, so the log shows which
                // timestamp each poll asked from.
                polls.push_back({Clock::now(), req["params"][0].get<int64_t>()});
                // Each poll takes at most one queued body; with none queued the reader gets an
                // empty record list.
                if (!changes.empty()) {
                    std::string body = changes.front();
                    changes.pop_front();
                    res.set_content(body, "application/json");
                    return;
                }
                result = json::array();
            }
            res.set_content(json{{"jsonrpc", "2.0"}, {"result", result}, {"id", 1}}.dump(),
                            "application/json");
        });
        // Points the RPC calls at this server's port before any proxy in the test is created.
        InitializeRPC(s("127.0.0.1"), server.port(), false, 0, QString(), QString(), QString());
    }
    // Lets a handler held in the freeze loop return, so the server can stop.
    ~ScriptedServer() { released = true; }

    void queueChanges(const json& records)
    {
        // Wraps the records in the same JSON-RPC envelope the handler builds for its own results.
        queueRaw(json{{"jsonrpc", "2.0"}, {"result", records}, {"id", 1}}.dump());
    }
    // Sends a body unchanged, so tests can feed malformed text or error replies into the change
    // stream.
    void queueRaw(std::string body)
    {
        std::lock_guard<std::mutex> lock(mutex);
        changes.push_back(std::move(body));
    }
    size_t pollCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return polls.size();
    }
    // Returns a copy taken under the lock, so the test can inspect it while polls continue.
    std::vector<std::pair<Clock::time_point, int64_t>> pollLog()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return polls;
    }

    std::atomic<bool> freezePolls{false};
    std::atomic<bool> released{false};
    std::mutex mutex;
    // dump() turns the field into a JSON string, so the result carries the snapshot as text;
    // assigning the object instead serves it nested, and both forms must load.
    json snapshot = fixtureSnapshot().dump(); // served as a JSON string
    std::string snapshotBody;                 // when set, the whole response body
    std::deque<std::string> changes;
    std::vector<std::pair<Clock::time_point, int64_t>> polls;
    // Last, so that it is stopped (and a released frozen poll has finished
    // with the members above) before they are destroyed.
    RpcTestServer server;
};

// One change record as the server sends it; ts is the stream position the reader moves to.
json record(int ts, int message, int sender, json data)
{
    return {{"TimeStamp", ts}, {"Message", message}, {"SenderID", sender}, {"Data", std::move(data)}};
}

// Waits for `pred` while serving the event loop.
template <class Pred> bool waitUntil(Pred pred, int timeoutMs = 5000)
{
    // Pumps the event loop between checks because the default hand-off runs the reader's work
    // there; without it, waits on applied changes would time out. Returns false once timeoutMs has
    // passed.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Turns a LoadAll exception into its message and success into an empty string, so expected errors
// compare as plain strings.
std::string loadError(THVTSOAPProxy& p)
{
    try {
        p.LoadAll();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(SnapshotLoad, OverHttpAsStringOrObject)
{
    ScriptedServer server;
    for (bool asObject : {false, true}) {
        SCOPED_TRACE(asObject);
        // On the second pass the snapshot is served as a JSON object instead of a string.
        if (asObject)
            server.snapshot = fixtureSnapshot();
        THVTSOAPProxy p;
        p.SetPollInterval(50);
        p.LoadAll();
        EXPECT_TRUE(p.ObjectsLoaded());
        EXPECT_TRUE(p.ChangesReaderRunning());
        EXPECT_EQ(p.KernelDir(), s("/var/lib/halvetra/"));
        EXPECT_EQ(p.GetLocation(13), s("Kitchen\\Sensor\\Level"));
        // 4242 is the fixture snapshot's timestamp and the position the reader starts from.
        EXPECT_EQ(p.SnapshotTimestamp(), 4242u);
        // A second LoadAll on the same proxy is refused with this message.
        EXPECT_EQ(loadError(p), "Do load snapshot twice");
        p.StopChangesReader();
        EXPECT_FALSE(p.ChangesReaderRunning());
    }
}

TEST(SnapshotLoad, FailuresNameTheirStep)
{
    ScriptedServer server;
    // The three parse failures below share this one message; only a JSON-RPC error or an
    // unparseable body name the download step, with the detail in parentheses.
    const std::string parseError =
        "Could not parse snapshot. In most cases the settings.json file is corrupted. "
        "Please shutdown the Halvetra service and restart with a settings.json from the "
        "backup folder!";
    struct Case
    {
        const char* name;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"snapshot text is not JSON", R"({"jsonrpc":"2.0","result":"{\"objects\":","id":1})", parseError},
        {"result missing", R"({"jsonrpc":"2.0","id":1})", parseError},
        {"result is a number", R"({"jsonrpc":"2.0","result":5,"id":1})", parseError},
        {"server error", R"({"jsonrpc":"2.0","error":{"code":1,"message":"Busy"},"id":1})",
         "Could not download snapshot from server! (Busy)"},
        {"body is not JSON", "<html>",
         "Could not download snapshot from server! (Invalid response from server: <html>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.snapshotBody = c.body;
        THVTSOAPProxy p;
        EXPECT_EQ(loadError(p), c.expected);
        // A failed load leaves nothing loaded and no reader started.
        EXPECT_FALSE(p.ObjectsLoaded());
        EXPECT_FALSE(p.ChangesReaderRunning());
    }

    // The kernel folder comes first; its failure is reported as such.
    server.server.respond(500, "down");
    THVTSOAPProxy p;
    EXPECT_EQ(loadError(p), "Could not read kernel dir from server! (down)");
}

TEST(ChangeReader, PollsAreSpacedAndRecordsApplied)
{
    ScriptedServer server;
    THVTSOAPProxy p;
    p.SetPollInterval(100);
    // The fake clock records each moment the reader waits for, so spacing is checked exactly
    // instead of by wall time.
    auto clock = std::make_shared<TFakeReaderClock>();
    p.SetReaderClock(clock);
    std::vector<int> forwarded;
    p.OnSnapshotChanges = [&](const THVTMessage& m) { forwarded.push_back(m.Message); };
    p.LoadAll();

    // Waiting for two polls first makes the records arrive on a later poll, after the starting
    // position has been logged.
    ASSERT_TRUE(waitUntil([&] { return server.pollCount() >= 2; }));
    server.queueChanges(json::array({record(5000, OM_CHANGENAME, 13, {"Pegel"}),
                                     record(5001, OM_CHANGENAME, 13, json::array()), // fails to apply
                                     record(5002, VM_UPDATE, 13, {42, true, 0, 1700000000})}));
    ASSERT_TRUE(waitUntil([&] { return forwarded.size() == 3; }));
    // Seven polls give at least six recorded waits for the spacing check.
    ASSERT_TRUE(waitUntil([&] { return server.pollCount() >= 7; }));
    p.StopChangesReader();

    EXPECT_EQ(forwarded, (std::vector<int>{OM_CHANGENAME, OM_CHANGENAME, VM_UPDATE}));
    EXPECT_EQ(p.GetObject(13)->ObjectName, s("Pegel"));
    EXPECT_EQ(p.GetVariable(13)->VariableValue.ValueInteger, 42);
    // The position ends at the last record's timestamp, 5002, even though the middle record
    // failed.
    EXPECT_EQ(p.SnapshotTimestamp(), 5002u);

    // Each poll starts one interval after the one before: the reader waited
    // for exactly those moments of its clock.
    const auto waits = clock->Waits();
    ASSERT_GE(waits.size(), 6u);
    for (size_t i = 1; i < waits.size(); ++i)
        EXPECT_EQ(waits[i] - waits[i - 1], std::chrono::milliseconds(100)) << "wait " << i;

    const auto polls = server.pollLog();
    bool advanced = false;
    for (size_t i = 1; i < polls.size(); ++i) {
        // Empty answers keep the position; the records move it to the last one.
        EXPECT_TRUE(polls[i].second == 4242 || polls[i].second == 5002) << polls[i].second;
        advanced = advanced || polls[i].second == 5002;
    }
    // The first poll asks from the snapshot's own timestamp.
    EXPECT_EQ(polls.front().second, 4242);
    EXPECT_TRUE(advanced);
}

TEST(ChangeReader, BadDataEndsTheStreamWithTheInterruptedNotice)
{
    ScriptedServer server;
    THVTSOAPProxy p;
    p.SetPollInterval(20);
    QString notice;
    int died = 0;
    p.SetInterruptedNotice([&](const QString& text) { notice = text; });
    p.OnSnapshotChangesDied = [&](THVTSOAPProxy* sender) {
        EXPECT_EQ(sender, &p);
        ++died;
    };
    p.LoadAll();
    // A null data element cannot be converted, and that ends the stream.
    server.queueChanges(json::array({record(10, OM_CHANGENAME, 13, {nullptr})}));
    ASSERT_TRUE(waitUntil([&] { return died == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !p.ChangesReaderRunning(); }));
    // Taken after the reader has stopped, so any later poll would raise the count.
    const size_t polls = server.pollCount();

    EXPECT_TRUE(notice.startsWith(
        s("Connection to the Halvetra server was interrupted.\r\n\r\nEither the Halvetra")));
    EXPECT_TRUE(notice.endsWith(s("\r\n\r\n(Invalid data type for snapshot changes)")))
        << notice.toStdString();
    EXPECT_EQ(p.LastReaderError(), s("Invalid data type for snapshot changes"));
    // Gives a reader that was still running time to poll again before the count is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.pollCount(), polls) << "no polls after the failure";
    EXPECT_EQ(p.SnapshotTimestamp(), 4242u) << "a failed conversion does not move the position";
    p.StopChangesReader();
    // Stopping afterwards does not raise the died callback a second time.
    EXPECT_EQ(died, 1);
}

TEST(ChangeReader, ErrorTextsAreFlattened)
{
    ScriptedServer server;
    THVTSOAPProxy p;
    p.SetPollInterval(20);
    QString notice;
    p.SetInterruptedNotice([&](const QString& text) { notice = text; });
    p.LoadAll();
    // The error message holds CR LF, and each of the two characters becomes a space, so "line
    // one\r\nline two" shows as "line one  line two" with two spaces.
    server.queueRaw(R"({"jsonrpc":"2.0","error":{"code":1,"message":"line one\r\nline two"},"id":1})");
    ASSERT_TRUE(waitUntil([&] { return !notice.isEmpty(); }));
    EXPECT_TRUE(notice.endsWith(s("(line one  line two)"))) << notice.toStdString();
    p.StopChangesReader();
}

// A server that freezes during the change stream ends it after the stall
// time, with the usual interrupted notice.
TEST(ChangeReader, FrozenServerEndsTheStream)
{
    // The notice below reports a stall of 1 s, and the wait allows up to 15 s for it.
    ScopedRPCTimeouts timeouts({15000, 1, 1});
    ScriptedServer server;
    THVTSOAPProxy p;
    p.SetPollInterval(20);
    QString notice;
    int died = 0;
    p.SetInterruptedNotice([&](const QString& text) { notice = text; });
    p.OnSnapshotChangesDied = [&](THVTSOAPProxy*) { ++died; };
    p.LoadAll();
    // From here on, every change poll is held in the handler until the server is destroyed.
    server.freezePolls = true;
    ASSERT_TRUE(waitUntil([&] { return died == 1; }, 15000));
    EXPECT_TRUE(notice.endsWith(
        s("(The server stopped answering: nothing was received for 1 s (HVT_GetSnapshotChanges).)")))
        << notice.toStdString();
    p.StopChangesReader();
}

TEST(ChangeReader, StopServesAPendingHandOff)
{
    ScriptedServer server;
    THVTSOAPProxy p;
    p.SetPollInterval(20);
    int applied = 0;
    p.OnSnapshotChanges = [&](const THVTMessage&) { ++applied; };
    p.LoadAll();
    server.queueChanges(json::array({record(6000, OM_CHANGENAME, 10, {"Pantry"})}));
    // Not serving events: the reader is now blocked in its hand-off.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Plain sleeping, not waitUntil, keeps the event loop idle; the timestamp still reaches 6000
    // because the position moves before the hand-off runs the listeners.
    while (p.SnapshotTimestamp() != 6000u && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(p.SnapshotTimestamp(), 6000u);
    // The callback has not run yet, because its work is still waiting in the hand-off.
    EXPECT_EQ(applied, 0);

    const auto start = Clock::now();
    // Stop must run the pending work itself instead of waiting for an event loop that nobody
    // serves; the 3 s bound fails a stop that waits it out.
    p.StopChangesReader();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    // The pending record was applied exactly once, by the stop.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(p.GetObject(10)->ObjectName, s("Pantry"));
}

TEST(ChangeReader, StopFromInsideItsOwnCallback)
{
    // The main window may stop the reader from its died or message callback;
    // that runs inside the reader's hand-off and must not wait for itself.
    ScriptedServer server;
    THVTSOAPProxy p;
    p.SetPollInterval(20);
    p.SetInterruptedNotice([](const QString&) {});
    bool stopped = false;
    p.OnSnapshotChangesDied = [&](THVTSOAPProxy* sender) {
        sender->StopChangesReader();
        stopped = true;
    };
    p.LoadAll();
    // An unparseable body ends the stream, which calls the died callback from inside the reader's
    // hand-off.
    server.queueRaw("not json");
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_FALSE(p.ChangesReaderRunning());
    p.StartChangesReader(); // the retired reader is joined first
    EXPECT_TRUE(p.ChangesReaderRunning());
    // Now the stop comes from the per-message callback, the other path that runs inside the
    // hand-off.
    p.OnSnapshotChanges = [&](const THVTMessage&) { p.StopChangesReader(); };
    server.queueChanges(json::array({record(8000, OM_CHANGEINFO, 10, {"z"})}));
    ASSERT_TRUE(waitUntil([&] { return !p.ChangesReaderRunning(); }));
    // The record that triggered the stop is still applied.
    EXPECT_EQ(p.GetObject(10)->ObjectInfo, s("z"));
}

TEST(ChangeReader, StartAndStopRules)
{
    ScriptedServer server;
    THVTSOAPProxy p;
    try {
        // Stopping a proxy whose reader was never started throws.
        p.StopChangesReader();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "SnapshotChangesReader not started");
    }
    p.SetPollInterval(20);
    p.LoadAll();
    try {
        // LoadAll has already started the reader, so a second start throws.
        p.StartChangesReader();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "SnapshotChangesReader already started");
    }
    // A custom hand-off sees every poll's messages.
    p.StopChangesReader();
    int handOffs = 0;
    // The hand-off gets all the work of one poll as a single function; running it inline applies
    // it on the reader's thread.
    p.SetHandOff([&](const std::function<void()>& work) {
        ++handOffs;
        work();
    });
    p.StartChangesReader();
    server.queueChanges(
        json::array({record(7000, OM_CHANGEINFO, 10, {"x"}), record(7001, OM_CHANGEINFO, 10, {"y"})}));
    ASSERT_TRUE(waitUntil([&] { return p.SnapshotTimestamp() == 7001u; }));
    p.StopChangesReader(); // the destructor would do the same
    // Two records in one poll make a single hand-off.
    EXPECT_EQ(handOffs, 1);
    EXPECT_EQ(p.GetObject(10)->ObjectInfo, s("y"));
}

// A large poll reaches the mirror thread in slices, each one hand-off and
// one run for the listeners, in stream order; a hand-off that drops its work
// (the application shutting down) drops the rest of the poll, and the reader
// does not wait for it.
TEST(ChangeReader, LargePollIsHandedOverInSlices)
{
    // Logs "[" and "]" around each listener run, so the test can see where slices start and end.
    struct TRuns : IMirrorListener
    {
        QStringList log;
        void batchBegun() override { log << QStringLiteral("["); }
        void batchEnded() override { log << QStringLiteral("]"); }
    } runs;
    ScriptedServer server;
    THVTSOAPProxy p;
    p.SetPollInterval(20);
    // Slices of 3 records here, so 8 records split into 3, 3 and 2, each handed off once.
    p.SetHandOffSlices(1000, 3);
    p.AddChangeListener(&runs);
    std::atomic<int> handOffs{0};
    std::atomic<bool> dropping{false};
    p.SetHandOff([&](const std::function<void()>& work) {
        ++handOffs;
        if (!dropping)
            QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
    });
    p.OnSnapshotChanges = [&](const THVTMessage& m) { runs.log << m.Data.at(0).toString(); };
    p.LoadAll();
    json records = json::array();
    for (int i = 1; i <= 8; ++i)
        records.push_back(record(9000 + i, OM_CHANGEINFO, 10, {std::to_string(i)}));
    server.queueChanges(records);
    // 8 message entries plus an opening and a closing bracket for each of the 3 runs make 14.
    ASSERT_TRUE(waitUntil([&] { return runs.log.size() == 8 + 2 * 3; }));
    EXPECT_EQ(runs.log.join(QString()), QStringLiteral("[123][456][78]"));
    EXPECT_EQ(handOffs, 3);
    EXPECT_EQ(p.GetObject(10)->ObjectInfo, QStringLiteral("8"));

    dropping = true;
    server.queueChanges(records);
    // The first slice of the second poll is handed off and dropped, which brings the count to 4.
    ASSERT_TRUE(waitUntil([&] { return handOffs == 4; }));
    const size_t polls = server.pollCount();
    ASSERT_TRUE(waitUntil([&] { return server.pollCount() > polls; })) << "the reader goes on polling";
    p.StopChangesReader();
    // The remaining slices of that poll are never offered, so the count stays at 4 rather than 6.
    EXPECT_EQ(handOffs, 4) << "the rest of a dropped poll is not handed over";
    p.RemoveChangeListener(&runs);
}

TEST(ChangeRecords, ConversionOfDataElements)
{
    const std::string text =
        R"([{"TimeStamp":1,"Message":10404,"SenderID":5,"Data":[true,1.5,7,"ü",3000000000,-2147483648]},
            {"TimeStamp":4294967295,"Message":10405,"SenderID":65535,"Data":[]}])";
    // last is only an output; it receives the final record's timestamp, here the largest quint32
    // value.
    quint32 last = 0;
    const auto msgs = ParseChangeRecords(text.data(), text.size(), &last);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(last, 4294967295u);
    const QVariantList& d = msgs[0].Data;
    ASSERT_EQ(d.size(), 6);
    EXPECT_EQ(d[0].typeId(), QMetaType::Bool);
    EXPECT_EQ(d[1].typeId(), QMetaType::Double);
    EXPECT_EQ(d[2].typeId(), QMetaType::Int);
    EXPECT_EQ(d[3].toString(), s("ü"));
    // 3000000000 is outside the 32-bit int range and is kept as a 64-bit integer, while
    // -2147483648 still fits and stays Int.
    EXPECT_EQ(d[4].toLongLong(), 3000000000ll) << "not cut to 32 bits";
    EXPECT_EQ(d[5].typeId(), QMetaType::Int);
    // 65535 is accepted as a sender id, while 70000 below is refused, as are a negative or missing
    // TimeStamp and a Data that is not an array.
    EXPECT_EQ(msgs[1].SenderID, 65535);

    struct Case
    {
        const char* text;
        const char* error;
    };
    // Data elements may be booleans, numbers or strings; null, objects and nested arrays are
    // refused, and a top level that is not a complete array fails as a response.
    const Case bad[] = {
        {R"([{"TimeStamp":1,"Message":1,"SenderID":1,"Data":[null]}])",
         "Invalid data type for snapshot changes"},
        {R"([{"TimeStamp":1,"Message":1,"SenderID":1,"Data":[{}]}])",
         "Invalid data type for snapshot changes"},
        {R"([{"TimeStamp":1,"Message":1,"SenderID":1,"Data":[[1]]}])",
         "Invalid data type for snapshot changes"},
        {R"([{"TimeStamp":1,"Message":1,"SenderID":70000,"Data":[]}])", "Invalid snapshot changes record"},
        {R"([{"TimeStamp":-1,"Message":1,"SenderID":1,"Data":[]}])", "Invalid snapshot changes record"},
        {R"([{"Message":1,"SenderID":1,"Data":[]}])", "Invalid snapshot changes record"},
        {R"([{"TimeStamp":1,"Message":1,"SenderID":1,"Data":{}}])", "Invalid snapshot changes record"},
        {R"({"records":[]})", "Invalid response for snapshot changes"},
        {R"([)", "Invalid response for snapshot changes"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        quint32 unchanged = 99;
        try {
            ParseChangeRecords(c.text, strlen(c.text), &unchanged);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // On any failure the position output is left as it was.
        EXPECT_EQ(unchanged, 99u);
    }
}

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, since waitUntil's processEvents and
    // the queued hand-off depend on it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
