// A fighter's move sequence: its start, the file loads and the wait for the
// first wave, the sequence set-up, the end request and the hand-back, and the
// directed-burst creator.
#include <gtest/gtest.h>

#include "moves_fixture.h"

namespace {

using moves_test::f32_bits;
using moves_test::MovesTest;

class MoveSequenceTest : public MovesTest {
protected:
    static constexpr uint32_t kSideA = sym::combatant_a, kSideB = sym::combatant_b;
    static constexpr uint32_t kReplay = sym::common::replay_step;

    void SetUp() override {
        MovesTest::SetUp();
        list_parts(3);
        put32(gs(0xDC), kFighter);
        create_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            c->r2 = sext32(pool_empty_ ? 0 : kEffects);
        });
        lights_on_ = &fake(sym::common::model_effect_lights_on);
        lights_off_ = &fake(sym::common::model_effect_lights_off);
        pause_ = &fake(sym::pause_disable);
        parts_ = &fake(sym::model_set_parts_vec3_18);
        load_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) {
            c->r2 = loads_left_ > 0 ? 1 : 0;
            loads_left_--;
        });
        blend_reset_ = &fake(sym::model_blend_reset);
        mode_apply_ = &fake(sym::model_flags_clear_0001);
        step_ = &fake(sym::common::fighter_sequence_step);
    }

    // The current animation request: id, arg, mode, param.
    void current_request(uint32_t id, uint16_t arg, uint16_t mode, float param) {
        put32(kAnimation + 0x1C, id);
        put16(kAnimation + 0x20, arg);
        put16(kAnimation + 0x22, mode);
        putf(kAnimation + 0x24, param);
    }

    // A side's flag words and their saved copies, and its return handler.
    void put_side(uint32_t side) {
        put32(side + 0x30, 0x11111111);
        put32(side + 0x34, 0xFFFFFFFF);
        put32(side + 0x38, 0x22222222);
        put32(side + 0x3C, 0x33333333);
        put32(side + 0x324, 0x80359999);
    }

    bool pool_empty_ = false;
    int loads_left_ = 100;
    testkit::Fake* create_ = nullptr;
    testkit::Fake* lights_on_ = nullptr;
    testkit::Fake* lights_off_ = nullptr;
    testkit::Fake* pause_ = nullptr;
    testkit::Fake* parts_ = nullptr;
    testkit::Fake* load_ = nullptr;
    testkit::Fake* blend_reset_ = nullptr;
    testkit::Fake* mode_apply_ = nullptr;
    testkit::Fake* step_ = nullptr;
};

TEST_F(MoveSequenceTest, StartMakesTheMoveEffectProcessWithTheSidesMoveIndex) {
    put8(kSideA + 0x2D9, 7);
    put8(kSideB + 0x2D9, 9);
    for (bool live : {true, false}) {
        SCOPED_TRACE(live);
        put32(gs(0xDC), live ? kFighter : 0x80238000);
        put32(sym::common::move_effect_ptr, 0);
        put32(kFighter + 0x2C, 0xFFFF);
        call(sym::common::move_sequence_start, {kFighter, kList});
        EXPECT_EQ(create_->calls().back().a[0], kFighter);
        EXPECT_EQ(create_->calls().back().a[1], sym::common::move_effect_descriptor);
        EXPECT_EQ(get32(sym::common::move_effect_ptr), kEffects);
        EXPECT_EQ(get8(kEffects + 0x30), live ? 7 : 9);
        EXPECT_EQ(get32(kFighter + 0x2C), 0xFF7Fu);
        EXPECT_EQ(lights_on_->calls().back().a[0], kFighter);
        EXPECT_EQ(lights_on_->calls().back().a[1], kList);
        EXPECT_EQ(last_goto(), sym::common::func_801CCA44_1097594);
        EXPECT_EQ(goto_->calls().back().a[0], kFighter);
    }
}

