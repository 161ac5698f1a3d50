// The player's ground particles: the start of their process, the ground and
// scene tests, the event frames and the particles of each animation group.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using game::bits_f32;
using game::f32_bits;

class GroundParticlesTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kState = sym::game_state;
    static constexpr uint32_t kProcess = 0x80230000;
    static constexpr uint32_t kLive = 0x80232000, kAnimation = 0x80232200;
    static constexpr uint32_t kPlayerObject = 0x80233000, kModel = 0x80233100;
    static constexpr uint32_t kRows = sym::common::ground_particle_rows;
    static constexpr uint32_t kConstants = sym::common::ground_particle_constants;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kState + 0xDC, kLive);
        put32(kLive + 0x5C, kAnimation);
        put32(kState + 0xE0, kPlayerObject);
        put32(kPlayerObject + 0x2C, kModel);
        putf(kModel + 0x04, 100.0f);
        putf(kModel + 0x08, 20.0f);
        putf(kModel + 0x0C, -50.0f);
        put16(kModel + 0x12, 0x0400);
        put16(kState + 0x04, 77);
        for (uint32_t i = 0; i < 3; i++) {
            putf(kRows + 8 * i, 0.25f * static_cast<float>(i + 1));  // scale
            putf(kRows + 8 * i + 4, 1.0f + static_cast<float>(i));   // height
        }
        for (uint32_t off = 0; off < 0x50; off += 4) putf(kConstants + off, 0.5f + static_cast<float>(off));
        putd(kConstants + 0x10, 1.5);
        putd(kConstants + 0x18, 0.75);
        putd(kConstants + 0x40, 1.25);
        animation(0x1680002, 13, 1.0f);

        probe_ = &fake(sym::common::collision_probe_excl1_hit).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            const bool hit = hits_.empty() ? true : hits_.front();
            if (!hits_.empty()) hits_.pop_front();
            put8(kState + 0x35B, hit ? bits_ : 0);
            c->r2 = hit ? 1 : 0;
        });
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 1;  // no chance comes true unless asked
            if (!draws_.empty()) {
                v = draws_.front();
                draws_.pop_front();
            }
            c->r2 = v;
        });
        // A sine and cosine that tell the angles apart.
        sin_ = &fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(static_cast<uint32_t>(c->r4) & 0x1FFF) / 8192.0f;
        });
        cos_ = &fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = 1.0f - static_cast<float>(static_cast<uint32_t>(c->r4) & 0x1FFF) / 8192.0f;
        });
        spawn_ = &fake(sym::common::particle_spawn).records_stack(14).returns(1);
    }

    void animation(uint32_t id, uint16_t counter, float rate) {
        put32(kAnimation + 0x1C, id);
        put16(kAnimation + 0x20, counter);
        putf(kAnimation + 0x24, rate);
    }
    void frame() { call(sym::common::func_801C8E84_10939D4, {kProcess, sym::process_object_list}); }
    std::vector<uint32_t> draws_made() const {
        std::vector<uint32_t> n;
        for (const auto& c : random_->calls()) n.push_back(c.a[0]);
        return n;
    }
    // The particle kinds spawned, in order (0 puff, 1 kicked).
    std::vector<uint32_t> kinds() const {
        std::vector<uint32_t> k;
        for (const auto& c : spawn_->calls()) k.push_back(c.stack[12]);
        return k;
    }
    float puff_scale(uint32_t i) const { return bits_f32(spawn_->call(i).stack[11]); }

    std::deque<bool> hits_;
    std::deque<uint32_t> draws_;
    uint8_t bits_ = 2;
    testkit::Fake* probe_ = nullptr;
    testkit::Fake* random_ = nullptr;
    testkit::Fake* sin_ = nullptr;
    testkit::Fake* cos_ = nullptr;
    testkit::Fake* spawn_ = nullptr;
};

TEST_F(GroundParticlesTest, StartResetsTheColourBlockMakesThePausableProcessAndGoesOn) {
    fake(sym::common::particle_colour_reset);
    auto& pausable = fake(sym::process_set_pausable);
    auto& go = fake(sym::process_goto);
    call(sym::common::ground_particles_init, {kProcess, sym::process_object_list});
    EXPECT_EQ(call_log(), (std::vector<uint32_t>{sym::common::particle_colour_reset, sym::process_set_pausable,
                                                 sym::process_goto}));
    EXPECT_EQ(pausable.call().a[0], kProcess);
    EXPECT_EQ(go.call().a[0], kProcess);
    EXPECT_EQ(go.call().a[1], sym::common::func_801C8E84_10939D4);
}

