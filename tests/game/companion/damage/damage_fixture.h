// A player's process with its model, animation and camera in guest memory,
// the overlay's functions mapped and every routine they call faked and logged.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../player_fixture.h"
#include "companion/damage/damage.h"
#include "testkit/guest.h"

namespace damage_test {

using game::companion::damage::gs;

using namespace companion_test;

constexpr uint32_t kChild = 0x80600C00;

constexpr uint32_t kGaugeMax = sym::player_attributes;
constexpr uint32_t kGaugeNow = sym::player_attributes + 2;
constexpr uint32_t kStatus = sym::player_status_flags;

constexpr uint32_t kDamageStep = sym::companion::func_80379F04_1303514;
constexpr uint32_t kHitEntry = sym::companion::func_80379970_1302F80;

struct Record {
    uint32_t id;
    uint16_t frame, flags;
    float rate;
    bool operator==(const Record&) const = default;
};

class DamageTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        load_registered_functions();
        put_player();
        put16(kGaugeMax, 100);
        put16(kGaugeNow, 60);
        putd(sym::companion::field_heavy_hit_fraction, 0.25);
        putd(sym::companion::field_slide_friction, 0.5);
        for (uint32_t c = 0; c < 8; c++) {
            put_record(sym::companion::field_hit_reaction_poses + 12 * c, {0x1800000 + c, 0, 0, 1.0f});
        }
        put_record(sym::companion::field_turn_over_pose, {0x1900075, 0, 0, 1.0f});
        put_record(sym::field::field_offset_vector, {0x1680041, 0, 0, 1.0f});

        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* c) { c->r2 = ended_; });
        blend_ = &fake(sym::model_animate_ex).records_stack(2);
        parts_ = &fake(sym::model_set_parts_vec3_18);
        restart_ = &fake(sym::model_blend_reset);
        release_ = &fake(sym::model_flags_clear_0001);
        goto_ = &fake(sym::process_goto);
        child_ = &fake(sym::process_create_child).returns(kChild);
        rumble_ = &fake(sym::rumble_timed);
        hit_sound_ = &fake(sym::common::actor_step_sound_play);
        stance_ = &fake(sym::common::func_801C4A5C_108F5AC);
        camera_mode_ = &fake(sym::common::camera_mode_set);
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = push_; });
        sin_ = &fake(sym::angle_sin).returns_f(0.5f);
        cos_ = &fake(sym::angle_cos).returns_f(-0.25f);
        probe_ = &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = ground_ ? 1 : 0;
        });
        impact_ = &fake(sym::common::burst_spawn_at_object);
        surface_ = &fake(sym::common::footstep_sound_play);
        sound_ = &fake(sym::sound_play);
        playing_ = &fake(sym::sound_is_playing).does([this](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<uint32_t>(c->r4) == playing_id_ ? 1 : 0;
        });
        word54_ = &fake(sym::field::live_word54_apply);
        shot_ = &fake(sym::camera_set_shot).records_stack(13);
    }

    void put_record(uint32_t at, const Record& r) {
        put32(at, r.id);
        put16(at + 4, r.frame);
        put16(at + 6, r.flags);
        putf(at + 8, r.rate);
    }
    Record current() const {
        return {get32(kAnimation + 0x1C), get16(kAnimation + 0x20), get16(kAnimation + 0x22), getf(kAnimation + 0x24)};
    }
    void set_current(uint32_t id, uint16_t frame, uint16_t flags = 0) {
        put_record(kAnimation + 0x1C, {id, frame, flags, 0.75f});
    }

    // Runs one frame of a handler of the player's process.
    void step(uint32_t handler) {
        args({kProcess, kList});
        run_at(handler);
    }
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    // The ids that model_set_parts_vec3_18 put on the parts, in order.
    std::vector<uint32_t> started() const {
        std::vector<uint32_t> ids;
        for (const auto& c : parts_->calls()) ids.push_back(c.a[1]);
        return ids;
    }
    uint8_t hit_class() const { return get8(sym::companion::field_hit_direction); }
    float vel(int i) const { return getf(kProcess + 0x40 + 4 * i); }

    uint32_t ended_ = 0;
    uint32_t push_ = 0;
    bool ground_ = true;
    uint32_t playing_id_ = 0;
    testkit::Fake *animate_, *blend_, *parts_, *restart_, *release_, *goto_, *child_, *rumble_, *hit_sound_;
    testkit::Fake *stance_, *camera_mode_, *atan_, *sin_, *cos_, *probe_, *impact_, *surface_, *sound_;
    testkit::Fake *playing_, *word54_, *shot_;
};

}  // namespace damage_test
