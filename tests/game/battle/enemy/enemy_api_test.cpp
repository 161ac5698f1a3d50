// The enemy actor API: the angle toward the opponent, the facing test, the
// camera-relative stick steps, the button waits, the guard zone, the picks
// from the stat row, the limb mask and the kind actions.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::battle;
namespace rec = game::combatant;

constexpr uint32_t kA = 0x80300000, kB = 0x80300400;  // fighter processes
constexpr uint32_t kChildA = 0x80300800, kChildB = 0x80300C00;
constexpr uint32_t kActorA = 0x80301000, kActorB = 0x80301400;  // behaviour processes
constexpr uint32_t kObjA = 0x80302000, kObjB = 0x80302100, kModelA = 0x80302200, kModelB = 0x80302300;
constexpr uint32_t kNodeB = 0x80302400;
constexpr uint32_t kIn = 0x80303000;
constexpr uint32_t kRow = 0x80304000;
constexpr uint32_t kMenu = 0x80305000;
constexpr uint32_t kCameraYaw = sym::game_state + 0x232;
constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;
constexpr double kTurn = 6.283185307179586 / 8192.0;

class EnemyApiTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(rec::kLivePtr, kA);
        put32(rec::kOpponentFighterPtr, kB);
        put32(kChildA + actor::kParent, kA);
        put32(kChildB + actor::kParent, kB);
        put32(kActorA + actor::kParent, kChildA);
        put32(kActorB + actor::kParent, kChildB);
        put32(kA + actor::kFirstObject, kObjA);
        put32(kB + actor::kFirstObject, kObjB);
        put32(kObjA + actor::kObjectModel, kModelA);
        put32(kObjB + actor::kObjectModel, kModelB);
        put32(kPlayerObject, kObjA);
        put32(rec::kOpponentActorRef, kNodeB);
        put32(kNodeB, kB);  // the node's first word is its process
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin(static_cast<uint32_t>(c->r4) * kTurn));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::cos(static_cast<uint32_t>(c->r4) * kTurn));
        });
        draws = &fake(sym::battle::random_below_u16).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 0;
            if (!queue.empty()) {
                v = queue.front();
                queue.pop_front();
            }
            c->r2 = v;
        });
    }
    int16_t stick_x() const { return static_cast<int16_t>(get16(kIn + actor::kInputStickX)); }
    int16_t stick_y() const { return static_cast<int16_t>(get16(kIn + actor::kInputStickY)); }
    std::deque<uint32_t> queue;
    testkit::Fake* draws = nullptr;
};

TEST_F(EnemyApiTest, AngleToOpponentPointsFromTheActorsFighter) {
    putf(kModelA + actor::kModelX, 1.0f);
    putf(kModelA + actor::kModelZ, 2.0f);
    putf(kModelB + actor::kModelX, 11.0f);
    putf(kModelB + actor::kModelZ, 32.0f);
    auto& atan = fake(sym::angle_atan2).returns(0x123);
    EXPECT_EQ(call(sym::battle::battle_angle_to_opponent, {kActorA}), 0x123u);
    EXPECT_EQ(call(sym::battle::battle_angle_to_opponent, {kActorB}), 0x123u);
    EXPECT_EQ(
        call(sym::battle::battle_angle_to_opponent_offset, {kActorA, game::f32_bits(0.5f), game::f32_bits(-4.0f)}),
        0x123u);
    ASSERT_EQ(atan.count(), 3u);
    EXPECT_EQ(atan.call(0).f12, 30.0f);
    EXPECT_EQ(atan.call(0).f14, 10.0f);
    EXPECT_EQ(atan.call(1).f12, -30.0f);
    EXPECT_EQ(atan.call(1).f14, -10.0f);
    EXPECT_EQ(atan.call(2).f12, 26.0f);
    EXPECT_EQ(atan.call(2).f14, 10.5f);
}

