// The move-effect process: waits for the effect phase, spawns the move's
// effects at points of the fighter's model in one or two waves, then waits
// until the fighter's side asks for the end and every effect has ended. Its
// ended-children count doubles as its stage: 1 once the first wave is out,
// 2 once that wave's effect has ended (or when there is none to wait for).
#include "../effects/effect_steps.h"
#include "moves.h"

namespace game::common {

using namespace moves;

namespace {

struct ChainRgb {
    uint8_t r, g, b;
};

constexpr ChainRgb kChainWhite{255, 255, 255};
constexpr uint8_t kChainOpaque = 255;
constexpr uint16_t kChainSecondStage = 2;
constexpr uint32_t kChainFinishBase = kEndRequest + kChainSecondStage;

// Effect types and points of the fighter's model.
constexpr uint32_t kChainTypeBurst = 0, kChainTypeRing = 1, kChainTypeSpark = 2, kChainTypeSparkRaised = 3;
constexpr uint32_t kChainTypeGlow = 7;
constexpr uint32_t kChainPointChest = 3, kChainPointChestAlt = 6, kChainPointHand = 27;
constexpr uint32_t kChainSoundBurst = 0x10C, kChainSoundRing = 0x10D, kChainSoundFinale = 0x10A;

constexpr uint32_t kChainBurstDuration = 30, kChainFinaleDuration = 60;
constexpr uint32_t kChainBurstObjects = 10, kChainFinaleSparks = 30;
constexpr uint32_t kChainDurationExtra = 60, kChainDurationExtraLong = 30;
constexpr uint32_t kChainSparkShorter = 20, kChainRaisedShorter = 10;
constexpr double kChainSparkRise = 2.0;

bool chain_between(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

uint32_t chain_process(const Guest& g) { return g.u32(sym::common::move_effect_ptr); }

struct ChainPoint {
    uint32_t x, y, z;  // float bits
};

// The position of the fighter's model (its first part).
ChainPoint chain_model_position(const Guest& g, uint32_t fighter) {
    const uint32_t model = g.u32(g.u32(fighter + kFirstObject) + kObjectModel);
    return {g.u32(model + kModelPos), g.u32(model + kModelPos + 4), g.u32(model + kModelPos + 8)};
}

// A point of the fighter's model in the world; the object list holds the
// move-effect process's own objects again afterwards.
ChainPoint chain_body_point(uint8_t* rdram, MipsContext* ctx, uint32_t point) {
    Guest g(rdram, ctx);
    const uint32_t self = chain_process(g);
    const uint32_t fighter = g.u32(self + kParent);
    GuestFrame vec(ctx, 12);
    call(rdram, ctx, sym::process_list_objects, fighter);
    call(rdram, ctx, sym::model_get_point_position, vec.addr(), sym::process_object_list, g.u32(fighter + kAnimation),
         point);
    call(rdram, ctx, sym::process_list_objects, self);
    return {g.u32(vec.addr()), g.u32(vec.addr(4)), g.u32(vec.addr(8))};
}

// The first wave's point: the chest, or its other point for the alternative
// body in the field.
ChainPoint chain_first_point(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const bool alt = outside_battle(rdram, ctx) && (g.u16(sym::player_status_flags) & kStatusAltBody) != 0;
    return chain_body_point(rdram, ctx, alt ? kChainPointChestAlt : kChainPointChest);
}

void chain_put_colour(GuestCall& c, unsigned first, ChainRgb rgb, uint8_t alpha) {
    c.a(first, rgb.r).a(first + 1, rgb.g).a(first + 2, rgb.b).a(first + 3, alpha);
}

GuestCall& chain_put_place(GuestCall& c, uint32_t owner, uint32_t type, const ChainPoint& p) {
    return c.a(0, owner).a(1, type).a(2, p.x).a(3, p.y).a(4, p.z);
}

// effect_spawn_at: colour 1 fading from `from` to `to`.
uint32_t chain_spawn_at(uint8_t* rdram, MipsContext* ctx, uint32_t type, const ChainPoint& p, ChainRgb from,
                        uint8_t from_alpha, ChainRgb to, uint8_t to_alpha, uint32_t count, uint32_t duration,
                        float scale, uint32_t flags) {
    Guest g(rdram, ctx);
    return effect::effect_spawn_fading_at(rdram, ctx, chain_process(g), type, {p.x, p.y, p.z},
                                          {from.r, from.g, from.b, from_alpha}, {to.r, to.g, to.b, to_alpha}, count,
                                          duration, f32_bits(scale), flags);
}

// The move's colour.
ChainRgb chain_move_rgb(const Guest& g, uint32_t self) {
    return {g.u8(self + kMoveRgb), g.u8(self + kMoveRgb + 1), g.u8(self + kMoveRgb + 2)};
}

// The first wave's result: stage 1 with its effect out, stage 2 without;
// then the second wave's state.
void chain_first_wave_done(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t self, uint32_t effect,
                           uint32_t next) {
    Guest g(rdram, ctx);
    if (effect == 0) {
        g.w16(self + kEndedChildren, kChainSecondStage);
    } else {
        g.w16(self + kEndedChildren, 1);
        call(rdram, ctx, sym::sound_play, kChainSoundBurst);
    }
    call(rdram, ctx, sym::process_goto, process, next);
}

// True once the first wave has ended; the spawn count then starts again for
// the second wave.
bool chain_second_wave_due(const Guest& g, uint32_t self) {
    if (g.u16(self + kEndedChildren) < kChainSecondStage) return false;
    g.w16(self + kSpawnedChildren, 0);
    return true;
}

// The colours of the second wave of the plain moves.
struct ChainWaveColours {
    ChainRgb start, end, spark;
};

ChainWaveColours chain_wave_colours(uint32_t move) {
    constexpr ChainRgb kCyan{80, 255, 255}, kBlue{0, 160, 255};
    constexpr ChainRgb kOrange{255, 128, 0}, kRed{255, 0, 0};
    constexpr ChainRgb kAmber{255, 160, 0}, kYellow{255, 224, 0};
    if (chain_between(move, 1, 3)) return {kCyan, kCyan, kBlue};
    if (chain_between(move, 5, 7)) return {kOrange, kOrange, kRed};
    if (move == 8) return {kChainWhite, kOrange, kRed};
    if (chain_between(move, 9, 11)) return {kAmber, kAmber, kYellow};
    if (move == 12) return {kChainWhite, kAmber, kYellow};
    return {kChainWhite, kCyan, kBlue};
}

uint32_t chain_wave_objects(uint32_t move) {
    if (move == 1 || move == 5 || move == 9) return 5;
    if (move == 2 || move == 6 || move == 10) return 10;
    return 20;
}

}  // namespace

// Keeps the counts cleared until the effect phase starts, then picks the
// move's colour and its first state.
void func_801CBEF8_1096A48(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t self = chain_process(g);
    g.w16(self + kEndedChildren, 0);
    g.w16(self + kSpawnedChildren, 0);
    if (g.u8(kEffectPhaseFlag) != 1) return;
    const uint32_t move = g.u8(self + kMoveIndex);
    ChainRgb rgb = kChainWhite;
    if (move == 16 || move == 30) rgb = {255, 64, 0};
    if (move == 17 || move == 31) rgb = {0, 128, 255};
    if (move == 18 || move == 32) rgb = {255, 255, 0};
    g.w8(self + kMoveRgb, rgb.r);
    g.w8(self + kMoveRgb + 1, rgb.g);
    g.w8(self + kMoveRgb + 2, rgb.b);
    uint32_t next = sym::common::func_801CC078_1096BC8;
    if (chain_between(move, 5, 8)) {
        g.w16(self + kEndedChildren, kChainSecondStage);
        next = sym::common::func_801CC260_1096DB0;
    } else if (chain_between(move, 16, 18)) {
        next = sym::common::move_effect_colour_burst;
    } else if (chain_between(move, 30, 32)) {
        g.w16(self + kEndedChildren, kChainSecondStage);
        next = sym::common::move_effect_colour_finale;
    }
    call(rdram, ctx, sym::process_goto, process, next);
}

// First wave of the plain moves: a burst at the chest.
void func_801CC078_1096BC8(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t self = chain_process(g);
    const uint32_t move = g.u8(self + kMoveIndex);
    const ChainRgb end = chain_between(move, 9, 12) ? ChainRgb{255, 192, 0} : ChainRgb{0, 160, 255};
    uint32_t count = 5;
    if (move == 2 || move == 10) count = 10;
    if (move == 3 || move == 11) count = 15;
    if (move == 4 || move == 12) count = 20;
    const ChainPoint point = chain_first_point(rdram, ctx);
    const uint32_t effect =
        chain_spawn_at(rdram, ctx, kChainTypeBurst, point, kChainWhite, kChainOpaque, end, kChainOpaque, count,
                       kChainBurstDuration, g.F(sym::common::move_first_wave_scale), 8);
    chain_first_wave_done(rdram, ctx, process, self, effect, sym::common::func_801CC260_1096DB0);
}

// Second wave of the plain moves, once the first has ended: a ring about the
// fighter and two sprays of sparks from its hand.
void func_801CC260_1096DB0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t self = chain_process(g);
    if (!chain_second_wave_due(g, self)) return;
    const uint32_t move = g.u8(self + kMoveIndex);
    uint32_t duration = g.u16(sym::common::move_effect_base_duration) + kChainDurationExtra;
    if (chain_between(move, 5, 8)) duration += kChainDurationExtraLong;
    const ChainWaveColours colours = chain_wave_colours(move);
    const uint32_t count = chain_wave_objects(move);

