// Actor motion requests, attachment points and the parts' fade.
#include <gtest/gtest.h>

#include <vector>

#include "object_api_fixture.h"
#include "sym/common.h"

namespace {

using object_api_test::ObjectApiTest;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kList = 0x80310000;
constexpr uint32_t kAnim = 0x80320000;
constexpr uint32_t kPartTable = 0x80328000;
constexpr uint32_t kPlayerModel = 0x8033F000;
constexpr uint32_t kGameMode = sym::game_state + 0x2C;

class ActorMotionTest : public ObjectApiTest {
protected:
    void SetUp() override {
        ObjectApiTest::SetUp();
        for (uint32_t i = 0; i < 26; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x2C, model(i));
        }
        put32(kProcess + 0x5C, kAnim);
        put32(kAnim + 0x04, kPartTable);
        put32(sym::game_state + 0xE0, 0x8033E000);
        put32(0x8033E000 + 0x2C, kPlayerModel);
        fake(sym::battle_flag_get).returns(0);  // outside battle
    }
    static uint32_t object(uint32_t i) { return 0x80340000 + 0x100 * i; }
    static uint32_t model(uint32_t i) { return 0x80360000 + 0x100 * i; }
};

TEST_F(ActorMotionTest, EachRequestSetsItsVelocityAndIsCleared) {
    const int16_t h = 0x0300;
    const double s = sin13(h), c = cos13(h);
    auto f = [](double v) { return static_cast<float>(v); };
    const float fs = sin13(h), fc = cos13(h);
    const float keep = 7.0f;  // every component starts here
    struct Case {
        uint32_t request, control_state;
        float vx, vy, vz;
    };
    const float half_s = sin13(h + 0x1000), half_c = cos13(h + 0x1000);
    const Case cases[] = {
        {0, 0, keep, keep, keep},
        {1, 0, fs, 0.75f, fc},
        {2, 0, 0.0f, 1.25f, 0.0f},
        {3, 0, 0.0f, 3.0f, 0.0f},
        {4, 0, f(s * 2.5), 2.5f, f(c * 2.5)},
        {5, 0, f(s * 1.75), keep, f(c * 1.875)},
        {6, 0, fs, keep, fc},
        {7, 0, keep, 9.0f, keep},
        {8, 0, f(s * 3.25), keep, f(c * 3.375)},
        {9, 0, f(s * 2.0), 2.0f, f(c * 2.0)},
        {9, 2, f(half_s * 2.0), 2.0f, f(half_c * 2.0)},
        {10, 0, f(s * 4.5), 5.5f, f(c * 4.625)},
        {11, 0, f(s * 0.5), 2.5f, f(c * 0.5)},
        {12, 0, keep, keep, keep},
        {255, 0, keep, keep, keep},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "request " << k.request << " state " << k.control_state);
        reset();
        put16(kPlayerModel + 0x12, static_cast<uint16_t>(h));
        put16(sym::game_state + 0x190, static_cast<uint16_t>(k.control_state));
        putf(sym::motion_request1_lift, 0.75f);
        putf(sym::motion_request2_lift, 1.25f);
        putd(sym::motion_request5_speed_x, 1.75);
        putd(sym::motion_request5_speed_z, 1.875);
        putd(sym::motion_request8_speed_x, 3.25);
        putd(sym::motion_request8_speed_z, 3.375);
        putf(sym::motion_request10_lift, 5.5f);
        putd(sym::motion_request10_speed_x, 4.5);
        putd(sym::motion_request10_speed_z, 4.625);
        for (uint32_t j = 0; j < 3; j++) putf(kProcess + 0x40 + 4 * j, keep);
        put8(kProcess + 0x3F, static_cast<uint8_t>(k.request));
        const auto before = snapshot();
        args({kProcess});
        run_at(sym::func_8012DA90_1026260);
        EXPECT_EQ(getf(kProcess + 0x40), k.vx);
        EXPECT_EQ(getf(kProcess + 0x44), k.vy);
        EXPECT_EQ(getf(kProcess + 0x48), k.vz);
        EXPECT_EQ(get8(kProcess + 0x3F), 0u);
        expect_only_changed(before, {{kProcess + 0x3F, kProcess + 0x4C}});
    }
}

TEST_F(ActorMotionTest, AttachmentPointsGoToTheirPartsWhileTheRootIsShown) {
    struct Write {
        uint32_t out, point;
    };
    for (uint32_t count : {19u, 23u, 25u}) {
        SCOPED_TRACE(testing::Message() << count << " parts");
        reset();
        put16(kGameMode, 10);
        put16(kAnim + 0x0C, static_cast<uint16_t>(count));
        put32(object(0) + 0x1C, 1);
        put32(object(0) + 0x18, kProcess);
        put8(kProcess + 0x63, 1);
        put8(object(0) + 0x22, 1);
        for (uint32_t k = 0; k < 3; k++) putf(model(0) + 0x04 + 4 * k, 3.0f + k);
        std::vector<Write> writes;
        fake(sym::model_get_point_position).does([&](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r5), kList);
            EXPECT_EQ(static_cast<uint32_t>(c->r6), kAnim);
            writes.push_back({static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r7)});
        });
        auto& follow = fake(sym::common::attachment_follow_step);
        call(sym::actor_attachment_points_update, {kList, kAnim});
        std::vector<std::pair<uint32_t, uint32_t>> expected = {{9, 28}, {12, 29}, {15, 30}, {18, 31}, {6, 32}, {1, 25}};
        // A part 24 exists only in a model of 25 parts or more.
        if (count >= 25) expected.push_back({24, 33});
        ASSERT_EQ(writes.size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++) {
            EXPECT_EQ(writes[i].out, model(expected[i].first) + 0xA4);
            EXPECT_EQ(writes[i].point, expected[i].second);
        }
        EXPECT_EQ(follow.count(), 1u);
        EXPECT_EQ(getf(kAnim + 0xA4), 3.0f);
        EXPECT_EQ(getf(kAnim + 0xAC), 5.0f);
    }
}

