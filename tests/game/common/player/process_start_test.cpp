// The player's process start: kind choice, spawn counter, starting posture,
// collision box and the choice of the controlling handler.
#include <gtest/gtest.h>

#include "player_fixture.h"
#include "sym/battle.h"

namespace player_test {
namespace {

class ProcessStartTest : public PlayerTest {
protected:
    static constexpr uint32_t kRows = sym::common::player_start_animations;

    void SetUp() override {
        PlayerTest::SetUp();
        for (uint32_t i = 0; i < 12; i++) put32(kRows + 4 * i, 0xA000 + i);  // four rows of three words
        fake(sym::process_goto);
        fake(sym::process_create_child);
    }
    void expect_row(uint32_t row) {
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get32(kAnimation + 0x1C + 4 * i), 0xA000 + 3 * row + i) << i;
    }
};

TEST_F(ProcessStartTest, StartChoosesTheKindCountsAndChainsTheReadyHandler) {
    struct Case {
        uint8_t select, alt;
        uint16_t kind;
        uint8_t select_after;
    };
    const Case cases[] = {
        {0, 0, 41, 0}, {0, 1, 284, 0}, {1, 0, 44, 1}, {1, 7, 283, 1},   {2, 1, 45, 2},
        {3, 0, 80, 3}, {3, 1, 80, 3},  {4, 0, 41, 0}, {200, 1, 284, 0},
    };
    auto& actor = fake(sym::actor_start_by_kind);
    auto& posture = fake(sym::common::player_start_posture);
    auto& child = fake(sym::process_create_child);
    put16(gs(0x104), 0xFFFF);  // the counter wraps at 16 bits
    uint32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.select) << " " << int(c.alt));
        put8(gs(0xF7), c.select);
        put8(gs(0xF4), c.alt);
        const uint16_t counter = get16(gs(0x104));
        call(sym::common::player_start, {kLive, 0x1234});
        EXPECT_EQ(get8(kLive + 0x35), counter & 0xFF);
        EXPECT_EQ(get16(gs(0x104)), uint16_t(counter + 1));
        EXPECT_EQ(get16(kLive + 0x36), c.kind);
        EXPECT_EQ(get8(gs(0xF7)), c.select_after);
        const auto& a = actor.call(n);
        EXPECT_EQ(a.a[0], kLive);
        EXPECT_EQ(a.a[1], c.kind);
        EXPECT_EQ(a.a[2], 0u);
        EXPECT_EQ(a.a[3], 0u);
        EXPECT_EQ(a.stack[0], sym::common::player_ready);
        EXPECT_EQ(posture.call(n).a[0], kLive);
        EXPECT_EQ(posture.call(n).a[1], 0x1234u);
        EXPECT_EQ(child.call(n).a[0], kLive);
        EXPECT_EQ(child.call(n).a[1], sym::common::player_companion_descriptor);
        n++;
    }
    EXPECT_EQ(get16(gs(0x104)), uint16_t(0xFFFF + n));
    // The actor starts before the posture, the companion child comes last.
    const auto& log = call_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], sym::actor_start_by_kind);
    EXPECT_EQ(log[1], sym::common::player_start_posture);
    EXPECT_EQ(log[2], sym::process_create_child);
}

