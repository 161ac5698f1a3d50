// The impact and spark effect processes that decorate a blow. The impact
// process is created at a given point when a fighter takes an impact: after
// its wait it spawns a burst, five frames later a flare. The spark process is
// created at the model position of a fighter's first display object: a burst
// lifted by one unit, a ring for a strong hit, a pause and a shower of two
// effects a frame until its count passes its limit. Both end through the
// effect owners' wait once every effect they spawned has ended.
#include "battle_core/effects/effect_owner.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace impact_spark_detail {

using namespace effect_owner;

// Work area beyond the owner's common fields.
inline constexpr uint32_t kVariant = 0x78;      // u8 (spark): 1 green
inline constexpr uint32_t kFirstWait = 0x79;    // u8
inline constexpr uint32_t kSecondWait = 0x7A;   // u8: the impact's flare wait, the spark's ring and pause waits
inline constexpr uint32_t kShowerCount = 0x7B;  // u8 (spark)
inline constexpr uint32_t kWeakHit = 0x7C;      // u8 (spark); the impact's four floats +0x7C..+0x88
inline constexpr uint32_t kImpactFloats = 4;

inline constexpr uint32_t kWaitFrames = 5;
inline constexpr uint32_t kRingWait = 3;
inline constexpr uint32_t kStrongLevel = 3;
inline constexpr uint32_t kGreenActionState = 18;
inline constexpr uint32_t kShowerLimit = 10, kShortShowerLimit = 5;

// The animation record's hit state: 1 and 2 become 3 on an impact.
inline constexpr uint32_t kHitState = 0x9C;

inline uint32_t impact_scale(const Guest& g, unsigned i) {
    return g.u32(sym::battle_core::impact_effect_scales + 4 * i);
}
inline uint32_t spark_scale(const Guest& g, unsigned i) { return g.u32(sym::battle_core::spark_effect_scales + 4 * i); }

inline constexpr Colours kWhiteBurst = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};

// The first wait of both processes: none when the record has a hit level,
// else five frames. True when the burst comes this frame.
inline bool first_wait_over(const Guest& g, uint32_t self, uint32_t record) {
    if (g.u8(record + combatant::kHitLevel) != 0) return true;
    const uint8_t n = static_cast<uint8_t>(g.u8(self + kFirstWait) + 1);
    g.w8(self + kFirstWait, n);
    return n >= kWaitFrames;
}

// The spark's position lifted by 1.0, the sum formed in double precision.
inline Point lifted(const Guest& g, uint32_t self) {
    Point p = position(g, self);
    p.y = f32_bits(static_cast<float>(static_cast<double>(bits_f32(p.y)) + 1.0));
    return p;
}

// A wait counted in +0x7A: true once the count before the increment has
// reached three.
inline bool counted_wait_over(const Guest& g, uint32_t self) {
    const uint8_t before = g.u8(self + kSecondWait);
    g.w8(self + kSecondWait, static_cast<uint8_t>(before + 1));
    return before >= kRingWait;
}

}  // namespace impact_spark_detail

// (fighter, x, y, z): raises the fighter's hit state from 1 or 2 to 3 and
// creates the impact process at the point. v0 = the process, or 0.
void impact_effect_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t x = g.a1(), y = g.a2(), z = g.a3();
    const uint32_t record = records::own_record(g, fighter);
    const uint32_t model = records::model_of(g, fighter);
    const uint8_t hit_state = g.u8(model + kHitState);
    if (hit_state == 1 || hit_state == 2) g.w8(model + kHitState, 3);
    const uint32_t p = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::impact_effect_descriptor);
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w32(p + kRecord, record);
    g.w32(p + kPosition, x);
    g.w32(p + kPosition + 4, y);
    g.w32(p + kPosition + 8, z);
    g.w8(p + kFirstWait, 0);
    g.w8(p + kSecondWait, 0);
    for (uint32_t i = 0; i < kImpactFloats; i++) g.w32(p + kWeakHit + 4 * i, f32_bits(0.0f));
    g.ret(p);
}

// Main handler of the impact process: the first wait, the burst, and the
// record's hit level cleared.
void impact_effect_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t record = g.u32(self + kRecord);
    if (!first_wait_over(g, self, record)) return;
    g.w16(self + kEnded, 0);
    const Point at = position(g, self);
    if (fighter_down(g, record)) spawn_at(rdram, ctx, self, at, {0, kWhiteBurst, 10, 10, impact_scale(g, 0), 0});
    spawn_at(rdram, ctx, self, at,
             {13, {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xE0, 0x00, 0xFF}, 1, 24, impact_scale(g, 1), 1});
    spawn_at(rdram, ctx, self, at,
             {17, {0xFF, 0xE0, 0x00, 0xFF, 0xFF, 0xE0, 0x00, 0x00}, 20, 30, impact_scale(g, 2), 1});
    g.w8(record + combatant::kHitLevel, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::impact_effect_flare);
}

