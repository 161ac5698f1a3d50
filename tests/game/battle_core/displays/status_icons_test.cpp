// Status icon strip: hiding (the HUD flag not asked while the side hides its
// icons), the colour table of unlit and lit icons under the two modifiers,
// what ends the strip, the nine-frame fade and the teardown to waiting or to
// the end of the process.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace game::battle_core {
void status_icons_update(uint8_t* rdram, MipsContext* ctx);
void status_icons_fade_out(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::battle_core

namespace {

constexpr uint32_t kProcess = 0x80302000, kParent = 0x80302200;
constexpr uint32_t kList = 0x80303000;
constexpr uint32_t kPhase = sym::game_state + 0x1031;
constexpr uint32_t kFrames = sym::game_state + 0x30;
uint32_t icon(uint32_t i) { return 0x80304000 + 0x100 * i; }
uint32_t slot(uint32_t i) { return icon(i) + 0x80; }

class StatusIconsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (uint32_t i = 0; i < 6; i++) {
            put32(kList + 4 * i, icon(i));
            put32(icon(i) + 0x30, slot(i));
        }
        put32(kProcess + 0x0C, kParent);
        use(sym::combatant_a);
        put8(kPhase, 5);
        hud_ = &fake(sym::battle::gauge_display_allowed).returns(1);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = static_cast<float>(std::sin(static_cast<int32_t>(c->r4 & 0x1FFF) * 2.0 * M_PI / 8192.0));
        });
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        object_destroy_ = &fake(sym::object_destroy);
    }
    void use(uint32_t rec) {
        rec_ = rec;
        put32(kProcess + 0x94, rec);
    }
    void update() {
        args({kProcess, kList});
        run(game::battle_core::status_icons_update);
    }
    void fade() {
        args({kProcess, kList});
        run(game::battle_core::status_icons_fade_out);
    }
    std::vector<uint8_t> rgb(uint32_t i) { return get_bytes(slot(i) + 8, 3); }
    uint32_t rec_ = 0;
    testkit::Fake *hud_ = nullptr, *goto_ = nullptr, *destroy_ = nullptr, *object_destroy_ = nullptr;
};

TEST_F(StatusIconsTest, HiddenBitHidesWithoutAskingTheHud) {
    put8(rec_ + 0x2D0, 0x10);
    put16(rec_ + 0x2B8, 0x8000);
    for (uint32_t i = 0; i < 6; i++) put8(icon(i) + 0x22, 1);
    const auto before = snapshot();
    update();
    EXPECT_EQ(hud_->count(), 0u);
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(get8(icon(i) + 0x22), 0);
    EXPECT_EQ(goto_->count(), 0u);
    std::vector<std::pair<uint32_t, uint32_t>> allowed;
    for (uint32_t i = 0; i < 6; i++) allowed.push_back({icon(i) + 0x22, icon(i) + 0x23});
    expect_only_changed(before, allowed);

    put8(rec_ + 0x2D0, 0);
    hud_->returns(0);
    update();
    EXPECT_EQ(hud_->count(), 1u);
    EXPECT_EQ(get8(icon(0) + 0x22), 0);
    hud_->returns(1);
    update();
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(get8(icon(i) + 0x22), 1);
}