    const bool alt = outside_battle(rdram, ctx) && (g.u16(sym::player_status_flags) & kStatusAltBody) != 0;
    const float scale[3] = {
        g.F(sym::common::move_ring_scale_x),
        g.F(alt ? sym::common::move_ring_scale_y_alt : sym::common::move_ring_scale_y),
        g.F(alt ? sym::common::move_ring_scale_z_alt : sym::common::move_ring_scale_z),
    };
    const uint32_t fighter = g.u32(self + kParent);
    GuestCall ring(rdram, ctx);
    chain_put_place(ring, self, kChainTypeRing, chain_model_position(g, fighter));
    chain_put_colour(ring, 5, colours.start, kChainOpaque);
    chain_put_colour(ring, 9, colours.end, 0);
    for (unsigned i = 13; i < 21; i++) ring.a(i, 0);
    ring.a(21, 1).a(22, duration).stackf(23, scale[0]).stackf(24, scale[1]).stackf(25, scale[2]);
    ring.stackf(26, 0.0f).a(27, 12).call(sym::common::effect_spawn);
    call(rdram, ctx, sym::sound_play, kChainSoundRing);

    const ChainPoint hand = chain_body_point(rdram, ctx, kChainPointHand);
    chain_spawn_at(rdram, ctx, kChainTypeSpark, hand, kChainWhite, kChainOpaque, colours.spark, 0, count,
                   duration - kChainSparkShorter, g.F(sym::common::move_spark_scale), 9);
    ChainPoint raised = hand;
    raised.y = f32_bits(static_cast<float>(static_cast<double>(bits_f32(hand.y)) + kChainSparkRise));
    chain_spawn_at(rdram, ctx, kChainTypeSparkRaised, raised, kChainWhite, kChainOpaque, colours.spark, 0, count,
                   duration - kChainRaisedShorter, g.F(sym::common::move_spark_raised_scale), 8);
    call(rdram, ctx, sym::process_goto, process, sym::common::move_effect_finish);
}

// Waits for the end request and every spawned effect's end; releases the
// move files outside battles and destroys the process.
void move_effect_finish(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t self = chain_process(g);
    if (g.u16(self + kEndedChildren) < g.u16(self + kSpawnedChildren) + kChainFinishBase) return;
    if (!in_battle(rdram, ctx)) {
        for (uint32_t file : kMoveFiles) call(rdram, ctx, sym::resource_release, file);
    }
    call(rdram, ctx, sym::process_destroy, self);
    g.w32(sym::common::move_effect_ptr, 0);
}

// First wave of the coloured moves: a burst in the move's colour.
void move_effect_colour_burst(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t self = chain_process(g);
    const ChainPoint point = chain_first_point(rdram, ctx);
    GuestCall c(rdram, ctx);
    chain_put_place(c, self, kChainTypeBurst, point);
    chain_put_colour(c, 5, kChainWhite, kChainOpaque);
    chain_put_colour(c, 9, chain_move_rgb(g, self), kChainOpaque);
    c.a(13, kChainBurstObjects).a(14, kChainBurstDuration).stackf(15, g.F(sym::common::move_colour_burst_scale));
    const uint32_t effect = c.a(16, 8).call(sym::common::effect_spawn_at_ext).v0();
    chain_first_wave_done(rdram, ctx, process, self, effect, sym::common::move_effect_colour_finale);
}

// Second wave of the coloured moves: a glow about the fighter and sparks
// from its hand, fading out in the move's colour.
void move_effect_colour_finale(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t self = chain_process(g);
    if (!chain_second_wave_due(g, self)) return;
    const ChainRgb rgb = chain_move_rgb(g, self);
    chain_spawn_at(rdram, ctx, kChainTypeGlow, chain_model_position(g, g.u32(self + kParent)), rgb, kChainOpaque, rgb,
                   0, 1, kChainFinaleDuration, g.F(sym::common::move_finale_glow_scale), 12);
    const ChainPoint hand = chain_body_point(rdram, ctx, kChainPointHand);
    chain_spawn_at(rdram, ctx, kChainTypeSpark, hand, rgb, kChainOpaque, rgb, 0, kChainFinaleSparks,
                   kChainFinaleDuration, g.F(sym::common::move_finale_spark_scale), 9);
    call(rdram, ctx, sym::sound_play, kChainSoundFinale);
    call(rdram, ctx, sym::process_goto, process, sym::common::move_effect_finish);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801CBEF8_1096A48, 0x180),
    QV_FN(func_801CC078_1096BC8, 0x1E8),
    QV_FN(func_801CC260_1096DB0, 0x400),
    QV_FN(move_effect_finish, 0x90),
    QV_FN(move_effect_colour_burst, 0x140),
    QV_FN(move_effect_colour_finale, 0x180))
// clang-format on

}  // namespace game::common
