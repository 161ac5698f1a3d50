// The versus set-up screen's controlling process: it sets the screen up, waits
// until both players are ready, turns their panels shut and stores their
// fighters and handicaps, then lets them choose one of eight stages together
// and changes the scene to it.
#include "title/versus/versus_block.h"

namespace game::title::versus::setup {

namespace {

// Display-object descriptor fields.
constexpr uint32_t kDescriptorPriority = 0x4, kDescriptorGroups = 0x8;
constexpr uint32_t kDescriptorSize = 16;

constexpr uint32_t kKindSlots = sym::game_state + 0x28C;  // the objects of kinds 0x2000 and 0x4000
constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;

constexpr uint32_t kMusic = 92;
constexpr uint32_t kPreviewLayer = 3;
constexpr uint32_t kStages = 8;
constexpr uint32_t kOpen = 4096, kShut = 8192, kTurnStep = 341;
constexpr uint32_t kPictureStepAlpha = 20, kPictureAlphaTop = 235;
constexpr uint32_t kStageKind = 27;

// Copies a 16-byte descriptor into the frame.
void copy_descriptor(const Guest& g, uint32_t from, uint32_t to) { copy_words(g, to, from, kDescriptorSize / 4); }

// An object in the given groups (u16 +8 of the descriptor copy).
uint32_t create_in_groups(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t descriptor, uint32_t groups) {
    Guest g(rdram, ctx);
    g.w16(descriptor + kDescriptorGroups, groups);
    return call(rdram, ctx, sym::object_create, process, descriptor);
}

// Places the kind-slot object of player i beside his panel.
void kind_slot_place(uint8_t* rdram, MipsContext* ctx, uint32_t i) {
    Guest g(rdram, ctx);
    const uint32_t model = g.u32(g.u32(kKindSlots + 4 * i) + kModel);
    const int32_t m = i == 0 ? -1 : 1;
    const int32_t x = 160 + 70 * m - 60, y = 20;
    g.w16(model + 0, x);
    g.w16(model + 2, y);
    g.w16(model + 4, x + 120);
    g.w16(model + 6, y + 100);
    g.wf32(model + 0x30, static_cast<float>(100 + 25 * m));
    g.wf32(model + 0x34, 6.0f);
    g.wf32(model + 0x38, 25.0f);
    g.wf32(model + 0x3C, 100.0f);
    g.wf32(model + 0x40, 16.0f);
    g.wf32(model + 0x44, 0.0f);
    g.wf32(model + 0x1C, 40.0f);
    g.wf32(model + 0x28, 50.0f);
    if (call(rdram, ctx, sym::memory_is_expanded) != 0) {
        for (uint32_t k = 0; k < 8; k += 2) g.w16(model + k, g.s16(model + k) * 2);
        copy_words(g, model + 8, sym::title::versus_kind_slot_words_expanded + 16 * i, 4);
    } else {
        copy_words(g, model + 8, sym::title::versus_kind_slot_words + 16 * i, 4);
    }
}

void heading_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t counter, uint32_t x, uint32_t y,
                    uint32_t size, uint32_t entry, uint32_t palette) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, counter).a(2, 102).a(3, x).a(4, y).a(5, size).a(6, size).a(7, 0).a(8, 0).a(9, 255);
    c.a(10, kPictures).a(11, entry).call(sym::ui_sprite_create);
    call(rdram, ctx, sym::process_set_palette_colors, process, 1, palette);
}

uint32_t stage_index(const Guest& g) { return g.u8(sym::title::versus_stage_index); }

// Calls the picture routine held in a word with the stage picture and the
// current stage's entry.
void stage_picture_routine(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(sym::title::versus_stage_picture)).a(1, kPictures);
    c.a(2, g.u8(sym::title::versus_stage_pictures + stage_index(g))).call(g.u32(word));
}

}  // namespace

// () 1 when both players are ready.
void versus_both_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t words = sym::title::versus_ready_words;
    g.ret(g.u32(words) == 1 && g.u32(words + 4) == 1 ? 1 : 0);
}

// () Clears the panel texts of text slots 0 to 9.
void versus_text_slots_clear(uint8_t* rdram, MipsContext* ctx) {
    for (uint32_t slot = 0; slot < 10; slot++) {
        call(rdram, ctx, sym::text_slot_compose, slot, 0, 0, sym::title::versus_empty_text);
    }
}

// () The lines of both panels fade with their turn.
void versus_panels_alpha_all(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::title::versus_panel_alpha, 0);
    call(rdram, ctx, sym::title::versus_panel_alpha, 1);
}

