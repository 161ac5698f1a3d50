// A character of up to 24 parts laid out in test memory for modules 23 and
// 24: the process, its model_animation record with the part table, the
// object list the lister fills, and one display object and model record per
// part.
#pragma once

#include <gtest/gtest.h>

#include "../actor_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace actors_23_24 {

namespace ss = sym::scene_script;

constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kPartTable = 0x80201100;
constexpr uint32_t kObjects = 0x80202000;  // the list the main handler receives in a1
constexpr uint32_t kMatrixBase = 0x80230000;
constexpr uint32_t kParts = 24;

inline uint32_t object(uint32_t i) { return scene_actor_fixture::part_object(i); }
inline uint32_t model(uint32_t i) { return scene_actor_fixture::part_model(i); }

class Actors2324Test : public scene_actor_fixture::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        parted_character(kProcess, kAnim, kPartTable, kParts, sym::process_object_list);
        for (uint32_t i = 0; i < kParts; i++) {
            put32(kObjects + 4 * i, object(i));
            put32(object(i) + 0x1C, kMatrixBase + 0x40 * i);
            put32(model(i) + 0x24, 0xABCD0000u | (i == 3 ? 21u : 7u));
            put32(kPartTable + 4 * i, i);
        }
        put32(ss::scene_actor23_process, kProcess);
        put32(ss::scene_actor24_process, kProcess);
        list_ = &fake(sym::process_list_objects);
    }
    uint32_t answer(uint32_t fn, std::initializer_list<uint32_t> a = {}) { return call(fn, a); }
    // The colour set-up of one part: flags, set-up list, colour bytes, alpha.
    struct Paint {
        uint32_t flags, list;
        uint8_t r, g, b, a;
        bool operator==(const Paint&) const = default;
    };
    Paint paint(uint32_t i) const {
        const uint32_t m = model(i);
        return {get32(m + 0x24), get32(m + 0x30), get8(m + 0x48), get8(m + 0x49), get8(m + 0x4A), get8(m + 0x4B)};
    }

    testkit::Fake* list_ = nullptr;
};

}  // namespace actors_23_24
