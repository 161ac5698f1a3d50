// The player hanging on a ledge, and the approach toward a point.
#include <gtest/gtest.h>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kHang = sym::field::func_801EACA4_10B4D64;
constexpr uint32_t kApproach = sym::field::player_approach_point;
constexpr uint32_t kAnchor = sym::field::player_anchor;
constexpr uint32_t kSide = sym::common::camera_control_block + 1;
constexpr uint32_t kResting = sym::game_state + 0xEFC;

// sin 0.5, cos 0.75 and the model at (10, 20, 30).
class LedgeHangTest : public PlayerStepTest {
protected:
    static constexpr Probe kClearance{10.0f, 48.0f, 30.0f, 13.5f, 48.0f, 35.25f};
    static constexpr Probe kSurface{12.5f, 42.0f, 33.75f, 12.5f, 36.0f, 33.75f};

    void SetUp() override {
        PlayerStepTest::SetUp();
        probe_answers_.clear();  // answers a case of a table left unused
        state_ = &fake(sym::common::camera_mode_set);
        approach_ = &fake(kApproach).records_stack(1);
        put32(kResting, 0x00051230);
        put8(kSide, 7);
    }
    void hang(uint32_t finished, uint32_t code) { run_step(kHang, finished, code); }
    // Let go: the fall's request, the air bits and the player 3.5 back from
    // the wall.
    void expect_let_go(uint32_t status_before) const {
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680050, 0, 0, 0.5f}));
        EXPECT_EQ(work() & 0x40u, 0x40u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0x123Cu);
        EXPECT_EQ(get16(kStatus), (status_before & 0xFEF9u) | 0x0200u);
        EXPECT_EQ(getf(kModel + 4), 8.25f);
        EXPECT_EQ(getf(kModel + 12), 27.375f);
        if ((status_before & 0x4) != 0) {
            ASSERT_EQ(state_->count(), 1u);
            EXPECT_EQ(state_->call().a[0], 11u);
        } else {
            EXPECT_EQ(state_->count(), 0u);
        }
    }

    testkit::Fake* state_ = nullptr;
    testkit::Fake* approach_ = nullptr;
};

TEST_F(LedgeHangTest, OtherAnimationsAreLeftAlone) {
    for (uint32_t id : {0x168000Cu, 0x1680012u, 0x0168000Du + 0x10000u}) {
        SCOPED_TRACE(id);
        fresh();
        request(id, 3, 0, 0.5f);
        const size_t calls = call_log().size();
        const auto before = snapshot();
        hang(1, 4);
        EXPECT_EQ(call_log().size(), calls);
        expect_only_changed(before, {});
    }
}

TEST_F(LedgeHangTest, HangPullsOntoTheAnchorUntilItsEnd) {
    putf(kAnchor, 40.0f);
    putf(kAnchor + 4, 50.0f);
    putf(kAnchor + 8, 60.0f);
    put16(kAnchor + 0xC, 0x1C00);
    request(0x168000D, 3, 0, 0.5f);
    put16(kStatus, 0x000E);
    put32(kLive + 0x2C, 0x40);
    hang(0, 1);
    EXPECT_EQ(get16(kStatus), 0x0006u);
    EXPECT_EQ(work(), 0xC0u);
    ASSERT_EQ(approach_->count(), 1u);
    const auto& c = approach_->call();
    EXPECT_EQ(c.f12, 40.0f);
    EXPECT_EQ(c.f14, 50.0f);
    EXPECT_EQ(bits_f32(c.a[2]), 60.0f);
    EXPECT_EQ(bits_f32(c.a[3]), 2.0f);
    EXPECT_EQ(c.stack[0] & 0xFFFF, 0x1C00u);
    EXPECT_EQ(apply_->count(), 0u);
    EXPECT_EQ(probe_->count(), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 0x0400u);
    EXPECT_EQ(get8(kSide), 7u);

    // At its end the player faces the anchor and the direction chooses.
    fresh();
    put16(kAnchor + 0xC, 0x1C00);
    request(0x168000D, 3, 0, 0.5f);
    put16(kStatus, 0x000C);
    hang(1, 2);
    EXPECT_EQ(approach_->count(), 0u);
    EXPECT_EQ(get16(kModel + 0x12), 0x1C00u);
    EXPECT_EQ(get16(kStatus), 0x0004u);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x168000E, 0, 0, 0.5f}));
    EXPECT_EQ(get8(kSide), 2u);
}

