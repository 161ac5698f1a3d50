// The kind actors' body extents and the battle wall push-out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

constexpr uint32_t kProcess = 0x80240000, kList = 0x80240100, kAnim = 0x80240200;
constexpr uint32_t kObjects = 0x80241000, kModels = 0x80243000;
constexpr uint32_t kParts = 26;

class BodyExtentsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x5C, kAnim);
        for (uint32_t i = 0; i < kParts; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + 0x2C, model(i));
            put32(object(i) + 0x1C, 1);
            // The attachment point a part stands for: x = 100 + i.
            putf(model(i) + 0xA4, 100.0f + static_cast<float>(i));
        }
        put32(object(0) + 0x18, kProcess);
        sin_ = &fake(sym::angle_sin).returns_f(0.0f);
        cos_ = &fake(sym::angle_cos).returns_f(1.0f);
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    }
    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t model(uint32_t i) { return kModels + 0x100 * i; }
    float extent(uint32_t off) const { return getf(kAnim + off); }

    testkit::Fake *sin_ = nullptr, *cos_ = nullptr;
};

TEST_F(BodyExtentsTest, MinMaxWidensOneSide) {
    constexpr uint32_t kMax = 0x80250000, kMin = 0x80250004;
    struct Case {
        float max, min, v, max_after, min_after;
    } cases[] = {
        {1, -1, 2, 2, -1}, {1, -1, -3, 1, -3}, {1, -1, 1, 1, -1},
        {1, -1, 0, 1, -1}, {1, 5, 3, 3, 5},  // above the maximum: the minimum is not tested
    };
    for (const auto& c : cases) {
        putf(kMax, c.max);
        putf(kMin, c.min);
        ctx()->f12.fl = c.v;
        args({0, kMax, kMin});
        run_at(sym::common::minmax_update);
        EXPECT_EQ(getf(kMax), c.max_after);
        EXPECT_EQ(getf(kMin), c.min_after);
    }
}

TEST_F(BodyExtentsTest, PointTurnsIntoTheBodyFrameAndFlagWidensTheRest) {
    putf(kAnim + 0xA4, 10.0f);
    putf(kAnim + 0xAC, 10.0f);
    auto add = [&](float x, float y, float z, float s, float c, uint32_t flag) {
        call(sym::common::body_extents_add_point,
             {f32_bits(x), f32_bits(y), f32_bits(z), kAnim, f32_bits(s), f32_bits(c), flag});
    };
    // Unturned: u = dx, w = dz; unflagged points leave height and the flagged group alone.
    add(13.0f, 7.0f, 8.0f, 0.0f, 1.0f, 0x100);
    EXPECT_EQ(extent(0xB0), 3.0f);
    EXPECT_EQ(extent(0xBC), 0.0f);
    EXPECT_EQ(extent(0xB8), 0.0f);
    EXPECT_EQ(extent(0xC4), -2.0f);
    for (uint32_t off = 0xC8; off < 0xE0; off += 4) EXPECT_EQ(extent(off), 0.0f) << off;
    // A quarter turn (s = 1, c = 0): u = dz, w = -dx.
    add(6.0f, -4.0f, 15.0f, 1.0f, 0.0f, 1);
    EXPECT_EQ(extent(0xB0), 5.0f);
    EXPECT_EQ(extent(0xB8), 4.0f);
    EXPECT_EQ(extent(0xC8), 5.0f);   // flagged u
    EXPECT_EQ(extent(0xD0), 4.0f);   // flagged w
    EXPECT_EQ(extent(0xD8), -4.0f);  // height minimum
    EXPECT_EQ(extent(0xCC), 0.0f);
}

class BodyComputeTest : public BodyExtentsTest {
protected:
    struct Added {
        float x;
        uint32_t flag;
    };
    void SetUp() override {
        BodyExtentsTest::SetUp();
        put16(kAnim + 0x0C, 10);
        put16(model(0) + 0x12, 0x0123);
        for (uint32_t off = 0xB0; off < 0xE0; off += 4) putf(kAnim + off, 9.0f);
        for (uint32_t i = 7; i < kParts; i++) put8(object(i) + 0x22, 1);
        // A part's position: x = index.
        fake(sym::model_get_point_position).does([this](uint8_t*, MipsContext* c) {
            const uint32_t out = static_cast<uint32_t>(c->r4);
            putf(out, static_cast<float>(c->r7));
            putf(out + 4, 0.0f);
            putf(out + 8, 0.0f);
        });
        add_ = &fake(sym::common::body_extents_add_point).records_stack(3).does([this](uint8_t*, MipsContext* c) {
            const game::Guest g(rdram(), c);
            added_.push_back({bits_f32(g.a0()), g.arg(6)});
        });
        flag_ = &fake(sym::battle_flag_get).returns(0);
        contact_ = &fake(sym::battle::battle_actor_extents_from_box);
    }
    void compute() { call(sym::common::attachment_follow_step, {kList, kAnim}); }

