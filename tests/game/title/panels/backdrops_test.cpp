// The title's backdrop set-ups: plates behind the resource gate, bands, the
// veil's panel, the sprite frames, the menu child start and the model
// reference setters.
#include "panels_fixture.h"

namespace {

using panels_test::PanelsTest;

class BackdropsTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        type_data_ = &fake(sym::func_8000C3B0_CFB0).does([this](uint8_t*, MipsContext* c) {
            const uint32_t object = static_cast<uint32_t>(c->r4);
            kinds_seen_.push_back(get32(get32(object + 0x30) + 0x24));
            c->r2 = sext32(0xC0000000u + object);
        });
    }
    std::vector<uint32_t> kinds_seen_;
    testkit::Fake* type_data_ = nullptr;
};

TEST_F(BackdropsTest, PlatesWaitForTheirFileThenTakeTheirRows) {
    for (uint32_t i = 0; i < 7 * 5; i++) putf(sym::title::title_plate_table + 4 * i, 0.5f * i);
    putf(sym::title::title_plate_scale_z, 7.25f);
    auto& gate = fake(sym::resource_load_gated).returns(0);
    auto& bind = fake(sym::object_bind_word44).records_stack(1);
    auto& palette = fake(sym::object_set_palette_color);
    auto& phases = fake(sym::pulse_phases_set);

    run_handler(sym::title::title_plates_init);
    ASSERT_EQ(gate.count(), 1u);
    EXPECT_EQ(gate.call().a[0], kProcess);
    EXPECT_EQ(gate.call().a[1], 116u);
    EXPECT_EQ(gate.call().a[2], 0u);
    EXPECT_TRUE(created_.empty());
    EXPECT_EQ(goto_->count(), 0u);

    gate.returns(1);
    run_handler(sym::title::title_plates_init);
    ASSERT_EQ(created_.size(), 7u);
    ASSERT_EQ(bind.count(), 7u);
    EXPECT_EQ(kinds_seen_, std::vector<uint32_t>(7, 18u));
    for (uint32_t i = 0; i < 7; i++) {
        EXPECT_EQ(created_[i].descriptor, sym::spawn_slot_object_descriptor);
        EXPECT_EQ(entries_[i].index, i);
        EXPECT_EQ(entries_[i].id, 3u);
        EXPECT_EQ(entries_[i].entry, 4u);
        EXPECT_EQ(bind.call(i).a[1], 552u);
        EXPECT_EQ(bind.call(i).a[2], 47u);
        EXPECT_EQ(bind.call(i).a[3], i);
        EXPECT_EQ(bind.call(i).stack[0], 0u);
        const uint32_t rec = record(i);
        EXPECT_EQ(get32(rec + 0x30), 0xC0000000u + object(i));
        const float base = 0.5f * 5 * i;
        expect_vec3(rec + 0x04, base, base + 0.5f, base + 1.0f);
        expect_vec3(rec + 0x18, base + 1.5f, base + 2.0f, 7.25f);
        EXPECT_EQ(get16(rec + 0x12), 2048u);
        EXPECT_EQ(palette.call(i).a[0], object(i));
        EXPECT_EQ(palette.call(i).a[1], 3u);
    }
    ASSERT_EQ(phases.count(), 1u);
    EXPECT_EQ(phases.call().a[0], 0u);
    expect_goto(sym::title::title_backdrop_pulse);
}

TEST_F(BackdropsTest, BandsStackDownwardInTheGameStateColour) {
    putf(sym::title::title_band_scale, 1.5f);
    put_bytes(sym::game_state + 0xF32, {11, 22, 33});
    put16(record(2) + 0x12, 77);
    run_handler(sym::title::title_bands_init);

    ASSERT_EQ(created_.size(), 3u);
    EXPECT_EQ(kinds_seen_, std::vector<uint32_t>(3, 21u));
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(entries_[i].index, i);
        EXPECT_EQ(entries_[i].id, 552u);
        EXPECT_EQ(entries_[i].entry, 42u);
        const uint32_t rec = record(i);
        expect_vec3(rec + 0x04, 0.0f, -160.0f * i, 0.0f);
        expect_vec3(rec + 0x18, 1.5f, 1.5f, 1.5f);
        EXPECT_EQ(get16(rec + 0x12), 0u);
        EXPECT_EQ(get_bytes(rec + 0x4C, 4), (std::vector<uint8_t>{11, 22, 33, 97}));
        EXPECT_EQ(get32(rec + 0x30), 0xC0000000u + object(i));
    }
    expect_goto(sym::title::title_backdrop_drift);
}

TEST_F(BackdropsTest, AnExhaustedPoolLeavesOutTheMissingBandsOnly) {
    free_objects_ = 2;
    // A stale list entry from another process must not be written through.
    put32(sym::process_object_list + 8, 0x80399000);
    put32(0x80399000 + 0x30, 0x80399100);
    run_handler(sym::title::title_bands_init);
    ASSERT_EQ(entries_.size(), 2u);
    EXPECT_EQ(entries_[1].index, 1u);
    EXPECT_EQ(type_data_->count(), 2u);
    EXPECT_EQ(get32(0x80399100 + 0x24), 0u);
    EXPECT_EQ(getf(record(1) + 0x08), -160.0f);
    expect_goto(sym::title::title_backdrop_drift);
}

