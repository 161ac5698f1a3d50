// The hit-effect process: its creation (no process from level 6 on, the
// fields it copies), the first wait and the burst by level and by whether the
// fighter is down, the second wait and the rings by level, level 5's skipped
// rings, and the owner's wait that ends once its effects have ended.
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

inline constexpr uint32_t kFighter = 0x80300000, kOther = 0x80300200, kProcess = 0x80310000;
inline constexpr uint32_t kEffect = 0x80320000;
inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kLive = sym::game_state + 0xDC, kHitPosition = sym::game_state + 0x1038;
inline constexpr float kX = 12.0f, kY = -4.5f, kZ = 300.25f;

float burst_scale(unsigned i) { return 0.5f + static_cast<float>(i); }
float ring_scale(unsigned i) { return 10.0f + static_cast<float>(i); }

class HitEffectTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLive, kFighter);
        for (unsigned i = 0; i < 5; i++) putf(sym::battle_core::hit_effect_burst_scales + 4 * i, burst_scale(i));
        for (unsigned i = 0; i < 3; i++) putf(sym::battle_core::hit_effect_ring_scales + 4 * i, ring_scale(i));
        create = &fake(sym::process_create_child).returns(kProcess);
        go = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        at = &fake(sym::common::effect_spawn_at).records_stack(13).does([this](uint8_t*, MipsContext* c) {
            spawned(c);
        });
        full =
            &fake(sym::common::effect_spawn).records_stack(24).does([this](uint8_t*, MipsContext* c) { spawned(c); });
    }
    // The effect system's count of a spawned effect, and one that ends at once
    // when asked.
    void spawned(MipsContext* c) {
        const uint32_t owner = static_cast<uint32_t>(c->r4);
        put16(owner + 0x4E, get16(owner + 0x4E) + 1);
        if (effects_end_at_once) put16(owner + 0x4C, get16(owner + 0x4C) + 1);
        c->r2 = kEffect;
    }

    void spawn(uint32_t fighter, uint32_t level) {
        args({fighter, game::f32_bits(kX), game::f32_bits(kY), game::f32_bits(kZ)});
        put32(static_cast<uint32_t>(ctx()->r29) + 16, level);
        run_at(sym::battle_core::hit_effect_spawn);
    }
    // A process as hit_effect_spawn leaves it, in its main handler.
    void prepare(uint32_t record, uint32_t level, float other_contact = 0.0f) {
        put32(kProcess + 0x68, record);
        putf(kProcess + 0x6C, kX);
        putf(kProcess + 0x70, kY);
        putf(kProcess + 0x74, kZ);
        put8(kProcess + 0x78, level);
        putf(kProcess + 0x88, other_contact);
        put32(kProcess + 0x1C, sym::battle_core::hit_effect_burst);
    }
    void frames(unsigned n) {
        for (unsigned i = 0; i < n; i++) {
            args({kProcess, 0});
            run_at(get32(kProcess + 0x1C));
        }
    }
    uint32_t state() const { return get32(kProcess + 0x1C); }
    std::vector<uint32_t> types(const testkit::Fake& f) const {
        std::vector<uint32_t> out;
        for (const auto& c : f.calls()) out.push_back(c.a[1]);
        return out;
    }
    // The effect_spawn_at call i: position, colours and tail.
    void expect_short(size_t i, uint32_t type, const Colours& colours, uint32_t count, uint32_t life, float scale,
                      uint32_t last) const {
        const testkit::FakeCall& c = at->call(i);
        SCOPED_TRACE(testing::Message() << "effect type " << type);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], type);
        EXPECT_EQ(game::bits_f32(c.a[2]), kX);
        EXPECT_EQ(game::bits_f32(c.a[3]), kY);
        EXPECT_EQ(game::bits_f32(c.stack[0]), kZ);
        for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[1 + k], colours[k]) << "colour byte " << k + 1;
        EXPECT_EQ(c.stack[9], count);
        EXPECT_EQ(c.stack[10], life);
        EXPECT_EQ(game::bits_f32(c.stack[11]), scale);
        EXPECT_EQ(c.stack[12], last);
    }
    void expect_ring(size_t i, const Colours& colours, uint32_t count, float scale, float param) const {
        const testkit::FakeCall& c = full->call(i);
        SCOPED_TRACE(testing::Message() << "ring " << i + 1);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], 14u);
        EXPECT_EQ(game::bits_f32(c.a[2]), kX);
        EXPECT_EQ(game::bits_f32(c.a[3]), kY);
        EXPECT_EQ(game::bits_f32(c.stack[0]), kZ);
        for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[1 + k], colours[k]) << "colour byte " << k + 1;
        for (unsigned k = 0; k < 8; k++) EXPECT_EQ(c.stack[9 + k], 0u) << "further byte " << k + 1;
        EXPECT_EQ(c.stack[17], count);
        EXPECT_EQ(c.stack[18], 24u);
        for (unsigned k = 0; k < 3; k++) EXPECT_EQ(game::bits_f32(c.stack[19 + k]), scale);
        EXPECT_EQ(game::bits_f32(c.stack[22]), param);
        EXPECT_EQ(c.stack[23], 1u);
    }

    bool effects_end_at_once = false;
    testkit::Fake *create, *go, *at, *full;
};

