// The body collision resolution: the sweeps of each point kind, the largest
// horizontal correction per axis, the floor and ceiling heights, the surface
// reactions of the player and the final move of the body.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "body_fixture.h"

namespace body_test {
namespace {

// One answer of the collision probe; a sweep past the scripted answers misses.
struct Hit {
    bool hit = true;
    uint8_t kind = 1;
    float normal[3] = {0, 1, 0};
    float correction[3] = {0, 0, 0};
    float point[3] = {0, 0, 0};
    uint32_t word = 0;
};

struct Segment {
    float from[3], to[3];
};

class ResolutionTest : public BodyTest {
protected:
    static constexpr uint32_t kPlayerAnimation = 0x80232000;

    void SetUp() override {
        BodyTest::SetUp();
        put32(gs(0xDC), kProcess);
        put32(kProcess + 0x5C, kPlayerAnimation);
        put32(kProcess + 0x2C, 0x300);
        put16(sym::player_attributes + 2, 10);
        place(0.0f, 0.0f, 0.0f);
        fake(sym::common::collision_probe_excl1_hit).does([this](uint8_t* ram, MipsContext* c) {
            const game::Guest g(ram, c);
            segments_.push_back(
                {{c->f12.fl, c->f14.fl, bits_f32(g.a2())}, {bits_f32(g.a3()), bits_f32(g.arg(4)), bits_f32(g.arg(5))}});
            for (uint32_t k = 0x35A; k < 0x390; k += 2) put16(gs(k), 0);
            c->r2 = 0;
            if (answers_.empty()) return;
            const Hit h = answers_.front();
            answers_.pop_front();
            if (!h.hit) return;
            put8(gs(0x35A), h.kind);
            for (uint32_t i = 0; i < 3; i++) {
                putf(gs(0x35C) + 4 * i, h.normal[i]);
                putf(gs(0x368) + 4 * i, h.correction[i]);
                putf(gs(0x380) + 4 * i, h.point[i]);
            }
            put32(gs(0x38C), h.word);
            c->r2 = 1;
        });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            const int sines[4] = {0, 1, 0, -1};
            c->f0.fl = float(sines[((int32_t(c->r4) & 0x1FFF) / 0x800) & 3]);
        });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            const int cosines[4] = {1, 0, -1, 0};
            c->f0.fl = float(cosines[((int32_t(c->r4) & 0x1FFF) / 0x800) & 3]);
        });
        battle_ = &fake(sym::battle_flag_get).returns(0);
        request_ = &fake(sym::common::player_control_request_get).returns(0);
        signal_ = &fake(sym::common::player_action_signal_put);
        param1_ = &fake(sym::common::player_action_param1_put);
    }
    // Point i sweeps from (0, 10, 0) to (0, 10 - i, 1) unless set otherwise.
    void points(uint32_t mask, std::initializer_list<std::pair<uint16_t, uint16_t>> rows) {
        table(rows);
        put32(gs(0xEC0), mask);
        for (uint32_t i = 0; i < 16; i++) {
            put_start(i, 0.0f, 10.0f, 0.0f);
            put_end(i, 0.0f, 10.0f - float(i), 1.0f);
        }
    }
    uint32_t resolve() {
        args({kProcess});
        run_at(sym::common::func_801C5A5C_10905AC);
        return v0();
    }
    static Hit wall(float cx, float cz, uint8_t kind = 1) {
        Hit h;
        h.kind = kind;
        h.normal[0] = 1.0f, h.normal[1] = 0.0f;
        h.correction[0] = cx, h.correction[2] = cz;
        return h;
    }
    static Hit ground(float cy, uint8_t kind = 1, uint32_t word = 0) {
        Hit h;
        h.kind = kind;
        h.correction[1] = cy;
        h.word = word;
        return h;
    }
    static Hit miss() {
        Hit h;
        h.hit = false;
        return h;
    }
    float pos(uint32_t axis) { return getf(kModel + 4 + 4 * axis); }
    uint16_t status() { return get16(gs(0xEF0)); }

    std::deque<Hit> answers_;
    std::vector<Segment> segments_;
    testkit::Fake *battle_ = nullptr, *request_ = nullptr, *signal_ = nullptr, *param1_ = nullptr;
};

