// Skipping a scene with START and leaving it. The engine's frame handler asks
// every frame whether a skip is pressed and allowed; a skip fades the screen
// to black, ends the whole timeline and goes on to the exit. Every scene,
// skipped or played to its end, leaves through the exit transition here: it
// picks the next scene from the running timeline and requests the scene
// transition, after which the engine process idles.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace scene_skip_exit_detail {

// Fields of game_state.
constexpr uint32_t kNextScene = 0x04;   // u16 scene index of the next scene (area * 10 + part)
constexpr uint32_t kExitWord = 0x06;    // u16 word handed to the next scene
constexpr uint32_t kFadeMode = 0x15D;   // byte: mode of the screen fade
constexpr uint32_t kFadeBusy = 0x164;   // byte: non-zero while a screen fade runs
constexpr uint32_t kTitleMode = 0x34D;  // byte: 1 while the title screen's mode holds

constexpr uint32_t kFadeModeBlocksSkip = 0x80;
constexpr uint32_t kPadPressed = 0x04;  // u16 of controller 0's pad record: newly pressed buttons
constexpr uint32_t kStart = 0x1000;

constexpr uint32_t kExitSound = 1;

// The skip's fade to black: 15 steps, mode 1.
constexpr uint32_t kSkipFadeSteps = 15, kSkipFadeMode = 1;

// Exits that do not depend on the timeline.
constexpr uint32_t kKind1ExitScene = 115, kKind1ExitKind = 2;
constexpr uint32_t kTitleExitScene = 194;
constexpr uint32_t kExitKind = 15, kFadeInPlain = 1, kFadeInStyle6 = 6, kFadeOutStyle = 6;

// The timeline that replaces a skipped one, or -1 when it has none.
int32_t skip_successor(int32_t timeline) {
    switch (timeline) {
        case 4: return 5;
        case 9: return 10;
        case 11: return 12;
        case 12: return 13;
        case 14: return 15;
        case 15: return 16;
        case 16: return 17;
        case 21: return 18;
        case 22: return 23;
        default: return -1;
    }
}

struct Transition {
    uint32_t kind, fade_in, fifth;
};

Transition transition_of(int32_t timeline) {
    switch (timeline) {
        case 7: return {kExitKind, kFadeInStyle6, 0};
        case 8: return {29, kFadeInStyle6, 2};
        case 4:
        case 9:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16:
        case 17:
        case 19:
        case 21:
        case 22:
        case 23:
        case 24:
        case 27: return {kExitKind, kFadeInStyle6, 2};
        default: return {kExitKind, kFadeInPlain, 2};
    }
}

// The scene manager's transition request (its result is not looked at).
void request_transition(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene, uint32_t fade_in,
                        uint32_t fifth) {
    GuestCall(rdram, ctx)
        .a(0, kind)
        .a(1, scene)
        .a(2, fade_in)
        .a(3, kFadeOutStyle)
        .stack(4, fifth)
        .call(sym::func_8012FE50_1028620);
}

// The word of a per-timeline exit table for the running timeline.
uint32_t exit_table_word(const Guest& g, uint32_t table) {
    return g.u32(table + 4 * g.u32(sym::scene_script::timeline_index));
}

}  // namespace scene_skip_exit_detail

// Skip: starts the fade to black under the engine process.
void scene_engine_skip_fade_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(sym::frame_hold_word, 0);
    GuestCall(rdram, ctx)
        .a(0, process)
        .a(1, 0)
        .a(2, 0)
        .a(3, 0)
        .stack(4, kSkipFadeSteps)
        .stack(5, 0)
        .stack(6, kSkipFadeMode)
        .call(sym::script_library::scene_fade_start);
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::scene_engine_skip_wait_handler);
}

