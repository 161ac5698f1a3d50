// The flag-driven sliding object: one display object that slides a fixed
// distance along its facing when its event flag becomes set, and back again
// when the flag is cleared. A slide always runs to its end before the flag is
// looked at again.
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::main {

namespace flag_slider {

// Process record.
constexpr uint32_t kSpawn = 0x38;
constexpr uint32_t kFramesLeft = 0x90;  // u16

// Display object and its slot record.
constexpr uint32_t kSlotRecord = 0x30;
constexpr uint32_t kX = 0x04, kZ = 0x0C;
constexpr uint32_t kYaw = 0x12;
constexpr uint32_t kScaleX = 0x18, kScaleY = 0x1C, kScaleZ = 0x20;
constexpr uint32_t kDrawFlags = 0x24;
constexpr uint32_t kRenderData = 0x30;
constexpr uint32_t kTint = 0x4C;

// Spawn record.
constexpr uint32_t kEntry = 0x10;   // u8
constexpr uint32_t kTravel = 0x11;  // u8: a slide lasts this + 1 frames
constexpr uint32_t kStep = 0x12;    // u8: tenths per frame, bit 7 reverses
constexpr uint32_t kFlag = 0x14;    // u16

constexpr uint32_t kPriority = boot::draw_priority(0xC00);
constexpr uint32_t kDrawFlagsValue = 0x400;
constexpr uint32_t kSceneTint = sym::game_state + 0xF32;
constexpr uint32_t kReverse = 0x80, kStepMask = 0x7F;

uint32_t slot0(const Guest& g, uint32_t objects) { return g.u32(g.u32(objects) + kSlotRecord); }

bool flag_set(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const Guest g(rdram, ctx);
    return call(rdram, ctx, sym::event_flag_test, g.u16(g.u32(process + kSpawn) + kFlag)) != 0;
}

// Reloads the frame counter and moves on when the flag has the wanted state.
void wait_for(uint8_t* rdram, MipsContext* ctx, bool want_set, uint32_t next) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (flag_set(rdram, ctx, process) != want_set) return;
    g.w16(process + kFramesLeft, g.u8(g.u32(process + kSpawn) + kTravel));
    call(rdram, ctx, sym::process_goto, process, next);
}

// One step along the facing (out = true) or against it; the last step of a
// slide hands over to the next wait.
void step(uint8_t* rdram, MipsContext* ctx, bool out, uint32_t next) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    const uint32_t b = g.u8(g.u32(process + kSpawn) + kStep);
    const float s = static_cast<float>(b & kStepMask);
    const float d = (b & kReverse) == 0 ? 10.0f : -10.0f;
    const uint32_t slot = slot0(g, objects);

    GuestCall c(rdram, ctx);
    const float cosine =
        c.a(0, static_cast<uint32_t>(static_cast<int32_t>(g.s16(slot + kYaw)))).call(sym::angle_cos).f0();
    const float dx = (s * cosine) / d;
    g.wf32(slot + kX, out ? g.f32(slot + kX) + dx : g.f32(slot + kX) - dx);
    const float sine =
        c.a(0, static_cast<uint32_t>(static_cast<int32_t>(g.s16(slot + kYaw)))).call(sym::angle_sin).f0();
    const float dz = (s * sine) / d;
    g.wf32(slot + kZ, out ? g.f32(slot + kZ) - dz : g.f32(slot + kZ) + dz);

    const uint32_t k = g.u16(process + kFramesLeft);
    g.w16(process + kFramesLeft, k - 1);
    if (k == 0) call(rdram, ctx, sym::process_goto, process, next);
}

}  // namespace flag_slider

// Builds the sliding object at its spawn position, once.
void flag_slider_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace flag_slider;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    call(rdram, ctx, sym::object_create_forward, process, sym::spawn_slot_object_descriptor);
    call(rdram, ctx, sym::process_list_objects, process);
    call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
    call(rdram, ctx, sym::object_set_priority, g.u32(objects), kPriority);
    const uint32_t slot = slot0(g, objects);
    g.w32(slot + kRenderData, sym::tinted_slot_display_list);
    g.w32(slot + kDrawFlags, kDrawFlagsValue);
    for (uint32_t i = 0; i < 4; i++) g.w8(slot + kTint + i, g.u8(kSceneTint + i));
    call(rdram, ctx, sym::object_set_model_entry_of_kind, process, 0, g.u8(g.u32(process + kSpawn) + kEntry));
    g.wf32(slot + kScaleZ, 1.0f);
    g.wf32(slot + kScaleY, 1.0f);
    g.wf32(slot + kScaleX, 1.0f);
    call(rdram, ctx, sym::process_goto, process, sym::flag_slider_wait_set);
}

void flag_slider_wait_set(uint8_t* rdram, MipsContext* ctx) {
    flag_slider::wait_for(rdram, ctx, true, sym::flag_slider_move_out);
}

void flag_slider_move_out(uint8_t* rdram, MipsContext* ctx) {
    flag_slider::step(rdram, ctx, true, sym::flag_slider_wait_clear);
}

void flag_slider_wait_clear(uint8_t* rdram, MipsContext* ctx) {
    flag_slider::wait_for(rdram, ctx, false, sym::flag_slider_move_back);
}

void flag_slider_move_back(uint8_t* rdram, MipsContext* ctx) {
    flag_slider::step(rdram, ctx, false, sym::flag_slider_wait_set);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(flag_slider_init, 0x120),
    QV_FN(flag_slider_wait_set, 0x60),
    QV_FN(flag_slider_move_out, 0x1F0),
    QV_FN(flag_slider_wait_clear, 0x60),
    QV_FN(flag_slider_move_back, 0x1F0))
// clang-format on

}  // namespace game::main
