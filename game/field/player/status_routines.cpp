// The player's live word +0x54 (stored, or'ed or cleared, then applied to the
// player's records), the readers of the player's status block and the floor
// current that pushes the crawling player along.
#include "free_control.h"

namespace game::field {

namespace free_control {
namespace {

// The status bits that keep the pause menu shut while any of them is set.
constexpr uint32_t kStatusBusyBits = 0x165E;
// The floor attribute of a current.
constexpr uint32_t kFloorCurrentAttribute = 37;
// floor_current_query's output record: push angle and speed.
constexpr uint32_t kCurrentAngle = 0x0C, kCurrentSpeed = 0x10, kCurrentRecordSize = 0x14;

// Writes the live process's word +0x54 and applies it to the player's records.
void word54_apply(uint8_t* rdram, MipsContext* ctx, uint32_t value) {
    Guest g(rdram, ctx);
    const uint32_t live = g.u32(gs(kLivePtr));
    g.w32(live + kWord54, value);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, live, 0);
}

}  // namespace
}  // namespace free_control

void live_word54_apply(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t value = Guest(rdram, ctx).a0() & 0xFFFF;
    free_control::word54_apply(rdram, ctx, value);
}

void live_word54_or_apply(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    Guest g(rdram, ctx);
    const uint32_t bits = g.a0() & 0xFFFF;
    word54_apply(rdram, ctx, g.u32(g.u32(gs(kLivePtr)) + kWord54) | bits);
}

void live_word54_clear_apply(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    Guest g(rdram, ctx);
    const uint32_t bits = g.a0() & 0xFFFF;
    word54_apply(rdram, ctx, g.u32(g.u32(gs(kLivePtr)) + kWord54) & ~bits);
}

void player_floor_type_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(free_control::gs(free_control::kFloorType)));
}

void game_state_byte_ef7_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(free_control::gs(free_control::kByteEF7)));
}

void player_status_busy_count(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    Guest g(rdram, ctx);
    const uint32_t busy = g.u16(gs(kStatusFlags)) & kStatusBusyBits;
    uint32_t count = 0;
    for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) count += (busy & bit) != 0;
    g.ret(count & 0xFF);
}

// A current under the player sets the velocity to its push; any other floor
// (or none) damps the horizontal velocity.
void player_floor_current_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_control;
    Guest g(rdram, ctx);
    const uint32_t model = player_model(g);
    const float x = g.f32(model + kModelX), y = g.f32(model + kModelY), z = g.f32(model + kModelZ);
    const float top = static_cast<float>(static_cast<double>(y) + 2.0);
    const float bottom = static_cast<float>(static_cast<double>(y) - 2.0);
    if (probe(rdram, ctx, x, top, z, x, bottom, z) != 0 && g.u8(gs(kProbeAttribute)) == kFloorCurrentAttribute) {
        GuestFrame out(ctx, kCurrentRecordSize);
        call(rdram, ctx, sym::fieldmod16::floor_current_query, g.u32(gs(kProbeSurface)), out.addr());
        const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(g.s16(out.addr(kCurrentAngle))));
        const float speed = g.f32(out.addr(kCurrentSpeed));
        const float sin = angle_trig(rdram, ctx, sym::angle_sin, angle);
        const float cos = angle_trig(rdram, ctx, sym::angle_cos, angle);
        const uint32_t live = g.u32(gs(kLivePtr));
        g.wf32(live + kVelX, -sin * speed);
        g.wf32(live + kVelY, 0.0f);
        g.wf32(live + kVelZ, -cos * speed);
        g.ret(1);
        return;
    }
    const double damping = g.D(sym::field::floor_current_damping);
    const uint32_t live = g.u32(gs(kLivePtr));
    g.wf32(live + kVelX, static_cast<float>(static_cast<double>(g.f32(live + kVelX)) * damping));
    g.wf32(live + kVelZ, static_cast<float>(static_cast<double>(g.f32(live + kVelZ)) * damping));
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(live_word54_apply, 0x34),
    QV_FN(live_word54_or_apply, 0x3C),
    QV_FN(live_word54_clear_apply, 0x40),
    QV_FN(player_floor_type_get, 0xC),
    QV_FN(game_state_byte_ef7_get, 0xC),
    QV_FN(player_status_busy_count, 0x94),
    QV_FN(player_floor_current_step, 0x110))
// clang-format on

}  // namespace game::field
