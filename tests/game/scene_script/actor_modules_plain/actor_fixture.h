// A character for the scene actor module tests: its process, model_animation
// record, object list and display object 1 with its model record, posted
// messages, and fakes of the main segment's model routines. The release gate
// is the real one: actors stay held until it is opened.
#pragma once

#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace actor_modules_test {

namespace ss = sym::scene_script;

constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kObjects = 0x80202000;
constexpr uint32_t kObject1 = 0x80203000, kModel1 = 0x80204000;
constexpr uint32_t kMessageA = 0x80205000, kMessageB = 0x80205010;
constexpr uint32_t kAnimatedPosition = sym::game_state + 0x438;

class ActorFixture : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(ss::scene_actor_release_word, 1);
        character(kProcess, kAnim, kObjects, kObject1, kModel1);
        start_ = &fake(sym::actor_start_by_kind);
        goto_ = &fake(sym::process_goto);
        list_ = &fake(sym::process_list_objects);
        bind_ = &fake(sym::model_bind_word40);
        set18_ = &fake(sym::model_set_parts_vec3_18);
        animate_ex_ = &fake(sym::model_animate_ex).returns(0);
        animate_ = &fake(sym::model_animate).returns(0);
    }
    void character(uint32_t process, uint32_t anim, uint32_t objects, uint32_t object1, uint32_t model1) {
        put32(process + 0x24, object1);
        put32(process + 0x5C, anim);
        put32(objects + 4, object1);
        put32(object1 + 0x2C, model1);
    }
    void post(uint32_t word, uint32_t message, uint32_t w0, uint32_t w1, float f) {
        put32(message, w0);
        put32(message + 4, w1);
        putf(message + 8, f);
        put32(word, message);
    }
    void frame(uint32_t handler, uint32_t process = kProcess, uint32_t objects = kObjects) {
        args({process, objects});
        run_at(handler);
    }

    testkit::Fake *start_, *goto_, *list_, *bind_, *set18_, *animate_ex_, *animate_;
};

}  // namespace actor_modules_test
