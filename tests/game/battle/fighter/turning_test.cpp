// Turning a fighter toward an angle and to the battle axis, the turn classes
// and turning animations, the strict facing test, the stick's double flick and
// the rumble of the controller that drives a fighter.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../request_fakes.h"
#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace actor = game::battle::actor;
namespace cr = game::combatant;

constexpr uint32_t kFighterA = 0x80300000;
constexpr uint32_t kFighterB = 0x80300200;
constexpr uint32_t kNodeA = 0x80300400;
constexpr uint32_t kNodeB = 0x80300600;
constexpr uint32_t kList = 0x80300800;
constexpr uint32_t kObjectA = 0x80300900;
constexpr uint32_t kModelA = 0x80300A00;
constexpr uint32_t kInputA = 0x80300B00;
constexpr uint32_t kRoleIdBase = 0xA000;
constexpr uint32_t kAxis = 0x0400;
constexpr uint32_t kRecord = sym::combatant_a;

class TurningTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(cr::kLivePtr, kFighterA);
        put32(cr::kOpponentFighterPtr, kFighterB);
        put32(kFighterA + actor::kNode, kNodeA);
        put32(kFighterB + actor::kNode, kNodeB);
        put32(kFighterA + actor::kFirstObject, kObjectA);
        put32(kObjectA + actor::kObjectModel, kModelA);
        put32(kList, kObjectA);
        put32(kFighterA + actor::kInputRecord, kInputA);
        put16(sym::battle_axis, kAxis);
        putf(kRecord + cr::kTurnRate, 1.0f);
        fake(sym::battle::battle_actor_request_state).does([](uint8_t* rdram, MipsContext* ctx) {
            game::Guest g(rdram, ctx);
            battle_test::fill_request(g, kRoleIdBase + (g.a2() & 0xFF));
        });
        set_parts_ = &fake(sym::model_set_parts_vec3_18);
        animate_ = &fake(sym::model_animate);
        state_index_ = &fake(sym::battle::battle_actor_state_index);
        side_flag_ = &fake(sym::battle::battle_side_flag_store);
        rotate_ = &fake(sym::battle::battle_actor_rotate_boxes);
    }
    void set_yaw(uint32_t yaw) { put16(kModelA + actor::kModelYaw, static_cast<uint16_t>(yaw & 0x1FFF)); }
    uint32_t yaw() const { return get16(kModelA + actor::kModelYaw); }
    void set_stance(uint32_t s) {
        put32(kRecord + cr::kFlags, (get32(kRecord + cr::kFlags) & ~cr::kFlagStanceMask) | (s << cr::kFlagStanceShift));
    }
    uint32_t stance() const { return (get32(kRecord + cr::kFlags) & cr::kFlagStanceMask) >> cr::kFlagStanceShift; }

    testkit::Fake* set_parts_ = nullptr;
    testkit::Fake* animate_ = nullptr;
    testkit::Fake* state_index_ = nullptr;
    testkit::Fake* side_flag_ = nullptr;
    testkit::Fake* rotate_ = nullptr;
};

