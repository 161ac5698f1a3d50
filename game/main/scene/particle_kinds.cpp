// The particle kinds: short-lived sprites, each one process with one display
// object. A kind's start handler (after an optional start delay) binds the
// sprite and switches to its step handler, which runs every frame until the
// particle destroys itself.
#include "game/kit.h"
#include "sym/main.h"
#include "main/scene/particle.h"

namespace game::main::particle_kinds {

namespace {

// Work fields of a particle process.
constexpr uint32_t kMotionFlags = 0x2C;
constexpr uint32_t kStatusFlags = 0x30;
constexpr uint32_t kStartDelay = 0x3C;  // u16
constexpr uint32_t kAlpha = 0x90;       // u8 (kinds 0, 3, 4, 5)
constexpr uint32_t kStep = 0x90;        // kind 1: four byte steps R, G, B, A
constexpr uint32_t kPhase = 0x92;       // s16, degrees (kinds 3 to 7)
constexpr uint32_t kGrowth = 0x94;      // float (kinds 3 to 7)
constexpr uint32_t kRiseSpeed = 0x9C;   // float: kind 7's first vertical speed
constexpr uint32_t kVelocity = 0x40;    // floats x, y, z

constexpr uint32_t kAnimationOver = 0x20;  // status flag
constexpr uint32_t kSpriteFlag = 0x20;     // motion flag

// Fields of the display object and its slot record.
constexpr uint32_t kObjPriority = 0x24;
// Draw priorities (words, not addresses).
// symbol-scan: off
constexpr uint32_t kPriorityKind7 = 0x80000500;
// symbol-scan: on
constexpr uint32_t kPriorityParticle = particle::kDrawPriority;
constexpr uint32_t kObjSlot = 0x30;
constexpr uint32_t kSlotScale = 0x18;  // floats x, y, z
constexpr uint32_t kSlotKind = 0x24;
constexpr uint32_t kSlotData = 0x30;
constexpr uint32_t kSlotColor = 0x48;   // R, G, B, A
constexpr uint32_t kSlotColor2 = 0x4C;  // R, G, B

// A double or float constant of the particle code's read-only data, by its
// offset in that data.
constexpr uint32_t K(uint32_t offset) { return sym::particle_constants + offset; }

// The first display object of the process's object list, and its slot record.
uint32_t slot_of(const Guest& g, uint32_t list) { return g.u32(g.u32(list) + kObjSlot); }

// One frame of a start delay: true on the frame on which the counter read 0.
bool start_delay_over(const Guest& g, uint32_t process) {
    const uint32_t delay = g.u16(process + kStartDelay);
    g.w16(process + kStartDelay, delay - 1);
    return delay == 0;
}

// The byte fade: alpha minus a double step, truncated; a negative result is
// stored as 255. Returns the stored byte.
uint8_t byte_fade(const Guest& g, uint32_t addr, double step) {
    const int32_t v = trunc_to_s32(static_cast<double>(g.u8(addr)) - step);
    const uint8_t b = v < 0 ? 255 : static_cast<uint8_t>(v);
    g.w8(addr, b);
    return b;
}

void play_once(uint8_t* rdram, MipsContext* ctx, uint32_t process, float speed) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, 1).a(2, 4).a(3, f32_bits(speed)).stack(4, 2).call(sym::model_sequence_start_first);
}

void destroy(uint8_t* rdram, MipsContext* ctx, uint32_t process) { call(rdram, ctx, sym::process_destroy, process); }

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

uint32_t color_list(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t alpha) {
    return call(rdram, ctx, sym::process_color_display_list, process, 255, 255, 255, alpha);
}

// Kinds 3 to 7: sin or cos of a phase in degrees, converted to a 13-bit angle
// by dividing it by a constant and truncating to 16 bits.
double phase_sin(uint8_t* rdram, MipsContext* ctx, int16_t phase, double div, uint32_t fn) {
    const int32_t a = static_cast<int16_t>(trunc_to_s32(static_cast<double>(phase) / div));
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(a)).call(fn);
    return static_cast<double>(c.f0());
}