TEST_F(ProcessStartTest, PostureChoice) {
    auto& camera = fake(sym::common::camera_mode_set);
    auto& items = fake(sym::item_get_count);
    auto& flags = fake(sym::event_flag_test);
    struct Case {
        const char* name;
        uint16_t scene, request, status;
        uint32_t have;  // item count and event flag answer
        uint8_t stage;
        int camera;  // -1: not called
        uint32_t row;
        uint16_t request_after, status_after;
    };
    const Case cases[] = {
        {"standing", 5, 0, 0x1234, 0, 0, 0, 0, 0, 0x80},
        {"low posture", 5, 0x100 | 0x200, 0x1234, 0, 0, 5, 1, 0, 0x100},
        {"low posture, scene 17 stage 19", 17, 0x100, 0, 0, 19, 0, 1, 0, 0x100},
        {"low posture, scene 17 other stage", 17, 0x100, 0, 0, 18, 5, 1, 0, 0x100},
        {"crouch keeps the status bits", 5, 0x200, 0x0006, 0, 0, -1, 2, 0, 0x106},
        {"scene 18 asks for the crouch", 18, 0, 0x0001, 0, 0, -1, 2, 0, 0x101},
        {"scene 18 with the low request", 18, 0x100, 0, 0, 0, 5, 1, 0, 0x100},
        {"scene 0 without item 39", 0, 0x100, 0x1234, 0, 0, 0, 3, 0x80, 0x40},
        {"scene 0 with item 39", 0, 0x100, 0x1234, 1, 0, 5, 1, 0, 0x100},
        {"scene 10 flag clear", 10, 0x200, 0, 0, 0, 0, 3, 0x80, 0x40},
        {"scene 10 flag set", 10, 0, 0, 1, 0, 0, 0, 0, 0x80},
        {"scene 50 flag clear", 50, 0, 0, 0, 0, 0, 3, 0x80, 0x40},
        {"scene 50 flag set", 50, 0x200, 0, 1, 0, -1, 2, 0, 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        items.returns(c.have);
        flags.returns(c.have);
        const size_t cameras = camera.count(), item_calls = items.count(), flag_calls = flags.count();
        put16(gs(0x04), c.scene);
        put16(gs(0xEF2), c.request);
        put16(gs(0xEF0), c.status);
        put8(gs(0x3A6), c.stage);
        put16(sym::field::player_start_posture_word, 0x5555);
        call(sym::common::player_start_posture, {kLive, 0});
        expect_row(c.row);
        EXPECT_EQ(get16(gs(0xEF2)), c.request_after);
        EXPECT_EQ(get16(gs(0xEF0)), c.status_after);
        EXPECT_EQ(get16(sym::field::player_start_posture_word), c.row == 2 ? 0 : 0x5555);
        if (c.camera < 0) {
            EXPECT_EQ(camera.count(), cameras);
        } else {
            ASSERT_EQ(camera.count(), cameras + 1);
            EXPECT_EQ(camera.calls().back().a[0], uint32_t(c.camera));
        }
        EXPECT_EQ(items.count() - item_calls, c.scene == 0 ? 1u : 0u);
        if (c.scene == 0) {
            EXPECT_EQ(items.calls().back().a[0], 39u);
        }
        if (c.scene == 10 || c.scene == 50) {
            ASSERT_EQ(flags.count(), flag_calls + 1);
            EXPECT_EQ(flags.calls().back().a[0], c.scene == 10 ? 70u : 328u);
        } else {
            EXPECT_EQ(flags.count(), flag_calls);
        }
    }
}

TEST_F(ProcessStartTest, ReadySetsTheBoxAndPointsThenHandsOn) {
    auto& points = fake(sym::common::func_801C4A5C_108F5AC);
    auto& pausable = fake(sym::process_set_pausable);
    auto& transition = fake(sym::scene_transition_kind);
    auto& child = fake(sym::process_create_child);
    auto& go = fake(sym::process_goto);
    struct Case {
        uint16_t scene, status;
        uint32_t transition;
        bool particles;
        uint32_t mask, next;
    };
    const Case cases[] = {
        {77, 0x80, 0, true, 0x0E7F, sym::common::player_control_dispatch},
        {80, 0x100, 24, true, 0xF181, sym::companion::save_capsule_resume},
        {81, 0x140, 9, true, 0xF181, sym::common::player_control_dispatch},
        {78, 0x40, 24, false, 0x0E7F, sym::companion::save_capsule_resume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        put16(gs(0x04), c.scene);
        put16(gs(0xEF0), c.status);
        put32(kLive + 0x2C, 0x80000001);
        put32(gs(0xEFC), 0);
        transition.returns(c.transition);
        const size_t children = child.count(), n = go.count();
        // The box is in place when the points are computed.
        points.does([&](uint8_t*, MipsContext*) {
            EXPECT_EQ(get32(kLive + 0x4C), 0x03120301u);
            EXPECT_EQ(get32(kLive + 0x54), c.mask);
        });
        call(sym::common::player_ready, {kLive});
        EXPECT_EQ(child.count() - children, c.particles ? 1u : 0u);
        if (c.particles) {
            EXPECT_EQ(child.calls().back().a[1], sym::common::ground_particles_descriptor);
        }
        EXPECT_EQ(get32(kLive + 0x2C), 0x800003E1u);
        EXPECT_EQ(get8(kLive + 0x3E), 5);
        EXPECT_EQ(get8(kLive + 0x3F), 0);
        EXPECT_EQ(get32(gs(0xEFC)), 0x0E7Fu);
        EXPECT_EQ(points.calls().back().a[0], kLive);
        EXPECT_EQ(points.calls().back().a[1], 0u);
        EXPECT_EQ(pausable.calls().back().a[0], kLive);
        ASSERT_EQ(go.count(), n + 1);
        EXPECT_EQ(go.calls().back().a[0], kLive);
        EXPECT_EQ(go.calls().back().a[1], c.next);
    }
}

TEST_F(ProcessStartTest, DispatchByTheAnimationControlBits) {
    auto& go = fake(sym::process_goto);
    struct Case {
        uint16_t bits, status;
        uint32_t next;  // 0: stays
    };
    const Case cases[] = {
        {0x0FFF, 0x0000, sym::field::func_801E5010_10AF0D0},
        {0x0000, 0xFFBF, sym::field::func_801E5010_10AF0D0},
        {0x0000, 0x0040, sym::field::player_pose_sequence_start},
        {0x1000, 0x0040, sym::battle::func_8021D8D0_10E77F0},
        {0xDFFF, 0x0000, sym::battle::func_8021D8D0_10E77F0},
        {0x2000, 0x0040, 0},
        {0x3000, 0x0000, sym::common::func_801C1970_108C4C0},
        {0xFFFF, 0x0040, sym::common::func_801C1970_108C4C0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bits << " " << c.status);
        put16(kAnimation + 0x18, c.bits);
        put16(gs(0xEF0), c.status);
        const size_t n = go.count();
        call(sym::common::player_control_dispatch, {kLive});
        if (c.next == 0) {
            EXPECT_EQ(go.count(), n);
        } else {
            ASSERT_EQ(go.count(), n + 1);
            EXPECT_EQ(go.calls().back().a[0], kLive);
            EXPECT_EQ(go.calls().back().a[1], c.next);
        }
    }
}

}  // namespace
}  // namespace player_test
