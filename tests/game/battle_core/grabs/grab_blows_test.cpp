// The grab sequence's grip, release and blows, and the held fighter's drop.
#include <sstream>
#include <string>

#include "grab_fixture.h"

namespace grab_test {
namespace {

using Gotos = std::vector<std::pair<uint32_t, uint32_t>>;

class GrabBlows : public GrabTest {
protected:
    void SetUp() override {
        GrabTest::SetUp();
        fake_all({sym::process_goto, sym::process_list_objects, sym::battle::battle_side_flag_store,
                  sym::fighter_part_meshes_set, sym::kind_set_part19_fixed_with_sound,
                  sym::battle_core::fighter_parts_clear_mark, sym::battle_core::fighter_hit_sound_and_rumble,
                  sym::battle::func_802264D0_10F03F0, sym::battle_core::fighter_start_down,
                  sym::battle::battle_actor_rumble_pulse, sym::battle::battle_empty_stub,
                  sym::battle_core::grab_point_position, sym::battle_core::hit_effect_spawn,
                  sym::battle_core::fighter_grab_drop_start, sym::common::actor_anim_step});
        faked(sym::battle_core::grab_point_position).does([](uint8_t* rdram, MipsContext* c) {
            dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4), 1.0f);
            dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4) + 4, 2.0f);
            dirura::mem_wf32(rdram, static_cast<uint32_t>(c->r4) + 8, 3.0f);
        });
        putd(sym::battle_core::grab_blow_gauge_factor, 0.5);
        grab(62, kSeq62, kAnim62, 7);
    }
    // F grabbing with the move's row, playing its grab animation at a frame.
    void grab(uint32_t move, uint32_t seq, uint32_t anim, uint16_t frame) {
        set_move(R, move);
        put32(kM + 0x7C, seq);
        put32(seq + 8, seq);  // looping
        put32(kM + 0x1C, anim);
        put16(kM + 0x20, frame);
    }
    void update() { run_f(sym::battle_core::fighter_grab_update); }
    std::vector<std::vector<uint32_t>> rumbles() {
        std::vector<std::vector<uint32_t>> out;
        for (const auto& c : faked(sym::battle::battle_actor_rumble_pulse).calls())
            out.push_back({c.a[0], c.a[1], c.a[2]});
        return out;
    }
    std::vector<uint32_t> sounds() {
        std::vector<uint32_t> out;
        for (const auto& c : faked(sym::battle::func_802264D0_10F03F0).calls()) {
            EXPECT_EQ(c.a[0], kF);
            out.push_back(c.a[1]);
        }
        return out;
    }
};

TEST_F(GrabBlows, GripAtTheScaledGripFrameClosesTheHandsWithTheGaugeVariant) {
    struct Case {
        uint32_t gauge, second;
        int16_t stamina;
        uint32_t variant;  // 0: none set
    };
    const Case cases[] = {
        {100, 80, 80, 4},  // the second gauge at the stamina maximum
        {100, 50, 80, 1},  // above half of it
        {100, 40, 80, 0},  // exactly half is not above it
        {99, 80, 80, 0},   // the move's gauge must be above 99
    };
    for (const Case& k : cases) {
        fresh();
        grab(62, kSeq62, kAnim62, 10);
        putf(kM + 0x24, 2.0f);  // grip 5 at speed 2.0
        put8(R + cb::kGrabHitState, 3);
        put8(R + cb::kBlowDone, 1);
        put8(R + cb::kBlowRepeat, 3);
        put16(R + 0x300, k.gauge);
        put16(R + 0x302, k.second);
        put16(R + cb::kStaminaMax, static_cast<uint16_t>(k.stamina));
        update();
        EXPECT_EQ(get8(R + cb::kGripState), 1u);
        EXPECT_EQ(get8(R + cb::kGrabHitState), 0u);
        EXPECT_EQ(get8(R + cb::kBlowDone), 0u);
        EXPECT_EQ(get8(R + cb::kBlowRepeat), 3u);
        auto& meshes = faked(sym::fighter_part_meshes_set);
        ASSERT_EQ(meshes.count(), 1u);
        EXPECT_EQ(meshes.call().a[2], 1u);
        auto& variant = faked(sym::kind_set_part19_fixed_with_sound);
        if (k.variant == 0) {
            EXPECT_EQ(variant.count(), 0u) << k.gauge << "/" << k.second;
        } else {
            ASSERT_EQ(variant.count(), 1u) << k.gauge << "/" << k.second;
            EXPECT_EQ(variant.call().a[0], kF);
            EXPECT_EQ(variant.call().a[2], k.variant);
        }
    }
}

