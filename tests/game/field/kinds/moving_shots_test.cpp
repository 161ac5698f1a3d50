// The moving shot kinds: the damaging shot's frame order (gate, bounds, trail,
// player contact, wall probe) and its damage amount; the falling spark's
// gravity, blinking colours, particle scatter and its end at a wall.
#include "shot_fixture.h"

namespace {

using shot_fixture::kList;
using shot_fixture::kMade;
using shot_fixture::kProcess;
constexpr uint32_t kObject = 0x80603000, kSlot = 0x80604000;

class MovingShotTest : public shot_fixture::ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        particle_ = &logged(sym::spawn_positioned_process, "particle", 14, [] { return 0u; });
        fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("random");
            bounds_.push_back(static_cast<uint32_t>(c->r4));
            c->r2 = static_cast<int32_t>(draws_.at(bounds_.size() - 1));
        });
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        putf(sym::field::field_damage_shot_knock_up, 3.25f);
        putd(sym::field::field_spark_size_divisor, 8.0);
        putd(sym::field::field_spark_size_base, 0.5);
    }
    uint32_t run(uint32_t at) {
        log_.clear();
        bounds_.clear();
        args({kProcess, kList});
        run_at(at);
        return v0();
    }
    uint32_t shot() { return run(sym::field::field_damage_shot_run); }
    uint32_t spark() { return run(sym::field::field_falling_spark_run); }
    std::vector<uint32_t> colours() {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < 3; ++i) out.push_back(get8(kSlot + 0x48 + i));
        for (uint32_t i = 0; i < 3; ++i) out.push_back(get8(kSlot + 0x4C + i));
        return out;
    }
    std::vector<uint32_t> bounds_, draws_ = {0, 159, 80, 19};
    testkit::Fake* particle_;
};

using Log = std::vector<std::string>;
using Words = std::vector<uint32_t>;

TEST_F(MovingShotTest, ShotFliesLeavingAKind20TrailAndProbingOneStepAhead) {
    EXPECT_EQ(shot(), 1u);
    EXPECT_EQ(log_, (Log{"gate", "bounds", "spawn", "attach", "damage", "probe"}));
    const auto& t = spawn_->call();
    EXPECT_EQ(t.f12, 10.0f);
    EXPECT_EQ(t.f14, 20.0f);
    EXPECT_EQ(t.a[2], bits(-30.0f));
    EXPECT_EQ(t.stack, (Words{0, 0, 0x111, 0x1234, 0x333, 20, 0, 0}));
    EXPECT_EQ(attach_->call().a[0], kMade);
    EXPECT_EQ(attach_->call().a[1], kProcess);
    const auto& p = probe_->call();
    EXPECT_EQ(p.a[3], bits(11.5f));
    EXPECT_EQ(p.stack, (Words{bits(19.75f), bits(-28.0f)}));
    EXPECT_EQ(getf(kProcess + 0x94), 10.0f);
}

