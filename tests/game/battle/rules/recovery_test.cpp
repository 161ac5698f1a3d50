// Power and stamina recovery: the period each state of the records selects,
// the tenths carried between periods, the stamina drain, the power stall of
// each style and the full-power count; the status counter with its pending
// HP loss; the pulse of each side; and the stamina loss percent.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;
using namespace game::battle::actor;

constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;
constexpr uint32_t kFighterA = 0x80300000;
constexpr uint32_t kFighterB = 0x80300400;
constexpr uint32_t kNodeA = 0x80300800;
constexpr uint32_t kNodeB = 0x80300C00;
constexpr uint32_t kAnimationId = 0x01910042;
constexpr uint32_t kGait4 = 4u << kFlagGaitShift;

class RecoveryTest : public testkit::GameTest {
public:
    // The state set-ups of the period tables write through these.
    using GameTest::put16;
    using GameTest::put32;
    using GameTest::put8;
    uint32_t role = 0;  // what the animation list search answers

protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLivePtr, kFighterA);
        put32(kOpponentFighterPtr, kFighterB);
        put32(kPlayerActorRef, kNodeA);
        put32(kOpponentActorRef, kNodeB);
        put32(kFighterA + kNode, kNodeA);
        put32(kNodeA + kNodeAnimation, kAnimationId);
        put16(kGameMode, 4);
        role_ = &fake(sym::battle::battle_kind_list_find).does([this](uint8_t*, MipsContext* c) { c->r2 = role; });
        clear_ = &fake(sym::battle_core::combatant_clear_timed_status_1);
    }
    void frame(uint16_t f) { put16(kFrameCounter, f); }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(get16(a)); }
    void regen_stamina(uint32_t r = A) { call(sym::battle::combatant_regen_stamina, {r}); }
    void regen_power(uint32_t r = A) { call(sym::battle::combatant_regen_power, {r}); }
    void tick(uint32_t r = A) { call(sym::battle::combatant_tick_status_counter, {r}); }
    void stamina_loss(uint32_t r = A) { call(sym::battle::combatant_update_stamina_loss, {r}); }

    testkit::Fake* role_ = nullptr;
    testkit::Fake* clear_ = nullptr;
};

struct PeriodCase {
    const char* name;
    std::function<void(RecoveryTest&)> setup;
    uint32_t period;
};

// A stamina gain of 2 (rate 25) comes on a multiple of the period only.
TEST_F(RecoveryTest, StaminaPeriodFollowsTheFirstMatchingState) {
    auto flags2 = [](uint32_t r, uint32_t v) { return [=](RecoveryTest& t) { t.put32(r + kFlags2, v); }; };
    const std::vector<PeriodCase> cases = {
        {"status bit 7 before the down bits",
         [](RecoveryTest& t) {
             t.put8(A + kStatusBits, 0x80);
             t.put32(A + kFlags2, 1u << 29);
         },
         1},
        {"own down bits 1", flags2(A, 1u << 29), 0xFFFF},
        {"own down bits 2", flags2(A, 2u << 29), 0xFFFF},
        {"other down bits 1", flags2(B, 1u << 29), 0xFFFF},
        {"own down bits 3 do not stall", flags2(A, 3u << 29), 8},
        {"bit 31", flags2(A, 0x80000000u), 128},
        {"effect 1 armed", [](RecoveryTest& t) { t.put16(A + kEffectTriggers + 2, 0xFFFF); }, 16},
        {"gait other than 4", [](RecoveryTest& t) { t.put32(A + kFlags, 3u << kFlagGaitShift); }, 8},
        {"gait 4 for kind 246",
         [](RecoveryTest& t) {
             t.put32(A + kFlags, kGait4);
             t.put16(kFighterA + kFighterKind, 246);
         },
         8},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t r : {A, B}) {
            put_bytes(r, std::vector<uint8_t>(kRecordSize, 0));
            put16(r + kStamina, 10);
            put16(r + kShownStamina, 100);
            put16(r + kStaminaRecoveryRate, 25);
        }
        put16(kFighterA + kFighterKind, 0);
        c.setup(*this);
        frame(static_cast<uint16_t>(c.period));
        regen_stamina();
        EXPECT_EQ(s16(A + kStaminaGained), 2);
        EXPECT_EQ(get16(A + kStaminaRecoveryRemainder), 5u);
        if (c.period > 1) {
            frame(static_cast<uint16_t>(c.period / 2));
            regen_stamina();
            EXPECT_EQ(s16(A + kStaminaGained), 0);
            EXPECT_EQ(get16(A + kStaminaRecoveryRemainder), 5u);  // kept between periods
        }
        put16(A + kStaminaRecoveryRemainder, 0);
        frame(0);  // every period divides frame 0
        regen_stamina();
        EXPECT_EQ(s16(A + kStaminaGained), 2);
    }
}

