// The field's lifts: the two-way lift that carries the player between its
// lower and upper stop (and travels empty to the player's level), and the drop
// lift that carries the player down only and returns to the top empty. Each is
// a state machine of process handlers; the platform moves by the step that
// process_step_toward_point leaves in the velocity, the rider by the lift.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "object_kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace field_lift {

// process_record work fields of a lift.
constexpr uint32_t kFlags = 0x2C, kKind = 0x36, kSpawn = 0x38, kCollisionModel = 0x74;
constexpr uint32_t kMiddle = 0x90, kSpeed = 0xA0, kBraking = 0xA4;
constexpr uint32_t kSetupFlags = 0xC20;
// spawn_record words: stops and speed, bits and width, look and sound.
constexpr uint32_t kSpawnY = 0x08, kSpawnStops = 0x10, kSpawnShape = 0x14, kSpawnLook = 0x18;
// A display object's slot record and its fields.
constexpr uint32_t kSlot = 0x30;
constexpr uint32_t kSlotX = 0x04, kSlotY = 0x08, kSlotZ = 0x0C, kSlotYaw = 0x12, kSlotKind = 0x24, kSlotData = 0x30;
constexpr uint32_t kSlotTint = 0x48, kSlotColour = 0x4C;
constexpr uint32_t kPlatformKind = 19, kCompanionKindBit = 0x100;
// Priority words: the priority with bit 31 set (words, not addresses).
constexpr uint32_t kPlatformPriority = boot::draw_priority(0xC00), kCompanionPriority = boot::draw_priority(0x400);
// The companion's data table: the main-segment table, marked with bit 0x40000000.
constexpr uint32_t kCompanionData = 0xC017B608;
constexpr uint8_t kCompanionAlpha = 0x40;
constexpr uint32_t kDescriptorSize = 16, kDescriptorPriority = 4;
// Model-table record: header (first u16 the resource id) and entry array.
constexpr uint32_t kTableHeader = 0, kTableEntries = 4;
// game_state fields.
constexpr uint32_t kProgress = 0x04, kContact = 0x24, kLiftBits = 0x28, kLivePtr = 0xDC, kStateColour = 0xF32;
constexpr uint32_t kLiveCompanion = 0x64;
constexpr uint32_t kQuietProgress = 13;
// Sounds and the rumble of a start or an arrival.
constexpr uint32_t kSoundA = 375, kSoundB = 376, kSoundCommon = 506, kSoundArrive = 508;
constexpr uint32_t kRumbleStrength = 7, kRumbleFrames = 6;
// The rider's turn toward the lift's heading (13-bit angles).
constexpr uint32_t kAngleMask = 0x1FFF, kAngleNegative = 0x1000, kTurnSnap = 0x30, kTurnStep = 0x40;

using object_kit::gs;

uint32_t slot_of(const Guest& g, uint32_t objects, uint32_t i) { return g.u32(g.u32(objects + 4 * i) + kSlot); }
uint32_t spawn_word(const Guest& g, uint32_t process, uint32_t offset) {
    return g.u32(g.u32(process + kSpawn) + offset);
}

// The lower and upper stops (f64) and the speed parameter of a lift.
struct Stops {
    double lower, upper;
    float p;
};
Stops stops_of(const Guest& g, uint32_t process) {
    const uint32_t spawn = g.u32(process + kSpawn);
    const uint32_t word = g.u32(spawn + kSpawnStops);
    Stops s;
    s.lower = static_cast<double>(static_cast<float>(g.s16(spawn + kSpawnY))) / 10.0 + 0.5;
    s.upper = static_cast<double>(static_cast<float>(static_cast<int16_t>(word >> 16))) + 0.5;
    s.p = static_cast<float>(word & 0xFFFF);
    return s;
}

