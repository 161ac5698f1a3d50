// Hit banner states: the fade-in's alphas and where the labels are drawn,
// hold and blink, the flash's two endings, the knock-off parabola, the fades
// and their ends, the watch handler, and bars that were never made.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hit_banner_fixture.h"

namespace {

using namespace hit_banner_test;
namespace bc = game::battle_core;

constexpr uint32_t kText0 = 0x80320000, kText1 = 0x80320100;

class HitBannerStatesTest : public HitBannerTest {
protected:
    void SetUp() override {
        HitBannerTest::SetUp();
        // Label text 0 (the target's) and 1 (the attacker's) are told apart.
        text_ = &fake(sym::battle_core::hit_banner_label_text).does([](uint8_t*, MipsContext* c) {
            c->r2 = static_cast<int32_t>(c->r5 == 0 ? kText0 : kText1);
        });
        hud_ = &fake(sym::battle::gauge_display_allowed).returns(1);
        put8(kProcess + 0xA9, 13);
        put8(kProcess + 0xAA, 14);
        put16(slot(0), static_cast<uint16_t>(-20));
        put16(slot(0) + 2, 60);
        put16(slot(1), 60);
        put16(slot(1) + 2, 198);
    }
    struct Draw {
        uint32_t slot;
        int16_t x, y;
        uint32_t format;
        std::vector<uint32_t> more;
    };
    std::vector<Draw> draws() const {
        std::vector<Draw> out;
        for (const auto& c : compose_->calls())
            out.push_back({c.a[0], static_cast<int16_t>(c.a[1]), static_cast<int16_t>(c.a[2]), c.a[3], c.stack});
        return out;
    }
    void expect_ended(uint32_t clear0_slot, uint32_t clear0, uint32_t clear1_slot, uint32_t clear1) {
        EXPECT_EQ(get8(kParent + kDone), 1);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        const auto d = draws();
        ASSERT_GE(d.size(), 2u);
        const auto& a = d[d.size() - 2];
        const auto& b = d.back();
        EXPECT_EQ(a.slot, clear0_slot);
        EXPECT_EQ(a.format, clear0);
        EXPECT_EQ(b.slot, clear1_slot);
        EXPECT_EQ(b.format, clear1);
        for (const auto* e : {&a, &b}) {
            EXPECT_EQ(e->x, 0);
            EXPECT_EQ(e->y, 100);
        }
    }
    testkit::Fake *text_ = nullptr, *hud_ = nullptr;
};

TEST_F(HitBannerStatesTest, FadeInDrawsBothLabelsThenHoldsOrBlinks) {
    for (uint8_t target_state : {10, 3}) {
        SCOPED_TRACE(int(target_state));
        TearDown();
        SetUp();
        put8(kProcess + 0x90, 1);
        put8(kProcess + 0x93, target_state);
        put8(kProcess + 0x9B, 9);  // label 1's y offset, left alone by the style
        put16(sym::combatant_a + 0x9A, 0x1234);
        put16(sym::combatant_b + 0x9A, 0x0056);
        const uint32_t alphas[] = {0, 63, 127, 191, 255};
        for (uint32_t f = 0; f < 5; f++) {
            state(bc::hit_banner_fade_in);
            const auto d = draws();
            ASSERT_EQ(d.size(), 2 * (f + 1));
            const auto& l0 = d[2 * f];
            const auto& l1 = d[2 * f + 1];
            EXPECT_EQ(l0.slot, 13u);
            EXPECT_EQ(l0.x, 1108);
            EXPECT_EQ(l0.y, 63);
            EXPECT_EQ(l0.format, sym::battle_core::hit_banner_fade_in_format_0);
            EXPECT_EQ(l0.more, (std::vector<uint32_t>{alphas[f], 4, kText1}));  // side 1: label 0 is the attacker's
            EXPECT_EQ(l1.slot, 14u);
            EXPECT_EQ(l1.x, 1188);
            EXPECT_EQ(l1.y, 201);
            EXPECT_EQ(l1.format, sym::battle_core::hit_banner_fade_in_format_1);
            EXPECT_EQ(l1.more, (std::vector<uint32_t>{alphas[f], 4, kText0}));
            EXPECT_EQ(goto_->count(), f == 4 ? 1u : 0u);
        }
        EXPECT_EQ(get16(kProcess + 0xA0), 0x1234);
        EXPECT_EQ(get16(kProcess + 0xA2), 0x0056);
        if (target_state == 10) {
            EXPECT_EQ(counter(), 10);
            EXPECT_EQ(goto_->call().a[1], sym::battle_core::hit_banner_hold);
        } else {
            EXPECT_EQ(counter(), 32);
            EXPECT_EQ(goto_->call().a[1], sym::battle_core::hit_banner_blink);
        }
    }
}

TEST_F(HitBannerStatesTest, HoldLastsTwelveFramesAndPicksTheFadeLength) {
    for (const auto& [chain_end, length] : {std::pair<uint8_t, uint8_t>{2, 20}, {3, 16}}) {
        SCOPED_TRACE(int(chain_end));
        TearDown();
        SetUp();
        put8(sym::battle_acting_side, 1);
        put8(sym::combatant_b + 0x376, chain_end);
        put8(sym::combatant_a + 0x376, 2);
        put8(kProcess + 0x97, 2);
        put16(kProcess + kCounter, 10);
        for (int i = 0; i < 11; i++) state(bc::hit_banner_hold);
        EXPECT_EQ(goto_->count(), 0u);
        EXPECT_EQ(counter(), -1);
        state(bc::hit_banner_hold);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[1], sym::battle_core::hit_banner_fade_out);
        EXPECT_EQ(get8(kProcess + 0xA4), length);
        EXPECT_EQ(counter(), length);
    }
}

