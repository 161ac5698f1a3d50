// The proximity burst kind: when it arms, the frame of its burst and of its
// vanishing, the damage and effects of the burst and the display it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000;
constexpr uint32_t kObj0 = 0x80602000, kObj1 = 0x80602100, kSlot0 = 0x80603000, kSlot1 = 0x80603100;
constexpr uint32_t kPlayer = 0x80604000, kModel = 0x80604100;

class ProximityBurstTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        near_ = &logged(sym::common::player_within_radius, "near", 0, [this] { return near_on_; });
        resolve_ = &logged(sym::model_table_resolve_entry, "resolve", 0, [] { return 0u; });
        effect_ = &logged(sym::companion::field_spawn_effect, "effect", 3, [] { return 1u; });
        sound_ = &logged(sym::field::field_play_positional_sound, "sound", 1, [] { return 0u; });
        gate_ = &logged(sym::state_flag_bc025, "gate", 0, [this] { return gate_on_; });
        damage_ = &logged(sym::field::field_damage_on_contact, "damage", 4, [this] { return touch_; });
        putf(kProcess + 0x94, 10.0f);
        putf(kProcess + 0x98, 20.0f);
        putf(kProcess + 0x9C, -30.0f);
        put8(kProcess + 0x90, 2);
        put32(kList, kObj0);
        put32(kList + 4, kObj1);
        put32(kObj0 + 0x30, kSlot0);
        put32(kObj1 + 0x30, kSlot1);
        put8(kObj0 + 0x22, 1);
        put8(kObj1 + 0x22, 1);
        put16(kSlot1 + 0x12, 0x1FF0);
        put32(sym::game_state + 0xE0, kPlayer);
        put32(kPlayer + 0x2C, kModel);
        putf(kModel + 0x08, 20.0f);
        put16(kModel + 0x12, 0x1800);
        for (uint32_t i = 0; i < 6; i++) put16(sym::field::field_proximity_burst_cycle + 2 * i, 0x40 + i);
        putf(sym::field::field_proximity_burst_knock_back, 2.5f);
    }
    template <typename F>
    testkit::Fake& logged(uint32_t at, const char* name, unsigned words, F result) {
        return fake(at).records_stack(words).does([this, name, result](uint8_t*, MipsContext* c) {
            log_.push_back(name);
            c->r2 = static_cast<int32_t>(result());
        });
    }
    uint32_t frame() {
        log_.clear();
        args({kProcess, kList});
        run_at(sym::field::field_proximity_burst);
        return v0();
    }
    static uint32_t bits(float f) { return game::f32_bits(f); }

    std::vector<std::string> log_;
    uint32_t near_on_ = 1, gate_on_ = 0, touch_ = 0;
    testkit::Fake *near_, *resolve_, *effect_, *sound_, *gate_, *damage_;
};

using Log = std::vector<std::string>;

TEST_F(ProximityBurstTest, ArmsOnlyWhenNearAndLevelWithinFourAbove) {
    struct Case {
        uint32_t near;
        float py;
        bool arms;
    };
    const Case cases[] = {
        {1, 20.0f, true},    // exactly level
        {1, 23.99f, true},   // just under 4.0 above
        {1, 24.0f, false},   // exactly 4.0 above
        {1, 19.99f, false},  // below
        {0, 20.0f, false},   // too far
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.py);
        put8(kProcess + 0x90, 2);
        put16(kProcess + 0x3C, 99);
        near_on_ = c.near;
        putf(kModel + 0x08, c.py);
        const size_t n = near_->count();
        EXPECT_EQ(frame(), 1u);
        ASSERT_EQ(near_->count(), n + 1);
        EXPECT_EQ(near_->call(n).f12, 10.0f);
        EXPECT_EQ(near_->call(n).f14, -30.0f);
        EXPECT_EQ(near_->call(n).a[2], bits(30.0f));
        EXPECT_EQ(get8(kProcess + 0x90), c.arms ? 7u : 2u);
        EXPECT_EQ(get16(kProcess + 0x3C), c.arms ? 0u : 99u);
        EXPECT_EQ(resolve_->count(), 0u);  // the first animation step waits for the next frame
    }
}

