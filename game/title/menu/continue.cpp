// Continue from the title: the save screen until a slot is loaded, the name of
// the save's area faded in and held, and the transition into the saved scene;
// and the title save screen, which runs the full save/load flow and leaves to
// one of two scenes.
#include "menu.h"

namespace game::title::menu {

namespace {

constexpr uint32_t kNoArea = 255;
constexpr uint32_t kAreas = 11;
constexpr uint32_t kAreaNameFrames = 80;
constexpr uint32_t kAreaFadeStep = 8;
constexpr uint32_t kAreaNameY = 85;
constexpr uint32_t kSlowFade = 10;
constexpr uint32_t kSaveScreenFade = 20;
constexpr uint32_t kSaveShotId = 2099;

// The area-name sprite: image 552, frame 25 + the area's entry.
constexpr uint32_t kSpriteFlags = 102, kSpriteLeft = 32, kSpriteTop = 100, kSpriteWidth = 256, kSpriteHeight = 16;
constexpr uint32_t kAreaImages = 552, kAreaFirstFrame = 25;
constexpr uint32_t kSpriteShown = 256;

// Scene requests: (kind, scene).
constexpr uint32_t kLeftKind = 23, kTitleScene = 115;
constexpr uint32_t kNoAreaKind = 21, kNoAreaScene = 269;
constexpr uint32_t kContinueKind = 24;
constexpr uint32_t kSavedKind = 32, kSavedScene = 192;
constexpr uint32_t kScreenDone = 1, kScreenLeft = 2;

uint32_t entry_area(uint8_t* rdram, MipsContext* ctx) { return call(rdram, ctx, sym::file_select_entry_area) & 0xFF; }

}  // namespace

// (process, objects) Continue: the title's lettering and a backdrop go, the
// save screen's helper process is made and the player template is loaded. A
// word left at 0 by a failed creation holds nothing to destroy (destroying
// process 0 would put address 0 into the process pool).
void func_801C3CDC(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    save_screen_child_create(rdram, ctx, process);
    call(rdram, ctx, sym::player_template_load);
    go(rdram, ctx, process, sym::title::title_continue_prepare);
}

// (process, objects) Prepares the save screen.
void title_continue_prepare(uint8_t* rdram, MipsContext* ctx) {
    call_then_go(rdram, ctx, sym::load_screen_a_reset, sym::title::title_file_select);
}

// (process, objects) One frame of the save screen; a loaded slot goes on to
// the area name behind a slow fader, a left screen back to the title.
void title_file_select(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t r = call(rdram, ctx, sym::func_8013E850_1037020);
    if (r == 0) return;
    close_texts(rdram, ctx);
    if (r == kScreenDone) {
        call(rdram, ctx, sym::title::title_veil_spawn, kSlowFade);
        go(rdram, ctx, process, sym::title::title_area_name_open);
    } else if (r == kScreenLeft) {
        scene_request(rdram, ctx, kLeftKind, kTitleScene, 1, 1, 0);
        go(rdram, ctx, process, sym::title::func_801C40EC_11BDBBC);
    }
}

// (process, objects) Once the fader has closed: the area-name sprite of the
// save's area, or, for a save without area, the first scene at once.
void title_area_name_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::title::D_801CC8CC) != kFaderDone) return;
    const uint32_t area = entry_area(rdram, ctx);
    if (area == kNoArea) {
        scene_request(rdram, ctx, kNoAreaKind, kNoAreaScene, 6, 1, 0);
        go(rdram, ctx, process, sym::title::func_801C40EC_11BDBBC);
        return;
    }
    const uint32_t frame = area >= 1 && area <= kAreas ? g.u8(sym::title::title_area_sprite_table + area - 1) : 0;
    if (frame != 0) {
        GuestFrame scratch(ctx, 4);
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, scratch.addr()).a(2, kSpriteFlags).a(3, kSpriteLeft);
        c.a(4, kSpriteTop).a(5, kSpriteWidth).a(6, kSpriteHeight).a(7, 0).a(8, 0).a(9, 0);
        c.a(10, kAreaImages).a(11, frame + kAreaFirstFrame).call(sym::ui_sprite_create);
        call(rdram, ctx, sym::process_list_objects, process);
        g.w16(g.u32(sym::process_object_list) + kObjectU16_28, kSpriteShown);
    }
    go(rdram, ctx, process, sym::title::title_area_name_fade_in);
}

