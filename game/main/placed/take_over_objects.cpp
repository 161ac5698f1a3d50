// Take-over objects: the access terminals and the message point. When the
// player stands close in front of one and faces it, the object takes the
// player over, walks the player to a spot in front of it and turns the player
// toward it, shows its message (a terminal also raises the door access level
// for a player holding the access item, with an animation and a second
// message), then hands control back and re-arms once the player has walked
// away.
#include "game/kit.h"
#include "main/placed/placed_object.h"
#include "main/scene/placement.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main::take_over_objects {

using namespace placed;

namespace {

constexpr uint32_t kSpawnRadius = 0x11, kSpawnValue = 0x12;
constexpr uint32_t kCounter = 0x90;

// The player's take-over, in the game state.
constexpr uint32_t kControlRequest = sym::game_state + 0x18E;
constexpr uint32_t kTakeOverKind = sym::game_state + 0x192;
constexpr uint32_t kTakeOverCommand = sym::game_state + 0x194;
constexpr uint32_t kTakeOverArrived = sym::game_state + 0x196;
constexpr uint32_t kWalkTargetX = sym::game_state + 0x198, kWalkTargetZ = sym::game_state + 0x1A0;
constexpr uint32_t kAnimFlags = sym::game_state + 0xF00, kWalkSpeed = sym::game_state + 0xF04;
constexpr uint32_t kAnimRate = sym::game_state + 0xF08, kYawOffset = sym::game_state + 0xF0C;
constexpr uint32_t kAnimWord = sym::game_state + 0xF10;
constexpr uint32_t kLookX = sym::game_state + 0xF14, kLookZ = sym::game_state + 0xF18;
constexpr uint32_t kDoorAccessLevel = sym::game_state + 0x16;

constexpr uint32_t kKindAnimate = 4, kKindWalkAndTurn = 5, kKindPlain = 1;
constexpr uint32_t kCommandNewRequest = 1, kCommandDone = 2;
constexpr uint32_t kWalkAnimWord = 0x0168003E, kWalkAnimFlags = 0x1100;
constexpr uint32_t kUseAnimWord = 0x02A80003, kUseAnimFlags = 0x1000;
constexpr float kWalkRate = 1.0f, kUseRate = 3.0f;

constexpr uint32_t kAccessItem = 39, kPlayerSide = 0;
constexpr uint32_t kSoundMessage = 987, kSoundSecond = 988, kSoundUse = 990;
constexpr int32_t kUseFrames = 64, kUseSoundFrame = 32;
constexpr float kCheckOffset = 8.0f;

// The facing limits: within 1/16 turn of straight in front, facing the object
// within 1/8 turn.
constexpr int32_t kInFront = 0x200, kFacing = 0x400, kHalfTurn = 0x1000;

struct Terminal {
    float wait_offset;
    double walk_distance, look_behind;
    uint32_t walk_speed;
    bool loud;  // plays the message sound on both paths and the use sound
    uint32_t wait, check, anim_start, count, release, rearm, abort;
};

constexpr Terminal kTerminalA = {5.0f,
                                 7.0,
                                 5.0,
                                 sym::terminal_a_walk_speed,
                                 true,
                                 sym::access_terminal_wait,
                                 sym::access_terminal_check,
                                 sym::access_terminal_anim_start,
                                 sym::access_terminal_count,
                                 sym::access_terminal_release,
                                 sym::access_terminal_rearm,
                                 sym::access_terminal_abort};
constexpr Terminal kTerminalB = {8.0f,
                                 10.0,
                                 8.0,
                                 sym::terminal_b_walk_speed,
                                 false,
                                 sym::access_terminal_b_wait,
                                 sym::access_terminal_b_check,
                                 sym::access_terminal_b_anim_start,
                                 sym::access_terminal_b_count,
                                 sym::access_terminal_b_release,
                                 sym::access_terminal_b_rearm,
                                 sym::access_terminal_b_abort};

constexpr uint32_t kTerminalRearmExtra = 30, kMessagePointRearmExtra = 20;
constexpr float kMessagePointWalk = 20.0f;

float angle_sin(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_sin).f0();
}
float angle_cos(uint8_t* rdram, MipsContext* ctx, uint32_t a) {
    return GuestCall(rdram, ctx).a(0, a).call(sym::angle_cos).f0();
}