TEST_F(StatusIconsTest, ColoursByLitIconAndModifiers) {
    // frame 16: angle 0x800, a quarter turn: s = 1, so P = 255 and Q = 128.
    put16(kFrames, 16);
    put16(rec_ + 0x2B8 + 2 * 2, 0xFFFF);  // icon 2 lit
    struct Case {
        uint16_t mod_a, mod_b;
        uint8_t bits;
        std::vector<uint8_t> unlit, lit;
    };
    const Case cases[] = {
        {1, 0, 0, {128, 0, 255}, {127, 0, 255}},     {1, 5, 0x20, {128, 0, 255}, {127, 0, 255}},
        {0, 7, 0, {0, 0, 255}, {0, 0, 255}},         {0, 0, 0x20, {0, 0, 255}, {0, 0, 255}},
        {0, 0, 0, {255, 255, 255}, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        put16(rec_ + 0x9E, c.mod_a);
        put16(rec_ + 0xA0, c.mod_b);
        put8(rec_ + 0xA6, c.bits);
        update();
        EXPECT_EQ(rgb(0), c.unlit) << c.mod_a << " " << c.mod_b;
        EXPECT_EQ(rgb(5), c.unlit);
        EXPECT_EQ(rgb(2), c.lit) << c.mod_a << " " << c.mod_b;
    }
    EXPECT_EQ(goto_->count(), 0u);

    // frame 0: no pulse; a lit icon is red under every modifier.
    put16(kFrames, 0);
    put16(rec_ + 0x9E, 1);
    update();
    EXPECT_EQ(rgb(2), (std::vector<uint8_t>{255, 0, 0}));
    // frame 5 without modifiers: 255, P, P with P truncated.
    put16(rec_ + 0x9E, 0);
    put16(kFrames, 5);
    update();
    const uint8_t p = static_cast<uint8_t>(std::fabs(255.0f * static_cast<float>(std::sin(640 * 2.0 * M_PI / 8192.0))));
    EXPECT_EQ(rgb(2), (std::vector<uint8_t>{255, p, p}));
}

TEST_F(StatusIconsTest, WhatStartsTheFade) {
    struct Case {
        const char* name;
        uint32_t rec;
        uint32_t flags;
        uint16_t status;
        uint8_t phase;
        bool fades;
    };
    const Case cases[] = {
        {"nothing to show", sym::combatant_a, 0, 0, 5, true},
        {"attacking bits keep it", sym::combatant_a, 0x00100000, 0, 5, false},
        {"phase 15 keeps it", sym::combatant_a, 0, 0x8000, 15, false},
        {"phase 10 ends it", sym::combatant_a, 0, 0x8000, 10, true},
        {"phase 14 ends it", sym::combatant_a, 0, 0x8000, 14, true},
        {"phase 16 ends it", sym::combatant_a, 0, 0x8000, 16, true},
        {"side B finished", sym::combatant_b, 0x60000000, 0x8000, 5, true},
        {"side A bits 29-30 ignored", sym::combatant_a, 0x60000000, 0x8000, 5, false},
        {"side B half finished", sym::combatant_b, 0x20000000, 0x8000, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.rec);
        put32(c.rec + 0x30, c.flags);
        put16(c.rec + 0x2BA, c.status);
        put8(kPhase, c.phase);
        put16(kProcess + 0xB0, 0);
        const size_t before = goto_->count();
        update();
        if (c.fades) {
            ASSERT_EQ(goto_->count(), before + 1);
            EXPECT_EQ(goto_->call(before).a[1], sym::battle_core::status_icons_fade_out);
            EXPECT_EQ(get16(kProcess + 0xB0), 8);
        } else {
            EXPECT_EQ(goto_->count(), before);
        }
        put32(c.rec + 0x30, 0);
        put16(c.rec + 0x2BA, 0);
    }
}

TEST_F(StatusIconsTest, FadeRunsNineFramesThenGoesBackToWaiting) {
    put16(kProcess + 0xB0, 8);
    put8(kParent + 0x9B, 3);
    const uint8_t alphas[] = {255, 223, 191, 159, 127, 95, 63, 31, 0};
    for (uint8_t a : alphas) {
        fade();
        for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(get8(slot(i) + 0x0B), a);
    }
    EXPECT_EQ(object_destroy_->count(), 0u);
    fade();
    ASSERT_EQ(object_destroy_->count(), 6u);
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(object_destroy_->call(i).a[0], icon(5 - i));
    EXPECT_EQ(get8(kParent + 0x9B), 2);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::battle_core::body_figure_start);
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(StatusIconsTest, FadeEndsTheProcessOnceTheFightIsOver) {
    struct Case {
        uint32_t rec;
        uint32_t flags;
        uint8_t phase;
        uint8_t bits_after;
    };
    const Case cases[] = {
        {sym::combatant_a, 0, 10, 2},
        {sym::combatant_b, 0x60000000, 5, 1},
    };
    for (const auto& c : cases) {
        use(c.rec);
        put32(c.rec + 0x30, c.flags);
        put8(kPhase, c.phase);
        put8(kParent + 0x9B, 3);
        put16(kProcess + 0xB0, 0xFFFF);
        const size_t destroyed = destroy_->count();
        fade();
        ASSERT_EQ(destroy_->count(), destroyed + 1);
        EXPECT_EQ(destroy_->call(destroyed).a[0], kProcess);
        EXPECT_EQ(get8(kParent + 0x9B), c.bits_after);
        EXPECT_EQ(object_destroy_->count(), 0u);
        EXPECT_EQ(goto_->count(), 0u);
    }
}

}  // namespace
