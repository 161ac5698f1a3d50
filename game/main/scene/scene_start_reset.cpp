// The scene start: every per-scene field of the game state back to its
// starting value, and the resident resources of the game mode.
#include <cmath>

#include "game/kit.h"
#include "load_gate.h"
#include "sym/main.h"

namespace game::main {

namespace {

constexpr uint32_t start_gs(uint32_t offset) { return sym::game_state + offset; }

constexpr uint32_t kStartSceneIndex = start_gs(0x04);
constexpr uint32_t kStartGameMode = start_gs(0x2C);
constexpr uint32_t kStartManagerState = start_gs(0x17E);
constexpr uint32_t kStartLoadMode = start_gs(0x180);
// Halfword +2 of the fourth pad record; bit 0x2000 sets game_state +0xFC.
constexpr uint32_t kStartFourthPadButtons = sym::pad_record + 3 * 0x20 + 0x2;
// The player's choices kept in the player attributes.
constexpr uint32_t kStartAttrModelChosen = sym::player_attributes + 0x152;
constexpr uint32_t kStartAttrModel = sym::player_attributes + 0x14C;

void start_clear_words(const Guest& g, uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) g.w32(first + 4 * i, 0);
}

// Direction byte of a light: the component over the root of its norm, in
// hundredths, truncated.
uint32_t start_light_direction(const Guest& g, float component, uint32_t norm) {
    const float q = component / std::sqrt(g.F(norm));
    return static_cast<uint32_t>(trunc_to_s32(static_cast<double>(q) * 100.0));
}

}  // namespace

