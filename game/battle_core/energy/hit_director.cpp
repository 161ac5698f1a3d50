// The hit effect director's release states: under the struck fighter, each
// level plays timed bursts of particle effects at the fighter's model, answers
// a further connecting strike (its trigger byte) with the level's sound and a
// restart, rumbles, and always ends in the common end state, which waits for
// the stop request and for every effect it spawned to have ended before it
// forgets and destroys the director.
#include "battle/actors/battle_actor.h"
#include "battle_core/energy/effect_count.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace hit_director_detail {

// hit_effect_director fields (a process record's work area).
inline constexpr uint32_t kParent = 0x0C;   // word: the struck fighter
inline constexpr uint32_t kTrigger = 0x31;  // u8: 1 = a strike connected again, answered with 2
inline constexpr uint32_t kPulses = 0x3C;   // u16: raised by each level-4 burst
inline constexpr uint32_t kFrames = 0x3E;   // u16: frames of the current state
inline constexpr uint32_t kBurstAt = 0x6C;  // 3 x f32: the level-3 burst position
inline constexpr uint32_t kTriggered = 1, kAnswered = 2;

// The fighter model_animation's first contact box (six floats).
inline constexpr uint32_t kNodeBox = 0xB0;
// battle_contact_box_from_corners's result: the centre offset and two half extents.
inline constexpr uint32_t kBoxOffsetX = 0x0, kBoxOffsetZ = 0x4, kBoxHalf1 = 0x8, kBoxHalf2 = 0xC;

// The bursts' constants in the battle core's data, by offset from hit_burst_scales.
inline constexpr uint32_t kScaleL1a = 0x00, kScaleL1b = 0x04, kScaleL2a = 0x08, kScaleL2b = 0x0C, kScaleL2c = 0x10,
                          kScaleL2d = 0x14, kScaleL2e = 0x18, kScaleL0 = 0x1C;
inline constexpr uint32_t kL3SizeFactor = 0x24;   // f64
inline constexpr uint32_t kL3SizeFloor = 0x2C;    // f64: a smaller size takes kL3SizeMinimum
inline constexpr uint32_t kL3SizeMinimum = 0x34;  // f32
inline constexpr uint32_t kScaleL3aY = 0x38, kScaleL3b = 0x3C, kScaleL3c = 0x40, kScaleL4a = 0x44, kScaleL4b = 0x48,
                          kScaleL4c = 0x4C;
// Row L4b stands this far above the model.
inline constexpr double kL4bRise = 10.0;

// The sounds of the levels (also played by a trigger's answer).
inline constexpr uint32_t kSoundLevel0 = 263, kSoundLevel1 = 261, kSoundLevel2 = 262, kSoundLevel3 = 264,
                          kSoundLevel4 = 265;

struct Rgba {
    uint8_t r, g, b, a;
};
// A burst spawned with effect_spawn_at_ext2: two colours whose alphas fade.
struct Burst {
    uint8_t type;
    Rgba c1;
    uint8_t c1_end_alpha;
    Rgba c2;
    uint8_t c2_end_alpha;
    uint8_t count;
    uint16_t life;
    uint32_t scale;  // offset from hit_burst_scales
    uint8_t flags;
};

