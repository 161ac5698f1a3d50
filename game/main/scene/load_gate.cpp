// The load gate: at most one staged resource load makes progress per frame,
// and an unfinished one keeps its owner until it is done. Group spawn and
// group release requests wait for a frame without loads or releases, and a
// released process hands its model files to a releaser that frees them later.
#include "load_gate.h"

#include "boot/process/process.h"
#include "dirura/lookup.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace gate {

// Fields of game_state.
constexpr uint32_t kSceneIndex = 0x04;
constexpr uint32_t kLoadPending = 0x181;
constexpr uint32_t kLoadPendingLast = 0x182;
constexpr uint32_t kReleaseMask = 0x184;
constexpr uint32_t kRelease = 0x186;
constexpr uint32_t kReleaseLast = 0x187;
constexpr uint32_t kOwner = 0x188;
constexpr uint32_t kGroupValue = 0x1114;

// Fields of staged_load_state.
constexpr uint32_t kStagedWork = 0x30;
constexpr uint32_t kToSharedBlock = 0x5F;

constexpr uint32_t kBudget = 0x3000;

// Fields of a gated process.
constexpr uint32_t kWorkFlags = 0x2C;
constexpr uint32_t kModelId = 0x36;
constexpr uint32_t kSpawnRecord = 0x38;
constexpr uint32_t kGroupMask = 0x72;
constexpr uint32_t kReleaseHandler = 0x8C;
constexpr uint32_t kReleaserWait = 0x90;
constexpr uint32_t kResourcesReady = 0x8000;

constexpr uint32_t kReleaserLayer = 3;

uint32_t gs(uint32_t off) { return sym::game_state + off; }

// The owner test of the gate: a caller other than the owner of an unfinished
// load is turned away; the owner takes the gate back.
bool owner_admitted(const Guest& g, uint32_t caller) {
    const uint32_t owner = g.u32(gs(kOwner));
    if (owner == 0) return true;
    if (owner != caller) return false;
    g.w32(gs(kOwner), 0);
    return true;
}

// The rest of the gate entry: closed once a load waited or progressed this
// frame, and while the staged loader has more post-load work than a budget.
bool gate_open(const Guest& g) {
    if (g.u8(gs(kLoadPending)) != 0) return false;
    if (g.u32(sym::staged_load_state + kStagedWork) > kBudget) {
        g.w8(gs(kLoadPending), 1);
        return false;
    }
    return true;
}

// Resource file `which` (0 first, 1 second) of model-table id k.
uint32_t model_file(const Guest& g, uint32_t k, uint32_t which) {
    return g.u16(g.u32(g.u32(sym::model_table - 4 + 4 * k)) + 2 * which);
}

// One model file through the staged loader; false (and the gate kept by the
// process) while it is still arriving.
bool model_file_ready(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t file) {
    Guest g(rdram, ctx);
    if (file == 0 || call(rdram, ctx, sym::resource_load_staged, file, kBudget) == 1) return true;
    g.w8(gs(kLoadPending), 1);
    g.w32(gs(kOwner), p);
    return false;
}

// The model files of a gated process under the given group mask (steps shared
// by the two process loads); 1 when they are ready.
uint32_t process_model_files_load(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t handler, uint32_t mask) {
    Guest g(rdram, ctx);
    if (!owner_admitted(g, p)) return 0;
    const uint32_t k = g.u16(p + kModelId);
    if (k == 0) {
        g.w32(p + kReleaseHandler, handler);
        g.w32(p + kWorkFlags, g.u32(p + kWorkFlags) | kResourcesReady);
        g.w16(p + kGroupMask, mask);
        return 1;
    }
    if (!gate_open(g)) return 0;
    g.w16(p + kGroupMask, mask);
    if (g.u32(p + kReleaseHandler) == 0 && !model_file_ready(rdram, ctx, p, model_file(g, k, 0))) return 0;
    g.w32(p + kReleaseHandler, handler);
    if (!model_file_ready(rdram, ctx, p, model_file(g, k, 1))) return 0;
    g.w32(p + kWorkFlags, g.u32(p + kWorkFlags) | kResourcesReady);
    return 1;
}

}  // namespace gate

