// The overlays' copies of main-segment routines run the main segment's bodies
// at their own addresses.
#include <gtest/gtest.h>

#include "motion_fixture.h"
#include "sym/battle.h"
#include "sym/battle_addon.h"
#include "sym/battle_core.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/field_modules.h"

namespace {

using motion_test::MotionTest;

class MainCopiesTest : public MotionTest {};

TEST_F(MainCopiesTest, EveryDestroyHandlerCopyEndsTheProcessItIsGiven) {
    auto& destroy = fake(sym::process_destroy);
    const uint32_t copies[] = {
        sym::common::func_801CD208_1097D58,       sym::field::func_801FD0F0_10C71B0,
        sym::battle::func_8022693C_10F085C,       sym::battle::func_8022B3C0_10F52E0,
        sym::battle_addon::func_80240FE4_110AD44, sym::battle_addon::func_802415B8_110B318,
        sym::battle_addon::func_80243E2C_110DB8C, sym::fieldmod21::func_80244458_1193FC8,
        sym::battle_core::func_80367788_1322458,  sym::battle_core::func_803709A8_132B678,
        sym::battle_core::func_803711C8_132BE98,
    };
    uint32_t process = 0x80310000;
    for (uint32_t copy : copies) {
        args({process, 0x80320000});
        run_at(copy);
        ASSERT_EQ(destroy.calls().size() > 0, true) << std::hex << copy;
        EXPECT_EQ(destroy.calls().back().a[0], process) << std::hex << copy;
        process += 0x100;
    }
    EXPECT_EQ(destroy.count(), std::size(copies));
}

TEST_F(MainCopiesTest, CommonOverlayHeadingAndClipCopiesAnswerLikeTheMainSegment) {
    place(kModel, 0.0f, 0.0f, 0.0f);
    place(kPlayer, 10.0f, 3.0f, 0.0f);
    EXPECT_EQ(call(sym::common::func_801C4848_108F398, {kProcess}), 0x800u);

    fake(sym::collision_probe_any).returns(1);
    putf(sym::game_state + 0x374, 5.0f);
    putf(sym::game_state + 0x378, 88.5f);
    putf(sym::game_state + 0x37C, 6.0f);
    const uint32_t end = 0x80330000;
    game::GuestCall c(rdram(), ctx());
    c.f12(1.0f).f14(2.0f).a(2, fb(3.0f)).a(3, end).stack(4, end + 4).stack(5, end + 8);
    EXPECT_EQ(c.call(sym::common::func_801C7FEC_1092B3C).v0(), 1u);
    EXPECT_EQ(getf(end), 5.0f);
    EXPECT_EQ(getf(end + 4), 88.5f);
    EXPECT_EQ(getf(end + 8), 6.0f);
}

}  // namespace
