// The door entry and toggle routines: per-frame routines of the door family.
// Two slide a door open, walk the player to the point in front of it and
// either set the door straight back on its spawn point or slide it shut,
// by a door flag or by the side the player came from; the third slides a door
// out and back on each use of the player until a story flag gives it another
// row. Each answers 1 in v0 to keep running and 0 when done.
#include "door_use.h"

namespace game::common {

namespace door_entries {

using namespace door_use;

constexpr uint32_t kFreeAction = 1;
constexpr uint32_t kSignalEnded = 4;

// The entry's camera pan: on the sixth frame of the walk, once flag 122 is set.
constexpr float kEntryPanFrame = 5.0f;
constexpr uint32_t kEntryPanFlag = 122;

// The toggle's sound and the flag that turns it into row 42.
constexpr uint32_t kToggleSound = 290;
constexpr uint32_t kToggleEndFlag = 127;
constexpr uint32_t kToggleEndRow = 42;

// The side the player came from that slides the door back.
constexpr uint32_t kSlideBackSide = 1;
constexpr uint32_t kPanSide = 2;

// Sounds that the slide back of the entry by side plays under another id.
constexpr uint32_t kShutSoundA = 295, kShutSoundAPlayed = 541;
constexpr uint32_t kShutSoundB = 296, kShutSoundBPlayed = 542;

// Walks the player to the point in front of the door; true once accepted.
bool walk_to_front(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(g.f32(gs(kWalkTarget))).f14(g.f32(gs(kWalkTarget + 8)));
    return c.call(sym::player_action_start_2_at).v0() != 0;
}

// Phase 1 of both entries: slide open, then ask for the walk each frame.
void slide_and_walk(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    if (slide_step(rdram, ctx, door) && walk_to_front(rdram, ctx)) enter_phase(g, door, 2);
}

// The slide back at twice the step: x and z by two steps along the yaw and
// the progress by two steps (double precision); true once the travel is reached.
bool double_return_step(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    Guest g(rdram, ctx);
    shift(rdram, ctx, door, first_leaf(g, door), -2.0);
    const double step = row_step(g, door);
    const float progress = static_cast<float>((step + step) + g.f32(door + kTimer));
    g.wf32(door + kTimer, progress);
    return static_cast<float>(g.u16(kind_row(g, door) + kRowTravel)) <= progress;
}

// The id the slide back of the entry by side plays for the row's sound.
uint32_t shut_sound(uint32_t id) {
    if (id == kShutSoundA) return kShutSoundAPlayed;
    if (id == kShutSoundB) return kShutSoundBPlayed;
    return id;
}

}  // namespace door_entries

// Slides the door open and walks the player in front of it; from the sixth
// frame of the walk the camera pans (once flag 122 is set). When the walk has
// ended the player is freed and the door either goes straight back to its
// spawn point or, with flag bit 0, slides shut first.
void door_slide_enter(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_entries;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    uint32_t result = 1;
    switch (phase(g, door)) {
        case 1: slide_and_walk(rdram, ctx, door); break;
        case 2: {
            const float p = g.f32(door + kTimer);
            g.wf32(door + kTimer, p + 1.0f);
            if (p == kEntryPanFrame && call(rdram, ctx, sym::event_flag_test, kEntryPanFlag) != 0)
                call(rdram, ctx, sym::door_camera_follow, door);
            if (call(rdram, ctx, sym::common::player_action_signal_take) == kSignalEnded) {
                call(rdram, ctx, sym::common::player_action_start, kFreeAction, 0);
                if ((g.u8(door + kFlags) & kCloseAfterWalk) == 0) {
                    spawn_reset(g, door);
                    result = 0;
                } else {
                    enter_phase(g, door, 3);
                }
            }
            break;
        }
        case 3:
            if (return_step(rdram, ctx, door)) {
                spawn_reset(g, door);
                result = 0;
            }
            break;
        default: break;
    }
    g.ret(result);
}

// Slides the door out on one use of the player and back on the next, with
// sound 290 at each start; once flag 127 is set the door becomes row 42.
void door_slide_toggle(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_entries;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (call(rdram, ctx, sym::event_flag_test, kToggleEndFlag) != 0) {
        move_to_row(rdram, ctx, door, kToggleEndRow);
        g.ret(0);
        return;
    }
    switch (phase(g, door)) {
        case 0:
        case 2:
            if (take_use(rdram, ctx, door)) {
                enter_phase(g, door, phase(g, door) + 1);
                call(rdram, ctx, sym::sound_play, kToggleSound);
            }
            break;
        case 1:
            if (slide_step(rdram, ctx, door)) enter_phase(g, door, 2);
            break;
        case 3:
            if (return_step(rdram, ctx, door)) {
                spawn_reset(g, door);
                enter_phase(g, door, 0);
            }
            break;
        default: break;
    }
    g.ret(1);
}

// Slides the door open and walks the player in front of it; from side 2 the
// camera pans on the sixth frame. When the player's action has ended the
// player is freed; from side 1 the door slides shut at twice the step with its
// sound, from any other side it goes straight back to its spawn point.
void door_slide_enter_by_side(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_entries;
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    uint32_t result = 1;
    switch (phase(g, door)) {
        case 1: slide_and_walk(rdram, ctx, door); break;
        case 2: {
            if (g.u8(door + kSide) == kPanSide) {
                const float p = g.f32(door + kTimer);
                g.wf32(door + kTimer, p + 1.0f);
                if (p == kEntryPanFrame) call(rdram, ctx, sym::door_camera_follow, door);
            }
            if (call(rdram, ctx, sym::common::player_action_current) != 0) break;
            call(rdram, ctx, sym::common::player_action_start, kFreeAction, 0);
            if (g.u8(door + kSide) != kSlideBackSide) {
                spawn_reset(g, door);
                result = 0;
            } else {
                enter_phase(g, door, 3);
                spawn_sound(rdram, ctx, door, shut_sound(g.u16(kind_row(g, door) + kRowSound)));
            }
            break;
        }
        case 3:
            if (double_return_step(rdram, ctx, door)) {
                spawn_reset(g, door);
                result = 0;
            }
            break;
        default: break;
    }
    g.ret(result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(door_slide_enter, 0x3F0),
    QV_FN(door_slide_toggle, 0x3AC),
    QV_FN(door_slide_enter_by_side, 0x594))
// clang-format on

}  // namespace game::common
