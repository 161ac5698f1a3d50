// The breakable object kinds: standing and landing (with the thud of a hard
// landing), falling under gravity up to its top speed, the flags that turn
// gravity or the second display object off, strikes on a byte of hit points,
// the eight-frame break, the fall out of the field and the colour pulse.
#include "shot_fixture.h"
#include "sym/boot.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000;
constexpr uint32_t kObject0 = 0x80603000, kObject1 = 0x80603100, kSlot0 = 0x80604000, kSlot1 = 0x80604100;
constexpr uint32_t kStriker = 0x80607000;

class BreakableObjectTest : public shot_fixture::LoggedTest {
protected:
    void SetUp() override {
        LoggedTest::SetUp();
        load_registered_functions();
        probe_ = &logged(sym::collision_probe_excl5, "probe", 2, [this] { return ground_; });
        logged(sym::field::field_object_offset_point, "strike", 0, [this] { return striker_; });
        release_ = &logged(sym::field::field_release_listed_object, "release", 0, [] { return 1u; });
        register_ = &logged(sym::field::field_actor_register, "register", 0, [] { return 0u; });
        sound_ = &logged(sym::field::field_play_positional_sound, "sound", 1, [] { return 0u; });
        effect_ = &logged(sym::companion::field_spawn_effect, "effect", 3, [] { return 0u; });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = static_cast<float>(c->r4) / 0x2000; });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = -static_cast<float>(c->r4) / 0x2000; });
        put32(kProcess + 0x2C, 0x8801);
        put32(kProcess + 0x74, 0x80650000);
        putf(kProcess + 0x94, 10.0f);
        putf(kProcess + 0x98, 20.0f);
        putf(kProcess + 0x9C, -30.0f);
        put16(kProcess + 0xA0, 0x111);
        put16(kProcess + 0xA2, 0x1234);
        put16(kProcess + 0xA4, 0x333);
        put8(kProcess + 0x90, 2);
        put8(kProcess + 0x91, 26);
        put8(kProcess + 0xB0, 3);
        put32(kList, kObject0);
        put32(kList + 4, kObject1);
        put32(kObject0 + 0x30, kSlot0);
        put32(kObject1 + 0x30, kSlot1);
        put8(kObject0 + 0x22, 1);
        put8(kObject1 + 0x22, 1);
        put8(kSlot1 + 0x49, 0x77);
        for (uint32_t i = 0; i < 4; ++i) putf(sym::field::field_breakable_effect_heights + 4 * i, 9.0f);
        putf(sym::field::field_breakable_effect_heights + 8, 1.5f);  // kind 26
        putd(sym::field::field_breakable_landing_depth, 0.5);
        putd(sym::field::field_breakable_gravity, 0.25);
        putf(sym::game_state + 0x384, 18.0f);
    }
    uint32_t frame(uint16_t t = 1) {
        log_.clear();
        put16(kProcess + 0x3C, t);
        args({kProcess, kList});
        run_at(sym::field::field_breakable_object);
        return v0();
    }
    std::vector<float> slot_pos(uint32_t slot) const {
        return {getf(slot + 0x04), getf(slot + 0x08), getf(slot + 0x0C)};
    }

    uint32_t ground_ = 1, striker_ = 0;
    testkit::Fake *probe_, *release_, *register_, *sound_, *effect_;
};

using Log = std::vector<std::string>;
using Words = std::vector<uint32_t>;
using Floats = std::vector<float>;

TEST_F(BreakableObjectTest, StandingFrameSettlesOnTheGroundAndCopiesItsPlace) {
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(log_, (Log{"probe", "strike"}));
    const auto& p = probe_->call();
    EXPECT_EQ(p.f12, 10.0f);
    EXPECT_EQ(p.f14, 20.0f);
    EXPECT_EQ(p.a[2], bits(-30.0f));
    EXPECT_EQ(p.a[3], bits(10.0f));
    EXPECT_EQ(p.stack, (Words{bits(19.5f), bits(-30.0f)}));
    EXPECT_EQ(getf(kProcess + 0x98), 18.0f);
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(get16(kProcess + 0x3C), 2u);
    for (const uint32_t slot : {kSlot0, kSlot1}) {
        EXPECT_EQ(slot_pos(slot), (Floats{10.0f, 18.0f, -30.0f}));
        EXPECT_EQ(get16(slot + 0x10), 0x111u);
        EXPECT_EQ(get16(slot + 0x12), 0x1234u);
        EXPECT_EQ(get16(slot + 0x14), 0x333u);
    }
    EXPECT_EQ((Floats{getf(kProcess + 0x78), getf(kProcess + 0x7C), getf(kProcess + 0x80)}),
              (Floats{10.0f, 18.0f, -30.0f}));
    EXPECT_EQ((Words{get16(kProcess + 0x84), get16(kProcess + 0x86), get16(kProcess + 0x88)}),
              (Words{0x111, 0x1234, 0x333}));
}

