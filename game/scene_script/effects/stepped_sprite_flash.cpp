// Two small effect objects of the area overlays' scenes. The stepped sprite
// draws model table 167 with a texture of model table 168 that steps through a
// frame table while its counter runs from 0 to its duration, at a position of
// small whole numbers, and then removes itself. The flash draws model table
// 169 with texture 0 of model table 170, turned half a turn, for four frames;
// its position passes through a global word set by the spawn.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace stepped_sprite_flash_detail {

namespace ss = sym::scene_script;
namespace fx = fx_slot;
using sprite_setups::go;

// Work area of both families.
constexpr uint32_t kWorkPos = 0x90;  // stepped sprite: x, y, z bytes
constexpr uint32_t kWorkColour = 0x94, kWorkMaterial = 0x98, kWorkCounter = 0x9C, kWorkDuration = 0xA0;

constexpr uint32_t kSpriteDrawing = 167, kSpriteTexture = 168;
constexpr uint32_t kFlashDrawing = 169, kFlashTexture = 170;
constexpr uint32_t kHalfTurn = 0x1000;
constexpr uint32_t kPrimColourFlag = 0x100;  // draw flag: the primitive colour from the slot
constexpr uint32_t kFlashRuns = 4;

// The R byte (a3, read before the spawn's call) and stack arguments 5 to 9
// of both spawns: G, B, A, material list, the u16.
void store_common(const Guest& g, uint32_t process, uint32_t red) {
    g.w8(process + kWorkColour, red);
    for (uint32_t i = 0; i < 3; i++) g.w8(process + kWorkColour + 1 + i, g.arg(4 + i));
    g.w32(process + kWorkMaterial, g.arg(7));
    g.w16(process + kWorkCounter, 0);
    g.w16(process + kWorkDuration, g.arg(8));
}

// The set-up common to both: the object, its drawing and texture entry 0, the
// colour, unit scale and the material list. 0 when no display object was free.
uint32_t setup_common(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t object_list, uint32_t drawing,
                      uint32_t texture) {
    Guest g(rdram, ctx);
    const uint32_t slot =
        fx::create_listed(rdram, ctx, process, sym::script_library::fx_sprite_object_descriptor, object_list);
    if (slot == 0) return 0;
    sprite_setups::draw_model_entry(rdram, ctx, process, 0, drawing, 0);
    fx::resolve_texture(rdram, ctx, process, slot, texture, 0);
    for (uint32_t i = 0; i < 4; i++) g.w8(slot + fx::kPrimColour + i, g.u8(process + kWorkColour + i));
    g.w32(slot + fx::kDrawFlags, g.u32(slot + fx::kDrawFlags) | kPrimColourFlag);
    g.wf32(slot + fx::kScaleX, 1.0f);
    g.wf32(slot + fx::kScaleY, 1.0f);
    g.wf32(slot + fx::kScaleZ, 1.0f);
    g.w32(slot + fx::kMaterial, sprite_setups::material_word(g.u32(process + kWorkMaterial)));
    return slot;
}

}  // namespace stepped_sprite_flash_detail

// a0..a2 position bytes, a3 R; stack: G, B, A, material list, duration.
// v0 = 1 when created, 0 when the pool was empty.
void fx_sprite_168_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace stepped_sprite_flash_detail;
    Guest g(rdram, ctx);
    const uint32_t pos[3] = {g.a0(), g.a1(), g.a2()}, red = g.a3();  // the call below reuses the registers
    const uint32_t sprite = effect_spawn::spawn(rdram, ctx, ss::fx_sprite_168_process_descriptor);
    if (sprite == 0) {
        g.ret(0);
        return;
    }
    for (uint32_t i = 0; i < 3; i++) g.w8(sprite + kWorkPos + i, pos[i]);
    store_common(g, sprite, red);
    g.ret(1);
}