TEST_F(HitBannerStatesTest, BlinkDrawsOnlyTheAttackersLabelWhileItsFlagWasSet) {
    struct Case {
        uint8_t side;
        uint16_t flag_a, flag_b;
        int drawn_label;  // -1: none
    };
    const Case cases[] = {{1, 1, 0, 0}, {1, 0, 1, -1}, {0, 0, 1, 1}, {0, 1, 0, -1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.side) << " " << k.flag_a << k.flag_b);
        TearDown();
        SetUp();
        put8(kProcess + 0x90, k.side);
        put16(kProcess + 0xA0, k.flag_a);
        put16(kProcess + 0xA2, k.flag_b);
        put16(kProcess + kCounter, 32);
        state(bc::hit_banner_blink);
        put16(kProcess + kCounter, 16);
        state(bc::hit_banner_blink);
        const auto d = draws();
        if (k.drawn_label < 0) {
            EXPECT_TRUE(d.empty());
        } else {
            ASSERT_EQ(d.size(), 2u);
            const uint32_t fmt = k.drawn_label == 0 ? sym::battle_core::hit_banner_blink_format_0
                                                    : sym::battle_core::hit_banner_blink_format_1;
            EXPECT_EQ(d[0].format, fmt);
            EXPECT_EQ(d[0].slot, k.drawn_label == 0 ? 13u : 14u);
            EXPECT_EQ(d[0].more, (std::vector<uint32_t>{255, 0, kText1}));
            EXPECT_EQ(d[1].more[0], 1u);  // |16 x 16 - 257|
        }
        EXPECT_EQ(goto_->count(), 0u);
    }
    put16(kProcess + kCounter, 0);
    state(bc::hit_banner_blink);
    EXPECT_EQ(goto_->count(), 0u);
    state(bc::hit_banner_blink);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::battle_core::hit_banner_flash);
    EXPECT_EQ(counter(), -2);
}

