// The bursting spark kind: the slowing rise and the burst into eight pieces,
// the blink, motes and effects by frame, and contact damage by difficulty.
#include "shot_fixture.h"
#include "sym/boot.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kObject = 0x80601100, kSlot = 0x80601200;
constexpr uint32_t kMade = 0x80602000;

class BurstingSparkTest : public shot_fixture::LoggedTest {
protected:
    void SetUp() override {
        LoggedTest::SetUp();
        load_registered_functions();
        k_ = 0.5f;
        spawn_ = &logged(sym::field::field_spawn_object_at, "spawn", 8, [this] { return made_; });
        attach_ = &logged(sym::field::field_attach_object, "attach", 0, [] { return 0u; });
        damage_ = &logged(sym::field::field_damage_on_contact, "damage", 4, [this] { return touch_; });
        effect_ = &logged(sym::companion::field_spawn_effect, "effect", 3, [] { return 0u; });
        mote_ = &logged(sym::spawn_positioned_process, "mote", 14, [] { return 0u; });
        fake(sym::random_below).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("random");
            limits_.push_back(static_cast<uint32_t>(c->r4));
            c->r2 = static_cast<int32_t>(draws_.at(drawn_++ % draws_.size()));
        });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = static_cast<float>(c->r4) / 0x2000; });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = -static_cast<float>(c->r4) / 0x4000; });
        fake_difficulty();
        putf(kProcess + 0x94, 10.0f);
        putf(kProcess + 0x98, 20.0f);
        putf(kProcess + 0x9C, -30.0f);
        putf(kProcess + 0x44, 2.0f);
        put8(kProcess + 0x91, 6);
        put16(kProcess + 0xA2, 0x1234);
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        putd(sym::field::field_spark_rise_factor, 0.75);
        putd(sym::field::field_spark_burst_below, 0.5);
        putf(sym::field::field_spark_piece_rise, 1.25f);
        putd(sym::field::field_spark_mote_divisor, 80.0);
        putd(sym::field::field_spark_mote_base, 0.25);
    }
    uint32_t frame(uint16_t t) {
        log_.clear();
        put16(kProcess + 0x3C, t);
        putf(kProcess + 0x44, 2.0f);
        args({kProcess, kList});
        run_at(sym::field::field_bursting_spark_run);
        return v0();
    }
    std::vector<uint32_t> colours() const {
        std::vector<uint32_t> c;
        for (uint32_t a : {0x48u, 0x49u, 0x4Au, 0x4Cu, 0x4Du, 0x4Eu}) c.push_back(get8(kSlot + a));
        return c;
    }
    std::vector<uint32_t> limits_, draws_{150, 0, 199, 20};
    size_t drawn_ = 0;
    uint32_t made_ = kMade, touch_ = 0;
    testkit::Fake *spawn_, *attach_, *damage_, *effect_, *mote_;
};

using Log = std::vector<std::string>;
using Words = std::vector<uint32_t>;