// Skip: once the fade has finished, clears the message windows and ends the
// timeline; the phase-end handlers then go straight to the exit.
void scene_engine_skip_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u8(sym::game_state + kFadeBusy) != 0) return;
    call(rdram, ctx, sym::message_windows_reset);
    call(rdram, ctx, sym::scene_script::scene_skip_finish);
    call(rdram, ctx, sym::process_goto, process, sym::scene_script::scene_engine_phase_end_handler);
}

// Requests the next scene: by the way the scene was entered, the title mode
// and the running timeline.
void scene_exit_transition(uint8_t* rdram, MipsContext* ctx) {
    if (call(rdram, ctx, sym::scene_script::scene_transition_kind_is_1) != 0) {
        call(rdram, ctx, sym::scene_script::scene_exit_kind1);
    } else if (call(rdram, ctx, sym::scene_script::scene_title_mode_is_set) != 0) {
        call(rdram, ctx, sym::scene_script::scene_exit_title_mode);
    } else {
        call(rdram, ctx, sym::scene_script::scene_exit_normal);
    }
}

// -> 1 when START is newly pressed and skipping was already possible at the
// previous call; otherwise remembers whether skipping is possible now (no
// fade of the blocking mode, no scene fade-out pending) and answers 0.
void scene_skip_pressed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    uint32_t possible = 0;
    if ((g.u8(sym::game_state + kFadeMode) & kFadeModeBlocksSkip) == 0 && g.u16(sym::frame_hold_word) == 0) {
        possible = 1;
    }
    if (g.u32(sym::scene_script::skip_armed) != 0 && possible != 0 &&
        (g.u16(sym::pad_record + kPadPressed) & kStart) != 0) {
        g.ret(1);
        return;
    }
    g.w32(sym::scene_script::skip_armed, possible);
    g.ret(0);
}

// -> 0 in timelines 9 and 10 and while a scene actor holds the skip off, else 1.
void scene_skip_allowed(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t timeline = g.s32(sym::scene_script::timeline_index);
    if (timeline == 9 || timeline == 10) {
        g.ret(0);
        return;
    }
    g.ret(call(rdram, ctx, sym::scene_script::scene_actors_hold_skip) != 0 ? 0 : 1);
}

// -> 1 when scene actor 09, 06 or 21 (asked in this order, up to the first
// that answers) reports a non-zero state.
void scene_actors_hold_skip(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t state_of : {sym::scene_script::scene_actor09_get_state, sym::scene_script::scene_actor06_get_state,
                              sym::scene_script::scene_actor21_get_state}) {
        if (call(rdram, ctx, state_of) != 0) {
            g.ret(1);
            return;
        }
    }
    g.ret(0);
}

// Ends the timeline after a skip, whatever phases remain.
void scene_skip_finish(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::scene_script::scene_phase_reset);
    g.w32(sym::scene_script::scene_finished, 1);
}

// -> 1 when the scene was entered by a transition of kind 1.
void scene_transition_kind_is_1(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(call(rdram, ctx, sym::scene_transition_kind) == 1 ? 1 : 0);
}

void scene_title_mode_is_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::game_state + kTitleMode) == 1 ? 1 : 0);
}

// -> 1 for the timelines that keep their own exit in title mode when played
// to their end.
void scene_timeline_keeps_exit(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    switch (static_cast<int32_t>(g.a0())) {
        case 4:
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16: g.ret(1); break;
        default: g.ret(0); break;
    }
}

// a0 = address of a timeline index: moves it along its skip chain to the
// chain's last timeline, so that a skipped scene also skips those after it.
void func_801C039C_11CA9BC(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    const uint32_t at = g.a0();
    for (int32_t next = skip_successor(g.s32(at)); next >= 0; next = skip_successor(g.s32(at))) {
        g.w32(at, static_cast<uint32_t>(next));
    }
}

// The exit's sound, and the frame and controller state put back.
void scene_exit_prepare(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::func_80020744_21344, kExitSound);
    g.w16(sym::engine_core_word, 0);
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
}

