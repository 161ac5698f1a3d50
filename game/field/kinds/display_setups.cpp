// The display set-ups of the field object kinds: each makes the kind's slot
// display objects from the shared slot descriptor, binds their model entries,
// fills their slot records (fog, tint, scale, place) and leaves the work-area
// fields its behaviour routine starts from. Objects the pools could not make
// are left alone: only the first `count` entries of the object list are live.
#include "display_setups.h"

namespace game::field {

namespace display_setups {

// The single red-tinted object: model entry, segment 9 entry when asked,
// scale, place when asked, angles and primitive colour.
struct PrimSingle {
    uint32_t id, entry, seg9_id, scale_xy, scale_z;
    bool placed;
    uint32_t green;
};

void prim_single(uint8_t* rdram, MipsContext* ctx, const PrimSingle& p) {
    Setup s(rdram, ctx);
    s.make({kPrioMid});
    if (!s.model(0, p.id, p.entry)) return;
    if (p.seg9_id != 0) s.seg9(p.seg9_id, 0);
    const uint32_t o = s.slot(0);
    s.or_flags(o, kDrawPrim);
    s.g.w32(o + kSlotMaterial, sym::prop_render_kind10 | kEmitAlways);
    s.flat(o, p.scale_xy, p.scale_z);
    if (p.placed) s.place(o);
    s.turn(o);
    s.colour(o + kSlotPrim, 255, p.green, 0, 255);
}

}  // namespace display_setups

void field_setup_fog_cluster(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    const bool halo = (g.u8(s.process + ds::kWorkSpawnFlags) & ds::kSpawnHalo) != 0;
    s.make({ds::kPrioHigh, ds::kPrioHigh, ds::kPrioMid, halo ? ds::kPrioHigh : 0});
    if (s.model(0, ds::kModelFog, 0)) s.kind_fog(0, sym::field::field_setup_cluster_fog_scale_a);
    if (s.model(1, ds::kModelFog, 1)) s.kind_fog(1, sym::field::field_setup_cluster_fog_scale_b);
    if (s.model(2, ds::kModelFog, 5)) {
        const uint32_t o = s.slot(2);
        s.or_flags(o, ds::kDrawPrim);
        g.w32(o + ds::kSlotMaterial, sym::prop_render_kind10 | ds::kEmitAlways);
        s.flat(o, sym::field::field_setup_cluster_tint_scale_xy, sym::field::field_setup_cluster_tint_scale_z);
        s.colour(o + ds::kSlotPrim, 255, 96, 32, 128);
        if ((g.u8(s.process + ds::kWorkSpawnFlags) & ds::kSpawnHidden) != 0) g.w8(s.object(2) + ds::kObjVisible, 0);
    }
    if ((g.u8(s.process + ds::kWorkSpawnFlags) & ds::kSpawnHalo) != 0 && s.model(3, ds::kModelHalo, 0)) {
        const uint32_t o = s.slot(3);
        s.or_flags(o, ds::kDrawFog);
        g.w32(o + ds::kSlotMaterial, sym::material_table_kind21 | ds::kEmitAlways);
        s.uniform(o, sym::field::field_setup_cluster_halo_scale);
        s.fog_bytes(o);
    }
    g.w16(s.process + ds::kWorkTimer, s.random_below(50) + 20);
    g.w16(s.process + ds::kWorkCounter, 0);
    g.w16(s.process + ds::kWorkSpin, 0);
    g.w16(s.process + ds::kWorkRot, ds::kClusterSpin);
    for (uint32_t k = 0; k < 3; k++) g.wf32(s.process + ds::kWorkVelocity + 4 * k, 0.0f);
}

void field_setup_fog_pair_drift(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh, ds::kPrioHigh});
    if (s.model(0, ds::kModelFog, 2)) s.kind_fog(0, sym::field::field_setup_drift_scale_a);
    if (s.model(1, ds::kModelFog, 3)) s.kind_fog(1, sym::field::field_setup_drift_scale_b);
    g.w16(s.process + ds::kWorkTimer, s.random_below(60) + 10);
    g.wf32(s.process + ds::kWorkVelocity + 4, 0.0f);
    const float sn = s.trig(sym::angle_sin, g.u16(s.process + ds::kWorkRot + 2));
    g.wf32(s.process + ds::kWorkVelocity,
           static_cast<float>(static_cast<double>(sn) * g.f64(sym::field::field_setup_drift_speed_x)));
    const float cs = s.trig(sym::angle_cos, g.u16(s.process + ds::kWorkRot + 2));
    g.wf32(s.process + ds::kWorkVelocity + 8,
           static_cast<float>(static_cast<double>(cs) * g.f64(sym::field::field_setup_drift_speed_z)));
}

