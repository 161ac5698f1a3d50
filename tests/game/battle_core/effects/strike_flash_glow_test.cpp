// The strike-flash and glow effect processes: the flash's sound, hand point by
// stance, drop and heavy-damage mark, its two effects; the midpoint of the
// glow parts; the glow's spawn, its two effects at the parent's midpoint with
// the objects listed around the look-up, and its end once the charge bits
// have cleared and its effects have ended.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using Colours = std::array<uint32_t, 8>;

inline constexpr uint32_t kFighter = 0x80300000, kOther = 0x80300200, kModel = 0x80300400;
inline constexpr uint32_t kList = 0x80300600, kObject = 0x80300700, kRoot = 0x80300800;
inline constexpr uint32_t kProcess = 0x80310000, kEffect = 0x80320000;
inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kLive = sym::game_state + 0xDC, kOpponent = sym::game_state + 0xEC;
inline constexpr uint32_t kStanceBits = 0x00600000u;

// The fake point position: (point, 3.5 * point, -point), plus 100 in x when
// read through the shared array.
float px(uint32_t point, uint32_t list) {
    return static_cast<float>(point) + (list == sym::process_object_list ? 100.0f : 0.0f);
}

class StrikeFlashGlowTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLive, kFighter);
        put32(kOpponent, kOther);
        put32(kFighter + 0x5C, kModel);
        put32(kOther + 0x5C, kModel);
        put32(kList, kObject);
        put32(kObject + 0x2C, kRoot);
        putf(kRoot + 0x08, -6.5f);
        for (unsigned i = 0; i < 6; i++) putf(sym::battle_core::strike_flash_scales + 4 * i, 1.0f + i);
        sound = &fake(sym::sound_play);
        create = &fake(sym::process_create_child).returns(kProcess);
        go = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        listed = &fake(sym::process_list_objects);
        points = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const auto out = static_cast<uint32_t>(c->r4), list = static_cast<uint32_t>(c->r5);
            const auto point = static_cast<uint32_t>(c->r7);
            putf(out, px(point, list));
            putf(out + 4, 3.5f * static_cast<float>(point));
            putf(out + 8, -static_cast<float>(point));
        });
        full = &fake(sym::common::effect_spawn).records_stack(24).returns(kEffect);
        ext = &fake(sym::common::effect_spawn_at_ext).records_stack(13).returns(kEffect);
    }
    void clear_work() {
        for (uint32_t o = 0x2C; o < 0xB4; o += 4) put32(kProcess + o, 0xA5A5A5A5);
    }
    void frame() {
        args({kProcess, 0});
        run_at(get32(kProcess + 0x1C));
    }
    static void expect_full(const testkit::FakeCall& c, uint32_t type, float x, float y, float z,
                            const Colours& colours, const Colours& further, uint32_t count, uint32_t life,
                            const std::array<float, 3>& scales, uint32_t last) {
        SCOPED_TRACE(testing::Message() << "effect type " << type);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], type);
        EXPECT_EQ(game::bits_f32(c.a[2]), x);
        EXPECT_EQ(game::bits_f32(c.a[3]), y);
        EXPECT_EQ(game::bits_f32(c.stack[0]), z);
        for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[1 + k], colours[k]) << "colour byte " << k + 1;
        for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[9 + k], further[k]) << "further byte " << k + 1;
        EXPECT_EQ(c.stack[17], count);
        EXPECT_EQ(c.stack[18], life);
        for (unsigned k = 0; k < 3; k++) EXPECT_EQ(game::bits_f32(c.stack[19 + k]), scales[k]);
        EXPECT_EQ(game::bits_f32(c.stack[22]), 0.0f);
        EXPECT_EQ(c.stack[23], last);
    }

    testkit::Fake *sound, *create, *go, *listed, *points, *full, *ext;
};