// Scene manager state 4: (manager process, object list).
void scene_start_reset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    g.w8(kStartManagerState, 4);

    for (uint32_t i = 0; i < 4; i++) g.w16(sym::clear_color + 2 * i, 0);
    g.w32(start_gs(0x112C), 0);
    g.w16(start_gs(0x3A4), 0);
    g.w32(start_gs(0xE0), 0);

    g.w16(start_gs(0x104), 1);
    g.w8(start_gs(0x108), 1);
    g.w32(start_gs(0x22C), 70);

    g.w16(start_gs(0x2E), g.u16(kStartSceneIndex));
    g.wf32(start_gs(0x100), 10.0f);

    for (uint32_t slot : {0x5Cu, 0x9Cu, 0x7Cu, 0xBCu}) {
        for (uint32_t i = 0; i < 32; i += 4) g.w32(start_gs(slot) + i, g.u32(sym::neutral_pad + i));
    }

    if (call(rdram, ctx, sym::scene_transition_kind) != 24) {
        g.wf32(start_gs(0x198), 0.0f);
        g.wf32(start_gs(0x19C), 0.0f);
        g.wf32(start_gs(0x1A0), 0.0f);
    }
    g.w16(start_gs(0x32), 0x1000);

    g.w32(start_gs(0xDC), 0);
    g.w8(start_gs(0x230), 0);

    // Player model choice, read by the resident-resource load.
    const uint16_t scene = g.u16(kStartSceneIndex);
    g.w8(start_gs(0xF5), 0);
    uint32_t variant;
    if (g.u8(kStartAttrModelChosen) != 0) {
        variant = g.u16(kStartAttrModel) == 41 ? 0 : 1;
    } else {
        variant = (scene < 20 || scene == 100) ? 1 : 0;
    }
    if (g.u16(kStartGameMode) == 11) variant = 0;
    g.w8(start_gs(0xF4), variant);

    for (uint32_t i = 0; i < 3; i++) g.w8(start_gs(0xF20) + i, 128);
    for (uint32_t i = 0; i < 3; i++) g.w8(start_gs(0xF23) + i, 255);

    const float light1[3] = {13.0f, 25.0f, 30.0f};
    const float light2[3] = {-13.0f, 25.0f, -30.0f};
    for (uint32_t i = 0; i < 3; i++) {
        g.w8(start_gs(0xF26) + i, start_light_direction(g, light1[i], sym::light_direction_norms + 4 * i));
    }
    for (uint32_t i = 0; i < 3; i++) {
        g.w8(start_gs(0xF2C) + i, start_light_direction(g, light2[i], sym::light_direction_norms + 12 + 4 * i));
    }
    for (uint32_t i = 0; i < 3; i++) g.w8(start_gs(0xF29) + i, 0);
    g.w8(start_gs(0x164), 0);

    const uint32_t parity = g.u16(sym::frame_parity);
    g.w32(start_gs(0x1158), start_gs(0xF50) + 32 * parity);
    g.w32(start_gs(0x115C), start_gs(0xF90) + 16 * parity);
    g.w32(start_gs(0x1160), start_gs(0xFB0) + 64 * parity);

    g.w8(start_gs(0xF32), 0);
    g.w8(start_gs(0xF33), 0);
    g.w8(start_gs(0xF34), 0);
    g.w8(start_gs(0xF35), 185);
    g.w16(start_gs(0x244), 0);
    g.wf32(start_gs(0x238), 0.0f);
    g.wf32(start_gs(0x240), 0.0f);
    g.wf32(start_gs(0x23C), 18.0f);

    for (uint32_t b = 0; b < 6; b++) start_clear_words(g, start_gs(0xBA8) + 64 * b, 10);
    g.w32(start_gs(0xD28), 0);
    g.w32(start_gs(0xD2C), 0);
    for (uint32_t b = 0; b < 6; b++) start_clear_words(g, start_gs(0xD40) + 64 * b, 10);

    for (uint32_t off : {0xEE0u, 0xEECu, 0xEDCu, 0xED8u}) g.wf32(start_gs(off), 0.0f);
    g.w32(start_gs(0xEC0), 0);
    g.w32(start_gs(0xEC4), 0);
    g.w16(start_gs(0xEF0), 0);
    g.w8(start_gs(0xEF4), 0);
    g.w8(start_gs(0xEF5), 0);
    g.w32(start_gs(0xEF8), 0);
    g.w8(start_gs(0xBA2), 0);
    g.w8(start_gs(0xBA3), 1);
    g.w8(start_gs(0xBA4), 0);
    g.w32(start_gs(0x24), 0);
    g.w8(start_gs(0x28), 0);
    g.wf32(start_gs(0xEE8), 0.0f);
    g.wf32(start_gs(0xEE4), 0.0f);

    g.w8(start_gs(0xFC), (g.u16(kStartFourthPadButtons) & 0x2000) != 0 ? 1 : 0);

    start_clear_words(g, start_gs(0x248), 3);
    g.w8(start_gs(0x254), 0);
    g.w8(start_gs(0x255), 0);
    g.w8(start_gs(0x256), 0);
    start_clear_words(g, start_gs(0x258), 16);

    // Camera block.
    g.w8(start_gs(0x298), 0);
    g.w8(start_gs(0x299), 1);
    g.w8(start_gs(0x29A), 0xFF);
    for (uint32_t off : {0x2ADu, 0x2AEu, 0x2B4u, 0x2B5u}) g.w8(start_gs(off), 0);
    g.w32(start_gs(0x2B0), 0);
    g.wf32(start_gs(0x29C), 5.0f);
    g.wf32(start_gs(0x2A0), 1800.0f);
    for (uint32_t i = 0; i < 3; i++) {
        for (uint32_t off : {0x2BCu, 0x2C8u, 0x2D4u, 0x2E4u, 0x2F0u, 0x2FCu}) g.wf32(start_gs(off) + 4 * i, 0.0f);
        g.wf32(start_gs(0x30C) + 4 * i, 35.0f);
        g.w16(start_gs(0x31A) + 2 * i, 0);
    }

    // The saved copy of the scene's lights.
    for (uint32_t i = 0; i < 0xF; i++) g.w8(start_gs(0xF36) + i, g.u8(start_gs(0xF20) + i));
    for (uint32_t i = 0; i < 4; i++) g.w8(start_gs(0xF45) + i, g.u8(start_gs(0xF32) + i));

    for (uint32_t off : {0x320u, 0x324u, 0x334u, 0x338u, 0x33Cu}) g.w32(start_gs(off), 0);
    for (uint32_t off : {0x72Au, 0x734u, 0xAC6u, 0xAD0u}) g.w8(start_gs(off), 0);
    g.w32(start_gs(0x2A4), g.u32(start_gs(0x29C)));
    g.w32(start_gs(0x2A8), g.u32(start_gs(0x2A0)));

    call(rdram, ctx, sym::event_flags_b_clear_all);

    // Player action and control.
    g.w16(start_gs(0x1A4), 0);
    g.w32(start_gs(0x1A8), 0);
    g.w16(start_gs(0x1B2), 0);
    g.w32(start_gs(0x1E4), 0);
    g.w16(start_gs(0x190), 0);
    g.w16(start_gs(0x18E), 0);
    g.w32(start_gs(0xF8), 0);
    g.w16(start_gs(0x21C), 0);
    g.w32(start_gs(0x220), 0);
    g.w16(start_gs(0x224), 0);
    g.w16(start_gs(0x226), 0);
    g.w16(start_gs(0x228), 0);
    g.w16(start_gs(0x3B8), 0);
    g.w8(start_gs(0x434), 0);
    g.w8(start_gs(0x435), 0);
    g.w16(start_gs(0x1B0), 0);
    start_clear_words(g, start_gs(0x3BC), 30);
    g.w32(start_gs(0x1AC), 0);

    call(rdram, ctx, sym::actor_links_reset);
    call(rdram, ctx, sym::particle_table_bytes_reset);

    start_clear_words(g, start_gs(0x20C), 4);

    call(rdram, ctx, sym::demo_state_reset);
    call(rdram, ctx, sym::pause_disable);
    call(rdram, ctx, sym::resource_use_release_all);
    load_gate_reset(rdram, ctx);

    const uint8_t load_mode = g.u8(kStartLoadMode);
    g.w16(start_gs(0x18C), 0);
    g.w8(start_gs(0x1035), 0);
    g.w8(start_gs(0x1036), 0);
    g.w32(start_gs(0x1048), 0);

    if (load_mode == 1) {
        call(rdram, ctx, sym::staged_load_begin, 0x3000u);
    } else {
        call(rdram, ctx, sym::func_80124ED0_101D6A0, g.u16(kStartGameMode));
        if (load_mode == 2) call(rdram, ctx, sym::staged_load_begin, 0xFFFFFFFFu);
    }

    call(rdram, ctx, sym::process_goto, manager, sym::func_801243DC_101CBAC);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(scene_start_reset, 0x7EC))
// clang-format on

}  // namespace game::main
