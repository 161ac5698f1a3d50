// A character for the scene actor modules' tests: its process, model
// animation record, object list (display object 1 and its model record), the
// main segment's routines faked, and the scene clock answered from `now_us`.
#pragma once

#include <gtest/gtest.h>

#include "../actor_fixture.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace scene_actors_fixture {

using namespace scene_actor_fixture;

class ActorTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        character(kProcess, kAnim, kObjects, kObject1, kModel1);
        held = &fake(ss::scene_actors_held).returns(0);
        go = &fake(sym::process_goto);
        list = &fake(sym::process_list_objects);
        set18 = &fake(sym::model_set_parts_vec3_18);
        setmask = &fake(sym::model_set_parts_vec3).records_stack(1);
        animate_ex = &fake(sym::model_animate_ex).returns(0);
        animate = &fake(sym::model_animate).returns(0);
        point = &fake(sym::model_get_point_position);
        bind40 = &fake(sym::model_bind_word40);
        bind44 = &fake(sym::model_bind_word44);
        kind = &fake(sym::actor_start_by_kind).records_stack(1);
        now_us = 0;
        fake(ss::scene_clock_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, now_us); });
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
    }
    void frame(uint32_t handler) { call(handler, {kProcess, kObjects}); }
    // A schedule table of `n` entries, all due at `due`, with modes 0, 1, 2, 3
    // in turn.
    void table(uint32_t at, uint32_t n, float due) {
        for (uint32_t i = 0; i < n; i++) {
            putf(at + 8 * i, due);
            put32(at + 8 * i + 4, i % 4);
        }
    }
    // The (id, entry) of every call of a bind fake.
    static std::vector<std::pair<uint32_t, uint32_t>> binds(const testkit::Fake& f) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : f.calls()) out.emplace_back(c.a[1], c.a[2]);
        return out;
    }

    uint64_t now_us;
    testkit::Fake *held, *go, *list, *set18, *setmask, *animate_ex, *animate, *point, *bind40, *bind44, *kind;
};

}  // namespace scene_actors_fixture