TEST_F(LedgeHangTest, DirectionChoosesShiftClimbOrHold) {
    struct Case {
        uint32_t code, status;
        uint32_t clearance_hit;
        Request want;
        uint32_t side;
    };
    const Request kept{0x1680010, 9, 0x10, 0.5f};
    const Case cases[] = {
        {1, 0x4, 0, {0x168000E, 0, 0x10, 0.5f}, 1},
        {1, 0x2, 0, kept, 7},
        {2, 0x4, 0, {0x168000E, 0, 0, 0.5f}, 2},
        {2, 0x0, 0, kept, 7},
        {3, 0x2, 0, {0x1680011, 0, 0, 0.5f}, 0},
        {3, 0x2, 1, kept, 7},
        {3, 0x4, 0, kept, 7},
        {0, 0x6, 0, kept, 0},
        {5, 0x6, 0, kept, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "code " << k.code << " status " << k.status << " hit " << k.clearance_hit);
        fresh();
        request(kept.id, static_cast<uint16_t>(kept.frame), static_cast<uint16_t>(kept.flags), kept.rate);
        put16(kStatus, static_cast<uint16_t>(k.status));
        probe_answers_.push_back({k.clearance_hit, 0});
        hang(1, k.code);
        ASSERT_EQ(apply_->count(), 1u) << "the request goes on the parts also when unchanged";
        EXPECT_EQ(applied(), k.want);
        EXPECT_EQ(get8(kSide), k.side);
        EXPECT_EQ(get16(kModel + 0x12), 0x0400u);
        if (k.code == 3) {
            ASSERT_EQ(probe_->count(), 1u);
            expect_probe(0, kClearance);
        } else {
            EXPECT_EQ(probe_->count(), 0u);
        }
    }
    // Not finished: nothing.
    fresh();
    request(0x1680010, 9, 0, 0.5f);
    hang(0, 1);
    EXPECT_EQ(apply_->count(), 0u);
}

TEST_F(LedgeHangTest, ReleaseLetsGoBackFromTheWall) {
    for (uint32_t status : {0x0106u, 0x0002u}) {
        SCOPED_TRACE(status);
        fresh();
        request(0x1680010, 9, 0x10, 0.5f);
        put16(kStatus, static_cast<uint16_t>(status));
        hang(1, 4);
        expect_let_go(status);
        EXPECT_EQ(get8(kSide), 0u);
    }
}

TEST_F(LedgeHangTest, ShiftMovesOnAtItsEnd) {
    request(0x168000E, 5, 0x10, 0.5f);
    hang(0, 1);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 13u);
    EXPECT_EQ(apply_->count(), 0u);

    fresh();
    request(0x168000E, 5, 0x10, 0.5f);
    hang(1, 0);
    ASSERT_EQ(live_word_->count(), 1u);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x168000F, 0, 0x10, 0.5f}));
}

TEST_F(LedgeHangTest, ShiftOnNeedsASurfaceUnderTheHands) {
    request(0x168000F, 5, 0x10, 0.5f);
    put16(kStatus, 0x0104);
    hang(0, 1);
    ASSERT_EQ(probe_->count(), 1u);
    expect_probe(0, kSurface);
    expect_let_go(0x0104);

    struct Case {
        uint32_t code, status, flags;
        Request want;
        uint32_t side;
    };
    const Case cases[] = {
        {1, 0x4, 0x00, {0x1680010, 0, 0x00, 0.5f}, 0}, {1, 0x4, 0x10, {0x168000F, 0, 0x10, 0.5f}, 7},
        {1, 0x0, 0x10, {0x168000F, 5, 0x10, 0.5f}, 7}, {2, 0x4, 0x00, {0x168000F, 0, 0x00, 0.5f}, 7},
        {2, 0x4, 0x10, {0x1680010, 0, 0x10, 0.5f}, 0}, {3, 0x4, 0x10, {0x1680010, 0, 0x10, 0.5f}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "code " << k.code << " status " << k.status << " flags " << k.flags);
        fresh();
        request(0x168000F, 5, static_cast<uint16_t>(k.flags), 0.5f);
        put16(kStatus, static_cast<uint16_t>(k.status));
        probe_answers_.push_back({1, 0});
        hang(0, k.code);
        EXPECT_EQ(apply_->count(), 0u) << "nothing before the end";
        probe_answers_.push_back({1, 0});
        hang(1, k.code);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), k.want);
        EXPECT_EQ(get8(kSide), k.side);
        EXPECT_EQ(get16(kStatus), k.status);
    }
}

