// The lift kind of the opening objects: a base and an upper part that rises
// 8.0 above it to open and sinks back to close, with one collision model while
// closed and another once open.
#include "game/kit.h"
#include "openable_parts.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace openable_lift {

using openable_parts::kFlagByte;
using openable_parts::kPosition;
using openable_parts::kState;
using openable_parts::kTimer;

constexpr uint32_t kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3;
constexpr uint32_t kBaseEntry = 3, kUpperEntry = 4, kClosedCollision = 5, kOpenCollision = 6;
constexpr uint32_t kRaiseSound = 276, kLowerSound = 277;
constexpr float kLiftHeight = 8.0f;
constexpr uint32_t kParts = 2;

void init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    for (uint32_t i = 0; i < kParts; i++)
        call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor);
    // Only the parts that could be created are set up.
    const uint32_t count = call(rdram, ctx, sym::process_list_objects, process);
    const openable_parts::PartPlace at{g.f32(process + kPosition), g.f32(process + kPosition + 4),
                                       g.f32(process + kPosition + 8), g.u16(process + openable_parts::kYaw)};
    const uint32_t entries[kParts] = {kBaseEntry, kUpperEntry};
    for (uint32_t i = 0; i < kParts && i < count; i++) {
        openable_parts::part_setup(rdram, ctx, process, objects, i, openable_parts::kModelTable, entries[i], at);
    }
    g.w32(process + openable_parts::kFlags, g.u32(process + openable_parts::kFlags) | openable_parts::kCollisionActive);
    g.w32(process + openable_parts::kCollisionModel, openable_parts::collision_model(rdram, ctx, kClosedCollision));
    if ((g.u8(g.u32(process + kFlagByte)) & openable_parts::kFlagOpen) == 0) return;
    g.w8(process + kState, kOpen);
    if (count > 1)
        g.wf32(openable_parts::part_slot(g, objects, 1) + openable_parts::kSlotPosition + 4, at.y + kLiftHeight);
    g.w32(process + openable_parts::kCollisionModel, openable_parts::collision_model(rdram, ctx, kOpenCollision));
}

void clear_timer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(g.a0() + kTimer, 0);
}

// The first frame of a move plays its sound; the timer counts the frames.
void count_frame(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t sound) {
    Guest g(rdram, ctx);
    if (g.s16(process + kTimer) == 0) call(rdram, ctx, sym::sound_play, sound);
    g.w16(process + kTimer, g.u16(process + kTimer) + 1);
}

void update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t flag_byte = g.u32(process + kFlagByte);
    const uint32_t upper = openable_parts::part_slot(g, objects, 1) + openable_parts::kSlotPosition + 4;
    const float y = g.f32(process + kPosition + 4);
    switch (g.u8(process + kState)) {
        case kOpening: {
            count_frame(rdram, ctx, process, kRaiseSound);
            const float y1 = static_cast<float>(static_cast<double>(g.f32(upper)) +
                                                g.f64(sym::field::field_openable_lift_rise_step));
            g.wf32(upper, y1);
            if (y1 >= y + kLiftHeight) {
                g.w8(process + kState, kOpen);
                g.w32(process + openable_parts::kCollisionModel,
                      openable_parts::collision_model(rdram, ctx, kOpenCollision));
                g.w8(flag_byte, g.u8(flag_byte) | openable_parts::kFlagOpen);
                g.w8(flag_byte, g.u8(flag_byte) & ~openable_parts::kFlagMoving);
            }
            break;
        }
        case kClosing: {
            count_frame(rdram, ctx, process, kLowerSound);
            const float y1 = static_cast<float>(static_cast<double>(g.f32(upper)) -
                                                g.f64(sym::field::field_openable_lift_fall_step));
            g.wf32(upper, y1);
            if (y >= y1) {
                g.wf32(upper, y);
                g.w8(process + kState, kClosed);
                g.w32(process + openable_parts::kCollisionModel,
                      openable_parts::collision_model(rdram, ctx, kClosedCollision));
                g.w8(flag_byte, g.u8(flag_byte) & ~(openable_parts::kFlagOpen | openable_parts::kFlagMoving));
            }
            break;
        }
        default: break;
    }
    openable_parts::collision_pose(g, process);
}

}  // namespace openable_lift

void field_openable_lift_init(uint8_t* rdram, MipsContext* ctx) { openable_lift::init(rdram, ctx); }
void field_openable_clear_timer(uint8_t* rdram, MipsContext* ctx) { openable_lift::clear_timer(rdram, ctx); }
void field_openable_lift_update(uint8_t* rdram, MipsContext* ctx) { openable_lift::update(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_openable_lift_init, 0x2BC),
    QV_FN(field_openable_clear_timer, 0x8),
    QV_SHARED(func_80202BE8_10CCCA8, 0x8, field_openable_clear_timer),
    QV_FN(field_openable_lift_update, 0x1A4))
// clang-format on

}  // namespace game::field
