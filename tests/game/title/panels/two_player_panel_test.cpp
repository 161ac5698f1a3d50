// The two-player panel's set-up, checked against its records: the 18 objects
// and their model entries, the pieces' places, the per-player tables, the
// auto-repeat and the hand-over to the swing.
#include "panels_fixture.h"

namespace {

using panels_test::PanelsTest;

class TwoPlayerPanelTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        for (uint32_t i = 0; i < 4; i++) put32(sym::spawn_slot_object_descriptor + 4 * i, 0x11110000 + i);
        for (uint32_t i = 0; i < 6; i++) putf(sym::title::versus_panel_positions + 4 * i, 10.0f + i);
        put_bytes(sym::title::two_player_panel_colors, {1, 2, 3, 40, 50, 60});
        putf(sym::title::two_player_panel_scale, 0.75f);
        putd(sym::title::two_player_row_depth, 0.3);
        for (uint32_t k = 0; k < 5; k++) {
            const uint32_t row = sym::title::two_player_row_positions + 12 * k;
            putf(row, 0.1f * (k + 1));
            putf(row + 4, -0.2f * k);
            putf(row + 8, 0.7f + 0.01f * k);
            for (uint32_t c = 0; c < 3; c++) {
                putf(sym::title::two_player_row_entry2_scales + 12 * k + 4 * c, 2.0f + k + 0.125f * c);
                putf(sym::title::two_player_row_entry1_scales + 12 * k + 4 * c, 3.0f + k + 0.125f * c);
            }
        }
        for (uint32_t k = 0; k < 4; k++)
            for (uint32_t c = 0; c < 3; c++)
                putf(sym::title::two_player_arrow_positions + 12 * k + 4 * c, 0.01f * (k + c));
        rgb_ = &fake(sym::object_set_rgb).records_stack(1);
        rgb2_ = &fake(sym::object_set_rgb2).records_stack(1);
        repeat_ = &fake(sym::pad_set_auto_repeat);
        bind_ = &fake(sym::object_bind_word44).records_stack(1);
        rows_paint_ = &fake(sym::title::versus_panel_colours).does([this](uint8_t*, MipsContext*) {
            cursor_at_paint_ = get8(sym::title::two_player_cursor_row + player_);
            picture_at_paint_ = get8(sym::title::two_player_picture_index + player_);
        });
        arrows_paint_ = &fake(sym::title::versus_line_colours);
        fade_ = &fake(sym::title::versus_panel_alpha);
    }

    void run_player(uint32_t p) {
        player_ = p;
        put8(kProcess + 0x90, p);
        run_handler(sym::title::two_player_panel_init);
    }

    uint32_t player_ = 0;
    uint32_t cursor_at_paint_ = 0, picture_at_paint_ = 0;
    testkit::Fake *rgb_ = nullptr, *rgb2_ = nullptr, *repeat_ = nullptr, *bind_ = nullptr;
    testkit::Fake *rows_paint_ = nullptr, *arrows_paint_ = nullptr, *fade_ = nullptr;
};

TEST_F(TwoPlayerPanelTest, BuildsEighteenObjectsUnderThePanelWithTheirEntries) {
    const auto descriptor_before = get_bytes(sym::spawn_slot_object_descriptor, 16);
    run_player(0);

    ASSERT_EQ(created_.size(), 18u);
    EXPECT_EQ(created_[0].parent, 0u);
    for (size_t i = 1; i < 18; i++) EXPECT_EQ(created_[i].parent, object(0)) << i;
    // Local copies of the main segment's descriptor with 16 in their u16 +8;
    // the descriptor itself is unchanged.
    std::vector<uint8_t> copy = descriptor_before;
    copy[8] = 0;
    copy[9] = 16;
    for (const auto& c : created_) {
        EXPECT_NE(c.descriptor, sym::spawn_slot_object_descriptor);
        EXPECT_EQ(c.descriptor_bytes, copy);
    }
    EXPECT_EQ(get_bytes(sym::spawn_slot_object_descriptor, 16), descriptor_before);

    const uint32_t expected_entries[18] = {0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 3, 3, 3, 3, 8, 4, 5};
    ASSERT_EQ(entries_.size(), 18u);
    for (uint32_t i = 0; i < 18; i++) {
        EXPECT_EQ(entries_[i].process, kProcess);
        EXPECT_EQ(entries_[i].index, i);
        EXPECT_EQ(entries_[i].id, 553u);
        EXPECT_EQ(entries_[i].entry, expected_entries[i]) << i;
    }
    // The picture's entry 6 goes to its record's word +0x40 (selector 0).
    ASSERT_EQ(bind_->count(), 1u);
    EXPECT_EQ(bind_->call().a[0], kProcess);
    EXPECT_EQ(bind_->call().a[1], 553u);
    EXPECT_EQ(bind_->call().a[2], 6u);
    EXPECT_EQ(bind_->call().a[3], 17u);
    EXPECT_EQ(bind_->call().stack[0], 0u);

    EXPECT_EQ(get32(record(0) + 0x24), 0x300u);
    EXPECT_EQ(get32(record(0) + 0x30), sym::title::two_player_panel_material | 0x40000000u);
    for (uint32_t i = 1; i < 18; i++) {
        EXPECT_EQ(get32(record(i) + 0x24), 0x40300u) << i;
        EXPECT_EQ(get32(record(i) + 0x30), sym::title::versus_arrow_model_data | 0x40000000u) << i;
    }
}