TEST_F(ProximityBurstTest, BurstsOnThe46thArmedCallAndVanishesOnThe48th) {
    put8(kProcess + 0x90, 7);
    put16(kProcess + 0x3C, 0);
    for (uint32_t call = 1; call <= 48; call++) {
        SCOPED_TRACE(call);
        touch_ = 1;
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(get16(kProcess + 0x3C), call);
        ASSERT_EQ(resolve_->count(), call);
        const auto& r = resolve_->call(call - 1);
        EXPECT_EQ(r.a[0], kProcess);
        EXPECT_EQ(r.a[1], kSlot0 + 0x40);
        EXPECT_EQ(r.a[2], 0xD2u);
        EXPECT_EQ(r.a[3], 0x40 + call % 6);  // the cycle starts at its second entry
        if (call == 46) {
            EXPECT_EQ(log_, (Log{"resolve", "effect", "sound", "gate", "damage", "effect"}));
        } else {
            EXPECT_EQ(log_, (Log{"resolve"}));
        }
        const bool gone = call == 48;
        EXPECT_EQ(get8(kProcess + 0x90), gone ? 0u : 7u);
        EXPECT_EQ(get8(kObj0 + 0x22), gone ? 0u : 1u);
        EXPECT_EQ(get8(kObj1 + 0x22), gone ? 0u : 1u);
    }
    // Inert: no action and no display update, but still kept.
    putf(kProcess + 0x94, 77.0f);
    EXPECT_EQ(frame(), 1u);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(getf(kSlot0 + 0x04), 10.0f);
}

TEST_F(ProximityBurstTest, BurstDamagesThrowsBackAndFollowsContactWithAnEffect) {
    put8(kProcess + 0x90, 7);
    put16(kProcess + 0x3C, 45);
    touch_ = 1;
    frame();
    ASSERT_EQ(effect_->count(), 2u);
    const auto& e = effect_->call(0);
    EXPECT_EQ(e.f12, 10.0f);
    EXPECT_EQ(e.f14, 20.0f);
    EXPECT_EQ(e.a[2], bits(-30.0f));
    EXPECT_EQ(e.a[3], bits(0.0f));
    EXPECT_EQ(e.stack, (std::vector<uint32_t>{bits(0.0f), bits(0.0f), 4}));
    EXPECT_EQ(effect_->call(1).stack.at(2), 2u);
    const auto& s = sound_->call();
    EXPECT_EQ(s.f12, 10.0f);
    EXPECT_EQ(s.a[3], bits(400.0f));
    EXPECT_EQ(s.stack.at(0), 0x3D2u);
    const auto& d = damage_->call();
    EXPECT_EQ(d.f12, 10.0f);
    EXPECT_EQ(d.f14, 20.0f);
    EXPECT_EQ(d.a[2], bits(-30.0f));
    EXPECT_EQ(d.a[3], bits(20.0f));
    // Yaw 0x1800 + 0x1000 wraps to 0x0800; the damage is 15 whatever the area.
    EXPECT_EQ(d.stack, (std::vector<uint32_t>{0x0800, bits(3.0f), bits(2.5f), 15}));

    struct Case {
        uint32_t gate, touch;
        Log log;
    };
    const Case cases[] = {
        {0, 0, {"resolve", "effect", "sound", "gate", "damage"}},
        {1, 1, {"resolve", "effect", "sound", "gate"}},
    };
    for (const auto& c : cases) {
        put8(kProcess + 0x90, 7);
        put16(kProcess + 0x3C, 45);
        gate_on_ = c.gate;
        touch_ = c.touch;
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(log_, c.log);
    }
}

TEST_F(ProximityBurstTest, DisplayFollowsThePositionAndSpinsUnlessInert) {
    struct Case {
        uint32_t state;
        bool shown;
    };
    const Case cases[] = {{2, true}, {7, true}, {5, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        near_on_ = 0;
        put8(kProcess + 0x90, c.state);
        put16(kProcess + 0x3C, 3);
        putf(kSlot0 + 0x04, 0.0f);
        putf(kSlot0 + 0x08, 0.0f);
        putf(kSlot1 + 0x0C, 0.0f);
        put16(kSlot1 + 0x12, 0x1FF0);
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(getf(kSlot0 + 0x04), c.shown ? 10.0f : 0.0f);
        EXPECT_EQ(getf(kSlot0 + 0x08), c.shown ? 20.0f : 0.0f);
        EXPECT_EQ(getf(kSlot1 + 0x0C), c.shown ? -30.0f : 0.0f);
        EXPECT_EQ(get16(kSlot1 + 0x12), c.shown ? 0x4Bu : 0x1FF0u);
    }
}

}  // namespace