void goto_(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

void terminal_sound(uint8_t* rdram, MipsContext* ctx, uint32_t id) { call(rdram, ctx, sym::func_80020744_21344, id); }

float radius_of(const Guest& g, uint32_t process, uint32_t extra = 0) {
    return static_cast<float>(g.u8(spawn_of(g, process) + kSpawnRadius) + extra);
}

bool player_within(uint8_t* rdram, MipsContext* ctx, uint32_t process, float radius) {
    return call(rdram, ctx, sym::process_near_player_3d, process, f32_bits(radius)) != 0;
}

bool near_and_facing(uint8_t* rdram, MipsContext* ctx, uint32_t process, float radius, uint32_t skip_facing,
                     float offset) {
    return call(rdram, ctx, sym::player_near_and_facing, process, f32_bits(radius), skip_facing, f32_bits(offset)) != 0;
}

// The walk request that every wait state gives: the take-over parameters of
// a walk at the given speed.
void walk_request(const Guest& g, uint32_t speed) {
    g.w32(kAnimWord, kWalkAnimWord);
    g.w16(kYawOffset, 0);
    g.w16(kAnimFlags, kWalkAnimFlags);
    g.w32(kWalkSpeed, speed);
    g.wf32(kAnimRate, kWalkRate);
}

// The use animation's request.
void use_request(const Guest& g) {
    g.w32(kAnimWord, kUseAnimWord);
    g.w16(kAnimFlags, kUseAnimFlags);
    g.wf32(kAnimRate, kUseRate);
}

void terminal_wait(uint8_t* rdram, MipsContext* ctx, const Terminal& t) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!near_and_facing(rdram, ctx, process, radius_of(g, process), 0, t.wait_offset)) return;
    call(rdram, ctx, sym::player_control_take, 0);
    g.w16(kTakeOverKind, kKindWalkAndTurn);
    const uint32_t slot = first_slot(g, process);
    const uint32_t yaw = static_cast<uint32_t>(g.s16(slot + kYaw));
    const double x = g.f32(slot + kPos), z = g.f32(slot + kPos + 8);
    const double s = angle_sin(rdram, ctx, yaw), c = angle_cos(rdram, ctx, yaw);
    g.wf32(kWalkTargetX, static_cast<float>(x + t.walk_distance * s));
    g.wf32(kWalkTargetZ, static_cast<float>(z + t.walk_distance * c));
    g.wf32(kLookX, static_cast<float>(x - t.look_behind * s));
    g.wf32(kLookZ, static_cast<float>(z - t.look_behind * c));
    walk_request(g, g.u32(t.walk_speed));
    goto_(rdram, ctx, process, t.check);
}

void terminal_check(uint8_t* rdram, MipsContext* ctx, const Terminal& t) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!near_and_facing(rdram, ctx, process, radius_of(g, process), 1, kCheckOffset)) {
        goto_(rdram, ctx, process, t.abort);
        return;
    }
    if (g.u16(kTakeOverArrived) != 1) return;
    if (call(rdram, ctx, sym::item_get_count, kAccessItem, kPlayerSide) != 0) {
        call(rdram, ctx, sym::message_window_open, sym::field::terminal_first_text);
        if (t.loud) terminal_sound(rdram, ctx, kSoundMessage);
        g.w8(kDoorAccessLevel, g.u8(spawn_of(g, process) + kSpawnValue));
        goto_(rdram, ctx, process, t.anim_start);
    } else {
        g.w16(kTakeOverKind, kKindPlain);
        call(rdram, ctx, sym::message_window_open, sym::field::terminal_first_text);
        terminal_sound(rdram, ctx, kSoundMessage);
        goto_(rdram, ctx, process, t.release);
    }
}

void terminal_anim_start(uint8_t* rdram, MipsContext* ctx, const Terminal& t) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::message_is_idle) != 1) return;
    g.w16(kTakeOverCommand, kCommandNewRequest);
    g.w16(kTakeOverKind, kKindAnimate);
    use_request(g);
    g.w16(process + kCounter, kUseFrames);
    goto_(rdram, ctx, process, t.count);
}

