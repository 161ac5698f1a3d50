// The hold on a surface ahead: the search by the surface's attribute, the
// cycle of the holds through the idle, and the two ways back to free control.
#include <gtest/gtest.h>

#include "hold_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kSurface = sym::field::player_surface_hold_step;
constexpr uint32_t kDirCode = sym::field::camera_level_shift;
constexpr float kContactX = 40.0f, kContactZ = -60.0f;

class SurfaceHoldTest : public HoldStepTest {
protected:
    void SetUp() override {
        HoldStepTest::SetUp();
        for (uint32_t n = 1; n <= 6; n++) putd(sym::field::surface_hold_heights + 8 * (n - 1), 1.0 * n);
        putf(gs(0x380), kContactX);
        putf(gs(0x388), kContactZ);
        put8(kDirCode, 9);
        sin_ = &fake(sym::angle_sin).returns_f(0.5f);
        cos_ = &fake(sym::angle_cos).returns_f(0.75f);
        for (uint32_t f : {sym::model_flags_clear_0001, sym::model_flags_set_0100, sym::model_flags_clear_0002,
                           sym::model_flags_set_0002, sym::model_flags_clear_0300, sym::model_flags_set_0001}) {
            fake(f);
        }
    }
    // Nothing could hold the player: the frame's start pose with the fall-back
    // animation, the companion released and free control back.
    void expect_fell_back(size_t applies) {
        expect_in_place();
        EXPECT_EQ(get16(kModel + 0x12), 0x0400u);
        ASSERT_EQ(apply_->count(), applies);
        for (size_t i = 0; i < applies; i++) EXPECT_EQ(applied(i), (Request{0x1680007, 0, 0, 1.0f}));
        EXPECT_EQ(get16(kStatus), 0x0800u);
        EXPECT_EQ(get8(gs(0xEF5)), 0u);
        EXPECT_EQ(get32(gs(0xEF8)), 0u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0x4321u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
        EXPECT_EQ(work() & 0x80, 0x80u);
        expect_handed_back(true);
    }
    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
};

TEST_F(SurfaceHoldTest, NoSurfaceAheadFallsBackAtOnce) {
    step(kSurface, 0);
    expect_fell_back(1);
    EXPECT_EQ(animate_->count(), 1u);
    EXPECT_EQ(get8(kDirCode), 0u);
    expect_probe(0, {10.0f, 22.0f, 30.0f, 15.0f, 22.0f, 37.5f});  // 10 ahead at H2
}

TEST_F(SurfaceHoldTest, SurfaceWithoutHoldFallsBack) {
    probe_answers_ = {{1, 5}};
    step(kSurface, 0);
    expect_fell_back(2);
    EXPECT_EQ(animate_->count(), 2u);
    EXPECT_EQ(work() & 0x40, 0u);
}

TEST_F(SurfaceHoldTest, AttributeSetsTheHoldAndDistance) {
    struct Case {
        uint8_t attribute;
        double d;
        Request want;
        bool state;
        uint32_t live;
    } cases[] = {
        {10, 5.0, {0x168001E, 0, 0, 1.0f}, false, 0xFFFF},
        {27, 3.0, {0x1680020, 29, 2, 1.0f}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.attribute));
        fresh();
        probe_answers_ = {{1, c.attribute}};
        step(kSurface, 0);
        EXPECT_EQ(getf(kModel + 4), static_cast<float>(kContactX + c.d * 0.5));
        EXPECT_EQ(getf(kModel + 8), 20.0f);
        EXPECT_EQ(getf(kModel + 12), static_cast<float>(kContactZ + c.d * 0.75));
        EXPECT_EQ(get16(kModel + 0x12), 0x0100u);
        // The offsets are taken across the facing: B = facing + 0x1000.
        EXPECT_EQ(sin_->calls().back().a[0], 0x1100u);
        EXPECT_EQ(cos_->calls().back().a[0], 0x1100u);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), c.want);
        EXPECT_EQ(state_->count(), c.state ? 1u : 0u);
        if (c.state) EXPECT_EQ(state_->call().a[0], 3u);
        if (c.live != 0xFFFF) {
            ASSERT_EQ(live_word_->count(), 1u);
            EXPECT_EQ(live_word_->call().a[0], c.live);
        } else {
            EXPECT_EQ(live_word_->count(), 0u);
        }
        EXPECT_EQ(work(), 0x81u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(animate_->count(), 2u);
        EXPECT_EQ(get8(gs(0xEF5)), 12u);
        expect_handed_back(false);
    }
}

