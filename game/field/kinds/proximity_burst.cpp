// The proximity burst kind: it waits for the player to come close and level
// with it, then animates through a six-frame cycle, bursts once (effect,
// sound and contact damage that throws the player back) and two frames later
// hides its display objects. It never ends its process.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "sym/common.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace proximity_burst {

constexpr uint32_t kPbStateWaiting = 2, kPbStateArmed = 7;
constexpr uint32_t kPbVisible = 0x22, kPbSlot = 0x30, kPbModelRecord = 0x2C;
constexpr uint32_t kPbSlotPos = 0x04, kPbSlotRot = 0x10, kPbSlotSeg9 = 0x40;
constexpr uint32_t kPbPlayerObject = sym::game_state + 0xE0;
constexpr uint32_t kPbPlayerY = 0x08, kPbPlayerYaw = 0x12;
constexpr float kPbReach = 30.0f, kPbAbove = 4.0f;
constexpr uint32_t kPbCycleLength = 6, kPbModel = 0xD2;
constexpr uint32_t kPbBurstAt = 45, kPbHideAt = 47;
constexpr uint32_t kPbBurstEffect = 4, kPbContactEffect = 2;
constexpr float kPbSoundRange = 400.0f;
constexpr uint32_t kPbSound = 0x3D2;
constexpr float kPbContactSize = 20.0f, kPbKnockUp = 3.0f;
constexpr uint32_t kPbKnockTurn = 0x1000, kPbDamage = 15;
constexpr uint32_t kPbSpin = 0x5B;

inline void pb_effect(uint8_t* rdram, MipsContext* ctx, float x, float y, float z, uint32_t kind) {
    GuestCall e(rdram, ctx);
    e.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(0.0f)).stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kind);
    e.call(sym::companion::field_spawn_effect);
}

}  // namespace proximity_burst

void field_proximity_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace proximity_burst;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t pos = process + kinds::kWorkPosition;
    const float x = g.f32(pos), y = g.f32(pos + 4), z = g.f32(pos + 8);
    const uint32_t o0 = g.u32(list), o1 = g.u32(list + 4);
    const uint32_t state = g.u8(process + kinds::kWorkState);

    if (state == kPbStateWaiting) {
        GuestCall c(rdram, ctx);
        c.f12(x).f14(z).a(2, f32_bits(kPbReach));
        if (c.call(sym::common::player_within_radius).v0() == 1) {
            const float py = g.f32(g.u32(g.u32(kPbPlayerObject) + kPbModelRecord) + kPbPlayerY);
            if (py >= y && y + kPbAbove > py) {
                g.w8(process + kinds::kWorkState, kPbStateArmed);
                g.w16(process + kinds::kWorkTimer, 0);
            }
        }
    } else if (state == kPbStateArmed) {
        const uint32_t t = g.u16(process + kinds::kWorkTimer);
        g.w16(process + kinds::kWorkTimer, t + 1);
        const uint32_t n = ((t + 1) & 0xFFFF) % kPbCycleLength;
        call(rdram, ctx, sym::model_table_resolve_entry, process, g.u32(o0 + kPbSlot) + kPbSlotSeg9, kPbModel,
             g.u16(sym::field::field_proximity_burst_cycle + 2 * n));
        if (t == kPbBurstAt) {
            pb_effect(rdram, ctx, x, y, z, kPbBurstEffect);
            GuestCall s(rdram, ctx);
            s.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(kPbSoundRange)).stack(4, kPbSound);
            s.call(sym::field::field_play_positional_sound);
            if (call(rdram, ctx, sym::state_flag_bc025) != 1) {
                const uint32_t yaw = g.u16(g.u32(g.u32(kPbPlayerObject) + kPbModelRecord) + kPbPlayerYaw);
                GuestCall d(rdram, ctx);
                d.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(kPbContactSize));
                d.stack(4, (yaw + kPbKnockTurn) & kinds::kAngleMask).stackf(5, kPbKnockUp);
                d.stack(6, g.u32(sym::field::field_proximity_burst_knock_back)).stack(7, kPbDamage);
                if (d.call(sym::field::field_damage_on_contact).v0() != 0) {
                    pb_effect(rdram, ctx, x, y, z, kPbContactEffect);
                }
            }
        }
        if (t >= kPbHideAt) {
            g.w8(process + kinds::kWorkState, kinds::kStateInert);
            g.w8(o0 + kPbVisible, 0);
            g.w8(o1 + kPbVisible, 0);
        }
    }

    if (g.u8(process + kinds::kWorkState) != kinds::kStateInert) {
        const uint32_t s0 = g.u32(o0 + kPbSlot), s1 = g.u32(o1 + kPbSlot);
        for (uint32_t k = 0; k < 3; k++) {
            g.wf32(s0 + kPbSlotPos + 4 * k, g.f32(pos + 4 * k));
            g.wf32(s1 + kPbSlotPos + 4 * k, g.f32(pos + 4 * k));
        }
        g.w16(s1 + kPbSlotRot + 2, (g.u16(s1 + kPbSlotRot + 2) + kPbSpin) & kinds::kAngleMask);
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_proximity_burst, 0x280))
// clang-format on

}  // namespace game::field
