// The status gauge: the switch, the start and build states, the per-frame
// easing, bar and window visibility in the field and in a battle, the wait
// for the flag and resource, and the value pop-up's countdown and fade.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kPopup = 0x80600200;
constexpr uint32_t kList = sym::process_object_list;
constexpr uint32_t kObjects = 0x80610000, kSlots = 0x80620000;
constexpr uint32_t kMaximum = sym::player_attributes, kCurrent = sym::player_attributes + 2;
constexpr uint32_t kShown = sym::field::field_status_gauge_shown;
constexpr uint32_t kFlag = sym::field::field_status_gauge_flag;
constexpr uint32_t kWindowShown = sym::field::field_status_gauge_window_shown;
constexpr uint32_t kPopupPtr = sym::field::field_status_gauge_popup_ptr;
constexpr uint32_t kBarIndex = sym::smooth_value_table + 0x13;

uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }

class StatusGaugeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        shape_ = &fake(sym::gauge_fill_set);
        colour_ = &fake(sym::gauge_color_by_level);
        visible_ = &fake(sym::object_chain_set_visible);
        destroy_ = &fake(sym::process_destroy);
        goto_ = &fake(sym::process_goto);
        child_ = &fake(sym::process_create_child).returns(kPopup);
        battle_ = &fake(sym::battle_flag_get).returns(0);
        allowed_ = &fake(sym::battle::gauge_display_allowed).returns(1);
        fake(sym::is_game_mode_10_or_11).returns(0);
        // Nine chained display objects with slot records, listed in order.
        for (uint32_t i = 0; i < 9; i++) {
            put32(object(i) + 0x10, i < 8 ? object(i + 1) : 0);
            put32(object(i) + 0x30, kSlots + 0x50 * i);
            put32(kList + 4 * i, object(i));
        }
    }
    void gauge(uint16_t maximum, uint16_t current, float shown) {
        put16(kMaximum, maximum);
        put16(kCurrent, current);
        putf(kShown, shown);
    }
    void update() {
        args({kProcess, kList});
        run_at(sym::field::field_status_gauge_update);
    }
    int16_t last_ratio() const { return static_cast<int16_t>(shape_->calls().back().a[0]); }

    testkit::Fake *shape_, *colour_, *visible_, *destroy_, *goto_, *child_, *battle_, *allowed_;
};

TEST_F(StatusGaugeTest, EnableAndDisableSwitchTheFlag) {
    call(sym::field::field_status_gauge_enable);
    EXPECT_EQ(get8(kFlag), 1);
    call(sym::field::field_status_gauge_disable);
    EXPECT_EQ(get8(kFlag), 0);
}

TEST_F(StatusGaugeTest, StartShapesTheBarFromThePlayersGauge) {
    struct Case {
        uint16_t maximum, current;
        int16_t ratio;
    };
    const Case cases[] = {{100, 50, 4096}, {100, 100, 0x2000}, {300, 100, 2730}, {0, 7, 0x2000}, {0, 0, 0x2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.maximum);
        gauge(c.maximum, c.current, -1.0f);
        put32(kPopupPtr, 0x80700000);
        args({kProcess, kList});
        run_at(sym::field::field_status_gauge_start);
        EXPECT_EQ(last_ratio(), c.ratio);
        EXPECT_EQ(shape_->calls().back().a[1], 0u);
        EXPECT_EQ(getf(kShown), static_cast<float>(c.current));
        EXPECT_EQ(get8(kFlag), 1);
        EXPECT_EQ(get32(kPopupPtr), 0u);
        EXPECT_EQ(goto_->calls().back().a[1], sym::field::field_status_gauge_build);
    }
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(StatusGaugeTest, StartEndsTheProcessInGameModes10And11) {
    fake(sym::is_game_mode_10_or_11).returns(1);
    args({kProcess, kList});
    run_at(sym::field::field_status_gauge_start);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(shape_->count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);
}

class StatusGaugeBuildTest : public StatusGaugeTest {
protected:
    void SetUp() override {
        StatusGaugeTest::SetUp();
        spawn_ = &fake(sym::kind_slot_spawn);
        remove_ = &fake(sym::kind_slot_remove);
        palette_ = &fake(sym::object_set_palette_color);
        sprite_ = &fake(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext* c) {
            c->r2 = sprite_failure_;
        });
        bar_ = &fake(sym::gauge_object_create).records_stack(2).does([this](uint8_t*, MipsContext* c) {
            c->r2 = bar_failure_;
        });
    }
    void build() {
        args({kProcess, kList});
        run_at(sym::field::field_status_gauge_build);
    }
    testkit::Fake *spawn_, *remove_, *palette_, *sprite_, *bar_;
    uint32_t sprite_failure_ = 0, bar_failure_ = 0;
};

