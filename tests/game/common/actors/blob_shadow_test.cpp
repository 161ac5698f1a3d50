// The actors' blob shadow: the sprite's set-up and first size, and each
// frame's probe, place, size easing, height divisor, tilt and alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

class BlobShadowTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kShadow = 0x80230000, kActor = 0x80231000;
    static constexpr uint32_t kActorObject = 0x80232000, kActorObject2 = 0x80232100;
    static constexpr uint32_t kModel = 0x80233000, kModel2 = 0x80233100, kRecord = 0x80234000;
    static constexpr uint32_t kObject = 0x80240000, kSlot = 0x80240080;
    static constexpr uint32_t kList = sym::process_object_list;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        putf(sym::common::actor_shadow_start_scale, 0.5f);
        putd(sym::common::actor_shadow_width_factor, 0.25);
        putd(sym::common::actor_shadow_depth_factor, 0.5);
        putd(sym::common::actor_shadow_angle_scale, 2.0);
        putd(sym::common::actor_shadow_angle_divisor, 4.0);

        put32(kShadow + 0x0C, kActor);
        put32(kActor + 0x24, kActorObject);
        put32(kActor + 0x5C, kRecord);
        put8(kActor + 0x63, 1);
        put8(kActorObject + 0x22, 1);
        put32(kActorObject + 0x2C, kModel);
        put32(kActorObject2 + 0x2C, kModel2);
        put32(kObject + 0x30, kSlot);
        put32(kList, kObject);
        model(10.0f, 5.0f, -3.0f, 0x800);
        bounds(4.0f, 2.0f, 1.0f, -1.0f);

        create_ =
            &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) { c->r2 = object_ok_ ? kObject : 0; });
        destroy_ = &fake(sym::process_destroy);
        priority_ = &fake(sym::object_set_priority);
        goto_ = &fake(sym::process_goto);
        lists_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            if (static_cast<uint32_t>(c->r4) == kActor) {
                put32(kList, kActorObject);
                put32(kList + 4, kActorObject2);
            } else {
                put32(kList, kObject);
            }
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(static_cast<int32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = sine(static_cast<int32_t>(c->r4) + 0x800);
        });
        battle_ = &fake(sym::battle_flag_get).does([this](uint8_t*, MipsContext* c) { c->r2 = in_battle_ ? 1 : 0; });
        probe_ = &fake(sym::collision_probe_any).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = ground_ ? 1 : 0;
            if (!ground_) return;
            putf(sym::game_state + 0x384, ground_y_);
            putf(sym::game_state + 0x35C, 0.0f);
            putf(sym::game_state + 0x360, 2.0f);
            putf(sym::game_state + 0x364, 0.0f);
        });
        normalize_ = &fake(sym::vec3_normalize).does([this](uint8_t*, MipsContext* c) {
            normal_seen_ = getf(static_cast<uint32_t>(c->r4) + 4);
        });
        tilt_ = &fake(sym::orientation_from_normal).does([this](uint8_t*, MipsContext* c) {
            const uint32_t at = static_cast<uint32_t>(c->r4);
            for (uint32_t k = 0; k < 3; k++) {
                EXPECT_EQ(get16(at + 2 * k), 0);
                put16(at + 2 * k, tilt_angles_[k]);
            }
        });
    }

    static float sine(int32_t angle) {
        const int32_t a = angle & 0x1FFF;
        if (a == 0 || a == 0x1000) return 0.0f;
        if (a == 0x800) return 1.0f;
        if (a == 0x1800) return -1.0f;
        return static_cast<float>(std::sin(a * (2.0 * M_PI / 8192.0)));
    }

    void model(float x, float y, float z, uint16_t yaw) {
        putf(kModel + 0x04, x);
        putf(kModel + 0x08, y);
        putf(kModel + 0x0C, z);
        put16(kModel + 0x12, yaw);
    }
    void bounds(float max_x, float min_x, float max_z, float min_z) {
        putf(kRecord + 0xB0, max_x);
        putf(kRecord + 0xBC, min_x);
        putf(kRecord + 0xB8, max_z);
        putf(kRecord + 0xC4, min_z);
    }
    void size(float width, float depth) {
        putf(kShadow + 0xA0, width);
        putf(kShadow + 0xA4, depth);
    }
    void update() { call(sym::common::actor_shadow_update, {kShadow, kList}); }

    bool object_ok_ = true, in_battle_ = false, ground_ = true;
    float ground_y_ = 5.0f, normal_seen_ = 0.0f;
    uint16_t tilt_angles_[3] = {100, 200, 30000};
    testkit::Fake *create_ = nullptr, *destroy_ = nullptr, *priority_ = nullptr, *goto_ = nullptr;
    testkit::Fake *lists_ = nullptr, *battle_ = nullptr, *probe_ = nullptr, *normalize_ = nullptr, *tilt_ = nullptr;
};

TEST_F(BlobShadowTest, InitEndsTheProcessWhenNoSpriteCanBeMade) {
    object_ok_ = false;
    call(sym::common::owner_ready_handler, {kShadow, kList});
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kShadow);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(lists_->count(), 0u);
}

