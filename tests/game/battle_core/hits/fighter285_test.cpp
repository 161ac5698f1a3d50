// Fighter kind 285's reaction and fall: the reaction sequence by hit
// direction and special action, the fall straight away for a fighter the hit
// leaves out, the reaction's end into the fall or the end of the action, the
// fall's frame events only in the playing state, and the fall's end with the
// fighter out whatever its gauge.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace game::battle_core {
void fighter285_start_fall(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::battle_core

namespace {

inline constexpr uint32_t kFighter = 0x80300000, kList = 0x80300100, kModel = 0x80300200;
inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kLive = sym::game_state + 0xDC, kPhase = sym::game_state + 0x1031;
inline constexpr uint32_t kBit24 = 0x01000000u, kDownMask = 0x60000000u, kDown01 = 0x20000000u;
inline constexpr uint32_t kFrameOne = 7;  // what frame_count_scale answers for frame 1

class Fighter285Test : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLive, kFighter);
        put32(kFighter + 0x5C, kModel);
        put16(A + 0x02, 100);
        side = &fake(sym::battle::battle_side_flag_store);
        reset = &fake(sym::model_blend_reset);
        variant = &fake(sym::kind_set_part19_fixed_with_sound);
        fall = &fake(sym::battle_core::battle_core_fall_kind285);
        go = &fake(sym::process_goto);
        step = &fake(sym::common::fighter_sequence_step).returns(0);
        rumble = &fake(sym::battle::battle_actor_rumble_stop);
        frame = &fake(sym::frame_count_scale).returns(kFrameOne);
        sound = &fake(sym::battle::battle_actor_sound_at);
        spark = &fake(sym::battle_core::spark_effect_spawn);
    }
    void run_handler(uint32_t handler) {
        args({kFighter, kList});
        run_at(handler);
    }
    void start_reaction(uint32_t direction) {
        args({kFighter, kList, direction});
        run_at(sym::battle_core::fighter285_start_hit_reaction);
    }

    testkit::Fake *side, *reset, *variant, *fall, *go, *step, *rumble, *frame, *sound, *spark;
};

TEST_F(Fighter285Test, ReactionSequenceByDirectionAndSpecialAction) {
    struct Case {
        uint32_t direction, phase_bits, special;
        uint32_t sequence;
    };
    const Case cases[] = {
        {0, 0, 0, sym::battle_core::fighter285_sequence_front},
        {1, 0, 2, sym::battle_core::fighter285_sequence_front},  // special action without its phase bits
        {2, 0, 0, sym::battle_core::fighter285_sequence_back},
        {0x103, 0, 0, sym::battle_core::fighter285_sequence_back},  // the low byte is the direction
        {0, 0x08, 2, sym::battle_core::fighter285_sequence_special},
        {3, 0x10, 2, sym::battle_core::fighter285_sequence_special},
        {3, 0x18, 1, sym::battle_core::fighter285_sequence_back},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << k.direction << " bits " << k.phase_bits << " special "
                                        << k.special);
        put32(A + 0x30, 0x0000E000u | k.phase_bits);
        put8(A + 0x390, k.special);
        put8(B + 0x2DE, 9);
        putf(B + 0x2EC, 0.25f);
        put16(kModel + 0x80, 0);
        const size_t variants = variant->count(), gos = go->count(), resets = reset->count();
        start_reaction(k.direction);
        EXPECT_EQ(get32(A + 0x30), kBit24 | k.phase_bits);  // bit 24 set, bits 13-15 cleared
        EXPECT_EQ(get8(A + 0x320), k.direction & 0xFF);
        EXPECT_EQ(get8(B + 0x2DE), 0);
        EXPECT_EQ(getf(B + 0x2EC), 1.0f);
        EXPECT_EQ(get32(kModel + 0x7C), k.sequence);
        EXPECT_EQ(get16(kModel + 0x82), 5);
        EXPECT_EQ(get16(kModel + 0x80), 3);
        ASSERT_EQ(reset->count(), resets + 1);
        EXPECT_EQ(reset->calls().back().a[0], kList);
        EXPECT_EQ(reset->calls().back().a[1], kModel);
        ASSERT_EQ(variant->count(), variants + 1);
        EXPECT_EQ(variant->calls().back().a[2], 2u);
        ASSERT_EQ(go->count(), gos + 1);
        EXPECT_EQ(go->calls().back().a[1], sym::battle_core::fighter285_hit_reaction_handler);
    }
    EXPECT_EQ(side->call().a[0], kFighter);
    EXPECT_EQ(side->call().a[1], 1u);
    EXPECT_EQ(fall->count(), 0u);
}