TEST_F(ResolutionTest, LargestWallCorrectionWinsPerAxisAndMovesTheBody) {
    points(0x001C, {{0x0004, 2}, {0x0008, 3}, {0x0010, 4}});
    answers_ = {wall(2.0f, -1.0f), wall(-3.0f, 0.5f), wall(9.0f, 9.0f, 18)};
    EXPECT_EQ(resolve(), 0x000Cu);
    EXPECT_EQ(pos(0), -3.0f);
    EXPECT_EQ(pos(1), 0.0f);
    EXPECT_EQ(pos(2), -1.0f);
    EXPECT_EQ(get32(gs(0xEC4)), 0x000Cu);
    EXPECT_EQ(getf(gs(0xEE4)), 1.0f);  // the wall normal is kept
    // The wall sweep ends at the point's end.
    ASSERT_EQ(segments_.size(), 3u);
    EXPECT_EQ(segments_[1].to[1], 7.0f);

    // Without the apply bit nothing moves and the answer is 0.
    put32(kProcess + 0x2C, 0x100);
    answers_ = {wall(2.0f, -1.0f)};
    EXPECT_EQ(resolve(), 0u);
    EXPECT_EQ(pos(0), -3.0f);
    EXPECT_EQ(get32(gs(0xEC4)), 0x0004u);
}

