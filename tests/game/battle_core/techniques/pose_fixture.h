// Two fighters for the technique pose and hold states: side A's process
// (live_ptr) and side B's (opponent_fighter_ptr), each with its animation
// record, an effect process that the core keeps as its last, and fakes of the
// services the states call: process creation, hand-over and listing, the
// technique pose's lighting, the part rewind, the pose refresh, the step
// sequencer, the frame rounding and the mesh code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../two_fighters.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace pose_test {

struct Side {
    uint32_t process, animation, record;
};
inline constexpr Side kA{0x80300000, 0x80300100, sym::combatant_a};
inline constexpr Side kB{0x80300800, 0x80300900, sym::combatant_b};
inline constexpr uint32_t kList = 0x80301000;
inline constexpr uint32_t kEffects = 0x80302000;  // the technique effect process
inline constexpr uint32_t kTechniqueGo = sym::game_state + 0x1035;
inline constexpr uint32_t kHandlerBack = 0x80250000;  // a handler kept in a record's +0x324

// model_animation fields.
inline constexpr uint32_t kAnimId = 0x1C, kAnimParam = 0x20, kAnimFlags = 0x22;
inline constexpr uint32_t kStep = 0x7C, kSequencer = 0x80, kBlend = 0x82;
inline constexpr uint32_t kSavedStep = 0x94, kSavedSequencer = 0x98, kSavedBlend = 0x9A, kAnimHitMark = 0x9C;

class PoseTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters({kA.process, kA.animation}, {kB.process, kB.animation});
        put32(sym::battle_core::core_effect_process, kEffects);
        create_ = &fake(sym::process_create_child).returns(kEffects);
        goto_ = &fake(sym::process_goto);
        list_ = &fake(sym::process_list_objects);
        destroy_ = &fake(sym::process_destroy);
        generic_ = &fake(sym::common::move_sequence_start);
        pose_on_ = &fake(sym::common::model_effect_lights_on);
        pose_off_ = &fake(sym::common::model_effect_lights_off);
        rewind_ = &fake(sym::model_blend_reset);
        refresh_ = &fake(sym::model_flags_clear_0001);
        sequence_ = &fake(sym::common::fighter_sequence_step);
        round_ = &fake_frame_identity();
        mesh_ = &fake(sym::kind_set_part19_fixed_with_sound);
    }

    void set_move(const Side& s, uint8_t move) { put8(s.record + game::combatant::kMoveIndex, move); }
    void set_counter(uint16_t v) { put16(kEffects + 0x4C, v); }
    uint16_t counter() const { return get16(kEffects + 0x4C); }
    void set_effect_move(uint8_t m) { put8(kEffects + 0x30, m); }

    // The handler the last process_goto installed on a process (0 when none).
    uint32_t handed_to(uint32_t process) const { return last_handler(*goto_, process); }
    // The processes listed into the shared list, in order.
    std::vector<uint32_t> listed() const {
        std::vector<uint32_t> out;
        for (const auto& c : list_->calls()) out.push_back(c.a[0]);
        return out;
    }

    testkit::Fake *create_, *goto_, *list_, *destroy_, *generic_, *pose_on_, *pose_off_, *rewind_, *refresh_,
        *sequence_, *round_, *mesh_;
};

}  // namespace pose_test
