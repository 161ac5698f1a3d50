// An encounter object's process with its first display object, model record,
// model_animation record and spawn record, the player's and the camera's
// records, for the tests of the encounter objects' start, the enemies and the
// encounter start.
#pragma once

#include <algorithm>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace encounter_test {

using game::bits_f32;
using game::f32_bits;

class EncounterTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80600000;
    static constexpr uint32_t kObject = 0x80600100, kModel = 0x80600200;
    static constexpr uint32_t kSpawn = 0x80600300, kAnimation = 0x80600400;
    static constexpr uint32_t kList = 0x80600500;
    static constexpr uint32_t kPlayerObject = 0x80601000, kPlayerModel = 0x80601100;
    static constexpr uint32_t kCameraObject = 0x80602000, kCamera = 0x80602100;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x24, kObject);
        put32(kObject + 0x2C, kModel);
        put8(kObject + 0x22, 1);
        put32(kProcess + 0x38, kSpawn);
        put32(kProcess + 0x5C, kAnimation);
        put32(gs(0xE0), kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        put32(gs(0xE8), kCameraObject);
        put32(kCameraObject + 0x2C, kCamera);
    }

    void place(uint32_t model, float x, float y, float z) {
        putf(model + 4, x);
        putf(model + 8, y);
        putf(model + 12, z);
    }

    // Runs the routine mapped at a guest address with the process and the
    // object list, as the process run calls a handler.
    uint32_t handler(uint32_t vram) { return call(vram, {kProcess, kList}); }

    // random_below answering the given values in turn (then 0).
    testkit::Fake& randoms(std::vector<uint32_t> values) {
        return fake(sym::random_below).does([values, i = size_t{0}](uint8_t*, MipsContext* ctx) mutable {
            ctx->r2 = i < values.size() ? values[i++] : 0;
        });
    }

    // The handlers the process was switched to, in order.
    std::vector<uint32_t> gotos(const testkit::Fake& f) const {
        std::vector<uint32_t> out;
        for (const auto& c : f.calls()) out.push_back(c.a[1]);
        return out;
    }

    uint16_t change_word() const { return get16(kAnimation + 0x78); }

    // Position of a guest routine in the call log, or -1.
    long log_index(uint32_t vram) const {
        const auto& log = call_log();
        const auto it = std::find(log.begin(), log.end(), vram);
        return it == log.end() ? -1 : static_cast<long>(it - log.begin());
    }
};

}  // namespace encounter_test
