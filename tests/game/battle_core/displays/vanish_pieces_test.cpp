// A vanish piece's frame: fall, bounce, move, tumble, glow, puffs of smoke
// or embers and the final flash; and the ember spawner it uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "../results/results_fixture.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace {

using results_test::ResultsTest;

float as_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

constexpr uint32_t kPieceModel = 0x80630000;
constexpr uint32_t kRootModel = 0x80630100;
constexpr uint32_t kEmber = 0x80660000;
constexpr uint32_t kEmberKind = 19;
constexpr uint32_t kOwnerWord = sym::game_state + 0x3C;

class VanishPiecesTest : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* ctx) {
            uint32_t v = 1;
            if (!drawn_.empty()) {
                v = drawn_.front();
                drawn_.pop_front();
            }
            ctx->r2 = v;
        });
        rgb_ = &fake(sym::object_set_rgb).records_stack(1);
        rgb2_ = &fake(sym::object_set_rgb2).records_stack(1);
        spawn_ = &fake(sym::spawn_positioned_process).records_stack(14);
        process_spawn_ = &fake(sym::process_spawn).records_stack(3).does([this](uint8_t*, MipsContext* ctx) {
            ctx->r2 = spawn_refused_ ? 0 : static_cast<int64_t>(kEmber);
        });
        object_create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* ctx) {
            copied_descriptor_ = get_bytes(static_cast<uint32_t>(ctx->r5), 16);
            ctx->r2 = object_refused_ ? 0 : object(7);
        });
        entry_ = &fake(sym::object_set_model_entry);
        bind_ = &fake(sym::model_sequence_start_first).records_stack(1);
        resolve_ = &fake(sym::model_table_resolve_entry);
        pausable_ = &fake(sym::process_set_pausable);
        own_objects(kEmber, 7, 1);

        put32(sym::battle_core::silhouette_target_object, object(5));
        put32(object(5) + 0x2C, kRootModel);
        putf(kRootModel + 0x08, -100.0f);
        put32(kProcess + 0x24, object(0));
        put32(object(0) + 0x2C, kPieceModel);
        putf(kPieceModel + 0x04, 1.0f);
        putf(kPieceModel + 0x08, 2.0f);
        putf(kPieceModel + 0x0C, 3.0f);
        // A piece with no gravity, velocity (4, 6, 8), spin 300, life 50,
        // phase 3 (no puff at life 49) and a glow of 10 frames.
        putf(kProcess + 0x40, 4.0f);
        putf(kProcess + 0x44, 6.0f);
        putf(kProcess + 0x48, 8.0f);
        put16(kProcess + 0x90, 300);
        put16(kProcess + 0x3C, 50);
        put8(kProcess + 0x92, 3);
        putf(kProcess + 0x94, 10.0f);
        putf(kProcess + 0x98, 4.0f);

        putd(sym::battle_core::vanish_bounce_factor, 0.5);
        putd(sym::battle_core::vanish_glow_red, 2.0);
        putd(sym::battle_core::vanish_ember_vx, 0.5);
        putd(sym::battle_core::vanish_ember_vy, 0.25);
        putf(sym::battle_core::vanish_ember_scale, 0.125f);
        putf(sym::battle_core::vanish_smoke_scale, 0.375f);
        putf(sym::battle_core::vanish_flash_scale, 0.625f);
    }
    void step() { handle(sym::battle_core::fragment_update); }
    uint32_t row(uint32_t at) const { return sym::particle_style_table + 28 * kEmberKind + at; }

    std::deque<uint32_t> drawn_;
    bool spawn_refused_ = false, object_refused_ = false;
    std::vector<uint8_t> copied_descriptor_;
    testkit::Fake *random_ = nullptr, *rgb_ = nullptr, *rgb2_ = nullptr, *spawn_ = nullptr;
    testkit::Fake *process_spawn_ = nullptr, *object_create_ = nullptr, *entry_ = nullptr, *bind_ = nullptr;
    testkit::Fake *resolve_ = nullptr, *pausable_ = nullptr;
};

