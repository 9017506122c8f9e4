// The function list cache: which calls a refresh makes (by the demo
// server's record), what it keeps, drops and ignores until invalidated, and
// the built-in PHP list.
#include "core/json_rpc.h"
#include "core/rpc_calls.h"
#include "script/function_cache.h"
#include "tests/support/demo_server_process.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using json = nlohmann::json;

// Module id handed to HVT_CreateInstance on the demo server. An instance of it puts DGW_Ping into
// the server's function list, and deleting that instance takes it out again.
const char* kDemoGateway = "{A81C5E2F-9D46-4B3A-B7E0-2F5C8D1A6E49}";
// Module id whose instance the demo server answers with exactly DLT_SetIntensity and
// DLT_SwitchMode.
const char* kDemoLight = "{C4E2A9D7-1B58-4F3E-8A06-D9B7E1C3F528}";

// Keeps the order of the vector, so a comparison with a QStringList checks order as well as
// content.
QStringList names(const std::vector<THVTPHPFunction>& functions)
{
    QStringList out;
    for (const auto& f : functions)
        out << f.FunctionName;
    return out;
}

// The cache is a process-wide singleton that outlives each fixture. It is therefore reset in both
// SetUp and TearDown, so no test sees functions cached by another.
class FunctionCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // Points the RPC layer at the freshly started server. This has to happen before any cache
        // call, because the cache fetches through it.
        InitializeRPC(server.host(), server.port(), false, 0, QString(), QString(), QString());
        cache.ResetForTests();
        // Discards whatever the server recorded during setup, so a test's first calls() returns
        // only that test's own calls.
        calls();
    }
    void TearDown() override { cache.ResetForTests(); }

    // The calls since the last look, as "method params".
    QStringList calls()
    {
        // Returns the recorded calls from `mark` to the end and then advances `mark`. For example,
        // with 5 recorded calls and mark 3, it returns entries 3 and 4 and sets mark to 5. A
        // second call right away returns an empty list, which is why tests call it bare to drop
        // calls they don't check.
        QStringList out;
        const auto all = server.recordedCalls();
        for (qsizetype i = mark; i < all.size(); ++i)
            out << QString::fromStdString(all[i]["method"].get<std::string>() + " " +
                                          all[i]["params"].dump());
        mark = all.size();
        return out;
    }

    DemoServerProcess server;
    TFunctionCache& cache = TFunctionCache::instance();
    // Index into the server's recorded call list, up to which calls have already been returned.
    qsizetype mark = 0;
};

} // namespace

// Runs without the fixture, so no demo server is started. The PHP list must come from the cache
// itself.
TEST(FunctionCacheBuiltIn, PhpListIsThereWithoutAServer)
{
    TFunctionCache& cache = TFunctionCache::instance();
    ASSERT_GT(cache.PHPFunctions().size(), 900u);
    const auto& php = cache.PHPFunctions();
    auto chunk = std::find_if(php.begin(), php.end(), [](const THVTPHPFunction& f) {
        return f.FunctionName == QStringLiteral("array_chunk");
    });
    ASSERT_NE(chunk, php.end());
    // SignatureText renders "name(param: Type, ...): ReturnType", which is also the form the
    // completion list carries.
    EXPECT_EQ(TFunctionCache::SignatureText(*chunk),
              QStringLiteral("array_chunk(array: Array, length: Integer, preserve_keys: Boolean): Array"));
    const QStringList completion = cache.CompletionList();
    // The completion list is 24 superglobal entries followed by the server and PHP functions. The
    // superglobals run from index 0 to 23, which the next two checks pin down.
    ASSERT_EQ(completion.size(), 24 + qsizetype(cache.ServerFunctions().size() + php.size()));
    EXPECT_EQ(completion[0], QStringLiteral("$_HVT['SELF']"));
    EXPECT_EQ(completion[23], QStringLiteral("$_HVT['INSTANCES']"));
    EXPECT_TRUE(completion.contains(TFunctionCache::SignatureText(*chunk)));
}

