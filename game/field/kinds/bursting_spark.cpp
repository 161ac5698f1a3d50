// The bursting spark kind: it rises on its velocity, which slows by a constant
// factor each frame; once the rise drops below a threshold it bursts into eight
// pieces and ends. Until then it blinks at half brightness on even frames,
// scatters a small mote around itself on even frames, leaves an effect every
// fourth frame and ends with an effect when it strikes the player.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace bursting_spark {

constexpr uint32_t kSparkSlot = 0x30;  // display object: its slot record
constexpr uint32_t kSparkSlotPosition = 0x04, kSparkPrimColour = 0x48, kSparkEnvColour = 0x4C;
constexpr uint8_t kSparkPrim[3] = {0xFF, 0xFF, 0xFF}, kSparkEnv[3] = {0x66, 0xCD, 0x4C};
constexpr uint32_t kSparkPieces = 8, kSparkPieceTurn = 0x400, kSparkPieceKind = 29;
constexpr float kSparkPieceSpread = 4.0f;
constexpr uint32_t kSparkTrailEffect = 20, kSparkStrikeEffect = 30;
constexpr float kSparkContactSize = 0.3f, kSparkKnockUp = 1.0f, kSparkKnockAcross = 1.0f, kSparkDamage = 40.0f;
constexpr uint32_t kSparkMoteRange = 200, kSparkMoteCentre = 100, kSparkMoteSizeRange = 40;
constexpr double kSparkMoteScale = 100.0;
constexpr uint32_t kSparkMoteWhite = 0xFF, kSparkMoteGlow[3] = {0x00, 0x34, 0x50}, kSparkMoteFrames = 9;
constexpr int32_t kSparkMoteFade = -6;

struct Spark {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t p;
    float at[3];

    Guest g() const { return Guest(rdram, ctx); }

    void effect(uint32_t kind) const {
        GuestCall c(rdram, ctx);
        c.f12(at[0]).f14(at[1]).a(2, f32_bits(at[2])).a(3, f32_bits(0.0f));
        c.stackf(4, 0.0f).stackf(5, 0.0f).stack(6, kind);
        c.call(sym::companion::field_spawn_effect);
    }
    float sine(uint32_t routine, uint32_t a) const { return GuestCall(rdram, ctx).a(0, a).call(routine).f0(); }