// Without a free process there is nothing to wait on: the move is given up
// and the fighter handed back at once, the model left as it was.
TEST_F(MoveSequenceTest, StartWithoutAFreeProcessHandsTheFighterBack) {
    pool_empty_ = true;
    for (uint32_t battle : {0u, 1u}) {
        SCOPED_TRACE(battle);
        battle_ = battle;
        put32(sym::common::move_effect_ptr, 0x80236000);  // another move's process stays
        put32(kFighter + 0x2C, 0xFFFF);
        put16(sym::player_status_flags, 0x0113);
        put_side(kSideA);
        const auto before = snapshot();
        const size_t gotos = goto_->count();
        call(sym::common::move_sequence_start, {kFighter, kList});
        EXPECT_EQ(lights_on_->count(), 0u);
        EXPECT_EQ(lights_off_->count(), 0u);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[0], kFighter);
        if (battle) {
            EXPECT_EQ(last_goto(), 0x80359999u);
            EXPECT_EQ(get32(kSideA + 0x30), 0x7E78FFFFu);
            EXPECT_EQ(get32(kSideA + 0x38), 0x33333333u);
            expect_only_changed(before, {{kSideA + 0x30, kSideA + 0x3C}});
        } else {
            EXPECT_EQ(last_goto(), sym::field::func_801E5010_10AF0D0);
            EXPECT_EQ(get16(sym::player_status_flags), 0x0103);
            EXPECT_EQ(pause_->count(), 1u);
            expect_only_changed(before, {{sym::player_status_flags, sym::player_status_flags + 2}});
        }
    }
}

