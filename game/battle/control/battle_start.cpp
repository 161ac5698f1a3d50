// The battle control process from the start of a battle to the fight: it counts
// the fighting time of a series, records the start time, takes the shared load
// block, loads the battle core, prepares both combatant records, sets them up
// once both fighters are ready, loads the arena files and the opponent's
// behaviour module, waits for the opening and the fighters, and creates the
// battle core's processes. It also keeps the distance and the axis between the
// two fighters up to date.
#include <cmath>
#include <cstdint>

#include "battle/control/battle_control.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace battle_start_detail {

using namespace ::game::battle::control;
namespace rec = ::game::combatant;

constexpr uint32_t kSoundBattleStart = 7;
constexpr uint32_t kSharedBlockSize = 0x36FC0;
constexpr uint32_t kFileBattleCore = 57;
constexpr uint32_t kFileArena = 271;
constexpr uint32_t kFileVersusArena = 273;
constexpr uint32_t kFileArenaExtra = 272;
constexpr uint32_t kInputSourceTwo = 2;  // no battle counted, no theme, side A starts at full power
constexpr uint32_t kIntroFrames = 31;
constexpr uint32_t kModuleMemoryLimit = 0x2000;
// The 35 bytes of the hit evaluation's work area: arrays of 20, 6 and 6 bytes
// and three single bytes.
constexpr uint32_t kHitScratchBytes = 35;

// The arena files, loaded in this order (file 430 is not one of them); the
// opponent's behaviour module follows as the last step.
constexpr uint16_t kArenaFiles[] = {426, 427, 428, 429, 431, 432, 433, 434, 435, 436, 437, 438, 439, 440, 293, 295};
constexpr uint32_t kArenaFileCount = sizeof(kArenaFiles) / sizeof(kArenaFiles[0]);
constexpr uint32_t kModuleStep = kArenaFileCount;

// Sub-states of battle_control_setup.
constexpr uint32_t kSetupLoadArena = 0;
constexpr uint32_t kSetupLoadExtra = 1;
constexpr uint32_t kSetupIdle = 2;
constexpr uint32_t kSetupRecords = 3;

// Fields of the battle core's processes written by their creator.
constexpr uint32_t kChildSide = 0xA8;    // u8
constexpr uint32_t kChildRecord = 0x94;  // word

uint32_t game_mode(const Guest& g) { return g.u16(kGameMode); }

uint32_t load_gated(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t file, uint32_t flag) {
    return call(rdram, ctx, sym::resource_load_gated, process, file, flag);
}

uint64_t os_time(uint8_t* rdram, MipsContext* ctx) { return GuestCall(rdram, ctx).call(sym::osGetTime).v64(); }

// A double truncated toward zero to 64 bits, as the console's conversion does
// for the values a wait can reach; values beyond the range saturate.
uint64_t double_to_u64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    if (v >= 0.0) return static_cast<uint64_t>(v);
    if (v <= -9223372036854775808.0) return uint64_t{1} << 63;
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

// The model record of a display object (+0x2C), 0 when there is none.
uint32_t object_model(const Guest& g, uint32_t object) { return object == 0 ? 0 : g.u32(object + 0x2C); }

// The battle core's processes, in creation order, for a battle in the given
// mode: the descriptor and the field written in each child.
struct CoreChild {
    uint32_t descriptor;
    uint32_t field;
    bool is_word;
    uint32_t value;
};

uint32_t core_children(bool versus, CoreChild* out) {
    uint32_t n = 0;
    out[n++] = {sym::battle_core::battle_core_side_descriptor, kChildSide, false, 0};
    if (versus) out[n++] = {sym::battle_core::battle_core_side_descriptor, kChildSide, false, 1};
    out[n++] = {sym::battle_core::battle_core_record_descriptor, kChildRecord, true, sym::combatant_a};
    out[n++] = {sym::battle_core::battle_core_record_descriptor, kChildRecord, true, sym::combatant_b};
    out[n++] = {sym::battle_core::battle_core_watch_descriptor, kChildSide, false, 0};
    out[n++] = {sym::battle_core::battle_core_watch_descriptor, kChildSide, false, 1};
    return n;
}

}  // namespace battle_start_detail

