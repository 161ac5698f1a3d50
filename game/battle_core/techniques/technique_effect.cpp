// The technique effect process: a child of the fighter that performs a
// technique. It waits until the technique may show (technique-go), records
// where the fighter stands, spawns the technique's effects with the move's
// colours, lifetimes and sizes, plays its sound and reports progress through
// its end count +0x4C, which the fighter's pose and hold states read. It
// removes itself once the fighter's stop request is in and every effect has
// ended.
#include "battle_core/energy/effect_count.h"
#include "battle_core/techniques/technique_pose.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace technique_effect_detail {

namespace count = effect_count;

// Process fields.
inline constexpr uint32_t kParent = 0x0C;
inline constexpr uint32_t kFirstObject = 0x24;  // word: first display object
inline constexpr uint32_t kAnimation = 0x5C;    // word of a fighter: its model_animation
inline constexpr uint32_t kFighterKind = 0x36;  // u16 of a fighter
inline constexpr uint32_t kObjectModel = 0x2C;  // word of a display object
// Work fields of the technique effect process.
inline constexpr uint32_t kMove = 0x30;       // u8
inline constexpr uint32_t kColour = 0x34;     // u8 x3: R, G, B of moves 35-37
inline constexpr uint32_t kOrigin = 0x6C;     // f32 x3
inline constexpr uint32_t kYaw = 0x78;        // s16
inline constexpr uint32_t kModelCode = 0x7A;  // u16
inline constexpr uint32_t kConnects = 0x7C;   // u8: the opponent record's +0x2DA
inline constexpr uint32_t kFighter = 0x8C;    // word
// Model record and model_animation fields.
inline constexpr uint32_t kModelPos = 0x04;       // f32 x3
inline constexpr uint32_t kModelYaw = 0x12;       // s16
inline constexpr uint32_t kAnimModelCode = 0x0E;  // u16
inline constexpr uint32_t kAnimTime = 0x50;       // f32
inline constexpr uint32_t kHoldBox = 0xB0;        // f32 x6: box of the coloured hold
inline constexpr uint32_t kPillarBox = 0xC8;      // f32 x6: box of move 19
// Out words of battle_fighter_box.
inline constexpr uint32_t kBoxHalfX = 8, kBoxHalfZ = 12;

using technique::kTechniqueGo;
inline constexpr uint32_t kModelCode285 = 285;
inline constexpr uint32_t kStanceClassMask = 0x00180000u;    // flag word bits 19-20
inline constexpr uint32_t kSpecialStanceMask = 0x00000018u;  // flag word bits 3-4
inline constexpr uint32_t kSpecialStance = 0x390;            // u8 of a record

// Counts the process's own store and additions contribute to its end test.
inline constexpr int32_t kOwnCounts1 = 1, kOwnCounts2 = 2, kOwnCounts3 = 3;
// End counts an effect gives: two-phase types (the pillar of move 19 and the
// coloured hold's first burst) count once at their first phase's end too.
inline constexpr uint32_t kOnePhase = 1, kTwoPhases = 2;

struct Rgba {
    uint8_t r, g, b, a;
};

// Four colour bytes as arguments at, at + 1, at + 2, at + 3.
inline void put_colour(GuestCall& c, unsigned at, Rgba k) { c.a(at, k.r).a(at + 1, k.g).a(at + 2, k.b).a(at + 3, k.a); }

// The process whose counter the fighter's states read: the one the core
// created last, normally this process. When the core keeps none (a later
// controller took the word and cleared it), this process's own.
inline uint32_t counter_process(const Guest& g, uint32_t self) {
    const uint32_t p = g.u32(sym::battle_core::core_effect_process);
    return p != 0 ? p : self;
}

inline uint32_t model_of(const Guest& g, uint32_t fighter) {
    return g.u32(g.u32(fighter + kFirstObject) + kObjectModel);
}

// The effect system's short spawns (effect_spawn_at, effect_spawn_at_ext):
// owner, type, position, eight colour bytes, element count, lifetime, one
// scale and the flag byte. Returns the effect (0 when none was made).
inline uint32_t spawn_short(uint8_t* rdram, MipsContext* ctx, uint32_t fn, uint32_t owner, uint32_t type,
                            const uint32_t (&pos)[3], Rgba c1, Rgba c2, uint32_t elements, uint32_t lifetime,
                            uint32_t scale, uint32_t flags) {
    GuestCall c(rdram, ctx);
    c.a(0, owner).a(1, type).a(2, pos[0]).a(3, pos[1]).a(4, pos[2]);
    put_colour(c, 5, c1);
    put_colour(c, 9, c2);
    c.a(13, elements).a(14, lifetime & 0xFFFF).a(15, scale).a(16, flags).call(fn);
    return c.v0();
}

