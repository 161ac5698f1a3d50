// The fade-out kinds: short-lived objects whose display object 0 loses a fixed
// step of alpha each frame and ends once the alpha drops below a threshold.
// Some follow the process position, two also grow, one ends at once while the
// field's fade gate byte is set.
#include "game/kit.h"
#include "game/registration.h"
#include "kinds.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace fade_outs {

constexpr uint32_t kObjSlot = 0x30;
constexpr uint32_t kSlotPos = 0x04, kSlotScale = 0x18, kSlotAlpha = 0x4B;
constexpr uint32_t kFadeGate = sym::game_state + 0x186;

struct Member {
    uint32_t step;
    uint32_t keep_at_least;
    uint32_t growth;  // address of the double added to scale x and y, 0 for none
    bool follow;      // copies the process position into the slot
};

// One frame of a member; returns 1 while the object is still shown.
uint32_t fade_frame(const Guest& g, uint32_t process, uint32_t list, const Member& m) {
    const uint32_t slot = g.u32(g.u32(list) + kObjSlot);
    if (m.growth != 0) {
        const double d = g.f64(m.growth);
        g.wf32(slot + kSlotScale, static_cast<float>(static_cast<double>(g.f32(slot + kSlotScale)) + d));
        g.wf32(slot + kSlotScale + 4, static_cast<float>(static_cast<double>(g.f32(slot + kSlotScale + 4)) + d));
    }
    if (m.follow) {
        for (uint32_t i = 0; i < 3; i++) {
            g.wf32(slot + kSlotPos + 4 * i, g.f32(process + kinds::kWorkPosition + 4 * i));
        }
    }
    g.w8(slot + kSlotAlpha, static_cast<uint8_t>(g.u8(slot + kSlotAlpha) - m.step));
    return g.u8(slot + kSlotAlpha) >= m.keep_at_least ? 1 : 0;
}

void run(uint8_t* rdram, MipsContext* ctx, const Member& m) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    g.ret(fade_frame(g, process, list, m));
}

}  // namespace fade_outs

void field_fade_out_16(uint8_t* rdram, MipsContext* ctx) { fade_outs::run(rdram, ctx, {16, 25, 0, true}); }

void field_fade_out_16_still(uint8_t* rdram, MipsContext* ctx) { fade_outs::run(rdram, ctx, {16, 25, 0, false}); }

void field_fade_out_16_gated(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    if (g.u8(fade_outs::kFadeGate) != 0) {
        g.ret(0);
        return;
    }
    g.ret(fade_outs::fade_frame(g, process, list, {16, 16, 0, false}));
}

void field_grow_fade_out_24(uint8_t* rdram, MipsContext* ctx) {
    fade_outs::run(rdram, ctx, {24, 25, sym::field::field_grow_fade_out_24_growth, true});
}

void field_grow_fade_out_24_alt(uint8_t* rdram, MipsContext* ctx) {
    fade_outs::run(rdram, ctx, {24, 25, sym::field::field_grow_fade_out_24_alt_growth, true});
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_fade_out_16, 0x70),
    QV_FN(field_grow_fade_out_24, 0xB0),
    QV_FN(field_fade_out_16_gated, 0x58),
    QV_FN(field_fade_out_16_still, 0x44),
    QV_FN(field_grow_fade_out_24_alt, 0x70))
// clang-format on

}  // namespace game::field