TEST_F(TwoPlayerPanelTest, SecondPlayerReadsTheSecondRowsAndFillsItsOwnEntries) {
    put16(record(0) + 0x10, 0x1234);
    run_player(1);

    expect_vec3(record(0) + 0x04, 13.0f, 14.0f, 15.0f);
    expect_vec3(record(0) + 0x18, 0.75f, 0.75f, 0.75f);
    EXPECT_EQ(get16(record(0) + 0x10), 0u);
    ASSERT_GE(rgb_->count(), 1u);
    EXPECT_EQ(rgb_->call(0).a[0], object(0));
    EXPECT_EQ(rgb_->call(0).a[1], 40u);
    EXPECT_EQ(rgb_->call(0).a[2], 50u);
    EXPECT_EQ(rgb_->call(0).a[3], 60u);
    EXPECT_EQ(rgb_->call(0).stack[0], 255u);
    EXPECT_EQ(rgb2_->call(0).a[0], object(0));
    EXPECT_EQ(rgb2_->call(0).a[1] | rgb2_->call(0).a[2] | rgb2_->call(0).a[3], 0u);

    EXPECT_EQ(get32(sym::title::two_player_root_objects + 4), object(0));
    EXPECT_EQ(get32(sym::title::two_player_row_objects + 4), object(1));
    EXPECT_EQ(get32(sym::title::two_player_arrow_objects + 4), object(11));
    EXPECT_EQ(get32(sym::title::two_player_picture_objects + 4), object(17));
    EXPECT_EQ(get8(sym::title::two_player_picture_index + 1), 17u);
    EXPECT_EQ(get8(sym::title::two_player_cursor_row + 1), 1u);
    for (uint32_t table : {sym::title::two_player_root_objects, sym::title::two_player_row_objects,
                           sym::title::two_player_arrow_objects, sym::title::two_player_picture_objects})
        EXPECT_EQ(get32(table), 0u);
    EXPECT_EQ(get8(sym::title::two_player_cursor_row), 0u);

    // Controller 1's stick, D-pad and C buttons, and controller 3's from both panels.
    ASSERT_EQ(repeat_->count(), 2u);
    EXPECT_EQ(repeat_->call(0).a[0], 0x0F000F0Fu);
    EXPECT_EQ(repeat_->call(0).a[3], 1u);
    EXPECT_EQ(repeat_->call(1).a[0], 0x0F00EF1Fu);
    EXPECT_EQ(repeat_->call(1).a[3], 3u);
    for (const auto& c : repeat_->calls()) {
        EXPECT_EQ(c.a[1], 10u);
        EXPECT_EQ(c.a[2], 2u);
    }
}