uint32_t lift_bits(const Guest& g, uint32_t process) { return spawn_word(g, process, kSpawnShape) >> 28; }
uint32_t look_word(const Guest& g, uint32_t process) { return spawn_word(g, process, kSpawnLook); }
bool has_companion(const Guest& g, uint32_t process) { return ((look_word(g, process) >> 8) & 0xFF) != 0; }
float player_y(const Guest& g) { return g.f32(object_kit::player_model(g) + object_kit::kModelY); }
float middle(const Guest& g, uint32_t process) { return static_cast<float>(g.s16(process + kMiddle)); }
bool contacted(const Guest& g, uint32_t process) { return g.u32(gs(kContact)) == process; }

void clear_bits(const Guest& g, uint32_t process) { g.w8(gs(kLiftBits), g.u8(gs(kLiftBits)) & ~lift_bits(g, process)); }

void goto_state(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

void rumble(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::rumble_timed, 0, kRumbleStrength, kRumbleFrames);
}

// process_step_toward_point toward (slot x, y, slot z) at a speed: 1 while on
// the way, 0 on arrival.
uint32_t step_to(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t slot, float y, float speed) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, g.u32(slot + kSlotX)).a(2, f32_bits(y)).a(3, g.u32(slot + kSlotZ)).stack(4, f32_bits(speed));
    return c.call(sym::process_move_toward_point).v0();
}

void setup(uint8_t* rdram, MipsContext* ctx, bool two_way) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (g.u32(gs(object_kit::kPlayerObjectPtr)) == 0) return;
    call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    g.w32(process + kFlags, g.u32(process + kFlags) | kSetupFlags);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    g.wf32(process + kSpeed, 0.0f);
    g.wf32(process + kBraking, 0.0f);
    const Stops s = stops_of(g, process);
    const int16_t half = static_cast<int16_t>(trunc_to_s32((s.upper - s.lower) * 0.5));
    const int32_t half_size = half < 0 ? -half : half;
    g.w16(process + kMiddle, static_cast<uint16_t>(trunc_to_s32(static_cast<double>(half_size) + s.lower)));
    const uint32_t platform = slot_of(g, objects, 0);
    const bool at_top = !two_way || player_y(g) > middle(g, process);
    g.wf32(platform + kSlotY, static_cast<float>(at_top ? s.upper : s.lower));

    const uint32_t look = look_word(g, process);
    const uint32_t table = look >> 20, entry = (look >> 16) & 0xF;
    call(rdram, ctx, sym::object_set_model_entry, process, 0, table, entry);
    const uint32_t record = g.u32(sym::model_table + 4 * (g.u16(process + kKind) - 1u));
    const uint32_t resource = g.u16(g.u32(record + kTableHeader));
    const uint32_t model = g.u32(g.u32(record + kTableEntries) + 4 * (entry + 1));
    g.w32(process + kCollisionModel, call(rdram, ctx, sym::resource_pointer, resource, model));

    const uint32_t object = g.u32(objects);
    call(rdram, ctx, sym::object_set_priority, object, kPlatformPriority);
    g.w32(platform + kSlotKind, kPlatformKind);
    g.w32(platform + kSlotData, call(rdram, ctx, sym::func_8000C3B0_CFB0, object));
    for (uint32_t b = 0; b < 4; b++) g.w8(platform + kSlotColour + b, g.u8(gs(kStateColour + b)));

    if (two_way && has_companion(g, process)) {
        GuestFrame frame(ctx, kDescriptorSize);
        for (uint32_t i = 0; i < kDescriptorSize; i += 4)
            g.w32(frame.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
        g.w32(frame.addr(kDescriptorPriority), kCompanionPriority);
        call(rdram, ctx, sym::object_create, process, frame.addr());
        call(rdram, ctx, sym::process_list_objects, process);
        call(rdram, ctx, sym::object_place_from_spawn_record, process, 1);
        const uint32_t companion = slot_of(g, objects, 1);
        g.w32(companion + kSlotY, g.u32(slot_of(g, objects, 0) + kSlotY));
        g.w32(companion + kSlotData, kCompanionData);
        g.w32(companion + kSlotKind, g.u32(companion + kSlotKind) | kCompanionKindBit);
        for (uint32_t b = 0; b < 3; b++) g.w8(companion + kSlotTint + b, 0xFF);
        g.w8(companion + kSlotTint + 3, kCompanionAlpha);
        call(rdram, ctx, sym::object_set_model_entry, process, 1, table, entry + 2);
    }
    goto_state(rdram, ctx, process, two_way ? sym::field::field_lift_rest : sym::field::field_drop_lift_rest);
}

