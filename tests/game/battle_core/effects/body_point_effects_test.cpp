// The body-point and point-32 effect processes: the placement of each kind at
// the fighter's or the opponent's model points (with the opponent's objects
// listed and the own ones listed again), the kinds' effects, a kind past the
// table, and the point-32 effect at attachment point 32.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using Colours = std::array<uint32_t, 8>;

inline constexpr uint32_t kFighter = 0x80300000, kOther = 0x80300200;
inline constexpr uint32_t kOwnModel = 0x80300400, kOtherModel = 0x80300500;
inline constexpr uint32_t kList = 0x80300600, kOtherObject = 0x80300700, kOtherRoot = 0x80300800;
inline constexpr uint32_t kProcess = 0x80310000, kEffect = 0x80320000;
inline constexpr uint32_t A = sym::combatant_a, B = sym::combatant_b;
inline constexpr uint32_t kLive = sym::game_state + 0xDC, kOpponent = sym::game_state + 0xEC;
inline constexpr uint32_t kBit28 = 0x10000000u;
inline constexpr uint32_t kYaw = 0x0A00;
inline constexpr float kCos = 0.25f, kSin = 0.75f;

struct Vec {
    float x, y, z;
};

// The fake point position: x the point, y 1 for the own model and 2 for the
// other's, z 10 for the fighter's list and 20 for the shared array.
Vec point_of(uint32_t point, bool own, bool shared) {
    return {static_cast<float>(point), own ? 1.0f : 2.0f, shared ? 20.0f : 10.0f};
}

class BodyPointEffectsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kLive, kFighter);
        put32(kOpponent, kOther);
        put32(kFighter + 0x5C, kOwnModel);
        put32(kOther + 0x5C, kOtherModel);
        put32(sym::process_object_list, kOtherObject);
        put32(kOtherObject + 0x2C, kOtherRoot);
        put16(kOtherRoot + 0x12, kYaw);
        for (unsigned i = 0; i < 9; i++) putf(sym::battle_core::body_point_effect_scales + 4 * i, 2.0f + i);
        create = &fake(sym::process_create_child).returns(kProcess);
        go = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        listed = &fake(sym::process_list_objects);
        points = &fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const auto out = static_cast<uint32_t>(c->r4), list = static_cast<uint32_t>(c->r5);
            const auto model = static_cast<uint32_t>(c->r6), point = static_cast<uint32_t>(c->r7);
            const Vec v = point_of(point, model == kOwnModel, list == sym::process_object_list);
            putf(out, v.x);
            putf(out + 4, v.y);
            putf(out + 8, v.z);
        });
        fake(sym::angle_cos).returns_f(kCos);
        fake(sym::angle_sin).returns_f(kSin);
        at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
    }
    void spawn(uint32_t fighter, uint32_t kind) {
        args({fighter, kList, kind});
        run_at(sym::battle_core::func_803711E8_132BEB8);
    }
    Vec vec(uint32_t at_addr) const { return {getf(at_addr), getf(at_addr + 4), getf(at_addr + 8)}; }
    static void expect_vec(const Vec& got, const Vec& want, const char* what) {
        EXPECT_EQ(got.x, want.x) << what;
        EXPECT_EQ(got.y, want.y) << what;
        EXPECT_EQ(got.z, want.z) << what;
    }
    void burst(uint32_t kind, const Vec& p, const Vec& q) {
        put8(kProcess + 0x78, kind);
        putf(kProcess + 0x6C, p.x);
        putf(kProcess + 0x70, p.y);
        putf(kProcess + 0x74, p.z);
        putf(kProcess + 0x7C, q.x);
        putf(kProcess + 0x80, q.y);
        putf(kProcess + 0x84, q.z);
        args({kProcess, 0});
        run_at(sym::battle_core::func_803714B4_132C184);
    }

    testkit::Fake *create, *go, *listed, *points, *at;
};

