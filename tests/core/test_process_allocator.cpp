// The programs' allocator: a thread that is about to load a snapshot gets
// huge pages from its first allocation; other threads start on small pages.
#include "tests/support/process_maps.h"

#include "core/huge_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

TEST(ProcessAllocator, OnlyAPreparedThreadStartsOnHugePages)
{
    if (!hvt::HugePagesEnabled())
        GTEST_SKIP() << "transparent huge pages are off";
    // The plain thread takes its memory before the other prepares (a thread
    // taking its first segment while another prepares may get large pages
    // too), and both hold their memory until both have looked, so neither
    // can be handed the other's returned segment.
    std::barrier step(2);
    std::array<bool, 2> onHugePages{};
    auto allocate = [] {
        std::vector<std::unique_ptr<char[]>> blocks;
        blocks.reserve(1000);
        for (int i = 0; i < 1000; ++i)
            blocks.push_back(std::make_unique<char[]>(64));
        return blocks;
    };
    auto run = [&](int index, bool prepare) {
        std::vector<std::unique_ptr<char[]>> blocks;
        if (!prepare)
            blocks = allocate();
        step.arrive_and_wait();
        if (prepare) {
            hvt::PrepareBulkAllocationThread();
            blocks = allocate();
        }
        step.arrive_and_wait();
        onHugePages[index] = hvt::maps::Advised(blocks.front().get());
        step.arrive_and_wait();
    };
    std::thread plain(run, 0, false);
    std::thread bulk(run, 1, true);
    plain.join();
    bulk.join();
    EXPECT_FALSE(onHugePages[0]);
    EXPECT_TRUE(onHugePages[1]);
}
