// A ready fighter on side A in synthetic guest memory: its process, animation
// node, input record and root model, both records up in the fight, and fakes
// of every routine the stance handlers hand over to. The request of role n is
// filled with id 0xA000 + n; the node's role, the step, the blend and the
// stick angle answer what the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "../request_fakes.h"
#include "battle/actors/battle_actor.h"
#include "battle/control/battle_control.h"
#include "battle/stance/stance.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace stance_test {

namespace actor = game::battle::actor;
namespace stance = game::battle::stance;
namespace control = game::battle::control;

inline constexpr uint32_t kFighter = 0x80300000;
inline constexpr uint32_t kOther = 0x80300200;
inline constexpr uint32_t kNode = 0x80300400;
inline constexpr uint32_t kList = 0x80300800;
inline constexpr uint32_t kObject = 0x80300840;
inline constexpr uint32_t kModel = 0x80300880;
inline constexpr uint32_t kInput = 0x80300A00;
inline constexpr uint32_t kRoleIdBase = 0xA000;
inline constexpr uint32_t kOwn = sym::combatant_a, kOtherRecord = sym::combatant_b;

class StanceTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(game::combatant::kLivePtr, kFighter);
        put32(game::combatant::kOpponentFighterPtr, kOther);
        put32(kFighter + actor::kNode, kNode);
        put32(kFighter + actor::kInputRecord, kInput);
        put32(kList, kObject);
        put32(kObject + actor::kObjectModel, kModel);
        put16(sym::combatant_a + game::combatant::kHp, 100);
        put16(sym::combatant_b + game::combatant::kHp, 100);
        put8(sym::battle_phase, control::kPhaseFighting);
        put16(stance::kCameraViewYaw, 0x800);  // base angle 0: the stick angle is the direction
        set_stance(2);
        for (uint32_t c = 0; c < 16; c++) put8(sym::battle::battle_move_roles + c, 13 + c);

        for (uint32_t a : kPassive) fakes_[a] = &fake(a);
        role_ = &fake(sym::battle::battle_actor_state_index);
        fakes_[sym::battle::battle_actor_state_index] = role_;
        fakes_[sym::angle_atan2] = &fake(sym::angle_atan2);
        fakes_[sym::battle::battle_actor_request_state] =
            &fake(sym::battle::battle_actor_request_state).does([](uint8_t* rdram, MipsContext* ctx) {
                game::Guest g(rdram, ctx);
                battle_test::fill_request(g, kRoleIdBase + (g.a2() & 0xFF));
            });
        fakes_[sym::battle::battle_fill_state_request] =
            &fake(sym::battle::battle_fill_state_request).does([](uint8_t* rdram, MipsContext* ctx) {
                game::Guest g(rdram, ctx);
                battle_test::fill_request(g, g.a2());
            });
        fakes_[sym::model_animate_ex] = &fake(sym::model_animate_ex).records_stack(2);
    }

    void run(uint32_t handler, std::initializer_list<uint32_t> extra = {}) {
        std::vector<uint32_t> a{kFighter, kList};
        a.insert(a.end(), extra);
        if (a.size() == 2)
            call(handler, {a[0], a[1]});
        else if (a.size() == 3)
            call(handler, {a[0], a[1], a[2]});
        else
            call(handler, {a[0], a[1], a[2], a[3]});
    }
    // Stick deflection as the input record holds it (x is negated by the reader).
    void stick(int16_t x, int16_t y) {
        put16(kInput + actor::kInputStickX, static_cast<uint16_t>(x));
        put16(kInput + actor::kInputStickY, static_cast<uint16_t>(y));
    }
    void buttons(uint16_t held, uint16_t pressed) {
        put16(kInput + actor::kInputHeld, held);
        put16(kInput + actor::kInputPressed, pressed);
    }
    void set_role(uint32_t i) { role_->returns(i); }
    void set_angle(uint32_t a) { faked(sym::angle_atan2).returns(a); }
    void step_ends(bool ends) { faked(sym::model_animate).returns(ends ? 1 : 0); }
    void blend_done(bool done) { faked(sym::model_animate_ex).returns(done ? 1 : 0); }
    uint32_t flags() const { return get32(kOwn + game::combatant::kFlags); }
    void set_flags(uint32_t v) { put32(kOwn + game::combatant::kFlags, v); }
    uint32_t stance_bits() const { return (flags() >> 21) & 3; }
    uint32_t gait() const { return (flags() >> 13) & 7; }
    void set_stance(uint32_t s) { set_flags((flags() & ~0x00600000u) | (s << 21)); }
    void set_gait(uint32_t v) { set_flags((flags() & ~0xE000u) | (v << 13)); }
    uint32_t yaw() const { return get16(kModel + actor::kModelYaw); }
    void set_yaw(uint16_t v) { put16(kModel + actor::kModelYaw, v); }

    testkit::Fake& faked(uint32_t vram) {
        auto it = fakes_.find(vram);
        if (it == fakes_.end()) {
            ADD_FAILURE() << std::hex << vram << " is not faked";
            return *fakes_.begin()->second;
        }
        return *it->second;
    }
    size_t calls_of(uint32_t vram) { return faked(vram).count(); }
    // The animation id last made current (0 when none).
    uint32_t set_id() {
        const testkit::Fake& f = faked(sym::model_set_parts_vec3_18);
        return f.count() == 0 ? 0 : f.call(f.count() - 1).a[1];
    }
    // The role asked of the kind's list last.
    uint32_t asked_role() {
        const testkit::Fake& f = faked(sym::battle::battle_actor_request_state);
        return f.count() == 0 ? 0xFFFF : f.call(f.count() - 1).a[2];
    }
    // Replaces a registered routine with a recording fake.
    void stub(uint32_t vram) { fakes_[vram] = &fake(vram); }

    static constexpr uint32_t kPassive[] = {
        sym::process_goto,
        sym::model_animate,
        sym::model_set_parts_vec3_18,
        sym::model_flags_set_0100,
        sym::model_flags_clear_0300,
        sym::model_flags_set_0002,
        sym::model_flags_clear_0002,
        sym::random_below,
        sym::battle::battle_side_flag_store,
        sym::battle::battle_fighter_fall,
        sym::battle::battle_fighter_end_pose,
        sym::battle::battle_fighter_link_join,
        sym::battle::battle_fighter_link_start,
        sym::battle::battle_fighter_step_start,
        sym::battle::battle_fighter_switch_start,
        sym::battle::battle_actor_faces_axis_strict,
        sym::battle::battle_actor_turn_to_axis,
        sym::battle::battle_actor_axis_turn_class,
        sym::battle::func_80224BEC_10EEB0C,
        sym::battle::func_8022518C_10EF0AC,
        sym::battle::battle_actor_rotate_boxes,
        sym::battle_core::fighter_grab_begin,
        sym::battle_core::guard_begin,
        sym::battle_core::battle_core_close_r_action,
        sym::battle_core::func_8036E960_1329630,
    };

private:
    std::map<uint32_t, testkit::Fake*> fakes_;
    testkit::Fake* role_ = nullptr;
};

}  // namespace stance_test
