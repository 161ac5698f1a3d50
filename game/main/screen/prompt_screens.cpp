// Two screens that wait for the player: the button prompt, a blinking line
// that leads to scene 115 on a press and hands over to the next process after
// 6000 frames, and the timed text screen, one page that leads to scene 115 on
// a press or to scene 114 when nobody presses anything for 2,001 frames.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main::prompt_screens {

namespace {

constexpr uint32_t kSceneIndex = sym::game_state + 0x04;  // u16
constexpr uint32_t kGameFrames = sym::game_state + 0x30;  // u16, advanced by the pad dispatch
constexpr uint32_t kPressed = sym::pad_record + 0x04;     // u16: controller 1's newly pressed buttons
constexpr uint32_t kLeaveButtons = 0xF000;                // A, B, Z and Start
constexpr uint32_t kFrames = 0x3C;                        // u16 of the screen's process
constexpr uint32_t kPressScene = 115, kTimeOutScene = 114;

bool leave_pressed(const Guest& g) { return (g.u16(kPressed) & kLeaveButtons) != 0; }

// The scene transition request; a refused one is simply made again later.
void request(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene, uint32_t fade) {
    GuestCall c(rdram, ctx);
    c.a(0, kind).a(1, scene).a(2, fade).a(3, fade).a(4, 0).call(sym::func_8012FE50_1028620);
}

// Button prompt.
constexpr uint32_t kPromptBlinkBit = 0x10;
constexpr uint32_t kPromptX = 140, kPromptY = 80;
constexpr uint32_t kPromptKind = 2, kPromptFade = 2;  // white fades
constexpr uint32_t kPromptFrames = 6000;

// Timed text screen.
constexpr uint32_t kTimedX = 2000, kTimedY = 80, kTimedFormatValue = 10;
constexpr uint32_t kTimedPressKind = 5, kTimedOutKind = 6, kTimedFade = 1;
constexpr uint32_t kTimedFrames = 2001;

}  // namespace

// (process, objects) Shows the line that blinks every 16 game frames; a
// press of A, B, Z or Start asks for scene 115, and once the screen has
// counted more than 6000 frames the process hands over to the next one.
void button_prompt_handler(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t text =
        (g.u16(kGameFrames) & kPromptBlinkBit) != 0 ? sym::button_prompt_text_on : sym::button_prompt_text_off;
    call(rdram, ctx, sym::text_slot_compose, 0, kPromptX, kPromptY, text);
    if (leave_pressed(g)) {
        g.w16(kSceneIndex, kPressScene);
        request(rdram, ctx, kPromptKind, kPressScene, kPromptFade);
    }
    const uint32_t frames = g.u16(process + kFrames);
    if (frames > kPromptFrames) {
        call(rdram, ctx, sym::process_replace, process, sym::scene_handoff_descriptor);
        return;
    }
    g.w16(process + kFrames, frames + 1);
}

// (process, objects)
void timed_screen_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_goto, g.a0(), sym::timed_screen_show);
}

// (process, objects) Lays the page out once.
void timed_screen_show(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::text_slot_compose, 0, kTimedX, kTimedY, sym::timed_screen_text, kTimedFormatValue);
    call(rdram, ctx, sym::process_goto, process, sym::timed_screen_wait);
}

// (process, objects) A press of A, B, Z or Start asks for scene 115; from
// the 2,002nd frame on the screen asks for scene 114 every frame. Only the
// first request is taken; the scene change ends the process.
void timed_screen_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(kSceneIndex, kPressScene);
    if (leave_pressed(g)) request(rdram, ctx, kTimedPressKind, kPressScene, kTimedFade);
    const uint32_t frames = g.u16(process + kFrames);
    if (frames >= kTimedFrames) {
        g.w16(kSceneIndex, kTimeOutScene);
        request(rdram, ctx, kTimedOutKind, kTimeOutScene, kTimedFade);
    }
    g.w16(process + kFrames, frames + 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(button_prompt_handler, 0xD0),
    QV_FN(timed_screen_init, 0x28),
    QV_FN(timed_screen_show, 0x50),
    QV_FN(timed_screen_wait, 0xA8))
// clang-format on

}  // namespace game::main::prompt_screens