TEST_F(TurningTest, TurnTowardMovesByTheRecordsStep) {
    struct Case {
        float turn_rate, motion_rate;
        int32_t yaw, target, want_yaw;
        uint32_t want_ret;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0x0100 + 100, 0x0100, 0x0100, 0},         // within the step of 128: onto the target
        {1.0f, 0.0f, 0x0100 - 300, 0x0100, 0x0100 - 172, 2},   // one step up, 300 / 128 = 2 to go
        {1.0f, 0.0f, 0x0100 + 300, 0x0100, 0x0100 + 172, 2},   // one step down
        {1.0f, 0.0f, 0x1FF0, 0x0010, 0x0010, 0},               // across the wrap: 32 away
        {1.0f, 0.0f, 0x0040, 0x1F00, 0x1FC0, 2},               // the short way is down, through 0
        {0.0f, 2.0f, 0x0100 - 1000, 0x0100, 0x0100 - 744, 3},  // no turn rate: the motion rate's 256
        {-1.0f, 2.0f, 0x0100 - 1000, 0x0100, 0x0100 - 744, 3},
        // A speed of 64.0 gives raw 8192, a step of 0: the yaw stays and the
        // call returns 0 instead of dividing by the step.
        {64.0f, 0.0f, 0x0100 + 100, 0x0100, 0x0100 + 100, 0},
        {64.0f, 0.0f, 0x0100 - 100, 0x0100, 0x0100 - 100, 0},
        {64.0f, 0.0f, 0x0100, 0x0100, 0x0100, 0},
    };
    for (const Case& c : cases) {
        putf(kRecord + cr::kTurnRate, c.turn_rate);
        putf(kRecord + cr::kMotionRate, c.motion_rate);
        set_yaw(static_cast<uint32_t>(c.yaw));
        EXPECT_EQ(call(sym::battle::battle_actor_turn_toward, {kFighterA, static_cast<uint32_t>(c.target)}), c.want_ret)
            << std::hex << c.yaw;
        EXPECT_EQ(yaw(), static_cast<uint32_t>(c.want_yaw) & 0x1FFF) << std::hex << c.yaw;
    }
}

TEST_F(TurningTest, TurnClassByDistanceAndFoldedKinds) {
    struct Case {
        int32_t d;
        uint32_t kind, want;
    };
    // Step 128: half a step is 64.
    const Case cases[] = {
        {0, 1, 0},     {64, 1, 0},     {-64, 1, 0},    {65, 1, 4},      {-65, 1, 1},     {-1536, 1, 1},
        {-1537, 1, 2}, {-3584, 1, 2},  {-3585, 1, 3},  {1536, 1, 4},    {1537, 1, 5},    {3584, 1, 5},
        {3585, 1, 6},  {3585, 285, 4}, {1537, 244, 4}, {-1537, 246, 1}, {-3585, 285, 1}, {0, 285, 0},
    };
    const uint32_t target = 0x0100;
    for (const Case& c : cases) {
        put16(kFighterA + actor::kFighterKind, static_cast<uint16_t>(c.kind));
        set_yaw((target + c.d) & 0x1FFF);
        EXPECT_EQ(call(sym::battle::battle_actor_turn_class, {kFighterA, target}), c.want) << c.d << " kind " << c.kind;
    }
}

TEST_F(TurningTest, TurnToAxisTargetsEachSidesAxisUnlessHeld) {
    // Side A turns to the axis, and to its opposite with the flag.
    set_yaw(kAxis + 50);
    EXPECT_EQ(call(sym::battle::battle_actor_turn_to_axis, {kFighterA, 0}), 0u);
    EXPECT_EQ(yaw(), kAxis);
    set_yaw(kAxis);
    EXPECT_EQ(call(sym::battle::battle_actor_turn_to_axis, {kFighterA, 0x100}), 0u);  // only the low byte counts
    EXPECT_EQ(yaw(), kAxis);
    call(sym::battle::battle_actor_turn_to_axis, {kFighterA, 1});
    EXPECT_EQ(yaw(), kAxis + 128);
    // Side B faces the opposite way.
    put32(cr::kLivePtr, kFighterB);
    put32(cr::kOpponentFighterPtr, kFighterA);
    putf(sym::combatant_b + cr::kTurnRate, 1.0f);
    set_yaw(kAxis + 0x1000 + 20);
    EXPECT_EQ(call(sym::battle::battle_actor_turn_to_axis, {kFighterA, 0}), 0u);
    EXPECT_EQ(yaw(), kAxis + 0x1000);
    // The other fighter's node byte 2 holds the turn; the class is 0 too.
    put32(cr::kLivePtr, kFighterA);
    put32(cr::kOpponentFighterPtr, kFighterB);
    put8(kNodeB + actor::kNodeNoAxisTurn, 2);
    set_yaw(kAxis + 2000);
    EXPECT_EQ(call(sym::battle::battle_actor_turn_to_axis, {kFighterA, 0}), 0u);
    EXPECT_EQ(call(sym::battle::battle_actor_axis_turn_class, {kFighterA}), 0u);
    EXPECT_EQ(yaw(), kAxis + 2000);
    put8(kNodeB + actor::kNodeNoAxisTurn, 1);
    EXPECT_EQ(call(sym::battle::battle_actor_axis_turn_class, {kFighterA}), 5u);
}

