// The field effect spawner and the effect process: the fields a spawn stores,
// the reserve of free process records, the kinds it refuses, and the start
// and update states with their kind functions, pause rule and velocity step.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using dirura::f32_bits;

constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;

class EffectProcessTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kRoot = 0x80300000, kEffect = 0x80310000;
    static constexpr uint32_t kInitFn = 0x80401000, kUpdateFn = 0x80401100;
    static constexpr uint32_t kList = sym::process_object_list;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kSceneRoot, kRoot);
        for (uint32_t i = 0; i < 5; i++) put32(sym::companion::field_effect_descriptor + 4 * i, 0xDE5C0000 | i);
        free_ = &fake(sym::process_count_free).returns(200);
        spawn_ = &fake(sym::process_spawn).records_stack(3).does([this](uint8_t* r, MipsContext* c) {
            for (uint32_t o = 0; o < 0xB4; o += 4) dirura::mem_w32(r, kEffect + o, 0xA5A5A5A5);
            c->r2 = sext32(spawn_result_);
        });
        pausable_ = &fake(sym::process_set_pausable);
        free_running_ = &fake(sym::process_clear_pausable);
        goto_ = &fake(sym::process_goto);
        init_ = &fake(kInitFn);
        update_ = &fake(kUpdateFn).does([this](uint8_t* r, MipsContext*) {
            seen_x_ = dirura::mem_f32(r, kEffect + 0x94);
            if (update_destroys_) dirura::mem_w32(r, sym::run_current_process, 0);
        });
    }

    uint32_t spawn(uint32_t kind) {
        game::GuestCall c(rdram(), ctx());
        c.f12(1.5f).f14(-2.0f).a(2, f32_bits(300.25f)).a(3, f32_bits(0.5f));
        c.stackf(4, -1.0f).stackf(5, 4.0f).stack(6, kind);
        return c.call(sym::companion::field_spawn_effect).v0();
    }

    // An effect of kind 3 at (10, 20, 30) moving by (1, -0.5, 0.25).
    void place_effect() {
        put8(kEffect + 0x90, 3);
        putf(kEffect + 0x94, 10.0f);
        putf(kEffect + 0x98, 20.0f);
        putf(kEffect + 0x9C, 30.0f);
        putf(kEffect + 0x40, 1.0f);
        putf(kEffect + 0x44, -0.5f);
        putf(kEffect + 0x48, 0.25f);
    }
    void set_kind_functions(uint32_t init, uint32_t update) {
        put32(sym::companion::effect_init_table + 4 * 3, init);
        put32(sym::companion::effect_update_table + 4 * 3, update);
    }

    uint32_t spawn_result_ = kEffect;
    bool update_destroys_ = false;
    float seen_x_ = 0;
    testkit::Fake *free_ = nullptr, *spawn_ = nullptr, *pausable_ = nullptr, *free_running_ = nullptr;
    testkit::Fake *goto_ = nullptr, *init_ = nullptr, *update_ = nullptr;
};

TEST_F(EffectProcessTest, SpawnStoresPositionVelocityAndKindAndClearsTheCounters) {
    ASSERT_EQ(spawn(0x1421), 1u);  // only the low byte is the kind
    ASSERT_EQ(spawn_->count(), 1u);
    const auto& s = spawn_->call();
    EXPECT_EQ(s.a[0], kRoot);
    EXPECT_EQ(s.a[1], 0xDE5C0000u);
    EXPECT_EQ(s.a[2], 0xDE5C0001u);
    EXPECT_EQ(s.a[3], 0xDE5C0002u);
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{0xDE5C0003u, 0xDE5C0004u, 4u}));

    EXPECT_EQ(getf(kEffect + 0x94), 1.5f);
    EXPECT_EQ(getf(kEffect + 0x98), -2.0f);
    EXPECT_EQ(getf(kEffect + 0x9C), 300.25f);
    EXPECT_EQ(getf(kEffect + 0x40), 0.5f);
    EXPECT_EQ(getf(kEffect + 0x44), -1.0f);
    EXPECT_EQ(getf(kEffect + 0x48), 4.0f);
    EXPECT_EQ(get8(kEffect + 0x90), 0x21);
    for (uint32_t counter : {0x3Cu, 0xA0u, 0xA2u, 0xA4u}) EXPECT_EQ(get16(kEffect + counter), 0u) << counter;
    // The fields the kinds preset themselves are left alone.
    EXPECT_EQ(get16(kEffect + 0xA6), 0xA5A5u);
    EXPECT_EQ(get8(kEffect + 0xA8), 0xA5u);
}

