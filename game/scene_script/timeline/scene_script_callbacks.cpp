// The script callbacks of the scene channels and command types 1 to 4.
//
// Every entry of a channel is a small state machine of the area overlay: its
// state word selects a callback from the entry's callback table, the callback
// does one frame's work and returns the entry's next state. The script table
// gives, for the running timeline and phase, each channel's list of callback
// tables (one per entry, in entry order, ended by 0). Command type 1 runs
// them every frame; type 2 saves one entry's state and idles the channel;
// type 3 restores it and runs the scripts again; type 4 does nothing.
//
// In event-list playback an entry does not enter the state at which the
// current barrier step stops it: its arrival is recorded instead, and the
// barrier states are all written at once when every listed entry has arrived.
#include "game/kit.h"
#include "scene_script/channels/scene_channel.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_script_callbacks_detail {

namespace ss = ::sym::scene_script;

inline constexpr uint32_t kChannels = SceneChannel::kCount;
inline constexpr uint32_t kEntries = SceneChannel::kEntries;
// Forced posts of the idle and the run-scripts command.
inline constexpr uint32_t kForcedIdle = SceneCommand::kForced | SceneCommand::kIdle;
inline constexpr uint32_t kForcedRunScripts = SceneCommand::kForced | SceneCommand::kRunScript;

// Entry k of channel c.
inline uint32_t entry(const Guest& g, uint32_t c, uint32_t k) {
    return g.u32(ss::channel_table + 4 * c) + SceneChannel::entry(k);
}
inline uint32_t state_word(const Guest& g, uint32_t c, uint32_t k) {
    return entry(g, c, k) + SceneChannelEntry::kState;
}
inline uint32_t saved_word(const Guest& g, uint32_t c, uint32_t k) {
    return entry(g, c, k) + SceneChannelEntry::kSavedState;
}

// The channel's script list for the running timeline and phase, or 0.
inline uint32_t script_list(const Guest& g, uint32_t c) {
    const uint32_t phases = g.u32(ss::scene_script_table + 4 * g.u32(ss::timeline_index));
    const uint32_t channels = g.u32(phases + 4 * g.u32(ss::phase_index));
    return g.u32(channels + 4 * c);
}

// The callback for a state, or 0 when the state lies outside the callback
// table: a negative state, or an element that names no function (past the
// table's end).
inline uint32_t callback_for(const Guest& g, uint32_t table, int32_t state) {
    if (state < 0) return 0;
    const uint32_t fn = g.u32(table + 4 * static_cast<uint32_t>(state));
    return fn != 0 && dirura::lookup_mapped(fn) != nullptr ? fn : 0;
}

}  // namespace scene_script_callbacks_detail

// Type 1: runs the callback of every entry of channel a0 once, with the
// arguments of the command buffer a1; 0 when the channel has no script list
// in this phase, else 1.
void scene_script_run(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_script_callbacks_detail;
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    const uint32_t buffer = g.a1();
    if (c >= kChannels || script_list(g, c) == 0) {
        g.ret(0);
        return;
    }
    // The list is read again for every entry, so a callback that changes the
    // timeline or the phase changes the rest of the run.
    for (uint32_t k = 0; k < kEntries; k++) {
        const uint32_t list = script_list(g, c);
        if (list == 0) break;
        const uint32_t table = g.u32(list + 4 * k);
        if (table == 0) break;
        const uint32_t fn = callback_for(g, table, g.s32(state_word(g, c, k)));
        if (fn == 0) continue;  // the entry keeps its state
        const uint32_t next =
            call(rdram, ctx, fn, g.u16(buffer + SceneCommand::kArg1), g.u32(buffer + SceneCommand::kArg2));
        if (g.u32(ss::timeline_mode) != 0) {
            g.w32(state_word(g, c, k), next);
            continue;
        }
        const uint32_t t = g.u32(ss::timeline_index);
        const uint32_t p = g.u32(ss::phase_index);
        // At the phase's end step no result is stored.
        if (static_cast<int32_t>(call(rdram, ctx, ss::scene_event_step_kind, t, p)) == -1) continue;
        GuestFrame scratch(ctx, 4);
        GuestCall match(rdram, ctx);
        match.a(0, scratch.addr()).a(1, t).a(2, p).a(3, c).stack(4, k).stack(5, next);
        if (match.call(ss::scene_event_step_match).v0() == 0) {
            g.w32(state_word(g, c, k), next);
        } else if (call(rdram, ctx, ss::scene_arrival_exists, c, k) == 0) {
            // The barrier state: the entry has arrived and keeps its state.
            call(rdram, ctx, ss::scene_arrival_add, c, k);
        }
    }
    g.ret(1);
}

// Type 2: saves the state of entry (argument 1) and idles the channel.
void scene_command_suspend_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_script_callbacks_detail;
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    const uint32_t n = g.u16(g.a1() + SceneCommand::kArg1);
    if (c < kChannels) {
        if (n < kEntries) g.w32(saved_word(g, c, n), g.u32(state_word(g, c, n)));
        call(rdram, ctx, ss::scene_channel_post_command, c, kForcedIdle, 0u, 0u);
    }
    g.ret(1);
}

// Type 3: restores the state of entry (argument 1) and runs the scripts again
// with both arguments 0.
void scene_command_resume_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_script_callbacks_detail;
    Guest g(rdram, ctx);
    const uint32_t c = g.a0();
    const uint32_t n = g.u16(g.a1() + SceneCommand::kArg1);
    if (c < kChannels) {
        if (n < kEntries) g.w32(state_word(g, c, n), g.u32(saved_word(g, c, n)));
        call(rdram, ctx, ss::scene_channel_post_command, c, kForcedRunScripts, 0u, 0u);
    }
    g.ret(1);
}

// Type 4: nothing. The file holds a second copy of this body right after it.
void scene_command_idle(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_script_run, 0x1DC),
    QV_FN(scene_command_suspend_entry, 0x80),
    QV_FN(scene_command_resume_entry, 0x80),
    QV_FN(scene_command_idle, 0x10),
    QV_SHARED(func_801C0750_11CAD70, 0x10, scene_command_idle))
// clang-format on

}  // namespace game::scene_script
