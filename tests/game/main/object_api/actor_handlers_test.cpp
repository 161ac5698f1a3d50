// The actor handlers: the order of their steps and where they stop, the
// release gate, the battle step's conditions, the carry and the midpoint.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "object_api_fixture.h"
#include "sym/battle.h"
#include "sym/common.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kList = 0x80310000;
constexpr uint32_t kAnim = 0x80320000;
constexpr uint32_t kBattlePhase = sym::game_state + 0x1031;
constexpr uint32_t kStatusFlags = sym::game_state + 0xEF0;
constexpr uint32_t kPointSwitch = sym::game_state + 0xF5;
constexpr uint32_t kMidPoint = sym::game_state + 0x238;
constexpr uint32_t kDisplacement = sym::game_state + 0x438;
constexpr uint32_t kLivePtr = sym::game_state + 0xDC;
constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;

class ActorHandlerTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        // Listed objects 0..7, each with a model record; the process's first
        // display object is listed object 0.
        for (uint32_t i = 0; i < 8; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x2C, model(i));
        }
        put32(kProcess + 0x24, object(0));
        put32(kProcess + 0x5C, kAnim);
        put32(kPlayerObject, object(7));
        put8(kPointSwitch, 1);
        fake(sym::battle_flag_get).returns(0);  // outside battle
    }
    static uint32_t object(uint32_t i) { return 0x80330000 + 0x100 * i; }
    static uint32_t model(uint32_t i) { return 0x80340000 + 0x100 * i; }

    void in_battle(uint32_t phase) {
        fake(sym::battle_flag_get).returns(1);
        put8(kBattlePhase, static_cast<uint8_t>(phase));
    }

    // Every step the handlers call, faked; the log without the battle test.
    void fake_steps() {
        for (uint32_t s : kSteps) fake(s);
    }
    std::vector<uint32_t> steps() const {
        std::vector<uint32_t> out;
        for (size_t i = mark_; i < call_log().size(); i++) {
            if (call_log()[i] != sym::battle_flag_get) out.push_back(call_log()[i]);
        }
        return out;
    }
    void run_handler(uint32_t handler) {
        mark_ = call_log().size();
        args({kProcess, kList});
        run_at(handler);
    }

    size_t mark_ = 0;
    static constexpr uint32_t kSteps[] = {
        sym::process_release_check, sym::common::func_801C4A5C_108F5AC, sym::actor_attachment_points_update,
        sym::kind_face_anim_update, sym::common::func_801DE7EC_10A933C, sym::model_sequence_step_all,
        sym::actor_battle_step,     sym::func_8012DA90_1026260,         sym::process_apply_gravity_scene,
        sym::process_apply_gravity, sym::process_apply_velocity,        sym::process_apply_displacement,
        sym::player_carry_apply,    sym::collision_probe_b_any,         sym::common::body_collision_step,
        sym::actor_fade_step,       sym::process_store_position,        sym::func_8012B1E4_10239B4,
        sym::process_collide_body};
};

