// The player's aiming mode and its turn by the stick.
#include <gtest/gtest.h>

#include "player_step_fixture.h"

namespace game::field {
void player_turn_by_stick(uint8_t* rdram, MipsContext* ctx);
}

namespace free_control_test {
namespace {

constexpr uint32_t kAim = sym::field::player_aim_update;
constexpr uint32_t kTurn = sym::field::player_turn_by_stick;
constexpr uint32_t kFree = sym::field::func_801E5010_10AF0D0;
constexpr uint32_t kSubstate = sym::field::aim_substate;
constexpr uint32_t kTimer = sym::field::player_status_timer;
constexpr uint32_t kLevel = 0x1680049, kUp = 0x168004A, kDown = 0x168004B, kRaise = 0x1680048;
constexpr uint32_t kLevelReq = sym::field::aim_level_request, kUpReq = sym::field::aim_up_request;
constexpr uint32_t kDownReq = sym::field::aim_down_request, kExitReq = sym::field::aim_exit_request;
constexpr uint32_t kEnterReq = sym::field::aim_enter_request;
constexpr uint16_t kR = 0x0010, kA = 0x8000, kZ = 0x2000;

class AimModeTest : public PlayerStepTest {
protected:
    void SetUp() override {
        PlayerStepTest::SetUp();
        probe_ =
            &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* ctx) {
                ctx->r2 = ground_ ? 1 : 0;
            });
        goto_ = &fake(sym::process_goto);
        variant_ = &fake(sym::fighter_part_meshes_set);
        reset_ = &fake(sym::model_blend_reset);
        release_ = &fake(sym::model_flags_clear_0001);
        turn_ = &fake(kTurn);
        fire_ = &fake(sym::field::player_aim_fire);
        sound_ = &fake(sym::sound_play);
        sound_at_ = &fake(sym::common::sound_play_at).records_stack(1);
        animate_->does([this](uint8_t*, MipsContext* ctx) {
            uint32_t v = 0;
            if (!animate_answers_.empty()) {
                v = animate_answers_.front();
                animate_answers_.pop_front();
            }
            ctx->r2 = v;
        });
        blend_request(sym::field::field_offset_vector, 0x90);
        blend_request(sym::field::run_blend_request, 0xA8);
        blend_request(kEnterReq, 0x14);
        blend_request(kExitReq, 0x20);
        blend_request(kLevelReq, 0x2C);
        blend_request(kUpReq, 0x38);
        blend_request(kDownReq, 0x44);
        putf(sym::field::aim_sound_volume_standing, 0.75f);
        putf(sym::field::aim_sound_volume_blend, 0.5f);
        put8(sym::game_state + 0x19, 1);
        put16(kStatus, 0);
        put32(sym::game_state + 0xEFC, 0x12340021);
        put32(kLive + 0x2C, 0x80);
        put32(kLive + 0x30, 0);
        velocity(1.0f, 2.0f, 3.0f);
        request(kLevel, 0, 0x1, 1.0f);
        pad(kR, 0);
    }
    void aim() {
        args({kLive, kList});
        run_at(kAim);
    }
    // player_turn_by_stick itself, from a yaw; the yaw it leaves.
    uint32_t turn(uint16_t yaw, float v) {
        put16(kModel + 0x12, yaw);
        ctx()->f12.fl = v;
        run(&game::field::player_turn_by_stick);
        return get16(kModel + 0x12);
    }
    void pose(uint32_t id, uint16_t flags, uint16_t frame = 0) { request(id, frame, flags, 1.0f); }
    void stick(int16_t x, int16_t y, uint16_t held = kR, uint16_t pressed = 0) { pad(held, pressed, x, y); }
    void expect_goto(uint32_t handler) const {
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kLive);
        EXPECT_EQ(goto_->call().a[1], handler);
    }
    void expect_variant(uint32_t v, size_t i = 0) const {
        ASSERT_GT(variant_->count(), i);
        EXPECT_EQ(variant_->call(i).a[0], kLive);
        EXPECT_EQ(variant_->call(i).a[1], kList);
        EXPECT_EQ(variant_->call(i).a[2], v);
    }
    // The 12-byte request at `addr` put on the parts by call i.
    void expect_put(uint32_t addr, size_t i = 0) const {
        ASSERT_GT(apply_->count(), i);
        const auto& c = apply_->call(i);
        EXPECT_EQ(c.a[0], kList);
        EXPECT_EQ(c.a[1], get32(addr));
        EXPECT_EQ(c.a[2], get32(addr + 4));
        EXPECT_EQ(c.a[3], get32(addr + 8));
    }

    bool ground_ = true;
    std::deque<uint32_t> animate_answers_;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* variant_ = nullptr;
    testkit::Fake* reset_ = nullptr;
    testkit::Fake* release_ = nullptr;
    testkit::Fake* turn_ = nullptr;
    testkit::Fake* fire_ = nullptr;
    testkit::Fake* sound_ = nullptr;
    testkit::Fake* sound_at_ = nullptr;
};

