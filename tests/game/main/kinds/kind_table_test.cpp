// The kind table search, the actor slot pool and the start of a kind actor.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kOwner = 0x80300000, kChild = 0x80300200, kBehaviour = 0x80123450;
constexpr uint32_t kGs = sym::game_state;

uint32_t record_of(uint32_t slot) { return sym::actor_slot_records + 224 * slot; }

class KindTableTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        child_ = &fake(sym::process_create_child).returns(kChild);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        put_row(0, 0x012, 0x80250000);
        put_row(1, 0x057, 0x80250100);
        put_row(2, 0x0F9, 0x80250200);
        put16(sym::kind_table + 32 * 3 + 4, 0xFFFF);
        put32(sym::kind_body_state_default, 0x01020304);
        put32(sym::kind_body_state_default + 4, 0x00050006);
        putf(sym::kind_body_state_default + 8, 1.0f);
    }
    void put_row(uint32_t i, uint16_t kind, uint32_t words) {
        const uint32_t row = sym::kind_table + 32 * i;
        put32(row + 0x00, words);
        put16(row + 0x04, kind);
        put16(row + 0x06, 0x1234 + i);
        put32(row + 0x08, 7 + i);
        put32(row + 0x0C, 0xFFFF);
        put8(row + 0x10, 25);
        put8(row + 0x11, 2);
        put32(row + 0x14, 0x80260000);
        put32(row + 0x18, 0x80270000);
        put16(row + 0x1C, 40 + i);
    }
    // The start with a behaviour handler and display word on the stack.
    uint32_t start(uint32_t owner, uint32_t kind, uint32_t flags, uint32_t role, uint32_t behaviour = kBehaviour,
                   uint32_t display = 0xABCD2000) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, owner).a(1, kind).a(2, flags).a(3, role).stack(4, behaviour).stack(5, display);
        c.call(sym::func_8013B268_1033A38);
        return c.v0();
    }
    testkit::Fake *goto_, *child_, *battle_;
};

TEST_F(KindTableTest, SearchUsesTheLowTwelveBitsAndStopsAtTheEnd) {
    struct Case {
        uint32_t word, row;
    };
    const Case cases[] = {{0x057, 1}, {0x4057, 1}, {0xF012, 0}, {0x0F9, 2}, {0x058, 255}, {0xFFFF, 255}};
    for (const Case& c : cases) EXPECT_EQ(call(sym::kind_table_find, {c.word}), c.row) << std::hex << c.word;
    put16(sym::kind_table + 4, 0xFFFF);  // an empty table
    EXPECT_EQ(call(sym::kind_table_find, {0x057}), 255u);
}

TEST_F(KindTableTest, SlotPoolFindsTheLowestFreeSlotAndReleaseClearsItsRecord) {
    EXPECT_EQ(call(sym::actor_slot_find_free), 0u);
    for (uint32_t i = 0; i < 20; i++) put8(sym::actor_slot_use + i, 1);
    EXPECT_EQ(call(sym::actor_slot_find_free), 255u);
    put8(sym::actor_slot_use + 13, 0);
    put8(sym::actor_slot_use + 7, 0);
    EXPECT_EQ(call(sym::actor_slot_find_free), 7u);

    // Release: slot 5 is freed and its 224 bytes cleared, nothing else moves.
    for (uint32_t i = 0; i < 224 * 20; i += 4) put32(sym::actor_slot_records + i, 0x11111111);
    put8(kOwner + 0x60, 5);
    auto before = snapshot();
    EXPECT_EQ(call(sym::actor_slot_release, {kOwner}), 0u);
    expect_only_changed(before, {{sym::actor_slot_use + 5, sym::actor_slot_use + 6}, {record_of(5), record_of(6)}});
    EXPECT_EQ(get8(sym::actor_slot_use + 5), 0u);
    for (uint32_t i = 0; i < 224; i += 4) ASSERT_EQ(get32(record_of(5) + i), 0u) << i;

    // A slot byte of 20 or more frees nothing.
    put8(kOwner + 0x60, 20);
    before = snapshot();
    EXPECT_EQ(call(sym::actor_slot_release, {kOwner}), 1u);
    expect_only_changed(before, {});

    // Clearing frees every slot and leaves the records.
    call(sym::actor_slots_clear);
    for (uint32_t i = 0; i < 20; i++) EXPECT_EQ(get8(sym::actor_slot_use + i), 0u);
    EXPECT_EQ(get32(record_of(0)), 0x11111111u);
}

