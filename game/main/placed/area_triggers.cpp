// Area trigger objects: the one-shot entry trigger that runs one of the main
// segment's entry routines in the frame after its conditions pass, the sound
// objects that hand a sound command to the field core, and the actor objects
// that place a linked field actor at their position.
#include "game/kit.h"
#include "spawn_position.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main {

namespace area_trigger {

// Process record.
constexpr uint32_t kSpawn = 0x38;

// Spawn record.
constexpr uint32_t kFacing = 0x0C;                           // s16
constexpr uint32_t kRoutine = 0x10;                          // u8: 0 to 3
constexpr uint32_t kConditions = 0x11;                       // u8
constexpr uint32_t kArrival = 0x13;                          // u8
constexpr uint32_t kSoundId = 0x14, kActorId = 0x14;         // u16
constexpr uint32_t kCommand = 0x16, kActorKind = 0x16;       // u16
constexpr uint32_t kParameter = 0x18, kActorVariant = 0x18;  // u16

constexpr uint32_t kNotAfterTransitions = 1, kOnlyForArrival = 2;
constexpr uint32_t kRoutines = 4;
// Transition kinds after which a trigger with the first condition stays away.
constexpr uint32_t kTransitionA = 9, kTransitionB = 24;
// The sound command that is not repeated after a transition of kind 24.
constexpr uint32_t kChannelPlay = 4;

constexpr uint32_t kTriggerFrames = sym::game_state + 0x22A;  // u16
constexpr uint32_t kDoorArrivalId = sym::game_state + 0x3A6;  // u8

uint32_t transition_kind(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::scene_transition_kind) & 0xFF;
}

void sound_command(uint8_t* rdram, MipsContext* ctx, uint32_t spawn) {
    const Guest g(rdram, ctx);
    call(rdram, ctx, sym::field::field_sound_command, g.u16(spawn + kSoundId), g.u16(spawn + kCommand),
         g.u16(spawn + kParameter));
}

void place_actor(uint8_t* rdram, MipsContext* ctx, uint32_t spawner) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t spawn = g.u32(process + kSpawn);
    const placed_spawn::Position p = placed_spawn::spawn_position(g, process);
    GuestCall(rdram, ctx)
        .f12(static_cast<float>(p.x))
        .f14(static_cast<float>(p.y))
        .a(2, f32_bits(static_cast<float>(p.z)))
        .a(3, static_cast<uint32_t>(static_cast<int32_t>(g.s16(spawn + kFacing))))
        .stack(4, g.u16(spawn + kActorId))
        .stack(5, g.u16(spawn + kActorKind))
        .stack(6, g.u16(spawn + kActorVariant))
        .call(spawner);
}

}  // namespace area_trigger

// Tests the trigger's conditions once: a trigger that fails one is removed;
// one that passes restarts the shared frame counter and runs next frame.
void entry_trigger_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_trigger;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t spawn = g.u32(process + kSpawn);
    const uint32_t conditions = g.u8(spawn + kConditions);
    bool keep = true;
    if ((conditions & kNotAfterTransitions) != 0) {
        const uint32_t kind = transition_kind(rdram, ctx);
        keep = kind != kTransitionA && kind != kTransitionB;
    }
    if (keep && (conditions & kOnlyForArrival) != 0) keep = g.u8(kDoorArrivalId) == g.u8(spawn + kArrival);
    if (keep) keep = g.u8(spawn + kRoutine) < kRoutines;
    if (!keep) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    g.w16(kTriggerFrames, 0);
    call(rdram, ctx, sym::process_goto, process, sym::entry_trigger_run);
}

// Runs the trigger's routine with the trigger's arguments, then removes the
// trigger; a frame counter that wrapped to 0 waits one frame more.
void entry_trigger_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_trigger;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t n = (g.u16(kTriggerFrames) + 1) & 0xFFFF;
    g.w16(kTriggerFrames, n);
    if (n == 0) return;
    const uint32_t routine = g.u32(sym::entry_trigger_routines + 4 * g.u8(g.u32(process + kSpawn) + kRoutine));
    if (routine != 0) call(rdram, ctx, routine, process, objects);
    call(rdram, ctx, sym::process_destroy, process);
}

// Hands the sound command on, except a channel play after a transition of
// kind 24.
void area_sound_object(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_trigger;
    const Guest g(rdram, ctx);
    const uint32_t spawn = g.u32(g.a0() + kSpawn);
    if (transition_kind(rdram, ctx) == kTransitionB && g.u16(spawn + kCommand) == kChannelPlay) return;
    sound_command(rdram, ctx, spawn);
}

void area_actor_object(uint8_t* rdram, MipsContext* ctx) {
    area_trigger::place_actor(rdram, ctx, sym::actor_spawn_linked);
}

void area_actor_object_alt(uint8_t* rdram, MipsContext* ctx) {
    area_trigger::place_actor(rdram, ctx, sym::actor_spawn_linked_b);
}

// Hands the sound command on when the scene was entered through the door of
// the record's arrival id.
void entry_sound_object(uint8_t* rdram, MipsContext* ctx) {
    using namespace area_trigger;
    const Guest g(rdram, ctx);
    const uint32_t spawn = g.u32(g.a0() + kSpawn);
    if (g.u8(kDoorArrivalId) == g.u8(spawn + kArrival)) sound_command(rdram, ctx, spawn);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(entry_trigger_init, 0xD4),
    QV_FN(entry_trigger_run, 0x6C),
    QV_FN(area_sound_object, 0x6C),
    QV_FN(area_actor_object, 0xA4),
    QV_FN(area_actor_object_alt, 0xA4),
    QV_FN(entry_sound_object, 0x5C))
// clang-format on

}  // namespace game::main