TEST_F(StatusGaugeBuildTest, CreatesTheWindowsObjectsInListOrder) {
    // The creators count the objects made so far in the caller's byte.
    sprite_->does([this](uint8_t*, MipsContext* c) {
        const uint32_t count = static_cast<uint32_t>(c->r5);
        put8(count, get8(count) + 1);
        c->r2 = 0;
    });
    bar_->does([this](uint8_t*, MipsContext* c) {
        const uint32_t count = static_cast<uint32_t>(c->r6);
        put8(count, get8(count) + 1);
        c->r2 = 0;
    });
    build();

    ASSERT_EQ(spawn_->count(), 4u);
    const uint32_t kinds[] = {0x100, 0x400, 0x800, 0x200};
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(spawn_->call(i).a[0], kinds[i]);

    EXPECT_EQ(get8(sym::smooth_value_table + 0x12), 0);
    EXPECT_EQ(get8(kBarIndex), 1);
    EXPECT_EQ(get8(sym::smooth_value_table + 0x14), 2);

    ASSERT_EQ(sprite_->count(), 2u);
    const auto& first = sprite_->call(0);
    EXPECT_EQ(first.a[0], kProcess);
    EXPECT_EQ(first.a[2], 0x26u);
    EXPECT_EQ(first.a[3], 27u);
    EXPECT_EQ(first.stack, (std::vector<uint32_t>{19, 32, 32, 0, 0, 255, 521, 0}));
    EXPECT_EQ(sprite_->call(1).a[2], 0x04u);
    EXPECT_EQ(sprite_->call(1).stack, (std::vector<uint32_t>{19, 32, 32, 0, 0, 255, 521, 2}));

    ASSERT_EQ(bar_->count(), 1u);
    EXPECT_EQ(bar_->call().a[1], 1u);
    EXPECT_EQ(game::bits_f32(bar_->call().a[3]), 42.0f);
    EXPECT_EQ(bar_->call().stack, (std::vector<uint32_t>{game::f32_bits(35.0f), 11}));

    EXPECT_EQ(get16(object(0) + 0x28), 0x0800);
    EXPECT_EQ(get16(object(2) + 0x28), 0x0100);
    ASSERT_EQ(palette_->count(), 1u);
    EXPECT_EQ(palette_->call().a[0], object(0));
    EXPECT_EQ(palette_->call().a[1], 0u);

    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_status_gauge_update);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(remove_->count(), 0u);
}

TEST_F(StatusGaugeBuildTest, AFailedCreationEndsTheProcess) {
    for (int which = 0; which < 2; which++) {
        SCOPED_TRACE(which == 0 ? "sprite" : "bar");
        sprite_failure_ = which == 0 ? 1 : 0;
        bar_failure_ = which == 1 ? 1 : 0;
        const size_t gotos = goto_->count(), removes = remove_->count(), destroys = destroy_->count();
        build();
        EXPECT_EQ(goto_->count(), gotos);
        ASSERT_EQ(destroy_->count(), destroys + 1);
        EXPECT_EQ(destroy_->calls().back().a[0], kProcess);
        ASSERT_EQ(remove_->count(), removes + 2);
        EXPECT_EQ(remove_->call(removes).a[0], 0x400u);
        EXPECT_EQ(remove_->call(removes + 1).a[0], 0x200u);
    }
}

TEST_F(StatusGaugeTest, FieldValueEasesAndThePopupIsKeptAlive) {
    put8(kBarIndex, 3);
    put8(kFlag, 1);
    gauge(100, 20, 100.0f);
    const float expected[] = {90.0f, 81.25f, 73.59375f};
    for (float e : expected) {
        update();
        EXPECT_EQ(getf(kShown), e);
        EXPECT_EQ(last_ratio(), static_cast<int16_t>(game::trunc_to_s32(8192.0f * (e / 100.0f))));
        EXPECT_EQ(colour_->calls().back().a[1], object(3));
        EXPECT_EQ(get8(kPopup + 0x90), 50);
        put8(kPopup + 0x90, 7);
    }
    // One pop-up, created once as a child of the gauge.
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::field::field_status_gauge_popup_descriptor);
    EXPECT_EQ(get32(kPopupPtr), kPopup);

    // Settled: the countdown is left alone.
    putf(kShown, 20.2f);
    update();
    EXPECT_EQ(get8(kPopup + 0x90), 7);
}