TEST_F(Fighter285Test, AHitThatLeavesTheFighterOutGoesStraightToTheFall) {
    struct Case {
        int16_t gauge;
        uint32_t flags, flags_after;
    };
    for (const Case& k : {Case{0, 0, kBit24 | kDown01}, Case{-3, 0x40000000, kBit24 | kDown01},
                          Case{40, 0x40000000, kBit24 | 0x40000000}}) {
        SCOPED_TRACE(testing::Message() << k.gauge << " " << std::hex << k.flags);
        put16(A + 0x02, static_cast<uint16_t>(k.gauge));
        put32(A + 0x30, k.flags);
        put32(kModel + 0x7C, 0xAAAA0000u);
        const size_t falls = fall->count();
        start_reaction(1);
        EXPECT_EQ(get32(A + 0x30), k.flags_after);
        ASSERT_EQ(fall->count(), falls + 1);
        EXPECT_EQ(fall->calls().back().a[0], kFighter);
        EXPECT_EQ(fall->calls().back().a[1], kList);
        EXPECT_EQ(get32(kModel + 0x7C), 0xAAAA0000u);  // no reaction sequence
    }
    EXPECT_EQ(reset->count(), 3u);  // the parts are reset before the fall
    EXPECT_EQ(variant->count(), 0u);
    EXPECT_EQ(go->count(), 0u);
}

TEST_F(Fighter285Test, ReactionEndsInTheFallOrTheEndOfTheAction) {
    // While the sequence runs only the contact code is cleared.
    put8(A + 0x392, 4);
    put32(A + 0x30, kBit24);
    run_handler(sym::battle_core::fighter285_hit_reaction_handler);
    EXPECT_EQ(get8(A + 0x392), 0);
    EXPECT_EQ(get32(A + 0x30), kBit24);
    EXPECT_EQ(rumble->count(), 0u);
    EXPECT_EQ(step->call().a[2], 0u);

    struct Case {
        int16_t gauge;
        uint32_t flags, flags_after;
        bool falls;
    };
    step->returns(1);
    put8(kPhase, 15);  // the kind-285 handlers do not test the battle phase
    for (const Case& k : {Case{100, kBit24 | 0x80, 0x80, false}, Case{0, kBit24, kDown01, true},
                          Case{100, kBit24 | 0x40000000, kDown01, true}}) {
        SCOPED_TRACE(testing::Message() << k.gauge << " " << std::hex << k.flags);
        put16(A + 0x02, static_cast<uint16_t>(k.gauge));
        put32(A + 0x30, k.flags);
        const size_t falls = fall->count(), gos = go->count(), rumbles = rumble->count();
        run_handler(sym::battle_core::fighter285_hit_reaction_handler);
        EXPECT_EQ(rumble->count(), rumbles + 1);
        EXPECT_EQ(get32(A + 0x30), k.flags_after);
        EXPECT_EQ(fall->count(), falls + (k.falls ? 1 : 0));
        EXPECT_EQ(go->count(), gos + (k.falls ? 0 : 1));
        if (!k.falls) EXPECT_EQ(go->calls().back().a[1], sym::battle_core::strike_return_neutral);
    }
}

