// The footstep of one animation frame: whether a step is due (the frame's step
// result) and which sound it is, from the scene's footstep class and the
// ground material, by the player's row, the other actors' rows or a variant.
#include "footstep_table.h"

namespace game::common::sound {

namespace {

// game_state: the scene number, the player's process and the ground material.
constexpr uint32_t kSelectLivePtr = sym::game_state + 0xDC;
constexpr uint32_t kSelectRemapRow = 12, kSelectVariantSide = 16, kSelectVariantRow = 4;
// The step results, the classes that keep the base id, and the half volume of
// the lighter step.
constexpr uint32_t kSelectLight = 1, kSelectHalf = 2, kSelectHeavy = 3;
constexpr uint32_t kSelectKeptClass = 4;
constexpr float kSelectHalfVolume = 0.75f;
constexpr uint32_t kSelectVariants = 3;
// The two animations whose steps take a volume factor of their own.
constexpr uint32_t kSelectQuietAnimA = 0x01900220, kSelectQuietAnimB = 0x019001E6;

bool select_quiet(const Guest& g, uint32_t request) {
    const uint32_t id = g.u32(request);
    return id == kSelectQuietAnimA || id == kSelectQuietAnimB;
}

// The base footstep id of this scene's class and the ground material.
uint32_t select_base_id(const Guest& g) { return footstep_table_id(g); }

uint32_t select_step(uint8_t* rdram, MipsContext* ctx, uint32_t request) {
    return call(rdram, ctx, sym::common::anim_step_lookup, request);
}

// The base id, or the remap row's entry for its class.
uint32_t select_remapped(uint8_t* rdram, MipsContext* ctx, uint32_t row) {
    const Guest g(rdram, ctx);
    const uint32_t base = select_base_id(g);
    const uint32_t group = call(rdram, ctx, sym::common::func_801DCC50_10A77A0, base);
    if (group >= kSelectKeptClass) return base;
    return g.u16(sym::common::footstep_remap_table + kSelectRemapRow * row + 2 * group);
}

}  // namespace

void func_801DCC50_10A77A0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t d = g.a0() & 0xFFFF;
    uint32_t group = 0;
    switch (d) {
        case 0x670:
        case 0x671:
        case 0x678:
        case 0x679: group = 1; break;
        case 0x67A:
        case 0x67B:
        case 0x67E:
        case 0x67F: group = 2; break;
        case 0x67C:
        case 0x67D: group = 3; break;
        case 0x672:
        case 0x673: group = 4; break;
        case 0x674:
        case 0x675: group = 5; break;
        default: break;
    }
    g.ret(group);
}

void footstep_select_player(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t request = g.a0(), sound = g.a1(), volume = g.a2();
    const uint32_t r = select_step(rdram, ctx, request);
    if (r == kSelectLight) {
        g.w16(sound, select_base_id(g));
        if (select_quiet(g, request)) g.wf32(volume, g.f32(sym::common::footstep_player_volume));
        return;
    }
    if (r != kSelectHalf && r != kSelectHeavy) {
        g.w16(sound, 0);
        return;
    }
    if (r == kSelectHalf) g.wf32(volume, kSelectHalfVolume);
    g.w16(sound, select_remapped(rdram, ctx, 0));
}

void footstep_select_other(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t request = g.a0(), sound = g.a1(), volume = g.a2();
    const uint32_t r = select_step(rdram, ctx, request);
    if (r != kSelectLight && r != kSelectHalf && r != kSelectHeavy) {
        g.w16(sound, 0);
        return;
    }
    const uint32_t id = select_remapped(rdram, ctx, r == kSelectLight ? 1 : 2);
    if (r == kSelectHalf) g.wf32(volume, kSelectHalfVolume);
    g.w16(sound, id);
    if (select_quiet(g, request)) g.wf32(volume, g.f32(sym::common::footstep_other_volume));
}

void footstep_select(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), request = g.a1(), sound = g.a2(), volume = g.a3();
    const uint32_t fn =
        process == g.u32(kSelectLivePtr) ? sym::common::footstep_select_player : sym::common::footstep_select_other;
    call(rdram, ctx, fn, request, sound, volume);
}

void footstep_select_variant(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), request = g.a1(), sound = g.a2(), volume = g.a3();
    const uint32_t variant = g.arg(4) & 0xFF;
    uint32_t r = select_step(rdram, ctx, request);
    const uint32_t side = process == g.u32(kSelectLivePtr) ? 0 : 1;
    // A result beyond the heavy step has no entry in the variant's row.
    if (r == 0 || r > kSelectHeavy) {
        g.w16(sound, 0);
        return;
    }
    if (r == kSelectHalf) g.wf32(volume, kSelectHalfVolume);
    if (r == kSelectHeavy) r = kSelectHalf;
    const uint32_t v = variant % kSelectVariants;
    g.w16(sound,
          g.u16(sym::common::footstep_variant_table + kSelectVariantSide * side + kSelectVariantRow * v + 2 * (r - 1)));
    if (select_quiet(g, request)) g.wf32(volume, g.f32(sym::common::footstep_variant_volume));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801DCC50_10A77A0, 0x60),
    QV_FN(footstep_select_player, 0x10C),
    QV_FN(footstep_select_other, 0x12C),
    QV_FN(footstep_select, 0x54),
    QV_FN(footstep_select_variant, 0x110))
// clang-format on

}  // namespace game::common::sound