    std::vector<Added> added_;
    testkit::Fake *add_ = nullptr, *flag_ = nullptr, *contact_ = nullptr;
};

TEST_F(BodyComputeTest, AddsCountedPartsAttachmentPointsAndFixedParts) {
    put8(object(8) + 0x22, 0);
    put32(object(8) + 0x1C, 0);  // not counted: its placement is not looked at
    compute();
    for (uint32_t off = 0xB0; off < 0xE0; off += 4) EXPECT_EQ(extent(off), 0.0f) << off;
    // The turn back by the yaw.
    EXPECT_EQ(sin_->call().a[0] & 0x1FFF, (0x2000u - 0x123u) & 0x1FFF);
    EXPECT_EQ(cos_->call().a[0] & 0x1FFF, (0x2000u - 0x123u) & 0x1FFF);
    const std::vector<std::pair<float, uint32_t>> want = {{7, 1},   {9, 0},   {26, 1},  {27, 1},  {109, 0},
                                                          {112, 0}, {115, 0}, {118, 0}, {106, 1}, {101, 1}};
    ASSERT_EQ(added_.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(added_[i].x, want[i].first) << i;
        EXPECT_EQ(added_[i].flag, want[i].second) << i;
    }
    EXPECT_EQ(add_->call().a[3], kAnim);
    EXPECT_EQ(bits_f32(add_->call().stack[0]), 0.0f);
    EXPECT_EQ(bits_f32(add_->call().stack[1]), 1.0f);
}

TEST_F(BodyComputeTest, ManyPartsAddTheLastFixedPart) {
    put16(kAnim + 0x0C, 24);
    compute();
    ASSERT_EQ(added_.size(), 17u + 2u + 7u);
    for (uint32_t i = 7; i < 24; i++) {
        const bool unflagged = i == 9 || i == 12 || i == 15 || i == 18 || (i >= 19 && i <= 21);
        EXPECT_EQ(added_[i - 7].flag, unflagged ? 0u : 1u) << i;
    }
    EXPECT_EQ(added_.back().x, 124.0f);
    EXPECT_EQ(added_.back().flag, 0u);
}

TEST_F(BodyComputeTest, PartWithoutPlacementClearsAndStops) {
    put32(object(9) + 0x1C, 0);
    flag_->returns(1);
    put8(sym::battle_phase, 3);
    compute();
    EXPECT_EQ(added_.size(), 2u);  // parts 7 and 8, then the unplaced part 9 stops
    for (uint32_t off = 0xB0; off < 0xE0; off += 4) EXPECT_EQ(extent(off), 0.0f) << off;
    EXPECT_EQ(contact_->count(), 0u);
}

TEST_F(BodyComputeTest, BattleHookByFlagSideAndPhase) {
    constexpr uint32_t kOther = 0x80250000;
    struct Case {
        uint32_t flag;
        uint8_t side, phase;
        uint32_t live;
        bool hook;
    } cases[] = {
        {1, 0, 1, kProcess, true},  {1, 3, 13, kOther, true},   {0, 0, 5, kProcess, false},  {2, 0, 5, kProcess, false},
        {1, 4, 5, kProcess, false}, {1, 0, 0, kProcess, false}, {1, 0, 14, kProcess, false},
    };
    size_t hooks = 0;
    for (const auto& c : cases) {
        flag_->returns(c.flag);
        put8(kAnim + 0x74, c.side);
        put8(sym::battle_phase, c.phase);
        put32(sym::game_state + 0xDC, c.live);
        put8(sym::combatant_a + 0x392, 0);
        put8(sym::combatant_b + 0x392, 0);
        compute();
        const uint32_t record = c.live == kProcess ? sym::combatant_a : sym::combatant_b;
        const uint32_t spare = c.live == kProcess ? sym::combatant_b : sym::combatant_a;
        EXPECT_EQ(get8(record + 0x392), c.hook ? 6u : 0u) << c.phase;
        EXPECT_EQ(get8(spare + 0x392), 0u);
        if (c.hook) {
            ASSERT_EQ(contact_->count(), ++hooks);
            EXPECT_EQ(contact_->call(hooks - 1).a[0], kProcess);
            EXPECT_EQ(contact_->call(hooks - 1).a[1], kList);
        }
    }
    EXPECT_EQ(contact_->count(), hooks);
}

