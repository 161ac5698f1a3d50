// The field's lighting values in game_state, moved one step a frame toward the
// values a field module wants: 19 colour and direction bytes by a byte step,
// two range floats by a float step.
#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"

namespace game::common {

namespace {

struct LightByte {
    uint32_t offset;  // from game_state
    bool is_signed;
};

// In the order of the wanted values in the argument list.
constexpr LightByte kLightBytes[] = {
    {0xF20, false}, {0xF21, false}, {0xF22, false},                  // ambient colour
    {0xF23, false}, {0xF24, false}, {0xF25, false},                  // light 1 colour
    {0xF26, true},  {0xF27, true},  {0xF28, true},                   // light 1 direction
    {0xF29, false}, {0xF2A, false}, {0xF2B, false},                  // light 2 colour
    {0xF2C, true},  {0xF2D, true},  {0xF2E, true},                   // light 2 direction
    {0xF32, false}, {0xF33, false}, {0xF34, false}, {0xF35, false},  // further colour
};
constexpr unsigned kLightByteCount = sizeof(kLightBytes) / sizeof(kLightBytes[0]);
constexpr uint32_t kLightRanges[] = {0x29C, 0x2A0};
constexpr unsigned kArgRangeWanted = 19;  // two floats
constexpr unsigned kArgByteStep = 21;
constexpr unsigned kArgFloatStep = 22;
constexpr unsigned kLightArgs = 23;

int32_t light_byte(const LightByte& b, uint32_t value) {
    return b.is_signed ? static_cast<int8_t>(value) : static_cast<uint8_t>(value);
}

}  // namespace

// Steps every lighting value toward its wanted value; v0 = 1 when all of
// them are there after this step.
void light_values_fade(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t w[kLightArgs];
    for (unsigned i = 0; i < kLightArgs; i++) w[i] = g.arg(i);
    const uint32_t byte_step = static_cast<uint8_t>(w[kArgByteStep]);

    for (unsigned i = 0; i < kLightByteCount; i++) {
        const LightByte& b = kLightBytes[i];
        const uint32_t at = sym::game_state + b.offset;
        const int32_t now = light_byte(b, g.u8(at));
        const int32_t wanted = light_byte(b, w[i]);
        g.w8(at, call(rdram, ctx, sym::common::int_step_toward, now, wanted, byte_step));
    }
    for (unsigned i = 0; i < 2; i++) {
        const uint32_t at = sym::game_state + kLightRanges[i];
        GuestCall c(rdram, ctx);
        c.f12(g.f32(at)).f14(bits_f32(w[kArgRangeWanted + i])).a(2, w[kArgFloatStep]);
        c.call(sym::common::float_step_toward);
        g.wf32(at, c.f0());
    }

    bool arrived = true;
    for (unsigned i = 0; i < kLightByteCount && arrived; i++) {
        const LightByte& b = kLightBytes[i];
        arrived = light_byte(b, g.u8(sym::game_state + b.offset)) == light_byte(b, w[i]);
    }
    for (unsigned i = 0; i < 2 && arrived; i++) {
        arrived = g.f32(sym::game_state + kLightRanges[i]) == bits_f32(w[kArgRangeWanted + i]);
    }
    g.ret(arrived ? 1 : 0);
}

// a0 moved by the step a2 toward a1, never past it.
void int_step_toward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int32_t now = static_cast<int32_t>(g.a0());
    const int32_t wanted = static_cast<int32_t>(g.a1());
    const uint32_t step = g.a2();
    int32_t next = wanted;
    if (now < wanted) {
        const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(now) + step);
        if (sum < wanted) next = sum;
    } else if (now > wanted) {
        const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(now) - step);
        if (difference > wanted) next = difference;
    }
    g.ret(static_cast<uint32_t>(next));
}

// f12 moved by the magnitude of the float step a2 toward f14, never past it.
void float_step_toward(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float now = g.f12();
    const float wanted = g.f14();
    const float step = std::fabs(bits_f32(g.a2()));
    float next = wanted;
    if (now == wanted) {
        next = wanted;
    } else if (now < wanted) {
        const float sum = now + step;
        if (sum < wanted) next = sum;
    } else if (now > wanted) {
        const float difference = now - step;
        if (difference > wanted) next = difference;
    }
    g.retf(next);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(light_values_fade, 0x424),
    QV_FN(int_step_toward, 0x50),
    QV_FN(float_step_toward, 0x90))
// clang-format on

}  // namespace game::common
