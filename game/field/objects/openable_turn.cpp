// The turn kind of the opening objects: four parts that open on a fixed frame
// schedule (one part slides forward, three rise, then turn apart) and close on
// the same schedule backwards, ending in their exact closed pose. While open
// the object has no collision model.
#include "game/kit.h"
#include "openable_parts.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace openable_turn {

using openable_parts::kFlagByte;
using openable_parts::kPosition;
using openable_parts::kState;
using openable_parts::kTimer;

constexpr uint32_t kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3;
constexpr uint32_t kParts = 4, kSlidingPart = 2;
constexpr uint32_t kModelTable = 206;
constexpr uint32_t kPartEntries[kParts] = {4, 5, 6, 7};
constexpr uint32_t kCollisionEntry = 8, kBoundEntry = 9;
constexpr uint32_t kSlotBound = 0x40;
// The display objects are made from a copy of the shared descriptor with
// another priority word.
constexpr uint32_t kDescriptorSize = 16, kDescriptorPriority = 4, kPriority = 0x80000C00;
constexpr uint32_t kOpenSound = 450, kCloseSound = 449;
constexpr int32_t kTurnStep = 204;
constexpr double kRiseStep = 0.5;
// The frames of the schedule (timer values); closing runs them backwards.
constexpr int32_t kSlideFrames = 2, kRiseFrom = 4, kRiseFrames = 4, kTurnFrom = 10, kTurnFrames = 20, kLastFrame = 30;
constexpr int32_t kCloseRiseFrom = 22, kCloseSlideFrom = 28;

struct Heading {
    float s, c;
};
Heading heading(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest g(rdram, ctx);
    const uint32_t yaw = static_cast<uint32_t>(g.s16(process + openable_parts::kYaw));
    const float s = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_sin).f0();
    const float c = GuestCall(rdram, ctx).a(0, yaw).call(sym::angle_cos).f0();
    return {s, c};
}

// Part 2's closed place: two units behind the object along its yaw.
void place_set_back(const Guest& g, uint32_t process, const Heading& h, float& x, float& z) {
    const double s = h.s, c = h.c;
    x = static_cast<float>(static_cast<double>(g.f32(process + kPosition)) - (s + s));
    z = static_cast<float>(static_cast<double>(g.f32(process + kPosition + 8)) - (c + c));
}

void init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    {
        GuestFrame frame(ctx, kDescriptorSize);
        for (uint32_t b = 0; b < kDescriptorSize; b += 4)
            g.w32(frame.addr(b), g.u32(sym::spawn_slot_object_descriptor + b));
        g.w32(frame.addr(kDescriptorPriority), kPriority);
        for (uint32_t i = 0; i < kParts; i++) call(rdram, ctx, sym::object_create, process, frame.addr());
    }
    // Only the parts that could be created are set up.
    const uint32_t count = call(rdram, ctx, sym::process_list_objects, process);
    const float x = g.f32(process + kPosition), y = g.f32(process + kPosition + 4), z = g.f32(process + kPosition + 8);
    const uint32_t yaw = g.u16(process + openable_parts::kYaw);
    for (uint32_t i = 0; i < kParts && i < count; i++) {
        if (i != kSlidingPart) {
            openable_parts::part_setup(rdram, ctx, process, objects, i, kModelTable, kPartEntries[i], {x, y, z, yaw});
            continue;
        }
        call(rdram, ctx, sym::object_set_model_entry, process, i, kModelTable, kPartEntries[i]);
        call(rdram, ctx, sym::model_table_resolve_entry, process, openable_parts::part_slot(g, objects, i) + kSlotBound,
             kModelTable, kBoundEntry);
        openable_parts::PartPlace at{0.0f, y, 0.0f, yaw};
        place_set_back(g, process, heading(rdram, ctx, process), at.x, at.z);
        openable_parts::part_finish(rdram, ctx, objects, i, at);
    }
    g.w32(process + openable_parts::kFlags, g.u32(process + openable_parts::kFlags) | openable_parts::kCollisionActive);
    g.w32(process + openable_parts::kCollisionModel,
          call(rdram, ctx, sym::model_table_entry_address, kModelTable, kCollisionEntry));
}

uint32_t slot(const Guest& g, uint32_t objects, uint32_t i) { return openable_parts::part_slot(g, objects, i); }