TEST_F(TurningTest, FacesAxisStrictUsesHalfTheTolerance) {
    struct Case {
        int16_t tol;
        int32_t off;
        uint32_t want;
    };
    const Case cases[] = {
        {1, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, -1, 0}, {100, 49, 1}, {100, -49, 1}, {100, 50, 0}, {101, 50, 0},
    };
    for (const Case& c : cases) {
        put16(kRecord + cr::kFacingTolerance, static_cast<uint16_t>(c.tol));
        set_yaw((kAxis + c.off) & 0x1FFF);
        EXPECT_EQ(call(sym::battle::battle_actor_faces_axis_strict, {kFighterA}), c.want) << c.tol << " " << c.off;
    }
}

TEST_F(TurningTest, TurnAnimationByClassAndStance) {
    struct Case {
        int32_t d;
        uint32_t stance, kind, role;
        float speed;
        uint32_t flags;
    };
    const float speed_a = 0.75f, speed_b = 1.25f;
    put32(sym::battle::battle_small_turn_speed_a, game::f32_bits(speed_a));
    put32(sym::battle::battle_small_turn_speed_b, game::f32_bits(speed_b));
    const Case cases[] = {
        {-100, 0, 1, 3, speed_a, 0}, {-100, 3, 1, 2, speed_a, 0},   {-2000, 0, 1, 5, 1.0f, 0},
        {-2000, 3, 1, 4, 1.0f, 0},   {100, 0, 1, 2, speed_b, 0},    {100, 3, 1, 3, speed_b, 0},
        {2000, 0, 1, 4, 1.0f, 0},    {2000, 3, 1, 5, 1.0f, 0},      {-4000, 0, 1, 6, 1.0f, 0},
        {4000, 3, 1, 6, 1.0f, 0},    {-100, 0, 285, 3, 1.0f, 0x10}, {100, 0, 285, 2, 1.0f, 0},
    };
    for (const Case& c : cases) {
        put16(kFighterA + actor::kFighterKind, static_cast<uint16_t>(c.kind));
        set_stance(c.stance);
        set_yaw((kAxis + c.d) & 0x1FFF);
        put32(kNodeA + actor::kNodeAnimation, 0);
        const size_t before = set_parts_->count();
        EXPECT_EQ(call(sym::battle::func_80224BEC_10EEB0C, {kFighterA, kList}), 1u) << c.d;
        ASSERT_EQ(set_parts_->count(), before + 1);
        const testkit::FakeCall& s = set_parts_->call(before);
        EXPECT_EQ(s.a[0], kList);
        EXPECT_EQ(s.a[1], kRoleIdBase + c.role) << c.d << " stance " << c.stance;
        EXPECT_EQ(s.a[2] & 0xFFFF, c.flags) << c.d;
        EXPECT_EQ(s.a[3], game::f32_bits(c.speed)) << c.d;
        EXPECT_EQ(side_flag_->call(side_flag_->count() - 1).a[1], 1u);
    }
    // Facing the axis: nothing at all; already playing the animation: 0.
    set_yaw(kAxis);
    const size_t flags_before = side_flag_->count();
    EXPECT_EQ(call(sym::battle::func_80224BEC_10EEB0C, {kFighterA, kList}), 0u);
    EXPECT_EQ(side_flag_->count(), flags_before);
    put16(kFighterA + actor::kFighterKind, 1);
    set_stance(0);
    set_yaw(kAxis + 2000);
    put32(kNodeA + actor::kNodeAnimation, kRoleIdBase + 4);
    const size_t parts_before = set_parts_->count();
    EXPECT_EQ(call(sym::battle::func_80224BEC_10EEB0C, {kFighterA, kList}), 0u);
    EXPECT_EQ(set_parts_->count(), parts_before);
    EXPECT_EQ(side_flag_->count(), flags_before + 1);
}

