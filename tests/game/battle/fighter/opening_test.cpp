// A fighter's first handler and the opening states: binding to a side, the
// reset of the record at the start, who opens, the entrance, the face-off and
// the opening turn to the axis.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "../request_fakes.h"
#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace actor = game::battle::actor;
namespace control = game::battle::control;
namespace cr = game::combatant;

constexpr uint32_t kFighterA = 0x80300000;
constexpr uint32_t kFighterB = 0x80300200;
constexpr uint32_t kNodeA = 0x80300400;
constexpr uint32_t kNodeB = 0x80300600;
constexpr uint32_t kList = 0x80300800;
constexpr uint32_t kObject = 0x80300900;
constexpr uint32_t kInputA = 0x80300A00;
constexpr uint32_t kInputB = 0x80300A40;
constexpr uint32_t kRoleIdBase = 0xA000;
constexpr uint32_t kEntranceFast = 0x3480010;

constexpr uint32_t kProcessFlags = 0x2C;
constexpr uint32_t kProcessClass = 0x54;
constexpr uint32_t kInputSideA = sym::game_state + 0x9C;
constexpr uint32_t kInputSideB = sym::game_state + 0xBC;
constexpr uint32_t kProgress = sym::game_state + 0x04;
constexpr uint32_t kFullDistance = sym::battle_delta + 0x0C;
constexpr uint32_t kOpeningField = 3u << cr::kFlagEffectStanceShift;

class OpeningTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(cr::kLivePtr, kFighterA);
        put32(cr::kOpponentFighterPtr, kFighterB);
        put32(kFighterA + actor::kNode, kNodeA);
        put32(kFighterB + actor::kNode, kNodeB);
        put32(kFighterA + actor::kInputRecord, kInputA);
        put32(kFighterB + actor::kInputRecord, kInputB);
        put32(kList, kObject);
        put16(sym::combatant_a + cr::kHp, 100);
        put16(sym::combatant_b + cr::kHp, 100);
        put8(sym::battle_phase, control::kPhaseFighting);
        role_id_[33] = kEntranceFast;
        fake(sym::battle::battle_actor_request_state).does([this](uint8_t* rdram, MipsContext* ctx) {
            game::Guest g(rdram, ctx);
            const uint32_t n = g.a2() & 0xFF;
            battle_test::fill_request(g, role_id_.count(n) ? role_id_[n] : kRoleIdBase + n);
        });
        goto_ = &fake(sym::process_goto);
        blend_ = &fake(sym::model_animate_ex).records_stack(2);
        for (uint32_t a :
             {sym::model_animate, sym::model_set_parts_vec3_18, sym::model_blend_reset, sym::fighter_part_meshes_set,
              sym::common::func_801C4A5C_108F5AC, sym::battle::battle_actor_sound_at,
              sym::battle::battle_ambient_sound_start, sym::battle::battle_fighter_fall,
              sym::battle::battle_fighter_link_join, sym::battle::battle_fighter_link_start,
              sym::battle::battle_fighter_end_pose, sym::battle::battle_actor_rumble_reset,
              sym::kind_set_part19_fixed_with_sound, sym::common::ground_is_marked_floor,
              sym::battle_core::move_camera_ptr_clear, sym::battle_core::battle_core_kind148_child,
              sym::battle_core::battle_core_faceoff_contact_child, sym::battle_core::battle_core_companion_child})
            fake(a);
        faces_ = &fake(sym::battle::battle_actor_faces_axis_strict);
        state_index_ = &fake(sym::battle::battle_actor_state_index).returns(255);
        turn_ = &fake(sym::battle::battle_actor_turn_to_axis);
        turn_step_ = &fake(sym::battle::battle_actor_axis_turn_step);
    }
    size_t count(uint32_t vram) { return fake_count(vram); }
    size_t fake_count(uint32_t vram) {
        // Re-registering would reset the fake: count through the call log.
        size_t n = 0;
        for (uint32_t a : call_log())
            if (a == vram) n++;
        return n;
    }
    uint32_t next_state() const { return goto_->count() == 0 ? 0 : goto_->call(goto_->count() - 1).a[1]; }
    uint32_t flags(uint32_t r) const { return get32(r + cr::kFlags); }

    std::map<uint32_t, uint32_t> role_id_;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* blend_ = nullptr;
    testkit::Fake* faces_ = nullptr;
    testkit::Fake* state_index_ = nullptr;
    testkit::Fake* turn_ = nullptr;
    testkit::Fake* turn_step_ = nullptr;
};

