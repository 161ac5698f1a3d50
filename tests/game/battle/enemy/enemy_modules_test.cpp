// Enemy module binding: the module file and descriptor pair of a fighter
// kind, the kind dispatch, the defaults of kinds without a row of their own
// (and what happens when the loaded module has nothing there), and the small
// handlers of the behaviour processes.
#include <gtest/gtest.h>

#include "battle/actors/battle_actor.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::battle;
namespace rec = game::combatant;

constexpr uint32_t kModule = game::sections::file_58.ram;  // every enemy module's link address
constexpr uint32_t kA = 0x80300000, kB = 0x80300400;
constexpr uint32_t kChild = 0x80300800, kGrand = 0x80300C00;
constexpr uint32_t kQ = 0x80301000;
constexpr uint32_t kObjB = 0x80302100, kModelB = 0x80302300, kNodeB = 0x80302400;
constexpr uint32_t kHandler = 0x80310040;  // a module routine named by a descriptor
constexpr uint32_t kInputA = sym::game_state + 0x9C, kInputB = sym::game_state + 0xBC;

class EnemyModulesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(rec::kLivePtr, kA);
        put32(rec::kOpponentFighterPtr, kB);
        create = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            const uint32_t parent = static_cast<uint32_t>(c->r4);
            c->r2 = static_cast<int32_t>(parent == kB ? (fail_first ? 0 : kChild) : kGrand);
        });
    }
    // A fresh battle for the next case of a table.
    void reset() {
        TearDown();
        SetUp();
    }
    // Makes the module hold a descriptor at an address: its main handler is a mapped routine.
    void module_descriptor(uint32_t at) {
        put32(at + 0x0C, kHandler);
        fake(kHandler);
    }
    testkit::Fake* create = nullptr;
    bool fail_first = false;
};

struct KindRow {
    uint16_t kind, file;
    uint32_t first, second, action;
};
constexpr KindRow kRows[] = {
    {46, 94, kModule + 0x10E4, kModule + 0x10D0, kModule + 0x101C},
    {80, 58, kModule + 0x0C84, kModule + 0x0C70, kModule + 0x0BE4},
    {90, 69, kModule + 0x0A84, kModule + 0x0A70, kModule + 0x0A18},
    {92, 71, kModule + 0x0A74, kModule + 0x0A60, kModule + 0x0A18},  // 90's kind action
    {93, 72, kModule + 0x0A84, kModule + 0x0A70, kModule + 0x0A30},  // 90's descriptors
    {246, 65, kModule + 0x0774, kModule + 0x0760, kModule + 0x0734},
    {329, 93, kModule + 0x1084, kModule + 0x1070, kModule + 0x0FE0},
    {41, 58, sym::battle_addon::addon_fighter_first_descriptor, sym::battle_addon::addon_fighter_second_descriptor,
     sym::battle_addon::addon_fighter_kind_action},
};

TEST_F(EnemyModulesTest, LoadsTheKindsModuleAfterTheBattleCore) {
    put32(sym::game_state + 0x20, 0x80280000);
    put32(sym::file_extent_table + 8 * 57, 0x00100000);
    put32(sym::file_extent_table + 8 * 57 + 4, 0x00123450);
    for (const KindRow& k : kRows) {
        put16(kB + actor::kFighterKind, k.kind);
        auto& load = fake(sym::file_load);
        call(sym::battle::func_8022AF94_10F4EB4, {kB});
        ASSERT_EQ(load.count(), 1u);
        EXPECT_EQ(load.call().a[0], k.file) << k.kind;
        EXPECT_EQ(load.call().a[1], 0x802A3450u);
    }
    put16(kB + actor::kFighterKind, 100);
    auto& load = fake(sym::file_load);
    call(sym::battle::func_8022AF94_10F4EB4, {kB});
    EXPECT_EQ(load.call().a[0], 58u);
}

TEST_F(EnemyModulesTest, StartsTheDescriptorPairAndDispatchesToTheKindAction) {
    for (const KindRow& k : kRows) {
        reset();
        put16(kB + actor::kFighterKind, k.kind);
        module_descriptor(k.first);
        module_descriptor(k.second);
        call(sym::battle::func_80229524_10F3444, {kB});
        ASSERT_GE(create->count(), 2u) << k.kind;
        EXPECT_EQ(create->call(0).a[0], kB);
        EXPECT_EQ(create->call(0).a[1], k.first);
        EXPECT_EQ(create->call(1).a[0], kChild);
        EXPECT_EQ(create->call(1).a[1], k.second);
        if (k.kind == 80) {
            ASSERT_EQ(create->count(), 3u);
            EXPECT_EQ(create->call(2).a[0], kB);
            EXPECT_EQ(create->call(2).a[1], sym::battle::battle_kind80_extra_descriptor);
        } else {
            EXPECT_EQ(create->count(), 2u);
        }
        auto& action = fake(k.action).returns(0x55);
        EXPECT_EQ(call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b}), 0x55u);
        ASSERT_EQ(action.count(), 1u);
        EXPECT_EQ(action.call().a[0], kQ);
        EXPECT_EQ(action.call().a[1], sym::combatant_b);
    }
}

