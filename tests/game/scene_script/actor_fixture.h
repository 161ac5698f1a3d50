// The character every scene actor module test drives: its process, model
// animation record and object list, either with display object 1 and its model
// record only or with a whole set of parts, the places of two posted messages,
// and posting a motion request.
#pragma once

#include <gtest/gtest.h>

#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace scene_actor_fixture {

namespace ss = sym::scene_script;

constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kObjects = 0x80202000;
constexpr uint32_t kObject1 = 0x80203000, kModel1 = 0x80204000;
constexpr uint32_t kMessageA = 0x80205000, kMessageB = 0x80205010;
// The position the last model_animate left in game_state.
constexpr uint32_t kAnimatedPosition = sym::game_state + 0x438;

// Display object of part i and its model record, for characters of many parts.
constexpr uint32_t part_object(uint32_t i) { return 0x80210000 + 0x100 * i; }
constexpr uint32_t part_model(uint32_t i) { return 0x80220000 + 0x100 * i; }

class CharacterTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    // A process whose model exists: its first display object, its animation
    // record, and display object 1 listed with its model record.
    void character(uint32_t process, uint32_t anim, uint32_t objects, uint32_t object1, uint32_t model1) {
        put32(process + 0x24, object1);
        put32(process + 0x5C, anim);
        put32(objects + 4, object1);
        put32(object1 + 0x2C, model1);
    }
    // A process of `count` parts whose model exists: part i's display object
    // (part_object) is listed at `objects` with its model record (part_model),
    // and the animation record points to the part table.
    void parted_character(uint32_t process, uint32_t anim, uint32_t part_table, uint32_t count, uint32_t objects) {
        put32(process + 0x24, part_object(0));
        put32(process + 0x5C, anim);
        put32(anim + 0x04, part_table);
        put16(anim + 0x0C, count);
        for (uint32_t i = 0; i < count; i++) {
            put32(objects + 4 * i, part_object(i));
            put32(part_object(i) + 0x2C, part_model(i));
        }
    }
    // Posts the request {w0, w1, f} at `message` into the request word.
    void post(uint32_t word, uint32_t message, uint32_t w0, uint32_t w1, float f) {
        put32(message, w0);
        put32(message + 4, w1);
        putf(message + 8, f);
        put32(word, message);
    }
};

}  // namespace scene_actor_fixture
