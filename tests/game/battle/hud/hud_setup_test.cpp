// The battle HUD process up to its ready flag: the windows' objects and their
// list indices, the switches of side B's window, the pips at set-up, a failed
// set-up, the wait and the slide of both windows into the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/control/battle_control.h"
#include "battle/hud/battle_hud.h"
#include "boot/process/process.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace hud = game::battle::hud;
namespace ctl = game::battle::control;
namespace rec = game::combatant;
namespace obj = game::boot::display_object;

constexpr uint32_t kProcess = 0x80300000;
constexpr uint32_t kControl = 0x80301000;
constexpr uint32_t kList = sym::process_object_list;
constexpr uint32_t kObjects = 0x80400000;  // display objects, 0x40 bytes apart
constexpr uint32_t kSlots = 0x80500000;    // their slot records, 0x40 bytes apart
constexpr uint32_t kA = sym::combatant_a, kB = sym::combatant_b;

// What a creation made: the routine, its place and its image.
struct Made {
    uint32_t routine;
    int32_t x, y;
    uint32_t image, frame;
};

class HudSetupTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        fakes_.clear();
        made_.clear();
        objects_ = creations_ = 0;
        fail_at_ = ~0u;
        load_registered_functions();
        for (uint32_t f :
             {sym::pad_set_auto_repeat, sym::process_goto, sym::process_destroy, sym::kind_slot_spawn,
              sym::kind_slot_remove, sym::object_set_palette_color, sym::object_set_palette_colors, sym::gauge_fill_set,
              sym::gauge_color_by_level, sym::alarm_mute_set, sym::alarm_active_set, sym::object_list_set_visible}) {
            fk(f);
        }
        fk(sym::battle_flag_get).returns(1);
        fk(sym::is_game_mode_10_or_11).does([this](uint8_t*, MipsContext* c) { c->r2 = versus() ? 1 : 0; });
        fk(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) { c->r2 = objects_; });
        fk(sym::ui_sprite_create).does([this](uint8_t* r, MipsContext* c) {
            game::Guest g(r, c);
            c->r2 = create(sym::ui_sprite_create, g.a1(), hud::kTypeFlat, g.a3(), g.arg(4), g.arg(10), g.arg(11));
        });
        fk(sym::ui_panel_create).does([this](uint8_t* r, MipsContext* c) {
            game::Guest g(r, c);
            c->r2 = create(sym::ui_panel_create, g.a1(), hud::kTypeFlat, g.a2(), g.a3(), 0, 0);
        });
        fk(sym::gauge_object_create).does([this](uint8_t* r, MipsContext* c) {
            game::Guest g(r, c);
            const uint32_t made = objects_;
            c->r2 = create(sym::gauge_object_create, g.a2(), hud::kTypeRing, 0, 0, g.arg(5), 0);
            if (c->r2 == 0) {
                putf(slot(made) + hud::kRingX, game::bits_f32(g.a3()));
                made_.back().x = static_cast<int32_t>(game::bits_f32(g.a3()));
                made_.back().y = static_cast<int32_t>(game::bits_f32(g.arg(4)));
            }
        });
        // Four digits counted by the number's own counter.
        fk(sym::ui_digits_create).does([this](uint8_t* r, MipsContext* c) {
            game::Guest g(r, c);
            const int32_t x = static_cast<int32_t>(g.a3());
            for (int32_t i = 0; i < 4; i++) make(sym::ui_digits_create, hud::kTypeFlat, x - 7 * i, g.arg(4), 521, 3);
            c->r2 = 1;  // whatever it answers is not a failure of the set-up
        });

        put32(kProcess + game::boot::process_record::parent, kControl);
        put32(kControl + ctl::kHudProcess, kProcess);
        putf(sym::battle::battle_hud_ring_b_y, 203.0f);
    }

    testkit::Fake& fk(uint32_t vram) {
        for (auto& [addr, f] : fakes_) {
            if (addr == vram) return *f;
        }
        testkit::Fake& f = fake(vram);
        fakes_.push_back({vram, &f});
        return f;
    }

    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t slot(uint32_t i) { return kSlots + 0x40 * i; }
    bool versus() const { return get16(ctl::kGameMode) == 10 || get16(ctl::kGameMode) == 11; }

    // Appends an object to the process's list.
    void make(uint32_t routine, uint32_t type, int32_t x, int32_t y, uint32_t image, uint32_t frame) {
        const uint32_t o = object(objects_), s = slot(objects_);
        put16(o + obj::type, type);
        put32(o + obj::slot, s);
        put8(o + obj::shown, 1);
        put16(s + hud::kFlatX, x);
        put16(s + hud::kFlatY, y);
        put32(kList + 4 * objects_, o);
        made_.push_back({routine, static_cast<int16_t>(x), static_cast<int16_t>(y), image, frame});
        objects_++;
    }
    // A counted creation: 1 for the creation numbered fail_at_, else 0.
    uint32_t create(uint32_t routine, uint32_t counter, uint32_t type, uint32_t x, uint32_t y, uint32_t image,
                    uint32_t frame) {
        if (creations_++ == fail_at_) return 1;
        make(routine, type, static_cast<int32_t>(x), static_cast<int32_t>(y), image, frame);
        put8(counter, get8(counter) + 1);
        return 0;
    }

    uint32_t index(uint32_t k) const { return get8(hud::kState + k); }
    const Made& made_at(uint32_t k, uint32_t i = 0) const { return made_.at(index(k) + i); }

    // Records of a battle: side A 640 of 800 hit points, side B full.
    void records(int16_t power_a = 250, int16_t power_b = 100) {
        put16(kA + rec::kHpMax, 800);
        put16(kA + rec::kHp, 640);
        put16(kA + rec::kShownHp, 700);
        put16(kA + rec::kPower, power_a);
        put16(kA + rec::kStamina, 300);
        put16(kB + rec::kHpMax, 1000);
        put16(kB + rec::kHp, 1000);
        put16(kB + rec::kShownHp, 1000);
        put16(kB + rec::kPower, power_b);
        put16(kB + rec::kStamina, 450);
    }

    void setup() { call(sym::battle::battle_hud_setup, {kProcess, kList}); }

    uint32_t last_goto() {
        const auto& calls = fk(sym::process_goto).calls();
        return calls.empty() ? 0 : calls.back().a[1];
    }

    uint32_t objects_ = 0;
    uint32_t creations_ = 0;
    uint32_t fail_at_ = ~0u;
    std::vector<Made> made_;

