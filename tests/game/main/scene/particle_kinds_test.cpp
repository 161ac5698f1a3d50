// The particle kinds, each run frame by frame from its start handler to its end.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class ParticleTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;
    static constexpr uint32_t kList = 0x80300100;  // the object list, element 0 first
    static constexpr uint32_t kObject = 0x80300200;
    static constexpr uint32_t kSlot = 0x80300300;
    static constexpr uint32_t kColorList = 0x8030009C;  // kind 0's display list in the process
    static constexpr uint32_t kHandler = 0x80301000;    // where the fake goto keeps the handler

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        goto_ = &fake(sym::process_goto).does([](uint8_t* r, MipsContext* c) {
            dirura::mem_w32(r, kHandler, static_cast<uint32_t>(c->r5));
        });
        destroy_ = &fake(sym::process_destroy);
        entry_ = &fake(sym::object_set_model_entry);
        play_ = &fake(sym::model_sequence_start_first);
        color_ = &fake(sym::process_color_display_list).does([](uint8_t* r, MipsContext* c) {
            const uint32_t alpha = dirura::mem_u32(r, static_cast<uint32_t>(c->r29) + 16);
            dirura::mem_w8(r, kColorList + 7, static_cast<uint8_t>(alpha));  // the list's alpha
            c->r2 = static_cast<int32_t>(kColorList);
        });
        for (uint32_t off = 0; off < 0x1D0; off += 8) putd(sym::particle_constants + off, 0.0);
    }

    void start(uint32_t handler) { put32(kHandler, handler); }
    // Runs the current handler for one frame; true while the particle lives.
    bool frame() {
        const size_t before = destroy_->count();
        call(get32(kHandler), {kProcess, kList});
        if (destroy_->count() != before) {
            EXPECT_EQ(destroy_->call(destroy_->count() - 1).a[0], kProcess);
            return false;
        }
        return true;
    }
    // Frames until the particle destroys itself (the destroying frame counted).
    int run_to_end(int limit = 2000) {
        for (int n = 1; n <= limit; n++) {
            if (!frame()) return n;
        }
        return -1;
    }
    // Constants of the particle code's read-only data, by offset.
    void constant(uint32_t off, double v) { putd(sym::particle_constants + off, v); }
    void constant_f(uint32_t off, float v) { putf(sym::particle_constants + off, v); }

    testkit::Fake* goto_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
    testkit::Fake* entry_ = nullptr;
    testkit::Fake* play_ = nullptr;
    testkit::Fake* color_ = nullptr;
};

