// The title scene models: the cycling object and its colour phases, the
// caption's counting byte, and the glide objects by variant with their turn,
// pulse and glide.
#include <cmath>

#include "attract_fixture.h"

namespace {

using attract_test::AttractTest;

class SceneModelsTest : public AttractTest {
protected:
    static constexpr uint32_t kObjects = 0x80400000, kRecords = 0x80410000, kSpawnRecord = 0x80420000;

    void SetUp() override {
        AttractTest::SetUp();
        put32(kProcess + 0x38, kSpawnRecord);
        auto make = [this](MipsContext* c) {
            if (refuse_) {
                c->r2 = 0;
                return;
            }
            const uint32_t o = kObjects + 0x40 * made_, rec = kRecords + 0x100 * made_;
            made_++;
            put32(o + attract_test::kModel, rec);
            c->r2 = sext32(o);
        };
        stub(sym::object_create).does([make](uint8_t*, MipsContext* c) { make(c); });
        stub(sym::object_create_under).does([make](uint8_t*, MipsContext* c) { make(c); });
        stub(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < made_; i++) put32(sym::process_object_list + 4 * i, kObjects + 0x40 * i);
            c->r2 = made_;
        });
        // Placement writes a marker position that the set-ups may override.
        stub(sym::object_place_from_spawn_record).does([this](uint8_t*, MipsContext*) {
            putf(rec(0) + 0x04, 7.0f);
            put16(rec(0) + 0x10, 100);
        });
        stub(sym::object_set_model_entry_of_kind);
        move_ = &stub(sym::process_move_toward_point).returns(1);
        putf(sym::title::title_cycling_parent_scale, 0.25f);
        putf(sym::title::title_cycling_child_scale, 0.75f);
        putf(sym::title::title_caption_scale, 1.5f);
        putf(sym::title::title_glide_scale, 2.5f);
        putf(sym::title::title_background_scale, 9.0f);
        putf(sym::title::title_glide_down_speed, 0.125f);
        putf(sym::title::title_glide_up_speed, 0.375f);
    }

    uint32_t rec(uint32_t i) const { return kRecords + 0x100 * i; }
    std::vector<float> floats(uint32_t at, int n) const {
        std::vector<float> v;
        for (int i = 0; i < n; i++) v.push_back(getf(at + 4 * i));
        return v;
    }
    // Runs a state with the object list as argument 2.
    void frame() { step(kProcess); }

    uint32_t made_ = 0;
    bool refuse_ = false;
    testkit::Fake* move_ = nullptr;
};

