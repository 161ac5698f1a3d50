// The battle HUD's gauges of every frame: pending losses applied and clamped,
// the shown power and regeneration, the stamina bar and its loss panel, the
// power bars per hundred with the low-power flag, the pips with their sound
// and flash, and the frame that hides and shows the windows.
#include <gtest/gtest.h>

#include <vector>

#include "battle/hud/battle_hud.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

using namespace game::combatant;
namespace hud = game::battle::hud;

constexpr uint32_t A = sym::combatant_a;
constexpr uint32_t B = sym::combatant_b;
constexpr uint32_t kProcess = 0x80330000;
constexpr uint32_t kList = 0x80331000;
constexpr uint32_t kObjects = 0x80340000;
constexpr uint32_t kSlots = 0x80360000;
constexpr uint32_t kEntries = 0xA0;
constexpr uint32_t kFirstObject = 0x80370000;

struct Palette {
    uint32_t object, index;
};
struct Pulse {
    uint32_t object, step, channel, a1, b1, a2, b2;
};

class GaugesTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // Each group's first object at list index 4k, so groups never overlap.
        for (uint32_t k = hud::kTilesA; k < hud::kTotal; k++) put8(hud::kState + k, static_cast<uint8_t>(4 * k));
        for (uint32_t i = 0; i < kEntries; i++) {
            put32(kList + 4 * i, object(i));
            put32(object(i) + hud::object::slot, slot_at(i));
        }
        put32(kProcess + 0x24, kFirstObject);
        put8(sym::battle_phase, 5);
        put16(kGameMode, 4);

        palette_ = &fake(sym::object_set_palette_color).does([this](uint8_t*, MipsContext* c) {
            palettes.push_back({static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r5)});
        });
        palettes2_ = &fake(sym::object_set_palette_colors);
        pulse_ = &fake(sym::object_pulse_palette_colors).records_stack(3);
        chain_ = &fake(sym::object_chain_set_visible);
        sound_ = &fake(sym::sound_play);
        random_ = &fake(sym::random_below).does([this](uint8_t*, MipsContext* c) { c->r2 = next_random++; });
        ease_ = &fake(sym::value_smooth_step).returns_f(0.0f);
        fill_ = &fake(sym::gauge_fill_set);
        ring_color_ = &fake(sym::gauge_color_by_level);
        digits_ = &fake(sym::ui_digits_set);
        fake(sym::is_game_mode_10_or_11).does([this](uint8_t*, MipsContext* c) {
            const uint16_t mode = get16(kGameMode);
            c->r2 = mode == 10 || mode == 11 ? 1 : 0;
        });
        allowed_ =
            &fake(sym::battle::gauge_display_allowed).does([this](uint8_t*, MipsContext* c) { c->r2 = allowed; });
        side_b_ = &fake(sym::battle::battle_hud_side_b_visible).does([this](uint8_t*, MipsContext* c) {
            c->r2 = side_b_visible;
        });
        get_shown_ = &fake(sym::battle::battle_hud_get_shown).does([this](uint8_t*, MipsContext* c) { c->r2 = shown; });
        set_shown_ = &fake(sym::battle::battle_hud_set_shown);
    }

    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t slot_at(uint32_t i) { return kSlots + 0x40 * i; }
    // The object at battle_hud_state +k, i entries further, and its slot record.
    static uint32_t obj(uint32_t k, uint32_t i = 0) { return object(4 * k + i); }
    static uint32_t slot(uint32_t k, uint32_t i = 0) { return slot_at(4 * k + i); }
    uint8_t visible(uint32_t k, uint32_t i = 0) const { return get8(obj(k, i) + hud::object::shown); }
    void set_visible(uint32_t k, uint32_t i, uint8_t v) { put8(obj(k, i) + hud::object::shown, v); }
    int16_t s16(uint32_t a) const { return static_cast<int16_t>(get16(a)); }
    void put_s16(uint32_t a, int32_t v) { put16(a, static_cast<uint16_t>(v)); }
    void gauges(uint32_t r, int hp_max, int hp, int st_max, int st, int pw_max, int pw, int shown_power) {
        put_s16(r + kHpMax, hp_max);
        put_s16(r + kHp, hp);
        put_s16(r + kStaminaMax, st_max);
        put_s16(r + kStamina, st);
        put_s16(r + kShownStamina, st);
        put_s16(r + kPowerMax, pw_max);
        put_s16(r + kPower, pw);
        put_s16(r + kShownPower, shown_power);
    }
    // The palette last set on an object, or -1.
    int palette_of(uint32_t o) const {
        int p = -1;
        for (const Palette& x : palettes)
            if (x.object == o) p = static_cast<int>(x.index);
        return p;
    }
    std::vector<Pulse> pulses() const {
        std::vector<Pulse> v;
        for (const auto& c : pulse_->calls())
            v.push_back({c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], c.stack[1], c.stack[2]});
        return v;
    }

    uint32_t allowed = 1, side_b_visible = 1, shown = 1, next_random = 11;
    std::vector<Palette> palettes;
    testkit::Fake *palette_ = nullptr, *palettes2_ = nullptr, *pulse_ = nullptr, *chain_ = nullptr, *sound_ = nullptr,
                  *random_ = nullptr, *ease_ = nullptr, *fill_ = nullptr, *ring_color_ = nullptr, *digits_ = nullptr,
                  *allowed_ = nullptr, *side_b_ = nullptr, *get_shown_ = nullptr, *set_shown_ = nullptr;
};

