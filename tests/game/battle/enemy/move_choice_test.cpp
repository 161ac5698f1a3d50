// The enemy move choice: the split of one draw over a list by its length, the
// order in which the lists of a state are tried, the special pick, the limbs
// that change the state and the side styles that turn the move.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;

constexpr uint32_t R = sym::combatant_b;  // the enemy's record
constexpr uint32_t O = sym::combatant_a;  // its opponent's
constexpr uint32_t kRow = 0x80310000;
constexpr uint32_t kActor = 0x80320000;
constexpr uint32_t kLimbs = 0x2BC;
constexpr uint32_t kSpecialLength = 0x38E;
constexpr uint32_t kActorWord = 0x9A;
constexpr uint8_t kUnchanged = 0xEE;

// Lists A, B, C of each state in the row and their length bytes in the record.
constexpr uint32_t kListAt[3][3] = {{0x66, 0x69, 0x6C}, {0x6D, 0x72, 0x76}, {0x77, 0x7A, 0x7C}};
constexpr uint32_t length_at(uint32_t state, uint32_t list) { return kMoveGroupCounts + 3 * state + list; }
// Entries are 10 * (list + 1) + i for state 0, 100 + ... for state 1, 200 + ... for state 2
// (lists overlap in the row, so each test fills only the list it reads).
constexpr uint8_t entry(uint32_t state, uint32_t list, uint32_t i) {
    return static_cast<uint8_t>(state * 60 + 10 * (list + 1) + i);
}

class MoveChoiceTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        draws_ = &fake(sym::battle::random_below_u16).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 0;
            if (!queue.empty()) {
                v = queue.front();
                queue.pop_front();
            }
            c->r2 = v;
        });
        put32(R + kStatRow, kRow);
        put16(O + kHpMax, 100);
        put16(O + kHp, 100);
        put8(R + kMoveIndex, kUnchanged);
        put8(kRow + kRowSideStyle, 7);  // no side style unless a test sets one
    }
    void state(uint8_t s) { put8(R + kActionState, s); }
    // Fills list (state, list) with n entries and sets its length.
    void list(uint32_t s, uint32_t l, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) put8(kRow + kListAt[s][l] + i, entry(s, l, i));
        put8(R + length_at(s, l), static_cast<uint8_t>(n));
    }
    void choose(uint32_t arg) { call(sym::battle::func_80229CE0_10F3C00, {kActor, R, arg}); }
    std::vector<uint32_t> bounds() const {
        std::vector<uint32_t> b;
        for (const auto& c : draws_->calls()) b.push_back(c.a[0]);
        return b;
    }
    uint8_t move() const { return get8(R + kMoveIndex); }

    std::deque<uint32_t> queue;
    testkit::Fake* draws_ = nullptr;
};

TEST_F(MoveChoiceTest, OneDrawIsSplitByTheListLength) {
    struct Case {
        uint32_t n, x, entry;
    };
    const Case cases[] = {
        {1, 99, 0}, {2, 66, 0}, {2, 67, 1},  {3, 0, 0},   {3, 49, 0},  {3, 50, 1},  {3, 83, 1},
        {3, 84, 2}, {3, 99, 2}, {4, 89, 2},  {4, 90, 3},  {6, 49, 0},  {6, 95, 5},  {7, 96, 6},
        {8, 21, 0}, {9, 98, 8}, {10, 17, 0}, {10, 18, 1}, {10, 97, 8}, {10, 98, 9}, {10, 99, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " draw " << c.x);
        state(2);
        list(2, 0, c.n);
        queue = {c.x};
        choose(0);
        EXPECT_EQ(move(), entry(2, 0, c.entry));
    }
    EXPECT_EQ(bounds(), std::vector<uint32_t>(std::size(cases), 100));
}

TEST_F(MoveChoiceTest, AListLongerThanTenPicksNothingButStillDraws) {
    state(2);
    list(2, 0, 11);
    queue = {5};
    choose(0);
    EXPECT_EQ(move(), kUnchanged);
    EXPECT_EQ(bounds(), std::vector<uint32_t>{100});
}

