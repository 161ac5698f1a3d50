// The player's crouch: entering it, getting down, the postures, getting up and
// the drops over an edge, and the crawl with its probes ahead and behind.
#include <gtest/gtest.h>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kCrouch = sym::field::func_801E95D4_10B3694;
constexpr uint32_t kStandRequest = sym::field::field_offset_vector;
constexpr uint32_t kResting = sym::game_state + 0xEFC;

class CrouchStepTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        probe_answers_.clear();  // answers a case of a table left unused
        state_ = &fake(sym::common::camera_mode_set);
        pose_ = &fake(sym::common::func_801C4A5C_108F5AC);
        room_ = &fake(sym::common::player_has_clearance).returns(1);
        floor_type_ = &fake(sym::field::player_floor_type_get);
        release_300_ = &fake(sym::model_flags_clear_0300);
        select_2_ = &fake(sym::model_flags_set_0002);
        release_2_ = &fake(sym::model_flags_clear_0002);
        set_1_ = &fake(sym::model_flags_set_0001);
        release_1_ = &fake(sym::model_flags_clear_0001);
        put32(kResting, 0x00051234);
        velocity(2.0f, -1.0f, -3.0f);
    }

    void crouch(uint32_t finished, uint32_t command = 0) {
        log_start_ = call_log().size();
        run_step(kCrouch, finished, command);
    }
    // Contact for the next probes in turn, with the attribute they leave.
    void hits(std::initializer_list<std::pair<uint32_t, uint8_t>> answers) {
        for (const auto& a : answers) probe_answers_.push_back(a);
    }
    void expect_flag_calls(const std::vector<uint32_t>& routines) const {
        std::vector<uint32_t> got;
        for (size_t i = log_start_; i < call_log().size(); i++) {
            const uint32_t vram = call_log()[i];
            for (uint32_t r : {sym::model_flags_clear_0300, sym::model_flags_set_0002, sym::model_flags_clear_0002,
                               sym::model_flags_set_0001, sym::model_flags_clear_0001}) {
                if (vram == r) got.push_back(vram);
            }
        }
        EXPECT_EQ(got, routines);
        for (const testkit::Fake* f : {release_300_, select_2_, release_2_, set_1_, release_1_}) {
            for (const auto& c : f->calls()) {
                EXPECT_EQ(c.a[0], kList);
                EXPECT_EQ(c.a[1], kAnimation + 0x22);
            }
        }
    }
    uint32_t state_code() const { return state_->count() == 0 ? 0xFFu : state_->calls().back().a[0]; }

    size_t log_start_ = 0;
    testkit::Fake* state_ = nullptr;
    testkit::Fake* pose_ = nullptr;
    testkit::Fake* room_ = nullptr;
    testkit::Fake* floor_type_ = nullptr;
    testkit::Fake* release_300_ = nullptr;
    testkit::Fake* select_2_ = nullptr;
    testkit::Fake* release_2_ = nullptr;
    testkit::Fake* set_1_ = nullptr;
    testkit::Fake* release_1_ = nullptr;
};

TEST_F(CrouchStepTest, AnyOtherAnimationStartsTheCrouch) {
    for (uint32_t id : {0x1680041u, 0x1680011u, 0x1680018u, 0x1680031u, 0x1680034u, 0x1690000u}) {
        SCOPED_TRACE(id);
        fresh();
        request(id, 7, 0x12, 1.0f);
        put32(kLive + 0x2C, 0x1E0);
        put16(kStatus, 0x0800);
        uint32_t word_at_pose = 0, status_at_pose = 0;
        pose_->does([&](uint8_t*, MipsContext*) {
            word_at_pose = get32(kLive + 0x54);
            status_at_pose = get16(kStatus);
        });
        crouch(1, 1);
        EXPECT_EQ(state_code(), 6u);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680012, 0, 0, 0.5f}));
        EXPECT_EQ(current(), (Request{0x1680012, 0, 0, 0.5f}));
        ASSERT_EQ(pose_->count(), 1u);
        EXPECT_EQ(pose_->call().a[0], kLive);
        EXPECT_EQ(pose_->call().a[1], 2u);
        EXPECT_EQ(word_at_pose, 0xF181u);
        EXPECT_EQ(status_at_pose, 0x0800u) << "the crouch bit is set after the pose update";
        EXPECT_EQ(get16(kStatus), 0x0900u);
        EXPECT_EQ(work(), 0x160u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), -1.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
}

