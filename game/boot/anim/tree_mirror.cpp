// Switching the mirrored flag of a whole model tree, guarded by the caller's
// copy of the flags it has applied.
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

namespace tree_mirror_detail {
inline constexpr uint32_t kSetBits = 1;
inline constexpr uint32_t kClearBits = 2;
}  // namespace tree_mirror_detail

// a0 = address of the word holding the root display object, a1 = address of
// the caller's u16 flag copy.
void object_tree_mirror_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint16_t copy = g.u16(g.a1());
    if (copy & anim_state::mirrored) return;
    g.w16(g.a1(), copy | anim_state::mirrored);
    game::call(rdram, ctx, sym::object_tree_model_flags, g.u32(g.a0()), anim_state::mirrored,
               tree_mirror_detail::kSetBits, 0);
}

// Same arguments; returns 1 when it cleared the flag, 0 when the copy showed
// it clear already.
void object_tree_mirror_clear(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t root_word = g.a0();
    const uint32_t copy_addr = g.a1();
    const uint16_t copy = g.u16(copy_addr);
    if ((copy & anim_state::mirrored) == 0) {
        g.ret(0);
        return;
    }
    g.w16(copy_addr, copy & 0xFFEF);
    game::call(rdram, ctx, sym::object_tree_model_flags, g.u32(root_word), anim_state::mirrored,
               tree_mirror_detail::kClearBits, 0);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(object_tree_mirror_set, 0x50),
    QV_FN(object_tree_mirror_clear, 0x58))
// clang-format on

}  // namespace game::boot
