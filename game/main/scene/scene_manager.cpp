// The scene manager: the root process of a scene. It runs the per-frame
// services while the scene plays and carries out a requested transition:
// fade-out, teardown or restart by scene class, and the new scene's begin
// and fade-in.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace {

constexpr uint32_t kManagerStateByte = sym::game_state + 0x17E;
constexpr uint32_t kManagerGameMode = sym::game_state + 0x2C;
constexpr uint32_t kManagerFrameCounter = sym::game_state + 0x30;
constexpr uint32_t kTransitionPending = sym::game_state + 0x17D;
constexpr uint32_t kSceneClass = sym::game_state + 0x17F;
constexpr uint32_t kFadeBusy = sym::game_state + 0x164;
constexpr uint32_t kHighlightViewMode = sym::game_state + 0x168;
constexpr uint32_t kLoadPendingLatched = sym::game_state + 0x182;
constexpr uint32_t kPlayerStatusFlags = sym::game_state + 0xEF0;
constexpr uint32_t kLivePtr = sym::game_state + 0xDC;
constexpr uint32_t kPlayerObjectPtr = sym::game_state + 0xE0;
constexpr uint32_t kCameraProcess = sym::game_state + 0x54;
constexpr uint32_t kCameraProcessCopy = sym::game_state + 0xE4;
constexpr uint32_t kCameraObjectPtr = sym::game_state + 0xE8;
constexpr uint32_t kRandomSeed = sym::game_state + 0x2A;
constexpr uint32_t kDifficulty = sym::game_state + 0x1D;
constexpr uint32_t kSavedDifficulty = sym::game_state + 0x17A;
// The main loop's own frame counter and the word the hand-off clears.
constexpr uint32_t kLoopFrameCounter = sym::system_work + 0xA8;
constexpr uint32_t kSystemWordA6 = sym::system_work + 0xA6;

// Stirs the random generator with the frame counter; the number is unused.
void manager_stir_random(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::random_below, g.u16(kManagerFrameCounter) + 1234u);
}

// The manager leaves the scene: it ends the transition's wait and runs again.
void manager_transition_done(uint8_t* rdram, MipsContext* ctx, uint32_t manager) {
    Guest g(rdram, ctx);
    g.w16(kHighlightViewMode, 0);
    g.w8(kTransitionPending, 0);
    call(rdram, ctx, sym::process_goto, manager, sym::scene_manager_run);
}

}  // namespace

// State 8: (manager, object list). The scene plays; a pending transition
// starts its fade-out.
void scene_manager_run(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    g.w8(kManagerStateByte, 8);
    if (g.u16(kManagerGameMode) != 16) call(rdram, ctx, sym::pad_dispatch);
    call(rdram, ctx, sym::shake_step);
    manager_stir_random(rdram, ctx);
    if (g.u8(kTransitionPending) == 0) return;
    if (call(rdram, ctx, sym::func_8012FD1C_10284EC, manager) != 0) {
        call(rdram, ctx, sym::process_goto, manager, sym::scene_manager_fade_out_wait);
        return;
    }
    call(rdram, ctx, sym::func_80124D48_101D518, manager);
}

// State 9: (manager, object list). Waits for the fade-out to end.
void scene_manager_fade_out_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    call(rdram, ctx, sym::shake_step);
    g.w8(kManagerStateByte, 9);
    call(rdram, ctx, sym::pad_dispatch);
    manager_stir_random(rdram, ctx);
    if (g.u8(kFadeBusy) == 0) call(rdram, ctx, sym::func_80124D48_101D518, manager);
}

// (manager): tears the scene down or restarts the engine by scene class.
void func_80124D48_101D518(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    call(rdram, ctx, sym::actor_states_capture);
    for (uint32_t port = 0; port < 4; port++) call(rdram, ctx, sym::rumble_request_stop, port);
    const uint8_t scene_class = g.u8(kSceneClass);
    if (scene_class != 1) {
        g.w8(sym::game_state + 0x3A6, 0);
        g.w8(sym::game_state + 0x3A7, 0);
        for (uint32_t off : {0x3A8u, 0x3ACu, 0x3B0u, 0x3B4u}) g.w32(sym::game_state + off, 0);
        if (scene_class >= 6) return;
    }
    switch (scene_class) {
        case 0: call(rdram, ctx, sym::process_goto, manager, sym::func_80123934_101C104); break;
        case 2: call(rdram, ctx, sym::process_goto, manager, sym::engine_restart_minimal); break;
        case 5: call(rdram, ctx, sym::process_goto, manager, sym::engine_soft_reset); break;
        case 3:
            g.w16(kSystemWordA6, 0);
            g.w16(sym::frame_hold_word, 0);
            call(rdram, ctx, sym::process_replace, manager, sym::scene_handoff_descriptor);
            break;
        default:  // classes 1 and 4: a new manager starts the scene afresh
            call(rdram, ctx, sym::process_destroy, g.u32(sym::run_current_process));
            g.w32(sym::run_current_process, call(rdram, ctx, sym::process_create_root, sym::scene_manager_descriptor));
            break;
    }
}

// State 6: (manager, object list). Waits for the scene's loads and the
// player's object, then starts the fade-in.
void scene_begin(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    g.w8(kManagerStateByte, 6);
    if (g.u8(kLoadPendingLatched) != 0) {
        g.w16(kPlayerStatusFlags, g.u16(kPlayerStatusFlags) | 0x10);
        return;
    }
    g.w16(kPlayerStatusFlags, g.u16(kPlayerStatusFlags) & ~0x10u);
    const uint32_t live = g.u32(kLivePtr);
    const uint32_t player_object = live != 0 ? g.u32(live + 0x24) : 0;
    g.w32(kPlayerObjectPtr, player_object);
    if (player_object == 0) return;

    const uint32_t source = call(rdram, ctx, sym::input_source_next_get);
    call(rdram, ctx, sym::input_source_set, source);
    if ((source & 0xFF) == 2 || (source & 0xFF) == 4) {
        g.w16(kRandomSeed, 0);
        g.w16(kManagerFrameCounter, 0);
        g.w16(kLoopFrameCounter, 0);
        g.w16(kSavedDifficulty, g.u8(kDifficulty) + 1u);
        g.w8(kDifficulty, 0);
    }
    call(rdram, ctx, sym::actor_states_respawn);
    const uint32_t camera = g.u32(kCameraProcess);
    g.w32(kCameraProcessCopy, camera);
    g.w32(kCameraObjectPtr, g.u32(camera + 0x24));

    if (call(rdram, ctx, sym::func_8012FBC4_1028394, manager) != 0) {
        call(rdram, ctx, sym::process_goto, manager, sym::scene_manager_fade_in_wait);
    } else {
        manager_transition_done(rdram, ctx, manager);
    }
}

// State 7: (manager, object list). Waits for the fade-in to end.
void scene_manager_fade_in_wait(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(kManagerStateByte, 7);
    if (g.u8(kFadeBusy) != 0) return;
    manager_transition_done(rdram, ctx, g.a0());
}

// The number of the manager handler that ran last.
void scene_manager_state_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(kManagerStateByte));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(scene_begin, 0x11C),
    QV_FN(scene_manager_fade_in_wait, 0x48),
    QV_FN(scene_manager_run, 0x98),
    QV_FN(scene_manager_fade_out_wait, 0x5C),
    QV_FN(func_80124D48_101D518, 0x188),
    QV_FN(scene_manager_state_get, 0xC))
// clang-format on

}  // namespace game::main