inline void read_origin(const Guest& g, uint32_t self, uint32_t (&pos)[3]) {
    for (uint32_t i = 0; i < 3; i++) pos[i] = g.u32(self + kOrigin + 4 * i);
}

// battle_fighter_box over six floats of the fighter's model_animation; the
// larger of the two half extents.
inline float box_extent(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, uint32_t box) {
    Guest g(rdram, ctx);
    GuestFrame out(ctx, 16);
    GuestCall c(rdram, ctx);
    c.a(0, fighter).a(1, out.addr());
    for (unsigned i = 0; i < 6; i++) c.a(2 + i, g.u32(box + 4 * i));
    c.call(sym::battle::battle_contact_box_from_corners);
    const float hx = g.f32(out.addr(kBoxHalfX)), hz = g.f32(out.addr(kBoxHalfZ));
    return hx < hz ? hz : hx;
}

// The first-stage handlers' report after their spawn and sound: their first
// effect is out. A spawn that gave no effect is then counted as ended (after
// the store, which would overwrite it).
inline void report_first_effect(const Guest& g, uint32_t self, uint32_t effect, uint32_t phases) {
    g.w16(counter_process(g, self) + count::kEnded, 1);
    count::settle_spawn(g, self, effect, phases);
}

inline void end_when(uint8_t* rdram, MipsContext* ctx, uint16_t ended, int32_t own) {
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (count::end_reached(ended, count::spawned(g, self), own)) call(rdram, ctx, sym::process_destroy, self);
}

// The element count of move 19's pillar from the fighter's animation time.
inline uint32_t time_thirds(const Guest& g, uint32_t animation) {
    return static_cast<uint32_t>(trunc_to_s32(g.f32(animation + kAnimTime) / 3.0)) & 0xFF;
}

}  // namespace technique_effect_detail

// Waits (every frame) for technique-go, holding the counter at 0; then records
// the fighter's position, yaw, model code and the opponent's connect byte and
// dispatches by the move.
void func_80358820_13134F0(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t fighter = g.u32(self + kParent);
    const uint32_t model = model_of(g, fighter);
    const uint32_t opponent = combatant::other_record(combatant::record_of(g, fighter));
    const uint32_t counter = counter_process(g, self);
    g.w16(counter + count::kEnded, 0);
    if (g.u8(kTechniqueGo) != 1) return;

    for (uint32_t i = 0; i < 3; i++) g.w32(self + kOrigin + 4 * i, g.u32(model + kModelPos + 4 * i));
    g.w16(self + kYaw, g.u16(model + kModelYaw));
    g.w16(self + kModelCode, g.u16(g.u32(fighter + kAnimation) + kAnimModelCode));
    g.w32(self + kFighter, fighter);
    g.w8(self + kConnects, g.u8(opponent + combatant::kHitMark));

    uint32_t next = sym::battle_core::tech_effect_default;
    switch (g.u8(counter + kMove)) {
        case 13:
        case 14: next = sym::battle_core::tech_effect_m13_14; break;
        case 19: next = sym::battle_core::tech_effect_m19; break;
        case 33:
        case 34: next = sym::battle_core::tech_effect_m33_34; break;
        case 35:
        case 36:
        case 37: next = sym::battle_core::tech_effect_m35_37; break;
        default: break;
    }
    call(rdram, ctx, sym::process_goto, self, next);
}

// Moves 13 and 14: a ring of seven in blue (13) or green (14).
void tech_effect_m13_14(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    uint32_t pos[3];
    read_origin(g, self, pos);
    const bool blue = g.u8(counter_process(g, self) + kMove) == 13;
    const Rgba solid = blue ? Rgba{0, 208, 255, 255} : Rgba{0, 255, 64, 255};
    const Rgba clear{solid.r, solid.g, solid.b, 0};
    const uint32_t effect = spawn_short(rdram, ctx, sym::common::effect_spawn_at_ext, self, 4, pos, solid, clear, 7, 10,
                                        g.u32(sym::battle_core::tech_effect_size_m13_14), 12);
    call(rdram, ctx, sym::sound_play, 272);
    report_first_effect(g, self, effect, kOnePhase);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::tech_effect_end_wait1);
}

// Removed once the end count reaches the spawn count plus the stop request
// and the one count the process stored itself.
void tech_effect_end_wait1(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    end_when(rdram, ctx, count::ended(g, g.a0()), kOwnCounts1);
}