TEST_F(StrikeFlashGlowTest, FlashSpawnTakesTheHandByStanceAndMarksHeavyDamage) {
    struct Case {
        uint32_t fighter, record, flags;
        uint16_t damage;
        int16_t gauge_max;
        uint32_t point;
        uint8_t heavy;
    };
    const Case cases[] = {
        {kFighter, A, kStanceBits, 12, 100, 29, 1},  // 100 / 8 = 12
        {kFighter, A, 0x00200000, 11, 100, 28, 0},   // one stance bit: the right hand
        {kOther, B, 0x00400000, 13, 104, 28, 1},
        {kOther, B, kStanceBits | 0x1, 12, 104, 29, 0},
        {kFighter, A, 0, 0, -16, 28, 1},  // a negative eighth: any damage reaches it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "point " << k.point << " damage " << k.damage);
        clear_work();
        put32(k.record + 0x30, k.flags);
        put16(k.record + 0x9A, k.damage);
        put16(k.record + 0x00, static_cast<uint16_t>(k.gauge_max));
        const size_t n = create->count();
        args({k.fighter, kList});
        run_at(sym::battle_core::strike_flash_spawn);
        EXPECT_EQ(v0(), kProcess);
        EXPECT_EQ(sound->calls().back().a[0], 314u);
        EXPECT_EQ(points->calls().back().a[1], kList);
        EXPECT_EQ(points->calls().back().a[2], kModel);
        EXPECT_EQ(points->calls().back().a[3], k.point);
        ASSERT_EQ(create->count(), n + 1);
        EXPECT_EQ(create->calls().back().a[0], k.fighter);
        EXPECT_EQ(create->calls().back().a[1], sym::battle_core::strike_flash_descriptor);
        EXPECT_EQ(getf(kProcess + 0x6C), static_cast<float>(k.point));
        EXPECT_EQ(getf(kProcess + 0x70), 3.5f * static_cast<float>(k.point) - 10.0f);
        EXPECT_EQ(getf(kProcess + 0x74), -static_cast<float>(k.point));
        EXPECT_EQ(get32(kProcess + 0x78), 0u);
        EXPECT_EQ(get8(kProcess + 0x7C), k.heavy);
        EXPECT_EQ(getf(kProcess + 0x80), -6.5f);
    }
}

TEST_F(StrikeFlashGlowTest, FlashSpawnWithAnEmptyPoolStillSounds) {
    create->returns(0);
    const auto before = snapshot({{0x80300000, 0x80400000}});
    args({kFighter, kList});
    run_at(sym::battle_core::strike_flash_spawn);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(sound->count(), 1u);
    expect_only_changed(before, {});
}

TEST_F(StrikeFlashGlowTest, FlashBurstSpawnsTheFlashAndTheGroundMark) {
    putf(kProcess + 0x6C, 4.0f);
    putf(kProcess + 0x70, 30.0f);
    putf(kProcess + 0x74, -2.0f);
    putf(kProcess + 0x80, -6.5f);
    put32(kProcess + 0x1C, sym::battle_core::strike_flash_burst);
    frame();
    ASSERT_EQ(full->count(), 1u);
    expect_full(full->call(), 44, 4.0f, 30.0f, -2.0f, {0xFF, 0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x80},
                {0x00, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0x80, 0x00}, 1, 10, {1.0f, 2.0f, 3.0f}, 5);
    ASSERT_EQ(ext->count(), 1u);
    const testkit::FakeCall& c = ext->call();
    EXPECT_EQ(c.a[1], 46u);
    EXPECT_EQ(game::bits_f32(c.a[2]), 4.0f);
    EXPECT_EQ(game::bits_f32(c.a[3]), -6.5f);
    EXPECT_EQ(game::bits_f32(c.stack[0]), -2.0f);
    const Colours colours = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x80, 0x20};
    for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[1 + k], colours[k]);
    EXPECT_EQ(c.stack[9], 1u);
    EXPECT_EQ(c.stack[10], 12u);
    EXPECT_EQ(game::bits_f32(c.stack[11]), 4.0f);
    EXPECT_EQ(c.stack[12], 1u);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::battle_core::effect_owner_wait);
}

TEST_F(StrikeFlashGlowTest, MidpointOfTheGlowParts) {
    const uint32_t out = 0x80330000;
    args({out, kFighter, kList});
    run_at(sym::battle_core::model_point_pair_midpoint);
    ASSERT_EQ(points->count(), 2u);
    EXPECT_EQ(points->call(0).a[3], 9u);
    EXPECT_EQ(points->call(1).a[3], 12u);
    EXPECT_EQ(points->call(0).a[2], kModel);
    EXPECT_EQ(getf(out), 10.5f);
    EXPECT_EQ(getf(out + 4), 36.75f);
    EXPECT_EQ(getf(out + 8), -10.5f);
}