TEST_F(SceneModelsTest, CyclingSetupMakesTheObjectAndItsChild) {
    run_state(sym::title::title_cycling_model_setup);
    const auto& under = of(sym::object_create_under);
    ASSERT_EQ(under.count(), 1u);
    EXPECT_EQ(under.call().a[0], kProcess);
    EXPECT_EQ(under.call().a[1], kObjects);
    EXPECT_EQ(under.call().a[2], sym::spawn_model_object_descriptor);
    EXPECT_EQ(of(sym::object_create).call().a[1], sym::spawn_model_object_descriptor);
    const auto& bind = of(sym::object_set_model_entry_of_kind);
    ASSERT_EQ(bind.count(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(bind.call(i).a[0], kProcess);
        EXPECT_EQ(bind.call(i).a[1], i);
        EXPECT_EQ(bind.call(i).a[2], i);
    }
    const uint32_t a = rec(0), b = rec(1);
    EXPECT_EQ(floats(a + 0x04, 3), (std::vector<float>{0.0f, 20.0f, -34.0f}));
    EXPECT_EQ(get16(a + 0x10), 441u);  // the placed angle plus 341
    EXPECT_EQ(floats(a + 0x18, 3), (std::vector<float>{0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(get32(a + 0x24), 0x100u);
    EXPECT_EQ(get32(a + 0x30), sym::title_cycling_draw_table);
    EXPECT_EQ(get_bytes(a + 0x48, 4), (std::vector<uint8_t>{0, 100, 100, 255}));
    EXPECT_EQ(get16(b + 0x10), 2048u);
    EXPECT_EQ(get16(b + 0x12), 0x1000u);
    EXPECT_EQ(floats(b + 0x04, 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(floats(b + 0x18, 3), (std::vector<float>{0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(get32(b + 0x30), sym::material_table_kind1);
    EXPECT_EQ(handler(kProcess), sym::title::title_cycling_model_update);
}

// The three phases build on each other unwrapped; only the sine's argument
// is wrapped. The colours are 180 + 40 sin and 50 + 25 sin, truncated.
TEST_F(SceneModelsTest, CyclingColoursFollowTheSinesOfTheirPhases) {
    const uint32_t a = rec(0);
    put32(sym::process_object_list, kObjects);
    put32(kObjects + attract_test::kModel, a);
    put16(a + 0x12, static_cast<uint16_t>(-3));  // yaw
    put16(a + 0x10, 10);
    put16(a + 0x14, 0x7FFE);
    const uint32_t k = sym::title::title_cycling_blue_phase;
    putd(k, 2.0), putd(k + 8, 0.5);  // blue: yaw x 1
    putd(sym::title::title_cycling_green_phase, 3.0), putd(sym::title::title_cycling_green_phase + 8, 1.0);
    putd(sym::title::title_cycling_red_phase, 0.25), putd(sym::title::title_cycling_red_phase + 8, 1.0);
    std::vector<float> wrapped;
    stub(sym::float_wrap_period).does([&wrapped](uint8_t*, MipsContext* c) {
        wrapped.push_back(c->f12.fl);
        c->f0.fl = c->f12.fl + 1000.0f;  // marks what the sine receives
    });
    std::vector<float> sines;
    const float answers[] = {1.0f, -0.99f, -0.98f};
    stub(sym::float_sin).does([&sines, &answers](uint8_t*, MipsContext* c) {
        c->f0.fl = answers[sines.size()];
        sines.push_back(c->f12.fl);
    });
    call(sym::title::title_cycling_model_update, {kProcess, sym::process_object_list});
    const double p1 = -3.0, p2 = 30.0 + p1, p3 = 0x7FFE * 0.25 + p2;
    EXPECT_EQ(wrapped, (std::vector<float>{static_cast<float>(p1), static_cast<float>(p2), static_cast<float>(p3)}));
    EXPECT_EQ(sines, (std::vector<float>{wrapped[0] + 1000.0f, wrapped[1] + 1000.0f, wrapped[2] + 1000.0f}));
    // blue 180 + 40, green 180 - 39.6 -> 140, red 50 - 24.5 -> 25.
    EXPECT_EQ(get8(a + 0x4A), 220u);
    EXPECT_EQ(get8(a + 0x49), 140u);
    EXPECT_EQ(get8(a + 0x48), 25u);
    // The angles turn on as s16 values.
    EXPECT_EQ(static_cast<int16_t>(get16(a + 0x12)), -1);
    EXPECT_EQ(get16(a + 0x10), 11u);
    EXPECT_EQ(get16(a + 0x14), 0x8002u);
}

TEST_F(SceneModelsTest, CaptionByteCountsWithTheAdvancedPhase) {
    run_state(sym::title::title_caption_model_setup);
    const uint32_t r = rec(0);
    EXPECT_EQ(of(sym::object_set_model_entry_of_kind).call().a[2], 2u);
    EXPECT_EQ(floats(r + 0x04, 3), (std::vector<float>{0.0f, 15.0f, -40.0f}));
    EXPECT_EQ(floats(r + 0x18, 3), (std::vector<float>{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(get16(r + 0x10), 2048u);
    EXPECT_EQ(get32(r + 0x24), 0x4000u);
    EXPECT_EQ(get32(r + 0x30), sym::title_caption_draw_table);
    EXPECT_EQ(handler(kProcess), sym::title::title_caption_model_update);

    std::vector<uint8_t> seen;
    for (int f = 0; f < 5; f++) {
        frame();
        seen.push_back(get8(r + 0x4C));
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{0, 1, 1, 2, 2}));
    const Text t = text(0);
    EXPECT_EQ(t.slot, 0u);
    EXPECT_EQ(t.x, 128u);
    EXPECT_EQ(t.y, 120u);
    EXPECT_EQ(t.text, sym::title::title_caption_text);
    EXPECT_EQ(compose_->count(), 5u);
    putf(kProcess + 0x90, 127.5f);
    frame();
    EXPECT_EQ(get8(r + 0x4C), 0u);  // 128 wraps to 0
}

TEST_F(SceneModelsTest, GlideSetupByVariant) {
    struct Case {
        uint32_t variant;
        uint32_t state, table, kind_bits;
        float x, y, z, scale;
        uint16_t yaw;
    } cases[] = {
        {0, sym::title::title_glide_down_move, sym::title_glide_draw_table | 0x40000000, 0x5000, 0, 13, -37, 2.5f,
         2048},
        {1, sym::title::title_glide_up_move, 0, 0, 0, -13, -37, 2.5f, static_cast<uint16_t>(-2048)},
        {2, sym::title::func_801C0B24_11BA5F4, sym::title_background_draw_table | 0x40000000, 0, 10, -30, 470, 9.0f,
         0x1000},
        // An unknown variant keeps the placed object and parks the process.
        {7, sym::title::func_801C0B24_11BA5F4, 0, 0, 7, 0, 0, 2.5f, 0},
    };
    for (const Case& c : cases) {
        made_ = 0;
        for (uint32_t i = 0; i < 0x60; i += 4) put32(rec(0) + i, 0);
        put32(kProcess + 0x2C, 0x1);
        put32(kSpawnRecord + 0x10, c.variant);
        run_state(sym::title::title_glide_model_setup);
        const uint32_t r = rec(0);
        const std::string what = "variant " + std::to_string(c.variant);
        EXPECT_EQ(handler(kProcess), c.state) << what;
        EXPECT_EQ(get32(kProcess + 0x2C), 0x21u) << what;
        EXPECT_EQ(get32(r + 0x30), c.table) << what;
        EXPECT_EQ(get32(r + 0x24), c.kind_bits) << what;
        EXPECT_EQ(floats(r + 0x04, 3), (std::vector<float>{c.x, c.y, c.z})) << what;
        EXPECT_EQ(floats(r + 0x18, 3), (std::vector<float>{c.scale, c.scale, c.scale})) << what;
        EXPECT_EQ(get16(r + 0x12), c.yaw) << what;
        EXPECT_EQ(made_, 1u) << what;
    }
    EXPECT_EQ(of(sym::object_set_model_entry_of_kind).count(), 0u);
    // The parked process makes no further objects.
    step(kProcess);
    EXPECT_EQ(made_, 1u);
}

TEST_F(SceneModelsTest, FailedCreationTriesAgainNextFrame) {
    refuse_ = true;
    for (uint32_t state : {sym::title::title_glide_model_setup, sym::title::title_caption_model_setup,
                           sym::title::title_cycling_model_setup}) {
        run_state(state);
        EXPECT_EQ(handler(kProcess), state);
    }
    EXPECT_EQ(of(sym::object_place_from_spawn_record).count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

// The upper half turns by 16 until it faces 0x1000 (128 frames from 2048),
// pulses with bytes read before the phase advances, and holds once arrived.
TEST_F(SceneModelsTest, UpperHalfTurnsPulsesAndGlidesDown) {
    put32(kSpawnRecord + 0x10, 0);
    run_state(sym::title::title_glide_model_setup);
    const uint32_t r = rec(0);
    put8(r + 0x4D, 9), put8(r + 0x4F, 9);
    std::vector<uint8_t> pulse;
    for (int f = 1; f <= 130; f++) {
        if (f == 129) move_->returns(0);
        frame();
        if (f <= 5) pulse.push_back(get8(r + 0x4C));
        if (f == 127) {
            EXPECT_EQ(get16(r + 0x12), 0x1000u - 16);
        }
        if (f == 128) {
            EXPECT_EQ(handler(kProcess), sym::title::title_glide_down_move);
        }
    }
    EXPECT_EQ(pulse, (std::vector<uint8_t>{0, 0, 1, 1, 2}));
    EXPECT_EQ(get16(r + 0x12), 0x1000u);
    EXPECT_EQ(handler(kProcess), sym::title::title_glide_down_hold);
    const auto& m = move_->call();
    EXPECT_EQ(m.a[0], kProcess);
    EXPECT_EQ(game::bits_f32(m.a[1]), 0.0f);
    EXPECT_EQ(game::bits_f32(m.a[2]), 3.0f);
    EXPECT_EQ(game::bits_f32(m.a[3]), -20.0f);
    EXPECT_EQ(game::bits_f32(m.stack[0]), 0.125f);
    EXPECT_EQ(move_->count(), 129u);
    EXPECT_EQ(get8(r + 0x4D), 0u);
    // Holding: bytes +0x4C and +0x4E pulse, +0x4D and +0x4F stay.
    put8(r + 0x4D, 5), put8(r + 0x4F, 6);
    putf(kProcess + 0x90, 40.0f);
    frame();
    EXPECT_EQ(get_bytes(r + 0x4C, 4), (std::vector<uint8_t>{40, 5, 40, 6}));
    EXPECT_EQ(getf(kProcess + 0x90), 40.5f);
    EXPECT_EQ(get16(r + 0x12), 0x1000u);
    EXPECT_EQ(move_->count(), 129u);
}

TEST_F(SceneModelsTest, LowerHalfTurnsBackAndGlidesUp) {
    put32(kSpawnRecord + 0x10, 1);
    run_state(sym::title::title_glide_model_setup);
    const uint32_t r = rec(0);
    move_->returns(0);
    frame();
    EXPECT_EQ(handler(kProcess), sym::title::title_glide_up_hold);
    EXPECT_EQ(game::bits_f32(move_->call().a[2]), -3.0f);
    EXPECT_EQ(game::bits_f32(move_->call().stack[0]), 0.375f);
    for (int f = 2; f <= 130; f++) frame();
    // From -2048 by -16 a frame: 0x1000 in 13 bits after 128 frames, then still.
    EXPECT_EQ(get16(r + 0x12) & 0x1FFF, 0x1000u);
    EXPECT_EQ(static_cast<int16_t>(get16(r + 0x12)), -4096);
    EXPECT_EQ(get_bytes(r + 0x4C, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(move_->count(), 1u);
}

}  // namespace
