// The lobbed homing shot: the lob's turn to homing, the homing pull and late
// damping by frame, the attitude and display of a flying frame, the scenery
// probe from the fifth frame of age, strikes (a survived one slows the shot
// before the contact test looks ahead), contact with the player and the burst.
#include <cmath>

#include "shot_fixture.h"
#include "sym/boot.h"

namespace {

using shot_fixture::kList;
using shot_fixture::kProcess;
constexpr uint32_t kObject = 0x80603000, kSlot = 0x80604000;
constexpr uint32_t kPlayer = 0x80605000, kPlayerModel = 0x80606000, kStriker = 0x80607000;

class LobbedHomingShotTest : public shot_fixture::ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        strike_ = &logged(sym::field::field_object_offset_point, "strike", 0, [this] { return striker_; });
        release_ = &logged(sym::field::field_release_listed_object, "release", 0, [] { return 1u; });
        logged(sym::field::field_object_assign_serial, "assign", 0, [] { return 0u; });
        logged(sym::field::field_object_get_serial, "serial", 0, [this] { return serial_; });
        // A made-up angle of (x, z) that the tests can follow: 256 x + 16 z.
        atan2_ = &fake(sym::angle_atan2).does([](uint8_t*, MipsContext* c) {
            const auto a = static_cast<int32_t>(c->f12.fl * 256.0f + c->f14.fl * 16.0f);
            c->r2 = static_cast<int32_t>(static_cast<uint32_t>(a) & 0x1FFF);
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = static_cast<float>(c->r4) / 0x2000; });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = -static_cast<float>(c->r4) / 0x4000; });
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        put32(sym::game_state + 0xE0, kPlayer);
        put32(kPlayer + 0x2C, kPlayerModel);
        player(13.0f, 20.0f, -26.0f);
        put16(kProcess + 0x92, 5);
        put8(kProcess + 0xB0, 3);
        putd(sym::field::field_lobbed_shot_gravity, 0.125);
        putd(sym::field::field_lobbed_shot_fall_factor, 0.5);
        putd(sym::field::field_lobbed_shot_pull_x, 0.25);
        putd(sym::field::field_lobbed_shot_pull_z, 0.75);
        putd(sym::field::field_lobbed_shot_damping, 0.5);
        putd(sym::field::field_lobbed_shot_hit_slowing, 0.25);
        for (uint32_t i = 0; i < 4; ++i) put16(sym::field::field_lobbed_shot_burst_sounds + 2 * i, 0x501 + i);
    }
    void player(float x, float y, float z) {
        putf(kPlayerModel + 0x04, x);
        putf(kPlayerModel + 0x08, y);
        putf(kPlayerModel + 0x0C, z);
    }
    uint32_t frame(uint8_t state, uint16_t t) {
        log_.clear();
        put8(kProcess + 0x90, state);
        put16(kProcess + 0x3C, t);
        args({kProcess, kList});
        run_at(sym::field::field_lobbed_homing_shot);
        return v0();
    }

    uint32_t striker_ = 0, serial_ = 6;
    testkit::Fake *strike_, *release_, *atan2_;
};

using Log = std::vector<std::string>;
using Words = std::vector<uint32_t>;
const Log kBurst{"effect", "assign", "serial", "sound"};

Log then(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(LobbedHomingShotTest, LobTurnsToHomingOnlyWhenFallingWithin30AboveThePlayer) {
    struct Case {
        float vy, py;
        bool homes;
    };
    const Case cases[] = {
        {0.5f, 20.0f, false},     // still rising, however close
        {0.125f, 100.0f, false},  // level (vy 0.0) is not falling
        {0.0f, -9.5f, true},      // 29.5 above the player
        {0.0f, -10.0f, false},    // exactly 30 above
        {0.0f, 100.0f, true},     // below the player
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.py);
        putf(kProcess + 0x44, c.vy);
        player(13.0f, c.py, -26.0f);
        EXPECT_EQ(frame(2, 7), 1u);
        EXPECT_EQ(getf(kProcess + 0x44), c.vy - 0.125f);
        EXPECT_EQ(get8(kProcess + 0x90), c.homes ? 9u : 2u);
        EXPECT_EQ(get16(kProcess + 0x3C), c.homes ? 0u : 8u);
    }
}

