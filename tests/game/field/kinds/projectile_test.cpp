// The projectile kind: the order of its frame (bounds, trail, player contact,
// wall probe), the damage amount by area and difficulty, the objects it leaves
// and what it spawns and plays when it ends.
#include "shot_fixture.h"

namespace {

using shot_fixture::kList;
using shot_fixture::kMade;
using shot_fixture::kProcess;
constexpr uint32_t kContact = sym::game_state + 0x380;

class ProjectileTest : public shot_fixture::ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        flash_ = &logged(sym::spawn_positioned_process, "flash", 14, [] { return 0u; });
        fake(sym::location_number_get).does([this](uint8_t*, MipsContext* c) { c->r2 = scene_; });
        fake(sym::field::field_value_for_difficulty).does([this](uint8_t*, MipsContext* c) {
            rows_.push_back(static_cast<uint32_t>(c->r4));
            c->f0.fl = k_;
        });
        putf(sym::field::field_projectile_knock_up, 3.25f);
        putf(sym::field::field_projectile_flash_size, 0.75f);
        putf(kContact, 11.0f);
        putf(kContact + 4, 19.5f);
        putf(kContact + 8, -28.0f);
    }
    uint32_t frame() {
        log_.clear();
        args({kProcess, kList});
        run_at(sym::field::field_projectile_behaviour);
        return v0();
    }
    testkit::Fake* flash_;
};

using Log = std::vector<std::string>;

TEST_F(ProjectileTest, FreeFlightLeavesATrailAndProbesOneStepAhead) {
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(log_, (Log{"bounds", "gate", "spawn", "attach", "damage", "probe"}));
    EXPECT_EQ(outside_->call().f12, 10.0f);
    EXPECT_EQ(outside_->call().a[2], bits(-30.0f));
    const auto& t = spawn_->call();
    EXPECT_EQ(t.f12, 10.0f);
    EXPECT_EQ(t.f14, 20.0f);
    EXPECT_EQ(t.a[2], bits(-30.0f));
    EXPECT_EQ(t.a[3], bits(0.0f));
    EXPECT_EQ(t.stack, (std::vector<uint32_t>{0, 0, 0x111, 0x1234, 0x333, 3, 0, 0}));
    EXPECT_EQ(attach_->call().a[0], kMade);
    EXPECT_EQ(attach_->call().a[1], kProcess);
    const auto& p = probe_->call();
    EXPECT_EQ(p.f12, 10.0f);
    EXPECT_EQ(p.f14, 20.0f);
    EXPECT_EQ(p.a[2], bits(-30.0f));
    EXPECT_EQ(p.a[3], bits(11.5f));
    EXPECT_EQ(p.stack, (std::vector<uint32_t>{bits(19.75f), bits(-28.0f)}));
    // The routine never moves the object itself.
    EXPECT_EQ(getf(kProcess + 0x94), 10.0f);
}

TEST_F(ProjectileTest, ContactDamageScalesByAreaAndDifficulty) {
    struct Case {
        uint32_t scene;
        float k;
        uint32_t amount;
    };
    const Case cases[] = {
        {57, 1.5f, 82},           // 55 x 1.5 = 82.5, truncated
        {0x10039, 1.0f, 55},      // the scene is taken as 16 bits
        {9, 2.0f, 10},            // area 0
        {130, 0.5f, 67},          // 135 x 0.5 = 67.5
        {57, -1.0f, 0xFFFFFFFF},  // a negative product
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        scene_ = c.scene;
        k_ = c.k;
        rows_.clear();
        const size_t n = damage_->count();
        frame();
        ASSERT_EQ(damage_->count(), n + 1);
        const auto& d = damage_->call(n);
        EXPECT_EQ(d.stack, (std::vector<uint32_t>{0x1234, bits(3.25f), bits(0.5f), c.amount}));
        EXPECT_EQ(d.a[3], bits(1.5f));
        EXPECT_EQ(d.f12, 10.0f);
        EXPECT_EQ(rows_, (std::vector<uint32_t>{7}));
    }
}

TEST_F(ProjectileTest, PlayerContactEndsWithEffectFlashAndSoundAfterTheTrail) {
    touch_ = 1;
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(log_, (Log{"bounds", "gate", "spawn", "attach", "damage", "effect", "flash", "sound"}));
    EXPECT_EQ(probe_->count(), 0u);
    const auto& e = effect_->call();
    EXPECT_EQ(e.f12, 10.0f);
    EXPECT_EQ(e.a[3], bits(0.0f));
    EXPECT_EQ(e.stack, (std::vector<uint32_t>{bits(0.0f), bits(0.0f), 1}));
    const auto& f = flash_->call();
    EXPECT_EQ(f.f14, 20.0f);
    EXPECT_EQ(f.a[2], bits(-30.0f));
    EXPECT_EQ(f.a[3], bits(0.0f));
    EXPECT_EQ(f.stack, (std::vector<uint32_t>{bits(0.0f), bits(0.0f), bits(0.0f), 212, 212, 212, 128, 128, 128, 160,
                                              0xFFFFFFFE, bits(0.75f), 4, 0}));
    const auto& s = sound_->call();
    EXPECT_EQ(s.a[3], bits(400.0f));
    EXPECT_EQ(s.stack.at(0), 0x3CEu);
}

TEST_F(ProjectileTest, WallEndsWithSoundAndAnObjectAtTheContactPoint) {
    wall_ = 1;
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(log_, (Log{"bounds", "gate", "spawn", "attach", "damage", "probe", "sound", "spawn", "attach"}));
    EXPECT_EQ(sound_->call().stack.at(0), 0x3CEu);
    EXPECT_EQ(sound_->call().f12, 10.0f);
    const auto& w = spawn_->call(1);
    EXPECT_EQ(w.f12, 11.0f);
    EXPECT_EQ(w.f14, 19.5f);
    EXPECT_EQ(w.a[2], bits(-28.0f));
    EXPECT_EQ(w.stack, (std::vector<uint32_t>{bits(0.0f), bits(0.0f), 0x1800, 0, 0, 5, 0, 0}));
}

TEST_F(ProjectileTest, BoundsGateAndFailedSpawns) {
    out_ = 1;
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(log_, (Log{"bounds"}));
    out_ = 0;
    gate_on_ = 1;
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(log_, (Log{"bounds", "gate", "damage", "probe"}));
    gate_on_ = 0;
    made_ = 0;
    wall_ = 1;
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(log_, (Log{"bounds", "gate", "spawn", "damage", "probe", "sound", "spawn"}));
    // A standing object probes from a point to itself.
    putf(kProcess + 0x40, 0.0f);
    putf(kProcess + 0x44, 0.0f);
    putf(kProcess + 0x48, 0.0f);
    wall_ = 0;
    EXPECT_EQ(frame(), 1u);
    const auto& p = probe_->calls().back();
    EXPECT_EQ(p.a[3], bits(10.0f));
    EXPECT_EQ(p.stack, (std::vector<uint32_t>{bits(20.0f), bits(-30.0f)}));
}

}  // namespace
