// Effects that run until the area script stops them: the looping flipbook,
// which cycles through forty images of model table 733, and the sign, whose
// images, visibility and end follow a small command sequence. Each gets a
// handle, an index into a table of 32 run words of its kind; its per-frame
// state ends the process once its run word is 0. Handles are given out in
// order from 0 and come back only after a reset.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "scene_script/effects/fx_slot.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace handle_tracked_looping_effects_detail {

constexpr uint32_t kHandles = 32;

// Work area of both kinds: eight floats (position, rotations in degrees,
// scale x and y), then the handle, the sign's sequence number and variant,
// and the step or frame counter (bytes).
constexpr uint32_t kWorkFloats = 0x90, kWorkFloatCount = 8;
constexpr uint32_t kHandle = 0xB0, kSequence = 0xB1, kVariant = 0xB2, kStep = 0xB3;

constexpr uint32_t kLoopImageTable = 733, kLoopImages = 40;
constexpr uint32_t kSignImageTable = 1084;

// The camera path a loop start pushes, unscaled.
constexpr uint32_t kLoopCameraPath = 2, kLoopPathScaling = 0;

// The sign's commands: show image 0, 1 or 2; hide; end; start the sequence again.
constexpr uint32_t kShowLast = 2, kHide = 3, kEnd = 4, kRestart = 5;

void clear_runs(const Guest& g, uint32_t table) {
    for (uint32_t i = 0; i < kHandles; i++) g.w32(table + 4 * i, 0);
}

// Ends the process when the run word of its handle is 0.
void end_when_stopped(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t runs) {
    Guest g(rdram, ctx);
    if (g.u32(runs + 4 * g.u8(process + kHandle)) == 0) call(rdram, ctx, sym::process_destroy, process);
}

}  // namespace handle_tracked_looping_effects_detail

// Every sign ends at its next update; the handle count stays.
void scene_fx_sign_table_clear(uint8_t* rdram, MipsContext* ctx) {
    namespace d = handle_tracked_looping_effects_detail;
    d::clear_runs(Guest(rdram, ctx), sym::scene_script::scene_fx_sign_runs);
}

// Every looping flipbook ends at its next update; handles start again at 0.
void scene_fx_loop_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = handle_tracked_looping_effects_detail;
    Guest g(rdram, ctx);
    d::clear_runs(g, sym::scene_script::scene_fx_loop_runs);
    g.w32(sym::scene_script::scene_fx_loop_count, 0);
}

// a0: the word that receives the handle; a1, a2, a3: position; stack words 4
// to 6: rotations in degrees; 7 and 8: scale x and y (floats). A looping
// flipbook, and camera path 2 pushed unscaled. v0 = 1 with the handle stored;
// 0 with nothing changed when no process was free or all 32 handles are
// given out since the last reset.
void scene_fx_loop_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = handle_tracked_looping_effects_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t count = g.u32(ss::scene_fx_loop_count);
    if (count >= d::kHandles) {
        g.ret(0);
        return;
    }
    const uint32_t handle_word = g.a0();
    uint32_t floats[d::kWorkFloatCount];
    for (uint32_t i = 0; i < d::kWorkFloatCount; i++) floats[i] = g.arg(i + 1);
    const uint32_t process = effect_spawn::spawn(rdram, ctx, ss::scene_fx_loop_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    for (uint32_t i = 0; i < d::kWorkFloatCount; i++) g.w32(process + d::kWorkFloats + 4 * i, floats[i]);
    g.w8(process + d::kStep, 0);
    g.w8(process + d::kHandle, count);
    g.w32(ss::scene_fx_loop_runs + 4 * count, 1);
    g.w32(handle_word, count);
    g.w32(ss::scene_fx_loop_count, count + 1);
    call(rdram, ctx, sym::script_library::camera_path_push, d::kLoopCameraPath, d::kLoopPathScaling);
    g.ret(1);
}

// a0: a handle. v0 = 1 and that looping flipbook ends at its next update when
// the handle lies in 0 to 31 and was given out since the last reset; else 0.
void scene_fx_loop_stop(uint8_t* rdram, MipsContext* ctx) {
    namespace d = handle_tracked_looping_effects_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const int32_t handle = static_cast<int32_t>(g.a0());
    if (handle < 0 || handle >= static_cast<int32_t>(d::kHandles) ||
        handle >= static_cast<int32_t>(g.u32(ss::scene_fx_loop_count))) {
        g.ret(0);
        return;
    }
    g.w32(ss::scene_fx_loop_runs + 4 * static_cast<uint32_t>(handle), 0);
    g.ret(1);
}

// Every looping flipbook ends at its next update; the handle count stays.
void scene_fx_loop_table_clear(uint8_t* rdram, MipsContext* ctx) {
    namespace d = handle_tracked_looping_effects_detail;
    d::clear_runs(Guest(rdram, ctx), sym::scene_script::scene_fx_loop_runs);
}

// The sign's frame: one command of its sequence, then the end once its run
// word is 0 (which command 4 clears itself).
void func_801C9E80_11D44A0(uint8_t* rdram, MipsContext* ctx) {
    namespace d = handle_tracked_looping_effects_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t object = g.u32(g.a1());
    const uint32_t step = g.u8(process + d::kStep);
    g.w8(process + d::kStep, step + 1);
    const uint32_t sequence = g.u32(ss::scene_fx_sign_sequences + 4 * g.u8(process + d::kSequence));
    const uint32_t command = g.u32(sequence + 4 * step);
    const uint32_t images = g.u8(process + d::kVariant) != 0 ? ss::scene_fx_sign_images_1 : ss::scene_fx_sign_images_0;
    if (command <= d::kShowLast) {
        g.w8(object + fx_slot::kVisible, 1);
        fx_slot::resolve_texture(rdram, ctx, process, g.u32(object + fx_slot::kSlot), d::kSignImageTable,
                                 g.u32(images + 4 * command));
    } else if (command == d::kHide) {
        g.w8(object + fx_slot::kVisible, 0);
    } else if (command == d::kEnd) {
        g.w32(ss::scene_fx_sign_runs + 4 * g.u8(process + d::kHandle), 0);
    } else if (command == d::kRestart) {
        g.w8(process + d::kStep, 0);
    }
    d::end_when_stopped(rdram, ctx, process, ss::scene_fx_sign_runs);
}

// The looping flipbook's frame: image counter mod 40 (the byte counter wraps
// after 255), no turning; the end once its run word is 0.
void fx_sprite_733_update(uint8_t* rdram, MipsContext* ctx) {
    namespace d = handle_tracked_looping_effects_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t counter = g.u8(process + d::kStep);
    g.w8(process + d::kStep, counter + 1);
    const uint32_t slot = g.u32(g.u32(g.a1()) + fx_slot::kSlot);
    fx_slot::resolve_texture(rdram, ctx, process, slot, d::kLoopImageTable,
                             g.u32(ss::scene_fx_loop_images + 4 * (counter % d::kLoopImages)));
    d::end_when_stopped(rdram, ctx, process, ss::scene_fx_loop_runs);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_sign_table_clear, 0x30),
    QV_FN(scene_fx_loop_reset, 0x34),
    QV_FN(scene_fx_loop_start, 0xDC),
    QV_FN(scene_fx_loop_stop, 0x48),
    QV_FN(scene_fx_loop_table_clear, 0x30),
    QV_FN(func_801C9E80_11D44A0, 0x170),
    QV_FN(fx_sprite_733_update, 0x88))
// clang-format on

}  // namespace game::scene_script