TEST_F(StatusGaugeTest, NoPopupCreatedTriesAgainNextFrame) {
    child_->returns(0);
    gauge(100, 20, 100.0f);
    update();
    update();
    EXPECT_EQ(child_->count(), 2u);
    EXPECT_EQ(get32(kPopupPtr), 0u);
}

TEST_F(StatusGaugeTest, CurrentAboveMaximumIsClampedInBothModes) {
    for (uint32_t battle : {0u, 1u}) {
        SCOPED_TRACE(battle);
        battle_->returns(battle);
        put8(sym::battle_phase, 0);
        gauge(50, 80, 50.0f);
        update();
        EXPECT_EQ(get16(kCurrent), 50);
    }
}

TEST_F(StatusGaugeTest, MaximumOfZeroShowsAFullBar) {
    gauge(0, 0, 0.0f);
    update();
    EXPECT_EQ(last_ratio(), 0x2000);
    battle_->returns(1);
    put8(sym::battle_phase, 1);
    put16(sym::combatant_a, 0);
    put16(sym::combatant_a + 2, 0);
    update();
    EXPECT_EQ(last_ratio(), 0x2000);
}

TEST_F(StatusGaugeTest, BattleFollowsTheFirstCombatant) {
    battle_->returns(1);
    put8(sym::battle_phase, 0);
    put8(kFlag, 1);
    gauge(100, 100, 10.0f);
    put16(sym::combatant_a, 200);
    put16(sym::combatant_a + 2, 90);
    update();
    // The switch byte at 0: nothing drawn, visibility untouched.
    EXPECT_EQ(shape_->count(), 0u);
    EXPECT_EQ(visible_->count(), 0u);
    EXPECT_EQ(getf(kShown), 10.0f);

    put8(sym::battle_phase, 1);
    update();
    EXPECT_EQ(getf(kShown), 20.0f);
    EXPECT_EQ(last_ratio(), 819);
    EXPECT_EQ(get16(sym::combatant_a + 0x46), 20);
    putf(kShown, 21.0f);
    put16(sym::combatant_a + 2, 25);
    update();
    EXPECT_EQ(getf(kShown), 21.5f);
    EXPECT_EQ(get16(sym::combatant_a + 0x46), 22);  // a half rounds up
    EXPECT_EQ(child_->count(), 0u);
}

TEST_F(StatusGaugeTest, WindowFollowsTheFlagAndTheBattleMessages) {
    put32(kProcess + 0x24, object(0));
    gauge(100, 100, 100.0f);
    struct Step {
        uint8_t flag;
        uint32_t allowed;
        int visible_call;  // -1: no call
        uint8_t shown;
    };
    const Step steps[] = {
        {1, 1, 1, 1},   // shown once
        {1, 1, -1, 1},  // and left alone while shown
        {0, 1, 0, 0},   // disabled: hidden
        {0, 1, 0, 0},   // and hidden again every frame
        {1, 0, 0, 0},   // a battle message hides it too
        {1, 1, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << int(s.flag) << s.allowed);
        put8(kFlag, s.flag);
        allowed_->returns(s.allowed);
        const size_t before = visible_->count();
        update();
        if (s.visible_call < 0) {
            EXPECT_EQ(visible_->count(), before);
        } else {
            ASSERT_EQ(visible_->count(), before + 1);
            EXPECT_EQ(visible_->calls().back().a[0], object(0));
            EXPECT_EQ(visible_->calls().back().a[1], static_cast<uint32_t>(s.visible_call));
        }
        EXPECT_EQ(get8(kWindowShown), s.shown);
    }
}