TEST_F(RecoveryTest, StaminaTenthsCarryUntilTheyMakeAPoint) {
    put16(A + kStamina, 10);
    put16(A + kShownStamina, 100);
    put16(A + kStaminaRecoveryRate, 12);
    std::vector<int> gains;
    for (int i = 1; i <= 5; i++) {
        frame(static_cast<uint16_t>(8 * i));
        regen_stamina();
        gains.push_back(s16(A + kStaminaGained));
    }
    EXPECT_EQ(gains, (std::vector<int>{1, 1, 1, 1, 2}));
    EXPECT_EQ(get16(A + kStaminaRecoveryRemainder), 0u);
}

TEST_F(RecoveryTest, StaminaDoesNotRecoverAtTheShownValueOrUnderTheStatusCounter) {
    struct Case {
        const char* name;
        int16_t stamina;
        uint16_t counter;
    };
    for (const Case& c :
         {Case{"at the shown stamina", 100, 0}, Case{"above it", 120, 0}, Case{"status counter running", 10, 3}}) {
        SCOPED_TRACE(c.name);
        put16(A + kStamina, static_cast<uint16_t>(c.stamina));
        put16(A + kShownStamina, 100);
        put16(A + kStaminaRecoveryRate, 25);
        put16(A + kStaminaRecoveryRemainder, 7);
        put16(A + kStaminaGained, 9);
        put16(A + kStatusCounter, c.counter);
        frame(8);
        regen_stamina();
        EXPECT_EQ(s16(A + kStaminaGained), 0);
        EXPECT_EQ(get16(A + kStaminaRecoveryRemainder), 0u);  // recovery restarts from no tenths
    }
}

TEST_F(RecoveryTest, DrainYieldsMinusOneEveryTenthCallWhateverTheOtherFields) {
    put32(A + kFlags, kGait4);
    put16(kFighterA + kFighterKind, 245);
    put16(kGameMode, 10);  // kinds 245 and 246 drain in the versus mode
    put16(A + kStatusCounter, 50);
    put16(A + kStamina, 500);
    put16(A + kShownStamina, 100);
    put16(A + kStaminaRecoveryRemainder, 7);
    std::vector<int> gains;
    for (int i = 0; i < 20; i++) {
        frame(static_cast<uint16_t>(i));
        regen_stamina();
        gains.push_back(s16(A + kStaminaGained));
    }
    for (int i = 0; i < 20; i++) EXPECT_EQ(gains[i], i % 10 == 9 ? -1 : 0) << i;
    EXPECT_EQ(get8(A + kDrainCounter), 20u);
    EXPECT_EQ(get16(A + kStaminaRecoveryRemainder), 7u);

    put8(A + kDrainCounter, 255);  // 255 mod 10 is 5; the counter wraps to 0
    regen_stamina();
    EXPECT_EQ(s16(A + kStaminaGained), 0);
    EXPECT_EQ(get8(A + kDrainCounter), 0u);
}

