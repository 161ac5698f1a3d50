// The staged pillar: sprites stacked above the effect, turned a quarter turn
// about their x axes, revealed from the bottom up one every 10 frames while
// the effect lights' ambient is tinted toward (48, 128, 160); a revealed sprite
// trembles around the pillar's axis. When its time is up the pillar counts
// itself as ended to its owner, keeps trembling until the owner has seen
// three of its children end, and then either collapses onto its axis,
// squeezing and finally hiding the owner's owner's model, or fades back.
#include "effect_record.h"
#include "effect_steps.h"
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common {

using namespace effect;

namespace {

constexpr uint32_t kPillarObjectModel = 0x2C;
constexpr uint32_t kPillarFirstObject = 0x24;
constexpr uint32_t kPillarSlotScale = 0x18;  // x, y, z
constexpr uint32_t kPillarModelScaleX = 0x18;
constexpr uint32_t kPillarModelScaleZ = 0x20;

constexpr uint32_t kPillarQuarterTurn = 0x800;
constexpr double kPillarStackStep = 3.0;
constexpr uint32_t kPillarRevealSpacing = 10;
constexpr int32_t kPillarRevealFrames = 11;
constexpr double kPillarRevealSteps = 10.0;
constexpr uint32_t kPillarJitterRange = 60;
constexpr double kPillarJitterCentre = 30.0;
constexpr double kPillarJitterHundredths = 100.0;
constexpr double kPillarJitterLimit = 1.0;
constexpr uint32_t kPillarTintRed = 0x30, kPillarTintGreen = 0x80, kPillarTintBlue = 0xA0;
constexpr uint16_t kPillarOwnerEndedNeeded = 3;
constexpr float kPillarCollapseParam = 1.0f;
constexpr uint32_t kPillarCollapseSound = 270;
constexpr uint32_t kPillarFadeBackSound = 271;
constexpr double kPillarEndingSteps = 20.0;
constexpr uint16_t kPillarEndingLastOld = 21;

uint32_t pillar_object(const Guest& g, uint32_t list, uint32_t i) { return g.u32(list + 4 * i); }
uint32_t pillar_owner(const Guest& g, uint32_t effect) { return g.u32(effect + kParent); }
bool pillar_stop_requested(const Guest& g, uint32_t effect) {
    return (g.u16(pillar_owner(g, effect) + kEndedChildren) & kOwnerStopRequest) != 0;
}

void pillar_scale(const Guest& g, uint32_t slot, float s) {
    for (uint32_t k = 0; k < 3; k++) g.wf32(slot + kPillarSlotScale + 4 * k, s);
}

// Both colours of one sprite at t.
void pillar_colors(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot, float t) {
    call(rdram, ctx, sym::common::effect_color1_to_slot, effect, slot, f32_bits(t));
    call(rdram, ctx, sym::common::effect_color2_to_slot, effect, slot, f32_bits(t));
}

void pillar_jitter(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t slot) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::common::slot_jitter_xz_clamped, slot, g.u32(effect + kPos), g.u32(effect + kPos + 8));
}

void pillar_jitter_all(uint8_t* rdram, MipsContext* ctx, uint32_t effect, uint32_t list) {
    Guest g(rdram, ctx);
    for (uint16_t i = 0; i < g.u8(effect + kObjectCount); i++)
        pillar_jitter(rdram, ctx, effect, listed_slot_record(g, list, i));
}

// One axis of the tremble: a random step of -0.30 to +0.29, kept within 1.0
// of the centre.
void pillar_jitter_axis(uint8_t* rdram, MipsContext* ctx, uint32_t at, float centre) {
    Guest g(rdram, ctx);
    const uint16_t r = static_cast<uint16_t>(effect_random(rdram, ctx, kPillarJitterRange));
    float v = static_cast<float>((static_cast<double>(r) - kPillarJitterCentre) / kPillarJitterHundredths +
                                 static_cast<double>(g.f32(at)));
    const double high = static_cast<double>(centre) + kPillarJitterLimit;
    const double low = static_cast<double>(centre) - kPillarJitterLimit;
    if (static_cast<double>(v) > high) v = static_cast<float>(high);
    if (low > static_cast<double>(v)) v = static_cast<float>(low);
    g.wf32(at, v);
}

