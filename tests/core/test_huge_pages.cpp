/*
 * Checks the huge-page helpers in hvt. It covers parsing the bracketed mode string, allocating
 * large buffers with their alignment and advice flag, nesting of THugePageOverride, TLargeString
 * moving across kLargeBufferSize, and a full snapshot load through an RPC test server. Every test
 * that switches huge pages uses a scoped THugePageOverride, so the setting in force before it
 * returns when its block or loop iteration ends. Checks on address layout and mapping flags are
 * skipped when kSanitized is true.
 */
#include "tests/core/rpc_test_server.h"
#include "tests/core/snapshot_fixture.h"

#include "tests/support/process_maps.h"

#include "core/huge_pages.h"
#include "core/hvt_soap_proxy.h"
#include "core/json_rpc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

using hvt::THugePageMode;

using hvt::maps::Advised;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Set from the GCC-style macro that marks an AddressSanitizer build. When true, the alignment and
// Advised checks in LargeBufferIsAlignedAndAdvisedOnlyWhenEnabled are skipped, and only fill and
// read-back is checked.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The same flag detected through __has_feature, for compilers that report the sanitizer that way
// instead of through the macro.
constexpr bool kSanitized = true;
#else
// __has_feature exists but reports no address sanitizer, so the full layout checks run.
constexpr bool kSanitized = false;
#endif
#else
// Neither detection route is available, so the build is treated as unsanitized and all checks run.
constexpr bool kSanitized = false;
#endif

} // namespace

// The mode is the single word inside square brackets. Empty text, text with no bracketed word, and
// a bracketed word outside always/madvise/never all fall back to Never rather than failing.
TEST(HugePages, ModeIsTheBracketedWord)
{
    const struct
    {
        const char* text;
        THugePageMode mode;
    } cases[] = {
        {"always [madvise] never\n", THugePageMode::Madvise},
        {"[always] madvise never\n", THugePageMode::Always},
        {"always madvise [never]\n", THugePageMode::Never},
        {"", THugePageMode::Never},                         // no such setting
        {"always madvise never", THugePageMode::Never},     // nothing chosen
        {"always [sometimes] never", THugePageMode::Never}, // a mode we do not know
    };
    for (const auto& c : cases)
        EXPECT_EQ(hvt::ParseHugePageMode(c.text), c.mode) << c.text;
}

// Both paths on this machine: a large buffer is a 2 MiB-aligned mapping,
// marked for huge pages only while they are enabled, and usable either way.
TEST(HugePages, LargeBufferIsAlignedAndAdvisedOnlyWhenEnabled)
{
    // Both states run in one process, so both allocation paths are exercised whatever the
    // machine's own default is.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        // The override lives only for this iteration, so the disabled pass does not inherit the
        // enabled one.
        const hvt::THugePageOverride use(enabled);
        EXPECT_EQ(hvt::HugePagesEnabled(), enabled);
        // Not a multiple of the huge page size: with 2 MiB pages this is 6 MiB plus 5 bytes, so
        // the buffer ends inside a partly used page.
        const std::size_t size = 3 * hvt::kHugePageSize + 5;
        auto* p = static_cast<unsigned char*>(hvt::AllocateLargeBuffer(size));
        // Writing every byte and then reading the first and last shows the whole requested length
        // is mapped and writable; 0xA5 + 0xA5 is 330.
        std::memset(p, 0xA5, size);
        EXPECT_EQ(p[0] + p[size - 1], 2 * 0xA5);
        if (!kSanitized) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % hvt::kHugePageSize, 0u);
            // With huge pages disabled the buffer must never be advised. With them enabled, the
            // advice is checked only if the system mode is not Never.
            if (!enabled || hvt::SystemHugePageMode() != THugePageMode::Never) {
                // On failure the mapping's flags are printed to show what the kernel recorded.
                EXPECT_EQ(Advised(p), enabled) << hvt::maps::VmFlagsOf(p);
            }
        }
        // The same size given to AllocateLargeBuffer is passed back when freeing.
        hvt::FreeLargeBuffer(p, size);
    }
}

