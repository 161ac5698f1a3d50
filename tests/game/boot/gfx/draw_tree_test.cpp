// The frame's draw tree: groups, views, the shown rule and the allocators.
#include <gtest/gtest.h>

#include "gfx_fixture.h"

namespace {

using namespace game::boot;
using gfx_test::GfxTest;

class DrawTreeTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // Record which objects get drawn, in order, through the type draws.
        for (uint32_t type = 1; type <= 13; type++) {
            fake(kDisplayObjectTypes[type].draw).does([this](uint8_t*, MipsContext* c) {
                drawn_.push_back(static_cast<uint32_t>(c->r4));
            });
        }
        for (uint32_t a : {sym::gfx_clear_depth, sym::gfx_set_color_image, sym::gfx_clear_color}) fake(a);
    }
    // Draws group m the way the frame does and returns the objects drawn.
    std::vector<uint32_t> draw_groups() {
        drawn_.clear();
        run_at(sym::gfx_draw_frame);
        return drawn_;
    }
    std::vector<uint32_t> drawn_;
};

TEST_F(DrawTreeTest, EachGroupIsDrawnFromItsViewThroughTheTree) {
    const uint32_t a = object(0, 1, 0xFFFFFFFF, 0x8001);
    const uint32_t b = object(1, 6, 10, 0x0001);
    link_siblings({a, b});
    put32(sym::root_object_sentinel, a);
    // Group 0x8000 draws A only, group 0x0001 draws A then B: A twice in all.
    EXPECT_EQ(draw_groups(), (std::vector<uint32_t>{a, a, b}));
    // The frame matrix word is cleared before each draw.
    put32(b + 0x1C, 0x1234);
    draw_groups();
    EXPECT_EQ(get32(b + 0x1C), 0u);
}

TEST_F(DrawTreeTest, HeadWithLowPriorityDrawsNothing) {
    const uint32_t a = object(0, 1, 0x7FFFFFFF, 0xFFFF);
    const uint32_t b = object(1, 1, 0xFFFFFFFF, 0xFFFF);
    link_siblings({a, b});
    put32(sym::root_object_sentinel, a);
    EXPECT_TRUE(draw_groups().empty());
}

TEST_F(DrawTreeTest, ModelAtTheHeadIsSkippedAndTheWalkStartsAtTheView) {
    const uint32_t m = object(0, 6, 0xFFFFFFFF, 0x0001);
    const uint32_t v = object(1, 1, 0xFFFFFFFE, 0x0001);
    const uint32_t b = object(2, 6, 5, 0x0001);
    link_siblings({m, v, b});
    put32(sym::root_object_sentinel, m);
    EXPECT_EQ(draw_groups(), (std::vector<uint32_t>{v, b}));
}

TEST_F(DrawTreeTest, HiddenAncestorHidesTheSubtreeAndOutOfGroupParentDoesNot) {
    const uint32_t v = object(0, 5, 0xFFFFFFFF, 0x0001);
    const uint32_t hidden_parent = object(1, 6, 9, 0x0001, 0);
    const uint32_t shown_child = object(2, 6, 9, 0x0001, 1);
    const uint32_t grandchild = object(3, 6, 9, 0x0001, 1);
    const uint32_t other_group_parent = object(4, 6, 8, 0x0002, 1);
    const uint32_t child_in_group = object(5, 6, 8, 0x0001, 1);
    link_siblings({v, hidden_parent, other_group_parent});
    add_child(hidden_parent, shown_child);
    add_child(shown_child, grandchild);
    add_child(other_group_parent, child_in_group);
    put32(sym::root_object_sentinel, v);
    // Group 0x0002 has no view of its own, so only group 0x0001 draws.
    EXPECT_EQ(draw_groups(), (std::vector<uint32_t>{v, child_in_group}));
}

TEST_F(DrawTreeTest, TypeZeroHeadStartsTheWalkButDrawsNothing) {
    const uint32_t z = object(0, 0, 0xFFFFFFFF, 0x0001);
    const uint32_t b = object(1, 6, 3, 0x0001);
    link_siblings({z, b});
    put32(sym::root_object_sentinel, z);
    EXPECT_EQ(draw_groups(), (std::vector<uint32_t>{b}));
}

TEST_F(DrawTreeTest, FrameHoldLeavesOnlyTheSetUp) {
    const uint32_t a = object(0, 1, 0xFFFFFFFF, 0x8001);
    put32(sym::root_object_sentinel, a);
    put16(sym::frame_hold_word, 1);
    EXPECT_TRUE(draw_groups().empty());
    EXPECT_EQ(commands(), (std::vector<gfx_test::Cmd>{{0xDB060000, 0}}));
    EXPECT_EQ(call_log().size(), 3u);  // depth clear, colour image, colour clear
}

TEST_F(DrawTreeTest, SkipWordsLeaveOutTheClears) {
    put16(gfx::kSkipDepthClear, 1);
    put16(game::boot::frame::kScratchFrameIndex, 1);
    draw_groups();
    EXPECT_EQ(call_log(), (std::vector<uint32_t>{sym::gfx_set_color_image}));
}

