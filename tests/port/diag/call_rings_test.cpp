// The thread-context table and the call rings as the diagnostics read them:
// the order of a slot's last calls, the long ring of the host thread, and the
// per-slot lines of the context dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dirura/diag.h"
#include "dirura/thread_context.h"
#include "testkit/files.h"

namespace {

// A guest thread registered in the table for the test's length, with the
// calling host thread's ring pointing at its slot.
class RegisteredThread {
public:
    explicit RegisteredThread(uint32_t id, uint32_t sp = 0x80300000u) {
        ctx_.r29 = static_cast<int32_t>(sp);
        slot_ = dirura::claim_thread_context_slot(&ctx_, id, nullptr);
    }
    ~RegisteredThread() { dirura::release_thread_context_slot(slot_, &ctx_); }
    MipsContext* ctx() { return &ctx_; }
    int slot() const { return slot_; }

private:
    MipsContext ctx_{};
    int slot_;
};

std::vector<uint32_t> calls_from(uint32_t first, int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; i++) v.push_back(first + 4u * static_cast<uint32_t>(i));
    return v;
}

TEST(CallRing, YieldsTheLastSixteenTargetsOldestFirst) {
    struct Case {
        int calls;
        int max;
        int returned;
        std::vector<uint32_t> written;
    };
    const Case cases[] = {
        {3, 16, 3, calls_from(0x80100000, 3)},
        {16, 16, 16, calls_from(0x80100000, 16)},
        {20, 16, 16, calls_from(0x80100010, 16)},  // the first four fell out
        {20, 4, 16, calls_from(0x80100010, 4)},    // returns what it holds, writes max
        {0, 16, 0, {}},
    };
    for (const Case& c : cases) {
        RegisteredThread thread(7);
        ASSERT_GE(thread.slot(), 0);
        for (uint32_t target : calls_from(0x80100000, c.calls)) push_call_ring(target);
        std::vector<uint32_t> out(16, 0xDEADBEEF);
        EXPECT_EQ(copy_call_ring(thread.ctx(), out.data(), c.max), c.returned) << c.calls << " calls, max " << c.max;
        out.resize(c.written.size());
        EXPECT_EQ(out, c.written) << c.calls << " calls, max " << c.max;
    }
}

TEST(CallRing, UnknownContextAndThreadWithoutSlotYieldNothing) {
    MipsContext stranger{};
    uint32_t out[16];
    EXPECT_EQ(copy_call_ring(&stranger, out), 0);
    EXPECT_EQ(copy_call_ring(nullptr, out), 0);
    // Without a slot the calls are not recorded anywhere.
    ASSERT_EQ(dirura::host_thread_state().call_ring, nullptr);
    push_call_ring(0x80100000);
    RegisteredThread thread(1);
    EXPECT_EQ(copy_call_ring(thread.ctx(), out), 0);
}

TEST(ThreadContextTable, ListsAndDumpsOccupiedSlotsInSlotOrder) {
    RegisteredThread a(3, 0x80250000u);
    push_call_ring(0x80001000);
    push_call_ring(0x80002000);
    RegisteredThread b(9, 0x80260000u);  // the host thread's ring now points at b's slot
    push_call_ring(0x80003000);
    ASSERT_LT(a.slot(), b.slot());

    MipsContext* contexts[32];
    uint32_t ids[32];
    uint8_t* records[32];
    ASSERT_EQ(list_thread_contexts_and_threads(contexts, ids, records, 32), 2);
    EXPECT_EQ(contexts[0], a.ctx());
    EXPECT_EQ(ids[0], 3u);
    EXPECT_EQ(contexts[1], b.ctx());
    EXPECT_EQ(ids[1], 9u);
    EXPECT_EQ(list_thread_contexts(contexts, ids, 1), 1);

    char text[512];
    const size_t n = format_thread_contexts(text, sizeof text);
    EXPECT_EQ(std::string(text, n),
              "      tid=3 sp=80250000 last: 80001000 80002000\n"
              "      tid=9 sp=80260000 last: 80003000\n");
    // A buffer too small for everything is cut, never overrun.
    char small[20];
    const size_t cut = format_thread_contexts(small, sizeof small);
    EXPECT_LT(cut, sizeof small);
    EXPECT_EQ(std::string(small, cut), std::string(text, cut));
}

TEST(ThreadContextTable, ReleasedSlotIsFreeAgain) {
    MipsContext ctx{};
    const int slot = dirura::claim_thread_context_slot(&ctx, 5, nullptr);
    ASSERT_GE(slot, 0);
    dirura::release_thread_context_slot(slot, &ctx);
    MipsContext* contexts[32];
    uint32_t ids[32];
    EXPECT_EQ(list_thread_contexts(contexts, ids, 32), 0);
    EXPECT_EQ(dirura::thread_context_table[slot].thread_id.load(), 0xFFFFFFFFu);
    EXPECT_EQ(dirura::host_thread_state().call_ring, nullptr);
    EXPECT_EQ(dirura::claim_thread_context_slot(&ctx, 6, nullptr), slot);
    dirura::release_thread_context_slot(slot, &ctx);
}

// The long ring of a host thread: what it holds and its dump.
TEST(LongRing, DumpsTheLastEntriesItHolds) {
    testkit::TempFolder folder;
    const auto path = folder.path() / "ring.txt";
    auto dump = [&](int n) {
        FILE* f = std::fopen(path.c_str(), "w");
        dump_long_ring(f, n);
        std::fclose(f);
        return testkit::read_text(path);
    };
    // A fresh host thread: the ring is per thread.
    std::string after100, tail3, negative;
    uint32_t held100 = 0, held_full = 0, held_more = 0;
    std::thread([&] {
        for (uint32_t i = 0; i < 100; i++) push_trace_rings(0x80001000 + 4 * i, 0x80040000 - i);
        held100 = get_long_ring_count();
        after100 = dump(512);
        tail3 = dump(3);
        negative = dump(-1);
        for (uint32_t i = 100; i < 65536; i++) push_trace_rings(0x80001000, 0);
        held_full = get_long_ring_count();
        push_trace_rings(0x80001000, 0);
        held_more = get_long_ring_count();
    }).join();
    EXPECT_EQ(held100, 100u);
    EXPECT_EQ(std::count(after100.begin(), after100.end(), '\n'), 100);
    EXPECT_EQ(after100.rfind("0x80001000 80040000\n", 0), 0u) << after100;
    EXPECT_EQ(tail3, "0x80001184 8003FF9F\n0x80001188 8003FF9E\n0x8000118C 8003FF9D\n");
    EXPECT_EQ(negative, "");
    // A ring that has gone round once holds all of its entries, not none.
    EXPECT_EQ(held_full, 65536u);
    EXPECT_EQ(held_more, 65536u);
}

}  // namespace
