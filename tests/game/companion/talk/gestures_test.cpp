// The gesture step, the talk test, the talk camera and its release.
#include <cmath>

#include "talk_fixture.h"

namespace game::companion::talk {
void func_803757E0_12FEDF0(uint8_t* rdram, MipsContext* ctx);
void npc_talk_requested(uint8_t* rdram, MipsContext* ctx);
void npc_talk_camera(uint8_t* rdram, MipsContext* ctx);
void npc_talk_camera_release(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::companion::talk

namespace talk_test {
namespace {

namespace talk = game::companion::talk;
using game::bits_f32;

constexpr uint32_t kRecords = 0x80610000;

// The id of the record that (table, row, column) points to.
constexpr uint32_t record_id(uint32_t table, uint32_t row, uint32_t column) {
    return 0x01680000 | table << 8 | row << 4 | column;
}

class GestureTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        const uint32_t tables[3] = {sym::companion::npc_gesture_table, sym::companion::npc_gesture_table_2f,
                                    sym::companion::npc_gesture_table_2d};
        const uint32_t columns[3] = {8, 3, 6};
        uint32_t next = kRecords;
        for (uint32_t t = 0; t < 3; t++) {
            for (uint32_t row = 0; row < 3; row++) {
                for (uint32_t column = 0; column < columns[t]; column++) {
                    put32(tables[t] + (row * columns[t] + column) * 4, next);
                    put32(next, record_id(t, row, column));
                    put16(next + 4, static_cast<uint16_t>(row));
                    put16(next + 6, static_cast<uint16_t>(column));
                    putf(next + 8, 0.5f);
                    next += 12;
                }
            }
        }
        active_ = &fake(sym::model_animate_while_active).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = playing_;
        });
    }
    uint32_t playing_ = 1;
    testkit::Fake* active_ = nullptr;
};

TEST_F(GestureTest, CodePicksRowNibbleAndBlendFromTheTableOfTheModelKind) {
    struct Case {
        uint16_t kind;
        uint32_t code, byte;
        uint32_t table, row, column, blend;
    };
    const Case cases[] = {
        {0x58, 0, 0x52, 0, 0, 5, 10}, {0x58, 1, 0x52, 0, 1, 2, 10}, {0x58, 2, 0x52, 0, 2, 5, 10},
        {0x58, 3, 0x52, 0, 2, 2, 10}, {0x58, 4, 0x52, 0, 0, 5, 1},  {0x58, 5, 0x52, 0, 0, 5, 10},
        {0x59, 9, 0x70, 0, 0, 7, 10}, {0x2F, 1, 0x21, 1, 1, 1, 10}, {0x2F, 2, 0x21, 1, 2, 2, 10},
        {0x2D, 3, 0x45, 2, 2, 5, 10}, {0x2D, 4, 0x45, 2, 0, 4, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " code " << k.code);
        put16(kAnimation + 0x0E, k.kind);
        const size_t before = active_->count();
        args({kProcess, kList, k.code, k.byte});
        run(talk::func_803757E0_12FEDF0);
        EXPECT_EQ(v0(), 1u);
        ASSERT_EQ(active_->count(), before + 1);
        const auto& call = active_->calls().back();
        EXPECT_EQ(call.a[0], kList);
        EXPECT_EQ(call.a[1], kAnimation);
        EXPECT_EQ(call.a[2], record_id(k.table, k.row, k.column));
        EXPECT_EQ(call.a[3], k.row << 16 | k.column);
        EXPECT_EQ(bits_f32(call.stack[0]), 0.5f);
        EXPECT_EQ(call.stack[1], k.blend);
    }
    EXPECT_EQ(animate_->count(), 0u);
}

TEST_F(GestureTest, WithoutAGesturePlayingTheModelJustAnimates) {
    playing_ = 0;
    args({kProcess, kList, 0, 0x10});
    run(talk::func_803757E0_12FEDF0);
    EXPECT_EQ(v0(), 0u);
    ASSERT_EQ(animate_->count(), 1u);
    EXPECT_EQ(animate_->call().a[0], kList);
    EXPECT_EQ(animate_->call().a[1], kAnimation);
}

class TalkRequestTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        place(kModel, 10.0f, 0.0f, 20.0f);
        place(kPlayerModel, 13.0f, 2.0f, 16.0f);
        atan_ = &fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) { c->r2 = angle_; });
        near_ = &fake(sym::process_near_player_3d).does([this](uint8_t*, MipsContext* c) { c->r2 = near_result_; });
    }
    void run_request() {
        args({kProcess});
        run(talk::npc_talk_requested);
    }
    uint32_t angle_ = 0x0300;
    uint32_t near_result_ = 1;
    testkit::Fake* atan_ = nullptr;
    testkit::Fake* near_ = nullptr;
};

