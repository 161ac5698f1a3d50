// The game-code kit: calls through the lookup, stack arguments, guest frames
// and the fakes of the test harness.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "testkit/guest.h"

namespace {

using testkit::GameTest;

// A game-style function: stores a1 at a0 + 0x18 and calls 0x80001000 with
// (a0, 7, f12 = 2.5, stack word 4 = 0xCAFE); returns that call's v0 + 1.
void sample_function(uint8_t* rdram, MipsContext* ctx) {
    game::Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    g.w32(p + 0x18, g.a1());
    game::GuestCall c(rdram, ctx);
    c.a(0, p).a(1, 7).f12(2.5f).stack(4, 0xCAFE).call(0x80001000);
    g.ret(c.v0() + 1);
}

// Hands the address of a local to a callee.
void uses_a_frame(uint8_t* rdram, MipsContext* ctx) {
    game::Guest g(rdram, ctx);
    game::GuestFrame frame(ctx, 12);
    g.w32(frame.addr(), 0x11111111);
    game::GuestCall c(rdram, ctx);
    c.a(0, frame.addr()).call(0x80002000);
    g.ret(g.u32(frame.addr() + 4));
}

class KitTest : public GameTest {};

TEST_F(KitTest, CallPassesArgumentsThroughTheLookupAndRestoresSp) {
    auto& callee = fake(0x80001000).returns(41).records_stack(1);
    const auto before = snapshot();
    args({0x80100000, 0x12345678});
    run(sample_function);
    EXPECT_EQ(v0(), 42u);
    ASSERT_EQ(callee.count(), 1u);
    const auto& c = callee.call();
    EXPECT_EQ(c.a[0], 0x80100000u);
    EXPECT_EQ(c.a[1], 7u);
    EXPECT_EQ(c.f12, 2.5f);
    EXPECT_EQ(c.stack[0], 0xCAFEu);   // argument 4 at sp + 16
    EXPECT_EQ(c.sp, kStackTop - 24);  // 16-byte home area + one stack word, 8-aligned
    EXPECT_EQ(get32(0x80100018), 0x12345678u);
    expect_only_changed(before, {{0x80100018, 0x8010001C}});
    EXPECT_EQ(ctx()->r4, sext32(0x80100000));  // arguments are sign-extended
}

TEST_F(KitTest, LongArgumentListsReachTheCalleesStack) {
    auto& callee = fake(0x80001000).records_stack(32);
    game::GuestCall c(rdram(), ctx());
    for (unsigned i = 4; i < 28; i++) c.stack(i, 0x100 + i);
    c.call(0x80001000);
    ASSERT_EQ(callee.count(), 1u);
    for (unsigned i = 4; i < 28; i++) EXPECT_EQ(callee.call().stack[i - 4], 0x100 + i) << i;
    EXPECT_DEATH(c.stack(36, 1), "out of range");
}

TEST_F(KitTest, GuestFrameGivesTheCalleeAnAddressOnTheStack) {
    fake(0x80002000).does([](uint8_t* rdram, MipsContext* ctx) {
        game::Guest g(rdram, ctx);
        g.w32(g.a0() + 4, g.u32(g.a0()) + 1);
    });
    run(uses_a_frame);
    EXPECT_EQ(v0(), 0x11111112u);
}

TEST_F(KitTest, CallLogKeepsOrderAcrossFakes) {
    fake(0x80001000);
    fake(0x80002000);
    game::call(rdram(), ctx(), 0x80002000, 1);
    game::call(rdram(), ctx(), 0x80001000, 2, 3);
    game::call(rdram(), ctx(), 0x80002000);
    EXPECT_EQ(call_log(), (std::vector<uint32_t>{0x80002000, 0x80001000, 0x80002000}));
}

TEST_F(KitTest, SnapshotCatchesAStrayWrite) {
    const auto before = snapshot();
    put8(0x80200003, 1);
    put32(0x80300000, 2);
    const auto changed = before.changed_outside(rdram(), {{0x80300000, 0x80300004}});
    EXPECT_EQ(changed, (std::vector<uint32_t>{0x80200003}));
}

// Doublewords: high word first in guest memory, as the console stores them,
// and the same bytes through the word readers.
TEST_F(KitTest, DoublewordsKeepTheHighWordFirst) {
    game::Guest g(rdram(), ctx());
    g.w64(0x80100000, 0x0123456789ABCDEFull);
    EXPECT_EQ(g.u32(0x80100000), 0x01234567u);
    EXPECT_EQ(g.u32(0x80100004), 0x89ABCDEFu);
    EXPECT_EQ(g.u8(0x80100000), 0x01u);
    EXPECT_EQ(g.u64(0x80100000), 0x0123456789ABCDEFull);
    g.w64(0x80100008, 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(g.s64(0x80100008), -2);
}

TEST(KitSwitch, OutOfRangeIndexEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto dispatch = [](int i) {
        switch (i) {
            case 0: return 1;
            default: switch_error("func_80001234_1E34", 0x80001240, 0x80040000);
        }
    };
    EXPECT_EQ(dispatch(0), 1);
    EXPECT_EXIT(dispatch(5), testing::ExitedWithCode(1),
                "Switch-case out of bounds in func_80001234_1E34 at 0x80001240 for jump table at 0x80040000");
}

}  // namespace
