// The first run of the choice process as most enemy modules have it (the
// action fields or two bytes cleared, the first choice, the choice state),
// the part mask's refresh at the head of the choice state, and the note of
// the choice made.
#pragma once

#include <cstdint>

#include "enemy_modules/template/choice_frame.h"
#include "enemy_modules/template/module_template.h"

namespace game::enemy_modules {

// Choice process bytes that some modules clear on the first run instead of
// the whole action area.
inline constexpr uint32_t kAiChoiceByte92 = 0x92, kAiChoiceByte93 = 0x93;

// The note of the action state and move a choice left (the choice frame's).
using choice_frame::note_choice;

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

}  // namespace game::enemy_modules

namespace game::enemy_modules {

// The head of the choice state: refreshes the part mask (handing on the other
// record too when `with_other`); on a change (non-zero) the change mark is
// cleared and the module's React chooses again. True when it chose again.
inline bool chose_on_mask_refresh(uint8_t* rdram, MipsContext* ctx, uint32_t q, const Side& s, uint32_t react,
                                  bool with_other) {
    const uint32_t changed = with_other
                                 ? call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own, s.other)
                                 : call(rdram, ctx, sym::battle::battle_actor_refresh_flag_mask, q, s.own);
    if (changed == 0) return false;
    Guest(rdram, ctx).w8(q + kAiMaskChanged, 0);
    call(rdram, ctx, react, q, s.own, s.other);
    return true;
}

}  // namespace game::enemy_modules
