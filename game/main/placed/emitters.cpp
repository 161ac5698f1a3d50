// Flag-gated particle emitters: invisible placed objects that, once their
// event flag is set, send out grey and bright particles: a stream from a point
// drifting through the scene, a slower drifting stream, a single burst, or a
// stream around the emitter's own position. A stream stops for good when the
// flag is cleared: the emitter is parked on an empty routine.
#include "game/kit.h"
#include "spawn_position.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::main {

namespace flag_emitter {

// Process record.
constexpr uint32_t kSpawn = 0x38;
constexpr uint32_t kDriftX = 0x94, kDriftZ = 0x98;  // f32
constexpr uint32_t kCountdown = 0x9C;               // u16
constexpr uint32_t kFrames = 0x9E;                  // u16

// Spawn record.
constexpr uint32_t kFlag = 0x10;         // u16
constexpr uint32_t kVariant = 0x12;      // u16
constexpr uint32_t kStartFrames = 0x16;  // u16

constexpr float kDriftStartZ = -996.0f;
constexpr uint32_t kSlowVelocityX = 0xBE1BA5E3;  // -0.152
constexpr uint32_t kAlphaStep = 8;
constexpr uint32_t kKindDraw = 123;  // its low two bits choose the particle kind

// The two colour sets: the first colour with its alpha, and the second colour.
struct Colours {
    uint32_t first[3], alpha, second[3];
};

constexpr Colours kGrey = {{75, 75, 75}, 128, {50, 50, 50}};

// The bright set: a random blue in the first colour and a random second
// colour, drawn in this order.
Colours bright(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t e = call(rdram, ctx, sym::random_below, 128);
    const uint32_t g1 = call(rdram, ctx, sym::random_below, 31);
    const uint32_t g2 = call(rdram, ctx, sym::random_below, 31);
    const uint32_t g3 = call(rdram, ctx, sym::random_below, 31);
    return {{255, 255, e}, 255, {g1 + 224, g2, g3}};
}

struct Motion {
    float vx = 0.0f, vy = 0.0f, vz = 0.0f, accel = 0.0f;
};

void particle(uint8_t* rdram, MipsContext* ctx, float x, float y, float z, const Motion& m, const Colours& c,
              float scale, uint32_t type) {
    GuestCall call(rdram, ctx);
    call.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(m.vx));
    call.stackf(4, m.vy).stackf(5, m.vz).stackf(6, m.accel);
    for (unsigned i = 0; i < 3; i++) call.stack(7 + i, c.first[i]).stack(10 + i, c.second[i]);
    call.stack(13, c.alpha).stack(14, kAlphaStep).stackf(15, scale).stack(16, type).stack(17, 0);
    call.call(sym::spawn_positioned_process);
}

uint32_t draw(uint8_t* rdram, MipsContext* ctx, uint32_t n) { return call(rdram, ctx, sym::random_below, n); }
double draw_d(uint8_t* rdram, MipsContext* ctx, uint32_t n) { return static_cast<int32_t>(draw(rdram, ctx, n)); }

bool flag_set(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const Guest g(rdram, ctx);
    return call(rdram, ctx, sym::event_flag_test, g.u16(g.u32(process + kSpawn) + kFlag)) != 0;
}

// Parks the emitter when its flag has been cleared.
void park_when_clear(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t parked) {
    if (!flag_set(rdram, ctx, process)) call(rdram, ctx, sym::process_goto, process, parked);
}

// Counts a frame: the frame counter's new value.
uint32_t count_frame(const Guest& g, uint32_t process) {
    const uint32_t n = (g.u16(process + kFrames) + 1) & 0xFFFF;
    g.w16(process + kFrames, n);
    return n;
}

uint32_t count_down(const Guest& g, uint32_t process) {
    const uint32_t k = (g.u16(process + kCountdown) - 1) & 0xFFFF;
    g.w16(process + kCountdown, k);
    return k;
}