// The order of the lists in state 2 (no side step follows there), with the
// opponent's hit points deciding whether the finishing list comes first.
TEST_F(MoveChoiceTest, ListsAreTriedInOrderWithTheFallbackLast) {
    struct Case {
        const char* name;
        uint32_t len_a, len_b, len_c, arg, hp;
        int list;  // 0..2, -1 the fallback byte, -2 unchanged
    };
    const Case cases[] = {
        {"argument 0 takes A", 2, 2, 2, 0, 100, 0},
        {"argument 1 takes B", 2, 2, 2, 1, 100, 1},
        {"argument 2 takes C", 2, 2, 2, 2, 100, 2},
        {"argument 2 with C empty leaves the move", 2, 2, 0, 2, 100, -2},
        {"a low opponent takes C", 2, 2, 2, 0, 19, 2},
        {"at a fifth the opponent is not low", 2, 2, 2, 0, 20, 0},
        {"a low opponent with C empty follows the argument", 2, 2, 0, 1, 19, 1},
        {"argument 0 with A empty takes B", 0, 2, 2, 0, 100, 1},
        {"argument 1 with B empty takes A", 2, 0, 2, 1, 100, 0},
        {"argument 3 takes B", 2, 2, 2, 3, 100, 1},
        {"A and B empty take the fallback", 0, 0, 2, 0, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state(2);
        put8(R + kMoveIndex, kUnchanged);
        list(2, 0, c.len_a);
        list(2, 1, c.len_b);
        list(2, 2, c.len_c);
        put16(O + kHp, static_cast<uint16_t>(c.hp));
        put8(move_row(38) + kMoveScalingSlot, 77);
        queue = {0};
        choose(c.arg);
        const uint8_t want = c.list >= 0 ? entry(2, static_cast<uint32_t>(c.list), 0) : c.list == -1 ? 77 : kUnchanged;
        EXPECT_EQ(move(), want);
    }
}

TEST_F(MoveChoiceTest, EachStateFallsBackToItsOwnMoveTableRow) {
    const uint32_t rows[3] = {0, 14, 38};
    for (uint8_t s = 0; s < 3; s++) {
        SCOPED_TRACE(static_cast<int>(s));
        for (uint32_t r : rows) put8(move_row(r) + kMoveScalingSlot, static_cast<uint8_t>(40 + r));
        state(s);
        queue = {0};
        choose(0);
        // Levels equal and no limb out: side style 7 leaves the pick.
        EXPECT_EQ(move(), 40 + rows[s]);
    }
}

TEST_F(MoveChoiceTest, SpecialPickDrawsFromTheSpecialListAndMarksTheActor) {
    state(2);
    put32(R + kFlags2, 0x90000000u);
    put8(R + kSpecialLength, 3);
    put_bytes(kRow + 0x7D, {61, 62, 63});
    put16(kActor + kActorWord, 0x0101);
    put8(kRow + kRowSideStyle, 0);
    queue = {2};
    choose(0);
    EXPECT_EQ(move(), 63);
    EXPECT_EQ(get16(kActor + kActorWord), 0x0105);
    EXPECT_EQ(bounds(), std::vector<uint32_t>{3});

    // Bit 31 alone is no special pick.
    put32(R + kFlags2, 0x80000000u);
    list(2, 0, 1);
    queue = {0};
    choose(0);
    EXPECT_EQ(move(), entry(2, 0, 0));
    EXPECT_EQ(get16(kActor + kActorWord), 0x0105);
}

TEST_F(MoveChoiceTest, LimbsOutChangeTheStateBeforeTheLists) {
    // Both of the first pair out: state 0 becomes 1 and its lists are used;
    // the side step of state 1 then sees its own limbs fine and adds v = 0.
    state(0);
    list(0, 0, 1);
    list(1, 0, 1);
    put16(R + kLimbs, 0xFFFF);
    put16(R + kLimbs + 2, 0xFFFF);
    put8(kRow + kRowSideStyle, 0);
    queue = {0};
    choose(0);
    EXPECT_EQ(get8(R + kActionState), 1);
    EXPECT_EQ(move(), entry(1, 0, 0));

    // All four out: the state ends at 0, and the first limb out moves the pick one on.
    state(1);
    put16(R + kLimbs + 4, 0xFFFF);
    put16(R + kLimbs + 6, 0xFFFF);
    queue = {0};
    choose(0);
    EXPECT_EQ(get8(R + kActionState), 0);
    EXPECT_EQ(move(), entry(0, 0, 0) + 1);
}

TEST_F(MoveChoiceTest, AStateBeyondTheListsDrawsButPicksNothing) {
    state(5);
    queue = {0};
    choose(0);
    EXPECT_EQ(move(), kUnchanged);
    EXPECT_EQ(bounds(), std::vector<uint32_t>{100});
}

// The side step after a pick in state 0 or 1: the limbs first, then the side
// style with v from the levels.
TEST_F(MoveChoiceTest, SideStylesTurnThePick) {
    struct Case {
        const char* name;
        uint8_t state, style;
        uint16_t level_lo, level_hi;  // state 0: v = lo < hi; state 1: v = hi > lo
        std::vector<uint32_t> draws;  // after the list draw
        uint32_t limb_out;            // 0 none, else the limb offset set negative
        uint8_t links, stance;
        int delta;  // -1: bit 0 cleared, -2: bit 0 set
        std::vector<uint32_t> bounds;
    };
    const Case cases[] = {
        {"style 0 adds v = 1", 0, 0, 1, 2, {}, 0, 0, 0, 1, {100}},
        {"style 0 adds v = 0", 0, 0, 2, 2, {}, 0, 0, 0, 0, {100}},
        {"state 1 compares the upper levels", 1, 0, 1, 2, {}, 0, 0, 0, 1, {100}},
        {"style 1 keeps v below 3", 0, 1, 1, 2, {2}, 0, 0, 0, 1, {100, 4}},
        {"style 1 turns v at 3", 0, 1, 1, 2, {3}, 0, 0, 0, 0, {100, 4}},
        {"style 2 turns v at 3", 0, 2, 2, 2, {3}, 0, 0, 0, 1, {100, 5}},
        {"style 3 keeps v at 3", 0, 3, 1, 2, {3}, 0, 0, 0, 1, {100, 5}},
        {"style 3 turns v at 4", 0, 3, 1, 2, {4}, 0, 0, 0, 0, {100, 5}},
        {"style 4 adds 1 on an odd count", 0, 4, 2, 2, {}, 0, 3, 0, 1, {100}},
        {"style 4 keeps the pick on an even count", 0, 4, 1, 2, {}, 0, 2, 0, 0, {100}},
        {"style 5 adds 1 on a draw of 1", 0, 5, 2, 2, {1}, 0, 0, 0, 1, {100, 2}},
        {"style 5 keeps the pick on 0", 0, 5, 1, 2, {0}, 0, 0, 0, 0, {100, 2}},
        {"style 6 stance 2 sets bit 0", 0, 6, 1, 2, {}, 0, 0, 2, -2, {100}},
        {"style 6 stance 3 clears bit 0", 0, 6, 1, 2, {}, 0, 0, 3, -1, {100}},
        {"style 6 stance 1 keeps the pick", 0, 6, 1, 2, {}, 0, 0, 1, 0, {100}},
        {"style 7 keeps the pick", 0, 7, 1, 2, {}, 0, 0, 0, 0, {100}},
        {"second limb out keeps the pick", 0, 0, 1, 2, {}, kLimbs + 2, 0, 0, 0, {100}},
        {"state 1 first limb out adds 1", 1, 0, 2, 2, {}, kLimbs + 4, 0, 0, 1, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTest::TearDown();
        SetUp();
        state(c.state);
        list(c.state, 0, 1);
        put8(kRow + kRowSideStyle, c.style);
        const uint32_t lo = c.state == 0 ? kFirstLevels + 4 : kFirstLevels + 8;
        const uint32_t hi = c.state == 0 ? kFirstLevels + 6 : kFirstLevels + 10;
        put16(R + lo, c.level_lo);
        put16(R + hi, c.level_hi);
        if (c.limb_out != 0) put16(R + c.limb_out, 0x8000);
        put8(R + kLinksActing, c.links);
        put32(R + kFlags, static_cast<uint32_t>(c.stance) << kFlagStanceShift);
        queue = {0};
        for (uint32_t d : c.draws) queue.push_back(d);
        choose(0);
        const uint32_t picked = entry(c.state, 0, 0);
        const uint32_t want = c.delta == -1 ? (picked & ~1u) : c.delta == -2 ? (picked | 1u) : picked + c.delta;
        EXPECT_EQ(move(), want);
        EXPECT_EQ(bounds(), c.bounds);
    }
}

}  // namespace
