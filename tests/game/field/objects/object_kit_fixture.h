// A field object's process with its model, animation record and spawn record,
// the player's model and the camera record, for the tests of the field
// objects' toolkit, sight tests and state routines.
#pragma once

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace object_kit_test {

using game::bits_f32;
using game::f32_bits;

class ObjectKitTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80600000;
    static constexpr uint32_t kObject = 0x80600100, kModel = 0x80600200;
    static constexpr uint32_t kSpawn = 0x80600300, kAnimation = 0x80600400;
    static constexpr uint32_t kPlayerObject = 0x80601000, kPlayerModel = 0x80601100;
    static constexpr uint32_t kCameraObject = 0x80602000, kCamera = 0x80602100;
    static constexpr uint32_t kOut = 0x80603000;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kProcess + 0x38, kSpawn);
        put32(kProcess + 0x5C, kAnimation);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put32(gs(0xE8), kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
    }

    void place(uint32_t model, float x, float y, float z, uint16_t yaw = 0) {
        putf(model + 4, x);
        putf(model + 8, y);
        putf(model + 12, z);
        put16(model + 0x12, yaw);
    }
    void spawn_at(int16_t x, int16_t y, int16_t z) {
        put16(kSpawn + 6, static_cast<uint16_t>(x));
        put16(kSpawn + 8, static_cast<uint16_t>(y));
        put16(kSpawn + 10, static_cast<uint16_t>(z));
    }
    // random_below answering the given values in turn (then 0).
    testkit::Fake& randoms(std::vector<uint32_t> values) {
        return fake(sym::random_below).does([values, i = size_t{0}](uint8_t*, MipsContext* ctx) mutable {
            ctx->r2 = i < values.size() ? values[i++] : 0;
        });
    }
    // angle_atan2 answering a fixed angle.
    testkit::Fake& heading(uint32_t angle) { return fake(sym::angle_atan2).returns(angle); }

    // collision_probe_any finding the ground at `ground_` (attribute
    // `attribute_`) when `has_ground_` and the probed segment reaches it.
    testkit::Fake* fake_ground_probe() {
        return &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            const float from = c->f14.fl, to = bits_f32(get32(static_cast<uint32_t>(c->r29) + 16));
            const bool hit = has_ground_ && from >= ground_ && to <= ground_;
            if (hit) {
                putf(gs(0x384), ground_);
                put8(gs(0x35A), attribute_);
            }
            c->r2 = hit ? 1 : 0;
        });
    }
    // position_outside_bounds with the field's bounds of +-1000.
    testkit::Fake* fake_field_bounds() {
        return &fake(sym::field::position_outside_bounds).does([](uint8_t*, MipsContext* c) {
            const float v[3] = {c->f12.fl, c->f14.fl, bits_f32(static_cast<uint32_t>(c->r6))};
            bool out = false;
            for (float f : v) out = out || f < -1000.0f || f > 1000.0f;
            c->r2 = out ? 1 : 0;
        });
    }

    uint32_t stack_word(const testkit::FakeCall& c, unsigned arg) const { return c.stack.at(arg - 4); }
    float stack_float(const testkit::FakeCall& c, unsigned arg) const { return bits_f32(stack_word(c, arg)); }

    bool has_ground_ = false;
    float ground_ = 0.0f;
    uint8_t attribute_ = 0;
};

}  // namespace object_kit_test