TEST_F(TurningTest, AxisTurnStepFinishesTurnAnimations) {
    struct Case {
        uint32_t role, stance, yaw_change, stance_after;
    };
    const Case cases[] = {
        {4, 0, 0x1800, 0}, {4, 3, 0x800, 3}, {5, 0, 0x800, 0}, {5, 3, 0x1800, 3}, {6, 0, 0x1000, 1}, {6, 3, 0x1000, 2},
    };
    for (const Case& c : cases) {
        set_stance(c.stance);
        set_yaw(kAxis);  // facing: the animation choice does nothing
        state_index_->returns(c.role);
        animate_->returns(1);
        const size_t rot = rotate_->count(), parts = set_parts_->count();
        EXPECT_EQ(call(sym::battle::battle_actor_axis_turn_step, {kFighterA, kList}), 0u);
        EXPECT_EQ(yaw(), (kAxis + c.yaw_change) & 0x1FFF) << c.role;
        EXPECT_EQ(stance(), c.stance_after) << c.role;
        ASSERT_EQ(rotate_->count(), rot + 1);
        EXPECT_EQ(rotate_->call(rot).a[1], c.yaw_change);
        ASSERT_EQ(set_parts_->count(), parts + 1);
        EXPECT_EQ(set_parts_->call(parts).a[1], kRoleIdBase);
    }
    // A turning animation still playing.
    state_index_->returns(5);
    animate_->returns(0);
    set_yaw(kAxis);
    EXPECT_EQ(call(sym::battle::battle_actor_axis_turn_step, {kFighterA, kList}), 1u);
    EXPECT_EQ(yaw(), kAxis);
    // Any other role turns by steps and stands in role 0 once facing.
    state_index_->returns(0);
    set_yaw(kAxis - 300);
    EXPECT_EQ(call(sym::battle::battle_actor_axis_turn_step, {kFighterA, kList}), 2u);
    EXPECT_EQ(yaw(), kAxis - 172);
    set_yaw(kAxis - 30);
    const size_t parts = set_parts_->count(), anim = animate_->count();
    EXPECT_EQ(call(sym::battle::battle_actor_axis_turn_step, {kFighterA, kList}), 0u);
    EXPECT_EQ(yaw(), kAxis);
    ASSERT_EQ(set_parts_->count(), parts + 1);
    EXPECT_EQ(set_parts_->call(parts).a[1], kRoleIdBase);
    EXPECT_EQ(animate_->count(), anim + 2);
}

TEST_F(TurningTest, DoubleFlickOfTheStick) {
    // The angle is the stick's y times 64 (y = stick y / 20).
    fake(sym::angle_atan2).does([](uint8_t*, MipsContext* ctx) {
        game::Guest g(nullptr, ctx);
        g.ret(static_cast<uint32_t>(static_cast<int32_t>(g.f14() * 64.0f)) & 0x1FFF);
    });
    struct Frame {
        int16_t x, y;
        uint32_t state;
    };
    struct Run {
        const char* name;
        std::vector<Frame> frames;
    };
    const Run runs[] = {
        {"two flicks", {{0, 200, 1}, {0, 0, 2}, {0, 0, 2}, {0, 210, 3}, {0, 0, 3}}},
        {"weak push ignored", {{0, 60, 0}, {0, 63, 0}}},  // m = 9 and 9.9225
        {"held out", {{0, 200, 1}, {0, 200, 1}, {0, 200, 1}, {0, 200, 1}, {0, 200, 1}, {0, 200, 0}}},
        {"second flick astray", {{0, 200, 1}, {0, 0, 2}, {0, -200, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 0}}},
        {"second flick too late", {{0, 200, 1}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 0}}},
        {"sideways flicks", {{-200, 0, 1}, {0, 0, 2}, {-200, 0, 3}}},
    };
    for (const Run& run : runs) {
        put8(kRecord + cr::kGestureState, 0);
        put8(kRecord + cr::kGestureFrames, 0);
        int i = 0;
        for (const Frame& f : run.frames) {
            put16(kInputA + actor::kInputStickX, static_cast<uint16_t>(f.x));
            put16(kInputA + actor::kInputStickY, static_cast<uint16_t>(f.y));
            call(sym::battle::func_8022518C_10EF0AC, {kFighterA});
            EXPECT_EQ(get8(kRecord + cr::kGestureState), f.state) << run.name << " frame " << i;
            i++;
        }
    }
    // The angle of the last flick is kept; states 3 and 4 wait; 5 and above reset.
    EXPECT_EQ(get16(kRecord + cr::kGestureAngle), 0u);
    put8(kRecord + cr::kGestureState, 4);
    call(sym::battle::func_8022518C_10EF0AC, {kFighterA});
    EXPECT_EQ(get8(kRecord + cr::kGestureState), 4u);
    put8(kRecord + cr::kGestureState, 7);
    call(sym::battle::func_8022518C_10EF0AC, {kFighterA});
    EXPECT_EQ(get8(kRecord + cr::kGestureState), 0u);
}

