// The versus set-up screen's fighter previews: a spinning model per player
// beside his panel. A preview shows the panel's fighter line, steps through
// the player's fighters on the stick (handing over to a successor preview),
// fades its model while the other ready player holds the same fighter, and
// throws off a sparkle every ten frames.
#include "versus_block.h"

namespace game::title::versus::previews {

namespace {

// Process fields.
constexpr uint32_t kFirstChild = 0x08, kFirstObject = 0x24, kFrames = 0x3C, kSpawnRecord = 0x5C;
constexpr uint32_t kSpinA = 0x94, kSpinB = 0x96, kSpinC = 0x98;  // s16
constexpr uint32_t kSpinSpare = 0x9A;                            // s16
// Display object and model record fields.
constexpr uint32_t kModelAlpha = 0x4B;   // u8
constexpr uint32_t kSpawnHeight = 0x50;  // float of the spawn record

constexpr uint32_t kKindSlotObjects = sym::game_state + 0x28C;  // kinds 0x2000 and 0x4000
constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;

constexpr uint32_t kFighterLine = 1;  // panel cursor on the fighter line
constexpr uint32_t kChosenColour = 221, kPlainColour = 120;
constexpr uint32_t kTextY = 145, kCentredOn = 1000;
constexpr uint32_t kPreviewLayer = 3;
constexpr uint32_t kTallFighter = 250;

uint32_t taken(uint8_t* rdram, MipsContext* ctx, uint32_t p) {
    return call(rdram, ctx, sym::title::versus_same_fighter_taken, p);
}

void set_rgb_alpha(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t alpha) {
    call(rdram, ctx, sym::process_set_rgb, process, 0, 0, 0, alpha);
}

uint32_t model_of_first_object(const Guest& g, uint32_t process) {
    return g.u32(g.u32(process + kFirstObject) + kModel);
}

}  // namespace

// (process, object list) One frame after the set-up: the preview's own child,
// the model at the lit point, its colour by the other player's choice, the
// counters, and the kind-slot object's placement for the fighter's height.
void versus_preview_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = g.u8(process + kPlayer);
    const uint32_t spawn_record = g.u32(process + kSpawnRecord);

    const uint32_t child =
        call(rdram, ctx, sym::process_create_child, process, sym::title::versus_preview_child_descriptor);
    if (child != 0) g.w8(child + kPlayer, p);

    const uint32_t model = model_of_first_object(g, process);
    copy_words(g, model + 4, sym::title::two_player_preview_point, 3);
    if (p == 0) g.w16(model + 0x12, 0);

    if (taken(rdram, ctx, p) != 0) {
        call(rdram, ctx, sym::process_models_override, process, sym::title::versus_model_taken | kSegmented);
        set_rgb_alpha(rdram, ctx, process, 0);
    } else {
        call(rdram, ctx, sym::process_models_override, process, sym::title::versus_model_free | kSegmented);
        set_rgb_alpha(rdram, ctx, process, 255);
    }

    for (uint32_t field : {kSpinC, kFrames, kSpinB, kSpinA, kSpinSpare}) g.w16(process + field, 0);

    const uint32_t slot_model = g.u32(g.u32(kKindSlotObjects + 4 * p) + kModel);
    const float h = g.f32(spawn_record + kSpawnHeight) - 18.0f;
    const float b = g.u16(sym::title::two_player_kind + 2 * p) == kTallFighter ? 2.0f : 0.0f;
    g.wf32(slot_model + 0x34, 6.0f + h);
    g.wf32(slot_model + 0x40, 16.0f + h);
    g.wf32(slot_model + 0x44, b);
    g.wf32(slot_model + 0x38, 25.0f + b);
    g.wf32(slot_model + 0x28, 50.0f + b);

    go(rdram, ctx, process, sym::title::versus_preview_update);
}