TEST_F(MoveSequenceTest, FieldLoadsTheMoveFilesInOrderRetryingOneThatDoesNotLoad) {
    put8(sym::common::move_files_loaded, 0);
    loads_left_ = 2;
    call(sym::common::func_801CCA44_1097594, {kFighter, kList});
    EXPECT_EQ(get8(sym::common::move_files_loaded), 2);
    ASSERT_EQ(load_->count(), 3u);
    loads_left_ = 100;
    put16(kEffects + 0x4C, 0);  // the first wave is still out
    call(sym::common::func_801CCA44_1097594, {kFighter, kList});
    EXPECT_EQ(get8(sym::common::move_files_loaded), 5);
    const uint32_t files[] = {0x1AA, 0x1AB, 0x1AC, 0x1AC, 0x1AD, 0x1AF};
    ASSERT_EQ(load_->count(), 6u);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(load_->call(i).a[0], kFighter);
        EXPECT_EQ(load_->call(i).a[1], files[i]) << i;
        EXPECT_EQ(load_->call(i).a[2], 0u);
    }
    EXPECT_EQ(goto_->count(), 0u);
    // Once the files are there, only the wave is waited for.
    call(sym::common::func_801CCA44_1097594, {kFighter, kList});
    EXPECT_EQ(load_->count(), 6u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(MoveSequenceTest, BattleLoadsNothingAndWaitsForTheFirstWave) {
    battle_ = 1;
    put8(sym::common::move_files_loaded, 0);
    put16(kEffects + 0x4C, 0);
    call(sym::common::func_801CCA44_1097594, {kFighter, kList});
    EXPECT_EQ(load_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    put16(kEffects + 0x4C, 1);
    call(sym::common::func_801CCA44_1097594, {kFighter, kList});
    EXPECT_EQ(load_->count(), 0u);
    EXPECT_EQ(last_goto(), sym::common::move_sequence_wait_end);
}

TEST_F(MoveSequenceTest, SetUpKeepsTheAnimationAndChoosesTheSequence) {
    struct Case {
        uint32_t battle;
        uint8_t move;
        uint16_t mode, status;
        uint8_t display_mode;
        uint32_t sequence;
        uint16_t blend, replay_mode;
        uint8_t side_a_byte;
    };
    constexpr uint32_t kA = sym::common::move_sequence_a, kB = sym::common::move_sequence_b;
    const Case cases[] = {
        {1, 0, 0x0013, 0, 0, kB, 3, 0x0003, 0xFF},      // battle: bit 4 of the replay mode cleared
        {1, 4, 0x0012, 0x100, 0, kB, 3, 0x0003, 0xFF},  // the status bit counts only in the field
        {0, 5, 0x0012, 0, 0, kA, 3, 0x0013, 0xDF},      // field: only bit 0 forced
        {0, 30, 0x0000, 0x100, 0, kReplay, 0x41, 0x0001, 0xDF},
        {0, 33, 0x0000, 0x100, 1, kReplay, 0x82, 0x0001, 0xDF},
        {2, 16, 0x0010, 0, 0, kA, 3, 0x0011, 0xFF},  // neither battle nor field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.move));
        battle_ = c.battle;
        put8(sym::common::move_files_loaded, 5);
        put16(kEffects + 0x4C, 1);
        put8(kEffects + 0x30, c.move);
        put16(sym::player_status_flags, c.status);
        put8(sym::system_work + 0x4294, c.display_mode);
        put8(kSideA + 0x31, 0xFF);
        current_request(0x01680015, 0x1234, c.mode, 1.5f);
        put32(kReplay + 8, 0x80239999);
        put16(kAnimation + 0x80, 0);
        const size_t resets = blend_reset_->count(), applies = mode_apply_->count();
        call(sym::common::func_801CCA44_1097594, {kFighter, kList});

        EXPECT_EQ(get_bytes(kAnimation + 0x88, 12), get_bytes(kAnimation + 0x1C, 12));
        EXPECT_EQ(get32(kReplay), 0x01680015u);
        EXPECT_EQ(get16(kReplay + 4), c.replay_mode);
        EXPECT_EQ(get32(kReplay + 8), 0u);
        EXPECT_EQ(get16(kReplay + 0xC), 0x1234);
        EXPECT_EQ(get8(sym::common::move_files_loaded), 0);
        ASSERT_EQ(blend_reset_->count(), resets + 1);
        EXPECT_EQ(blend_reset_->calls().back().a[0], kList);
        EXPECT_EQ(blend_reset_->calls().back().a[1], kAnimation);
        ASSERT_EQ(mode_apply_->count(), applies + (c.mode & 1));
        if (c.mode & 1) {
            EXPECT_EQ(mode_apply_->calls().back().a[1], kAnimation + 0x22);
        }
        EXPECT_EQ(get32(kAnimation + 0x7C), c.sequence);
        EXPECT_EQ(get16(kAnimation + 0x80), 3);
        EXPECT_EQ(get16(kAnimation + 0x82), c.blend);
        EXPECT_EQ(get8(kSideA + 0x31), c.side_a_byte);
        EXPECT_EQ(last_goto(), sym::common::move_sequence_wait_end);
    }
}

TEST_F(MoveSequenceTest, MoveIndexSelectsTheSequence) {
    battle_ = 1;
    put16(kEffects + 0x4C, 1);
    for (uint32_t move = 0; move < 40; move++) {
        put8(kEffects + 0x30, static_cast<uint8_t>(move));
        call(sym::common::func_801CCA44_1097594, {kFighter, kList});
        const bool a = (move >= 5 && move <= 8) || (move >= 16 && move <= 18) || (move >= 30 && move <= 32);
        EXPECT_EQ(get32(kAnimation + 0x7C), a ? sym::common::move_sequence_a : sym::common::move_sequence_b) << move;
    }
}

TEST_F(MoveSequenceTest, WaitEndPlaysWhileThePhaseLastsAndAsksForTheEndOnTheReplayStep) {
    put16(kEffects + 0x4C, 3);
    put8(gs(0x1035), 0);
    call(sym::common::move_sequence_wait_end, {kFighter, kList});
    EXPECT_EQ(step_->count(), 0u);

    // The sequencer reaches the replay step, blends into it, then plays it.
    struct Frame {
        uint32_t sequence;
        uint16_t phase;
        bool ends;
    };
    const Frame frames[] = {{0x80238000, 0, false}, {kReplay, 3, false}, {kReplay, 0, true}};
    put8(gs(0x1035), 1);
    for (const Frame& f : frames) {
        step_->does([&](uint8_t*, MipsContext*) {
            put32(kAnimation + 0x7C, f.sequence);
            put16(kAnimation + 0x80, f.phase);
        });
        call(sym::common::move_sequence_wait_end, {kFighter, kList});
        EXPECT_EQ(goto_->count(), f.ends ? 1u : 0u);
    }
    ASSERT_EQ(step_->count(), 3u);
    EXPECT_EQ(step_->call().a[0], kFighter);
    EXPECT_EQ(step_->call().a[1], kList);
    EXPECT_EQ(step_->call().a[2], 0u);
    EXPECT_EQ(get16(kEffects + 0x4C), 0x8003);
    EXPECT_EQ(get8(gs(0x1035)), 0);
    EXPECT_EQ(last_goto(), sym::common::move_sequence_finish);
}

TEST_F(MoveSequenceTest, FinishWaitsForTheMoveEffectProcessThenRestoresAndHandsBack) {
    for (uint32_t battle : {1u, 0u}) {
        SCOPED_TRACE(battle);
        battle_ = battle;
        put32(gs(0xDC), 0x80238000);  // the fighter is side B
        put32(sym::common::move_effect_ptr, kEffects);
        call(sym::common::move_sequence_finish, {kFighter, kList});
        EXPECT_EQ(goto_->count(), 0u);

        put32(sym::common::move_effect_ptr, 0);
        current_request(0x01900045, 7, 1, 2.0f);
        put32(kAnimation + 0x88, 0x01680002);
        put32(kAnimation + 0x8C, 0x00050010);
        putf(kAnimation + 0x90, 0.5f);
        put32(kFighter + 0x2C, 0x0100);
        put16(sym::player_status_flags, 0x0113);
        put_side(kSideB);
        call(sym::common::move_sequence_finish, {kFighter, kList});

        ASSERT_EQ(lights_off_->count(), 1u);
        EXPECT_EQ(lights_off_->call().a[0], kFighter);
        EXPECT_EQ(lights_off_->call().a[1], kList);
        EXPECT_EQ(get32(kAnimation + 0x1C), 0x01680002u);
        EXPECT_EQ(get32(kAnimation + 0x20), 0x00050010u);
        EXPECT_EQ(getf(kAnimation + 0x24), 0.5f);
        ASSERT_EQ(parts_->count(), 1u);
        EXPECT_EQ(parts_->call().a[0], kList);
        EXPECT_EQ(parts_->call().a[1], 0x01680002u);
        EXPECT_EQ(parts_->call().a[2], 0x00050010u);
        EXPECT_EQ(parts_->call().a[3], f32_bits(0.5f));
        ASSERT_EQ(goto_->count(), 1u);
        if (battle) {
            EXPECT_EQ(last_goto(), 0x80359999u);
            EXPECT_EQ(get32(kSideB + 0x30), 0x7E78FFFFu);
            EXPECT_EQ(get32(kSideB + 0x38), 0x33333333u);
            EXPECT_EQ(get32(kFighter + 0x2C), 0x0100u);
            EXPECT_EQ(pause_->count(), 0u);
        } else {
            EXPECT_EQ(last_goto(), sym::field::func_801E5010_10AF0D0);
            EXPECT_EQ(get32(kSideB + 0x30), 0x11111111u);
            EXPECT_EQ(get32(kFighter + 0x2C), 0x0180u);
            EXPECT_EQ(get16(sym::player_status_flags), 0x0103);
            EXPECT_EQ(pause_->count(), 1u);
        }
        lights_off_ = &fake(sym::common::model_effect_lights_off);
        parts_ = &fake(sym::model_set_parts_vec3_18);
        goto_ = &fake(sym::process_goto);
    }
}

TEST_F(MoveSequenceTest, DirectedBurstGetsItsPositionAndDirection) {
    const uint32_t words[] = {f32_bits(1.0f), f32_bits(-2.5f), f32_bits(3.0f),
                              f32_bits(0.0f), f32_bits(0.0f),  f32_bits(1.0f)};
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        pool_empty_ = empty;
        put32(kEffects + 0x6C, 0);
        const auto before = snapshot();
        args({kFighter, words[0], words[1], words[2]});
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        for (uint32_t i = 0; i < 3; i++) put32(sp + 0x10 + 4 * i, words[3 + i]);
        run_at(sym::common::directed_burst_spawn);
        EXPECT_EQ(create_->calls().back().a[1], sym::common::directed_burst_descriptor);
        if (empty) {
            EXPECT_EQ(v0(), 0u);
            expect_only_changed(before, {});
            continue;
        }
        EXPECT_EQ(v0(), kEffects);
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(get32(kEffects + 0x6C + 4 * i), words[i]);
            EXPECT_EQ(get32(kEffects + 0x7C + 4 * i), words[3 + i]);
        }
    }
}

}  // namespace

