// The screen fade overlay: one effect at a time that lays the frozen picture
// over the whole screen and fades it out. Its start holds the frame loop off
// the picture's frame buffer and creates the process; the first state builds
// the overlay's display list in a heap buffer (frame_dissolve_list.cpp); then
// the display object is attached at fade level 127, the level falls by the
// step every frame (the alpha drawn is twice the level) until it is 1.5 or
// less, the hidden overlay is held for eight frames while the last frames
// drawn with its list are still in flight, the buffer is freed, and the end
// state clears the busy word and destroys the process.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "scene_script/effects/sprite_setups.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace screen_fade_overlay_detail {

// The frame buffer rotation position: while it is not 0 no overlay starts.
constexpr uint32_t kFramebufferIndex = sym::rcp_scheduler + 0x898;

// Work area: the frame counter of the hold (u16).
constexpr uint32_t kFrames = 0x90;

constexpr uint32_t kDescriptorSize = 20;
constexpr uint32_t kOverlayFlags = 0x100;  // the primitive colour from the slot's first colour
constexpr float kStartLevel = 127.0f, kEndLevel = 1.5f;
constexpr uint32_t kHoldFrames = 6;  // the buffer is freed in the run after the counter passes this

// The frame loop's hold word and the word that keeps the picture's frame
// buffer out of the rotation.
void frame_words(const Guest& g, uint32_t hold, uint32_t keep) {
    g.w16(sym::frame_hold_word, hold);
    g.w16(sym::engine_core_word, keep);
}

}  // namespace screen_fade_overlay_detail

// No arguments. v0 = 1 when the overlay started; 0 while the frame buffers
// rotate past the first, while an overlay still runs (its buffer and words
// are shared), or when no process was free.
void scene_fx_screen_fade_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_fade_overlay_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    if (g.u32(d::kFramebufferIndex) != 0 || g.u32(ss::scene_fx_screen_fade_busy) != 0) {
        g.ret(0);
        return;
    }
    g.w16(sym::engine_core_word, 1);
    g.w16(sym::frame_hold_word, 2);
    uint32_t process = 0;
    {
        GuestFrame descriptor(ctx, d::kDescriptorSize);
        for (uint32_t i = 0; i < d::kDescriptorSize; i += 4)
            g.w32(descriptor.addr(i), g.u32(ss::scene_fx_screen_fade_descriptor + i));
        process = effect_spawn::spawn(rdram, ctx, descriptor.addr());
    }
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w16(process + d::kFrames, 0);
    g.w32(ss::scene_fx_screen_fade_busy, 1);
    g.ret(1);
}

// v0 = 1 once no overlay runs.
void scene_fx_screen_fade_done(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_fx_screen_fade_busy) == 0 ? 1 : 0);
}

// The display object that calls the overlay's list; without a free object
// the state tries again next frame.
void frame_dissolve_attach(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_fade_overlay_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot =
        fx_slot::create_listed(rdram, ctx, process, ss::scene_fx_screen_fade_object_descriptor, g.a1());
    if (slot == 0) return;
    g.w32(slot + fx_slot::kMaterial, 0);
    g.w32(slot + fx_slot::kDisplayList, 0);
    g.w16(slot + fx_slot::kResourceA, 0);
    g.w16(slot + fx_slot::kResourceB, 0);
    g.w32(slot + fx_slot::kDisplayList, g.u32(ss::frame_dissolve_list));
    g.w32(slot + fx_slot::kDrawFlags, d::kOverlayFlags);
    d::frame_words(g, 0, 1);
    g.wf32(ss::scene_fx_screen_fade_level, d::kStartLevel);
    sprite_setups::go(rdram, ctx, process, ss::scene_fx_screen_fade_update);
}

// Alpha twice the level, then the level one step lower; at 1.5 or less the
// overlay is hidden, the frame loop released and the hold begins.
void scene_fx_screen_fade_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_fade_overlay_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t object = g.u32(list);
    const uint32_t slot = g.u32(object + fx_slot::kSlot);
    const float level = g.f32(ss::scene_fx_screen_fade_level);
    g.w8(slot + fx_slot::kPrimColour + 3, effect_spawn::unsigned_word(level * 2.0f));
    const float next = level - g.f32(ss::scene_fx_screen_fade_step);
    g.wf32(ss::scene_fx_screen_fade_level, next);
    if (next > d::kEndLevel) return;
    g.w8(object + fx_slot::kVisible, 0);
    d::frame_words(g, 0, 0);
    g.w16(process + d::kFrames, 0);
    sprite_setups::go(rdram, ctx, process, ss::scene_fx_screen_fade_hold);
}

// Eight frames of the hidden overlay, then its buffer is freed.
void scene_fx_screen_fade_hold(uint8_t* rdram, MipsContext* ctx) {
    namespace d = screen_fade_overlay_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t n = g.u16(process + d::kFrames);
    g.w16(process + d::kFrames, n + 1);
    if (n <= d::kHoldFrames) return;
    call(rdram, ctx, sym::heap_free, g.u32(ss::frame_dissolve_list));
    sprite_setups::go(rdram, ctx, process, ss::frame_dissolve_end);
}

void frame_dissolve_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::scene_fx_screen_fade_busy, 0);
    call(rdram, ctx, sym::process_destroy, g.a0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_screen_fade_start, 0xA8),
    QV_FN(scene_fx_screen_fade_done, 0x10),
    QV_FN(frame_dissolve_attach, 0xD0),
    QV_FN(scene_fx_screen_fade_update, 0x120),
    QV_FN(scene_fx_screen_fade_hold, 0x58),
    QV_FN(frame_dissolve_end, 0x28))
// clang-format on

}  // namespace game::scene_script
