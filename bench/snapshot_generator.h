// Deterministic synthetic snapshots for benchmarks and tests: a realistic mix
// of object kinds and profiles, the same bytes for the same options on every
// machine (own RNG and range reduction, no std::*_distribution).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hvtbench {

struct SnapshotOptions
{
    // Number of objects including the root (1 .. 65535).
    int objects = 65535;
    std::uint64_t seed = 1;
    // Change-stream position written as "timestamp".
    std::uint32_t timestamp = 1000;
};

struct SnapshotSummary
{
    int perKind[7] = {}; // by object type ordinal
    int profiles = 0;
    struct Variable
    {
        int id;
        int type; // THVTVarType ordinal
    };
    std::vector<Variable> variables; // ascending id
};

// The snapshot document (what HVT_GetSnapshot's result string contains).
std::string GenerateSnapshot(const SnapshotOptions& options, SnapshotSummary* summary = nullptr);

// A full JSON-RPC response body carrying `snapshot` as its string result, as a
// server sends it.
std::string WrapAsResponse(const std::string& snapshot);

// A JSON array of `count` VM_UPDATE change records over the given variables,
// with stream positions from `firstTimestamp` on. Values cycle through the
// JSON kind of each variable's type, as a server sends them.
std::string GenerateVariableUpdates(const std::vector<SnapshotSummary::Variable>& variables, int count,
                                    std::uint32_t firstTimestamp, std::uint64_t seed);

} // namespace hvtbench
