// The particle kinds: short-lived sprites, each one process with one display
// object. A kind's start handler (after an optional start delay) binds the
// sprite and switches to its step handler, which runs every frame until the
// particle destroys itself.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::particle_kinds {

namespace {

// Work fields of a particle process.
constexpr uint32_t kMotionFlags = 0x2C;
constexpr uint32_t kStatusFlags = 0x30;
constexpr uint32_t kStartDelay = 0x3C;  // u16
constexpr uint32_t kAlpha = 0x90;       // u8 (kinds 0, 3, 4, 5)
constexpr uint32_t kStep = 0x90;        // kind 1: four byte steps R, G, B, A

constexpr uint32_t kAnimationOver = 0x20;  // status flag
constexpr uint32_t kSpriteFlag = 0x20;     // motion flag

// Fields of the display object and its slot record.
constexpr uint32_t kObjPriority = 0x24;
// Draw priorities (words, not addresses).
// symbol-scan: off
constexpr uint32_t kPriorityParticle = 0x80000300;
// symbol-scan: on
constexpr uint32_t kObjSlot = 0x30;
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
    const uint8_t alpha = byte_fade(g, process + kAlpha, g.D(K(0x18)));
    color_list(rdram, ctx, process, alpha);
    if (static_cast<double>(g.u8(process + kAlpha)) < g.D(K(0x20))) destroy(rdram, ctx, process);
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

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(particle_kind0_start, 0xCC),
    QV_FN(particle_kind0_step, 0x13C),
    QV_FN(particle_kind1_start, 0xB0),
    QV_FN(particle_kind1_step, 0xAC),
    QV_FN(particle_kind2_start, 0x134),
    QV_FN(particle_kind2_step, 0x34))
// clang-format on

}  // namespace game::main::particle_kinds