TEST_F(ActorHandlerTest, HandlersRunTheirStepsInOrderAndStopWhereTheirGatesSay) {
    struct Case {
        const char* what;
        uint32_t handler;
        int battle_phase;  // -1: outside battle
        bool has_object, suspended;
        std::vector<uint32_t> steps;
    };
    const std::vector<uint32_t> player_all = {
        sym::model_sequence_step_all,     sym::actor_battle_step,      sym::func_8012DA90_1026260,
        sym::process_apply_gravity_scene, sym::process_apply_velocity, sym::process_apply_displacement,
        sym::player_carry_apply,          sym::collision_probe_b_any,  sym::common::func_801C4A5C_108F5AC,
        sym::common::body_collision_step, sym::actor_fade_step};
    std::vector<uint32_t> player_phase8 = player_all;
    player_phase8.pop_back();
    const std::vector<uint32_t> point_all = {sym::process_release_check, sym::common::func_801C4A5C_108F5AC,
                                             sym::actor_attachment_points_update, sym::kind_face_anim_update,
                                             sym::common::func_801DE7EC_10A933C};
    const std::vector<uint32_t> first_all = {sym::actor_attachment_points_update, sym::process_store_position,
                                             sym::process_release_check, sym::kind_face_anim_update,
                                             sym::common::func_801DE7EC_10A933C};
    const std::vector<uint32_t> object_all = {sym::model_sequence_step_all, sym::process_apply_gravity,
                                              sym::process_apply_velocity,  sym::process_apply_displacement,
                                              sym::func_8012B1E4_10239B4,   sym::process_collide_body};
    const std::vector<uint32_t> last_all = {sym::actor_battle_step,       sym::process_apply_gravity,
                                            sym::process_apply_velocity,  sym::process_apply_displacement,
                                            sym::func_8012B1E4_10239B4,   sym::process_collide_body,
                                            sym::model_sequence_step_all, sym::actor_fade_step};
    const std::vector<uint32_t> resume_all = {sym::process_release_check, sym::process_store_position};
    const Case cases[] = {
        {"point", sym::actor_point_handler, -1, true, false, point_all},
        {"point, player suspended",
         sym::actor_point_handler,
         -1,
         true,
         true,
         {sym::process_release_check, sym::actor_attachment_points_update, sym::kind_face_anim_update,
          sym::common::func_801DE7EC_10A933C}},
        {"point without object", sym::actor_point_handler, -1, false, false, point_all},
        {"player", sym::player_motion_handler, -1, true, false, player_all},
        {"player, phase 10", sym::player_motion_handler, 10, true, false, player_all},
        {"player, phase 8: no fade", sym::player_motion_handler, 8, true, false, player_phase8},
        {"player suspended", sym::player_motion_handler, -1, true, true, {sym::model_sequence_step_all}},
        {"player without object", sym::player_motion_handler, -1, false, false, {}},
        {"resume without object", sym::actor_resume_handler, -1, false, false, resume_all},
        {"first", sym::actor_first_handler, -1, true, false, first_all},
        {"first, phase 8", sym::actor_first_handler, 8, true, false, first_all},
        {"first, phase 5", sym::actor_first_handler, 5, true, false, first_all},
        {"first, phase 9", sym::actor_first_handler, 9, true, false, {sym::actor_attachment_points_update}},
        {"first without object", sym::actor_first_handler, -1, false, false, {}},
        {"object", sym::object_motion_handler, 3, true, false, object_all},
        {"object without object", sym::object_motion_handler, -1, false, false, {}},
        {"last", sym::actor_last_handler, -1, true, false, last_all},
        {"last, phase 11", sym::actor_last_handler, 11, true, false, last_all},
        {"last, phase 7", sym::actor_last_handler, 7, true, false, last_all},
        {"last, phase 12", sym::actor_last_handler, 12, true, false, {sym::actor_battle_step}},
        {"last, phase 8", sym::actor_last_handler, 8, true, false, {sym::actor_battle_step}},
        {"last without object", sym::actor_last_handler, -1, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        fake_steps();
        if (c.battle_phase >= 0) in_battle(static_cast<uint32_t>(c.battle_phase));
        if (!c.has_object) put32(kProcess + 0x24, 0);
        if (c.suspended) put16(kStatusFlags, 0x10);
        run_handler(c.handler);
        EXPECT_EQ(steps(), c.steps);
    }
}

TEST_F(ActorHandlerTest, PointHandlerSetsTheMidpointOnlyWhenShownInModeZeroOrTwo) {
    fake_steps();
    for (uint32_t k = 0; k < 3; k++) {
        putf(model(6) + 0x98 + 4 * k, 1.0f + k);
        putf(model(6) + 0xA4 + 4 * k, 2.0f + 3 * k);
        putf(kMidPoint + 4 * k, 9.0f);
    }
    struct Case {
        uint8_t shown, mode, point_switch;
        bool midpoint;
    };
    for (const Case c :
         {Case{1, 0, 1, true}, Case{1, 2, 1, true}, Case{1, 1, 1, false}, Case{0, 0, 1, false}, Case{1, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "shown " << int(c.shown) << " mode " << int(c.mode) << " switch "
                                        << int(c.point_switch));
        put8(object(0) + 0x22, c.shown);
        put8(kAnim + 0x74, c.mode);
        put8(kPointSwitch, c.point_switch);
        run_handler(sym::actor_point_handler);
        EXPECT_EQ(getf(kMidPoint), c.midpoint ? 1.5f : 0.0f);
        EXPECT_EQ(getf(kMidPoint + 4), c.midpoint ? 3.5f : 0.0f);
        EXPECT_EQ(getf(kMidPoint + 8), c.midpoint ? 5.5f : 0.0f);
    }
}

TEST_F(ActorHandlerTest, CollisionContactReplacesThePlayersPosition) {
    fake_steps();
    for (uint32_t k = 0; k < 3; k++) {
        putf(model(7) + 0x04 + 4 * k, 10.0f + k);
        putf(sym::game_state + 0x374 + 4 * k, -1.0f - k);
    }
    auto& probe = fake(sym::collision_probe_b_any).returns(0);
    run_handler(sym::player_motion_handler);
    ASSERT_EQ(probe.count(), 1u);
    EXPECT_EQ(probe.call().f12, 10.0f);
    EXPECT_EQ(probe.call().f14, 11.0f);
    EXPECT_EQ(probe.call().a[2], game::f32_bits(12.0f));
    EXPECT_EQ(getf(model(7) + 0x04), 10.0f);

    probe.returns(1);
    run_handler(sym::player_motion_handler);
    for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(model(7) + 0x04 + 4 * k), -1.0f - k);
}

TEST_F(ActorHandlerTest, ReleaseCheckSendsAReleasedGroupToItsReleaseHandler) {
    struct Case {
        const char* what;
        uint32_t flags, group, mask, first_object;
        bool released;
    };
    const Case cases[] = {
        {"gated, released", 0x8000, 0x0006, 0x0004, object(0), true},
        {"gated, other group", 0x8000, 0x0006, 0x0001, object(0), false},
        {"gated, no mask", 0x8000, 0x0006, 0x0000, object(0), false},
        {"not gated", 0x0000, 0x0006, 0x0004, object(0), false},
        {"no display object", 0x0000, 0x0006, 0x0004, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put32(kProcess + 0x1C, 0x80250000 | 0x00800000);
        put32(kProcess + 0x20, 0x80260000 | 0x00800000);
        put32(kProcess + 0x8C, 0x80270000);
        put32(kProcess + 0x2C, c.flags);
        put16(kProcess + 0x72, static_cast<uint16_t>(c.group));
        put16(sym::game_state + 0x184, static_cast<uint16_t>(c.mask));
        put32(kProcess + 0x24, c.first_object);
        put16(sym::game_state + 0xFE, 0xFFFF);
        for (uint32_t k = 0; k < 12; k += 4) putf(kDisplacement + k, 4.0f);
        args({kProcess});
        run_at(sym::process_release_check);
        EXPECT_EQ(get16(sym::game_state + 0xFE), 0u) << "the run count wraps at 16 bits";
        if (c.released) {
            EXPECT_EQ(get32(kProcess + 0x1C), 0x80270000u);
            EXPECT_EQ(get32(kProcess + 0x20), 0x80260000u | 0x00800000u);
            EXPECT_EQ(getf(kDisplacement), 4.0f);
        } else if (c.first_object != 0) {
            EXPECT_EQ(get32(kProcess + 0x1C), 0x80250000u);
            EXPECT_EQ(get32(kProcess + 0x20), 0x80260000u);
            for (uint32_t k = 0; k < 12; k += 4) EXPECT_EQ(getf(kDisplacement + k), 0.0f);
        } else {
            EXPECT_EQ(get32(kProcess + 0x1C), 0x80250000u | 0x00800000u);
            EXPECT_EQ(getf(kDisplacement), 4.0f);
        }
    }
}

TEST_F(ActorHandlerTest, BattleStepRunsOnlyWithBothFightersReady) {
    constexpr uint32_t kLive = 0x80350000, kOpponent = 0x80360000;
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"all set", [] {}},
        {"animation mode 4", [&] { put8(kAnim + 0x74, 4); }},
        {"outside battle", [&] { fake(sym::battle_flag_get).returns(2); }},
        {"phase 0", [&] { put8(kBattlePhase, 0); }},
        {"phase 14", [&] { put8(kBattlePhase, 14); }},
        {"no live process", [&] { put32(kLivePtr, 0); }},
        {"no player object", [&] { put32(kPlayerObject, 0); }},
        {"player not ready", [&] { put8(kLive + 0x63, 0); }},
        {"no opponent", [&] { put32(sym::game_state + 0xEC, 0); }},
        {"no opponent object", [&] { put32(sym::game_state + 0xF0, 0); }},
        {"opponent not ready", [&] { put8(kOpponent + 0x63, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        in_battle(13);
        put32(kLivePtr, kLive);
        put8(kLive + 0x63, 1);
        put32(sym::game_state + 0xEC, kOpponent);
        put32(sym::game_state + 0xF0, object(1));
        put8(kOpponent + 0x63, 1);
        auto& fighter = fake(sym::battle::battle_fighters_separate);
        auto& contact = fake(sym::common::battle_contact_step);
        c.spoil();
        run_handler(sym::actor_battle_step);
        const bool runs = std::string(c.what) == "all set";
        const std::vector<uint32_t> expected =
            runs ? std::vector<uint32_t>{fighter.vram(), contact.vram()} : std::vector<uint32_t>{};
        EXPECT_EQ(steps(), expected);
        if (runs) EXPECT_EQ(contact.call().a[1], kList);
    }
}

TEST_F(ActorHandlerTest, CarryMovesOnlyThePlayerOnTheCarryFloor) {
    const uint32_t slot = 0x80370000;
    put32(kLivePtr, kProcess);
    for (uint32_t k = 0; k < 3; k++) {
        putf(sym::game_state + 0x390 + 4 * k, 0.25f * (k + 1));
        putf(model(0) + 0x04 + 4 * k, 1.0f);
        putf(slot + 0x04 + 4 * k, 2.0f);
    }
    struct Case {
        uint32_t process, floor;
        bool moves;
    };
    for (const Case c : {Case{kProcess, 40, true}, Case{kProcess, 41, false}, Case{0x80380000, 40, false}}) {
        put8(sym::game_state + 0xEF6, static_cast<uint8_t>(c.floor));
        const auto before = snapshot();
        args({c.process});
        run_at(sym::player_carry_apply);
        if (!c.moves) {
            expect_only_changed(before, {});
            continue;
        }
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(getf(model(0) + 0x04 + 4 * k), 1.0f + 0.25f * (k + 1));
    }
    // Without a model record the slot record moves.
    put32(object(0) + 0x2C, 0);
    put32(object(0) + 0x30, slot);
    put8(sym::game_state + 0xEF6, 40);
    args({kProcess});
    run_at(sym::player_carry_apply);
    EXPECT_EQ(getf(slot + 0x0C), 2.75f);
}

}  // namespace