void field_setup_prim_single_cf(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::prim_single(rdram, ctx,
                    {ds::kModelFog, 7, 0, sym::field::field_setup_prim_cf_scale_xy,
                     sym::field::field_setup_prim_cf_scale_z, false, 0});
}

void field_setup_prim_seg9_single(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::prim_single(rdram, ctx,
                    {ds::kModelProps, 2, ds::kModelSeg9, sym::field::field_setup_seg9_scale_xy,
                     sym::field::field_setup_seg9_scale_z, false, 0});
}

void field_setup_prim_seg9_placed(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::prim_single(rdram, ctx,
                    {ds::kModelProps, 2, ds::kModelPlaced, sym::field::field_setup_placed_scale_xy,
                     sym::field::field_setup_placed_scale_z, true, 100});
}

void field_setup_fog_pair_homed_d2(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    s.make({ds::kPrioMid, ds::kPrioMid});
    const uint32_t scales[2] = {sym::field::field_setup_homed_d2_scale_a, sym::field::field_setup_homed_d2_scale_b};
    for (uint32_t i = 0; i < 2; i++) {
        if (!s.model(i, ds::kModelHomedD2, i)) break;
        if (i == 0) s.seg9(ds::kModelHomedD2, 3);
        const uint32_t o = s.slot(i);
        s.fog(o);
        s.uniform(o, scales[i]);
        s.place(o);
        s.turn_y(o);
    }
    s.homed(ds::kModelHomedD2, 2);
}

void field_setup_tinted_homed_d4(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh});
    if (s.model(0, ds::kModelHomedD4, 0)) {
        const uint32_t o = s.slot(0);
        g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tint_material);
        s.or_flags(o, ds::kDrawPrimEnv);
        s.uniform(o, sym::field::field_setup_homed_d4_scale);
        s.place(o);
        s.turn_y(o);
        s.colour(o + ds::kSlotPrim, 255, 255, 200, 0);
        s.colour(o + ds::kSlotEnv, 255, 255, 255, 255);
    }
    s.homed(ds::kModelHomedD4, 1);
    g.w16(s.process + ds::kWorkCounter, s.random_below(60) + 30);
    g.w16(sym::field::field_shared_countdown, 0);
}

void field_setup_fog_single_da(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh});
    if (s.model(0, ds::kModelFogDa, 0)) {
        const uint32_t o = s.slot(0);
        g.w32(o + ds::kSlotFlags, ds::kKindFogMaterial);
        g.w32(o + ds::kSlotMaterial, sym::material_table_kind21 | ds::kEmitAlways);
        s.or_flags(o, ds::kDrawFog);
        s.uniform(o, sym::field::field_setup_fog_da_scale);
        s.fog_bytes(o);
    }
    g.w16(s.process + ds::kWorkTimer, 0);
    g.w16(s.process + ds::kWorkCounter, 0);
}

