// The records screen's close and save, frame by frame, and the accessors of
// the player's record fields.
#include "screen_fixture.h"

namespace {

using screens_test::ScreenTest;

class RecordsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fake_save_screen();
    }
};

TEST_F(RecordsTest, CoverFadesOutWaitsFadesInSavesAndLeaves) {
    put16(kProcess + 0x3C, 255);
    start(sym::title::records_cover_fade_out);
    // A button held while the cover fades does nothing.
    press(0x8000);
    int frames = 0;
    while (handler() == sym::title::records_cover_fade_out && frames < 100) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 43);
    ASSERT_EQ(window_->count(), 44u);
    for (int i = 0; i < 43; i++) {
        const uint32_t alpha = i < 42 ? 255 - 6 * (i + 1) : 0;
        EXPECT_EQ(window_->call(i).a[0], 5u);
        EXPECT_EQ(window_->call(i).a[1], sym::title::records_cover_keys);
        EXPECT_EQ(window_values(window_->call(i)), cover(4, alpha)) << i;
    }
    EXPECT_EQ(window_->call(43).a[1], sym::title::records_cover_clear_keys);
    EXPECT_EQ(window_->call(43).a[2], 0u);
    EXPECT_EQ(handler(), sym::title::records_wait_button);

    // Only A, B, Z or START counts; the word game_state +0x0C is cleared every frame.
    press(0x0C3F);
    put16(sym::game_state + 0x0C, 9);
    frame();
    EXPECT_EQ(get16(sym::game_state + 0x0C), 0u);
    EXPECT_EQ(handler(), sym::title::records_wait_button);
    press(0x4000);
    frame();
    EXPECT_EQ(handler(), sym::title::records_cover_fade_in);
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);

    window_->calls();
    const size_t before = window_->count();
    frames = 0;
    while (handler() == sym::title::records_cover_fade_in && frames < 100) {
        frame();
        frames++;
    }
    EXPECT_EQ(frames, 43);
    EXPECT_EQ(get16(kProcess + 0x3C), 255u);
    EXPECT_EQ(window_values(window_->call(before)), cover(4, 6));
    EXPECT_EQ(window_values(window_->call(before + 41)), cover(4, 252));
    EXPECT_EQ(window_values(window_->call(before + 42)), cover(4, 255));
    EXPECT_EQ(window_->call(before + 42).a[1], sym::title::records_cover_keys_in);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::engine_child_descriptor_d);
    EXPECT_EQ(get32(sym::title::records_save_child), kChild);

    frame();  // save prepare
    EXPECT_EQ(reset_->count(), 1u);
    EXPECT_EQ(save_reset_->count(), 1u);
    EXPECT_EQ(get8(sym::game_state), 1u);
    EXPECT_EQ(handler(), sym::title::records_save_await);

    for (int i = 0; i < 3; i++) frame();
    EXPECT_EQ(save_open_->count(), 3u);
    EXPECT_EQ(request_->count(), 0u);
    EXPECT_EQ(reset_->count(), 1u);

    save_open_->returns(1);
    frame();
    ASSERT_EQ(request_->count(), 1u);
    const auto& r = request_->call();
    EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3], r.stack[0]}),
              (std::vector<uint32_t>{35, 196, 1, 1, 0}));
    EXPECT_EQ(reset_->count(), 2u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kChild);
    EXPECT_EQ(get32(sym::title::records_save_child), 0u);
    EXPECT_EQ(handler(), sym::title::func_801CA520_11C3FF0);

    // Parked: nothing more happens.
    const auto snap = snapshot();
    frame();
    expect_only_changed(snap, {});
    EXPECT_EQ(request_->count(), 1u);
}

TEST_F(RecordsTest, RefusedTransitionStillParksAndNoChildIsNotDestroyed) {
    request_->returns(0);
    save_open_->returns(2);
    put32(sym::title::records_save_child, 0);
    start(sym::title::records_save_await);
    frame();
    EXPECT_EQ(request_->count(), 1u);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(handler(), sym::title::func_801CA520_11C3FF0);
}

TEST_F(RecordsTest, FadeOutFromBelowOneStepClampsToZero) {
    put16(kProcess + 0x3C, 4);
    start(sym::title::records_cover_fade_out);
    frame();
    EXPECT_EQ(get16(kProcess + 0x3C), 0u);
    EXPECT_EQ(handler(), sym::title::records_wait_button);
}

class RecordAccessorsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    void stats(std::initializer_list<uint16_t> v) {
        uint32_t i = 0;
        for (uint16_t s : v) put16(sym::player_attributes + 0x8E + 2 * i++, s);
    }
};

TEST_F(RecordAccessorsTest, StatsSumAndPairWrapTo16Bits) {
    stats({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(call(sym::title::player_stat_total), 28u);
    stats({60000, 5000, 600, 1, 0, 0, 0});
    EXPECT_EQ(call(sym::title::player_stat_total), (60000u + 5000 + 600 + 1) & 0xFFFF);
    put16(sym::player_attributes + 0x164, 0xFFF0);
    put16(sym::player_attributes + 0x9C, 0x20);
    EXPECT_EQ(call(sym::title::player_record_pair_sum), 0x10u);
}

TEST_F(RecordAccessorsTest, StatGetTakesTheLowByteOfTheIndex) {
    stats({10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(call(sym::title::player_stat_get, {0}), 10u);
    EXPECT_EQ(call(sym::title::player_stat_get, {6}), 16u);
    EXPECT_EQ(call(sym::title::player_stat_get, {0x103}), 13u);
}

TEST_F(RecordAccessorsTest, SingleFieldReaders) {
    put16(sym::player_attributes + 0x66, 0xBEEF);
    put16(sym::player_attributes + 0x82, 0x1234);
    put8(sym::player_attributes + 0x86, 0xA5);
    EXPECT_EQ(call(sym::title::player_attr_u16_66), 0xBEEFu);
    EXPECT_EQ(call(sym::title::player_attr_u16_82), 0x1234u);
    EXPECT_EQ(call(sym::title::player_attr_byte_86), 0xA5u);
}

TEST_F(RecordAccessorsTest, TopWordTakesTheLargestCounterAndTheLastOnATie) {
    for (uint32_t i = 0; i < 85; i++) put32(sym::move_name_table + 4 * i, 0x1000 + i);
    // All counters 0: the last record wins.
    EXPECT_EQ(call(sym::title::record_table_top_word), 0x1000u + 84);
    put8(sym::ability_table + 6 * 10 + 4, 200);
    put8(sym::ability_table + 6 * 10 + 5, 255);  // the byte after the counter is not read
    EXPECT_EQ(call(sym::title::record_table_top_word), 0x1000u + 10);
    put8(sym::ability_table + 6 * 40 + 4, 200);
    EXPECT_EQ(call(sym::title::record_table_top_word), 0x1000u + 40);
    put8(sym::ability_table + 6 * 3 + 4, 255);
    EXPECT_EQ(call(sym::title::record_table_top_word), 0x1000u + 3);
}

}  // namespace