TEST_F(KindTableTest, OwnerStartFillsTheRecordAndTheProcess) {
    put8(sym::actor_slot_use + 0, 1);
    put8(sym::actor_slot_use + 1, 1);
    put32(kOwner + 0x2C, 0x1);
    EXPECT_EQ(start(kOwner, 0x4057, 0x40, 0), kOwner);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kOwner);
    EXPECT_EQ(goto_->call().a[1], sym::kind_actor_setup_handler);
    EXPECT_EQ(child_->count(), 0u);

    const uint32_t rec = record_of(2);
    EXPECT_EQ(get8(sym::actor_slot_use + 2), 1u);
    EXPECT_EQ(get16(rec + 0x0E), 0x4057u);
    EXPECT_EQ(get16(rec + 0x0C), 25u);
    EXPECT_EQ(get32(rec + 0x04), 0x80250100u);
    EXPECT_EQ(get32(rec + 0x10), 8u);
    EXPECT_EQ(get32(rec + 0x14), 0xFFFFu);
    EXPECT_EQ(get8(rec + 0x75), 0x35u);
    EXPECT_EQ(get32(rec + 0x1C), 0x01020304u);
    EXPECT_EQ(get32(rec + 0x20), 0x00050006u);
    EXPECT_EQ(getf(rec + 0x24), 1.0f);
    EXPECT_EQ(get8(rec + 0x74), 0u);
    EXPECT_EQ(get16(rec + 0x1A), 41u);
    EXPECT_EQ(get16(rec + 0x9E), 1u);
    EXPECT_EQ(get16(rec + 0xA0), 1u);

    EXPECT_EQ(get16(kOwner + 0x36), 0x057u);
    EXPECT_EQ(get32(kOwner + 0x5C), rec);
    EXPECT_EQ(get8(kOwner + 0x60), 2u);
    EXPECT_EQ(get8(kOwner + 0x61), 0x40u);
    EXPECT_EQ(get32(kOwner + 0x2C), 0x3E1u);
    EXPECT_EQ(get32(kOwner + 0x54), 0u);
    EXPECT_EQ(get32(kOwner + 0x68), kGs + 0x9C);
    EXPECT_EQ(get8(kOwner + 0x4C), 10u);
    EXPECT_EQ(get8(kOwner + 0x4D), 18u);
    EXPECT_EQ(get8(kOwner + 0x4E), 10u);
    EXPECT_EQ(get32(kOwner + 0x64), kBehaviour);
    EXPECT_EQ(get16(kOwner + 0x70), 0x2000u);
    EXPECT_EQ(get32(kGs + 0xDC), kOwner);
    EXPECT_EQ(get32(kGs + 0x444), rec);
}