// (process, objects) Builds the screen: music, kind slots, backdrop, the two
// player processes and previews, heading sprites and the frame.
void versus_setup_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, 2 * kDescriptorSize + 8);
    const uint32_t model_descriptor = frame.addr(0), descriptor = frame.addr(kDescriptorSize);
    const uint32_t counter = frame.addr(2 * kDescriptorSize);
    copy_descriptor(g, sym::spawn_model_object_descriptor, model_descriptor);
    copy_descriptor(g, sym::spawn_slot_object_descriptor, descriptor);

    call(rdram, ctx, sym::sound_play_channel, kMusic);
    for (uint32_t i = 0; i < 2; i++) {
        g.w8(sym::title::versus_fighter_counts + i, call(rdram, ctx, sym::player_bitset_count, i));
        g.w8(sym::title::two_player_selection + i, 0);
        g.w32(sym::title::versus_ready_words + 4 * i, 0);
    }
    for (uint32_t kind : {0x10u, 0x2000u, 0x4000u, 0x200u}) call(rdram, ctx, sym::kind_slot_spawn, kind);

    // The backdrop: two objects with their slot data.
    g.w32(descriptor + kDescriptorPriority, static_cast<uint32_t>(-3));
    create_in_groups(rdram, ctx, process, descriptor, 0x2000);
    list_objects(rdram, ctx, process);
    g.w32(slot_record(g, listed(g, 0)) + kSlotData, sym::title::versus_backdrop_slot_data);
    create_in_groups(rdram, ctx, process, descriptor, 0x4000);
    list_objects(rdram, ctx, process);
    g.w32(slot_record(g, listed(g, 1)) + kSlotData, sym::title::versus_backdrop_slot_data + 0x48);

    for (uint32_t i = 0; i < 2; i++) kind_slot_place(rdram, ctx, i);

    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t player =
            call(rdram, ctx, sym::process_create_child, process, sym::title::versus_player_descriptor);
        g.w32(sym::title::two_player_processes + 4 * i, player);
        if (player != 0) g.w8(player + kPlayer, i);
    }
    for (uint32_t i = 0; i < 2; i++) {
        GuestCall c(rdram, ctx);
        c.a(0, g.u32(kSceneRoot));
        for (uint32_t w = 0; w < 5; w++) c.a(1 + w, g.u32(sym::title::versus_preview_descriptor + 4 * w));
        const uint32_t preview = c.a(6, kPreviewLayer).call(sym::process_spawn).v0();
        if (preview != 0) g.w8(preview + kPlayer, i);
    }
    for (uint32_t i = 0; i < 4; i++) g.w8(sym::title::two_player_light_flags + i, 0);
    call(rdram, ctx, sym::process_create_child, process, sym::title::versus_extra_descriptor);

    g.w8(counter, 0);
    heading_sprite(rdram, ctx, process, counter, 144, 25, 32, 12, 27);
    heading_sprite(rdram, ctx, process, counter, 122, 40, 16, 10, 3);
    heading_sprite(rdram, ctx, process, counter, 182, 40, 16, 11, 13);

    // The frame around the screen.
    create_in_groups(rdram, ctx, process, descriptor, 0x10);
    const uint32_t n = list_objects(rdram, ctx, process);
    call(rdram, ctx, sym::object_set_model_entry, process, n - 1, kPictures, 2);
    const uint32_t object = listed(g, n - 1);
    const uint32_t slot = slot_record(g, object);
    g.w32(slot + kSlotFlags, 257);
    g.w32(slot + kSlotData, sym::title::versus_frame_model_data | kSegmented);
    g.wf32(slot + 0x04, 160.0f);
    g.wf32(slot + 0x08, 120.0f);
    g.wf32(slot + 0x0C, -20.0f);
    g.w16(slot + kTurn, kOpen);
    for (uint32_t k = 0x18; k <= 0x20; k += 4) g.wf32(slot + k, 3.0f);
    set_rgb(rdram, ctx, sym::object_set_rgb, object, 0, 0, 0, 0);

    go(rdram, ctx, process, sym::title::versus_wait_players);
}

// (process, objects) Waits for both players; then turns both panels shut,
// storing the fighters and handicaps as each panel passes shut.
void versus_wait_players(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::title::versus_both_ready) == 0) return;
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t slot = slot_record(g, g.u32(sym::title::two_player_root_objects + 4 * i));
        const uint32_t angle = (g.u16(slot + kTurn) + kTurnStep) & 0xFFFF;
        g.w16(slot + kTurn, angle);
        if (angle <= kShut) continue;
        g.w16(slot + kTurn, kShut);
        for (uint32_t p = 0; p < 2; p++) {
            call(rdram, ctx, sym::location_id_set, p, g.u16(sym::title::two_player_kind + 2 * p));
            call(rdram, ctx, sym::side_bonus_add, p,
                 static_cast<uint32_t>(static_cast<int32_t>(g.s8(sym::title::versus_handicaps + p))));
        }
        go(rdram, ctx, process, sym::title::versus_stage_build);
    }
    call(rdram, ctx, sym::title::versus_panels_alpha_all);
    call(rdram, ctx, sym::title::versus_text_slots_clear);
}

