// The status tint: each side's copy of the scene's lights and model hook, the
// timers that count only while their status is set and only in the neutral
// phase, the pulse of the ambient colour toward the statuses' colour, and the
// end that unhooks the model and clears the statuses.
#include <gtest/gtest.h>

#include <cmath>

#include "../two_fighters.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;

struct Side {
    uint32_t fighter, object, model, record, lights, hook;
};
const Side kA{0x80300000,
              0x80300100,
              0x80300200,
              sym::combatant_a,
              sym::battle_core::status_tint_lights_a,
              sym::battle_core::status_tint_hook_a};
const Side kB{0x80300800,
              0x80300900,
              0x80300A00,
              sym::combatant_b,
              sym::battle_core::status_tint_lights_b,
              sym::battle_core::status_tint_hook_b};
constexpr uint32_t kTint = 0x80302000;
constexpr uint32_t kSceneLights = sym::game_state + 0x1168;
constexpr uint32_t kStatusByte = 0x33, kTimer1 = 0x32E, kTimer2 = 0x330;
constexpr uint8_t kStatus1 = 0x40, kStatus2 = 0x20;

class StatusTintTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kA.fighter, 0, kA.object, kA.model}, {kB.fighter, 0, kB.object, kB.model});
        put8(sym::battle_phase, 5);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        // A stand-in for the byte interpolation: a + (b - a) t, truncated.
        lerp_ = &fake(sym::common::byte_lerp).does([](uint8_t* rdram, MipsContext* ctx) {
            game::Guest g(rdram, ctx);
            const float a = static_cast<float>(g.a0() & 0xFF), b = static_cast<float>(g.a1() & 0xFF);
            g.ret(static_cast<uint32_t>(a + (b - a) * bits_f32(g.a2())));
        });
    }
    void tint_of(const Side& s) { put32(kTint + 0x0C, s.fighter); }
    void statuses(const Side& s, uint8_t bits, uint16_t t1, uint16_t t2) {
        put8(s.record + kStatusByte, bits);
        put16(s.record + kTimer1, t1);
        put16(s.record + kTimer2, t2);
    }
    std::vector<uint8_t> ambient(const Side& s) const { return get_bytes(s.lights, 8); }
    void update() { call(sym::battle_core::status_tint_update, {kTint}); }

    testkit::Fake *goto_, *destroy_, *lerp_;
};

TEST_F(StatusTintTest, StartCopiesTheSceneLightsAndHooksTheSidesModel) {
    for (uint32_t i = 0; i < 40; i++) put8(kSceneLights + i, static_cast<uint8_t>(i + 1));
    for (const Side& s : {kA, kB}) {
        const Side& other = s.fighter == kA.fighter ? kB : kA;
        tint_of(s);
        const auto before = snapshot();
        call(sym::battle_core::status_tint_start, {kTint});
        expect_only_changed(before, {{s.lights, s.lights + 40}, {s.model + 0x30, s.model + 0x38}});
        EXPECT_EQ(get_bytes(s.lights, 40), get_bytes(kSceneLights, 40));
        EXPECT_EQ(get32(s.model + 0x34), s.hook);
        EXPECT_EQ(get32(other.model + 0x34), 0u);
        EXPECT_EQ(goto_->calls().back().a[1], sym::battle_core::status_tint_update);
        put32(s.model + 0x34, 0);
        for (uint32_t i = 0; i < 40; i++) put8(s.lights + i, 0);
    }
}

