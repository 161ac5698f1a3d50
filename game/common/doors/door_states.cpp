// The doors' set-up and state callbacks: entries of the door tables that pick
// the model entry a door shows by story flags, unlock a door once a flag is
// set, hold the camera on the current view, give the registered doors their
// rows and redirect a door's leaving transition. Every entry takes the door
// process in a0 and the handler's object list in a1, which it does not use.
#include "../../main/doors/door.h"

namespace game::common {

namespace door_states {

using namespace game::main::door;

constexpr uint32_t kFlagEntryB = 5, kFlagSwap = 3, kFlagEntryC = 6, kFlagSecondRow = 10;
constexpr uint32_t kSecondRow = 2;
constexpr uint32_t kBoundModelTable = 120;
constexpr uint32_t kRedirectByte = 0xF6;
constexpr uint32_t kRedirectScene = 118;
constexpr uint32_t kRedirectSound = 8;
constexpr uint32_t kHoldShot192 = 192, kHoldShot209 = 209;
// The registered doors 0 to 3 and the rows they take.
constexpr uint32_t kListedRows[4] = {13, 11, 10, 12};

bool flag_set(uint8_t* rdram, MipsContext* ctx, uint32_t flag) {
    return call(rdram, ctx, sym::event_flag_test, flag) != 0;
}

// Shows the model entry whose number the door's row holds at field.
void show_entry(uint8_t* rdram, MipsContext* ctx, uint32_t door, uint32_t field) {
    Guest g(rdram, ctx);
    const uint32_t entry = g.u16(kind_row(g, door) + field);
    g.w32(door + kMesh, call(rdram, ctx, sym::model_table_entry_address, g.u16(door + kModelId), entry));
}

// Flag 10 moves the door to row 2, showing entry B of its old row.
void second_row_on_flag(uint8_t* rdram, MipsContext* ctx, uint32_t door) {
    if (!flag_set(rdram, ctx, kFlagSecondRow)) return;
    Guest g(rdram, ctx);
    g.wf32(door + kTimer, 0.0f);
    show_entry(rdram, ctx, door, kRowMesh2);
    call(rdram, ctx, sym::door_set_kind, door, kSecondRow);
}

// Unlocks the door for the player's use once the flag is set.
void unlock_on(uint8_t* rdram, MipsContext* ctx, uint32_t flag) {
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if ((g.u8(door + kFlags) & kLocked) == 0 || !flag_set(rdram, ctx, flag)) return;
    g.w8(door + kFlags, g.u8(door + kFlags) & ~kLocked);
}

// A camera shot that holds the camera's current eye and look-at; the door
// starts phase 1 whether the shot was taken or not.
void hold_camera(uint8_t* rdram, MipsContext* ctx, uint32_t shot, uint32_t id) {
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    const uint32_t camera = g.u32(g.u32(gs(kCameraObject)) + kRecord);
    ShotPoints points{0.0f, {}, 0.0f, {}};
    for (uint32_t i = 0; i < 3; i++) {
        points.eye[i] = g.f32(camera + kEye + 4 * i);
        points.at[i] = g.f32(camera + kLookAt + 4 * i);
    }
    camera_shot(rdram, ctx, shot, id, door, 0, 1, points);
    g.w8(door + kState, 1);
    g.wf32(door + kTimer, 0.0f);
    g.ret(0);
}

// Sends the leaving transition to scene 118 (kind 16, sound 10) when the
// redirect byte has the value.
void redirect_when(uint8_t* rdram, MipsContext* ctx, uint32_t value) {
    Guest g(rdram, ctx);
    const uint32_t door = g.a0();
    if (g.u8(gs(kRedirectByte)) != value) return;
    g.w16(door + kDestination, kRedirectScene);
    g.w8(door + kFlags, g.u8(door + kFlags) | kExitKind16);
    call(rdram, ctx, sym::sound_play, kRedirectSound);
}

}  // namespace door_states

// Entry A or B of the row by flags 5, 3 and 6; flag 10 moves the door to row 2.
void door_setup_model_by_flags(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_states;
    const uint32_t door = Guest(rdram, ctx).a0();
    uint32_t field;
    if (flag_set(rdram, ctx, kFlagEntryB) && !flag_set(rdram, ctx, kFlagSwap)) {
        field = kRowMesh2;
    } else {
        field = flag_set(rdram, ctx, kFlagEntryC) ? kRowMesh2 : kRowMesh;
    }
    show_entry(rdram, ctx, door, field);
    second_row_on_flag(rdram, ctx, door);
}

// Entry B of the row with flag 3 set, A without; flag 10 moves the door to row 2.
void door_setup_model_by_flag3(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_states;
    const uint32_t door = Guest(rdram, ctx).a0();
    show_entry(rdram, ctx, door, flag_set(rdram, ctx, kFlagSwap) ? kRowMesh2 : kRowMesh);
    second_row_on_flag(rdram, ctx, door);
}

// Entry A and binding 1 of model table 120 with flag 3 set, entry B and
// binding 0 without.
void door_setup_bind_by_flag3(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_states;
    const uint32_t door = Guest(rdram, ctx).a0();
    const bool swapped = flag_set(rdram, ctx, kFlagSwap);
    show_entry(rdram, ctx, door, swapped ? kRowMesh : kRowMesh2);
    call(rdram, ctx, sym::model_bind_word40, door, kBoundModelTable, swapped ? 1 : 0);
}

void door_bind_model120(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_states;
    call(rdram, ctx, sym::model_bind_word40, Guest(rdram, ctx).a0(), kBoundModelTable, 1);
}

void door_unlock_on_flag_284(uint8_t* rdram, MipsContext* ctx) { door_states::unlock_on(rdram, ctx, 284); }
void door_unlock_on_flag_285(uint8_t* rdram, MipsContext* ctx) { door_states::unlock_on(rdram, ctx, 285); }
void door_unlock_on_flag_290(uint8_t* rdram, MipsContext* ctx) { door_states::unlock_on(rdram, ctx, 290); }
void door_unlock_on_flag_291(uint8_t* rdram, MipsContext* ctx) { door_states::unlock_on(rdram, ctx, 291); }

void door_hold_camera_192(uint8_t* rdram, MipsContext* ctx) {
    door_states::hold_camera(rdram, ctx, sym::common::door_hold_shot_192, door_states::kHoldShot192);
}

void door_hold_camera_209(uint8_t* rdram, MipsContext* ctx) {
    door_states::hold_camera(rdram, ctx, sym::common::door_hold_shot_209, door_states::kHoldShot209);
}

// The registered doors 0, 1, 2 and 3 take rows 13, 11, 10 and 12; an index
// with no registered door is skipped.
void door_rows_13_11_10_12(uint8_t* rdram, MipsContext* ctx) {
    using namespace door_states;
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t door = call(rdram, ctx, sym::game_state_list_get, i);
        if (door != 0) call(rdram, ctx, sym::door_set_kind, door, kListedRows[i]);
    }
}