// Power is shown per hundred, 119 pixels a hundred: bar 1 the current power
// within the shown hundred, bar 2 up to the shown power.
TEST_F(GaugesTest, PowerBarsSplitThePowerByHundredsAndFlagLowPower) {
    struct Case {
        int power, shown;
        int w1, w2;
        int palette;  // -1: the full-hundred pulse
        uint8_t flag_before, flag;
    };
    const Case cases[] = {
        {250, 250, 60, 0, 24, 1, 0},  // 50 of the third hundred; 59.5 rounds to 60
        {200, 260, 0, 71, 24, 1, 0},  // falling: not below 100, so not low
        {29, 100, 35, 84, 3, 0, 1},   {30, 100, 36, 83, 24, 1, 0},
        {90, 150, 0, 60, 3, 0, 1},     // the current power is below the shown hundred
        {100, 100, 119, 0, -1, 1, 1},  // a full hundred pulses and leaves the flag
        {0, 0, 0, 0, 3, 0, 1},
    };
    for (uint32_t side = 0; side < 2; side++) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "side " << side << " power " << c.power << " shown " << c.shown);
            palettes.clear();
            const uint32_t r = side == 0 ? A : B;
            put_s16(r + kPower, c.power);
            put_s16(r + kShownPower, c.shown);
            const uint32_t b1 = obj(1), b2 = obj(2);
            put_s16(slot(1) + hud::kFlatX, 70);
            put8(sym::battle::battle_hud_power_low_flags + (1 - side), 0);
            put8(sym::battle::battle_hud_power_low_flags + side, c.flag_before);
            const size_t pulses_before = pulse_->count();
            call(sym::battle::battle_hud_power_bars_update, {r, b1, b2, side});
            EXPECT_EQ(s16(slot(1) + hud::kFlatWidth), c.w1);
            EXPECT_EQ(s16(slot(2) + hud::kFlatWidth), c.w2);
            EXPECT_EQ(s16(slot(2) + hud::kFlatX), 70 + c.w1);
            EXPECT_EQ(get8(sym::battle::battle_hud_power_low_flags + side), c.flag);
            EXPECT_EQ(get8(sym::battle::battle_hud_power_low_flags + (1 - side)), 0);
            if (c.palette >= 0) {
                EXPECT_EQ(palette_of(b1), c.palette);
                EXPECT_EQ(pulse_->count(), pulses_before);
            } else {
                EXPECT_EQ(palette_of(b1), -1);
                ASSERT_EQ(pulse_->count(), pulses_before + 1);
                const Pulse p = pulses().back();
                EXPECT_EQ(p.object, b1);
                EXPECT_EQ(p.step, 512u);
                EXPECT_EQ(p.channel, side);
                EXPECT_EQ(p.a1, 23u);
                EXPECT_EQ(p.b1, 24u);
                EXPECT_EQ(p.a2, 34u);
                EXPECT_EQ(p.b2, 34u);
            }
        }
    }
    put8(sym::battle::battle_hud_power_low_flags + 1, 1);
    EXPECT_EQ(call(sym::battle::battle_hud_power_low, {0x101}), 1u);
    EXPECT_EQ(call(sym::battle::battle_hud_power_low, {0}), 0u);
}

