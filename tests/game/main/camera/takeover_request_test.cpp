// The request for take-over state 3: made once while none is pending, and
// refused without a write while one is.
#include "look_fixture.h"

namespace {

using camera_test::gs;

class TakeoverRequestTest : public camera_test::LookTest {};

TEST_F(TakeoverRequestTest, AsksForStateThreeFromItsFirstStepOnce) {
    put16(gs(0x1D8), 7);
    put16(gs(0x1DC), 1);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::player_control_start_state3), 1u);
    EXPECT_EQ(get16(gs(0x18E)), 1u);
    EXPECT_EQ(get16(gs(0x190)), 3u);
    EXPECT_EQ(get16(gs(0x1D8)), 1u);
    EXPECT_EQ(get16(gs(0x1DC)), 0u);
    expect_only_changed(before, {{gs(0x188), gs(0x198)}, {gs(0x1D8), gs(0x1E0)}});

    // The request now pending refuses the second call.
    EXPECT_EQ(call(sym::player_control_start_state3), 0u);
}

TEST_F(TakeoverRequestTest, APendingRequestOfAnyValueIsLeftAlone) {
    for (uint16_t pending : {1, 2, 0x8000}) {
        SCOPED_TRACE(pending);
        put16(gs(0x18E), pending);
        put16(gs(0x190), 5);
        put16(gs(0x1D8), 4);
        put16(gs(0x1DC), 1);
        const auto before = snapshot();
        EXPECT_EQ(call(sym::player_control_start_state3), 0u);
        expect_only_changed(before, {});
    }
}

}  // namespace
