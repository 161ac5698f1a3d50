// The fighters' status lights. Each fighter has a light process that colours
// its model by its condition: a status of the whole fighter tints every part
// with a colour pulsing against the scene's ambient light (light entry side),
// and hurt body parts are drawn with a red pulse of their own (light entry
// side + 2). Every frame the process rewrites both entries and binds the
// light entries to runs of the model's parts in the order of the model tree.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace status_lights_detail {

using namespace records;

// Light process work area.
inline constexpr uint32_t kFighter = 0x2C;      // word: the fighter process
inline constexpr uint32_t kSide = 0x30;         // u8: 0 for the live fighter, else 1
inline constexpr uint32_t kPartCount = 0x31;    // u8
inline constexpr uint32_t kShownStatus = 0x33;  // u8: 1, 2, 4, 8 or 12 once shown
inline constexpr uint32_t kLastBits = 0x34;     // u8 copy of kStatusBits; +0x35..+0x37 of the body colour
inline constexpr uint32_t kStatusBits = 0x38;   // u8, bits 0-3
inline constexpr uint32_t kBodyColour = 0x39;   // 3 x u8
inline constexpr uint32_t kHurtBits = 0x3C;     // u8, bits 0-5
inline constexpr uint32_t kHurtColour = 0x3D;   // 3 x u8

// Display-object tree links.
inline constexpr uint32_t kNodeSibling = 0x00, kNodeChild = 0x08;

inline constexpr uint32_t kMaxParts = 32;           // the size of the order and colour tables
inline constexpr uint32_t kStackRoom = 28;          // words of fighter_part_stack
inline constexpr uint32_t kMaxRuns = 24;            // light runs bound per frame
inline constexpr uint32_t kNoEntry = 0xFF;          // a node without a light entry; a position not found
inline constexpr uint32_t kDlistBit = 0x40000000u;  // bit 30 of a part's light word
inline constexpr uint32_t kHurtEntryOffset = 2;
inline constexpr uint32_t kOpponentPhase = 0xAAA;  // a third of a turn
inline constexpr uint32_t kPhaseEnding = 10;

// Status bits and hurt-part bits.
inline constexpr uint32_t kStatusHold = 1, kStatusTimed = 2, kStatusEffect6 = 4, kStatusEffect7 = 8;
inline constexpr uint32_t kStatusAny = 0x0F;
inline constexpr uint32_t kEffectBit6 = 0x40, kEffectBit7 = 0x80;
inline constexpr uint32_t kHoldRequested = 4;  // hold_mode of a hold-4 fighter
inline constexpr uint32_t kBodyParts = 6;

inline constexpr uint32_t kSceneAmbient = kSceneLight + 0, kSceneColour = kSceneLight + 3,
                          kSceneDirection = kSceneLight + 6;

struct Rgb {
    uint32_t r, g, b;
};

uint32_t part_count(const Guest& g, uint32_t fighter) { return g.u16(model_of(g, fighter) + kModelPartCount); }
uint32_t table_count(uint32_t count) { return count < kMaxParts ? count : kMaxParts; }
uint32_t listed_model(const Guest& g, uint32_t i) {
    return g.u32(g.u32(sym::process_object_list + 4 * i) + kObjectModel);
}
uint32_t order_at(const Guest& g, uint32_t position) { return g.u8(sym::battle_core::fighter_part_order + position); }
// Gives the listed object i the default lights.
void default_lights(const Guest& g, uint32_t i) {
    g.w32(listed_model(g, i) + kPartLightList, sym::highlight_view_dl | kDlistBit);
}
Rgb read_rgb(const Guest& g, uint32_t at) { return {g.u8(at), g.u8(at + 1), g.u8(at + 2)}; }

// The sine of the pulse phase of a period (a double of the core's data); the
// live fighter's phase runs a third of a turn ahead of its opponent's.
float pulse_sine(uint8_t* rdram, MipsContext* ctx, uint32_t period, bool live) {
    Guest g(rdram, ctx);
    const double time_base = g.u16(combatant::kFrameCounter);
    uint32_t angle = static_cast<uint32_t>(trunc_to_s32(8192.0 * time_base / g.f64(period))) & kAngleMask;
    if (live) angle += kOpponentPhase;
    GuestCall c(rdram, ctx);
    c.a(0, angle).call(sym::angle_sin);
    return c.f0();
}