TEST_F(ActorMotionTest, AttachmentPointsRefuseOrClearTheObjects) {
    struct Case {
        const char* what;
        uint32_t mode, ready, root_word, shown;
        bool copies, clears;
    };
    const Case cases[] = {
        {"hidden root", 4, 1, 1, 0, true, true},
        {"mode 3", 3, 1, 1, 0, false, false},
        {"root process not ready", 15, 0, 1, 0, false, false},
        {"root word 0", 15, 1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        put16(kGameMode, static_cast<uint16_t>(c.mode));
        put16(kAnim + 0x0C, 20);
        put32(object(0) + 0x18, kProcess);
        put8(kProcess + 0x63, static_cast<uint8_t>(c.ready));
        put8(object(0) + 0x22, static_cast<uint8_t>(c.shown));
        putf(model(0) + 0x04, 6.0f);
        for (uint32_t i = 0; i < 21; i++) put32(object(i) + 0x1C, i == 0 ? c.root_word : 1);
        auto& points = fake(sym::model_get_point_position);
        call(sym::actor_attachment_points_update, {kList, kAnim});
        EXPECT_EQ(points.count(), 0u);
        EXPECT_EQ(getf(kAnim + 0xA4), c.copies ? 6.0f : 0.0f);
        for (uint32_t i = 1; i < 20; i++) EXPECT_EQ(get32(object(i) + 0x1C), c.clears ? 0u : 1u);
        EXPECT_EQ(get32(object(20) + 0x1C), 1u) << "only the listed parts";
    }
}

TEST_F(ActorMotionTest, FadeStepsAlphaAndMarksThePartsButTheRoot) {
    struct Case {
        uint8_t state, alpha, alpha_after, state_after;
    };
    for (const Case c :
         {Case{1, 30, 5, 1}, Case{1, 5, 0, 2}, Case{1, 25, 0, 2}, Case{3, 240, 255, 0}, Case{3, 200, 225, 3}}) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " alpha " << int(c.alpha));
        reset();
        put16(kAnim + 0x0C, 4);
        put8(kAnim + 0x9C, c.state);
        put32(kPartTable + 4 * 2, 0xFFFFFFFF);  // part 2 is left alone
        for (uint32_t i = 0; i < 4; i++) {
            put8(model(i) + 0x4B, c.alpha);
            put32(model(i) + 0x24, 0x3);
        }
        call(sym::actor_fade_step, {kProcess, kList});
        EXPECT_EQ(get8(kAnim + 0x9C), c.state_after);
        for (uint32_t i : {1u, 3u}) {
            EXPECT_EQ(get8(model(i) + 0x4B), c.alpha_after);
            EXPECT_EQ(get32(model(i) + 0x30), sym::actor_fade_render_record | 0x40000000u);
            EXPECT_EQ(get32(model(i) + 0x24), 0x103u);
        }
        for (uint32_t i : {0u, 2u}) {
            EXPECT_EQ(get8(model(i) + 0x4B), c.alpha);
            EXPECT_EQ(get32(model(i) + 0x30), 0u);
        }
    }
}

TEST_F(ActorMotionTest, FadeWaitsInQuietBattlePhasesAndNeedsTwoParts) {
    put16(kAnim + 0x0C, 4);
    put8(kAnim + 0x9C, 1);
    put8(model(1) + 0x4B, 100);
    fake(sym::battle_flag_get).returns(1);
    for (uint8_t phase : {0, 10}) {
        put8(sym::game_state + 0x1031, phase);
        const auto before = snapshot();
        call(sym::actor_fade_step, {kProcess, kList});
        expect_only_changed(before, {});
    }
    put8(sym::game_state + 0x1031, 9);
    call(sym::actor_fade_step, {kProcess, kList});
    EXPECT_EQ(get8(model(1) + 0x4B), 75u);

    // One part: the state still moves, no alpha is written.
    put16(kAnim + 0x0C, 1);
    put8(model(1) + 0x4B, 10);
    call(sym::actor_fade_step, {kProcess, kList});
    EXPECT_EQ(get8(kAnim + 0x9C), 2u);
    EXPECT_EQ(get8(model(1) + 0x4B), 10u);

    // Shown and hidden do nothing.
    for (uint8_t state : {0, 2}) {
        put16(kAnim + 0x0C, 4);
        put8(kAnim + 0x9C, state);
        const auto before = snapshot();
        call(sym::actor_fade_step, {kProcess, kList});
        expect_only_changed(before, {});
    }
}

}  // namespace
