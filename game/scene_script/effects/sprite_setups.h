// Steps that the set-up states of the engine's sprite families, scattered
// objects and props share, on top of the display slot (fx_slot.h): colour
// bytes, a sprite drawn with its own display list, and the hand-over to the
// family's per-frame state.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::scene_script::sprite_setups {

// The work area of an effect process, as the family's spawn routine filled it.
constexpr uint32_t kWorkX = 0x90, kWorkY = 0x94, kWorkZ = 0x98;

struct Colour {
    uint8_t r, g, b, a;
};
constexpr Colour kWhite{255, 255, 255, 255};

// A material word: a display list of the game's data with the material flag.
constexpr uint32_t material_word(uint32_t list) { return list | fx_slot::kMaterialFlag; }

// A colour byte computed from a float: truncated toward zero, its low 8 bits.
inline uint8_t colour_byte(float v) { return static_cast<uint8_t>(trunc_to_s32(v)); }
// An alpha or image number computed from a float, converted as an unsigned
// value: truncated toward zero, its low 8 bits, and 0xFF for any negative value.
inline uint8_t unsigned_byte(float v) { return static_cast<uint8_t>(effect_spawn::unsigned_word(v)); }

inline void put_colour(const Guest& g, uint32_t at, Colour c) {
    g.w8(at + 0, c.r);
    g.w8(at + 1, c.g);
    g.w8(at + 2, c.b);
    g.w8(at + 3, c.a);
}

// The two colours of a slot record.
inline void put_colours(const Guest& g, uint32_t slot, Colour first, Colour second) {
    put_colour(g, slot + fx_slot::kPrimColour, first);
    put_colour(g, slot + fx_slot::kEnvColour, second);
}

// The slot's draw flags with both colours switched on, keeping the object type's bits.
inline void add_colour_flags(const Guest& g, uint32_t slot) {
    g.w32(slot + fx_slot::kDrawFlags, g.u32(slot + fx_slot::kDrawFlags) | fx_slot::kBothColours);
}

// A sprite drawn with a display list of its own: no material, no resource
// ids, and the texture of a model-table entry.
inline void draw_with_list(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t slot, uint32_t list,
                           uint32_t texture_table, uint32_t texture_entry) {
    Guest g(rdram, ctx);
    g.w32(slot + fx_slot::kMaterial, 0);
    g.w32(slot + fx_slot::kDisplayList, list);
    g.w16(slot + fx_slot::kResourceA, 0);
    g.w16(slot + fx_slot::kResourceB, 0);
    fx_slot::resolve_texture(rdram, ctx, process, slot, texture_table, texture_entry);
}

// The drawing of a model-table entry for listed object `index`: its display
// list and resource ids.
inline void draw_model_entry(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t index, uint32_t table,
                             uint32_t entry) {
    call(rdram, ctx, sym::object_set_model_entry, process, index, table, entry);
}

// The slot's position from three floats of the work area.
inline void place(const Guest& g, uint32_t process, uint32_t slot, uint32_t x, uint32_t y, uint32_t z) {
    g.wf32(slot + fx_slot::kPosX, g.f32(process + x));
    g.wf32(slot + fx_slot::kPosY, g.f32(process + y));
    g.wf32(slot + fx_slot::kPosZ, g.f32(process + z));
}

inline void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t state) {
    call(rdram, ctx, sym::process_goto, process, state);
}

}  // namespace game::scene_script::sprite_setups