// Random velocity of kinds 3 and 7: x before z, each from a draw below 200.
float random_speed(uint8_t* rdram, MipsContext* ctx, double div) {
    const int32_t r = static_cast<int32_t>(call(rdram, ctx, sym::random_below, 200));
    return static_cast<float>((static_cast<double>(r) - 100.0) / div);
}

// The pulsing sprite's binding of kinds 3 and 4: sprite entry, material kind
// 15 with its data table, half-transparent.
void bind_pulse_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list) {
    Guest g(rdram, ctx);
    g.w8(process + kAlpha, 248);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, 3, 2);
    call(rdram, ctx, sym::model_bind_word40, process, 1, 0);
    const uint32_t slot = slot_of(g, list);
    g.w32(slot + kSlotKind, 0x0006000F);
    g.w32(slot + kSlotData, call(rdram, ctx, sym::func_8000C3B0_CFB0, g.u32(list)));
    g.w8(slot + kSlotColor + 3, 128);
}

// Clears the first n scale floats (x, y, z) of a slot record.
void zero_scale(const Guest& g, uint32_t slot, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) g.wf32(slot + kSlotScale + 4 * i, 0.0f);
}

void set_sprite_flag(const Guest& g, uint32_t process) {
    g.w32(process + kMotionFlags, g.u32(process + kMotionFlags) | kSpriteFlag);
}

// The pulse of kinds 3, 4 and 5: fade, swell towards a limit, advance the
// phase and set (or add to) the scale from its sine and cosine:
//   x = growth * (x0 + sin * xs),  y = growth * (y0 + cos * ys).
struct Pulse {
    double fade, limit, rise;
    bool blue_step;
    int phase_step;
    double sin_div, x0, xs, cos_div, y0, ys, end;
    bool accumulate;
};

void pulse_step(uint8_t* rdram, MipsContext* ctx, const Pulse& p) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = slot_of(g, g.a1());
    g.w8(slot + kSlotColor + 3, byte_fade(g, process + kAlpha, p.fade));
    if (static_cast<double>(g.f32(process + kGrowth)) < p.limit) {
        g.wf32(process + kGrowth, static_cast<float>(static_cast<double>(g.f32(process + kGrowth)) + p.rise));
    }
    if (p.blue_step && g.u8(slot + kSlotColor + 2) != 0) g.w8(slot + kSlotColor + 2, g.u8(slot + kSlotColor + 2) - 5);
    int32_t phase = g.s16(process + kPhase) + p.phase_step;
    if (phase >= 361) phase -= 360;
    g.w16(process + kPhase, static_cast<uint32_t>(phase));
    const int16_t ph = g.s16(process + kPhase);
    const double growth = g.f32(process + kGrowth);
    const double s = phase_sin(rdram, ctx, ph, p.sin_div, sym::angle_sin);
    double x = growth * (p.x0 + s * p.xs);
    if (p.accumulate) x = static_cast<double>(g.f32(slot + kSlotScale)) + x;
    g.wf32(slot + kSlotScale, static_cast<float>(x));
    const double c = phase_sin(rdram, ctx, ph, p.cos_div, sym::angle_cos);
    double y = growth * (p.y0 + c * p.ys);
    if (p.accumulate) y = static_cast<double>(g.f32(slot + kSlotScale + 4)) + y;
    g.wf32(slot + kSlotScale + 4, static_cast<float>(y));
    if (static_cast<double>(g.u8(process + kAlpha)) < p.end) destroy(rdram, ctx, process);
}

}  // namespace

// Kind 0: white, drawn through the process's colour display list, fading.
void particle_kind0_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    g.w8(process + kAlpha, 248);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, 3, 1);
    play_once(rdram, ctx, process, 1.0f);
    const uint32_t slot = slot_of(g, list);
    g.w32(slot + kSlotKind, 0x00060012);
    const uint32_t dl = color_list(rdram, ctx, process, 80);
    g.w32(slot + kSlotData, dl | 0x60000000);
    g.w32(g.u32(list) + kObjPriority, kPriorityParticle);
    go(rdram, ctx, process, sym::particle_kind0_step);
}

