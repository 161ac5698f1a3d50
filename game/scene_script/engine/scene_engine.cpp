// The scene-script engine's process: its first call sets the engine's words and
// builds the chain of channel-owner processes, then one frame initialises the
// channel modules and the engine's services, the process waits until every
// channel owner is ready, and from then on each frame runs the scene clock,
// the timeline and the channels the engine serves itself, and tests the skip.
// Between phases it makes the phase-end calls and builds a fresh owner chain;
// once the scene is finished it requests the exit and idles.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace scene_engine_detail {

constexpr uint32_t kFirstChild = 0x08;  // process record: first child process

// The owner chain, root first: each process is the only child of the one before.
constexpr uint32_t kOwnerChain[] = {
    sym::engine_child_descriptor_d,                        // the chain root
    sym::scene_script::scene_channel1_owner_descriptor,    // channel 1
    sym::script_library::scene_channel2_owner_descriptor,  // channel 2
    sym::script_library::scene_channel3_owner_descriptor,  // channel 3
    sym::scene_script::scene_channel5_owner_descriptor,    // channel 5
    sym::scene_script::scene_channel4_owner_descriptor,    // channel 4
};

// The engine services reset at the start and at every phase change.
constexpr uint32_t kModuleInits[] = {
    sym::scene_script::scene_channels_reset_all, sym::scene_script::scene_signals_init,
    sym::scene_script::scene_arrivals_init,      sym::scene_script::scene_wait_init,
    sym::scene_script::scene_event_steps_init,   sym::scene_script::scene_pause_init,
    sym::scene_script::scene_prompt_init,        sym::scene_script::scene_timers_init,
    sym::scene_script::scene_frame_timers_init,
};

// The readiness tests of the channel owners and modules, in the order asked.
constexpr uint32_t kReadyTests[] = {
    sym::script_library::scene_channel0_ready, sym::script_library::scene_channel2_ready,
    sym::script_library::scene_channel3_ready, sym::scene_script::scene_channel1_ready,
    sym::scene_script::scene_channel5_ready,   sym::script_library::scene_channel6_ready,
    sym::script_library::scene_channel7_ready, sym::script_library::scene_channel8_ready,
};

// The channels that the engine's own frame runs through the scene library.
constexpr uint32_t kLibraryFrames[] = {
    sym::script_library::scene_channel0_frame,
    sym::script_library::scene_channel6_frame,
    sym::script_library::scene_channel7_frame,
    sym::script_library::scene_channel8_frame,
};

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t handler) {
    call(rdram, ctx, sym::process_goto, process, handler);
}

// Builds the owner chain under the engine process; false when the process
// pool ran out, in which case nothing of the chain is left and the caller
// tries again next frame.
bool build_owner_chain(uint8_t* rdram, MipsContext* ctx, uint32_t engine) {
    return call(rdram, ctx, sym::scene_script::scene_owner_processes_create, engine) != 0;
}

}  // namespace scene_engine_detail

// First call: the engine's words and the owner chain.
void scene_engine_start(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    using scene_engine_detail::build_owner_chain;
    using scene_engine_detail::go;
    Guest g(rdram, ctx);
    const uint32_t engine = g.a0();
    g.w32(ss::owner_process, engine);
    g.w32(ss::owner_object_list, g.a1());
    g.w32(ss::engine_active, 0);
    g.w32(ss::scene_finished, 0);
    g.w32(ss::scene_skipped, 0);
    if (!build_owner_chain(rdram, ctx, engine)) return;
    go(rdram, ctx, engine, ss::scene_engine_init_handler);
}

// One frame: phase 0, the channel modules and the engine's services.
void scene_engine_init_handler(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    namespace lib = sym::script_library;
    using scene_engine_detail::go;
    using scene_engine_detail::kModuleInits;
    Guest g(rdram, ctx);
    const uint32_t engine = g.a0();
    call(rdram, ctx, ss::scene_set_phase, 0);
    g.w32(ss::step_counter, 0);
    g.w32(ss::skip_armed, 0);
    for (uint32_t init :
         {lib::scene_channel0_init, lib::scene_channel6_init, lib::scene_channel7_init, lib::scene_channel8_init})
        call(rdram, ctx, init);
    for (uint32_t init : kModuleInits) call(rdram, ctx, init);
    g.w32(ss::phase_end_mask, 0);
    go(rdram, ctx, engine, ss::scene_engine_wait_ready_handler);
}

// Each frame until every channel is ready; the first test that answers 0 ends
// the frame's round. Then the scene clock starts with this frame.
void scene_engine_wait_ready_handler(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    using scene_engine_detail::go;
    using scene_engine_detail::kReadyTests;
    Guest g(rdram, ctx);
    const uint32_t engine = g.a0();
    for (uint32_t ready : kReadyTests)
        if (call(rdram, ctx, ready) == 0) return;
    call(rdram, ctx, ss::scene_clock_start);
    call(rdram, ctx, ss::scene_frame_count_reset);
    go(rdram, ctx, engine, ss::scene_engine_frame_handler);
}

