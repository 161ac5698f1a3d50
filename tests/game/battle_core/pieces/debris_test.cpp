// The flying piece's first handler: the shared type data filled from the
// piece's work area before its display object is created, the flight with
// the age cleared, and the end of a piece whose object cannot be made.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

inline constexpr uint32_t kPiece = 0x80300000, kList = 0x80300400, kObject = 0x80300800;
inline constexpr uint32_t kType = sym::battle_core::debris_type_data;

class DebrisTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putf(kPiece + 0x2C, 12.5f);
        putf(kPiece + 0x30, -3.0f);
        putf(kPiece + 0x34, 640.25f);
        put16(kPiece + 0x38, 0x1234);
        put16(kPiece + 0x3A, 0xBEEF);
        put32(kPiece + 0x40, 0x00281234);
        put8(kPiece + 0x54, 9);
        putf(sym::battle_core::debris_scale, 0.125f);
        // Left-overs of the piece before: every field is written anew.
        for (uint32_t a = kType; a < kType + 0x40; a += 4) put32(a, 0xA5A5A5A5);
        go = &fake(sym::process_goto);
        create = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            type_at_create = get_bytes(kType, 0x3C);
            c->r2 = object;
        });
    }
    void run_start() {
        args({kPiece, kList});
        run_at(sym::battle_core::debris_object_start);
    }
    auto watch() const { return snapshot({{0x80300000, 0x80301000}, {kType, kType + 0x40}}); }

    uint32_t object = kObject;
    std::vector<uint8_t> type_at_create;
    testkit::Fake *go, *create;
};

TEST_F(DebrisTest, TypeDataIsFilledBeforeTheObjectIsCreated) {
    const auto before = watch();
    run_start();
    ASSERT_EQ(create->count(), 1u);
    EXPECT_EQ(create->call().a[0], kPiece);
    EXPECT_EQ(create->call().a[1], sym::battle_core::debris_object_descriptor);
    EXPECT_EQ(type_at_create, get_bytes(kType, 0x3C));

    EXPECT_EQ(getf(kType + 0x00), 12.5f);
    EXPECT_EQ(getf(kType + 0x04), -3.0f);
    EXPECT_EQ(getf(kType + 0x08), 640.25f);
    EXPECT_EQ(get16(kType + 0x0C), 0);
    EXPECT_EQ(get16(kType + 0x0E), 0);
    EXPECT_EQ(get16(kType + 0x10), 0);
    EXPECT_EQ(get32(kType + 0x14), 21u);
    EXPECT_EQ(get16(kType + 0x18), 0x1234);
    EXPECT_EQ(get32(kType + 0x1C), 0x00281234u);
    EXPECT_EQ(get16(kType + 0x20), 0xBEEF);
    for (uint32_t off : {0x30u, 0x34u, 0x38u}) EXPECT_EQ(getf(kType + off), 0.125f) << off;

    EXPECT_EQ(get8(kPiece + 0x54), 0);
    ASSERT_EQ(go->count(), 1u);
    EXPECT_EQ(go->call().a[0], kPiece);
    EXPECT_EQ(go->call().a[1], sym::battle_core::detached_part_handler);

    // Only the fields named are written: the block's gaps keep what they held.
    expect_only_changed(before, {{kType, kType + 0x22}, {kType + 0x30, kType + 0x3C}, {kPiece + 0x54, kPiece + 0x55}});
    EXPECT_EQ(get16(kType + 0x12), 0xA5A5);
    EXPECT_EQ(get16(kType + 0x22), 0xA5A5);
    EXPECT_EQ(get32(kType + 0x2C), 0xA5A5A5A5u);
}

TEST_F(DebrisTest, WithoutAnObjectThePieceEnds) {
    object = 0;
    run_start();
    ASSERT_EQ(go->count(), 1u);
    EXPECT_EQ(go->call().a[0], kPiece);
    EXPECT_EQ(go->call().a[1], sym::battle_core::func_80367788_1322458);
    EXPECT_EQ(get8(kPiece + 0x54), 9);  // the age stays as its creator wrote it
}

}  // namespace