TEST_F(GrabBlows, GripNeedsThePlayingGrabAnimation) {
    struct Case {
        uint16_t state;
        uint32_t anim;
        uint16_t frame;
    };
    for (const Case& k : {Case{0, kAnim63, 5}, Case{3, kAnim62, 5}, Case{0, kAnim62, 6}}) {
        fresh();
        grab(62, kSeq62, k.anim, k.frame);
        put16(kM + 0x80, k.state);
        update();
        EXPECT_EQ(get8(R + cb::kGripState), 0u);
        EXPECT_EQ(calls_of(sym::fighter_part_meshes_set), 0u);
    }
}

TEST_F(GrabBlows, Move64ResetsItsRepeatsAtEveryGripSoItsFirstBlowEndsTheLoop) {
    grab(64, kSeq64, kAnim64, 4);
    put8(R + cb::kBlowRepeat, 3);
    update();
    EXPECT_EQ(get8(R + cb::kBlowRepeat), 0u);
    put16(kM + 0x20, 6);
    put8(R + cb::kGrabHitState, 2);
    update();
    EXPECT_EQ(get32(kSeq64 + 8), 0u);
    EXPECT_EQ(get8(R + cb::kBlowRepeat), 0u);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_grab_drop_start), 1u);
}

TEST_F(GrabBlows, ReleaseWithoutAHitEndsTheGrabAndSendsTheHeldFighterDown) {
    struct Case {
        uint32_t move, seq, anim;
        uint16_t release;
        std::vector<uint32_t> sounds;
        size_t cues;
    };
    const Case cases[] = {
        {62, kSeq62, kAnim62, 9, {641}, 0},
        {63, kSeq63, kAnim63, 6, {950}, 0},
        {64, kSeq64, kAnim64, 8, {}, 1},
    };
    for (const Case& k : cases) {
        fresh();
        grab(k.move, k.seq, k.anim, k.release);
        put8(R + cb::kGripState, 1);
        put8(R + cb::kGrabHitState, 1);
        put8(R + cb::kBlowRepeat, 2);
        putf(R + cb::kGrabSpeed, 2.5f);
        putf(R + cb::kGrabWindow, 1.0f);
        put32(Q + cb::kFlags, kBit24 | kBit31 | 0x00600000);
        update();
        EXPECT_EQ(get8(R + cb::kGripState), 0u);
        EXPECT_EQ(faked(sym::fighter_part_meshes_set).call().a[2], 0u);
        EXPECT_EQ(calls_of(sym::battle_core::fighter_parts_clear_mark), 1u);
        EXPECT_EQ(getf(R + cb::kGrabSpeed), 1.0f);
        EXPECT_EQ(getf(R + cb::kGrabWindow), 0.0f);
        EXPECT_EQ(sounds(), k.sounds) << k.move;
        auto& cue = faked(sym::battle_core::fighter_hit_sound_and_rumble);
        ASSERT_EQ(cue.count(), k.cues) << k.move;
        if (k.cues != 0) {
            EXPECT_EQ(cue.call().a[0], kF);
            EXPECT_EQ(cue.call().a[2], 1u);
        }
        EXPECT_EQ(get32(k.seq + 8), 0u);
        EXPECT_EQ(get8(R + cb::kBlowRepeat), 0u);
        EXPECT_EQ(get32(Q + cb::kFlags), 0x00600000u);
        auto& down = faked(sym::battle_core::fighter_start_down);
        ASSERT_EQ(down.count(), 1u);
        EXPECT_EQ(down.call().a[0], kO);
        EXPECT_EQ(down.call().a[1], sym::process_object_list);
        auto& lists = faked(sym::process_list_objects);
        ASSERT_EQ(lists.count(), 2u);
        EXPECT_EQ(lists.call(1).a[0], kF);
        EXPECT_EQ(calls_of(sym::battle_core::hit_effect_spawn), 0u);
        EXPECT_TRUE(rumbles().empty());
    }
}