void particle_kind0_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint8_t alpha = byte_fade(g, process + kAlpha, g.D(K(0x00)));
    color_list(rdram, ctx, process, alpha);
    if (static_cast<double>(g.u8(process + kAlpha)) < g.D(K(0x08))) destroy(rdram, ctx, process);
}

// Kind 1: a colour that decays per channel by the steps its spawner set.
void particle_kind1_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    if (!start_delay_over(g, process)) return;
    call(rdram, ctx, sym::object_set_model_entry, process, 0, 3, 2);
    g.w32(process + kMotionFlags, g.u32(process + kMotionFlags) | kSpriteFlag);
    play_once(rdram, ctx, process, bits_f32(0x3FB33333));
    const uint32_t slot = slot_of(g, list);
    g.w32(slot + kSlotKind, 0x00060100);
    g.w32(slot + kSlotData, 0xC017B3E0);
    go(rdram, ctx, process, sym::particle_kind1_step);
}

void particle_kind1_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = slot_of(g, g.a1());
    if ((g.u32(process + kStatusFlags) & kAnimationOver) != 0 ||
        g.u8(slot + kSlotColor + 3) < g.u8(process + kStep + 3)) {
        destroy(rdram, ctx, process);
        return;
    }
    for (uint32_t i = 0; i < 4; i++) {
        g.w8(slot + kSlotColor + i, g.u8(slot + kSlotColor + i) - g.u8(process + kStep + i));
    }
}

// Kind 2: random warm colours, until its animation is over.
void particle_kind2_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    if (!start_delay_over(g, process)) return;
    call(rdram, ctx, sym::object_set_model_entry, process, 0, 3, 2);
    play_once(rdram, ctx, process, 1.0f);
    const uint32_t slot = slot_of(g, list);
    g.w32(slot + kSlotKind, 0x00060300);
    g.w32(slot + kSlotData, 0x8017B4F8);
    g.w8(slot + kSlotColor + 3, 255);
    // Draw order: red, green, blue, second red, second green, second blue.
    const uint32_t fields[6] = {kSlotColor,  kSlotColor + 1,  kSlotColor + 2,
                                kSlotColor2, kSlotColor2 + 1, kSlotColor2 + 2};
    const uint32_t base[6] = {224, 224, 0, 224, 0, 0};
    for (int i = 0; i < 6; i++) {
        const uint32_t r = call(rdram, ctx, sym::random_below, 31);
        g.w8(slot + fields[i], base[i] + r);
    }
    go(rdram, ctx, process, sym::particle_kind2_step);
}

void particle_kind2_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kStatusFlags) & kAnimationOver) != 0) destroy(rdram, ctx, process);
}

// Kind 3: magenta, half transparent, with a random velocity and a pulsing scale.
void particle_kind3_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    bind_pulse_sprite(rdram, ctx, process, list);
    const uint32_t slot = slot_of(g, list);
    g.w8(slot + kSlotColor, 255);
    g.w8(slot + kSlotColor + 1, 0);
    g.w8(slot + kSlotColor + 2, 255);
    set_sprite_flag(g, process);
    g.wf32(process + kVelocity, random_speed(rdram, ctx, g.D(K(0x10))));
    g.wf32(process + kVelocity + 4, g.F(K(0x18)));
    g.wf32(process + kVelocity + 8, random_speed(rdram, ctx, g.D(K(0x20))));
    zero_scale(g, slot, 2);
    go(rdram, ctx, process, sym::particle_kind3_step);
}

void particle_kind3_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Pulse p{g.D(K(0x28)), 1.0,          g.D(K(0x30)), true,         10,           g.D(K(0x38)), g.D(K(0x48)),
                  g.D(K(0x40)), g.D(K(0x50)), g.D(K(0x60)), g.D(K(0x58)), g.D(K(0x68)), false};
    pulse_step(rdram, ctx, p);
}

