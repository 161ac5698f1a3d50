// The field effect: one call makes an effect process at a position with a
// velocity and a kind; the process runs the kind's init function once, then
// every frame its update function and a step of the position by the velocity.
#include "game/kit.h"
#include "sym/companion.h"
#include "sym/main.h"

namespace game::companion::effects {

namespace effect_process_detail {

constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;
constexpr uint32_t kDescriptorWords = 5;
constexpr uint32_t kEffectLayer = 4;
// An effect never takes one of the last 32 process records.
constexpr uint32_t kFewestFreeRecords = 33;
// Kinds 0 to 33 have rows in the init and update tables.
constexpr uint32_t kKinds = 34;
// Bit of player_status_flags under which effects stop during a pause.
constexpr uint32_t kPausesEffects = 0x10;

// Fields of the effect process.
constexpr uint32_t kTimer = 0x3C;     // u16
constexpr uint32_t kVelocity = 0x40;  // f32 x, y, z
constexpr uint32_t kKind = 0x90;      // u8
constexpr uint32_t kPosition = 0x94;  // f32 x, y, z
constexpr uint32_t kAngle = 0xA0;     // u16
constexpr uint32_t kAuxA = 0xA2;      // u16
constexpr uint32_t kAuxB = 0xA4;      // u16

// Calls the kind's function of a table with (process, list), when it has one.
void call_kind_function(uint8_t* rdram, MipsContext* ctx, uint32_t table, uint32_t process, uint32_t list) {
    Guest g(rdram, ctx);
    const uint32_t fn = g.u32(table + 4 * g.u8(process + kKind));
    if (fn != 0) GuestCall(rdram, ctx).a(0, process).a(1, list).call(fn);
}

}  // namespace effect_process_detail

// (process, list) First state: the kind's init function, then the update state.
void field_effect_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_process_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    call(rdram, ctx, sym::process_set_pausable, process);
    call_kind_function(rdram, ctx, sym::companion::effect_init_table, process, list);
    call(rdram, ctx, sym::process_goto, process, sym::companion::field_effect_update);
}

// (process, list) Every frame: pausable only while the player's status asks
// for it, the kind's update function, then the step by the velocity. An
// update function that ended the running effect leaves its record alone.
void field_effect_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_process_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const bool paused_with_player = (g.u16(sym::player_status_flags) & kPausesEffects) != 0;
    call(rdram, ctx, paused_with_player ? sym::process_set_pausable : sym::process_clear_pausable, process);
    const bool running = g.u32(sym::run_current_process) == process;
    call_kind_function(rdram, ctx, sym::companion::effect_update_table, process, list);
    if (running && g.u32(sym::run_current_process) != process) return;
    for (uint32_t i = 0; i < 3; i++) {
        const float p = g.f32(process + kPosition + 4 * i);
        const float v = g.f32(process + kVelocity + 4 * i);
        g.wf32(process + kPosition + 4 * i, p + v);
    }
}

// (x f12, y f14, z a2, velocity x a3, velocity y, velocity z, kind) -> 1 when
// the effect process was made, else 0. Kinds beyond the tables make nothing.
void field_spawn_effect(uint8_t* rdram, MipsContext* ctx) {
    using namespace effect_process_detail;
    Guest g(rdram, ctx);
    const uint32_t x = f32_bits(g.f12()), y = f32_bits(g.f14()), z = g.a2(), vx = g.a3();
    const uint32_t vy = g.arg(4), vz = g.arg(5), kind = g.arg(6) & 0xFF;
    if (kind >= kKinds || call(rdram, ctx, sym::process_count_free) < kFewestFreeRecords) {
        g.ret(0);
        return;
    }
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(kSceneRoot));
    const uint32_t d = sym::companion::field_effect_descriptor;
    for (uint32_t i = 0; i < kDescriptorWords; i++) c.a(1 + i, g.u32(d + 4 * i));
    const uint32_t p = c.stack(6, kEffectLayer).call(sym::process_spawn).v0();
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w32(p + kPosition, x);
    g.w32(p + kPosition + 4, y);
    g.w32(p + kPosition + 8, z);
    g.w32(p + kVelocity, vx);
    g.w32(p + kVelocity + 4, vy);
    g.w32(p + kVelocity + 8, vz);
    g.w16(p + kTimer, 0);
    g.w16(p + kAngle, 0);
    g.w16(p + kAuxA, 0);
    g.w16(p + kAuxB, 0);
    g.w8(p + kKind, kind);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_56,
    QV_FN(field_effect_start, 0x5C),
    QV_FN(field_effect_update, 0xA8),
    QV_FN(field_spawn_effect, 0xE4))
// clang-format on

}  // namespace game::companion::effects
