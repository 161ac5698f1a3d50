// Starting scripted actions, the accessors of the action channel and the save
// slot of the player's point mask.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace player_test {
namespace {

class ActionInterfaceTest : public PlayerTest {
protected:
    void record(uint32_t base) {
        for (uint32_t i = 0; i < 32; i += 4) put32(kRecord + i, base + i);
    }
};

TEST_F(ActionInterfaceTest, StartIsRefusedUnlessTakenOverInTheScriptedState) {
    struct Case {
        uint16_t request, state;
    };
    const Case cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 0}, {2, 6}};
    record(0x11110000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " " << c.state);
        take_over(c.request, c.state);
        put16(gs(0x1A4), 4);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::common::player_action_start, {3, kRecord}), 0u);
        expect_only_changed(before, {});
        EXPECT_EQ(call(sym::common::player_action_can_start), 0u);
    }
}

TEST_F(ActionInterfaceTest, StartCopiesTheRecordAndMarksARestart) {
    take_over(2, 2);
    EXPECT_EQ(call(sym::common::player_action_can_start), 1u);
    putf(sym::common::action_request + 8, 3.0f);
    put16(gs(0x1A4), 4);
    put16(gs(0x1B4), 0xFFFE);
    record(0x22220000);
    EXPECT_EQ(call(sym::common::player_action_start, {0x10005, kRecord}), 1u);
    for (uint32_t i = 0; i < 32; i += 4) EXPECT_EQ(get32(gs(0x1B8) + i), 0x22220000u + i);
    EXPECT_EQ(get16(gs(0x1B2)), 5u);
    EXPECT_EQ(call(sym::common::player_action_current), 5u);
    EXPECT_EQ(get16(gs(0x1B4)), 0u) << "no action was current";
    EXPECT_EQ(get16(gs(0x1A4)), 0u);
    EXPECT_EQ(getf(gs(0x1E0)), 3.0f);

    // A second start with no record keeps the last one and sets the restart bit.
    putf(sym::common::action_request + 8, 9.0f);
    EXPECT_EQ(call(sym::common::player_action_start, {2, 0}), 1u);
    EXPECT_EQ(get32(gs(0x1B8)), 0x22220000u);
    EXPECT_EQ(get16(gs(0x1B4)), 1u);
    EXPECT_EQ(get16(gs(0x1B2)), 2u);
    EXPECT_EQ(getf(gs(0x1E0)), 9.0f);
}

TEST_F(ActionInterfaceTest, Accessors) {
    call(sym::common::player_control_request_put, {0x10002});
    EXPECT_EQ(get16(gs(0x18E)), 2u);
    EXPECT_EQ(call(sym::common::player_control_request_get), 2u);
    call(sym::common::player_control_state_put, {0x30006});
    EXPECT_EQ(call(sym::common::player_control_state_get), 6u);
    EXPECT_EQ(call(sym::common::player_action_signal_put, {0}), 1u);
    EXPECT_EQ(call(sym::common::player_action_signal_put, {0x10004}), 1u);
    EXPECT_EQ(get16(gs(0x1A4)), 4u);
    EXPECT_EQ(call(sym::common::player_action_signal_take), 4u);
    EXPECT_EQ(call(sym::common::player_action_signal_take), 0u);
    put16(gs(0x1A4), 2);
    call(sym::common::player_action_signal_clear);
    EXPECT_EQ(get16(gs(0x1A4)), 0u);
    call(sym::common::player_action_param1_put, {0xDEADBEEF});
    call(sym::common::player_action_param2_put, {0x01234567});
    EXPECT_EQ(get32(gs(0x1A8)), 0xDEADBEEFu);
    EXPECT_EQ(call(sym::common::player_action_param1_get), 0xDEADBEEFu);
    EXPECT_EQ(call(sym::common::player_action_param2_get), 0x01234567u);
    call(sym::common::player_action_id_put, {0x70003});
    EXPECT_EQ(get16(gs(0x1B2)), 3u);
    EXPECT_EQ(call(sym::common::player_action_id_get), 3u);
}

TEST_F(ActionInterfaceTest, PointMaskSaveSlot) {
    auto& points = fake(sym::common::func_801C4A5C_108F5AC);
    put32(kLive + 0x54, 0x3F);
    call(sym::common::live_word54_save);
    EXPECT_EQ(get32(gs(0x1E4)), 0x3Fu);
    put32(kLive + 0x54, 0x7);
    call(sym::common::live_word54_save);
    EXPECT_EQ(get32(gs(0x1E4)), 0x3Fu) << "the first save stays";
    call(sym::common::live_word54_put, {0});
    EXPECT_EQ(get32(kLive + 0x54), 0u);
    call(sym::common::live_word54_restore);
    EXPECT_EQ(get32(kLive + 0x54), 0x3Fu);
    EXPECT_EQ(get32(gs(0x1E4)), 0u);
    ASSERT_EQ(points.count(), 1u);
    EXPECT_EQ(points.call().a[0], kLive);
    EXPECT_EQ(points.call().a[1], 0u);

    // With nothing saved (a mask of 0 saves nothing), put and restore do nothing.
    put32(kLive + 0x54, 0);
    call(sym::common::live_word54_save);
    call(sym::common::live_word54_put, {0x55});
    call(sym::common::live_word54_restore);
    EXPECT_EQ(get32(kLive + 0x54), 0u);
    EXPECT_EQ(points.count(), 1u);
}

}  // namespace
}  // namespace player_test
