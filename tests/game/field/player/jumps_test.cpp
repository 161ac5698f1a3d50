// The player's run jump and standing jump, and the ledge grab they run in the
// air.
#include <gtest/gtest.h>

#include <cmath>

#include "player_step_fixture.h"

namespace free_control_test {
namespace {

constexpr uint32_t kRunJump = sym::field::field_player_run_jump;
constexpr uint32_t kStandJump = sym::field::field_player_stand_jump;
constexpr uint32_t kFallFrames = sym::field::jump_fall_frames;
constexpr uint32_t kResting = sym::game_state + 0xEFC;
constexpr uint32_t kStateCode = sym::common::camera_control_block;

class JumpTest : public PlayerStepTest {
protected:
    // One answer of the collision probe: contact, attribute, contact point,
    // surface normal.
    struct Hit {
        uint32_t hit;
        uint8_t attribute;
        float cx = 0, cy = 0, cz = 0, nx = 0, nz = 0;
    };

    void SetUp() override {
        PlayerStepTest::SetUp();
        // The sine and cosine of the 13-bit angle itself.
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* ctx) {
            ctx->f0.fl = static_cast<float>(std::sin((ctx->r4 & 0x1FFF) * M_PI / 4096.0));
        });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* ctx) {
            ctx->f0.fl = static_cast<float>(std::cos((ctx->r4 & 0x1FFF) * M_PI / 4096.0));
        });
        atan_ = &fake(sym::angle_atan2).returns(0);
        probe_->does([this](uint8_t*, MipsContext* ctx) {
            Hit h{0, 0};
            if (!hits_.empty()) {
                h = hits_.front();
                hits_.pop_front();
            }
            put8(gs(0x35A), h.attribute);
            putf(gs(0x380), h.cx);
            putf(gs(0x384), h.cy);
            putf(gs(0x388), h.cz);
            putf(gs(0x35C), h.nx);
            putf(gs(0x364), h.nz);
            ctx->r2 = h.hit;
        });
        state_code_ = &fake(sym::common::camera_mode_set);
        step_sound_ = &fake(sym::common::actor_step_sound_play);
        flags_release_ = &fake(sym::model_flags_clear_0001);
        reset_ = &fake(sym::model_blend_reset);
        put16(kModel + 0x12, 0);      // facing +z: sin 0, cos 1
        put32(kResting, 0xABCD0123);  // its low half is the landing's live word
        put16(gs(0x232), 0x800);      // a jump heading of 0
        putd(sym::field::run_jump_ledge_height, 12.0);
        putd(sym::field::run_jump_ledge_drop, 18.5);
        putd(sym::field::stand_jump_ledge_height, 11.0);
        putd(sym::field::stand_jump_ledge_drop, 19.5);
        putd(sym::field::run_jump_air_factor, 0.75);
        putd(sym::field::stand_jump_steer_x, 0.125);
        putd(sym::field::stand_jump_steer_z, 0.25);
        blend_request(sym::field::field_offset_vector, 1);
    }
    // In the air of the standing jump, with the ledge grab armed.
    void stand_jump_air() {
        request(0x1680050, 9, 0, 1.5f);
        put16(kStatus, 0x0008);
        velocity(0.0f, 1.0f, 0.0f);
    }
    // In the air of the run jump past its landing frame, with the ledge grab armed.
    void run_jump_air(uint16_t frame = 8) {
        request(0x168004C, frame, 0, 1.5f);
        put16(kStatus, 0x0008);
        velocity(2.0f, 0.5f, -4.0f);
    }
    void stand_jump_frame(uint32_t result = 0) { run_step(kStandJump, result, kPad); }
    void on_ground(bool yes) { put32(kLive + 0x30, yes ? 0x4 : 0); }
    // The calls of these routines since the call log's entry `from`.
    std::vector<uint32_t> calls_of(size_t from, std::initializer_list<uint32_t> routines) const {
        std::vector<uint32_t> out;
        for (size_t i = from; i < call_log().size(); i++) {
            const uint32_t r = call_log()[i];
            for (uint32_t w : routines) {
                if (r == w) out.push_back(r);
            }
        }
        return out;
    }

    std::deque<Hit> hits_;
    testkit::Fake* cos_ = nullptr;
    testkit::Fake* atan_ = nullptr;
    testkit::Fake* state_code_ = nullptr;
    testkit::Fake* step_sound_ = nullptr;
    testkit::Fake* flags_release_ = nullptr;
    testkit::Fake* reset_ = nullptr;
};