void terminal_count(uint8_t* rdram, MipsContext* ctx, const Terminal& t) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t n = g.s16(process + kCounter);
    if (t.loud && n == kUseSoundFrame) terminal_sound(rdram, ctx, kSoundUse);
    g.w16(process + kCounter, static_cast<uint32_t>(n - 1));
    if (n != 0) return;
    call(rdram, ctx, sym::message_window_open, sym::field::terminal_second_text);
    terminal_sound(rdram, ctx, kSoundSecond);
    goto_(rdram, ctx, process, t.release);
}

void terminal_release(uint8_t* rdram, MipsContext* ctx, const Terminal& t) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::message_is_idle) != 1) return;
    if (t.loud) terminal_sound(rdram, ctx, kSoundUse);
    g.w16(kTakeOverCommand, kCommandNewRequest);
    use_request(g);
    goto_(rdram, ctx, process, t.rearm);
}

void terminal_rearm(uint8_t* rdram, MipsContext* ctx, const Terminal& t) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(kTakeOverCommand, kCommandDone);
    if (!player_within(rdram, ctx, process, radius_of(g, process, kTerminalRearmExtra))) {
        goto_(rdram, ctx, process, t.wait);
    }
}

// Hands the player back every frame until the player is under free control
// again, then waits anew.
void abort_state(uint8_t* rdram, MipsContext* ctx, uint32_t wait) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(kTakeOverCommand, kCommandDone);
    if (g.u16(kControlRequest) == 0) goto_(rdram, ctx, process, wait);
}

}  // namespace

// (process, radius as float bits, skip-facing byte, set-back as float bits)
// -> 1 when the player is within the radius, straight in front of the object
// (measured from a point set back behind it) and, unless skipped, facing it.
void player_near_and_facing(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), radius = g.a1(), skip_facing = g.a2() & 0xFF;
    const float offset = bits_f32(g.a3());
    if (call(rdram, ctx, sym::process_near_player_3d, process, radius) != 1) return g.ret(0);
    const uint32_t slot = first_slot(g, process);
    const int32_t yaw = g.s16(slot + kYaw);
    const float s = angle_sin(rdram, ctx, static_cast<uint32_t>(yaw));
    const float px = g.f32(slot + kPos) - offset * s;
    const float c = angle_cos(rdram, ctx, static_cast<uint32_t>(yaw));
    const float pz = g.f32(slot + kPos + 8) - offset * c;
    const uint32_t player = placement::player_record(g);
    const int32_t a = static_cast<int32_t>(
        placement::atan2_13(rdram, ctx, g.f32(player + placement::kX) - px, g.f32(player + placement::kZ) - pz));
    const int32_t d = placement::sext13(a - yaw);
    if (d < -kInFront || d > kInFront) return g.ret(0);
    if (skip_facing != 0) return g.ret(1);
    const int32_t e = placement::sext13(g.s16(player + placement::kYaw) - yaw + kHalfTurn);
    g.ret(e >= -kFacing && e <= kFacing ? 1 : 0);
}

// Terminal A.
void access_terminal_wait(uint8_t* rdram, MipsContext* ctx) { terminal_wait(rdram, ctx, kTerminalA); }
void access_terminal_check(uint8_t* rdram, MipsContext* ctx) { terminal_check(rdram, ctx, kTerminalA); }
void access_terminal_anim_start(uint8_t* rdram, MipsContext* ctx) { terminal_anim_start(rdram, ctx, kTerminalA); }
void access_terminal_count(uint8_t* rdram, MipsContext* ctx) { terminal_count(rdram, ctx, kTerminalA); }
void access_terminal_release(uint8_t* rdram, MipsContext* ctx) { terminal_release(rdram, ctx, kTerminalA); }
void access_terminal_rearm(uint8_t* rdram, MipsContext* ctx) { terminal_rearm(rdram, ctx, kTerminalA); }
void access_terminal_abort(uint8_t* rdram, MipsContext* ctx) { abort_state(rdram, ctx, kTerminalA.wait); }

