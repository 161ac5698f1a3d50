// Single fields of the game state that every overlay reads and changes: the
// battle flag, the variant flags restored after an encounter, the take-over
// of player control and the saved sound channels.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace {
constexpr uint32_t kSceneFlags = 0x02;
constexpr uint32_t kSavedSounds = 0x0E;  // four u16 sound ids, channels 0..3
constexpr uint32_t kControlRequest = 0x18E;
constexpr uint32_t kControlState = 0x190;
constexpr uint32_t kControlThird = 0x192;
constexpr uint32_t kControlCleared = 0x196;
constexpr uint32_t kBattleFlag = 0x3A0;
constexpr uint32_t kReturnFlags = 0x3A2;
}  // namespace

// Clears the work words +0x2C and +0x30 of a process.
void process_work_words_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(g.a0() + 0x2C, 0);
    g.w32(g.a0() + 0x30, 0);
}

// The variant flags to restore when an encounter ends: the argument, or the
// current scene flags when it is 0.
void encounter_return_flags_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t flags = static_cast<uint16_t>(g.a0());
    g.w16(sym::game_state + kReturnFlags, flags != 0 ? flags : g.u16(sym::game_state + kSceneFlags));
    g.ret(1);
}

// Takes the player over when nobody holds it; 0 when it is held already.
void player_control_take(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    if (g.u16(sym::game_state + kControlRequest) != 0) {
        g.ret(0);
        return;
    }
    g.w16(sym::game_state + kControlRequest, 1);
    g.w16(sym::game_state + kControlState, 1);
    g.w16(sym::game_state + kControlThird, 1);
    g.w16(sym::game_state + kControlCleared, 0);
    g.ret(1);
}

void battle_flag_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(sym::game_state + kBattleFlag, g.a0());
    g.ret(1);
}

// The byte at game_state +0x3A0: 1 while a battle runs.
void battle_flag_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(sym::game_state + kBattleFlag));
}

// Keeps the sound id of each of the channels 0..3.
void sound_channels_save(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t channel = 0; channel < 4; channel++) {
        const uint32_t id = call(rdram, ctx, sym::sound_channel_query, channel);
        g.w16(sym::game_state + kSavedSounds + 2 * channel, id);
    }
    g.ret(1);
}

// Plays the four kept sound ids again, channel 0 first.
void sound_channels_restore(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t channel = 0; channel < 4; channel++) {
        call(rdram, ctx, sym::sound_play_channel, g.u16(sym::game_state + kSavedSounds + 2 * channel));
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_work_words_clear, 0xC),
    QV_FN(encounter_return_flags_set, 0x28),
    QV_FN(player_control_take, 0x3C),
    QV_FN(battle_flag_set, 0x14),
    QV_FN(battle_flag_get, 0xC),
    QV_FN(sound_channels_save, 0x58),
    QV_FN(sound_channels_restore, 0x4C))
// clang-format on

}  // namespace game::main