TEST_F(FunctionCacheTest, RefreshAsksOnlyForNewNamesAndOnlyWhenInvalidated)
{
    EXPECT_TRUE(cache.IsStale());
    // A first refresh makes two calls. The first lists the server's function names (parameter 0).
    // The second fetches the details of all those names in a single HVT_GetFunctions call.
    cache.Refresh();
    const QStringList first = calls();
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0] == QStringLiteral("HVT_GetFunctionList [0]"));
    EXPECT_TRUE(first[1].startsWith(QStringLiteral("HVT_GetFunctions [[")));
    const QStringList cached = names(cache.ServerFunctions());
    ASSERT_GT(cached.size(), 50);
    QStringList sorted = cached;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The cached server functions are kept sorted case-insensitively.
    EXPECT_EQ(cached, sorted);
    EXPECT_FALSE(cached.contains(QStringLiteral("DGW_Ping"))); // no gateway yet

    // Up to date: one list call, nothing fetched, everything kept (the
    // alphabetically last too).
    cache.Invalidate();
    // After Invalidate, Refresh asks for the name list again. It fetches no details, because every
    // listed name is already cached.
    cache.Refresh();
    EXPECT_EQ(calls(), QStringList{QStringLiteral("HVT_GetFunctionList [0]")});
    EXPECT_EQ(names(cache.ServerFunctions()), cached);

    // A new function stays unseen until invalidated, however often asked.
    const int gateway = HVT_CreateInstance(QString::fromLatin1(kDemoGateway));
    // Drops the instance-creation call so the loop's check sees only refresh calls.
    calls();
    for (int i = 0; i < 3; ++i) {
        cache.Refresh();
        EXPECT_FALSE(cache.CompletionList().join(QLatin1Char('\n')).contains(QStringLiteral("DGW_Ping")));
    }
    // Refresh on a cache that isn't stale made no server call at all, which is why the new
    // function stayed unseen.
    EXPECT_TRUE(calls().isEmpty());
    cache.Invalidate();
    cache.Refresh();
    // Only the name that is new since the last refresh is fetched.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("HVT_GetFunctionList [0]"),
                                    QStringLiteral("HVT_GetFunctions [[\"DGW_Ping\"]]")}));
    EXPECT_TRUE(names(cache.ServerFunctions()).contains(QStringLiteral("DGW_Ping")));
    EXPECT_TRUE(cache.CompletionList().contains(QStringLiteral("DGW_Ping(InstanceID: Integer): Boolean")));

    // A removed function goes at the next refresh after invalidation.
    HVT_DeleteInstance(gateway);
    // Drops the delete call before checking what the refresh sends.
    calls();
    cache.Invalidate();
    cache.Refresh();
    // A name gone from the list is dropped without any fetch. The cache is back to exactly the
    // first result.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("HVT_GetFunctionList [0]")});
    EXPECT_EQ(names(cache.ServerFunctions()), cached);
}

TEST_F(FunctionCacheTest, InstanceFunctionsInServerOrderWithoutTouchingTheCache)
{
    const int light = HVT_CreateInstance(QString::fromLatin1(kDemoLight));
    calls();
    const QString list = QStringLiteral("HVT_GetFunctionList [%1]").arg(light);
    // Nothing cached: fetched for this answer only.
    std::vector<THVTPHPFunction> fs = cache.FunctionsOfInstance(THVTID(light));
    EXPECT_EQ(names(fs), (QStringList{QStringLiteral("DLT_SetIntensity"), QStringLiteral("DLT_SwitchMode")}));
    ASSERT_EQ(fs[1].Parameters.size(), 2u);
    EXPECT_EQ(fs[1].Parameters[1].Type_, vtBoolean);
    EXPECT_EQ(
        calls(),
        (QStringList{list, QStringLiteral("HVT_GetFunctions [[\"DLT_SetIntensity\",\"DLT_SwitchMode\"]]")}));
    EXPECT_TRUE(cache.ServerFunctions().empty());
    EXPECT_TRUE(cache.IsStale());

    // Cached ones are not fetched again.
    cache.Refresh();
    // Drops the refresh calls, so the next check sees only what FunctionsOfInstance sends.
    calls();
    EXPECT_EQ(cache.FunctionsOfInstance(THVTID(light)).size(), 2u);
    // Both names are cached now, so only the instance's list is asked for and no details are
    // fetched.
    EXPECT_EQ(calls(), QStringList{list});
}

TEST_F(FunctionCacheTest, FailedRefreshLeavesTheCacheStaleAndAsItWas)
{
    cache.Refresh();
    const QStringList cached = names(cache.ServerFunctions());
    cache.Invalidate();
    // Stopping the server makes the RPC fail during the next Refresh.
    server.stop();
    EXPECT_ANY_THROW(cache.Refresh());
    EXPECT_TRUE(cache.IsStale());
    // The failed refresh keeps the cache stale and leaves the earlier contents in place.
    EXPECT_EQ(names(cache.ServerFunctions()), cached);
}
