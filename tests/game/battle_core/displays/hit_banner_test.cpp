// Hit banner set-up: roles, bar positions and colours by side, game mode and
// chain, text slots, bars that could not be made; the bar's parameter block;
// the label texts of both sides (with the composed text and an attacker
// state that has no text); the label style and a bar's grey level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hit_banner_fixture.h"

namespace {

using namespace hit_banner_test;
namespace bc = game::battle_core;

struct BarCall {
    int16_t x, y;
    uint32_t colour;
};

class HitBannerInitTest : public HitBannerTest {
protected:
    void SetUp() override {
        HitBannerTest::SetUp();
        bar_ = &fake(sym::battle_core::hit_banner_bar_create).records_stack(1).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t counter = dirura::mem_u32(r, static_cast<uint32_t>(c->r29) + 16);
            if (fail_next_ > 0 && (fail_next_ & 1) != 0) {
                fail_next_ >>= 1;
                return;
            }
            fail_next_ >>= 1;
            dirura::mem_w8(r, counter, dirura::mem_u8(r, counter) + 1);
        });
        list_ = &fake(sym::process_list_objects).returns(2);
    }
    std::vector<BarCall> bars() const {
        std::vector<BarCall> out;
        for (const auto& c : bar_->calls())
            out.push_back({static_cast<int16_t>(c.a[1]), static_cast<int16_t>(c.a[2]), c.a[3]});
        return out;
    }
    uint32_t fail_next_ = 0;  // bit k: call k fails
    testkit::Fake *bar_ = nullptr, *list_ = nullptr;
};

TEST_F(HitBannerInitTest, RolesAndWorkArea) {
    put8(sym::battle_acting_side, 1);  // target combatant_b, attacker combatant_a
    put8(sym::combatant_a + 0x2D8, 14);
    put8(sym::combatant_a + 0x2D9, 33);
    put8(sym::combatant_a + 0x2DB, 7);
    put8(sym::combatant_b + 0x2D8, 12);
    put8(sym::combatant_b + 0x2D9, 44);
    put8(sym::combatant_b + 0x2DD, 9);
    put8(kParent + 0x98, 5);
    put8(kParent + kDone, 1);
    put16(kProcess + kCounter, 77);
    state(bc::hit_banner_init);
    EXPECT_EQ(get_bytes(kProcess + 0x90, 6), (std::vector<uint8_t>{1, 14, 33, 12, 44, 9}));
    EXPECT_EQ(get8(kProcess + 0xAC), 7);
    EXPECT_EQ(get8(kProcess + 0xAD), 5);
    EXPECT_EQ(get8(kParent + kDone), 0);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(get8(kProcess + 0xAB), 2);
    EXPECT_EQ(list_->call().a[0], kProcess);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::battle_core::hit_banner_fade_in);
    // The bars' counter is one byte in the set-up's frame, shared by both.
    ASSERT_EQ(bar_->count(), 2u);
    EXPECT_EQ(bar_->call(0).stack[0], bar_->call(1).stack[0]);
    EXPECT_EQ(get8(kProcess + 0xA8), 3);
}

TEST_F(HitBannerInitTest, PositionsColoursAndSlots) {
    struct Case {
        uint8_t side;
        uint16_t mode;
        uint8_t target_state, n;
        BarCall b0, b1;
        uint8_t slot0, slot1, step;
    };
    const Case cases[] = {
        {0, 5, 3, 2, {-20, 60, 0}, {60, 198, 1}, 13, 14, 0},  {1, 10, 3, 2, {-20, 60, 1}, {60, 170, 0}, 13, 14, 0},
        {0, 11, 10, 2, {-4, 68, 0}, {60, 170, 1}, 2, 14, 2},  {1, 0, 10, 3, {-20, 60, 1}, {36, 186, 0}, 13, 3, 3},
        {0, 5, 10, 0, {-20, 60, 0}, {60, 198, 1}, 13, 14, 0},  // chain class 0: as any state
        {1, 5, 10, 0, {-20, 60, 1}, {60, 198, 0}, 13, 14, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "side " << int(k.side) << " mode " << k.mode << " state "
                                        << int(k.target_state) << " n " << int(k.n));
        TearDown();
        SetUp();
        put8(sym::battle_acting_side, k.side);
        put16(kGameMode, k.mode);
        const uint32_t target = k.side != 0 ? sym::combatant_b : sym::combatant_a;
        put8(target + 0x2D8, k.target_state);
        put8(target + 0x375, k.n);
        state(bc::hit_banner_init);
        const auto b = bars();
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0].x, k.b0.x);
        EXPECT_EQ(b[0].y, k.b0.y);
        EXPECT_EQ(b[0].colour, k.b0.colour);
        EXPECT_EQ(b[1].x, k.b1.x);
        EXPECT_EQ(b[1].y, k.b1.y);
        EXPECT_EQ(b[1].colour, k.b1.colour);
        EXPECT_EQ(get8(kProcess + 0xA9), k.slot0);
        EXPECT_EQ(get8(kProcess + 0xAA), k.slot1);
        EXPECT_EQ(get8(kProcess + 0x97), k.step);
    }
}

