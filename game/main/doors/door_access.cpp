// The access check of an access-controlled door: the camera frames the door
// and a message is shown; a player with an access level walks up, uses the
// door and turns to it, and the door compares the player's level with its
// own. Enough opens the normal passage; too little, or no level at all,
// sends the player back and returns the door to idle.
#include "main/doors/door.h"
#include "sym/field.h"

namespace game::main {

namespace door_access {
using namespace door;

constexpr uint32_t kEndAction = 1, kWalkAction = 2, kUseAction = 3, kFaceAction = 4;
constexpr uint32_t kUsedSound = 990, kRefusedSound = 989;
constexpr uint32_t kShotId = 2592, kShotModeByte = 2, kShotModeWord = 1;
constexpr uint32_t kHalfTurn = 0x1000;
constexpr float kTurnFraction = 0.1f;
constexpr float kBackOff = 8.0f;

// The walk record of action 2.
constexpr uint32_t kApproachFlags = 0x1100, kBackOffFlags = 0x1102;
constexpr uint32_t kWalkAnimation = 0x01680003;
constexpr uint32_t kWalkFacing = 0x1000, kWalkCount = 90;
// The records of actions 3 and 4.
constexpr uint32_t kUseAnimation = 0x0168002D;
constexpr uint32_t kUseCount = 20;

// Starts action 2: a walk to (x, z) with the record's float, flags and facing.
void start_walk(uint8_t* rdram, MipsContext* ctx, float x, float z, uint32_t walk_float, uint32_t flags,
                uint32_t facing) {
    const Guest g(rdram, ctx);
    GuestFrame f(ctx, 32);
    for (uint32_t i = 0; i < 32; i += 4) g.w32(f.addr(i), 0);
    g.wf32(f.addr(0x00), x);
    g.wf32(f.addr(0x04), z);
    g.w32(f.addr(0x08), g.u32(walk_float));
    g.w16(f.addr(0x0C), flags);
    g.w32(f.addr(0x10), kWalkAnimation);
    g.wf32(f.addr(0x14), 1.0f);
    g.w16(f.addr(0x18), facing);
    g.w16(f.addr(0x1A), kWalkCount);
    call(rdram, ctx, sym::common::player_action_start, kWalkAction, f.addr());
}

// Starts action 3 or 4: the word at +0, the door animation and a rate, and
// for action 3 a count.
void start_use(uint8_t* rdram, MipsContext* ctx, uint32_t action, uint32_t first, float rate, uint32_t count) {
    const Guest g(rdram, ctx);
    GuestFrame f(ctx, 32);
    for (uint32_t i = 0; i < 32; i += 4) g.w32(f.addr(i), 0);
    g.w16(f.addr(0x00), first);
    g.w32(f.addr(0x04), kUseAnimation);
    g.wf32(f.addr(0x08), rate);
    if (action == kUseAction) g.w16(f.addr(0x0C), count);
    call(rdram, ctx, sym::common::player_action_start, action, f.addr());
}

bool message_idle(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::message_is_idle) != 0; }
bool action_running(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::common::player_action_current) != 0;
}
uint32_t access_level(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::state_byte_16_get) & 0xFF; }

void go(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, door, handler);
}

uint32_t player_model(const Guest& g) { return g.u32(g.u32(gs(kPlayerObject)) + kRecord); }

}  // namespace door_access

// (door, leaves) The camera frames the door and the prompt is shown.
void door_access_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0(), leaves = g.a1();
    call(rdram, ctx, sym::door_camera_place, door, leaves);
    call(rdram, ctx, sym::message_window_open, sym::door_access_prompt_text);
    go(rdram, ctx, door, sym::door_access_message);
}

// (door, leaves) Once the prompt has closed: the approach with an access
// level, the back-off without one.
void door_access_message(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (!message_idle(rdram, ctx)) return;
    go(rdram, ctx, door, access_level(rdram, ctx) != 0 ? sym::door_access_approach : sym::door_access_back_off);
}

// (door, leaves) The walk to a point in front of the first leaf on the
// player's side, half the door's depth plus 2.5 away from it.
void door_access_approach(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (!message_idle(rdram, ctx)) return;
    const uint32_t leaf = first_leaf(g, door);
    const int32_t yaw = g.s16(leaf + kLeafYaw);
    const uint32_t facing = g.u8(door + kSide) == 1 ? static_cast<uint32_t>(yaw) : (yaw + kHalfTurn) & 0x1FFF;
    const double d = static_cast<double>(static_cast<float>(g.u16(kind_row(g, door) + kRowDepth))) * 0.5 + 2.5;
    const double s = sine(rdram, ctx, facing), c = cosine(rdram, ctx, facing);
    const float x = static_cast<float>(g.f32(leaf + kLeafX) + d * s);
    const float z = static_cast<float>(g.f32(leaf + kLeafZ) + d * c);
    start_walk(rdram, ctx, x, z, sym::door_approach_walk_float, kApproachFlags, 0);
    go(rdram, ctx, door, sym::door_access_use);
}

