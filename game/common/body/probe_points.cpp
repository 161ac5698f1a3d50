// The body's probe points: the collision box of a process turned into up to
// sixteen world-space points, kept as the sweep-start and sweep-end sets.
#include "body.h"

namespace game::common::body {

namespace {

// Offsets of the position memory: this call's triple, then the one before.
constexpr uint32_t kCurrent = 0x00, kPrevious = 0x0C;

void store_point(const Guest& g, uint32_t x_base, uint32_t index, float x, float y, float z) {
    g.wf32(gs(x_base) + 4 * index, x);
    g.wf32(gs(x_base + 0x40) + 4 * index, y);
    g.wf32(gs(x_base + 0x80) + 4 * index, z);
}

void remember_player_position(const Guest& g, bool has_object) {
    const uint32_t memory = sym::common::player_position_memory;
    if (!has_object) {
        for (uint32_t i = 0; i < 0x18; i += 4) g.wf32(memory + i, 0.0f);
        g.w8(sym::common::player_position_memory_valid, 0);
        return;
    }
    if (g.u8(sym::common::player_position_memory_valid) != 0) {
        for (uint32_t i = 0; i < 0x0C; i += 4) g.wf32(memory + kPrevious + i, g.f32(memory + kCurrent + i));
        const uint32_t player = g.u32(g.u32(gs(kPlayerObjectPtr)) + kObjectModel);
        g.wf32(memory + kCurrent, g.f32(player + kPosX));
        g.wf32(memory + kCurrent + 4, g.f32(player + kPosY));
        g.wf32(memory + kCurrent + 8, g.f32(player + kPosZ));
    } else {
        for (uint32_t i = 0; i < 0x0C; i += 4) g.wf32(memory + kCurrent + i, 0.0f);
        g.w8(sym::common::player_position_memory_valid, 1);
    }
}

}  // namespace

void func_801C4A5C_108F5AC(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t mode = static_cast<int32_t>(g.a1());
    const uint32_t mask = g.u32(process + kPointMask);
    g.w32(gs(kActiveMask), mask);
    const uint32_t object = g.u32(process + kFirstObject);
    const double w = static_cast<float>(g.u8(process + kHalfWidth));
    const double h = static_cast<float>(g.u8(process + kHeight));
    const double d = static_cast<float>(g.u8(process + kHalfDepth));
    const double o = static_cast<float>(g.s8(process + kBaseOffset));

    if (mode == 2) {
        const uint32_t model = g.u32(object + kObjectModel);
        const float x = g.f32(model + kPosX), z = g.f32(model + kPosZ);
        const float y = static_cast<float>(static_cast<double>(g.f32(model + kPosY)) + h * 0.125 + o);
        for (uint32_t i : {0u, 7u, 8u, 12u, 13u, 14u, 15u}) store_point(g, kStartX, i, x, y, z);
        return;
    }
    const bool end_set = mode == 1;
    const uint32_t base = end_set ? kEndX : kStartX;
    if (!end_set) remember_player_position(g, object != 0);
    if (object == 0) return;
    const uint32_t record = position_record(g, object);
    const float px = g.f32(record + kPosX), py = g.f32(record + kPosY), pz = g.f32(record + kPosZ);
    const int16_t yaw = g.s16(record + kYaw);
    const double corner = g.f64(sym::common::body_corner_factor);
    const double side_front = g.f64(sym::common::body_side_front_factor);
    const double mid = o + h * 3.0 * 0.125;
    const double low = o + h * 0.03125;

    for (uint32_t row = sym::common::body_point_table;; row += 4) {
        const uint32_t bit = g.u16(row);
        if (bit == 0) break;
        const uint32_t index = g.u16(row + 2);
        if ((mask & bit) == 0) continue;
        double a = 0.0, dy = 0.0, b = 0.0;
        switch (bit) {
            case 0x0001: dy = o; break;
            case 0x0002:
                dy = (g.u16(gs(kStatusFlags)) & 0x1000) != 0 ? mid : o + h * 5.0 * 0.125;
                b = d;
                break;
            case 0x0004: a = -w, dy = mid; break;
            case 0x0008: a = w, dy = mid; break;
            case 0x0010: dy = mid, b = -d; break;
            case 0x0020: dy = o + h; break;
            case 0x0040: dy = o + h * 0.015625, b = d; break;
            case 0x0080: dy = low, b = h * 0.5; break;
            case 0x0100: dy = low, b = -h * 0.5; break;
            case 0x0200: dy = o + h * 2 * 0.125, b = -d; break;
            case 0x0400: a = -w, dy = mid, b = end_set ? d * side_front : 0.0; break;
            case 0x0800: a = w, dy = mid, b = end_set ? d * side_front : 0.0; break;
            case 0x1000: a = -w * corner, dy = low, b = h * 0.25; break;
            case 0x2000: a = w * corner, dy = low, b = h * 0.25; break;
            case 0x4000: a = -w * corner, dy = low, b = -h * 0.25; break;
            case 0x8000: a = w * corner, dy = low, b = -h * 0.25; break;
            default: break;  // a row of several bits stands at the floor of the axis
        }
        // The turn by the body's yaw works on the offset in guest memory.
        GuestFrame frame(ctx, 8);
        g.wf32(frame.addr(0), static_cast<float>(a));
        g.wf32(frame.addr(4), static_cast<float>(b));
        call(rdram, ctx, sym::vec2_rotate, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(-yaw))),
             frame.addr(0), frame.addr(4));
        const float ra = g.f32(frame.addr(0)), rb = g.f32(frame.addr(4));
        const float fdy = static_cast<float>(dy);
        if (end_set || bit == 0x0400 || bit == 0x0800) {
            store_point(g, base, index, px + ra, py + fdy, pz + rb);
        } else if (bit == 0x0001 || bit == 0x0020) {
            store_point(g, base, index, px, static_cast<float>(py + h * 0.5), pz);
        } else if (bit == 0x0080) {
            store_point(g, base, 0, px, static_cast<float>(py + h * 0.125), pz);
            store_point(g, base, index, px, py + fdy, pz);
        } else {
            store_point(g, base, index, px, py + fdy, pz);
        }
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801C4A5C_108F5AC, 0xFC0))
// clang-format on

}  // namespace game::common::body
