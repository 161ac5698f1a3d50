// Status effects: the start of armed effects, their end by the per-frame tick
// with the level rise and the refilled trigger, the pairs that share a saved
// rate (effects 2 and 3) and the rate boost (4 and 5), the durations and the
// one-shot stance countdown.
#include <gtest/gtest.h>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t R = sym::combatant_b;
constexpr uint32_t kControl = 0x80300000;
constexpr uint32_t kChild = 0x80300200;

uint32_t timer(uint32_t i) { return R + kEffectTimers + 2 * i; }
uint32_t trigger(uint32_t i) { return R + kEffectTriggers + 2 * i; }
uint32_t level(uint32_t i) { return R + kEffectLevels + 2 * i; }

class StatusEffectsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putd(sym::battle::status_effect_rate_factor_2, 0.5);
        putd(sym::battle::status_effect_rate_factor_3, 3.0);
        child_ = &fake(sym::process_create_child).returns(kChild);
        put16(R + kHpMax, 400);
        for (uint32_t i = 0; i < kEffectCount; i++) {
            put16(level(i), 1);
            put16(trigger(i), 10);
        }
    }
    void start() { call(sym::battle::combatant_start_status_effects, {kControl, R}); }
    void tick() { call(sym::battle::func_8022F850_10F9770, {R}); }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(get16(a)); }

    testkit::Fake* child_ = nullptr;
};

TEST_F(StatusEffectsTest, DurationIsSixOrTenFramesPerLevelCutTo16Bits) {
    struct Case {
        uint32_t effect;
        uint16_t lv;
        uint32_t frames;
    };
    for (const Case& c : {Case{0, 7, 42}, Case{1, 7, 70}, Case{5, 100, 1000}, Case{3, 7000, 70000 & 0xFFFF},
                          Case{0x102, 3, 30}}) {  // only the low byte of the index counts
        SCOPED_TRACE(c.effect);
        put16(level(c.effect & 0xFF), c.lv);
        EXPECT_EQ(call(sym::battle::status_effect_duration, {R, c.effect}), c.frames);
    }
}

TEST_F(StatusEffectsTest, StartsOnlyArmedEffectsThatAreNotRunning) {
    put16(level(1), 4);
    put16(trigger(1), static_cast<uint16_t>(-1));  // armed: starts
    put16(trigger(0), 0);                          // not below 0: stays idle
    put16(trigger(2), static_cast<uint16_t>(-500));
    put16(timer(2), 3);  // running: not restarted however negative the trigger
    put16(trigger(3), static_cast<uint16_t>(-2));
    put16(timer(3), static_cast<uint16_t>(-1));  // a negative timer is not 0: not started
    putf(R + kEffectRate, 2.0f);
    const auto before = snapshot();
    start();
    EXPECT_EQ(s16(timer(1)), 40);
    expect_only_changed(before, {{timer(1), timer(1) + 2}});
    EXPECT_EQ(child_->count(), 0u);
}

TEST_F(StatusEffectsTest, EffectZeroSetsTheStanceFieldToOneAndItsEndClearsIt) {
    put32(R + kFlags, 0xFF00FF00u);  // the stance field holds 15 and the bits around it are set
    put16(level(0), 2);
    put16(trigger(0), static_cast<uint16_t>(-1));
    start();
    EXPECT_EQ(get32(R + kFlags), 0xE300FF00u);
    EXPECT_EQ(s16(timer(0)), 12);
    put32(R + kFlags, 0xFF00FF00u);  // whatever it holds at the end is cleared
    for (int f = 0; f < 11; f++) tick();
    EXPECT_EQ(get32(R + kFlags), 0xFF00FF00u);
    tick();
    EXPECT_EQ(get32(R + kFlags), 0xE100FF00u);
    EXPECT_EQ(s16(timer(0)), 0);
}

TEST_F(StatusEffectsTest, RateEffectsScaleOnceAndRestoreWhenBothHaveEnded) {
    putf(R + kEffectRate, 3.0f);
    put16(level(2), 1);  // 10 frames
    put16(level(3), 2);  // 20 frames
    put16(trigger(2), static_cast<uint16_t>(-1));
    put16(trigger(3), static_cast<uint16_t>(-1));
    start();
    EXPECT_EQ(getf(R + kSavedEffectRate), 3.0f);
    EXPECT_EQ(getf(R + kEffectRate), 1.5f);  // scaled by effect 2's factor only
    EXPECT_EQ(s16(timer(2)), 10);
    EXPECT_EQ(s16(timer(3)), 20);

    for (int f = 0; f < 10; f++) tick();
    EXPECT_EQ(s16(timer(2)), 0);
    EXPECT_EQ(getf(R + kEffectRate), 1.5f);  // effect 3 still runs
    EXPECT_EQ(s16(level(2)), 2);
    EXPECT_EQ(s16(trigger(2)), 8);

    // Effect 2 armed again while effect 3 holds the saved rate: no second scaling.
    put16(trigger(2), static_cast<uint16_t>(-1));
    start();
    EXPECT_EQ(s16(timer(2)), 20);
    EXPECT_EQ(getf(R + kEffectRate), 1.5f);

    for (int f = 0; f < 10; f++) tick();
    EXPECT_EQ(s16(timer(3)), 0);
    EXPECT_EQ(getf(R + kEffectRate), 1.5f);  // effect 2 still runs
    for (int f = 0; f < 10; f++) tick();
    EXPECT_EQ(getf(R + kEffectRate), 3.0f);
    EXPECT_EQ(getf(R + kSavedEffectRate), 0.0f);
}