// (process) First handler of the battle control process: counts the frames of
// a battle series, and outside a series the frames of the fight itself, in the
// series block's counter that stops at 0xFFFFFFFF.
void battle_control_count_time(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t phase = g.u8(sym::battle_phase);
    const bool fighting = phase == kPhaseFighting || phase == kPhaseLinkRequested || phase == kPhaseLinkRunning;
    if (g.u8(sym::battle_series_block + kSeriesMode) == 0 && !fighting) return;
    const uint32_t frames = g.u32(sym::battle_series_block + kSeriesFightFrames);
    if (frames != 0xFFFFFFFFu) g.w32(sym::battle_series_block + kSeriesFightFrames, frames + 1);
}

// (process) Records the start time, sets the battle flag and plays the start
// sound.
void battle_control_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(sym::battle_phase, kPhaseStarted);
    g.w64(sym::battle::battle_start_time, os_time(rdram, ctx));
    call(rdram, ctx, sym::battle_flag_set, 1);
    call(rdram, ctx, sym::sound_play, kSoundBattleStart);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_alloc_block);
}

// (process) Replaces the shared load block with one of the battle's size. When
// the allocation fails the handler stays and tries again on the next frame.
void battle_control_alloc_block(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::resource_free_shared_block);
    if (call(rdram, ctx, sym::resource_alloc_shared_block, kSharedBlockSize) == 0) return;
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_load_core);
}

// (process) Loads the battle core, trying again every frame until it is in.
void battle_control_load_core(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (load_gated(rdram, ctx, process, kFileBattleCore, 1) == 0) return;
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_prepare);
}

// (process) Prepares the battle once: the series length, side A's record from
// the player's attributes, the flag bits and pulses of both records, the count
// of battles and the hit evaluation's work area.
void battle_control_prepare(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t series = sym::battle_series_block;
    const uint32_t mode = g.u8(series + kSeriesMode);
    if (mode != 0) {
        if (mode == 1) {
            g.w16(series + kSeriesLength, 5);
        } else if (mode == 2) {
            g.w16(series + kSeriesLength, call(rdram, ctx, sym::player_bitset_count, 0) - 2);
        }
        if (g.u8(series + kSeriesIndex) == 0) {
            for (uint32_t i = 0; i < rec::kItemCountEntries; i++) g.w8(sym::combatant_a + rec::kItemCounts + i, 0);
        }
    }
    g.w8(process + kEndFlag, 0);
    g.w8(process + kVersusStep, 0);
    g.w8(process + kSetupStep, 0);
    call(rdram, ctx, sym::battle::combatant_setup_from_attributes, sym::combatant_a);
    // The first fight of a series starts with a full gauge.
    if (g.u8(series + kSeriesIndex) == 0 && mode != 0) {
        g.w16(sym::combatant_a + rec::kHp, g.u16(sym::combatant_a + rec::kHpMax));
    }
    for (const uint32_t r : {sym::combatant_a, sym::combatant_b}) {
        g.w32(r + rec::kFlags, g.u32(r + rec::kFlags) & 0x00000FFFu);
        g.w8(r + rec::kFlags2, g.u8(r + rec::kFlags2) & 0x1Fu);
    }
    const uint32_t frame = g.u16(kFrameCounter) & 0xFFu;
    g.w8(sym::combatant_a + rec::kPulse, frame + 0x80);
    g.w8(sym::combatant_b + rec::kPulse, frame);
    g.w8(sym::battle_link_active, 0);
    const uint32_t started = g.u16(series + kBattlesStarted);
    if (started < 0xFFFF && call(rdram, ctx, sym::input_source_get) != kInputSourceTwo) {
        const bool uncounted_series = mode != 0 && g.u8(series + kSeriesFlag) == 0;
        if (!uncounted_series && game_mode(g) != kModeVersus) g.w16(series + kBattlesStarted, started + 1);
    }
    for (uint32_t i = 0; i < kHitScratchBytes; i++) g.w8(sym::battle::battle_hit_scratch + i, 0);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_setup);
    g.w8(sym::battle_phase, kPhasePrepared);
}