// Move 15 and every move without a handler of its own: a golden burst.
void tech_effect_default(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    uint32_t pos[3];
    read_origin(g, self, pos);
    const uint32_t effect =
        spawn_short(rdram, ctx, sym::common::effect_spawn_at_ext, self, 5, pos, Rgba{255, 215, 0, 160},
                    Rgba{255, 255, 255, 32}, 6, 60, g.u32(sym::battle_core::tech_effect_size_default), 12);
    call(rdram, ctx, sym::sound_play, 273);
    report_first_effect(g, self, effect, kOnePhase);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::tech_effect_end_wait1);
}

// Moves 33 and 34: thirty fading elements in red (33) or orange (34).
void tech_effect_m33_34(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    uint32_t pos[3];
    read_origin(g, self, pos);
    const uint8_t green = g.u8(counter_process(g, self) + kMove) == 33 ? 0 : 96;
    const uint32_t effect =
        spawn_short(rdram, ctx, sym::common::effect_spawn_at, self, 2, pos, Rgba{255, green, 0, 255},
                    Rgba{255, green, 0, 0}, 30, 90, g.u32(sym::battle_core::tech_effect_size_m33_34), 9);
    call(rdram, ctx, sym::sound_play, 266);
    report_first_effect(g, self, effect, kOnePhase);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::func_80358C2C_13138FC);
}

// Move 19, the hold technique: a pillar sized by the fighter's box, whose
// element count follows the fighter's stance or its animation time.
void tech_effect_m19(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t fighter = g.u32(self + kParent);
    const uint32_t animation = g.u32(fighter + kAnimation);
    const float extent = box_extent(rdram, ctx, fighter, animation + kPillarBox);
    const float scaled =
        static_cast<float>(static_cast<double>(extent) * g.f64(sym::battle_core::tech_effect_m19_box_factor));
    const float size = static_cast<float>(static_cast<double>(scaled) + 1.0);
    const bool connects = g.u8(self + kConnects) != 0;

    const uint32_t own = combatant::record_of(g, fighter);
    const uint32_t flags = g.u32(own + combatant::kFlags);
    uint32_t n;
    if (g.u16(self + kModelCode) != kModelCode285) {
        if ((flags & kStanceClassMask) != 0) {
            n = 2;
        } else {
            n = time_thirds(g, animation);
            if (n == 0) n = 1;
        }
    } else if (g.u8(own + kSpecialStance) == 2 && (flags & kSpecialStanceMask) != 0) {
        n = time_thirds(g, animation);
    } else {
        n = 5;
    }

    uint32_t pos[3];
    read_origin(g, self, pos);
    GuestCall c(rdram, ctx);
    c.a(0, self).a(1, 11).a(2, pos[0]).a(3, pos[1]).a(4, pos[2]);
    const Rgba colours[4] = {{112, 255, 255, 0}, {112, 255, 255, 192}, {0, 160, 255, 0}, {0, 160, 255, 0}};
    for (unsigned i = 0; i < 4; i++) put_colour(c, 5 + 4 * i, colours[i]);
    c.a(21, n).a(22, (10 * n + 40) & 0xFFFF);
    for (unsigned k = 0; k < 3; k++) c.a(23 + k, f32_bits(size));
    c.a(26, f32_bits(connects ? 1.0f : 0.0f)).a(27, 12).call(sym::common::effect_spawn);
    const uint32_t effect = c.v0();

    call(rdram, ctx, sym::sound_play, 269);
    report_first_effect(g, self, effect, kTwoPhases);
    call(rdram, ctx, sym::process_goto, self,
         connects ? sym::battle_core::tech_effect_end_wait3 : sym::battle_core::tech_effect_m19_second);
}

// Removed once the counter the fighter's states read (normally this
// process's) reaches the spawn count plus the stop request and three counts.
void tech_effect_end_wait3(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    end_when(rdram, ctx, count::ended(g, counter_process(g, g.a0())), kOwnCounts3);
}

// Move 19's second effect once the counter is above 2: a ring at the origin,
// one unit along the yaw for model code 285.
void tech_effect_m19_second(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (count::ended(g, counter_process(g, self)) <= 2) return;
    uint32_t pos[3];
    read_origin(g, self, pos);
    if (g.u16(self + kModelCode) == kModelCode285) {
        const uint32_t yaw = static_cast<uint32_t>(g.s16(self + kYaw));
        GuestCall c(rdram, ctx);
        const float cosine = c.a(0, yaw).call(sym::angle_cos).f0();
        const float sine = c.a(0, yaw).call(sym::angle_sin).f0();
        pos[0] = f32_bits(bits_f32(pos[0]) + cosine * 1.0f);
        pos[2] = f32_bits(bits_f32(pos[2]) + sine * 1.0f);
    }
    count::settle_spawn(
        g, self,
        spawn_short(rdram, ctx, sym::common::effect_spawn_at, self, 12, pos, Rgba{48, 128, 160, 255},
                    Rgba{48, 128, 160, 0}, 20, 20, g.u32(sym::battle_core::tech_effect_size_m19_second), 9),
        kOnePhase);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::func_80359194_1313E64);
}