// (door, leaves) Once the walk has ended: the player uses the door.
void door_access_use(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (action_running(rdram, ctx)) return;
    start_use(rdram, ctx, kUseAction, 0, 1.0f, kUseCount);
    go(rdram, ctx, door, sym::door_access_face);
}

// (door, leaves) Turns the player a tenth of the way toward the door every
// frame; once the use has ended, the second animation.
void door_access_face(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    const int32_t leaf_yaw = g.s16(first_leaf(g, door) + kLeafYaw);
    const uint32_t target = g.u8(door + kSide) == 1 ? (leaf_yaw + kHalfTurn) & 0x1FFF : static_cast<uint32_t>(leaf_yaw);
    const uint32_t model = player_model(g);
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(static_cast<int32_t>(g.s16(model + kModelYaw)))).a(1, target);
    c.a(2, f32_bits(kTurnFraction)).call(sym::field::angle_lerp_shortest);
    g.w16(model + kModelYaw, c.v0());
    if (action_running(rdram, ctx)) return;
    start_use(rdram, ctx, kFaceAction, kWalkFacing, 3.0f, 0);
    go(rdram, ctx, door, sym::door_access_check);
}

// (door, leaves) Once the animations have ended: the door's sound, then the
// passage when the player's level reaches the door's, else the refusal.
void door_access_check(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (action_running(rdram, ctx)) return;
    call(rdram, ctx, sym::sound_play, kUsedSound);
    if (access_level(rdram, ctx) < g.u8(door + kAccessLevel)) {
        go(rdram, ctx, door, sym::door_access_refuse);
        return;
    }
    call(rdram, ctx, sym::common::player_action_signal_take);
    go(rdram, ctx, door, sym::door_leave_request);
}

// (door, leaves) The refusal's sound and message.
void door_access_refuse(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    call(rdram, ctx, sym::sound_play, kRefusedSound);
    call(rdram, ctx, sym::message_window_open, sym::door_access_refused_text);
    go(rdram, ctx, door, sym::door_access_refuse_wait);
}

// (door, leaves) Once the refusal's message has closed: the back-off.
void door_access_refuse_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (!message_idle(rdram, ctx)) return;
    go(rdram, ctx, door, sym::door_access_back_off);
}

// (door, leaves) The walk 8.0 straight back from the player's own facing.
void door_access_back_off(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    const uint32_t model = player_model(g);
    const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(model + kModelYaw)));
    const float s = sine(rdram, ctx, yaw), c = cosine(rdram, ctx, yaw);
    const float x = g.f32(model + kModelX) - kBackOff * s;
    const float z = g.f32(model + kModelZ) - kBackOff * c;
    start_walk(rdram, ctx, x, z, sym::door_back_off_walk_float, kBackOffFlags, kWalkFacing);
    go(rdram, ctx, door, sym::door_access_end);
}

// (door, leaves) Once the back-off has ended: the scripted action ends, the
// camera holds its present view, the passage bit is cleared and the door
// waits again.
void door_access_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_access;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (action_running(rdram, ctx)) return;
    call(rdram, ctx, sym::common::player_action_start, kEndAction, 0);
    const uint32_t cam = g.u32(g.u32(gs(kCameraObject)) + kRecord);
    ShotPoints s{};
    for (uint32_t i = 0; i < 3; i++) {
        s.eye[i] = g.f32(cam + kEye + 4 * i);
        s.at[i] = g.f32(cam + kLookAt + 4 * i);
    }
    camera_shot(rdram, ctx, sym::door_access_shot, kShotId, door, kShotModeByte, kShotModeWord, s);
    g.w8(gs(kPassage), g.u8(gs(kPassage)) & ~1u);
    go(rdram, ctx, door, sym::door_idle);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(door_access_start, 0x48),
    QV_FN(door_access_message, 0x60),
    QV_FN(door_access_approach, 0x1DC),
    QV_FN(door_access_use, 0x68),
    QV_FN(door_access_face, 0xDC),
    QV_FN(door_access_check, 0x7C),
    QV_FN(door_access_refuse, 0x44),
    QV_FN(door_access_refuse_wait, 0x38),
    QV_FN(door_access_back_off, 0xE0),
    QV_FN(door_access_end, 0xE4))
// clang-format on

}  // namespace game::main
