// A scene actor module's surroundings in test memory: the registered game
// functions, fakes of the main segment's model and process routines, of the
// scene clock and of the parts fade, an object list whose parts each have a
// display object and a model record, and model-table records.
#pragma once

#include <gtest/gtest.h>

#include "../actor_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"
#include "testkit/wide_arith.h"

namespace actor_module_test {

namespace ss = sym::scene_script;

constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kParts = 0x80201480;
constexpr uint32_t kObjects = sym::process_object_list;
constexpr uint32_t kPartCount = 20;

// Display object of part i and its model record.
constexpr uint32_t object_of(uint32_t i) { return scene_actor_fixture::part_object(i); }
constexpr uint32_t model_of(uint32_t i) { return scene_actor_fixture::part_model(i); }

class ActorModuleTest : public scene_actor_fixture::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        held = &fake(ss::scene_actors_held).returns(0);
        go = &fake(sym::process_goto);
        list = &fake(sym::process_list_objects);
        set18 = &fake(sym::model_set_parts_vec3_18);
        animate_ex = &fake(sym::model_animate_ex);
        animate = &fake(sym::model_animate);
        point = &fake(sym::model_get_point_position);
        bind = &fake(sym::model_bind_word40);
        fade = &fake(ss::scene_actor_fade_step);
        fade_start = &fake(ss::scene_actor_fade_start);
        kind = &fake(sym::actor_start_by_kind);
        clock = &fake(ss::scene_clock_elapsed_us).does([this](uint8_t*, MipsContext* c) { testkit::ret64(c, now); });
        fake(sym::u64_to_double).does(testkit::u64_to_double_model);
        parted_character(kProcess, kAnim, kParts, kPartCount, kObjects);
    }

    // Model-table id `id`: header of two resource ids and an entry array.
    void put_table(uint32_t id, uint32_t record, uint16_t first, uint16_t second, uint32_t entry0) {
        put32(sym::model_table + 4 * (id - 1), record);
        put32(record, record + 0x10);
        put32(record + 4, record + 0x20);
        put16(record + 0x10, first);
        put16(record + 0x12, second);
        put32(record + 0x20, entry0);
    }

    // A timed table of (due time, mode) entries and its time unit.
    void put_schedule(uint32_t table, uint32_t unit, std::initializer_list<std::pair<float, int32_t>> entries) {
        uint32_t at = table;
        for (auto [due, mode] : entries) {
            putf(at, due);
            put32(at + 4, static_cast<uint32_t>(mode));
            at += 8;
        }
        putd(unit, 1000.0);  // the due times count milliseconds here
    }

    // The entries bound so far (model_bind_word40's third argument), for the
    // given model-table id.
    std::vector<uint32_t> bound(uint32_t id) const {
        std::vector<uint32_t> out;
        for (const auto& c : bind->calls()) {
            EXPECT_EQ(c.a[1], id);
            out.push_back(c.a[2]);
        }
        return out;
    }

    uint64_t now = 0;
    testkit::Fake *held, *go, *list, *set18, *animate_ex, *animate, *point, *bind, *fade, *fade_start, *kind, *clock;
};

}  // namespace actor_module_test