TEST_F(BlobShadowTest, InitSetsUpABlackTranslucentSpriteSizedFromTheBoundsOfAHiddenActor) {
    put8(kActorObject + 0x22, 0);
    bounds(10.0f, 1.0f, 4.0f, -0.5f);
    call(sym::common::owner_ready_handler, {kShadow, kList});
    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[0], kShadow);
    EXPECT_EQ(create_->call().a[1], sym::common::actor_shadow_descriptor);
    EXPECT_EQ(get16(kSlot + 0x2C), 0xE0);
    EXPECT_EQ(get32(kSlot + 0x48), 0x000000C0u);
    for (uint32_t k = 0; k < 3; k++) {
        EXPECT_EQ(getf(kSlot + 0x18 + 4 * k), 0.5f);
        EXPECT_EQ(getf(kSlot + 0x04 + 4 * k), 0.0f);
    }
    EXPECT_EQ(get32(kSlot + 0x24), 0x100u);
    EXPECT_EQ(get32(kSlot + 0x30), sym::common::actor_shadow_sprite | 0x40000000u);
    EXPECT_EQ(get8(kObject + 0x22), 0);
    EXPECT_EQ(getf(kShadow + 0x90), -0.25f);
    ASSERT_EQ(priority_->count(), 1u);
    EXPECT_EQ(priority_->call().a[0], kObject);
    EXPECT_EQ(priority_->call().a[1], 0x80000A00u);
    EXPECT_EQ(getf(kShadow + 0xA0), 2.0f);
    EXPECT_EQ(getf(kShadow + 0xA4), 1.0f);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::common::actor_shadow_update);
}

TEST_F(BlobShadowTest, InitSizesAShownActorFromItsSizeValuesNeverDeeperThanWide) {
    struct Case {
        float a, b, c, width, depth;
    };
    const Case cases[] = {
        {3.0f, 1.0f, 2.0f, 1.5f, 1.5f}, {1.0f, 4.0f, 4.0f, 0.5f, 0.5f}, {4.0f, 1.0f, 1.0f, 2.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        putf(kRecord + 0x68, c.a);
        putf(kRecord + 0x6C, c.b);
        putf(kRecord + 0x70, c.c);
        call(sym::common::owner_ready_handler, {kShadow, kList});
        EXPECT_EQ(get8(kObject + 0x22), 1);
        EXPECT_EQ(getf(kShadow + 0xA0), c.width);
        EXPECT_EQ(getf(kShadow + 0xA4), c.depth);
    }
}

TEST_F(BlobShadowTest, UpdateWaitsForAReadyActorWithAnObject) {
    for (int k = 0; k < 2; k++) {
        put8(kActor + 0x63, k == 0 ? 0 : 1);
        put32(kActor + 0x24, k == 0 ? kActorObject : 0);
        const auto before = snapshot({{0x80230000, 0x80250000}});
        update();
        expect_only_changed(before, {});
        EXPECT_EQ(probe_->count(), 0u);
    }
}

TEST_F(BlobShadowTest, UpdateProbesDownFromTheTurnedBoundsCentre) {
    // Yaw a quarter turn: the bounds' centre (3, 0) lies at (10, -6).
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player);
        put32(sym::game_state + 0xDC, player ? kActor : 0);
        const size_t n = probe_->count();
        update();
        ASSERT_EQ(probe_->count(), n + 1);
        const testkit::FakeCall& p = probe_->call(n);
        EXPECT_EQ(p.f12, 10.0f);
        EXPECT_EQ(p.f14, 7.0f);
        EXPECT_EQ(bits_f32(p.a[2]), -6.0f);
        EXPECT_EQ(bits_f32(p.a[3]), 10.0f);
        EXPECT_EQ(bits_f32(p.stack[0]), player ? -95.0f : -35.0f);
        EXPECT_EQ(bits_f32(p.stack[1]), -6.0f);
        EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
        EXPECT_EQ(getf(kSlot + 0x0C), -6.0f);
    }
}

TEST_F(BlobShadowTest, UpdateWithoutGroundHidesTheSpriteAndKeepsTheRest) {
    ground_ = false;
    size(2.0f, 2.0f);
    putf(kSlot + 0x18, 7.0f);
    put8(kSlot + 0x4B, 0x33);
    update();
    EXPECT_EQ(get8(kObject + 0x22), 0);
    EXPECT_EQ(get16(kSlot + 0x10), 0x1800);
    EXPECT_EQ(get16(kSlot + 0x12), 0);
    EXPECT_EQ(get16(kSlot + 0x14), 0);
    EXPECT_EQ(getf(kSlot + 0x18), 7.0f);
    EXPECT_EQ(get8(kSlot + 0x4B), 0x33);
    EXPECT_EQ(tilt_->count(), 0u);
}