class PushOutTest : public BodyExtentsTest {
protected:
    struct Probe {
        float from[3], to[3];
    };
    void SetUp() override {
        BodyExtentsTest::SetUp();
        put8(sym::battle_phase, 5);
        putf(kAnim + 0xA4, 10.0f);
        putf(kAnim + 0xA8, 2.0f);
        putf(kAnim + 0xAC, 20.0f);
        putf(kAnim + 0xB0, 4.0f);
        putf(kAnim + 0xBC, -2.0f);
        putf(kAnim + 0xB8, 3.0f);
        putf(kAnim + 0xC4, -1.0f);
        putf(model(0) + 4, 11.0f);
        putf(model(0) + 8, 2.5f);
        putf(model(0) + 12, 21.0f);
        putf(sym::common::body_push_near_divisor, 0.5f);
        putd(sym::common::body_push_back_distance, 2.0);
        fake(sym::collision_probe_excl1).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            const game::Guest g(rdram(), c);
            const size_t k = probes_.size();
            probes_.push_back(
                {{c->f12.fl, c->f14.fl, bits_f32(g.a2())}, {bits_f32(g.a3()), bits_f32(g.arg(4)), bits_f32(g.arg(5))}});
            c->r2 = 0;
            if (k >= contacts_.size() || !contacts_[k].hit) return;
            // The contact point lies the given offset from the probe's start.
            for (int i = 0; i < 3; i++) putf(sym::game_state + 0x380 + 4 * i, probes_[k].from[i] + contacts_[k].d[i]);
            c->r2 = 1;
        });
    }
    uint32_t push() { return call(sym::common::battle_contact_step, {kProcess, kList}); }
    void expect_model(float x, float y, float z) {
        EXPECT_EQ(getf(model(0) + 4), x);
        EXPECT_EQ(getf(model(0) + 8), y);
        EXPECT_EQ(getf(model(0) + 12), z);
    }

    struct Contact {
        bool hit;
        float d[3];
    };
    std::vector<Contact> contacts_;
    std::vector<Probe> probes_;
};

TEST_F(PushOutTest, ProbesTheFourSidesFromTheCentre) {
    EXPECT_EQ(push(), 0u);
    ASSERT_EQ(probes_.size(), 4u);
    // (u, w) of the sides: (4, 1), (-2, 1), (1, 3), (1, -1); unturned, x = u and z = w.
    const float offsets[4][2] = {{4, 1}, {-2, 1}, {1, 3}, {1, -1}};
    for (size_t k = 0; k < 4; k++) {
        EXPECT_EQ(probes_[k].from[0], 10.0f + offsets[k][0]) << k;
        EXPECT_EQ(probes_[k].from[1], 7.0f);
        EXPECT_EQ(probes_[k].from[2], 20.0f + offsets[k][1]) << k;
        EXPECT_EQ(probes_[k].to[0], 11.0f + offsets[k][0]) << k;
        EXPECT_EQ(probes_[k].to[1], 7.5f);
        EXPECT_EQ(probes_[k].to[2], 21.0f + offsets[k][1]) << k;
    }
    expect_model(11.0f, 2.5f, 21.0f);
}

TEST_F(PushOutTest, EarlyBattlePhaseDoesNotProbe) {
    put8(sym::battle_phase, 4);
    contacts_ = {{true, {3, 4, 0}}};
    EXPECT_EQ(push(), 0u);
    EXPECT_TRUE(probes_.empty());
    expect_model(11.0f, 2.5f, 21.0f);
}

TEST_F(PushOutTest, FarthestContactMovesTheModelBack) {
    // Side 1 reaches 5 (3-4-0) and side 3 as far; the earlier side is kept.
    contacts_ = {{false, {}}, {true, {3, 4, 0}}, {true, {1, 1, 1}}, {true, {0, 0, 5}}};
    EXPECT_EQ(push(), 1u);
    // k = 1 - 2 / 5 = 0.6.
    const auto k = static_cast<float>(1.0 - 2.0 / 5.0);
    expect_model(k * 3.0f + 10.0f, k * 4.0f + 2.0f, k * 0.0f + 20.0f);
}

TEST_F(PushOutTest, NearContactUsesTheFixedDivisor) {
    contacts_ = {{true, {0.5f, 0.0f, 0.0f}}};
    EXPECT_EQ(push(), 1u);
    const auto k = static_cast<float>(1.0 - 2.0 / 0.5);  // -3
    expect_model(k * 0.5f + 10.0f, 2.0f, 20.0f);
}

TEST_F(PushOutTest, ContactAtTheStartPutsTheModelOnTheCentre) {
    contacts_ = {{true, {0, 0, 0}}};
    EXPECT_EQ(push(), 1u);
    expect_model(10.0f, 2.0f, 20.0f);
}

}  // namespace
