// The second group of sprite animators: each member's alpha schedule to the
// update that ends it, the 8-bit wrap of its fades, its scale and rotation
// steps in double precision, the cooling flash's colour ramps and its end
// flag, and the converging sprite's path.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "testkit/guest.h"

namespace {

namespace co = sym::companion;

constexpr uint32_t kConstants = co::effect_update_constants_b;

class EffectSpriteFadesTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kEffect = 0x80310000, kList = 0x80320000;
    static constexpr uint32_t kObject = 0x80321000, kSlot = 0x80322000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kList, kObject);
        put32(kObject + 0x30, kSlot);
        // Steps that nearly cancel a scale of 1.1 show a sum formed in single
        // precision.
        for (uint32_t o = 0x78; o < 0x150; o += 8) putd(kConstants + o, -1.1 + static_cast<double>(o) / 100000.0);
        destroy_ = &fake(sym::process_destroy);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(c->r4); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = sine(c->r4 + 0x800); });
    }

    static float sine(uint64_t angle) { return static_cast<float>(angle & 0x1FFF) / 8191.3f - 0.3f; }

    void update(uint32_t fn) { call(fn, {kEffect, kList}); }

    // Runs updates until the effect is destroyed (at most limit) and answers
    // the alpha after each one.
    std::vector<unsigned> alphas_until_end(uint32_t fn, unsigned limit = 100) {
        std::vector<unsigned> out;
        const size_t before = destroy_->count();
        while (destroy_->count() == before && out.size() < limit) {
            update(fn);
            out.push_back(get8(kSlot + 0x4B));
        }
        return out;
    }

    testkit::Fake* destroy_ = nullptr;
};

