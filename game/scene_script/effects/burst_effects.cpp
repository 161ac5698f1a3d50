// Bursts: a short-lived sprite that a scene script places at a point of the
// scene. It draws model table 167 with a texture of model table 733 that steps
// through 20 animation frames over the burst's duration, in two colours,
// turned by three angles and sized by two scale factors, and then removes
// itself. Creating a burst pushes mode 2 onto the scene library's stack of
// camera modes.
#include "boot/anim/anim_math.h"
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace burst_effects_detail {

namespace ss = sym::scene_script;
namespace fx = fx_slot;
namespace sp = effect_spawn;

// Work area of the burst's process: a two-colour sprite's (position,
// rotations, colours, scales, counter), then the duration and the kind.
constexpr uint32_t kWorkDuration = 0xA8, kWorkKind = 0xB2;

constexpr uint32_t kKinds = 2;    // entries of the draw-priority table
constexpr uint32_t kFrames = 20;  // animation frames of the texture
constexpr uint32_t kDrawingTable = 167, kTextureTable = 733;
constexpr uint32_t kPriorityWord = 4;  // of the display-object descriptor
constexpr uint32_t kBurstMode = 2;     // pushed onto the scene library's stack
constexpr float kSlotScale = 1.5f;

}  // namespace burst_effects_detail

// a0 kind; a1..a3 position (float bits); stack: rotation about x, yaw,
// rotation about z (degrees), x and y scale (floats), first colour, second
// colour, duration in frames. v0 = 1 when the burst was created. Only kinds 0
// and 1 have a draw priority: any other kind is refused with 0.
void fx_burst_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace burst_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t kind = g.a0() & 0xFFFF;
    if (kind >= kKinds) {
        g.ret(0);
        return;
    }
    const uint32_t x = g.a1(), y = g.a2(), z = g.a3();  // the call below reuses the registers
    const sp::SpriteArgs sprite = sp::read_sprite_args(g, 4, sp::sixteenths_truncated);
    const uint32_t burst = sp::spawn(rdram, ctx, ss::fx_burst_process_descriptor);
    if (burst == 0) {
        g.ret(0);
        return;
    }
    g.w32(burst + sp::kPosX, x);
    g.w32(burst + sp::kPosY, y);
    g.w32(burst + sp::kPosZ, z);
    sp::store_sprite_args(g, burst, sprite);
    g.w16(burst + sp::kCounter, 0);
    g.w16(burst + kWorkKind, kind);
    g.w16(burst + kWorkDuration, g.arg(15));
    call(rdram, ctx, sym::script_library::camera_path_push, kBurstMode, 0);
    g.ret(1);
}

// Runs once the display object can be created: the drawing, texture entry 0,
// position, angles, colours and scale.
void fx_burst_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace burst_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t burst = g.a0(), list = g.a1();
    const uint32_t kind = g.u16(burst + kWorkKind);
    g.w32(ss::fx_burst_object_descriptor + kPriorityWord, g.u32(ss::fx_burst_priority_table + 4 * kind));
    const uint32_t slot = fx::create_listed(rdram, ctx, burst, ss::fx_burst_object_descriptor, list);
    if (slot == 0) return;
    sprite_setups::draw_model_entry(rdram, ctx, burst, 0, kDrawingTable, 0);
    fx::resolve_texture(rdram, ctx, burst, slot, kTextureTable, 0);
    sp::fill_sprite_slot(g, burst, slot, kSlotScale);
    g.w32(slot + fx::kMaterial, sprite_setups::material_word(ss::fx_variant_material_list));
    sprite_setups::go(rdram, ctx, burst, ss::fx_burst_update);
}

// Every frame: the animation frame trunc(20 × counter / duration), then the
// count; the burst ends in the run where the count reaches its duration. A
// duration of 0 shows the last frame and ends at once.
void fx_burst_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace burst_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t burst = g.a0();
    const uint32_t slot = fx::first_listed_slot(g, g.a1());
    const uint32_t counter = g.u16(burst + sp::kCounter), duration = g.u16(burst + kWorkDuration);
    uint32_t frame = kFrames - 1;
    if (duration != 0) {
        const float part = static_cast<float>(counter) / static_cast<float>(duration);
        frame = boot::anim::to_u32(20.0f * part) % kFrames;
    }
    fx::resolve_texture(rdram, ctx, burst, slot, kTextureTable, g.u32(ss::fx_burst_frame_table + 4 * frame));
    const uint32_t next = (counter + 1) & 0xFFFF;
    g.w16(burst + sp::kCounter, next);
    if (next >= duration) call(rdram, ctx, sym::process_destroy, burst);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(fx_burst_spawn, 0x1F8),
    QV_FN(fx_burst_setup, 0x2D4),
    QV_FN(fx_burst_update, 0x150))
// clang-format on

}  // namespace game::scene_script
