// The lobbed blast shot: gravity before everything, the silent end out of
// bounds, the direct hit with a fresh serial, the blast at the scene with the
// held serial, the damage amount from the parameter, and the spin while it
// flies on.
#include "shot_fixture.h"

namespace {

using shot_fixture::kList;
using shot_fixture::kProcess;
constexpr uint32_t kObject = 0x80603000, kSlot = 0x80604000;

class BlastShotTest : public shot_fixture::ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        assign_ = &logged(sym::field::field_object_assign_serial, "assign", 0, [] { return 0u; });
        fake(sym::field::field_object_get_serial).does([this](uint8_t*, MipsContext* c) {
            log_.push_back("serial");
            c->r2 = static_cast<int32_t>(get8(static_cast<uint32_t>(c->r4) + 0xAD));
        });
        assign_->does([this](uint8_t*, MipsContext* c) {
            log_.push_back("assign");
            put8(static_cast<uint32_t>(c->r4) + 0xAD, next_serial_);
        });
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        putd(sym::field::field_blast_shot_gravity, 0.125);
        put16(sym::field::field_chaser_burst_sounds, 0x501);
        put16(sym::field::field_chaser_burst_sounds + 2, 0x502);
        put16(sym::field::field_chaser_burst_sounds + 4, 0x503);
        put32(kProcess + 0xA8, 20);
    }
    uint32_t run_shot() {
        log_.clear();
        args({kProcess, kList});
        run_at(sym::field::field_lobbed_blast_shot_run);
        return v0();
    }
    uint8_t next_serial_ = 7;
    testkit::Fake* assign_;
};

using Log = std::vector<std::string>;
using Words = std::vector<uint32_t>;

TEST_F(BlastShotTest, FliesOnSpinningAndFollowingItsPosition) {
    put16(kProcess + 0xA2, 0x1FD0);
    EXPECT_EQ(run_shot(), 1u);
    EXPECT_EQ(log_, (Log{"bounds", "damage", "probe"}));
    EXPECT_EQ(getf(kProcess + 0x44), -0.375f);
    // The probe looks one (already slowed) velocity step ahead.
    EXPECT_EQ(probe_->call().stack, (Words{bits(19.625f), bits(-28.0f)}));
    EXPECT_EQ(get16(kProcess + 0xA2), 0x2Bu);  // 0x1FD0 + 0x5B, wrapped
    EXPECT_EQ(getf(kSlot + 0x04), 10.0f);
    EXPECT_EQ(getf(kSlot + 0x08), 20.0f);
    EXPECT_EQ(getf(kSlot + 0x0C), -30.0f);
    EXPECT_EQ(get_bytes(kSlot + 0x10, 6), (std::vector<uint8_t>{0x01, 0x11, 0x00, 0x2B, 0x03, 0x33}));
    EXPECT_EQ(getf(kProcess + 0x94), 10.0f);  // the object frame moves it, not the routine
    const auto& d = damage_->call();
    EXPECT_EQ(d.a[3], bits(0.6f));
    EXPECT_EQ(d.stack, (Words{0x1FD0, bits(0.5f), bits(1.0f), 30}));
}

TEST_F(BlastShotTest, DirectHitTakesAFreshSerialForItsSound) {
    touch_ = 1;
    put8(kProcess + 0xAD, 2);
    EXPECT_EQ(run_shot(), 0u);
    EXPECT_EQ(log_, (Log{"bounds", "damage", "effect", "assign", "serial", "sound"}));
    EXPECT_EQ(effect_->call().f12, 10.0f);
    EXPECT_EQ(effect_->call().stack, (Words{bits(0.0f), bits(0.0f), 0}));
    EXPECT_EQ(sound_->call().stack.at(0), 0x502u);  // serial 7
    EXPECT_EQ(sound_->call().a[3], bits(400.0f));
    EXPECT_EQ(get16(kProcess + 0xA2), 0x1234u);
}

TEST_F(BlastShotTest, SceneContactBurstsWithTheHeldSerialAndAWideBlast) {
    wall_ = 1;
    struct Case {
        uint8_t serial;
        uint32_t sound;
    };
    for (const Case& c : {Case{0, 0x501}, Case{5, 0x503}, Case{255, 0x501}}) {
        SCOPED_TRACE(c.serial);
        put8(kProcess + 0xAD, c.serial);
        EXPECT_EQ(run_shot(), 0u);
        EXPECT_EQ(log_, (Log{"bounds", "damage", "probe", "effect", "serial", "sound", "damage"}));
        EXPECT_EQ(sound_->calls().back().stack.at(0), c.sound);
        EXPECT_EQ(get8(kProcess + 0xAD), c.serial);
        const auto& blast = damage_->calls().back();
        EXPECT_EQ(blast.a[3], bits(8.0f));
        EXPECT_EQ(blast.f12, 10.0f);
        EXPECT_EQ(blast.stack, (Words{0x1234, bits(0.5f), bits(1.0f), 30}));
    }
    // The blast's own contact report does not matter.
    touch_ = 0;
    EXPECT_EQ(run_shot(), 0u);
    EXPECT_EQ(rows_.back(), 7u);
}

TEST_F(BlastShotTest, DamageIsTheParameterScaledByDifficulty) {
    struct Case {
        int32_t base;
        float k;
        uint32_t amount;
    };
    const Case cases[] = {{20, 1.5f, 30}, {7, 0.5f, 3}, {0, 2.0f, 0}, {-4, 1.0f, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        put32(kProcess + 0xA8, static_cast<uint32_t>(c.base));
        k_ = c.k;
        rows_.clear();
        run_shot();
        EXPECT_EQ(damage_->calls().back().stack.at(3), c.amount);
        EXPECT_EQ(rows_, (Words{7}));
    }
}

TEST_F(BlastShotTest, OutOfBoundsEndsSilentlyAfterGravity) {
    out_ = 1;
    EXPECT_EQ(run_shot(), 0u);
    EXPECT_EQ(log_, (Log{"bounds"}));
    EXPECT_EQ(getf(kProcess + 0x44), -0.375f);
    EXPECT_EQ(getf(kSlot + 0x04), 0.0f);
}

}  // namespace