using LedgeGrabTest = JumpTest;

TEST_F(LedgeGrabTest, TheLedgeAttributeSetsTheHangHeightAndState) {
    struct Case {
        uint8_t attribute;
        float y;
        uint16_t status;
        int state;  // -1: left unchanged
    };
    const Case cases[] = {
        {0x08, static_cast<float>(45.0 - 19.5), 0x000E, 9},
        {0x11, static_cast<float>(45.0 - 19.5), 0x000E, 9},
        {0x09, 24.0f, 0x000C, 10},
        {0x23, 25.0f, 0x010A, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        fresh();
        stand_jump_air();
        put8(kStateCode, 0x77);
        put8(kStateCode + 1, 0x55);
        hits_ = {{1, c.attribute, 0, 45.0f}, {0, 0}, {0, 0}, {1, 0x30, 12.5f, 99.0f, -6.25f, -0.6f, 0.8f}};
        stand_jump_frame();
        ASSERT_EQ(probe_->count(), 4u);
        EXPECT_EQ(getf(kModel + 8), c.y);
        EXPECT_EQ(get16(kStatus), c.status);
        EXPECT_EQ(current(), (Request{0x168000D, 0, 0, 1.5f}));
        EXPECT_EQ(applied(), current());
        if (c.state < 0) {
            EXPECT_EQ(state_code_->count(), 0u);
            EXPECT_EQ(get8(kStateCode + 1), 0x55u);
        } else {
            ASSERT_EQ(state_code_->count(), 1u);
            EXPECT_EQ(state_code_->call().a[0], static_cast<uint32_t>(c.state));
            EXPECT_EQ(get8(kStateCode + 1), 0u);
        }
        // The wall probe at the lowered height, 10 ahead.
        const Probe wall = probed(3);
        EXPECT_EQ(wall.y0, c.y + 10.0f);
        EXPECT_EQ(wall.y1, c.y + 10.0f);
        EXPECT_EQ(wall.z1, 30.0f + 10.0f);
        // Hung on the wall: its contact point and its facing.
        EXPECT_EQ(getf(sym::field::player_anchor), 12.5f);
        EXPECT_EQ(getf(sym::field::player_anchor + 8), -6.25f);
        EXPECT_EQ(getf(sym::field::player_anchor + 4), 0.0f);
        ASSERT_EQ(atan_->count(), 2u);
        EXPECT_EQ(atan_->call(1).f12, -0.8f);
        EXPECT_EQ(atan_->call(1).f14, -0.6f);
        EXPECT_EQ(get16(sym::field::player_anchor + 0xC), 0x1800u);
        ASSERT_EQ(live_word_->count(), 1u);
        EXPECT_EQ(live_word_->call().a[0], 0u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
}

TEST_F(LedgeGrabTest, TheWallYawIsThreeQuartersOfATurnOnFromTheNormal) {
    for (const auto& [angle, yaw] :
         {std::pair<uint32_t, uint32_t>{0x0000, 0x1800}, {0x0900, 0x0100}, {0x1FFF, 0x17FF}}) {
        fresh();
        stand_jump_air();
        atan_->does([angle = angle, this](uint8_t*, MipsContext* ctx) { ctx->r2 = atan_->count() == 2 ? angle : 0; });
        hits_ = {{1, 0x09, 0, 45.0f}, {0, 0}, {0, 0}, {1, 0}};
        stand_jump_frame();
        EXPECT_EQ(get16(sym::field::player_anchor + 0xC), yaw);
    }
}

TEST_F(LedgeGrabTest, ProbesTheLedgeTopThenTheFaceAndTheRoomAhead) {
    stand_jump_air();
    put16(kModel + 0x12, 0x800);  // facing +x
    hits_ = {{1, 0x09, 0, 45.0f}, {0, 0}, {0, 0}, {1, 0}};
    stand_jump_frame();
    ASSERT_EQ(probe_->count(), 4u);
    const Probe top = probed(0), face = probed(1), room = probed(2);
    EXPECT_EQ(top.x0, 15.0f);
    EXPECT_EQ(top.x1, 15.0f);
    EXPECT_EQ(top.y0, 42.0f);
    EXPECT_EQ(top.y1, 36.0f);
    EXPECT_EQ(top.z0, static_cast<float>(30.0 + static_cast<double>(static_cast<float>(std::cos(M_PI / 2))) * 5.0));
    EXPECT_EQ(face.x0, 10.0f);
    EXPECT_EQ(face.x1, 20.0f);
    EXPECT_EQ(face.y0, 31.0f);
    EXPECT_EQ(face.y1, 31.0f);
    EXPECT_EQ(room.x1, 17.0f);
    EXPECT_EQ(room.y0, 48.0f);
    EXPECT_EQ(room.y1, 48.0f);
}

TEST_F(LedgeGrabTest, NoLedgeOrABlockedEdgeLeavesTheStandingJumpAsItWas) {
    const std::vector<std::deque<Hit>> scripts = {
        {{0, 0x09}},                           // nothing above
        {{1, 0x23 + 1, 0, 45.0f}},             // a top that is no ledge
        {{1, 0x09, 0, 45.0f}, {1, 0x10}},      // the face below the edge blocks
        {{1, 0x09, 0, 45.0f}, {1, 0x22}},      // so does this one
        {{1, 0x09, 0, 45.0f}, {0, 0}, {1, 0}}  // no room at head height
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.size());
        fresh();
        stand_jump_air();
        hits_ = script;
        const auto before = snapshot();
        stand_jump_frame();
        EXPECT_EQ(probe_->count(), script.size()) << "no wall bounce";
        EXPECT_EQ(apply_->count(), 0u);
        EXPECT_EQ(current(), (Request{0x1680050, 9, 0, 1.5f}));
        expect_only_changed(before, {{gs(0x358), gs(0x390)}});
    }
    // Any other attribute of the face goes on to the grab.
    hits_ = {{1, 0x09, 0, 45.0f}, {1, 0x11}, {0, 0}, {1, 0}};
    stand_jump_frame();
    EXPECT_EQ(current().id, 0x168000Du);
}

TEST_F(LedgeGrabTest, WithNothingToHangOnThePlayerFallsInTheOrderOfItsJump) {
    struct Case {
        uint32_t routine;
        std::vector<uint32_t> order;
        float rate;
    };
    const uint32_t apply = sym::model_set_parts_vec3_18, live = sym::field::live_word54_apply;
    const Case cases[] = {
        {kRunJump, {apply, live, apply, live}, 1.0f},
        {kStandJump, {apply, live, live, apply}, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        fresh();
        if (c.routine == kRunJump) {
            run_jump_air();
        } else {
            stand_jump_air();
        }
        put16(kStatus, 0x0F0F);
        put32(kLive + 0x2C, 0x80);
        hits_ = {{1, 0x08, 0, 45.0f}, {0, 0}, {0, 0}, {0, 0}};
        uint32_t work_at_apply = 0;
        apply_->does([&](uint8_t*, MipsContext*) { work_at_apply = get32(kLive + 0x2C); });
        const size_t from = call_log().size();
        run_step(c.routine, 0, kPad);
        EXPECT_EQ(calls_of(from, {apply, live}), c.order);
        EXPECT_EQ(current(), (Request{0x1680053, 0, 0, c.rate}));
        EXPECT_EQ(applied(1), current());
        EXPECT_EQ(applied(0), (Request{0x168000D, 0, 0, c.rate}));
        EXPECT_EQ(work(), 0x40u);
        EXPECT_EQ(work_at_apply, c.routine == kRunJump ? 0u : 0x40u);
        EXPECT_EQ(live_word_->call(1).a[0], 0x012Fu);
        EXPECT_EQ(get16(kStatus), (0x0F0F & 0xFEF1) | 0x0200);
        EXPECT_EQ(state_code_->call(state_code_->count() - 1).a[0], 1u);
        EXPECT_EQ(probe_->count(), 4u) << "the grab ends the frame";
    }
}

using RunJumpTest = JumpTest;

TEST_F(RunJumpTest, TakeOffFrameDecidesTheMirrorAndTheAnimationTheKind) {
    struct Case {
        uint32_t id;
        uint16_t frame;
        uint16_t flags;
        uint8_t kind;
    };
    const Case cases[] = {
        {0x1680040, 9, 0, 0},     {0x1680040, 10, 0x10, 0}, {0x1680040, 200, 0x10, 0}, {0x168003F, 9, 0, 1},
        {0x168003F, 10, 0x10, 1}, {0x168003F, 21, 0x10, 1}, {0x168003F, 22, 0, 1},     {0x168003E, 10, 0, 2},
        {0x168003E, 11, 0x10, 2}, {0x1680041, 28, 0x10, 2}, {0x1680041, 29, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << std::dec << " frame " << c.frame);
        fresh();
        request(c.id, c.frame, 0x0300, 1.5f);
        put32(kLive + 0x2C, 0x41);
        velocity(2.0f, 3.0f, 4.0f);
        run_step(kRunJump, 0);
        EXPECT_EQ(current(), (Request{0x168004C, 1, c.flags, 1.0f}));
        EXPECT_EQ(applied(), current());
        ASSERT_EQ(reset_->count(), 1u);
        EXPECT_EQ(reset_->call().a[1], kAnimation);
        EXPECT_EQ(get8(sym::field::run_jump_kind), c.kind);
        EXPECT_EQ(step_sound_->count(), c.id == 0x1680040 ? 1u : 0u);
        if (step_sound_->count() != 0) {
            EXPECT_EQ(step_sound_->call().a[0], kLive);
            EXPECT_EQ(step_sound_->call().a[1], 0u);
        }
        EXPECT_EQ(work(), 0x81u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 3.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
}

TEST_F(RunJumpTest, SecondFrameSetsTheAirBitsAndThePoseOfTheKind) {
    for (const auto& [kind, pose] : {std::pair<uint8_t, uint8_t>{0, 4}, {1, 10}, {2, 11}, {3, 0xEE}}) {
        fresh();
        request(0x168004C, 2, 0, 1.0f);
        put8(sym::field::run_jump_kind, kind);
        put8(kLive + 0x3F, 0xEE);
        put32(kLive + 0x2C, 0x80);
        put16(kStatus, 0x0100);
        on_ground(true);  // before the landing frame nothing lands
        run_step(kRunJump, 0);
        EXPECT_EQ(work(), 0x40u);
        EXPECT_EQ(get16(kStatus), 0x0108u);
        EXPECT_EQ(get8(kLive + 0x3F), pose);
        EXPECT_EQ(apply_->count(), 0u);
        EXPECT_EQ(probe_->count(), 0u);
    }
}

TEST_F(RunJumpTest, LandingRumblesAfter20FramesOfDescentAndStandsByKind) {
    struct Case {
        uint16_t fall;
        uint8_t kind;
        uint32_t work;
    };
    for (const Case& c : {Case{19, 0, 0x80}, Case{20, 1, 0x80}, Case{200, 2, 0x00}}) {
        SCOPED_TRACE(c.fall);
        fresh();
        run_jump_air();
        on_ground(true);
        put16(kFallFrames, c.fall);
        put8(sym::field::run_jump_kind, c.kind);
        put32(sym::field::run_jump_hop_count, 5);
        put32(kLive + 0x2C, c.kind == 2 ? 0x80 : 0);
        const size_t from = call_log().size();
        run_step(kRunJump, 0);
        EXPECT_EQ(probe_->count(), 0u) << "a frame on ground never grabs a ledge";
        EXPECT_EQ(rumble_->count(), c.fall >= 20 ? 1u : 0u);
        if (rumble_->count() != 0) {
            EXPECT_EQ(rumble_->call().a[0], 0u);
            EXPECT_EQ(rumble_->call().a[1], 3u);
            EXPECT_EQ(rumble_->call().a[2], 6u);
        }
        EXPECT_EQ(current(), (Request{0x168004D, 0, 0, 1.0f}));
        EXPECT_EQ(applied(), current());
        EXPECT_EQ(
            calls_of(from, {sym::model_set_parts_vec3_18, sym::model_animate, sym::field::live_word54_apply}),
            (std::vector<uint32_t>{sym::model_set_parts_vec3_18, sym::model_animate, sym::field::live_word54_apply}));
        EXPECT_EQ(live_word_->call().a[0], 0x0123u);
        EXPECT_EQ(get32(sym::field::run_jump_hop_count), 0u);
        EXPECT_EQ(work(), c.work);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
}

TEST_F(RunJumpTest, BothJumpsLandOnTheSlideFloorIntoTheSlide) {
    for (uint32_t routine : {kRunJump, kStandJump}) {
        SCOPED_TRACE(routine);
        fresh();
        if (routine == kRunJump) {
            run_jump_air();
        } else {
            stand_jump_air();
        }
        on_ground(true);
        put8(gs(0xEF6), 24);
        put16(kModel + 0x12, 0x1234);
        put16(kFallFrames, 30);
        run_step(routine, 0, kPad);
        EXPECT_EQ(current(), (Request{0x168002B, 2, 0, 1.0f}));
        EXPECT_EQ(applied(), current());
        EXPECT_EQ(live_word_->call().a[0], 1u);
        EXPECT_EQ(get8(kLive + 0x3E), 0xAFu);
        EXPECT_EQ(get16(sym::field::landing_yaw), 0x1234u);
        ASSERT_EQ(rumble_->count(), 1u);
        EXPECT_EQ(rumble_->call().a[2], 5u);
        EXPECT_EQ(vx(), 0.0f);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(vz(), 0.0f);
    }
}

TEST_F(RunJumpTest, AWallBouncesThePlayerBackUnlessItsAttributeLetsItPass) {
    for (uint8_t attribute : {0x0D, 0x0E, 0x21, 0x00, 0x0F, 0x22}) {
        SCOPED_TRACE(static_cast<int>(attribute));
        fresh();
        run_jump_air(14);
        put16(kStatus, 0);  // no ledge grab
        hits_ = {{1, attribute}};
        run_step(kRunJump, 0);
        ASSERT_EQ(probe_->count(), 1u);
        const Probe p = probed(0);
        EXPECT_EQ(p.y0, 20.0f);
        EXPECT_EQ(p.y1, 20.0f);
        EXPECT_EQ(p.z1, 35.0f);
        const bool passes = attribute == 0x0D || attribute == 0x0E || attribute == 0x21;
        if (passes) {
            EXPECT_EQ(apply_->count(), 0u);
            EXPECT_EQ(vx(), 2.0f);
            EXPECT_EQ(get16(kFallFrames), 1u);
        } else {
            EXPECT_EQ(current(), (Request{0x168002A, 0, 0, 1.5f}));
            EXPECT_EQ(vx(), -0.25f);
            EXPECT_EQ(vz(), 0.5f);
            EXPECT_EQ(get16(kFallFrames), 0u);
        }
    }
}

TEST_F(RunJumpTest, DescentCountsFromFrame14AndTheAirDampingScalesTheVelocity) {
    for (uint16_t frame : {13, 14}) {
        fresh();
        run_jump_air(frame);
        put16(kFallFrames, 7);
        put32(kLive + 0x30, 0x8);
        hits_ = {{0, 0}, {0, 0}};
        run_step(kRunJump, 0);
        EXPECT_EQ(probe_->count(), 2u) << "the ledge top, then the wall";
        EXPECT_EQ(get16(kFallFrames), frame == 14 ? 8u : 7u);
        EXPECT_EQ(vx(), 1.5f);
        EXPECT_EQ(vy(), 0.5f);
        EXPECT_EQ(vz(), -3.0f);
    }
}

TEST_F(RunJumpTest, TheCutBitTurnsTheJumpIntoAFall) {
    run_jump_air(3);
    put32(gs(0xEC4), 0x20);
    put16(kStatus, 0);
    put32(kLive + 0x2C, 0x80);
    run_step(kRunJump, 0);
    EXPECT_EQ(current(), (Request{0x1680053, 0, 0, 1.5f}));
    EXPECT_EQ(work(), 0x40u);
    EXPECT_EQ(live_word_->call().a[0], 0x012Fu);
    EXPECT_EQ(get16(kStatus), 0x0008u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), 0.0f);
}

TEST_F(RunJumpTest, AtTheLandingsEndTheStickStartsAHopOnlyOnce) {
    struct Case {
        float level;
        uint32_t stick;  // the stick's angle; the player faces 0
        uint32_t count;
        bool hops;
    };
    const Case cases[] = {
        {6.5f, 0x07FF, 0, true},  {6.5f, 0x1801, 0, true},  {6.0f, 0, 0, false},
        {6.5f, 0x0800, 0, false}, {6.5f, 0x1800, 0, false}, {6.5f, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << std::hex << c.stick << " " << c.count);
        fresh();
        request(0x168004D, 20, 0, 1.0f);
        put16(kStatus, 0x0F0F);
        level(c.level);
        atan_->returns(c.stick);
        put32(sym::field::run_jump_hop_count, c.count);
        put8(sym::field::run_jump_kind, 1);
        run_step(kRunJump, 1);
        EXPECT_EQ(get16(kStatus), 0x0D07u);
        if (c.hops) {
            EXPECT_EQ(current(), (Request{0x168004E, 0, 0, 1.0f}));
            EXPECT_EQ(animate_->count(), 1u);
            EXPECT_EQ(blend_->count(), 0u);
            EXPECT_EQ(vz(), 2.5f);
            EXPECT_EQ(get32(sym::field::run_jump_hop_count), 0u);
        } else {
            EXPECT_EQ(apply_->count(), 0u);
            expect_blend(sym::field::field_offset_vector, 6);
            EXPECT_EQ(get32(sym::field::run_jump_hop_count), c.count + 1);
        }
    }
    // Before the end only the status bits change.
    fresh();
    request(0x168004D, 3, 0, 1.0f);
    put16(kStatus, 0x0208);
    run_step(kRunJump, 0);
    EXPECT_EQ(get16(kStatus), 0u);
    EXPECT_EQ(blend_->count() + apply_->count() + atan_->count(), 0u);
}

TEST_F(RunJumpTest, OnlyTheFirstCountedLandingFrameGivesTheSpeedOfTheKind) {
    struct Case {
        uint8_t kind;
        uint32_t count;
        float vz;
        uint32_t work;
    };
    const Case cases[] = {
        {0, 0, 2.0f, 0x20}, {1, 0, 1.0f, 0x20}, {2, 0, 1.0f, 0x20}, {3, 0, -4.0f, 0x20}, {0, 1, 0.0f, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.count);
        fresh();
        request(0x168004D, 20, 0, 1.0f);
        level(3.0f);
        velocity(2.0f, 0.5f, -4.0f);
        put32(kLive + 0x2C, 0x80);
        put8(sym::field::run_jump_kind, c.kind);
        put32(sym::field::run_jump_hop_count, c.count);
        run_step(kRunJump, 1);
        EXPECT_EQ(vz(), c.vz);
        EXPECT_EQ(vy(), 0.5f);
        EXPECT_EQ(work(), c.work);
    }
}

TEST_F(RunJumpTest, TheHopRunsOnAtItsEnd) {
    request(0x168004E, 9, 0x10, 1.5f);
    run_step(kRunJump, 0);
    EXPECT_EQ(apply_->count(), 0u);
    put32(kLive + 0x2C, 0x80);
    run_step(kRunJump, 1);
    EXPECT_EQ(current(), (Request{0x1680040, 1, 0, 1.0f}));
    EXPECT_EQ(work(), 0x20u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 2.5f);
}

using StandJumpTest = JumpTest;

TEST_F(StandJumpTest, StartsInPlaceAndTakesOffAtTheEndOfItsAnimation) {
    velocity(1.0f, 2.0f, 3.0f);
    put16(kStatus, 0x0100);
    run_step(kStandJump, 0, kPad);
    EXPECT_EQ(current(), (Request{0x168004F, 0, 0, 1.0f}));
    EXPECT_EQ(applied(), current());
    EXPECT_EQ(get16(kStatus), 0x0108u);
    EXPECT_EQ(work(), 0x80u);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vy(), 2.0f);
    EXPECT_EQ(vz(), 0.0f);

    velocity(1.0f, 2.0f, 3.0f);
    run_step(kStandJump, 0, kPad);
    EXPECT_EQ(vx(), 0.0f);
    EXPECT_EQ(vz(), 0.0f);
    EXPECT_EQ(current().id, 0x168004Fu);

    on_ground(true);  // the take-off ends even on ground
    run_step(kStandJump, 1, kPad);
    EXPECT_EQ(current(), (Request{0x1680050, 0, 1, 1.0f}));
    EXPECT_EQ(work(), 0u);
    EXPECT_EQ(get8(kLive + 0x3F), 3u);
    EXPECT_EQ(live_word_->call().a[0], 0x012Fu);
}

TEST_F(StandJumpTest, TheStickSteersTheModelByItsForwardPush) {
    struct Case {
        int16_t x, y;
        uint32_t angle;  // the stick's angle; the player faces 0x800 (+x)
        float push;
    };
    const Case cases[] = {
        {0, 40, 0x800, 4.0f},   // full forward
        {0, 19, 0x800, 0.0f},   // just inside the dead zone: 0.9025
        {0, 40, 0x1800, 0.0f},  // backward
        {0, 40, 0x400, static_cast<float>(std::cos(0x1C00 * M_PI / 4096.0)) * 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << std::hex << c.angle);
        fresh();
        stand_jump_air();
        put16(kStatus, 0);
        put16(kModel + 0x12, 0x800);
        pad(0, 0, c.x, c.y);
        atan_->returns(c.angle);
        run_step(kStandJump, 0, kPad);
        EXPECT_EQ(atan_->call().f14, static_cast<float>(c.y / 20.0));
        const float sin = static_cast<float>(std::sin(M_PI / 2)), cos = static_cast<float>(std::cos(M_PI / 2));
        EXPECT_EQ(getf(kModel + 4), static_cast<float>(10.0 + static_cast<double>(c.push * sin) * 0.125));
        EXPECT_EQ(getf(kModel + 12), static_cast<float>(30.0 + static_cast<double>(c.push * cos) * 0.25));
        EXPECT_EQ(vx(), 0.0f) << "the velocity is not used";
    }
}

TEST_F(StandJumpTest, LandsSoftlyUnder20FramesOfDescentElseHard) {
    for (uint16_t fall : {19, 20}) {
        fresh();
        stand_jump_air();
        velocity(1.0f, -2.0f, 1.0f);
        on_ground(true);
        put16(kFallFrames, fall);
        run_step(kStandJump, 0, kPad);
        const bool hard = fall >= 20;
        EXPECT_EQ(current(), (Request{hard ? 0x1680052u : 0x1680051u, 1, 0, hard ? 3.0f : 1.0f}));
        EXPECT_EQ(applied(), current());
        EXPECT_EQ(rumble_->count(), hard ? 1u : 0u);
        EXPECT_EQ(flags_release_->count(), 1u) << "falling";
        EXPECT_EQ(live_word_->call().a[0], 0x0123u);
        EXPECT_EQ(animate_->count(), 1u);
        EXPECT_EQ(get16(kFallFrames), fall);
        EXPECT_EQ(vy(), 0.0f);
        EXPECT_EQ(probe_->count(), 0u);
    }
}

TEST_F(StandJumpTest, CountsTheDescentOnlyWhileFalling) {
    for (float vy : {0.5f, 0.0f, -0.5f}) {
        fresh();
        stand_jump_air();
        velocity(0.0f, vy, 0.0f);
        put16(kStatus, 0);
        put16(kFallFrames, 4);
        run_step(kStandJump, 0, kPad);
        EXPECT_EQ(get16(kFallFrames), vy < 0 ? 5u : 4u);
        EXPECT_EQ(flags_release_->count(), vy < 0 ? 1u : 0u);
        if (vy < 0) {
            EXPECT_EQ(flags_release_->call().a[1], kAnimation + 0x22);
        }
        EXPECT_EQ(probe_->count(), 0u) << "no ledge grab without status bit 0x8";
    }
}

}  // namespace
}  // namespace free_control_test
