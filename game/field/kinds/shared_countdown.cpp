// The emitter kind whose objects share one countdown: idle objects emit a
// particle effect now and then; the object the player's action names starts
// the countdown (and hurts the player it touches), and while it runs every
// object of the kind stops emitting. The first display object flashes all the
// while.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace shared_countdown {

constexpr uint32_t kScEmitting = 2, kScWaiting = 4;
constexpr uint32_t kScMarked = 0x01;
constexpr uint32_t kScCountdownStart = 239;

// The player's display object, its model record and the yaw in it.
constexpr uint32_t kScPlayerObjectPtr = 0xE0, kScObjModel = 0x2C, kScModelYaw = 0x12;
constexpr uint32_t kScQuarterTurn = 0x1000;

constexpr float kScTouchSize = 15.0f, kScTouchLift = 3.0f;
constexpr uint32_t kScTouchDamage = 15;

// The emission: spread, height and the effect's look and life.
constexpr uint32_t kScSpread = 400, kScSpreadHalf = 200;
constexpr double kScSpreadScale = 100.0;
constexpr float kScEffectRise = 5.0f;
constexpr uint32_t kScWhite = 255, kScGrey = 128, kScEffectAlpha = 160, kScEffectLife = 18;
constexpr int32_t kScEffectFade = -6;
constexpr uint32_t kScDelaySpan = 60, kScDelayMin = 30;

// Display object 0: its slot record and the slot's environment colour.
constexpr uint32_t kScSlot = 0x30, kScSlotEnv = 0x4C;
constexpr double kScGreyBase = 192.0;

}  // namespace shared_countdown

void field_shared_countdown_emitter(uint8_t* rdram, MipsContext* ctx) {
    using namespace shared_countdown;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t pos = process + kinds::kWorkPosition;
    const uint32_t n_at = sym::field::field_shared_countdown;
    const uint32_t state = g.u8(process + kinds::kWorkState);

    if (state == kScEmitting) {
        if (g.u16(n_at) != 0) {
            g.w8(process + kinds::kWorkState, kScWaiting);
            g.w16(process + kinds::kWorkTimer, 0);
        }
        if (call(rdram, ctx, sym::common::player_action_param2_get) == process) {
            call(rdram, ctx, sym::common::player_action_param2_put, 0);
            g.w8(process + kinds::kWorkSpawnFlags, g.u8(process + kinds::kWorkSpawnFlags) | kScMarked);
            g.w16(n_at, kScCountdownStart);
            const uint32_t model = g.u32(g.u32(sym::game_state + kScPlayerObjectPtr) + kScObjModel);
            const uint32_t angle = (g.u16(model + kScModelYaw) + kScQuarterTurn) & kinds::kAngleMask;
            GuestCall c(rdram, ctx);
            c.f12(g.f32(pos)).f14(g.f32(pos + 4)).a(2, g.u32(pos + 8)).a(3, f32_bits(kScTouchSize));
            c.stack(4, angle).stackf(5, kScTouchLift).stack(6, g.u32(sym::field::field_emitter_knock_back));
            c.stack(7, kScTouchDamage).call(sym::field::field_damage_on_contact);
        }
        const uint32_t e = g.u16(process + kinds::kWorkAux);
        g.w16(process + kinds::kWorkAux, e - 1);
        if (e == 0) {
            const int32_t r1 = static_cast<int32_t>(call(rdram, ctx, sym::random_below, kScSpread));
            const int32_t r2 = static_cast<int32_t>(call(rdram, ctx, sym::random_below, kScSpread));
            const float x = static_cast<float>(static_cast<double>(g.f32(pos)) +
                                               (r1 - static_cast<int32_t>(kScSpreadHalf)) / kScSpreadScale);
            const float y = g.f32(pos + 4) + kScEffectRise;
            const float z = static_cast<float>(static_cast<double>(g.f32(pos + 8)) +
                                               (r2 - static_cast<int32_t>(kScSpreadHalf)) / kScSpreadScale);
            GuestCall c(rdram, ctx);
            c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(0.0f));
            c.stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
            c.stack(7, kScWhite).stack(8, kScWhite).stack(9, kScGrey).stack(10, kScGrey).stack(11, kScGrey);
            c.stack(12, 0).stack(13, kScEffectAlpha).stack(14, static_cast<uint32_t>(kScEffectFade));
            c.stack(15, g.u32(sym::field::field_emitter_effect_size)).stack(16, kScEffectLife).stack(17, 0);
            c.call(sym::spawn_positioned_process);
            const uint32_t delay = call(rdram, ctx, sym::random_below, kScDelaySpan) + kScDelayMin;
            g.w16(process + kinds::kWorkAux, delay);
        }
    } else if (state == kScWaiting) {
        if (g.u16(n_at) == 0) {
            g.w8(process + kinds::kWorkState, kScEmitting);
            g.w16(process + kinds::kWorkTimer, 0);
        } else if ((g.u8(process + kinds::kWorkSpawnFlags) & kScMarked) != 0) {
            g.w16(n_at, g.u16(n_at) - 1);
        }
    }

    const uint32_t v = g.u16(process + kinds::kWorkTimer);
    g.w16(process + kinds::kWorkTimer, v + 1);
    const uint32_t env = g.u32(g.u32(list) + kScSlot) + kScSlotEnv;
    for (uint32_t i = 0; i < 4; i++) {
        uint32_t c = kScWhite;
        if ((v & 1) == 0) {
            const double grey =
                static_cast<double>(static_cast<float>(g.u16(n_at))) * g.f64(sym::field::field_emitter_flash_factor) +
                kScGreyBase;
            c = static_cast<uint32_t>(grey);
        }
        g.w8(env + i, c & 0xFF);
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_shared_countdown_emitter, 0x2F0))
// clang-format on

}  // namespace game::field