TEST_F(TwoPlayerPanelTest, RowPiecesShareXyAndOnlyTheFrontPieceTakesTheDepthInDouble) {
    run_player(0);
    for (uint32_t k = 0; k < 5; k++) {
        const uint32_t row = sym::title::two_player_row_positions + 12 * k;
        const float ax = getf(row), ay = getf(row + 4), az = getf(row + 8);
        const uint32_t front = record(1 + 2 * k), back = record(2 + 2 * k);
        EXPECT_EQ(getf(front + 4), 100.0f * ax);
        EXPECT_EQ(getf(front + 8), 100.0f * ay);
        EXPECT_EQ(getf(back + 4), getf(front + 4));
        EXPECT_EQ(getf(back + 8), getf(front + 8));
        EXPECT_EQ(getf(front + 12), static_cast<float>((static_cast<double>(az) - 0.3) * 100.0)) << k;
        EXPECT_EQ(getf(back + 12), 100.0f * az);
        EXPECT_EQ(get_bytes(front + 0x18, 12), get_bytes(sym::title::two_player_row_entry2_scales + 12 * k, 12));
        EXPECT_EQ(get_bytes(back + 0x18, 12), get_bytes(sym::title::two_player_row_entry1_scales + 12 * k, 12));
    }
    // A depth done in single precision would differ here.
    EXPECT_NE(getf(record(1) + 12), static_cast<float>((0.7f - 0.3f) * 100.0f));
}

TEST_F(TwoPlayerPanelTest, ArrowsHighlightAccentAndPicture) {
    run_player(0);
    for (uint32_t k = 0; k < 4; k++) {
        const uint32_t rec = record(11 + k);
        EXPECT_EQ(get16(rec + 0x14), k % 2 ? 0x1000u : 0u) << k;
        EXPECT_EQ(getf(rec + 4), 100.0f * getf(sym::title::two_player_arrow_positions + 12 * k));
        EXPECT_EQ(getf(rec + 12), 100.0f * getf(sym::title::two_player_arrow_positions + 12 * k + 8));
        expect_vec3(rec + 0x18, 1.0f, 1.0f, 1.0f);
    }
    for (uint32_t i : {15u, 16u, 17u}) {
        expect_vec3(record(i) + 0x04, 0.0f, 0.0f, 0.0f);
        expect_vec3(record(i) + 0x18, 1.0f, 1.0f, 1.0f);
    }
    // White first colours; second colours for the highlight and the accent only.
    ASSERT_EQ(rgb_->count(), 4u);
    for (size_t i = 1; i < 4; i++) {
        EXPECT_EQ(rgb_->call(i).a[0], object(14 + i));
        EXPECT_EQ(rgb_->call(i).a[1] & rgb_->call(i).a[2] & rgb_->call(i).a[3] & rgb_->call(i).stack[0], 255u);
    }
    ASSERT_EQ(rgb2_->count(), 3u);
    const uint32_t second[2][4] = {{170, 170, 0, 255}, {0, 128, 255, 255}};
    for (size_t i = 0; i < 2; i++) {
        const auto& c = rgb2_->call(1 + i);
        EXPECT_EQ(c.a[0], object(15 + i));
        EXPECT_EQ(c.a[1], second[i][0]);
        EXPECT_EQ(c.a[2], second[i][1]);
        EXPECT_EQ(c.a[3], second[i][2]);
        EXPECT_EQ(c.stack[0], second[i][3]);
    }
}

TEST_F(TwoPlayerPanelTest, PaintsWithTheCursorOnRowOneThenSwings) {
    run_player(1);
    EXPECT_EQ(cursor_at_paint_, 1u);
    EXPECT_EQ(picture_at_paint_, 17u);
    const auto& log = call_log();
    const std::vector<uint32_t> tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (std::vector<uint32_t>{sym::title::versus_panel_colours, sym::title::versus_line_colours,
                                           sym::title::versus_panel_alpha, sym::process_goto}));
    EXPECT_EQ(rows_paint_->call().a[0], kProcess);
    EXPECT_EQ(arrows_paint_->call().a[0], kProcess);
    EXPECT_EQ(fade_->call().a[0], 1u);
    expect_goto(sym::title::versus_panel_open);
}

TEST_F(TwoPlayerPanelTest, WithoutAFreeObjectNothingIsBuiltAndTheSetUpRetries) {
    free_objects_ = 0;
    put32(sym::title::two_player_root_objects, 0x80399990);
    run_player(0);
    EXPECT_TRUE(entries_.empty());
    EXPECT_EQ(get32(sym::title::two_player_root_objects), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    EXPECT_EQ(rows_paint_->count(), 0u);
}

}  // namespace