TEST_F(HitBannerInitTest, BarsThatWereNotMadeAreMarkedMissing) {
    const std::pair<uint32_t, uint8_t> cases[] = {{1, 2}, {2, 1}, {3, 0}};
    for (const auto& [fail, made] : cases) {
        SCOPED_TRACE(fail);
        TearDown();
        SetUp();
        fail_next_ = fail;
        state(bc::hit_banner_init);
        EXPECT_EQ(get8(kProcess + 0xA8), made);
    }
}

TEST_F(HitBannerTest, BarParameterBlock) {
    constexpr uint32_t kSet = 0x80305000, kHeader = 0x80305100, kImages = 0x80305200, kImage = 0x80306000;
    put32(sym::battle_image_set_ptr, kSet);
    put32(kSet, kHeader);
    put32(kSet + 4, kImages);
    put16(kHeader, 0x1234);
    put32(kImages + 6 * 4, kImage);
    std::vector<uint8_t> block;
    auto& create = fake(sym::object_create_counted).does([&](uint8_t* r, MipsContext*) {
        const uint32_t b = dirura::mem_u32(r, sym::ui_object_descriptor + 0x0C);
        for (uint32_t i = 0; i < 0x34; i++) block.push_back(dirura::mem_u8(r, b + i));
    });
    auto be16 = [&](uint32_t at) { return static_cast<uint16_t>(block[at] << 8 | block[at + 1]); };
    auto be32 = [&](uint32_t at) { return uint32_t{be16(at)} << 16 | be16(at + 2); };
    for (uint32_t colour : {0u, 1u, 0x100u}) {
        SCOPED_TRACE(colour);
        block.clear();
        const uint32_t sp = static_cast<uint32_t>(ctx()->r29);
        put32(sp + 16, 0x80307000);
        args({kProcess, static_cast<uint32_t>(-8), 198, colour});
        run(bc::hit_banner_bar_create);
        ASSERT_EQ(block.size(), 0x34u);
        EXPECT_EQ(create.calls().back().a[0], kProcess);
        EXPECT_EQ(create.calls().back().a[1], sym::ui_object_descriptor);
        EXPECT_EQ(create.calls().back().a[2], 0x80307000u);
        EXPECT_EQ(static_cast<int16_t>(be16(0)), -8);
        EXPECT_EQ(be16(2), 198);
        EXPECT_EQ(be16(4), 256);
        EXPECT_EQ(be16(6), 16);
        const bool red = (colour & 0xFF) != 0;
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.begin() + 16),
                  (std::vector<uint8_t>{uint8_t(red ? 160 : 0), uint8_t(red ? 0 : 160), 0, 255, 0, 0, 0, 255}));
        EXPECT_EQ(be16(0x10), 230);
        EXPECT_EQ(be16(0x12), 0);
        EXPECT_EQ(be16(0x18), 0x1234);
        EXPECT_EQ(be32(0x1C), kImage);
        EXPECT_EQ(be16(0x28), 128);
        EXPECT_EQ(be16(0x2A), 16);
        EXPECT_EQ(be16(0x2C), 0);
        EXPECT_EQ(be16(0x2E), 0);
        EXPECT_EQ(be16(0x30), 128);
        EXPECT_EQ(be16(0x32), 16);
    }
}

class HitBannerLabelTextTest : public HitBannerTest {
protected:
    static constexpr uint32_t kNames = 0x80310000, kStateTexts = 0x80311000, kItemName = 0x80312000;
    void SetUp() override {
        HitBannerTest::SetUp();
        for (uint32_t i = 0; i < 64; i++) put32(sym::move_name_table + 4 * i, kNames + 0x20 * i);
        for (uint32_t i = 0; i < 10; i++) put32(sym::battle_core::banner_state_texts + 4 * i, kStateTexts + 0x40 * i);
        item_ = &fake(sym::item_get_name).returns(kItemName);
    }
    uint32_t text(uint32_t which) {
        args({kProcess, which});
        run(bc::hit_banner_label_text);
        return v0();
    }
    static uint32_t name(uint32_t move) { return kNames + 0x20 * move; }
    static uint32_t state_text(uint32_t state) { return kStateTexts + 0x40 * (state - 11); }
    std::string str(uint32_t at) {
        std::string s;
        for (uint8_t c; (c = get8(at)) != 0; at++) s += static_cast<char>(c);
        return s;
    }
    testkit::Fake* item_ = nullptr;
};