// With rate 10 and no remainder a period pays exactly one point.
TEST_F(RecoveryTest, PowerPeriodFollowsTheFirstMatchingState) {
    auto flags2 = [](uint32_t r, uint32_t v) { return [=](RecoveryTest& t) { t.put32(r + kFlags2, v); }; };
    auto drain_gait_with = [](uint32_t kind, uint16_t mode, uint32_t role) {
        return [=](RecoveryTest& t) {
            t.put32(A + kFlags, kGait4);
            t.put16(kFighterA + kFighterKind, static_cast<uint16_t>(kind));
            t.put16(kGameMode, mode);
            t.role = role;
        };
    };
    const std::vector<PeriodCase> cases = {
        {"status bit 6 before the down bits",
         [](RecoveryTest& t) {
             t.put8(A + kStatusBits, 0x40);
             t.put32(A + kFlags2, 2u << 29);
         },
         1},
        {"flag bit 20 before the down bits",
         [](RecoveryTest& t) {
             t.put32(A + kFlags, 0x00100000u | kGait4);
             t.put32(A + kFlags2, 1u << 29);
         },
         1},
        {"own down bits 1", flags2(A, 1u << 29), 0xFFFD},
        {"other down bits 2", flags2(B, 2u << 29), 0xFFFD},
        {"other down bits 1 do not count", flags2(B, 1u << 29), 1},
        {"bit 31", flags2(A, 0x80000000u), 2},
        {"gait 4", drain_gait_with(0, 4, 0), 8},
        {"gait 0 with role 27", [](RecoveryTest& t) { t.role = 27; }, 8},
        {"gait 0 with role 26", [](RecoveryTest& t) { t.role = 26; }, 1},
        {"gait 4 for kind 327", drain_gait_with(327, 4, 0), 1},
        {"gait 4 for kind 91 in the versus mode", drain_gait_with(91, 10, 0), 8},
        {"low stamina adds 2", [](RecoveryTest& t) { t.put16(A + kStamina, 19); }, 3},
        {"low stamina on a stalled record",
         [](RecoveryTest& t) {
             t.put16(A + kStamina, 0xFFFF);
             t.put32(A + kFlags2, 2u << 29);
         },
         0xFFFF},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t r : {A, B}) put_bytes(r, std::vector<uint8_t>(kRecordSize, 0));
        put16(A + kStamina, 20);
        put16(A + kPowerMax, 1000);
        put16(A + kPowerRecoveryRate, 10);
        put16(kFighterA + kFighterKind, 0);
        put16(kGameMode, 4);
        role = 0;
        c.setup(*this);
        frame(static_cast<uint16_t>(c.period));
        regen_power();
        EXPECT_EQ(s16(A + kPowerGained), 1);
        if (c.period > 1) {
            frame(static_cast<uint16_t>(c.period - 1));
            regen_power();
            EXPECT_EQ(s16(A + kPowerGained), 0);
        }
    }
    ASSERT_GT(role_->count(), 0u);
    EXPECT_EQ(role_->call().a[0], kAnimationId);
}

TEST_F(RecoveryTest, PowerRateFallsByATenthPerLevelReached) {
    put16(A + kPowerMax, 500);
    put16(A + kPower, 350);
    put16(A + kPowerRecoveryRate, 12);
    frame(0);
    regen_power();
    EXPECT_EQ(s16(A + kPowerGained), 0);
    EXPECT_EQ(get16(A + kPowerRecoveryRemainder), 9u);
    regen_power();
    EXPECT_EQ(s16(A + kPowerGained), 1);  // at most one point, however many tenths
    EXPECT_EQ(get16(A + kPowerRecoveryRemainder), 8u);

    put16(A + kPower, 450);  // 2 - 4 wraps to 0xFFFE tenths
    put16(A + kPowerRecoveryRate, 2);
    put16(A + kPowerRecoveryRemainder, 0);
    regen_power();
    EXPECT_EQ(s16(A + kPowerGained), 1);
    EXPECT_EQ(get16(A + kPowerRecoveryRemainder), 0xFFFEu % 10);
}