uint32_t pulse(uint8_t* rdram, MipsContext* ctx, uint32_t a, uint32_t b, float s) {
    GuestCall c(rdram, ctx);
    c.a(0, a).a(1, b).f12(s).call(sym::battle_core::byte_pulse);
    return c.v0() & 0xFF;
}

// Light entry e: the ambient colour given, the scene light's colour and
// direction.
void set_light(uint8_t* rdram, MipsContext* ctx, uint32_t entry, const Rgb& ambient) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::light_set_ambient, entry, ambient.r, ambient.g, ambient.b);
    const Rgb colour = read_rgb(g, kSceneColour);
    call(rdram, ctx, sym::light_set_color, entry, colour.r, colour.g, colour.b);
    call(rdram, ctx, sym::light_set_direction, entry, g.s8(kSceneDirection), g.s8(kSceneDirection + 1),
         g.s8(kSceneDirection + 2));
}

// The status and hurt-part bits of a fighter's record.
void read_bits(const Guest& g, uint32_t light, uint32_t record) {
    uint32_t status = 0, hurt = 0;
    const uint32_t flags = g.u32(record + combatant::kFlags);
    if (g.u8(record + combatant::kHoldStrength) != 0 ||
        ((flags & combatant::kFlagHoldModeMask) >> combatant::kFlagHoldModeShift) == kHoldRequested)
        status |= kStatusHold;
    if (g.u16(record + combatant::kTimedStatus1) != 0) status |= kStatusTimed;
    if (g.u8(kStatusLightsOn) != 0) {
        const uint32_t effects = g.u8(record + combatant::kItemEffectBits);
        if (effects & kEffectBit6) status |= kStatusEffect6;
        if (effects & kEffectBit7) status |= kStatusEffect7;
        for (uint32_t i = 0; i < kBodyParts; i++)
            if (g.s16(record + combatant::kBodyPartStates + 2 * i) < 0) hurt |= 1u << i;
    }
    g.w8(light + kStatusBits, status);
    g.w8(light + kHurtBits, hurt);
}

// The pulse ends of the status shown first and its code.
struct StatusColours {
    uint32_t code;
    Rgb a, b;
};
StatusColours status_colours(uint32_t bits, const Rgb& ambient) {
    if (bits & kStatusHold) return {1, {0x00, 0xC0, 0xC0}, {0x00, 0xC0, 0xC0}};
    if (bits & kStatusTimed) return {2, {0xC0, 0x00, 0xFF}, ambient};
    if (bits & kStatusEffect6) {
        if (bits & kStatusEffect7) return {12, {0x00, 0xFF, 0x00}, {0xC0, 0x40, 0x00}};
        return {4, {0x40, 0xFF, 0x00}, ambient};
    }
    return {8, {0xC0, 0x80, 0x00}, ambient};
}

// The list-index ranges of the hurt parts.
struct Range {
    uint32_t from, to;
};
bool special_kind(uint32_t kind) { return kind == kKind86 || kind == kKind246 || kind == kKind90 || kind == kKind91; }

void set_range(uint8_t* rdram, MipsContext* ctx, uint32_t fighter, uint32_t entry, Range r) {
    call(rdram, ctx, sym::battle_core::fighter_part_colour_set_range, fighter, entry, r.from, r.to);
}

}  // namespace status_lights_detail

// (fighter, listed display objects) For each node of the fighter's model tree
// in pre-order, its index in the list (the part count when absent).
void fighter_part_order_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t count = part_count(g, fighter);
    uint32_t node = g.u32(fighter + kProcFirstObject);
    uint32_t depth = 0;
    for (uint32_t k = 0; k < table_count(count); k++) {
        uint32_t index = 0;
        while (index < count && (node == 0 || g.u32(list + 4 * index) != node)) index++;
        g.w8(sym::battle_core::fighter_part_order + k, index);
        if (node == 0) continue;  // the tree ran out before the part count
        const uint32_t child = g.u32(node + kNodeChild);
        const uint32_t sibling = g.u32(node + kNodeSibling);
        if (child != 0) {
            // A full stack drops the sibling rather than overrun the next table.
            if (sibling != 0 && depth < kStackRoom) g.w32(sym::battle_core::fighter_part_stack + 4 * depth++, sibling);
            node = child;
        } else if (sibling != 0) {
            node = sibling;
        } else {
            node = depth > 0 ? g.u32(sym::battle_core::fighter_part_stack + 4 * --depth) : 0;
        }
    }
}