// Losses are applied once and clamped; the shown power falls 4 a frame and
// rises at once; regeneration runs only while the fight does.
TEST_F(GaugesTest, SideUpdateAppliesLossesAndRegeneration) {
    struct Case {
        const char* name;
        uint8_t phase;
        int hp, hp_loss, st, st_loss, st_gain, pw, pw_loss, pw_gain, shown_power;
        int want_hp, want_st, want_shown_st, want_pw, want_shown_pw;
    };
    const Case cases[] = {
        {"a loss beyond the gauge stops at 0", 4, 50, 80, 30, 60, 0, 120, 300, 0, 120, 0, 0, 30, 0, 116},
        {"a gain stops at the maximum", 4, 90, -30, 190, -30, 0, 390, -30, 0, 390, 100, 200, 190, 400, 400},
        {"the shown power falls 4 a frame", 4, 50, 0, 100, 0, 0, 200, 0, 0, 260, 50, 100, 100, 200, 256},
        {"regeneration while fighting", 5, 50, 0, 100, 0, 3, 200, 0, 5, 200, 50, 103, 100, 205, 200},
        {"no power while the shown power falls", 5, 50, 0, 100, 0, 3, 200, 0, 5, 260, 50, 103, 100, 200, 256},
        {"stamina over the top sets both values", 5, 50, 0, 199, 0, 3, 398, 0, 5, 398, 50, 200, 200, 400, 398},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put8(sym::battle_phase, c.phase);
        gauges(A, 100, c.hp, 200, c.st, 400, c.pw, c.shown_power);
        put_s16(A + kPendingHpLoss, c.hp_loss);
        put_s16(A + kPendingStaminaLoss, c.st_loss);
        put_s16(A + kPendingPowerLoss, c.pw_loss);
        put_s16(A + kStaminaGained, c.st_gain);
        put_s16(A + kPowerGained, c.pw_gain);
        call(sym::battle::battle_hud_side_update, {kProcess, kList, A});
        EXPECT_EQ(s16(A + kHp), c.want_hp);
        EXPECT_EQ(s16(A + kStamina), c.want_st);
        EXPECT_EQ(s16(A + kShownStamina), c.want_shown_st);
        EXPECT_EQ(s16(A + kPower), c.want_pw);
        EXPECT_EQ(s16(A + kShownPower), c.want_shown_pw);
        EXPECT_EQ(get16(A + kPendingHpLoss), 0);
        EXPECT_EQ(get16(A + kPendingStaminaLoss), 0);
        EXPECT_EQ(get16(A + kPendingPowerLoss), 0);
    }
}

TEST_F(GaugesTest, FullPowerHidesTheSecondBarAndSideBUsesItsFlag) {
    side_b_visible = 0;
    gauges(B, 100, 100, 100, 100, 300, 300, 300);
    set_visible(hud::kPowerBar2B, 0, 1);
    call(sym::battle::battle_hud_side_update, {kProcess, kList, B});
    EXPECT_EQ(visible(hud::kPowerBar1B), 0);
    EXPECT_EQ(visible(hud::kPowerBar2B), 0);

    side_b_visible = 1;
    put_s16(B + kPower, 250);
    put_s16(B + kShownPower, 250);
    call(sym::battle::battle_hud_side_update, {kProcess, kList, B});
    EXPECT_EQ(visible(hud::kPowerBar1B), 1);
    EXPECT_EQ(visible(hud::kPowerBar2B), 1);
    put_s16(B + kPower, 300);
    call(sym::battle::battle_hud_side_update, {kProcess, kList, B});
    EXPECT_EQ(visible(hud::kPowerBar1B), 1);
    EXPECT_EQ(visible(hud::kPowerBar2B), 0);
}

