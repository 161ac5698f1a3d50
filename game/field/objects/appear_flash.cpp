// The appearance flash of a group's encounter object: a child process that
// waits its partner's delay, then shows the object tinted in random colours
// with a pulsing alpha, fades the tint out and gives the object its own
// materials back. The object's behaviour states hold while it runs.
#include <cmath>

#include "game/kit.h"
#include "object_kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace appear_flash {

// The child's parent (the object) and frame counter.
constexpr uint32_t kParent = 0x0C, kCounter = 0x3C;
// The object's partner process, its running flag and its first object's visible byte.
constexpr uint32_t kPartner = 0xA8, kVisible = 0x22;
constexpr uint32_t kFlashPriority = 0x800002FE, kRestoredPriority = 0x80000900;
constexpr uint32_t kMaterialFlag = 0x40000000;
constexpr uint32_t kDelayUnit = 30, kPulseFrames = 60, kPairSwitchAt = 42, kFadeFrames = 20;
constexpr uint32_t kStartPhase = 0xF800, kPhaseStep = 68, kSound = 472, kTintRange = 160, kTurnStep = 256;
constexpr float kSoundRange = 300.0f;

uint32_t parent(const Guest& g, uint32_t child) { return g.u32(child + kParent); }
uint32_t partner(const Guest& g, uint32_t object) { return g.u32(object + kPartner); }
uint32_t first_object(const Guest& g, uint32_t object) { return g.u32(object + object_kit::kProcessFirstObject); }

void set_rgb(uint8_t* rdram, MipsContext* ctx, uint32_t object, uint32_t r, uint32_t gr, uint32_t b, uint32_t alpha) {
    GuestCall(rdram, ctx).a(0, object).a(1, r).a(2, gr).a(3, b).a(4, alpha).call(sym::process_set_rgb);
}

// Turns the object toward the player and keeps the flash's sound on it.
void follow(uint8_t* rdram, MipsContext* ctx, uint32_t object) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_turn_toward_player, object, kTurnStep);
    const uint32_t model = object_kit::process_model(g, object);
    const float x = g.f32(model + object_kit::kModelX), y = g.f32(model + object_kit::kModelY);
    const float z = g.f32(model + object_kit::kModelZ);
    GuestCall(rdram, ctx)
        .f12(x)
        .f14(y)
        .a(2, f32_bits(z))
        .a(3, f32_bits(kSoundRange))
        .a(4, kSound)
        .call(sym::field::field_sound_volume_by_distance);
    GuestCall(rdram, ctx).f12(x).f14(y).a(2, f32_bits(z)).a(3, kSound).call(sym::field::field_sound_pan_toward);
}

void start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t object = parent(g, child), pair = partner(g, object);
    call(rdram, ctx, sym::process_set_pausable, child);
    g.w8(object + object_kit::kWorkAppearing, 1);
    call(rdram, ctx, sym::process_models_save_kind, object);
    call(rdram, ctx, sym::object_set_priority, first_object(g, object), kFlashPriority);
    call(rdram, ctx, sym::process_models_override, object, kMaterialFlag + sym::field::field_appear_flash_material);
    g.w16(child + kCounter, kDelayUnit * call(rdram, ctx, sym::field::spawn_record_top_byte, pair));
    g.w16(sym::field::field_appear_flash_phase, kStartPhase);
    call(rdram, ctx, sym::field::field_spawn_object_pair, pair);
    call(rdram, ctx, sym::process_goto, child, sym::field::field_appear_flash_wait);
}

void wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t n = g.u16(child + kCounter);
    g.w16(child + kCounter, n - 1);
    if (n != 0) return;
    g.w16(child + kCounter, kPulseFrames);
    call(rdram, ctx, sym::sound_play, kSound);
    call(rdram, ctx, sym::process_goto, child, sym::field::field_appear_flash_pulse);
}

void pulse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t object = parent(g, child);
    const uint32_t r = call(rdram, ctx, sym::random_below, kTintRange);
    const uint32_t gr = call(rdram, ctx, sym::random_below, kTintRange);
    const uint32_t b = call(rdram, ctx, sym::random_below, kTintRange);
    const uint32_t phase = g.u16(sym::field::field_appear_flash_phase);
    const float s =
        GuestCall(rdram, ctx).a(0, static_cast<uint32_t>(static_cast<int16_t>(phase))).call(sym::angle_sin).f0();
    g.w8(first_object(g, object) + kVisible, 1);
    const float sum = 1.0f + s;
    const double level = g.f64(sym::field::field_appear_flash_alpha_scale) * (0.5 * static_cast<double>(sum));
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(level)));
    set_rgb(rdram, ctx, object, r, gr, b, alpha);
    g.w16(sym::field::field_appear_flash_phase, phase + kPhaseStep);
    follow(rdram, ctx, object);
    const uint32_t n = (g.u16(child + kCounter) - 1u) & 0xFFFFu;
    g.w16(child + kCounter, n);
    if (n == kPairSwitchAt) {
        call(rdram, ctx, sym::field::field_object_pair_goto_a, partner(g, object));
    } else if (n == 0) {
        g.w16(child + kCounter, kFadeFrames);
        call(rdram, ctx, sym::process_goto, child, sym::field::field_appear_flash_fade);
    }
}

void fade(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t object = parent(g, child);
    const uint32_t t = g.u16(child + kCounter);
    const float share = static_cast<float>(kTintRange * t);
    const double m = static_cast<double>(static_cast<uint16_t>(std::trunc(static_cast<double>(share) / kFadeFrames)));
    const auto byte = [](double v) { return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(v))) & 0xFFu; };
    const uint32_t red = byte(m * g.f64(sym::field::field_appear_flash_red_factor));
    const uint32_t green = byte(m * 0.5);
    const uint32_t blue = byte(m * g.f64(sym::field::field_appear_flash_blue_factor));
    set_rgb(rdram, ctx, object, red, green, blue, 0xFF);
    follow(rdram, ctx, object);
    g.w16(child + kCounter, t - 1);
    if (t == 1) call(rdram, ctx, sym::process_goto, child, sym::field::field_appear_flash_end);
}

void end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t child = g.a0();
    const uint32_t object = parent(g, child);
    call(rdram, ctx, sym::field::field_object_pair_goto_b, partner(g, object));
    call(rdram, ctx, sym::object_set_priority, first_object(g, object), kRestoredPriority);
    call(rdram, ctx, sym::process_models_restore, object);
    g.w8(object + object_kit::kWorkAppearing, 0);
    call(rdram, ctx, sym::process_destroy, child);
}

}  // namespace appear_flash

void field_appear_flash_start(uint8_t* rdram, MipsContext* ctx) { appear_flash::start(rdram, ctx); }
void field_appear_flash_wait(uint8_t* rdram, MipsContext* ctx) { appear_flash::wait(rdram, ctx); }
void field_appear_flash_pulse(uint8_t* rdram, MipsContext* ctx) { appear_flash::pulse(rdram, ctx); }
void field_appear_flash_fade(uint8_t* rdram, MipsContext* ctx) { appear_flash::fade(rdram, ctx); }
void field_appear_flash_end(uint8_t* rdram, MipsContext* ctx) { appear_flash::end(rdram, ctx); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_appear_flash_start, 0xB4),
    QV_FN(field_appear_flash_wait, 0x58),
    QV_FN(field_appear_flash_pulse, 0x1F4),
    QV_FN(field_appear_flash_fade, 0x350),
    QV_FN(field_appear_flash_end, 0x60))
// clang-format on

}  // namespace game::field