// Once per frame from the main loop: this frame's load and release marks
// become last frame's; a release mask lapses after a frame without releases.
void scene_load_gate_update(uint8_t* rdram, MipsContext* ctx) {
    using gate::gs;
    Guest g(rdram, ctx);
    g.w8(gs(gate::kLoadPendingLast), g.u8(gs(gate::kLoadPending)) != 0 ? 1 : 0);
    g.w8(gs(gate::kLoadPending), 0);
    if (g.u8(gs(gate::kRelease)) != 0) {
        g.w8(gs(gate::kReleaseLast), 1);
    } else {
        g.w8(gs(gate::kReleaseLast), 0);
        g.w16(gs(gate::kReleaseMask), 0);
    }
    g.w8(gs(gate::kRelease), 0);
}

// Requests the spawn of a group of the scene's second spawn list: refused
// while a load or a release was pending in the frame before.
void spawn_group_request(uint8_t* rdram, MipsContext* ctx) {
    using gate::gs;
    Guest g(rdram, ctx);
    const uint32_t mask = g.a0() & 0xFFFF;
    g.w16(gs(gate::kGroupValue), g.a1());
    if (g.u8(gs(gate::kLoadPendingLast)) != 0 || g.u8(gs(gate::kReleaseLast)) != 0) {
        g.ret(0);
        return;
    }
    g.w8(gs(gate::kLoadPendingLast), 1);
    g.w8(gs(gate::kLoadPending), 1);
    call(rdram, ctx, sym::func_801266B8_101EE88, g.u16(gs(gate::kSceneIndex)), mask);
    g.ret(1);
}

// Requests the release of a group, on the same condition as a spawn.
void release_group_request(uint8_t* rdram, MipsContext* ctx) {
    using gate::gs;
    Guest g(rdram, ctx);
    if (g.u8(gs(gate::kLoadPendingLast)) != 0 || g.u8(gs(gate::kReleaseLast)) != 0) {
        g.ret(0);
        return;
    }
    g.w8(gs(gate::kReleaseLast), 1);
    g.w8(gs(gate::kRelease), 1);
    g.w16(gs(gate::kReleaseMask), g.a0());
    g.ret(1);
}

void load_busy_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(gate::gs(gate::kLoadPendingLast)));
}

// A file through the gate for an owner (a process or another non-zero token);
// with `shared` set a staged load goes to the shared load block. 1 when the
// file is ready, 0 to try again next frame.
void resource_load_gated(uint8_t* rdram, MipsContext* ctx) {
    using gate::gs;
    Guest g(rdram, ctx);
    const uint32_t owner = g.a0(), file = g.a1() & 0xFFFF, shared = g.a2() & 0xFF;
    if (!gate::owner_admitted(g, owner) || !gate::gate_open(g)) {
        g.ret(0);
        return;
    }
    const uint32_t destination = sym::staged_load_state + gate::kToSharedBlock;
    if (shared != 0) g.w8(destination, 1);
    const uint32_t r = call(rdram, ctx, sym::resource_load_staged, file, gate::kBudget);
    g.w8(destination, 0);
    if (r == 1) {
        g.ret(1);
        return;
    }
    g.w8(gs(gate::kLoadPending), 1);
    g.w32(gs(gate::kOwner), owner);
    g.ret(0);
}

// The model files of model id a3 for process a0 in group a2, with a1 the
// handler it is switched to when its group is released.
void process_model_load_gated(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    g.w16(p + gate::kModelId, g.a3());
    g.ret(gate::process_model_files_load(rdram, ctx, p, g.a1(), g.a2() & 0xFFFF));
}

