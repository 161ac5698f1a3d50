// The engine restarts of the scene manager: the heap, the resource table and
// the process pools made new before the next scene, and a new root process
// that takes over from the manager.
#include "game/kit.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "sym/script_library.h"

namespace game::main {

namespace {

constexpr uint32_t kRestartSceneFlags = sym::game_state + 0x02;
constexpr uint32_t kRestartSceneIndex = sym::game_state + 0x04;
constexpr uint32_t kRestartSharedBlock = sym::game_state + 0x20;
constexpr uint32_t kRestartManagerState = sym::game_state + 0x17E;
// The overlay area: scene code from its start, the heap behind it.
constexpr uint32_t kOverlayArea = sections::file_9.ram;
constexpr uint32_t kOverlayAreaSize = 0x1D0660;
constexpr uint32_t kOverlayAreaEnd = kOverlayArea + kOverlayAreaSize;
constexpr uint32_t kLogoFile = 55;
constexpr uint32_t kMinimalFile = 99;
// The game-state bytes the soft reset clears, up to the frame records.
constexpr uint32_t kSoftResetClearSize = 0x1158;

void restart_pools(uint8_t* rdram, MipsContext* ctx, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    GuestCall(rdram, ctx).a(0, a).a(1, b).a(2, c).a(3, d).stack(4, e).call(sym::process_system_init);
}

void restart_root(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor) {
    Guest(rdram, ctx).w32(sym::run_current_process, call(rdram, ctx, sym::process_create_root, descriptor));
}

void restart_clear_resources(uint8_t* rdram, MipsContext* ctx) {
    call(rdram, ctx, sym::resource_table_clear);
    Guest(rdram, ctx).w32(kRestartSharedBlock, 0);
}

void restart_clear_color(const Guest& g) {
    for (uint32_t i = 0; i < 4; i++) g.w16(sym::clear_color + 2 * i, 0);
}

// Area of a scene whose actor records are registered by the restart, with
// whether the scene is one that starts its area; -1 for the other scenes.
struct AreaEntry {
    int area;
    bool first;
};

AreaEntry area_of_scene(uint32_t scene) {
    const auto in = [scene](uint32_t lo, uint32_t hi) { return scene >= lo && scene <= hi; };
    if (in(0, 5)) return {0, scene == 0};
    if (in(10, 19)) return {1, scene == 10};
    if (in(20, 21) || in(24, 27)) return {2, scene == 20};
    if (in(30, 37)) return {3, scene == 30};
    if (in(40, 49)) return {4, scene == 40};
    if (in(50, 56)) return {5, scene == 50};
    if (scene == 60 || scene == 63) return {6, true};
    if (in(70, 72) || in(75, 77)) return {7, scene == 76};
    if (in(80, 82)) return {8, scene == 80};
    if (in(90, 93)) return {9, scene == 90};
    return {-1, false};
}

}  // namespace

// Class 5, state 0: (manager, object list). Back to the beginning of the game.
void engine_soft_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(kRestartSharedBlock, 0);
    call(rdram, ctx, sym::mem_zero, sym::game_state, kSoftResetClearSize);

    struct FirstRequest {
        uint32_t kind, scene, fade_in, fade_out;
    };
    FirstRequest r;
    if (g.u32(sym::pad_record) == 0) {
        r = {36, 118, 1, 1};
    } else if (g.u8(sym::soft_reset_select_byte) != 0) {
        r = {7, 260, 0, 0};
    } else if (call(rdram, ctx, sym::memory_expanded_at_boot) == 0) {
        r = {17, 115, 1, 0};
    } else {
        r = {33, 119, 1, 1};
    }
    GuestCall req(rdram, ctx);
    req.a(0, r.kind).a(1, r.scene).a(2, r.fade_in).a(3, r.fade_out).stack(4, 0).call(sym::func_8012FE50_1028620);

