// The title root process: the title screen's attract sequence. It opens the
// screen behind the veil on a first camera shot, cuts under the veil to a
// second shot, shows the prompt, and then hands a confirm press to the title
// menu or, when nobody presses, starts a demo scene.
#include "attract.h"

namespace game::title::attract {

namespace {

constexpr uint32_t kCameraObject = sym::game_state + 0xE8;
constexpr uint32_t kEye = 0x30, kLookAt = 0x3C;  // camera record: x, y, z floats each
constexpr uint32_t kSettings = sym::game_state + 0x17;
constexpr uint8_t kSettingDefaults[] = {0, 1, 1, 0, 1, 1};

// The first and the second shot's child words.
constexpr uint32_t kFirstShotA = sym::title::title_child_slots + 0;
constexpr uint32_t kFirstShotB = sym::title::title_child_slots + 4;
constexpr uint32_t kSecondShotA = sym::title::title_child_slots + 8;
constexpr uint32_t kSecondShotB = sym::title::title_child_slots + 12;

constexpr uint32_t kFirstShotId = 517, kDriftShotId = 537, kSecondShotId = 555;
constexpr uint32_t kSlantAngle = 614;  // 13-bit angle whose tangent slants the first look-at
constexpr uint32_t kTitleSound = 135;
constexpr uint32_t kDemoSound = 8;
constexpr uint32_t kVeilEntryStep = 100, kVeilCloseStep = 3;
constexpr uint32_t kVeilOpenStep = static_cast<uint32_t>(-3);
constexpr uint32_t kIdleFrames = 450, kPromptDelay = 48, kPromptFrames = 900, kMenuLinesDelay = 30;
constexpr uint32_t kPromptY = 162, kConfirmStyle = 4;
constexpr uint32_t kPanelCyclePhases = 0x1800;

void settings_reset(const Guest& g) {
    for (uint32_t i = 0; i < sizeof kSettingDefaults; i++) g.w8(kSettings + i, kSettingDefaults[i]);
}

bool confirm_pressed(uint8_t* rdram, MipsContext* ctx) { return (pad_pressed(rdram, ctx) & kConfirm) != 0; }

uint32_t veil_state(const Guest& g) { return g.u8(sym::title::D_801CC8CC); }

// camera_set_shot with the title's fixed arguments around the two points.
void set_shot(uint8_t* rdram, MipsContext* ctx, uint32_t record, uint32_t id, uint32_t process, const float eye[3],
              const float look_at[3]) {
    GuestCall c(rdram, ctx);
    c.a(0, record).a(1, id).a(2, process).a(3, 0);
    c.stack(4, 1).stackf(5, 3.0f);
    for (unsigned i = 0; i < 3; i++) c.stackf(6 + i, eye[i]);
    c.stackf(9, 3.0f);
    for (unsigned i = 0; i < 3; i++) c.stackf(10 + i, look_at[i]);
    c.stackf(13, 0.0f).stackf(14, 30.0f).stack(15, 0xFFFFFFFF).stack(16, 0xFFFFFFFF);
    c.call(sym::camera_set_shot);
}

void create_child(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t descriptor, uint32_t word) {
    Guest g(rdram, ctx);
    g.w32(word, call(rdram, ctx, sym::process_create_child, process, descriptor));
}

// One frame of a countdown: the counter drops by one while above 0; true once
// it is 0.
bool count_down(const Guest& g, uint32_t process) {
    uint32_t n = g.u16(process + kCounter);
    if (n != 0) g.w16(process + kCounter, --n);
    return n == 0;
}

}  // namespace

// () -> controller 0's newly pressed buttons, auto-repeat included.
void title_pad_pressed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(pad_presses(g));
}

// () -> controller 0's newly set stick directions.
void title_stick_pressed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(pad_directions(g));
}

// () The title's defaults of the six setting bytes of the game state.
void title_settings_reset(uint8_t* rdram, MipsContext* ctx) { settings_reset(Guest(rdram, ctx)); }

// () -> 1 when the sprite panel process exists: it starts its colour cycle.
void title_panel_cycle_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t panel = g.u32(sym::title::title_sprite_panel_process);
    if (panel == 0) {
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::pulse_phases_set, kPanelCyclePhases);
    g.w16(panel + kCounter, 0);
    go(rdram, ctx, panel, sym::title::title_logo_flash);
    g.ret(1);
}

// () -> 1 when there was a title root: the veil and the root with all its
// children and objects go.
void title_root_destroy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t root = g.u32(sym::title::title_root_process);
    if (root == 0) {
        g.ret(0);
        return;
    }
    if (const uint32_t veil = g.u32(sym::title::title_veil_process)) call(rdram, ctx, sym::process_destroy, veil);
    call(rdram, ctx, sym::process_destroy, root);
    g.w32(sym::title::title_veil_process, 0);
    g.w32(sym::title::title_root_process, 0);
    g.ret(1);
}