TEST_F(CrouchStepTest, GettingDownOnLostFloorStartsTheFall) {
    request(0x1680012, 4, 0, 0.5f);
    put16(kStatus, 0x0100);
    crouch(0);
    ASSERT_EQ(probe_->count(), 1u);
    expect_probe(0, {10.0f, 21.0f, 30.0f, 10.0f, 18.0f, 30.0f});
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680053, 0, 1, 0.5f}));
    EXPECT_EQ(vx(), 1.0f);
    EXPECT_EQ(vz(), -1.5f);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0x123Cu);
    EXPECT_EQ(get16(kStatus), 0x0308u);
}

TEST_F(CrouchStepTest, GettingDownOnFloorWaitsThenPosesOrStands) {
    blend_request(kStandRequest, 9);
    // Not finished: nothing happens.
    request(0x1680012, 4, 0x02, 0.5f);
    hits({{1, 0}});
    crouch(0);
    EXPECT_EQ(apply_->count(), 0u);
    EXPECT_EQ(live_word_->count(), 0u);

    // Finished forward: the first posture.
    fresh();
    request(0x1680012, 4, 0x10, 0.5f);
    hits({{1, 0}});
    crouch(1);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680013, 0, 0, 0.5f}));

    // Finished backwards: the standing request goes on the parts as it is.
    fresh();
    blend_request(kStandRequest, 9);
    request(0x1680012, 4, 0x02, 0.5f);
    put16(kStatus, 0x0900);
    put32(kLive + 0x2C, 0x40);
    hits({{1, 0}});
    crouch(1);
    ASSERT_EQ(apply_->count(), 1u);
    const auto& c = apply_->call();
    EXPECT_EQ(c.a[0], kList);
    EXPECT_EQ(c.a[1], get32(kStandRequest));
    EXPECT_EQ(c.a[2], get32(kStandRequest + 4));
    EXPECT_EQ(c.a[3], get32(kStandRequest + 8));
    EXPECT_EQ(current(), (Request{0x1680012, 4, 0x02, 0.5f})) << "the record's request is not stored";
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);
    EXPECT_EQ(work(), 0xC0u);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0x1234u);
    EXPECT_EQ(get16(kStatus), 0x0800u);
}

TEST_F(CrouchStepTest, PosturesChainAtTheirEnd) {
    struct Case {
        uint32_t id, flags, finished;
        bool applies;
        Request want;
        uint32_t work;
    };
    const Case cases[] = {
        {0x1680013, 0, 0, false, {0x1680013, 5, 0, 0.5f}, 0},
        {0x1680013, 0, 1, true, {0x1680014, 0, 0, 0.5f}, 0},
        {0x1680013, 0x12, 1, true, {0x1680012, 30, 2, 0.5f}, 0},
        {0x1680014, 0x02, 0, false, {0x1680014, 5, 2, 0.5f}, 0},
        {0x1680014, 0x10, 1, true, {0x1680017, 0, 0, 1.0f}, 0x80},
        {0x1680014, 0x02, 1, true, {0x1680013, 30, 2, 0.5f}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.id << " flags " << k.flags << " end " << k.finished);
        fresh();
        request(k.id, 5, static_cast<uint16_t>(k.flags), 0.5f);
        crouch(k.finished);
        EXPECT_EQ(current(), k.want);
        ASSERT_EQ(apply_->count(), k.applies ? 1u : 0u);
        if (k.applies) {
            EXPECT_EQ(applied(), k.want);
        }
        EXPECT_EQ(work(), k.work);
        EXPECT_EQ(probe_->count(), 0u);
    }
}