TEST_F(BodyPointEffectsTest, EachKindTakesItsPointsAndListsTheOwnObjectsLast) {
    struct Case {
        uint32_t kind;
        bool bit28;
        Vec position, second;
        bool lists_other;
    };
    const Vec centre_other = point_of(32, false, true);
    const Vec midpoint = {32.0f, 1.5f, 15.0f};
    const Case cases[] = {
        {0, false, point_of(26, false, true), {0, 0, 0}, true},
        {0, true, point_of(27, false, true), {0, 0, 0}, true},
        {1, false, point_of(12, true, false), point_of(9, true, false), false},
        {2, true, point_of(12, true, false), point_of(9, true, false), false},
        // Kind 3 takes the opposite point of kind 0 for the same bit.
        {3, true, point_of(26, false, true), {kCos, 0.0f, kSin}, true},
        {3, false, point_of(27, false, true), {-kCos, 0.0f, -kSin}, true},
        {4, false, midpoint, centre_other, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " bit 28 " << k.bit28);
        for (uint32_t o = 0x2C; o < 0xB4; o += 4) put32(kProcess + o, 0);
        put32(A + 0x38, k.bit28 ? kBit28 | 0x1 : 0x1);
        const size_t lists_before = listed->count();
        spawn(kFighter, k.kind);
        ASSERT_EQ(create->calls().back().a[1], sym::battle_core::body_point_effect_descriptor);
        EXPECT_EQ(create->calls().back().a[0], kFighter);
        expect_vec(vec(kProcess + 0x6C), k.position, "position");
        expect_vec(vec(kProcess + 0x7C), k.second, "second vector");
        EXPECT_EQ(get8(kProcess + 0x78), k.kind);
        const size_t lists = listed->count() - lists_before;
        ASSERT_EQ(lists, k.lists_other ? 2u : 1u);
        if (k.lists_other) EXPECT_EQ(listed->call(lists_before).a[0], kOther);
        EXPECT_EQ(listed->calls().back().a[0], kFighter);
    }
}

TEST_F(BodyPointEffectsTest, TheOpponentOfTheOtherSideIsTheLiveFighter) {
    // The side-B fighter reads its own bit in combatant_b and the live
    // fighter's points.
    put32(B + 0x38, kBit28);
    args({kOther, kList, 0});
    run_at(sym::battle_core::func_803711E8_132BEB8);
    EXPECT_EQ(listed->call(0).a[0], kFighter);
    EXPECT_EQ(points->call(0).a[2], kOwnModel);
    EXPECT_EQ(points->call(0).a[3], 27u);
    EXPECT_EQ(listed->calls().back().a[0], kOther);
}

TEST_F(BodyPointEffectsTest, KindFiveCreatesNothingAndAnEmptyPoolWritesNothing) {
    const auto before = snapshot();
    spawn(kFighter, 0x105);  // only the low byte counts: kind 5
    EXPECT_TRUE(call_log().empty());
    create->returns(0);
    spawn(kFighter, 4);
    EXPECT_EQ(create->count(), 1u);
    expect_only_changed(before, {});
}

TEST_F(BodyPointEffectsTest, BurstSpawnsTheKindsEffectsAtTheirPoints) {
    struct Spawn {
        uint32_t type;
        bool at_second;
        Colours colours;
        uint32_t count, life;
        unsigned scale, last;
    };
    const Colours green = {0x00, 0xE0, 0x40, 0x40, 0x00, 0x00, 0x00, 0x40};
    const Colours teal = {0x00, 0xA0, 0x80, 0xFF, 0x00, 0x00, 0x00, 0x00};
    const std::vector<std::vector<Spawn>> by_kind = {
        {{0, false, {0xFF, 0xA0, 0x00, 0xFF, 0xFF, 0x40, 0x00, 0x00}, 0x0A, 10, 0, 0}},
        {{25, false, green, 3, 10, 1, 1}, {25, true, green, 3, 10, 2, 1}},
        {{17, false, teal, 0x0A, 10, 3, 1}, {17, true, teal, 0x0A, 10, 4, 1}},
        {},
        {{0, false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 0x00, 0x00}, 5, 20, 5, 0},
         {0, false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x50, 0x00, 0x00}, 6, 20, 6, 0},
         {0, false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, 7, 20, 7, 0}},
    };
    const Vec p = {1.0f, 2.0f, 3.0f}, q = {-4.0f, 5.5f, 6.25f};
    for (uint32_t kind = 0; kind < by_kind.size(); kind++) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        at = &fake(sym::common::effect_spawn_at).records_stack(13).returns(kEffect);
        put16(kProcess + 0x4C, 0);
        burst(kind, p, q);
        ASSERT_EQ(at->count(), by_kind[kind].size());
        for (size_t i = 0; i < by_kind[kind].size(); i++) {
            const Spawn& s = by_kind[kind][i];
            const testkit::FakeCall& c = at->call(i);
            const Vec& w = s.at_second ? q : p;
            EXPECT_EQ(c.a[0], kProcess);
            EXPECT_EQ(c.a[1], s.type);
            EXPECT_EQ(game::bits_f32(c.a[2]), w.x);
            EXPECT_EQ(game::bits_f32(c.a[3]), w.y);
            EXPECT_EQ(game::bits_f32(c.stack[0]), w.z);
            for (unsigned b = 0; b < 8; b++) EXPECT_EQ(c.stack[1 + b], s.colours[b]) << "effect " << i;
            EXPECT_EQ(c.stack[9], s.count);
            EXPECT_EQ(c.stack[10], s.life);
            EXPECT_EQ(game::bits_f32(c.stack[11]), 2.0f + s.scale);
            EXPECT_EQ(c.stack[12], s.last);
        }
        EXPECT_EQ(get32(kProcess + 0x1C), sym::battle_core::effect_owner_wait);
        EXPECT_EQ(get16(kProcess + 0x4C), 0u);
    }
}