// The model files of process a0 in the group of its spawn record; a record
// without a group needs nothing.
void process_resource_load_gated(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    const uint32_t mask = g.u16(g.u32(p + gate::kSpawnRecord) + 0x1E);
    if (mask == 0) {
        g.ret(1);
        return;
    }
    g.ret(gate::process_model_files_load(rdram, ctx, p, g.a1(), mask));
}

// The gate as a new scene finds it: nothing pending, released or owned.
void load_gate_reset(uint8_t* rdram, MipsContext* ctx) {
    using gate::gs;
    Guest g(rdram, ctx);
    g.w8(gs(gate::kLoadPending), 0);
    g.w8(gs(gate::kLoadPendingLast), 0);
    g.w16(gs(gate::kReleaseMask), 0);
    g.w8(gs(gate::kRelease), 0);
    g.w8(gs(gate::kReleaseLast), 0);
    g.w32(gs(gate::kOwner), 0);
}

void release_busy_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(gate::gs(gate::kReleaseLast)));
}

namespace gate {

// The releaser's descriptor is cartridge data: its main handler is whatever
// address the cartridge gives, and the releaser step answers there. Bound the
// first time a releaser is made, unless a routine already lives there.
void bind_releaser_step(const Guest& g) {
    const uint32_t handler = g.u32(sym::releaser_descriptor + boot::process_descriptor::main_handler);
    if (handler == 0 || dirura::lookup_mapped(handler) != nullptr) return;
    register_function_override(handler, resource_releaser_step);
}

// Ends a released process and leaves a releaser that frees its model's files
// five frames later.
void release_and_leave_releaser(uint8_t* rdram, MipsContext* ctx, uint32_t p) {
    Guest g(rdram, ctx);
    g.w8(gs(kRelease), 1);
    const uint32_t k = g.u16(p + kModelId);
    call(rdram, ctx, sym::process_destroy, p);
    if (k == 0) return;
    bind_releaser_step(g);
    GuestCall c(rdram, ctx);
    c.a(0, p);
    for (uint32_t i = 0; i < 5; i++) c.a(1 + i, g.u32(sym::releaser_descriptor + 4 * i));
    c.a(6, kReleaserLayer);
    const uint32_t r = c.call(sym::process_spawn).v0();
    if (r == 0) return;
    g.w16(r + kModelId, k);
    g.w16(r + kReleaserWait, 5);
}

}  // namespace gate

// Release handler of a gated process.
void process_release_deferred(uint8_t* rdram, MipsContext* ctx) {
    gate::release_and_leave_releaser(rdram, ctx, static_cast<uint32_t>(ctx->r4));
}

// The release handler of kind actors: the actor's kind slot is freed first.
void actor_release_deferred(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t p = static_cast<uint32_t>(ctx->r4);
    call(rdram, ctx, sym::actor_slot_release, p);
    gate::release_and_leave_releaser(rdram, ctx, p);
}

// Main handler of a releaser: keeps the release mark up while it waits, then
// frees both files of its model and ends.
void resource_releaser_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t p = g.a0();
    g.w8(gate::gs(gate::kRelease), 1);
    const uint32_t wait = g.u16(p + gate::kReleaserWait);
    g.w16(p + gate::kReleaserWait, wait - 1);
    if (wait != 0) return;
    const uint32_t k = g.u16(p + gate::kModelId);
    for (uint32_t which = 0; which < 2; which++) {
        const uint32_t file = gate::model_file(g, k, which);
        if (file != 0) call(rdram, ctx, sym::resource_release, file);
    }
    call(rdram, ctx, sym::process_destroy, p);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(scene_load_gate_update, 0x74),
    QV_FN(spawn_group_request, 0x60),
    QV_FN(release_group_request, 0x4C),
    QV_FN(load_busy_get, 0xC),
    QV_FN(resource_load_gated, 0x108),
    QV_FN(process_model_load_gated, 0x1AC),
    QV_FN(process_resource_load_gated, 0x1C8),
    QV_FN(process_release_deferred, 0x90),
    QV_FN(actor_release_deferred, 0xAC))
// clang-format on

}  // namespace game::main