TEST_F(StatusEffectsTest, BoostEffectsStartAMarkedChildAndClearTheBoostWhenBothHaveEnded) {
    put16(level(4), 1);
    put16(level(5), 2);
    put16(trigger(4), static_cast<uint16_t>(-1));
    put16(trigger(5), static_cast<uint16_t>(-1));
    start();
    EXPECT_EQ(s16(R + kRateBoost), 50);
    ASSERT_EQ(child_->count(), 2u);
    for (size_t k = 0; k < 2; k++) {
        EXPECT_EQ(child_->call(k).a[0], kControl);
        EXPECT_EQ(child_->call(k).a[1], sym::battle_core::status_effect_child_descriptor);
    }
    EXPECT_EQ(get8(kChild + 0x90), 1u);
    for (int f = 0; f < 10; f++) tick();
    EXPECT_EQ(s16(R + kRateBoost), 50);
    for (int f = 0; f < 10; f++) tick();
    EXPECT_EQ(s16(R + kRateBoost), 0);
}

TEST_F(StatusEffectsTest, WithoutAFreeProcessTheEffectStillRunsAndNothingIsWrittenThroughZero) {
    child_->returns(0);
    put16(level(5), 3);
    put16(trigger(5), static_cast<uint16_t>(-1));
    const auto before = snapshot();
    start();
    EXPECT_EQ(s16(timer(5)), 30);
    EXPECT_EQ(s16(R + kRateBoost), 50);
    expect_only_changed(before, {{timer(5), timer(5) + 2}, {R + kRateBoost, R + kRateBoost + 2}});
}

TEST_F(StatusEffectsTest, EndRaisesTheLevelUpTo100AndRefillsTheTriggerFromTheHpMaximum) {
    struct Case {
        int16_t lv, hp_max;
        int16_t new_level, new_trigger;
    };
    for (const Case& c : {Case{33, 250, 34, 85}, Case{99, 400, 100, 400}, Case{100, 400, 100, 400},
                          Case{100, 0, 100, 0}, Case{12, 999, 13, 129}}) {
        SCOPED_TRACE(c.lv);
        put16(R + kHpMax, static_cast<uint16_t>(c.hp_max));
        put16(level(1), static_cast<uint16_t>(c.lv));
        put16(trigger(1), static_cast<uint16_t>(-7));
        put16(timer(1), 1);
        tick();
        EXPECT_EQ(s16(timer(1)), 0);
        EXPECT_EQ(s16(level(1)), c.new_level);
        EXPECT_EQ(s16(trigger(1)), c.new_trigger);
    }
}

TEST_F(StatusEffectsTest, TickCountsRunningTimersDownAndLeavesOthersAlone) {
    put16(timer(0), 5);
    put16(timer(1), static_cast<uint16_t>(-3));
    put16(timer(4), 2);
    const auto before = snapshot();
    tick();
    EXPECT_EQ(s16(timer(0)), 4);
    EXPECT_EQ(s16(timer(1)), -3);
    EXPECT_EQ(s16(timer(4)), 1);
    expect_only_changed(before, {{timer(0), timer(0) + 2}, {timer(4), timer(4) + 2}});
}

TEST_F(StatusEffectsTest, FlagTimerClearsTheStanceFieldWhenItRunsOut) {
    struct Case {
        uint8_t countdown, after;
        uint32_t flags;
    };
    for (const Case& c : {Case{2, 1, 0xFFFFFFFFu}, Case{1, 0, 0xE1FFFFFFu}, Case{0, 0, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.countdown);
        put32(R + kFlags, 0xFFFFFFFFu);
        put8(R + kEffectStanceCountdown, c.countdown);
        call(sym::battle::combatant_tick_flag_timer, {R});
        EXPECT_EQ(get8(R + kEffectStanceCountdown), c.after);
        EXPECT_EQ(get32(R + kFlags), c.flags);
    }
}

}  // namespace
