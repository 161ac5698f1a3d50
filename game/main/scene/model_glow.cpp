// Particles from the parts of a multi-part model, and the glow sequence that
// dresses the model in particles, turns its parts black, makes them glow,
// throws off a burst and fades the model out. Both read the model's display
// objects from the object list in part order (element 0 is the root part).
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::model_glow {

namespace {

constexpr uint32_t kFrameCounter = sym::game_state + 0x30;  // u16
constexpr uint32_t kGlowState = sym::game_state + 0xB9A;    // u16 step 0-4
constexpr uint32_t kGlowTimer = sym::game_state + 0xB9C;    // u16 frames left
constexpr uint32_t kGlowLevel = sym::game_state + 0xB9E;    // u16
constexpr uint32_t kEmitPart = sym::game_state + 0xBA0;     // u16

constexpr uint32_t kFirstObject = 0x24, kModelAnimation = 0x5C;
constexpr uint32_t kPartWords = 0x04, kPartCount = 0x0C;  // model_animation record
constexpr uint32_t kVisible = 0x22, kModelRecord = 0x2C, kSlotRecord = 0x30;
// Fields of a model or slot record.
constexpr uint32_t kScaleX = 0x18, kScaleZ = 0x20, kKindWord = 0x24, kDataWord = 0x30;
constexpr uint32_t kRed = 0x48, kGreen = 0x49, kBlue = 0x4A, kAlpha = 0x4B;
// Fields of a particle process.
constexpr uint32_t kStartDelay = 0x3C, kVelocityY = 0x44, kSteps = 0x90, kFirstSpeed = 0x9C;

constexpr uint32_t kEmitKind = 7, kBurstKind = 1, kFlameKind = 6;
constexpr uint32_t kBlackDrawFlag = 0x100, kBlackDataWord = 0xC017AFE8;
constexpr uint32_t kGlowPriority = boot::draw_priority(0x900);
constexpr uint32_t kSoundStart = 309, kSoundGlow = 310, kSoundBurst = 311;
constexpr uint32_t kGlowFrames = 95, kFadeFrames = 31;

struct Vec3 {
    float x, y, z;
};

uint32_t listed_object(const Guest& g, uint32_t i) { return g.u32(sym::process_object_list + 4 * i); }
uint32_t part_record(const Guest& g, uint32_t i) { return g.u32(listed_object(g, i) + kModelRecord); }
// A part whose word is negative is left out of the part loops.
bool part_used(const Guest& g, uint32_t record, uint32_t i) {
    return static_cast<int32_t>(g.u32(g.u32(record + kPartWords) + 4 * i)) >= 0;
}

Vec3 part_position(uint8_t* rdram, MipsContext* ctx, uint32_t record, uint32_t part) {
    Guest g(rdram, ctx);
    GuestFrame out(ctx, 12);
    call(rdram, ctx, sym::model_get_point_position, out.addr(), sym::process_object_list, record, part);
    return {g.f32(out.addr()), g.f32(out.addr() + 4), g.f32(out.addr() + 8)};
}

uint32_t spawn_particle(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Vec3& at, float size, uint32_t kind) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, f32_bits(at.x)).a(2, f32_bits(at.y)).a(3, f32_bits(at.z));
    return c.stackf(4, size).stack(5, kind).call(sym::func_8012A0F0_10228C0).v0();
}

// The colour of a particle's display object.
void set_particle_colour(const Guest& g, uint32_t particle, uint8_t r, uint8_t gr, uint8_t b) {
    const uint32_t slot = g.u32(g.u32(particle + kFirstObject) + kSlotRecord);
    g.w8(slot + kRed, r);
    g.w8(slot + kGreen, gr);
    g.w8(slot + kBlue, b);
}

void emit(uint8_t* rdram, MipsContext* ctx, uint32_t process, float v) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, f32_bits(v)).call(sym::model_part_particles_emit);
}

uint32_t random_below(uint8_t* rdram, MipsContext* ctx, uint32_t n) { return call(rdram, ctx, sym::random_below, n); }

uint8_t capped(int32_t v, uint32_t cap) { return static_cast<uint8_t>(v > static_cast<int32_t>(cap) ? cap : v); }