TEST_F(StatusGaugeTest, WaitLatchesTheFlagThenWaitsForTheResource) {
    put32(kProcess + 0x24, object(0));
    auto& load = fake(sym::resource_load_gated).returns(0);
    auto wait = [&] {
        args({kProcess, kList});
        run_at(sym::field::field_status_gauge_wait);
    };
    wait();
    EXPECT_EQ(load.count(), 0u);
    put8(kFlag, 1);
    wait();
    put8(kFlag, 0);  // the latch stays
    wait();
    ASSERT_EQ(load.count(), 2u);
    EXPECT_EQ(load.call().a[0], kProcess);
    EXPECT_EQ(load.call().a[1], 270u);
    EXPECT_EQ(load.call().a[2], 0u);
    EXPECT_EQ(goto_->count(), 0u);
    load.returns(1);
    wait();
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::field::field_status_gauge_update);
    ASSERT_EQ(visible_->count(), 1u);
    EXPECT_EQ(visible_->call().a[0], object(0));
    EXPECT_EQ(visible_->call().a[1], 1u);
}

class StatusGaugePopupTest : public StatusGaugeTest {
protected:
    void SetUp() override {
        StatusGaugeTest::SetUp();
        digits_ = &fake(sym::ui_digits_create).records_stack(1);
        sprite_ = &fake(sym::ui_sprite_create).records_stack(8);
        listed_ = &fake(sym::process_list_objects);
        set_ = &fake(sym::ui_digits_set);
        put32(kPopup + 0x24, object(0));
        put32(kPopupPtr, kPopup);
    }
    void popup() {
        args({kPopup, kList});
        run_at(sym::field::field_status_gauge_popup);
    }
    uint8_t alpha(uint32_t i) const { return get8(kSlots + 0x50 * i + 0x0B); }
    testkit::Fake *digits_, *sprite_, *listed_, *set_;
};

TEST_F(StatusGaugePopupTest, CreatesItsDigitsOnce) {
    put32(kPopup + 0x24, 0);
    gauge(150, 40, 40.0f);
    put8(kPopup + 0x90, 50);
    listed_->does([this](uint8_t*, MipsContext*) { put32(kPopup + 0x24, object(0)); });
    popup();
    popup();
    ASSERT_EQ(digits_->count(), 2u);
    EXPECT_EQ(digits_->call(0).a[2], 40u);
    EXPECT_EQ(digits_->call(0).a[3], 85u);
    EXPECT_EQ(digits_->call(0).stack[0], 25u);
    EXPECT_EQ(digits_->call(1).a[2], 150u);
    EXPECT_EQ(digits_->call(1).a[3], 124u);
    ASSERT_EQ(sprite_->count(), 1u);
    EXPECT_EQ(sprite_->call().a[2], 0x26u);
    EXPECT_EQ(sprite_->call().a[3], 94u);
    EXPECT_EQ(sprite_->call().stack, (std::vector<uint32_t>{25, 8, 8, 80, 0, 255, 521, 3}));
    EXPECT_EQ(listed_->count(), 1u);
    // The digits show the rounded value and the maximum.
    EXPECT_EQ(set_->call(0).a[1], 0u);
    EXPECT_EQ(set_->call(0).a[2], 40u);
    EXPECT_EQ(set_->call(1).a[1], 5u);
    EXPECT_EQ(set_->call(1).a[2], 150u);
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(get8(object(i) + 0x22), 1) << i;
}

TEST_F(StatusGaugePopupTest, CountsDownOnceSettledAndFades) {
    gauge(100, 20, 20.3f);
    put8(kPopup + 0x90, 50);
    for (uint32_t i = 0; i < 9; i++) put8(kSlots + 0x50 * i + 0x0B, 100);
    int frames = 0;
    while (destroy_->count() == 0 && frames < 100) {
        popup();
        frames++;
        const uint8_t c = get8(kPopup + 0x90);
        if (c >= 41) {
            EXPECT_EQ(alpha(0), 255) << c;
        } else if (c == 40) {
            EXPECT_EQ(alpha(8), 255);
        } else if (c == 14) {
            EXPECT_EQ(alpha(8), 235);
        } else if (c == 3) {
            EXPECT_EQ(alpha(8), 15);
        } else if (c <= 2) {
            EXPECT_EQ(alpha(8), 0);
        }
    }
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(destroy_->call().a[0], kPopup);
    EXPECT_EQ(get32(kPopupPtr), 0u);
}

TEST_F(StatusGaugePopupTest, HoldsWhileTheValueMoves) {
    gauge(100, 20, 25.0f);
    put8(kPopup + 0x90, 50);
    popup();
    popup();
    EXPECT_EQ(get8(kPopup + 0x90), 50);
    EXPECT_EQ(destroy_->count(), 0u);
}

}  // namespace