TEST_F(BreakableObjectTest, SecondObjectPulsesRedAndBlueWithTheTimer) {
    struct Case {
        uint16_t t;
        uint32_t red, blue;
    };
    // Phase 50 t, masked to a turn: 0, 200 and 10000 & 0x1FFF = 1808.
    const Case cases[] = {{0, 128, 128}, {4, 124, 131}, {200, 99, 156}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        frame(c.t);
        EXPECT_EQ(get8(kSlot1 + 0x48), c.red);
        EXPECT_EQ(get8(kSlot1 + 0x49), 0x77u);
        EXPECT_EQ(get8(kSlot1 + 0x4A), c.blue);
    }
}

TEST_F(BreakableObjectTest, UnsupportedObjectFallsFasterUpToFourPerFrame) {
    ground_ = 0;
    struct Case {
        float vy, after;
    };
    const Case cases[] = {{0.0f, -0.25f}, {-3.875f, -4.125f}, {-4.0f, -4.0f}, {-6.0f, -6.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vy);
        putf(kProcess + 0x44, c.vy);
        EXPECT_EQ(frame(), 1u);
        EXPECT_EQ(log_, (Log{"probe", "strike"}));
        EXPECT_EQ(probe_->calls().back().f14, 20.0f - c.vy);  // from about last frame's height
        EXPECT_EQ(getf(kProcess + 0x44), c.after);
        EXPECT_EQ(getf(kProcess + 0x98), 20.0f);
    }
}

TEST_F(BreakableObjectTest, HardLandingThudsWhereItFellFrom) {
    struct Case {
        float vy;
        bool thud;
    };
    const Case cases[] = {{-1.9f, false}, {-2.0f, true}, {-4.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vy);
        putf(kProcess + 0x98, 20.0f);
        putf(kProcess + 0x44, c.vy);
        frame();
        EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
        EXPECT_EQ(getf(kProcess + 0x98), 18.0f);
        if (!c.thud) {
            EXPECT_EQ(log_, (Log{"probe", "strike"}));
            continue;
        }
        EXPECT_EQ(log_, (Log{"probe", "sound", "effect", "strike"}));
        EXPECT_EQ(sound_->calls().back().f14, 20.0f);
        EXPECT_EQ(sound_->calls().back().a[3], bits(400.0f));
        EXPECT_EQ(sound_->calls().back().stack, (Words{0x1FE}));
        EXPECT_EQ(effect_->calls().back().f14, 20.0f);
        EXPECT_EQ(effect_->calls().back().stack, (Words{bits(0.0f), bits(0.0f), 0x1F}));
    }
}

TEST_F(BreakableObjectTest, FlagsTurnOffGravityOrTheSecondObjectWithItsPulseAndHits) {
    ground_ = 0;
    striker_ = kStriker;
    put8(kProcess + 0xB0, 1);
    put8(kProcess + 0xAC, 0x02);
    frame();
    EXPECT_EQ(log_, (Log{"strike", "release"}));
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(get8(kProcess + 0x90), 7u);

    put8(kProcess + 0x90, 2);
    put8(kProcess + 0xB0, 1);
    put8(kProcess + 0xAC, 0x10);
    putf(kProcess + 0x94, 11.0f);
    const uint32_t red = get8(kSlot1 + 0x48);
    frame(4);
    EXPECT_EQ(log_, (Log{"probe"}));
    EXPECT_EQ(get8(kProcess + 0xB0), 1u);
    EXPECT_EQ(get8(kSlot1 + 0x48), red);
    EXPECT_EQ(slot_pos(kSlot0), (Floats{11.0f, 20.0f, -30.0f}));
    EXPECT_EQ(slot_pos(kSlot1), (Floats{10.0f, 20.0f, -30.0f}));
}