TEST_F(HitEffectTest, LevelSixAndAboveCreateNoProcess) {
    const auto before = snapshot();
    for (uint32_t level : {6u, 7u, 0xFFu, 0x1006u}) {
        spawn(kFighter, level);
        EXPECT_EQ(create->count(), 0u) << level;
    }
    expect_only_changed(before, {{static_cast<uint32_t>(ctx()->r29), static_cast<uint32_t>(ctx()->r29) + 0x20}});
}

TEST_F(HitEffectTest, SpawnFillsTheProcessFromTheFighterAndTheHit) {
    putf(kHitPosition, 1.5f);
    putf(kHitPosition + 4, 2.5f);
    putf(kHitPosition + 8, -3.5f);
    putf(A + 0x2F4, 0.75f);
    putf(B + 0x2F4, 1.0f);
    struct Case {
        uint32_t fighter, record;
        float other_contact;
    };
    for (const Case& k : {Case{kFighter, A, 1.0f}, Case{kOther, B, 0.75f}}) {
        SCOPED_TRACE(k.record == A ? "live fighter" : "other fighter");
        for (uint32_t o = 0x2C; o < 0xB4; o++) put8(kProcess + o, 0xA5);  // left-overs are overwritten
        spawn(k.fighter, 0x103);                                          // the low byte is the level
        ASSERT_EQ(create->count(), 1u);
        EXPECT_EQ(create->call().a[0], k.fighter);
        EXPECT_EQ(create->call().a[1], sym::battle_core::hit_effect_descriptor);
        EXPECT_EQ(get32(kProcess + 0x68), k.record);
        EXPECT_EQ(getf(kProcess + 0x6C), kX);
        EXPECT_EQ(getf(kProcess + 0x70), kY);
        EXPECT_EQ(getf(kProcess + 0x74), kZ);
        EXPECT_EQ(get8(kProcess + 0x78), 3);
        EXPECT_EQ(get8(kProcess + 0x79), 0);
        EXPECT_EQ(get8(kProcess + 0x7A), 0);
        EXPECT_EQ(get8(kProcess + 0x7B), 0);
        EXPECT_EQ(getf(kProcess + 0x7C), 1.5f);
        EXPECT_EQ(getf(kProcess + 0x80), 2.5f);
        EXPECT_EQ(getf(kProcess + 0x84), -3.5f);
        EXPECT_EQ(getf(kProcess + 0x88), k.other_contact);
        EXPECT_EQ(go->count(), 0u);  // the descriptor names the first handler
        create = &fake(sym::process_create_child).returns(kProcess);
    }
}

