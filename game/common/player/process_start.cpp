// The start of the player's process: the kind actor of the chosen kind, the
// starting posture and animation, the collision box and probe points, and the
// choice of the handler that controls the player from then on.
#include "player.h"
#include "sym/battle.h"

namespace game::common {

using namespace player;

namespace {

constexpr uint32_t kScene = 0x04;
constexpr uint32_t kKindAlt = 0xF4;
constexpr uint32_t kKindSelect = 0xF7;
constexpr uint32_t kSpawnCounter = 0x104;
constexpr uint32_t kSceneStage = 0x3A6;
constexpr uint32_t kPostureRequest = 0xEF2;  // player_status_request
constexpr uint32_t kStartPointMask = 0xEFC;  // default_point_mask

constexpr uint32_t kStandingMask = 0x0E7F, kLowMask = 0xF181;
constexpr uint32_t kStatusStanding = 0x80, kStatusLow = 0x100, kStatusFirstForm = 0x40;
constexpr uint32_t kRequestLow = 0x100, kRequestCrouch = 0x200;

// Rows of player_start_animations, three words each.
constexpr uint32_t kRowStanding = 0x00, kRowLow = 0x0C, kRowCrouch = 0x18, kRowFirstForm = 0x24;

// Animation bits of the model_animation word +0x18 that choose the controller.
constexpr uint32_t kAnimControlWord = 0x18, kControlBits = 0x3000;

}  // namespace

// Copies a row of three words of player_start_animations into the animation
// words +0x1C, +0x20 and +0x24 of the player's model_animation record.
static void put_start_animation(const Guest& g, uint32_t process, uint32_t row) {
    const uint32_t animation = g.u32(process + kAnimation);
    for (uint32_t i = 0; i < 12; i += 4)
        g.w32(animation + 0x1C + i, g.u32(sym::common::player_start_animations + row + i));
}

void player_start(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t word = g.a1();
    const uint32_t counter = g.u16(gs(kSpawnCounter));
    g.w8(process + 0x35, counter);
    g.w16(gs(kSpawnCounter), counter + 1);

    if (g.u8(gs(kKindSelect)) > 3) g.w8(gs(kKindSelect), 0);
    static constexpr uint16_t kKinds[4][2] = {{41, 284}, {44, 283}, {45, 45}, {80, 80}};
    const uint32_t kind = kKinds[g.u8(gs(kKindSelect))][g.u8(gs(kKindAlt)) != 0 ? 1 : 0];
    g.w16(process + 0x36, kind);

    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kind).a(2, 0).a(3, 0).stack(4, sym::common::player_ready).call(sym::actor_start_by_kind);
    call(rdram, ctx, sym::common::player_start_posture, process, word);
    call(rdram, ctx, sym::process_create_child, process, sym::common::player_companion_descriptor);
}

void player_ready(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t scene = g.u16(gs(kScene));
    if (scene == 77 || scene == 80 || scene == 81) {
        call(rdram, ctx, sym::process_create_child, process, sym::common::ground_particles_descriptor);
    }
    g.w32(process + kObjectFlags, g.u32(process + kObjectFlags) | 0x3E0);
    g.w8(process + 0x3E, 5);
    g.w8(process + 0x3F, 0);
    g.w8(process + 0x4C, 3);
    g.w8(process + 0x4D, 18);
    g.w8(process + 0x4E, 3);
    g.w8(process + 0x4F, 1);
    g.w32(gs(kStartPointMask), kStandingMask);
    g.w32(process + kPointMask, (g.u16(gs(kStatusFlags)) & kStatusLow) != 0 ? kLowMask : kStandingMask);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
    call(rdram, ctx, sym::process_set_pausable, process);
    const uint32_t next = call(rdram, ctx, sym::scene_transition_kind) == 24
                              ? sym::companion::save_capsule_resume
                              : sym::common::player_control_dispatch;
    goto_handler(rdram, ctx, process, next);
}

void player_control_dispatch(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    switch (g.u16(g.u32(process + kAnimation) + kAnimControlWord) & kControlBits) {
        case 0:
            goto_handler(rdram, ctx, process,
                         (g.u16(gs(kStatusFlags)) & kStatusFirstForm) != 0 ? sym::field::player_pose_sequence_start
                                                                           : sym::field::func_801E5010_10AF0D0);
            break;
        case 0x1000: goto_handler(rdram, ctx, process, sym::battle::func_8021D8D0_10E77F0); break;
        case 0x2000: break;
        default: goto_handler(rdram, ctx, process, sym::common::func_801C1970_108C4C0); break;
    }
}

void player_start_posture(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t scene = g.u16(gs(kScene));
    if (scene == 18) g.w16(gs(kPostureRequest), g.u16(gs(kPostureRequest)) | kRequestCrouch);

    bool first_form = false;
    if (scene == 0) {
        first_form = call(rdram, ctx, sym::item_get_count, 39, 0) == 0;
    } else if (scene == 10) {
        first_form = call(rdram, ctx, sym::event_flag_test, 70) == 0;
    } else if (scene == 50) {
        first_form = call(rdram, ctx, sym::event_flag_test, 328) == 0;
    }
    if (first_form) {
        call(rdram, ctx, sym::common::camera_mode_set, 0);
        put_start_animation(g, process, kRowFirstForm);
        g.w16(gs(kPostureRequest), kStatusStanding);
        g.w16(gs(kStatusFlags), kStatusFirstForm);
        return;
    }
    const uint32_t request = g.u16(gs(kPostureRequest));
    if ((request & kRequestLow) != 0) {
        const bool still = scene == 17 && g.u8(gs(kSceneStage)) == 19;
        call(rdram, ctx, sym::common::camera_mode_set, still ? 0 : 5);
        put_start_animation(g, process, kRowLow);
        g.w16(gs(kPostureRequest), 0);
        g.w16(gs(kStatusFlags), kStatusLow);
    } else if ((request & kRequestCrouch) != 0) {
        put_start_animation(g, process, kRowCrouch);
        g.w16(sym::field::player_start_posture_word, 0);
        g.w16(gs(kPostureRequest), 0);
        g.w16(gs(kStatusFlags), g.u16(gs(kStatusFlags)) | kStatusLow);
    } else {
        call(rdram, ctx, sym::common::camera_mode_set, 0);
        put_start_animation(g, process, kRowStanding);
        g.w16(gs(kStatusFlags), kStatusStanding);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(player_start, 0x13C),
    QV_FN(player_ready, 0x10C),
    QV_FN(player_control_dispatch, 0xBC),
    QV_FN(player_start_posture, 0x1F8))
// clang-format on

}  // namespace game::common
