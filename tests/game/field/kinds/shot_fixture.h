// The fakes shared by the tests of the flying shot kinds: every routine a shot
// calls is logged by name, with the results the test sets, and a process whose
// position, velocity, kind, facing and angles are filled in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kit.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace shot_fixture {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kMade = 0x80602000;

// Logs each faked routine by name and answers the difficulty value `k_`,
// keeping the kinds it is asked for in `rows_`.
class LoggedTest : public testkit::GameTest {
protected:
    template <typename F>
    testkit::Fake& logged(uint32_t at, const char* name, unsigned words, F result) {
        return fake(at).records_stack(words).does([this, name, result](uint8_t*, MipsContext* c) {
            log_.push_back(name);
            c->r2 = static_cast<int32_t>(result());
        });
    }
    void fake_difficulty() {
        fake(sym::field::field_value_for_difficulty).does([this](uint8_t*, MipsContext* c) {
            rows_.push_back(static_cast<uint32_t>(c->r4));
            c->f0.fl = k_;
        });
    }
    static uint32_t bits(float f) { return game::f32_bits(f); }

    std::vector<std::string> log_;
    std::vector<uint32_t> rows_;
    float k_ = 1.5f;
};

class ShotTest : public LoggedTest {
protected:
    void SetUp() override {
        LoggedTest::SetUp();
        load_registered_functions();
        outside_ = &logged(sym::field::position_outside_bounds, "bounds", 3, [this] { return out_; });
        gate_ = &logged(sym::state_flag_bc025, "gate", 0, [this] { return gate_on_; });
        spawn_ = &logged(sym::field::field_spawn_object_at, "spawn", 8, [this] { return made_; });
        attach_ = &logged(sym::field::field_attach_object, "attach", 0, [] { return 0u; });
        damage_ = &logged(sym::field::field_damage_on_contact, "damage", 4, [this] { return touch_; });
        probe_ = &logged(sym::collision_probe_excl5, "probe", 2, [this] { return wall_; });
        sound_ = &logged(sym::field::field_play_positional_sound, "sound", 1, [] { return 0u; });
        effect_ = &logged(sym::companion::field_spawn_effect, "effect", 3, [] { return 0u; });
        fake(sym::location_number_get).does([this](uint8_t*, MipsContext* c) { c->r2 = scene_; });
        fake_difficulty();
        putf(kProcess + 0x94, 10.0f);
        putf(kProcess + 0x98, 20.0f);
        putf(kProcess + 0x9C, -30.0f);
        putf(kProcess + 0x40, 1.5f);
        putf(kProcess + 0x44, -0.25f);
        putf(kProcess + 0x48, 2.0f);
        put8(kProcess + 0x91, 7);
        put16(kProcess + 0xA0, 0x111);
        put16(kProcess + 0xA2, 0x1234);
        put16(kProcess + 0xA4, 0x333);
    }

    uint32_t out_ = 0, gate_on_ = 0, made_ = kMade, touch_ = 0, wall_ = 0, scene_ = 57;
    testkit::Fake *outside_, *gate_, *spawn_, *attach_, *damage_, *probe_, *sound_, *effect_;
};

}  // namespace shot_fixture
