// The tracked fog pair and the tinted display set-ups: a fogged body whose
// place the marker display follows as a tracked point, with a hidden tiled
// layer its behaviour shows later, and four prim- and env-tinted kinds.
// Built on the display set-up steps shared by the family; only the objects
// the pools made are written.
#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace fog_pair {

// display_slot: texture tile from the env bytes (with neither 0x200 nor 0x400).
constexpr uint32_t kDrawEnvTile = 0x4000;
constexpr uint32_t kModelPair = 0xD9, kModelTinted = 0x4B7, kModelTriple = 0x4B2, kModelTripleBound = 0x4B5;
constexpr uint32_t kSoundTinted = 0x223, kSoundTriple = 0x317;
constexpr uint16_t kPairSpin = 22;
constexpr uint32_t kWorkUntrack = 0x8C;  // routine taking the process and its object list
constexpr float kSoundRange = 400.0f;

// The kind's positional sound, at the object's place.
void announce(display_setups::Setup& s, uint32_t id) {
    const Guest& g = s.g;
    const uint32_t p = s.process + display_setups::kWorkPos;
    GuestCall(s.rdram, s.ctx)
        .f12(g.f32(p))
        .f14(g.f32(p + 4))
        .a(2, f32_bits(g.f32(p + 8)))
        .a(3, f32_bits(kSoundRange))
        .stack(4, id)
        .call(sym::field::field_play_positional_sound);
}

// Scale x and z from one float, y from another.
void scale_xz_y(const display_setups::Setup& s, uint32_t o, uint32_t xz, uint32_t y) {
    const Guest& g = s.g;
    g.wf32(o + display_setups::kSlotScale, g.f32(xz));
    g.wf32(o + display_setups::kSlotScale + 4, g.f32(y));
    g.wf32(o + display_setups::kSlotScale + 8, g.f32(xz));
}

void bind(display_setups::Setup& s, uint32_t id, uint32_t entry, uint32_t index) {
    GuestCall(s.rdram, s.ctx)
        .a(0, s.process)
        .a(1, id)
        .a(2, entry)
        .a(3, index)
        .stack(4, 0)
        .call(sym::object_bind_word44);
}

// The single tinted object on model-table id 3, bound to entry 0 of 0x4B7.
// Returns its slot, 0 when the object was not made.
uint32_t tinted_single(display_setups::Setup& s, uint32_t scale, uint32_t prim_alpha) {
    namespace ds = display_setups;
    s.make({ds::kPrioMid});
    if (!s.model(0, ds::kModelProps, 0)) return 0;
    bind(s, kModelTinted, 0, 0);
    const uint32_t o = s.slot(0);
    s.or_flags(o, ds::kDrawGlowMatrix);
    s.g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tinted_material | ds::kEmitAlways);
    s.uniform(o, scale);
    s.place(o);
    s.colour(o + ds::kSlotPrim, 255, 255, 255, prim_alpha);
    return o;
}

}  // namespace fog_pair

void field_setup_fog_pair_tracked_d9(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    namespace fp = fog_pair;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioHigh, ds::kPrioMid});
    if (s.model(0, fp::kModelPair, 0)) {
        const uint32_t o = s.slot(0);
        g.w32(o + ds::kSlotFlags, ds::kKindFogMaterial);
        g.w32(o + ds::kSlotMaterial, sym::material_table_kind21 | ds::kEmitAlways);
        s.uniform(o, sym::field::field_setup_pair_d9_scale);
        s.or_flags(o, ds::kDrawFog);
        s.fog_bytes(o);
    }
    if (s.model(1, fp::kModelPair, 1)) {
        fp::bind(s, fp::kModelPair, 2, 1);
        const uint32_t o = s.slot(1);
        s.or_flags(o, fp::kDrawEnvTile | ds::kDrawPrim);
        g.w32(o + ds::kSlotMaterial, sym::field::field_setup_layer_material | ds::kEmitAlways);
        fp::scale_xz_y(s, o, sym::field::field_setup_pair_d9_layer_scale_xz,
                       sym::field::field_setup_pair_d9_layer_scale_y);
        s.colour(o + ds::kSlotPrim, 0, 0x40, 0xFF, 0);
        s.colour(o + ds::kSlotEnv, 0, 0x66, 0xCD, 0x4C);
        g.w8(s.object(1) + ds::kObjVisible, 0);
    }
    g.w16(s.process + ds::kWorkTimer, 0);
    g.w16(s.process + ds::kWorkCounter, 0);
    g.w16(s.process + ds::kWorkSpin, fp::kPairSpin);
    g.w16(s.process + ds::kWorkRot, g.u16(s.process + ds::kWorkRot + 2));
    if (s.count > 0) {
        const uint32_t pos = s.slot(0) + ds::kSlotPos;
        GuestCall(rdram, ctx)
            .a(0, s.object(0))
            .a(1, 0)
            .a(2, pos)
            .a(3, pos + 4)
            .stack(4, pos + 8)
            .call(sym::tracked_point_add);
    }
    g.w32(s.process + fp::kWorkUntrack, sym::field::field_object_end_tracked);
}

