// Two kinds that fly along their velocity until something stops them. The
// damaging shot leaves a trail object each frame, strikes the player on contact
// and ends at the player or the first wall ahead. The falling spark falls under
// its own gravity, blinks, scatters small particles and, at the first wall
// ahead, leaves a resting object behind.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "shot_steps.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace moving_shots {

constexpr uint32_t kMsTrailKind = 20, kMsSparkRestKind = 30;
constexpr uint32_t kMsShotSound = 0x3CE, kMsSparkSound = 0x317;
constexpr float kMsContactSize = 1.5f, kMsKnockAcross = 0.5f;
constexpr uint32_t kMsContactEffect = 1;
constexpr double kMsSparkGravity = 0.25;
constexpr uint32_t kMsSlot = 0x30, kMsSlotPos = 0x04, kMsSlotPrim = 0x48, kMsSlotEnv = 0x4C;
constexpr uint8_t kMsPrim[3] = {0xFF, 0xFF, 0xFF}, kMsEnv[3] = {0x66, 0xCD, 0x4C};
constexpr uint32_t kMsScatter = 160, kMsScatterHalf = 80, kMsSizeSpread = 20;
constexpr double kMsScatterScale = 100.0;
constexpr uint32_t kMsSparkFade = static_cast<uint32_t>(-6), kMsSparkFrames = 9;

struct Mover {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;

    Guest g() const { return Guest(rdram, ctx); }
    float pos(uint32_t i) const { return g().f32(p + kinds::kWorkPosition + 4 * i); }

    void sound(uint32_t id) const { shot_steps::play_sound(rdram, ctx, p, id); }
    bool outside() const {
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2)));
        return c.call(sym::field::position_outside_bounds).v0() == 1;
    }
    // A resting object of `kind` here, attached to this process when made.
    bool leave(uint32_t ax, uint32_t ay, uint32_t az, uint32_t kind) const {
        const float at[3] = {pos(0), pos(1), pos(2)};
        return shot_steps::leave_object(rdram, ctx, p, at, ax, ay, az, kind);
    }
    bool hits_wall() const { return shot_steps::wall_ahead(rdram, ctx, p); }
    uint32_t amount() const { return shot_steps::damage_amount(rdram, ctx, p); }

    uint32_t shot() const {
        if (call(rdram, ctx, sym::state_flag_bc025) != 0) return 0;
        if (outside()) return 0;
        const uint32_t a = p + kinds::kWorkAngles;
        leave(g().u16(a), g().u16(a + 2), g().u16(a + 4), kMsTrailKind);
        const uint32_t damage = amount();
        GuestCall c(rdram, ctx);
        c.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(kMsContactSize));
        c.stack(4, g().u16(p + kinds::kWorkFacing)).stack(5, g().u32(sym::field::field_damage_shot_knock_up));
        c.stackf(6, kMsKnockAcross).stack(7, damage);
        if (c.call(sym::field::field_damage_on_contact).v0() != 0) {
            GuestCall e(rdram, ctx);
            e.f12(pos(0)).f14(pos(1)).a(2, f32_bits(pos(2))).a(3, f32_bits(0.0f));
            e.stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kMsContactEffect);
            e.call(sym::companion::field_spawn_effect);
            sound(kMsShotSound);
            return 0;
        }
        if (!hits_wall()) return 1;
        sound(kMsShotSound);
        return 0;
    }

    void scatter() const {
        const uint32_t r1 = call(rdram, ctx, sym::random_below, kMsScatter);
        const uint32_t r2 = call(rdram, ctx, sym::random_below, kMsScatter);
        const uint32_t r3 = call(rdram, ctx, sym::random_below, kMsScatter);
        const uint32_t r4 = call(rdram, ctx, sym::random_below, kMsSizeSpread);
        const auto off = [](uint32_t r) {
            return (static_cast<int32_t>(r) - static_cast<int32_t>(kMsScatterHalf)) / kMsScatterScale;
        };
        const float size = static_cast<float>(static_cast<int32_t>(r4) / g().f64(sym::field::field_spark_size_divisor) +
                                              g().f64(sym::field::field_spark_size_base));
        GuestCall f(rdram, ctx);
        f.f12(static_cast<float>(pos(0) + off(r1))).f14(static_cast<float>(pos(1) + off(r2)));
        f.a(2, f32_bits(static_cast<float>(pos(2) + off(r3)))).a(3, f32_bits(0.0f));
        f.stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
        f.stack(7, 0xFF).stack(8, 0xFF).stack(9, 0xFF).stack(10, 0xFF).stack(11, 0x00).stack(12, 0x34).stack(13, 0x78);
        f.stack(14, kMsSparkFade).stackf(15, size).stack(16, kMsSparkFrames).stack(17, 0);
        f.call(sym::spawn_positioned_process);
    }

    uint32_t spark(uint32_t list) const {
        const Guest gg = g();
        const uint32_t vy = p + kinds::kWorkVelocity + 4;
        gg.wf32(vy, static_cast<float>(static_cast<double>(gg.f32(vy)) - kMsSparkGravity));
        const uint32_t t = gg.u16(p + kinds::kWorkTimer);
        gg.w16(p + kinds::kWorkTimer, static_cast<uint16_t>(t + 1));
        const uint32_t slot = gg.u32(gg.u32(list) + kMsSlot);
        const bool dim = (t & 1) == 0;
        for (uint32_t i = 0; i < 3; ++i) {
            const uint8_t pr = dim ? static_cast<uint8_t>(kMsPrim[i] * 0.5) : kMsPrim[i];
            const uint8_t en = dim ? static_cast<uint8_t>(kMsEnv[i] * 0.5) : kMsEnv[i];
            gg.w8(slot + kMsSlotPrim + i, pr);
            gg.w8(slot + kMsSlotEnv + i, en);
        }
        if (outside()) return 0;
        if (dim) scatter();
        if (!hits_wall()) {
            for (uint32_t i = 0; i < 3; ++i) gg.wf32(slot + kMsSlotPos + 4 * i, pos(i));
            return 1;
        }
        if (leave(0, 0, 0, kMsSparkRestKind)) sound(kMsSparkSound);
        return 0;
    }
};

}  // namespace moving_shots

void field_damage_shot_run(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t process = Guest(rdram, ctx).a0();
    const moving_shots::Mover m{rdram, ctx, process};
    const uint32_t keep = m.shot();
    Guest(rdram, ctx).ret(keep);
}

void field_falling_spark_run(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t process = Guest(rdram, ctx).a0();
    const uint32_t list = Guest(rdram, ctx).a1();
    const moving_shots::Mover m{rdram, ctx, process};
    const uint32_t keep = m.spark(list);
    Guest(rdram, ctx).ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_damage_shot_run, 0x284),
    QV_FN(field_falling_spark_run, 0x2E0))
// clang-format on

}  // namespace game::field