TEST_F(EnemyModulesTest, DispatchFollowsTheRecordsSide) {
    put16(kA + actor::kFighterKind, 90);
    put16(kB + actor::kFighterKind, 93);
    auto& a90 = fake(kModule + 0x0A18);
    auto& a93 = fake(kModule + 0x0A30);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_a});
    EXPECT_EQ(a90.count(), 1u);
    EXPECT_EQ(a93.count(), 0u);
    call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b});
    EXPECT_EQ(a93.count(), 1u);
}

TEST_F(EnemyModulesTest, NoGrandchildWithoutAChild) {
    fail_first = true;
    put16(kB + actor::kFighterKind, 80);
    module_descriptor(kModule + 0x0C84);
    module_descriptor(kModule + 0x0C70);
    call(sym::battle::func_80229524_10F3444, {kB});
    ASSERT_EQ(create->count(), 2u);
    EXPECT_EQ(create->call(1).a[0], kB);  // only the extra process follows
    EXPECT_EQ(create->call(1).a[1], sym::battle::battle_kind80_extra_descriptor);
}

// A kind without a row gets the defaults; they hold a descriptor pair and a
// kind action only in some modules.
TEST_F(EnemyModulesTest, DefaultKindUsesTheDefaultsOnlyWhereTheModuleHasThem) {
    const uint32_t first = kModule + 0x0B94, second = kModule + 0x0B80, action = kModule + 0x097C;
    for (uint16_t kind : {100, 247, 248, 284}) {
        reset();
        put16(kB + actor::kFighterKind, kind);
        // Nothing at the default addresses: no processes, both answer 0.
        ctx()->r2 = 0x77;
        EXPECT_EQ(call(sym::battle::func_80229524_10F3444, {kB}), 0u) << kind;
        EXPECT_EQ(create->count(), 0u) << kind;
        ctx()->r2 = 0x77;
        EXPECT_EQ(call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b}), 0u);
        // Only one of the pair present: still none.
        module_descriptor(first);
        call(sym::battle::func_80229524_10F3444, {kB});
        EXPECT_EQ(create->count(), 0u);
        // Both present and the action there: started and dispatched.
        module_descriptor(second);
        call(sym::battle::func_80229524_10F3444, {kB});
        ASSERT_EQ(create->count(), 2u);
        EXPECT_EQ(create->call(0).a[1], first);
        EXPECT_EQ(create->call(1).a[1], second);
        auto& act = fake(action).returns(9);
        EXPECT_EQ(call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b}), 9u);
        EXPECT_EQ(act.count(), 1u);
    }
}

// A kind whose module is not the one loaded finds nothing at its addresses:
// no processes (not even kind 80's extra one), and its kind action answers 0.
TEST_F(EnemyModulesTest, KindOfAnotherModuleStartsNothing) {
    for (const KindRow& k : kRows) {
        reset();
        put16(kB + actor::kFighterKind, k.kind);
        ctx()->r2 = 0x77;
        EXPECT_EQ(call(sym::battle::func_80229524_10F3444, {kB}), 0u) << k.kind;
        EXPECT_EQ(create->count(), 0u) << k.kind;
        ctx()->r2 = 0x77;
        EXPECT_EQ(call(sym::battle::func_8022ABD8_10F4AF8, {kQ, sym::combatant_b}), 0u) << k.kind;
    }
}

TEST_F(EnemyModulesTest, PadClearAndFrameCount) {
    for (uint32_t side : {kA, kB}) {
        put32(kChild + actor::kParent, side);
        put32(kGrand + actor::kParent, kChild);
        for (uint32_t in : {kInputA, kInputB})
            for (uint32_t o = 0; o < 10; o += 2) put16(in + o, 0x1111);
        call(sym::battle::battle_pad_clear_handler, {kGrand});
        const uint32_t cleared = side == kA ? kInputA : kInputB, kept = side == kA ? kInputB : kInputA;
        for (uint32_t o = 2; o < 10; o += 2) {
            EXPECT_EQ(get16(cleared + o), 0u) << o;
            EXPECT_EQ(get16(kept + o), 0x1111u) << o;
        }
        EXPECT_EQ(get16(cleared), 0x1111u);  // the status word stays
    }
    put32(kQ + actor::kBehaviourSteps, 7);
    for (uint8_t phase : {4, 5, 6, 5}) {
        put8(sym::battle_phase, phase);
        call(sym::battle::battle_fight_frame_count_handler, {kQ});
    }
    EXPECT_EQ(get32(kQ + actor::kBehaviourSteps), 9u);
}