TEST_F(RecoveryTest, EachFullPowerLevelStallsThePlayerSideByStyle) {
    struct Case {
        const char* name;
        uint8_t style, side;
        uint16_t mode;
        int16_t power;
        uint8_t stall;
    };
    for (const Case& c :
         {Case{"style 1", 1, 0, 4, 300, 31}, Case{"style 3", 3, 0, 4, 300, 15}, Case{"style 0", 0, 0, 4, 300, 8},
          Case{"style 2", 2, 0, 4, 300, 0}, Case{"side byte 2", 1, 2, 4, 300, 0}, Case{"versus mode", 1, 0, 10, 300, 0},
          Case{"no power", 1, 0, 4, 0, 0}, Case{"full power", 1, 0, 4, 500, 0},
          Case{"between levels", 1, 0, 4, 350, 0}}) {
        SCOPED_TRACE(c.name);
        put8(kNodeA + kNodeStyle, c.style);
        put8(kNodeA + kNodeSide, c.side);
        put16(kGameMode, c.mode);
        put16(A + kPowerMax, 500);
        put16(A + kPower, static_cast<uint16_t>(c.power));
        put8(A + kPowerStall, 0);
        regen_power();
        EXPECT_EQ(get8(A + kPowerStall), c.stall);
    }
}

TEST_F(RecoveryTest, StallCountsDownAndPaysOnePointAtItsEnd) {
    put16(A + kStamina, 100);  // period 1
    put16(A + kPowerMax, 500);
    put16(A + kPower, 300);
    put16(A + kPowerRecoveryRate, 30);  // a period that pays is overridden while stalled
    put8(A + kPowerStall, 2);
    frame(0);
    regen_power();
    EXPECT_EQ(get8(A + kPowerStall), 1u);
    EXPECT_EQ(s16(A + kPowerGained), 0);
    frame(1);
    regen_power();
    EXPECT_EQ(get8(A + kPowerStall), 0u);
    EXPECT_EQ(s16(A + kPowerGained), 1);

    put8(A + kPowerStall, 5);  // a node of another side byte keeps its stall
    put8(kNodeA + kNodeSide, 1);
    regen_power();
    EXPECT_EQ(get8(A + kPowerStall), 5u);
    EXPECT_EQ(s16(A + kPowerGained), 1);
}

TEST_F(RecoveryTest, FullPowerCountStopsAt0xFFFF) {
    struct Case {
        int16_t power;
        uint16_t before, after;
    };
    for (const Case& c : {Case{500, 0, 1}, Case{500, 0xFFFE, 0xFFFF}, Case{500, 0xFFFF, 0xFFFF}, Case{499, 7, 7}}) {
        SCOPED_TRACE(c.before);
        put16(A + kPowerMax, 500);
        put16(A + kPower, static_cast<uint16_t>(c.power));
        put16(A + kFullPowerFrames, c.before);
        regen_power();
        EXPECT_EQ(get16(A + kFullPowerFrames), c.after);
    }
}