// (process) One set-up step per frame: the arena's files, then, once both
// fighters are ready, the battle HUD and both records. When no process is free
// for the HUD the step is tried again on the next frame.
void battle_control_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t mode = game_mode(g);
    switch (g.u8(process + kSetupStep)) {
        case kSetupLoadArena:
            g.w8(process + kSetupStep,
                 load_gated(rdram, ctx, process, is_versus(mode) ? kFileVersusArena : kFileArena, 0));
            return;
        case kSetupLoadExtra:
            if (call(rdram, ctx, sym::battle::battle_flag_1a_get) == 0 && !is_versus(mode)) {
                g.w8(process + kSetupStep, kSetupRecords);
            } else if (load_gated(rdram, ctx, process, kFileArenaExtra, 0) != 0) {
                g.w8(process + kSetupStep, kSetupRecords);
            }
            return;
        case kSetupIdle: return;
        case kSetupRecords: break;
        default: return;
    }

    const uint32_t live = g.u32(kLivePtr);
    const uint32_t opponent = g.u32(kOpponentFighterPtr);
    // A fighter that has not linked itself to its side yet is not ready.
    if (live == 0 || opponent == 0) return;
    if (g.u8(live + kFighterReady) == 0 || g.u8(opponent + kFighterReady) == 0) return;

    const uint32_t hud = call(rdram, ctx, sym::process_create_child, process, sym::battle::battle_hud_descriptor);
    if (hud == 0) return;
    g.w32(process + kHudProcess, hud);

    if (is_versus(mode)) {
        call(rdram, ctx, sym::battle::combatant_setup_from_attributes, sym::combatant_b);
        call(rdram, ctx, sym::battle_addon::addon_battle_setup, sym::combatant_a);
        call(rdram, ctx, sym::battle_addon::addon_battle_setup, sym::combatant_b);
        call(rdram, ctx, sym::battle::combatant_choose_style, g.u32(kLivePtr));
        call(rdram, ctx, sym::battle::combatant_choose_style, g.u32(kOpponentFighterPtr));
    } else {
        call(rdram, ctx, sym::battle::combatant_choose_style, g.u32(kLivePtr));
        call(rdram, ctx, sym::battle::combatant_copy_a_to_b);
        call(rdram, ctx, sym::battle::battle_setup_combatant, g.u32(kOpponentFighterPtr));
        call(rdram, ctx, sym::battle::battle_apply_bonus_to_player);
    }
    for (const uint32_t r : {sym::combatant_a, sym::combatant_b}) {
        g.w16(r + rec::kPulseValue, call(rdram, ctx, sym::battle::combatant_pulse_value, r));
    }

    const uint32_t opening = g.u8(sym::battle_opening_side);
    if (opening == 1) g.w16(sym::combatant_b + rec::kHp, g.u16(sym::combatant_b + rec::kHpMax));
    if (opening == 2 || call(rdram, ctx, sym::input_source_get) == kInputSourceTwo) {
        g.w16(sym::combatant_a + rec::kPower, g.u16(sym::combatant_a + rec::kPowerMax));
    }

    g.w8(process + kSetupStep, 0);
    g.w8(sym::battle::battle_asset_step, 0);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_load_assets);
    g.w8(sym::battle_phase, kPhaseSetUp);
}

// () The offset from the player's model to the opponent's, their distance in
// three dimensions and in the x/z plane, and the battle axis between them.
// Nothing changes while either model is missing.
void battle_geometry_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t player = object_model(g, g.u32(kPlayerObjectPtr));
    const uint32_t ref = g.u32(sym::opponent_actor_ref);
    const uint32_t fighter = ref == 0 ? 0 : g.u32(ref);
    const uint32_t opponent = fighter == 0 ? 0 : object_model(g, g.u32(fighter + 0x24));
    if (player == 0 || opponent == 0) return;

    const float dx = g.f32(opponent + 0x04) - g.f32(player + 0x04);
    const float dy = g.f32(opponent + 0x08) - g.f32(player + 0x08);
    const float dz = g.f32(opponent + 0x0C) - g.f32(player + 0x0C);
    g.wf32(sym::battle_delta + 0, dx);
    g.wf32(sym::battle_delta + 4, dy);
    g.wf32(sym::battle_delta + 8, dz);
    const float plane = dx * dx + dz * dz;
    g.wf32(sym::battle_distance, plane);
    g.wf32(sym::battle_distance_xz, GuestCall(rdram, ctx).f12(plane).call(sym::math_sqrtf).f0());
    const float full = dy * dy + g.f32(sym::battle_distance);
    g.wf32(sym::battle_distance, GuestCall(rdram, ctx).f12(full).call(sym::math_sqrtf).f0());
    g.w16(sym::battle_axis, GuestCall(rdram, ctx).f12(dx).f14(dz).call(sym::angle_atan2).v0());
}

