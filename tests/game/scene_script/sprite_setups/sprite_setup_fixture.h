// A sprite or prop process of the scene engine in its set-up turn: the process
// record with its work area, display objects chained to the process whose
// slot records start with the object type's values, a pool of display objects
// that can run dry, the camera, and fakes of the object, model-table, angle,
// square-root, random and process calls.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <ostream>
#include <vector>

#include "../effect_process_fixture.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"
#include "testkit/guest.h"

namespace sprite_setup_test {

namespace ss = sym::scene_script;

using effect_process_test::kHandler;
using effect_process_test::kList;
using effect_process_test::kProcess;
using effect_process_test::kTypeFlags;
using effect_process_test::kTypeList;
using effect_process_test::kTypeTexture;
inline constexpr uint32_t kObjects = 0x80610000;  // display objects, 0x40 apart
inline constexpr uint32_t kSlots = 0x80620000;    // their slot records, 0x80 apart
inline constexpr uint32_t kCamera = 0x80630000, kCameraRecord = 0x80630100;
inline constexpr uint32_t kFirstObject = 0x24, kNextObject = 0x10;

// What the object type leaves in a new slot record and object, besides the
// flags, list and texture.
inline constexpr uint32_t kTypeMaterial = 0x0FEED000;
inline constexpr uint16_t kTypeRot[3] = {0x0111, 0x0222, 0x0333};
inline constexpr uint8_t kTypeColour[4] = {0x11, 0x22, 0x33, 0x44};

// What the model-table fakes store: a drawing and a texture that name their table and entry.
constexpr uint32_t model_list(uint32_t table, uint32_t entry) { return 0x06000000 | table << 8 | entry; }
constexpr uint32_t texture_of(uint32_t table, uint32_t entry) { return 0x0E000000 | table << 8 | entry; }

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << '(' << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ')';
}

class SpriteSetupTest : public effect_process_test::EffectProcessTest {
protected:
    void SetUp() override {
        EffectProcessTest::SetUp();
        free_objects = 8;
        created = 0;
        randoms.clear();
        atan_results.clear();
        log_start = call_log().size();
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (free_objects == 0) return;
            free_objects--;
            const uint32_t o = object(created), slot = slot_at(created);
            ++created;
            put32(o + 0x30, slot);
            put8(o + 0x22, 1);
            put32(slot + 0x24, kTypeFlags);
            put32(slot + 0x28, kTypeList);
            put32(slot + 0x30, kTypeMaterial);
            put32(slot + 0x40, kTypeTexture);
            for (uint32_t i = 0; i < 3; i++) put16(slot + 0x10 + 2 * i, kTypeRot[i]);
            for (uint32_t i = 0; i < 4; i++) put8(slot + 0x4C + i, kTypeColour[i]);
            // Appended to the process's chain of objects.
            uint32_t at = static_cast<uint32_t>(c->r4) + kFirstObject;
            while (get32(at) != 0) at = get32(at) + kNextObject;
            put32(at, o);
            c->r2 = static_cast<int32_t>(o);
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            uint32_t n = 0;
            for (uint32_t o = get32(static_cast<uint32_t>(c->r4) + kFirstObject); o != 0; o = get32(o + kNextObject))
                put32(kList + 4 * n++, o);
            c->r2 = static_cast<int32_t>(n);
        });
        model_ = &fake(sym::object_set_model_entry).does([this](uint8_t*, MipsContext* c) {
            const uint32_t slot = get32(get32(kList + 4 * static_cast<uint32_t>(c->r5)) + 0x30);
            const uint32_t table = static_cast<uint32_t>(c->r6), entry = static_cast<uint32_t>(c->r7);
            put32(slot + 0x28, model_list(table, entry));
            put16(slot + 0x00, static_cast<uint16_t>(table));
            put16(slot + 0x2C, static_cast<uint16_t>(entry + 1));
        });
        texture_ = &fake(sym::model_table_resolve_entry).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r5), texture_of(static_cast<uint32_t>(c->r6), static_cast<uint32_t>(c->r7)));
        });
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = 0;
            if (!atan_results.empty()) {
                c->r2 = static_cast<int32_t>(atan_results.front());
                atan_results.pop_front();
            }
        });
        sqrt_ = &fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        random_ = &fake(ss::scene_random_unit).does([this](uint8_t*, MipsContext* c) {
            c->f0.fl = 0.0f;
            if (!randoms.empty()) {
                c->f0.fl = randoms.front();
                randoms.pop_front();
            }
        });
        goto_ = &fake_goto_into_record();
        destroy_ = &fake(sym::process_destroy);
        expanded_ = &fake(sym::memory_is_expanded).returns(0);
        hires_ = &fake(sym::is_hires_mode).returns(0);
        put32(sym::game_state + 0xE8, kCamera);
        put32(kCamera + 0x2C, kCameraRecord);
        camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    }

    // The fakes called since SetUp, in order.
    std::vector<uint32_t> calls() const {
        return {call_log().begin() + static_cast<long>(log_start), call_log().end()};
    }

    void camera(std::array<float, 3> eye, std::array<float, 3> look) {
        for (uint32_t i = 0; i < 3; i++) {
            putf(kCameraRecord + 0x30 + 4 * i, eye[i]);
            putf(kCameraRecord + 0x3C + 4 * i, look[i]);
        }
    }
    void work_floats(uint32_t offset, std::initializer_list<float> values) {
        for (float v : values) {
            putf(kProcess + offset, v);
            offset += 4;
        }
    }

    static constexpr uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static constexpr uint32_t slot_at(uint32_t i) { return kSlots + 0x80 * i; }
    Rgba colour(uint32_t at) const { return {get8(at), get8(at + 1), get8(at + 2), get8(at + 3)}; }
    Rgba first_colour(uint32_t i = 0) const { return colour(slot_at(i) + 0x48); }
    Rgba second_colour(uint32_t i = 0) const { return colour(slot_at(i) + 0x4C); }
    std::array<float, 3> floats(uint32_t at) const { return {getf(at), getf(at + 4), getf(at + 8)}; }
    std::array<uint16_t, 3> rotation(uint32_t i = 0) const {
        return {get16(slot_at(i) + 0x10), get16(slot_at(i) + 0x12), get16(slot_at(i) + 0x14)};
    }

    void pool_dry(bool dry) override { free_objects = dry ? 0 : 8; }

    // With the display-object pool empty the state writes nothing at all and
    // stays; the next turn, with an object free, creates one object and goes on.
    void expect_retry_when_pool_empty(uint32_t handler, uint32_t next) {
        EffectProcessTest::expect_retry_when_pool_empty(handler, next);
        EXPECT_EQ(created, 1u);
    }

    unsigned free_objects = 8;
    uint32_t created = 0;
    size_t log_start = 0;
    std::deque<float> randoms;
    std::deque<uint32_t> atan_results;
    testkit::Fake *create_ = nullptr, *list_ = nullptr, *model_ = nullptr, *texture_ = nullptr;
    testkit::Fake *atan_ = nullptr, *sqrt_ = nullptr, *random_ = nullptr;
    testkit::Fake *expanded_ = nullptr, *hires_ = nullptr;
};

}  // namespace sprite_setup_test