TEST_F(OpeningTest, FirstHandlerBindsTheSideAndWaitsForPhase3) {
    struct Case {
        uint32_t side, ptr, ref, input;
    };
    const Case cases[] = {
        {0, cr::kLivePtr, cr::kPlayerActorRef, kInputSideA},
        {2, cr::kLivePtr, cr::kPlayerActorRef, kInputSideA},
        {1, cr::kOpponentFighterPtr, cr::kOpponentActorRef, kInputSideB},
        {3, cr::kOpponentFighterPtr, cr::kOpponentActorRef, kInputSideB},
        {4, cr::kOpponentFighterPtr, cr::kOpponentActorRef, sym::pad_record},
    };
    put8(sym::battle_phase, control::kPhaseSetUp);
    for (const Case& c : cases) {
        const uint32_t p = 0x80301000 + 0x100 * c.side, node = 0x80302000 + 0x100 * c.side;
        put32(p + actor::kNode, node);
        put8(node + actor::kNodeSide, static_cast<uint8_t>(c.side));
        put32(p + kProcessFlags, 0x181);
        put8(kObject + 0x22, 0);
        call(sym::battle::func_8021D8D0_10E77F0, {p, kList});
        EXPECT_EQ(get32(c.ptr), p) << c.side;
        EXPECT_EQ(get32(c.ref), node) << c.side;
        EXPECT_EQ(get32(p + actor::kInputRecord), c.input) << c.side;
        EXPECT_EQ(get32(p + kProcessFlags), 0x161u) << c.side;
        EXPECT_EQ(get8(kObject + 0x22), 1u);
    }
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(count(sym::fighter_part_meshes_set), 0u);
}

TEST_F(OpeningTest, FirstHandlerResetsTheRecordAndPicksTheOpeningSide) {
    put8(sym::battle_phase, control::kPhaseAssetsLoaded);
    put8(kNodeA + actor::kNodeSide, 0);
    put8(kNodeB + actor::kNodeSide, 3);
    const uint32_t a = sym::combatant_a;
    put32(a + cr::kFlags, 0xFFFFFFFF);
    put32(a + cr::kFlags2, 0xFFFFFFFF);
    for (uint32_t o : {0x32Eu, 0x330u, 0x312u, 0xA0u}) put16(a + o, 0x1234);
    for (uint32_t o : {0x328u, 0x329u, 0x2FAu, 0x374u, 0x390u, 0x393u, 0x396u, 0x391u}) put8(a + o, 9);
    put8(kNodeA + actor::kNodeNoAxisTurn, 2);
    put8(sym::battle_opening_side, 1);
    call(sym::battle::func_8021D8D0_10E77F0, {kFighterA, kList});
    // Bits 3-6, 8-12, 16-20, 23, 24, 29 and 30 cleared; then the opening field 3 and bit 7.
    EXPECT_EQ(flags(a), (0x9E60E087u & ~cr::kFlagEffectStanceMask) | kOpeningField | cr::kFlagOpening);
    EXPECT_EQ(get32(a + cr::kFlags2), 0x007FFFFFu);
    for (uint32_t o : {0x32Eu, 0x330u, 0x312u, 0xA0u}) EXPECT_EQ(get16(a + o), 0u) << o;
    for (uint32_t o : {0x328u, 0x329u, 0x2FAu, 0x374u, 0x390u, 0x393u, 0x396u}) EXPECT_EQ(get8(a + o), 0u) << o;
    EXPECT_EQ(get8(a + 0x391), 9u);
    EXPECT_EQ(getf(a + cr::kActionFactor), 1.0f);
    EXPECT_EQ(get8(kNodeA + actor::kNodeNoAxisTurn), 0u);
    EXPECT_EQ(get32(kFighterA + kProcessClass), 31u);
    EXPECT_EQ(get8(sym::battle_opening_side), 0u);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_opening);
    EXPECT_EQ(count(sym::battle_core::move_camera_ptr_clear), 1u);
    EXPECT_EQ(count(sym::battle::battle_actor_rumble_reset), 1u);

    // Side B then takes the opening turn: opening side 0, field and bit 7 cleared.
    put32(sym::combatant_b + cr::kFlags, kOpeningField | cr::kFlagOpening | 0x4);
    put16(sym::combatant_b + 0x312, 5);
    call(sym::battle::func_8021D8D0_10E77F0, {kFighterB, kList});
    EXPECT_EQ(flags(sym::combatant_b), 0x4u);
    EXPECT_EQ(get32(kFighterB + kProcessClass), 481u);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_opening_turn);
    EXPECT_EQ(count(sym::battle::battle_actor_rumble_reset), 1u);  // side byte 3: no rumble
    EXPECT_EQ(count(sym::battle_core::battle_core_companion_child), 2u);

    // Progress 0x8D: side B opens whatever the opening side says.
    put16(kProgress, 0x8D);
    put8(sym::battle_opening_side, 1);
    call(sym::battle::func_8021D8D0_10E77F0, {kFighterB, kList});
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_opening);
    EXPECT_EQ(get8(sym::battle_opening_side), 0u);
    call(sym::battle::func_8021D8D0_10E77F0, {kFighterA, kList});
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_opening_turn);
}

