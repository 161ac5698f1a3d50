// Status captions and icons: the image blocks of the caption variants, the
// icon and the banner; the caption's 32 frames; the icon's place by side and
// game mode, its wait for the turned state, its jitter, fade and hiding, and
// its end with the fight or a finished opponent.
#include <gtest/gtest.h>

#include <vector>

#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace cb = game::combatant;

constexpr uint32_t kProcess = 0x80302000;
constexpr uint32_t kSet = 0x80303000, kHeader = 0x80303100, kImages = 0x80303200;
constexpr uint32_t kCount = 0x80303800;
constexpr uint32_t kIcon = 0x80304000, kIconBlock = 0x80304100;
constexpr uint32_t kPhase = sym::game_state + 0x1031;
constexpr uint32_t kTurned = 0x00080000;  // turned-state field 1
constexpr uint32_t kDown = 0x60000000;

uint32_t image(uint32_t n) { return 0x80500000 + 0x100 * n; }

// The block an image was created from.
struct Block {
    int16_t x, y;
    uint16_t w, h;
    std::vector<uint8_t> colours;  // +0x08..+0x0F
    uint16_t flags, set_id;
    uint32_t image;
    uint16_t w2, h2, t, s, w3, h3;
};

class StatusCaptionsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::battle_image_set_ptr, kSet);
        put32(kSet, kHeader);
        put32(kSet + 4, kImages);
        put16(kHeader, 0x1234);
        for (uint32_t n = 0; n < 32; n++) put32(kImages + 4 * n, image(n));
        put8(kPhase, 5);
        create_ = &fake(sym::object_create_counted).does([this](uint8_t*, MipsContext* c) {
            const uint32_t b = get32(sym::ui_object_descriptor + 0x0C);
            blocks_.push_back({static_cast<int16_t>(get16(b)), static_cast<int16_t>(get16(b + 2)), get16(b + 4),
                               get16(b + 6), get_bytes(b + 8, 8), get16(b + 0x10), get16(b + 0x18), get32(b + 0x1C),
                               get16(b + 0x28), get16(b + 0x2A), get16(b + 0x2C), get16(b + 0x2E), get16(b + 0x30),
                               get16(b + 0x32)});
            const uint32_t count = static_cast<uint32_t>(c->r6);
            put8(count, get8(count) + 1);
            c->r2 = 0;
        });
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            put32(sym::process_object_list, kIcon);
            c->r2 = 1;
        });
        random_ = &fake(sym::battle::random_below_u16).does([](uint8_t*, MipsContext* c) {
            c->r2 = c->r4 == 8 ? 3 : 2;  // x and y jitter
        });
        hud_ = &fake(sym::battle::gauge_display_allowed).returns(1);
    }
    void expect_block(const Block& b, int16_t x, int16_t y, uint16_t w, uint16_t h, std::vector<uint8_t> rgb,
                      uint32_t entry) {
        EXPECT_EQ(b.x, x);
        EXPECT_EQ(b.y, y);
        EXPECT_EQ(b.w, w);
        EXPECT_EQ(b.h, h);
        rgb.insert(rgb.end(), {255, 0, 0, 0, 255});
        EXPECT_EQ(b.colours, rgb);
        EXPECT_EQ(b.flags, 102);
        EXPECT_EQ(b.set_id, 0x1234);
        EXPECT_EQ(b.image, image(entry));
        EXPECT_EQ(std::vector<uint16_t>({b.w2, b.h2, b.t, b.s, b.w3, b.h3}), std::vector<uint16_t>({w, h, 0, 0, w, h}));
    }
    void icon_for(uint8_t side) {
        put8(kProcess + 0xA8, side);
        put16(kProcess + 0xA4, 100);
        put16(kProcess + 0xA6, 50);
        put32(sym::process_object_list, kIcon);
        put32(kIcon + 0x30, kIconBlock);
    }
    void update() { call(sym::battle_core::status_icon_update, {kProcess}); }

    std::vector<Block> blocks_;
    testkit::Fake *create_, *goto_, *destroy_, *list_, *random_, *hud_;
};

