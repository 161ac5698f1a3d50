// The second members of the field object kinds' display set-ups: fog stacks,
// fog objects with an optional red-tinted partner, the probed tinted pair, the
// homed fog singles and the fog pair tinted by the spawn parameter. Objects
// the pools could not make are left alone, as in the first members.
#include "display_setups.h"

namespace game::field {

namespace display_setups_b {

namespace ds = display_setups;

constexpr uint32_t kSetupBPrioLow = boot::draw_priority(0x400);
// Work-area fields only these members write.
constexpr uint32_t kSetupBPlanAngle = 0xA4, kSetupBSpin = 0xA6, kSetupBSoundState = 0x90, kSetupBLevel = 0xB0;
constexpr uint32_t kSetupBSpawnLoud = 0x01, kSetupBSpawnAlone = 0x10;
constexpr uint32_t kSetupBLoudState = 9, kSetupBHalfTurn = 0x1000, kSetupBSpinRange = 163;
constexpr uint32_t kSetupBSound = 790;
constexpr float kSetupBHearing = 400.0f, kSetupBStackRise = 6.0f;
constexpr double kSetupBProbeDepth = 2.0;
constexpr uint32_t kSetupBModelSeg9 = 3, kSetupBModelD8 = 0xD8, kSetupBModelD1 = 0xD1, kSetupBModelE1 = 0xE1;
constexpr uint32_t kSetupBModelE7 = 0xE7;

// The angles 0, y, 0.
void flat_turn(const ds::Setup& s, uint32_t o) {
    s.g.w16(o + ds::kSlotRot, 0);
    s.turn_y(o);
    s.g.w16(o + ds::kSlotRot + 4, 0);
}

// Primitive-and-environment tinted object with the given material.
void glow(const ds::Setup& s, uint32_t o, uint32_t material) {
    s.or_flags(o, ds::kDrawPrimEnv);
    s.g.w32(o + ds::kSlotMaterial, material | ds::kEmitAlways);
}

// The red-tinted partner of an optional pair and of the parameter-tinted pair.
void red_partner(const ds::Setup& s, uint32_t o, uint32_t scale) {
    s.or_flags(o, ds::kDrawPrim);
    s.g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tint_material_b | ds::kEmitAlways);
    s.turn(o);
    s.uniform(o, scale);
}

void clear16(const ds::Setup& s, uint32_t field) { s.g.w16(s.process + field, 0); }

// Object i, when made, as a fog object with its place, angles and one scale.
void fog_placed(ds::Setup& s, uint32_t i, uint32_t id, uint32_t entry, uint32_t scale) {
    if (!s.model(i, id, entry)) return;
    const uint32_t o = s.slot(i);
    s.fog(o);
    s.place(o);
    s.turn(o);
    s.uniform(o, scale);
}

void fog_single(uint8_t* rdram, MipsContext* ctx, uint32_t id, uint32_t scale) {
    ds::Setup s(rdram, ctx);
    s.make({ds::kPrioHigh});
    fog_placed(s, 0, id, 0, scale);
    clear16(s, ds::kWorkTimer);
}

// A fog object alone, or (spawn flag 0x10 clear) with a red-tinted partner;
// the behaviour places them.
struct OptionalPair {
    uint32_t alone_id, pair_id, fog_scale, prim_scale;
};

void optional_pair(uint8_t* rdram, MipsContext* ctx, const OptionalPair& p) {
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    const uint32_t flags = s.process + ds::kWorkSpawnFlags;
    s.make({ds::kPrioHigh, (g.u8(flags) & kSetupBSpawnAlone) != 0 ? 0 : ds::kPrioMid});
    if (s.live(0)) {
        const uint32_t o = s.slot(0);
        s.fog(o);
        s.turn(o);
        s.uniform(o, p.fog_scale);
    }
    uint32_t entry;
    if ((g.u8(flags) & kSetupBSpawnAlone) != 0) {
        s.model(0, p.alone_id, 0);
        entry = call(rdram, ctx, sym::model_table_entry_address, p.alone_id, 1);
    } else {
        s.model(0, p.pair_id, 0);
        if (s.model(1, p.pair_id, 1)) {
            const uint32_t o = s.slot(1);
            red_partner(s, o, p.prim_scale);
            s.colour(o + ds::kSlotPrim, 255, 0, 0, 255);
        }
        entry = call(rdram, ctx, sym::model_table_entry_address, p.pair_id, 2);
    }
    g.w32(s.process + ds::kWorkModelEntry, entry);
    clear16(s, ds::kWorkTimer);
    clear16(s, ds::kWorkCounter);
    g.w32(s.process + ds::kWorkFlags, g.u32(s.process + ds::kWorkFlags) | ds::kWorkHomed);
}

// A fog object that keeps its home place; a non-zero spawn parameter replaces
// the difficulty level.
void fog_homed(uint8_t* rdram, MipsContext* ctx, uint32_t id, uint32_t scale) {
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh});
    if (s.model(0, id, 0)) {
        const uint32_t o = s.slot(0);
        s.fog(o);
        s.place(o);
        flat_turn(s, o);
        s.uniform(o, scale);
    }
    s.homed(id, 1);
    const uint32_t param = g.u32(s.process + ds::kWorkParam);
    if (param != 0) g.w8(s.process + kSetupBLevel, param & 0xFF);
    clear16(s, ds::kWorkTimer);
}

}  // namespace display_setups_b