// Outside the versus modes side A shows its hit points as numbers; in them
// each side's ring is filled from the eased value.
TEST_F(GaugesTest, HitPointsShowAsNumbersOrAsTheRing) {
    gauges(A, 300, 120, 100, 100, 100, 0, 0);
    put_s16(A + kShownHp, 150);
    call(sym::battle::battle_hud_side_update, {kProcess, kList, A});
    ASSERT_EQ(digits_->count(), 2u);
    EXPECT_EQ(digits_->call(0).a[0], kList);
    EXPECT_EQ(digits_->call(0).a[1], 4 * hud::kHpDigitsA);
    EXPECT_EQ(digits_->call(0).a[2], 150u);
    EXPECT_EQ(digits_->call(1).a[1], 4 * hud::kHpMaxDigitsA);
    EXPECT_EQ(digits_->call(1).a[2], 300u);
    gauges(B, 300, 120, 100, 100, 100, 0, 0);
    call(sym::battle::battle_hud_side_update, {kProcess, kList, B});
    EXPECT_EQ(digits_->count(), 2u);
    EXPECT_EQ(fill_->count(), 0u);

    put16(kGameMode, 11);
    ease_->returns_f(75.0f);
    call(sym::battle::battle_hud_side_update, {kProcess, kList, B});
    EXPECT_EQ(ease_->call(0).a[0], B);
    EXPECT_EQ(ease_->call(0).a[1], 1u);
    ASSERT_EQ(fill_->count(), 1u);
    EXPECT_EQ(fill_->call(0).a[0], 2048u);  // 75 / 300 of 8192
    EXPECT_EQ(fill_->call(0).a[1], 1u);
    EXPECT_EQ(ring_color_->call(0).a[0], 2048u);
    EXPECT_EQ(ring_color_->call(0).a[1], obj(hud::kRingB));
    EXPECT_EQ(digits_->count(), 2u);

    // A maximum of 0 shows an empty ring instead of dividing by it.
    gauges(A, 0, 0, 100, 100, 100, 0, 0);
    ease_->returns_f(0.0f);
    call(sym::battle::battle_hud_side_update, {kProcess, kList, A});
    EXPECT_EQ(fill_->call(1).a[0], 0u);
    EXPECT_EQ(fill_->call(1).a[1], 0u);
    EXPECT_EQ(ring_color_->call(1).a[1], obj(hud::kRingA));
}