TEST_F(GroundParticlesTest, DustOnlyOnDustySurfacesOfTheThreeScenes) {
    struct Case {
        uint16_t scene;
        uint8_t bits;
        bool dust;
    };
    const Case cases[] = {{77, 3, true},  {80, 2, true},  {80, 3, true},  {81, 2, true},
                          {81, 3, false}, {77, 1, false}, {81, 1, false}, {78, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " bits " << int{c.bits});
        put16(kState + 0x04, c.scene);
        bits_ = c.bits;
        const size_t before = spawn_->count();
        const size_t draws = random_->count();
        frame();
        EXPECT_EQ(spawn_->count() - before, c.dust ? 1u : 0u);
        EXPECT_EQ(random_->count() - draws, c.dust ? 1u : 0u);
    }
}

TEST_F(GroundParticlesTest, GroundUnderThePointAheadIsEnoughAndNoneStopsTheFrame) {
    hits_ = {false, true};
    frame();
    ASSERT_EQ(probe_->count(), 2u);
    const auto& under = probe_->call(0);
    EXPECT_EQ(under.f12, 100.0f);
    EXPECT_EQ(under.f14, 20.5f);
    EXPECT_EQ(bits_f32(under.a[2]), -50.0f);
    EXPECT_EQ(bits_f32(under.a[3]), 100.0f);
    EXPECT_EQ(bits_f32(under.stack[0]), 19.0f);
    EXPECT_EQ(bits_f32(under.stack[1]), -50.0f);
    // Yaw 0x400: the fake sine 0.125 and cosine 0.875, 5.0 ahead.
    const auto& ahead = probe_->call(1);
    EXPECT_EQ(ahead.f12, 100.625f);
    EXPECT_EQ(bits_f32(ahead.a[2]), -45.625f);
    EXPECT_EQ(bits_f32(ahead.a[3]), 100.625f);
    EXPECT_EQ(bits_f32(ahead.stack[1]), -45.625f);
    EXPECT_EQ(spawn_->count(), 1u);

    hits_ = {false, false};
    frame();
    EXPECT_EQ(spawn_->count(), 1u);
    EXPECT_EQ(random_->count(), 1u);
}

TEST_F(GroundParticlesTest, EventFramesFollowTheAnimationRate) {
    struct Case {
        float rate;
        uint16_t counter;
        bool puff;
    };
    const Case cases[] = {{1.0f, 13, true},  {1.0f, 12, false}, {2.0f, 26, true},
                          {2.0f, 13, false}, {0.5f, 6, true},   {0.5f, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " at " << c.counter);
        animation(0x1680002, c.counter, c.rate);
        const size_t before = spawn_->count();
        frame();
        EXPECT_EQ(spawn_->count() - before, c.puff ? 1u : 0u);
    }
}