inline constexpr Burst kL0 = {35, {160, 64, 255, 255}, 128, {128, 160, 192, 255}, 32, 24, 50, kScaleL0, 1};
inline constexpr Burst kL1a = {33, {255, 255, 64, 192}, 0, {255, 32, 0, 255}, 0, 32, 50, kScaleL1a, 2};
inline constexpr Burst kL1b = {34, {255, 255, 64, 192}, 0, {255, 32, 0, 255}, 0, 10, 50, kScaleL1b, 1};
inline constexpr Burst kL2a = {35, {255, 255, 255, 128}, 0, {128, 160, 192, 255}, 0, 10, 50, kScaleL2a, 1};
inline constexpr Burst kL2b = {45, {255, 255, 255, 128}, 0, {128, 160, 192, 255}, 0, 1, 30, kScaleL2b, 4};
inline constexpr Burst kL2c = {36, {255, 255, 255, 255}, 0, {128, 160, 192, 255}, 0, 1, 40, kScaleL2c, 4};
inline constexpr Burst kL2d = {12, {255, 255, 255, 255}, 0, {128, 160, 192, 255}, 0, 8, 28, kScaleL2d, 1};
inline constexpr Burst kL2e = {38, {255, 255, 255, 255}, 0, {128, 160, 192, 255}, 0, 10, 30, kScaleL2e, 4};
inline constexpr Burst kL3b = {42, {255, 255, 255, 255}, 0, {77, 115, 165, 255}, 0, 3, 50, kScaleL3b, 5};
inline constexpr Burst kL4a = {43, {255, 255, 0, 255}, 0, {255, 0, 0, 255}, 0, 12, 25, kScaleL4a, 1};
inline constexpr Burst kL4b = {44, {255, 255, 0, 255}, 0, {255, 0, 0, 255}, 0, 1, 30, kScaleL4b, 1};
inline constexpr Burst kL4c = {45, {255, 255, 0, 128}, 0, {255, 0, 0, 255}, 0, 1, 40, kScaleL4c, 4};

// A burst spawned with effect_spawn: four colours (colour 1 start and end,
// colour 2 start and end), three scales and the effect's +0x88 at 0.0.
struct FullBurst {
    uint8_t type;
    Rgba colours[4];
    uint8_t count;
    uint16_t life;
    uint8_t flags;
};
inline constexpr FullBurst kL3a = {
    40, {{255, 255, 255, 192}, {255, 255, 255, 0}, {77, 115, 165, 255}, {77, 115, 165, 0}}, 6, 60, 4};
inline constexpr FullBurst kL3c = {
    41, {{255, 255, 255, 255}, {255, 255, 0, 0}, {255, 255, 255, 255}, {255, 255, 0, 0}}, 2, 40, 5};

struct Point {
    float x, y, z;
};

// One frame of a director state.
struct Director {
    Director(uint8_t* rdram, MipsContext* ctx) : g(rdram, ctx), rdram(rdram), ctx(ctx), self(g.a0()) {}

    uint32_t frames() const { return g.u16(self + kFrames); }
    void set_frames(uint32_t n) const { g.w16(self + kFrames, n); }
    // The counter rule: true on the first frame whose count, before it is
    // raised, has reached n.
    bool count_past(uint32_t n) const {
        const uint32_t old = frames();
        set_frames(old + 1);
        return old >= n;
    }
    // Answers a trigger with the level's sound; true when there was one.
    bool answer_trigger(uint32_t sound) const {
        if (g.u8(self + kTrigger) != kTriggered) return false;
        call(rdram, ctx, sym::sound_play, sound);
        g.w8(self + kTrigger, kAnswered);
        return true;
    }
    void rumble(uint32_t length, uint32_t strength) const {
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, self, length, strength);
    }
    void go(uint32_t handler) const { call(rdram, ctx, sym::process_goto, self, handler); }
    // Goes to the next state with the frame count back at 0.
    void next(uint32_t handler) const {
        set_frames(0);
        go(handler);
    }

    Point model_position() const {
        const uint32_t model = battle::actor::model_of(g, g.u32(self + kParent));
        return {g.f32(model + battle::actor::kModelX), g.f32(model + battle::actor::kModelY),
                g.f32(model + battle::actor::kModelZ)};
    }
    float scale(uint32_t offset) const { return g.F(sym::battle_core::hit_burst_scales + offset); }

    void spawn(const Burst& b, const Point& at) const {
        GuestCall c(rdram, ctx);
        c.a(0, self).a(1, b.type).a(2, f32_bits(at.x)).a(3, f32_bits(at.y)).stackf(4, at.z);
        c.stack(5, b.c1.r).stack(6, b.c1.g).stack(7, b.c1.b).stack(8, b.c1.a).stack(9, b.c1_end_alpha);
        c.stack(10, b.c2.r).stack(11, b.c2.g).stack(12, b.c2.b).stack(13, b.c2.a).stack(14, b.c2_end_alpha);
        c.stack(15, b.count).stack(16, b.life).stackf(17, scale(b.scale)).stack(18, b.flags);
        settle(c.call(sym::common::effect_spawn_at_ext2).v0());
    }
    void spawn(const FullBurst& b, const Point& at, float sx, float sy, float sz) const {
        GuestCall c(rdram, ctx);
        c.a(0, self).a(1, b.type).a(2, f32_bits(at.x)).a(3, f32_bits(at.y)).stackf(4, at.z);
        for (unsigned i = 0; i < 4; i++) {
            const Rgba& k = b.colours[i];
            c.stack(5 + 4 * i, k.r).stack(6 + 4 * i, k.g).stack(7 + 4 * i, k.b).stack(8 + 4 * i, k.a);
        }
        c.stack(21, b.count).stack(22, b.life).stackf(23, sx).stackf(24, sy).stackf(25, sz);
        c.stackf(26, 0.0f).stack(27, b.flags);
        settle(c.call(sym::common::effect_spawn).v0());
    }
    // A spawn that made no effect counts as one that ended at once.
    void settle(uint32_t effect) const { effect_count::settle_spawn(g, self, effect, 1); }

    Guest g;
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t self;
};