// Every frame of a playing phase.
void scene_engine_frame_handler(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    using scene_engine_detail::go;
    using scene_engine_detail::kLibraryFrames;
    Guest g(rdram, ctx);
    const uint32_t engine = g.a0();
    g.w32(ss::engine_active, 1);
    g.w32(ss::owner_process, engine);
    g.w32(ss::owner_object_list, g.a1());
    call(rdram, ctx, ss::scene_clock_pause_update);
    call(rdram, ctx, ss::scene_frame_count_tick);
    if (call(rdram, ctx, ss::scene_timeline_tick) == 0) {
        // The phase has ended: its services are reset and its owner chain is gone.
        go(rdram, ctx, engine, ss::scene_engine_phase_end_handler);
        return;
    }
    for (uint32_t frame : kLibraryFrames) call(rdram, ctx, frame, engine);

    // The skip: a scene entered by a transition of kind 1 may be skipped at
    // once; any other only from its 60th frame, and the skip is remembered.
    if (call(rdram, ctx, ss::scene_transition_kind_is_1) == 0) {
        if (call(rdram, ctx, ss::scene_frame_count_reached, 60) == 0) return;
        if (call(rdram, ctx, ss::scene_skip_pressed) == 0) return;
        if (call(rdram, ctx, ss::scene_skip_allowed) == 0) return;
        g.w32(ss::scene_skipped, 1);
    } else {
        if (call(rdram, ctx, ss::scene_skip_pressed) == 0) return;
        if (call(rdram, ctx, ss::scene_skip_allowed) == 0) return;
    }
    go(rdram, ctx, engine, ss::scene_engine_skip_fade_handler);
}

// One frame between phases: the phase-end calls of the channels in the mask.
void scene_engine_phase_end_handler(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    using scene_engine_detail::go;
    Guest g(rdram, ctx);
    const uint32_t engine = g.a0();
    if (g.u32(ss::scene_finished) == 0) call(rdram, ctx, ss::scene_phase_end_calls);
    g.w32(ss::phase_end_mask, 0);
    go(rdram, ctx, engine, ss::scene_engine_phase_next_handler);
}

// One frame between phases: a fresh owner chain for the next phase, or the
// scene's exit when the scene is finished.
void scene_engine_phase_next_handler(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    using scene_engine_detail::build_owner_chain;
    using scene_engine_detail::go;
    Guest g(rdram, ctx);
    const uint32_t engine = g.a0();
    if (g.u32(ss::scene_finished) == 0) {
        if (!build_owner_chain(rdram, ctx, engine)) return;
        g.w32(ss::skip_armed, 0);
        go(rdram, ctx, engine, ss::scene_engine_frame_handler);
        return;
    }
    call(rdram, ctx, ss::scene_exit_transition);
    go(rdram, ctx, engine, ss::scene_engine_idle_handler);
}

// The last state, until the scene manager replaces the mode.
void scene_engine_idle_handler(uint8_t*, MipsContext*) {}

void scene_is_active(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.ret(g.u32(ss::engine_active));
}

void scene_set_phase(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.w32(ss::phase_index, g.a0());
}

// a0 = the engine process, which has no child yet. Creates the six processes
// of the owner chain, each the first child of the one before. v0 = 1; v0 = 0
// when the process pool ran out: the links made so far are destroyed again
// and the engine process is left without a child.
void scene_owner_processes_create(uint8_t* rdram, MipsContext* ctx) {
    using scene_engine_detail::kFirstChild;
    using scene_engine_detail::kOwnerChain;
    Guest g(rdram, ctx);
    const uint32_t engine = g.a0();
    uint32_t parent = engine;
    for (uint32_t descriptor : kOwnerChain) {
        if (call(rdram, ctx, sym::process_create_child, parent, descriptor) == 0) {
            const uint32_t root = g.u32(engine + kFirstChild);
            if (root != 0) {
                call(rdram, ctx, sym::process_destroy, root);
                g.w32(engine + kFirstChild, 0);
            }
            g.ret(0);
            return;
        }
        parent = g.u32(parent + kFirstChild);
    }
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_engine_start, 0x58),
    QV_FN(scene_engine_init_handler, 0xB4),
    QV_FN(scene_engine_wait_ready_handler, 0xDC),
    QV_FN(scene_engine_frame_handler, 0x11C),
    QV_FN(scene_engine_phase_end_handler, 0x4C),
    QV_FN(scene_engine_phase_next_handler, 0x6C),
    QV_FN(scene_engine_idle_handler, 0xC),
    QV_FN(scene_is_active, 0xC),
    QV_FN(scene_set_phase, 0xC),
    QV_FN(scene_owner_processes_create, 0xA8))
// clang-format on

}  // namespace game::scene_script
