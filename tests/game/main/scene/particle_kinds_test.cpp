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
    constant(0x00, 12.5);
    constant(0x08, 20.0);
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
    constant(0x00, 5.0);
    constant(0x08, 0.0);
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

// Kinds 3 to 7: the engine's sine and cosine stand in as fixed values, and
// record the angles they are asked for.
class PulseTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        sin_ = &fake(sym::angle_sin).returns_f(0.5f);
        cos_ = &fake(sym::angle_cos).returns_f(0.25f);
        material_ = &fake(sym::func_8000C3B0_CFB0).returns(sym::material_table_kind15 | 0x40000000u);
        bind_ = &fake(sym::model_bind_word40);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(c->r4, 200);
            c->r2 = static_cast<int32_t>(draws_.at(next_draw_++));
        });
    }
    float scale(int i) { return getf(kSlot + 0x18 + 4 * i); }
    uint32_t last_angle(const testkit::Fake* f) { return f->call(f->count() - 1).a[0]; }

    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
    testkit::Fake* material_ = nullptr;
    testkit::Fake* bind_ = nullptr;
    testkit::Fake* random_ = nullptr;
    std::vector<uint32_t> draws_ = {150, 50};
    size_t next_draw_ = 0;
};

TEST_F(PulseTest, Kind3SwellsPulsesAndWrapsItsPhaseUntilFaded) {
    constant(0x10, 10.0);    // velocity x divisor
    constant_f(0x18, 3.5f);  // velocity y
    constant(0x20, 25.0);    // velocity z divisor
    constant(0x28, 5.0);     // fade
    constant(0x30, 0.25);    // growth per frame
    constant(0x38, 1.0);     // phase to sine angle
    constant(0x40, 4.0);
    constant(0x48, 2.0);
    constant(0x50, 1.0);  // phase to cosine angle
    constant(0x58, 2.0);
    constant(0x60, 1.0);
    constant(0x68, 20.0);  // end below this alpha
    start(sym::particle_kind3_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(get8(kProcess + 0x90), 248);
    EXPECT_EQ(get_bytes(kSlot + 0x48, 4), (std::vector<uint8_t>{255, 0, 255, 128}));
    EXPECT_EQ(get32(kSlot + 0x24), 0x0006000Fu);
    EXPECT_EQ(get32(kSlot + 0x30), (sym::material_table_kind15 | 0x40000000u));
    EXPECT_EQ(material_->call().a[0], kObject);
    EXPECT_EQ(bind_->call().a[1], 1u);
    EXPECT_EQ(get32(kProcess + 0x2C) & 0x20, 0x20u);
    EXPECT_EQ(getf(kProcess + 0x40), 5.0f);  // (150 - 100) / 10
    EXPECT_EQ(getf(kProcess + 0x44), 3.5f);
    EXPECT_EQ(getf(kProcess + 0x48), -2.0f);  // (50 - 100) / 25
    EXPECT_EQ(get32(kHandler), sym::particle_kind3_step);

    struct Expect {
        int step;
        float growth;
        uint32_t phase;
        uint8_t alpha, blue;
    };
    const Expect table[] = {
        {1, 0.25f, 10, 243, 250}, {4, 1.0f, 40, 228, 235}, {36, 1.0f, 360, 68, 75},
        {37, 1.0f, 10, 63, 70},   {45, 1.0f, 90, 23, 30},
    };
    int step = 0;
    for (const Expect& e : table) {
        while (step < e.step) {
            ASSERT_TRUE(frame());
            step++;
        }
        SCOPED_TRACE(step);
        EXPECT_EQ(getf(kProcess + 0x94), e.growth);
        EXPECT_EQ(get16(kProcess + 0x92), e.phase);
        EXPECT_EQ(last_angle(sin_), e.phase);
        EXPECT_EQ(last_angle(cos_), e.phase);
        EXPECT_EQ(get8(kProcess + 0x90), e.alpha);
        EXPECT_EQ(get8(kSlot + 0x4B), e.alpha);
        EXPECT_EQ(get8(kSlot + 0x4A), e.blue);
        EXPECT_EQ(scale(0), e.growth * 4.0f);  // growth * (2 + 0.5 * 4)
        EXPECT_EQ(scale(1), e.growth * 1.5f);  // growth * (1 + 0.25 * 2)
    }
    EXPECT_FALSE(frame());  // 18 is below 20
    EXPECT_EQ(get8(kProcess + 0x90), 18);
}

TEST_F(PulseTest, Kind4WaitsThenAddsToItsScale) {
    constant(0x70, 10.0);  // fade
    constant(0x78, 0.5);   // growth per frame
    constant(0x80, 2.0);   // phase to sine angle
    constant(0x88, 2.0);
    constant(0x90, 1.0);
    constant(0x98, 1.0);  // phase to cosine angle
    constant(0xA0, 4.0);
    constant(0xA8, 0.0);
    constant(0xB0, 200.0);  // end
    put16(kProcess + 0x3C, 2);
    put_bytes(kSlot + 0x48, {1, 2, 3, 4});
    start(sym::particle_kind4_start);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(frame());
    EXPECT_EQ(get32(kHandler), sym::particle_kind4_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(get32(kHandler), sym::particle_kind4_step);
    EXPECT_EQ(get_bytes(kSlot + 0x48, 4), (std::vector<uint8_t>{1, 2, 3, 128}));
    EXPECT_EQ(random_->count(), 0u);
    const float xs[] = {1.0f, 3.0f, 5.0f, 7.0f};
    const float ys[] = {0.5f, 1.5f, 2.5f, 3.5f};
    const uint32_t sin_angles[] = {2, 5, 7, 10};  // phase 5, 10, 15, 20 halved, truncated
    for (int n = 0; n < 4; n++) {
        ASSERT_TRUE(frame());
        EXPECT_EQ(scale(0), xs[n]);
        EXPECT_EQ(scale(1), ys[n]);
        EXPECT_EQ(last_angle(sin_), sin_angles[n]);
        EXPECT_EQ(get8(kSlot + 0x4A), 3) << "no blue step";
    }
    EXPECT_FALSE(frame());  // 198 is below 200
}

TEST_F(PulseTest, Kind5BlackAndItsPhaseWrapsPast360) {
    constant(0xB8, 10.0);  // fade
    constant(0xC0, 0.3);   // growth limit
    constant(0xC8, 0.25);  // growth per frame
    constant(0xD0, 1.0);   // phase to sine angle
    constant(0xD8, 0.75);
    constant(0xE0, 1.0);  // phase to cosine angle
    constant(0xE8, 0.375);
    constant(0xF0, 50.0);  // end
    put_bytes(kSlot + 0x48, {9, 9, 9, 9});
    putf(kSlot + 0x20, 3.0f);
    start(sym::particle_kind5_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(get_bytes(kSlot + 0x48, 4), (std::vector<uint8_t>{0, 0, 0, 128}));
    EXPECT_EQ(scale(2), 0.0f);
    const float growth[] = {0.25f, 0.5f, 0.5f};
    float x = 0.0f;
    for (int n = 1; n <= 19; n++) {
        ASSERT_TRUE(frame());
        const float gr = growth[n < 3 ? n - 1 : 2];
        EXPECT_EQ(getf(kProcess + 0x94), gr);
        x += gr;  // growth * (0.75 + 0.5 * 0.5)
        EXPECT_EQ(scale(0), x);
        if (n == 18) {
            EXPECT_EQ(get16(kProcess + 0x92), 360);
        }
    }
    EXPECT_EQ(get16(kProcess + 0x92), 20);
    EXPECT_EQ(scale(1), 0.25f * 0.5f + 0.5f * 0.5f * 18);  // growth * (0.5 * 0.25 + 0.375)
    EXPECT_FALSE(frame());                                 // 48 is below 50
}

TEST_F(PulseTest, Kind6StretchesAndEndsOnItsEighthStep) {
    constant(0xF8, 0.5);
    constant_f(0x100, 2.0f);
    put32(kSlot + 0x24, 0x00060005);
    start(sym::particle_kind6_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(get32(kSlot + 0x24), 0x00060105u);
    EXPECT_EQ(get32(kSlot + 0x30), 0xC017B558u);
    EXPECT_EQ(get_bytes(kSlot + 0x48, 4), (std::vector<uint8_t>{255, 80, 0, 128}));
    EXPECT_EQ(get8(kProcess + 0x90), 80);
    EXPECT_EQ(run_to_end(), 8);
    EXPECT_EQ(get8(kSlot + 0x4B), 8);
    EXPECT_EQ(scale(0), 4.0f);
    EXPECT_EQ(scale(1), 2.0f);
    EXPECT_EQ(scale(2), 4.0f);
    EXPECT_EQ(sin_->count() + cos_->count(), 0u);
}

TEST_F(PulseTest, Kind6WithNoAlphaEndsAtOnce) {
    start(sym::particle_kind6_step);
    EXPECT_FALSE(frame());
    EXPECT_EQ(get8(kSlot + 0x4B), 0);
}

TEST_F(PulseTest, Kind7RisesOrDriftsByItsFirstVerticalSpeed) {
    constant(0x108, 10.0);     // velocity x divisor
    constant_f(0x110, 0.75f);  // default vertical velocity
    constant(0x118, 25.0);     // velocity z divisor
    constant(0x120, 0.5);      // growth per frame
    constant(0x130, 1.0);      // phase to sine angle
    constant(0x148, 0.125);
    constant(0x150, 2.0);
    constant(0x158, 4.0);
    constant(0x160, 30.0);  // fade without a first speed
    constant(0x168, 1.0);   // phase to cosine angle
    constant(0x170, 1.0);
    constant(0x178, 2.0);
    constant(0x180, 3.0);
    constant(0x188, 4.0);
    struct Case {
        float rise, velocity_y;
        int steps;
        uint8_t last_alpha;
        float x, y;  // scale at full growth
    };
    const Case cases[] = {
        {0.0f, 0.75f, 8, 8, 1.0f + 2.0f * 0.5f, 3.0f + 4.0f * 0.25f},
        {1.5f, 1.5f, 8, 120, 4.0f * 0.5f + 0.125f, 2.0f + 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        next_draw_ = 0;
        put16(kProcess + 0x3C, 0);
        put16(kProcess + 0x92, 0);
        putf(kProcess + 0x94, 0.0f);
        putf(kProcess + 0x9C, c.rise);
        put_bytes(kSlot + 0x48, {0, 0, 15, 0});
        start(sym::particle_kind7_start);
        ASSERT_TRUE(frame());
        EXPECT_EQ(get8(kSlot + 0x4B), 248);
        // symbol-scan: off
        EXPECT_EQ(get32(kObject + 0x24), 0x80000500u);  // a draw priority
        // symbol-scan: on
        EXPECT_EQ(getf(kProcess + 0x40), 5.0f);
        EXPECT_EQ(getf(kProcess + 0x44), c.velocity_y);
        EXPECT_EQ(getf(kProcess + 0x48), -2.0f);
        EXPECT_EQ(get32(kHandler), sym::particle_kind7_step);
        EXPECT_EQ(run_to_end(), c.steps);
        EXPECT_EQ(get8(kSlot + 0x4B), c.last_alpha);
        EXPECT_EQ(get8(kSlot + 0x4A), 0) << "blue falls by 5 and stays at 0";
        EXPECT_EQ(get16(kProcess + 0x92), 80) << "no wrap";
        EXPECT_EQ(scale(0), c.x);
        EXPECT_EQ(scale(1), c.y);
    }
}

// Kind 8: styled by a row of the style table.
class StyledTest : public ParticleTest {
protected:
    static constexpr uint32_t kRow = 3;
    static constexpr uint32_t kRowAddr = sym::particle_style_table + 28 * kRow;

    void SetUp() override {
        ParticleTest::SetUp();
        create_ = &fake(sym::object_create).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t desc = static_cast<uint32_t>(c->r5);
            for (uint32_t i = 0; i < 16; i += 4) descriptor_.push_back(dirura::mem_u32(r, desc + i));
            c->r2 = static_cast<int32_t>(create_result_);
        });
        fake(sym::process_list_objects).does([](uint8_t* r, MipsContext*) {
            dirura::mem_w32(r, sym::process_object_list, kObject);
        });
        sequence_ = &fake(sym::model_sequence_start_on).records_stack(2);
        bind44_ = &fake(sym::object_bind_word44).records_stack(1);
        set_pausable_ = &fake(sym::process_set_pausable);
        clear_pausable_ = &fake(sym::process_clear_pausable);
        for (uint32_t i = 0; i < 16; i += 4) put32(sym::spawn_slot_object_descriptor + i, 0x11111111 * (i / 4 + 1));
        put_bytes(kRowAddr, {0, 0, 0, 3, 0, 9, 0, 5, 0, 6, 0, 7, 0, 8, 0, 0});
        put32(kRowAddr + 0x10, 0x00000123);
        put32(kRowAddr + 0x14, 0x00060104);
        put32(kRowAddr + 0x18, 0x0017B000);
        put8(kProcess + 0x90, kRow);
        putf(kProcess + 0x98, 1.0f);
        putf(kProcess + 0x9C, 2.0f);
        putf(kProcess + 0xA0, 3.0f);
        putf(kProcess + 0xA4, 0.5f);
        put_bytes(kProcess + 0xA8, {10, 20, 30, 200, 40, 50, 60});
    }

    testkit::Fake* create_ = nullptr;
    testkit::Fake* sequence_ = nullptr;
    testkit::Fake* bind44_ = nullptr;
    testkit::Fake* set_pausable_ = nullptr;
    testkit::Fake* clear_pausable_ = nullptr;
    std::vector<uint32_t> descriptor_;
    uint32_t create_result_ = kObject;
};

TEST_F(StyledTest, SetUpBuildsItsObjectFromTheStyleRow) {
    put8(kProcess + 0x91, 1);
    start(sym::particle_kind8_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(create_->call().a[0], kProcess);
    EXPECT_EQ(descriptor_, (std::vector<uint32_t>{0x11111111, 0x123, 0x33333333, 0x44444444}));
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(getf(kSlot + 0x04 + 4 * i), 1.0f + i);
        EXPECT_EQ(getf(kSlot + 0x18 + 4 * i), 0.5f);
    }
    EXPECT_EQ(get_bytes(kSlot + 0x48, 7), (std::vector<uint8_t>{10, 20, 30, 200, 40, 50, 60}));
    EXPECT_EQ(entry_->call().a[1], 0u);
    EXPECT_EQ(entry_->call().a[2], 3u);
    EXPECT_EQ(entry_->call().a[3], 9u);
    const testkit::FakeCall& seq = sequence_->call();
    EXPECT_EQ(seq.a[1], 5u);
    EXPECT_EQ(seq.a[2], 6u);
    EXPECT_EQ(seq.a[3], game::f32_bits(1.0f));
    EXPECT_EQ(seq.stack, (std::vector<uint32_t>{1, 0})) << "looping, object 0";
    EXPECT_EQ(bind44_->call().a[1], 7u);
    EXPECT_EQ(bind44_->call().a[2], 8u);
    EXPECT_EQ(bind44_->call().a[3], 0u);
    EXPECT_EQ(bind44_->call().stack[0], 0u);
    EXPECT_EQ(get32(kSlot + 0x24), 0x00060104u);
    EXPECT_EQ(get32(kSlot + 0x30), 0x4017B000u);
    EXPECT_EQ(set_pausable_->count(), 1u);
    EXPECT_EQ(get32(kHandler), sym::particle_kind8_step);
}

TEST_F(StyledTest, SetUpWithoutAnimationOrSecondBinding) {
    put16(kRowAddr + 0x06, 0);
    put16(kRowAddr + 0x0A, 0);
    start(sym::particle_kind8_start);
    ASSERT_TRUE(frame());
    EXPECT_EQ(entry_->count(), 1u);
    EXPECT_EQ(sequence_->count() + bind44_->count(), 0u);
    EXPECT_EQ(get32(kSlot + 0x24), 0x00060104u);
}

TEST_F(StyledTest, NoDisplayObjectEndsTheParticleAtOnce) {
    create_result_ = 0;
    start(sym::particle_kind8_start);
    EXPECT_FALSE(frame());
    EXPECT_EQ(entry_->count() + goto_->count(), 0u);
}

TEST_F(StyledTest, FliesAcceleratesAndFollowsThePauseHold) {
    putf(kProcess + 0x40, 1.0f);
    putf(kProcess + 0x44, 2.0f);
    putf(kProcess + 0x48, -0.5f);
    putf(kProcess + 0x94, -0.25f);
    put8(kSlot + 0x4B, 100);
    start(sym::particle_kind8_step);
    ASSERT_TRUE(frame());
    put16(sym::game_state + 0xEF0, 0x10);
    ASSERT_TRUE(frame());
    EXPECT_EQ(getf(kSlot + 0x04), 2.0f);
    EXPECT_EQ(getf(kSlot + 0x08), 3.75f);  // 2 + 1.75
    EXPECT_EQ(getf(kSlot + 0x0C), -1.0f);
    EXPECT_EQ(getf(kProcess + 0x44), 1.5f);
    EXPECT_EQ(clear_pausable_->count(), 1u);
    EXPECT_EQ(set_pausable_->count(), 1u);
    EXPECT_EQ(get8(kSlot + 0x4B), 100) << "no alpha step";
}

TEST_F(StyledTest, AlphaStepsSaturateAndEndTheParticle) {
    struct Case {
        uint8_t alpha;
        int16_t step;
        int frames;  // frame on which it ends, or -1: still alive after 300
        uint8_t last;
    };
    const Case cases[] = {
        {40, -20, 1, 0},     // 20 is below 24
        {23, 0, 1, 0},       // below 24 with no step
        {24, 0, -1, 24},     // never fades
        {200, 30, -1, 255},  // saturates
        {250, -10, 23, 0},   // 250 - 220 = 30, then 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        put8(kSlot + 0x4B, c.alpha);
        put16(kProcess + 0x92, static_cast<uint16_t>(c.step));
        start(sym::particle_kind8_step);
        EXPECT_EQ(run_to_end(300), c.frames);
        EXPECT_EQ(get8(kSlot + 0x4B), c.last);
    }
}

TEST_F(StyledTest, EndsWhenItsAnimationHasPlayedOut) {
    put8(kSlot + 0x4B, 24);
    start(sym::particle_kind8_step);
    for (int n = 0; n < 10; n++) ASSERT_TRUE(frame());
    put32(kProcess + 0x30, 0x20);
    EXPECT_FALSE(frame());
}

TEST_F(ParticleTest, TableBytesResetMarksTheFirstSevenRecords) {
    for (uint32_t i = 0; i < 32; i++) put8(sym::particle_table_bytes + i, 7);
    call(sym::particle_table_bytes_reset);
    for (uint32_t i = 0; i < 32; i++) {
        const uint8_t expect = (i % 4 != 0) ? 7 : (i < 28 ? 255 : 0);
        EXPECT_EQ(get8(sym::particle_table_bytes + i), expect) << i;
    }
}

}  // namespace