void field_setup_tinted_seg9_single(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    namespace b = display_setups_b;
    ds::Setup s(rdram, ctx);
    s.make({ds::kPrioMid});
    if (!s.model(0, b::kSetupBModelSeg9, 2)) return;
    s.seg9(ds::kModelSeg9, 0);
    const uint32_t o = s.slot(0);
    b::glow(s, o, sym::field::field_setup_glow_material);
    s.flat(o, sym::field::field_setup_seg9_tint_scale_xy, sym::field::field_setup_seg9_tint_scale_z);
    s.place(o);
    s.turn(o);
    s.colour(o + ds::kSlotPrim, 255, 255, 255, 200);
    s.colour(o + ds::kSlotEnv, 0, 0, 255);
}

void field_setup_fog_stack_d8(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    namespace b = display_setups_b;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh, ds::kPrioHigh});
    if (s.model(0, b::kSetupBModelD8, 1)) {
        const uint32_t o = s.slot(0);
        s.fog(o);
        s.place(o);
        b::flat_turn(s, o);
        s.uniform(o, sym::field::field_setup_stack_d8_scale_a);
    }
    if (s.model(1, b::kSetupBModelD8, 0)) {
        const uint32_t o = s.slot(1);
        s.fog(o);
        s.place(o);
        g.wf32(o + ds::kSlotPos + 4, g.f32(s.process + ds::kWorkPos + 4) + b::kSetupBStackRise);
        b::flat_turn(s, o);
        s.uniform(o, sym::field::field_setup_stack_d8_scale_b);
    }
    g.w32(s.process + ds::kWorkFlags, g.u32(s.process + ds::kWorkFlags) | ds::kWorkHomed);
    g.w32(s.process + ds::kWorkModelEntry, call(rdram, ctx, sym::model_table_entry_address, b::kSetupBModelD8, 2));
    b::clear16(s, ds::kWorkHomeRotX);
    b::clear16(s, ds::kWorkHomeRotZ);
    b::clear16(s, ds::kWorkTimer);
    b::clear16(s, ds::kWorkCounter);
    g.w16(s.process + ds::kWorkHomeRotY, g.u16(s.process + ds::kWorkRot + 2));
}

void field_setup_fog_sound_d1(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    namespace b = display_setups_b;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh});
    if (s.model(0, b::kSetupBModelD1, 0)) {
        const uint32_t o = s.slot(0);
        s.fog(o);
        s.place(o);
        s.uniform(o, sym::field::field_setup_sound_d1_scale);
    }
    if ((g.u8(s.process + ds::kWorkSpawnFlags) & b::kSetupBSpawnLoud) != 0) {
        g.w8(s.process + b::kSetupBSoundState, b::kSetupBLoudState);
    }
    b::clear16(s, ds::kWorkCounter);
    const uint32_t p = s.process + ds::kWorkPos;
    GuestCall(rdram, ctx)
        .f12(g.f32(p))
        .f14(g.f32(p + 4))
        .a(2, f32_bits(g.f32(p + 8)))
        .a(3, f32_bits(b::kSetupBHearing))
        .stack(4, b::kSetupBSound)
        .call(sym::field::field_play_positional_sound);
}

void field_setup_fog_optional_prim_db(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::optional_pair(
        rdram, ctx,
        {0xDB, 0xDE, sym::field::field_setup_optional_db_fog_scale, sym::field::field_setup_optional_db_prim_scale});
}

void field_setup_fog_optional_prim_dc(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::optional_pair(
        rdram, ctx,
        {0xDC, 0xDF, sym::field::field_setup_optional_dc_fog_scale, sym::field::field_setup_optional_dc_prim_scale});
}

void field_setup_fog_optional_prim_dd(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::optional_pair(
        rdram, ctx,
        {0xDD, 0xE0, sym::field::field_setup_optional_dd_fog_scale, sym::field::field_setup_optional_dd_prim_scale});
}