TEST_F(StatusCaptionsTest, ImagesOfCaptionsIconsAndTheBanner) {
    struct Case {
        const char* what;
        uint32_t creator, which;
        uint16_t w, h;
        std::vector<uint8_t> rgb;
        uint32_t entry;
    };
    const Case cases[] = {
        {"caption 0", sym::battle_core::status_caption_create, 0, 72, 16, {255, 255, 0}, 20},
        {"caption 1", sym::battle_core::status_caption_create, 1, 48, 16, {255, 0, 0}, 21},
        {"caption 3", sym::battle_core::status_caption_create, 0x103, 64, 16, {255, 128, 0}, 23},
        {"icon 2", sym::battle_core::status_icon_create, 2, 8, 8, {255, 255, 0}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blocks_.clear();
        call(c.creator, {kProcess, 0xFFFFFFF4, 200, c.which, kCount});
        ASSERT_EQ(blocks_.size(), 1u);
        expect_block(blocks_[0], -12, 200, c.w, c.h, c.rgb, c.entry);
        EXPECT_EQ(create_->calls().back().a[0], kProcess);
        EXPECT_EQ(create_->calls().back().a[1], sym::ui_object_descriptor);
        EXPECT_EQ(create_->calls().back().a[2], kCount);
        EXPECT_EQ(v0(), 0u);
    }
    blocks_.clear();
    call(sym::battle_core::banner_label_create, {kProcess, 30, 40, kCount});
    ASSERT_EQ(blocks_.size(), 1u);
    expect_block(blocks_[0], 30, 40, 64, 16, {255, 64, 0}, 16);
    EXPECT_EQ(create_->calls().back().a[2], kCount);
    EXPECT_EQ(get8(kCount), 5);
}

TEST_F(StatusCaptionsTest, CaptionShowsItsVariantForThirtyTwoFrames) {
    for (uint8_t variant : {0, 1, 4}) {
        SCOPED_TRACE(int(variant));
        blocks_.clear();
        put8(kProcess + 0x90, variant);
        put16(kProcess + 0xB0, 77);
        call(sym::battle_core::status_caption_start, {kProcess});
        ASSERT_EQ(blocks_.size(), 1u);
        EXPECT_EQ(blocks_[0].x, variant == 0 ? 124 : 136);
        EXPECT_EQ(blocks_[0].y, 110);
        EXPECT_EQ(blocks_[0].image, image(variant == 0 ? 20 : 20 + variant));
        EXPECT_EQ(get16(kProcess + 0xB0), 0);
        EXPECT_EQ(goto_->calls().back().a[1], sym::battle_core::status_caption_hold);
    }
    for (int frame = 1; frame <= 32; frame++) {
        call(sym::battle_core::status_caption_hold, {kProcess});
        ASSERT_EQ(destroy_->count(), frame == 32 ? 1u : 0u) << frame;
    }
    EXPECT_EQ(destroy_->call().a[0], kProcess);
}

TEST_F(StatusCaptionsTest, IconWaitsForTheTurnedStateAndSitsBesideTheGauge) {
    icon_for(1);
    const auto before = snapshot();
    call(sym::battle_core::status_icon_start, {kProcess});
    expect_only_changed(before, {});
    EXPECT_EQ(create_->count(), 0u);

    struct Case {
        uint8_t side;
        uint16_t mode;
        int16_t x, y;
    };
    for (const Case& c : {Case{0, 11, 220, 14}, Case{1, 11, 80, 172}, Case{1, 10, 80, 172}, Case{1, 3, 270, 182}}) {
        SCOPED_TRACE(testing::Message() << int(c.side) << " mode " << c.mode);
        blocks_.clear();
        icon_for(c.side);
        put16(cb::kGameMode, c.mode);
        put32((c.side ? sym::combatant_b : sym::combatant_a) + cb::kFlags, 0x00100000);
        put16(kProcess + 0xB0, 9);
        call(sym::battle_core::status_icon_start, {kProcess});
        EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xA4)), c.x);
        EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xA6)), c.y);
        ASSERT_EQ(blocks_.size(), 1u);
        expect_block(blocks_[0], c.x, c.y, 8, 8, {255, 255, 0}, 18);
        EXPECT_EQ(list_->calls().back().a[0], kProcess);
        EXPECT_EQ(get16(kProcess + 0xB0), 0);
        EXPECT_EQ(goto_->calls().back().a[1], sym::battle_core::status_icon_update);
        put32((c.side ? sym::combatant_b : sym::combatant_a) + cb::kFlags, 0);
    }
}

