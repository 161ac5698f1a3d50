// A process with a body box, its display object and model record, and the
// body point table and factors of the overlay data, for the body collision tests.
#pragma once

#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace body_test {

using game::bits_f32;
using game::f32_bits;

class BodyTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80230000;
    static constexpr uint32_t kObject = 0x80231000, kModel = 0x80231100;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xE0), kObject);
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
    }
    void place(float x, float y, float z, int16_t yaw = 0) {
        putf(kModel + 4, x);
        putf(kModel + 8, y);
        putf(kModel + 12, z);
        put16(kModel + 0x12, uint16_t(yaw));
    }
    void box(uint8_t w, uint8_t h, uint8_t d, int8_t o) {
        put8(kProcess + 0x4C, w);
        put8(kProcess + 0x4D, h);
        put8(kProcess + 0x4E, d);
        put8(kProcess + 0x4F, uint8_t(o));
    }
    // Rows of the body point table: {point bit, point index}, ended by a 0 bit.
    void table(std::initializer_list<std::pair<uint16_t, uint16_t>> rows) {
        uint32_t row = sym::common::body_point_table;
        for (auto [bit, index] : rows) {
            put16(row, bit);
            put16(row + 2, index);
            row += 4;
        }
        put16(row, 0);
    }
    float start(uint32_t axis, uint32_t i) { return getf(gs(0xD40 + 0x40 * axis) + 4 * i); }
    float end(uint32_t axis, uint32_t i) { return getf(gs(0xE00 + 0x40 * axis) + 4 * i); }
    void put_start(uint32_t i, float x, float y, float z) {
        putf(gs(0xD40) + 4 * i, x), putf(gs(0xD80) + 4 * i, y), putf(gs(0xDC0) + 4 * i, z);
    }
    void put_end(uint32_t i, float x, float y, float z) {
        putf(gs(0xE00) + 4 * i, x), putf(gs(0xE40) + 4 * i, y), putf(gs(0xE80) + 4 * i, z);
    }
};

}  // namespace body_test