TEST_F(TalkRequestTest, AsksForTheAngleFromTheCharacterToThePlayerAndAWithin12Test) {
    put16(kPlayerModel + 0x12, 0x1300);
    run_request();
    ASSERT_EQ(atan_->count(), 1u);
    EXPECT_EQ(atan_->call().f12, 3.0f);
    EXPECT_EQ(atan_->call().f14, -4.0f);
    ASSERT_EQ(near_->count(), 1u);
    EXPECT_EQ(near_->call().a[0], kProcess);
    EXPECT_EQ(bits_f32(near_->call().a[1]), 12.0f);
}

TEST_F(TalkRequestTest, NearBitRequestBitAndFacingWindow) {
    struct Case {
        uint32_t near;
        uint16_t kind;
        uint8_t flags_in;
        uint32_t angle;
        uint16_t player_yaw;
        uint8_t flags_out;
        uint32_t result;
    };
    const Case cases[] = {
        // Away: only the wide-row kind keeps the near bit; a request waits.
        {0, 0x58, 0x11, 0x300, 0x1300, 0x01, 0},
        {0, 0x2D, 0x11, 0x300, 0x1300, 0x11, 0},
        // Near without a request: the near bit is set.
        {1, 0x58, 0x00, 0x300, 0x1300, 0x10, 0},
        // Near with a request: consumed, then the facing decides.
        {1, 0x58, 0x01, 0x300, 0x1300, 0x10, 1},
        {1, 0x2D, 0x81, 0x300, 0x1300, 0x90, 1},
        {1, 0x58, 0x11, 0x300, 0x0B00, 0x10, 0},   // d = 0x800
        {1, 0x58, 0x11, 0x300, 0x0B01, 0x10, 1},   // d = 0x801
        {1, 0x58, 0x11, 0x300, 0x1AFF, 0x10, 1},   // d = 0x17FF
        {1, 0x58, 0x11, 0x300, 0x1B00, 0x10, 0},   // d = 0x1800
        {1, 0x58, 0x11, 0x300, 0x0300, 0x10, 0},   // d = 0: facing away
        {1, 0x58, 0x11, 0x1F00, 0x0F00, 0x10, 1},  // yaw below the angle: d = 0x1000
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "near " << k.near << " kind " << k.kind << " flags " << int(k.flags_in)
                                        << " yaw " << k.player_yaw);
        near_result_ = k.near;
        angle_ = k.angle;
        put16(kAnimation + 0x0E, k.kind);
        put8(kTalkFlags, k.flags_in);
        put16(kPlayerModel + 0x12, k.player_yaw);
        run_request();
        EXPECT_EQ(v0(), k.result);
        EXPECT_EQ(get8(kTalkFlags), k.flags_out);
    }
}

class TalkCameraTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            uint32_t hit = 1;
            if (!hits_.empty()) {
                hit = hits_.front();
                hits_.pop_front();
            }
            c->r2 = hit;
        });
    }
    void run_camera(uint32_t mode) {
        args({kProcess, mode});
        run(talk::npc_talk_camera);
    }
    std::vector<float> probe_point(size_t i, bool to) const {
        const auto& c = probe_->call(i);
        if (!to) return {c.f12, c.f14, bits_f32(c.a[2])};
        return {bits_f32(c.a[3]), bits_f32(c.stack[0]), bits_f32(c.stack[1])};
    }
    std::deque<uint32_t> hits_;
    testkit::Fake* probe_ = nullptr;
};

TEST_F(TalkCameraTest, SearchedShotTakesTheFirstClearTryBetweenCharacterAndPlayer) {
    place(kModel, 10.0f, 4.0f, 20.0f);
    place(kPlayerModel, 40.0f, 8.0f, 60.0f);  // 50.16 away
    randoms_ = {8, 3, 7, 2};                  // angle 0x800, distance + 3, heights +2 and -3
    hits_ = {1, 0};
    run_camera(0);
    EXPECT_EQ(v0(), 1u);
    ASSERT_EQ(probe_->count(), 2u);
    const float distance = std::sqrt(30.0f * 30.0f + 4.0f * 4.0f + 40.0f * 40.0f) + 3.0f;
    const std::vector<float> look = {25.0f, 21.0f, 40.0f};
    EXPECT_EQ(probe_point(0, false), look);
    EXPECT_EQ(probe_point(1, false), look);
    // First try at 0x800: straight along +x.
    EXPECT_EQ(probe_point(0, true),
              (std::vector<float>{static_cast<float>(25.0 + static_cast<double>(distance)), 23.0f, 40.0f}));
    const double s = sin13(0xA00), c = cos13(0xA00);
    const std::vector<float> eye = {static_cast<float>(25.0 + static_cast<double>(distance) * s), 18.0f,
                                    static_cast<float>(40.0 + static_cast<double>(distance) * c)};
    EXPECT_EQ(probe_point(1, true), eye);
    ASSERT_EQ(shot_->count(), 1u);
    const Shot shot = shot_of(shot_->call());
    EXPECT_EQ(shot.tag, sym::companion::npc_talk_clear_shot_tag);
    EXPECT_EQ(shot.number, 385u);
    EXPECT_EQ(shot.owner, kProcess);
    EXPECT_EQ(shot.mode, 0u);
    EXPECT_EQ(shot.eye_rate, 10.0f);
    EXPECT_EQ(shot.look_rate, 10.0f);
    EXPECT_EQ(std::vector<float>(shot.eye, shot.eye + 3), eye);
    EXPECT_EQ(std::vector<float>(shot.look, shot.look + 3), look);
    const auto& raw = shot_->call().stack;
    EXPECT_EQ(raw[0], 1u);
    EXPECT_EQ(bits_f32(raw[9]), 0.0f);
    EXPECT_EQ(bits_f32(raw[10]), 35.0f);
    EXPECT_EQ(raw[11], 0xFFFFFFFFu);
    EXPECT_EQ(raw[12], 0xFFFFFFFFu);
}

