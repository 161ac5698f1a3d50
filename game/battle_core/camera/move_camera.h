// The move camera's process: its work area, the live camera's record it saves
// and restores, and the shot it applies. One move camera runs at a time; the
// game state's move_camera_ptr holds it, and its handlers reach the work area
// through that word.
#pragma once

#include <cstdint>

#include "battle_core/camera/camera_path.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::battle_core::move_camera {

// Work area of the camera process (offsets from the process record).
inline constexpr uint32_t kFighter = 0x2C;                    // word: the fighter the camera is about
inline constexpr uint32_t kPathId = 0x30, kPathEntry = 0x32;  // u16: the path being played
inline constexpr uint32_t kPosition = 0x34;                   // 3 x f32: the fighter's position at the start
inline constexpr uint32_t kYaw = 0x40;                        // s16
inline constexpr uint32_t kSkip = 0x42;                       // s16: non-zero ends the path and the holds
inline constexpr uint32_t kSin = 0x44, kCos = 0x48;           // f32 of the yaw
inline constexpr uint32_t kMirror = 0x4C;                     // u8: 1 plays the path mirrored
inline constexpr uint32_t kSpeed = 0x50;                      // f32: path speed
inline constexpr uint32_t kRow = 0x54;                        // word: the move_camera_row
inline constexpr uint32_t kPlacement = 0x58;                  // word: the current camera_placement
inline constexpr uint32_t kHoldFrames = 0x5C;                 // u16
inline constexpr uint32_t kHoldCounter = 0x5E;                // u16
inline constexpr uint32_t kSavedEye = 0x60;                   // 3 x f32
inline constexpr uint32_t kSavedLook = 0x6C;                  // 3 x f32
inline constexpr uint32_t kSavedLens = 0x78;                  // f32
inline constexpr float kLens = 35.0f;

// move_camera_row (20 bytes each, ended by key 0x57).
inline constexpr uint32_t kRowSize = 20;
inline constexpr uint32_t kRowKey = 0x00, kRowFlags = 0x01;  // u8
inline constexpr uint32_t kRowStartFrame = 0x02;             // u16
inline constexpr uint32_t kRowHold = 0x04;                   // u16
inline constexpr uint32_t kRowPlacements = 0x08;             // 3 words
inline constexpr uint32_t kRowEndKey = 0x57;
inline constexpr uint32_t kFlagMirror = 0x01, kFlagWait = 0x04, kFlagScaleHold = 0x08;

// camera_placement.
inline constexpr uint32_t kPlacementId = 0x00, kPlacementEntry = 0x02;  // u16
inline constexpr uint32_t kPlacementNext = 0x08;                        // word, 0 none

// The live camera: camera_object_ptr's record (+0x2C) holds the eye and look-at points.
inline constexpr uint32_t kCameraRecord = 0x2C;
inline constexpr uint32_t kCameraEye = 0x30, kCameraLook = 0x3C;  // 3 x f32

inline uint32_t camera(const Guest& g) { return g.u32(records::kMoveCameraPtr); }
inline uint32_t live_camera_record(const Guest& g) { return g.u32(g.u32(records::kCameraObject) + kCameraRecord); }

// Saves the live camera's eye and look-at points, and the lens 35.0, in the work area.
inline void save_live_camera(const Guest& g, uint32_t c) {
    const uint32_t cam = live_camera_record(g);
    for (uint32_t i = 0; i < 3; ++i) {
        g.wf32(c + kSavedEye + 4 * i, g.f32(cam + kCameraEye + 4 * i));
        g.wf32(c + kSavedLook + 4 * i, g.f32(cam + kCameraLook + 4 * i));
    }
    g.wf32(c + kSavedLens, kLens);
}

// A camera_set_shot: shot data, id, the calling process, the mode byte, then
// the kind word, the eye and look-at points each behind a weight of 1.0, a
// third weight of 1.0, the lens, the word 1 and the last word. v0 = 0 when
// the shot was taken.
struct Shot {
    uint32_t data, id, process, mode, kind;
    float eye[3], look[3];
    float lens;
    uint32_t last;
};
inline uint32_t set_shot(uint8_t* rdram, MipsContext* ctx, const Shot& s) {
    GuestCall c(rdram, ctx);
    c.a(0, s.data).a(1, s.id).a(2, s.process).a(3, s.mode).stack(4, s.kind).stackf(5, 1.0f);
    for (unsigned i = 0; i < 3; ++i) c.stackf(6 + i, s.eye[i]);
    c.stackf(9, 1.0f);
    for (unsigned i = 0; i < 3; ++i) c.stackf(10 + i, s.look[i]);
    c.stackf(13, 1.0f).stackf(14, s.lens).stack(15, 1).stack(16, s.last);
    return c.call(sym::camera_set_shot).v0();
}

}  // namespace game::battle_core::move_camera