// Five frames after the burst: the flare.
void impact_effect_flare(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint8_t n = static_cast<uint8_t>(g.u8(self + kSecondWait) + 1);
    g.w8(self + kSecondWait, n);
    if (n < kWaitFrames) return;
    spawn_full(rdram, ctx, self, position(g, self),
               {14, {0xFF, 0x6F, 0x00, 0x60, 0xFF, 0x00, 0x00, 0x00}, 3, 18, impact_scale(g, 3), 1.0f, 1});
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
}

// (fighter, display-object list): creates the spark process at the model
// position of the list's first object. v0 = the process, or 0.
void spark_effect_spawn(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t list = g.a1();
    const uint32_t record = records::own_record(g, fighter);
    const uint32_t root = g.u32(g.u32(list) + records::kObjectModel);
    const Point at = {g.u32(root + records::kRootX), g.u32(root + records::kRootY), g.u32(root + records::kRootZ)};
    const uint32_t p = call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::spark_effect_descriptor);
    if (p != 0) {
        g.w32(p + kRecord, record);
        g.w32(p + kPosition, at.x);
        g.w32(p + kPosition + 4, at.y);
        g.w32(p + kPosition + 8, at.z);
        g.w8(p + kVariant, 0);
        g.w8(p + kFirstWait, 0);
        g.w8(p + kSecondWait, 0);
        g.w8(p + kShowerCount, 0);
    }
    g.ret(p);
}

// Main handler of the spark process: the first wait, the variant and the burst.
void spark_effect_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t record = g.u32(self + kRecord);
    if (!first_wait_over(g, self, record)) return;
    const bool green =
        g.u8(record + combatant::kActionState) == kGreenActionState && g.u8(record + combatant::kExchangeMark) != 0;
    g.w8(self + kVariant, green ? 1 : 0);
    const Point at = lifted(g, self);
    if (fighter_down(g, record)) spawn_at(rdram, ctx, self, at, {0, kWhiteBurst, 10, 10, spark_scale(g, 0), 0});
    const Colours colours = green ? Colours{0x00, 0xCF, 0x00, 0xFF, 0xCF, 0xCF, 0x00, 0x00}
                                  : Colours{0xA0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    spawn_at(rdram, ctx, self, at, {19, colours, 1, 10, f32_bits(0.234375f), 4});
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::spark_effect_ring);
}

// On the fourth frame: the ring of a strong hit, or the weak-hit mark.
void spark_effect_ring(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (!counted_wait_over(g, self)) return;
    const uint32_t record = g.u32(self + kRecord);
    if (g.u8(record + combatant::kHitLevel) < kStrongLevel) {
        g.w8(self + kWeakHit, 1);
    } else {
        g.w8(self + kWeakHit, 0);
        const Colours colours = g.u8(self + kVariant) != 0 ? Colours{0x00, 0xE0, 0x00, 0xFF, 0x00, 0xE0, 0x00, 0x00}
                                                           : Colours{0xFF, 0x90, 0x00, 0xFF, 0xFF, 0x90, 0x00, 0x00};
        spawn_at(rdram, ctx, self, lifted(g, self), {18, colours, 1, 20, f32_bits(0.15625f), 4});
    }
    g.w8(self + kSecondWait, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::spark_effect_pause);
}

// A pause of four frames before the shower.
void spark_effect_pause(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (!counted_wait_over(g, self)) return;
    g.w8(self + kSecondWait, 1);
    g.w8(self + kShowerCount, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::spark_effect_shower);
}

// Two effects a frame, the first of one to three pieces, until the count of
// pieces passes 10 (5 for the green variant or a weak hit).
void spark_effect_shower(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_spark_detail;
    const Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t n = call(rdram, ctx, sym::random_below, 3) + 1;
    const Point at = position(g, self);
    const Colours colours = {0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x40, 0x40, 0x00};
    spawn_at(rdram, ctx, self, at, {20, colours, static_cast<uint8_t>(n), 24, spark_scale(g, 1), 1});
    spawn_at(rdram, ctx, self, at, {21, colours, 1, 24, spark_scale(g, 2), 1});
    const uint8_t count = static_cast<uint8_t>(g.u8(self + kShowerCount) + n);
    g.w8(self + kShowerCount, count);
    const uint32_t limit =
        (g.u8(self + kVariant) != 0 || g.u8(self + kWeakHit) != 0) ? kShortShowerLimit : kShowerLimit;
    if (count > limit) call(rdram, ctx, sym::process_goto, self, sym::battle_core::effect_owner_wait);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(impact_effect_spawn, 0xB8),
    QV_FN(impact_effect_burst, 0x20C),
    QV_FN(impact_effect_flare, 0xF0),
    QV_FN(spark_effect_spawn, 0x90),
    QV_FN(spark_effect_burst, 0x210),
    QV_FN(spark_effect_ring, 0x104),
    QV_FN(spark_effect_pause, 0x48),
    QV_FN(spark_effect_shower, 0x1A8))
// clang-format on

}  // namespace game::battle_core