// The start sound of a ride: the sound type picks one of two, else the common one.
uint32_t start_sound(uint32_t type, uint32_t first, uint32_t second) {
    if (type == 1) return first;
    if (type == 2) return second;
    return kSoundCommon;
}

void rest(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    clear_bits(g, process);
    const Stops s = stops_of(g, process);
    const double y = static_cast<double>(g.f32(slot_of(g, objects, 0) + kSlotY));
    const uint32_t type = look_word(g, process) & 0xFF;
    if (y == s.lower) {
        if (player_y(g) > middle(g, process)) {
            goto_state(rdram, ctx, process, sym::field::field_lift_return_up);
            return;
        }
        if (contacted(g, process)) {
            call(rdram, ctx, sym::sound_play, start_sound(type, kSoundB, kSoundA));
            rumble(rdram, ctx);
            goto_state(rdram, ctx, process, sym::field::field_lift_ride_up);
            return;
        }
    }
    if (y == s.upper) {
        if (middle(g, process) > player_y(g)) {
            goto_state(rdram, ctx, process, sym::field::field_lift_return_down);
        } else if (contacted(g, process)) {
            call(rdram, ctx, sym::sound_play, start_sound(type, kSoundA, kSoundB));
            rumble(rdram, ctx);
            goto_state(rdram, ctx, process, sym::field::field_lift_ride_down);
        }
    }
}

// The accelerate, cruise and brake profile: v (+0xA0) and the braking
// distance B (+0xA4) for one frame from `start` toward `target`.
void speed_step(const Guest& g, uint32_t process, double y, double start, double target, bool up, float p) {
    float v = g.f32(process + kSpeed);
    const float braking = g.f32(process + kBraking);
    const double pd = static_cast<double>(p);
    if (braking == 0.0f) {
        if (pd / 20.0 > static_cast<double>(v)) {
            v = static_cast<float>(static_cast<double>(v) + pd / 1000.0);
        } else {
            v = static_cast<float>(pd / 20.0);
            const double travelled = up ? y - start : start - y;
            g.wf32(process + kBraking, static_cast<float>(travelled - pd / 20.0));
        }
    } else {
        const double remaining = up ? target - y : y - target;
        if (static_cast<double>(braking) > remaining && static_cast<double>(v) > pd / 100.0)
            v = static_cast<float>(static_cast<double>(v) - pd / 1000.0);
    }
    g.wf32(process + kSpeed, v);
}

// The rider turns toward the platform's yaw less the heading offset.
void turn_rider(const Guest& g, uint32_t process, uint32_t platform) {
    const uint32_t model = object_kit::player_model(g);
    const uint32_t offset = spawn_word(g, process, kSpawnShape) & 0xFF;
    const int16_t heading = static_cast<int16_t>(g.s16(platform + kSlotYaw) - static_cast<int32_t>(offset * 256));
    const uint32_t yaw = g.u16(model + object_kit::kModelYaw);
    const uint32_t d = (static_cast<uint32_t>(heading) - yaw) & kAngleMask;
    if (object_kit::angle_fold(d) < kTurnSnap) {
        g.w16(model + object_kit::kModelYaw, static_cast<uint16_t>(heading));
        g.w8(sym::field::field_lift_turning, 0);
        return;
    }
    const uint32_t turned = (d & kAngleNegative) == 0 ? yaw + kTurnStep : yaw - kTurnStep;
    g.w16(model + object_kit::kModelYaw, static_cast<uint16_t>(turned & kAngleMask));
    g.w8(sym::field::field_lift_turning, 1);
}

void companion_follows(const Guest& g, uint32_t process, uint32_t objects) {
    if (has_companion(g, process)) g.w32(slot_of(g, objects, 1) + kSlotY, g.u32(slot_of(g, objects, 0) + kSlotY));
}