// (process, objects) The area name (the process's first display object) fades
// in by 8 a frame, its text with it. A process without display objects has
// nothing to fade: the name is held at full alpha at once.
void title_area_name_fade_in(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t object = g.u32(process + kFirstObject);
    const uint32_t alpha_at = object != 0 ? g.u32(object + kSlotRecord) + kSlotAlpha : 0;
    uint32_t alpha = object != 0 ? g.u8(alpha_at) + kAreaFadeStep : 256;
    if (alpha >= 256) {
        alpha = 255;
        if (object != 0) g.w8(alpha_at, alpha);
        g.w16(process + kTimer, kAreaNameFrames);
        go(rdram, ctx, process, sym::title::title_area_name_hold);
    } else {
        g.w8(alpha_at, alpha);
    }
    const uint32_t area = entry_area(rdram, ctx);
    const uint32_t name = area <= kAreas ? g.u8(sym::title::D_801CCAE0 + area) : 0;
    if (name != 0) compose(rdram, ctx, 0, kCentred, kAreaNameY, sym::title::title_area_name_text, 0, alpha, name);
}

// (process, objects) The name stays 80 frames, or until Confirm.
void title_area_name_hold(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (pad_pressed(rdram, ctx) & kConfirm) go(rdram, ctx, process, sym::title::title_continue_start);
    if (timer_ran_out(g, process)) go(rdram, ctx, process, sym::title::title_continue_start);
}

// (process, objects) Requests the saved scene and parks the process.
void title_continue_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    scene_request(rdram, ctx, kContinueKind, g.u16(kScene), 6, 1, 2);
    call(rdram, ctx, sym::actor_links_reset);
    destroy_held(rdram, ctx, sym::title::title_save_child);
    go(rdram, ctx, process, sym::title::func_801C40EC_11BDBBC);
}

// (process, objects) Once the fader has closed: the save screen's camera shot,
// the screen for two controllers and a backdrop, and the fader opens again.
void title_save_screen_open(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::title::D_801CC8CC) != kFaderDone) return;
    menu_camera_shot(rdram, ctx, sym::title::title_save_shot, kSaveShotId, process);
    call(rdram, ctx, sym::two_pak_screen_reset);
    g.w32(sym::title::title_menu_backdrops,
          call(rdram, ctx, sym::process_create_child, process, sym::title::title_second_shot_a_descriptor));
    call(rdram, ctx, sym::title::title_veil_fade_out, static_cast<uint32_t>(-static_cast<int32_t>(kSaveScreenFade)));
    go(rdram, ctx, process, sym::title::title_save_screen_await_fade);
}

// (process, objects) The save screen runs once the fader is gone.
void title_save_screen_await_fade(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::title::D_801CC8CC) == kFaderGone) go(rdram, ctx, process, sym::title::title_save_screen);
}

// (process, objects) One frame of the save flow; at its end the next scene.
void title_save_screen(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t r = call(rdram, ctx, sym::func_8013EFF0_10377C0);
    if (r != kScreenDone && r != kScreenLeft) return;
    close_texts(rdram, ctx);
    if (r == kScreenDone) {
        scene_request(rdram, ctx, kSavedKind, kSavedScene, 1, 1, 0);
    } else {
        scene_request(rdram, ctx, kLeftKind, kTitleScene, 1, 1, 0);
    }
    go(rdram, ctx, process, sym::title::func_801C59F4_11BF4C4);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(func_801C3CDC, 0x74),
    QV_FN(title_continue_prepare, 0x34),
    QV_FN(title_file_select, 0xA0),
    QV_FN(title_area_name_open, 0x124),
    QV_FN(title_area_name_fade_in, 0xD0),
    QV_FN(title_area_name_hold, 0x5C),
    QV_FN(title_continue_start, 0x78),
    QV_SHARED(func_801C40EC_11BDBBC, 0xC, parking_handler),
    QV_FN(title_save_screen_open, 0xEC),
    QV_FN(title_save_screen_await_fade, 0x34),
    QV_FN(title_save_screen, 0xB0),
    QV_SHARED(func_801C59F4_11BF4C4, 0xC, parking_handler))
// clang-format on

}  // namespace game::title::menu