TEST_F(EnemyModulesTest, ApplyStoredActionWaitsForTheFightAndSkipsTheActingSide) {
    struct Case {
        uint32_t fighter;
        uint8_t phase, acting, other_cleared;
        bool copied, marked, leaves;
    } cases[] = {
        {kB, 4, 0, 0, false, false, false}, {kB, 5, 0, 0, true, false, true}, {kB, 5, 1, 0, false, true, true},
        {kA, 5, 0, 0, false, true, true},   {kA, 5, 1, 0, true, false, true}, {kB, 5, 0, 1, false, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        auto& go = fake(sym::process_goto);
        const uint32_t own = c.fighter == kA ? sym::combatant_a : sym::combatant_b;
        const uint32_t other = rec::other_record(own);
        put32(kQ + actor::kParent, c.fighter);
        put8(sym::battle_phase, c.phase);
        put8(sym::battle_acting_side, c.acting);
        put8(other + rec::kLinkCleared, c.other_cleared);
        put8(kQ + actor::kBehaviourState, 2);
        put8(kQ + actor::kBehaviourMove, 40);
        put8(kQ + actor::kBehaviourMark, 9);
        put16(kQ + 0x9A, 0x33);
        put32(kQ + actor::kBehaviourNext, 0x80310100);
        put8(own + rec::kActionState, 0xEE);
        call(sym::battle::battle_apply_stored_action_handler, {kQ});
        EXPECT_EQ(get8(own + rec::kActionState), c.copied ? 2u : 0xEEu);
        if (c.copied) EXPECT_EQ(get8(own + rec::kMoveIndex), 40u);
        EXPECT_EQ(get8(kQ + actor::kBehaviourMark), c.marked ? 2u : (c.copied ? 0u : 9u));
        EXPECT_EQ(get16(kQ + 0x9A), c.marked ? 0u : 0x33u);
        ASSERT_EQ(go.count(), c.leaves ? 1u : 0u);
        if (c.leaves) EXPECT_EQ(go.call().a[1], 0x80310100u);
    }
}

TEST_F(EnemyModulesTest, EndWatchDestroysOnDownOrLeaving) {
    struct Case {
        uint32_t flags;
        uint8_t phase;
        bool ends;
    } cases[] = {
        {0, 5, false}, {0x20000000u, 5, true}, {0x40000000u, 5, true}, {0, 14, true}, {0x80000000u, 13, false}};
    for (const Case& c : cases) {
        SetUp();
        auto& destroy = fake(sym::process_destroy);
        put32(kQ + actor::kParent, kB);
        put32(sym::combatant_b + rec::kFlags, c.flags);
        put32(sym::combatant_a + rec::kFlags, 0x60000000u);  // the other side does not count
        put8(sym::battle_phase, c.phase);
        call(sym::battle::battle_end_watch_handler, {kQ});
        EXPECT_EQ(destroy.count(), c.ends ? 1u : 0u) << std::hex << c.flags;
    }
}

TEST_F(EnemyModulesTest, OpponentSitePlacesAtMostThreeRecords) {
    auto& go = fake(sym::process_goto);
    put8(kQ + 0x90, 7);
    call(sym::battle::battle_opponent_site_start, {kQ});
    EXPECT_EQ(get8(kQ + 0x90), 0u);
    ASSERT_EQ(go.count(), 1u);
    EXPECT_EQ(go.call().a[1], sym::battle::battle_opponent_site_handler);

    put32(rec::kOpponentActorRef, kNodeB);
    put32(kNodeB, kB);
    put32(kB + actor::kFirstObject, kObjB);
    put32(kObjB + actor::kObjectModel, kModelB);
    putf(kModelB + actor::kModelX, 3.0f);
    putf(kModelB + actor::kModelY, 4.0f);
    putf(kModelB + actor::kModelZ, 5.0f);
    put16(kModelB + actor::kModelYaw, 0xFF00);
    auto& place = fake(sym::actor_spawn_linked).records_stack(3).returns(0x1234);
    auto& mark = fake(sym::actor_link_mark_release);
    auto& destroy = fake(sym::process_destroy);
    put8(sym::battle_phase, 9);
    put8(sym::combatant_b + rec::kKnockOutMark, 3);
    for (int i = 0; i < 5; i++) call(sym::battle::battle_opponent_site_handler, {kQ});
    ASSERT_EQ(place.count(), 3u);
    EXPECT_EQ(place.call().f12, 3.0f);
    EXPECT_EQ(place.call().f14, 4.0f);
    EXPECT_EQ(place.call().a[2], game::f32_bits(5.0f));
    EXPECT_EQ(place.call().a[3], 0xFFFFFF00u);  // the yaw as a signed half-word
    EXPECT_EQ(place.call().stack, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(mark.call().a[0], 0x34u);
    EXPECT_EQ(destroy.count(), 0u);
    // Side A's link, a record not yet beaten or another phase places nothing.
    put8(kQ + 0x90, 0);
    put8(sym::battle_acting_side, 1);
    call(sym::battle::battle_opponent_site_handler, {kQ});
    put8(sym::battle_acting_side, 0);
    put8(sym::combatant_b + rec::kKnockOutMark, 2);
    call(sym::battle::battle_opponent_site_handler, {kQ});
    EXPECT_EQ(place.count(), 3u);
    put32(sym::combatant_b + rec::kFlags, 0x20000000u);
    call(sym::battle::battle_opponent_site_handler, {kQ});
    EXPECT_EQ(destroy.count(), 1u);
}

}  // namespace
