// The scene clock against a settable OS time, with the runtime's own 64-bit
// multiply and divide, and the frame counter.
#include <gtest/gtest.h>

#include <cstdint>

#include "dirura/lookup.h"
#include "hostos/os_overrides.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace {

namespace ss = sym::scene_script;

constexpr uint64_t kMs = 46875;  // OS counts in one millisecond

class SceneClockTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (const auto& e : hostos::os_override_table)
            if (e.vram == sym::multiply_64 || e.vram == sym::divide_u64) register_function_override(e.vram, e.func);
        os_ = &fake(sym::osGetTime).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, os_time_); });
    }
    void put64(uint32_t a, uint64_t v) {
        put32(a, static_cast<uint32_t>(v >> 32));
        put32(a + 4, static_cast<uint32_t>(v));
    }
    uint64_t get64(uint32_t a) const { return (uint64_t{get32(a)} << 32) | get32(a + 4); }
    uint64_t call64(uint32_t vram) {
        call(vram);
        return testkit::reg_pair(ctx(), 2);
    }
    uint64_t scene_us() { return call64(ss::scene_clock_elapsed_us); }
    uint32_t reached(uint64_t threshold) {
        return call(ss::scene_time_reached, {static_cast<uint32_t>(threshold >> 32), static_cast<uint32_t>(threshold)});
    }

    uint64_t os_time_ = 0;
    testkit::Fake* os_ = nullptr;
};

// Scene time from the OS time, the epoch and the paused counts, in unsigned
// 64-bit arithmetic that wraps (the product keeps its low 64 bits).
TEST_F(SceneClockTest, SceneTimeInMicroseconds) {
    struct Case {
        uint64_t epoch, paused, os, ticks, us;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {0, 0, 46875, 46875, 1000},
        {0, 0, 46874, 46874, 999},  // rounded down
        {0, 0, 3000, 3000, 64},
        {1000, 0, 1000 + 46875, 46875, 1000},
        {1000, 500, 1500 + 46875, 46875, 1000},
        {0xFFFFFFFFFFFF0000ull, 0, 46875ull - 0x10000, 46875, 1000},  // the OS time wrapped past the epoch
        {0, 0, (1ull << 58) + 46875, (1ull << 58) + 46875, 1000},     // x 64 wraps
        {0, 0, 201326592000ull, 201326592000ull, 1ull << 32},
    };
    for (const Case& k : cases) {
        put64(ss::clock_epoch, k.epoch);
        put64(ss::clock_paused_offset, k.paused);
        os_time_ = k.os;
        EXPECT_EQ(call64(ss::scene_clock_now), k.os - k.paused) << k.os;
        EXPECT_EQ(call64(ss::scene_clock_elapsed_ticks), k.ticks) << k.os;
        EXPECT_EQ(scene_us(), k.us) << k.os;
    }
}

// The threshold a0:a1 is compared as one unsigned 64-bit number.
TEST_F(SceneClockTest, TimeReachedComparesUnsigned64Bit) {
    struct Case {
        uint64_t us, threshold;
        uint32_t reached;
    };
    const Case cases[] = {
        {0, 0, 1},
        {999, 1000, 0},
        {1000, 1000, 1},
        {0x7FFFFFFF, 0x80000000, 0},  // the low word unsigned
        {0x80000000, 0x80000000, 1},
        {0xFFFFFFFF, 1ull << 32, 0},  // a0 = 1, a1 = 0: 4,294,967,296 microseconds
        {1ull << 32, 1ull << 32, 1},
        {1ull << 32, 0xFFFFFFFF, 1},  // a higher word beats any low word
        {(1ull << 32) + 5, (2ull << 32) + 1, 0},
    };
    for (const Case& k : cases) {
        put64(ss::clock_epoch, 0);
        put64(ss::clock_paused_offset, 0);
        // Counts for exactly k.us microseconds: us x 3000 / 64 when that is whole.
        os_time_ = (k.us * 375 + 7) / 8;
        ASSERT_EQ(scene_us(), k.us) << k.us;
        EXPECT_EQ(reached(k.threshold), k.reached) << k.us << " " << k.threshold;
    }
}