TEST_F(AimModeTest, TurnByStickStepsByStrictThresholdsAndWraps) {
    const struct {
        float v;
        uint32_t yaw;
    } cases[] = {{0.0f, 0x1000},  {1.0f, 0x1000},  {1.01f, 0x0FD8}, {2.0f, 0x0FD8},  {2.5f, 0x0FC4},  {3.0f, 0x0FC4},
                 {3.01f, 0x0FB0}, {-1.0f, 0x1000}, {-1.5f, 0x1028}, {-2.0f, 0x1028}, {-3.0f, 0x103C}, {-3.5f, 0x1050}};
    for (const auto& c : cases) EXPECT_EQ(turn(0x1000, c.v), c.yaw) << c.v;
    EXPECT_EQ(turn(0x0010, 4.0f), 0x1FC0u);
    EXPECT_EQ(turn(0x1FF0, -4.0f), 0x0040u);
    EXPECT_EQ(turn(0x3000, 0.0f), 0x1000u) << "the yaw is masked even without a turn";
}

TEST_F(AimModeTest, HitOrControlRequestLeavesTheMode) {
    const struct {
        uint16_t status, request;
        uint32_t handler;
    } cases[] = {{0x1000, 0, sym::companion::func_80379970_1302F80},
                 {0x1000, 2, sym::companion::func_80379970_1302F80},
                 {0x0000, 2, kFree}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        fresh();
        put16(kStatus, c.status);
        put16(sym::game_state + 0x18E, c.request);
        aim();
        expect_variant(0);
        ASSERT_EQ(reset_->count(), 1u);
        EXPECT_EQ(reset_->call().a[0], kList);
        EXPECT_EQ(reset_->call().a[1], kAnimation);
        expect_goto(c.handler);
        EXPECT_EQ(probe_->count(), 0u);
    }
}

TEST_F(AimModeTest, ImmunityCountsDownAndClearsAtOne) {
    put16(kStatus, 0x2000);
    put16(kTimer, 2);
    aim();
    EXPECT_EQ(get16(kTimer), 1u);
    EXPECT_EQ(get16(kStatus), 0x2080u);
    aim();
    EXPECT_EQ(get16(kTimer), 0u);
    EXPECT_EQ(get16(kStatus), 0x0080u);
    put16(kTimer, 5);
    aim();
    EXPECT_EQ(get16(kTimer), 0u) << "without the bit the counter is cleared";
}

TEST_F(AimModeTest, NoFloorWithinFiveFallsUnlessGrounded) {
    ground_ = false;
    aim();
    const Probe p = probed(0);
    EXPECT_EQ(p.y0, 20.0f);
    EXPECT_EQ(p.y1, 15.0f);
    EXPECT_EQ(work(), 0xE0u);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{0x1680053, 0, 1, 1.0f}));
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), 2.0f);
    EXPECT_EQ(vz(), 0.0f);
    ASSERT_EQ(live_word_->count(), 1u);
    EXPECT_EQ(live_word_->call().a[0], 0x002Du);
    EXPECT_EQ(get16(kStatus), 0x0208u);
    expect_variant(0);
    expect_goto(kFree);

    fresh();
    ground_ = false;
    put32(kLive + 0x30, 0x4);
    aim();
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(get16(kStatus), 0x0080u);
}