void field_setup_tinted_single_4b7_sound(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const uint32_t o = fog_pair::tinted_single(s, sym::field::field_setup_tinted_sound_scale, 0xDC);
    if (o != 0) s.colour(o + ds::kSlotEnv, 0x66, 0xCD, 0x4C);
    fog_pair::announce(s, fog_pair::kSoundTinted);
}

void field_setup_tinted_single_4b7(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    ds::Setup s(rdram, ctx);
    const uint32_t o = fog_pair::tinted_single(s, sym::field::field_setup_tinted_scale, 0xDC);
    if (o != 0) s.colour(o + ds::kSlotEnv, 0x66, 0xCD, 0x4C);
}

void field_setup_faded_single_4b7(uint8_t* rdram, MipsContext* ctx) {
    display_setups::Setup s(rdram, ctx);
    fog_pair::tinted_single(s, sym::field::field_setup_faded_scale, 0);
}

void field_setup_animated_triple_4b2(uint8_t* rdram, MipsContext* ctx) {
    namespace ds = display_setups;
    namespace fp = fog_pair;
    ds::Setup s(rdram, ctx);
    const Guest& g = s.g;
    s.make({ds::kPrioLow, ds::kPrioLow, ds::kPrioLow});
    if (s.model(0, fp::kModelTriple, 0)) {
        GuestCall(rdram, ctx)
            .a(0, s.process)
            .a(1, fp::kModelTriple)
            .a(2, 1)
            .a(3, f32_bits(1.0f))
            .stack(4, 1)
            .stack(5, 0)
            .call(sym::model_sequence_start_on);
        const uint32_t o = s.slot(0);
        s.or_flags(o, ds::kDrawGlowMatrix);
        g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tinted_material | ds::kEmitAlways);
        fp::scale_xz_y(s, o, sym::field::field_setup_triple_scale_xz, sym::field::field_setup_triple_scale_y);
        s.place(o);
        s.colour(o + ds::kSlotPrim, 0xFF, 0xE6, 0, 0);
        s.colour(o + ds::kSlotEnv, 0xFF, 0, 0);
    }
    if (s.model(1, fp::kModelTripleBound, 0)) {
        fp::bind(s, fp::kModelTripleBound, 1, 1);
        const uint32_t o = s.slot(1);
        s.or_flags(o, ds::kDrawPrimEnv);
        g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tinted_material | ds::kEmitAlways);
        s.uniform(o, sym::field::field_setup_triple_scale_b);
        s.place(o);
        s.colour(o + ds::kSlotPrim, 0xFF, 0xFF, 0xFF, 0xF0);
        s.colour(o + ds::kSlotEnv, 0x66, 0xCD, 0x4C);
    }
    if (s.model(2, ds::kModelProps, 3)) {
        const uint32_t o = s.slot(2);
        s.or_flags(o, ds::kDrawPrimEnv);
        g.w32(o + ds::kSlotMaterial, sym::field::field_setup_tinted_material | ds::kEmitAlways);
        s.uniform(o, sym::field::field_setup_triple_scale_c);
        s.place(o);
        s.colour(o + ds::kSlotPrim, 0xFF, 0xFF, 0xFF, 0);
        s.colour(o + ds::kSlotEnv, 0x66, 0xCD, 0x4C);
    }
    g.w16(s.process + ds::kWorkTimer, 0);
    g.w16(s.process + ds::kWorkCounter, 0);
    fp::announce(s, fp::kSoundTriple);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_setup_fog_pair_tracked_d9, 0x2A8),
    QV_FN(field_setup_tinted_single_4b7_sound, 0x1B4),
    QV_FN(field_setup_tinted_single_4b7, 0x198),
    QV_FN(field_setup_animated_triple_4b2, 0x3EC),
    QV_FN(field_setup_faded_single_4b7, 0x164))
// clang-format on

}  // namespace game::field