TEST_F(GroundParticlesTest, APuffAndAKickedParticleCarryTheirWholeArgumentLists) {
    animation(0x168003F, 9, 1.0f);
    draws_ = {2};  // row 2: scale 0.75, height 3.0
    frame();
    ASSERT_EQ(kinds(), (std::vector<uint32_t>{1, 0}));
    // Kicked: theta = 0x400 + 0x100 (sine 0.15625, cosine 0.84375), d 3.0, v 0.
    ASSERT_EQ(sin_->count(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(sin_->call().a[0]), 0x500u);
    const auto& kick = spawn_->call(0);
    EXPECT_EQ(kick.f12, static_cast<float>(100.0 + 3.0 * 0.15625));
    EXPECT_EQ(kick.f14, 23.0f);
    EXPECT_EQ(bits_f32(kick.a[2]), static_cast<float>(-50.0 + 3.0 * 0.84375));
    EXPECT_EQ(kick.a[3], f32_bits(0.0f));
    const std::vector<uint32_t> kick_tail = {
        f32_bits(0.0f), f32_bits(0.0f), f32_bits(0.0f),  0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
        0x96,           0xFFFFFFFE,     f32_bits(0.75f), 1,    0};
    EXPECT_EQ(kick.stack, kick_tail);
    // Puff: 3.0 above the player, scale of its event.
    const auto& puff = spawn_->call(1);
    EXPECT_EQ(puff.f12, 100.0f);
    EXPECT_EQ(puff.f14, 23.0f);
    EXPECT_EQ(bits_f32(puff.a[2]), -50.0f);
    EXPECT_EQ(puff.a[3], f32_bits(0.0f));
    const std::vector<uint32_t> puff_tail = {
        f32_bits(0.0f), f32_bits(0.0f), f32_bits(0.0f), 0xA0,       0xA0,           0xA0, 0x80,
        0x80,           0x80,           0x50,           0xFFFFFFFF, f32_bits(8.5f), 0,    0};
    EXPECT_EQ(puff.stack, puff_tail);
}

TEST_F(GroundParticlesTest, KicksMoveOutwardAtTheirSpeed) {
    animation(0x1680040, 8, 1.0f);  // theta = yaw + 0x280, d 3.0, v = the fast speed 1.5
    frame();
    ASSERT_EQ(kinds(), (std::vector<uint32_t>{1}));
    const float s = static_cast<float>(0x680) / 8192.0f;
    const auto& kick = spawn_->call(0);
    EXPECT_EQ(bits_f32(kick.a[3]), static_cast<float>(1.5 * s));
    EXPECT_EQ(bits_f32(kick.stack[1]), static_cast<float>(1.5 * (1.0f - s)));
    EXPECT_EQ(kick.f14, 22.0f);  // row 1: height 2.0
}

TEST_F(GroundParticlesTest, EachAnimationGroupSpawnsItsParticles) {
    struct Case {
        const char* what;
        uint32_t id;
        uint16_t counter;
        std::vector<uint32_t> draws;  // after the row
        std::vector<uint32_t> kinds;
        std::vector<float> puff_scales;
        std::vector<uint32_t> draws_made;  // after the row's 3
    };
    const Case cases[] = {
        {"event and idle puff together", 0x1680015, 10, {0}, {0, 0}, {40.5f, 44.5f}, {30}},
        {"idle puff A, no luck", 0x1680037, 10, {}, {}, {}, {30}},
        {"turn at its second event", 0x168003E, 28, {}, {0}, {4.5f}, {}},
        {"step, left foot", 0x168003F, 15, {}, {1, 0}, {12.5f}, {}},
        {"skid, right with puff", 0x168004E, 18, {}, {1, 0}, {32.5f}, {}},
        {"skid, left out", 0x1680040, 16, {}, {1}, {}, {}},
        {"spin", 0x168004C, 0, {4, 4, 4, 0}, {1, 1, 1, 0}, {48.5f}, {9, 9, 9, 2}},
        {"run below T(5)",
         0x1680051,
         4,
         {0, 1, 2, 3, 4, 0},
         {0, 1, 1, 1, 1, 0},
         {56.5f, 72.5f},
         {2, 32, 32, 32, 32, 30}},
        {"run at T(5): idle B only", 0x168004D, 5, {0}, {0}, {72.5f}, {30}},
        {"dash below T(5)", 0x190006B, 0, {0}, {0, 1, 1, 1, 1}, {52.5f}, {3, 32, 32, 32, 32}},
        {"dash at T(5): nothing", 0x1900045, 5, {}, {}, {}, {}},
        {"0x190006C is no dash", 0x190006C, 0, {0}, {0}, {72.5f}, {30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        animation(c.id, c.counter, 1.0f);
        draws_.assign({1});
        draws_.insert(draws_.end(), c.draws.begin(), c.draws.end());
        const size_t spawned = spawn_->count();
        const size_t drawn = random_->count();
        frame();
        std::vector<uint32_t> k, n;
        std::vector<float> scales;
        for (size_t i = spawned; i < spawn_->count(); i++) {
            k.push_back(spawn_->call(i).stack[12]);
            if (spawn_->call(i).stack[12] == 0) scales.push_back(puff_scale(i));
        }
        for (size_t i = drawn; i < random_->count(); i++) n.push_back(random_->call(i).a[0]);
        EXPECT_EQ(k, c.kinds);
        EXPECT_EQ(scales, c.puff_scales);
        ASSERT_FALSE(n.empty());
        EXPECT_EQ(n.front(), 3u);  // the row comes first
        EXPECT_EQ(std::vector<uint32_t>(n.begin() + 1, n.end()), c.draws_made);
    }
}

TEST_F(GroundParticlesTest, RandomKickAnglesSpreadAroundTheYaw) {
    animation(0x168004C, 0, 1.0f);
    draws_ = {0, 0, 8, 4};
    frame();
    ASSERT_EQ(sin_->count(), 3u);
    EXPECT_EQ(sin_->call(0).a[0] & 0xFFFF, 0x0000u);  // 0x400 + 0 - 0x400
    EXPECT_EQ(sin_->call(1).a[0] & 0xFFFF, 0x0800u);  // 0x400 + 0x800 - 0x400
    EXPECT_EQ(sin_->call(2).a[0] & 0xFFFF, 0x0400u);
}

}  // namespace
