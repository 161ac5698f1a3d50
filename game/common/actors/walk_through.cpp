// The walk-through actor and the placement tool. The actor is a process that
// starts as kind actor 41, gives its parts their draw values, puts the player
// on the stored position and then walks the player with controller 1's stick,
// two units a frame, undoing what the collision probes reject and sending the
// player back to the stored position from a wall of attribute 6 or 7. The
// placement tool turns and moves the object of a child of the process at
// game_state +0x50, chosen with the D-pad, and prints its yaw and position.
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

namespace walk_through {

// game_state fields.
constexpr uint32_t kActorCounter = 0x104;
constexpr uint32_t kPlayerObject = 0xE0;
constexpr uint32_t kStoredPos = 0x198;
constexpr uint32_t kStoredYaw = 0x32;
constexpr uint32_t kStickFlag = 0x230;
constexpr uint32_t kHeadingOffset = 0x232;
constexpr uint32_t kProbePos = 0x374;
constexpr uint32_t kWallAttribute = 0x35A;
constexpr uint32_t kTouchedRecord = 0x38C;
constexpr uint32_t kToolParent = 0x50;

// Process, display object and model record fields.
constexpr uint32_t kProcessNumber = 0x35;
constexpr uint32_t kModelAnimation = 0x5C;
constexpr uint32_t kPartCount = 0x0C;
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kFirstChild = 0x08;
constexpr uint32_t kNextSibling = 0x00;
constexpr uint32_t kModelRecord = 0x2C;
constexpr uint32_t kSlotRecord = 0x30;
constexpr uint32_t kPosX = 0x04, kPosY = 0x08, kPosZ = 0x0C, kYaw = 0x12;
constexpr uint32_t kDrawValue = 0x70, kDrawWord = 0x6C;
constexpr uint32_t kTouchedMark = 0x90;

// Controller 1's pad record.
constexpr uint32_t kHeld = 0x02, kPressed = 0x04, kStickX = 0x06, kStickY = 0x08, kStickBits = 0x0A;
constexpr uint32_t kStickPushed = 0x0F00;
constexpr uint32_t kDUp = 0x0800, kDDown = 0x0400, kDLeft = 0x0200, kDRight = 0x0100;
constexpr uint32_t kCUp = 0x0008, kCDown = 0x0004, kCLeft = 0x0002, kCRight = 0x0001;

constexpr uint32_t kWalkKind = 41;
constexpr float kWalkStep = 2.0f;
constexpr float kFallStep = 2.0f;
constexpr uint32_t kQuarterTurn = 0x800, kAngleMask = 0x1FFF;
constexpr uint32_t kReturnWallA = 6, kReturnWallB = 7;

// The parts that take draw values, and their values: a float of the overlay's
// data (by index into its first or second block), or a fixed float.
constexpr uint32_t kLastValuedPart = 16;
constexpr uint32_t kDrawWordWide = 816, kDrawWordNarrow = 800, kDrawWordFirst = 16;
constexpr uint32_t kDrawBit = 0x2;

// The placement tool's text slots, their place and line height.
constexpr uint32_t kFirstTextSlot = 20, kTextX = 100, kTextY = 100, kLineHeight = 8;
constexpr uint32_t kFormatSize = 12;

uint32_t gs(uint32_t off) { return sym::game_state + off; }

// The draw value of part i (0..16).
float part_value(const Guest& g, uint32_t i) {
    const uint32_t a = sym::common::walk_part_values_a, b = sym::common::walk_part_values_b;
    switch (i) {
        case 0: return 50.0f;
        case 1: return g.F(b);
        case 2: return g.F(b + 4);
        case 3: return g.F(b + 8);
        case 4: return 9.5f;
        case 5:
        case 8: return g.F(b + 12);
        case 6:
        case 9: return g.F(a);
        case 7:
        case 10: return g.F(a + 4);
        case 11:
        case 14: return g.F(a + 8);
        case 12:
        case 15: return g.F(a + 12);
        default: return g.F(a + 16);  // 13 and 16
    }
}

uint32_t part_word(uint32_t i) {
    if (i == 0) return kDrawWordFirst;
    switch (i) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 10:
        case 13:
        case 16: return kDrawWordWide;
        default: return kDrawWordNarrow;
    }
}

void copy_position(const Guest& g, uint32_t to, uint32_t from) {
    for (uint32_t k = 0; k < 3; k++) g.w32(to + kPosX + 4 * k, g.u32(from + 4 * k));
}