// Kind 4: a growing, pulsing sprite after its start delay.
void particle_kind4_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    if (!start_delay_over(g, process)) return;
    bind_pulse_sprite(rdram, ctx, process, list);
    set_sprite_flag(g, process);
    const uint32_t slot = slot_of(g, list);
    zero_scale(g, slot, 2);
    go(rdram, ctx, process, sym::particle_kind4_step);
}

void particle_kind4_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Pulse p{g.D(K(0x70)), 1.0,          g.D(K(0x78)), false,        5,   g.D(K(0x80)), g.D(K(0x90)), g.D(K(0x88)),
                  g.D(K(0x98)), g.D(K(0xA8)), g.D(K(0xA0)), g.D(K(0xB0)), true};
    pulse_step(rdram, ctx, p);
}

// Kind 5: black, growing, pulsing.
void particle_kind5_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    bind_pulse_sprite(rdram, ctx, process, list);
    const uint32_t slot = slot_of(g, list);
    for (uint32_t i = 0; i < 3; i++) g.w8(slot + kSlotColor + i, 0);
    set_sprite_flag(g, process);
    zero_scale(g, slot, 3);
    go(rdram, ctx, process, sym::particle_kind5_step);
}

void particle_kind5_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const Pulse p{g.D(K(0xB8)), g.D(K(0xC0)), g.D(K(0xC8)), false, 20,           g.D(K(0xD0)), g.D(K(0xD8)),
                  0.5,          g.D(K(0xE0)), g.D(K(0xE8)), 0.5,   g.D(K(0xF0)), true};
    pulse_step(rdram, ctx, p);
}

// Kind 6: orange, stretching, until its alpha runs out.
void particle_kind6_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    if (!start_delay_over(g, process)) return;
    call(rdram, ctx, sym::object_set_model_entry, process, 0, 3, 3);
    const uint32_t slot = slot_of(g, list);
    g.w32(slot + kSlotKind, g.u32(slot + kSlotKind) | 0x100);
    g.w32(slot + kSlotData, 0xC017B558);
    g.w8(slot + kSlotColor + 3, 128);
    g.w8(slot + kSlotColor, 255);
    g.w8(slot + kSlotColor + 1, 80);
    g.w8(slot + kSlotColor + 2, 0);
    zero_scale(g, slot, 3);
    g.w8(process + kAlpha, 80);
    go(rdram, ctx, process, sym::particle_kind6_step);
}

void particle_kind6_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = slot_of(g, g.a1());
    const double grow = g.D(K(0xF8));
    g.wf32(slot + kSlotScale, static_cast<float>(static_cast<double>(g.f32(slot + kSlotScale)) + grow));
    g.wf32(slot + kSlotScale + 4, g.F(K(0x100)));
    g.wf32(slot + kSlotScale + 8, static_cast<float>(static_cast<double>(g.f32(slot + kSlotScale + 8)) + grow));
    const uint8_t alpha = g.u8(slot + kSlotColor + 3);
    if (alpha == 0) {
        destroy(rdram, ctx, process);
        return;
    }
    g.w8(slot + kSlotColor + 3, alpha - 15);
    if (g.u8(slot + kSlotColor + 3) < 15) destroy(rdram, ctx, process);
}

// Kind 7: animated, with a random velocity and a pulsing scale; it rises by
// its first vertical speed when it has one.
void particle_kind7_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    if (!start_delay_over(g, process)) return;
    const uint32_t slot = slot_of(g, list);
    g.w8(slot + kSlotColor + 3, 248);
    call(rdram, ctx, sym::object_set_model_entry, process, 0, 3, 2);
    set_sprite_flag(g, process);
    play_once(rdram, ctx, process, 1.0f);
    g.w32(slot + kSlotKind, 0x00060100);
    g.w32(slot + kSlotData, 0xC017B3E0);
    g.w32(g.u32(list) + kObjPriority, kPriorityKind7);
    g.wf32(process + kVelocity, random_speed(rdram, ctx, g.D(K(0x108))));
    const float rise = g.f32(process + kRiseSpeed);
    g.wf32(process + kVelocity + 4, rise != 0.0f ? rise : g.F(K(0x110)));
    g.wf32(process + kVelocity + 8, random_speed(rdram, ctx, g.D(K(0x118))));
    zero_scale(g, slot, 2);
    go(rdram, ctx, process, sym::particle_kind7_step);
}