TEST_F(OpeningTest, FirstHandlerStartsTheKindServicesOfSideByte3) {
    struct Case {
        uint32_t kind, mode;
        size_t sounds, ambient, child;
    };
    const Case cases[] = {{0x11B, 4, 1, 1, 0}, {0x148, 4, 0, 0, 1}, {0x11B, 10, 0, 0, 0}, {0x148, 10, 0, 0, 0}};
    put8(sym::battle_phase, control::kPhaseAssetsLoaded);
    put8(kNodeB + actor::kNodeSide, 3);
    for (const Case& c : cases) {
        const size_t s = count(sym::battle::battle_actor_sound_at), am = count(sym::battle::battle_ambient_sound_start),
                     ch = count(sym::battle_core::battle_core_kind148_child);
        put16(kFighterB + actor::kFighterKind, static_cast<uint16_t>(c.kind));
        put16(cr::kGameMode, static_cast<uint16_t>(c.mode));
        call(sym::battle::func_8021D8D0_10E77F0, {kFighterB, kList});
        EXPECT_EQ(count(sym::battle::battle_actor_sound_at) - s, c.sounds) << c.kind << " " << c.mode;
        EXPECT_EQ(count(sym::battle::battle_ambient_sound_start) - am, c.ambient);
        EXPECT_EQ(count(sym::battle_core::battle_core_kind148_child) - ch, c.child);
    }
}