void field_setup_animated_single(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioLow});
    if (s.model(0, ds::kModelProps, 4)) {
        GuestCall(rdram, ctx)
            .a(0, s.process)
            .a(1, ds::kModelSeg9)
            .a(2, 3)
            .a(3, f32_bits(ds::kAnimRate))
            .stack(4, 0)
            .stack(5, 0)
            .call(sym::model_sequence_start_on);
        const uint32_t o = s.slot(0);
        g.w32(o + ds::kSlotFlags, ds::kDrawGlowMatrix);
        g.w32(o + ds::kSlotMaterial, sym::field::field_setup_glow_material | ds::kEmitAlways);
        s.place(o);
        const uint32_t r = s.random_below(50);
        const float v =
            static_cast<float>(static_cast<double>(r) / g.f64(sym::field::field_setup_animated_scale_divisor) +
                               g.f64(sym::field::field_setup_animated_scale_base));
        g.wf32(o + ds::kSlotScale, v);
        g.wf32(o + ds::kSlotScale + 8, v);
        g.wf32(o + ds::kSlotScale + 4, v);
        s.colour(o + ds::kSlotPrim, 255, 230, 0, 0);
        s.colour(o + ds::kSlotEnv, 255, 0, 0);
    }
    g.w16(s.process + ds::kWorkTimer, 0);
}

void field_setup_fog_pair_kind_tint(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh, ds::kPrioMid});
    if (s.model(0, ds::kModelTint, 0)) {
        s.fog(s.slot(0));
        s.uniform(s.slot(0), sym::field::field_setup_kind_tint_fog_scale);
    }
    if (s.model(1, ds::kModelTint, 1)) {
        const uint32_t o = s.slot(1);
        s.or_flags(o, ds::kDrawPrim);
        g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tint_material_b | ds::kEmitAlways);
        s.uniform(o, sym::field::field_setup_kind_tint_scale);
        g.w8(o + ds::kSlotPrim + 3, 255);
        if (g.u8(s.process + ds::kWorkKind) != ds::kKindYellow) {
            s.colour(o + ds::kSlotPrim, 128, 128, 255);
        } else {
            const bool lit = (g.u8(s.process + ds::kWorkSpawnFlags) & ds::kSpawnTintLit) != 0;
            s.colour(o + ds::kSlotPrim, lit ? 255 : 0, 255, 0);
        }
    }
    g.w16(s.process + ds::kWorkTimer, 0);
    g.w16(s.process + ds::kWorkCounter, 0);
    g.w16(s.process + ds::kWorkSpin, 0);
}

void field_setup_param_tint_single(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioMid});
    if (!s.model(0, ds::kModelTint, 1)) return;
    const uint32_t o = s.slot(0);
    s.or_flags(o, ds::kDrawPrim);
    g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tint_material_b | ds::kEmitAlways);
    s.uniform(o, sym::field::field_setup_param_tint_scale);
    s.place(o);
    s.turn(o);
    const bool on = g.u32(s.process + ds::kWorkParam) != 0;
    s.colour(o + ds::kSlotPrim, on ? 255 : 0, on ? 0 : 255, 0, 192);
}

void field_setup_tinted_single_d0(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    s.make({ds::kPrioMid});
    if (!s.model(0, ds::kModelD0, 0)) return;
    const uint32_t o = s.slot(0);
    s.or_flags(o, ds::kDrawPrimEnv);
    s.g.w32(o + ds::kSlotMaterial, sym::field::field_setup_glow_material | ds::kEmitAlways);
    s.flat(o, sym::field::field_setup_d0_scale_xy, sym::field::field_setup_d0_scale_z);
    s.place(o);
    s.turn(o);
    s.colour(o + ds::kSlotPrim, 255, 255, 255, 200);
    s.colour(o + ds::kSlotEnv, 0, 0, 255);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_setup_fog_cluster, 0x408),
    QV_FN(field_setup_fog_pair_drift, 0x25C),
    QV_FN(field_setup_prim_single_cf, 0x150),
    QV_FN(field_setup_prim_seg9_single, 0x16C),
    QV_FN(field_setup_prim_seg9_placed, 0x1A0),
    QV_FN(field_setup_fog_pair_homed_d2, 0x2C4),
    QV_FN(field_setup_tinted_homed_d4, 0x1E0),
    QV_FN(field_setup_fog_single_da, 0x144),
    QV_FN(field_setup_animated_single, 0x1B4),
    QV_FN(field_setup_fog_pair_kind_tint, 0x268),
    QV_FN(field_setup_param_tint_single, 0x1C0),
    QV_FN(field_setup_tinted_single_d0, 0x1A8))
// clang-format on

}  // namespace game::field
