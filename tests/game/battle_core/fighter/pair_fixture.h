// Two battle-core fighters in synthetic guest memory: side A's process
// (live_ptr) and side B's (opponent_fighter_ptr), each with its first display
// object, root model, animation node, pad record and part list, both records
// up; plus readers of the records' pair fields and a table of fakes by symbol.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "../two_fighters.h"
#include "battle_core/fighter/fighter_pair.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace pair_test {

namespace pair = game::battle_core::pair;

struct Side {
    uint32_t process, object, model, node, pad, list, record;
};
inline constexpr Side kA{0x80300000, 0x80300100, 0x80300200, 0x80300300, 0x80300500, 0x80300540, sym::combatant_a};
inline constexpr Side kB{0x80300800, 0x80300900, 0x80300A00, 0x80300B00, 0x80300D00, 0x80300D40, sym::combatant_b};

class PairTest : public battle_core_test::TwoFighterTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        place_fighters(links(kA), links(kB));
        records_up();
        put8(sym::battle_phase, 5);
    }
    static battle_core_test::FighterLinks links(const Side& s) {
        return {s.process, s.node, s.object, s.model, s.pad, s.list};
    }

    // Registers fresh fakes that only record their calls (a test may set
    // results); the calls logged so far no longer count for calls_among, so
    // a table's row starts with a clean log.
    void fake_all(std::initializer_list<uint32_t> vrams) {
        TwoFighterTest::fake_all(vrams);
        mark_calls();
    }

    uint32_t field(uint32_t record, const pair::Field& f) const { return (get32(record + f.word) & f.mask) >> f.shift; }
    void set_field(uint32_t record, const pair::Field& f, uint32_t v) {
        put32(record + f.word, (get32(record + f.word) & ~f.mask) | ((v << f.shift) & f.mask));
    }
    void set_rear(uint32_t record, bool rear) {
        const uint32_t w = get32(record + game::combatant::kFlags2);
        put32(record + game::combatant::kFlags2, rear ? w | pair::kRearMode : w & ~pair::kRearMode);
    }
    void set_stance(uint32_t record, uint32_t stance) {
        const uint32_t w = get32(record + game::combatant::kFlags);
        put32(record + game::combatant::kFlags, (w & ~game::combatant::kFlagStanceMask) | (stance << 21));
    }
};

}  // namespace pair_test