    g.w32(sym::pause_word, 0);
    g.w8(sym::staged_load_state, 0);
    g.w8(sym::game_state + 0x164, 0);
    g.w8(sym::game_state + 0x165, 0);
    g.w8(sym::game_state + 0x166, 0);
    g.w8(kRestartManagerState, 0);
    g.w16(sym::game_state + 0x3A2, 0);
    call(rdram, ctx, sym::sound_play, 1u);
    g.w16(sym::system_work + 0xA6, 0);
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
    g.w16(kRestartSceneFlags, 1);
    call(rdram, ctx, sym::event_flags_b_clear_all);
    call(rdram, ctx, sym::event_flags_c_clear_all);
    call(rdram, ctx, sym::event_flags_clear_all);
    g.w16(sym::game_state + 0x178, 0);
    g.w8(sym::game_state + 0x2AC, 0);
    g.w8(sym::game_state + 0x1D, 0);
    restart_clear_color(g);
    g.w8(sym::game_state + 0x17, 0);
    g.w8(sym::game_state + 0x18, 1);
    g.w8(sym::game_state + 0x1A, 0);
    g.w8(sym::game_state + 0x19, 1);
    g.w8(sym::game_state + 0x1B, 1);
    g.w8(sym::game_state + 0x1C, 1);
    restart_clear_resources(rdram, ctx);
    call(rdram, ctx, sym::heap_init, kOverlayArea, kOverlayAreaSize);
    restart_pools(rdram, ctx, 100, 200, 400, 200, 100);
    call(rdram, ctx, sym::resource_alloc_shared_block, 0xC000u);
    call(rdram, ctx, sym::file_load_to_shared_block, kLogoFile);
    call(rdram, ctx, sym::actor_records_clear);
    g.w16(sym::game_state + 0xEF2, 0);
    call(rdram, ctx, sym::state_byte_16_put, 0u);
    g.w16(sym::game_state + 0x17A, 0);
    restart_root(rdram, ctx, sym::soft_reset_root_descriptor);
}

// Class 2, state 1: (manager, object list). Small pools and game file 99.
void engine_restart_minimal(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(kRestartManagerState, 1);
    restart_clear_resources(rdram, ctx);
    call(rdram, ctx, sym::heap_init, kOverlayArea, kOverlayAreaSize);
    restart_pools(rdram, ctx, 100, 200, 400, 200, 100);
    call(rdram, ctx, sym::resource_alloc_shared_block, 0x4000u);
    call(rdram, ctx, sym::file_load_to_shared_block, kMinimalFile);
    restart_clear_color(g);
    restart_root(rdram, ctx, sym::minimal_root_descriptor);
}

// State 2: (process, object list). Hands the process to the scene-script
// library with the camera and the engine children under it.
void script_mode_enter(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(kRestartManagerState, 2);
    for (uint32_t i = 0; i < 16; i++) g.w32(sym::game_state + 0x258 + 4 * i, 0);
    g.w16(sym::game_state + 0x06, 0);
    g.w8(sym::game_state + 0x2AD, 1);
    g.w8(sym::game_state + 0x2AE, 0xFF);
    g.w16(sym::game_state + 0x36, 0);
    for (uint32_t d : {sym::camera_process_descriptor, sym::engine_child_descriptor_a, sym::engine_child_descriptor_b,
                       sym::engine_child_descriptor_c}) {
        call(rdram, ctx, sym::process_create_child, process, d);
    }
    call(rdram, ctx, sym::pad_set_auto_repeat, 0x0C000C0Cu, 10u, 2u, 0u);
    call(rdram, ctx, sym::sound_play, 1u);
    call(rdram, ctx, sym::process_goto, process, sym::script_library::scene_channel2_owner_start);
}

// Class 0, state 3: (manager, object list). The new scene's overlays, the
// heap behind them, the area's records and a new scene manager.
void func_80123934_101C104(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(kRestartManagerState, 3);
    restart_clear_resources(rdram, ctx);
    const uint16_t scene = g.u16(kRestartSceneIndex);
    call(rdram, ctx, sym::func_801251BC_101D98C, scene);
    const uint32_t cursor = g.u32(sym::file_load_cursor);
    call(rdram, ctx, sym::heap_init, cursor, kOverlayAreaEnd - cursor);
    g.w32(sym::game_state + 0x1150, 0);
    call(rdram, ctx, sym::resource_free_shared_block);
    call(rdram, ctx, sym::resource_alloc_shared_block, 0xC000u);
    call(rdram, ctx, sym::file_load_to_shared_block, kLogoFile);
    if (scene == 20) g.w16(sym::frame_hold_word, 2);
    if (call(rdram, ctx, sym::scene_transition_kind) != 24) {
        const AreaEntry area = area_of_scene(scene);
        if (area.area >= 0) {
            if (area.first) g.w16(kRestartSceneFlags, 1);
            call(rdram, ctx, sym::actor_records_clear);
            call(rdram, ctx, sym::logo::area_actor_records_register, static_cast<uint32_t>(area.area));
        }
    }
    call(rdram, ctx, sym::resource_free_shared_block);
    call(rdram, ctx, sym::func_801256C4_101DE94);
    restart_pools(rdram, ctx, 150, 500, 400, 250, 300);
    restart_root(rdram, ctx, sym::scene_manager_descriptor);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(engine_soft_reset, 0x1DC),
    QV_FN(engine_restart_minimal, 0xA4),
    QV_FN(script_mode_enter, 0xE4),
    QV_FN(func_80123934_101C104, 0x2BC))
// clang-format on

}  // namespace game::main