// Levels 0 and 1: a trigger restarts the count (skipping the burst), the
// first frame without one bursts, the director ends after 50 frames.
inline constexpr uint32_t kShortBurstFrames = 50;
template <size_t N>
void short_burst(uint8_t* rdram, MipsContext* ctx, uint32_t sound, uint32_t strength, const Burst* const (&rows)[N]) {
    const Director d(rdram, ctx);
    if (d.answer_trigger(sound)) {
        d.set_frames(1);
        d.rumble(kShortBurstFrames, strength);
    }
    if (d.frames() == 0) {
        const Point at = d.model_position();
        for (const Burst* row : rows) d.spawn(*row, at);
    }
    if (d.count_past(kShortBurstFrames)) d.go(sym::battle_core::hit_effect_director_end);
}

}  // namespace hit_director_detail

// (director) Ends the director once its stop request is set and every effect
// it spawned has ended: it is forgotten, then destroyed with what it holds.
void hit_effect_director_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t self = g.a0();
    const uint32_t ended = effect_count::ended(g, self);
    if (ended < (effect_count::spawned(g, self) | effect_count::kStopRequest)) return;
    g.w32(sym::battle_core::hit_effect_director_ptr, 0);
    call(rdram, ctx, sym::process_destroy, self);
}

// (director) Level 1: a red and yellow burst.
void hit_burst_level1(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Burst* const rows[] = {&kL1a, &kL1b};
    short_burst(rdram, ctx, kSoundLevel1, 2, rows);
}

// (director) Level 2: a first burst on the second frame, two more on the
// fifth, then the wait.
void hit_burst_level2(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Director d(rdram, ctx);
    if (d.frames() == 1) d.spawn(kL2a, d.model_position());
    if (!d.count_past(4)) return;
    const Point at = d.model_position();
    d.spawn(kL2b, at);
    d.spawn(kL2c, at);
    d.next(sym::battle_core::hit_burst_level2_wait);
}

// (director) Level 2's wait: a trigger starts the bursts again; otherwise two
// closing bursts after 20 frames, then the linger.
void hit_burst_level2_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Director d(rdram, ctx);
    if (d.answer_trigger(kSoundLevel2)) {
        d.set_frames(0);
        d.rumble(5, 7);
        d.go(sym::battle_core::hit_burst_level2);
        return;
    }
    if (!d.count_past(20)) return;
    const Point at = d.model_position();
    d.spawn(kL2d, at);
    d.spawn(kL2e, at);
    d.next(sym::battle_core::hit_burst_level2_linger);
}

// (director) Level 2's last 30 frames.
void hit_burst_level2_linger(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Director d(rdram, ctx);
    if (!d.count_past(30)) return;
    d.next(sym::battle_core::hit_effect_director_end);
}

// (director) Level 0 (and any level above 4): one violet burst.
void hit_burst_level0(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Burst* const rows[] = {&kL0};
    short_burst(rdram, ctx, kSoundLevel0, 0, rows);
}