void field_setup_tinted_pair_probed_e1(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    namespace b = display_setups_b;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({b::kSetupBPrioLow, b::kSetupBPrioLow});
    // The two tinted halves share all but their scale and colours.
    const auto half = [&](uint32_t i, uint32_t entry, uint32_t scale) -> uint32_t {
        if (!s.model(i, b::kSetupBModelE1, entry)) return 0;
        const uint32_t o = s.slot(i);
        b::glow(s, o, sym::field::field_setup_probed_material);
        s.place(o);
        g.w16(o + ds::kSlotRot, 0);
        g.w16(o + ds::kSlotRot + 2, g.u16(s.process + ds::kWorkRot + 2));
        g.w16(o + ds::kSlotRot + 4, g.u16(s.process + b::kSetupBPlanAngle));
        s.uniform(o, scale);
        return o;
    };
    if (const uint32_t o = half(1, 0, sym::field::field_setup_probed_scale_a)) {
        s.colour(o + ds::kSlotPrim, 255, 255, 255, 200);
        s.colour(o + ds::kSlotEnv, 0, 0, 255);
    }
    if (const uint32_t o = half(0, 1, sym::field::field_setup_probed_scale_b)) {
        s.colour(o + ds::kSlotPrim, 255, 0, 0, 255);
        s.colour(o + ds::kSlotEnv, 128, 0, 0);
    }
    const uint32_t p = s.process + ds::kWorkPos;
    const float x = g.f32(p), y = g.f32(p + 4), z = g.f32(p + 8);
    const float below = static_cast<float>(static_cast<double>(y) - b::kSetupBProbeDepth);
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(x)).stackf(4, below).stackf(5, z);
    if (c.call(sym::collision_probe_excl5).v0() == 0) g.w16(s.process + b::kSetupBPlanAngle, b::kSetupBHalfTurn);
    b::clear16(s, ds::kWorkTimer);
    g.w16(s.process + b::kSetupBSpin, s.random_below(b::kSetupBSpinRange));
}

void field_setup_fog_single_e2(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::fog_single(rdram, ctx, 0xE2, sym::field::field_setup_single_e2_scale);
}

void field_setup_fog_single_e3(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::fog_single(rdram, ctx, 0xE3, sym::field::field_setup_single_e3_scale);
}

void field_setup_fog_homed_e4(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::fog_homed(rdram, ctx, 0xE4, sym::field::field_setup_homed_e4_scale);
}

void field_setup_fog_homed_e5(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::fog_homed(rdram, ctx, 0xE5, sym::field::field_setup_homed_e5_scale);
}

void field_setup_fog_homed_e6(uint8_t* rdram, MipsContext* ctx) {
    display_setups_b::fog_homed(rdram, ctx, 0xE6, sym::field::field_setup_homed_e6_scale);
}

void field_setup_fog_pair_param_tint_e7(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    namespace b = display_setups_b;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh, ds::kPrioMid});
    b::fog_placed(s, 0, b::kSetupBModelE7, 0, sym::field::field_setup_param_tint_e7_fog_scale);
    if (s.model(1, b::kSetupBModelE7, 1)) {
        const uint32_t o = s.slot(1);
        b::red_partner(s, o, sym::field::field_setup_param_tint_e7_scale);
        s.place(o);
        const uint32_t colour = sym::field::field_flag_marker_colours + 4 * g.u32(s.process + ds::kWorkParam);
        for (uint32_t k = 0; k < 4; k++) g.w8(o + ds::kSlotPrim + k, g.u8(colour + k));
    }
    b::clear16(s, ds::kWorkTimer);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_setup_tinted_seg9_single, 0x1C4),
    QV_FN(field_setup_fog_stack_d8, 0x2E0),
    QV_FN(field_setup_fog_sound_d1, 0x190),
    QV_FN(field_setup_fog_optional_prim_db, 0x2AC),
    QV_FN(field_setup_fog_optional_prim_dc, 0x2AC),
    QV_FN(field_setup_fog_optional_prim_dd, 0x2AC),
    QV_FN(field_setup_tinted_pair_probed_e1, 0x324),
    QV_FN(field_setup_fog_single_e2, 0x18C),
    QV_FN(field_setup_fog_single_e3, 0x18C),
    QV_FN(field_setup_fog_homed_e4, 0x1D4),
    QV_FN(field_setup_fog_homed_e5, 0x1D4),
    QV_FN(field_setup_fog_homed_e6, 0x1D4),
    QV_FN(field_setup_fog_pair_param_tint_e7, 0x268))
// clang-format on

}  // namespace game::field