TEST_F(HitEffectTest, WithoutAFreeProcessNothingIsWritten) {
    create->returns(0);
    const auto before = snapshot({{0x80300000, 0x80400000}});
    spawn(kFighter, 2);
    EXPECT_EQ(create->count(), 1u);
    expect_only_changed(before, {});
}

TEST_F(HitEffectTest, BurstEffectsFollowLevelDownStateAndFullContact) {
    struct Case {
        uint32_t level;
        bool down;
        float other_contact;
        std::vector<uint32_t> types;
    };
    const Case cases[] = {
        {0, false, 1.0f, {13}},                // up: only C, full contact ignored at level 0
        {0, true, 0.0f, {0, 13}},              // down: A first
        {1, false, 0.0f, {13}},                //
        {1, false, 1.0f, {15, 13}},            // full contact adds B at levels 1-3
        {2, false, 0.0f, {13, 17}},            //
        {3, false, 1.0f, {15, 13, 17, 16}},    //
        {3, false, 0.999f, {13, 17, 16}},      //
        {4, false, 0.0f, {15, 13, 17, 16}},    // levels 4 and 5 always get B
        {4, true, 0.0f, {0, 15, 13, 17, 16}},  //
        {5, false, 0.0f, {15, 13, 17, 16}},    //
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "level " << k.level << " down " << k.down << " contact " << k.other_contact);
        at = &fake(sym::common::effect_spawn_at).records_stack(13);
        put16(A + 0x02, k.down ? 0 : 50);
        put32(A + 0x30, 0);
        put8(A + 0x2F8, 1);  // the burst comes at once
        prepare(A, k.level, k.other_contact);
        frames(1);
        EXPECT_EQ(types(*at), k.types);
        EXPECT_EQ(state(), sym::battle_core::func_80370E90_132BB60);
    }
}

TEST_F(HitEffectTest, BurstArgumentsAndColoursByLevel) {
    put16(A + 0x02, 80);
    put32(A + 0x30, 0x20000000);  // down bits set: down although the gauge is up
    put8(A + 0x2F8, 2);
    prepare(A, 4);
    frames(1);
    ASSERT_EQ(at->count(), 5u);
    expect_short(0, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}, 0x0A, 10, burst_scale(0), 0);
    expect_short(1, 15, {0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF}, 0x14, 20, burst_scale(1), 1);
    expect_short(2, 13, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x01, 24, burst_scale(2), 1);
    expect_short(3, 17, {0xFF, 0xE0, 0x00, 0xFF, 0xFF, 0xE0, 0x00, 0x00}, 16, 30, burst_scale(3), 1);
    expect_short(4, 16, {0xFF, 0x50, 0x50, 0x80, 0xFF, 0x50, 0x50, 0x00}, 0x01, 30, burst_scale(4), 1);

    // C's colours at levels 0 and 1.
    struct Case {
        uint32_t level;
        Colours colours;
    };
    for (const Case& k : {Case{0, {0x00, 0xCF, 0xFF, 0xFF, 0x00, 0xCF, 0xFF, 0xFF}},
                          Case{1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF}}}) {
        at = &fake(sym::common::effect_spawn_at).records_stack(13);
        put32(A + 0x30, 0);
        prepare(A, k.level);
        frames(1);
        ASSERT_EQ(at->count(), 1u);
        expect_short(0, 13, k.colours, 0x01, 24, burst_scale(2), 1);
    }
}

TEST_F(HitEffectTest, FirstWaitLastsFiveFramesOnlyWithoutAHitLevel) {
    put16(A + 0x02, 50);
    put16(kProcess + 0x4C, 7);
    put16(kProcess + 0x4E, 9);
    put8(A + 0x2F8, 0);
    prepare(A, 0);
    frames(4);
    EXPECT_EQ(at->count(), 0u);
    EXPECT_EQ(get8(kProcess + 0x79), 4);
    EXPECT_EQ(get16(kProcess + 0x4C), 0);  // the counts are cleared every frame
    EXPECT_EQ(get16(kProcess + 0x4E), 0);
    EXPECT_EQ(state(), sym::battle_core::hit_effect_burst);
    frames(1);
    EXPECT_EQ(at->count(), 1u);
    EXPECT_EQ(state(), sym::battle_core::func_80370E90_132BB60);
}

