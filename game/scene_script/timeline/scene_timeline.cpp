// Timeline and event-list playback of the scene-script engine.
//
// A scene plays one timeline (timeline_index), made of phases. Each frame the
// engine's frame handler ticks the current phase in one of two ways, chosen by
// timeline_mode: timeline playback posts every timed step that scene time has
// reached to the channels of its mask; event-list playback walks the phase's
// event steps, which either wait for a scene time or for listed channel
// entries to reach listed states, while event_command keeps being posted to
// their channels. The end of a phase re-initialises the engine modules,
// restarts the scene clock and destroys the channel-owner chain; when no phase
// follows, the scene is finished.
#include "game/kit.h"
#include "scene_script/channels/scene_channel.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_timeline_detail {

namespace ss = ::sym::scene_script;

// A timeline step: due time (unsigned 64-bit microseconds, high word first),
// channel mask, command word and its two argument words. Bit 31 of the low
// due word marks the phase's end step, due at bits 0-30.
using Step = SceneTimelineStep;
inline constexpr uint32_t kChannels = SceneChannel::kCount;
inline constexpr uint32_t kFirstChild = 0x08;  // process record: first-child word

// The step array of a phase of the running timeline; 0 when it has none.
inline uint32_t phase_steps(const Guest& g, uint32_t phase) {
    const uint32_t phases = g.u32(ss::scene_timeline_table + 4 * g.u32(ss::timeline_index));
    return g.u32(phases + 4 * phase);
}

inline bool time_reached(uint8_t* rdram, MipsContext* ctx, uint32_t high, uint32_t low) {
    return call(rdram, ctx, ss::scene_time_reached, high, low) != 0;
}

// Posts one command to every channel of a mask, in ascending channel order.
// A post that a channel refuses is dropped.
inline void post_to_mask(uint8_t* rdram, MipsContext* ctx, uint32_t mask, uint32_t word, uint32_t argument,
                         uint32_t argument2) {
    for (uint32_t c = 0; c < kChannels; c++) {
        if ((mask >> c) & 1) call(rdram, ctx, ss::scene_channel_post_command, c, word, argument, argument2);
    }
}

}  // namespace scene_timeline_detail

// Called by the scene-load command list before the engine starts.
void scene_set_timeline_mode(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    g.w32(ss::timeline_mode, g.a0());
}

void scene_set_timeline(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    g.w32(ss::timeline_index, g.a0());
}

// One frame of the current phase: 0 when the phase has ended in this frame,
// else 1.
void scene_timeline_tick(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    const uint32_t play = g.u32(ss::timeline_mode) != 0 ? ss::scene_timeline_play : ss::scene_event_list_play;
    g.ret(call(rdram, ctx, play));
}

// Timeline playback: posts every ordinary step that is due, in step order; an
// end step is handled at the earliest on the call after the step before it
// was posted.
void scene_timeline_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    const uint32_t steps = phase_steps(g, g.u32(ss::phase_index));
    if (steps == 0) {
        // A phase without steps never ends by itself.
        g.ret(1);
        return;
    }
    uint32_t s = steps + Step::kSize * g.u32(ss::step_counter);
    const uint32_t low = g.u32(s + Step::kDueLow);
    if ((low & Step::kEndStep) == 0) {
        if (!time_reached(rdram, ctx, g.u32(s + Step::kDueHigh), low)) {
            g.ret(1);
            return;
        }
        do {
            post_to_mask(rdram, ctx, g.u32(s + Step::kMask), g.u32(s + Step::kWord), g.u32(s + Step::kArg1),
                         g.u32(s + Step::kArg2));
            g.w32(ss::step_counter, g.u32(ss::step_counter) + 1);
            s += Step::kSize;
            if (g.u32(s + Step::kDueLow) & Step::kEndStep) break;
        } while (time_reached(rdram, ctx, g.u32(s + Step::kDueHigh), g.u32(s + Step::kDueLow)));
        g.ret(1);
        return;
    }
    // The end step: its high due word is not used.
    if (!time_reached(rdram, ctx, 0, low & ~Step::kEndStep)) {
        g.ret(1);
        return;
    }
    call(rdram, ctx, ss::scene_phase_reset);
    g.w32(ss::phase_end_mask, g.u32(s + Step::kMask));
    call(rdram, ctx, ss::scene_phase_advance);
    g.w32(ss::scene_finished, phase_steps(g, g.u32(ss::phase_index)) == 0 ? 1u : 0u);
    g.ret(0);
}