TEST_F(VanishPiecesTest, FallsMovesAndTumbles) {
    put8(kProcess + 0x3E, 1);
    put16(kPieceModel + 0x10, 0xFFF0);
    step();
    const float vy = static_cast<float>(6.0 - 1.0 / 25.0);
    EXPECT_EQ(getf(kProcess + 0x44), vy);
    EXPECT_EQ(getf(kPieceModel + 0x04), 5.0f);
    EXPECT_EQ(getf(kPieceModel + 0x08), 2.0f + vy);
    EXPECT_EQ(getf(kPieceModel + 0x0C), 11.0f);
    EXPECT_EQ(get16(kProcess + 0x90), 292u);
    EXPECT_EQ(get16(kPieceModel + 0x10), static_cast<uint16_t>(0xFFF0 + 292));
    EXPECT_EQ(get16(kPieceModel + 0x12), 292u);
    EXPECT_EQ(get16(kProcess + 0x3C), 49u);
    EXPECT_EQ(random_->count(), 0u);
    EXPECT_EQ(rgb_->count(), 0u);
    EXPECT_EQ(spawn_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(VanishPiecesTest, BouncesWhenItWouldSinkBelowTheRoot) {
    struct Case {
        uint32_t drawn;
        uint32_t spin_after;
    };
    // spin = drawn - 300 + 256, less the decay of 8, never below 0.
    for (const Case& c : {Case{100, 48}, Case{0, 0}}) {
        SCOPED_TRACE(c.drawn);
        putf(kRootModel + 0x08, 5.0f);
        putf(kProcess + 0x44, 2.0f);  // 2 + 2 = 4 lies below 5
        putf(kProcess + 0x98, 4.0f);
        put16(kProcess + 0x90, 300);
        drawn_ = {c.drawn};
        const size_t draws = random_->count();
        step();
        ASSERT_EQ(random_->count(), draws + 1);
        EXPECT_EQ(random_->calls().back().a[0], 768u);
        EXPECT_EQ(getf(kProcess + 0x98), 2.0f);
        EXPECT_EQ(getf(kProcess + 0x44), 2.0f);
        EXPECT_EQ(getf(kPieceModel + 0x08), 4.0f);
        EXPECT_EQ(get16(kProcess + 0x90), c.spin_after);
        putf(kPieceModel + 0x08, 2.0f);
    }
}

TEST_F(VanishPiecesTest, GlowsRedAndGreyOverItsLastFrames) {
    struct Case {
        uint32_t life;
        float glow;
        bool glows;
        uint32_t level, red;
    };
    const Case cases[] = {
        {5, 10.0f, true, 127, 254},  // half-way: 5 * 255 / 10
        {10, 10.0f, true, 0, 0},     // the first glow frame
        {11, 10.0f, false, 0, 0},    // not yet
        {1, 0.5f, false, 0, 0},      // a glow shorter than a frame never shows
        {2, 10.0f, true, 204, 152},  // 408 & 0xFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        put16(kProcess + 0x3C, static_cast<uint16_t>(c.life));
        putf(kProcess + 0x94, c.glow);
        const size_t before = rgb_->count();
        step();
        ASSERT_EQ(rgb_->count(), before + (c.glows ? 1 : 0));
        EXPECT_EQ(get16(kProcess + 0x3C), c.life - 1);
        if (!c.glows) continue;
        const testkit::FakeCall& rgb = rgb_->calls().back();
        EXPECT_EQ(rgb.a[0], object(0));
        EXPECT_EQ(rgb.a[1], c.red);
        EXPECT_EQ(rgb.a[2], 0u);
        EXPECT_EQ(rgb.a[3], 0u);
        EXPECT_EQ(rgb.stack.at(0) & 0xFF, 255u);
        const testkit::FakeCall& rgb2 = rgb2_->calls().back();
        EXPECT_EQ(rgb2.a[1], c.level);
        EXPECT_EQ(rgb2.a[3], c.level);
        EXPECT_EQ(rgb2.stack.at(0) & 0xFF, 255u);
    }
}

TEST_F(VanishPiecesTest, PuffsBlackSmokeWhenTheLifeMeetsItsPhase) {
    put16(kProcess + 0x3C, 12);  // 11 mod 8 = 3
    drawn_ = {4};
    step();
    ASSERT_EQ(random_->count(), 1u);
    EXPECT_EQ(random_->call().a[0], 5u);
    EXPECT_EQ(process_spawn_->count(), 0u);
    ASSERT_EQ(spawn_->count(), 1u);
    const testkit::FakeCall& smoke = spawn_->call();
    EXPECT_EQ(smoke.f12, 5.0f);
    EXPECT_EQ(smoke.f14, 8.0f);
    EXPECT_EQ(as_float(smoke.a[2]), 11.0f);
    EXPECT_EQ(as_float(smoke.a[3]), 0.0f);
    EXPECT_EQ(as_float(smoke.stack[0]), 0.0f);
    for (unsigned i = 3; i < 9; i++) EXPECT_EQ(smoke.stack[i], 0u) << i;
    EXPECT_EQ(smoke.stack[9], 176u);
    EXPECT_EQ(static_cast<int32_t>(smoke.stack[10]), -4);
    EXPECT_EQ(as_float(smoke.stack[11]), 0.375f);
    EXPECT_EQ(smoke.stack[12], 0u);
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(VanishPiecesTest, ShedsAnEmberCarryingThePiecesDampedVelocity) {
    put16(kProcess + 0x3C, 12);
    drawn_ = {0};
    put32(kOwnerWord, 0x80777000);
    for (uint32_t i = 0; i < 5; i++) put32(sym::battle_core::vanish_ember_descriptor + 4 * i, 0x11 * (i + 1));
    for (uint32_t i = 0; i < 4; i++) put32(sym::spawn_slot_object_descriptor + 4 * i, 0xA0 + i);
    put16(row(0x02), 0x21);
    put16(row(0x04), 3);
    put16(row(0x06), 0x22);
    put16(row(0x08), 4);
    put16(row(0x0A), 0x23);
    put16(row(0x0C), 5);
    put32(row(0x10), 0x700);
    put32(row(0x14), 0xABC);
    put32(row(0x18), 0x00123450);
    put32(kEmber + 0x2C, 0x1);
    step();

    EXPECT_EQ(spawn_->count(), 0u);
    ASSERT_EQ(process_spawn_->count(), 1u);
    const testkit::FakeCall& s = process_spawn_->call();
    EXPECT_EQ(s.a[0], 0x80777000u);
    EXPECT_EQ(s.a[1], 0x11u);
    EXPECT_EQ(s.a[3], 0x33u);
    EXPECT_EQ(s.stack[0], 0x44u);
    EXPECT_EQ(s.stack[1], 0x55u);
    EXPECT_EQ(s.stack[2], 4u);
    EXPECT_EQ(getf(kEmber + 0x40), 2.0f);
    EXPECT_EQ(getf(kEmber + 0x44), 1.5f);
    EXPECT_EQ(getf(kEmber + 0x48), 4.0f);
    EXPECT_EQ(get8(kEmber + 0x3E), 1u);
    EXPECT_EQ(get16(kEmber + 0x92), 0xFFFFu);
    EXPECT_EQ(get8(kEmber + 0x90), kEmberKind);
    EXPECT_EQ(get8(kEmber + 0x91), 0u);
    EXPECT_EQ(get32(kEmber + 0x2C), 0x61u);
    ASSERT_EQ(copied_descriptor_.size(), 16u);
    EXPECT_EQ(copied_descriptor_[3], 0xA0);
    EXPECT_EQ(copied_descriptor_[6], 0x07);  // the row's priority
    EXPECT_EQ(copied_descriptor_[15], 0xA3);
    const uint32_t s7 = slot(7);
    EXPECT_EQ(getf(s7 + 0x04), 5.0f);
    EXPECT_EQ(getf(s7 + 0x08), 8.0f);
    EXPECT_EQ(getf(s7 + 0x0C), 11.0f);
    EXPECT_EQ(getf(s7 + 0x18), 0.125f);
    EXPECT_EQ(getf(s7 + 0x20), 0.125f);
    EXPECT_EQ(get8(s7 + 0x48), 192u);
    EXPECT_EQ(get8(s7 + 0x49), 0u);
    EXPECT_EQ(get8(s7 + 0x4B), 80u);
    EXPECT_EQ(get8(s7 + 0x4C), 0u);
    ASSERT_EQ(entry_->count(), 1u);
    EXPECT_EQ(entry_->call().a[0], kEmber);
    EXPECT_EQ(entry_->call().a[1], 0u);
    EXPECT_EQ(entry_->call().a[2], 0x21u);
    EXPECT_EQ(entry_->call().a[3], 3u);
    ASSERT_EQ(bind_->count(), 1u);
    EXPECT_EQ(bind_->call().a[1], 0x22u);
    EXPECT_EQ(bind_->call().a[2], 4u);
    EXPECT_EQ(as_float(bind_->call().a[3]), 1.0f);
    EXPECT_EQ(bind_->call().stack.at(0), 0u);
    ASSERT_EQ(resolve_->count(), 1u);
    EXPECT_EQ(resolve_->call().a[1], s7 + 0x40);
    EXPECT_EQ(resolve_->call().a[2], 0x23u);
    EXPECT_EQ(resolve_->call().a[3], 5u);
    EXPECT_EQ(get32(s7 + 0x24), 0xABCu);
    EXPECT_EQ(get32(s7 + 0x30), 0x40123450u);
    ASSERT_EQ(pausable_->count(), 1u);
    EXPECT_EQ(pausable_->call().a[0], kEmber);
}

TEST_F(VanishPiecesTest, EmberSpawnAnswersWhetherTheParticleWasMade) {
    struct Case {
        bool spawn_refused, object_refused;
        uint32_t answer;
        size_t destroyed;
    };
    for (const Case& c : {Case{true, false, 0, 0}, Case{false, true, 0, 1}, Case{false, false, 1, 0}}) {
        spawn_refused_ = c.spawn_refused;
        object_refused_ = c.object_refused;
        const size_t destroyed = destroy_->count();
        const size_t pausable = pausable_->count();
        args({0, 0, 0, 0});
        run_at(sym::battle_core::vanish_ember_spawn);
        EXPECT_EQ(v0(), c.answer);
        EXPECT_EQ(destroy_->count() - destroyed, c.destroyed);
        EXPECT_EQ(pausable_->count() - pausable, c.answer);
    }
}

TEST_F(VanishPiecesTest, EndsWithSmokeThenAnOrangeFlash) {
    put16(kProcess + 0x3C, 1);
    put8(kProcess + 0x92, 0);
    put8(sym::battle_core::vanish_pieces_done, 4);
    drawn_ = {3};
    step();
    ASSERT_EQ(spawn_->count(), 2u);
    EXPECT_EQ(spawn_->call(0).stack[9], 176u);  // the smoke puff of life 0
    EXPECT_EQ(static_cast<int32_t>(spawn_->call(0).stack[10]), -4);
    const testkit::FakeCall& flash = spawn_->call(1);
    EXPECT_EQ(flash.f12, 5.0f);
    EXPECT_EQ(flash.stack[3], 255u);
    EXPECT_EQ(flash.stack[4], 165u);
    EXPECT_EQ(flash.stack[5], 0u);
    EXPECT_EQ(flash.stack[6], 255u);
    EXPECT_EQ(flash.stack[7], 0u);
    EXPECT_EQ(flash.stack[9], 176u);
    EXPECT_EQ(static_cast<int32_t>(flash.stack[10]), -2);
    EXPECT_EQ(as_float(flash.stack[11]), 0.625f);
    EXPECT_EQ(get8(sym::battle_core::vanish_pieces_done), 5u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

}  // namespace