void drift(const Guest& g, uint32_t process, uint32_t dx, uint32_t dz) {
    g.wf32(process + kDriftX, static_cast<float>(g.f32(process + kDriftX) + g.D(dx)));
    g.wf32(process + kDriftZ, static_cast<float>(g.f32(process + kDriftZ) + g.D(dz)));
}

using Point = placed_spawn::Position;

// The stream around the emitter's position: a particle on every third frame,
// grey or bright of one of three kinds.
struct PointKinds {
    uint32_t grey, bright[3], parked;
};

void point_stream(uint8_t* rdram, MipsContext* ctx, const PointKinds& kinds) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (count_frame(g, process) % 3 == 0) {
        count_down(g, process);
        const uint32_t m = draw(rdram, ctx, kKindDraw) & 3;
        const Point p = placed_spawn::spawn_position(g, process);
        const double a = draw_d(rdram, ctx, 10), b = draw_d(rdram, ctx, 10), c = draw_d(rdram, ctx, 10);
        const float x = static_cast<float>((p.x + a) - 5.0);
        const float y = static_cast<float>((p.y + b) - 5.0);
        const float z = static_cast<float>((p.z + c) - 5.0);
        if (m == 0) {
            const double d = draw_d(rdram, ctx, 15);
            particle(rdram, ctx, x, y, z, {}, kGrey, static_cast<float>(d / 20.0), kinds.grey);
            return;
        }
        const Colours colours = bright(rdram, ctx);
        const double d = draw_d(rdram, ctx, 15);
        particle(rdram, ctx, x, y, z, {}, colours, static_cast<float>(d / 30.0), kinds.bright[m - 1]);
    }
    park_when_clear(rdram, ctx, process, kinds.parked);
}

}  // namespace flag_emitter

// Waits for the emitter's flag, then hands it to its variant.
void func_80137D00_10304D0(uint8_t* rdram, MipsContext* ctx) {
    using namespace flag_emitter;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!flag_set(rdram, ctx, process)) return;
    const uint32_t spawn = g.u32(process + kSpawn);
    switch (g.u16(spawn + kVariant)) {
        case 0:
            g.wf32(process + kDriftX, g.F(sym::emitter_drift_start_x));
            g.wf32(process + kDriftZ, kDriftStartZ);
            g.w16(process + kFrames, g.u16(spawn + kStartFrames));
            call(rdram, ctx, sym::process_goto, process, sym::flag_emitter_drift);
            break;
        case 1:
            g.wf32(process + kDriftX, g.F(sym::emitter_drift_slow_start_x));
            g.wf32(process + kDriftZ, kDriftStartZ);
            call(rdram, ctx, sym::process_goto, process, sym::flag_emitter_drift_slow);
            break;
        case 2: call(rdram, ctx, sym::process_goto, process, sym::flag_emitter_burst); break;
        case 3: call(rdram, ctx, sym::process_goto, process, sym::flag_emitter_point); break;
        case 4: call(rdram, ctx, sym::process_goto, process, sym::flag_emitter_point_alt); break;
        default: break;  // an unknown variant never starts
    }
}

// Variant 0: a particle on every second frame from the drifting point.
void flag_emitter_drift(uint8_t* rdram, MipsContext* ctx) {
    using namespace flag_emitter;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((count_frame(g, process) & 1) == 0) {
        count_down(g, process);
        const uint32_t m = draw(rdram, ctx, kKindDraw) & 3;
        if (m == 0) {
            drift(g, process, sym::emitter_drift_grey_dx, sym::emitter_drift_grey_dz);
        } else {
            drift(g, process, sym::emitter_drift_bright_dx, sym::emitter_drift_bright_dz);
        }
        const float a = static_cast<float>(draw_d(rdram, ctx, 20));
        const double b = draw_d(rdram, ctx, 20);
        const float c = static_cast<float>(draw_d(rdram, ctx, 20));
        const float x = (g.f32(process + kDriftX) + a) - 10.0f;
        const float y = static_cast<float>(b + 10.0);
        const float z = (g.f32(process + kDriftZ) + c) - 10.0f;
        if (m == 0) {
            const double d = draw_d(rdram, ctx, 15);
            particle(rdram, ctx, x, y, z, {}, kGrey, static_cast<float>(d / 20.0), 10);
            return;
        }
        const Colours colours = bright(rdram, ctx);
        const double d = draw_d(rdram, ctx, 15);
        particle(rdram, ctx, x, y, z, {}, colours, static_cast<float>(d / 40.0), 10 + m);
    }
    park_when_clear(rdram, ctx, process, sym::func_801381C4_1030994);
}