TEST_F(HitBannerLabelTextTest, TargetLabel) {
    put8(kProcess + 0x94, 21);
    const std::pair<uint8_t, uint32_t> cases[] = {{11, kItemName}, {12, kItemName}, {19, state_text(19)},
                                                  {10, name(21)},  {0, name(21)},   {14, name(21)}};
    for (const auto& [st, want] : cases) {
        SCOPED_TRACE(int(st));
        put8(kProcess + 0x93, st);
        EXPECT_EQ(text(0), want);
    }
    EXPECT_EQ(item_->count(), 2u);
    EXPECT_EQ(item_->call().a[0], 21u);
}

TEST_F(HitBannerLabelTextTest, AttackerLabel) {
    put8(kProcess + 0x92, 5);
    struct Case {
        uint8_t state, flag, extra, owner;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 0, 0, 0, name(5)},
        {2, 0, 1, 1, name(5)},
        {9, 0, 0, 0, name(5)},
        {10, 0, 0, 0, name(5)},
        {15, 1, 1, 0, name(5)},
        {19, 1, 0, 0, sym::battle_core::hit_banner_finish_text},
        {14, 0, 1, 1, sym::battle_core::hit_banner_owner_text},
        {14, 0, 0, 1, sym::battle_core::hit_banner_owner_plain_text},
        {14, 0, 1, 0, state_text(14)},
        {20, 0, 0, 0, state_text(20)},
        {19, 0, 1, 0, state_text(19)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.state) << " " << int(k.flag) << int(k.extra) << int(k.owner));
        put8(kProcess + 0x91, k.state);
        put8(kProcess + 0x95, k.flag);
        put8(kProcess + 0xAC, k.extra);
        put8(kProcess + 0xAD, k.owner);
        EXPECT_EQ(text(1), k.want);
    }
}

TEST_F(HitBannerLabelTextTest, ComposedTextKeepsTheTemplateTail) {
    std::vector<uint8_t> tmpl(34, 'T');
    tmpl[30] = 0;
    put_bytes(sym::battle_core::hit_banner_template_text, tmpl);
    put_bytes(state_text(16), {'G', 'u', 'a', 'r', 'd', 0});
    put_bytes(sym::battle_core::hit_banner_suffix_text, {'+', '!', 0, 'x', 'x', 'x', 'x', 'x'});
    put8(kProcess + 0x91, 16);
    const uint32_t got = text(1);
    EXPECT_EQ(str(got), "Guard+!" + std::string(23, 'T'));
    // The text stays readable after the call, for the caller's compose.
    EXPECT_EQ(get8(got + 33), 'T');

    // A state text longer than the template stays inside the buffer.
    std::vector<uint8_t> longer(60, 'L');
    longer.push_back(0);
    put_bytes(state_text(16), longer);
    put_bytes(kProcess + 0x2C + 34, {0xA5, 0xA5});
    const uint32_t again = text(1);
    EXPECT_EQ(get8(again + 33), 'L');
    EXPECT_EQ(get_bytes(kProcess + 0x2C + 34, 2), (std::vector<uint8_t>{0xA5, 0xA5}));
}

TEST_F(HitBannerLabelTextTest, AttackerStateWithoutTextShowsAnEmptyLabel) {
    for (uint8_t st : {3, 5, 8, 21, 255}) {
        SCOPED_TRACE(int(st));
        put8(kProcess + 0x91, st);
        put8(kProcess + 0x2C, 'X');
        const uint32_t got = text(1);
        EXPECT_EQ(str(got), "");
    }
}

TEST_F(HitBannerTest, LabelStyleIsTheSameForBothSides) {
    for (uint32_t side : {0u, 1u}) {
        put_bytes(kProcess + 0x98, {9, 9, 9, 9});
        args({kProcess, side});
        run(bc::hit_banner_label_style);
        EXPECT_EQ(get_bytes(kProcess + 0x98, 4), (std::vector<uint8_t>{4, 4, 0, 0}));
    }
}

TEST_F(HitBannerTest, BarGreySetsBothColoursButNotAlpha) {
    put_bytes(slot(1) + 8, {1, 2, 3, 4, 5, 6, 7, 8});
    args({kProcess, bar(1), 0x1AA});
    run(bc::hit_banner_bar_grey);
    EXPECT_EQ(get_bytes(slot(1) + 8, 8), (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 4, 0xAA, 0xAA, 0xAA, 8}));
}

}  // namespace
