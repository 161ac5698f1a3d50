// The display set-ups of the field object kinds: each makes the kind's slot
// display objects from the shared slot descriptor, binds their model entries,
// fills their slot records (fog, tint, scale, place) and leaves the work-area
// fields its behaviour routine starts from. Objects the pools could not make
// are left alone: only the first `count` entries of the object list are live.
#include <initializer_list>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace display_setups {

// display_object: visible byte and slot record.
constexpr uint32_t kObjVisible = 0x22, kObjSlot = 0x30;
// display_slot fields.
constexpr uint32_t kSlotPos = 0x04, kSlotRot = 0x10, kSlotScale = 0x18, kSlotFlags = 0x24, kSlotMaterial = 0x30;
constexpr uint32_t kSlotSeg9 = 0x40, kSlotPrim = 0x48, kSlotEnv = 0x4C;
constexpr uint32_t kDrawPrim = 0x100, kDrawPrimEnv = 0x300, kDrawFog = 0x400, kKindFogMaterial = 0x13;
constexpr uint32_t kDrawGlowMatrix = 0x60300;
constexpr uint32_t kEmitAlways = 0x40000000;
// Work-area fields.
constexpr uint32_t kWorkFlags = 0x2C, kWorkTimer = 0x3C, kWorkVelocity = 0x40, kWorkModelEntry = 0x74;
constexpr uint32_t kWorkHome = 0x78, kWorkHomeRotX = 0x84, kWorkHomeRotY = 0x86, kWorkHomeRotZ = 0x88;
constexpr uint32_t kWorkKind = 0x91, kWorkCounter = 0x92, kWorkPos = 0x94, kWorkRot = 0xA0, kWorkSpin = 0xA6;
constexpr uint32_t kWorkParam = 0xA8, kWorkSpawnFlags = 0xAC;
constexpr uint32_t kWorkHomed = 0x800;
constexpr uint32_t kSpawnTintLit = 0x01, kSpawnHalo = 0x20, kSpawnHidden = 0x40;
constexpr uint32_t kKindYellow = 0x11;
constexpr uint32_t kClusterSpin = 0x1C7;
// Slot descriptor copy and the priority words of the family.
constexpr uint32_t kDescSize = 16, kDescPriority = 4;
constexpr uint32_t kPrioHigh = 0x80000900, kPrioMid = 0x80000600, kPrioLow = 0x80000300;
// game_state: the area's four fog bytes.
constexpr uint32_t kAreaFogBytes = 0xF32;
// Model tables.
constexpr uint32_t kModelFog = 0xCF, kModelHalo = 0xE2, kModelProps = 3, kModelHomedD2 = 0xD2, kModelHomedD4 = 0xD4;
constexpr uint32_t kModelFogDa = 0xDA, kModelTint = 0xD7, kModelD0 = 0xD0, kModelSeg9 = 1, kModelPlaced = 0xC8;
constexpr float kAnimRate = 2.0f;

struct Setup {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t process, list, count = 0;

    Setup(uint8_t* r, MipsContext* c) : rdram(r), ctx(c), g(r, c), process(g.a0()), list(g.a1()) {}