TEST_F(LobbedHomingShotTest, HomingPullsForSixtyFramesAndDampsFromFrame150) {
    // The player lies (3, 4) away on x and z: angle 3 * 256 + 4 * 16 = 832.
    const float pulled_x = static_cast<float>(1.5 + 0.25 * (832.0 / 0x2000));
    const float pulled_z = static_cast<float>(2.0 + 0.75 * (-832.0 / 0x4000));
    struct Case {
        uint16_t t;
        float vx, vz;
    };
    const Case cases[] = {
        {0, pulled_x, pulled_z}, {59, pulled_x, pulled_z}, {60, 1.5f, 2.0f},
        {149, 1.5f, 2.0f},       {150, 0.75f, 1.0f},       {400, 0.75f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        putf(kProcess + 0x40, 1.5f);
        putf(kProcess + 0x44, -0.25f);
        putf(kProcess + 0x48, 2.0f);
        const size_t aimed = atan2_->count();
        EXPECT_EQ(frame(9, c.t), 1u);
        EXPECT_EQ(getf(kProcess + 0x40), c.vx);
        EXPECT_EQ(getf(kProcess + 0x44), -0.125f);
        EXPECT_EQ(getf(kProcess + 0x48), c.vz);
        EXPECT_EQ(get8(kProcess + 0x90), 9u);
        // Aiming at the player adds one angle to the two of the attitude.
        ASSERT_EQ(atan2_->count() - aimed, c.t < 60 ? 3u : 2u);
        if (c.t < 60) {
            EXPECT_EQ(atan2_->calls()[aimed].f12, 3.0f);
            EXPECT_EQ(atan2_->calls()[aimed].f14, 4.0f);
        }
    }
}

TEST_F(LobbedHomingShotTest, FlyingFramePointsAlongItsFlightAndLooksAheadForThePlayer) {
    EXPECT_EQ(frame(0, 2), 1u);
    EXPECT_EQ(log_, (Log{"bounds", "probe", "strike", "damage", "effect"}));
    // Pitch: 0x2000 - angle(vy -0.25, flat speed 2.5) = 0x2000 - (-24 & 0x1FFF); yaw: angle(1.5, 2.0) = 416.
    EXPECT_EQ(get16(kProcess + 0xA0), 0x18u);
    EXPECT_EQ(get16(kProcess + 0xA2), 416u);
    EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot + 0x08), 20.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -30.0f);
    EXPECT_EQ(get16(kSlot + 0x10), 0x18u);
    EXPECT_EQ(get16(kSlot + 0x12), 416u);
    EXPECT_EQ(get16(kSlot + 0x14), 0x333u);
    EXPECT_EQ(get16(kProcess + 0x3C), 3u);
    EXPECT_EQ(get16(kProcess + 0x92), 6u);
    EXPECT_EQ(probe_->call().a[3], bits(11.5f));
    EXPECT_EQ(probe_->call().stack, (Words{bits(19.75f), bits(-28.0f)}));
    // Contact one step (2.5) ahead along the shot's own heading; damage (57 / 10 * 10 + 20) * 1.5.
    const auto& d = damage_->call();
    EXPECT_EQ(d.f12, 10.0f + 2.5f * (416.0f / 0x2000));
    EXPECT_EQ(d.f14, 20.0f);
    EXPECT_EQ(d.a[2], bits(-30.0f + 2.5f * (-416.0f / 0x4000)));
    EXPECT_EQ(d.a[3], bits(0.3f));
    EXPECT_EQ(d.stack, (Words{416, bits(1.0f), bits(1.0f), 105}));
    EXPECT_EQ(rows_, (Words{7}));
    EXPECT_EQ(effect_->call().stack, (Words{bits(0.0f), bits(0.0f), 0x16}));
    EXPECT_EQ(effect_->call().f12, 10.0f);
    // Odd frames leave no trail.
    EXPECT_EQ(frame(0, 3), 1u);
    EXPECT_EQ(log_, (Log{"bounds", "probe", "strike", "damage"}));
}