// (fighter, value) -> the first position of the part order holding the value
// among the part count, 0xFF when none.
void fighter_part_order_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), value = g.a1() & 0xFF;
    const uint32_t count = table_count(part_count(g, fighter));
    for (uint32_t p = 0; p < count; p++) {
        if (order_at(g, p) == value) {
            g.ret(p);
            return;
        }
    }
    g.ret(kNoEntry);
}

// (fighter, light entry, first, last list index) Gives the light entry to the
// nodes whose list index lies in the range, both ends clamped to the parts.
void fighter_part_colour_set_range(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), entry = g.a1() & 0xFF;
    uint32_t from = g.a2() & 0xFFFF, to = g.a3() & 0xFFFF;
    const uint32_t count = part_count(g, fighter);
    if (count == 0) return;
    if (from > count - 1) from = count - 1;
    if (to > count - 1) to = count - 1;
    for (uint32_t i = from; i <= to; i++) {
        const uint32_t position = call(rdram, ctx, sym::battle_core::fighter_part_order_find, fighter, i) & 0xFF;
        if (position != kNoEntry) g.w8(sym::battle_core::fighter_part_colour + position, entry);
    }
}

// (fighter) Clears the fighter's light bindings and starts its light process.
void fighter_light_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t side = is_side_a(g, fighter) ? 0 : 1;
    call(rdram, ctx, sym::process_parts_unmark, fighter);
    const uint32_t light =
        call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::fighter_light_descriptor);
    if (light == 0) return;
    g.w8(light + kSide, side);
    g.w32(light + kFighter, fighter);
    g.w8(light + kPartCount, part_count(g, fighter));
}

// (light) Nothing shown yet.
void fighter_light_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t light = g.a0();
    g.w8(light + kLastBits, 0);
    g.w8(light + kShownStatus, 0);
    g.w8(light + kStatusBits, 0);
    call(rdram, ctx, sym::process_goto, light, sym::battle_core::fighter_light_update);
}

// (a, b, f12 t) -> the byte mid + half x t between b (t = -1) and a (t = 1).
void byte_pulse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t a = static_cast<int32_t>(g.a0() & 0xFF), b = static_cast<int32_t>(g.a1() & 0xFF);
    const int32_t mid = (a + b) / 2;
    const int32_t half = (a - b) / 2;
    const float v = static_cast<float>(mid) + static_cast<float>(half) * g.f12();
    g.ret(static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFF);
}

