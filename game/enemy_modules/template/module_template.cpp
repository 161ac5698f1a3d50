// The kind actions that several enemy behaviour modules share: the battle
// overlay's default direction pick, a power test, and two three-step cycles
// counted in the record's step byte.
#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules {

namespace module_template_detail {

inline void act_default(uint8_t* rdram, MipsContext* ctx, uint32_t q, uint32_t r) {
    call(rdram, ctx, sym::battle::battle_kind_action_default, q, r);
}
inline bool has_power(const Guest& g, uint32_t r) { return power(g, r) >= 100; }

}  // namespace module_template_detail

void kind_action_a(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    module_template_detail::act_default(rdram, ctx, g.a0(), g.a1());
}

void kind_action_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_template_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    if (has_power(g, r))
        g.w8(q + kKindActionResult, kResultPower);
    else
        act_default(rdram, ctx, q, r);
}

void kind_action_c(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_template_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    switch (g.u8(r + kKindActionStep)) {
        case 0:
            g.w8(q + kKindActionResult, kResultNone);
            g.w8(r + kKindActionStep, 1);
            break;
        case 1:
            act_default(rdram, ctx, q, r);
            g.w8(r + kKindActionStep, 2);
            break;
        case 2:
            g.w8(q + kKindActionResult, has_power(g, r) ? kResultDefault : kResultNone);
            g.w8(r + kKindActionStep, 0);
            break;
        default: break;
    }
}

void kind_action_d(uint8_t* rdram, MipsContext* ctx) {
    using namespace module_template_detail;
    Guest g(rdram, ctx);
    const uint32_t q = g.a0(), r = g.a1();
    switch (g.u8(r + kKindActionStep)) {
        case 0:
            act_default(rdram, ctx, q, r);
            g.w8(r + kKindActionStep, 1);
            break;
        case 1:
            act_default(rdram, ctx, q, r);
            g.w8(r + kKindActionStep, 2);
            break;
        case 2:
            if (has_power(g, r))
                g.w8(q + kKindActionResult, kResultPower);
            else
                act_default(rdram, ctx, q, r);
            g.w8(r + kKindActionStep, 0);
            break;
        default: break;
    }
}

}  // namespace game::enemy_modules