// Terminal B.
void access_terminal_b_wait(uint8_t* rdram, MipsContext* ctx) { terminal_wait(rdram, ctx, kTerminalB); }
void access_terminal_b_check(uint8_t* rdram, MipsContext* ctx) { terminal_check(rdram, ctx, kTerminalB); }
void access_terminal_b_anim_start(uint8_t* rdram, MipsContext* ctx) { terminal_anim_start(rdram, ctx, kTerminalB); }
void access_terminal_b_count(uint8_t* rdram, MipsContext* ctx) { terminal_count(rdram, ctx, kTerminalB); }
void access_terminal_b_release(uint8_t* rdram, MipsContext* ctx) { terminal_release(rdram, ctx, kTerminalB); }
void access_terminal_b_rearm(uint8_t* rdram, MipsContext* ctx) { terminal_rearm(rdram, ctx, kTerminalB); }
void access_terminal_b_abort(uint8_t* rdram, MipsContext* ctx) { abort_state(rdram, ctx, kTerminalB.wait); }

// (process, objects) Waits for the player in front; then asks for the player
// and sends the player to the spot 20 in front, turned toward the point.
void message_point_wait(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!near_and_facing(rdram, ctx, process, radius_of(g, process), 0, 0.0f)) return;
    call(rdram, ctx, sym::player_control_take, 0);
    g.w16(kTakeOverKind, kKindWalkAndTurn);
    const uint32_t slot = first_slot(g, process);
    const uint32_t yaw = static_cast<uint32_t>(g.s16(slot + kYaw));
    const float x = g.f32(slot + kPos), z = g.f32(slot + kPos + 8);
    const float s = angle_sin(rdram, ctx, yaw), c = angle_cos(rdram, ctx, yaw);
    const float dx = kMessagePointWalk * s, dz = kMessagePointWalk * c;
    g.wf32(kWalkTargetX, x + dx);
    g.wf32(kWalkTargetZ, z + dz);
    g.wf32(kLookX, x);
    g.wf32(kLookZ, z);
    walk_request(g, g.u32(sym::message_point_walk_speed));
    goto_(rdram, ctx, process, sym::message_point_show);
}

// (process, objects) Once the player has arrived, shows the point's message.
void message_point_show(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!near_and_facing(rdram, ctx, process, radius_of(g, process), 1, 0.0f)) {
        goto_(rdram, ctx, process, sym::message_point_abort);
        return;
    }
    if (g.u16(kTakeOverArrived) != 1) return;
    g.w16(kTakeOverKind, kKindPlain);
    const uint32_t number = g.u8(spawn_of(g, process) + kSpawnValue);
    call(rdram, ctx, sym::message_window_open, g.u32(sym::message_point_texts + 4 * number));
    goto_(rdram, ctx, process, sym::message_point_rearm);
}

// (process, objects) Once the message has closed, hands the player back each
// frame and waits anew when the player has walked away.
void message_point_rearm(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::message_is_idle) != 1) return;
    g.w16(kTakeOverCommand, kCommandDone);
    if (!player_within(rdram, ctx, process, radius_of(g, process, kMessagePointRearmExtra))) {
        goto_(rdram, ctx, process, sym::message_point_wait);
    }
}

void message_point_abort(uint8_t* rdram, MipsContext* ctx) { abort_state(rdram, ctx, sym::message_point_wait); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(player_near_and_facing, 0x1A0),
    QV_FN(access_terminal_wait, 0x1C8),
    QV_FN(access_terminal_check, 0x114),
    QV_FN(access_terminal_anim_start, 0x78),
    QV_FN(access_terminal_count, 0x74),
    QV_FN(access_terminal_release, 0x74),
    QV_FN(access_terminal_rearm, 0x78),
    QV_FN(access_terminal_abort, 0x40),
    QV_FN(access_terminal_b_wait, 0x1C8),
    QV_FN(access_terminal_b_check, 0x10C),
    QV_FN(access_terminal_b_anim_start, 0x78),
    QV_FN(access_terminal_b_count, 0x58),
    QV_FN(access_terminal_b_release, 0x68),
    QV_FN(access_terminal_b_rearm, 0x78),
    QV_FN(access_terminal_b_abort, 0x40),
    QV_FN(message_point_wait, 0x154),
    QV_FN(message_point_show, 0xD4),
    QV_FN(message_point_rearm, 0x88),
    QV_FN(message_point_abort, 0x40))
// clang-format on

}  // namespace game::main::take_over_objects