private:
    std::vector<std::pair<uint32_t, testkit::Fake*>> fakes_;
};

TEST_F(HudSetupTest, WindowObjectsAreCreatedOutsideTheScreenWithTheirListIndices) {
    struct Group {
        uint32_t k;
        uint32_t ordinary, versus;
    };
    constexpr Group kGroups[] = {
        {hud::kTilesA, 0, 0},          {hud::kStaminaPanelA, 3, 3}, {hud::kStaminaBarA, 4, 4},
        {hud::kPowerBar1A, 5, 5},      {hud::kPowerBar2A, 6, 6},    {hud::kDarkPipsA, 7, 7},
        {hud::kRedPipsA, 11, 11},      {hud::kSideACount, 23, 18},  {hud::kTilesB, 23, 18},
        {hud::kStaminaPanelB, 26, 21}, {hud::kStaminaBarB, 27, 22}, {hud::kPowerBar1B, 28, 23},
        {hud::kPowerBar2B, 29, 24},    {hud::kDarkPipsB, 30, 25},   {hud::kRedPipsB, 34, 29},
        {hud::kRingBackB, 38, 33},     {hud::kRingB, 39, 34},       {hud::kRingCoverB, 40, 35},
        {hud::kTotal, 41, 36},
    };
    for (const uint16_t mode : {4, 11}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        put16(ctl::kGameMode, mode);
        records();
        setup();
        const bool vs = mode == 11;
        for (const Group& gr : kGroups) EXPECT_EQ(index(gr.k), vs ? gr.versus : gr.ordinary) << gr.k;
        ASSERT_EQ(objects_, vs ? 36u : 41u);

        // Side A's tiles from the versus image in modes 10 and 11.
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(made_at(hud::kTilesA, i).x, 324 + 64 * static_cast<int32_t>(i));
            EXPECT_EQ(made_at(hud::kTilesA, i).image, vs ? 524u : 522u);
            EXPECT_EQ(made_at(hud::kTilesA, i).frame, vs ? 2 + i : i);
            EXPECT_EQ(made_at(hud::kTilesB, i).x, -196 + 64 * static_cast<int32_t>(i));
            EXPECT_EQ(made_at(hud::kTilesB, i).frame, 5 + i);
        }
        if (vs) {
            EXPECT_EQ(index(hud::kRingBackA), 15u);
            EXPECT_EQ(index(hud::kRingA), 16u);
            EXPECT_EQ(index(hud::kRingCoverA), 17u);
            EXPECT_EQ(made_at(hud::kRingA).routine, sym::gauge_object_create);
            EXPECT_EQ(made_at(hud::kRingA).x, 342);
            EXPECT_EQ(made_at(hud::kRingA).image, 11u);
        } else {
            // The hit points and their maximum, four digits each.
            EXPECT_EQ(index(hud::kHpDigitsA), 15u);
            EXPECT_EQ(index(hud::kHpMaxDigitsA), 19u);
            EXPECT_EQ(made_at(hud::kHpDigitsA).x, 403);
            EXPECT_EQ(made_at(hud::kHpMaxDigitsA).x, 443);
            const auto& digits = fk(sym::ui_digits_create).calls();
            ASSERT_EQ(digits.size(), 2u);
            EXPECT_EQ(digits[0].a[2], 640u);
            EXPECT_EQ(digits[1].a[2], 800u);
        }
        // Side B's pips run from right to left; its ring takes its y from
        // the overlay's data and template 24.
        EXPECT_EQ(made_at(hud::kDarkPipsB, 3).x, -72 - 90);
        EXPECT_EQ(made_at(hud::kRedPipsA, 3).x, 364 + 90);
        EXPECT_EQ(made_at(hud::kRingB).routine, sym::gauge_object_create);
        EXPECT_EQ(made_at(hud::kRingB).y, 203);
        EXPECT_EQ(made_at(hud::kRingB).image, 24u);

        // Ring backgrounds are drawn in their own pass.
        EXPECT_EQ(get16(object(index(hud::kRingBackB)) + obj::group_mask), 2048u);
        // Side B is hidden in an ordinary battle and shown in modes 10 and 11.
        for (uint32_t i = 0; i < objects_; i++) {
            const uint8_t expect = i < index(hud::kSideACount) ? 1 : (vs ? 1 : 0);
            EXPECT_EQ(get8(object(i) + obj::shown), expect) << i;
        }
        EXPECT_EQ(last_goto(), sym::battle::battle_hud_wait);
        EXPECT_EQ(fk(sym::kind_slot_spawn).count(), 3u);
        EXPECT_EQ(fk(sym::kind_slot_remove).count(), 0u);
    }
}

