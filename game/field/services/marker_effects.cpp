// The field marker effects: a placed marker owner; two marker halves at the
// owner's position (a flat model that pulses up and settles, and a model that
// rises), which the owner shows and ends through the pair switches; and a
// particle emitter that sends a small shrinking, fading particle every 32
// frames while it exists.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace marker_effects {

// process_record: first display object, frame counter, model file id, phase.
constexpr uint32_t kFirstObject = 0x24, kFrames = 0x3C, kFile = 0x72, kPhase = 0x92;
// display_object: visible byte, model record, slot record.
constexpr uint32_t kVisible = 0x22, kModel = 0x2C, kSlot = 0x30;
// Slot record of a model object.
constexpr uint32_t kPosX = 0x04, kPosY = 0x08, kPosZ = 0x0C, kRotX = 0x10, kRotY = 0x12, kRotZ = 0x14;
constexpr uint32_t kScaleX = 0x18, kScaleY = 0x1C, kScaleZ = 0x20, kKind = 0x24, kData = 0x30, kAlpha = 0x4B;
constexpr uint32_t kKindBits = 0x300, kDataBit = 0x40000000;
constexpr uint32_t kOpponent = sym::game_state + 0xEC;
// Model-table ids of the halves and of the emitter's models.
constexpr uint32_t kHalfModel = 551, kEmitterModel = 549;
constexpr uint32_t kOwnerPriority = 0x80000C00, kHalfAPriority = 0x80000600, kHalfBPriority = 0x800002FF;
constexpr uint32_t kDescriptorSize = 16;
constexpr int32_t kStartPhase = -2048, kPhaseStep = 256, kLastPhase = 4096;
constexpr uint32_t kBlendFrames = 16, kBlendLevels = 0x1800;
constexpr uint32_t kAlphaA = 150, kSettleFloor = 110, kSettleAlpha = 100, kSettleStep = 10;
constexpr uint32_t kHalfResource = 300, kEmitterResource = 298;
constexpr uint32_t kEmitterObjects = 4, kParticleEvery = 0x1F;
constexpr uint32_t kEmitterFade = 5, kParticleFade = 2;
constexpr float kLowerLast = 4.0f;
constexpr uint32_t kParticleTilt = static_cast<uint32_t>(-2048);

// Creates a model object from a copy of the main segment's model-object
// descriptor with its second word replaced, and lists the process's objects.
uint32_t create(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t priority) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, kDescriptorSize);
    for (uint32_t i = 0; i < kDescriptorSize; i += 4) {
        g.w32(frame.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
    }
    g.w32(frame.addr(4), priority);
    const uint32_t o = call(rdram, ctx, sym::object_create, process, frame.addr());
    call(rdram, ctx, sym::process_list_objects, process);
    return o;
}

// A marker half's slot: the kind bits, its data word, and the position and
// y rotation of the owner's first object.
void place_half(const Guest& g, uint32_t slot, uint32_t data) {
    g.w32(slot + kKind, g.u32(slot + kKind) | kKindBits);
    g.w32(slot + kData, data | kDataBit);
    const uint32_t owner = g.u32(g.u32(g.u32(sym::field::field_marker_owner) + kFirstObject) + kSlot);
    for (uint32_t at : {kPosX, kPosY, kPosZ}) g.w32(slot + at, g.u32(owner + at));
    g.w16(slot + kRotX, 0);
    g.w16(slot + kRotY, g.u16(owner + kRotY));
    g.w16(slot + kRotZ, 0);
}

uint32_t model_gate(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t model) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, sym::process_model_load_gated, process, sym::process_release_deferred,
                g.u16(process + kFile), model);
}

// The model animation of a process's listed object.
void animate(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t model, uint32_t mode, float speed,
             uint32_t index) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, model).a(2, mode).a(3, f32_bits(speed)).stack(4, 1).stack(5, index);
    c.call(sym::model_sequence_start_on);
}

// A marker half ends: its word cleared, the process gone, its file released.
void end_half(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t word) {
    Guest g(rdram, ctx);
    g.w32(word, 0);
    call(rdram, ctx, sym::process_destroy, process);
    call(rdram, ctx, sym::field::field_release_resource_deferred, kHalfResource);
}

}  // namespace marker_effects

void field_marker_owner_start(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(sym::field::field_marker_owner, process);
    if (call(rdram, ctx, sym::process_resource_load_gated, process, sym::field::field_marker_owner_end) == 0) return;
    const uint32_t o = me::create(rdram, ctx, process, me::kOwnerPriority);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    call(rdram, ctx, sym::object_set_model_entry_of_kind, process, 0, 0);
    const uint32_t slot = g.u32(o + me::kSlot);
    g.w32(slot + me::kData, call(rdram, ctx, sym::func_8000C3B0_CFB0, o));
    const float scale = g.f32(sym::field::field_marker_owner_scale);
    for (uint32_t at : {me::kScaleX, me::kScaleY, me::kScaleZ}) g.wf32(slot + at, scale);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_marker_owner_idle);
}

void field_marker_owner_idle(uint8_t*, MipsContext*) {}