// The ending's fraction 1 - elapsed / 20, from 1.0 down to -0.05 in its last frame.
float pillar_ending_fraction(const Guest& g, uint32_t effect) {
    return static_cast<float>(1.0 -
                              static_cast<double>(static_cast<float>(g.u16(effect + kElapsed))) / kPillarEndingSteps);
}

}  // namespace

// Moves a slot's x and z each by a random step, keeping them within 1.0 of
// the centre (a1, a2: the centre's x and z as float bits).
void slot_jitter_xz_clamped(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0();
    const float centre_x = bits_f32(g.a1());
    const float centre_z = bits_f32(g.a2());
    pillar_jitter_axis(rdram, ctx, slot + kSlotX, centre_x);
    pillar_jitter_axis(rdram, ctx, slot + kSlotZ, centre_z);
}

// Builds the sprites hidden, each a quarter turn about x, sprite n - 1 at
// 3.0 * n above the effect.
void effect_pillar_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    if (!effect_objects_made(rdram, ctx, effect)) return;
    for (uint32_t n = 1; n <= g.u8(effect + kObjectCount); n++) {
        const uint32_t object = pillar_object(g, list, n - 1);
        const uint32_t slot = g.u32(object + kObjectSlotRecord);
        g.w8(object + kObjectShown, 0);
        g.w16(slot + kSlotAngleX, kPillarQuarterTurn);
        g.wf32(slot + kSlotY, static_cast<float>(static_cast<double>(g.f32(slot + kSlotY)) +
                                                 static_cast<double>(n) * kPillarStackStep));
    }
    call(rdram, ctx, sym::process_goto, effect, sym::common::effect_pillar_reveal_main);
}

// Shows sprite i from elapsed 10 * i on, turning it from the start to the end
// colours and from scale_x to scale_x - 1.0 over 11 frames, then trembling;
// tints the ambient; counts itself ended to the owner after duration + 2 frames.
void effect_pillar_reveal_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const uint16_t elapsed = g.u16(effect + kElapsed);
    uint8_t count = g.u8(effect + kObjectCount);
    for (uint16_t i = 0; i < count; i++, count = g.u8(effect + kObjectCount)) {
        if (elapsed < kPillarRevealSpacing * i) continue;
        const uint32_t slot = listed_slot_record(g, list, i);
        g.w8(pillar_object(g, list, i) + kObjectShown, 1);
        const int16_t age = static_cast<int16_t>(elapsed - kPillarRevealSpacing * i);
        if (age < kPillarRevealFrames) {
            const float t = static_cast<float>(static_cast<double>(age) / kPillarRevealSteps);
            pillar_colors(rdram, ctx, effect, slot, t);
            pillar_scale(g, slot,
                         static_cast<float>(
                             ((1.0 - static_cast<double>(t)) + static_cast<double>(g.f32(effect + kScale))) - 1.0));
        } else {
            pillar_jitter(rdram, ctx, effect, slot);
        }
    }
    float t2 = static_cast<float>(static_cast<double>(static_cast<float>(elapsed)) / kPillarRevealSteps /
                                  static_cast<double>(static_cast<float>(count)));
    if (t2 >= 1.0f) t2 = 1.0f;
    call(rdram, ctx, sym::common::effect_ambient_tint, kPillarTintRed, kPillarTintGreen, kPillarTintBlue, f32_bits(t2));
    if (pillar_stop_requested(g, effect)) {
        effect_finish(rdram, ctx, effect, list);
        return;
    }
    g.w16(effect + kElapsed, elapsed + 1);
    if (elapsed > g.u16(effect + kDuration)) {
        const uint32_t owner = pillar_owner(g, effect);
        g.w16(owner + kEndedChildren, g.u16(owner + kEndedChildren) + 1);
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_pillar_wait_main);
    }
}