TEST_F(HitBannerStatesTest, FlashThenFadeOutTogether) {
    put8(kProcess + 0x90, 1);  // bar 0 red, bar 1 green
    put16(kProcess + kCounter, static_cast<uint16_t>(-2));
    for (int i = 0; i < 3; i++) {
        state(bc::hit_banner_flash);
        EXPECT_EQ(get_bytes(slot(1) + 8, 3), (std::vector<uint8_t>{255, 255, 255}));
    }
    EXPECT_EQ(goto_->count(), 0u);
    state(bc::hit_banner_flash);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::battle_core::hit_banner_fade_out);
    EXPECT_EQ(get_bytes(slot(0) + 8, 7), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0}));
    EXPECT_EQ(get_bytes(slot(1) + 8, 7), (std::vector<uint8_t>{0, 255, 0, 0, 0, 255, 0}));
    EXPECT_EQ(counter(), 8);
    EXPECT_EQ(get8(kProcess + 0xA4), 8);

    // Fade-out: 9 frames with alpha t x 255 / 8, then the end.
    for (int t = 8; t >= 0; t--) {
        state(bc::hit_banner_fade_out);
        EXPECT_EQ(get8(slot(0) + 0x0B), t * 255 / 8);
        EXPECT_EQ(get8(slot(1) + 0x0B), t * 255 / 8);
        const auto d = draws();
        if (t > 0) {
            EXPECT_EQ(destroy_->count(), 0u);
            EXPECT_EQ(d[d.size() - 2].format, sym::battle_core::hit_banner_fade_out_format_0);
            EXPECT_EQ(d.back().format, sym::battle_core::hit_banner_fade_out_format_1);
            EXPECT_EQ(d.back().more[0], static_cast<uint32_t>(t * 255 / 8));
        }
    }
    expect_ended(13, sym::battle_core::hit_banner_fade_out_clear_0, 14, sym::battle_core::hit_banner_fade_out_clear_1);
}

TEST_F(HitBannerStatesTest, FadeOutEndClearsChainSlots) {
    put8(kProcess + 0xA9, 3);
    put8(kProcess + 0xA4, 20);
    put16(kProcess + kCounter, 0);
    state(bc::hit_banner_fade_out);
    EXPECT_EQ(get8(slot(0) + 0x0B), 0);
    expect_ended(3, sym::battle_core::hit_banner_fade_out_clear_0, 14, sym::battle_core::hit_banner_fade_out_clear_1);
}

TEST_F(HitBannerStatesTest, KnockOffAlongTheParabolaThenFade) {
    for (uint16_t mode : {10, 5}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        const bool short_mode = mode == 10;
        put16(kGameMode, mode);
        putf(sym::battle_core::hit_banner_gravity_short, 1.5f);
        putf(sym::battle_core::hit_banner_gravity, -1.25f);
        putf(sym::battle_core::hit_banner_drift, 0.75f);
        put8(kProcess + 0x96, 1);
        put8(kProcess + 0x90, 0);
        put8(kProcess + 0x9B, 2);
        put8(bar(0) + 0x22, 1);
        put16(kProcess + kCounter, 1);
        put_bytes(slot(1) + 8, {0, 160, 0, 255});
        state(bc::hit_banner_flash);
        EXPECT_EQ(get_bytes(slot(1) + 8, 3), (std::vector<uint8_t>{0, 160, 0}));  // bar 1 is not flashed
        EXPECT_EQ(get8(bar(0) + 0x22), 0);
        EXPECT_EQ(get16(kProcess + 0xA4), 60);
        EXPECT_EQ(get16(kProcess + 0xA6), 198);
        EXPECT_EQ(draws().back().slot, 13u);
        EXPECT_EQ(draws().back().format, sym::battle_core::hit_banner_flash_clear);
        EXPECT_EQ(goto_->call().a[1], sym::battle_core::hit_banner_knock_off);
        EXPECT_EQ(counter(), 0);

        const int end = short_mode ? 30 : 32, last = short_mode ? 16 : 17;
        const float g = short_mode ? 1.5f : -1.25f;
        for (int t = 0; t <= end + 1; t++) {
            const size_t before = compose_->count();
            state(bc::hit_banner_knock_off);
            if (t > end) break;
            const int moving = std::min(t, last);
            const float ft = static_cast<float>(moving);
            const int16_t x =
                static_cast<int16_t>(std::trunc(0.75f * ft * ft / 2.0f + static_cast<float>(60 - 14 * moving)));
            const int16_t y = static_cast<int16_t>(std::trunc(g * ft * ft / 2.0f + 198.0f));
            EXPECT_EQ(static_cast<int16_t>(get16(slot(1))), x) << t;
            EXPECT_EQ(static_cast<int16_t>(get16(slot(1) + 2)), y) << t;
            if (t <= last) {
                ASSERT_EQ(compose_->count(), before + 1);
                const auto d = draws().back();
                EXPECT_EQ(d.slot, 14u);
                EXPECT_EQ(d.format, sym::battle_core::hit_banner_knock_off_format);
                EXPECT_EQ(d.x, x + 1128);
                EXPECT_EQ(d.y, y - 2 + 3);
                EXPECT_EQ(d.more[0], 0u);
                EXPECT_EQ(d.more[1], kText1);
            } else {
                EXPECT_EQ(compose_->count(), before);
            }
        }
        EXPECT_EQ(goto_->count(), 2u);
        EXPECT_EQ(goto_->call(1).a[1], sym::battle_core::hit_banner_knock_off_fade);
        EXPECT_EQ(counter(), 8);

        for (int c = 7; c >= 0; c--) {
            state(bc::hit_banner_knock_off_fade);
            EXPECT_EQ(get8(slot(1) + 0x0B), c * 255 / 8);
            EXPECT_EQ(draws().back().format, sym::battle_core::hit_banner_knock_off_fade_format);
            EXPECT_EQ(draws().back().more[0], static_cast<uint32_t>(c * 255 / 8));
        }
        EXPECT_EQ(destroy_->count(), 0u);
        state(bc::hit_banner_knock_off_fade);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(get8(kParent + kDone), 1);
        EXPECT_EQ(draws().back().slot, 14u);
        EXPECT_EQ(draws().back().format, sym::battle_core::hit_banner_knock_off_clear);
    }
}