// A segment probe against every attribute; on contact the model takes the
// position the probe leaves. True on contact.
bool probe_segment(uint8_t* rdram, MipsContext* ctx, uint32_t model, const float from[3]) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(from[0]).f14(from[1]).a(2, f32_bits(from[2])).a(3, f32_bits(g.f32(model + kPosX)));
    c.stackf(4, g.f32(model + kPosY)).stackf(5, g.f32(model + kPosZ));
    if (c.call(sym::collision_probe_any).v0() == 0) return false;
    copy_position(g, model, gs(kProbePos));
    return true;
}

// The child number placement_index of the tool's process (child 0 is never
// chosen), or 0 when it has fewer children.
uint32_t selected_child(const Guest& g, uint32_t index) {
    const uint32_t parent = g.u32(gs(kToolParent));
    if (parent == 0) return 0;
    uint32_t child = g.u32(parent + kFirstChild);
    for (uint32_t k = 0; k < index && child != 0; k++) child = g.u32(child + kNextSibling);
    return child;
}

float sine(uint8_t* rdram, MipsContext* ctx, int32_t angle) {
    return GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(angle)).call(sym::angle_sin).f0();
}
float cosine(uint8_t* rdram, MipsContext* ctx, int32_t angle) {
    return GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(angle)).call(sym::angle_cos).f0();
}

// Moves the record by the sine and cosine of its yaw: x by sx * sin, z by sz * cos.
void move_along_yaw(uint8_t* rdram, MipsContext* ctx, uint32_t q, float sx, float sz) {
    Guest g(rdram, ctx);
    g.wf32(q + kPosX, g.f32(q + kPosX) + sx * sine(rdram, ctx, g.s16(q + kYaw)));
    g.wf32(q + kPosZ, g.f32(q + kPosZ) + sz * cosine(rdram, ctx, g.s16(q + kYaw)));
}

void print(uint8_t* rdram, MipsContext* ctx, uint32_t line, uint32_t value) {
    GuestCall c(rdram, ctx);
    c.a(0, kFirstTextSlot + line).a(1, kTextX).a(2, kTextY + kLineHeight * line);
    c.a(3, sym::common::placement_tool_formats + kFormatSize * line).stack(4, value);
    c.call(sym::text_slot_compose);
}

}  // namespace walk_through

// Numbers the process and starts kind actor 41 on it, which goes on to the
// part values.
void walk_actor_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace walk_through;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t n = g.u16(gs(kActorCounter));
    g.w8(process + kProcessNumber, n);
    g.w16(gs(kActorCounter), n + 1);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kWalkKind).a(2, 0).a(3, 0).stack(4, sym::common::func_801DAC84_10A57D4);
    c.call(sym::actor_start_by_kind);
}

// Gives parts 0 to 16 of the model their draw value and draw word and every
// part draw bit 1, then goes on to the placement.
void func_801DAC84_10A57D4(uint8_t* rdram, MipsContext* ctx) {
    using namespace walk_through;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t animation = g.u32(process + kModelAnimation);
    for (uint32_t i = 0; i < g.u16(animation + kPartCount); i++) {
        const uint32_t model = g.u32(g.u32(objects + 4 * i) + kModelRecord);
        if (i <= kLastValuedPart) {
            g.wf32(model + kDrawValue, part_value(g, i));
            g.w16(model + kDrawWord, part_word(i));
        }
        g.w16(model + kDrawWord, g.u16(model + kDrawWord) | kDrawBit);
    }
    call(rdram, ctx, sym::process_goto, process, sym::common::walk_actor_place);
}

// Clears the placement tool's selection, puts the player on the stored
// position and yaw, and goes on to the walk.
void walk_actor_place(uint8_t* rdram, MipsContext* ctx) {
    using namespace walk_through;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(sym::common::placement_index, 0);
    const uint32_t model = g.u32(g.u32(gs(kPlayerObject)) + kModelRecord);
    copy_position(g, model, gs(kStoredPos));
    g.w16(model + kYaw, g.u16(gs(kStoredYaw)));
    call(rdram, ctx, sym::process_goto, process, sym::common::walk_actor_frame);
}