TEST_F(BodyPointEffectsTest, AKindPastTheTableEndsAtOnceAndKindThreeOnItsNextFrame) {
    burst(5, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(at->count(), 0u);
    EXPECT_EQ(get16(kProcess + 0x4C), 0x8000u);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::battle_core::effect_owner_wait);

    put16(kProcess + 0x4C, 0);
    put16(kProcess + 0x4E, 0);
    burst(3, {0, 0, 0}, {0, 0, 0});
    args({kProcess, 0});
    run_at(get32(kProcess + 0x1C));
    EXPECT_EQ(get32(kProcess + 0x1C), sym::battle_core::func_803711C8_132BE98);
}

TEST_F(BodyPointEffectsTest, PointThirtyTwoEffectAtTheFightersAttachmentPoint) {
    for (uint32_t o = 0x2C; o < 0xB4; o += 4) put32(kProcess + o, 0);
    args({kFighter, kList, 0x207});
    run_at(sym::battle_core::battle_core_faceoff_contact_child);
    ASSERT_EQ(points->count(), 1u);
    EXPECT_EQ(points->call().a[1], kList);
    EXPECT_EQ(points->call().a[2], kOwnModel);
    EXPECT_EQ(points->call().a[3], 32u);
    ASSERT_EQ(create->count(), 1u);
    EXPECT_EQ(create->call().a[0], kFighter);
    EXPECT_EQ(create->call().a[1], sym::battle_core::point32_effect_descriptor);
    expect_vec(vec(kProcess + 0x6C), point_of(32, true, false), "position");
    EXPECT_EQ(get8(kProcess + 0x78), 7u);

    putf(sym::battle_core::point32_effect_scale, 1.75f);
    args({kProcess, 0});
    run_at(sym::battle_core::point32_effect_burst);
    ASSERT_EQ(at->count(), 1u);
    const testkit::FakeCall& c = at->call();
    EXPECT_EQ(c.a[1], 51u);
    EXPECT_EQ(game::bits_f32(c.a[2]), 32.0f);
    const Colours colours = {0xFF, 0xFF, 0x00, 0xFF, 0x1E, 0x90, 0x00, 0x80};
    for (unsigned b = 0; b < 8; b++) EXPECT_EQ(c.stack[1 + b], colours[b]);
    EXPECT_EQ(c.stack[9], 1u);
    EXPECT_EQ(c.stack[10], 20u);
    EXPECT_EQ(game::bits_f32(c.stack[11]), 1.75f);
    EXPECT_EQ(c.stack[12], 2u);
    EXPECT_EQ(get32(kProcess + 0x1C), sym::battle_core::effect_owner_wait);

    create->returns(0);
    const auto before = snapshot();
    args({kFighter, kList, 1});
    run_at(sym::battle_core::battle_core_faceoff_contact_child);
    expect_only_changed(before, {});
}

}  // namespace