TEST_F(OpeningTest, EntranceBlendsRole33ThenStartsTheFaceOff) {
    const uint32_t a = sym::combatant_a;
    put32(a + cr::kFlags, cr::kFlagGaitMask | cr::kFlagStanceMask | kOpeningField);
    put32(a + cr::kFlags2, 0xF0000001);
    blend_->returns(0);
    call(sym::battle::battle_fighter_opening, {kFighterA, kList});
    ASSERT_EQ(blend_->count(), 1u);
    const testkit::FakeCall& b = blend_->call(0);
    EXPECT_EQ(b.a[2], kEntranceFast);
    EXPECT_EQ(b.a[3], 0x100u);
    EXPECT_EQ(b.stack[0], game::f32_bits(4.0f));
    EXPECT_EQ(b.stack[1], 3u);
    EXPECT_EQ(flags(a), kOpeningField);
    EXPECT_EQ(get32(a + cr::kFlags2), 1u);
    EXPECT_EQ(goto_->count(), 0u);

    blend_->returns(1);
    call(sym::battle::battle_fighter_opening, {kFighterA, kList});
    EXPECT_EQ(get16(a + cr::kFaceOffOrStaminaLossPercent), 90u);
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_faceoff);

    // The battle's end: the end pose, or nothing while paused.
    put8(sym::battle_phase, control::kPhaseOpponentDefeated);
    call(sym::battle::battle_fighter_opening, {kFighterA, kList});
    EXPECT_EQ(count(sym::battle::battle_fighter_end_pose), 1u);
    put8(sym::battle_phase, control::kPhasePaused);
    call(sym::battle::battle_fighter_opening, {kFighterA, kList});
    EXPECT_EQ(count(sym::battle::battle_fighter_end_pose), 1u);
    EXPECT_EQ(blend_->count(), 2u);
}

TEST_F(OpeningTest, OpeningStatesHandOverOnDownLinkAndCommand) {
    struct Case {
        const char* name;
        int16_t own_hp, own_power, other_hp;
        uint32_t link_code, pressed, other_flags, handler;
    };
    const Case cases[] = {
        {"down", 0, 0, 100, 0, 0, 0, sym::battle::battle_fighter_fall},
        {"link", 100, 0, 100, 5, 0x8000, 0, sym::battle::battle_fighter_link_join},
        {"command", 100, 31, 100, 0, 0x8000, 0, sym::battle::battle_fighter_link_start},
        {"low power", 100, 30, 100, 0, 0x8000, 0, 0},
        {"other linked", 100, 31, 100, 0, 0x8000, cr::kFlagLinkRunning, 0},
        {"other out", 100, 31, 0, 0, 0x8000, 0, 0},
    };
    const uint32_t targets[] = {sym::battle::battle_fighter_fall, sym::battle::battle_fighter_link_join,
                                sym::battle::battle_fighter_link_start};
    for (uint32_t state : {sym::battle::battle_fighter_opening, sym::battle::battle_fighter_faceoff}) {
        for (const Case& c : cases) {
            size_t before[3];
            for (int i = 0; i < 3; i++) before[i] = count(targets[i]);
            put16(sym::combatant_a + cr::kHp, static_cast<uint16_t>(c.own_hp));
            put16(sym::combatant_a + cr::kPower, static_cast<uint16_t>(c.own_power));
            put16(sym::combatant_b + cr::kHp, static_cast<uint16_t>(c.other_hp));
            put32(sym::combatant_a + cr::kFlags, c.link_code << cr::kFlagLinkCodeShift);
            put32(sym::combatant_b + cr::kFlags, c.other_flags);
            put16(kInputA + actor::kInputPressed, static_cast<uint16_t>(c.pressed));
            put16(sym::combatant_a + cr::kFaceOffOrStaminaLossPercent, 50);
            call(state, {kFighterA, kList});
            for (int i = 0; i < 3; i++)
                EXPECT_EQ(count(targets[i]) - before[i], targets[i] == c.handler ? 1u : 0u) << c.name;
        }
    }
}