// The burst at the end of the glow: one slow kind-1 particle at part 1, a
// kind-1 spark for each further part, two flames.
void throw_burst(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t record, uint32_t count) {
    Guest g(rdram, ctx);
    Vec3 at = part_position(rdram, ctx, record, 1);
    uint32_t q = spawn_particle(rdram, ctx, process, at, g.f32(sym::glow_burst_size), kBurstKind);
    if (q != 0) {
        g.w8(q + kSteps, 0), g.w8(q + kSteps + 1, 10), g.w8(q + kSteps + 2, 10), g.w8(q + kSteps + 3, 5);
        g.w16(q + kStartDelay, 30);
        g.w32(q + kVelocityY, g.u32(sym::glow_burst_rise));
        set_particle_colour(g, q, 255, 255, 255);
        g.w8(g.u32(g.u32(q + kFirstObject) + kSlotRecord) + kAlpha, 192);
    }
    for (uint32_t i = 2; i < count; i++) {
        if (!part_used(g, record, i)) continue;
        const Vec3 above{at.x, static_cast<float>(static_cast<double>(at.y) + 2.0), at.z};
        q = spawn_particle(rdram, ctx, process, above, g.f32(sym::glow_spark_size), kBurstKind);
        if (q == 0) continue;
        g.w8(q + kSteps, 0);
        g.w8(q + kSteps + 1, 2 + random_below(rdram, ctx, 2));
        g.w8(q + kSteps + 2, 2 + random_below(rdram, ctx, 2));
        g.w8(q + kSteps + 3, 2);
        at = part_position(rdram, ctx, record, i);
        set_particle_colour(g, q, 255, 255, 255);
        g.w8(g.u32(g.u32(q + kFirstObject) + kSlotRecord) + kAlpha, 255);
        g.w16(q + kStartDelay, i);
    }
    at = part_position(rdram, ctx, record, 1);
    for (uint32_t delay : {30u, 32u}) {
        q = spawn_particle(rdram, ctx, process, at, 0.0f, kFlameKind);
        if (q != 0) g.w16(q + kStartDelay, delay);
    }
    call(rdram, ctx, sym::sound_play, kSoundBurst);
    g.w8(g.u32(g.u32(process + kFirstObject) + kModelRecord) + kAlpha, 255);
}

}  // namespace

// (process, v float) Drops a kind-7 particle at the next part of the model:
// every 8th frame when v is 0.0 (a slow pale particle), else every 2nd frame
// with v as its first vertical speed.
void model_part_particles_emit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float v = dirura::bits_f32(g.a1());
    const uint32_t mask = v == 0.0f ? 7 : 1;
    if ((g.u16(kFrameCounter) & mask) != 0) return;
    const uint32_t record = g.u32(process + kModelAnimation);
    uint32_t part = g.u16(kEmitPart) + 3u;
    if (part >= g.u16(record + kPartCount)) part = part % 3 + 1;
    g.w16(kEmitPart, static_cast<uint16_t>(part));
    const double drawn = static_cast<double>(random_below(rdram, ctx, 10));
    const float size = static_cast<float>((drawn + 1.0) / 10.0);
    const Vec3 at = part_position(rdram, ctx, record, g.u16(kEmitPart));
    const uint32_t particle = spawn_particle(rdram, ctx, process, at, size, kEmitKind);
    if (particle == 0) return;
    if (v != 0.0f) {
        set_particle_colour(g, particle, 255, 255, 255);
        g.wf32(particle + kFirstSpeed, v);
    } else {
        set_particle_colour(g, particle, 255, 255, 200);
        g.wf32(particle + kFirstSpeed, 0.0f);
    }
}

