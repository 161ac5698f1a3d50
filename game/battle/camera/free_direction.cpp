// The free-direction probe around the camera's look-at point: eight
// directions around a base angle are probed against the scene's collision,
// and the direction to use next is chosen from the free ones and the one
// chosen last time: the current direction is kept while it stays free, and the
// probe turns back toward straight ahead only when the directions on the way
// are free too. A two-line status display shows the eight probe results.
#include <cstdint>
#include <initializer_list>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle {

namespace free_direction_detail {

inline constexpr uint32_t kCameraObjectPtr = sym::game_state + 0xE8;
inline constexpr uint32_t kObjectRecord = 0x2C;
inline constexpr uint32_t kLookAt = 0x3C;  // floats x, y, z of the camera record

inline constexpr uint32_t kDirections = 8;
inline constexpr uint32_t kAhead = 4, kOpposite = 0;
inline constexpr int32_t kEighthTurn = 0x400;
inline constexpr uint32_t kProbeMode = 1;
// Probe order, and the order in which a chosen angle is matched to a direction.
inline constexpr uint32_t kProbeOrder[] = {4, 0, 3, 2, 1, 5, 6, 7};
inline constexpr uint32_t kMatchOrder[] = {4, 3, 2, 1, 5, 6, 7, 0};

// The status display: two text slots, a format each, and pairs of marker
// strings 8 bytes apart (the first of a pair marks the stored direction).
inline constexpr uint32_t kResultSlot = 8, kMarkSlot = 9;
inline constexpr uint32_t kTextX = 20, kResultY = 110, kMarkY = 120;
inline constexpr uint32_t kMarkPair = 8, kOtherMark = 4;

using Free = bool[kDirections];

// angle(d): the base angle turned by (4 - d) eighths, reduced to 13 bits;
// straight ahead is the base angle as passed.
inline int32_t angle_of(int32_t base, uint32_t d) {
    if (d == kAhead) return base;
    return (base + (static_cast<int32_t>(kAhead) - static_cast<int32_t>(d)) * kEighthTurn) & 0x1FFF;
}

// The first free direction of a list, else the fallback.
inline uint32_t first_free(const Free& free, std::initializer_list<uint32_t> order, uint32_t fallback) {
    for (uint32_t d : order)
        if (free[d]) return d;
    return fallback;
}

// The choice from a previous direction of 0 to 4 (5 to 7 are mirrored onto 3
// to 1 by the caller).
inline uint32_t choose_from(uint32_t p, const Free& f) {
    switch (p) {
        case 4: return first_free(f, {4, 5, 3, 6, 2, 7, 1, 0}, 4);
        case 3:
            if (f[3]) return f[4] && f[5] ? 4 : 3;
            return first_free(f, {4, 2, 5, 1, 6, 0, 7}, 3);
        case 2:
            if (f[2]) {
                if (f[4] && f[3] && f[5]) return 4;
                if (f[4] && f[3]) return 3;
                return 2;
            }
            return first_free(f, {4, 3, 1, 0, 5, 7, 6}, 2);
        case 1:
            if (f[1]) {
                if (f[4] && f[3]) return f[5] ? 4 : f[2] ? 3 : 1;
                if (f[4]) return 1;
                return f[2] && f[3] ? 2 : 1;
            }
            return first_free(f, {4, 2, 0, 3, 7, 6, 5}, 1);
        default:  // 0: never straight ahead
            if (f[0]) {
                if (f[5] && f[6] && f[7]) return 6;
                if (f[3] && f[2] && f[1]) return 2;
                return 0;
            }
            return first_free(f, {7, 1, 6, 2, 5, 3}, 0);
    }
}

// Directions 1..7 seen from the other side (8 - d); 0 and 4 stay.
inline uint32_t mirrored(uint32_t d) { return d == kOpposite || d == kAhead ? d : kDirections - d; }

inline uint32_t choose(uint32_t p, const Free& free) {
    if (p <= kAhead) return choose_from(p, free);
    Free flipped;
    for (uint32_t d = 0; d < kDirections; d++) flipped[d] = free[mirrored(d)];
    return mirrored(choose_from(mirrored(p), flipped));
}

}  // namespace free_direction_detail

// (base angle, radius r, height h, -, stack: s16 out) Probes the eight
// directions from the camera's look-at point to the points r away at height
// h, writes the chosen direction's angle to the out s16 (left as it is when
// the stored previous direction is 8 or more), stores the direction that angle
// is as the previous one, and shows the probe results in text slots 8 and 9.
void func_80233430_10FD350(uint8_t* rdram, MipsContext* ctx) {
    using namespace free_direction_detail;
    Guest g(rdram, ctx);
    const int32_t base = static_cast<int16_t>(g.a0());
    const float r = bits_f32(g.a1());
    const uint32_t h = g.a2();
    const uint32_t out = g.arg(4);

    const uint32_t camera = g.u32(g.u32(kCameraObjectPtr) + kObjectRecord);
    const float x = g.f32(camera + kLookAt), y = g.f32(camera + kLookAt + 4), z = g.f32(camera + kLookAt + 8);
    uint32_t blocked[kDirections] = {};
    for (uint32_t d : kProbeOrder) {
        const uint32_t angle = static_cast<uint32_t>(angle_of(base, d));
        GuestCall c(rdram, ctx);
        const float cosine = c.a(0, angle).call(sym::angle_cos).f0();
        const float sine = c.a(0, angle).call(sym::angle_sin).f0();
        const float px = x - r * cosine;
        const float pz = z - r * sine;
        c.a(0, kProbeMode).a(1, f32_bits(x)).a(2, f32_bits(y)).a(3, f32_bits(z));
        c.stack(4, f32_bits(px)).stack(5, h).stack(6, f32_bits(pz));
        blocked[d] = c.call(sym::collision_probe_c_excl6).v0();
    }

    const uint32_t previous = g.u8(sym::battle::free_direction_previous);
    if (previous < kDirections) {
        Free free;
        for (uint32_t d = 0; d < kDirections; d++) free[d] = blocked[d] == 0;
        g.w16(out, static_cast<uint32_t>(angle_of(base, choose(previous, free))));
    }
    const int32_t chosen = g.s16(out);
    for (uint32_t d : kMatchOrder) {
        if (chosen == static_cast<int16_t>(angle_of(base, d))) {
            g.w8(sym::battle::free_direction_previous, d);
            break;
        }
    }

    GuestCall c(rdram, ctx);
    c.a(0, kResultSlot).a(1, kTextX).a(2, kResultY).a(3, sym::battle::free_direction_result_format);
    for (uint32_t i = 0; i <= kDirections; i++) c.stack(4 + i, blocked[i % kDirections]);
    c.call(sym::text_slot_printf);

    const uint32_t stored = g.u8(sym::battle::free_direction_previous);
    c.a(0, kMarkSlot).a(1, kTextX).a(2, kMarkY).a(3, sym::battle::free_direction_mark_format);
    for (uint32_t d = 0; d <= kDirections; d++) {
        const uint32_t marked = d % kDirections == stored;
        c.stack(4 + d, sym::battle::free_direction_marks + kMarkPair * d + (marked ? 0 : kOtherMark));
    }
    c.call(sym::text_slot_printf);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(func_80233430_10FD350, 0xA00))
// clang-format on

}  // namespace game::battle