TEST_F(GrabBlows, ReleaseAfterARegisteredHitKeepsTheGrab) {
    grab(62, kSeq62, kAnim62, 9);
    put8(R + cb::kGripState, 1);
    put8(R + cb::kGrabHitState, 2);
    put8(R + cb::kBlowDone, 1);
    update();
    EXPECT_EQ(get8(R + cb::kGripState), 0u);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_start_down), 0u);
    EXPECT_EQ(get32(kSeq62 + 8), kSeq62);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(GrabBlows, BlowLandsOnceWithEffectSoundRumblesAndTheDrop) {
    struct Case {
        uint32_t move, seq, anim;
        uint32_t own_rumble, held_rumble;
        uint32_t down_bits, variant;
    };
    for (const Case& k : {Case{62, kSeq62, kAnim62, 8, 15, 0, 2}, Case{63, kSeq63, kAnim63, 8, 15, 2, 5},
                          Case{64, kSeq64, kAnim64, 15, 30, 0, 2}}) {
        fresh();
        grab(k.move, k.seq, k.anim, 7);
        set_flag_field(Q, kDownMask, kDownShift, k.down_bits);
        put8(R + cb::kGrabHitState, 2);
        put8(R + cb::kGripState, 1);
        put8(R + cb::kBlowRepeat, 1);
        put8(kM + 0x9C, 2);
        update();
        EXPECT_EQ(get8(R + cb::kBlowDone), 1u);
        EXPECT_EQ(get8(R + cb::kGripState), 0u);
        EXPECT_EQ(rumbles(), (std::vector<std::vector<uint32_t>>{{kF, k.own_rumble, 4}, {kO, k.held_rumble, 5}}));
        EXPECT_EQ(faked(sym::battle::battle_empty_stub).call().a[0], kF);
        EXPECT_EQ(getf(R + cb::kGrabWindow), 1.0f);
        auto& effect = faked(sym::battle_core::hit_effect_spawn);
        ASSERT_EQ(effect.count(), 1u);
        EXPECT_EQ(effect.call().a[0], kO);
        EXPECT_EQ(effect.call().a[1], f32_bits(1.0f));
        EXPECT_EQ(effect.call().a[2], f32_bits(2.0f));
        EXPECT_EQ(effect.call().a[3], f32_bits(3.0f));
        EXPECT_EQ(effect.call().stack[0], 3u);
        EXPECT_EQ(sounds(), (std::vector<uint32_t>{949}));
        EXPECT_EQ(get8(kM + 0x9C), 3u);
        auto& variant = faked(sym::kind_set_part19_fixed_with_sound);
        ASSERT_EQ(variant.count(), 1u);
        EXPECT_EQ(variant.call().a[0], kO);
        EXPECT_EQ(variant.call().a[1], sym::process_object_list);
        EXPECT_EQ(variant.call().a[2], k.variant);
        auto& drop = faked(sym::battle_core::fighter_grab_drop_start);
        ASSERT_EQ(drop.count(), 1u);
        EXPECT_EQ(drop.call().a[0], kO);
        EXPECT_EQ(drop.call().a[1], sym::process_object_list);
        // One repeat was left: it is used up and the loop goes on.
        EXPECT_EQ(get8(R + cb::kBlowRepeat), 0u);
        EXPECT_EQ(get32(k.seq + 8), k.seq);
        EXPECT_EQ(calls_of(sym::battle_core::fighter_parts_clear_mark), 0u);

        // The blow of this hit has landed: the next frame adds none.
        update();
        EXPECT_EQ(faked(sym::battle_core::hit_effect_spawn).count(), 1u);
        EXPECT_EQ(rumbles().size(), 2u);
    }
}

TEST_F(GrabBlows, LastRepeatEndsTheLoop) {
    put8(R + cb::kGrabHitState, 2);
    put8(R + cb::kBlowRepeat, 0);
    putf(R + cb::kGrabSpeed, 2.5f);
    update();
    EXPECT_EQ(get32(kSeq62 + 8), 0u);
    EXPECT_EQ(get8(R + cb::kBlowRepeat), 0u);
    EXPECT_EQ(getf(R + cb::kGrabSpeed), 1.0f);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_parts_clear_mark), 1u);
    EXPECT_EQ(calls_of(sym::battle_core::fighter_grab_drop_start), 1u);
}

