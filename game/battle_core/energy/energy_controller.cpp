// The energy effect controller: an energy strike on screen. It takes its
// level's colours, flashes where it starts, waits until the strike's outcome
// is decided and, when the strike connects, starts or re-triggers the hit
// effect director under the struck fighter, starts the struck fighter's hit
// reaction and sends a second set of effects to the target point. It stays
// until its effects have ended, keeping a missed strike's target beside the
// victim. The director's first handler waits until the struck fighter has
// shown a reaction for ten frames, then plays the level's sound and starts the
// level's release.
#include "battle_core/energy/effect_count.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace energy_controller_detail {

namespace count = effect_count;

inline constexpr uint32_t kParent = 0x0C;
inline constexpr uint32_t kFighterKind = 0x36;  // u16 of a fighter process
inline constexpr uint32_t kKind328 = 328;

// Controller fields.
inline constexpr uint32_t kColour1 = 0x34;   // u8 x4
inline constexpr uint32_t kColour2 = 0x38;   // u8 x4
inline constexpr uint32_t kLevel = 0x40;     // u8
inline constexpr uint32_t kOrigin = 0x6C;    // f32 x3
inline constexpr uint32_t kConnects = 0x7C;  // u8
inline constexpr uint32_t kTrigger = 0x7D;   // u8: the strike's outcome is decided
inline constexpr uint32_t kTarget = 0x80;    // f32 x3
inline constexpr uint32_t kVictim = 0x90;    // word
// Director fields.
inline constexpr uint32_t kDirTrigger = 0x31;    // u8
inline constexpr uint32_t kDirCountdown = 0x3C;  // u16
inline constexpr uint32_t kDirFrames = 0x46;     // u16
inline constexpr uint32_t kShowFrames = 10;
inline constexpr uint32_t kHeldReaction = 6;

inline constexpr uint32_t kOnePhase = 1;

struct Rgba {
    uint8_t r, g, b, a;
};

inline void write_colours(const Guest& g, uint32_t controller, Rgba c1, Rgba c2) {
    const Rgba both[2] = {c1, c2};
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t at = i == 0 ? controller + kColour1 : controller + kColour2;
        g.w8(at, both[i].r);
        g.w8(at + 1, both[i].g);
        g.w8(at + 2, both[i].b);
        g.w8(at + 3, both[i].a);
    }
}

// One effect_spawn_at_ext2 under the controller in its level's colours, each
// colour's alpha going from `alpha` to 0; a failed spawn counts as ended.
inline void spawn(uint8_t* rdram, MipsContext* ctx, uint32_t self, uint32_t type, uint32_t at, uint32_t alpha,
                  uint32_t elements, uint32_t lifetime, uint32_t scale, uint32_t flags) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, self).a(1, type).a(2, g.u32(at)).a(3, g.u32(at + 4)).a(4, g.u32(at + 8));
    for (unsigned k = 0; k < 2; k++) {
        const uint32_t colour = self + (k == 0 ? kColour1 : kColour2);
        const unsigned at = 5 + 5 * k;
        c.a(at, g.u8(colour)).a(at + 1, g.u8(colour + 1)).a(at + 2, g.u8(colour + 2));
        c.a(at + 3, alpha).a(at + 4, 0);
    }
    c.a(15, elements).a(16, lifetime).a(17, g.u32(scale)).a(18, flags).call(sym::common::effect_spawn_at_ext2);
    count::settle_spawn(g, self, c.v0(), kOnePhase);
}

inline bool kind_328(const Guest& g, uint32_t self) { return g.u16(g.u32(self + kParent) + kFighterKind) == kKind328; }

}  // namespace energy_controller_detail

// (a0 controller) Writes the colours of its level: white and red (1), white
// and blue (2), white and slate (3), white and amber (4), pink and violet
// for level 0 and above 4.
void func_8035A938_1315608(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_controller_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    switch (g.u8(self + kLevel)) {
        case 1: write_colours(g, self, {255, 255, 255, 255}, {255, 0, 0, 0}); break;
        case 2: write_colours(g, self, {255, 255, 255, 255}, {0, 160, 255, 0}); break;
        case 3: call(rdram, ctx, sym::battle_core::energy_colours_level3, self); break;
        case 4: call(rdram, ctx, sym::battle_core::energy_colours_level4, self); break;
        default: write_colours(g, self, {255, 160, 255, 255}, {190, 0, 255, 0}); break;
    }
}

void energy_colours_level3(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_controller_detail;
    Guest g(rdram, ctx);
    write_colours(g, g.a0(), {255, 255, 255, 255}, {77, 115, 165, 0});
}

void energy_colours_level4(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_controller_detail;
    Guest g(rdram, ctx);
    write_colours(g, g.a0(), {255, 255, 255, 255}, {255, 160, 0, 0});
}

