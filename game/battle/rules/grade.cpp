// Small rules around the end of an exchange and of a battle: the grade of side
// A's battle (counted in the player's attributes), the tally of a move's uses,
// the flag byte of the opponent's stat row for opponents of side code 3, and
// whether move 19 may go through against the other fighter's kind.
#include <cstdint>
#include <iterator>

#include "battle/actors/battle_actor.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/main.h"

namespace game::battle {

namespace grade_detail {

using namespace game::combatant;

// Side A's record fields the grade reads.
inline constexpr uint32_t kActionCount = kLinksActing;      // u8: side A's own actions
inline constexpr uint32_t kFullHitCount = kClearedAtStart;  // u8: side A's full hits
inline constexpr uint32_t kGradeDrag = kFullPowerFrames;    // u16: lowers the grade
inline constexpr uint32_t kSlotCount = kSlotCleared4;       // u8 of a per-move entry
inline constexpr uint32_t kGradedMoves = 34;                // moves 0..33
inline constexpr uint32_t kOverusedCount = 3;
inline constexpr uint32_t kKnockedOut = 0xFFFF;  // combatant_b's status counter when out
inline constexpr uint32_t kLosingState = 12;
// The player's grade counters: u16 per grade 0..6.
inline constexpr uint32_t kAttrGradeCounters = 0x8E;
inline constexpr uint32_t kWorstGrade = 6;
// Score thresholds of grades 0..5; below the last one (or negative) is grade 6.
inline constexpr int32_t kGradeFloors[] = {95, 85, 70, 50, 30, 15};

// The move tally table: 6-byte rows by move index, the tally at +4.
inline constexpr uint32_t kTallyRowSize = 6;
inline constexpr uint32_t kTally = 4;
inline constexpr uint32_t kTallyMax = 255;

// The opponent's row flag.
inline constexpr uint32_t kModelSideCode = 0x74;  // u8 of a fighter's model record
inline constexpr uint32_t kFlaggedSideCode = 3;
inline constexpr uint32_t kRowFlag = 0x56;  // u8 of a battle_stat_rows row

// Move 19 does not go through against these fighter kinds.
inline constexpr uint32_t kMove19 = 19;
inline constexpr uint32_t kMove19ProofKinds[] = {46,  49,  50,  244, 245, 246, 249, 250, 251,
                                                 252, 253, 283, 285, 286, 323, 328, 329};

inline int32_t s16_of(int32_t v) { return static_cast<int16_t>(v); }

// The score's base by difficulty (all divisions truncate toward zero).
inline int32_t base_score(const Guest& g) {
    const int32_t full_hits = g.u8(sym::combatant_a + kFullHitCount);
    const int32_t actions = g.u8(sym::combatant_a + kActionCount);
    const int32_t drag = g.u16(sym::combatant_a + kGradeDrag);
    switch (g.u8(kDifficulty)) {
        case 0:
            // Side A without an action of its own has no hit rate: its
            // quotient counts as 0 rather than dividing by 0.
            return (actions != 0 ? 30 * full_hits / actions : 0) - drag / 10 + 70;
        case 1: return 4 * full_hits - 2 * actions - drag / 10 + 95;
        default:  // 2, the hardest
            return 2 * full_hits - 2 * actions - drag / 5 + 95;
    }
}

inline uint32_t grade_of(int32_t score) {
    if (score < 0) return kWorstGrade;
    for (uint32_t grade = 0; grade < std::size(kGradeFloors); grade++)
        if (score >= kGradeFloors[grade]) return grade;
    return kWorstGrade;
}

}  // namespace grade_detail

// () The grade 0 (best) to 6 of side A's battle from its hit rate and action
// count by difficulty, less 10 for each move used three times or more, more
// for ending in an action state 2 to 8, less when side A lost or side B is
// out; the player's counter of that grade is raised (at most 0xFFFF).
void battle_grade(uint8_t* rdram, MipsContext* ctx) {
    using namespace grade_detail;
    Guest g(rdram, ctx);
    const uint32_t a = sym::combatant_a;
    int32_t score = s16_of(base_score(g));
    for (uint32_t m = 0; m < kGradedMoves; m++)
        if (g.u8(a + kMoveSlots + kMoveSlotSize * m + kSlotCount) >= kOverusedCount) score = s16_of(score - 10);
    const uint32_t state = g.u8(a + kActionState);
    if (state >= 2 && state <= 8) score = s16_of(score + 30);
    if (state == kLosingState || g.u16(sym::combatant_b + kStatusCounter) == kKnockedOut) score = s16_of(score - 30);
    const uint32_t grade = grade_of(score);
    const uint32_t counter = sym::player_attributes + kAttrGradeCounters + 2 * grade;
    const uint32_t count = g.u16(counter);
    if (count != 0xFFFF) g.w16(counter, count + 1);
    g.ret(grade);
}

// (record) The flag byte +0x56 of combatant_b's stat row when the record is
// combatant_b and side B's side code is 3; else 0.
void battle_opponent_row_flag(uint8_t* rdram, MipsContext* ctx) {
    using namespace grade_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    uint32_t flag = 0;
    if (record == sym::combatant_b && g.u8(g.u32(kOpponentActorRef) + kModelSideCode) == kFlaggedSideCode)
        flag = g.u8(g.u32(record + kStatRow) + kRowFlag);
    g.ret(flag);
}

// (record) The go-through flag +0x2DA: 0 when the record's move is 19 and the
// other fighter is of a kind that move 19 cannot go through, else 1.
void combatant_check_move19_target(uint8_t* rdram, MipsContext* ctx) {
    using namespace grade_detail;
    Guest g(rdram, ctx);
    const uint32_t record = g.a0();
    const uint32_t other = g.u32(record == sym::combatant_a ? kOpponentFighterPtr : kLivePtr);
    uint32_t go_through = 1;
    // Without the other fighter there is no kind to refuse the move.
    if (g.u8(record + kMoveIndex) == kMove19 && other != 0) {
        const uint32_t kind = g.u16(other + battle::actor::kFighterKind);
        for (uint32_t proof : kMove19ProofKinds)
            if (kind == proof) go_through = 0;
    }
    g.w8(record + kHitMark, go_through);
}

// (move index) One more use of the move in the tally table (at most 255), and
// the battle core's progress step of the acting record's move; nothing once
// the tally is full.
void battle_move_tally(uint8_t* rdram, MipsContext* ctx) {
    using namespace grade_detail;
    Guest g(rdram, ctx);
    const uint32_t row = sym::ability_table + kTallyRowSize * (g.a0() & 0xFF);
    const uint32_t tally = g.u8(row + kTally);
    if (tally >= kTallyMax) return;
    g.w8(row + kTally, tally + 1);
    call(rdram, ctx, sym::battle_core::battle_move_progress);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_11,
    QV_FN(battle_opponent_row_flag, 0x40),
    QV_FN(combatant_check_move19_target, 0xD4),
    QV_FN(battle_grade, 0x288),
    QV_FN(battle_move_tally, 0x50))
// clang-format on

}  // namespace game::battle