TEST_F(HitBannerStatesTest, WatchEndsTheBannerWhenTheFightLeavesItsFlow) {
    struct Case {
        uint8_t phase, brk;
        uint32_t hud;
        bool ends;
    };
    const Case cases[] = {{11, 0, 1, true}, {5, 1, 1, true}, {5, 0, 0, true}, {5, 0, 1, false}, {12, 0, 1, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.phase) << " " << int(k.brk) << " " << k.hud);
        TearDown();
        SetUp();
        put8(sym::battle_phase, k.phase);
        put8(sym::game_state + 0x1035, k.brk);
        hud_->returns(k.hud);
        put8(kProcess + 0xA9, 2);  // a chain slot is left to its state
        state(bc::hit_banner_watch);
        if (k.ends) {
            expect_ended(13, sym::battle_core::hit_banner_watch_clear_0, 14,
                         sym::battle_core::hit_banner_watch_clear_1);
            EXPECT_EQ(compose_->count(), 2u);
        } else {
            EXPECT_EQ(destroy_->count(), 0u);
            EXPECT_EQ(compose_->count(), 0u);
            EXPECT_EQ(get8(kParent + kDone), 0);
        }
    }
}

TEST_F(HitBannerStatesTest, MissingBarsAreSkipped) {
    // Only bar 1 was made: it is entry 0 of the object list.
    put8(kProcess + 0xA8, 2);
    put32(kList, bar(1));
    put32(kList + 4, 0);
    put16(kProcess + kCounter, 4);
    state(bc::hit_banner_fade_in);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].slot, 14u);
    EXPECT_EQ(d[0].x, 60 + 1128);

    put16(kProcess + kCounter, 1);
    state(bc::hit_banner_flash);
    EXPECT_EQ(get_bytes(slot(1) + 8, 3), (std::vector<uint8_t>{255, 0, 0}));  // side 0: bar 1 is red

    // Neither bar: every state runs to its end without touching a bar.
    put8(kProcess + 0xA8, 0);
    put32(kList, 0);
    put8(kProcess + 0x96, 1);
    put16(kProcess + kCounter, 1);
    state(bc::hit_banner_flash);
    EXPECT_EQ(goto_->calls().back().a[1], sym::battle_core::hit_banner_knock_off);
    put16(kProcess + kCounter, 0);
    const size_t before = compose_->count();
    state(bc::hit_banner_knock_off);
    EXPECT_EQ(compose_->count(), before);
    put16(kProcess + kCounter, 0);
    state(bc::hit_banner_knock_off_fade);
    put8(kProcess + 0xA4, 8);
    put16(kProcess + kCounter, 0);
    state(bc::hit_banner_fade_out);
    EXPECT_EQ(destroy_->count(), 2u);
}

}  // namespace