TEST_F(BackdropsTest, VeilPanelIsClearFullScreenAndTheVeilWordIsItsProcess) {
    auto& kind = fake(sym::kind_slot_spawn);
    auto& panel = fake(sym::ui_panel_create).records_stack(7).does([this](uint8_t*, MipsContext* c) {
        created_.push_back({kObjects, 0, 0, {}});
        put8(static_cast<uint32_t>(c->r5), get8(static_cast<uint32_t>(c->r5)) + 1);
    });
    put32(sym::title::title_veil_process, 0x80377770);
    run_handler(sym::title::title_veil_init);

    ASSERT_EQ(kind.count(), 1u);
    EXPECT_EQ(kind.call().a[0], 0x800u);
    ASSERT_EQ(panel.count(), 1u);
    EXPECT_EQ(panel.call().a[0], kProcess);
    EXPECT_EQ(panel.call().a[2], 0u);
    EXPECT_EQ(panel.call().a[3], 0u);
    EXPECT_EQ(panel.call().stack, (std::vector<uint32_t>{320, 240, 2, 0, 0, 0, 0}));
    EXPECT_EQ(get16(kObjects + 0x28), 2048u);
    EXPECT_EQ(get32(sym::title::title_veil_process), kProcess);
    expect_goto(sym::title::title_fader_fade_in);
}

TEST_F(BackdropsTest, FramesAreTwelveStripsEachPaintedAndMarked) {
    auto& sprite = fake(sym::ui_sprite_create).records_stack(8).does([this](uint8_t*, MipsContext*) {
        created_.push_back({kObjects + kObjectStride * static_cast<uint32_t>(created_.size()), 0, 0, {}});
    });
    auto& colours = fake(sym::process_set_palette_colors);
    run_handler(sym::title::title_frames_init);

    ASSERT_EQ(sprite.count(), 12u);
    ASSERT_EQ(colours.count(), 12u);
    const uint32_t entries[6] = {39, 40, 40, 40, 40, 41};
    for (uint32_t i = 0; i < 12; i++) {
        const auto& c = sprite.call(i);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[2], 102u);
        EXPECT_EQ(c.a[3], i < 6 ? 29u : 163u);
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{64 + 16 * (i % 6), 128, 16, 0, 0, 255, 552, entries[i % 6]})) << i;
        EXPECT_EQ(colours.call(i).a[1], 2u);
        EXPECT_EQ(colours.call(i).a[2], 15u);
        EXPECT_EQ(get16(object(i) + 0x28), 256u);
    }
    // Each sprite is painted right after it is made.
    const auto& log = call_log();
    for (size_t i = 0; i + 1 < log.size(); i++)
        if (log[i] == sym::ui_sprite_create) {
            EXPECT_EQ(log[i + 1], sym::process_set_palette_colors);
        }
    EXPECT_EQ(get16(kObjects + kObjectStride * 12 + 0x28), 0u);
    expect_goto(sym::title::handler_nop);
}

TEST_F(BackdropsTest, MenuChildStartKeepsTheChildAndClosesTheVeil) {
    auto& child = fake(sym::process_create_child).returns(0x80355550);
    auto& veil = fake(sym::title::title_veil_spawn);
    call(sym::title::title_menu_child_start, {kProcess});
    ASSERT_EQ(child.count(), 1u);
    EXPECT_EQ(child.call().a[0], kProcess);
    EXPECT_EQ(child.call().a[1], sym::engine_child_descriptor_d);
    EXPECT_EQ(get32(sym::title::title_save_child), 0x80355550u);
    ASSERT_EQ(veil.count(), 1u);
    EXPECT_EQ(veil.call().a[0], 100u);
    expect_goto(sym::title::title_save_screen_open);
}

TEST_F(BackdropsTest, ModelReferenceSettersFillTheirOwnPair) {
    constexpr uint32_t kTableRecord = 0x80341000, kIds = 0x80341100, kEntries = 0x80341200;
    put32(sym::model_table + 4 * (600 - 1), kTableRecord);
    put32(kTableRecord, kIds);
    put32(kTableRecord + 4, kEntries);
    put16(kIds, 0x1F3);
    put32(kEntries + 4 * 5, 0x06001230);
    put32(kObjects + 0x30, record(0));
    const struct {
        uint32_t fn, id_field, entry_field;
    } setters[] = {{sym::title::slot_model_ref_a_set, 0x18, 0x1C}, {sym::title::slot_model_ref_b_set, 0x20, 0x24}};
    for (const auto& s : setters) {
        const auto before = snapshot();
        call(s.fn, {kObjects, 0xFFFF0000u + 600, 0xABCD0005u});
        EXPECT_EQ(get16(record(0) + s.id_field), 0x1F3u);
        EXPECT_EQ(get32(record(0) + s.entry_field), 0x06001230u);
        expect_only_changed(before, {{record(0) + s.id_field, record(0) + s.entry_field + 4}});
    }
}

}  // namespace