TEST_F(HudSetupTest, SetupGivesTheGaugesTheirFirstValues) {
    put16(ctl::kGameMode, 10);
    records(250, 200);
    put16(kProcess + hud::kFlashTimerA, 7);
    put8(kProcess + hud::kFlashRunningA + 1, 1);
    put8(kProcess + hud::kReady, 1);
    put8(sym::battle::battle_hud_shown, 1);
    setup();

    EXPECT_EQ(get16(kProcess + hud::kFlashTimerA), 0u);
    EXPECT_EQ(get8(kProcess + hud::kFlashRunningA + 1), 0u);
    EXPECT_EQ(get8(kProcess + hud::kReady), 0u);
    EXPECT_EQ(get8(sym::battle::battle_hud_shown), 0u);
    EXPECT_EQ(getf(hud::kState + hud::kRingShownA), 700.0f);
    EXPECT_EQ(getf(hud::kState + hud::kRingShownB), 1000.0f);
    for (uint32_t r : {kA, kB}) {
        EXPECT_EQ(get16(r + rec::kStaminaBarValue), get16(r + rec::kStamina));
        EXPECT_EQ(get16(r + rec::kShownStamina), get16(r + rec::kStamina));
        EXPECT_EQ(get16(r + rec::kShownPower), get16(r + rec::kPower));
    }
    // Pips are lit strictly above their hundred: 200 lights pip 0 only.
    const std::vector<uint8_t> lit_a = {1, 1, 0, 0}, lit_b = {1, 0, 0, 0};
    EXPECT_EQ(get_bytes(sym::battle::battle_hud_pip_lit, 4), lit_a);
    EXPECT_EQ(get_bytes(sym::battle::battle_hud_pip_lit + 4, 4), lit_b);

    // Both rings: 640 of 800 is 0.8 of 8192 (6553.6 truncated).
    const auto& build = fk(sym::gauge_fill_set).calls();
    const auto& color = fk(sym::gauge_color_by_level).calls();
    ASSERT_EQ(build.size(), 2u);
    EXPECT_EQ(build[0].a[0], 6553u);
    EXPECT_EQ(build[0].a[1], 0u);
    EXPECT_EQ(build[1].a[0], 8192u);
    EXPECT_EQ(build[1].a[1], 1u);
    EXPECT_EQ(color[0].a[1], object(index(hud::kRingA)));
    EXPECT_EQ(color[1].a[1], object(index(hud::kRingB)));
    EXPECT_EQ(fk(sym::pad_set_auto_repeat).call().a[0], 0xF000000u);
    EXPECT_EQ(fk(sym::pad_set_auto_repeat).call().a[3], 3u);
}