// Trembles until the owner has seen three children end, then plays the
// ending's sound and starts the collapse (param 1.0) or the fade-back.
void effect_pillar_wait_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    pillar_jitter_all(rdram, ctx, effect, list);
    const uint16_t ended = g.u16(pillar_owner(g, effect) + kEndedChildren);
    if ((ended & kOwnerStopRequest) != 0) {
        effect_finish(rdram, ctx, effect, list);
        return;
    }
    if (ended < kPillarOwnerEndedNeeded) return;
    g.w16(effect + kElapsed, 0);
    if (g.f32(effect + kParam) == kPillarCollapseParam) {
        call(rdram, ctx, sym::sound_play, kPillarCollapseSound);
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_pillar_collapse_main);
    } else {
        call(rdram, ctx, sym::sound_play, kPillarFadeBackSound);
        call(rdram, ctx, sym::process_goto, effect, sym::common::effect_pillar_fade_back_main);
    }
}

// Over 22 frames draws the sprites onto the axis while shrinking them and
// squeezes the owner's owner's model on x and z; then hides that model.
void effect_pillar_collapse_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const double s = static_cast<double>(pillar_ending_fraction(g, effect));
    const float sprite_scale = static_cast<float>(s * g.D(sym::common::effect_pillar_sprite_shrink));
    for (uint16_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        g.w32(slot + kSlotX, g.u32(effect + kPos));
        g.w32(slot + kSlotZ, g.u32(effect + kPos + 8));
        pillar_scale(g, slot, sprite_scale);
    }
    const uint32_t top_object = g.u32(g.u32(pillar_owner(g, effect) + kParent) + kPillarFirstObject);
    const uint32_t model = g.u32(top_object + kPillarObjectModel);
    const float squeeze = static_cast<float>(s * g.D(sym::common::effect_pillar_model_squeeze));
    g.wf32(model + kPillarModelScaleZ, squeeze);
    g.wf32(model + kPillarModelScaleX, squeeze);
    if (!pillar_stop_requested(g, effect)) {
        const uint16_t old = g.u16(effect + kElapsed);
        g.w16(effect + kElapsed, old + 1);
        if (old < kPillarEndingLastOld) return;
    }
    g.w8(top_object + kObjectShown, 0);
    effect_finish(rdram, ctx, effect, list);
}

// Over 22 frames runs the colours back to the start colours, grows the
// sprites back to scale_x (hiding them once t reaches 0) and turns the
// ambient back toward grey.
void effect_pillar_fade_back_main(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t effect = g.a0();
    const uint32_t list = g.a1();
    const float t = pillar_ending_fraction(g, effect);
    for (uint16_t i = 0; i < g.u8(effect + kObjectCount); i++) {
        const uint32_t slot = listed_slot_record(g, list, i);
        pillar_colors(rdram, ctx, effect, slot, t);
        pillar_scale(
            g, slot,
            static_cast<float>((static_cast<double>(g.f32(effect + kScale)) + (1.0 - static_cast<double>(t))) - 1.0));
        if (t <= 0.0f) g.w8(pillar_object(g, list, i) + kObjectShown, 0);
    }
    call(rdram, ctx, sym::common::effect_ambient_tint, kPillarTintRed, kPillarTintGreen, kPillarTintBlue, f32_bits(t));
    const uint16_t old = g.u16(effect + kElapsed);
    g.w16(effect + kElapsed, old + 1);
    if (old < kPillarEndingLastOld && !pillar_stop_requested(g, effect)) return;
    effect_finish(rdram, ctx, effect, list);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(slot_jitter_xz_clamped, 0x178),
    QV_FN(effect_pillar_init, 0xB4),
    QV_FN(effect_pillar_reveal_main, 0x27C),
    QV_FN(effect_pillar_wait_main, 0x108),
    QV_FN(effect_pillar_collapse_main, 0x144),
    QV_FN(effect_pillar_fade_back_main, 0x198))
// clang-format on

}  // namespace game::common
