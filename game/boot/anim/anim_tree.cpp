// Setting the animation state or the time scale of a whole display-object tree.
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

// a0 = display object, a1..a3 = anim_state by value, stack 4 = flag byte.
// Stores the state in the object's model record and in its whole subtree; with
// the flag set, in its following siblings (and their subtrees) too.
void object_tree_set_anim_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t words[3] = {g.a1(), g.a2(), g.a3()};
    const uint8_t flag = static_cast<uint8_t>(g.arg(4));
    const uint32_t rec = g.u32(object + display_object::model);
    for (uint32_t k = 0; k < 3; k++) g.w32(rec + model_record::anim_request + 4 * k, words[k]);

    GuestCall c(rdram, ctx);
    const uint32_t child = g.u32(object + display_object::first_child);
    if (child != 0) {
        c.a(0, child).a(1, words[0]).a(2, words[1]).a(3, words[2]).stack(4, 1);
        c.call(sym::object_tree_set_anim_state);
    }
    const uint32_t next = g.u32(object + display_object::next);
    if (flag != 0 && next != 0) {
        c.a(0, next).a(1, words[0]).a(2, words[1]).a(3, words[2]).stack(4, 1);
        c.call(sym::object_tree_set_anim_state);
    }
}

// a0 = display object, a1 = time scale (f32 bits), a2 = flag byte. The same
// walk as object_tree_set_anim_state, storing only the time scale.
void object_tree_set_anim_time_scale(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t object = g.a0();
    const uint32_t time_scale = g.a1();
    const uint8_t flag = static_cast<uint8_t>(g.a2());
    while (object != 0) {
        g.w32(g.u32(object + display_object::model) + model_anim::state_time_scale, time_scale);
        const uint32_t child = g.u32(object + display_object::first_child);
        if (child != 0) game::call(rdram, ctx, sym::object_tree_set_anim_time_scale, child, time_scale, 1);
        if (flag == 0) break;
        object = g.u32(object + display_object::next);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(object_tree_set_anim_state, 0xCC),
    QV_FN(object_tree_set_anim_time_scale, 0x78))
// clang-format on

}  // namespace game::boot