TEST_F(ResolutionTest, FloorRaisesTopLowersAndBothRestoreThePosition) {
    // Floor point 0: its own sweep misses, the downward one finds the ground.
    points(0x0021, {{0x0001, 0}, {0x0020, 5}});
    answers_ = {miss(), ground(0.5f, 1, 0x77), miss()};
    EXPECT_EQ(resolve(), 0x0001u);
    EXPECT_EQ(pos(1), 0.5f);
    EXPECT_EQ(get8(gs(0xEF6)), 1u);
    // The downward sweep goes from the start height to 1 below the end.
    EXPECT_EQ(segments_[1].from[1], 10.0f);
    EXPECT_EQ(segments_[1].to[1], 9.0f);
    // A correction of 1 or more is measured from the contact point.
    Hit deep = ground(4.0f);
    deep.point[1] = 9.75f;
    answers_ = {miss(), deep};
    place(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(resolve(), 0x0001u);
    EXPECT_EQ(pos(1), 0.75f);
    // A ceiling alone lowers the body.
    place(0.0f, 0.0f, 0.0f);
    answers_ = {miss(), miss(), ground(-2.0f)};
    EXPECT_EQ(resolve(), 0x0020u);
    EXPECT_EQ(pos(1), -2.0f);
    EXPECT_EQ(segments_.back().to[1], 6.0f);  // the top sweep ends 1 above its end
    // Squeezed between both: back to the previous position.
    putf(sym::common::player_position_memory + 0x0C, 7.0f);
    putf(sym::common::player_position_memory + 0x10, 8.0f);
    putf(sym::common::player_position_memory + 0x14, 9.0f);
    answers_ = {miss(), ground(0.5f), ground(-2.0f)};
    EXPECT_EQ(resolve(), 0u);
    EXPECT_EQ(pos(0), 7.0f);
    EXPECT_EQ(pos(1), 8.0f);
    EXPECT_EQ(pos(2), 9.0f);
}

TEST_F(ResolutionTest, SoftFloorsKeepTheHeight) {
    points(0x0041, {{0x0001, 0}, {0x0040, 6}});
    // Kind 22 marks the gauge bit and ends the floor point; the front-low step still lifts.
    answers_ = {miss(), ground(0.5f, 22), miss(), ground(0.25f)};
    EXPECT_EQ(resolve(), 0x0001u);
    EXPECT_EQ(status(), 0x8000u);
    EXPECT_EQ(get8(gs(0xEF6)), 22u);
    EXPECT_EQ(pos(1), 0.0f);
}

TEST_F(ResolutionTest, WallSweepsOffSkipsFrontAndWallsOnly) {
    put16(gs(0xEF0), 0x0001);
    points(0x0C3F, {{0x0001, 0}, {0x0002, 1}, {0x0004, 2}, {0x0020, 5}, {0x0400, 10}, {0x0800, 11}});
    resolve();
    // Floor (two sweeps), top and the two forward side points.
    EXPECT_EQ(segments_.size(), 5u);
}

TEST_F(ResolutionTest, FloorSignalsOfKind19) {
    points(0x0001, {{0x0001, 0}});
    putf(kProcess + 0x40, 3.0f);
    putf(kProcess + 0x48, 4.0f);
    answers_ = {miss(), ground(0.0f, 19, 0xABCD)};
    resolve();
    ASSERT_EQ(signal_->calls().size(), 1u);
    EXPECT_EQ(signal_->calls()[0].a[0], 1u);
    EXPECT_EQ(param1_->calls()[0].a[0], 0xABCDu);
    EXPECT_EQ(getf(kProcess + 0x40), 0.0f);
    EXPECT_EQ(getf(kProcess + 0x48), 0.0f);
    // Not while a take-over is pending.
    request_->returns(1);
    answers_ = {miss(), ground(0.0f, 19, 0xABCD)};
    resolve();
    EXPECT_EQ(signal_->calls().size(), 1u);
}

TEST_F(ResolutionTest, FloorOfKind5RecordsItsWordOnlyWhileNoEventAndGateClear) {
    points(0x0001, {{0x0001, 0}});
    const struct {
        uint8_t kind, event, gate;
        uint32_t before, after;
    } cases[] = {
        {5, 0, 0, 0, 0x55},
        {5, 0, 1, 0x99, 0},
        {1, 0, 0, 0x99, 0},
        {5, 3, 0, 0x99, 0x99},
    };
    for (const auto& c : cases) {
        put8(gs(0xEF5), c.event);
        put8(gs(0x28), c.gate);
        put32(gs(0xEF8), c.before);
        answers_ = {miss(), ground(0.0f, c.kind, 0x55)};
        resolve();
        EXPECT_EQ(get32(gs(0xEF8)), c.after) << int(c.kind) << " " << int(c.event) << " " << int(c.gate);
    }
}

TEST_F(ResolutionTest, FrontLowStepClimbsAndLiftsOnKind13WhileClimbing) {
    points(0x0040, {{0x0040, 6}});
    answers_ = {miss(), ground(0.75f)};
    EXPECT_EQ(resolve(), 0x0001u);  // the step counts as floor contact
    EXPECT_EQ(pos(1), 0.75f);
    put32(kPlayerAnimation + 0x1C, 0x0168003F);
    place(0.0f, 0.0f, 0.0f);
    answers_ = {wall(1.0f, 0.0f, 13)};
    EXPECT_EQ(resolve(), 0u);
    EXPECT_EQ(pos(1), 2.5f);
    EXPECT_EQ(segments_.size(), 3u);  // no step sweep after the lift
}

TEST_F(ResolutionTest, Kind26TakesThePlayerOrMarksAnEmptyGauge) {
    points(0x0004, {{0x0004, 2}});
    answers_ = {wall(1.0f, 0.0f, 26)};
    put16(gs(0xEF0), 0x0100);
    resolve();
    EXPECT_EQ(param1_->calls().size(), 1u);
    EXPECT_EQ(get16(gs(0xEF2)), 0x0100u);
    EXPECT_EQ(get32(gs(0xEC4)), 0u);  // the row stops before its correction
    // An empty gauge only marks the status and the wall still pushes.
    put16(sym::player_attributes + 2, 0);
    answers_ = {wall(1.0f, 0.0f, 26)};
    resolve();
    EXPECT_EQ(status(), 0x8100u);
    EXPECT_EQ(get32(gs(0xEC4)), 0x0004u);
    EXPECT_EQ(param1_->calls().size(), 1u);
}

TEST_F(ResolutionTest, FrontEventsOfBothSideProbes) {
    points(0x0002, {{0x0002, 1}});
    const struct {
        uint8_t kind, recorded_before, side_kind;
        uint8_t event;
        uint32_t word;
    } cases[] = {
        {28, 0, 28, 13, 0x22},  // both sides hit: the last probe's word
        {28, 42, 28, 13, 0},    // an event already recorded: kind 13, its word kept
        {23, 0, 1, 0, 0},       // sides of another kind: nothing
        {27, 0, 0, 10, 0x11},   // the front's own word
        {10, 0, 0, 11, 0x11},
    };
    for (const auto& c : cases) {
        put8(gs(0xEF5), c.recorded_before);
        put32(gs(0xEF8), 0);
        answers_ = {wall(1.0f, 0.0f, c.kind), wall(0.0f, 0.0f, c.side_kind), wall(0.0f, 0.0f, c.side_kind)};
        answers_[0].word = 0x11;
        answers_[2].word = 0x22;
        resolve();
        EXPECT_EQ(get8(gs(0xEF5)), c.event) << int(c.kind);
        EXPECT_EQ(get32(gs(0xEF8)), c.word) << int(c.kind);
        answers_.clear();
    }
    // In a battle the front reacts to nothing.
    battle_->returns(1);
    put8(gs(0xEF5), 0);
    answers_ = {wall(1.0f, 0.0f, 27)};
    resolve();
    EXPECT_EQ(get8(gs(0xEF5)), 0u);
}

TEST_F(ResolutionTest, ForwardSidePointsHoldTheirCorrectionWhenTheOtherMisses) {
    points(0x0C04, {{0x0004, 2}, {0x0400, 10}, {0x0800, 11}});
    Hit side = wall(5.0f, 0.0f);
    side.point[0] = 2.0f, side.point[2] = 3.0f;  // the contact point gives the correction
    answers_ = {wall(0.5f, 0.25f), side, miss()};
    EXPECT_EQ(resolve(), 0x0404u);
    // The held x of 5 replaces the 2 from the contact point; z keeps the value saved before.
    EXPECT_EQ(pos(0), 5.0f);
    EXPECT_EQ(pos(2), 0.25f);
}

}  // namespace
}  // namespace body_test