// Event-list playback: ends the phase at the end step, releases a barrier step
// once every listed entry has arrived, and moves past a timed step once its
// time has come; meanwhile event_command goes to the step's channels.
void scene_event_list_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    const uint32_t t = g.u32(ss::timeline_index);
    const uint32_t p = g.u32(ss::phase_index);
    if (call(rdram, ctx, ss::scene_event_list_present, t, p) == 0) {
        g.ret(1);
        return;
    }
    const int32_t kind = static_cast<int32_t>(call(rdram, ctx, ss::scene_event_step_kind, t, p));
    if (kind == -1) {
        call(rdram, ctx, ss::scene_phase_reset);
        // The reset has set the step index back to 0: this is the mask of
        // the phase's first step.
        g.w32(ss::phase_end_mask, call(rdram, ctx, ss::scene_event_step_mask, t, p));
        call(rdram, ctx, ss::scene_phase_advance);
        g.w32(ss::scene_finished, call(rdram, ctx, ss::scene_event_list_present, t, p + 1) == 0 ? 1u : 0u);
        g.ret(0);
        return;
    }
    if (call(rdram, ctx, ss::scene_event_step_complete, t, p) != 0) {
        call(rdram, ctx, ss::scene_event_step_apply, t, p, ss::channel_table);
        call(rdram, ctx, ss::scene_event_step_advance);
        call(rdram, ctx, ss::scene_arrivals_init);
        // A timed step counts its time from the release of the barrier
        // before it.
        if (call(rdram, ctx, ss::scene_event_step_kind, t, p) == 0) {
            call(rdram, ctx, ss::scene_clock_start);
            call(rdram, ctx, ss::scene_frame_count_reset);
        }
        g.ret(1);
        return;
    }
    if (kind != 0) {
        call(rdram, ctx, ss::scene_event_step_post);
        g.ret(1);
        return;
    }
    GuestCall c(rdram, ctx);
    c.a(0, t).a(1, p).call(ss::scene_event_step_time);
    const uint64_t due = c.v64();
    // A timed step whose time is 0 never moves on by time.
    if (due != 0 && time_reached(rdram, ctx, static_cast<uint32_t>(due >> 32), static_cast<uint32_t>(due))) {
        call(rdram, ctx, ss::scene_event_step_advance);
    } else {
        call(rdram, ctx, ss::scene_event_step_post);
    }
    g.ret(1);
}

// Posts event_command to the channels of the current event step's mask.
void scene_event_step_post(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    const uint32_t word = g.u32(ss::event_command);
    const uint32_t argument = g.u32(ss::event_command + 4);
    const uint32_t argument2 = g.u32(ss::event_command + 8);
    const uint32_t mask =
        call(rdram, ctx, ss::scene_event_step_mask, g.u32(ss::timeline_index), g.u32(ss::phase_index));
    post_to_mask(rdram, ctx, mask, word, argument, argument2);
}

// The end of a phase: the engine modules back to their initial state, scene
// time and the frame count from 0, and the channel-owner chain destroyed with
// everything under it.
void scene_phase_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    for (uint32_t init : {ss::scene_channels_reset_all, ss::scene_signals_init, ss::scene_arrivals_init,
                          ss::scene_wait_init, ss::scene_event_steps_init, ss::scene_pause_init, ss::scene_prompt_init,
                          ss::scene_timers_init, ss::scene_frame_timers_init}) {
        call(rdram, ctx, init);
    }
    call(rdram, ctx, ss::scene_clock_start);
    call(rdram, ctx, ss::scene_frame_count_reset);
    const uint32_t owner = g.u32(ss::owner_process);
    call(rdram, ctx, ::sym::process_destroy, g.u32(owner + kFirstChild));
    g.w32(owner + kFirstChild, 0);
}

void scene_phase_advance(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    g.w32(ss::phase_index, g.u32(ss::phase_index) + 1);
    g.w32(ss::step_counter, 0);
}

// Between phases: the phase-end function of every channel in phase_end_mask
// that has one, in ascending channel order.
void scene_phase_end_calls(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_timeline_detail;
    Guest g(rdram, ctx);
    for (uint32_t c = 0; c < kChannels; c++) {
        const uint32_t fn = g.u32(ss::channel_phase_end_calls + 4 * c);
        if (((g.u32(ss::phase_end_mask) >> c) & 1) != 0 && fn != 0) GuestCall(rdram, ctx).call(fn);
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_set_timeline_mode, 0xC),
    QV_FN(scene_set_timeline, 0xC),
    QV_FN(scene_timeline_tick, 0x48),
    QV_FN(scene_timeline_play, 0x260),
    QV_FN(scene_event_list_play, 0x160),
    QV_FN(scene_event_step_post, 0xC0),
    QV_FN(scene_phase_reset, 0x8C),
    QV_FN(scene_phase_advance, 0x20),
    QV_FN(scene_phase_end_calls, 0x8C))
// clang-format on

}  // namespace game::scene_script
