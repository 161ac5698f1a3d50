// A field script process with its camera, five actor slots and the services
// the interpreter calls, all faked.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace script_test {

constexpr uint32_t kProcess = 0x80400000, kScript = 0x80500000;
constexpr uint32_t kCameraObject = 0x80410000, kCameraRecord = 0x80411000;
constexpr uint32_t kVars = sym::field::field_script_vars;
constexpr uint32_t kSlots = sym::game_state + 0x1088, kPoints = sym::game_state + 0x104C;
// A routine of the module's that a script calls by its address.
constexpr uint32_t kModuleRoutine = 0x80450000;
constexpr uint32_t kOp = 0x12340000, kEnd = kOp + 0x15, kHalt = kOp + 0x16;

inline uint32_t slot(uint32_t i) { return kSlots + 24 * i; }

class ScriptTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xE8, kCameraObject);
        put32(kCameraObject + 0x2C, kCameraRecord);
        list_ = &fake(sym::process_list_objects);
        animate_ = &fake(sym::model_animate);
        blend_ = &fake(sym::model_animate_while_active).records_stack(2);
        parts_ = &fake(sym::model_set_parts_vec3_24);
        camera_ = &fake(sym::camera_set_shot).records_stack(13);
        flag_set_ = &fake(sym::event_flag_set);
        flag_clear_ = &fake(sym::event_flag_clear);
        flag_test_ = &fake(sym::event_flag_test);
        sound_ = &fake(sym::sound_play);
        point_sound_ = &fake(sym::sound_play_at_point).records_stack(2);
        message_ = &fake(sym::message_state_b_get);
        take_ = &fake(sym::player_control_take);
        frames_ = &fake(sym::anim_last_frame);
        call(sym::field::field_script_init, {kProcess, kScript});
    }
    // The first word of each cell of the script, in order.
    void cells(std::initializer_list<uint32_t> words) {
        uint32_t a = kScript;
        for (uint32_t w : words) {
            put32(a, w);
            a += 20;
        }
    }
    uint32_t step() { return call(sym::field::func_802039B0_10CDA70, {kProcess, sym::process_object_list}); }
    // The cell the script stands on.
    uint32_t at() const { return (get32(kProcess + 0x94) - kScript) / 20; }

    testkit::Fake *list_, *animate_, *blend_, *parts_, *camera_, *flag_set_, *flag_clear_, *flag_test_, *sound_,
        *point_sound_, *message_, *take_, *frames_;
};

}  // namespace script_test