void field_marker_owner_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(sym::field::field_marker_owner, 0);
    call(rdram, ctx, sym::process_goto, process, sym::process_release_deferred);
}

void field_marker_a_start(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (me::model_gate(rdram, ctx, process, me::kHalfModel) == 0) return;
    const uint32_t o = me::create(rdram, ctx, process, me::kHalfAPriority);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, me::kHalfModel, 2);
    me::animate(rdram, ctx, process, me::kHalfModel, 1, 0.1f, 0);
    const uint32_t slot = g.u32(o + me::kSlot);
    me::place_half(g, slot, sym::field::field_marker_slot_data_a);
    const float xz = g.f32(sym::field::field_marker_a_scale_xz);
    g.wf32(slot + me::kScaleX, xz);
    g.wf32(slot + me::kScaleY, 0.0f);
    g.wf32(slot + me::kScaleZ, xz);
    call(rdram, ctx, sym::object_set_palette_colors, o, 3, 3);
    g.w8(slot + me::kAlpha, me::kAlphaA);
    g.w16(process + me::kPhase, static_cast<uint32_t>(me::kStartPhase));
    call(rdram, ctx, sym::pulse_phases_set, me::kBlendLevels);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_marker_a_idle);
}

void field_marker_a_idle(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    g.w8(g.u32(g.a1()) + me::kVisible, 0);
    g.w16(g.a0() + me::kFrames, 0);
}

void field_marker_a_appear(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), o = g.u32(g.a1());
    g.w8(o + me::kVisible, 1);
    const uint32_t n = g.u16(process + me::kFrames);
    g.w16(process + me::kFrames, n + 1);
    if (n < me::kBlendFrames) {
        GuestCall c(rdram, ctx);
        c.a(0, o).a(1, 256).a(2, 0).a(3, 3).stack(4, 1).stack(5, 3).stack(6, 5);
        c.call(sym::object_pulse_palette_colors);
    }
    const int32_t phase = static_cast<int16_t>(g.u16(process + me::kPhase));
    GuestCall s(rdram, ctx);
    const float sine = s.a(0, static_cast<uint32_t>(phase)).call(sym::angle_sin).f0();
    const uint32_t slot = g.u32(o + me::kSlot);
    g.wf32(slot + me::kScaleY,
           static_cast<float>(g.f64(sym::field::field_marker_a_pulse) * (1.0 + static_cast<double>(sine))));
    const int16_t next = static_cast<int16_t>(phase + me::kPhaseStep);
    g.w16(process + me::kPhase, static_cast<uint16_t>(next));
    if (next > me::kLastPhase) call(rdram, ctx, sym::process_goto, process, sym::field::field_marker_a_settle);
}

void field_marker_a_settle(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t alpha = g.u32(g.u32(g.a1()) + me::kSlot) + me::kAlpha;
    const uint32_t a = g.u8(alpha);
    g.w8(alpha, a >= me::kSettleFloor ? a - me::kSettleStep : me::kSettleAlpha);
}

void field_marker_a_shrink(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), slot = g.u32(g.u32(g.a1()) + me::kSlot);
    const float y = static_cast<float>(g.f32(slot + me::kScaleY) * g.f64(sym::field::field_marker_a_shrink_rate));
    if (g.f64(sym::field::field_marker_a_shrink_end) > y) {
        me::end_half(rdram, ctx, process, sym::field::field_marker_a_process);
        return;
    }
    g.wf32(slot + me::kScaleY, y);
}

void field_marker_b_start(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (me::model_gate(rdram, ctx, process, me::kHalfModel) == 0) return;
    const uint32_t o = me::create(rdram, ctx, process, me::kHalfBPriority);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, me::kHalfModel, 2);
    const uint32_t slot = g.u32(o + me::kSlot);
    me::place_half(g, slot, sym::field::field_marker_slot_data_b);
    const float xz = g.f32(sym::field::field_marker_b_scale_xz);
    g.wf32(slot + me::kScaleX, xz);
    g.wf32(slot + me::kScaleY, g.f32(sym::field::field_marker_b_scale_y));
    g.wf32(slot + me::kScaleZ, xz);
    g.w8(slot + me::kAlpha, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_marker_b_idle);
}

void field_marker_b_idle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w16(g.a0() + marker_effects::kFrames, 0);
}

void field_marker_b_rise(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t y = g.u32(g.u32(g.a1()) + me::kSlot) + me::kPosY;
    g.wf32(y, static_cast<float>(g.f32(y) + g.f64(sym::field::field_marker_b_rise_step)));
}

void field_marker_b_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    marker_effects::end_half(rdram, ctx, g.a0(), sym::field::field_marker_b_process);
}