// Overrides nest like a stack: the inner one's end restores the outer false, and the outer one's
// end restores whatever was in force before the test.
TEST(HugePages, OverridesNestAndRestore)
{
    const bool system = hvt::HugePagesEnabled();
    {
        const hvt::THugePageOverride off(false);
        {
            const hvt::THugePageOverride on(true);
            EXPECT_TRUE(hvt::HugePagesEnabled());
        }
        EXPECT_FALSE(hvt::HugePagesEnabled());
    }
    EXPECT_EQ(hvt::HugePagesEnabled(), system);
}

// A string that grows past the large-buffer size and shrinks back moves
// between operator new and its own mapping without losing a byte.
TEST(HugePages, StringMovesAcrossTheLargeBufferSize)
{
    // Appending "0,", "1,", "2,", … until the reference passes three times kLargeBufferSize forces
    // many reallocations through the threshold. The std::string copy is the byte-for-byte
    // reference.
    hvt::TLargeString text;
    std::string expected;
    for (int i = 0; expected.size() < 3 * hvt::kLargeBufferSize; ++i) {
        const std::string piece = std::to_string(i) + ',';
        text += piece;
        expected += piece;
    }
    EXPECT_GE(text.capacity(), hvt::kLargeBufferSize);
    EXPECT_TRUE(std::string_view(text) == expected);
    // Cutting to 100 bytes and then shrink_to_fit must bring the capacity back below the
    // large-buffer size while keeping the first 100 bytes.
    text.resize(100);
    text.shrink_to_fit();
    EXPECT_LT(text.capacity(), hvt::kLargeBufferSize);
    EXPECT_TRUE(std::string_view(text) == std::string_view(expected).substr(0, 100));
}

// A snapshot large enough for the body and the parser buffers to go on huge
// pages loads the same mirror as with huge pages off.
TEST(HugePages, LargeSnapshotLoadsTheSameEitherWay)
{
    // Adds 8000 categories, ID1000 to ID8999, with long names so the dumped text grows to about
    // the large-buffer size.
    nlohmann::json snapshot = fixtureSnapshot();
    for (int id = 1000; id < 9000; ++id)
        snapshot["objects"]["ID" + std::to_string(id)] =
            fixtureObject(10, otCategory, "Category with a rather long name number " + std::to_string(id));
    const std::string text = snapshot.dump();
    // Stops the test unless the text is no more than 64 bytes short of kLargeBufferSize. Otherwise
    // the huge-page path might never be taken.
    ASSERT_GT(text.size() + 64, hvt::kLargeBufferSize);

    RpcTestServer server;
    // HVT_GetSnapshot is answered with the snapshot text wrapped as a JSON string, and every other
    // method with "/k/". The id is always 1.
    server.setHandler([&](const RecordedRequest& request, httplib::Response& response) {
        const std::string method = request.json()["method"];
        const nlohmann::json result =
            method == "HVT_GetSnapshot" ? nlohmann::json(text) : nlohmann::json("/k/");
        response.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"result", result}, {"id", 1}}.dump(),
                             "application/json");
    });
    // The RPC target is set once; both loop iterations below talk to this server.
    InitializeRPC(QStringLiteral("127.0.0.1"), server.port(), false, 0, QString(), QString(), QString());
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        const hvt::THugePageOverride use(enabled);
        THVTSOAPProxy p;
        p.SetPollInterval(1000000);
        p.LoadAll();
        // The same document must give the same size, object count and spot values with huge pages
        // on and off. 8999 is the last generated object and 12 is a fixture variable.
        EXPECT_EQ(p.SnapshotSize(), text.size());
        EXPECT_EQ(p.GetObjectList().size(), snapshot["objects"].size());
        ASSERT_NE(p.GetObject(8999), nullptr);
        EXPECT_EQ(p.GetObject(8999)->ObjectName,
                  QStringLiteral("Category with a rather long name number 8999"));
        ASSERT_NE(p.GetVariable(12), nullptr);
        EXPECT_EQ(p.GetVariable(12)->VariableValue.ValueFloat, 21.5);
    }
}
