// The breakable targets: hits with the byte hit points, the vanish and the end
// of each member, the homed target's display and collision model, and the
// pulsing target's colour.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;

constexpr uint32_t kProcess = 0x80600000, kList = 0x80600400;
constexpr uint32_t kObject0 = 0x80600100, kObject1 = 0x80600200, kSlot0 = 0x80600500, kSlot1 = 0x80600600;
constexpr uint32_t kStruck = 0x80602000;
constexpr float kX = 12.0f, kY = 30.0f, kZ = -7.0f;

float guest_sin(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * (M_PI / 4096.0))); }

struct Member {
    const char* name;
    uint32_t routine;
    bool homed;
    uint32_t hit_effect, vanish_effect;
};

class BreakableTargetsTest : public testkit::GameTest {
protected:
    testkit::Fake *sound, *effect, *offset, *release, *registered, *sine;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kList, kObject0);
        put32(kList + 4, kObject1);
        put32(kObject0 + 0x30, kSlot0);
        put32(kObject1 + 0x30, kSlot1);
        put8(kObject0 + 0x22, 1);
        put8(kObject1 + 0x22, 1);
        put32(kProcess + 0x2C, 0x8801);
        put8(kProcess + 0x90, 2);
        put8(kProcess + 0x91, 36);
        put8(kProcess + 0xB0, 3);
        putf(kProcess + 0x94, kX);
        putf(kProcess + 0x98, kY);
        putf(kProcess + 0x9C, kZ);
        put16(kProcess + 0xA2, 0x456);
        putf(sym::field::field_breakable_target_heights, 1.5f);
        putf(sym::field::field_breakable_target_heights + 4, 2.75f);
        put32(kProcess + 0xA8, 2);
        put_bytes(sym::field::field_flag_marker_colours + 8, {200, 100, 10, 0});
        const double pulse[6] = {0.25, 0.5, -1.5, 0.5, 2.0, 1.0};  // factor, base: red, green, blue
        for (uint32_t i = 0; i < 6; i++) putd(sym::field::field_breakable_pulse_red_factor + 8 * i, pulse[i]);

        sine = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = guest_sin(c->r4); });
        sound = &fake(sym::field::field_play_positional_sound).records_stack(1);
        effect = &fake(sym::companion::field_spawn_effect).records_stack(3).returns(1);
        offset = &fake(sym::field::field_object_offset_point).returns(0);
        release = &fake(sym::field::field_release_listed_object).returns(1);
        registered = &fake(sym::field::field_actor_register);
    }

    uint32_t frame(const Member& m) {
        args({kProcess, kList});
        run_at(m.routine);
        return v0();
    }
    uint32_t state() const { return get8(kProcess + 0x90); }
    static float height(const Member& m) { return m.homed ? kY + 2.75f : kY; }
};

const Member kMembers[] = {
    {"homed", sym::field::field_breakable_homed_run, true, 17, 19},
    {"pulse", sym::field::field_breakable_pulse_run, false, 16, 18},
};

// Three hit points: two survived hits with sound and effect, the third starts
// the vanish, whose sound and effect come on the next frame; the object ends
// on the ninth frame of the vanish, taking no hits meanwhile.
TEST_F(BreakableTargetsTest, ThreeHitsBreakTheTargetAndItEndsAfterEightFrames) {
    for (const Member& m : kMembers) {
        SetUp();
        offset->returns(kStruck);
        for (uint32_t hit = 0; hit < 2; hit++) {
            EXPECT_EQ(frame(m), 1u) << m.name;
            ASSERT_EQ(sound->count(), hit + 1) << m.name;
            EXPECT_EQ(sound->call(hit).stack[0], 0x3A9u);
            EXPECT_EQ(sound->call(hit).f12, kX);
            EXPECT_EQ(bits_f32(sound->call(hit).a[3]), 400.0f);
            ASSERT_EQ(effect->count(), hit + 1) << m.name;
            const auto& e = effect->call(hit);
            EXPECT_EQ(e.stack[2], m.hit_effect) << m.name;
            EXPECT_EQ(e.f12, kX);
            EXPECT_EQ(e.f14, height(m)) << m.name;
            EXPECT_EQ(bits_f32(e.a[2]), kZ);
            EXPECT_EQ(bits_f32(e.a[3]), 0.0f);
        }
        EXPECT_EQ(frame(m), 1u);
        EXPECT_EQ(get8(kProcess + 0xB0), 0u);
        EXPECT_EQ(state(), 7u);
        EXPECT_EQ(get16(kProcess + 0x3C), 0u);
        EXPECT_EQ(sound->count(), 2u);
        EXPECT_EQ(effect->count(), 2u);
        EXPECT_EQ(release->count(), 3u);
        const size_t offsets = offset->count();
        for (uint32_t t = 0; t < 8; t++) {
            putf(kSlot0 + 0x04, 0.0f);
            put8(kSlot1 + 0x48, 0x33);
            EXPECT_EQ(frame(m), 1u) << m.name << " " << t;
            // Still shown, placed or pulsing.
            if (m.homed) {
                EXPECT_EQ(getf(kSlot0 + 0x04), kX);
            } else {
                EXPECT_NE(get8(kSlot1 + 0x48), 0x33u);
            }
        }
        EXPECT_EQ(offset->count(), offsets) << m.name;  // a vanishing target is not struck
        ASSERT_EQ(sound->count(), 3u);
        EXPECT_EQ(sound->call(2).stack[0], 0x116u);
        ASSERT_EQ(effect->count(), 3u);
        EXPECT_EQ(effect->call(2).stack[2], m.vanish_effect) << m.name;
        EXPECT_EQ(effect->call(2).f14, height(m)) << m.name;
        EXPECT_EQ(registered->count(), 0u);
        EXPECT_EQ(get8(kObject0 + 0x22), 1u);

        EXPECT_EQ(frame(m), 0u) << m.name;  // t = 8
        EXPECT_EQ(state(), 0u);
        EXPECT_EQ(get8(kObject0 + 0x22), 0u);
        EXPECT_EQ(get8(kObject1 + 0x22), m.homed ? 1u : 0u) << m.name;
        EXPECT_EQ(get32(kProcess + 0x2C), m.homed ? 0x8001u : 0x8801u) << m.name;
        ASSERT_EQ(registered->count(), 1u);
        EXPECT_EQ(registered->call(0).a[0], kProcess);

        // Inert from then on.
        const size_t calls = call_log().size();
        EXPECT_EQ(frame(m), 1u);
        EXPECT_EQ(call_log().size(), calls);
    }
}