TEST_F(CrouchStepTest, GettingUpMovesFrameTenOnAndStandsAtItsEnd) {
    for (uint32_t frame : {9u, 10u, 11u}) {
        SCOPED_TRACE(frame);
        fresh();
        request(0x1680016, static_cast<uint16_t>(frame), 0x10, 0.5f);
        crouch(0);
        if (frame == 10) {
            ASSERT_EQ(apply_->count(), 1u);
            EXPECT_EQ(applied(), (Request{0x1680016, 11, 0x10, 0.5f}));
        } else {
            EXPECT_EQ(apply_->count(), 0u);
            EXPECT_EQ(current(), (Request{0x1680016, static_cast<uint32_t>(frame), 0x10, 0.5f}));
        }
    }
    fresh();
    request(0x1680016, 40, 0x10, 0.5f);
    put16(kStatus, 0x0900);
    crouch(1);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680041, 0, 0, 1.0f}));
    EXPECT_EQ(work(), 0x80u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0x1234u);
    EXPECT_EQ(get16(kStatus), 0x0800u);
}

TEST_F(CrouchStepTest, DropOverTheEdgeHangsThenFalls) {
    // Neither stage does anything before its animation ends.
    for (uint32_t id : {0x1680032u, 0x1680033u}) {
        fresh();
        request(id, 3, 0, 0.5f);
        crouch(0);
        EXPECT_EQ(apply_->count(), 0u);
        EXPECT_EQ(live_word_->count(), 0u);
    }
    fresh();
    request(0x1680032, 3, 0, 0.5f);
    put16(kStatus, 0x0600);
    crouch(1);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680033, 0, 0, 1.0f}));
    EXPECT_EQ(get16(kStatus), 0x0200u);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0x1234u);

    fresh();
    request(0x1680033, 3, 0, 0.5f);
    put16(kStatus, 0x0600);
    put32(kLive + 0x2C, 0x80);
    crouch(1);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680053, 0, 0, 1.0f}));
    EXPECT_EQ(work(), 0xC0u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), -1.0f);
    EXPECT_EQ(vz(), 0.0f);
    EXPECT_EQ(get16(kStatus), 0x0200u);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0x123Cu);
}

// Crawling: sin 0.5, cos 0.75 and the model at (10, 20, 30), so the probes
// ahead stand at (12, 33) and those behind at (7, 25.5).
class CrawlStateTest : public CrouchStepTest {
protected:
    static constexpr Probe kAheadDeep{12.0f, 21.0f, 33.0f, 12.0f, 2.0f, 33.0f};
    static constexpr Probe kAhead{12.0f, 21.0f, 33.0f, 12.0f, 15.0f, 33.0f};
    static constexpr Probe kBehindDeep{7.0f, 21.0f, 25.5f, 7.0f, 2.0f, 25.5f};
    static constexpr Probe kBehind{7.0f, 21.0f, 25.5f, 7.0f, 15.0f, 25.5f};
    static constexpr Probe kHeadRoom{10.0f, 20.0f, 30.0f, 10.0f, 40.0f, 30.0f};
    static constexpr Probe kFloor{10.0f, 21.0f, 30.0f, 10.0f, 15.0f, 30.0f};

    void SetUp() override {
        CrouchStepTest::SetUp();
        put16(kStatus, 0x0900);
        put32(kLive + 0x2C, 0x40);
    }
    void expect_stood_up(uint32_t code, uint32_t flags) const {
        EXPECT_EQ(state_code(), code);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680016, 0, flags, 0.5f}));
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0x1234u);
    }
};

TEST_F(CrawlStateTest, ForwardOverTheEdgeDrops) {
    request(0x1680015, 12, 0x10, 0.5f);
    crouch(0, 1);
    ASSERT_EQ(probe_->count(), 1u);
    expect_probe(0, kAheadDeep);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680032, 0, 0, 1.0f}));
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);
    EXPECT_EQ(work(), 0x80u);
    EXPECT_EQ(get16(kStatus), 0x0E00u);
    EXPECT_EQ(state_code(), 7u);
}