// A whole move in the field: the fighter's handlers and the move-effect
// process run frame by frame over a small process system, and every effect
// lives 10 frames unless asked to end first.
class MoveEndToEndTest : public MovesTest {
protected:
    static constexpr uint32_t kEffectLife = 10;

    struct Effect {
        uint32_t owner, ends_at;
    };

    void SetUp() override {
        MovesTest::SetUp();
        list_parts(2);
        put32(gs(0xDC), kFighter);
        put32(sym::common::move_effect_descriptor + 0x0C, sym::common::func_801CBEF8_1096A48);
        put32(sym::common::move_effect_ptr, 0);
        put8(sym::common::move_files_loaded, 0);
        put8(sym::combatant_a + 0x2D9, 2);
        put8(gs(0x1035), 1);
        goto_->does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            put32(kEffects + 0x0C, static_cast<uint32_t>(c->r4));
            put32(kEffects + 0x1C, get32(static_cast<uint32_t>(c->r5) + 0x0C));
            alive_ = true;
            c->r2 = sext32(kEffects);
        });
        fake(sym::process_destroy).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), kEffects);
            alive_ = false;
            effects_.clear();
        });
        const auto spawn = [this](uint8_t*, MipsContext* c) {
            const uint32_t owner = static_cast<uint32_t>(c->r4);
            put16(owner + 0x4E, get16(owner + 0x4E) + 1);
            effects_.push_back({owner, frame_ + kEffectLife});
            spawned_++;
            c->r2 = sext32(0x80236000);
        };
        fake(sym::common::effect_spawn).does(spawn);
        fake(sym::common::effect_spawn_at).does(spawn);
        fake(sym::common::effect_spawn_at_ext).does(spawn);
        fake(sym::model_get_point_position);
        fake(sym::process_list_objects);
        fake(sym::sound_play);
        fake(sym::kind_slot_spawn);
        fake(sym::kind_slot_remove);
        fake(sym::process_parts_unmark);
        fake(sym::common::effect_lights_reset);
        fake(sym::model_set_parts_vec3_18);
        fake(sym::model_blend_reset);
        fake(sym::pause_disable);
        load_ = &fake(sym::resource_load_gated).returns(1);
        release_ = &fake(sym::resource_release);
        // The sequence stands on the replay step, blended in, after 20 frames.
        fake(sym::common::fighter_sequence_step).does([this](uint8_t*, MipsContext*) {
            if (++steps_ < 20) return;
            put32(kAnimation + 0x7C, sym::common::replay_step);
            put16(kAnimation + 0x80, 0);
        });
    }

    // One frame: effects end (counting in their owner), then the fighter and
    // its child run their handlers.
    void frame() {
        frame_++;
        for (auto it = effects_.begin(); it != effects_.end();) {
            if (it->ends_at <= frame_ || (get16(it->owner + 0x4C) & 0x8000) != 0) {
                put16(it->owner + 0x4C, get16(it->owner + 0x4C) + 1);
                it = effects_.erase(it);
            } else {
                ++it;
            }
        }
        call(get32(kFighter + 0x1C), {kFighter, kList});
        if (alive_) call(get32(kEffects + 0x1C), {kEffects, kList});
    }

    uint32_t frame_ = 0, steps_ = 0, spawned_ = 0;
    bool alive_ = false;
    std::vector<Effect> effects_;
    testkit::Fake* load_ = nullptr;
    testkit::Fake* release_ = nullptr;
};

