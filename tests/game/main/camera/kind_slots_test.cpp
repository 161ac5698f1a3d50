// Kind slots: one object per kind, removal, the camera mirror's handler,
// values that name no kind, and the bit number of a kind.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class KindSlotsTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kOwner = 0x80300000, kFirstObject = 0x80310000;
    static constexpr uint32_t kSlots = gs(0x258);

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(gs(0x250), kOwner);
        auto make = [this](uint8_t*, MipsContext* c) { c->r2 = sext32(kFirstObject + 0x100 * made_++); };
        create_ = &fake(sym::object_create).does(make);
        mirror_ = &fake(sym::view_mirror_create).does(make);
        destroy_ = &fake(sym::object_destroy);
        goto_ = &fake(sym::process_goto);
    }

    uint32_t spawn(uint32_t kind) { return call(sym::kind_slot_spawn, {kind}); }
    uint32_t remove(uint32_t kind) { return call(sym::kind_slot_remove, {kind}); }

    testkit::Fake *create_ = nullptr, *mirror_ = nullptr, *destroy_ = nullptr, *goto_ = nullptr;
    uint32_t made_ = 0;
};

TEST_F(KindSlotsTest, EachKindGetsOneObjectFromItsDescriptor) {
    struct Case {
        uint32_t kind, slot, descriptor;
    };
    const Case cases[] = {
        {0x0004, 2, sym::kind_0004_descriptor},  {0x0008, 3, sym::kind_0008_descriptor},
        {0x0010, 4, sym::kind_0010_descriptor},  {0x0020, 5, sym::kind_0020_descriptor},
        {0x0040, 6, sym::kind_0040_descriptor},  {0x0080, 7, sym::kind_0080_descriptor},
        {0x0100, 8, sym::kind_0100_descriptor},  {0x0200, 9, sym::kind_0200_descriptor},
        {0x0400, 10, sym::kind_0400_descriptor}, {0x0800, 11, sym::kind_0800_descriptor},
        {0x2000, 13, sym::kind_2000_descriptor}, {0x4000, 14, sym::kind_4000_descriptor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const uint32_t before = made_;
        // Only the low 16 bits of the argument are the kind.
        EXPECT_EQ(spawn(0xABCD0000 | c.kind), 0u);
        EXPECT_EQ(spawn(c.kind), 1u);
        ASSERT_EQ(made_, before + 1);  // spawning twice makes one object
        EXPECT_EQ(get32(kSlots + 4 * c.slot), kFirstObject + 0x100 * before);
        const testkit::Fake& maker = c.kind == 0x40 ? *mirror_ : *create_;
        const testkit::FakeCall& made = maker.calls().back();
        EXPECT_EQ(made.a[0], kOwner);
        EXPECT_EQ(made.a[1], c.descriptor);
    }
    EXPECT_EQ(mirror_->count(), 1u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(KindSlotsTest, RemoveDestroysTheObjectAndAFreshOneFollows) {
    EXPECT_EQ(spawn(0x200), 0u);
    EXPECT_EQ(remove(0x200), 0u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kFirstObject);
    EXPECT_EQ(get32(kSlots + 4 * 9), 0u);
    EXPECT_EQ(goto_->count(), 0u);  // the owner's handler is left as it was

    EXPECT_EQ(spawn(0x200), 0u);
    EXPECT_EQ(get32(kSlots + 4 * 9), kFirstObject + 0x100);
    EXPECT_EQ(remove(0x200), 0u);
    EXPECT_EQ(remove(0x200), 0xFFFFFFFFu);
    EXPECT_EQ(destroy_->count(), 2u);
}

TEST_F(KindSlotsTest, RemovingTheMirrorStopsTheOwnersHandler) {
    spawn(0x40);
    EXPECT_EQ(remove(0x40), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kOwner);
    EXPECT_EQ(goto_->call().a[1], 0u);
}

TEST_F(KindSlotsTest, RemovingAnEmptyKindChangesNothing) {
    spawn(0x10);
    const auto before = snapshot();
    EXPECT_EQ(remove(0x80), 0xFFFFFFFFu);
    EXPECT_EQ(remove(0x40), 0xFFFFFFFFu);
    expect_only_changed(before, {});
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

TEST_F(KindSlotsTest, NoFreeDisplayObjectLeavesTheSlotEmpty) {
    create_->does(nullptr).returns(0);
    EXPECT_EQ(spawn(0x800), 0u);
    EXPECT_EQ(get32(kSlots + 4 * 11), 0u);
    EXPECT_EQ(remove(0x800), 0xFFFFFFFFu);
    EXPECT_EQ(spawn(0x800), 0u);  // a later spawn tries again
    EXPECT_EQ(create_->count(), 2u);
}

TEST_F(KindSlotsTest, ValuesThatNameNoKindTouchNoSlot) {
    // Slot 16 would be the camera block that follows the table.
    put32(gs(0x298), 0x11223344);
    const auto before = snapshot();
    for (uint32_t kind : {0x0000u, 0x0001u, 0x0002u, 0x1000u, 0x8000u, 0x0006u, 0x10000u}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(spawn(kind), 0u);
        EXPECT_EQ(remove(kind), 0xFFFFFFFFu);
    }
    expect_only_changed(before, {});
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(KindSlotsTest, LowestSetBit) {
    struct Case {
        uint32_t value, index;
    };
    const Case cases[] = {{0x0001, 0}, {0x0040, 6},      {0x8000, 15}, {0x0C00, 10}, {0xFFFF, 0},
                          {0, 16},     {0xFFFF0000, 16}, {0x0006, 1},  {0x10000, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        args({c.value});
        run_at(sym::lowest_set_bit);
        EXPECT_EQ(v0(), c.index);
    }
}

}  // namespace