TEST_F(RecoveryTest, StatusCounterStepsOnOddFramesWithoutLinkCodes) {
    struct Case {
        const char* name;
        uint16_t frame;
        uint32_t own_flags, other_flags;
        uint16_t counter;
    };
    for (const Case& c : {Case{"even frame", 2, 0, 0, 20}, Case{"own link code", 3, 0x00040000u, 0, 20},
                          Case{"other link code", 3, 0, 0x00010000u, 20}, Case{"no counter", 3, 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        frame(c.frame);
        put32(A + kFlags, c.own_flags);
        put32(B + kFlags, c.other_flags);
        put16(A + kStatusCounter, c.counter);
        const auto before = snapshot();
        tick();
        expect_only_changed(before, {});
    }

    put32(A + kFlags, ~0x00070000u);  // other flag bits do not hold it
    put32(B + kFlags, 0);
    put8(A + kBehaviourBytes + 2, 35);
    put16(A + kStatusCounter, 20);
    frame(3);
    tick();
    EXPECT_EQ(get16(A + kStatusCounter), 19u);
    EXPECT_EQ(s16(A + kPendingHpLoss), 3);
    put16(A + kPendingHpLoss, 0);
    tick();
    EXPECT_EQ(get16(A + kStatusCounter), 18u);
    EXPECT_EQ(s16(A + kPendingHpLoss), 0);  // only on every tenth step
    EXPECT_EQ(clear_->count(), 0u);

    put16(A + kStatusCounter, 1);
    tick();
    EXPECT_EQ(get16(A + kStatusCounter), 0u);
    ASSERT_EQ(clear_->count(), 1u);
    EXPECT_EQ(clear_->call().a[0], A);
}

TEST_F(RecoveryTest, PulseIsTheSineOfTheFrameTimesTheSideAmplitude) {
    putf(sym::battle::battle_pulse_amplitude_a, 100.0f);
    putf(sym::battle::battle_pulse_amplitude_b, -50.0f);
    struct Case {
        uint32_t record;
        uint16_t frame;
        float sine;
        uint16_t angle;
        uint8_t pulse;
    };
    for (const Case& c :
         {Case{A, 0x1234, 0.5f, 0x1234, 50}, Case{A, 0xF800, 0.999f, 0xF800, 99},
          Case{A, 0x0100, -0.999f, 0x0100, static_cast<uint8_t>(-99)},
          Case{B, 0x1234, 0.5f, 0x2234, static_cast<uint8_t>(-25)}, Case{B, 0xF800, -0.999f, 0x0800, 49}}) {
        SCOPED_TRACE(c.frame);
        auto& sine = fake(sym::angle_sin).returns_f(c.sine);
        frame(c.frame);
        call(sym::battle::combatant_update_pulse, {c.record});
        ASSERT_EQ(sine.count(), 1u);
        EXPECT_EQ(sine.call().a[0] & 0xFFFFu, c.angle);
        EXPECT_EQ(get8(c.record + kPulse), c.pulse);
    }
}

TEST_F(RecoveryTest, StaminaLossPercentAtTheHitPhase) {
    struct Case {
        const char* name;
        uint8_t other_state, exchange, hit_kind;
        int16_t max, stamina, percent;
    };
    for (const Case& c : {
             Case{"other record in state 5", 5, 0, 3, 200, 50, 0},
             Case{"other record in state 8", 8, 0, 3, 200, 50, 0},
             Case{"exchange mark", 2, 1, 3, 200, 50, 0},
             Case{"other record in state 2", 2, 0, 0, 200, 50, 75},
             Case{"hit kind 3", 9, 0, 3, 300, 299, 0},
             Case{"hit kind 4", 0, 0, 4, 100, -20, 120},
             Case{"no stamina maximum", 2, 0, 0, 0, -5, 0},
             Case{"nothing asks for it", 3, 0, 5, 200, 50, 77},
         }) {
        SCOPED_TRACE(c.name);
        put8(B + kActionState, c.other_state);
        put8(A + kExchangeMark, c.exchange);
        put8(A + kKnockOutMark, c.hit_kind);
        put16(A + kStaminaMax, static_cast<uint16_t>(c.max));
        put16(A + kStamina, static_cast<uint16_t>(c.stamina));
        put16(A + kFaceOffOrStaminaLossPercent, 77);
        stamina_loss();
        EXPECT_EQ(s16(A + kFaceOffOrStaminaLossPercent), c.percent);
    }
    put8(A + kActionState, 2);  // side B's record against side A's state
    put16(B + kStaminaMax, 400);
    put16(B + kStamina, 100);
    stamina_loss(B);
    EXPECT_EQ(s16(B + kFaceOffOrStaminaLossPercent), 75);
}

}  // namespace