TEST_F(AimModeTest, EnteringRaisesWithTheSoundAtThePlayer) {
    const struct {
        uint32_t id, blend_done;
        bool put, sound;
        float volume;
    } cases[] = {
        {0x1680041, 0, true, true, 0.75f}, {0x1680053, 0, false, false, 0.0f}, {0x1680053, 1, false, true, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        fresh();
        pose(c.id, 0);
        blend_result_ = c.blend_done;
        aim();
        EXPECT_EQ(work(), 0x60u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
        if (c.put) {
            expect_put(kEnterReq);
            EXPECT_EQ(blend_->count(), 0u);
        } else {
            expect_blend(kEnterReq, 5);
        }
        ASSERT_EQ(sound_at_->count(), c.sound ? 1u : 0u);
        if (c.sound) {
            const auto& s = sound_at_->call();
            EXPECT_EQ(bits_f32(s.a[0]), 10.0f);
            EXPECT_EQ(bits_f32(s.a[1]), 20.0f);
            EXPECT_EQ(bits_f32(s.a[2]), 30.0f);
            EXPECT_EQ(s.a[3], 0x505u);
            EXPECT_EQ(bits_f32(s.stack[0]), c.volume);
        }
    }
}

TEST_F(AimModeTest, RaiseArmsAtFrameThreeAndBlendsToThePoseOfTheStick) {
    const struct {
        int16_t stick_y;
        int8_t sign;
        uint32_t target;
    } cases[] = {{61, 1, kUpReq}, {60, 1, kLevelReq}, {-61, 1, kDownReq}, {61, -1, kDownReq}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stick_y);
        fresh();
        put8(sym::game_state + 0x19, static_cast<uint8_t>(c.sign));
        put8(kSubstate, 3);
        pose(kRaise, 0, 3);
        stick(0, c.stick_y);
        animate_answers_ = {1};
        aim();
        expect_variant(2);
        EXPECT_EQ(apply_->count(), 0u);
        EXPECT_EQ(get8(kSubstate), 0u);
        expect_blend(c.target, 4);
        EXPECT_EQ(goto_->count(), 0u);
    }
}

TEST_F(AimModeTest, RaiseWithRReleasedRunsBackAndLeaves) {
    pose(kRaise, 0, 3);
    stick(0, 0, 0);
    animate_answers_ = {0};
    aim();
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ(applied(), (Request{kRaise, 3, 0x2, 1.0f}));
    expect_variant(0);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 0x6C1u);
    EXPECT_EQ(goto_->count(), 0u) << "the raise runs back to its first frame first";

    fresh();
    pose(kRaise, 0x2, 0);
    stick(0, 0, 0);
    animate_answers_ = {1};
    aim();
    expect_put(sym::field::field_offset_vector, 1);
    EXPECT_EQ(animate_->count(), 3u);
    EXPECT_EQ(variant_->count(), 0u);
    EXPECT_EQ(blend_->count(), 0u);
    expect_goto(kFree);
}

TEST_F(AimModeTest, HeldPoseFollowsTheStickWithStrictThresholds) {
    // stick y 60 is exactly 3.0: every pose but a blend already wanted stays.
    const struct {
        uint32_t pose;
        int16_t stick_y;
        uint32_t substate, target;  // target 0: the pose stays
    } cases[] = {
        {kLevel, 61, 2, kUpReq},    {kLevel, 60, 0, 0},     {kLevel, -60, 0, 0},
        {kLevel, -61, 3, kDownReq}, {kUp, 61, 0, 0},        {kUp, 60, 1, kLevelReq},
        {kUp, -61, 3, kDownReq},    {kDown, 61, 2, kUpReq}, {kDown, -60, 1, kLevelReq},
        {kDown, -61, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pose << " " << std::dec << c.stick_y);
        fresh();
        pose(c.pose, 0x1, 5);
        stick(-30, c.stick_y);
        aim();
        ASSERT_EQ(turn_->count(), 1u);
        EXPECT_EQ(turn_->call().f12, -1.5f);
        EXPECT_EQ(get8(kSubstate), c.substate);
        if (c.target != 0) {
            ASSERT_EQ(release_->count(), 1u);
            EXPECT_EQ(release_->call().a[1], kAnimation + 0x22);
            expect_blend(c.target, 4);
            EXPECT_EQ(animate_->count(), 0u);
        } else {
            EXPECT_EQ(release_->count(), 0u);
            EXPECT_EQ(blend_->count(), 0u);
            EXPECT_EQ(animate_->count(), 1u) << "a pose that stays goes on to the shot";
        }
    }
}

