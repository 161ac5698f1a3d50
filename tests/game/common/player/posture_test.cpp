// The player's posture memory: save, restore and the standing reset.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace player_test {
namespace {

class PostureTest : public PlayerTest {
protected:
    static constexpr uint32_t kMemory = sym::common::player_posture_memory;

    void SetUp() override {
        PlayerTest::SetUp();
        for (uint32_t i = 0; i < 3; i++) put32(sym::common::player_start_animations + 4 * i, 0xB000 + i);
        put32(gs(0xEFC), 0x0E7F);
    }
    void pose(uint32_t flags, uint16_t status, uint32_t first_word, uint32_t mask) {
        put32(kLive + 0x2C, flags);
        put16(gs(0xEF0), status);
        for (uint32_t i = 0; i < 3; i++) put32(kAnimation + 0x1C + 4 * i, first_word + i);
        put32(kLive + 0x54, mask);
    }
    // Checks the process holds a posture, the parts got its animation words and
    // the sweep-start points were computed with its mask in place.
    void expect_pose(uint32_t flags, uint16_t status, uint32_t first_word, uint32_t mask) {
        EXPECT_EQ(get32(kLive + 0x2C), flags);
        EXPECT_EQ(get16(gs(0xEF0)), status);
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get32(kAnimation + 0x1C + 4 * i), first_word + i);
        EXPECT_EQ(get32(kLive + 0x54), mask);
        ASSERT_EQ(parts_->count(), 1u);
        const auto& p = parts_->call();
        EXPECT_EQ(p.a[0], sym::process_object_list);
        EXPECT_EQ(p.a[1], first_word);
        EXPECT_EQ(p.a[2], first_word + 1);
        EXPECT_EQ(p.a[3], first_word + 2);
        ASSERT_EQ(points_->count(), 1u);
        EXPECT_EQ(points_->call().a[0], kLive);
        EXPECT_EQ(points_->call().a[1], 0u);
        EXPECT_EQ(list_->call().a[0], kLive);
        const auto& log = call_log();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(std::vector<uint32_t>(log.end() - 3, log.end()),
                  (std::vector<uint32_t>{sym::process_list_objects, sym::model_set_parts_vec3_18,
                                         sym::common::func_801C4A5C_108F5AC}));
        EXPECT_EQ(mask_at_points_, mask);
    }
    void arm() {
        list_ = &fake(sym::process_list_objects);
        parts_ = &fake(sym::model_set_parts_vec3_18);
        points_ = &fake(sym::common::func_801C4A5C_108F5AC).does([this](uint8_t*, MipsContext*) {
            mask_at_points_ = get32(kLive + 0x54);
        });
    }
    testkit::Fake *list_ = nullptr, *parts_ = nullptr, *points_ = nullptr;
    uint32_t mask_at_points_ = 0;
};

TEST_F(PostureTest, SaveTouchesOnlyTheMemory) {
    pose(0x12345678, 0x0140, 0xC000, 0xF181);
    const auto before = snapshot();
    call(sym::common::player_posture_save);
    expect_only_changed(before, {{kMemory, kMemory + 0x1C}});
    EXPECT_EQ(get16(kMemory), 0x0140);
    EXPECT_EQ(get32(kMemory + 0x08), 0xC000u);
    EXPECT_EQ(get32(kMemory + 0x0C), 0xC001u);
    EXPECT_EQ(get32(kMemory + 0x10), 0xC002u);
    EXPECT_EQ(get32(kMemory + 0x14), 0xF181u);
    EXPECT_EQ(get32(kMemory + 0x18), 0x12345678u);
}

TEST_F(PostureTest, ResetKeepsTheSavedPostureForALaterRestore) {
    pose(0x12345678, 0x0140, 0xC000, 0xF181);
    call(sym::common::player_posture_save);
    pose(0, 0, 0, 0);
    put32(gs(0xEFC), 0x0E7F);
    const auto saved = get_bytes(kMemory, 0x1C);

    arm();
    call(sym::common::player_posture_reset);
    expect_pose(0x3E0, 0x80, 0xB000, 0x0E7F);
    EXPECT_EQ(get_bytes(kMemory, 0x1C), saved);

    arm();
    call(sym::common::player_posture_restore);
    expect_pose(0x12345678, 0x0140, 0xC000, 0xF181);
}

TEST_F(PostureTest, RestoreWithoutASaveWritesWhatTheMemoryHolds) {
    put16(kMemory, 0x0100);
    put32(kMemory + 0x08, 0xD000);
    put32(kMemory + 0x0C, 0xD001);
    put32(kMemory + 0x10, 0xD002);
    put32(kMemory + 0x14, 0x0001);
    put32(kMemory + 0x18, 0x20);
    pose(0xFFFFFFFF, 0xFFFF, 0xE000, 0xFFFF);
    arm();
    call(sym::common::player_posture_restore);
    expect_pose(0x20, 0x0100, 0xD000, 0x0001);
}

}  // namespace
}  // namespace player_test
