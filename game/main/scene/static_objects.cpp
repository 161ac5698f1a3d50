// Static object processes: a start handler puts one display object into the
// scene and hands the process to the empty handler, so the object stays until
// the process goes with its parent.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::static_objects {

namespace {

constexpr uint32_t kFirstObject = 0x24, kModelRecord = 0x2C;
// Model record fields.
constexpr uint32_t kResourceId = 0x00, kPosition = 0x04, kRotation = 0x10, kScale = 0x18, kDisplayList = 0x28;
// The remembered pose: position x, y, z and three angles, s16 each.
constexpr uint32_t kStoredPose = sym::game_state + 0x112, kStoredAngles = sym::game_state + 0x118;
constexpr uint32_t kStoredModelResource = 115;
constexpr uint32_t kStoredModelDisplayList = 0x03000210;

// The process's display object from the fixed descriptor, listed for the
// handler; returns it (0 when none was made).
uint32_t create_object(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const uint32_t object = call(rdram, ctx, sym::object_create_forward, process, sym::spawn_model_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    return object;
}

}  // namespace

// (process, object list) The empty state.
void handler_nop(uint8_t*, MipsContext*) {}

// (process, object list) Puts the plain object into the scene.
void plain_object_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    create_object(rdram, ctx, process);
    call(rdram, ctx, sym::process_goto, process, sym::handler_nop);
}

// (process, object list) Puts the fixed model into the scene at the pose
// remembered in the game state.
void stored_pose_model_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    create_object(rdram, ctx, process);
    const uint32_t object = g.u32(process + kFirstObject);
    if (object != 0) {
        const uint32_t rec = g.u32(object + kModelRecord);
        g.w16(rec + kResourceId, kStoredModelResource);
        g.w32(rec + kDisplayList, kStoredModelDisplayList);
        for (uint32_t i = 0; i < 3; i++) {
            g.wf32(rec + kPosition + 4 * i, static_cast<float>(g.s16(kStoredPose + 2 * i)));
            g.w16(rec + kRotation + 2 * i, g.u16(kStoredAngles + 2 * i));
        }
        const uint32_t root = g.u32(g.u32(sym::process_object_list) + kModelRecord);
        const uint32_t scale = g.u32(sym::stored_pose_model_scale);
        for (uint32_t i = 0; i < 3; i++) g.w32(root + kScale + 4 * i, scale);
    }
    call(rdram, ctx, sym::process_goto, process, sym::handler_nop);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_SHARED(func_801277B0_101FF80, 0xC, handler_nop),
    QV_FN(plain_object_start, 0x44),
    QV_FN(stored_pose_model_start, 0x118),
    QV_FN(handler_nop, 0x8))
// clang-format on

}  // namespace game::main::static_objects
