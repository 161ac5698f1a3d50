// Two fighters, the live camera and a move-camera process in synthetic guest
// memory for the move-camera tests, with fakes of the process, angle and shot
// services, and readers of a recorded camera_set_shot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace move_camera_test {

struct Side {
    uint32_t process, object, root, node, record;
};
inline constexpr Side kA{0x80300000, 0x80300100, 0x80300200, 0x80300300, sym::combatant_a};
inline constexpr Side kB{0x80300800, 0x80300900, 0x80300A00, 0x80300B00, sym::combatant_b};
// The camera process and the live camera object with its record.
inline constexpr uint32_t kCamera = 0x80310000;
inline constexpr uint32_t kLiveCamera = 0x80311000, kLiveCameraRecord = 0x80311100;
inline constexpr float kSin = 0.25f, kCos = 0.75f;

// Work-area offsets of the camera process.
inline constexpr uint32_t kFighter = 0x2C, kPathId = 0x30, kPathEntry = 0x32, kPosition = 0x34, kYaw = 0x40,
                          kSkip = 0x42, kSinAt = 0x44, kCosAt = 0x48, kMirror = 0x4C, kSpeed = 0x50, kRow = 0x54,
                          kPlacement = 0x58, kHoldFrames = 0x5C, kHoldCounter = 0x5E, kSavedEye = 0x60,
                          kSavedLook = 0x6C, kSavedLens = 0x78;

// A recorded camera_set_shot: registers and the thirteen stack words.
struct ShotCall {
    uint32_t data, id, process, mode;
    uint32_t kind;
    float eye[3], look[3], weights[3], lens;
    uint32_t one, last;
};

class MoveCameraTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(game::combatant::kLivePtr, kA.process);
        put32(game::combatant::kOpponentFighterPtr, kB.process);
        for (const Side& s : {kA, kB}) {
            put32(s.process + 0x24, s.object);
            put32(s.object + 0x2C, s.root);
            put32(s.process + 0x5C, s.node);
        }
        put32(sym::game_state + 0xE8, kLiveCamera);
        put32(kLiveCamera + 0x2C, kLiveCameraRecord);
        for (uint32_t i = 0; i < 6; ++i) putf(kLiveCameraRecord + 0x30 + 4 * i, 100.0f + static_cast<float>(i));
        sin = &fake(sym::angle_sin).returns_f(kSin);
        cos = &fake(sym::angle_cos).returns_f(kCos);
        go = &fake(sym::process_goto);
        shot = &fake(sym::camera_set_shot).records_stack(13);
    }

    void set_camera_ptr(uint32_t c) { put32(sym::game_state + 0x1118, c); }
    uint32_t camera_ptr() const { return get32(sym::game_state + 0x1118); }
    void set_stance(uint32_t record, uint32_t stance) {
        const uint32_t w = get32(record + game::combatant::kFlags);
        put32(record + game::combatant::kFlags, (w & ~game::combatant::kFlagStanceMask) | (stance << 21));
    }
    // The handler installed by the i-th process_goto (0 when there was none).
    uint32_t went_to(size_t i = 0) const { return go->count() > i ? go->call(i).a[1] : 0; }

    ShotCall shot_call(size_t i = 0) const {
        const testkit::FakeCall& c = shot->call(i);
        auto f = [&](unsigned w) { return game::bits_f32(c.stack.at(w)); };
        ShotCall s{c.a[0], c.a[1],         c.a[2],        c.a[3], c.stack.at(0), {}, {}, {f(1), f(5), f(9)},
                   f(10),  c.stack.at(11), c.stack.at(12)};
        for (unsigned j = 0; j < 3; ++j) {
            s.eye[j] = f(2 + j);
            s.look[j] = f(6 + j);
        }
        return s;
    }

    testkit::Fake* sin = nullptr;
    testkit::Fake* cos = nullptr;
    testkit::Fake* go = nullptr;
    testkit::Fake* shot = nullptr;
};

}  // namespace move_camera_test