TEST_F(LobbedHomingShotTest, SceneryStopsItFromItsFifthFrameOfAge) {
    wall_ = 1;
    struct Case {
        uint16_t age;
        bool probed;
    };
    const Case cases[] = {{0, false}, {3, false}, {4, true}, {0xFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        put16(kProcess + 0x92, c.age);
        const uint32_t keep = frame(0, 1);
        if (c.probed) {
            EXPECT_EQ(keep, 0u);
            EXPECT_EQ(log_, then({"bounds", "probe"}, kBurst));
            EXPECT_EQ(get16(kProcess + 0x92), c.age);
        } else {
            EXPECT_EQ(keep, 1u);
            EXPECT_EQ(log_, (Log{"bounds", "strike", "damage"}));
            EXPECT_EQ(get16(kProcess + 0x92), (c.age + 1) & 0xFFFF);
        }
    }
}

TEST_F(LobbedHomingShotTest, BurstPlaysTheSoundOfItsNewSerialAndLeavesAnEffect) {
    touch_ = 1;
    for (const uint32_t serial : {6u, 255u, 0u}) {
        SCOPED_TRACE(serial);
        serial_ = serial;
        EXPECT_EQ(frame(0, 1), 0u);
        EXPECT_EQ(log_, then({"bounds", "probe", "strike", "damage"}, kBurst));
        EXPECT_EQ(sound_->calls().back().stack.at(0), 0x501 + serial % 4);
        EXPECT_EQ(sound_->calls().back().a[3], bits(400.0f));
        EXPECT_EQ(effect_->calls().back().stack.at(2), 0x1Eu);
        EXPECT_EQ(get16(kProcess + 0x92), 5u);  // not aged, not shown
        EXPECT_EQ(getf(kSlot + 0x04), 0.0f);
    }
}

TEST_F(LobbedHomingShotTest, LeavingTheBoundsEndsItSilently) {
    out_ = 1;
    EXPECT_EQ(frame(2, 1), 0u);
    EXPECT_EQ(log_, (Log{"bounds"}));
}

TEST_F(LobbedHomingShotTest, StrikesWearDownItsHitPointsAsAByte) {
    striker_ = kStriker;
    struct Case {
        uint8_t hp, left;
        bool survives;
    };
    const Case cases[] = {{3, 2, true}, {1, 0, false}, {0, 255, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        put8(kProcess + 0xB0, c.hp);
        putf(kProcess + 0x40, 1.5f);
        putf(kProcess + 0x48, 2.0f);
        const uint32_t keep = frame(0, 1);
        EXPECT_EQ(get8(kProcess + 0xB0), c.left);
        EXPECT_EQ(release_->calls().back().a[0], kStriker);
        if (!c.survives) {
            EXPECT_EQ(keep, 0u);
            EXPECT_EQ(log_, then({"bounds", "probe", "strike", "release"}, kBurst));
            continue;
        }
        EXPECT_EQ(keep, 1u);
        EXPECT_EQ(log_, (Log{"bounds", "probe", "strike", "release", "sound", "effect", "damage"}));
        EXPECT_EQ(sound_->calls().back().stack.at(0), 0x3A9u);
        EXPECT_EQ(effect_->calls().back().stack.at(2), 0x10u);
        EXPECT_EQ(getf(kProcess + 0x40), 0.375f);
        EXPECT_EQ(getf(kProcess + 0x48), 0.5f);
        // The slowed shot looks one shorter step (0.625) ahead.
        EXPECT_EQ(damage_->calls().back().f12, 10.0f + 0.625f * (416.0f / 0x2000));
    }
}

}  // namespace