TEST_F(MovingShotTest, ShotDamageScalesByAreaAndDifficulty) {
    struct Case {
        uint32_t scene;
        float k;
        uint32_t amount;
    };
    const Case cases[] = {
        {27, 1.0f, 25}, {20, 1.0f, 25}, {9, 2.0f, 10}, {57, 1.5f, 82}, {0x10039, 1.0f, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        scene_ = c.scene;
        k_ = c.k;
        rows_.clear();
        shot();
        const auto& d = damage_->calls().back();
        EXPECT_EQ(d.stack, (Words{0x1234, bits(3.25f), bits(0.5f), c.amount}));
        EXPECT_EQ(d.a[3], bits(1.5f));
        EXPECT_EQ(rows_, (Words{7}));
    }
}

TEST_F(MovingShotTest, ShotEndsAtThePlayerOrAWallAfterItsTrail) {
    touch_ = 1;
    EXPECT_EQ(shot(), 0u);
    EXPECT_EQ(log_, (Log{"gate", "bounds", "spawn", "attach", "damage", "effect", "sound"}));
    EXPECT_EQ(effect_->call().stack, (Words{bits(0.0f), bits(0.0f), 1}));
    EXPECT_EQ(sound_->call().a[3], bits(400.0f));
    EXPECT_EQ(sound_->call().stack.at(0), 0x3CEu);
    touch_ = 0;
    wall_ = 1;
    made_ = 0;
    EXPECT_EQ(shot(), 0u);
    EXPECT_EQ(log_, (Log{"gate", "bounds", "spawn", "damage", "probe", "sound"}));
    EXPECT_EQ(sound_->calls().back().stack.at(0), 0x3CEu);
}

TEST_F(MovingShotTest, ShotEndsSilentlyWhenGatedOrOutOfBounds) {
    gate_on_ = 1;
    EXPECT_EQ(shot(), 0u);
    EXPECT_EQ(log_, (Log{"gate"}));
    gate_on_ = 0;
    out_ = 1;
    EXPECT_EQ(shot(), 0u);
    EXPECT_EQ(log_, (Log{"gate", "bounds"}));
}

TEST_F(MovingShotTest, SparkFallsBlinksAndScattersOnEvenFrames) {
    put16(kProcess + 0x3C, 4);
    EXPECT_EQ(spark(), 1u);
    EXPECT_EQ(get16(kProcess + 0x3C), 5u);
    EXPECT_EQ(getf(kProcess + 0x44), -0.5f);
    EXPECT_EQ(colours(), (Words{0x7F, 0x7F, 0x7F, 0x33, 0x66, 0x26}));
    EXPECT_EQ(log_, (Log{"bounds", "random", "random", "random", "random", "particle", "probe"}));
    EXPECT_EQ(bounds_, (Words{160, 160, 160, 20}));
    const auto& q = particle_->call();
    EXPECT_EQ(q.f12, static_cast<float>(10.0 - 0.8));
    EXPECT_EQ(q.f14, static_cast<float>(20.0 + 0.79));
    EXPECT_EQ(q.a[2], bits(-30.0f));
    EXPECT_EQ(q.a[3], bits(0.0f));
    EXPECT_EQ(q.stack, (Words{bits(0.0f), bits(0.0f), bits(0.0f), 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x34, 0x78, 0xFFFFFFFA,
                              bits(static_cast<float>(19 / 8.0 + 0.5)), 9, 0}));
    EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot + 0x08), 20.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -30.0f);
    // Odd frame: full brightness, no particle; the fall keeps speeding up.
    EXPECT_EQ(spark(), 1u);
    EXPECT_EQ(colours(), (Words{0xFF, 0xFF, 0xFF, 0x66, 0xCD, 0x4C}));
    EXPECT_EQ(log_, (Log{"bounds", "probe"}));
    EXPECT_EQ(getf(kProcess + 0x44), -0.75f);
    EXPECT_EQ(probe_->calls().back().stack.at(0), bits(19.25f));
}

TEST_F(MovingShotTest, SparkEndsAtAWallLeavingAKind30ObjectOrOutOfBounds) {
    put16(kProcess + 0x3C, 1);
    wall_ = 1;
    EXPECT_EQ(spark(), 0u);
    EXPECT_EQ(log_, (Log{"bounds", "probe", "spawn", "attach", "sound"}));
    EXPECT_EQ(spawn_->call().stack, (Words{bits(0.0f), bits(0.0f), 0, 0, 0, 30, 0, 0}));
    EXPECT_EQ(sound_->call().stack.at(0), 0x317u);
    EXPECT_EQ(getf(kSlot + 0x04), 0.0f);  // not moved in the frame it hits
    made_ = 0;
    put16(kProcess + 0x3C, 1);
    EXPECT_EQ(spark(), 0u);
    EXPECT_EQ(log_, (Log{"bounds", "probe", "spawn"}));
    out_ = 1;
    EXPECT_EQ(spark(), 0u);
    EXPECT_EQ(log_, (Log{"bounds"}));  // an even frame, but no particle outside the bounds
    EXPECT_EQ(colours(), (Words{0x7F, 0x7F, 0x7F, 0x33, 0x66, 0x26}));
}

}  // namespace