TEST_F(EnemyApiTest, FacesAxisWithinTheWholeToleranceStrictly) {
    struct Case {
        uint32_t actor;
        uint16_t yaw;
        bool faces;
    } cases[] = {
        {kActorA, 0x100, true}, {kActorA, 0x100 + 0x3F, true}, {kActorA, 0x100 + 0x40, false},  {kActorA, 0xC1, true},
        {kActorA, 0xC0, false}, {kActorB, 0x1100, true},       {kActorB, 0x1100 + 0x40, false}, {kActorB, 0x100, false},
    };
    put16(sym::battle_axis, 0x100);
    put16(sym::combatant_a + rec::kFacingTolerance, 0x40);
    put16(sym::combatant_b + rec::kFacingTolerance, 0x40);
    for (const Case& c : cases) {
        put16((c.actor == kActorA ? kModelA : kModelB) + actor::kModelYaw, c.yaw);
        EXPECT_EQ(call(sym::battle::battle_actor_faces_axis, {c.actor}), c.faces ? 1u : 0u) << std::hex << c.yaw;
    }
}

TEST_F(EnemyApiTest, StickIsCameraRelativeAtDeflection40) {
    struct Case {
        uint16_t world, camera;
        int16_t x, y;
    } cases[] = {
        {0x0300, 0x0300, 0, 40},   // straight ahead of the camera
        {0x1B00, 0x0300, -40, 0},  // a quarter turn smaller
        {0x0B00, 0x0300, 40, 0},
        {0x0100, 0x0300, -15, 36},  // truncated toward zero
    };
    for (const Case& c : cases) {
        put16(kCameraYaw, c.camera);
        fake(sym::battle::battle_angle_to_opponent).returns(c.world);
        put8(kActorB + actor::kBehaviourCycles, 3);  // stepping in: toward the opponent
        call(sym::battle::battle_actor_back_off_step, {kActorB, kIn, 1});
        EXPECT_EQ(stick_x(), c.x) << std::hex << c.world;
        EXPECT_EQ(stick_y(), c.y) << std::hex << c.world;
    }
}

TEST_F(EnemyApiTest, BackOffStepCycles) {
    fake(sym::battle::battle_angle_to_opponent).returns(0x800);  // camera 0: toward = (40, 0)
    struct Case {
        uint8_t n, c;
        int16_t x;  // 0x7777 = nothing written
        uint8_t after;
    } cases[] = {
        {2, 0, -40, 0}, {2, 1, -40, 1},    {2, 2, 0x7777, 2}, {2, 5, 0x7777, 5}, {2, 6, 40, 6},
        {2, 7, 40, 7},  {2, 8, 0x7777, 0}, {0, 0, 0x7777, 0}, {0, 9, 0x7777, 0},
    };
    for (const Case& c : cases) {
        put16(kIn + actor::kInputStickX, 0x7777);
        put8(kActorB + actor::kBehaviourCycles, c.c);
        call(sym::battle::battle_actor_back_off_step, {kActorB, kIn, c.n});
        EXPECT_EQ(stick_x(), c.x) << int(c.n) << " " << int(c.c);
        EXPECT_EQ(get8(kActorB + actor::kBehaviourCycles), c.after);
    }
}

TEST_F(EnemyApiTest, CircleStepsSideByMaskAndReverseWhenNear) {
    fake(sym::battle::battle_angle_to_opponent).returns(0x800);
    put32(kActorB + actor::kBehaviourSteps, 0x102);
    call(sym::battle::battle_actor_circle_step, {kActorB, kIn, 0x01});  // bit clear: w = 0, straight ahead
    EXPECT_EQ(stick_x(), 0);
    EXPECT_EQ(stick_y(), 40);
    call(sym::battle::battle_actor_circle_step, {kActorB, kIn, 0x102});  // only the low byte: 0x02 set
    EXPECT_EQ(stick_y(), -40);
    putf(sym::battle_delta + 0x10, 50.0f);
    call(sym::battle::battle_actor_circle_step_near, {kActorB, kIn, 0x02, game::f32_bits(50.0f)});
    EXPECT_EQ(stick_y(), -40);
    call(sym::battle::battle_actor_circle_step_near, {kActorB, kIn, 0x02, game::f32_bits(50.5f)});
    EXPECT_EQ(stick_y(), 40);
}

