// What the title overlay's smaller screens share: the controller 0 words they
// read, the full-screen cover window, text slots, handler changes, the scene
// transition request and the title panel image.
#pragma once

#include <algorithm>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "title/attract/attract.h"

namespace game::title::screens {

// Controller 0's pad record.
inline constexpr uint32_t kPadPressed = sym::pad_record + 0x04;  // u16, auto-repeat included
inline constexpr uint32_t kPadStick = sym::pad_record + 0x0C;    // u16, auto-repeat included
inline constexpr uint32_t kButtonA = 0x8000, kButtonB = 0x4000, kStart = 0x1000;
inline constexpr uint32_t kConfirmButtons = 0xB000;  // A, Z or START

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

inline uint32_t pad_pressed(const Guest& g) { return g.u16(kPadPressed); }

// Handler changes and text slots, as the title's other screens make them.
using attract::compose;
using attract::go;

// Sets a text window over the whole screen (8, 8, 304 x 224) with a style
// value and both colours black at one alpha, under the key string given.
inline void set_cover_window(uint8_t* rdram, MipsContext* ctx, uint32_t window, uint32_t keys, uint32_t style,
                             uint32_t alpha) {
    call(rdram, ctx, sym::text_window_set_params, window, keys, 8, 8, 304, 224, style, 0, 0, 0, alpha, 0, 0, 0, alpha);
}

// Requests a scene transition of a kind to a scene with both fade styles 1
// and extra byte 0; answers whether the request was taken.
inline uint32_t request_transition(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene) {
    return call(rdram, ctx, sym::func_8012FE50_1028620, kind, scene, 1, 1, 0);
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
