// Leaving a battle: the countdown after the outcome, the scene that follows a
// battle left by a transition, the way back into the field with the release
// process that frees the battle's files, re-takes the shared load block for
// the field, reloads the companion module and clears the battle flag, and the
// save screen after the player's defeat in the second series mode.
#include <cstdint>

#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::battle {

namespace leave_detail {

using namespace ::game::battle::control;

constexpr uint32_t kReleaseLayer = 3;
constexpr int32_t kReleaseWaitFrames = 6;  // the release runs on the seventh call
constexpr uint32_t kFieldBlockSize = 0x1A000;
constexpr uint32_t kFileCompanion = 56;
constexpr uint32_t kReleaseMemoryLimit = 0x2000;
constexpr uint32_t kSoundClose = 1;

// The battle's files, released in this order. Releasing a file that is not
// loaded does nothing, so both arenas (271 and 273) and the extra file 272 are
// released whichever were loaded.
constexpr uint16_t kReleasedFiles[] = {272, 295, 297, 271, 273, 426, 427, 428, 429, 431,
                                       432, 433, 434, 435, 436, 437, 438, 439, 440};

// A fighter process's kind (u16).
constexpr uint32_t kFighterKind = 0x36;

// Scene transition kinds and the scenes that follow a battle.
constexpr uint32_t kTransitionBattle = 32;
constexpr uint32_t kTransitionField = 14;
constexpr uint32_t kSceneAfterBattle = 115;
constexpr uint32_t kSceneSeriesFinale = 194;
constexpr uint32_t kSceneSeriesEnd = 195;
constexpr uint32_t kFadeNextFight = 5;
constexpr uint32_t kFadePlain = 1;
constexpr uint32_t kFadeOpponentScene = 4;
constexpr uint32_t kSeriesFinaleMode = 2;
constexpr uint32_t kSeriesFinaleKind = 283;

// The scene that follows a battle outside a series against these opponents.
struct OpponentScene {
    uint16_t kind, scene;
};
constexpr OpponentScene kOpponentScenes[] = {{49, 241}, {328, 259}, {285, 246}, {286, 247}, {283, 254}};

// The save screen's text window after a defeat: window 8 and one value per
// letter of the key string.
constexpr uint32_t kSaveWindow = 8;
constexpr uint32_t kSaveWindowValues[] = {8, 8, 304, 224, 8, 0, 0, 0, 128, 0, 0, 0, 128};

uint32_t game_mode(const Guest& g) { return g.u16(kGameMode); }

bool leaves_by_transition(uint32_t mode) { return mode == kModeEnemyScene || is_versus(mode) || mode == kModeComputer; }

void request_scene(uint8_t* rdram, MipsContext* ctx, uint32_t kind, uint32_t scene, uint32_t fade) {
    GuestCall c(rdram, ctx);
    c.a(0, kind).a(1, scene).a(2, fade).a(3, fade).stack(4, 0).call(sym::func_8012FE50_1028620);
}

// process_spawn with the descriptor's five words passed by value and the layer
// in the next stack word; v0 the process or 0.
uint32_t spawn(uint8_t* rdram, MipsContext* ctx, uint32_t caller, uint32_t descriptor, uint32_t layer) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, caller).a(1, g.u32(descriptor)).a(2, g.u32(descriptor + 4)).a(3, g.u32(descriptor + 8));
    c.stack(4, g.u32(descriptor + 12)).stack(5, g.u32(descriptor + 16)).stack(6, layer);
    return c.call(sym::process_spawn).v0();
}

}  // namespace leave_detail

// (process) The countdown after the outcome (entered with 30 in +0xB0: the
// 31st call goes on). Then the modes left by a transition go to the exit
// scene; the others give the player back to the field, end the control
// process and spawn the release process. When no release process could be
// spawned nothing is written through the missing process.
void battle_control_exit_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(sym::battle_phase, kPhaseLeaving);
    const int32_t left = g.s16(process + kEndCounter) - 1;
    g.w16(process + kEndCounter, static_cast<uint32_t>(left));
    if (static_cast<int16_t>(left) >= 0) return;

    if (leaves_by_transition(game_mode(g))) {
        call(rdram, ctx, sym::alarm_silence);
        g.w16(sym::engine_core_word, 0);
        call(rdram, ctx, sym::pad_reset_auto_repeat_all);
        g.w16(process + kEndCounter, 0);
        call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_exit_scene);
        return;
    }
    call(rdram, ctx, sym::encounter_end, process);
    call(rdram, ctx, sym::process_destroy, process);
    const uint32_t release = spawn(rdram, ctx, process, sym::battle::battle_release_descriptor, kReleaseLayer);
    if (release != 0) g.w16(release + kEndCounter, 0);
}