TEST_F(CrawlStateTest, BackwardOverTheEdgeLetsItselfDown) {
    for (uint32_t flags : {0x10u, 0x01u}) {
        SCOPED_TRACE(flags);
        fresh();
        request(0x1680015, 12, static_cast<uint16_t>(flags), 0.5f);
        crouch(0, 2);
        ASSERT_EQ(probe_->count(), 1u);
        expect_probe(0, kBehindDeep);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680031, 81, flags == 0x10 ? 0x12u : 0x02u, 0.5f}));
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
        EXPECT_EQ(work(), 0x80u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 13u);
        EXPECT_EQ(get16(kStatus), 0x0C00u);
        EXPECT_EQ(state_->count(), 0u);
    }
}

TEST_F(CrawlStateTest, MovementOnTheFloorHoldsItsFlagsAndRestsAtItsEnd) {
    struct Case {
        uint32_t command, finished, flags;
        std::vector<uint32_t> flag_calls;
        uint32_t rest_flags;  // 0xFFFF: no rest
    };
    const Case cases[] = {
        {1, 0, 0x10, {sym::model_flags_clear_0001, sym::model_flags_clear_0002}, 0xFFFF},
        {2, 0, 0x10, {sym::model_flags_clear_0001, sym::model_flags_set_0002}, 0xFFFF},
        {0, 0, 0x10, {sym::model_flags_clear_0300}, 0xFFFF},
        {1, 1, 0x12, {}, 0x10},
        {2, 1, 0x10, {}, 0x00},
        {0, 1, 0x00, {}, 0x10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "command " << k.command << " end " << k.finished);
        fresh();
        request(0x1680015, 12, static_cast<uint16_t>(k.flags), 0.5f);
        if (k.command != 0) hits({{1, 0}, {1, 0}});
        crouch(k.finished, k.command);
        if (k.command == 1) expect_probe(1, kAhead);
        if (k.command == 2) expect_probe(1, kBehind);
        expect_flag_calls(k.flag_calls);
        if (k.rest_flags == 0xFFFF) {
            EXPECT_EQ(apply_->count(), 0u);
        } else {
            ASSERT_EQ(apply_->count(), 1u);
            EXPECT_EQ(applied(), (Request{0x1680017, 0, k.rest_flags, 0.5f}));
        }
    }
}

TEST_F(CrawlStateTest, StepDownGetsUpWhereThereIsRoom) {
    struct Case {
        uint32_t command;
        bool head_blocked;
        uint32_t floor_type, room_byte;
        uint32_t code;  // 0: stays crawling
    };
    const Case cases[] = {
        {1, false, 0, 0, 13}, {1, false, 0, 1, 12}, {2, false, 0, 0, 13}, {1, true, 0, 0, 0}, {2, false, 0x14, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "command " << k.command << " blocked " << k.head_blocked << " floor "
                                        << k.floor_type);
        fresh();
        request(0x1680015, 12, 0x12, 0.5f);
        put8(gs(0xBA3), static_cast<uint8_t>(k.room_byte));
        floor_type_->returns(k.floor_type);
        // Floor within 18, none within 5, then the head room.
        hits({{1, 0}, {0, 0}, {k.head_blocked ? 1u : 0u, 0}});
        crouch(1, k.command);
        ASSERT_EQ(probe_->count(), 3u);
        expect_probe(1, k.command == 1 ? kAhead : kBehind);
        expect_probe(2, kHeadRoom);
        if (k.head_blocked) {
            expect_flag_calls({sym::model_flags_set_0001});
            EXPECT_EQ(floor_type_->count(), 0u);
        }
        if (k.code == 0) {
            EXPECT_EQ(apply_->count(), 0u);
            EXPECT_EQ(state_->count(), 0u);
        } else {
            expect_stood_up(k.code, 0x10);
        }
    }
}