TEST_F(TurningTest, ControllerPortBySideAndMode) {
    struct Case {
        uint32_t fighter, mode, port;
    };
    const Case cases[] = {
        {kFighterA, 4, 0},  {kFighterA, 10, 0},   {kFighterA, 15, 0x80}, {kFighterB, 10, 1},
        {kFighterB, 11, 1}, {kFighterB, 4, 0x80}, {kFighterB, 15, 0x80},
    };
    for (const Case& c : cases) {
        put16(cr::kGameMode, static_cast<uint16_t>(c.mode));
        EXPECT_EQ(call(sym::battle::battle_actor_controller_port, {c.fighter}), c.port) << c.mode;
    }
}

TEST_F(TurningTest, RumbleCallsThePakOfTheDrivingController) {
    testkit::Fake& reset = fake(sym::rumble_channel_init).returns(0x101);
    testkit::Fake& start = fake(sym::rumble_start);
    testkit::Fake& stop = fake(sym::rumble_request_stop);
    testkit::Fake& init = fake(sym::rumble_init);
    testkit::Fake& timed = fake(sym::rumble_timed).returns(0x102);

    // No controller: 5 for the reset, 0 for the rest, and no pak call.
    put16(cr::kGameMode, 15);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_reset, {kFighterA}), 5u);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_set, {kFighterA, 1}), 0u);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_pulse, {kFighterA, 30, 200}), 0u);
    EXPECT_EQ(reset.count() + start.count() + stop.count() + init.count() + timed.count(), 0u);

    // Side B in a versus battle uses controller 1.
    put16(cr::kGameMode, 10);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_reset, {kFighterB}), 1u);
    EXPECT_EQ(reset.call(0).a[0], 1u);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_pulse, {kFighterB, 0x10030, 0x1C8}), 2u);
    EXPECT_EQ(timed.call(0).a[0], 1u);
    EXPECT_EQ(timed.call(0).a[1], 0xC8u);
    EXPECT_EQ(timed.call(0).a[2], 0x30u);

    // Start succeeds at once.
    start.returns(0);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_set, {kFighterA, 0x201}), 0u);
    EXPECT_EQ(start.count(), 1u);
    EXPECT_EQ(init.count(), 0u);
    // Start fails, the pak re-initialises: one retry whose status is returned.
    start.returns(0x3FF);
    init.returns(0);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_set, {kFighterA, 1}), 0xFFu);
    EXPECT_EQ(start.count(), 3u);
    EXPECT_EQ(init.count(), 1u);
    // The re-initialisation fails: its status, no retry.
    init.returns(4);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_set, {kFighterA, 1}), 4u);
    EXPECT_EQ(start.count(), 4u);
    // The stop asks for the motor to stop.
    stop.returns(0);
    EXPECT_EQ(call(sym::battle::battle_actor_rumble_stop, {kFighterA}), 0u);
    EXPECT_EQ(stop.count(), 1u);
    EXPECT_EQ(stop.call(0).a[0], 0u);
    EXPECT_EQ(start.count(), 4u);
}

}  // namespace
