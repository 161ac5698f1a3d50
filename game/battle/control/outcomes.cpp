// The battle control process after the fight is decided: the special ending
// and the victory wait for the fighters' end animations, the victory loads the
// results and runs the battle core's results process, then the rewards and the
// settlement into the player's attributes; a versus knock-out counts the win,
// shows the versus result and takes the player's choice, and leaves for the
// scene that the choice names.
#include <cstdint>

#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::battle {

namespace outcomes_detail {

namespace ctl = ::game::battle::control;
namespace rec = ::game::combatant;

constexpr uint32_t kSoundEnd = 7;
constexpr uint32_t kFileArenaResults = 293;  // released once the fighters are done
constexpr uint32_t kFileResults = 297;
constexpr int32_t kExitCountdown = 30;
constexpr uint32_t kStatusResults = 0x10;  // player_status_flags bit held while the results show
constexpr uint32_t kWinsMax = 99;
constexpr uint32_t kChosen = 0x80;  // bit 7 of the versus choice: the player has chosen
constexpr uint32_t kChoiceMask = 0x7F;
constexpr uint32_t kVersusSideWon = 0xA8;  // u8 of the versus result child: 0 side A won, 1 side B
// The series bytes that choice 1 clears.
constexpr uint32_t kSeriesChoiceByteA = 0x0E;
constexpr uint32_t kSeriesChoiceByteB = 0x0F;
// The engine word cleared when a versus choice is taken.
constexpr uint32_t kVersusHoldWord = sym::frame_hold_word + 2;
constexpr uint32_t kSceneIndex = sym::game_state + 0x04;  // u16: the current scene

uint32_t game_mode(const Guest& g) { return g.u16(ctl::kGameMode); }

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// The end countdown runs only once the fighters have finished and the battle
// core's processes are idle; true on the frame it runs out.
bool end_countdown_done(const Guest& g, uint32_t process) {
    if (g.u8(process + ctl::kEndFlag) == 0 || g.u8(process + ctl::kCoreBusyAF) != 0 ||
        g.u8(process + ctl::kCoreBusy9B) != 0) {
        return false;
    }
    const int16_t left = static_cast<int16_t>(g.s16(process + ctl::kEndCounter) - 1);
    g.w16(process + ctl::kEndCounter, left);
    return left < 0;
}

void count_win(const Guest& g, uint32_t address) {
    const uint32_t wins = g.u8(address) + 1;
    g.w8(address, wins >= 100 ? kWinsMax : wins);
}

}  // namespace outcomes_detail

// (process) The special ending: after the end countdown, the exit.
void battle_control_special_end_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace outcomes_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!end_countdown_done(g, process)) return;
    g.w16(process + ctl::kEndCounter, kExitCountdown);
    call(rdram, ctx, sym::sound_play, kSoundEnd);
    call(rdram, ctx, sym::resource_release, kFileArenaResults);
    g.w8(sym::battle_phase, ctl::kPhaseLeaving);
    go(rdram, ctx, process, sym::battle::battle_control_exit_wait);
}

// (process) The victory: after the end countdown, on to the results.
void battle_control_victory_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace outcomes_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!end_countdown_done(g, process)) return;
    call(rdram, ctx, sym::resource_release, kFileArenaResults);
    go(rdram, ctx, process, sym::battle::battle_control_results_load);
}

// (process) Loads the results file, trying again every frame, and starts the
// battle core's results process.
void battle_control_results_load(uint8_t* rdram, MipsContext* ctx) {
    using namespace outcomes_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, kFileResults, 0) == 0) return;
    g.w32(process + ctl::kHudProcess,
          call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_results_descriptor));
    g.w8(process + ctl::kLinkHitFrames, 0);
    go(rdram, ctx, process, sym::battle::battle_control_results);
}

