// What the spawn routines of the scene's effects share: the new process under
// the effect host, the float to unsigned byte conversion of their scale
// arguments, and the work area and argument block of the two-colour sprites
// (the cycling sprite and the flicker), whose set-up state turns them into
// the slot record.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/script_library.h"

namespace game::scene_script::effect_spawn {

// A float converted to an unsigned word as the effect code does it: a
// negative value gives all ones, a value from 2^31 up keeps its top bit.
inline uint32_t unsigned_word(float v) {
    if (v < 0.0f) return 0xFFFFFFFFu;
    if (v >= 2147483648.0f) return static_cast<uint32_t>(trunc_to_s32(v - 2147483648.0f)) | 0x80000000u;
    return static_cast<uint32_t>(trunc_to_s32(v));
}

// A scale kept in sixteenths: the low byte of the scale x 16, so 1.0 is 16,
// 16.0 wraps to 0 and a negative scale is 0xFF.
inline uint8_t sixteenths(float scale) { return static_cast<uint8_t>(unsigned_word(scale * 16.0f)); }
// The bursts' scale bytes truncate before they test the sign: a product
// between -1 and 0 gives 0, a product of -1 or less 0xFF.
inline uint8_t sixteenths_truncated(float scale) {
    const float p = scale * 16.0f;
    return p > -1.0f && p < 0.0f ? 0 : sixteenths(scale);
}

// A new effect process from the descriptor, a child of the effect host (the
// channel-3 owner's process), so that it ends with the scene's process tree;
// 0 when the process pool is empty.
inline uint32_t spawn(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    return call(rdram, ctx, sym::process_create_child,
                Guest(rdram, ctx).u32(sym::script_library::scene_channel3_owner_process), descriptor);
}

// Work area of a two-colour sprite.
constexpr uint32_t kPosX = 0x90, kPosY = 0x94, kPosZ = 0x98;
constexpr uint32_t kRotZ = 0x9C, kRotX = 0x9E, kRotY = 0xAC;  // u16 degrees
constexpr uint32_t kFirstColour = 0xA0, kScaleX = 0xA3;       // R, G, B bytes, then the scale byte
constexpr uint32_t kSecondColour = 0xA4, kScaleY = 0xA7;
constexpr uint32_t kCounter = 0xB0;  // u16

// The rotations, scales and colours of a two-colour sprite's spawn call:
// rotations about x, y and z (u16 degrees), scales x and y (floats) and the
// two colours (R, G, B each) in its arguments `first` to `first` + 10. They
// are read before the spawn routine calls anything.
struct SpriteArgs {
    uint16_t rot_x, rot_y, rot_z;
    uint8_t scale_x, scale_y;
    uint8_t first[3], second[3];
};

inline SpriteArgs read_sprite_args(const Guest& g, unsigned first, uint8_t (*scale)(float) = sixteenths) {
    SpriteArgs a{};
    a.rot_x = static_cast<uint16_t>(g.arg(first));
    a.rot_y = static_cast<uint16_t>(g.arg(first + 1));
    a.rot_z = static_cast<uint16_t>(g.arg(first + 2));
    a.scale_x = scale(bits_f32(g.arg(first + 3)));
    a.scale_y = scale(bits_f32(g.arg(first + 4)));
    for (unsigned i = 0; i < 3; i++) {
        a.first[i] = static_cast<uint8_t>(g.arg(first + 5 + i));
        a.second[i] = static_cast<uint8_t>(g.arg(first + 8 + i));
    }
    return a;
}

inline void store_sprite_args(const Guest& g, uint32_t process, const SpriteArgs& a) {
    g.w16(process + kRotX, a.rot_x);
    g.w16(process + kRotY, a.rot_y);
    g.w16(process + kRotZ, a.rot_z);
    g.w8(process + kScaleX, a.scale_x);
    g.w8(process + kScaleY, a.scale_y);
    for (uint32_t i = 0; i < 3; i++) {
        g.w8(process + kFirstColour + i, a.first[i]);
        g.w8(process + kSecondColour + i, a.second[i]);
    }
}

// The slot record of a two-colour sprite from its work area: the position,
// the three rotations, both colours (opaque) with their draw flags, and the
// scales in sixteenths times `scale` (z 1).
inline void fill_sprite_slot(const Guest& g, uint32_t process, uint32_t slot, float scale = 1.0f) {
    namespace s = fx_slot;
    g.w32(slot + s::kPosX, g.u32(process + kPosX));
    g.w32(slot + s::kPosY, g.u32(process + kPosY));
    g.w32(slot + s::kPosZ, g.u32(process + kPosZ));
    g.w16(slot + s::kRotX, s::degrees_to_angle(static_cast<float>(g.u16(process + kRotX))));
    g.w16(slot + s::kRotY, s::degrees_to_angle(static_cast<float>(g.u16(process + kRotY))));
    g.w16(slot + s::kRotZ, s::degrees_to_angle(static_cast<float>(g.u16(process + kRotZ))));
    for (uint32_t i = 0; i < 3; i++) {
        g.w8(slot + s::kPrimColour + i, g.u8(process + kFirstColour + i));
        g.w8(slot + s::kEnvColour + i, g.u8(process + kSecondColour + i));
    }
    g.w8(slot + s::kPrimColour + 3, 255);
    g.w8(slot + s::kEnvColour + 3, 255);
    g.w32(slot + s::kDrawFlags, g.u32(slot + s::kDrawFlags) | s::kBothColours);
    g.wf32(slot + s::kScaleX, static_cast<float>(g.u8(process + kScaleX)) * 0.0625f * scale);
    g.wf32(slot + s::kScaleY, static_cast<float>(g.u8(process + kScaleY)) * 0.0625f * scale);
    g.wf32(slot + s::kScaleZ, 1.0f);
}

}  // namespace game::scene_script::effect_spawn
