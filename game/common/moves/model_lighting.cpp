// A fighter's model in the effect draw pass: while a move sequence runs its
// parts are drawn in pass 0x40 with the effect lights from their preset, and
// its first and last parts carry the pass's extra display lists.
#include "moves.h"

namespace game::common {

using namespace moves;

namespace {

uint32_t listed_model(const Guest& g, uint32_t list, uint32_t i) { return g.u32(g.u32(list + 4 * i) + kObjectModel); }

}  // namespace

// (process, object list, mask) Replaces the draw-pass mask of every part.
void model_parts_set_pass_mask(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    const uint16_t mask = static_cast<uint16_t>(g.a2());
    const uint32_t animation = g.u32(process + kAnimation);
    for (uint32_t i = 0; i < g.u16(animation + kPartCount); i++) g.w16(g.u32(list + 4 * i) + kPassMask, mask);
}

// (process, object list) Moves the model into the effect pass.
void model_effect_lights_on(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    const uint32_t animation = g.u32(process + kAnimation);
    call(rdram, ctx, sym::kind_slot_spawn, kEffectPass);
    call(rdram, ctx, sym::common::model_parts_set_pass_mask, process, list, kEffectPass);
    call(rdram, ctx, sym::process_parts_unmark, process);
    call(rdram, ctx, sym::common::effect_lights_reset);
    const uint32_t parts = g.u16(animation + kPartCount);
    if (parts == 0) return;  // no part to carry the lists
    g.w32(listed_model(g, list, 0) + kExtraDlist, sym::common::effect_pass_dlist);
    g.w32(listed_model(g, list, g.u16(animation + kPartCount) - 1) + kExtraDlist, sym::highlight_view_dl);
}

// (process, object list) Puts the model back into the ordinary pass.
void model_effect_lights_off(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t list = g.a1();
    call(rdram, ctx, sym::common::model_parts_set_pass_mask, process, list, kOrdinaryPass);
    call(rdram, ctx, sym::kind_slot_remove, kEffectPass);
    g.w32(g.u32(g.u32(process + kFirstObject) + kObjectModel) + kExtraDlist, 0);
    const uint32_t parts = g.u16(g.u32(process + kAnimation) + kPartCount);
    if (parts != 0) g.w32(listed_model(g, list, parts - 1) + kExtraDlist, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(model_parts_set_pass_mask, 0x48),
    QV_FN(model_effect_lights_on, 0x8C),
    QV_FN(model_effect_lights_off, 0x68))
// clang-format on

}  // namespace game::common