// Parts 1 and 2 turn by `step`, part 3 the other way (16-bit, not masked).
void turn_parts(const Guest& g, uint32_t objects, int32_t step) {
    for (uint32_t i = 1; i < kParts; i++) {
        const uint32_t at = slot(g, objects, i) + openable_parts::kSlotYaw;
        g.w16(at, static_cast<uint32_t>(g.s16(at) + (i == 3 ? -step : step)));
    }
}
void raise_parts(const Guest& g, uint32_t objects, double step) {
    for (uint32_t i = 1; i < kParts; i++) {
        const uint32_t at = slot(g, objects, i) + openable_parts::kSlotPosition + 4;
        g.wf32(at, static_cast<float>(static_cast<double>(g.f32(at)) + step));
    }
}
// Part 2 slides by one unit along the yaw (`sign` +1 forward, -1 back).
void slide(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects, double sign) {
    Guest g(rdram, ctx);
    const Heading h = heading(rdram, ctx, process);
    const uint32_t at = slot(g, objects, kSlidingPart) + openable_parts::kSlotPosition;
    g.wf32(at, static_cast<float>(static_cast<double>(g.f32(at)) + sign * static_cast<double>(h.s)));
    g.wf32(at + 8, static_cast<float>(static_cast<double>(g.f32(at + 8)) + sign * static_cast<double>(h.c)));
}

bool within(int32_t n, int32_t from, int32_t frames) { return n >= from && n < from + frames; }

void opening_frame(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects, int32_t n) {
    Guest g(rdram, ctx);
    if (within(n, 0, kSlideFrames)) {
        if (n == 0) call(rdram, ctx, sym::sound_play, kOpenSound);
        slide(rdram, ctx, process, objects, 1.0);
    } else if (within(n, kRiseFrom, kRiseFrames)) {
        raise_parts(g, objects, kRiseStep);
    } else if (within(n, kTurnFrom, kTurnFrames)) {
        turn_parts(g, objects, -kTurnStep);
    } else if (n == kLastFrame) {
        const uint32_t flag_byte = g.u32(process + kFlagByte);
        g.w8(process + kState, kOpen);
        g.w32(process + openable_parts::kCollisionModel, 0);
        g.w8(flag_byte, g.u8(flag_byte) | openable_parts::kFlagOpen);
        g.w8(flag_byte, g.u8(flag_byte) & ~openable_parts::kFlagMoving);
    }
}

void closing_frame(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects, int32_t n) {
    Guest g(rdram, ctx);
    if (within(n, 0, kTurnFrames)) {
        if (n == 0) {
            call(rdram, ctx, sym::sound_play, kCloseSound);
            g.w32(process + openable_parts::kCollisionModel,
                  call(rdram, ctx, sym::model_table_entry_address, kModelTable, kCollisionEntry));
        }
        turn_parts(g, objects, kTurnStep);
    } else if (within(n, kCloseRiseFrom, kRiseFrames)) {
        raise_parts(g, objects, -kRiseStep);
    } else if (within(n, kCloseSlideFrom, kSlideFrames)) {
        slide(rdram, ctx, process, objects, -1.0);
    } else if (n == kLastFrame) {
        // Every moved part back into its exact closed pose.
        const uint32_t yaw = g.u16(process + openable_parts::kYaw);
        const float y = g.f32(process + kPosition + 4);
        for (uint32_t i = 1; i < kParts; i++) {
            g.w16(slot(g, objects, i) + openable_parts::kSlotYaw, yaw);
            g.wf32(slot(g, objects, i) + openable_parts::kSlotPosition + 4, y);
        }
        float x = 0.0f, z = 0.0f;
        place_set_back(g, process, heading(rdram, ctx, process), x, z);
        const uint32_t at = slot(g, objects, kSlidingPart) + openable_parts::kSlotPosition;
        g.wf32(at, x);
        g.wf32(at + 8, z);
        const uint32_t flag_byte = g.u32(process + kFlagByte);
        g.w8(process + kState, kClosed);
        g.w8(flag_byte, g.u8(flag_byte) & ~(openable_parts::kFlagOpen | openable_parts::kFlagMoving));
    }
}

void update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t state = g.u8(process + kState);
    if (state == kOpening || state == kClosing) {
        const int32_t n = g.s16(process + kTimer);
        g.w16(process + kTimer, static_cast<uint32_t>(n + 1));
        if (state == kOpening)
            opening_frame(rdram, ctx, process, objects, n);
        else
            closing_frame(rdram, ctx, process, objects, n);
    }
    openable_parts::collision_pose(g, process);
}

}  // namespace openable_turn

void field_openable_turn_init(uint8_t* rdram, MipsContext* ctx) { openable_turn::init(rdram, ctx); }
void field_openable_turn_update(uint8_t* rdram, MipsContext* ctx) { openable_turn::update(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_openable_turn_init, 0x508),
    QV_FN(field_openable_turn_update, 0x434))
// clang-format on

}  // namespace game::field
