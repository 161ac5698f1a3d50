// The fighter kinds' animation lists and the 12-byte animation requests the
// fighter state handlers build from them: a role of a kind's list, the role of
// an animation id, the role a node is playing, and a request filled with the
// own record's speed and mirrored stance.
#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"

namespace game::battle {

namespace actor_records_detail {

// Address of list k of battle_kind_lists.
inline uint32_t kind_list(const Guest& g, uint32_t k) { return g.u32(sym::battle::battle_kind_lists + 4 * k); }

// The first entry j of a list that holds the id, or 255.
inline uint32_t find_in_list(const Guest& g, uint32_t list, uint32_t id) {
    for (uint32_t j = 0; j < actor::kKindListEntries; j++)
        if (g.u32(list + 4 * j) == id) return j;
    return actor::kNoRole;
}

}  // namespace actor_records_detail

// (fighter process, role) -> the animation id of that role in the fighter
// kind's list; a role of 38 or more is the stance (role 0).
void battle_kind_list_entry(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_records_detail;
    Guest g(rdram, ctx);
    uint32_t n = g.a1() & 0xFF;
    if (n >= actor::kKindListEntries) n = 0;
    const uint32_t k = g.u8(g.u32(g.a0() + actor::kNode) + actor::kNodeKindList);
    g.ret(g.u32(kind_list(g, k) + 4 * n));
}

// (animation id) -> its role in the first list (0..9) that holds it, or 255.
void battle_kind_list_find(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_records_detail;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    for (uint32_t i = 0; i < actor::kKindLists; i++) {
        const uint32_t j = find_in_list(g, kind_list(g, i), id);
        if (j != actor::kNoRole) {
            g.ret(j);
            return;
        }
    }
    g.ret(actor::kNoRole);
}

// (animation node) -> the role of the node's current animation in its kind's
// list, or 255 for an animation that is not in the list.
void battle_actor_state_index(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_records_detail;
    Guest g(rdram, ctx);
    const uint32_t node = g.a0();
    g.ret(find_in_list(g, kind_list(g, g.u8(node + actor::kNodeKindList)), g.u32(node + actor::kNodeAnimation)));
}

// (slot, fighter process, animation id): fills the 12-byte request with the
// id, start frame 0, the mirrored flag when the own record's stance is the
// mirrored one, and the own record's speed.
void battle_fill_state_request(uint8_t* rdram, MipsContext* ctx) {
    using namespace game::combatant;
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0();
    const uint32_t r = record_of(g, g.a1());
    g.w32(slot + actor::kRequestAnimation, g.a2());
    g.w16(slot + actor::kRequestStart, 0);
    g.w16(slot + actor::kRequestFlags, mirrored(g, r) ? actor::kAnimationMirrored : 0);
    g.w32(slot + actor::kRequestSpeed, g.u32(r + kMotionRate));
}

// (slot, fighter process, role): the request of the role's animation.
void battle_actor_request_state(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0(), fighter = g.a1();
    const uint32_t id = call(rdram, ctx, sym::battle::battle_kind_list_entry, fighter, g.a2() & 0xFF);
    call(rdram, ctx, sym::battle::battle_fill_state_request, slot, fighter, id);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_kind_list_entry, 0x3C),
    QV_FN(battle_kind_list_find, 0x70),
    QV_FN(battle_actor_state_index, 0x58),
    QV_FN(battle_fill_state_request, 0x80),
    QV_FN(battle_actor_request_state, 0x40))
// clang-format on

}  // namespace game::battle
