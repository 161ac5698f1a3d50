// The detached part of fighter kind 87: its process filled from part 19 and
// the hit vector with the rise capped, nothing without a free process, and
// the flight: gravity, movement and spin, and its end at or below the
// owner's height or on the 151st frame above it.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

inline constexpr uint32_t kFighter = 0x80300000, kList = 0x80300100, kModel = 0x80300200;
inline constexpr uint32_t kPart19 = 0x80300300, kPartModel = 0x80300400;
inline constexpr uint32_t kPiece = 0x80310000, kPieceList = 0x80310200, kPieceObject = 0x80310300;
inline constexpr uint32_t kMoved = 0x80310400;
inline constexpr uint32_t kOwnerObject = 0x80300500, kOwnerRoot = 0x80300600;
inline constexpr uint32_t kLive = sym::game_state + 0xDC, kHitPosition = sym::game_state + 0x1038;
inline constexpr double kCap = 6.5, kGravity = 0.75;

class Fighter87PartTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLive, kFighter);
        put32(kFighter + 0x5C, kModel);
        put32(kList + 4 * 19, kPart19);
        put32(kPart19 + 0x2C, kPartModel);
        put16(kPartModel + 0x00, 0x1357);
        put16(kPartModel + 0x2C, 0x2468);
        put32(kPartModel + 0x28, 0x0600ABCD);
        put32(kPartModel + 0x24, 0x00000123);
        putd(sym::battle_core::detached_part_lift_cap, kCap);
        putd(sym::battle_core::detached_part_gravity, kGravity);
        create = &fake(sym::process_create_child).returns(kPiece);
        point = &fake(sym::model_get_point_position).does([](uint8_t* rdram, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            dirura::mem_wf32(rdram, out, 1.0f);
            dirura::mem_wf32(rdram, out + 4, 2.0f);
            dirura::mem_wf32(rdram, out + 8, 3.0f);
        });
        go = &fake(sym::process_goto);

        // The flight: the piece's object and its moved record, the owner's root.
        put32(kPieceList, kPieceObject);
        put32(kPieceObject + 0x30, kMoved);
        put32(kPiece + 0x0C, kFighter);
        put32(kFighter + 0x24, kOwnerObject);
        put32(kOwnerObject + 0x2C, kOwnerRoot);
    }
    void detach() {
        args({kFighter, kList});
        run_at(sym::battle_core::fighter87_detach_part);
    }
    void fly() {
        args({kPiece, kPieceList});
        run_at(sym::battle_core::detached_part_handler);
    }

    testkit::Fake *create, *point, *go;
};

TEST_F(Fighter87PartTest, DetachFillsThePieceFromPart19AndTheHitVector) {
    struct Case {
        float rise, expected;
    };
    for (const Case& k : {Case{3.0f, 3.0f}, Case{-2.0f, -2.0f}, Case{6.5f, 6.5f}, Case{9.25f, 6.5f}}) {
        SCOPED_TRACE(testing::Message() << "rise " << k.rise);
        putf(kHitPosition, 4.0f);
        putf(kHitPosition + 4, k.rise);
        putf(kHitPosition + 8, -1.5f);
        detach();
        EXPECT_EQ(create->calls().back().a[0], kFighter);
        EXPECT_EQ(create->calls().back().a[1], sym::battle_core::detached_part_descriptor);
        const testkit::FakeCall& p = point->calls().back();
        EXPECT_EQ(p.a[0], kPiece + 0x2C);
        EXPECT_EQ(p.a[1], kList);
        EXPECT_EQ(p.a[2], kModel);
        EXPECT_EQ(p.a[3], 19u);
        EXPECT_EQ(getf(kPiece + 0x2C), 1.0f);
        EXPECT_EQ(getf(kPiece + 0x34), 3.0f);
        EXPECT_EQ(get16(kPiece + 0x38), 0x1357);
        EXPECT_EQ(get16(kPiece + 0x3A), 0x2468);
        EXPECT_EQ(get32(kPiece + 0x40), 0x0600ABCDu);
        EXPECT_EQ(get32(kPiece + 0x44), 0x00000123u);
        EXPECT_EQ(getf(kPiece + 0x48), 4.0f);
        EXPECT_EQ(getf(kPiece + 0x4C), k.expected);
        EXPECT_EQ(getf(kPiece + 0x50), -1.5f);
    }
}

TEST_F(Fighter87PartTest, WithoutAFreeProcessNoPieceIsMade) {
    create->returns(0);
    const auto before = snapshot({{0x80300000, 0x80400000}});
    detach();
    EXPECT_EQ(point->count(), 0u);
    expect_only_changed(before, {});
}

TEST_F(Fighter87PartTest, FlightAppliesGravityMovesAndSpins) {
    putf(kPiece + 0x48, 1.25f);
    putf(kPiece + 0x4C, 2.0f);
    putf(kPiece + 0x50, -0.5f);
    putf(kMoved + 0x04, 10.0f);
    putf(kMoved + 0x08, 20.0f);
    putf(kMoved + 0x0C, 30.0f);
    put16(kMoved + 0x10, 0xFFF0);
    put16(kMoved + 0x12, 0x0100);
    putf(kOwnerRoot + 0x08, 0.0f);
    put8(kPiece + 0x54, 0);
    fly();
    EXPECT_EQ(getf(kPiece + 0x4C), 1.25f);  // 2.0 - 0.75
    EXPECT_EQ(getf(kMoved + 0x04), 11.25f);
    EXPECT_EQ(getf(kMoved + 0x08), 21.25f);  // moved by the new rise
    EXPECT_EQ(getf(kMoved + 0x0C), 29.5f);
    EXPECT_EQ(get16(kMoved + 0x10), 0x0040);
    EXPECT_EQ(get16(kMoved + 0x12), 0x0170);
    EXPECT_EQ(get8(kPiece + 0x54), 1);
    EXPECT_EQ(go->count(), 0u);
}

TEST_F(Fighter87PartTest, FlightEndsAtTheOwnersHeightOrOnFrame151) {
    struct Case {
        float owner_y;
        uint8_t frames_before;
        bool ends;
    };
    // The part starts at y 20.0 and falls by 0.75 this frame to 19.25.
    const Case cases[] = {
        {19.0f, 149, false},  // frame 150 goes on
        {19.0f, 150, true},   // frame 151 ends
        {19.25f, 0, true},    // at the owner's height
        {25.0f, 0, true},     // below it on the first frame
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << k.owner_y << " frames " << int{k.frames_before});
        putf(kPiece + 0x4C, 0.0f);
        putf(kMoved + 0x08, 20.0f);
        putf(kOwnerRoot + 0x08, k.owner_y);
        put8(kPiece + 0x54, k.frames_before);
        const size_t gos = go->count();
        fly();
        ASSERT_EQ(go->count(), gos + (k.ends ? 1 : 0));
        if (k.ends) {
            EXPECT_EQ(go->calls().back().a[0], kPiece);
            EXPECT_EQ(go->calls().back().a[1], sym::battle_core::func_80367788_1322458);
        }
    }
}

}  // namespace
