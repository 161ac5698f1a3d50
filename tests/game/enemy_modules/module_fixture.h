// A battle with two fighters whose side B (or A) is played by an enemy module:
// the fighter, choice and steering processes, the records, the input records,
// the own model, and fakes of the battle overlay's actor interface, the
// collision probe and the sine table.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "enemy_modules/template/module_template.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/enemy_modules.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace enemy_module_test {

namespace em = game::enemy_modules;
namespace rec = game::combatant;

inline constexpr uint32_t kFighterA = 0x80300000, kFighterB = 0x80300400;
inline constexpr uint32_t kChoice = 0x80300800, kSteer = 0x80300C00;
inline constexpr uint32_t kObject = 0x80301000, kModel = 0x80301100;
inline constexpr uint32_t kInputA = sym::fighter_input_record, kInputB = sym::fighter_input_record + 0x20;

inline constexpr uint32_t kDescriptorHandler = 0x0C;  // a process descriptor's main handler

// The fixture's sine table at angle a.
inline float table_cos(uint32_t a) {
    return static_cast<float>(std::cos(2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0));
}
inline float table_sin(uint32_t a) {
    return static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(a & 0x1FFF) / 8192.0));
}

// The stick components a module writes toward a world heading h (V = 0) at
// magnitude m, from the fixture's sine table, truncated toward zero.
inline int16_t stick_x_toward(uint32_t h, float m) {
    return static_cast<int16_t>(static_cast<int32_t>(-table_cos(h) * m));
}
inline int16_t stick_y_toward(uint32_t h, float m) {
    return static_cast<int16_t>(static_cast<int32_t>(table_sin(h) * m));
}

class ModuleTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(rec::kLivePtr, kFighterA);
        put32(rec::kOpponentFighterPtr, kFighterB);
        side(false);
        put32(kObject + 0x2C, kModel);
        putf(kModel + 0x04, 10.0f);
        putf(kModel + 0x08, 2.0f);
        putf(kModel + 0x0C, -4.0f);
        put8(sym::battle_phase, 5);
        put16(sym::camera_view_yaw, 0x800);  // V = 0
        for (uint32_t r : {sym::combatant_a, sym::combatant_b}) {
            put16(r + rec::kHpMax, 500);
            put16(r + rec::kHp, 500);
            put16(r + rec::kPowerMax, 300);
            put32(r + rec::kFlags, rec::kFlagStanceMask & 0x00200000u);
        }
        put8(kChoice + em::kAiReserve, 3);
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = table_sin(static_cast<uint32_t>(c->r4));
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = table_cos(static_cast<uint32_t>(c->r4)); });
        angle_ = &fake(sym::battle::battle_angle_to_opponent).does([this](uint8_t*, MipsContext* c) { c->r2 = angle; });
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (!blocked.empty()) {
                c->r2 = blocked.front();
                blocked.pop_front();
            }
        });
        random_ = &fake(sym::battle::random_below_u16).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (!draws.empty()) {
                c->r2 = draws.front();
                draws.pop_front();
            }
        });
        wait_ = &fake(sym::battle::battle_wait_record_state).returns(0);
        faces_ = &fake(sym::battle::battle_actor_faces_axis).returns(0);
        circle_ = &fake(sym::battle::battle_actor_circle_step);
        zone_ = &fake(sym::battle::battle_set_move_zone);
        pick_ = &fake(sym::battle::battle_pick_row_entry);
        choose_ = &fake(sym::battle::func_80229CE0_10F3C00);
        mask_ = &fake(sym::battle::battle_actor_refresh_flag_mask).returns(0);
        clear_ = &fake(sym::battle::battle_actor_clear_action_fields);
        goto_ = &fake(sym::process_goto);
        default_ = &fake(sym::battle::battle_kind_action_default);
        timed_ = &fake(sym::battle::battle_actor_back_off_step);
        wait_alt_ = &fake(sym::battle::battle_wait_record_state_alt).returns(0);
        random_move_ = &fake(sym::battle::battle_pick_random_move);
        kind_find_ = &fake(sym::battle::battle_kind_list_find).returns(0);
    }

    // A fresh battle for the next case of a table.
    void reset() {
        TearDown();
        SetUp();
    }

    // Puts the module's descriptor pair in place as its file holds it: the
    // choice process's descriptor runs the spawn_alt, the steering process's
    // the spawn (the battle starts a module only from descriptors it holds).
    void hold_descriptors(uint32_t choice_descriptor, uint32_t steer_descriptor, uint32_t spawn_alt, uint32_t spawn) {
        put32(choice_descriptor + kDescriptorHandler, spawn_alt);
        put32(steer_descriptor + kDescriptorHandler, spawn);
    }

    // Puts the module's processes under side A's fighter (a) or side B's.
    void side(bool a) {
        const uint32_t f = a ? kFighterA : kFighterB;
        put32(kChoice + em::kParent, f);
        put32(kSteer + em::kParent, kChoice);
        put32(sym::game_state + (a ? 0xE0u : 0xF0u), kObject);
        own = a ? sym::combatant_a : sym::combatant_b;
        other = a ? sym::combatant_b : sym::combatant_a;
        input = a ? kInputA : kInputB;
    }
    void distance(float d) { putf(sym::battle_distance, d); }
    // The steering process in close-range mode at sub-state `sub`.
    void engaged(uint8_t sub) {
        put8(kSteer + em::kAiEngaged, 1);
        put8(kSteer + em::kAiSubstate, sub);
    }
    // The module's main state: file 58's unless a test names another module's.
    void steer() { call(main_state, {kSteer}); }
    int16_t stick_x() const { return static_cast<int16_t>(get16(input + em::kInputStickX)); }
    int16_t stick_y() const { return static_cast<int16_t>(get16(input + em::kInputStickY)); }

    uint32_t main_state = sym::enemy58::enemy_module_main_state;
    uint32_t own = 0, other = 0, input = 0;
    int32_t angle = 0;
    std::deque<uint32_t> blocked, draws;
    testkit::Fake *sin_ = nullptr, *angle_ = nullptr, *probe_ = nullptr, *random_ = nullptr, *wait_ = nullptr;
    testkit::Fake *faces_ = nullptr, *circle_ = nullptr, *zone_ = nullptr, *pick_ = nullptr, *choose_ = nullptr;
    testkit::Fake *mask_ = nullptr, *clear_ = nullptr, *goto_ = nullptr, *default_ = nullptr;
    testkit::Fake *timed_ = nullptr, *wait_alt_ = nullptr, *random_move_ = nullptr, *kind_find_ = nullptr;

    // --- The wait of the record's alternative state: asked once this frame for
    // the own record and input record with a length of n frames (call under
    // ASSERT_NO_FATAL_FAILURE). ---
    void expect_alt_wait(uint32_t n) {
        ASSERT_EQ(wait_alt_->count(), 1u);
        EXPECT_EQ(wait_alt_->call().a[0], kSteer);
        EXPECT_EQ(wait_alt_->call().a[1], own);
        EXPECT_EQ(wait_alt_->call().a[2], input);
        EXPECT_EQ(wait_alt_->call().a[3], n);
    }

    // --- A frame of the choice state: it chose again (once, through the fake
    // `react`, with the choice process, the own and the other record) or did
    // not. ---
    void expect_chose_again(testkit::Fake& react, bool again, const char* what) {
        EXPECT_EQ(react.count(), again ? 1u : 0u) << what;
        if (!again || react.count() == 0) return;
        EXPECT_EQ(react.call().a[0], kChoice) << what;
        EXPECT_EQ(react.call().a[1], own) << what;
        EXPECT_EQ(react.call().a[2], other) << what;
    }
};

}  // namespace enemy_module_test