TEST_F(SurfaceHoldTest, EdgesAreProbedAlongTheirOwnDirection) {
    struct Case {
        uint8_t attribute, second;
        uint16_t yaw;
        double h, h2;
        uint32_t flags;
        size_t probes;
    } cases[] = {
        {23, 3, 0x1900, 3.0, 4.0, 2, 2},
        {28, 3, 0x0900, 5.0, 6.0, 18, 2},
        {23, 7, 0x1900, 3.0, 4.0, 2, 3},
        {28, 0, 0x0900, 5.0, 6.0, 18, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.attribute) * 100 + c.second);
        fresh();
        probe_answers_ = {{1, c.attribute}, {1, c.second}};
        step(kSurface, 0);
        // Set 2 from the contact, then 5 back across it: (41, -58.5) + (-2.5, -3.75).
        expect_probe(
            1, {38.5f, 20.0f + static_cast<float>(c.h), -62.25f, 43.5f, 20.0f + static_cast<float>(c.h), -54.75f});
        ASSERT_EQ(probe_->count(), c.probes);
        if (c.probes == 3) {
            expect_probe(2, {37.5f, 20.0f + static_cast<float>(c.h2), -63.75f, 43.5f, 20.0f + static_cast<float>(c.h2),
                             -54.75f});
        }
        EXPECT_EQ(get16(kModel + 0x12), c.yaw);
        EXPECT_EQ(sin_->calls().back().a[0], static_cast<uint32_t>(static_cast<int16_t>(c.yaw + 0x1000)));
        // 4.5 from the second contact, less the 5 back.
        EXPECT_EQ(getf(kModel + 4), 44.75f);
        EXPECT_EQ(getf(kModel + 12), -52.875f);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x168002F, 29, c.flags, 1.0f}));
        ASSERT_EQ(state_->count(), 1u);
        EXPECT_EQ(state_->call().a[0], 3u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0u);
        expect_handed_back(false);
    }
}

TEST_F(SurfaceHoldTest, EdgeWithNothingBehindFallsBack) {
    probe_answers_ = {{1, 28}, {0, 0}};
    step(kSurface, 0);
    expect_fell_back(2);
}

TEST_F(SurfaceHoldTest, HoldsEndInTheIdle) {
    struct Case {
        uint32_t id, flags;
        Request want;
    } cases[] = {
        {0x168001E, 0x10, {0x168001F, 0, 1, 1.0f}},
        {0x1680020, 0x00, {0x168001F, 0, 1, 1.0f}},
        {0x168002F, 0x12, {0x168001F, 0, 0x11, 1.0f}},
        {0x168002F, 0x02, {0x168001F, 0, 1, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fresh();
        request(c.id, 30, c.flags, 0.5f);
        step(kSurface, 2);
        EXPECT_EQ(apply_->count(), 0u);
        expect_in_place();
        ended_ = 1;
        step(kSurface, 2);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), c.want);
        EXPECT_EQ(get8(kDirCode), c.id == 0x1680020 ? 9u : 0u);
        expect_in_place();
        expect_handed_back(false);
    }
}

TEST_F(SurfaceHoldTest, ExitFlagStandsUp) {
    // The climb's exit hands the process back only on the next frame; the
    // hang's at once.
    for (auto [id, handed] : {std::pair{0x168001Eu, false}, std::pair{0x1680020u, true}}) {
        SCOPED_TRACE(id);
        fresh();
        request(id, 30, 0x02, 0.5f);
        ended_ = 1;
        step(kSurface, 0);
        ASSERT_EQ(state_->count(), 1u);
        EXPECT_EQ(state_->call().a[0], 13u);
        expect_stood_up();
        EXPECT_EQ(vy(), 2.0f);
        expect_handed_back(handed);
    }
}

TEST_F(SurfaceHoldTest, IdleFollowsTheDirectionCode) {
    using Calls = std::vector<uint32_t>;
    struct Case {
        uint32_t code;
        Calls calls;
    } cases[] = {
        {1, {sym::model_flags_clear_0001, sym::model_flags_set_0100, sym::model_flags_clear_0002}},
        {2, {sym::model_flags_clear_0001, sym::model_flags_set_0002, sym::model_flags_set_0100}},
        {0, {sym::model_flags_clear_0300, sym::model_flags_set_0001}},
        {4, {sym::model_flags_clear_0300, sym::model_flags_set_0001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fresh();
        request(0x168001F, 4, 0x11, 1.0f);
        const size_t before = call_log().size();
        step(kSurface, c.code);
        Calls flags;
        for (size_t i = before; i < call_log().size(); i++) {
            if (call_log()[i] != sym::model_animate) flags.push_back(call_log()[i]);
        }
        EXPECT_EQ(flags, c.calls);
        EXPECT_EQ(get8(kDirCode), c.code);
        EXPECT_EQ(apply_->count(), 0u);
        expect_in_place();
    }
}

TEST_F(SurfaceHoldTest, TriggerOnTheIdleClimbsOrHangs) {
    for (auto [attribute, want] : {std::pair{uint8_t{10}, Request{0x168001E, 29, 0x12, 1.0f}},
                                   std::pair{uint8_t{4}, Request{0x1680020, 0, 0x10, 1.0f}}}) {
        SCOPED_TRACE(int(attribute));
        fresh();
        request(0x168001F, 4, 0x13, 1.0f);
        probe_answers_ = {{0, attribute}};
        step(kSurface, 3);
        expect_probe(0, {10.0f, 21.0f, 30.0f, 15.0f, 21.0f, 37.5f});  // H1
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), want);
        EXPECT_EQ(get8(kDirCode), 3u);
        expect_handed_back(false);
    }
}

TEST_F(SurfaceHoldTest, LetGoByTheCompanionHandsBack) {
    put16(kStatus, 0x0800);
    request(0x168001F, 4, 0x11, 1.0f);
    step(kSurface, 0);
    expect_handed_back(true);
}

}  // namespace
}  // namespace free_control_test