// (process, objects) Ends the player processes and builds the stage choice:
// heading, stage picture and the two arrows.
void versus_stage_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestFrame frame(ctx, kDescriptorSize);
    const uint32_t descriptor = frame.addr();
    copy_descriptor(g, sym::stage_arrow_object_descriptor, descriptor);
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t player = g.u32(sym::title::two_player_processes + 4 * i);
        if (player != 0) call(rdram, ctx, sym::process_destroy, player);
    }
    call(rdram, ctx, sym::text_slot_compose, 0, 2000, 124, sym::title::versus_stage_heading);

    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, 0x2004).a(2, 128).a(3, 141);
    for (uint32_t k = 4; k < 8; k++) c.a(k, 32);
    c.a(8, 0).a(9, 0).a(10, 0).a(11, kPictures).a(12, 13).a(13, kPictures).a(14, 14).call(sym::ui_sprite_create_dual);
    const uint32_t k = list_objects(rdram, ctx, process);
    const uint32_t picture = listed(g, k - 1);
    g.w32(sym::title::versus_stage_picture, picture);
    g.wf32(slot_record(g, picture) + 0x34, 2.0f);
    g.wf32(slot_record(g, picture) + 0x38, 2.0f);

    for (uint32_t i = 0; i < 2; i++) {
        create_in_groups(rdram, ctx, process, descriptor, 0x10);
        list_objects(rdram, ctx, process);
        call(rdram, ctx, sym::object_set_model_entry, process, k + i, kPictures, 3);
        const uint32_t arrow = listed(g, k + i);
        const uint32_t slot = slot_record(g, arrow);
        g.w32(slot + kSlotFlags, g.u32(slot + kSlotFlags) | 0x300);
        g.w32(slot + kSlotData, sym::title::versus_arrow_model_data | kSegmented);
        g.wf32(slot + 0x04, static_cast<float>(202 - 84 * static_cast<int32_t>(i)));
        g.wf32(slot + 0x08, 173.0f);
        g.wf32(slot + 0x0C, 0.0f);
        g.w16(slot + kTurn, kOpen);
        g.w16(slot + 0x14, (i * 4096) & 0x1FFF);
        const float scale = g.F(sym::title::versus_arrow_scale);
        for (uint32_t f = 0x18; f <= 0x20; f += 4) g.wf32(slot + f, scale);
        set_rgb(rdram, ctx, sym::object_set_rgb, arrow, 255, 207, 207, 255);
        call(rdram, ctx, sym::object_set_rgb2, arrow, 255, 32, 32);
        if (i == 0) g.w32(sym::title::two_player_arrow_objects, arrow);
    }
    g.w8(process + kPlayer, 1 - g.u8(sym::title::versus_last_ready));
    go(rdram, ctx, process, sym::title::versus_stage_select);
}

// (process, objects) The stage choice, each frame, from both controllers.
void versus_stage_select(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t stick = pad_directions(g, 0) | pad_directions(g, 1);
    const uint32_t buttons = pad_presses(g, 0) | pad_presses(g, 1);
    uint32_t index = stage_index(g);
    bool stepped = true;
    if (stick & kStickRight) {
        index = index == kStages - 1 ? 0 : index + 1;
    } else if (stick & kStickLeft) {
        index = index == 0 ? kStages - 1 : index - 1;
    } else if (buttons & kA) {
        call(rdram, ctx, sym::sound_play, kSoundConfirm);
        g.w16(process + kDelay, kLeaveDelay);
        call(rdram, ctx, sym::sound_play, kSoundLeave);
        go(rdram, ctx, process, sym::title::versus_battle_start);
        return;
    } else {
        stepped = false;
    }
    if (stepped) {
        g.w8(sym::title::versus_stage_index, index);
        call(rdram, ctx, sym::sound_play, kSoundStep);
        stage_picture_routine(rdram, ctx, sym::title::versus_picture_change_routine);
        go(rdram, ctx, process, sym::title::versus_stage_picture_step);
    }
    GuestCall c(rdram, ctx);
    c.a(0, 1).a(1, 2000).a(2, 205).a(3, sym::title::versus_stage_number_text).a(4, (index & 0xFF) + 1);
    c.call(sym::text_slot_compose);
}

// (process, objects) The stage picture fades in after a change; input waits.
void versus_stage_picture_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t alpha = slot_record(g, g.u32(sym::title::versus_stage_picture)) + 11;
    const uint32_t a = g.u8(alpha);
    if (a <= kPictureAlphaTop) {
        g.w8(alpha, a + kPictureStepAlpha);
        return;
    }
    g.w8(alpha, 0);
    stage_picture_routine(rdram, ctx, sym::title::versus_picture_apply_routine);
    go(rdram, ctx, process, sym::title::versus_stage_select);
}

// (process, objects) After the delay, changes the scene to the chosen stage;
// a refused request is made again the next frame.
void versus_battle_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (!delay_done(g, g.a0())) return;
    scene_change(rdram, ctx, kStageKind, g.u16(sym::title::versus_stage_scenes + 2 * stage_index(g)));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(versus_both_ready, 0x38),
    QV_FN(versus_text_slots_clear, 0x58),
    QV_FN(versus_panels_alpha_all, 0x40),
    QV_FN(versus_setup_start, 0x6D0),
    QV_FN(versus_wait_players, 0x128),
    QV_FN(versus_stage_build, 0x354),
    QV_FN(versus_stage_select, 0x17C),
    QV_FN(versus_stage_picture_step, 0x94),
    QV_FN(versus_battle_start, 0x6C))
// clang-format on

}  // namespace game::title::versus::setup
