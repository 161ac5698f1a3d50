// The player's reach: which linked actor the player may start an interaction
// with, the selected id it leaves, and the turn that faces the actor.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;

constexpr uint32_t kPlayerObject = 0x80600000, kPlayerModel = 0x80600100;
constexpr uint32_t kSelected = sym::game_state + 0x244;
constexpr uint32_t kNearId = 0x21, kFarId = 0x42, kOldSelected = 0x7777;
// angle_atan2 answers this, so the yaw that faces the actor is 0x1800 - it.
constexpr uint32_t kAtan = 0x0300, kFacing = 0x1500;
constexpr float kPlayerY = 10.0f;

// One actor's answers from the link table.
struct Actor {
    uint32_t code = 5, flag2 = 1, code2 = 1, flags24 = 0;
    float y = kPlayerY;
};

class ActorReachTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::game_state + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kPlayerModel);
        putf(kPlayerModel + 0x04, 1.0f);
        putf(kPlayerModel + 0x08, kPlayerY);
        putf(kPlayerModel + 0x0C, 2.0f);
        put16(kPlayerModel + 0x12, kFacing);
        put16(kSelected, kOldSelected);
        find_ = &fake(sym::actor_link_nearest_hit).does([this](uint8_t*, MipsContext* c) {
            const float radius = bits_f32(static_cast<uint32_t>(c->r7));
            c->r2 = radius == 5.0f ? near_ : radius == 8.0f ? far_ : 0xDEAD;
        });
        fake(sym::actor_get_position).does([this](uint8_t* rdram, MipsContext* c) {
            const uint32_t buffer = static_cast<uint32_t>(c->r5);
            dirura::mem_wf32(rdram, buffer, 4.0f);
            dirura::mem_wf32(rdram, buffer + 4, actor_.y);
            dirura::mem_wf32(rdram, buffer + 8, 6.0f);
            c->r2 = 1;
        });
        atan_ = &fake(sym::angle_atan2).returns(kAtan);
        fake(sym::actor_link_get_shape).does([this](uint8_t*, MipsContext* c) { c->r2 = actor_.code; });
        fake(sym::actor_link_is_b).does([this](uint8_t*, MipsContext* c) { c->r2 = actor_.flag2; });
        fake(sym::actor_link_b_get_shape).does([this](uint8_t*, MipsContext* c) { c->r2 = actor_.code2; });
        fake(sym::actor_link_b_flag4).does([this](uint8_t*, MipsContext* c) { c->r2 = actor_.flags24; });
        count_ = &fake(sym::item_get_count).returns(0);
    }
    uint32_t select() { return call(sym::field::field_nearby_actor_test); }
    uint16_t yaw() const { return get16(kPlayerModel + 0x12); }

    uint32_t near_ = 0, far_ = 0;
    Actor actor_;
    testkit::Fake *find_, *atan_, *count_;
};

TEST_F(ActorReachTest, NothingInReachLeavesTheSelectionAlone) {
    const auto before = snapshot();
    EXPECT_EQ(select(), 0u);
    ASSERT_EQ(find_->count(), 2u);
    EXPECT_EQ(bits_f32(find_->call(0).a[3]), 5.0f);
    EXPECT_EQ(bits_f32(find_->call(1).a[3]), 8.0f);
    expect_only_changed(before, {});
}

TEST_F(ActorReachTest, ItemActorsAreTakenFromAnyFacingWhileFewerThan99AreHeld) {
    near_ = kNearId;
    actor_.flag2 = 0;
    actor_.code = 0xFF0B;                                                // compared and passed by its low byte
    put16(kPlayerModel + 0x12, 0xE000 | ((kFacing + 0x1000) & 0x1FFF));  // behind
    count_->returns(98);
    EXPECT_EQ(select(), 1u);
    EXPECT_EQ(count_->call().a[0], 0x0Bu);
    EXPECT_EQ(get16(kSelected), kNearId);
    EXPECT_EQ(yaw(), kFacing);
    // The atan2 of the offset from the actor to the player: z first.
    EXPECT_EQ(atan_->call().f12, 2.0f - 6.0f);
    EXPECT_EQ(atan_->call().f14, 1.0f - 4.0f);

    put16(kSelected, kOldSelected);
    put16(kPlayerModel + 0x12, 0xE123);
    count_->returns(99);
    EXPECT_EQ(select(), 0u);
    EXPECT_EQ(get16(kSelected), kNearId);
    EXPECT_EQ(yaw(), 0x0123);  // reduced to 13 bits, not turned
}