// A scene entered by transition kind 1 always leaves for scene 115.
void scene_exit_kind1(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::scene_script::scene_exit_prepare);
    g.w16(sym::game_state + kNextScene, kKind1ExitScene);
    request_transition(rdram, ctx, kKind1ExitKind, kKind1ExitScene, kFadeInPlain, 0);
}

// In title mode only the listed timelines played to their end keep their
// exit; everything else goes to scene 194.
void scene_exit_title_mode(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    if (g.u32(sym::scene_script::scene_skipped) == 0 &&
        call(rdram, ctx, sym::scene_script::scene_timeline_keeps_exit, g.u32(sym::scene_script::timeline_index)) == 1) {
        call(rdram, ctx, sym::scene_script::scene_exit_set_scene);
        call(rdram, ctx, sym::scene_script::scene_exit_set_word);
        call(rdram, ctx, sym::scene_script::func_801C0914_11CAF34);
        return;
    }
    call(rdram, ctx, sym::scene_script::scene_exit_prepare);
    g.w16(sym::game_state + kNextScene, kTitleExitScene);
    request_transition(rdram, ctx, kExitKind, kTitleExitScene, kFadeInPlain, 2);
}

// The exit of the running timeline; a skipped scene first follows its skip chain.
void scene_exit_normal(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u32(sym::scene_script::scene_skipped) == 0) {
        call(rdram, ctx, sym::scene_script::scene_exit_set_scene);
    } else {
        call(rdram, ctx, sym::scene_script::scene_exit_prepare);
        call(rdram, ctx, sym::scene_script::scene_exit_set_scene_skipped);
    }
    call(rdram, ctx, sym::scene_script::scene_exit_set_word);
    call(rdram, ctx, sym::scene_script::func_801C0914_11CAF34);
}

void scene_exit_set_scene(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    g.w16(sym::game_state + kNextScene, exit_table_word(g, sym::scene_script::scene_exit_scene_table));
}

void scene_exit_set_scene_skipped(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::scene_script::func_801C039C_11CA9BC, sym::scene_script::timeline_index);
    call(rdram, ctx, sym::scene_script::scene_exit_set_scene);
}

void scene_exit_set_word(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    g.w16(sym::game_state + kExitWord, exit_table_word(g, sym::scene_script::scene_exit_word_table));
}

// Requests the transition to the scene in game_state +0x04 with the kind,
// fade-in style and fifth argument of the running timeline.
void func_801C0914_11CAF34(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_skip_exit_detail;
    Guest g(rdram, ctx);
    const Transition t = transition_of(g.s32(sym::scene_script::timeline_index));
    request_transition(rdram, ctx, t.kind, g.u16(sym::game_state + kNextScene), t.fade_in, t.fifth);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_engine_skip_fade_handler, 0x5C),
    QV_FN(scene_engine_skip_wait_handler, 0x4C),
    QV_FN(scene_exit_transition, 0x60),
    QV_FN(scene_skip_pressed, 0x64),
    QV_FN(scene_skip_allowed, 0x60),
    QV_FN(scene_actors_hold_skip, 0x64),
    QV_FN(scene_skip_finish, 0xA8),
    QV_FN(scene_transition_kind_is_1, 0x24),
    QV_FN(scene_title_mode_is_set, 0x14),
    QV_FN(scene_timeline_keeps_exit, 0x68),
    QV_FN(func_801C039C_11CA9BC, 0x9C),
    QV_FN(scene_exit_prepare, 0x2C),
    QV_FN(scene_exit_kind1, 0x48),
    QV_FN(scene_exit_title_mode, 0x8C),
    QV_FN(scene_exit_normal, 0x58),
    QV_FN(scene_exit_set_scene, 0x24),
    QV_FN(scene_exit_set_scene_skipped, 0x40),
    QV_FN(scene_exit_set_word, 0x24),
    QV_FN(func_801C0914_11CAF34, 0x11C))
// clang-format on

}  // namespace game::scene_script