// The bar is 80 pixels at full stamina; the panel shows what the last loss
// took, and a new loss replaces the earlier one before it is applied.
TEST_F(GaugesTest, StaminaBarAndLossPanel) {
    struct Case {
        const char* name;
        uint32_t side;
        uint8_t phase;
        int max, st, shown, loss;
        int wc, panel_width, bar_x, panel_x, shown_after;
        int colours;  // 0 steady (pulse 34 34 20 3), 1 fight loss (20, 20), 2 pulse 20 14
    };
    const Case cases[] = {
        {"an earlier loss shows in the panel", 0, 5, 100, 50, 75, 0, 40, 20, 64, 104, 75, 1},
        {"a new loss drops the earlier one", 0, 5, 100, 50, 75, 10, 40, 0, 64, 104, 50, 1},
        {"outside the fight the bar pulses", 0, 4, 100, 50, 75, 0, 40, 20, 64, 104, 75, 2},
        {"regeneration gives the panel a negative width", 0, 5, 100, 60, 50, 0, 48, -8, 64, 112, 50, 0},
        {"side B is mirrored around 256", 1, 5, 100, 50, 75, 0, 40, 20, 216, 196, 75, 1},
        {"a maximum of 0 shows an empty bar", 1, 5, 0, 0, 0, 0, 0, 0, 256, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        palettes.clear();
        const uint32_t r = c.side == 0 ? A : B;
        const uint32_t bar_k = c.side == 0 ? hud::kStaminaBarA : hud::kStaminaBarB;
        const uint32_t panel_k = c.side == 0 ? hud::kStaminaPanelA : hud::kStaminaPanelB;
        put8(sym::battle_phase, c.phase);
        put_s16(r + kStaminaMax, c.max);
        put_s16(r + kStamina, c.st);
        put_s16(r + kShownStamina, c.shown);
        put_s16(r + kPendingStaminaLoss, c.loss);
        put_s16(slot(bar_k) + hud::kFlatX, 64);
        set_visible(bar_k, 0, 0);
        set_visible(panel_k, 0, 0);
        const size_t pulses_before = pulse_->count(), pairs_before = palettes2_->count();
        call(sym::battle::battle_hud_stamina_bar_update, {kList, r, c.side});
        EXPECT_FLOAT_EQ(getf(slot(bar_k) + hud::kFlatScaleX), static_cast<float>(c.wc) / 32.0f);
        EXPECT_EQ(s16(slot(panel_k) + hud::kFlatWidth), c.panel_width);
        EXPECT_EQ(s16(slot(bar_k) + hud::kFlatX), c.bar_x);
        EXPECT_EQ(s16(slot(panel_k) + hud::kFlatX), c.panel_x);
        EXPECT_EQ(s16(r + kShownStamina), c.shown_after);
        EXPECT_EQ(s16(r + kStamina), c.st);  // the loss is applied by the caller
        EXPECT_EQ(visible(bar_k), 1);
        EXPECT_EQ(visible(panel_k), 1);
        EXPECT_EQ(palette_of(obj(panel_k)), 21);
        if (c.colours == 1) {
            ASSERT_EQ(palettes2_->count(), pairs_before + 1);
            EXPECT_EQ(palettes2_->calls().back().a[1], 20u);
            EXPECT_EQ(palettes2_->calls().back().a[2], 20u);
            EXPECT_EQ(pulse_->count(), pulses_before);
        } else {
            ASSERT_EQ(pulse_->count(), pulses_before + 1);
            const Pulse p = pulses().back();
            EXPECT_EQ(p.object, obj(bar_k));
            EXPECT_EQ(p.step, 256u);
            EXPECT_EQ(p.channel, c.side + 2);
            const std::vector<uint32_t> want =
                c.colours == 0 ? std::vector<uint32_t>{34, 34, 20, 3} : std::vector<uint32_t>{20, 14, 20, 14};
            EXPECT_EQ((std::vector<uint32_t>{p.a1, p.b1, p.a2, p.b2}), want);
            if (c.colours == 0) {
                ASSERT_GE(palettes.size(), 1u);
                EXPECT_EQ(palettes.front().object, obj(bar_k));
                EXPECT_EQ(palettes.front().index, 20u);
            }
        }
    }
}

// Each hundred reached plays its sound once; a pip is lit strictly above its
// hundred and the pip lit last flashes for 40 frames.
TEST_F(GaugesTest, PipsFollowTheShownPowerWithSoundAndFlash) {
    gauges(A, 100, 100, 100, 100, 500, 200, 200);
    call(sym::battle::battle_hud_power_pips_update, {kProcess, kList, A});
    call(sym::battle::battle_hud_power_pips_update, {kProcess, kList, A});
    ASSERT_EQ(sound_->count(), 2u);
    EXPECT_EQ(sound_->call(0).a[0], 958u);
    const uint32_t reached = sym::battle::battle_hud_hundred_reached, lit = sym::battle::battle_hud_pip_lit;
    EXPECT_EQ(get_bytes(reached, 5), (std::vector<uint8_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(get_bytes(lit, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(visible(hud::kRedPipsA, 0), 1);
    EXPECT_EQ(visible(hud::kRedPipsA, 1), 0);
    EXPECT_EQ(get8(kProcess + hud::kFlashRunningA), 1);
    EXPECT_EQ(get8(kProcess + hud::kFlashPipA), 0);

    // Two pips lit at once: the flash goes to the higher one and restarts.
    put16(kProcess + hud::kFlashTimerA, 30);
    put_s16(A + kShownPower, 350);
    call(sym::battle::battle_hud_power_pips_update, {kProcess, kList, A});
    EXPECT_EQ(get8(kProcess + hud::kFlashPipA), 2);
    EXPECT_EQ(get16(kProcess + hud::kFlashTimerA), 0);
    EXPECT_EQ(sound_->count(), 3u);
    // The flashing pip takes random colours until frame 40, then turns red.
    EXPECT_EQ(get_bytes(slot(hud::kRedPipsA, 2) + hud::kFlatColor, 3), (std::vector<uint8_t>{17, 18, 19}));
    EXPECT_EQ(random_->call(0).a[0], 255u);
    put16(kProcess + hud::kFlashTimerA, 40);
    call(sym::battle::battle_hud_power_pips_update, {kProcess, kList, A});
    EXPECT_EQ(palette_of(obj(hud::kRedPipsA, 2)), 3);
    EXPECT_EQ(get8(kProcess + hud::kFlashRunningA), 0);

    // Falling below a hundred clears its marks; the shown power at the
    // maximum leaves the red pips' visibility alone.
    put_s16(A + kShownPower, 150);
    call(sym::battle::battle_hud_power_pips_update, {kProcess, kList, A});
    EXPECT_EQ(get_bytes(reached, 5), (std::vector<uint8_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(get_bytes(lit, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    put_s16(A + kShownPower, 500);
    set_visible(hud::kRedPipsA, 0, 7);
    set_visible(hud::kRedPipsA, 3, 7);
    call(sym::battle::battle_hud_power_pips_update, {kProcess, kList, A});
    EXPECT_EQ(get_bytes(lit, 4), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(visible(hud::kRedPipsA, 0), 7);
    EXPECT_EQ(visible(hud::kRedPipsA, 3), 7);
}

TEST_F(GaugesTest, SideBPlaysTheHundredSoundOnlyInVersusModes) {
    for (const uint16_t mode : {4, 10, 11, 12}) {
        SCOPED_TRACE(mode);
        put16(kGameMode, mode);
        put8(sym::battle::battle_hud_hundred_reached + 5, 0);
        gauges(B, 100, 100, 100, 100, 300, 100, 100);
        const size_t before = sound_->count();
        call(sym::battle::battle_hud_power_pips_update, {kProcess, kList, B});
        EXPECT_EQ(sound_->count() - before, mode == 10 || mode == 11 ? 1u : 0u);
        EXPECT_EQ(get8(sym::battle::battle_hud_hundred_reached + 5), 1);
        EXPECT_EQ(get8(sym::battle::battle_hud_hundred_reached), 0);
    }
}

TEST_F(GaugesTest, RefreshShowsRedPipsByPowerAndDarkPipsByMaximum) {
    for (const uint32_t v : {0u, 1u}) {
        SCOPED_TRACE(v);
        side_b_visible = v;
        gauges(B, 100, 100, 100, 100, 400, 250, 0);
        for (uint32_t i = 0; i < 4; i++) {
            set_visible(hud::kRedPipsB, i, 9);
            set_visible(hud::kDarkPipsB, i, 9);
        }
        call(sym::battle::battle_hud_refresh_pips, {kList, B});
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(visible(hud::kRedPipsB, i), i < 2 ? v : 0);
            EXPECT_EQ(visible(hud::kDarkPipsB, i), i < 3 ? v : 0);
            EXPECT_EQ(visible(hud::kRedPipsA, i), 0);
        }
    }
}

TEST_F(GaugesTest, SideBPowerBarsAreRightAlignedAt256) {
    gauges(A, 100, 100, 100, 100, 400, 250, 250);
    gauges(B, 100, 100, 100, 100, 400, 200, 264);  // falls to 260 first
    call(sym::battle::battle_hud_gauges_update, {kProcess, kList});
    EXPECT_EQ(s16(slot(hud::kPowerBar1B) + hud::kFlatWidth), 0);
    EXPECT_EQ(s16(slot(hud::kPowerBar2B) + hud::kFlatWidth), 71);
    EXPECT_EQ(s16(slot(hud::kPowerBar1B) + hud::kFlatX), 256);
    EXPECT_EQ(s16(slot(hud::kPowerBar2B) + hud::kFlatX), 185);
    EXPECT_EQ(s16(slot(hud::kPowerBar1A) + hud::kFlatWidth), 60);
}

// The frame counts the flash timers, updates the gauges even while hidden,
// hides every object while a result screen is up and shows the windows again
// (pips refreshed) when it is gone.
TEST_F(GaugesTest, FrameHidesAndShowsTheWindows) {
    gauges(A, 100, 100, 100, 100, 400, 250, 250);
    gauges(B, 100, 100, 100, 100, 400, 50, 50);
    put_bytes(sym::battle::battle_hud_pip_lit, {1, 1});  // no new flash restarts a timer
    put16(kProcess + hud::kFlashTimerA, 0xFFFF);
    put16(kProcess + hud::kFlashTimerB, 5);
    put_s16(A + kPendingHpLoss, 30);
    allowed = 0;
    call(sym::battle::battle_hud_frame, {kProcess, kList});
    EXPECT_EQ(get16(kProcess + hud::kFlashTimerA), 0);
    EXPECT_EQ(get16(kProcess + hud::kFlashTimerB), 6);
    EXPECT_EQ(s16(A + kHp), 70);
    ASSERT_EQ(chain_->count(), 1u);
    EXPECT_EQ(chain_->call(0).a[0], kFirstObject);
    EXPECT_EQ(chain_->call(0).a[1], 0u);
    ASSERT_EQ(set_shown_->count(), 1u);
    EXPECT_EQ(set_shown_->call(0).a[0], 0u);

    allowed = 1;
    shown = 0;
    side_b_visible = 0;
    for (uint32_t i = 0; i < 4; i++) set_visible(hud::kRedPipsA, i, 9);
    call(sym::battle::battle_hud_frame, {kProcess, kList});
    ASSERT_EQ(set_shown_->count(), 2u);
    EXPECT_EQ(set_shown_->call(1).a[0], 1u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(visible(hud::kTilesA, i), 1);
        EXPECT_EQ(visible(hud::kTilesB, i), 0);
        EXPECT_EQ(visible(hud::kRingBackB, i), 0);
        EXPECT_EQ(visible(hud::kRingBackA, i), 0);
    }
    EXPECT_EQ(visible(hud::kRedPipsA, 0), 1);  // refreshed from the power
    EXPECT_EQ(visible(hud::kRedPipsA, 2), 0);
    EXPECT_EQ(chain_->count(), 1u);

    // Already shown: nothing more; in the versus modes side A's ring backs show too.
    shown = 1;
    set_visible(hud::kTilesA, 0, 0);
    call(sym::battle::battle_hud_frame, {kProcess, kList});
    EXPECT_EQ(visible(hud::kTilesA, 0), 0);
    EXPECT_EQ(set_shown_->count(), 2u);
    shown = 0;
    side_b_visible = 1;
    put16(kGameMode, 10);
    call(sym::battle::battle_hud_frame, {kProcess, kList});
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(visible(hud::kTilesB, i), 1);
        EXPECT_EQ(visible(hud::kRingBackB, i), 1);
        EXPECT_EQ(visible(hud::kRingBackA, i), 1);
    }
}

}  // namespace