// (process) Once the opponent is out and the results are done: the item award
// (not in game mode 5), the level step, the level tier and the player's
// record, then the exit.
void battle_control_results(uint8_t* rdram, MipsContext* ctx) {
    using namespace outcomes_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) | kStatusResults);
    if ((g.u32(sym::combatant_b + rec::kFlags) & rec::kFlagDownMask) != rec::kFlagDownMask) return;
    if (g.u8(process + ctl::kLinkHitFrames) == 0) return;

    if (game_mode(g) != ctl::kModeEnemyScene) {
        GuestCall(rdram, ctx)
            .f12(g.f32(process + ctl::kOpponentPos + 0))
            .f14(g.f32(process + ctl::kOpponentPos + 4))
            .a(2, g.u32(process + ctl::kOpponentPos + 8))
            .a(3, static_cast<uint32_t>(static_cast<int32_t>(g.s16(process + ctl::kOpponentYaw))))
            .a(4, 1)
            .call(sym::battle::battle_award_item);
    }
    call(rdram, ctx, sym::battle_core::player_overall_level_update);
    call(rdram, ctx, sym::battle::player_update_level_tier);
    call(rdram, ctx, sym::battle::battle_store_player_record);
    call(rdram, ctx, sym::sound_play, kSoundEnd);
    g.w8(sym::battle_phase, ctl::kPhaseLeaving);
    g.w16(process + ctl::kEndCounter, kExitCountdown);
    call(rdram, ctx, sym::field::field_flag_counter_take);
    go(rdram, ctx, process, sym::battle::battle_control_exit_wait);
}

// (process) A versus knock-out: once the fighters have finished, counts the
// winner's win (at most 99) and shows the versus result and choice; once the
// player has chosen, applies the choice and goes to the versus exit.
void battle_control_versus_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace outcomes_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(sym::player_status_flags, g.u16(sym::player_status_flags) | kStatusResults);
    if (g.u8(process + ctl::kEndFlag) == 0) return;

    const uint32_t series = sym::battle_series_block;
    if (g.u8(process + ctl::kVersusStep) == 0) {
        const uint32_t result =
            call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_versus_result_descriptor);
        const bool a_won = g.s16(sym::combatant_b + rec::kHp) < 1;
        if (result != 0) g.w8(result + kVersusSideWon, a_won ? 0 : 1);
        count_win(g, series + (a_won ? ctl::kSeriesWinsA : ctl::kSeriesWinsB));
        call(rdram, ctx, sym::process_create_child, process, sym::battle_core::battle_versus_choice_descriptor);
        g.w16(process + ctl::kVersusChoice, 0);
        g.w8(process + ctl::kVersusStep, g.u8(process + ctl::kVersusStep) + 1);
    }

    const uint32_t choice = g.u16(process + ctl::kVersusChoice);
    if ((choice & kChosen) == 0) return;
    g.w16(process + ctl::kEndCounter, 0);
    g.w16(kVersusHoldWord, 0);
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
    call(rdram, ctx, sym::sound_play, kSoundEnd);
    const uint32_t c = choice & kChoiceMask;
    if (c == 1) {
        g.w8(series + kSeriesChoiceByteB, 0);
        g.w8(series + kSeriesChoiceByteA, g.u8(series + kSeriesChoiceByteB));
    } else if (c >= 2) {
        g.w8(series + ctl::kSeriesWinsB, 0);
        g.w8(series + ctl::kSeriesWinsA, 0);
    }
    g.w8(sym::battle_phase, ctl::kPhaseLeaving);
    go(rdram, ctx, process, sym::battle::battle_control_versus_exit);
}

// (process) Waits 31 frames, then requests the scene of the versus choice (a
// rematch in the current scene, or one of two scenes) and ends the process.
void battle_control_versus_exit(uint8_t* rdram, MipsContext* ctx) {
    using namespace outcomes_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int16_t frames = static_cast<int16_t>(g.s16(process + ctl::kEndCounter) + 1);
    g.w16(process + ctl::kEndCounter, frames);
    if (frames <= kExitCountdown) return;

    struct Exit {
        uint32_t kind, scene, fade;
    };
    const uint32_t c = g.u16(process + ctl::kVersusChoice) & kChoiceMask;
    const Exit exit = c == 0 ? Exit{11, g.u16(kSceneIndex), 5} : c == 1 ? Exit{14, 192, 1} : Exit{14, 115, 1};
    GuestCall(rdram, ctx)
        .a(0, exit.kind)
        .a(1, exit.scene)
        .a(2, exit.fade)
        .a(3, exit.fade)
        .a(4, 0)
        .call(sym::func_8012FE50_1028620);
    call(rdram, ctx, sym::process_destroy, process);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_control_special_end_wait, 0x94),
    QV_FN(battle_control_victory_wait, 0x78),
    QV_FN(battle_control_results_load, 0x5C),
    QV_FN(battle_control_results, 0xE4),
    QV_FN(battle_control_versus_result, 0x168),
    QV_FN(battle_control_versus_exit, 0xBC))
// clang-format on

}  // namespace game::battle
