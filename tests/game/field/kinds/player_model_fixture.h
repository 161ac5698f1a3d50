// The player as the field kinds find it: game_state's player object and its
// model, whose place a test sets.
#pragma once

#include <cstdint>

#include "sym/boot.h"
#include "testkit/guest.h"

namespace player_model_fixture {

class PlayerModelTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kPlayerObject = 0x80601000, kPlayerModel = 0x80601100;

    void put_player() {
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
    }
    void player(float x, float y, float z) {
        putf(kPlayerModel + 0x04, x);
        putf(kPlayerModel + 0x08, y);
        putf(kPlayerModel + 0x0C, z);
    }
};

}  // namespace player_model_fixture