void particle_kind7_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = slot_of(g, g.a1());
    if (static_cast<double>(g.f32(process + kGrowth)) < 1.0) {
        g.wf32(process + kGrowth, static_cast<float>(static_cast<double>(g.f32(process + kGrowth)) + g.D(K(0x120))));
    }
    if (g.u8(slot + kSlotColor + 2) != 0) g.w8(slot + kSlotColor + 2, g.u8(slot + kSlotColor + 2) - 5);
    g.w16(process + kPhase, static_cast<uint32_t>(g.s16(process + kPhase) + 10));
    const int16_t ph = g.s16(process + kPhase);
    const double growth = g.f32(process + kGrowth);
    const uint32_t alpha = slot + kSlotColor + 3;
    if (g.f32(process + kRiseSpeed) != 0.0f) {
        g.w8(alpha, g.u8(alpha) - 16);
        const double s = phase_sin(rdram, ctx, ph, g.D(K(0x130)), sym::angle_sin);
        g.wf32(slot + kSlotScale, static_cast<float>((g.D(K(0x158)) * s + g.D(K(0x148))) * growth));
        g.wf32(slot + kSlotScale + 4, static_cast<float>(g.D(K(0x150)) * growth + g.D(K(0x148))));
        if (g.u8(alpha) < 128) destroy(rdram, ctx, process);
        return;
    }
    byte_fade(g, alpha, g.D(K(0x160)));
    const double s = phase_sin(rdram, ctx, ph, g.D(K(0x130)), sym::angle_sin);
    g.wf32(slot + kSlotScale, static_cast<float>((g.D(K(0x170)) + g.D(K(0x178)) * s) * growth));
    const double c = phase_sin(rdram, ctx, ph, g.D(K(0x168)), sym::angle_cos);
    g.wf32(slot + kSlotScale + 4, static_cast<float>((g.D(K(0x180)) + g.D(K(0x188)) * c) * growth));
    if (g.u8(alpha) < 32) destroy(rdram, ctx, process);
}

// Kind 8: a particle styled by a row of the style table, flying by its
// velocity, accelerating and fading.
namespace {
// Work fields of kind 8.
constexpr uint32_t kStyleRow = 0x90;      // u8
constexpr uint32_t kStyleOptions = 0x91;  // u8, bit 0: the animation loops
constexpr uint32_t kAlphaStep = 0x92;     // s16
constexpr uint32_t kLift = 0x94;          // float, added to velocity y
constexpr uint32_t kStartPos = 0x98;      // floats x, y, z
constexpr uint32_t kStartScale = 0xA4;    // float
constexpr uint32_t kStartColor = 0xA8;    // R, G, B, A, then second R, G, B
constexpr uint32_t kStyleRowSize = 28;
constexpr uint32_t kPauseHoldFlags = sym::game_state + 0xEF0;  // u16
}  // namespace