// (process, cap, frames) One frame of the model's glow sequence; 0 while it
// runs, 1 once it has finished.
void func_80129554_1021D24(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), cap = g.a1(), frames = g.a2();
    const uint32_t record = g.u32(process + kModelAnimation);
    const uint32_t count = g.u16(record + kPartCount);
    const uint32_t state = g.u16(kGlowState);
    const uint32_t timer = g.u16(kGlowTimer);
    switch (state) {
        case 0:
            g.w16(kGlowTimer, static_cast<uint16_t>(frames - 1));
            g.w16(kGlowState, 1);
            call(rdram, ctx, sym::sound_play, kSoundStart);
            g.ret(0);
            return;
        case 1:
            emit(rdram, ctx, process, 0.0f);
            if (timer != 0) {
                g.w16(kGlowTimer, static_cast<uint16_t>(timer - 1));
                g.ret(0);
                return;
            }
            call(rdram, ctx, sym::sound_play, kSoundGlow);
            g.w16(kGlowTimer, kGlowFrames);
            g.w16(kGlowLevel, 0);
            call(rdram, ctx, sym::object_set_priority, listed_object(g, 0), kGlowPriority);
            for (uint32_t i = 1; i < count; i++) {
                if (!part_used(g, record, i)) continue;
                const uint32_t rec = part_record(g, i);
                g.w32(rec + kKindWord, g.u32(rec + kKindWord) | kBlackDrawFlag);
                g.w32(rec + kDataWord, kBlackDataWord);
                g.w8(rec + kBlue, 0), g.w8(rec + kGreen, 0), g.w8(rec + kRed, 0);
                g.w8(rec + kAlpha, 255);
            }
            g.w16(kGlowState, 2);
            g.ret(0);
            return;
        case 2: {
            const uint32_t level = static_cast<uint16_t>(g.u16(kGlowLevel) + 3);
            g.w16(kGlowLevel, static_cast<uint16_t>(level));
            emit(rdram, ctx, process, static_cast<float>(static_cast<double>(level) * 0.015625));
            emit(rdram, ctx, process, static_cast<float>(static_cast<double>(level) * 0.0078125));
            const double red_drawn = static_cast<double>(random_below(rdram, ctx, 20));
            const int32_t r = static_cast<int32_t>(red_drawn + static_cast<double>(level) * 1.5);
            const int32_t gr = static_cast<int32_t>(level + random_below(rdram, ctx, 20));
            const int32_t b = static_cast<int32_t>(level + random_below(rdram, ctx, 20));
            for (uint32_t i = 1; i < count; i++) {
                if (!part_used(g, record, i)) continue;
                const uint32_t rec = part_record(g, i);
                g.w8(rec + kRed, capped(r, cap));
                g.w8(rec + kGreen, capped(gr, cap));
                g.w8(rec + kBlue, capped(b, cap));
            }
            const uint32_t root = part_record(g, 0);
            const double swell = g.f64(sym::glow_swell_step);
            g.wf32(root + kScaleZ, static_cast<float>(static_cast<double>(g.f32(root + kScaleZ)) + swell));
            g.wf32(root + kScaleX, static_cast<float>(static_cast<double>(g.f32(root + kScaleX)) + swell));
            if (timer != 0) {
                g.w16(kGlowTimer, static_cast<uint16_t>(timer - 1));
                g.ret(0);
                return;
            }
            g.w16(kGlowTimer, kFadeFrames);
            throw_burst(rdram, ctx, process, record, count);
            g.w16(kGlowState, 3);
        }
            [[fallthrough]];
        case 3: {
            const uint32_t root = g.u32(g.u32(process + kFirstObject) + kModelRecord);
            uint8_t alpha = g.u8(root + kAlpha);
            if (alpha != 0) alpha = static_cast<uint8_t>(alpha - 5);
            g.w8(root + kAlpha, alpha);
            for (uint32_t i = 2; i < count; i++) {
                if (part_used(g, record, i)) g.w8(part_record(g, i) + kAlpha, alpha);
            }
            const uint32_t left = g.u16(kGlowTimer);
            if (left != 0) {
                g.w16(kGlowTimer, static_cast<uint16_t>(left - 1));
                g.ret(0);
                return;
            }
            g.w8(listed_object(g, 0) + kVisible, 0);
            g.w16(kGlowState, 4);
            g.ret(1);
            return;
        }
        case 4: g.ret(1); return;
        default: g.ret(0); return;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(model_part_particles_emit, 0x18C),
    QV_FN(func_80129554_1021D24, 0x6CC))
// clang-format on

}  // namespace game::main::model_glow