TEST_F(EffectProcessTest, SpawnKeepsThirtyTwoProcessRecordsFree) {
    struct Case {
        uint32_t free;
        uint32_t made;
    };
    for (const Case& c : {Case{0, 0}, Case{32, 0}, Case{33, 1}, Case{34, 1}}) {
        free_->returns(c.free);
        const size_t before = spawn_->count();
        EXPECT_EQ(spawn(5), c.made) << c.free;
        EXPECT_EQ(spawn_->count() - before, c.made) << c.free;
    }
}

TEST_F(EffectProcessTest, SpawnRefusesKindsBeyondTheTablesAndAFailedSpawn) {
    for (uint32_t kind : {34u, 35u, 0xFFu}) {
        EXPECT_EQ(spawn(kind), 0u) << kind;
    }
    EXPECT_EQ(spawn_->count(), 0u);
    EXPECT_EQ(spawn(33), 1u);

    spawn_result_ = 0;
    put32(kEffect + 0x94, 0x12345678);
    EXPECT_EQ(spawn(2), 0u);
    EXPECT_EQ(get32(kEffect + 0x94), 0xA5A5A5A5u);
}

TEST_F(EffectProcessTest, StartRunsTheKindsInitOnceThenGoesToUpdate) {
    place_effect();
    for (uint32_t init : {kInitFn, 0u}) {
        set_kind_functions(init, kUpdateFn);
        const size_t inits = init_->count();
        call(sym::companion::field_effect_start, {kEffect, kList});
        ASSERT_EQ(init_->count() - inits, init ? 1u : 0u);
        if (init) {
            EXPECT_EQ(init_->call(inits).a[0], kEffect);
            EXPECT_EQ(init_->call(inits).a[1], kList);
        }
        EXPECT_EQ(pausable_->calls().back().a[0], kEffect);
        EXPECT_EQ(goto_->calls().back().a[0], kEffect);
        EXPECT_EQ(goto_->calls().back().a[1], sym::companion::field_effect_update);
    }
    EXPECT_EQ(update_->count(), 0u);
    EXPECT_EQ(getf(kEffect + 0x94), 10.0f);  // the start does not move
}

TEST_F(EffectProcessTest, UpdateFollowsThePauseBitEveryFrame) {
    place_effect();
    set_kind_functions(kInitFn, kUpdateFn);
    for (uint16_t status : {0x0010, 0x0000, 0xFFEF, 0x0011}) {
        put16(sym::player_status_flags, status);
        const size_t set = pausable_->count(), clear = free_running_->count();
        call(sym::companion::field_effect_update, {kEffect, kList});
        const bool pauses = (status & 0x10) != 0;
        EXPECT_EQ(pausable_->count() - set, pauses ? 1u : 0u) << status;
        EXPECT_EQ(free_running_->count() - clear, pauses ? 0u : 1u) << status;
    }
    EXPECT_EQ(update_->count(), 4u);
}

TEST_F(EffectProcessTest, UpdateRunsTheKindThenStepsByTheVelocity) {
    place_effect();
    set_kind_functions(kInitFn, kUpdateFn);
    call(sym::companion::field_effect_update, {kEffect, kList});
    ASSERT_EQ(update_->count(), 1u);
    EXPECT_EQ(update_->call().a[0], kEffect);
    EXPECT_EQ(update_->call().a[1], kList);
    EXPECT_EQ(seen_x_, 10.0f);  // the kind sees the previous step
    call(sym::companion::field_effect_update, {kEffect, kList});
    EXPECT_EQ(seen_x_, 11.0f);
    EXPECT_EQ(getf(kEffect + 0x94), 12.0f);
    EXPECT_EQ(getf(kEffect + 0x98), 19.0f);
    EXPECT_EQ(getf(kEffect + 0x9C), 30.5f);

    // A kind without an update function only moves, frame after frame.
    set_kind_functions(kInitFn, 0);
    call(sym::companion::field_effect_update, {kEffect, kList});
    EXPECT_EQ(update_->count(), 2u);
    EXPECT_EQ(getf(kEffect + 0x94), 13.0f);
}

TEST_F(EffectProcessTest, AnEffectItsKindEndedIsNotWrittenAgain) {
    place_effect();
    set_kind_functions(kInitFn, kUpdateFn);
    update_destroys_ = true;
    put32(sym::run_current_process, kEffect);
    call(sym::companion::field_effect_update, {kEffect, kList});
    EXPECT_EQ(update_->count(), 1u);
    EXPECT_EQ(getf(kEffect + 0x94), 10.0f);
    EXPECT_EQ(getf(kEffect + 0x98), 20.0f);
    EXPECT_EQ(getf(kEffect + 0x9C), 30.0f);
}

}  // namespace
