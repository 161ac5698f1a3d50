// Colour pulses: a colour swinging between two palette colours, or an alpha
// between 0 and 255, along the sine of a phase kept in one of five shared
// slots. Also the step-wise fade-out of a chain of 2D objects and the
// destruction of an object chain or of all objects of a process.
#include "game/kit.h"
#include "sym/main.h"
#include "ui_object.h"

namespace game::main::ui_pulses {

namespace {

using namespace ui;

inline constexpr uint32_t kPhaseSlots = 5;
inline constexpr uint32_t kNoColor = 34;  // a colour number that leaves its colour as it is
inline constexpr uint32_t kFadeStep = 20;

// Advances the phase slot by the step; returns the new 13-bit phase and the
// blend factor k = (sin + 1) / 2, 0 to 1.
uint32_t phase_step(uint8_t* rdram, MipsContext* ctx, uint32_t step, uint32_t slot, float& k) {
    Guest g(rdram, ctx);
    const uint32_t at = sym::pulse_phase_table + 2 * slot;
    const uint32_t phase = ((g.u16(at) + step) & 0xFFFF) & 0x1FFF;
    g.w16(at, phase);
    const float s = GuestCall(rdram, ctx).a(0, phase).call(sym::angle_sin).f0();
    k = static_cast<float>((static_cast<double>(s) + 1.0) * 0.5);
    return phase;
}

// One colour between palette entries a and b, into the three bytes at target.
void blend(const Guest& g, uint32_t target, uint32_t a, uint32_t b, float k) {
    const uint32_t ea = sym::ui_palette + 4 * a, eb = sym::ui_palette + 4 * b;
    for (uint32_t c = 0; c < 3; c++) {
        const int from = g.u8(ea + c), to = g.u8(eb + c);
        const float v = static_cast<float>(from) + static_cast<float>(to - from) * k;
        g.w8(target + c, static_cast<uint32_t>(trunc_to_s32(v)));
    }
}

}  // namespace

// (phase) Every phase slot = phase.
void pulse_phases_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t phase = lo16(g.a0());
    for (uint32_t i = 0; i < kPhaseSlots; i++) g.w16(sym::pulse_phase_table + 2 * i, phase);
}

// (object, step, slot, colour A; stack: colours B, C, D) -> the new phase.
// The first colour swings between A and B, the second between C and D; a
// pair whose first number is the no-change colour keeps its colour.
void object_pulse_palette_colors(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), step = g.a1(), slot = lo8(g.a2());
    const uint32_t a = lo8(g.a3()), b = lo8(g.arg(4)), c = lo8(g.arg(5)), d = lo8(g.arg(6));
    float k;
    const uint32_t phase = phase_step(rdram, ctx, step, slot, k);
    const uint32_t type = g.u16(object + kObjectType);
    if (type == kTypeModel || type == kType2d) {
        const uint32_t record = g.u32(object + kObjectSlot);
        const bool model = type == kTypeModel;
        if (a != kNoColor) blend(g, record + (model ? kModelColor : k2dColor), a, b, k);
        if (c != kNoColor) blend(g, record + (model ? kModelColor2 : k2dColor2), c, d, k);
    }
    g.ret(phase);
}

// (object, step, slot) -> the new phase. The alpha follows the phase's sine
// from 0 to 255.
void object_pulse_alpha(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), step = g.a1(), slot = lo8(g.a2());
    float k;
    const uint32_t phase = phase_step(rdram, ctx, step, slot, k);
    const uint32_t alpha = static_cast<uint32_t>(trunc_to_s32(k * 255.0f));
    const uint32_t type = g.u16(object + kObjectType);
    const uint32_t record = g.u32(object + kObjectSlot);
    if (type == kTypeModel) g.w8(record + kModelColor + 3, alpha);
    if (type == kType2d) g.w8(record + k2dColor + 3, alpha);
    g.ret(phase);
}

// (object) One fade step of a chain of 2D objects: the object's alpha drops by
// 20 (wrapping), the rest of the chain steps, then the object goes once its
// alpha is below 20.
void object_fade_out_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t at = g.u32(object + kObjectSlot) + k2dColor + 3;
    const uint32_t alpha = (g.u8(at) - kFadeStep) & 0xFF;
    g.w8(at, alpha);
    const uint32_t next = g.u32(object + kObjectNext);
    if (next != 0) call(rdram, ctx, sym::object_fade_out_step, next);
    if (alpha < kFadeStep) call(rdram, ctx, sym::object_destroy, object);
}

// (object or 0) Destroys the object and every later object of its chain.
void object_destroy_chain(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t o = g.a0(); o != 0; o = g.u32(o + kObjectNext)) call(rdram, ctx, sym::object_destroy, o);
}

// (process) -> 1 when the process had objects, all now destroyed, else 0.
void process_destroy_objects(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t first = g.u32(g.a0() + kProcessFirstObject);
    if (first == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::object_destroy_chain, first);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(pulse_phases_set, 0x3C),
    QV_FN(object_pulse_palette_colors, 0x2F0),
    QV_FN(object_pulse_alpha, 0x110),
    QV_FN(object_fade_out_step, 0x68),
    QV_FN(object_destroy_chain, 0x3C),
    QV_FN(process_destroy_objects, 0x38))
// clang-format on

}  // namespace game::main::ui_pulses