TEST_F(ActorReachTest, FacingMayBeAnEighthOfATurnOffEitherWay) {
    near_ = kNearId;
    const struct {
        int32_t off;
        uint32_t result;
    } cases[] = {{0x400, 1}, {-0x400, 1}, {0x401, 0}, {-0x401, 0}, {0, 1}, {0x1000, 0}};
    for (const auto& c : cases) {
        const uint16_t start = static_cast<uint16_t>((kFacing + c.off) & 0x1FFF);
        put16(kPlayerModel + 0x12, start | 0x2000);
        EXPECT_EQ(select(), c.result) << std::hex << c.off;
        EXPECT_EQ(yaw(), c.result ? kFacing : start) << std::hex << c.off;
    }
}

TEST_F(ActorReachTest, HeightDifferenceIsTruncatedBeforeTheCheck) {
    near_ = kNearId;
    const struct {
        float y;
        uint32_t result;
    } cases[] = {{kPlayerY + 2.9f, 1}, {kPlayerY - 2.9f, 1}, {kPlayerY + 3.0f, 0}, {kPlayerY - 3.0f, 0}};
    for (const auto& c : cases) {
        actor_.y = c.y;
        EXPECT_EQ(select(), c.result) << c.y;
    }
}

TEST_F(ActorReachTest, NearActorsWithFlag2) {
    near_ = kNearId;
    far_ = kFarId;
    const struct {
        Actor actor;
        uint32_t result;
    } cases[] = {
        {{5, 1, 2, 0}, 2},                          // second code 2
        {{5, 1, 0xFF02, 0}, 2},                     // by its low byte
        {{5, 1, 1, 0}, 1},      {{5, 1, 2, 1}, 0},  // flags 0x02 and 0x04: never taken
        {{0, 1, 2, 0}, 0},                          // no code
    };
    for (const auto& c : cases) {
        actor_ = c.actor;
        const size_t searches = find_->count();
        EXPECT_EQ(select(), c.result) << c.actor.code << " " << c.actor.code2 << " " << c.actor.flags24;
        EXPECT_EQ(find_->count(), searches + 1) << "a near actor that fails is not followed by a far search";
        EXPECT_EQ(get16(kSelected), kNearId);
    }
}

TEST_F(ActorReachTest, FarActorsOnlyWithFlag2AndSecondCode2) {
    far_ = kFarId;
    const struct {
        Actor actor;
        uint32_t result;
    } cases[] = {
        {{5, 1, 2, 0}, 2}, {{5, 1, 1, 0}, 0}, {{5, 0, 2, 0}, 0},  // an item actor is not reached from afar
        {{5, 1, 2, 1}, 0}, {{0, 1, 2, 0}, 0},
    };
    for (const auto& c : cases) {
        actor_ = c.actor;
        put16(kPlayerModel + 0x12, (kFacing + 0x300) & 0x1FFF);
        put16(kSelected, kOldSelected);
        EXPECT_EQ(select(), c.result) << c.actor.code << " " << c.actor.flag2 << " " << c.actor.code2;
        EXPECT_EQ(get16(kSelected), kFarId);
        EXPECT_EQ(yaw(), c.result ? kFacing : (kFacing + 0x300) & 0x1FFF);
    }
    actor_ = Actor{5, 1, 2, 0};
    put16(kPlayerModel + 0x12, (kFacing + 0x401) & 0x1FFF);
    EXPECT_EQ(select(), 0u);
    actor_.y = kPlayerY + 3.0f;
    put16(kPlayerModel + 0x12, kFacing);
    EXPECT_EQ(select(), 0u);
}

}  // namespace
