// Methods reserved for tests and benchmarks (--test-methods): they exist only
// when asked for, so a server that plays a real one never offers them.
#include "demoserver/demo_server.h"
#include "demoserver/rpc_params.h"

#include <string>
#include <vector>

namespace demo {

using namespace params;

void DemoServer::registerTestMethods()
{
    auto& d = *m_dispatcher;
    auto& s = *m_store;

    // A burst of change records at once, as a server under load puts tens of
    // thousands of them into one poll: Count records, of which every
    // LogEvery-th (0: none) is a KL_MESSAGE "Burst record R of COUNT" and all
    // others write the next number of the burst (1, 2, 3, ...) to the
    // unlocked integer variables in turn, in ascending id order. Every record
    // goes through the ordinary setters, so the stream stays replayable.
    // Returns the stream position of the last record.
    d.add(MethodSpec{
        "DEMO_EmitBurst",
        {Int("Count"), Int("LogEvery")},
        vtInteger,
        [&s](CallContext&, const json& p) -> RpcResult {
            const int64_t count = argInt(p, 0);
            const int64_t logEvery = argInt(p, 1);
            if (count < 1 || count > 10000000)
                fail("Count must be from 1 to 10000000");
            if (logEvery < 0)
                fail("LogEvery must be 0 or more");
            // A client positioned before the burst must still find all
            // of it in the buffer.
            if (static_cast<size_t>(count) > s.log().capacity())
                fail("A burst of " + std::to_string(count) + " records does not fit the change buffer of " +
                     std::to_string(s.log().capacity()) + " records (see --buffer)");
            std::vector<THVTID> targets;
            for (THVTID id : s.idsOfType(otVariable)) {
                const VariableData& v = s.get(id).variable();
                if (v.varType == vtInteger && !v.locked)
                    targets.push_back(id);
            }
            if (targets.empty() && logEvery != 1)
                fail("The server has no unlocked integer variable to write");
            int64_t written = 0;
            const std::string total = std::to_string(count);
            for (int64_t r = 1; r <= count; ++r) {
                if (logEvery > 0 && r % logEvery == 0) {
                    s.logMessage(KL_MESSAGE, 0, "Burst",
                                 "Burst record " + std::to_string(r) + " of " + total);
                    continue;
                }
                ++written;
                s.writeValue(targets[static_cast<size_t>(written - 1) % targets.size()], json(written));
            }
            return json(s.log().position());
        }}.hidden());
}

} // namespace demo