// (process, objects) Closes the veil at once; when it is opaque, sets up the
// first shot with its children and opens the veil over it.
void title_root_setup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float sin = GuestCall(rdram, ctx).a(0, kSlantAngle).call(sym::angle_sin).f0();
    const float cos = GuestCall(rdram, ctx).a(0, kSlantAngle).call(sym::angle_cos).f0();
    const float t = sin / cos;
    g.w32(sym::title::title_root_process, process);
    call(rdram, ctx, sym::title::title_veil_spawn, kVeilEntryStep);
    if (veil_state(g) != kVeilClosed) return;

    call(rdram, ctx, sym::kind_slot_spawn, 256);
    create_child(rdram, ctx, process, sym::title::title_sprite_panel_descriptor,
                 sym::title::title_sprite_panel_process);
    create_child(rdram, ctx, process, sym::title::title_first_shot_a_descriptor, kFirstShotA);
    create_child(rdram, ctx, process, sym::title::title_first_shot_b_descriptor, kFirstShotB);
    const float eye[3] = {10.0f, 0.0f, 2.0f};
    const float look_at[3] = {0.0f, 10.0f * t, 2.0f};
    set_shot(rdram, ctx, sym::title::title_first_shot, kFirstShotId, process, eye, look_at);
    call(rdram, ctx, sym::title::title_veil_fade_out, kVeilOpenStep);
    g.w16(process + kCounter, 0);
    settings_reset(g);
    up_down_auto_repeat(rdram, ctx);
    call(rdram, ctx, sym::sound_play_channel, kTitleSound);
    go(rdram, ctx, process, sym::title::title_idle_state);
}

// (process, objects) The first shot drifts along z; a confirm opens the menu.
// After 450 frames a veil closes, and once it is opaque the second shot comes.
void title_idle_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (confirm_pressed(rdram, ctx)) go(rdram, ctx, process, sym::title::title_menu_skip_intro);

    const uint32_t rec = g.u32(g.u32(kCameraObject) + kModelRecord);
    const float k = g.F(sym::title::title_shot_drift);
    const float z = k + g.f32(rec + kLookAt + 8);
    const float eye[3] = {g.f32(rec + kEye), g.f32(rec + kEye + 4), z};
    const float look_at[3] = {g.f32(rec + kLookAt), g.f32(rec + kLookAt + 4), z};
    set_shot(rdram, ctx, sym::title::title_drift_shot, kDriftShotId, process, eye, look_at);

    const uint32_t n = (g.u16(process + kCounter) + 1) & 0xFFFF;
    g.w16(process + kCounter, n);
    if (n == kIdleFrames) call(rdram, ctx, sym::title::title_veil_spawn, kVeilCloseStep);
    if (veil_state(g) == kVeilClosed) go(rdram, ctx, process, sym::title::title_second_shot_state);
}

// (process, objects) Under the opaque veil: the first shot's children go, the
// second shot and its children come, and the veil opens again.
void title_second_shot_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t word : {kFirstShotA, kFirstShotB}) {
        if (const uint32_t child = g.u32(word)) call(rdram, ctx, sym::process_destroy, child);
    }
    g.w32(kFirstShotA, 0);
    g.w32(kFirstShotB, 0);
    const float eye[3] = {0.0f, 120.0f, -22.0f};
    const float look_at[3] = {0.0f, 42.5f, 0.0f};
    set_shot(rdram, ctx, sym::title::title_second_shot, kSecondShotId, process, eye, look_at);
    create_child(rdram, ctx, process, sym::title::title_second_shot_a_descriptor, kSecondShotA);
    create_child(rdram, ctx, process, sym::title::title_second_shot_b_descriptor, kSecondShotB);
    call(rdram, ctx, sym::title::title_veil_fade_out, kVeilOpenStep);
    call(rdram, ctx, sym::title::title_panel_cycle_start);
    go(rdram, ctx, process, sym::title::title_wait_veil_clear_state);
}

// (process, objects) Waits for the veil to be gone; a confirm opens the menu.
void title_wait_veil_clear_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (confirm_pressed(rdram, ctx)) go(rdram, ctx, process, sym::title::title_menu_skip_intro);
    if (veil_state(g) == kVeilNone) {
        g.w16(process + kCounter, kPromptDelay);
        go(rdram, ctx, process, sym::title::title_prompt_delay_state);
    }
}

// (process, objects) 48 frames, then the prompt line; a confirm opens the menu.
void title_prompt_delay_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (confirm_pressed(rdram, ctx)) go(rdram, ctx, process, sym::title::title_menu_skip_intro);
    if (count_down(g, process)) {
        g.w16(process + kCounter, kPromptFrames);
        compose(rdram, ctx, 0, kCentred, kPromptY, sym::title::title_prompt_text);
        go(rdram, ctx, process, sym::title::title_prompt_state);
    }
}

// (process, objects) The prompt: a confirm leads on to the menu lines with
// the counter at 30; 900 frames without one start the next demo scene.
void title_prompt_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (confirm_pressed(rdram, ctx)) {
        compose(rdram, ctx, 0, kCentred, kPromptY, sym::title::title_confirm_text, kConfirmStyle);
        // The panel process is missing when the pool was empty at set-up.
        if (const uint32_t panel = g.u32(sym::title::title_sprite_panel_process)) {
            go(rdram, ctx, panel, sym::title::title_logo_slide_up);
        }
        go(rdram, ctx, process, sym::title::title_menu_delayed_open);
        // The menu lines state starts its own countdown from 30.
        g.w16(process + kCounter, kMenuLinesDelay);
        return;
    }
    if (count_down(g, process)) {
        call(rdram, ctx, sym::sound_play, kDemoSound);
        call(rdram, ctx, sym::title::title_demo_start);
        go(rdram, ctx, process, sym::title::title_empty_handler);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(title_panel_cycle_start, 0x5C),
    QV_FN(title_root_destroy, 0x58),
    QV_FN(title_settings_reset, 0x2C),
    QV_FN(title_pad_pressed, 0xC),
    QV_FN(title_stick_pressed, 0xC),
    QV_FN(title_root_setup, 0x1BC),
    QV_FN(title_idle_state, 0x11C),
    QV_FN(title_second_shot_state, 0x140),
    QV_FN(title_wait_veil_clear_state, 0x64),
    QV_FN(title_prompt_delay_state, 0x84),
    QV_FN(title_prompt_state, 0xB0))
// clang-format on

}  // namespace game::title::attract