TEST_F(GrabBlows, BlowOutsideTheGrabAnimationOnlyRumblesTheGrabber) {
    grab(62, kSeq62, kAnim63, 7);
    put8(R + cb::kGrabHitState, 2);
    put8(R + cb::kBlowRepeat, 1);
    update();
    EXPECT_EQ(get8(R + cb::kBlowDone), 1u);
    EXPECT_EQ(rumbles(), (std::vector<std::vector<uint32_t>>{{kF, 8, 4}}));
    EXPECT_EQ(calls_of(sym::battle_core::hit_effect_spawn), 0u);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(calls_of(sym::battle_core::fighter_grab_drop_start), 0u);
    EXPECT_EQ(get8(R + cb::kBlowRepeat), 1u);
}

TEST_F(GrabBlows, EveryFrameKeepsTheGripPointAndStepsTheSequence) {
    struct Case {
        uint32_t move, seq, anim;
        float start_rate, rate, speed;
        uint32_t stance, ended;
        uint32_t stance_after;
        uint32_t contact_code;
    };
    const Case cases[] = {
        {62, kSeq62, kAnim62, 0.0f, 1.5f, 1.5f, 3, 0, 3, 3},
        {63, kSeq63, kAnim63, 2.0f, 1.5f, 2.0f, 2, 1, 3, 3},  // row 63 toggles bit 21 at the end
        {62, kSeq62, kAnim62, 0.0f, 1.5f, 1.5f, 2, 1, 2, 3},
        {64, kSeq64, kAnim64, 0.0f, 1.5f, 1.5f, 2, 0, 2, 0},
    };
    for (const Case& k : cases) {
        fresh();
        grab(k.move, k.seq, k.anim, 7);
        putf(R + cb::kStartRate, k.start_rate);
        putf(R + cb::kMotionRate, k.rate);
        set_flag_field(R, kStanceMask, kStanceShift, k.stance);
        faked(sym::common::actor_anim_step).returns(k.ended);
        update();
        EXPECT_EQ(faked(sym::battle::battle_side_flag_store).call().a[1], 1u);
        auto& point = faked(sym::battle_core::grab_point_position);
        ASSERT_EQ(point.count(), 1u);
        EXPECT_EQ(point.call().a[0], R + 0x314);
        auto& step = faked(sym::common::actor_anim_step);
        ASSERT_EQ(step.count(), 1u);
        EXPECT_EQ(step.call().a[0], kF);
        EXPECT_EQ(step.call().a[1], kList);
        EXPECT_EQ(step.call().a[2], f32_bits(k.speed));
        EXPECT_EQ(step.call().a[3], k.stance == 3 ? 1u : 0u);
        EXPECT_EQ(flag_field(R, kStanceMask, kStanceShift), k.stance_after) << k.move;
        EXPECT_EQ(gotos(), (k.ended ? Gotos{{kF, sym::battle::battle_fighter_stand}} : Gotos{}));
        EXPECT_EQ(get8(R + cb::kBodyContactCode), k.contact_code);
    }
}

class GrabDrop : public GrabTest {
protected:
    void SetUp() override {
        GrabTest::SetUp();
        fake_all({sym::process_goto, sym::model_set_parts_vec3_18, sym::model_animate,
                  sym::battle::battle_actor_rumble_stop, sym::battle_core::fighter_start_down});
        put32(sym::battle_core::grab_drop_request, 0x01900000);
        put32(sym::battle_core::grab_drop_request + 4, 0x00000004);
        put32(sym::battle_core::grab_drop_request + 8, f32_bits(1.0f));
    }
    void run_o(uint32_t handler) {
        args({kO, kList});
        run_at(handler);
    }
};