// Variant 1: a particle on every eighth frame from the slowly drifting point.
void flag_emitter_drift_slow(uint8_t* rdram, MipsContext* ctx) {
    using namespace flag_emitter;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (count_frame(g, process) % 8 == 0) {
        static constexpr uint32_t kTypes[4] = {0, 3, 4, 5};
        const uint32_t type = kTypes[count_down(g, process) % 4];
        drift(g, process, sym::emitter_drift_slow_dx, sym::emitter_drift_slow_dz);
        const Colours colours = bright(rdram, ctx);
        const double d = draw_d(rdram, ctx, 15);
        Motion m;
        m.vx = bits_f32(kSlowVelocityX);
        m.vz = g.F(sym::emitter_drift_slow_velocity_z);
        particle(rdram, ctx, g.f32(process + kDriftX), 10.0f, g.f32(process + kDriftZ), m, colours,
                 static_cast<float>(d / 10.0), type);
    }
    park_when_clear(rdram, ctx, process, sym::func_801383C0_1030B90);
}

// Variant 2: four particles at the emitter's position, once.
void flag_emitter_burst(uint8_t* rdram, MipsContext* ctx) {
    using namespace flag_emitter;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const Point p = placed_spawn::spawn_position(g, process);
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
    const float above = static_cast<float>(p.y + 20.0);
    Colours colours = bright(rdram, ctx);
    particle(rdram, ctx, x, y, z, {}, colours, 1.0f, 14);
    colours = bright(rdram, ctx);
    particle(rdram, ctx, x, above, z, {}, colours, g.F(sym::emitter_burst_scale_b), 11);
    colours = bright(rdram, ctx);
    particle(rdram, ctx, x, y, z, {}, colours, g.F(sym::emitter_burst_scale_c), 8);
    particle(rdram, ctx, x, above, z, {}, kGrey, 1.0f, 10);
    call(rdram, ctx, sym::process_goto, process, sym::func_801387C0_1030F90);
}

// Variant 3: the stream around the emitter's position.
void flag_emitter_point(uint8_t* rdram, MipsContext* ctx) {
    flag_emitter::point_stream(rdram, ctx, {10, {9, 12, 13}, sym::func_80138B84_1031354});
}

// Variant 4: the same stream with other particle kinds.
void flag_emitter_point_alt(uint8_t* rdram, MipsContext* ctx) {
    flag_emitter::point_stream(rdram, ctx, {2, {1, 4, 5}, sym::func_80138F48_1031718});
}

// Where a stopped emitter stays until the scene ends.
void flag_emitter_parked(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_80137D00_10304D0, 0x110),
    QV_FN(flag_emitter_drift, 0x3B4),
    QV_SHARED(func_801381C4_1030994, 0x8, flag_emitter_parked),
    QV_FN(flag_emitter_drift_slow, 0x1F0),
    QV_SHARED(func_801383C0_1030B90, 0x8, flag_emitter_parked),
    QV_FN(flag_emitter_burst, 0x3F4),
    QV_SHARED(func_801387C0_1030F90, 0x8, flag_emitter_parked),
    QV_FN(flag_emitter_point, 0x3B8),
    QV_SHARED(func_80138B84_1031354, 0x8, flag_emitter_parked),
    QV_FN(flag_emitter_point_alt, 0x3B8),
    QV_SHARED(func_80138F48_1031718, 0x8, flag_emitter_parked))
// clang-format on

}  // namespace game::main
