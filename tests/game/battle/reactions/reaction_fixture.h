// A ready side-A fighter with its node, models, object list and input record,
// and fakes for every routine the step, switch and reaction states call: the
// requests carry the role (or id) they were asked for, the animation steps and
// blends answer what a test sets, and process_goto keeps the last handler.
#pragma once

#include <cstdint>
#include <map>

#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace reactions_test {

namespace actor = game::battle::actor;
using namespace game::combatant;

constexpr uint32_t kFighter = 0x80300000;
constexpr uint32_t kOtherFighter = 0x80300100;
constexpr uint32_t kNode = 0x80300200;
constexpr uint32_t kObject = 0x80300400;
constexpr uint32_t kSecondObject = 0x80300480;
constexpr uint32_t kModel = 0x80300500;
constexpr uint32_t kSecondModel = 0x80300600;
constexpr uint32_t kList = 0x80300700;
constexpr uint32_t kInput = 0x80300800;
constexpr uint32_t kRoleBase = 0xA000;  // request of role n: id kRoleBase + n

constexpr uint32_t kOwn = sym::combatant_a;
constexpr uint32_t kOther = sym::combatant_b;

class ReactionTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLivePtr, kFighter);
        put32(kOpponentFighterPtr, kOtherFighter);
        put32(kFighter + actor::kNode, kNode);
        put32(kFighter + actor::kFirstObject, kObject);
        put32(kFighter + actor::kInputRecord, kInput);
        put32(kObject + actor::kObjectModel, kModel);
        put32(kSecondObject + actor::kObjectModel, kSecondModel);
        put32(kList, kObject);
        put32(kList + 4, kSecondObject);
        put8(sym::battle_phase, 5);
        putf(kOwn + kMotionRate, 1.0f);
        put16(kOwn + kHp, 100);
        put16(kOther + kHp, 100);
        set_stance(kOwn, 2);

        reg(sym::process_goto);
        reg(sym::battle::battle_actor_request_state).does([this](uint8_t*, MipsContext* c) {
            const uint32_t slot = static_cast<uint32_t>(c->r4);
            put32(slot, kRoleBase + (static_cast<uint32_t>(c->r6) & 0xFF));
            put32(slot + 4, 0);
            putf(slot + 8, 1.0f);
        });
        reg(sym::battle::battle_fill_state_request).does([this](uint8_t*, MipsContext* c) {
            const uint32_t slot = static_cast<uint32_t>(c->r4);
            put32(slot, static_cast<uint32_t>(c->r6));
            put32(slot + 4, 0);
            putf(slot + 8, 1.0f);
        });
        reg(sym::model_set_parts_vec3_18);
        reg(sym::model_animate_ex).records_stack(6).returns(1);
        reg(sym::model_animate).returns(0);
        reg(sym::battle::battle_side_flag_store);
        reg(sym::battle::battle_fighter_fall);
        reg(sym::battle::battle_fighter_link_join);
        reg(sym::battle::battle_actor_state_index).returns(0);
        reg(sym::frame_count_scale).does([](uint8_t*, MipsContext* c) { c->r2 = c->r4; });
        reg(sym::model_flags_clear_0300);
        reg(sym::model_flags_clear_0001);
        reg(sym::model_flags_set_0002);
        reg(sym::model_blend_reset);
        reg(sym::battle::battle_actor_rotate_boxes);
        reg(sym::battle::battle_actor_turn_to_axis).returns(0);
        reg(sym::battle::func_80224BEC_10EEB0C);
        reg(sym::battle::battle_actor_axis_turn_step).returns(0);
        reg(sym::battle::battle_actor_rumble_stop);
        reg(sym::battle_core::counter_begin);
        reg(sym::battle_core::fighter_start_hold_4);
        reg(sym::battle_core::battle_core_react_hold_step);
    }

    // A fresh fighter for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
    }
    void set_stance(uint32_t record, uint32_t s) {
        put32(record + kFlags, (get32(record + kFlags) & ~kFlagStanceMask) | (s << kFlagStanceShift));
    }
    uint32_t stance(uint32_t record) const { return (get32(record + kFlags) & kFlagStanceMask) >> kFlagStanceShift; }
    uint32_t gait() const { return (get32(kOwn + kFlags) & kFlagGaitMask) >> kFlagGaitShift; }
    void set_flag(uint32_t record, uint32_t bits, bool on) {
        put32(record + kFlags, on ? get32(record + kFlags) | bits : get32(record + kFlags) & ~bits);
    }
    // Runs a handler with (fighter, object list).
    void run_handler(uint32_t handler) { call(handler, {kFighter, kList}); }
    // The handler of the last process_goto, 0 when none.
    uint32_t last_goto() {
        const auto& calls = f(sym::process_goto).calls();
        return calls.empty() ? 0 : calls.back().a[1];
    }
    size_t count(uint32_t vram) { return f(vram).count(); }
    // The fake registered at vram in SetUp.
    testkit::Fake& f(uint32_t vram) { return *fakes_at_.at(vram); }
    testkit::Fake& reg(uint32_t vram) { return *(fakes_at_[vram] = &fake(vram)); }
    std::map<uint32_t, testkit::Fake*> fakes_at_;
    // The role of the last animation set, -1 when none.
    int set_role() {
        const auto& calls = f(sym::model_set_parts_vec3_18).calls();
        return calls.empty() ? -1 : static_cast<int>(calls.back().a[1] - kRoleBase);
    }
};

}  // namespace reactions_test