TEST_F(KindTableTest, PlacementModeChoosesOwnerOrChildAndItsDescriptor) {
    struct Case {
        uint32_t flags, actor, descriptor;
    };
    const Case cases[] = {
        {0x00, kOwner, 0},
        {0x02, kOwner, 0},
        {0x01, kChild, sym::kind_actor_child_descriptor},
        {0x83, kChild, sym::kind_actor_child_descriptor_alt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        call(sym::actor_slots_clear);
        const size_t gotos = goto_->count(), children = child_->count();
        put32(kOwner + 0x1C, 0x80111111);
        EXPECT_EQ(start(kOwner, 0x12, c.flags, 4), c.actor);
        if (c.descriptor == 0) {
            EXPECT_EQ(goto_->count(), gotos + 1);
            EXPECT_EQ(child_->count(), children);
        } else {
            EXPECT_EQ(goto_->count(), gotos);
            ASSERT_EQ(child_->count(), children + 1);
            EXPECT_EQ(child_->calls().back().a[0], kOwner);
            EXPECT_EQ(child_->calls().back().a[1], c.descriptor);
        }
        EXPECT_EQ(get8(c.actor + 0x61), c.flags);
        EXPECT_EQ(get32(c.actor + 0x68), sym::pad_record);
        EXPECT_EQ(get32(c.actor + 0x54) & 0x1E1u, 0x1E1u);
    }
}

TEST_F(KindTableTest, RefusedStartsTouchNothing) {
    // An unknown kind.
    auto before = snapshot();
    EXPECT_EQ(start(kOwner, 0x058, 0, 0), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->count(), 0u);

    // No child process: nothing but the call is made, the slot stays free.
    child_->returns(0);
    before = snapshot();
    EXPECT_EQ(start(kOwner, 0x057, 1, 0), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(call(sym::actor_slot_find_free), 0u);
}

TEST_F(KindTableTest, TwentyFirstStartIsRefusedUntilASlotIsReleased) {
    // Twenty children, each its own process.
    uint32_t next = 0x80310000;
    child_->does([&next](uint8_t*, MipsContext* c) {
        c->r2 = static_cast<int32_t>(next);
        next += 0x100;
    });
    std::vector<uint32_t> actors;
    for (uint32_t i = 0; i < 20; i++) {
        actors.push_back(start(kOwner, 0x057, 1, 4));
        ASSERT_NE(actors.back(), 0u) << i;
        EXPECT_EQ(get8(actors.back() + 0x60), i);
    }
    const auto before = snapshot();
    EXPECT_EQ(start(kOwner, 0x057, 0, 0), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->count(), 0u);

    call(sym::actor_slot_release, {actors[12]});
    call(sym::actor_slot_release, {actors[15]});
    EXPECT_EQ(start(kOwner, 0x057, 0, 0), kOwner);
    EXPECT_EQ(get8(kOwner + 0x60), 12u);
    EXPECT_EQ(get32(kOwner + 0x5C), record_of(12));
}

TEST_F(KindTableTest, RolesSetTheSideWordsInputAndFlags) {
    struct Case {
        uint32_t role, mode, battle;
        bool live, opponent;
        uint32_t input, owner_flags, actor_flags, actor_flags2;
    };
    const uint32_t a = kGs + 0x9C, b = kGs + 0xBC, pad = sym::pad_record;
    const Case cases[] = {
        {0, 1, 0, true, false, a, 0, 0x3E0, 0},         {1, 1, 0, false, true, b, 0, 0, 0x1E1},
        {1, 5, 0, false, true, b, 0, 0x3E0, 0x1E1},     {3, 15, 0, false, true, b, 0, 0x3E0, 0x1E1},
        {1, 4, 0, false, true, b, 0, 0, 0x1E1},         {1, 4, 1, false, true, b, 0, 0x3E0, 0x1E1},
        {1, 3, 1, false, true, b, 0, 0, 0x1E1},  // a battle counts only in mode 4
        {2, 1, 0, true, false, a, 0x3E0, 0, 0x1E1},     {2, 10, 0, true, false, a, 0x3E0, 0x3E0, 0x1E1},
        {4, 11, 0, false, false, pad, 0, 0x3E0, 0x1E1}, {9, 1, 0, false, false, pad, 0, 0, 0x1E1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << " mode " << c.mode << " battle " << c.battle);
        call(sym::actor_slots_clear);
        for (uint32_t w : {0x2Cu, 0x54u}) {
            put32(kOwner + w, 0);
            put32(kChild + w, 0);
        }
        for (uint32_t w : {0xDCu, 0xECu, 0x444u, 0x448u}) put32(kGs + w, 0);
        put16(kGs + 0x2C, c.mode);
        battle_->returns(c.battle);
        EXPECT_EQ(start(kOwner, 0x057, 1, c.role), kChild);
        EXPECT_EQ(get32(kGs + 0xDC), c.live ? kChild : 0u);
        EXPECT_EQ(get32(kGs + 0x444), c.live ? record_of(0) : 0u);
        EXPECT_EQ(get32(kGs + 0xEC), c.opponent ? kChild : 0u);
        EXPECT_EQ(get32(kGs + 0x448), c.opponent ? record_of(0) : 0u);
        EXPECT_EQ(get32(kChild + 0x68), c.input);
        EXPECT_EQ(get32(kOwner + 0x2C), c.owner_flags);
        EXPECT_EQ(get32(kChild + 0x2C), c.actor_flags);
        EXPECT_EQ(get32(kChild + 0x54), c.actor_flags2);
        EXPECT_EQ(get8(record_of(0) + 0x74), c.role);
    }
}

TEST_F(KindTableTest, StartByKindGivesTheDisplayWordAndTheDefaultBehaviour) {
    game::GuestCall c(rdram(), ctx());
    c.a(0, kOwner).a(1, 0x12).a(2, 0).a(3, 0).stack(4, 0).call(sym::actor_start_by_kind);
    EXPECT_EQ(c.v0(), kOwner);
    EXPECT_EQ(get16(kOwner + 0x70), 0x1000u);
    EXPECT_EQ(get32(kOwner + 0x64), sym::kind_actor_enter_behaviour);
}

}  // namespace