// (process) Loads the arena files, as many in a frame as the loader allows,
// then in the modes against an enemy module that module once memory allows.
void battle_control_load_assets(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t step = g.u8(sym::battle::battle_asset_step);
    while (step < kArenaFileCount) {
        if (load_gated(rdram, ctx, process, kArenaFiles[step], 0) == 0) return;
        g.w8(sym::battle::battle_asset_step, ++step);
    }
    if (step == kModuleStep) {
        const uint32_t mode = game_mode(g);
        if (mode == kModeEnemy || mode == kModeEnemyScene || mode == kModeComputer) {
            if (g.u32(kLoadOwner) != 0 || g.u8(kLoadPending) != 0) return;
            g.w8(kLoadPending, 1);
            if (g.u32(kFreeMemoryWord) > kModuleMemoryLimit) return;
            call(rdram, ctx, sym::battle::func_8022AF94_10F4EB4, g.u32(kOpponentFighterPtr));
        }
        g.w8(sym::battle::battle_asset_step, ++step);
    }
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_intro_wait);
    g.w8(sym::battle_phase, kPhaseAssetsLoaded);
    call(rdram, ctx, sym::battle::battle_geometry_update);
}

// (process) Holds the opening for a while after the start, then, once no
// load is pending, starts the battle theme.
void battle_control_intro_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle::battle_geometry_update);
    const uint64_t ticks = os_time(rdram, ctx) - g.u64(sym::battle::battle_start_time);
    const uint64_t micros = ticks * 64 / 3000;
    const uint64_t n = double_to_u64(static_cast<double>(micros) / g.f64(sym::battle::battle_intro_wait_divisor));
    if ((n >> 32) == 0 && static_cast<uint32_t>(n) < kIntroFrames) return;
    if (g.u8(kLoadPending) != 0 || g.u8(kLoadPendingLast) != 0) return;
    if (call(rdram, ctx, sym::input_source_get) != kInputSourceTwo) {
        call(rdram, ctx, sym::battle::battle_play_theme);
    }
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_wait_ready);
}

// (process) Waits until the fighters are placed for the fight.
void battle_control_wait_ready(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::battle::battle_geometry_update);
    if (g.u8(kFightersPlaced) == 0) return;
    g.w8(process + kSetupStep, 0);
    g.w8(sym::battle_phase, kPhaseReady);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_spawn_actors);
}

// (process) Once the HUD is ready: the enemy behaviour processes and the
// battle core's processes for both sides, then the fight. The byte +0x90
// counts the steps done, so that a child that could not be created (no free
// process) is created on a later frame without creating the others twice.
// A HUD whose set-up failed has ended and cleared its word: the fight then
// starts without it.
void battle_control_spawn_actors(uint8_t* rdram, MipsContext* ctx) {
    using namespace battle_start_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t hud = g.u32(process + kHudProcess);
    if (hud != 0 && g.u8(hud + kHudReady) == 0) return;
    const uint32_t mode = game_mode(g);
    uint32_t done = g.u8(process + kSetupStep);
    if (done == 0) {
        if (!is_versus(mode)) {
            call(rdram, ctx, sym::battle::func_80229524_10F3444, g.u32(kOpponentFighterPtr));
            if (mode == kModeComputer) call(rdram, ctx, sym::battle::func_80229524_10F3444, g.u32(kLivePtr));
        }
        g.w8(process + kSetupStep, ++done);
    }
    CoreChild children[6];
    const uint32_t count = core_children(is_versus(mode), children);
    while (done <= count) {
        const CoreChild& c = children[done - 1];
        const uint32_t child = call(rdram, ctx, sym::process_create_child, process, c.descriptor);
        if (child == 0) return;
        if (c.is_word) {
            g.w32(child + c.field, c.value);
        } else {
            g.w8(child + c.field, c.value);
        }
        g.w8(process + kSetupStep, ++done);
    }
    g.w8(process + kSetupStep, 0);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_control_frame);
    g.w8(sym::battle_phase, kPhaseFighting);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_control_count_time, 0x58),
    QV_FN(battle_control_start, 0x58),
    QV_FN(battle_control_alloc_block, 0x40),
    QV_FN(battle_control_load_core, 0x40),
    QV_FN(battle_control_prepare, 0x2E0),
    QV_FN(battle_control_setup, 0x230),
    QV_FN(battle_geometry_update, 0xE0),
    QV_FN(battle_control_load_assets, 0x490),
    QV_FN(battle_control_intro_wait, 0xE0),
    QV_FN(battle_control_wait_ready, 0x50),
    QV_FN(battle_control_spawn_actors, 0x144))
// clang-format on

}  // namespace game::battle