TEST_F(BreakableObjectTest, StrikesWearDownAByteOfHitPoints) {
    striker_ = kStriker;
    struct Case {
        uint8_t hp, left;
        bool breaks;
    };
    const Case cases[] = {{3, 2, false}, {1, 0, true}, {0, 255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        put8(kProcess + 0x90, 2);
        put8(kProcess + 0xB0, c.hp);
        EXPECT_EQ(frame(5), 1u);
        EXPECT_EQ(get8(kProcess + 0xB0), c.left);
        EXPECT_EQ(release_->calls().back().a[0], kStriker);
        if (c.breaks) {
            EXPECT_EQ(log_, (Log{"probe", "strike", "release"}));
            EXPECT_EQ(get8(kProcess + 0x90), 7u);
            EXPECT_EQ(get16(kProcess + 0x3C), 0u);
            continue;
        }
        EXPECT_EQ(log_, (Log{"probe", "strike", "sound", "effect", "release"}));
        EXPECT_EQ(get8(kProcess + 0x90), 2u);
        EXPECT_EQ(sound_->calls().back().stack, (Words{0x3A9}));
        // At the kind's height above the landed position.
        EXPECT_EQ(effect_->calls().back().f14, 19.5f);
        EXPECT_EQ(effect_->calls().back().stack.at(2), 0x11u);
    }
}

TEST_F(BreakableObjectTest, BreakSoundsAtOnceThenHidesRegistersAndEndsOnItsNinthFrame) {
    striker_ = kStriker;
    put8(kProcess + 0x90, 7);
    EXPECT_EQ(frame(0), 1u);
    EXPECT_EQ(log_, (Log{"sound", "effect"}));
    EXPECT_EQ(sound_->call().stack, (Words{0x116}));
    EXPECT_EQ(effect_->call().f14, 21.5f);
    EXPECT_EQ(effect_->call().stack.at(2), 0x13u);
    EXPECT_EQ(get8(kSlot1 + 0x48), 128u);  // the pulse and display keep running
    EXPECT_EQ(slot_pos(kSlot1), (Floats{10.0f, 20.0f, -30.0f}));

    EXPECT_EQ(frame(7), 1u);
    EXPECT_EQ(log_, (Log{}));
    putf(kProcess + 0x94, 11.0f);
    EXPECT_EQ(frame(8), 0u);
    EXPECT_EQ(log_, (Log{"register"}));
    EXPECT_EQ(register_->call().a[0], kProcess);
    EXPECT_EQ(get8(kProcess + 0x90), 0u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8001u);
    EXPECT_EQ(get32(kProcess + 0x74), 0u);
    EXPECT_EQ(get8(kObject0 + 0x22), 0u);
    EXPECT_EQ(get8(kObject1 + 0x22), 0u);
    EXPECT_EQ(getf(kSlot0 + 0x04), 10.0f);  // not shown again
    EXPECT_EQ(getf(kProcess + 0x78), 10.0f);

    // With one display object the second is left alone.
    put8(kProcess + 0x90, 7);
    put8(kObject1 + 0x22, 1);
    put8(kProcess + 0xAC, 0x10);
    EXPECT_EQ(frame(9), 0u);
    EXPECT_EQ(get8(kObject1 + 0x22), 1u);
}

TEST_F(BreakableObjectTest, FallingOutOfTheFieldHidesItAndLeavesItInert) {
    ground_ = 0;
    striker_ = kStriker;
    putf(kProcess + 0x98, -1000.0f);
    frame();
    EXPECT_EQ(get8(kProcess + 0x90), 2u);  // -1000.0 is still inside

    putf(kProcess + 0x98, -1000.5f);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(log_, (Log{"probe"}));  // no strike once inert
    EXPECT_EQ(get8(kProcess + 0x90), 0u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8001u);
    EXPECT_EQ(get32(kProcess + 0x74), 0x80650000u);
    EXPECT_EQ(get8(kObject0 + 0x22), 0u);
    EXPECT_EQ(get8(kObject1 + 0x22), 1u);
    EXPECT_EQ(getf(kSlot0 + 0x08), -1000.5f);

    // Inert: only the pulse, display and copies run.
    putf(kProcess + 0x94, 12.0f);
    EXPECT_EQ(frame(4), 1u);
    EXPECT_EQ(log_, (Log{}));
    EXPECT_EQ(get8(kSlot1 + 0x48), 124u);
    EXPECT_EQ(getf(kSlot1 + 0x04), 12.0f);
    EXPECT_EQ(getf(kProcess + 0x78), 12.0f);
}

}  // namespace