TEST_F(MoveEndToEndTest, AFieldMovePlaysItsWavesAndGivesThePlayerBack) {
    put32(kFighter + 0x2C, 0x80);
    call(sym::common::move_sequence_start, {kFighter, kList});
    EXPECT_EQ(get32(kFighter + 0x2C), 0u);
    EXPECT_EQ(get16(object(0) + 0x28), 0x40);
    uint32_t frames = 0;
    while (get32(kFighter + 0x1C) != sym::field::func_801E5010_10AF0D0 && frames < 200) {
        frame();
        frames++;
    }
    ASSERT_LT(frames, 200u);
    EXPECT_FALSE(alive_);
    EXPECT_EQ(get32(sym::common::move_effect_ptr), 0u);
    EXPECT_EQ(spawned_, 4u);  // the burst, then the ring and two spark sprays
    EXPECT_EQ(load_->count(), 5u);
    EXPECT_EQ(release_->count(), 5u);
    EXPECT_EQ(get8(gs(0x1035)), 0);
    EXPECT_EQ(get16(object(0) + 0x28), 0x1000);
    EXPECT_EQ(get32(kFighter + 0x2C), 0x80u);
    // The sequence starts once the burst is out and plays 20 frames; the
    // second wave's effects end at the end request.
    EXPECT_GE(frames, 20u);
}