TEST_F(LedgeHangTest, ClimbEndsStandingOrCrouched) {
    for (uint32_t status : {0x0006u, 0x0106u}) {
        SCOPED_TRACE(status);
        fresh();
        request(0x1680011, 5, 0x12, 0.5f);
        put16(kStatus, static_cast<uint16_t>(status));
        hang(0, 3);
        EXPECT_EQ(apply_->count(), 0u);
        hang(1, 3);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{status == 0x0106 ? 0x1680031u : 0x1680026u, 0, 0, 1.0f}));
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 12u);
        ASSERT_EQ(state_->count(), status == 0x0106 ? 1u : 0u);
        if (status == 0x0106) {
            EXPECT_EQ(state_->call().a[0], 6u);
        }
    }
}

// The approach toward the point D behind (x, z) along the target yaw.
class ApproachPointTest : public FreeControlTest {
protected:
    void SetUp() override {
        FreeControlTest::SetUp();
        place(10.0f, 20.0f, 30.0f);
        put16(kModel + 0x12, 0x0400);
        sin_ = &fake(sym::angle_sin).returns_f(0.5f);
        cos_ = &fake(sym::angle_cos).returns_f(0.75f);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* ctx) { ctx->f0.fl = std::sqrt(ctx->f12.fl); });
        putd(sym::field::approach_arrival_distance, 1.0);
    }
    uint32_t approach(float x, float z, float d, uint16_t yaw) {
        ctx()->f12.fl = x;
        ctx()->f14.fl = -99.0f;
        args({0, 0, f32_bits(z), f32_bits(d), 0xFFFF0000u | yaw});
        run_at(kApproach);
        return v0();
    }
    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
};

TEST_F(ApproachPointTest, MovesAQuarterOfTheWay) {
    EXPECT_EQ(approach(20.0f, 40.0f, 2.0f, 0x0400), 0u);
    // The point is (19, 38.5).
    EXPECT_EQ(getf(kModel + 4), 12.25f);
    EXPECT_EQ(getf(kModel + 12), 32.125f);
    EXPECT_EQ(getf(kModel + 8), 20.0f);
    EXPECT_EQ(get16(kModel + 0x12), 0x0400u);
    ASSERT_EQ(sin_->count(), 1u);
    ASSERT_EQ(cos_->count(), 1u);
    EXPECT_EQ(static_cast<int32_t>(sin_->call().a[0]), 0x0400);
}

TEST_F(ApproachPointTest, TurnsTheShortWay) {
    struct Case {
        uint16_t yaw, target, turned;
    };
    const Case cases[] = {
        {0x1FFF, 0x0009, 0x2001},  // +10 across the wrap, not -0x1FF6
        {0x0400, 0x0000, 0x0300},
        {0x0001, 0x1FF1, 0xFFFD},  // -16
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.yaw << " to " << k.target);
        put16(kModel + 0x12, k.yaw);
        place(10.0f, 20.0f, 30.0f);
        EXPECT_EQ(approach(100.0f, 100.0f, 2.0f, k.target), 0u);
        EXPECT_EQ(get16(kModel + 0x12), k.turned);
    }
}

TEST_F(ApproachPointTest, ArrivesWithinTheDistanceAndTurn) {
    struct Case {
        uint16_t yaw;
        double arrival;
        uint32_t arrived;
    };
    // The point is (14, 30): after the move the player is at (11, 30), 3 away.
    const Case cases[] = {
        {0x0500, 3.0, 1},       {0x0500, 2.9999, 0}, {0x0500 - 106, 3.0, 1},  // 80 left after the turn
        {0x0500 - 107, 3.0, 0},                                               // 81 left
        {0x0500 + 106, 3.0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.yaw << " " << k.arrival);
        place(10.0f, 20.0f, 30.0f);
        put16(kModel + 0x12, k.yaw);
        putd(sym::field::approach_arrival_distance, k.arrival);
        EXPECT_EQ(approach(15.0f, 31.5f, 2.0f, 0x0500), k.arrived);
        EXPECT_EQ(getf(kModel + 4), 11.0f);
        EXPECT_EQ(getf(kModel + 12), 30.0f);
        if (k.arrived != 0) {
            EXPECT_EQ(get16(kModel + 0x12), 0x0500u);
        } else if (k.yaw != 0x0500) {
            EXPECT_EQ(get16(kModel + 0x12), static_cast<uint16_t>(k.yaw + 26));
        }
    }
}

}  // namespace
}  // namespace free_control_test