TEST_F(EnemyApiTest, WaitsCountMatchingFramesAndPressR) {
    const uint32_t r = sym::combatant_b;
    put32(r + rec::kFlags2, 0x80000000u);
    std::vector<uint32_t> got;
    for (int i = 0; i < 5; i++) got.push_back(call(sym::battle::battle_wait_record_state, {kActorB, r, kIn, 3}));
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 1, 1, 1, 2}));
    EXPECT_EQ(get16(kIn + actor::kInputPressed), 0x10u);
    EXPECT_EQ(get8(kActorB + actor::kBehaviourWait), 0u);
    put8(kActorB + actor::kBehaviourWait, 2);
    put32(r + rec::kFlags2, 0xA0000000u);  // bit 29 set: no match, counter reset
    EXPECT_EQ(call(sym::battle::battle_wait_record_state, {kActorB, r, kIn, 3}), 0u);
    EXPECT_EQ(get8(kActorB + actor::kBehaviourWait), 0u);

    put16(kIn + actor::kInputPressed, 0);
    put32(r + rec::kFlags2, 0x98000000u);
    got.clear();
    for (int i = 0; i < 5; i++) got.push_back(call(sym::battle::battle_wait_record_state_alt, {kActorB, r, kIn, 3}));
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(get16(kIn + actor::kInputPressed), 0x10u);
    EXPECT_EQ(get8(kActorB + actor::kBehaviourMark), 0u);
    for (uint32_t bits : {0x9C000000u, 0x88000000u, 0x18000000u}) {
        put8(kActorB + actor::kBehaviourMark, 2);
        put32(r + rec::kFlags2, bits);
        EXPECT_EQ(call(sym::battle::battle_wait_record_state_alt, {kActorB, r, kIn, 3}), 0u) << std::hex << bits;
        EXPECT_EQ(get8(kActorB + actor::kBehaviourMark), 0u);
    }
}

TEST_F(EnemyApiTest, MoveZoneHoldsLWithTheGuardedCButton) {
    struct Case {
        uint8_t move, cls, swap;
        uint16_t held;
    } cases[] = {
        {3, 0, 0, 0x21},  {14, 0, 0, 0x24},   {3, 1, 0, 0x28},     {20, 3, 0, 0x22}, {3, 2, 0, 0x21},
        {3, 0, 1, 0x28},  {3, 0, 2, 0x24},    {3, 0, 3, 0x22},     {20, 1, 3, 0x21}, {3, 0, 4, 0x21},
        {36, 0, 0, 0x24}, {37, 0, 0, 0x5555}, {200, 1, 0, 0x5555},
    };
    const uint32_t r = sym::combatant_b;
    for (const Case& c : cases) {
        put16(kIn + actor::kInputHeld, 0x5555);
        put8(r + rec::kMoveIndex, c.move);
        put8(rec::move_row(c.move < 37 ? c.move : 0) + 9, c.cls);
        put8(r + rec::kZoneSwapMode, c.swap);
        call(sym::battle::battle_set_move_zone, {kIn, r});
        EXPECT_EQ(get16(kIn + actor::kInputHeld), c.held) << int(c.move) << " " << int(c.cls) << " " << int(c.swap);
    }
}

TEST_F(EnemyApiTest, RowPicks) {
    const uint32_t r = sym::combatant_b;
    put32(r + rec::kStatRow, kRow);
    put_bytes(kRow + 0x7F, {71, 72, 73, 74});
    auto& faced = fake(sym::battle_core::combatant_is_faced_by_opponent);
    auto& state = fake(sym::battle_core::combatant_set_state_from_move);
    struct Case {
        uint32_t bits;
        uint32_t faced;
        uint8_t move;
    } cases[] = {
        {0x00080000u, 1, 73}, {0x00080000u, 0, 71}, {0x00000000u, 1, 72},
        {0x00000000u, 0, 74}, {0x00100000u, 0, 74}, {0x00180000u, 1, 72},
    };
    for (const Case& c : cases) {
        put32(sym::combatant_a + rec::kFlags, c.bits);
        faced.returns(c.faced);
        call(sym::battle::battle_pick_row_entry, {r});
        EXPECT_EQ(get8(r + rec::kMoveIndex), c.move) << std::hex << c.bits << " " << c.faced;
    }
    EXPECT_EQ(state.count(), 6u);
    EXPECT_EQ(state.call().a[0], r);

    put8(r + 0x38F, 4);
    queue = {2};
    call(sym::battle::battle_pick_random_move, {r});
    EXPECT_EQ(draws->call().a[0], 4u);
    EXPECT_EQ(get8(r + rec::kActionState), 8u);
    EXPECT_EQ(get8(r + rec::kMoveIndex), 73u);
}

TEST_F(EnemyApiTest, ClearsActionFieldsOnly) {
    for (uint32_t o = 0x90; o < 0xA0; o++) put8(kActorB + o, 0xAB);
    call(sym::battle::battle_actor_clear_action_fields, {kActorB});
    for (uint32_t o = 0x90; o < 0xA0; o++) EXPECT_EQ(get8(kActorB + o), (o < 0x92 ? 0xABu : 0u)) << o;
}