TEST_F(DrawTreeTest, AllocatorsStopAtTheEndOfTheirAreas) {
    const uint32_t slots = 0x80400000;
    put32(game::boot::frame::kViewportCursor, slots);
    put32(game::boot::frame::kViewportLimit, slots + 64);
    put32(slots + 64, 0xCAFEF00D);  // the matrix-pool word that follows the slots
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; i++) {
        run_at(sym::gfx_alloc_viewport);
        got.push_back(v0());
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{slots, slots + 16, slots + 32, slots + 48, slots + 48, slots + 48}));
    EXPECT_EQ(get32(game::boot::frame::kViewportCursor), slots + 64);

    put32(game::boot::frame::kMatrixCursor, 0x80410000);
    put32(game::boot::frame::kMatrixLimit, 0x80410080);
    run_at(sym::gfx_alloc_matrix);
    run_at(sym::gfx_alloc_matrix);
    run_at(sym::gfx_alloc_matrix);
    EXPECT_EQ(v0(), 0x80410040u);  // the last matrix again, never the end address
}

// A whole frame with nothing faked: the set-up and clears of the screen mode,
// then group 0x0001 drawn from its screen view, then a glyph line under it.
TEST_F(GfxTest, WholeFrameInBothScreenModes) {
    using gfx_test::Cmd;
    const uint32_t view = object(0, 5, 0xFFFFFFFF, 0x0001);
    const uint32_t line = object(1, 10, 20, 0x0001);
    link_siblings({view, line});
    put32(sym::root_object_sentinel, view);
    const uint32_t text = 0x80330000;
    put16(text, 0xFFFF);
    put32(get32(line + 0x2C) + 4, text);
    put32(sym::rcp_scheduler + 0x898, 1);
    put16(sym::clear_color + 6, 1);  // the clear colour's alpha and the pixel size as the work init leaves them
    put16(sym::color_pixel_size, 2);
    for (uint16_t expanded : {0, 1}) {
        put16(sym::memory_is_expanded_flag, expanded);
        const uint32_t rec = get32(view + 0x2C);
        const int16_t rect[2][4] = {{16, 8, 304, 232}, {32, 16, 608, 464}};
        for (int i = 0; i < 4; i++) put16(rec + 2 * i, static_cast<uint16_t>(rect[expanded][i]));
        put32(sym::gfx_dl_cursor, kDl);
        run_at(sym::gfx_draw_frame);
        const Cmd scissor = expanded ? Cmd{0xED000000, 0x00A00780} : Cmd{0xED000000, 0x005003C0};
        const Cmd fill = expanded ? Cmd{0xF69FC77C, 0} : Cmd{0xF64FC3BC, 0};
        const uint32_t depth = expanded ? 0x00700000 : 0x000CE9C0;
        const uint32_t width = expanded ? 639 : 319;
        const std::vector<Cmd> want{{0xDB060000, 0},
                                    // depth clear
                                    {0xE7000000, 0},
                                    {0xE3000A01, 0x00300000},
                                    scissor,
                                    {0xFF100000 | width, depth},
                                    {0xFE000000, depth},
                                    {0xF7000000, 0xFFFCFFFC},
                                    fill,
                                    {0xE7000000, 0},
                                    // colour image of draw buffer 1
                                    {0xE7000000, 0},
                                    scissor,
                                    {0xFF100000 | width, expanded ? 0x00500000u : 0x003B5000u},
                                    // colour clear: black, alpha 1
                                    {0xE3000A01, 0x00300000},
                                    {0xF7000000, 0x00010001},
                                    fill,
                                    {0xE7000000, 0},
                                    // the screen view, mode 0
                                    {0xE7000000, 0},
                                    {0xDC080008, expanded ? sym::view_viewports + 0x20 : sym::view_viewports},
                                    {0xD9C0F9FA, 0},
                                    {0xD7000000, 0},
                                    expanded ? Cmd{0xED080040, 0x00980740} : Cmd{0xED040020, 0x004C03A0},
                                    {0xDE000000, sym::screen_dl_a},
                                    // the glyph line begins
                                    {0xE7000000, 0},
                                    {0xED000000, expanded ? 0x009FC77Cu : 0x004FC3BCu}};
        const auto got = commands();
        ASSERT_EQ(got.size(), 22u + 174u) << expanded;
        EXPECT_EQ(std::vector<Cmd>(got.begin(), got.begin() + 24), want) << expanded;
        EXPECT_EQ(get32(sym::current_view_object), view);
    }
}

TEST_F(DrawTreeTest, ObjectIsShownFollowsTheParents) {
    const uint32_t root = object(0, 6, 1, 1, 3);
    const uint32_t mid = object(1, 6, 1, 1, 1);
    const uint32_t leaf = object(2, 6, 1, 1, 1);
    add_child(root, mid);
    add_child(mid, leaf);
    args({leaf});
    run_at(sym::object_is_shown);
    EXPECT_EQ(v0(), 3u);  // the topmost ancestor's flag value
    put8(mid + 0x22, 0);
    run_at(sym::object_is_shown);
    EXPECT_EQ(v0(), 0u);
}

}  // namespace