// The controller's first frame: its colours, a flash at the striking point
// (none for a kind-328 attacker) and a spark, then the wait for the outcome.
void energy_controller_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_controller_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    g.w16(self + count::kEnded, 0);
    call(rdram, ctx, sym::battle_core::func_8035A938_1315608, self);
    if (!kind_328(g, self)) {
        spawn(rdram, ctx, self, 13, self + kOrigin, 255, 1, 24, sym::battle_core::energy_flash_scale, 5);
    }
    spawn(rdram, ctx, self, 27, self + kOrigin, 255, 1, 10, sym::battle_core::energy_spark_scale, 5);
    g.w8(self + kTrigger, 0);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::energy_controller_wait);
}

// Waits for the outcome. A connecting strike marks the attacker's record,
// re-triggers the director or makes one, starts the struck fighter's hit
// reaction and sends a wave and two flashes to the target point.
void energy_controller_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_controller_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (g.u8(self + kTrigger) == 0) return;
    if (g.u8(self + kConnects) != 0) {
        const uint32_t attacker = g.u32(self + kParent);
        g.w8(combatant::record_of(g, attacker) + combatant::kHitEvent, 1);
        const uint32_t director = g.u32(sym::battle_core::hit_effect_director_ptr);
        if (director != 0) {
            g.w8(director + kDirTrigger, 1);
        } else {
            call(rdram, ctx, sym::battle_core::hit_effect_director_spawn, attacker, g.u8(self + kLevel));
        }
        call(rdram, ctx, sym::battle_core::energy_hit_start, self);
        spawn(rdram, ctx, self, 17, self + kTarget, 192, 10, 40, sym::battle_core::energy_hit_wave_scale, 1);
        if (kind_328(g, self)) {
            spawn(rdram, ctx, self, 31, self + kTarget, 255, 1, 24, sym::battle_core::energy_hit_flash_scale_328, 5);
            spawn(rdram, ctx, self, 32, self + kTarget, 255, 1, 30, sym::battle_core::energy_hit_ring_scale_328, 1);
        } else {
            spawn(rdram, ctx, self, 29, self + kTarget, 255, 1, 24, sym::battle_core::energy_hit_flash_scale, 5);
            spawn(rdram, ctx, self, 30, self + kTarget, 255, 1, 30, sym::battle_core::energy_hit_ring_scale, 1);
        }
    }
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::energy_controller_follow);
}

// Stays while its effects live, keeping a missed strike's target beside the
// victim; then lets go of the core's word and removes itself.
void energy_controller_follow(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_controller_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0(), list = g.a1();
    if (!count::all_ended(g, self)) {
        if (g.u8(self + kConnects) != 0) return;
        const uint32_t victim = g.u32(self + kVictim);
        call(rdram, ctx, sym::process_list_objects, victim);
        GuestCall c(rdram, ctx);
        c.a(0, self + kTarget).a(1, victim).a(2, list);
        c.a(3, g.u32(self + kOrigin)).a(4, g.u32(self + kOrigin + 4)).a(5, g.u32(self + kOrigin + 8));
        c.call(sym::battle_core::point_beside_target);
        call(rdram, ctx, sym::process_list_objects, self);
        return;
    }
    if (g.u32(sym::battle_core::core_effect_process) == self) g.w32(sym::battle_core::core_effect_process, 0);
    call(rdram, ctx, sym::process_destroy, self);
}

// The director's first handler: counts the frames in which the struck
// fighter shows a reaction; from the tenth on, unless the reaction holds the
// release back, plays the level's sound and starts the level's release.
void func_8035B0E0_1315DB0(uint8_t* rdram, MipsContext* ctx) {
    using namespace energy_controller_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t struck = combatant::record_of(g, g.u32(self + kParent));
    const uint32_t reaction = g.u8(struck + combatant::kKnockOutMark);
    if (reaction == 0) return;
    const uint32_t frames = (g.u16(self + kDirFrames) + 1) & 0xFFFF;
    g.w16(self + kDirFrames, frames);
    if (frames < kShowFrames || reaction == kHeldReaction) return;
    uint32_t sound = 263, next = sym::battle_core::hit_burst_level0;
    switch (g.u8(self + kLevel)) {
        case 1: sound = 261, next = sym::battle_core::hit_burst_level1; break;
        case 2: sound = 262, next = sym::battle_core::hit_burst_level2; break;
        case 3: sound = 264, next = sym::battle_core::hit_burst_level3; break;
        case 4:
            sound = 265, next = sym::battle_core::hit_burst_level4;
            g.w8(self + kLevel, 4);
            g.w16(self + kDirCountdown, 0);
            break;
        default: break;
    }
    call(rdram, ctx, sym::sound_play, sound);
    call(rdram, ctx, sym::process_goto, self, next);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_8035A938_1315608, 0xA8),
    QV_FN(energy_colours_level3, 0x34),
    QV_FN(energy_colours_level4, 0x30),
    QV_FN(energy_controller_start, 0x168),
    QV_FN(energy_controller_wait, 0x384),
    QV_FN(energy_controller_follow, 0xBC),
    QV_FN(func_8035B0E0_1315DB0, 0x154))
// clang-format on

}  // namespace game::battle_core
