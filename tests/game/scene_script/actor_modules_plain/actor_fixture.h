// A character for the scene actor module tests: its process, model_animation
// record, object list and display object 1 with its model record, posted
// messages, and fakes of the main segment's model routines. The release gate
// is the real one: actors stay held until it is opened.
#pragma once

#include <gtest/gtest.h>

#include "../actor_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace actor_modules_test {

using namespace scene_actor_fixture;

class ActorFixture : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        character(kProcess, kAnim, kObjects, kObject1, kModel1);
        put32(ss::scene_actor_release_word, 1);
        start_ = &fake(sym::actor_start_by_kind);
        goto_ = &fake(sym::process_goto);
        list_ = &fake(sym::process_list_objects);
        bind_ = &fake(sym::model_bind_word40);
        set18_ = &fake(sym::model_set_parts_vec3_18);
        animate_ex_ = &fake(sym::model_animate_ex).returns(0);
        animate_ = &fake(sym::model_animate).returns(0);
    }
    void frame(uint32_t handler, uint32_t process = kProcess, uint32_t objects = kObjects) {
        args({process, objects});
        run_at(handler);
    }

    testkit::Fake *start_, *goto_, *list_, *bind_, *set18_, *animate_ex_, *animate_;
};

}  // namespace actor_modules_test