void field_marker_emitter_start(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (me::model_gate(rdram, ctx, process, me::kEmitterModel) == 0) return;
    g.w32(sym::field::field_marker_emitter, process);
    uint32_t objects[me::kEmitterObjects];
    for (uint32_t& o : objects) o = call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t model = g.u32(g.u32(g.u32(me::kOpponent) + me::kFirstObject) + me::kModel);
    const double k = g.f64(sym::field::field_marker_emitter_scale);
    for (uint32_t i = 0; i < me::kEmitterObjects; i++) {
        const uint32_t o = objects[i], slot = g.u32(o + me::kSlot);
        call(rdram, ctx, sym::object_set_model_entry, process, i, me::kEmitterModel, 1);
        call(rdram, ctx, sym::object_set_palette_colors, o, 1, 13);
        g.w32(slot + me::kKind, g.u32(slot + me::kKind) | me::kKindBits);
        g.w32(slot + me::kData, sym::field::field_marker_slot_data_a | me::kDataBit);
        g.w32(slot + me::kPosX, g.u32(model + me::kPosX));
        const float y = g.f32(model + me::kPosY);
        g.wf32(slot + me::kPosY, i == me::kEmitterObjects - 1 ? y - me::kLowerLast : y);
        g.w32(slot + me::kPosZ, g.u32(model + me::kPosZ));
        const uint32_t pair = sym::field::field_marker_emitter_scales + 8 * i;
        const float xz = static_cast<float>(static_cast<double>(g.f32(pair + 4)) * k);
        g.wf32(slot + me::kScaleX, xz);
        g.wf32(slot + me::kScaleY, static_cast<float>(static_cast<double>(g.f32(pair)) * k));
        g.wf32(slot + me::kScaleZ, xz);
        me::animate(rdram, ctx, process, me::kEmitterModel, 0, 1.0f, i);
    }
    call(rdram, ctx, sym::process_goto, process, sym::field::field_marker_emitter_run);
}

void field_marker_emitter_run(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t n = (g.u16(process + me::kFrames) + 1) & 0xFFFF;
    g.w16(process + me::kFrames, n);
    if ((n & me::kParticleEvery) == 0) {
        call(rdram, ctx, sym::process_create_child, process, sym::field::field_marker_particle_descriptor);
    }
}

void field_marker_emitter_close(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::field::field_objects_fade_alpha, g.u32(g.a1()), me::kEmitterFade) != 0) return;
    call(rdram, ctx, sym::process_destroy, process);
    g.w32(sym::field::field_marker_emitter, 0);
    call(rdram, ctx, sym::field::field_release_resource_deferred, me::kEmitterResource);
}

void field_marker_particle_start(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t opponent = g.u32(me::kOpponent);
    if (opponent == 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }
    const uint32_t o = call(rdram, ctx, sym::object_create, process, sym::spawn_slot_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, me::kEmitterModel, 2);
    const uint32_t slot = g.u32(o + me::kSlot);
    g.w32(slot + me::kKind, g.u32(slot + me::kKind) | me::kKindBits);
    g.w32(slot + me::kData, sym::field::field_marker_slot_data_a | me::kDataBit);
    call(rdram, ctx, sym::object_set_palette_colors, o, 1, 13);
    const uint32_t model = g.u32(g.u32(opponent + me::kFirstObject) + me::kModel);
    g.w32(slot + me::kPosX, g.u32(model + me::kPosX));
    g.wf32(slot + me::kPosY,
           static_cast<float>(g.f32(model + me::kPosY) + g.f64(sym::field::field_marker_particle_height)));
    g.w32(slot + me::kPosZ, g.u32(model + me::kPosZ));
    const float scale = g.f32(sym::field::field_marker_particle_scale);
    for (uint32_t at : {me::kScaleX, me::kScaleY, me::kScaleZ}) g.wf32(slot + at, scale);
    g.w16(slot + me::kRotX, me::kParticleTilt);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_marker_particle_fade);
}

void field_marker_particle_fade(uint8_t* rdram, MipsContext* ctx) {
    namespace me = marker_effects;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), o = g.u32(g.a1()), slot = g.u32(o + me::kSlot);
    const double f = g.f64(sym::field::field_marker_particle_shrink);
    for (uint32_t at : {me::kScaleX, me::kScaleY}) g.wf32(slot + at, static_cast<float>(g.f32(slot + at) * f));
    if (call(rdram, ctx, sym::field::field_objects_fade_alpha, o, me::kParticleFade) == 0) {
        call(rdram, ctx, sym::process_destroy, process);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_marker_owner_start, 0x168),
    QV_FN(field_marker_owner_idle, 0xC),
    QV_FN(field_marker_owner_end, 0x30),
    QV_FN(field_marker_a_start, 0x204),
    QV_FN(field_marker_a_idle, 0x14),
    QV_FN(field_marker_a_appear, 0xDC),
    QV_FN(field_marker_a_settle, 0x34),
    QV_FN(field_marker_a_shrink, 0x74),
    QV_FN(field_marker_b_start, 0x1C0),
    QV_FN(field_marker_b_idle, 0xC),
    QV_FN(field_marker_b_rise, 0x2C),
    QV_FN(field_marker_b_end, 0x30),
    QV_FN(field_marker_emitter_start, 0x29C),
    QV_FN(field_marker_emitter_run, 0x3C),
    QV_FN(field_marker_emitter_close, 0x4C),
    QV_FN(field_marker_particle_start, 0x174),
    QV_FN(field_marker_particle_fade, 0x78))
// clang-format on

}  // namespace game::field