// Hit points are a byte: a hit at 0 leaves 255 and counts as a survived hit.
TEST_F(BreakableTargetsTest, HitAtZeroHitPointsWrapsAndIsSurvived) {
    for (const Member& m : kMembers) {
        SetUp();
        put8(kProcess + 0xB0, 0);
        offset->returns(kStruck);
        EXPECT_EQ(frame(m), 1u);
        EXPECT_EQ(get8(kProcess + 0xB0), 255u) << m.name;
        EXPECT_EQ(state(), 2u) << m.name;
        ASSERT_EQ(sound->count(), 1u);
        EXPECT_EQ(sound->call(0).stack[0], 0x3A9u);
        ASSERT_EQ(effect->count(), 1u);
        EXPECT_EQ(effect->call(0).stack[2], m.hit_effect);
        ASSERT_EQ(release->count(), 1u);
        EXPECT_EQ(release->call(0).a[0], kStruck);
    }
}

// The homed target keeps its display object and collision model on its
// position and facing, and its effects rise by the kind's height from 35 on.
TEST_F(BreakableTargetsTest, HomedTargetPlacesItsObjectAndCollisionModelAndRisesByKind) {
    const Member& homed = kMembers[0];
    put16(kSlot0 + 0x10, 9);
    put16(kProcess + 0x84, 9);
    frame(homed);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(getf(kSlot0 + 0x04 + 4 * i), getf(kProcess + 0x94 + 4 * i));
        EXPECT_EQ(getf(kProcess + 0x78 + 4 * i), getf(kProcess + 0x94 + 4 * i));
    }
    for (const uint32_t rot : {kSlot0 + 0x10, kProcess + 0x84}) {
        EXPECT_EQ(get16(rot), 0u);
        EXPECT_EQ(get16(rot + 2), 0x456u);
        EXPECT_EQ(get16(rot + 4), 0u);
    }
    EXPECT_EQ(sine->count(), 0u);
    for (const auto& [kind, rise] : {std::pair{35, 1.5f}, std::pair{36, 2.75f}}) {
        SetUp();
        put8(kProcess + 0x91, kind);
        offset->returns(kStruck);
        frame(homed);
        ASSERT_EQ(effect->count(), 1u);
        EXPECT_EQ(effect->call(0).f14, kY + rise) << kind;
    }
}

// The pulsing target's second object: each byte of the parameter's colour
// entry (200, 100, 10) times (base + factor * sine(150 t)); a negative result
// is 0xFF and a result past 255 keeps its low byte. Its first object is left
// alone.
TEST_F(BreakableTargetsTest, PulseScalesTheParameterColourBySineOfTheFrame) {
    const Member& pulse = kMembers[1];
    struct Case {
        uint16_t t;
        uint8_t red, green, blue;
    };
    // t = 20: sine 0.745, green negative; t = 55: the phase wraps to 58.
    for (const Case c : {Case{0, 100, 50, 10}, Case{20, 137, 0xFF, 24}, Case{55, 102, 43, 10}}) {
        SetUp();
        put16(kProcess + 0x3C, c.t);
        putf(kSlot0 + 0x04, -3.0f);
        EXPECT_EQ(frame(pulse), 1u);
        EXPECT_EQ(sine->call(0).a[0], (150u * c.t) & 0x1FFFu);
        EXPECT_EQ(get_bytes(kSlot1 + 0x48, 3), (std::vector<uint8_t>{c.red, c.green, c.blue})) << c.t;
        EXPECT_EQ(getf(kSlot0 + 0x04), -3.0f);
    }
    SetUp();
    putd(sym::field::field_breakable_pulse_red_base, 2.0);  // 200 * 2 = 400
    frame(pulse);
    EXPECT_EQ(get8(kSlot1 + 0x48), 400u & 0xFFu);
}

}  // namespace