TEST_F(BlobShadowTest, UpdateShrinksWithHeightAndHidesBelowTheGround) {
    struct Case {
        float ground;
        uint8_t actor_shown, shown;
        double divisor;
    };
    const Case cases[] = {
        {5.0f, 1, 1, 100.0},  // on the ground
        {3.0f, 1, 1, 106.0},  // 2 above: 100 + 3 * 2
        {5.4f, 1, 1, 100.0},  // a little below still shows
        {5.6f, 1, 0, 100.0},  // more than 0.5 below hides
        {5.0f, 0, 0, 100.0},  // a hidden actor's shadow stays hidden
    };
    bounds(11.0f, 2.0f, 4.5f, 0.0f);  // width 2, depth 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        size(2.0f, 1.0f);
        putf(kShadow + 0x90, -0.25f);
        put8(kActorObject + 0x22, c.actor_shown);
        ground_y_ = c.ground;
        update();
        EXPECT_EQ(get8(kObject + 0x22), c.shown);
        EXPECT_EQ(getf(kSlot + 0x18), static_cast<float>(2.0 / c.divisor));
        EXPECT_EQ(getf(kSlot + 0x1C), static_cast<float>(1.0 / c.divisor));
        EXPECT_EQ(getf(kSlot + 0x08), c.ground - 0.25f);
    }
}

TEST_F(BlobShadowTest, SizeEasesByAnEighthForTheFieldPlayerAndStepsOtherwise) {
    bounds(11.0f, 2.0f, 4.5f, 0.0f);  // width 2, depth 1
    struct Case {
        bool player, battle;
        float width, depth, want_width, want_depth;
    };
    const Case cases[] = {
        {false, false, 5.0f, 10.0f, 4.0f, 7.0f},   // steps of 1 and 3 down
        {false, false, -1.0f, -3.0f, 0.0f, 0.0f},  // and up
        {false, false, 1.5f, 3.5f, 2.0f, 1.0f},    // within a step: the target
        {true, true, 5.0f, 10.0f, 4.0f, 7.0f},     // the player in a battle steps too
        {true, false, 10.0f, 0.0f, 9.0f, 0.25f},   // depth eases toward the width, 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        put32(sym::game_state + 0xDC, c.player ? kActor : 0);
        in_battle_ = c.battle;
        size(c.width, c.depth);
        update();
        EXPECT_EQ(getf(kShadow + 0xA0), c.want_width);
        EXPECT_EQ(getf(kShadow + 0xA4), c.want_depth);
    }
}

TEST_F(BlobShadowTest, TiltTurnsWithTheYawAndScalesTheAngles) {
    struct Case {
        uint16_t yaw;
        double scale;
        uint16_t turned;
        uint16_t want[3];
    };
    const Case cases[] = {
        {0x1F00, 2.0, 0x3E0, {117, 100, 15000}},       // (200 + 270) / 4, 400 / 4, 60000 / 4
        {0xF800, 2.0, 0xFF00, {117, 100, 15000}},      // a negative yaw shifts in its sign
        {0x1F00, -1.0, 0x3E0, {16451, 16383, 16383}},  // a negative product is all bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        put16(kModel + 0x12, c.yaw);
        putd(sym::common::actor_shadow_angle_scale, c.scale);
        const size_t n = tilt_->count();
        update();
        EXPECT_EQ(normal_seen_, 2.0f);  // the contact normal, normalised in a copy
        ASSERT_EQ(tilt_->count(), n + 1);
        const testkit::FakeCall& t = tilt_->call(n);
        EXPECT_EQ(t.a[1], normalize_->call(n).a[0]);
        EXPECT_EQ(t.a[2], 0u);
        EXPECT_EQ(t.a[3], c.turned);
        EXPECT_EQ(t.stack[0], 0u);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(get16(kSlot + 0x10 + 2 * k), c.want[k]) << k;
    }
}

TEST_F(BlobShadowTest, InABattleTheAlphaFollowsTheActorsSecondObject) {
    struct Case {
        bool battle;
        uint8_t follows, actor_alpha, want;
        bool listed;  // the actor's objects were listed to read its alpha
    };
    const Case cases[] = {{true, 1, 0xFF, 192, true},
                          {true, 1, 0x80, 96, true},
                          {true, 0, 0x80, 0xC0, false},
                          {false, 1, 0x80, 0xC0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.battle << int(c.follows) << " " << int(c.actor_alpha));
        in_battle_ = c.battle;
        put8(kRecord + 0x9C, c.follows);
        put8(kModel2 + 0x4B, c.actor_alpha);
        put8(kSlot + 0x4B, 0);
        const size_t n = lists_->count();
        update();
        EXPECT_EQ(get8(kSlot + 0x4B), c.want);
        if (c.listed) {
            ASSERT_EQ(lists_->count(), n + 2);
            EXPECT_EQ(lists_->call(n).a[0], kActor);
            EXPECT_EQ(lists_->call(n + 1).a[0], kShadow);
            EXPECT_EQ(get32(kList), kObject);
        } else {
            EXPECT_EQ(lists_->count(), n);
        }
    }
}

}  // namespace
