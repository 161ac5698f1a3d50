// The creature preview's set-ups, checked against their records: the gated
// creature start, the marker over the creature's height and the two-piece base.
#include "panels_fixture.h"

namespace {

using panels_test::PanelsTest;

class TwoPlayerPreviewTest : public PanelsTest {
protected:
    static constexpr uint32_t kActor = 0x80340000, kTableRecord = 0x80341000, kIds = 0x80341100;

    void SetUp() override {
        PanelsTest::SetUp();
        for (uint32_t p = 0; p < 2; p++)
            for (uint32_t i = 0; i < 4; i++)
                put32(sym::title::two_player_piece_descriptors + 16 * p + 4 * i, 0xA0000000 + 0x100 * p + i);
        put32(kProcess + 0x5C, kActor);
        putf(sym::title::two_player_marker_scale, 0.25f);
        putf(sym::title::two_player_base_scale_s, 1.1f);
        putf(sym::title::two_player_base_scale_t, 0.4f);
        putf(sym::title::two_player_base_height, -3.5f);
        putd(sym::title::two_player_base_widen, 0.3);
    }
    void player(uint32_t p) { put8(kProcess + 0x90, p); }
};

TEST_F(TwoPlayerPreviewTest, CreatureStartRetriesUntilTheGateGrantsThenStartsTheActor) {
    player(1);
    put8(sym::title::two_player_selection + 1, 4);
    put8(sym::title::two_player_actor_flags + 1, 0x82);
    put16(sym::title::two_player_actor_values + 2, 0x1357);
    put32(sym::model_table + 4 * (7 - 1), kTableRecord);
    put32(kTableRecord, kIds);
    put16(kIds, 321);
    auto& kind = fake(sym::location_set_entry_id).returns(0xFFFF0007);
    auto& gate = fake(sym::resource_load_gated).returns(0);
    auto& start = fake(sym::func_8013B268_1033A38).records_stack(2);

    run_handler(sym::title::two_player_creature_start);
    ASSERT_EQ(kind.count(), 1u);
    EXPECT_EQ(kind.call().a[0], 1u);
    EXPECT_EQ(kind.call().a[1], 4u);
    EXPECT_EQ(get16(sym::title::two_player_kind + 2), 7u);
    EXPECT_EQ(get16(sym::title::two_player_kind), 0u);
    ASSERT_EQ(gate.count(), 1u);
    EXPECT_EQ(gate.call().a[0], kProcess);
    EXPECT_EQ(gate.call().a[1], 321u);
    EXPECT_EQ(gate.call().a[2], 0u);
    EXPECT_EQ(start.count(), 0u);
    EXPECT_EQ(goto_->count(), 0u);

    // The next frame reads the selection again.
    put8(sym::title::two_player_selection + 1, 5);
    gate.returns(1);
    run_handler(sym::title::two_player_creature_start);
    EXPECT_EQ(kind.call(1).a[1], 5u);
    ASSERT_EQ(start.count(), 1u);
    EXPECT_EQ(start.call().a[0], kProcess);
    EXPECT_EQ(start.call().a[1], 7u);
    EXPECT_EQ(start.call().a[2], 0u);
    EXPECT_EQ(start.call().a[3], 0x82u);
    EXPECT_EQ(start.call().stack[0], sym::title::versus_preview_start);
    EXPECT_EQ(start.call().stack[1], 0x1357u);
}

TEST_F(TwoPlayerPreviewTest, MarkerFollowsTheCreatureHeight) {
    player(1);
    putf(kActor + 0x50, 18.0f);
    run_handler(sym::title::two_player_marker_init);

    ASSERT_EQ(created_.size(), 1u);
    std::vector<uint8_t> d = get_bytes(sym::title::two_player_piece_descriptors + 16, 16);
    d[4] = 0x80, d[5] = 0x00, d[6] = 0x08, d[7] = 0xFF;
    EXPECT_EQ(created_[0].descriptor_bytes, d);
    EXPECT_NE(created_[0].descriptor, sym::title::two_player_piece_descriptors + 16);
    ASSERT_EQ(entries_.size(), 1u);
    EXPECT_EQ(entries_[0].index, 0u);
    EXPECT_EQ(entries_[0].id, 553u);
    EXPECT_EQ(entries_[0].entry, 9u);

    const uint32_t rec = record(0);
    EXPECT_EQ(get32(rec + 0x24), 0x100u);
    EXPECT_EQ(get32(rec + 0x30), sym::marker_material_data | 0x40000000u);
    EXPECT_EQ(get_bytes(rec + 0x48, 4), (std::vector<uint8_t>{0, 255, 0, 64}));
    expect_vec3(rec + 0x04, 100.0f, 5.0f, 0.0f);
    EXPECT_EQ(get16(rec + 0x10), 2048u);
    EXPECT_EQ(get16(rec + 0x12), 0u);
    EXPECT_EQ(get16(rec + 0x14), 0u);
    expect_vec3(rec + 0x18, 0.25f, 0.25f, 0.25f);
    expect_goto(sym::title::versus_sparkle_update);
}

TEST_F(TwoPlayerPreviewTest, BaseStacksTwoPiecesTheUpperOneWidenedInDouble) {
    player(0);
    put_bytes(record(1) + 0x48, {9, 9, 9, 9});
    run_handler(sym::title::two_player_base_init);

    ASSERT_EQ(created_.size(), 2u);
    EXPECT_EQ(get32(created_[0].descriptor + 4), 0x800008FFu);  // the copy, as it is left
    EXPECT_EQ(created_[0].descriptor_bytes[7], 0x01);           // priority 0x80000901 for the lower piece
    EXPECT_EQ(created_[1].descriptor_bytes[7], 0xFF);           // 0x800008FF for the upper
    EXPECT_EQ(created_[0].descriptor_bytes[0], 0xA0);           // player 0's descriptor
    ASSERT_EQ(entries_.size(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(entries_[i].index, i);
        EXPECT_EQ(entries_[i].entry, 1u);
        EXPECT_EQ(get32(record(i) + 0x24), 0x100u);
    }
    const uint32_t r0 = record(0), r1 = record(1);
    EXPECT_EQ(get32(r0 + 0x30), sym::title::two_player_base_lower_material | 0x40000000u);
    EXPECT_EQ(get32(r1 + 0x30), sym::title::two_player_base_upper_material | 0x40000000u);
    EXPECT_EQ(get_bytes(r0 + 0x48, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(get_bytes(r1 + 0x48, 4), (std::vector<uint8_t>{9, 9, 9, 9}));
    expect_vec3(r0 + 0x04, 100.0f, -3.5f, 0.0f);
    expect_vec3(r0 + 0x18, 1.1f, 0.4f, 1.1f);
    expect_vec3(r1 + 0x04, 100.0f, 42.0f, 0.0f);
    const float wide = static_cast<float>(static_cast<double>(1.1f) + 0.3);
    expect_vec3(r1 + 0x18, wide, 0.4f, wide);
    EXPECT_NE(wide, 1.1f + static_cast<float>(0.3));  // a float sum would differ
    expect_goto(sym::title::versus_flicker_update);
}

}  // namespace