// One frame of a ride with the player toward the upper (up) or lower stop.
void ride(uint8_t* rdram, MipsContext* ctx, bool up, bool two_way, uint32_t arrival) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const Stops s = stops_of(g, process);
    const double target = up ? s.upper : s.lower, start = up ? s.lower : s.upper;
    const uint32_t platform = slot_of(g, objects, 0);
    const float y = g.f32(platform + kSlotY);
    speed_step(g, process, static_cast<double>(y), start, target, up, s.p);
    const float v = g.f32(process + kSpeed);
    const uint32_t rider = object_kit::player_model(g) + object_kit::kModelY;
    if (step_to(rdram, ctx, process, platform, static_cast<float>(target), v) != 0) {
        const float next = up ? y + v : y - v;
        g.wf32(rider, static_cast<float>(static_cast<double>(next) + 1.0));
    } else {
        g.wf32(platform + kSlotY, static_cast<float>(target));
        g.wf32(rider, static_cast<float>(static_cast<double>(g.f32(platform + kSlotY)) + 1.0));
        goto_state(rdram, ctx, process, arrival);
    }
    turn_rider(g, process, platform);
    if (two_way) companion_follows(g, process, objects);
    call(rdram, ctx, sym::field::field_player_companion_follow);
}

void arrive(uint8_t* rdram, MipsContext* ctx, bool drop) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    bool sounds = true;
    if (drop && g.u16(gs(kProgress)) == kQuietProgress)
        sounds = static_cast<double>(g.f32(slot_of(g, objects, 0) + kSlotY)) == stops_of(g, process).lower;
    if (sounds) {
        call(rdram, ctx, sym::sound_play, kSoundArrive);
        rumble(rdram, ctx);
    }
    goto_state(rdram, ctx, process, drop ? sym::field::field_drop_lift_hold : sym::field::field_lift_hold);
}

void hold(uint8_t* rdram, MipsContext* ctx, uint32_t rest_state) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    g.w32(gs(kContact), 0);
    const double w = 5.0 * static_cast<double>((spawn_word(g, process, kSpawnShape) >> 16) & 0xFFF);
    const uint32_t platform = slot_of(g, objects, 0), model = object_kit::player_model(g);
    const double x = g.f32(platform + kSlotX), z = g.f32(platform + kSlotZ);
    const double px = g.f32(model + object_kit::kModelX), pz = g.f32(model + object_kit::kModelZ);
    if (x + w > px && px > x - w && z + w > pz && pz > z - w) {
        g.w8(gs(kLiftBits), g.u8(gs(kLiftBits)) | lift_bits(g, process));
        return;
    }
    g.wf32(process + kSpeed, 0.0f);
    g.wf32(process + kBraking, 0.0f);
    goto_state(rdram, ctx, process, rest_state);
}

// The two-way lift's empty travel to the player's level at the constant speed P.
void return_empty(uint8_t* rdram, MipsContext* ctx, bool up) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const Stops s = stops_of(g, process);
    const float target = static_cast<float>(up ? s.upper : s.lower);
    const uint32_t platform = slot_of(g, objects, 0);
    if (step_to(rdram, ctx, process, platform, target, s.p) == 0) {
        g.wf32(platform + kSlotY, target);
        goto_state(rdram, ctx, process, sym::field::field_lift_rest);
    }
    companion_follows(g, process, objects);
}

void drop_rest(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    clear_bits(g, process);
    const Stops s = stops_of(g, process);
    const double y = static_cast<double>(g.f32(slot_of(g, objects, 0) + kSlotY));
    if (y == s.lower) {
        if (g.u16(gs(kProgress)) != kQuietProgress) call(rdram, ctx, sym::sound_play, kSoundCommon);
        goto_state(rdram, ctx, process, sym::field::field_drop_lift_return_up);
    } else if (y == s.upper && contacted(g, process)) {
        call(rdram, ctx, sym::sound_play, kSoundCommon);
        rumble(rdram, ctx);
        goto_state(rdram, ctx, process, sym::field::field_drop_lift_ride_down);
    }
}

