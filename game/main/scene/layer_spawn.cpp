// Process spawning by layer: the parent of a spawn comes from the layer
// parents of the game state, and a full layer refuses the spawn.
#include "game/kit.h"
#include "main/scene/shared_bodies.h"
#include "sym/main.h"

namespace game::main::layer_spawn {

namespace {

constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;
constexpr uint32_t kLayer0Parent = sym::game_state + 0x40;
constexpr uint32_t kEffectParent = sym::game_state + 0x44;
constexpr uint32_t kLayer1Parent = sym::game_state + 0x4C;
constexpr uint32_t kBodyParent = sym::game_state + 0x50;
constexpr uint32_t kLayer4Limit = sym::game_state + 0x22C;  // s32

constexpr uint32_t kNextSibling = 0x00, kFirstChild = 0x08;
constexpr uint32_t kStatus = 0x30;
constexpr uint32_t kLayer = 0x34;    // u8
constexpr uint32_t kGravity = 0x3E;  // u8
constexpr uint32_t kStandardGravity = 25;
constexpr uint32_t kSpawnedWithObject = 0x1;
constexpr uint32_t kModelRecord = 0x2C, kSlotRecord = 0x30;

constexpr uint32_t kExplicitLayer = 5, kFirstUncountedLayer = 9;

// Steps shared by the spawners: the descriptor words back into the caller's
// argument slots 1 to 3, the layer's parent, and the new process under it.
// Returns the process or 0; layer receives the layer byte.
uint32_t spawn_under_layer(uint8_t* rdram, MipsContext* ctx, uint32_t& layer) {
    Guest g(rdram, ctx);
    const uint32_t explicit_parent = g.a0();
    g.w32(g.sp() + 4, g.a1());
    g.w32(g.sp() + 8, g.a2());
    g.w32(g.sp() + 12, g.a3());
    layer = g.arg(6) & 0xFF;
    const uint32_t parent = call(rdram, ctx, sym::func_8012C3A0_1024B70, explicit_parent, layer);
    if (parent == 0) return 0;
    return call(rdram, ctx, sym::process_create_child, parent, g.sp() + 4);
}

// process_spawn with a display object of descriptor placed at slots 7 to 9,
// in the record at record_offset of the object.
void spawn_with_object(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor, uint32_t record_offset) {
    Guest g(rdram, ctx);
    uint32_t layer = 0;
    const uint32_t process = spawn_under_layer(rdram, ctx, layer);
    if (process == 0) {
        g.ret(0);
        return;
    }
    const uint32_t object = call(rdram, ctx, sym::object_create_forward, process, descriptor);
    if (object == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        g.ret(0);
        return;
    }
    const uint32_t rec = g.u32(object + record_offset);
    g.w32(rec + 0x04, g.arg(7));
    g.w32(rec + 0x08, g.arg(8));
    g.w32(rec + 0x0C, g.arg(9));
    g.w32(process + kStatus, g.u32(process + kStatus) | kSpawnedWithObject);
    g.w8(process + kGravity, kStandardGravity);
    g.w8(process + kLayer, layer);
    g.ret(process);
}

}  // namespace

// (process, object list) Ends the process.
void process_destroy_handler(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_destroy, g.a0());
}

// (explicit parent, layer) -> the parent process for the layer, or 0 when
// there is none or the layer is full.
void func_8012C3A0_1024B70(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t layer = g.a1() & 0xFF;
    if (layer >= kFirstUncountedLayer) {
        g.ret(g.u32(kSceneRoot));
        return;
    }
    if (layer == kExplicitLayer) {
        g.ret(g.a0());
        return;
    }
    int32_t limit = 999;
    uint32_t parent = 0;
    switch (layer) {
        case 0: parent = g.u32(kLayer0Parent); break;
        case 1: parent = g.u32(kLayer1Parent); break;
        case 2: parent = g.u32(kBodyParent); break;
        case 3: parent = g.u32(kEffectParent); break;
        case 4: parent = g.u32(kEffectParent), limit = g.s32(kLayer4Limit); break;
        case 6: parent = g.u32(kEffectParent), limit = 30; break;
        case 7: parent = g.u32(kBodyParent), limit = 48; break;
        default: parent = g.u32(kSceneRoot); break;
    }
    int32_t count = 0;
    if (parent != 0) {
        for (uint32_t child = g.u32(parent + kFirstChild); child != 0; child = g.u32(child + kNextSibling)) {
            if (g.u8(child + kLayer) == layer) count++;
        }
    }
    g.ret(limit < count ? 0 : parent);
}

// (explicit parent, descriptor by value, layer) -> the new process under the
// layer's parent, or 0.
void process_spawn(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t layer = 0;
    const uint32_t process = spawn_under_layer(rdram, ctx, layer);
    if (process != 0) {
        g.w8(process + kLayer, layer);
        g.w8(process + kGravity, kStandardGravity);
        g.w32(process + kStatus, 0);
    }
    g.ret(process);
}

// As process_spawn, with a display object that carries a model record placed
// at x, y, z.
void process_spawn_with_model(uint8_t* rdram, MipsContext* ctx) {
    spawn_with_object(rdram, ctx, sym::spawn_model_object_descriptor, kModelRecord);
}

// As process_spawn, with a display object that carries a slot record placed
// at x, y, z.
void process_spawn_with_slot(uint8_t* rdram, MipsContext* ctx) {
    spawn_with_object(rdram, ctx, sym::spawn_slot_object_descriptor, kSlotRecord);
}

// (code) The stop that callers take when a spawn they depend on failed: the
// code in the caller's argument slot and a word 0 at guest address 0.
void error_stop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(g.sp(), g.a0());
    g.w32(0, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_destroy_handler, 0x28),
    QV_FN(func_8012C3A0_1024B70, 0x130),
    QV_FN(process_spawn, 0x5C),
    QV_FN(process_spawn_with_model, 0xC4),
    QV_FN(process_spawn_with_slot, 0xC4),
    QV_FN(error_stop, 0xC))
// clang-format on

}  // namespace game::main::layer_spawn