// Runs once the display object can be created.
void fx_sprite_168_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace stepped_sprite_flash_detail;
    Guest g(rdram, ctx);
    const uint32_t sprite = g.a0();
    const uint32_t slot = setup_common(rdram, ctx, sprite, g.a1(), kSpriteDrawing, kSpriteTexture);
    if (slot == 0) return;
    g.wf32(slot + fx::kPosX, static_cast<float>(g.u8(sprite + kWorkPos)));
    g.wf32(slot + fx::kPosY, static_cast<float>(g.u8(sprite + kWorkPos + 1)));
    g.wf32(slot + fx::kPosZ, static_cast<float>(g.u8(sprite + kWorkPos + 2)));
    g.w16(slot + fx::kRotY, 0);
    go(rdram, ctx, sprite, ss::fx_sprite_168_update);
}

// Every frame: the frame-table entry trunc(K × counter / duration), then the
// count; the sprite ends in the run where the counter equals the duration. A
// duration of 0 shows the last entry, trunc(K), and ends at once.
void fx_sprite_168_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace stepped_sprite_flash_detail;
    Guest g(rdram, ctx);
    const uint32_t sprite = g.a0();
    const uint32_t counter = g.u16(sprite + kWorkCounter), duration = g.u16(sprite + kWorkDuration);
    const float scale = g.F(ss::fx_sprite_168_frame_scale);
    const float part = duration == 0 ? 1.0f : static_cast<float>(counter) / static_cast<float>(duration);
    const int32_t index = trunc_to_s32(scale * part);
    fx::resolve_texture(rdram, ctx, sprite, fx::first_listed_slot(g, g.a1()), kSpriteTexture,
                        g.u32(ss::fx_sprite_168_frame_table + 4 * static_cast<uint32_t>(index)));
    const uint32_t next = (counter + 1) & 0xFFFF;
    g.w16(sprite + kWorkCounter, next);
    if (duration < next) call(rdram, ctx, sym::process_destroy, sprite);
}

// f12, f14, a2 position (floats; into fx_flash_position), a3 R; stack: G, B,
// A, material list, a u16 kept at +0xA0. v0 = 1 when created, 0 when the pool
// was empty (the position is left as it was).
void fx_flash_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace stepped_sprite_flash_detail;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), red = g.a3();  // the call below reuses the registers
    const uint32_t flash = effect_spawn::spawn(rdram, ctx, ss::fx_flash_process_descriptor);
    if (flash == 0) {
        g.ret(0);
        return;
    }
    g.wf32(ss::fx_flash_position, x);
    g.wf32(ss::fx_flash_position + 4, y);
    g.w32(ss::fx_flash_position + 8, z);
    store_common(g, flash, red);
    g.ret(1);
}

// Runs once the display object can be created.
void fx_flash_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace stepped_sprite_flash_detail;
    Guest g(rdram, ctx);
    const uint32_t flash = g.a0();
    const uint32_t slot = setup_common(rdram, ctx, flash, g.a1(), kFlashDrawing, kFlashTexture);
    if (slot == 0) return;
    g.w32(slot + fx::kPosX, g.u32(ss::fx_flash_position));
    g.w32(slot + fx::kPosY, g.u32(ss::fx_flash_position + 4));
    g.w32(slot + fx::kPosZ, g.u32(ss::fx_flash_position + 8));
    g.w16(slot + fx::kRotY, kHalfTurn);
    go(rdram, ctx, flash, ss::fx_flash_update);
}

// Every frame: texture entry 0; the flash ends in its fourth run.
void fx_flash_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace stepped_sprite_flash_detail;
    Guest g(rdram, ctx);
    const uint32_t flash = g.a0();
    fx::resolve_texture(rdram, ctx, flash, fx::first_listed_slot(g, g.a1()), kFlashTexture, 0);
    const uint32_t next = (g.u16(flash + kWorkCounter) + 1) & 0xFFFF;
    g.w16(flash + kWorkCounter, next);
    if (next >= kFlashRuns) call(rdram, ctx, sym::process_destroy, flash);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(fx_sprite_168_spawn, 0x9C),
    QV_FN(fx_sprite_168_setup, 0x1A8),
    QV_FN(fx_sprite_168_update, 0xCC),
    QV_FN(fx_flash_spawn, 0xA8),
    QV_FN(fx_flash_setup, 0x164),
    QV_FN(fx_flash_update, 0x5C))
// clang-format on

}  // namespace game::scene_script