TEST_F(StrikeFlashGlowTest, GlowSpawnAndStart) {
    clear_work();
    args({kFighter, kList});
    run_at(sym::battle_core::glow_effect_spawn);
    EXPECT_EQ(v0(), kProcess);
    EXPECT_EQ(create->call().a[0], kFighter);
    EXPECT_EQ(create->call().a[1], sym::battle_core::glow_effect_descriptor);
    EXPECT_EQ(get16(kProcess + 0x4C), 0u);
    EXPECT_EQ(get16(kProcess + 0x4E), 0u);
    EXPECT_EQ(getf(kProcess + 0x6C), 10.5f);
    EXPECT_EQ(get32(kProcess + 0x78), 0u);
    EXPECT_EQ(get8(kProcess + 0x7C), 0u);
    EXPECT_TRUE(listed->calls().empty());

    // The start reads the parent's parts through the shared array and lists
    // its own objects again.
    put32(kProcess + 0x0C, kFighter);
    put32(kProcess + 0x1C, sym::battle_core::glow_effect_start);
    frame();
    ASSERT_EQ(listed->count(), 2u);
    EXPECT_EQ(listed->call(0).a[0], kFighter);
    EXPECT_EQ(listed->call(1).a[0], kProcess);
    EXPECT_EQ(points->calls().back().a[1], sym::process_object_list);
    EXPECT_EQ(getf(kProcess + 0x6C), 110.5f);
    ASSERT_EQ(full->count(), 2u);
    const float j1 = 5.0f, j2 = 6.0f;
    expect_full(full->call(0), 50, 110.5f, 36.75f, -10.5f, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x80},
                {0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x80}, 2, 24, {j1, j1, j1}, 4);
    expect_full(full->call(1), 49, 110.5f, 36.75f, -10.5f, {0xFF, 0x00, 0xFF, 0x40, 0xFF, 0xFF, 0x00, 0x80},
                {0x00, 0xFF, 0xFF, 0xC0, 0xFF, 0x00, 0xFF, 0x40}, 1, 24, {j2, j2, j2}, 5);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::battle_core::glow_effect_follow);

    create->returns(0);
    args({kFighter, kList});
    run_at(sym::battle_core::glow_effect_spawn);
    EXPECT_EQ(v0(), 0u);
}

TEST_F(StrikeFlashGlowTest, GlowFollowsWhileChargingAndEndsWhenItsEffectsHaveEnded) {
    struct Step {
        uint32_t charge;  // the parent's flag bits 3-4
        uint16_t ended;   // effects ended by this frame (bit 15 kept)
        bool ends;
    };
    // The side-B glow reads combatant_b.
    put32(kProcess + 0x0C, kOther);
    put16(kProcess + 0x4E, 2);
    put16(kProcess + 0x4C, 0);
    const Step steps[] = {
        {0x08, 2, false},                    // both effects ended, still charging
        {0x18, 2, false}, {0x00, 1, false},  // charge over, one effect still running
        {0x10, 1, false},                    // bit 15 stays set once the charge is over
        {0x10, 2, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "charge " << s.charge << " ended " << s.ended);
        put32(B + 0x30, s.charge);
        put32(A + 0x30, 0);
        put16(kProcess + 0x4C, static_cast<uint16_t>((get16(kProcess + 0x4C) & 0x8000) | s.ended));
        put32(kProcess + 0x1C, sym::battle_core::glow_effect_follow);
        frame();
        EXPECT_EQ(getf(kProcess + 0x6C), 110.5f);
        EXPECT_EQ(get32(kProcess + 0x1C),
                  s.ends ? sym::battle_core::func_803711C8_132BE98 : sym::battle_core::glow_effect_follow);
        EXPECT_EQ(listed->calls().back().a[0], kProcess);
    }
    EXPECT_EQ(get16(kProcess + 0x4C), 0x8002u);
}

}  // namespace