    // Makes one object per priority word (0 skips a conditional object), then
    // lists them.
    void make(std::initializer_list<uint32_t> priorities) {
        {
            GuestFrame frame(ctx, kDescSize);
            for (uint32_t i = 0; i < kDescSize; i += 4) {
                g.w32(frame.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
            }
            for (uint32_t p : priorities) {
                if (p == 0) continue;
                g.w32(frame.addr(kDescPriority), p);
                call(rdram, ctx, sym::object_create, process, frame.addr());
            }
        }
        count = call(rdram, ctx, sym::process_list_objects, process);
    }
    // Binds object i's model entry; false when object i was not made.
    bool model(uint32_t i, uint32_t id, uint32_t e) {
        if (i >= count) return false;
        call(rdram, ctx, sym::object_set_model_entry, process, i, id, e);
        return true;
    }
    uint32_t object(uint32_t i) const { return g.u32(list + 4 * i); }
    uint32_t slot(uint32_t i) const { return g.u32(object(i) + kObjSlot); }

    void or_flags(uint32_t s, uint32_t bits) const { g.w32(s + kSlotFlags, g.u32(s + kSlotFlags) | bits); }
    void uniform(uint32_t s, uint32_t at) const {
        const float v = g.f32(at);
        g.wf32(s + kSlotScale + 8, v);
        g.wf32(s + kSlotScale + 4, v);
        g.wf32(s + kSlotScale, v);
    }
    void flat(uint32_t s, uint32_t xy, uint32_t z) const {
        g.wf32(s + kSlotScale, g.f32(xy));
        g.wf32(s + kSlotScale + 4, g.f32(xy));
        g.wf32(s + kSlotScale + 8, g.f32(z));
    }
    void fog_bytes(uint32_t s) const {
        for (uint32_t k = 0; k < 4; k++) g.w8(s + kSlotEnv + k, g.u8(sym::game_state + kAreaFogBytes + k));
    }
    void fog(uint32_t s) const {
        or_flags(s, kDrawFog);
        g.w32(s + kSlotMaterial, sym::material_table_kind21 | kEmitAlways);
        fog_bytes(s);
    }
    // Material kind 19 by the draw's own choice, then fog.
    void kind_fog(uint32_t i, uint32_t scale) const {
        const uint32_t s = slot(i);
        g.w32(s + kSlotFlags, kKindFogMaterial);
        g.w32(s + kSlotMaterial, call(rdram, ctx, sym::func_8000C3B0_CFB0, object(i)));
        uniform(s, scale);
        or_flags(s, kDrawFog);
        fog_bytes(s);
    }
    void colour(uint32_t at, uint32_t r, uint32_t gr, uint32_t b) const {
        g.w8(at, r);
        g.w8(at + 1, gr);
        g.w8(at + 2, b);
    }
    void colour(uint32_t at, uint32_t r, uint32_t gr, uint32_t b, uint32_t a) const {
        colour(at, r, gr, b);
        g.w8(at + 3, a);
    }
    void place(uint32_t s) const {
        for (uint32_t k = 0; k < 3; k++) g.wf32(s + kSlotPos + 4 * k, g.f32(process + kWorkPos + 4 * k));
    }
    void turn(uint32_t s) const {
        for (uint32_t k = 0; k < 3; k++) g.w16(s + kSlotRot + 2 * k, g.u16(process + kWorkRot + 2 * k));
    }
    void turn_y(uint32_t s) const { g.w16(s + kSlotRot + 2, g.u16(process + kWorkRot + 2)); }
    void seg9(uint32_t id, uint32_t e) {
        if (count == 0) return;
        call(rdram, ctx, sym::model_table_resolve_entry, process, slot(0) + kSlotSeg9, id, e);
    }
    // The movable collision model: its entry and its home place and yaw.
    void homed(uint32_t id, uint32_t e) {
        g.w32(process + kWorkFlags, g.u32(process + kWorkFlags) | kWorkHomed);
        g.w32(process + kWorkModelEntry, call(rdram, ctx, sym::model_table_entry_address, id, e));
        g.w16(process + kWorkHomeRotX, 0);
        g.w16(process + kWorkHomeRotZ, 0);
        for (uint32_t k = 0; k < 3; k++) g.wf32(process + kWorkHome + 4 * k, g.f32(process + kWorkPos + 4 * k));
        g.w16(process + kWorkHomeRotY, g.u16(process + kWorkRot + 2));
    }
    uint32_t random_below(uint32_t n) { return call(rdram, ctx, sym::random_below, n); }
    float trig(uint32_t fn, uint32_t angle) { return GuestCall(rdram, ctx).a(0, angle).call(fn).f0(); }
};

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
