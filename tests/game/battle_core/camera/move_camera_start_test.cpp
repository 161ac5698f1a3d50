// The move camera's start: the row look-up, the placement test and try, the
// order in which a row's placements are tried, the work area and the hold
// time scaled by the repeat count of blows.
#include <vector>

#include "move_camera_fixture.h"

namespace {

using namespace move_camera_test;

inline constexpr uint32_t kRows = sym::battle_core::move_camera_rows;
inline constexpr uint32_t kPlace1 = 0x80320000, kPlace2 = 0x80320020, kPlace3 = 0x80320040;

class MoveCameraStartTest : public MoveCameraTest {
protected:
    void SetUp() override {
        MoveCameraTest::SetUp();
        put8(sym::game_state + 0x1B, 1);
        create = &fake(sym::process_create_child).returns(kCamera);
        put16(kPlace1, 0x0011);
        put16(kPlace1 + 2, 0x0001);
        put16(kPlace2, 0x0022);
        put16(kPlace2 + 2, 0x0002);
        put16(kPlace3, 0x0033);
        put16(kPlace3 + 2, 0x0003);
        // Row 0: every move below 37; row 1: move 40; then the end.
        row(0, 0, 0x01, 12, 10, {kPlace1, kPlace2, kPlace3});
        row(1, 40, 0x08, 20, 10, {kPlace1, 0, 0});
        row(2, 0x57, 0, 0, 0, {0, 0, 0});
        row(3, 41, 0, 0, 0, {kPlace1, 0, 0});  // beyond the end: never found
    }
    void row(uint32_t i, uint32_t key, uint32_t flags, uint32_t start, uint32_t hold, std::vector<uint32_t> places) {
        const uint32_t r = kRows + 20 * i;
        put8(r + 0, key);
        put8(r + 1, flags);
        put16(r + 2, start);
        put16(r + 4, hold);
        for (uint32_t j = 0; j < 3; ++j) put32(r + 8 + 4 * j, places[j]);
    }
    // The clearance test answers by the placement's path id and side.
    void clearance(std::function<uint32_t(uint32_t id, uint32_t side)> answer) {
        clear = &fake(sym::battle_core::camera_placement_clearance).does([answer](uint8_t*, MipsContext* c) {
            c->r2 = answer(static_cast<uint32_t>(c->r5), static_cast<uint32_t>(c->r7));
        });
    }
    void start(uint32_t fighter = kA.process, float speed = 1.0f) {
        args({fighter, game::f32_bits(speed)});
        run_at(sym::battle_core::move_camera_start);
    }
    testkit::Fake* create = nullptr;
    testkit::Fake* clear = nullptr;
};

TEST_F(MoveCameraStartTest, RowFindStopsAtTheEndKey) {
    struct Case {
        uint32_t key, row;
    };
    for (const Case& c :
         {Case{0x100, kRows}, Case{40, kRows + 20}, Case{0x328, kRows + 20}, Case{41, 0}, Case{36, 0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(call(sym::battle_core::move_camera_row_find, {c.key}), c.row);
    }
}

TEST_F(MoveCameraStartTest, PlacementTestPassesThePathIdsAndTheSide) {
    auto& clr = fake(sym::battle_core::camera_placement_clearance).returns(2);
    EXPECT_EQ(call(sym::battle_core::camera_placement_test, {kA.process, 0, 1}), 0u);
    EXPECT_EQ(clr.count(), 0u);
    put16(kPlace2, 0xFFFE);
    EXPECT_EQ(call(sym::battle_core::camera_placement_test, {kA.process, kPlace2, 0x301}), 2u);
    ASSERT_EQ(clr.count(), 1u);
    EXPECT_EQ(clr.call().a[0], kA.process);
    EXPECT_EQ(clr.call().a[1], 0xFFFEu);
    EXPECT_EQ(clr.call().a[2], 2u);
    EXPECT_EQ(clr.call().a[3], 1u);
}

TEST_F(MoveCameraStartTest, PlacementTryTestsTheMirrorSideOnlyWhenAllowedAndBlocked) {
    struct Case {
        uint32_t plain, mirrored, allowed;
        std::vector<uint32_t> sides;
        uint32_t result;
    };
    const Case cases[] = {
        {1, 2, 1, {0}, 1},      // clear as stored
        {0, 2, 0, {0}, 0},      // blocked, no mirroring
        {0, 2, 1, {0, 1}, 2},   // blocked, clear mirrored
        {0, 0, 0x100, {0}, 0},  // only the low byte allows
        {0, 0, 1, {0, 1}, 0},   // blocked both ways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plain << c.mirrored << c.allowed);
        auto& test = fake(sym::battle_core::camera_placement_test).does([c](uint8_t*, MipsContext* x) {
            x->r2 = x->r6 == 0 ? c.plain : c.mirrored;
        });
        EXPECT_EQ(call(sym::battle_core::camera_placement_try, {kA.process, kPlace1, c.allowed}), c.result);
        ASSERT_EQ(test.count(), c.sides.size());
        for (size_t i = 0; i < c.sides.size(); ++i) {
            EXPECT_EQ(test.call(i).a[0], kA.process);
            EXPECT_EQ(test.call(i).a[1], kPlace1);
            EXPECT_EQ(test.call(i).a[2], c.sides[i]);
        }
    }
    auto& none = fake(sym::battle_core::camera_placement_test).returns(1);
    EXPECT_EQ(call(sym::battle_core::camera_placement_try, {kA.process, 0, 1}), 0u);
    EXPECT_EQ(none.count(), 0u);
}

TEST_F(MoveCameraStartTest, NoCameraWhenOffRunningOrWithoutARow) {
    clearance([](uint32_t, uint32_t) { return 1u; });
    struct Case {
        uint32_t on, running, move;
    };
    for (const Case& c : {Case{0, 0, 3}, Case{1, kCamera + 0x100, 3}, Case{1, 0, 41}, Case{1, 0, 37}}) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.running << " " << c.move);
        put8(sym::game_state + 0x1B, c.on);
        set_camera_ptr(c.running);
        put8(kA.record + 0x2D9, c.move);
        start();
        EXPECT_EQ(create->count(), 0u);
        EXPECT_EQ(camera_ptr(), c.running);
    }
}

TEST_F(MoveCameraStartTest, PlacementsAreTriedInOrderUntilOneIsClear) {
    struct Case {
        uint32_t side_a, side_b;
        std::vector<uint32_t> clear_ids;  // ids clear as stored (1); others clear mirrored (2) or not at all
        std::vector<uint32_t> mirrored_ids;
        std::vector<uint32_t> tried;  // (id << 4) | side, in order
        uint32_t placement, mirror;
    };
    const Case cases[] = {
        {0, 0, {0x11}, {}, {0x110}, kPlace1, 0},
        {0, 0, {0x22}, {}, {0x110, 0x111, 0x220}, kPlace2, 0},
        {0, 0, {}, {0x22}, {0x110, 0x111, 0x220, 0x221}, kPlace2, 1},
        {0, 0, {0x33}, {}, {0x110, 0x111, 0x220, 0x221, 0x330}, kPlace3, 0},
        {3, 0, {0x11, 0x33}, {}, {0x220, 0x221}, 0, 0},  // only the second is tried
        {3, 0, {0x22}, {}, {0x220}, kPlace2, 0},
        {3, 3, {0x11}, {}, {0x110}, kPlace1, 0},
        {0, 0, {}, {}, {0x110, 0x111, 0x220, 0x221, 0x330, 0x331}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        set_camera_ptr(0);
        put8(kA.node + 0x74, c.side_a);
        put8(kB.node + 0x74, c.side_b);
        std::vector<uint32_t> tried;
        clearance([&](uint32_t id, uint32_t side) {
            tried.push_back((id << 4) | side);
            for (uint32_t i : c.clear_ids)
                if (i == id && side == 0) return 1u;
            for (uint32_t i : c.mirrored_ids)
                if (i == id && side == 1) return 2u;
            return 0u;
        });
        create = &fake(sym::process_create_child).returns(kCamera);
        start();
        EXPECT_EQ(tried, c.tried);
        if (c.placement == 0) {
            EXPECT_EQ(create->count(), 0u);
            EXPECT_EQ(camera_ptr(), 0u);
            continue;
        }
        ASSERT_EQ(create->count(), 1u);
        EXPECT_EQ(create->call().a[1], sym::battle_core::move_camera_descriptor);
        EXPECT_EQ(get32(kCamera + kPlacement), c.placement);
        EXPECT_EQ(get8(kCamera + kMirror), c.mirror);
    }
}

TEST_F(MoveCameraStartTest, WorkAreaHoldsTheFighterTheRowAndTheSavedCamera) {
    clearance([](uint32_t, uint32_t side) { return side == 1 ? 2u : 0u; });
    put8(kB.record + 0x2D9, 36);  // below 37: the row of key 0
    putf(kB.root + 0x04, 10.0f);
    putf(kB.root + 0x08, 20.0f);
    putf(kB.root + 0x0C, -30.0f);
    put16(kB.root + 0x12, 0x0123);
    for (uint32_t i = 0x2C; i < 0x80; i += 4) put32(kCamera + i, 0xFFFFFFFF);
    start(kB.process, 0.75f);

    ASSERT_EQ(create->count(), 1u);
    EXPECT_EQ(create->call().a[0], kB.process);
    EXPECT_EQ(camera_ptr(), kCamera);
    EXPECT_EQ(get32(kCamera + kFighter), kB.process);
    EXPECT_EQ(getf(kCamera + kPosition + 0), 10.0f);
    EXPECT_EQ(getf(kCamera + kPosition + 4), 20.0f);
    EXPECT_EQ(getf(kCamera + kPosition + 8), -30.0f);
    EXPECT_EQ(get16(kCamera + kYaw), 0x0123u);
    EXPECT_EQ(get16(kCamera + kSkip), 0u);
    EXPECT_EQ(sin->call().a[0], 0x0123u);
    EXPECT_EQ(cos->call().a[0], 0x0123u);
    EXPECT_EQ(getf(kCamera + kSinAt), kSin);
    EXPECT_EQ(getf(kCamera + kCosAt), kCos);
    EXPECT_EQ(get8(kCamera + kMirror), 1u);
    EXPECT_EQ(getf(kCamera + kSpeed), 0.75f);
    EXPECT_EQ(get32(kCamera + kRow), kRows);
    EXPECT_EQ(get32(kCamera + kPlacement), kPlace1);
    EXPECT_EQ(get16(kCamera + kHoldFrames), 10u);
    EXPECT_EQ(get16(kCamera + kHoldCounter), 0u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(getf(kCamera + kSavedEye + 4 * i), 100.0f + static_cast<float>(i));
        EXPECT_EQ(getf(kCamera + kSavedLook + 4 * i), 103.0f + static_cast<float>(i));
    }
    EXPECT_EQ(getf(kCamera + kSavedLens), 35.0f);
}

TEST_F(MoveCameraStartTest, ActionStateFiveTurnsTheCameraHalfATurn) {
    clearance([](uint32_t, uint32_t) { return 1u; });
    struct Case {
        uint32_t state, yaw, expected;
    };
    for (const Case& c : {Case{5, 0x0123, 0x1123}, Case{5, 0x1800, 0x0800}, Case{4, 0x1800, 0x1800}}) {
        SCOPED_TRACE(c.yaw);
        set_camera_ptr(0);
        put8(kA.record + 0x2D8, c.state);
        put16(kA.root + 0x12, c.yaw);
        sin = &fake(sym::angle_sin).returns_f(kSin);
        start();
        EXPECT_EQ(get16(kCamera + kYaw), c.expected);
        EXPECT_EQ(sin->call().a[0], c.expected);
    }
}

TEST_F(MoveCameraStartTest, HoldIsScaledByTheRepeatCountOfBlowsWhenTheRowAsks) {
    clearance([](uint32_t, uint32_t) { return 1u; });
    struct Case {
        uint32_t move;
        int8_t repeat;
        uint32_t hold;
    };
    // Row 1 (move 40) scales its hold of 10; row 0 does not.
    for (const Case& c : {Case{40, -2, 5}, Case{40, 0, 25}, Case{40, 1, 35}, Case{3, -2, 10}}) {
        SCOPED_TRACE(testing::Message() << c.move << " " << int(c.repeat));
        set_camera_ptr(0);
        put8(kA.record + 0x2D9, c.move);
        put8(kA.record + 0x374, static_cast<uint8_t>(c.repeat));
        start();
        EXPECT_EQ(get16(kCamera + kHoldFrames), c.hold);
    }
}

TEST_F(MoveCameraStartTest, AnEmptyPoolLeavesNoCamera) {
    clearance([](uint32_t, uint32_t) { return 1u; });
    create->returns(0);
    const auto before = snapshot({{0x80300000, 0x80330000}});
    start();
    EXPECT_EQ(create->count(), 1u);
    EXPECT_EQ(camera_ptr(), 0u);
    expect_only_changed(before, {});
}

}  // namespace
