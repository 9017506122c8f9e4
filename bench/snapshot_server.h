// A minimal loopback JSON-RPC server that answers what a snapshot load needs
// (HVT_GetKernelDir, HVT_GetSnapshot, HVT_GetSnapshotChanges) from a prepared
// response body, so the benchmarks do not depend on the demo server.
#pragma once

#include <memory>
#include <string>

namespace hvtbench {

class SnapshotServer
{
public:
    // `snapshotResponse` is the complete response body for HVT_GetSnapshot.
    explicit SnapshotServer(std::string snapshotResponse);
    ~SnapshotServer();
    SnapshotServer(const SnapshotServer&) = delete;
    SnapshotServer& operator=(const SnapshotServer&) = delete;

    // Binds 127.0.0.1 (port 0 = any free port) and serves on a background
    // thread. Returns the bound port; throws when binding fails.
    int Start(int port = 0);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace hvtbench