TEST_F(StatusCaptionsTest, IconJittersEverySixteenFramesAndFadesOverEach) {
    icon_for(0);
    put32(sym::combatant_a + cb::kFlags, kTurned);
    struct Step {
        int16_t counter;
        bool moved;
        uint8_t alpha;
    };
    for (const Step& s : {Step{0, true, 255}, Step{5, false, 170}, Step{15, false, 0}, Step{16, true, 255},
                          Step{-16, true, 255}, Step{-1, false, 0}}) {
        SCOPED_TRACE(s.counter);
        put16(kIconBlock, 1);
        put16(kIconBlock + 2, 2);
        put16(kProcess + 0xB0, static_cast<uint16_t>(s.counter));
        update();
        EXPECT_EQ(get8(kIcon + 0x22), 1);
        EXPECT_EQ(get16(kIconBlock), s.moved ? 103 : 1);
        EXPECT_EQ(get16(kIconBlock + 2), s.moved ? 52 : 2);
        EXPECT_EQ(get8(kIconBlock + 0x0B), s.alpha);
        EXPECT_EQ(static_cast<int16_t>(get16(kProcess + 0xB0)), s.counter + 1);
    }
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(StatusCaptionsTest, IconHidesWithoutTheTurnedStateOrTheGauges) {
    icon_for(1);
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t hud_flags;
        uint32_t hud_shown;
        uint8_t shown;
    };
    const Case cases[] = {
        {"turned", kTurned, 0, 1, 1},
        {"left the turned state", 0, 0, 1, 0},
        {"side's gauges hidden", kTurned, 0x10, 1, 0},
        {"HUD not shown", kTurned, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put32(sym::combatant_b + cb::kFlags, c.flags);
        put8(sym::combatant_b + cb::kHudFlags, c.hud_flags);
        hud_->returns(c.hud_shown);
        put8(kIcon + 0x22, 1 - c.shown);
        put16(kProcess + 0xB0, 3);
        update();
        EXPECT_EQ(get8(kIcon + 0x22), c.shown);
        EXPECT_EQ(get8(kIconBlock + 0x0B), 12 * 255 / 15);
        EXPECT_EQ(get16(kProcess + 0xB0), 4);
    }
    EXPECT_EQ(destroy_->count(), 0u);
}

TEST_F(StatusCaptionsTest, IconEndsWithTheFightOrAFinishedOpponent) {
    struct Case {
        uint8_t side, phase;
        uint32_t flags;
        bool ends;
    };
    const Case cases[] = {
        {1, 9, kTurned, false},    {1, 10, kTurned, true},         {1, 14, 0, true},
        {1, 15, kTurned, false},   {1, 16, kTurned, true},         {1, 5, kTurned | kDown, true},
        {1, 5, 0x20000000, false}, {0, 5, kTurned | kDown, false}, {0, 12, kTurned, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << " phase " << int(c.phase));
        icon_for(c.side);
        put8(kPhase, c.phase);
        put32((c.side ? sym::combatant_b : sym::combatant_a) + cb::kFlags, c.flags);
        const size_t before = destroy_->count();
        update();
        ASSERT_EQ(destroy_->count(), before + (c.ends ? 1 : 0));
        if (c.ends) EXPECT_EQ(destroy_->calls().back().a[0], kProcess);
        put32((c.side ? sym::combatant_b : sym::combatant_a) + cb::kFlags, 0);
    }
}

}  // namespace
