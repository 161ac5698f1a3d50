// The first run of the choice process as most enemy modules have it, and the
// note of the last choice that every move choice ends with.
#pragma once

#include <cstdint>

#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules {

// Choice process bytes that some modules clear on the first run instead of
// the whole action area.
inline constexpr uint32_t kAiChoiceByte92 = 0x92, kAiChoiceByte93 = 0x93;

// First run of the choice process: its action fields cleared, the first
// choice made by the module's React, then the module's choice state.
template <uint32_t React, uint32_t ChoiceState>
void choice_spawn_body(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    call(rdram, ctx, sym::battle::battle_actor_clear_action_fields, q);
    call(rdram, ctx, React, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, ChoiceState);
}

// The same with only the two bytes +0x92 and +0x93 cleared.
template <uint32_t React, uint32_t ChoiceState>
void choice_spawn_body_bytes(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t q = g.a0();
    const Side s = side_of_choice(g, q);
    g.w8(q + kAiChoiceByte92, 0);
    g.w8(q + kAiChoiceByte93, 0);
    call(rdram, ctx, React, q, s.own, s.other);
    call(rdram, ctx, sym::process_goto, q, ChoiceState);
}

// Notes the action state and move just chosen for the own record.
inline void note_choice(const Guest& g, uint32_t choice, uint32_t own) {
    g.w8(choice + kAiLastState, g.u8(own + rec::kActionState));
    g.w8(choice + kAiLastMove, g.u8(own + rec::kMoveIndex));
}

}  // namespace game::enemy_modules