void particle_kind8_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t row = sym::particle_style_table + kStyleRowSize * g.u8(process + kStyleRow);
    uint32_t object = 0;
    {
        GuestFrame f(ctx, 16);
        for (uint32_t i = 0; i < 16; i += 4) g.w32(f.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
        g.w32(f.addr(4), g.u32(row + 0x10));
        object = call(rdram, ctx, sym::object_create, process, f.addr());
    }
    if (object == 0) {
        destroy(rdram, ctx, process);
        return;
    }
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t slot = g.u32(g.u32(sym::process_object_list) + kObjSlot);
    for (uint32_t i = 0; i < 3; i++) {
        g.w32(slot + 0x04 + 4 * i, g.u32(process + kStartPos + 4 * i));
        g.w32(slot + kSlotScale + 4 * i, g.u32(process + kStartScale));
    }
    for (uint32_t i = 0; i < 4; i++) g.w8(slot + kSlotColor + i, g.u8(process + kStartColor + i));
    for (uint32_t i = 0; i < 3; i++) g.w8(slot + kSlotColor2 + i, g.u8(process + kStartColor + 4 + i));
    call(rdram, ctx, sym::object_set_model_entry, process, 0, g.u16(row + 0x02), g.u16(row + 0x04));
    if (g.u16(row + 0x06) != 0) {
        const uint32_t mode = (g.u8(process + kStyleOptions) & 1) != 0 ? 1 : 0;
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, g.u16(row + 0x06)).a(2, g.u16(row + 0x08)).a(3, f32_bits(1.0f));
        c.stack(4, mode).stack(5, 0).call(sym::model_sequence_start_on);
    }
    if (g.u16(row + 0x0A) != 0) {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, g.u16(row + 0x0A)).a(2, g.u16(row + 0x0C)).a(3, 0).stack(4, 0);
        c.call(sym::object_bind_word44);
    }
    g.w32(slot + kSlotKind, g.u32(row + 0x14));
    g.w32(slot + kSlotData, g.u32(row + 0x18) | 0x40000000);
    call(rdram, ctx, sym::process_set_pausable, process);
    go(rdram, ctx, process, sym::particle_kind8_step);
}

void particle_kind8_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t slot = slot_of(g, g.a1());
    // The particle freezes during a pause only while the player holds it.
    const bool hold = (g.u16(kPauseHoldFlags) & 0x10) != 0;
    call(rdram, ctx, hold ? sym::process_set_pausable : sym::process_clear_pausable, process);
    for (uint32_t i = 0; i < 3; i++) {
        g.wf32(slot + 0x04 + 4 * i, g.f32(slot + 0x04 + 4 * i) + g.f32(process + kVelocity + 4 * i));
    }
    g.wf32(process + kVelocity + 4, g.f32(process + kVelocity + 4) + g.f32(process + kLift));
    const int32_t v = g.s16(process + kAlphaStep) + static_cast<int32_t>(g.u8(slot + kSlotColor + 3));
    const uint8_t alpha = v < 24 ? 0 : (v >= 256 ? 255 : static_cast<uint8_t>(v));
    g.w8(slot + kSlotColor + 3, alpha);
    if ((g.u32(process + kStatusFlags) & kAnimationOver) != 0 || alpha == 0) destroy(rdram, ctx, process);
}

// Resets the first byte of each of the eight records before the style table:
// 255 in the first seven, 0 in the last.
void particle_table_bytes_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < 7; i++) g.w8(sym::particle_table_bytes + 4 * i, 255);
    g.w8(sym::particle_table_bytes + 4 * 7, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(particle_kind0_start, 0xCC),
    QV_FN(particle_kind0_step, 0x13C),
    QV_FN(particle_kind1_start, 0xB0),
    QV_FN(particle_kind1_step, 0xAC),
    QV_FN(particle_kind2_start, 0x134),
    QV_FN(particle_kind2_step, 0x34),
    QV_FN(particle_kind3_start, 0x170),
    QV_FN(particle_kind3_step, 0x284),
    QV_FN(particle_kind4_start, 0xE4),
    QV_FN(particle_kind4_step, 0x288),
    QV_FN(particle_kind5_start, 0xF4),
    QV_FN(particle_kind5_step, 0x28C),
    QV_FN(particle_kind6_start, 0x94),
    QV_FN(particle_kind6_step, 0xA4),
    QV_FN(particle_kind7_start, 0x190),
    QV_FN(particle_kind7_step, 0x290),
    QV_FN(particle_kind8_start, 0x248),
    QV_FN(particle_kind8_step, 0x108),
    QV_FN(particle_table_bytes_reset, 0x48))
// clang-format on

}  // namespace game::main::particle_kinds