TEST_F(SceneClockTest, StartDropsPausedTimeAndSetsTheEpochToNow) {
    put64(ss::clock_paused_offset, 5 * kMs);
    put64(ss::clock_epoch, 123);
    os_time_ = 40 * kMs;
    call(ss::scene_clock_start);
    EXPECT_EQ(get64(ss::clock_paused_offset), 0u);
    EXPECT_EQ(get64(ss::clock_epoch), 40 * kMs);
    EXPECT_EQ(scene_us(), 0u);
    os_time_ += 7 * kMs;
    EXPECT_EQ(scene_us(), 7000u);
}

// While the pause word is set each update sets the paused counts afresh to the
// OS time less the pause's start, so scene time stands where the pause began;
// after the pause the counts keep their last value. A second pause adds to the
// first.
TEST_F(SceneClockTest, PausedTimeIsTakenOut) {
    os_time_ = 0;
    call(ss::scene_clock_start);

    os_time_ = 10 * kMs;
    call(ss::scene_clock_pause_update);  // no pause: nothing changes
    EXPECT_EQ(get64(ss::clock_paused_offset), 0u);
    put64(ss::pause_start, call64(ss::scene_clock_now));
    put32(ss::pause_word, 1);

    for (uint64_t t : {15u, 20u, 21u}) {
        os_time_ = t * kMs;
        call(ss::scene_clock_pause_update);
        EXPECT_EQ(get64(ss::clock_paused_offset), (t - 10) * kMs) << t;
        EXPECT_EQ(scene_us(), 10000u) << t;
    }
    os_time_ += kMs;  // time passing after the frame's update counts
    EXPECT_EQ(scene_us(), 11000u);

    put32(ss::pause_word, 0);
    os_time_ = 30 * kMs;
    call(ss::scene_clock_pause_update);
    EXPECT_EQ(get64(ss::clock_paused_offset), 11 * kMs);
    EXPECT_EQ(scene_us(), 19000u);

    put64(ss::pause_start, call64(ss::scene_clock_now));  // scene time 19 ms
    put32(ss::pause_word, 1);
    os_time_ = 34 * kMs;
    call(ss::scene_clock_pause_update);
    EXPECT_EQ(get64(ss::clock_paused_offset), 15 * kMs);
    EXPECT_EQ(scene_us(), 19000u);

    // A restart during the pause zeroes the paused counts; the next update
    // sets them again from the pause's start.
    call(ss::scene_clock_start);
    EXPECT_EQ(get64(ss::clock_paused_offset), 0u);
    EXPECT_EQ(get64(ss::clock_epoch), 34 * kMs);
    os_time_ = 36 * kMs;
    call(ss::scene_clock_pause_update);
    EXPECT_EQ(get64(ss::clock_paused_offset), 36 * kMs - get64(ss::pause_start));
}

TEST_F(SceneClockTest, FrameCounter) {
    put32(ss::frame_count, 77);
    call(ss::scene_frame_count_reset);
    EXPECT_EQ(get32(ss::frame_count), 0u);
    EXPECT_EQ(call(ss::scene_frame_count_reached, {0}), 1u);
    for (uint32_t n = 1; n <= 60; n++) {
        call(ss::scene_frame_count_tick);
        EXPECT_EQ(call(ss::scene_frame_count_reached, {60}), n == 60 ? 1u : 0u) << n;
    }
    EXPECT_EQ(get32(ss::frame_count), 60u);

    struct Case {
        uint32_t count, frames, reached;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0x80000000, 1},  // unsigned: a signed compare would say no
        {5, 0xFFFFFFFF, 0},
        {0x80000000, 0x7FFFFFFF, 1},
    };
    for (const Case& k : cases) {
        put32(ss::frame_count, k.count);
        EXPECT_EQ(call(ss::scene_frame_count_reached, {k.frames}), k.reached) << k.count << " " << k.frames;
    }
}

}  // namespace