TEST_F(ParticleTest, Kind0FadesThroughItsColourListToTheEnd) {
    constant(0x18, 12.5);
    constant(0x20, 20.0);
    start(sym::particle_kind0_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(get8(kProcess + 0x90), 248);
    EXPECT_EQ(get32(kSlot + 0x24), 0x00060012u);
    EXPECT_EQ(get32(kSlot + 0x30), kColorList | 0x60000000u);
    // symbol-scan: off
    EXPECT_EQ(get32(kObject + 0x24), 0x80000300u);  // a draw priority
    // symbol-scan: on
    EXPECT_EQ(entry_->call().a[2], 3u);
    EXPECT_EQ(entry_->call().a[3], 1u);
    EXPECT_EQ(play_->call().a[1], 1u);
    EXPECT_EQ(play_->call().a[2], 4u);
    EXPECT_EQ(play_->call().a[3], game::f32_bits(1.0f));
    EXPECT_EQ(play_->call().stack[0], 2u);
    EXPECT_EQ(color_->call().stack[0], 80u);
    EXPECT_EQ(get32(kHandler), sym::particle_kind0_step);
    // 248 - 12.5 = 235.5 -> 235, then 222, 209, ... each step truncated.
    int steps = 0;
    uint8_t expect = 248;
    while (frame()) {
        steps++;
        expect = static_cast<uint8_t>(static_cast<int>(expect - 12.5));
        ASSERT_EQ(get8(kProcess + 0x90), expect);
        ASSERT_EQ(get8(kColorList + 7), expect) << "the list holds the alpha of this step";
    }
    EXPECT_EQ(get8(kProcess + 0x90), 14);  // 248 - 18 * 13 = 14 < 20
    EXPECT_EQ(steps, 17);
}

TEST_F(ParticleTest, ByteFadeBelowZeroStoresFull) {
    constant(0x18, 5.0);
    constant(0x20, 0.0);
    put8(kProcess + 0x90, 3);
    start(sym::particle_kind0_step);
    ASSERT_TRUE(frame());
    EXPECT_EQ(get8(kProcess + 0x90), 255);
}

TEST_F(ParticleTest, Kind1WaitsItsDelayThenDecaysPerChannel) {
    struct Case {
        uint16_t delay;
        int setup_frame;
    };
    for (const Case& c : {Case{0, 1}, Case{30, 31}}) {
        SCOPED_TRACE(c.delay);
        put16(kProcess + 0x3C, c.delay);
        start(sym::particle_kind1_start);
        for (int n = 1; n < c.setup_frame; n++) {
            ASSERT_TRUE(frame());
            ASSERT_EQ(get32(kHandler), sym::particle_kind1_start);
        }
        ASSERT_TRUE(frame());
        EXPECT_EQ(get32(kHandler), sym::particle_kind1_step);
    }
    EXPECT_EQ(get16(kProcess + 0x3C), 0xFFFF);
    EXPECT_EQ(get32(kProcess + 0x2C) & 0x20, 0x20u);
    EXPECT_EQ(get32(kSlot + 0x24), 0x00060100u);
    EXPECT_EQ(get32(kSlot + 0x30), 0xC017B3E0u);
    EXPECT_EQ(play_->call().a[3], 0x3FB33333u);

    put_bytes(kProcess + 0x90, {0, 10, 10, 5});
    put_bytes(kSlot + 0x48, {255, 255, 255, 192});
    for (int n = 1; n <= 38; n++) {
        ASSERT_TRUE(frame());
        if (n == 25) {
            EXPECT_EQ(get8(kSlot + 0x49), 5);
        }
        if (n == 26) {
            EXPECT_EQ(get8(kSlot + 0x4A), 251);
        }
    }
    EXPECT_EQ(get8(kSlot + 0x48), 255);
    EXPECT_EQ(get8(kSlot + 0x4B), 2);
    EXPECT_FALSE(frame());
}

TEST_F(ParticleTest, Kinds1And2EndWhenTheirAnimationIsOver) {
    for (uint32_t step : {sym::particle_kind1_step, sym::particle_kind2_step}) {
        put32(kProcess + 0x30, 0);
        put8(kSlot + 0x4B, 200);
        start(step);
        for (int n = 0; n < 5; n++) ASSERT_TRUE(frame());
        put32(kProcess + 0x30, 0x21);
        EXPECT_FALSE(frame());
    }
}

TEST_F(ParticleTest, Kind2DrawsWarmColours) {
    std::vector<uint32_t> draws = {0, 30, 7, 30, 0, 12};
    size_t i = 0;
    fake(sym::random_below).does([&](uint8_t*, MipsContext* c) {
        EXPECT_EQ(c->r4, 31);
        c->r2 = static_cast<int32_t>(draws.at(i++));
    });
    start(sym::particle_kind2_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(get_bytes(kSlot + 0x48, 7), (std::vector<uint8_t>{224, 254, 7, 255, 254, 0, 12}));
    EXPECT_EQ(get32(kSlot + 0x24), 0x00060300u);
    EXPECT_EQ(get32(kSlot + 0x30), 0x8017B4F8u);
    EXPECT_EQ(get32(kHandler), sym::particle_kind2_step);
    EXPECT_TRUE(frame());
}

}  // namespace