TEST_F(EffectSpriteFadesTest, AlphaSchedulesRunToTheUpdateThatEndsTheEffect) {
    struct Case {
        const char* name;
        uint32_t fn;
        uint8_t start;
        std::vector<unsigned> alphas;  // after each update, the last one ends it
    };
    const Case cases[] = {
        {"widening_flash_untinted",
         co::effect_update_widening_flash_untinted,
         0,
         {60, 120, 180, 240, 240, 208, 176, 144, 112, 80, 48, 16}},
        {"spin_grow", co::effect_update_spin_grow, 10, {60, 110, 160, 210, 210, 186, 162, 138, 114, 90, 66, 42, 18}},
        {"converge",
         co::effect_update_converge,
         0,
         {60, 120, 180, 240, 240, 216, 192, 168, 144, 120, 96, 72, 48, 24, 0}},
        {"spin_widen",
         co::effect_update_spin_widen,
         0,
         {55, 110, 165, 220, 220, 204, 188, 172, 156, 140, 124, 108, 92, 76, 60, 44, 28, 12}},
        {"widen_fade", co::effect_update_widen_fade, 100, {84, 68, 52, 36, 20, 4}},
        {"cooling_flash_from_40", co::effect_update_cooling_flash, 40, {24, 8, 0}},
        {"cooling_flash_from_10", co::effect_update_cooling_flash, 10, {0}},
        // A fade-in from a high alpha wraps and goes on from there.
        {"untinted_wraps_in",
         co::effect_update_widening_flash_untinted,
         250,
         {54, 114, 174, 234, 234, 202, 170, 138, 106, 74, 42, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put16(kEffect + 0x3C, 0);
        put32(kEffect + 0x30, 0);
        put8(kSlot + 0x4B, c.start);
        EXPECT_EQ(alphas_until_end(c.fn), c.alphas);
        EXPECT_EQ(destroy_->call(destroy_->count() - 1).a[0], kEffect);
    }
}

TEST_F(EffectSpriteFadesTest, SwellGrowsForEightFramesThenShrinksAndFadesBySix) {
    putf(kSlot + 0x18, 1.0f);
    put8(kSlot + 0x4B, 200);
    const double grow = getd(kConstants + 0xD8), shrink = getd(kConstants + 0xE0);
    float x = 1.0f;
    for (unsigned c = 0; c < 8; c++) {
        update(co::effect_update_swell);
        x = static_cast<float>(static_cast<double>(x) + grow);
        EXPECT_EQ(get8(kSlot + 0x4B), 200u) << c;
    }
    update(co::effect_update_swell);
    x = static_cast<float>(static_cast<double>(x) - shrink);
    EXPECT_EQ(get8(kSlot + 0x4B), 194u);
    for (uint32_t axis : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(getf(kSlot + axis), x) << axis;

    const std::vector<unsigned> rest = alphas_until_end(co::effect_update_swell);
    EXPECT_EQ(rest.size(), 32u);  // 194 - 6 x 32 = 2
    EXPECT_EQ(rest.back(), 2u);

    // A fade-out from below its step wraps upward and fades again.
    put16(kEffect + 0x3C, 8);
    put8(kSlot + 0x4B, 3);
    const size_t before = destroy_->count();
    update(co::effect_update_swell);
    EXPECT_EQ(get8(kSlot + 0x4B), 253u);
    EXPECT_EQ(destroy_->count(), before);
}

TEST_F(EffectSpriteFadesTest, ScaleAndRotationStepsOfEachMember) {
    struct Case {
        const char* name;
        uint32_t fn;
        uint16_t timer;
        double dx1, dx2;  // steps added to scale x (the second after z took x)
        bool z_follows_x, y_follows_x;
        double dy, dz;    // own steps of y and z (when they do not follow x)
        unsigned turned;  // mask of the rotation angles turned
        uint32_t turn;
    };
    const auto k = [this](uint32_t o) { return getd(kConstants + o); };
    const Case cases[] = {
        {"untinted", co::effect_update_widening_flash_untinted, 0, k(0x78), 0, true, false, 0, 0, 0, 0},
        {"spin_grow", co::effect_update_spin_grow, 0, k(0x80), 0, false, false, k(0x88), 0, 0b101, 0x155},
        {"cooling", co::effect_update_cooling_flash, 9, k(0x90), 0, false, false, k(0x90), k(0x90), 0, 0},
        {"swell_grows", co::effect_update_swell, 7, k(0xD8), 0, true, true, 0, 0, 0, 0},
        {"swell_shrinks", co::effect_update_swell, 8, -k(0xE0), 0, true, true, 0, 0, 0, 0},
        {"spin_widen", co::effect_update_spin_widen, 4, k(0xE8), k(0xF0), true, false, 0, 0, 0b010, 0x555},
        {"widen_fade", co::effect_update_widen_fade, 0, k(0x148), 0, false, false, 0, k(0x148), 0, 0},
    };
    const float x0 = 1.1f, y0 = 2.3f, z0 = 3.7f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putf(kSlot + 0x18, x0);
        putf(kSlot + 0x1C, y0);
        putf(kSlot + 0x20, z0);
        for (uint32_t i = 0; i < 3; i++) put16(kSlot + 0x10 + 2 * i, static_cast<uint16_t>(0x1F00 + i));
        put8(kSlot + 0x4B, 200);
        put16(kEffect + 0x3C, c.timer);
        update(c.fn);
        const auto add = [](float v, double d) { return static_cast<float>(static_cast<double>(v) + d); };
        const float x1 = add(x0, c.dx1);
        EXPECT_EQ(getf(kSlot + 0x18), c.dx2 != 0 ? add(x1, c.dx2) : x1);
        EXPECT_EQ(getf(kSlot + 0x1C), c.y_follows_x ? x1 : add(y0, c.dy));
        EXPECT_EQ(getf(kSlot + 0x20), c.z_follows_x ? x1 : add(z0, c.dz));
        for (int i = 0; i < 3; i++) {
            const uint32_t start = 0x1F00 + static_cast<uint32_t>(i);
            const bool turned = (c.turned >> i) & 1;
            EXPECT_EQ(get16(kSlot + 0x10 + 2 * static_cast<uint32_t>(i)), turned ? (start + c.turn) & 0x1FFF : start)
                << i;
        }
    }
}

TEST_F(EffectSpriteFadesTest, CoolingFlashRampsItsColourDownOverEightFrames) {
    putd(kConstants + 0x98, 30.5);   // green factor
    putd(kConstants + 0xA0, 10.0);   // green base
    putd(kConstants + 0xA8, 100.7);  // blue factor: 4 x 100.7 = 402, low byte 146
    putd(kConstants + 0xB0, 50.9);   // late red factor
    putd(kConstants + 0xB8, -20.3);  // late green factor: truncated toward zero
    struct Case {
        uint16_t timer;
        int r, g, b;  // -1: left as it was (0x11)
    };
    for (const Case& c : {Case{0, -1, 132, 146}, Case{3, -1, 40, 100}, Case{4, 203, 0xAF, -1}, Case{5, 152, 0xC4, -1},
                          Case{7, 50, 0xEC, -1}, Case{8, -1, -1, -1}}) {
        SCOPED_TRACE(c.timer);
        put_bytes(kSlot + 0x48, {0x11, 0x11, 0x11});
        put8(kSlot + 0x4B, 200);
        put16(kEffect + 0x3C, c.timer);
        update(co::effect_update_cooling_flash);
        EXPECT_EQ(get8(kSlot + 0x48), c.r < 0 ? 0x11 : c.r);
        EXPECT_EQ(get8(kSlot + 0x49), c.g < 0 ? 0x11 : c.g);
        EXPECT_EQ(get8(kSlot + 0x4A), c.b < 0 ? 0x11 : c.b);
        EXPECT_EQ(get8(kSlot + 0x4B), 184u);
    }
    EXPECT_EQ(destroy_->count(), 0u);

    // Bit 0x20 of the process word ends it whatever the alpha.
    put32(kEffect + 0x30, 0x20);
    update(co::effect_update_cooling_flash);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(get8(kSlot + 0x4B), 168u);
}

TEST_F(EffectSpriteFadesTest, ConvergeComesInAlongTheEffectAngleAndReachesThePositionOnFrame14) {
    putf(kEffect + 0x98, 50.3f);
    putf(kEffect + 0x9C, -700.9f);
    put16(kEffect + 0xA0, 0xE123);  // read signed; only the low 13 bits matter
    putf(kSlot + 0x04, 9.0f);
    const float s = sine(0x0123), c = sine(0x0123 + 0x800);
    for (unsigned frame = 0; frame <= 14; frame++) {
        update(co::effect_update_converge);
        const auto r = static_cast<float>(14 - static_cast<int>(frame));
        EXPECT_EQ(getf(kSlot + 0x08), static_cast<float>(static_cast<double>(50.3f) + static_cast<double>(r * c)))
            << frame;
        EXPECT_EQ(getf(kSlot + 0x0C), static_cast<float>(static_cast<double>(-700.9f) + static_cast<double>(r * s)))
            << frame;
    }
    EXPECT_EQ(getf(kSlot + 0x08), 50.3f);
    EXPECT_EQ(getf(kSlot + 0x0C), -700.9f);
    EXPECT_EQ(getf(kSlot + 0x04), 9.0f);
}

}  // namespace