    void burst() const {
        const float rise = g().f32(sym::field::field_spark_piece_rise);
        for (uint32_t i = 0; i < kSparkPieces; ++i) {
            const uint32_t a = i * kSparkPieceTurn;
            const auto spread = [this, a](uint32_t routine) {
                return static_cast<float>(static_cast<double>(kSparkPieceSpread) *
                                          static_cast<double>(sine(routine, a)));
            };
            const float vx = spread(sym::angle_sin);
            const float vz = spread(sym::angle_cos);
            GuestCall c(rdram, ctx);
            c.f12(at[0]).f14(at[1]).a(2, f32_bits(at[2])).a(3, f32_bits(vx));
            c.stackf(4, rise).stackf(5, vz).stack(6, 0).stack(7, 0).stack(8, 0);
            c.stack(9, kSparkPieceKind).stack(10, 0).stack(11, 0);
            const uint32_t q = c.call(sym::field::field_spawn_object_at).v0();
            if (q != 0) call(rdram, ctx, sym::field::field_attach_object, q, p);
        }
    }
    void colours(uint32_t slot, bool dim) const {
        const Guest gg = g();
        for (uint32_t i = 0; i < 3; ++i) {
            gg.w8(slot + kSparkPrimColour + i, kSparkPrim[i]);
            gg.w8(slot + kSparkEnvColour + i, kSparkEnv[i]);
        }
        if (!dim) return;
        for (uint32_t i = 0; i < 3; ++i) {
            for (const uint32_t f : {kSparkPrimColour, kSparkEnvColour}) {
                const uint32_t a = slot + f + i;
                gg.w8(a, static_cast<uint8_t>(static_cast<double>(gg.u8(a)) * 0.5));
            }
        }
    }
    void mote() const {
        const auto draw = [this](uint32_t n) { return call(rdram, ctx, sym::random_below, n); };
        float m[3];
        for (uint32_t i = 0; i < 3; ++i) {
            const int32_t r = static_cast<int32_t>(draw(kSparkMoteRange)) - static_cast<int32_t>(kSparkMoteCentre);
            m[i] = static_cast<float>(static_cast<double>(at[i]) + static_cast<double>(r) / kSparkMoteScale);
        }
        const uint32_t r4 = draw(kSparkMoteSizeRange);
        const Guest gg = g();
        const float size = static_cast<float>(static_cast<double>(r4) / gg.f64(sym::field::field_spark_mote_divisor) +
                                              gg.f64(sym::field::field_spark_mote_base));
        GuestCall c(rdram, ctx);
        c.f12(m[0]).f14(m[1]).a(2, f32_bits(m[2])).a(3, f32_bits(0.0f));
        c.stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
        c.stack(7, kSparkMoteWhite).stack(8, kSparkMoteWhite).stack(9, kSparkMoteWhite).stack(10, kSparkMoteWhite);
        c.stack(11, kSparkMoteGlow[0]).stack(12, kSparkMoteGlow[1]).stack(13, kSparkMoteGlow[2]);
        c.stack(14, static_cast<uint32_t>(kSparkMoteFade)).stackf(15, size);
        c.stack(16, kSparkMoteFrames).stack(17, 0);
        c.call(sym::spawn_positioned_process);
    }
    uint32_t amount() const {
        const float k =
            GuestCall(rdram, ctx).a(0, g().u8(p + kinds::kWorkKind)).call(sym::field::field_value_for_difficulty).f0();
        const float v = kSparkDamage * k;
        if (v < 0.0f) return 0xFFFFFFFFu;
        return static_cast<uint32_t>(v);
    }
    bool strikes_player(uint32_t damage) const {
        GuestCall c(rdram, ctx);
        c.f12(at[0]).f14(at[1]).a(2, f32_bits(at[2])).a(3, f32_bits(kSparkContactSize));
        c.stack(4, g().u16(p + kinds::kWorkFacing)).stackf(5, kSparkKnockUp).stackf(6, kSparkKnockAcross);
        c.stack(7, damage);
        return c.call(sym::field::field_damage_on_contact).v0() != 0;
    }

    uint32_t run(uint32_t list) const {
        const Guest gg = g();
        const uint32_t t = gg.u16(p + kinds::kWorkTimer);
        gg.w16(p + kinds::kWorkTimer, static_cast<uint16_t>(t + 1));
        const uint32_t vy = p + kinds::kWorkVelocity + 4;
        const float rise =
            static_cast<float>(static_cast<double>(gg.f32(vy)) * gg.f64(sym::field::field_spark_rise_factor));
        gg.wf32(vy, rise);
        if (gg.f64(sym::field::field_spark_burst_below) > static_cast<double>(rise)) {
            burst();
            return 0;
        }
        const uint32_t slot = gg.u32(gg.u32(list) + kSparkSlot);
        const bool even = (t & 1) == 0;
        colours(slot, even);
        if (even) mote();
        if ((t & 3) == 0) effect(kSparkTrailEffect);
        if (strikes_player(amount())) {
            effect(kSparkStrikeEffect);
            return 0;
        }
        for (uint32_t i = 0; i < 3; ++i) gg.wf32(slot + kSparkSlotPosition + 4 * i, at[i]);
        return 1;
    }
};

}  // namespace bursting_spark

void field_bursting_spark_run(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t pos = process + kinds::kWorkPosition;
    const bursting_spark::Spark spark{rdram, ctx, process, {g.f32(pos), g.f32(pos + 4), g.f32(pos + 8)}};
    const uint32_t keep = spark.run(list);
    Guest(rdram, ctx).ret(keep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_bursting_spark_run, 0x5A0))
// clang-format on

}  // namespace game::field