// Moves 35 to 37, the hold technique with colours: one burst in the move's
// colour sized by the fighter's box. Without a connect the second burst is
// left out and the process adds its two counts to both counters itself.
void tech_effect_m35_37(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t fighter = g.u32(self + kParent);
    const float extent = box_extent(rdram, ctx, fighter, g.u32(fighter + kAnimation) + kHoldBox);
    const float size = static_cast<float>(static_cast<double>(extent) * 0.03125);

    const uint32_t counter = counter_process(g, self);
    Rgba k{255, 255, 0, 255};
    switch (g.u8(counter + kMove)) {
        case 35: k = {255, 64, 0, 255}; break;
        case 36: k = {0, 128, 255, 255}; break;
        default: break;
    }
    g.w8(counter + kColour, k.r);
    g.w8(counter + kColour + 1, k.g);
    g.w8(counter + kColour + 2, k.b);
    const Rgba solid{g.u8(counter + kColour), g.u8(counter + kColour + 1), g.u8(counter + kColour + 2), 255};
    const Rgba clear{solid.r, solid.g, solid.b, 0};
    const bool connects = g.u8(self + kConnects) != 0;

    uint32_t pos[3];
    read_origin(g, self, pos);
    GuestCall c(rdram, ctx);
    c.a(0, self).a(1, 8).a(2, pos[0]).a(3, pos[1]).a(4, pos[2]);
    put_colour(c, 5, solid);
    put_colour(c, 9, clear);
    c.a(13, 1).a(14, connects ? 20 : 10).a(15, f32_bits(size)).a(16, 12).call(sym::common::effect_spawn_at);
    const uint32_t effect = c.v0();

    call(rdram, ctx, sym::sound_play, 267);
    report_first_effect(g, self, effect, kTwoPhases);
    if (connects) {
        call(rdram, ctx, sym::process_goto, self, sym::battle_core::tech_effect_m35_37_second);
        return;
    }
    count::add_ended(g, self, 2);
    count::add_spawned(g, self, 2);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::tech_effect_end_wait2);
}

// Once the first burst's first phase has ended: two more bursts in the move's
// colour.
void tech_effect_m35_37_second(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    if (static_cast<int32_t>(count::ended(g, self)) < static_cast<int32_t>(count::spawned(g, self)) + 1) return;
    const uint32_t counter = counter_process(g, self);
    const Rgba solid{g.u8(counter + kColour), g.u8(counter + kColour + 1), g.u8(counter + kColour + 2), 255};
    const Rgba clear{solid.r, solid.g, solid.b, 0};
    uint32_t pos[3];
    read_origin(g, self, pos);
    count::settle_spawn(g, self,
                        spawn_short(rdram, ctx, sym::common::effect_spawn_at, self, 9, pos, solid, clear, 20, 30,
                                    g.u32(sym::battle_core::tech_effect_size_burst9), 9),
                        kOnePhase);
    count::settle_spawn(g, self,
                        spawn_short(rdram, ctx, sym::common::effect_spawn_at, self, 10, pos, solid, clear, 20, 30,
                                    g.u32(sym::battle_core::tech_effect_size_burst10), 9),
                        kOnePhase);
    call(rdram, ctx, sym::process_goto, self, sym::battle_core::tech_effect_end_wait2);
}

// Removed once the end count reaches the spawn count plus the stop request
// and the process's two counts.
void tech_effect_end_wait2(uint8_t* rdram, MipsContext* ctx) {
    using namespace technique_effect_detail;
    Guest g(rdram, ctx);
    end_when(rdram, ctx, count::ended(g, g.a0()), kOwnCounts2);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_80358820_13134F0, 0x144),
    QV_FN(tech_effect_m13_14, 0xDC),
    QV_FN(tech_effect_end_wait1, 0x40),
    QV_FN(tech_effect_default, 0xD0),
    QV_FN(tech_effect_m33_34, 0xDC),
    QV_SHARED(func_80358C2C_13138FC, 0x40, tech_effect_end_wait1),
    QV_FN(tech_effect_m19, 0x3D8),
    QV_FN(tech_effect_end_wait3, 0x48),
    QV_FN(tech_effect_m19_second, 0x108),
    QV_SHARED(func_80359194_1313E64, 0x48, tech_effect_end_wait3),
    QV_FN(tech_effect_m35_37, 0x214),
    QV_FN(tech_effect_m35_37_second, 0x130),
    QV_FN(tech_effect_end_wait2, 0x40))
// clang-format on

}  // namespace game::battle_core