// One frame of the walk: out of the ground, two units down onto it, then two
// units along the stick (turned by the heading offset), each probed.
void walk_actor_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace walk_through;
    Guest g(rdram, ctx);
    const uint32_t model = g.u32(g.u32(gs(kPlayerObject)) + kModelRecord);

    GuestCall point(rdram, ctx);
    point.f12(g.f32(model + kPosX)).f14(g.f32(model + kPosY)).a(2, f32_bits(g.f32(model + kPosZ)));
    if (point.call(sym::collision_probe_b_any).v0() != 0) copy_position(g, model, gs(kProbePos));

    const float y0 = g.f32(model + kPosY);
    g.wf32(model + kPosY, y0 - kFallStep);
    const float above[3] = {g.f32(model + kPosX), y0, g.f32(model + kPosZ)};
    probe_segment(rdram, ctx, model, above);

    const float old[3] = {g.f32(model + kPosX), g.f32(model + kPosY), g.f32(model + kPosZ)};
    const uint32_t pad = sym::pad_record;
    if ((g.u16(pad + kStickBits) & kStickPushed) == 0) {
        g.w8(gs(kStickFlag), 0);
    } else {
        g.w8(gs(kStickFlag), 1);
        GuestCall atan(rdram, ctx);
        atan.f12(static_cast<float>(g.s16(pad + kStickY))).f14(static_cast<float>(-g.s16(pad + kStickX)));
        const uint32_t a = atan.call(sym::angle_atan2).v0();
        const uint32_t h = (a - kQuarterTurn + g.u16(gs(kHeadingOffset))) & kAngleMask;
        g.w16(model + kYaw, (kQuarterTurn - h) & kAngleMask);
        g.wf32(model + kPosX, g.f32(model + kPosX) + kWalkStep * cosine(rdram, ctx, static_cast<int32_t>(h)));
        g.wf32(model + kPosZ, g.f32(model + kPosZ) + kWalkStep * sine(rdram, ctx, static_cast<int32_t>(h)));
    }

    if (!probe_segment(rdram, ctx, model, old)) return;
    const uint32_t wall = g.u8(gs(kWallAttribute));
    if (wall != kReturnWallA && wall != kReturnWallB) return;
    g.w8(g.u32(gs(kTouchedRecord)) + kTouchedMark, wall);
    copy_position(g, model, gs(kStoredPos));
    g.w16(model + kYaw, g.u16(gs(kStoredYaw)));
}

// The placement tool of controller 1: D-up and D-down choose the child, D-left
// and D-right turn its object, the C buttons move it along its yaw, and its
// yaw, x and z are printed in text slots 20 to 22. Without a chosen child
// (fewer children than the index) nothing is turned, moved or printed.
void placement_tool_frame(uint8_t* rdram, MipsContext* ctx) {
    using namespace walk_through;
    Guest g(rdram, ctx);
    const uint32_t pad = sym::pad_record;
    uint32_t index = g.u8(sym::common::placement_index);
    if (g.u16(pad + kPressed) & kDUp) index = (index + 1) & 0xFF;
    if (g.u16(pad + kPressed) & kDDown) index = (index - 1) & 0xFF;
    if (index == 0) index = 1;
    g.w8(sym::common::placement_index, index);

    const uint32_t child = selected_child(g, index);
    if (child == 0 || g.u32(child + kFirstObject) == 0) return;
    const uint32_t q = g.u32(g.u32(child + kFirstObject) + kSlotRecord);
    if (q == 0) return;

    if (g.u16(pad + kHeld) & kDRight) g.w16(q + kYaw, g.u16(q + kYaw) + 1);
    if (g.u16(pad + kHeld) & kDLeft) g.w16(q + kYaw, g.u16(q + kYaw) - 1);
    if (g.u16(pad + kHeld) & kCRight) move_along_yaw(rdram, ctx, q, 1.0f, -1.0f);
    if (g.u16(pad + kHeld) & kCLeft) move_along_yaw(rdram, ctx, q, -1.0f, 1.0f);
    if (g.u16(pad + kHeld) & kCUp) move_along_yaw(rdram, ctx, q, 1.0f, 1.0f);
    if (g.u16(pad + kHeld) & kCDown) move_along_yaw(rdram, ctx, q, -1.0f, -1.0f);

    print(rdram, ctx, 0, static_cast<uint32_t>(static_cast<int32_t>(g.s16(q + kYaw))));
    print(rdram, ctx, 1, static_cast<uint32_t>(trunc_to_s32(g.f32(q + kPosX))));
    print(rdram, ctx, 2, static_cast<uint32_t>(trunc_to_s32(g.f32(q + kPosZ))));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(walk_actor_start, 0x54),
    QV_FN(func_801DAC84_10A57D4, 0x1EC),
    QV_FN(walk_actor_place, 0x78),
    QV_FN(walk_actor_frame, 0x2A8),
    QV_FN(placement_tool_frame, 0x2EC))
// clang-format on

}  // namespace game::common