void drop_return_up(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const Stops s = stops_of(g, process);
    const uint32_t platform = slot_of(g, objects, 0);
    speed_step(g, process, static_cast<double>(g.f32(platform + kSlotY)), s.lower, s.upper, true, s.p);
    if (step_to(rdram, ctx, process, platform, static_cast<float>(s.upper), g.f32(process + kSpeed)) == 0) {
        g.wf32(platform + kSlotY, static_cast<float>(s.upper));
        goto_state(rdram, ctx, process, sym::field::field_drop_lift_arrive);
    }
}

void companion_follow(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t held = g.u32(g.u32(gs(kLivePtr)) + kLiveCompanion);
    if (held == 0) return;
    const uint32_t slot = g.u32(g.u32(held + object_kit::kProcessFirstObject) + kSlot);
    g.w32(slot + kSlotY, g.u32(object_kit::player_model(g) + object_kit::kModelY));
}

}  // namespace field_lift

void field_lift_start(uint8_t* rdram, MipsContext* ctx) { field_lift::setup(rdram, ctx, true); }
void field_lift_rest(uint8_t* rdram, MipsContext* ctx) { field_lift::rest(rdram, ctx); }
void field_lift_ride_up(uint8_t* rdram, MipsContext* ctx) {
    field_lift::ride(rdram, ctx, true, true, sym::field::field_lift_arrive);
}
void field_lift_ride_down(uint8_t* rdram, MipsContext* ctx) {
    field_lift::ride(rdram, ctx, false, true, sym::field::field_lift_arrive);
}
void field_lift_arrive(uint8_t* rdram, MipsContext* ctx) { field_lift::arrive(rdram, ctx, false); }
void field_lift_hold(uint8_t* rdram, MipsContext* ctx) { field_lift::hold(rdram, ctx, sym::field::field_lift_rest); }
void field_lift_return_up(uint8_t* rdram, MipsContext* ctx) { field_lift::return_empty(rdram, ctx, true); }
void field_lift_return_down(uint8_t* rdram, MipsContext* ctx) { field_lift::return_empty(rdram, ctx, false); }
void field_drop_lift_start(uint8_t* rdram, MipsContext* ctx) { field_lift::setup(rdram, ctx, false); }
void field_drop_lift_rest(uint8_t* rdram, MipsContext* ctx) { field_lift::drop_rest(rdram, ctx); }
void field_drop_lift_ride_down(uint8_t* rdram, MipsContext* ctx) {
    field_lift::ride(rdram, ctx, false, false, sym::field::field_drop_lift_arrive);
}
void field_drop_lift_arrive(uint8_t* rdram, MipsContext* ctx) { field_lift::arrive(rdram, ctx, true); }
void field_drop_lift_hold(uint8_t* rdram, MipsContext* ctx) {
    field_lift::hold(rdram, ctx, sym::field::field_drop_lift_rest);
}
void field_drop_lift_return_up(uint8_t* rdram, MipsContext* ctx) { field_lift::drop_return_up(rdram, ctx); }
void field_player_companion_follow(uint8_t* rdram, MipsContext* ctx) { field_lift::companion_follow(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_lift_start, 980),
    QV_FN(field_lift_rest, 604),
    QV_FN(field_lift_ride_up, 1128),
    QV_FN(field_lift_ride_down, 1164),
    QV_FN(field_lift_arrive, 72),
    QV_FN(field_lift_hold, 276),
    QV_FN(field_lift_return_up, 292),
    QV_FN(field_lift_return_down, 304),
    QV_FN(field_drop_lift_start, 572),
    QV_FN(field_drop_lift_rest, 320),
    QV_FN(field_drop_lift_ride_down, 1088),
    QV_FN(field_drop_lift_arrive, 204),
    QV_FN(field_drop_lift_hold, 276),
    QV_FN(field_drop_lift_return_up, 680),
    QV_FN(field_player_companion_follow, 60))
// clang-format on

}  // namespace game::field