// (process) Requests the scene that follows the battle and ends the control
// process: in a series the next opponent's fight or the series' end, outside
// one the scene of the opponent's kind or the field's scene 115. The series
// index is counted on even when the series ends.
void battle_control_exit_scene(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t series = sym::battle_series_block;
    const uint32_t series_mode = g.u8(series + kSeriesMode);
    if (series_mode != 0) {
        const uint32_t index = (g.u8(series + kSeriesIndex) + 1) & 0xFFu;
        g.w8(series + kSeriesIndex, index);
        if (index < g.u16(series + kSeriesLength)) {
            call(rdram, ctx, sym::start_location_choose);
            const uint32_t scene = call(rdram, ctx, sym::start_location_scene) & 0xFFFFu;
            request_scene(rdram, ctx, kTransitionBattle, scene, kFadeNextFight);
        } else if (g.u8(series + kSeriesFlag) != 0 && series_mode == kSeriesFinaleMode &&
                   g.u16(series + kSeriesOpponentKind) == kSeriesFinaleKind) {
            request_scene(rdram, ctx, kTransitionBattle, kSceneSeriesFinale, kFadePlain);
        } else {
            request_scene(rdram, ctx, kTransitionBattle, kSceneSeriesEnd, kFadePlain);
        }
    } else {
        // Without an opponent process the battle leaves as after any other kind.
        const uint32_t opponent = g.u32(kOpponentFighterPtr);
        const uint32_t kind = opponent == 0 ? 0 : g.u16(opponent + kFighterKind);
        bool requested = false;
        for (const OpponentScene& o : kOpponentScenes) {
            if (o.kind != kind) continue;
            request_scene(rdram, ctx, kTransitionBattle, o.scene, kFadeOpponentScene);
            requested = true;
            break;
        }
        if (!requested) request_scene(rdram, ctx, kTransitionField, kSceneAfterBattle, kFadePlain);
    }
    call(rdram, ctx, sym::process_destroy, process);
}

// (release process) Counts six frames, then releases the battle's files.
void battle_release_resources(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t frames = g.s16(process + kEndCounter);
    g.w16(process + kEndCounter, static_cast<uint32_t>(frames + 1));
    if (frames < kReleaseWaitFrames) return;
    for (const uint16_t file : kReleasedFiles) call(rdram, ctx, sym::resource_release, file);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_release_alloc_block);
}

// (release process) Gives the shared load block back and takes one of the
// field's size.
void battle_release_alloc_block(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::resource_free_shared_block);
    call(rdram, ctx, sym::resource_alloc_shared_block, kFieldBlockSize);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_release_load_companion);
}

// (release process) Reloads the companion module, trying again every frame
// until it is in.
void battle_release_load_companion(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, kFileCompanion, 1) == 0) return;
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_release_finish);
}

// (release process) Once no load is pending or owned it marks a load pending;
// when memory is low enough it restores the field's music, clears the battle
// flag and the field byte, and ends. Otherwise it tries again once the
// pending byte is clear again.
void battle_release_finish(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(kLoadOwner) != 0 || g.u8(kLoadPending) != 0) return;
    g.w8(kLoadPending, 1);
    if (g.u32(kFreeMemoryWord) > kReleaseMemoryLimit) return;
    call(rdram, ctx, sym::sound_channels_restore);
    call(rdram, ctx, sym::battle_flag_set, 0);
    call(rdram, ctx, sym::alarm_silence);
    call(rdram, ctx, sym::field::field_proximity_flag_set, 0);
    call(rdram, ctx, sym::process_destroy, process);
}

// (process) After the player's defeat in the second series mode: creates the
// save screen's child and goes on to its window.
void battle_control_defeat_save_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_create_child, process, sym::engine_child_descriptor_d);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_defeat_save_window);
}

// (process) Clears the message windows, resets the save screen and sets up
// its text window.
void battle_control_defeat_save_window(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::message_windows_reset);
    call(rdram, ctx, sym::save_screen_reset);
    GuestCall c(rdram, ctx);
    c.a(0, kSaveWindow).a(1, sym::battle::battle_save_window_keys);
    unsigned i = 2;
    for (const uint32_t v : kSaveWindowValues) c.a(i++, v);
    c.call(sym::text_window_set_params);
    g.w8(sym::game_state, 1);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_defeat_save_screen);
}

// (process) Runs the save screen a frame at a time until it is finished.
void battle_control_defeat_save_screen(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::save_screen_open) == 0) return;
    call(rdram, ctx, sym::message_windows_reset);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_defeat_save_exit);
}

// (process) Clears the series (its 40 bytes, the fighting time included),
// requests the field's scene 115 and ends the control process.
void battle_control_defeat_save_exit(uint8_t* rdram, MipsContext* ctx) {
    using namespace leave_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t i = 0; i < kSeriesClearedBytes; i++) g.w8(sym::battle_series_block + i, 0);
    request_scene(rdram, ctx, kTransitionField, kSceneAfterBattle, kFadePlain);
    call(rdram, ctx, sym::sound_play, kSoundClose);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_control_exit_wait, 0x108),
    QV_FN(battle_control_exit_scene, 0x1D0),
    QV_FN(battle_release_resources, 0xE8),
    QV_FN(battle_release_alloc_block, 0x40),
    QV_FN(battle_release_load_companion, 0x40),
    QV_FN(battle_release_finish, 0x88),
    QV_FN(battle_control_defeat_save_start, 0x3C),
    QV_FN(battle_control_defeat_save_window, 0xA0),
    QV_FN(battle_control_defeat_save_screen, 0x44),
    QV_FN(battle_control_defeat_save_exit, 0x6C))
// clang-format on

}  // namespace game::battle