TEST_F(BurstingSparkTest, FramesBlinkScatterAndLeaveEffectsByTheCounter) {
    const Words dim{0x7F, 0x7F, 0x7F, 0x33, 0x66, 0x26}, full{0xFF, 0xFF, 0xFF, 0x66, 0xCD, 0x4C};
    const Log mote{"random", "random", "random", "random", "mote"};
    struct Case {
        uint16_t t;
        Words colours;
        bool mote, effect;
    };
    const Case cases[] = {{0, dim, true, true},
                          {1, full, false, false},
                          {2, dim, true, false},
                          {4, dim, true, true},
                          {7, full, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(frame(c.t), 1u);
        EXPECT_EQ(get16(kProcess + 0x3C), c.t + 1u);
        EXPECT_EQ(getf(kProcess + 0x44), 1.5f);
        EXPECT_EQ(colours(), c.colours);
        Log want = c.mote ? mote : Log{};
        if (c.effect) want.push_back("effect");
        want.push_back("damage");
        EXPECT_EQ(log_, want);
        EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
        EXPECT_EQ(getf(kSlot + 0x08), 20.0f);
        EXPECT_EQ(getf(kSlot + 0x0C), -30.0f);
    }
    EXPECT_EQ(effect_->call().stack, (Words{bits(0.0f), bits(0.0f), 20}));
    EXPECT_EQ(effect_->call().f12, 10.0f);
    EXPECT_EQ(effect_->call().a[3], bits(0.0f));
}

TEST_F(BurstingSparkTest, MoteScattersWithinOneUnitAndSizesFromTheFourthDraw) {
    frame(0);
    EXPECT_EQ(limits_, (Words{200, 200, 200, 40}));
    const auto& m = mote_->call();
    EXPECT_EQ(m.f12, static_cast<float>(10.0 + 50 / 100.0));
    EXPECT_EQ(m.f14, static_cast<float>(20.0 - 100 / 100.0));
    EXPECT_EQ(m.a[2], bits(static_cast<float>(-30.0 + 99 / 100.0)));
    EXPECT_EQ(m.a[3], bits(0.0f));
    EXPECT_EQ(m.stack, (Words{bits(0.0f), bits(0.0f), bits(0.0f), 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x34, 0x50, 0xFFFFFFFA,
                              bits(static_cast<float>(20 / 80.0 + 0.25)), 9, 0}));
}

TEST_F(BurstingSparkTest, ContactDamageByDifficultyEndsWithAnEffect) {
    struct Case {
        float k;
        uint32_t amount;
    };
    for (const auto& c : {Case{0.5f, 20}, Case{0.3225f, 12}, Case{1.0f, 40}}) {
        SCOPED_TRACE(c.k);
        k_ = c.k;
        const size_t n = damage_->count();
        frame(1);
        const auto& d = damage_->call(n);
        EXPECT_EQ(d.f12, 10.0f);
        EXPECT_EQ(d.f14, 20.0f);
        EXPECT_EQ(d.a[2], bits(-30.0f));
        EXPECT_EQ(d.a[3], bits(0.3f));
        EXPECT_EQ(d.stack, (Words{0x1234, bits(1.0f), bits(1.0f), c.amount}));
    }
    EXPECT_EQ(rows_, (Words{6, 6, 6}));
    touch_ = 1;
    putf(kSlot + 0x04, -1.0f);
    EXPECT_EQ(frame(1), 0u);
    EXPECT_EQ(log_, (Log{"damage", "effect"}));
    EXPECT_EQ(effect_->calls().back().stack, (Words{bits(0.0f), bits(0.0f), 30}));
    EXPECT_EQ(getf(kSlot + 0x04), -1.0f);  // not placed on the ending frame
}

TEST_F(BurstingSparkTest, SlowedRiseBurstsIntoEightPiecesBeforeAnythingElse) {
    putd(sym::field::field_spark_burst_below, 1.5000001);
    put8(kSlot + 0x48, 0x11);
    putf(kSlot + 0x04, -1.0f);
    made_ = 0;
    EXPECT_EQ(frame(0), 0u);  // a piece that cannot be made is skipped
    EXPECT_EQ(spawn_->count(), 8u);
    EXPECT_EQ(attach_->count(), 0u);
    made_ = kMade;
    EXPECT_EQ(frame(0), 0u);
    EXPECT_EQ(getf(kProcess + 0x44), 1.5f);
    EXPECT_EQ(get16(kProcess + 0x3C), 1u);
    Log want;
    for (int i = 0; i < 8; ++i) want.insert(want.end(), {"spawn", "attach"});
    EXPECT_EQ(log_, want);
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto& s = spawn_->call(8 + i);
        const uint32_t a = i * 0x400;
        EXPECT_EQ(s.f12, 10.0f);
        EXPECT_EQ(s.f14, 20.0f);
        EXPECT_EQ(s.a[2], bits(-30.0f));
        EXPECT_EQ(s.a[3], bits(4.0f * static_cast<float>(a) / 0x2000));
        EXPECT_EQ(s.stack, (Words{bits(1.25f), bits(-4.0f * static_cast<float>(a) / 0x4000), 0, 0, 0, 29, 0, 0}));
        EXPECT_EQ(attach_->call(i).a[0], kMade);
        EXPECT_EQ(attach_->call(i).a[1], kProcess);
    }
    EXPECT_EQ(get8(kSlot + 0x48), 0x11u);
    EXPECT_EQ(getf(kSlot + 0x04), -1.0f);
    // At the threshold exactly it does not burst.
    putd(sym::field::field_spark_burst_below, 1.5);
    EXPECT_EQ(frame(1), 1u);
}

}  // namespace