TEST_F(GrabDrop, FallByTheTurnedStateAfterATurningHitAnimation) {
    struct Case {
        uint32_t anim;
        uint16_t frame;
        float speed;
        uint32_t turned, turned_after;
        bool turns;
        uint32_t fall;
    };
    const Case cases[] = {
        {0x01900020, 10, 1.0f, 0, 1, true, 0x0190013A},  {0x01900020, 20, 1.0f, 2, 2, false, 0x0190013B},
        {0x01900022, 4, 1.0f, 0, 0, false, 0x0190013A},  {0x0190001F, 5, 1.0f, 2, 1, true, 0x0190013A},
        {0x01900023, 19, 1.0f, 0, 1, true, 0x0190013A},  {0x0190001E, 8, 1.0f, 0, 3, true, 0x0190013D},
        {0x0190001E, 7, 1.0f, 2, 2, false, 0x0190013B},  {0x01900021, 30, 2.0f, 0, 3, true, 0x0190013D},
        {0x01900021, 42, 2.0f, 1, 1, false, 0x0190013A}, {0x01900017, 10, 1.0f, 3, 3, false, 0x0190013D},
    };
    for (const Case& k : cases) {
        fresh();
        put32(kN + 0x1C, k.anim);
        put16(kN + 0x20, k.frame);
        putf(kN + 0x24, k.speed);
        put16(kRootO + 0x12, 0x1800);
        set_flag_field(Q, kTurnedMask, kTurnedShift, k.turned);
        put32(Q + cb::kFlags, get32(Q + cb::kFlags) | 0x00600000);
        put8(Q + cb::kFlags2, 0xFF);
        run_o(sym::battle_core::fighter_grab_drop_start);
        std::ostringstream what;
        what << std::hex << k.anim << " frame " << std::dec << k.frame;
        EXPECT_EQ(flag_field(Q, kTurnedMask, kTurnedShift), k.turned_after) << what.str();
        EXPECT_EQ(get16(kRootO + 0x12), k.turns ? 0x0800u : 0x1800u) << what.str();
        EXPECT_EQ(get32(kN + 0x1C), k.fall) << what.str();
        EXPECT_EQ(get32(kN + 0x20), 0x00000004u);
        EXPECT_EQ(getf(kN + 0x24), 1.0f);
        auto& parts = faked(sym::model_set_parts_vec3_18);
        ASSERT_EQ(parts.count(), 1u);
        EXPECT_EQ(parts.call().a[0], kList);
        EXPECT_EQ(parts.call().a[1], k.fall);
        EXPECT_EQ(get8(Q + cb::kFlags2), 0x0Fu);
        EXPECT_EQ(get32(Q + cb::kFlags) & (kBit24 | kBit31), kBit24 | kBit31);
        EXPECT_EQ(flag_field(Q, kStanceMask, kStanceShift), 0u);
        EXPECT_EQ(gotos(), (Gotos{{kO, sym::battle_core::fighter_grab_drop_fall}}));
    }
}

TEST_F(GrabDrop, FallEndsDownOrOut) {
    struct Case {
        int16_t gauge;
        uint32_t down, opponent_state;
        bool start_down;
        uint32_t down_after;
        bool rumble_stop;
    };
    const Case cases[] = {
        {100, 0, 0, true, 0, true}, {0, 0, 12, false, 1, false}, {100, 2, 19, false, 2, false},
        {-3, 3, 5, false, 3, true}, {1, 0, 19, true, 0, false},
    };
    for (const Case& k : cases) {
        fresh();
        put16(Q + cb::kHp, static_cast<uint16_t>(k.gauge));
        set_flag_field(Q, kDownMask, kDownShift, k.down);
        put8(R + cb::kActionState, k.opponent_state);
        faked(sym::model_animate).returns(1);
        run_o(sym::battle_core::fighter_grab_drop_fall);
        const std::string what = std::to_string(k.gauge) + "/" + std::to_string(k.down);
        EXPECT_EQ(flag_field(Q, kDownMask, kDownShift), k.down_after) << what;
        EXPECT_EQ(get32(Q + cb::kFlags) & kBit24, 0u) << what;
        EXPECT_EQ(get32(Q + cb::kFlags) & kBit31, k.start_down ? 0u : kBit31) << what;
        EXPECT_EQ(calls_of(sym::battle::battle_actor_rumble_stop), k.rumble_stop ? 1u : 0u) << what;
        if (k.start_down) {
            auto& down = faked(sym::battle_core::fighter_start_down);
            ASSERT_EQ(down.count(), 1u);
            EXPECT_EQ(down.call().a[0], kO);
            EXPECT_TRUE(gotos().empty());
        } else {
            EXPECT_EQ(calls_of(sym::battle_core::fighter_start_down), 0u);
            EXPECT_EQ(gotos(), (Gotos{{kO, sym::battle::battle_fighter_down_wait}})) << what;
        }
    }
}

TEST_F(GrabDrop, FallKeepsTheGrabBitsWhilePlaying) {
    put16(Q + cb::kHp, 0);
    run_o(sym::battle_core::fighter_grab_drop_fall);
    EXPECT_EQ(get32(Q + cb::kFlags), kBit24 | kBit31);
    EXPECT_TRUE(gotos().empty());
    EXPECT_EQ(calls_of(sym::battle::battle_actor_rumble_stop), 0u);
}

}  // namespace
}  // namespace grab_test