TEST_F(EnemyApiTest, LimbMaskReportsANewNonEmptyMaskOnce) {
    const uint32_t r = sym::combatant_b;
    auto limb = [&](int i, int16_t v) { put16(r + 0x2BC + 2 * i, static_cast<uint16_t>(v)); };
    auto step = [&] { return call(sym::battle::battle_actor_refresh_flag_mask, {kActorB, r}); };
    EXPECT_EQ(step(), 0u);
    limb(2, -1);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(get8(kActorB + actor::kBehaviourLimbs), 4u);
    EXPECT_EQ(step(), 0u);
    limb(0, -5);
    limb(3, -5);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(get8(kActorB + actor::kBehaviourLimbs), 13u);
    for (int i = 0; i < 4; i++) limb(i, 0);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(get8(kActorB + actor::kBehaviourLimbs), 0u);
}

TEST_F(EnemyApiTest, KindActionDefaultTakesTheFirstOpenDirection) {
    putf(kModelB + actor::kModelX, 100.0f);
    putf(kModelB + actor::kModelY, 5.0f);
    putf(kModelB + actor::kModelZ, -50.0f);
    put16(kModelB + actor::kModelYaw, 0x1800);
    struct Case {
        std::vector<uint32_t> contacts;
        uint32_t draw;
        uint8_t move;
        size_t probes;
    } cases[] = {
        {{0}, 5, 5, 1},
        {{1, 0}, 0, 2, 2},
        {{1, 1, 0}, 0, 6, 3},
        {{1, 1, 1}, 0, 0xEE, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        putf(kModelB + actor::kModelX, 100.0f);
        putf(kModelB + actor::kModelY, 5.0f);
        putf(kModelB + actor::kModelZ, -50.0f);
        put16(kModelB + actor::kModelYaw, 0x1800);
        put8(sym::combatant_a + rec::kMoveIndex, 0xEE);
        size_t n = 0;
        auto& probe = fake(sym::collision_probe_any).records_stack(2).does([&](uint8_t*, MipsContext* x) {
            x->r2 = c.contacts.at(n++);
        });
        queue = {c.draw};
        call(sym::battle::battle_kind_action_default, {kMenu, sym::combatant_a});
        EXPECT_EQ(get8(kMenu + actor::kBehaviourKindMark), 2u);
        EXPECT_EQ(get8(sym::combatant_a + rec::kMoveIndex), c.move);
        ASSERT_EQ(probe.count(), c.probes);
        // The first probe looks behind: yaw + half a turn = 0x800, 20 units along +z.
        EXPECT_EQ(probe.call(0).f12, 100.0f);
        EXPECT_EQ(probe.call(0).f14, 5.0f);
        EXPECT_EQ(probe.call(0).a[2], game::f32_bits(-50.0f));
        EXPECT_NEAR(game::bits_f32(probe.call(0).a[3]), 100.0f, 1e-4);
        EXPECT_EQ(probe.call(0).stack.at(0), game::f32_bits(5.0f));
        EXPECT_NEAR(game::bits_f32(probe.call(0).stack.at(1)), -30.0f, 1e-4);
    }
}

TEST_F(EnemyApiTest, KindActionAimAndMark) {
    struct Case {
        uint16_t p, q;
        uint32_t draw, bound;
        uint8_t move;
    } cases[] = {{5, 3, 2, 3, 3}, {3, 5, 0, 3, 5}, {4, 4, 7, 8, 7}};
    const uint32_t o = sym::combatant_a;
    for (const Case& c : cases) {
        SetUp();
        put16(o + 0x86, c.p);
        put16(o + 0x88, c.q);
        queue = {c.draw};
        call(sym::battle::battle_kind_action_aim, {kMenu, sym::combatant_b});
        EXPECT_EQ(get8(kMenu + actor::kBehaviourKindMark), 2u);
        EXPECT_EQ(draws->call().a[0], c.bound);
        EXPECT_EQ(get8(sym::combatant_b + rec::kMoveIndex), c.move);
    }
    call(sym::battle::battle_kind_action_mark, {kMenu, 0});
    EXPECT_EQ(get8(kMenu + actor::kBehaviourKindMark), 1u);
}

}  // namespace