TEST_F(OpeningTest, FaceOffEndsByFacingClosingStickOrCount) {
    struct Case {
        const char* name;
        uint32_t field, faces, closing_index;
        int16_t stick_x, count;
        bool leaves;
    };
    const Case cases[] = {
        {"waits", 3, 0, 255, 0, 50, false},
        {"opening side ignores the stick", 3, 0, 255, 40, 50, false},
        {"other side: stick", 0, 0, 255, 40, 50, true},
        {"small stick", 0, 0, 255, 20, 50, false},  // m = 1.0 is not pushed
        {"count runs out", 3, 0, 255, 0, 1, true},
        {"faces the axis", 3, 1, 255, 0, 50, true},
        {"opponent closes", 3, 0, 25, 0, 50, true},
    };
    putf(kFullDistance, 10.0f);
    put16(kNodeB + 0x20, 4);
    for (const Case& c : cases) {
        const uint32_t a = sym::combatant_a;
        put32(a + cr::kFlags, (c.field << cr::kFlagEffectStanceShift) | cr::kFlagOpening | cr::kFlagGaitMask);
        faces_->returns(c.faces);
        state_index_->returns(c.closing_index);
        put16(kInputA + actor::kInputStickX, static_cast<uint16_t>(c.stick_x));
        put16(a + cr::kFaceOffOrStaminaLossPercent, static_cast<uint16_t>(c.count));
        const size_t gotos = goto_->count(), contact = count(sym::battle_core::battle_core_faceoff_contact_child);
        call(sym::battle::battle_fighter_faceoff, {kFighterA, kList});
        EXPECT_EQ(goto_->count() - gotos, c.leaves ? 1u : 0u) << c.name;
        const bool touched = c.faces != 0 || c.closing_index != 255;
        EXPECT_EQ(count(sym::battle_core::battle_core_faceoff_contact_child) - contact, touched ? 1u : 0u) << c.name;
        if (c.leaves) {
            EXPECT_EQ(next_state(), sym::battle::battle_fighter_stance_dispatch);
            EXPECT_EQ(flags(a), 0u) << c.name;
            EXPECT_EQ(get16(a + cr::kFaceOffOrStaminaLossPercent), 0u);
        } else {
            EXPECT_EQ(flags(a), (c.field << cr::kFlagEffectStanceShift) | cr::kFlagOpening) << c.name;
            EXPECT_EQ(get16(a + cr::kFaceOffOrStaminaLossPercent), static_cast<uint16_t>(c.count - 1));
        }
    }
    // Not in phase 5, or own bit 31 set: the count stands still.
    put16(sym::combatant_a + cr::kFaceOffOrStaminaLossPercent, 1);
    put8(sym::battle_phase, control::kPhaseLinkRunning);
    call(sym::battle::battle_fighter_faceoff, {kFighterA, kList});
    put8(sym::battle_phase, control::kPhaseFighting);
    put32(sym::combatant_a + cr::kFlags, cr::kFlagBit31);
    call(sym::battle::battle_fighter_faceoff, {kFighterA, kList});
    EXPECT_EQ(get16(sym::combatant_a + cr::kFaceOffOrStaminaLossPercent), 1u);
}

TEST_F(OpeningTest, FaceOffContactCuesTheKindsSound) {
    const uint16_t ids[4] = {0x101, 0x102, 0x103, 0x104};
    for (int i = 0; i < 4; i++) put16(sym::battle::battle_faceoff_sounds + 2 * i, ids[i]);
    struct Case {
        uint32_t kind, ground, sound;
    };
    const Case cases[] = {{41, 0, 0x101}, {44, 1, 0x102}, {283, 0, 0x103}, {284, 1, 0x104}, {42, 1, 0}};
    testkit::Fake& ground = fake(sym::common::ground_is_marked_floor);
    testkit::Fake& sound = fake(sym::battle::battle_actor_sound_at);
    testkit::Fake& mode_row = fake(sym::kind_set_part19_fixed_with_sound);
    faces_->returns(1);
    for (const Case& c : cases) {
        put16(kFighterA + actor::kFighterKind, static_cast<uint16_t>(c.kind));
        ground.returns(c.ground);
        const size_t s = sound.count(), m = mode_row.count();
        call(sym::battle::battle_fighter_faceoff, {kFighterA, kList});
        if (c.sound != 0) {
            ASSERT_EQ(sound.count(), s + 1) << c.kind;
            EXPECT_EQ(sound.call(s).a[1], c.sound);
            EXPECT_EQ(sound.call(s).a[2], game::f32_bits(1.0f));
            EXPECT_EQ(mode_row.count(), m);
        } else {
            EXPECT_EQ(sound.count(), s);
            ASSERT_EQ(mode_row.count(), m + 1);
            EXPECT_EQ(mode_row.call(m).a[2], 1u);
        }
    }
}

