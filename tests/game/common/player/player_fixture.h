// The player's process with its first display object, model record and
// animation record, for the tests of the player's take-over and queries.
#pragma once

#include "game/kit.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/field_modules.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace player_test {

using game::bits_f32;
using game::f32_bits;

class PlayerTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kLive = 0x80230000;
    static constexpr uint32_t kObject = 0x80231000, kModel = 0x80231100;
    static constexpr uint32_t kAnimation = 0x80232000;
    static constexpr uint32_t kRecord = 0x80233000;
    static constexpr uint32_t kList = 0x80234000;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0xDC), kLive);
        put32(gs(0xE0), kObject);
        put32(kLive + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put32(kLive + 0x5C, kAnimation);
    }

    void take_over(uint16_t request, uint16_t state) {
        put16(gs(0x18E), request);
        put16(gs(0x190), state);
    }
    void place(float x, float y, float z) {
        putf(kModel + 4, x);
        putf(kModel + 8, y);
        putf(kModel + 12, z);
    }
};

}  // namespace player_test