TEST_F(Fighter285Test, FallSequenceBySpecialAction) {
    struct Case {
        uint32_t phase_bits, special, sequence;
    };
    for (const Case& k : {Case{0x08, 2, sym::battle_core::fighter285_fall_special},
                          Case{0x00, 2, sym::battle_core::fighter285_fall_sequence},
                          Case{0x18, 3, sym::battle_core::fighter285_fall_sequence}}) {
        SCOPED_TRACE(testing::Message() << "bits " << k.phase_bits << " special " << k.special);
        put32(A + 0x30, k.phase_bits);
        put8(A + 0x390, k.special);
        put8(A + 0x392, 1);
        put16(kModel + 0x80, 0);
        const size_t resets = reset->count(), gos = go->count();
        args({kFighter, kList});
        run(game::battle_core::fighter285_start_fall);
        EXPECT_EQ(get8(A + 0x392), 0);
        EXPECT_EQ(reset->count(), resets + 1);
        EXPECT_EQ(get32(kModel + 0x7C), k.sequence);
        EXPECT_EQ(get16(kModel + 0x82), 5);
        EXPECT_EQ(get16(kModel + 0x80), 3);
        ASSERT_EQ(go->count(), gos + 1);
        EXPECT_EQ(go->calls().back().a[1], sym::battle_core::fighter285_fall_handler);
    }
}

TEST_F(Fighter285Test, FallFrameEventsOnlyOnFrameOneOfThePlayingState) {
    struct Case {
        uint32_t animation;
        uint16_t state, frame;
        bool fall_event, landing_event;
    };
    const Case cases[] = {
        {0x0191009F, 0, kFrameOne, true, false},  {0x019100A5, 0, kFrameOne, false, true},
        {0x019100A5, 2, kFrameOne, false, false},  // blending: no event
        {0x019100A5, 3, kFrameOne, false, false}, {0x019100A5, 0, kFrameOne + 1, false, false},
        {0x01910000, 0, kFrameOne, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.animation << " state " << k.state << " frame " << k.frame);
        put32(kModel + 0x1C, k.animation);
        put16(kModel + 0x80, k.state);
        put16(kModel + 0x20, k.frame);
        put8(A + 0x2F8, 0);
        put8(A + 0x392, 6);
        const size_t variants = variant->count(), sounds = sound->count(), sparks = spark->count();
        run_handler(sym::battle_core::fighter285_fall_handler);
        EXPECT_EQ(get8(A + 0x392), 0);
        if (k.fall_event) {
            ASSERT_EQ(variant->count(), variants + 1);
            EXPECT_EQ(variant->calls().back().a[2], 2u);
        }
        if (k.landing_event) {
            ASSERT_EQ(sound->count(), sounds + 1);
            EXPECT_EQ(sound->calls().back().a[0], kFighter);
            EXPECT_EQ(sound->calls().back().a[1], 610u);
            EXPECT_EQ(game::bits_f32(sound->calls().back().a[2]), 1.0f);
            ASSERT_EQ(variant->count(), variants + 1);
            EXPECT_EQ(variant->calls().back().a[2], 5u);
            EXPECT_EQ(get8(A + 0x2F8), 3);
            ASSERT_EQ(spark->count(), sparks + 1);
            EXPECT_EQ(spark->calls().back().a[0], kFighter);
            EXPECT_EQ(spark->calls().back().a[1], kList);
        }
        if (!k.fall_event && !k.landing_event) {
            EXPECT_EQ(variant->count(), variants);
            EXPECT_EQ(sound->count(), sounds);
            EXPECT_EQ(spark->count(), sparks);
            EXPECT_EQ(get8(A + 0x2F8), 0);
        }
    }
    EXPECT_EQ(frame->call().a[0], 1u);
    EXPECT_EQ(go->count(), 0u);  // the sequence still runs
}

TEST_F(Fighter285Test, FallEndsWithTheFighterOutWhateverItsGauge) {
    put16(kModel + 0x80, 1);
    step->returns(1);
    put8(kPhase, 15);
    put16(A + 0x02, 100);
    put32(A + 0x30, kBit24 | 0x40000000 | 0x80);
    run_handler(sym::battle_core::fighter285_fall_handler);
    EXPECT_EQ(rumble->count(), 1u);
    EXPECT_EQ(get32(A + 0x30), kDown01 | 0x80);
    ASSERT_EQ(go->count(), 1u);
    EXPECT_EQ(go->call().a[0], kFighter);
    EXPECT_EQ(go->call().a[1], sym::battle::battle_fighter_down_wait);
}

}  // namespace