TEST_F(HudSetupTest, RingWithoutMaximumHitPointsKeepsTheFillBeforeIt) {
    struct Case {
        uint16_t mode;
        uint16_t max_a, max_b;
        std::vector<uint32_t> fills;
    };
    const Case cases[] = {
        {10, 800, 0, {6553, 6553}},  // side B shows side A's fill
        {10, 0, 1000, {0, 8192}},    // side A: nothing before it
        {4, 800, 0, {0}},            // ordinary: side B alone
        {4, 800, 1000, {8192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.max_a << " " << c.max_b);
        TearDown();
        SetUp();
        put16(ctl::kGameMode, c.mode);
        records();
        put16(kA + rec::kHpMax, c.max_a);
        put16(kB + rec::kHpMax, c.max_b);
        setup();
        std::vector<uint32_t> fills;
        for (const auto& call : fk(sym::gauge_fill_set).calls()) fills.push_back(call.a[0]);
        EXPECT_EQ(fills, c.fills);
    }
}

TEST_F(HudSetupTest, FailedCreationEndsTheProcessAndClearsTheControlProcessWord) {
    // The first tile fails: its list entry is stale and is not coloured.
    put16(ctl::kGameMode, 4);
    records();
    put32(kList, 0x80123450);  // left over from another listing
    fail_at_ = 0;
    setup();

    EXPECT_EQ(fk(sym::process_destroy).count(), 1u);
    EXPECT_EQ(fk(sym::process_destroy).call().a[0], kProcess);
    ASSERT_EQ(fk(sym::kind_slot_remove).count(), 2u);
    EXPECT_EQ(fk(sym::kind_slot_remove).call(0).a[0], 0x200u);
    EXPECT_EQ(fk(sym::kind_slot_remove).call(1).a[0], 0x400u);
    EXPECT_EQ(fk(sym::process_goto).count(), 0u);
    // The control process no longer names the ended process.
    EXPECT_EQ(get32(kControl + ctl::kHudProcess), 0u);
    for (const auto& c : fk(sym::object_set_palette_colors).calls()) EXPECT_NE(c.a[0], 0x80123450u);
    EXPECT_EQ(fk(sym::gauge_color_by_level).count(), 0u);
}

TEST_F(HudSetupTest, FailuresAreCountedButTheDigitsAreNot) {
    put16(ctl::kGameMode, 4);
    records();
    fail_at_ = 19;  // side B's stamina bar (the digits are not counted creations)
    put8(0x80310000, 0);
    EXPECT_EQ(call(sym::battle::battle_hud_create_objects, {kProcess, kList, 0x80310000}), 1u);
    // The counter counts the created objects and the digits.
    EXPECT_EQ(get8(0x80310000), 40u);
    // Side A's bar is coloured; side B's, which failed, is not.
    size_t bars = 0;
    for (const auto& c : fk(sym::object_set_palette_colors).calls()) bars += c.a[1] == 5 ? 1 : 0;
    EXPECT_EQ(bars, 1u);
}

TEST_F(HudSetupTest, SideBFlagFollowsTheBattleFlagAndTheMode) {
    struct Case {
        uint32_t battle;
        uint16_t mode;
        uint8_t before, after;
    };
    for (const Case& c : {Case{1, 4, 1, 0}, Case{1, 10, 0, 1}, Case{1, 11, 0, 1}, Case{0, 4, 1, 1}, Case{0, 12, 0, 0},
                          Case{0, 10, 0, 1}, Case{2, 9, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.battle << " " << c.mode);
        fk(sym::battle_flag_get).returns(c.battle);
        put16(ctl::kGameMode, c.mode);
        put8(sym::battle::battle_hud_side_b_flag, c.before);
        call(sym::battle::battle_hud_init_side_b_flag);
        EXPECT_EQ(get8(sym::battle::battle_hud_side_b_flag), c.after);
        EXPECT_EQ(call(sym::battle::battle_hud_side_b_visible), c.after);
    }
    call(sym::battle::battle_hud_set_shown, {0x301});
    EXPECT_EQ(call(sym::battle::battle_hud_get_shown), 1u);
}

TEST_F(HudSetupTest, WaitMovesOnAtThe18thCall) {
    for (int i = 1; i <= 17; i++) call(sym::battle::battle_hud_wait, {kProcess});
    EXPECT_EQ(fk(sym::process_goto).count(), 0u);
    call(sym::battle::battle_hud_wait, {kProcess});
    EXPECT_EQ(last_goto(), sym::battle::battle_hud_slide_prepare);
}

TEST_F(HudSetupTest, WindowsSlideToTheirPlacesAndTheHudIsReadyAfter61Frames) {
    for (const uint16_t mode : {4, 10}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        put16(ctl::kGameMode, mode);
        records();
        setup();
        call(sym::battle::battle_hud_slide_prepare, {kProcess, kList});
        EXPECT_EQ(last_goto(), sym::battle::battle_hud_slide_in);
        // The gauges hide while the windows slide: 8 runs of side A and B.
        const auto& runs = fk(sym::object_list_set_visible).calls();
        ASSERT_EQ(runs.size(), 8u);
        EXPECT_EQ(runs[0].a[1], index(hud::kStaminaPanelA));
        EXPECT_EQ(runs[0].a[2], 2u);
        EXPECT_EQ(runs[7].a[1], index(hud::kDarkPipsB));
        EXPECT_EQ(runs[7].a[2], 4u);
        for (const auto& r : runs) EXPECT_EQ(r.a[3], 0u);

        for (int frame = 1; frame <= 61; frame++) {
            put8(hud::kWindowBusy, 2);
            call(sym::battle::battle_hud_slide_in, {kProcess, kList});
            EXPECT_EQ(get8(hud::kWindowBusy), 0u);
            EXPECT_EQ(get8(kProcess + hud::kReady), frame == 61 ? 1u : 0u) << frame;
        }
        EXPECT_EQ(last_goto(), sym::battle::battle_hud_frame);

        auto x = [&](uint32_t k, uint32_t i = 0) { return static_cast<int16_t>(get16(slot(index(k) + i))); };
        EXPECT_EQ(x(hud::kTilesA), 24);
        EXPECT_EQ(x(hud::kTilesA, 2), 152);
        EXPECT_EQ(x(hud::kStaminaBarA), 64);
        EXPECT_EQ(x(hud::kRedPipsA, 3), 154);
        EXPECT_EQ(x(hud::kTilesB), 104);
        EXPECT_EQ(x(hud::kStaminaBarB), 176);
        EXPECT_EQ(x(hud::kPowerBar2B), 137);
        EXPECT_EQ(x(hud::kDarkPipsB), 228);
        EXPECT_EQ(x(hud::kDarkPipsB, 3), 138);
        EXPECT_EQ(x(hud::kRingBackB), 261);
        // The ring keeps its fraction: -24.5 ends at 276.5.
        EXPECT_EQ(getf(slot(index(hud::kRingB)) + hud::kRingX), 276.5f);
        if (mode == 10) {
            EXPECT_EQ(getf(slot(index(hud::kRingA)) + hud::kRingX), 42.0f);
            EXPECT_EQ(x(hud::kRingCoverA), 27);
        } else {
            EXPECT_EQ(x(hud::kHpDigitsA), 103);
            EXPECT_EQ(x(hud::kHpMaxDigitsA), 143);
        }
    }
}

TEST_F(HudSetupTest, SlideStepsATwelfthAtLeastOnePixelAndSkipsOtherTypes) {
    // Three objects: a flat one 25 px short, a flat one 5 px beyond, a model.
    put8(hud::kState + hud::kSideACount, 3);
    put8(hud::kState + hud::kTotal, 3);
    for (uint32_t i = 0; i < 3; i++) {
        put32(kList + 4 * i, object(i));
        put32(object(i) + obj::slot, slot(i));
        put16(object(i) + obj::type, i == 2 ? 4 : hud::kTypeFlat);
    }
    put16(slot(0), 100);
    put16(sym::battle::battle_hud_slide_target, 125);
    put16(slot(1), 100);
    put16(sym::battle::battle_hud_slide_target + 2, 95);
    put16(slot(2), 100);
    put16(sym::battle::battle_hud_slide_target + 4, 0);
    call(sym::battle::battle_hud_slide_in, {kProcess, kList});
    EXPECT_EQ(get16(slot(0)), 102u);  // 25 / 12 = 2.08
    EXPECT_EQ(get16(slot(1)), 99u);   // -5 / 12 becomes -1
    EXPECT_EQ(get16(slot(2)), 100u);
    call(sym::battle::battle_hud_slide_in, {kProcess, kList});
    EXPECT_EQ(get16(slot(0)), 103u);  // 23 / 12 = 1.9
}

}  // namespace