TEST_F(TalkCameraTest, TenBlockedSearchTriesSweep0x1200FromTheRandomAngleAndSetNoShot) {
    place(kModel, 0.0f, 0.0f, 0.0f);
    place(kPlayerModel, 3.0f, 0.0f, 4.0f);  // closer than 20: the distance is 20
    randoms_ = {31, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    run_camera(0);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(probe_->count(), 10u);
    EXPECT_EQ(shot_->count(), 0u);
    EXPECT_EQ(random_->count(), 12u);
    ASSERT_EQ(sin_->count(), 10u);
    for (uint32_t i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sin_->call(i).a[0] & 0x1FFF, (0x1F00 + 0x200 * i) & 0x1FFF);
        const auto to = probe_point(i, true);
        const auto from = probe_point(i, false);
        const double dx = to[0] - from[0], dz = to[2] - from[2];
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 20.0, 1e-4);
        EXPECT_EQ(to[1], 15.0f + 4.0f);
    }
    EXPECT_EQ(random_->call(0).a[0], 32u);
    EXPECT_EQ(random_->call(1).a[0], 10u);
    EXPECT_EQ(random_->call(2).a[0], 10u);
}

TEST_F(TalkCameraTest, FixedShotBesideTheCharacterIsSetOnEveryTry) {
    place(kModel, 5.0f, 2.0f, -7.0f, 0x400);
    place(kPlayerModel, 50.0f, 0.0f, 0.0f);
    const std::vector<float> eye = {5.0f, 12.0f, 13.0f}, look = {5.0f, 17.0f, -7.0f};

    hits_ = {1, 1, 0};
    run_camera(1);
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(probe_->count(), 3u);
    EXPECT_EQ(probe_point(2, false), look);
    EXPECT_EQ(probe_point(2, true), eye);
    ASSERT_EQ(shot_->count(), 4u);
    for (size_t i = 0; i < 3; i++) {
        const Shot shot = shot_of(shot_->call(i));
        EXPECT_EQ(shot.tag, sym::companion::npc_talk_fixed_shot_tag);
        EXPECT_EQ(shot.number, 368u);
        EXPECT_EQ(std::vector<float>(shot.eye, shot.eye + 3), eye);
        EXPECT_EQ(std::vector<float>(shot.look, shot.look + 3), look);
    }
    EXPECT_EQ(shot_of(shot_->call(3)).tag, sym::companion::npc_talk_clear_shot_tag);

    hits_.clear();
    run_camera(1);
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(probe_->count(), 13u);
    ASSERT_EQ(shot_->count(), 14u);
    EXPECT_EQ(shot_of(shot_->calls().back()).tag, sym::companion::npc_talk_fixed_shot_tag);
}

TEST_F(TalkCameraTest, ReleaseRaisesTheCameraOwnPointsAboveThePlayer) {
    place(kPlayerModel, 1.0f, 6.5f, 2.0f);
    putf(kCameraModel + 0x30, -3.0f);
    putf(kCameraModel + 0x34, 99.0f);
    putf(kCameraModel + 0x38, 4.5f);
    putf(kCameraModel + 0x3C, 7.0f);
    putf(kCameraModel + 0x40, 98.0f);
    putf(kCameraModel + 0x44, -8.25f);
    args({kProcess, 0});
    run(talk::npc_talk_camera_release);
    ASSERT_EQ(shot_->count(), 1u);
    const Shot shot = shot_of(shot_->call());
    EXPECT_EQ(shot.tag, sym::companion::npc_talk_release_shot_tag);
    EXPECT_EQ(shot.number, 418u);
    EXPECT_EQ(shot.owner, kProcess);
    EXPECT_EQ(shot.mode, 2u);
    EXPECT_EQ(shot.eye_rate, 1.0f);
    EXPECT_EQ(shot.look_rate, 1.0f);
    EXPECT_EQ(std::vector<float>(shot.eye, shot.eye + 3), (std::vector<float>{-3.0f, 31.5f, 4.5f}));
    EXPECT_EQ(std::vector<float>(shot.look, shot.look + 3), (std::vector<float>{7.0f, 21.5f, -8.25f}));
}

}  // namespace
}  // namespace talk_test