TEST_F(CrawlStateTest, StandUpNeedsRoomAndAFloorThatAllowsIt) {
    struct Case {
        uint32_t command, floor_type, attribute, room;
        std::vector<std::pair<uint32_t, uint8_t>> answers;  // head room, floor
        bool stands;
    };
    const Case cases[] = {
        {3, 0, 0, 1, {{0, 0}, {1, 0}}, true},
        {3, 0, 0, 1, {{1, 0}}, false},
        {3, 0, 0, 1, {{0, 0}, {0, 0}}, false},
        {3, 0, 0, 1, {{0, 0}, {1, 0x14}}, false},
        // Forced by the floor under the player, the last probe's attribute or
        // no room around the player.
        {1, 0x11, 0, 1, {{0, 0}, {1, 0}}, true},
        {0, 0, 0x28, 1, {{0, 0}, {1, 0}}, true},
        {2, 0, 0, 0, {{0, 0}, {1, 0}}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "command " << k.command << " floor " << k.floor_type << " attribute "
                                        << k.attribute << " room " << k.room);
        fresh();
        request(0x1680015, 12, 0x02, 0.5f);
        put8(gs(0xEF6), static_cast<uint8_t>(k.floor_type));
        put8(gs(0x35A), static_cast<uint8_t>(k.attribute));
        room_->returns(k.room);
        for (const auto& a : k.answers) probe_answers_.push_back(a);
        crouch(0, k.command);
        EXPECT_EQ(room_->count(), 1u);
        ASSERT_EQ(probe_->count(), k.answers.size());
        expect_probe(0, kHeadRoom);
        if (k.answers.size() > 1) expect_probe(1, kFloor);
        if (k.stands) {
            expect_stood_up(13, 0);
        } else {
            EXPECT_EQ(apply_->count(), 0u);
        }
    }
}

TEST_F(CrawlStateTest, FourthCommandReturnsToThePosture) {
    for (uint32_t id : {0x1680015u, 0x1680017u}) {
        fresh();
        request(id, 12, 0x10, 0.5f);
        hits({{1, 0}, {1, 0}});
        crouch(0, 4);
        ASSERT_EQ(apply_->count(), 1u);
        EXPECT_EQ(applied(), (Request{0x1680014, 20, 2, 0.5f}));
    }
}

TEST_F(CrawlStateTest, RestStartsTheMovementTheFloorAllows) {
    struct Case {
        uint32_t command;
        bool ahead, behind;
        bool moves;
        Request want;
    };
    const Case cases[] = {
        {1, true, true, true, {0x1680015, 0, 0x10, 0.5f}},
        {2, true, true, true, {0x1680015, 21, 0x02, 0.5f}},
        // No floor ahead turns forward into backward; none behind either turns
        // it back.
        {1, false, true, true, {0x1680015, 21, 0x02, 0.5f}},
        {1, false, false, true, {0x1680015, 0, 0x10, 0.5f}},
        {2, true, false, true, {0x1680015, 0, 0x10, 0.5f}},
        {0, true, true, false, {0x1680017, 9, 0x12, 0.5f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "command " << k.command << " ahead " << k.ahead << " behind " << k.behind);
        fresh();
        request(0x1680017, 9, 0x12, 0.5f);
        hits({{k.ahead ? 1u : 0u, 0}, {k.behind ? 1u : 0u, 0}});
        crouch(0, k.command);
        ASSERT_EQ(probe_->count(), 2u);
        expect_probe(0, kAhead);
        expect_probe(1, kBehind);
        EXPECT_EQ(current(), k.want);
        ASSERT_EQ(apply_->count(), k.moves ? 1u : 0u);
        if (k.moves) {
            EXPECT_EQ(applied(), k.want);
        }
    }
    // No room around the player: it stands up.
    fresh();
    request(0x1680017, 9, 0x12, 0.5f);
    room_->returns(0);
    hits({{1, 0}, {1, 0}, {0, 0}, {1, 0}});
    crouch(0, 1);
    ASSERT_EQ(probe_->count(), 4u);
    expect_probe(2, kHeadRoom);
    expect_probe(3, kFloor);
    expect_stood_up(13, 0x10);
}

}  // namespace
}  // namespace free_control_test
