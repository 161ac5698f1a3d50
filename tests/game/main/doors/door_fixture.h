// A door of one kind row with its spawn record, its leaves (display objects
// with slot records) in the leaf array, the player, the camera and the sine
// and cosine faked by the host's functions, for the tests of the doors.
#pragma once

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace door_test {

using game::bits_f32;
using game::f32_bits;

class DoorTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kDoor = 0x80230000;
    static constexpr uint32_t kSpawn = 0x80231000;
    static constexpr uint32_t kObjects = 0x80232000;  // display objects, 0x40 apart
    static constexpr uint32_t kSlots = 0x80233000;    // their slot records, 0x80 apart
    static constexpr uint32_t kLeafList = 0x80234000;
    static constexpr uint32_t kLeaves = sym::process_object_list;
    static constexpr uint32_t kPlayer = 0x80236000, kPlayerModel = 0x80236100;
    static constexpr uint32_t kLive = 0x80237000;
    static constexpr uint32_t kCamera = 0x80238000, kCameraRecord = 0x80238100;
    static constexpr uint32_t kKind = 3;
    static constexpr double kTau = 6.283185307179586;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = table_sin(c->r4); });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = table_sin(c->r4 + 0x800); });
        goto_ = &fake(sym::process_goto);
        put32(kDoor + 0x38, kSpawn);
        put16(kDoor + 0x36, 7);
        put8(kDoor + 0x90, kKind);
        put32(kDoor + 0x24, object(0));
        for (uint32_t i = 0; i < 4; i++) {
            put32(object(i) + 0x30, slot(i));
            put32(object(i) + 0x10, i < 3 ? object(i + 1) : 0);
            put32(kLeaves + 4 * i, object(i));
        }
        put32(gs(0xE0), kPlayer);
        put32(kPlayer + 0x2C, kPlayerModel);
        put32(gs(0xDC), kLive);
        put32(gs(0xE8), kCamera);
        put32(kCamera + 0x2C, kCameraRecord);
    }

    // The sine of a 13-bit angle, exact at the quarter turns.
    static float table_sin(uint64_t angle) {
        const uint32_t a = static_cast<uint32_t>(angle) & 0x1FFF;
        if ((a & 0x7FF) == 0) {
            const float q[4] = {0.0f, 1.0f, 0.0f, -1.0f};
            return q[a >> 11];
        }
        return static_cast<float>(std::sin(a * kTau / 8192.0));
    }

    static uint32_t gs(uint32_t off) { return sym::game_state + off; }
    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t slot(uint32_t i) { return kSlots + 0x80 * i; }
    static uint32_t row() { return sym::door_kind_table + 20 * kKind; }

    // The kind row: hook type, travel, step, depth, meshes and sound.
    void put_row(uint16_t type, uint16_t travel, float step, uint16_t depth = 0, uint16_t sound = 0) {
        put32(row() + 0x00, kLeafList);
        put16(row() + 0x04, type);
        put16(row() + 0x06, travel);
        putf(row() + 0x08, step);
        put16(row() + 0x0C, depth);
        put16(row() + 0x0E, 4);
        put16(row() + 0x10, 5);
        put16(row() + 0x12, sound);
    }
    // The spawn position in tenths and the leaf's pose.
    void put_spawn(int16_t x, int16_t y, int16_t z) {
        put16(kSpawn + 0x06, static_cast<uint16_t>(x));
        put16(kSpawn + 0x08, static_cast<uint16_t>(y));
        put16(kSpawn + 0x0A, static_cast<uint16_t>(z));
    }
    void put_leaf(uint32_t i, float x, float y, float z, int16_t yaw = 0) {
        putf(slot(i) + 0x04, x);
        putf(slot(i) + 0x08, y);
        putf(slot(i) + 0x0C, z);
        put16(slot(i) + 0x12, static_cast<uint16_t>(yaw));
    }
    float leaf_x(uint32_t i) const { return getf(slot(i) + 0x04); }
    float leaf_y(uint32_t i) const { return getf(slot(i) + 0x08); }
    float leaf_z(uint32_t i) const { return getf(slot(i) + 0x0C); }
    void put_player(float x, float y, float z) {
        putf(kPlayerModel + 0x04, x);
        putf(kPlayerModel + 0x08, y);
        putf(kPlayerModel + 0x0C, z);
    }
    void put_camera(std::vector<float> eye_at) {
        for (uint32_t i = 0; i < 6; i++) putf(kCameraRecord + 0x30 + 4 * i, eye_at[i]);
    }
    // A hook table's entry for index i.
    void put_hook(uint32_t table, uint32_t i, uint32_t hook) { put32(table + 4 * i, hook); }

    // The handler each process_goto call went to.
    std::vector<uint32_t> gotos() const {
        std::vector<uint32_t> v;
        for (const auto& c : goto_->calls()) v.push_back(c.a[1]);
        return v;
    }
    // Runs a door handler or hook with the door and its leaf array.
    uint32_t run_door(uint32_t vram) { return call(vram, {kDoor, kLeaves}); }

    uint8_t state() const { return get8(kDoor + 0x93); }
    float timer() const { return getf(kDoor + 0x94); }

    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
    testkit::Fake* goto_ = nullptr;
};

}  // namespace door_test