TEST_F(OpeningTest, FaceOffRestoresTheEntranceSpeed) {
    put32(kNodeA + actor::kNodeAnimation, kEntranceFast);
    put32(kNodeA + 0x20, 0x00070010);
    putf(kNodeA + actor::kNodeSpeed, 1.0f);
    put16(sym::combatant_a + cr::kFaceOffOrStaminaLossPercent, 50);
    testkit::Fake& set = fake(sym::model_set_parts_vec3_18);
    call(sym::battle::battle_fighter_faceoff, {kFighterA, kList});
    EXPECT_EQ(getf(kNodeA + actor::kNodeSpeed), 4.0f);
    ASSERT_EQ(set.count(), 1u);
    EXPECT_EQ(set.call(0).a[1], kEntranceFast);
    EXPECT_EQ(set.call(0).a[2], 0x00070010u);
    EXPECT_EQ(set.call(0).a[3], game::f32_bits(4.0f));
    call(sym::battle::battle_fighter_faceoff, {kFighterA, kList});
    EXPECT_EQ(set.count(), 1u);
}

TEST_F(OpeningTest, OpponentClosing) {
    struct Case {
        uint32_t index, model, frame;
        float distance;
        uint32_t want;
    };
    const Case cases[] = {
        {1, 0x10, 4, 49.0f, 1},   {1, 0x148, 4, 10.0f, 0}, {1, 0x10, 3, 10.0f, 0},
        {21, 0x148, 9, 10.0f, 1}, {32, 0x10, 4, 49.9f, 1}, {33, 0x10, 4, 10.0f, 0},
        {20, 0x10, 4, 10.0f, 0},  {25, 0x10, 4, 50.0f, 0}, {2, 0x10, 4, 10.0f, 0},
    };
    for (const Case& c : cases) {
        state_index_->returns(c.index);
        put16(kNodeB + 0x0E, static_cast<uint16_t>(c.model));
        put16(kNodeB + 0x20, static_cast<uint16_t>(c.frame));
        putf(kFullDistance, c.distance);
        EXPECT_EQ(call(sym::battle::battle_fighter_opponent_closing, {kFighterA}), c.want) << c.index;
        EXPECT_EQ(state_index_->call(state_index_->count() - 1).a[0], kNodeB);
    }
}

TEST_F(OpeningTest, OpeningTurnThenWaitForTheTurn) {
    // The blend of role 0 over 10 frames; then by the steps still to go.
    blend_->returns(0);
    turn_->returns(2);
    call(sym::battle::battle_fighter_opening_turn, {kFighterA, kList});
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(blend_->call(0).a[2], kRoleIdBase);
    EXPECT_EQ(blend_->call(0).stack[1], 10u);
    // The stance fix: default stance + 2.
    EXPECT_EQ((flags(sym::combatant_a) & cr::kFlagStanceMask) >> cr::kFlagStanceShift, 2u);
    blend_->returns(1);
    call(sym::battle::battle_fighter_opening_turn, {kFighterA, kList});
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_opening_turn_wait);
    turn_->returns(0);
    call(sym::battle::battle_fighter_opening_turn, {kFighterA, kList});
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_stance_dispatch);
    EXPECT_EQ(turn_->count(), 3u);

    testkit::Fake& set = fake(sym::model_set_parts_vec3_18);
    turn_step_->returns(0x10000);  // only the low 16 bits count
    const size_t gotos = goto_->count();
    call(sym::battle::battle_fighter_opening_turn_wait, {kFighterA, kList});
    EXPECT_EQ(next_state(), sym::battle::battle_fighter_stance_dispatch);
    EXPECT_EQ(goto_->count(), gotos + 1);
    ASSERT_EQ(set.count(), 1u);
    EXPECT_EQ(set.call(0).a[1], kRoleIdBase);
    turn_step_->returns(1);
    call(sym::battle::battle_fighter_opening_turn_wait, {kFighterA, kList});
    EXPECT_EQ(goto_->count(), gotos + 1);
    EXPECT_EQ(set.count(), 1u);
}

}  // namespace
