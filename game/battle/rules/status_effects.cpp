// The six status effects of a combatant record: their duration by level, the
// start of every armed effect at a hit phase, the per-frame tick that ends
// them (level up, trigger refilled from the HP maximum), and the one-shot
// countdown that clears effect 0's stance field.
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace status_effects_detail {

using namespace game::combatant;

inline constexpr uint32_t kStanceFieldKeep = 0xE1;  // first flag byte without the stance field
inline constexpr uint32_t kStanceFieldOne = 0x02;   // the stance field holding 1
inline constexpr int32_t kRateBoostValue = 50;
inline constexpr int32_t kLevelCap = 100;
inline constexpr uint32_t kChildMark = 0x90;

inline uint32_t timer(uint32_t r, uint32_t i) { return r + kEffectTimers + 2 * i; }
inline uint32_t trigger(uint32_t r, uint32_t i) { return r + kEffectTriggers + 2 * i; }
inline uint32_t level(uint32_t r, uint32_t i) { return r + kEffectLevels + 2 * i; }

inline void set_timer(uint8_t* rdram, MipsContext* ctx, uint32_t r, uint32_t i) {
    Guest(rdram, ctx).w16(timer(r, i), call(rdram, ctx, sym::battle::status_effect_duration, r, i));
}

// Effects 2 and 3: the first to start saves the rate and scales it.
inline void start_rate_effect(uint8_t* rdram, MipsContext* ctx, uint32_t r, uint32_t i, uint32_t factor) {
    Guest g(rdram, ctx);
    const float saved = g.F(r + kSavedEffectRate);
    set_timer(rdram, ctx, r, i);
    if (saved == 0.0f) {
        const float rate = g.F(r + kEffectRate);
        g.wf32(r + kSavedEffectRate, rate);
        g.wf32(r + kEffectRate, static_cast<float>(static_cast<double>(rate) * g.D(factor)));
    }
}

// Effects 4 and 5: the rate boost and a marked child of the process.
inline void start_boost_effect(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t r, uint32_t i) {
    Guest g(rdram, ctx);
    g.w16(r + kRateBoost, kRateBoostValue);
    set_timer(rdram, ctx, r, i);
    const uint32_t child =
        call(rdram, ctx, sym::process_create_child, process, sym::battle_core::status_effect_child_descriptor);
    if (child != 0) g.w8(child + kChildMark, 1);
}

}  // namespace status_effects_detail

// (record, effect index) -> the effect's duration in frames: level x 6 for
// effect 0, level x 10 for the others, cut to 16 bits.
void status_effect_duration(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t i = g.a1() & 0xFF;
    const int32_t lv = g.s16(level(g.a0(), i));
    g.ret(static_cast<uint32_t>(lv * (i == 0 ? 6 : 10)) & 0xFFFFu);
}

// (battle control process, record): starts every armed effect (trigger below
// 0) that is not running.
void combatant_start_status_effects(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), r = g.a1();
    for (uint32_t i = 0; i < kEffectCount; i++) {
        if (g.s16(trigger(r, i)) >= 0 || g.s16(timer(r, i)) != 0) continue;
        switch (i) {
            case 0:
                set_timer(rdram, ctx, r, 0);
                g.w8(r + kFlags, (g.u8(r + kFlags) & kStanceFieldKeep) + kStanceFieldOne);
                break;
            case 1: set_timer(rdram, ctx, r, 1); break;
            case 2: start_rate_effect(rdram, ctx, r, 2, sym::battle::status_effect_rate_factor_2); break;
            case 3: start_rate_effect(rdram, ctx, r, 3, sym::battle::status_effect_rate_factor_3); break;
            default: start_boost_effect(rdram, ctx, process, r, i); break;
        }
    }
}

// (record): one frame of the running effects. An effect whose timer runs out
// ends (a value shared by a pair comes back only when both have ended), its
// level rises by one up to 100 and its trigger is refilled to level x HP
// maximum / 100.
void func_8022F850_10F9770(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    for (uint32_t i = 0; i < kEffectCount; i++) {
        const int32_t left = g.s16(timer(r, i));
        if (left < 1) continue;
        g.w16(timer(r, i), static_cast<uint32_t>(left - 1));
        if (left - 1 > 0) continue;
        switch (i) {
            case 0: g.w8(r + kFlags, g.u8(r + kFlags) & kStanceFieldKeep); break;
            case 2:
            case 3:
                if (g.s16(timer(r, i == 2 ? 3 : 2)) == 0) {
                    const uint32_t saved = g.u32(r + kSavedEffectRate);
                    g.wf32(r + kSavedEffectRate, 0.0f);
                    g.w32(r + kEffectRate, saved);
                }
                break;
            case 4:
            case 5:
                if (g.s16(timer(r, i == 4 ? 5 : 4)) == 0) g.w16(r + kRateBoost, 0);
                break;
            default: break;
        }
        int32_t lv = g.s16(level(r, i)) + 1;
        if (lv > kLevelCap) lv = kLevelCap;
        g.w16(level(r, i), static_cast<uint32_t>(lv));
        g.w16(trigger(r, i), static_cast<uint32_t>(lv * g.s16(r + kHpMax) / 100));
    }
}

// (record): counts the one-shot countdown down; reaching 0 clears effect 0's
// stance field.
void combatant_tick_flag_timer(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_effects_detail;
    Guest g(rdram, ctx);
    const uint32_t r = g.a0();
    const uint32_t left = g.u8(r + kEffectStanceCountdown);
    if (left == 0) return;
    g.w8(r + kEffectStanceCountdown, left - 1);
    if (left - 1 == 0) g.w8(r + kFlags, g.u8(r + kFlags) & kStanceFieldKeep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(status_effect_duration, 0x50),
    QV_FN(combatant_start_status_effects, 0x1D0),
    QV_FN(func_8022F850_10F9770, 0x14C),
    QV_FN(combatant_tick_flag_timer, 0x2C))
// clang-format on

}  // namespace game::battle
