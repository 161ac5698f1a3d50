// The frame-time target the main loop paces to keeps any signed value.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class FrameTimeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(FrameTimeTest, TheTargetReadsBackAsStoredAndOnlyItsWordChanges) {
    for (uint32_t target : {2u, 0xFFFFFFFFu, 0u, 0x80000000u}) {
        SCOPED_TRACE(target);
        const auto before = snapshot();
        call(sym::set_frame_time_target, {target});
        expect_only_changed(before, {{sym::frame_time_target, sym::frame_time_target + 4}});
        EXPECT_EQ(get32(sym::frame_time_target), target);
        EXPECT_EQ(call(sym::get_frame_time_target), target);
    }
}

}  // namespace