void door_redirect_when_3(uint8_t* rdram, MipsContext* ctx) { door_states::redirect_when(rdram, ctx, 3); }
void door_redirect_when_4_a(uint8_t* rdram, MipsContext* ctx) { door_states::redirect_when(rdram, ctx, 4); }
void door_redirect_when_4_b(uint8_t* rdram, MipsContext* ctx) { door_states::redirect_when(rdram, ctx, 4); }

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(door_setup_model_by_flags, 0xF4),
    QV_FN(door_setup_model_by_flag3, 0xD4),
    QV_FN(door_setup_bind_by_flag3, 0xB0),
    QV_FN(door_bind_model120, 0x28),
    QV_FN(door_unlock_on_flag_284, 0x54),
    QV_FN(door_unlock_on_flag_285, 0x54),
    QV_FN(door_unlock_on_flag_290, 0x54),
    QV_FN(door_unlock_on_flag_291, 0x54),
    QV_FN(door_hold_camera_192, 0xC0),
    QV_FN(door_hold_camera_209, 0xC0),
    QV_FN(door_rows_13_11_10_12, 0x70),
    QV_FN(door_redirect_when_3, 0x4C),
    QV_FN(door_redirect_when_4_a, 0x4C),
    QV_FN(door_redirect_when_4_b, 0x4C))
// clang-format on

}  // namespace game::common