TEST_F(HitEffectTest, RingsComeOnTheSixthFrameByLevel) {
    struct Case {
        uint32_t level;
        size_t rings;
        Colours first;
    };
    const Case cases[] = {
        {0, 1, {0x00, 0xCF, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0x80}},
        {1, 1, {0xFF, 0x6F, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x80}},
        {2, 2, {0xFF, 0xAA, 0x00, 0xC0, 0xFF, 0x00, 0x00, 0xC0}},
        {4, 3, {0xFF, 0xAA, 0x00, 0xC0, 0xFF, 0x00, 0x00, 0xC0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "level " << k.level);
        full = &fake(sym::common::effect_spawn).records_stack(24);
        prepare(A, k.level);
        put8(kProcess + 0x7A, 0);
        put32(kProcess + 0x1C, sym::battle_core::func_80370E90_132BB60);
        frames(5);
        EXPECT_EQ(full->count(), 0u);
        EXPECT_EQ(state(), sym::battle_core::func_80370E90_132BB60);
        frames(1);
        EXPECT_EQ(get8(kProcess + 0x7A), 6);
        ASSERT_EQ(full->count(), k.rings);
        expect_ring(0, k.first, 4, ring_scale(0), 1.5f);
        if (k.rings > 1) expect_ring(1, {0xFF, 0x5F, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x80}, 6, ring_scale(1), 3.0f);
        if (k.rings > 2) expect_ring(2, {0xE0, 0x00, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x80}, 8, ring_scale(2), 5.0f);
        EXPECT_EQ(state(), sym::battle_core::effect_owner_wait);
    }
}

TEST_F(HitEffectTest, LevelFiveSkipsTheRingsAndEndsTheWaitAtOnce) {
    put8(A + 0x2F8, 1);
    put16(A + 0x02, 50);
    prepare(A, 5);
    frames(1);  // burst: four effects, none ended
    EXPECT_EQ(get16(kProcess + 0x4E), 4);
    frames(6);
    EXPECT_EQ(full->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x4C), 0x8000);
    EXPECT_EQ(state(), sym::battle_core::effect_owner_wait);
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::func_803711C8_132BE98);
}

TEST_F(HitEffectTest, OwnerWaitEndsOnceEveryEffectHasEnded) {
    struct Case {
        uint16_t ended, spawned;
        bool ends;
    };
    for (const Case& k : {Case{2, 3, false}, Case{3, 3, true}, Case{4, 3, true}, Case{0, 0, true},
                          Case{0x8000, 5, true}, Case{0x7FFF, 0xFFFF, false}}) {
        SCOPED_TRACE(testing::Message() << k.ended << " of " << k.spawned);
        put16(kProcess + 0x4C, k.ended);
        put16(kProcess + 0x4E, k.spawned);
        put32(kProcess + 0x1C, sym::battle_core::effect_owner_wait);
        frames(1);
        EXPECT_EQ(state(), k.ends ? sym::battle_core::func_803711C8_132BE98 : sym::battle_core::effect_owner_wait);
    }
}

TEST_F(HitEffectTest, EffectsThatEndAtOnceLetTheOwnerEndOnTheFrameAfterTheRings) {
    effects_end_at_once = true;
    put8(A + 0x2F8, 1);
    put16(A + 0x02, 50);
    prepare(A, 3);
    frames(1 + 6);
    EXPECT_EQ(state(), sym::battle_core::effect_owner_wait);
    EXPECT_EQ(get16(kProcess + 0x4E), 3 + 3);  // C, D, E and three rings
    EXPECT_EQ(get16(kProcess + 0x4C), 3 + 3);
    frames(1);
    EXPECT_EQ(state(), sym::battle_core::func_803711C8_132BE98);
}

}  // namespace
