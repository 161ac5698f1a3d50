// What the title overlay's smaller screens share: the game-state fields they
// read, the full-screen cover window, the scene transition request and the
// title panel image.
#pragma once

#include <algorithm>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "title/common.h"

namespace game::title::screens {

// Buttons of controller 0's pad record.
inline constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000, kStart = 0x1000;

// Process fields.
inline constexpr uint32_t kProcessTimer = 0x3C;  // u16

// Display object fields.
inline constexpr uint32_t kObjectVisible = 0x22;  // u8
inline constexpr uint32_t kObjectWord28 = 0x28;   // u16
inline constexpr uint32_t kObjectSlot = 0x30;     // the 80-byte slot record

// game_state fields.
inline constexpr uint32_t kSaveScreenByte = sym::game_state + 0x00;  // u8
inline constexpr uint32_t kDifficulty = sym::game_state + 0x1D;      // u8
inline constexpr uint32_t kFadeBusy = sym::game_state + 0x164;       // u8
inline constexpr uint32_t kSceneManagerState = sym::game_state + 0x17E;
inline constexpr uint32_t kSceneSteady = 8;

// The title panel image: nine pieces of a 272 x 64 picture.
inline constexpr uint32_t kPanelPieces = 9;

// Requests a scene transition of a kind to a scene with both fade styles 1
// and extra byte 0; answers whether the request was taken.
inline uint32_t request_transition(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene) {
    return scene_request(rdram, ctx, kind, scene, 1, 1, 0);
}

// Builds the nine pieces of the title panel image for the process, each
// white with alpha 0; with `palette` the last object made takes palette
// entry 13 for both colours after each piece.
void build_title_panel(uint8_t* rdram, MipsContext* ctx, uint32_t process, bool palette);

// The panel set-up of the scene select and notice screens: the panel with
// palette colours, word +0x28 of each piece 0x100, window 0 opaque under the
// key string given; then the process goes to `next`.
void title_panel_setup(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t keys, uint32_t next);

// Sets the visible byte of the first nine objects of a list.
void set_panel_visible(uint8_t* rdram, MipsContext* ctx, uint32_t objects, uint32_t visible);

}  // namespace game::title::screens