TEST_F(StatusTintTest, PulsesTowardTheStatusColour) {
    struct Case {
        uint8_t bits;
        uint16_t t1, t2;  // before the frame
        uint16_t t1_after, t2_after;
        uint8_t bits_after;
        float t;  // the pulse's weight this frame
        uint8_t r, g, b;
    };
    const Case cases[] = {
        // Status 1 alone, at the pulse's peak (a = 21) and at grey (a = 31).
        {0x40, 22, 0, 21, 0, 0x40, 1.0f, 255, 96, 0},
        {0x40, 32, 0, 31, 0, 0x40, 0.0f, 128, 128, 128},
        // Both: the phase comes from timer 1; 15 - 1 = 14 gives 4 tenths.
        {0x60, 15, 50, 14, 49, 0x60, static_cast<float>(4 / 10.0), 178, 178, 76},
        // Status 2 alone: 11 - 1 = 10 gives 0.
        {0x20, 0, 11, 0, 10, 0x20, 0.0f, 128, 128, 128},
        {0x20, 0, 22, 0, 21, 0x20, 1.0f, 255, 0, 0},
        // Timer 1 counts only while status 1 is set, but still gives the phase.
        {0x20, 21, 5, 21, 4, 0x20, 1.0f, 255, 0, 0},
        // A status with its timer at 0 never times out; both at 0: a = 0, full colour.
        {0x60, 0, 0, 0, 0, 0x60, 1.0f, 255, 255, 0},
        // Timer 1 runs out: status 1 clears, status 2 goes on with its own timer.
        {0x60, 1, 22, 0, 21, 0x20, 1.0f, 255, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << int(c.bits) << " timers " << c.t1 << ", " << c.t2);
        fresh();
        tint_of(kB);
        statuses(kB, c.bits | 0x01, c.t1, c.t2);
        put32(kB.lights + 8, 0xDEADBEEF);  // the directional lights are left alone
        update();
        EXPECT_EQ(get16(kB.record + kTimer1), c.t1_after);
        EXPECT_EQ(get16(kB.record + kTimer2), c.t2_after);
        EXPECT_EQ(get8(kB.record + kStatusByte), c.bits_after | 0x01);
        ASSERT_EQ(lerp_->count(), 3u);
        for (size_t i = 0; i < 3; i++) {
            EXPECT_EQ(lerp_->call(i).a[0], 128u);
            EXPECT_EQ(bits_f32(lerp_->call(i).a[2]), c.t);
        }
        EXPECT_EQ(ambient(kB), (std::vector<uint8_t>{c.r, c.g, c.b, 0, c.r, c.g, c.b, 0}));
        EXPECT_EQ(get32(kB.lights + 8), 0xDEADBEEFu);
        EXPECT_EQ(get32(kA.lights), 0u);
        EXPECT_EQ(goto_->count(), 0u);
    }
}

TEST_F(StatusTintTest, TimersStopOutsideTheNeutralPhase) {
    tint_of(kA);
    statuses(kA, kStatus1 | kStatus2, 10, 10);
    for (uint8_t phase : {0, 4, 6, 15}) {
        put8(sym::battle_phase, phase);
        const auto before = snapshot();
        update();
        expect_only_changed(before, {});
    }
    EXPECT_EQ(lerp_->count(), 0u);
}

TEST_F(StatusTintTest, EndsWhenBothStatusesAreOver) {
    // The last frame of status 2: the flag clears and the tint ends without a colour.
    tint_of(kA);
    statuses(kA, kStatus2, 0, 1);
    put32(kA.lights, 0x11223344);
    update();
    EXPECT_EQ(get8(kA.record + kStatusByte), 0u);
    EXPECT_EQ(get32(kA.lights), 0x11223344u);
    EXPECT_EQ(lerp_->count(), 0u);
    EXPECT_EQ(goto_->calls().back().a[1], sym::battle_core::status_tint_end);

    put32(kA.model + 0x34, kA.hook);
    put32(kA.record + game::combatant::kFlags, 0xFFFFFFFF);
    put16(kA.record + kTimer1, 7);
    put16(kA.record + kTimer2, 9);
    call(sym::battle_core::status_tint_end, {kTint});
    EXPECT_EQ(get32(kA.model + 0x34), 0u);
    EXPECT_EQ(get16(kA.record + kTimer1), 0u);
    EXPECT_EQ(get16(kA.record + kTimer2), 0u);
    EXPECT_EQ(get32(kA.record + game::combatant::kFlags), 0xFFFFFF9Fu);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kTint);
}

}  // namespace