// (light) Colours the fighter's model by its status and hurt parts; ends the
// lights when the fight ends.
void fighter_light_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t light = g.a0();
    const uint32_t phase = g.u8(kBattlePhaseByte);
    if (phase == kPhaseFrozen) return;
    const uint32_t fighter = g.u32(light + kFighter);
    const uint32_t side = g.u8(light + kSide);
    const bool live = is_side_a(g, fighter);
    const uint32_t record = own_record(g, fighter);

    const uint32_t count = part_count(g, fighter);
    g.w8(light + kPartCount, count);
    call(rdram, ctx, sym::process_list_objects, fighter);
    call(rdram, ctx, sym::battle_core::fighter_part_order_build, fighter, sym::process_object_list);
    const uint32_t tables = table_count(count);

    // A model drawn with another effect's lights keeps them.
    const uint32_t installed = g.u32(root_of(g, fighter) + kRootLightList);
    if (installed == sym::common::effect_pass_dlist || installed == sym::battle_core::status_tint_hook_a ||
        installed == sym::battle_core::status_tint_hook_b) {
        for (uint32_t i = 1; i < count; i++) g.w32(listed_model(g, i) + kPartLightList, 0);
        if (count != 0) default_lights(g, order_at(g, tables - 1));
        return;
    }

    call(rdram, ctx, sym::process_parts_unmark, fighter);
    for (uint32_t k = 0; k < tables; k++) g.w8(sym::battle_core::fighter_part_colour + k, kNoEntry);
    read_bits(g, light, record);
    const uint32_t status = g.u8(light + kStatusBits) & kStatusAny;
    const Rgb ambient = read_rgb(g, kSceneAmbient);

    if (status != 0) {
        for (uint32_t k = 0; k < tables; k++) g.w8(sym::battle_core::fighter_part_colour + k, side);
        const float s = pulse_sine(rdram, ctx, sym::battle_core::light_pulse_period_body, live);
        const StatusColours c = status_colours(status, ambient);
        g.w8(light + kShownStatus, c.code);
        g.w8(light + kBodyColour, pulse(rdram, ctx, c.a.r, c.b.r, s));
        g.w8(light + kBodyColour + 1, pulse(rdram, ctx, c.a.g, c.b.g, s));
        g.w8(light + kBodyColour + 2, pulse(rdram, ctx, c.a.b, c.b.b, s));
        set_light(rdram, ctx, side, read_rgb(g, light + kBodyColour));
    }

    const uint32_t hurt = g.u8(light + kHurtBits);
    if (hurt != 0) {
        const Rgb base = status != 0 ? read_rgb(g, light + kBodyColour) : ambient;
        const float s = pulse_sine(rdram, ctx, sym::battle_core::light_pulse_period_hurt, live);
        g.w8(light + kHurtColour, pulse(rdram, ctx, 0xFF, base.r, s));
        g.w8(light + kHurtColour + 1, pulse(rdram, ctx, 0x40, base.g, s));
        g.w8(light + kHurtColour + 2, pulse(rdram, ctx, 0x40, base.b, s));
        const uint32_t entry = side + kHurtEntryOffset;
        set_light(rdram, ctx, entry, read_rgb(g, light + kHurtColour));

        const bool special = special_kind(g.u16(fighter + kProcKind));
        if (hurt & 0x01) {
            set_range(rdram, ctx, fighter, entry, special ? Range{3, 3} : Range{6, 6});
            if (count == 20) set_range(rdram, ctx, fighter, entry, {19, 19});
            if (count >= 21) set_range(rdram, ctx, fighter, entry, {19, 21});
        }
        if (hurt & 0x02) set_range(rdram, ctx, fighter, entry, special ? Range{1, 2} : Range{1, 3});
        if (hurt & 0x04) set_range(rdram, ctx, fighter, entry, {10, 12});
        if (hurt & 0x08) set_range(rdram, ctx, fighter, entry, {7, 9});
        if (hurt & 0x10) set_range(rdram, ctx, fighter, entry, {16, 18});
        if (hurt & 0x20) set_range(rdram, ctx, fighter, entry, {13, 15});
    }

    // Runs of equal entries over nodes 1 .. count - 1, each bound from the
    // node before its first node.
    struct Run {
        uint32_t entry, start;
    };
    Run runs[kMaxRuns];
    uint32_t run_count = 0;
    for (uint32_t node = 1; node < tables; node++) {
        const uint32_t entry = g.u8(sym::battle_core::fighter_part_colour + node);
        if (run_count != 0 && runs[run_count - 1].entry == entry) continue;
        if (run_count == kMaxRuns) break;
        runs[run_count++] = {entry, node - 1};
    }
    call(rdram, ctx, sym::process_list_objects, fighter);
    for (uint32_t i = 0; i < run_count; i++) {
        const uint32_t first = order_at(g, runs[i].start);
        if (runs[i].entry == kNoEntry) {
            default_lights(g, first);
        } else {
            call(rdram, ctx, sym::process_parts_mark, fighter, runs[i].entry, first, order_at(g, tables - 1));
        }
    }

    for (uint32_t i = 0; i < 4; i++) g.w8(light + kLastBits + i, g.u8(light + kStatusBits + i));
    if (phase >= kPhaseEnding) call(rdram, ctx, sym::process_goto, light, sym::battle_core::fighter_light_end);
}

// (light) Clears the fighter's light bindings and ends the light process.
void fighter_light_end(uint8_t* rdram, MipsContext* ctx) {
    using namespace status_lights_detail;
    Guest g(rdram, ctx);
    const uint32_t light = g.a0();
    call(rdram, ctx, sym::process_parts_unmark, g.u32(light + kFighter));
    call(rdram, ctx, sym::process_destroy, light);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_part_order_build, 0xD4),
    QV_FN(fighter_part_order_find, 0x54),
    QV_FN(fighter_part_colour_set_range, 0xB4),
    QV_SHARED(battle_core_companion_child, 0x74, fighter_light_start),
    QV_FN(fighter_light_init, 0x34),
    QV_FN(byte_pulse, 0x118),
    QV_FN(fighter_light_update, 0x9D0),
    QV_FN(fighter_light_end, 0x30))
// clang-format on

}  // namespace game::battle_core