// (process, object list) Each frame: the fighter line, the step to another
// fighter (a successor preview takes over), else the model's fade by the
// other player's choice, the spin and a sparkle every ten frames.
void versus_preview_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t p = g.u8(process + kPlayer);
    const uint32_t cursor = g.u8(sym::title::two_player_cursor_row + p);

    if (call(rdram, ctx, sym::title::versus_both_ready) == 0) {
        const uint32_t v = call(rdram, ctx, sym::location_word_by_id, g.u16(sym::title::two_player_kind + 2 * p));
        const uint32_t x =
            static_cast<uint32_t>(trunc_to_s32(g.f32(sym::title::versus_panel_positions + 12 * p)) + kCentredOn);
        const bool chosen = cursor == kFighterLine;
        call(rdram, ctx, sym::text_slot_compose, p + 2, x, kTextY,
             chosen ? sym::title::versus_fighter_text_chosen : sym::title::versus_fighter_text,
             chosen ? kChosenColour : kPlainColour, v);
    }

    bool changed = false;
    if (cursor == kFighterLine && call(rdram, ctx, sym::title::versus_leave_chosen) == 0) {
        const uint32_t stick = pad_directions(g, p);
        const uint32_t n = g.u8(sym::title::versus_fighter_counts + p);
        uint32_t i = g.u8(sym::title::two_player_selection + p);
        // A player without fighters has nothing to step through.
        if (n != 0) {
            if (stick & kStickLeft) {
                i = i == 0 ? n - 1 : i - 1;
                changed = true;
            }
            if (stick & kStickRight) {
                i = i + 1 == n ? 0 : i + 1;
                changed = true;
            }
        }
        g.w8(sym::title::two_player_selection + p, i);
    }

    if (changed) {
        call(rdram, ctx, sym::sound_play, kSoundStep);
        GuestCall c(rdram, ctx);
        c.a(0, g.u32(kSceneRoot));
        for (uint32_t w = 0; w < 5; w++) c.a(1 + w, g.u32(sym::title::versus_preview_descriptor + 4 * w));
        c.a(6, kPreviewLayer);
        const uint32_t successor = c.call(sym::process_spawn).v0();
        if (successor != 0) g.w8(successor + kPlayer, p);
        const uint32_t child = g.u32(process + kFirstChild);
        if (child != 0) {
            g.w8(g.u32(process + kFirstObject) + kVisible, 0);
            call(rdram, ctx, sym::process_destroy, child);
        }
        go(rdram, ctx, process, sym::actor_release_deferred);
        return;
    }

    const uint32_t a = g.u8(model_of_first_object(g, process) + kModelAlpha);
    uint32_t alpha;
    if (taken(rdram, ctx, p) == 0) {
        call(rdram, ctx, sym::process_models_override, process, sym::title::versus_model_free | kSegmented);
        alpha = a == 255 ? 255 : (a + 8 > 255 ? 255 : a + 8);
    } else {
        call(rdram, ctx, sym::process_models_override, process, sym::title::versus_model_taken | kSegmented);
        alpha = a < 8 ? 0 : a - 8;
    }
    set_rgb_alpha(rdram, ctx, process, alpha);

    g.w16(process + kSpinA, g.u16(process + kSpinA) + 50);
    g.w16(process + kSpinB, g.u16(process + kSpinB) + 100);
    g.w16(process + kSpinC, g.u16(process + kSpinC) + 150);
    const uint32_t frames = g.u16(process + kFrames);
    if (frames % 10 == 0) {
        const uint32_t sparkle =
            call(rdram, ctx, sym::process_create_child, process, sym::title::versus_sparkle_descriptor);
        if (sparkle != 0) {
            for (uint32_t field : {kSpinA, kSpinB, kSpinC}) g.w16(sparkle + field, g.u16(process + field));
            g.w8(sparkle + kPlayer, p);
            g.w32(sparkle + kSpawnRecord, g.u32(process + kSpawnRecord));
        }
    }
    g.w16(process + kFrames, frames + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(versus_preview_start, 0x240),
    QV_FN(versus_preview_update, 0x404))
// clang-format on

}  // namespace game::title::versus::previews