TEST_F(AimModeTest, ReleasingRLeavesByBlendOrDirectlyPastTen) {
    // (1, -3) in stick units: exactly 10.0 takes the exit blend.
    pose(kLevel, 0x1);
    stick(20, -60, 0);
    aim();
    EXPECT_EQ(get8(kSubstate), 4u);
    ASSERT_EQ(release_->count(), 1u);
    expect_blend(kExitReq, 3);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(turn_->count(), 0u);

    fresh();
    pose(kUp, 0x1);
    stick(21, -60, 0);
    aim();
    expect_variant(0);
    expect_put(sym::field::run_blend_request);
    EXPECT_EQ(animate_->count(), 2u);
    expect_goto(kFree);
    EXPECT_EQ(blend_->count(), 0u);
}

TEST_F(AimModeTest, ShootingFiresOnFrameTwoAndRestoresThePose) {
    const struct {
        uint32_t pose;
        uint16_t flags, frame, pressed;
        uint32_t animate_end;
        bool released, fired, restored;
    } cases[] = {
        {kLevel, 0x1, 2, kA, 0, true, true, false},  // A starts the shot (R held, stick still)
        {kUp, 0x1, 2, kZ, 0, true, true, false},     // so does Z
        {kDown, 0x1, 2, 0, 0, false, true, false},   // the held pose at frame 2 still fires
        {kDown, 0x0, 1, 0, 0, false, false, false},  // the shot runs on
        {kUp, 0x0, 2, 0, 1, false, false, true},     // the shot's end puts the pose back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pose << " " << c.flags << " " << c.frame);
        fresh();
        pose(c.pose, c.flags, c.frame);
        stick(0, c.pose == kUp ? 80 : c.pose == kDown ? -80 : 0, c.flags != 0 ? kR : 0, c.pressed);
        animate_answers_ = {c.animate_end};
        aim();
        EXPECT_EQ(release_->count(), c.released ? 1u : 0u);
        EXPECT_EQ(turn_->count(), c.flags != 0 ? 1u : 0u) << "the shot does not look at the stick";
        ASSERT_EQ(fire_->count(), c.fired ? 1u : 0u);
        if (c.fired) EXPECT_EQ(fire_->call().a[0], c.pose - kLevel);
        if (c.restored) {
            expect_put(c.pose == kUp ? kUpReq : c.pose == kDown ? kDownReq : kLevelReq);
        } else {
            EXPECT_EQ(apply_->count(), 0u);
        }
        EXPECT_EQ(goto_->count(), 0u);
    }
}

TEST_F(AimModeTest, BlendInProgressRunsToItsTarget) {
    const struct {
        uint32_t pose, substate, target, frames;
    } cases[] = {
        {kUp, 1, kLevelReq, 4},   {kLevel, 1, 0, 0}, {kLevel, 2, kUpReq, 4},  {kUp, 2, 0, 0},
        {kLevel, 3, kDownReq, 4}, {kDown, 3, 0, 0},  {kDown, 4, kExitReq, 3}, {kLevel, 5, 0, 0},
    };
    for (const auto& c : cases) {
        for (uint32_t done : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.pose << " " << c.substate << " " << done);
            fresh();
            pose(c.pose, 0x1);
            put8(kSubstate, static_cast<uint8_t>(c.substate));
            blend_result_ = done;
            aim();
            EXPECT_EQ(turn_->count(), 0u);
            EXPECT_EQ(animate_->count(), 0u);
            if (c.target == 0) {
                EXPECT_EQ(blend_->count(), 0u);
                EXPECT_EQ(get8(kSubstate), c.substate);
            } else {
                expect_blend(c.target, c.frames);
                EXPECT_EQ(get8(kSubstate), done ? 0u : c.substate);
            }
        }
    }
}

}  // namespace
}  // namespace free_control_test