// (director) Level 3: three bursts at the middle of the struck fighter's
// contact box, sized by the box, on the state's first frame.
void hit_burst_level3(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Director d(rdram, ctx);
    const Guest& g = d.g;
    const uint32_t parent = g.u32(d.self + kParent);
    const uint32_t box = g.u32(parent + battle::actor::kNode) + kNodeBox;

    GuestFrame out(ctx, 16);
    GuestCall c(rdram, ctx);
    c.a(0, parent).a(1, out.addr()).a(2, g.u32(box)).a(3, g.u32(box + 4));
    for (unsigned i = 2; i < 6; i++) c.stack(2 + i, g.u32(box + 4 * i));
    c.call(sym::battle::battle_contact_box_from_corners);

    const Point model = d.model_position();
    const Point at = {model.x + g.f32(out.addr(kBoxOffsetX)), model.y, model.z + g.f32(out.addr(kBoxOffsetZ))};
    g.wf32(d.self + kBurstAt, at.x);
    g.wf32(d.self + kBurstAt + 4, at.y);
    g.wf32(d.self + kBurstAt + 8, at.z);

    const float h1 = g.f32(out.addr(kBoxHalf1)), h2 = g.f32(out.addr(kBoxHalf2));
    const uint32_t data = sym::battle_core::hit_burst_scales;
    double size = static_cast<double>(h1 < h2 ? h2 : h1) * g.D(data + kL3SizeFactor);
    if (g.D(data + kL3SizeFloor) > size) size = g.F(data + kL3SizeMinimum);
    const float s = static_cast<float>(size);

    d.spawn(kL3a, at, s, d.scale(kScaleL3aY), s);
    d.spawn(kL3b, at);
    const float s3 = d.scale(kScaleL3c);
    d.spawn(kL3c, at, s3, s3, s3);
    d.rumble(60, 4);
    d.next(sym::battle_core::hit_burst_level3_wait);
}

// (director) Level 3's wait: a trigger bursts again at the current box;
// otherwise after 40 frames one count is added to the ended effects and the
// director goes to its end.
void hit_burst_level3_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Director d(rdram, ctx);
    if (d.answer_trigger(kSoundLevel3)) {
        d.next(sym::battle_core::hit_burst_level3);
        return;
    }
    if (!d.count_past(40)) return;
    effect_count::add_ended(d.g, d.self, 1);
    d.go(sym::battle_core::hit_effect_director_end);
}

// (director) Level 4: a burst with a rumble on the first frame, two more on
// the sixteenth, then the wait after 20 frames.
void hit_burst_level4(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Director d(rdram, ctx);
    const Guest& g = d.g;
    if (d.frames() == 0) {
        d.spawn(kL4a, d.model_position());
        d.rumble(25, 7);
        g.w16(d.self + kPulses, g.u16(d.self + kPulses) + 1);
    }
    if (d.frames() == 15) {
        const Point model = d.model_position();
        const Point above = {model.x, static_cast<float>(static_cast<double>(model.y) + kL4bRise), model.z};
        d.spawn(kL4b, above);
        d.spawn(kL4c, model);
    }
    if (!d.count_past(20)) return;
    d.next(sym::battle_core::hit_burst_level4_wait);
}

// (director) Level 4's wait: two draws that only advance the random seed,
// then a trigger starts the bursts again; otherwise the end after 30 frames.
void hit_burst_level4_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace hit_director_detail;
    const Director d(rdram, ctx);
    call(rdram, ctx, sym::random_below, 2);
    call(rdram, ctx, sym::random_below, 20);
    if (d.answer_trigger(kSoundLevel4)) {
        d.next(sym::battle_core::hit_burst_level4);
        return;
    }
    if (d.count_past(30)) d.go(sym::battle_core::hit_effect_director_end);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(hit_effect_director_end, 0x3C),
    QV_FN(hit_burst_level1, 0x1C8),
    QV_FN(hit_burst_level2, 0x218),
    QV_FN(hit_burst_level2_wait, 0x1D0),
    QV_FN(hit_burst_level2_linger, 0x44),
    QV_FN(hit_burst_level0, 0x148),
    QV_FN(hit_burst_level3, 0x320),
    QV_FN(hit_burst_level3_wait, 0xA0),
    QV_FN(hit_burst_level4, 0x22C),
    QV_FN(hit_burst_level4_wait, 0xB0))
// clang-format on

}  // namespace game::battle_core
