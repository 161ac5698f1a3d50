// The versus set-up screen's controlling process: the set-up, the wait for
// both players with the panels shutting, and the stage choice up to the scene
// change.
#include <gtest/gtest.h>

#include <vector>

#include "versus_fixture.h"

namespace {

using versus_test::kProcess;
using versus_test::VersusTest;

constexpr uint32_t kRight = 0x100, kLeft = 0x200, kA = 0x8000;
constexpr uint32_t kChangeRoutine = 0x80250000, kApplyRoutine = 0x80250100;
constexpr uint32_t kPicture = 0x80260000, kPictureSlot = 0x80260100;

class StageChoiceTest : public VersusTest {
protected:
    void SetUp() override {
        VersusTest::SetUp();
        put32(sym::title::versus_picture_change_routine, kChangeRoutine);
        put32(sym::title::versus_picture_apply_routine, kApplyRoutine);
        change_ = &fake(kChangeRoutine);
        apply_ = &fake(kApplyRoutine);
        put32(sym::title::versus_stage_picture, kPicture);
        put32(kPicture + 0x30, kPictureSlot);
        for (uint32_t i = 0; i < 8; i++) {
            put8(sym::title::versus_stage_pictures + i, 40 + i);
            put16(sym::title::versus_stage_scenes + 2 * i, 300 + 10 * i);
        }
    }
    uint32_t index() const { return get8(sym::title::versus_stage_index); }
    testkit::Fake *change_, *apply_;
};

TEST_F(StageChoiceTest, StickStepsRoundTheEightStagesFromEitherController) {
    struct Case {
        uint8_t index;
        uint16_t stick0, stick1;
        uint8_t after;
    };
    const Case cases[] = {
        {3, kRight, 0, 4}, {7, kRight, 0, 0},     {0, kLeft, 0, 7},
        {5, 0, kLeft, 4},  {2, kRight, kLeft, 3},  // right is tested first
        {6, 0, kRight, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.index) << " " << c.stick0 << " " << c.stick1);
        put8(sym::title::versus_stage_index, c.index);
        pad(0, 0, c.stick0);
        pad(1, 0, c.stick1);
        const size_t changes = change_->count();
        frame(sym::title::versus_stage_select);
        EXPECT_EQ(index(), c.after);
        EXPECT_EQ(sounds(), std::vector<uint32_t>{768});
        ASSERT_EQ(change_->count(), changes + 1);
        const auto& change = change_->calls().back();
        EXPECT_EQ((std::vector<uint32_t>{change.a[0], change.a[1], change.a[2]}),
                  (std::vector<uint32_t>{kPicture, 553, 40u + c.after}));
        EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_stage_picture_step});
        // The number shown is the stage index + 1.
        const auto shown = composed();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(
            (std::vector<uint32_t>{shown[0].a[0], shown[0].a[1], shown[0].a[2], shown[0].a[3], shown[0].stack[0]}),
            (std::vector<uint32_t>{1, 2000, 205, sym::title::versus_stage_number_text, c.after + 1u}));
    }

    // No input: the number is shown again, nothing else happens.
    pad(0, 0, 0);
    pad(1, 0, 0);
    frame(sym::title::versus_stage_select);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(gotos().empty());
    EXPECT_EQ(composed().at(0).stack[0], index() + 1);
}

TEST_F(StageChoiceTest, PictureStepIgnoresInputForThirteenFrames) {
    put8(sym::title::versus_stage_index, 2);
    put8(kPictureSlot + 11, 0);
    pad(0, kA, kRight);
    for (int f = 0; f < 12; f++) {
        frame(sym::title::versus_stage_picture_step);
        EXPECT_TRUE(gotos().empty());
    }
    EXPECT_EQ(get8(kPictureSlot + 11), 240u);
    EXPECT_EQ(apply_->count(), 0u);
    frame(sym::title::versus_stage_picture_step);
    EXPECT_EQ(get8(kPictureSlot + 11), 0u);
    ASSERT_EQ(apply_->count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{apply_->call().a[0], apply_->call().a[1], apply_->call().a[2]}),
              (std::vector<uint32_t>{kPicture, 553, 42}));
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_stage_select});
    EXPECT_EQ(index(), 2u);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(StageChoiceTest, ConfirmStartsTheStageSceneAfterTheDelay) {
    put8(sym::title::versus_stage_index, 5);
    pad(1, kA, 0);
    frame(sym::title::versus_stage_select);
    EXPECT_EQ(sounds(), (std::vector<uint32_t>{260, 7}));
    EXPECT_EQ(get16(kProcess + 0x3C), 20u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_battle_start});
    EXPECT_TRUE(composed().empty());
    EXPECT_EQ(change_->count(), 0u);

    for (int f = 0; f < 20; f++) {
        frame(sym::title::versus_battle_start);
        EXPECT_TRUE(requests().empty());
    }
    // The request is made every frame from then on, so a refused one is retried.
    for (int f = 0; f < 2; f++) {
        frame(sym::title::versus_battle_start);
        const auto r = requests();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ((std::vector<uint32_t>{r[0].a[0], r[0].a[1], r[0].a[2], r[0].a[3], r[0].stack[0]}),
                  (std::vector<uint32_t>{27, 350, 1, 1, 0}));
        EXPECT_EQ(get16(sym::game_state + 0x04), 350u);
    }
}

TEST_F(VersusTest, BothReady) {
    struct Case {
        uint32_t a, b, ready;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{1, 0, 0}, Case{0, 1, 0}, Case{1, 2, 0}}) {
        put32(sym::title::versus_ready_words, c.a);
        put32(sym::title::versus_ready_words + 4, c.b);
        EXPECT_EQ(call(sym::title::versus_both_ready), c.ready);
    }
}

TEST_F(VersusTest, PanelsShutTogetherAndStoreTheChoicesOncePerPanel) {
    auto& fighter = fake(sym::location_id_set);
    auto& handicap = fake(sym::side_bonus_add);
    auto& alpha = fake(sym::title::versus_panels_alpha_all);
    auto& clear = fake(sym::title::versus_text_slots_clear);
    put16(sym::title::two_player_kind, 41);
    put16(sym::title::two_player_kind + 2, 77);
    put8(sym::title::versus_handicaps, 3);
    put8(sym::title::versus_handicaps + 1, static_cast<uint8_t>(-2));
    set_turn(0, 4096);
    set_turn(1, 4096);

    put32(sym::title::versus_ready_words, 1);
    frame(sym::title::versus_wait_players);
    EXPECT_EQ(turn(0), 4096u);
    EXPECT_EQ(alpha.count(), 0u);

    put32(sym::title::versus_ready_words + 4, 1);
    for (int f = 0; f < 12; f++) frame(sym::title::versus_wait_players);
    EXPECT_EQ(turn(0), 4096u + 12 * 341);
    EXPECT_EQ(fighter.count(), 0u);
    frame(sym::title::versus_wait_players);
    EXPECT_EQ(turn(0), 8192u);
    EXPECT_EQ(turn(1), 8192u);
    EXPECT_EQ(gotos(), (std::vector<uint32_t>{sym::title::versus_stage_build, sym::title::versus_stage_build}));
    // Stored once for each panel: the ids twice, and each handicap added twice.
    std::vector<std::vector<uint32_t>> fighters, handicaps;
    for (const auto& c : fighter.calls()) fighters.push_back({c.a[0], c.a[1]});
    for (const auto& c : handicap.calls()) handicaps.push_back({c.a[0], c.a[1]});
    EXPECT_EQ(fighters, (std::vector<std::vector<uint32_t>>{{0, 41}, {1, 77}, {0, 41}, {1, 77}}));
    EXPECT_EQ(handicaps, (std::vector<std::vector<uint32_t>>{{0, 3}, {1, 0xFFFFFFFE}, {0, 3}, {1, 0xFFFFFFFE}}));
    EXPECT_EQ(alpha.count(), 13u);
    EXPECT_EQ(clear.count(), 13u);
}

TEST_F(VersusTest, TextSlotsClearAndBothPanelsFade) {
    call(sym::title::versus_text_slots_clear);
    ASSERT_EQ(compose_->count(), 10u);
    for (uint32_t s = 0; s < 10; s++) {
        const auto& c = compose_->call(s);
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}),
                  (std::vector<uint32_t>{s, 0, 0, sym::title::versus_empty_text}));
    }
    auto& alpha = fake(sym::title::versus_panel_alpha);
    call(sym::title::versus_panels_alpha_all);
    ASSERT_EQ(alpha.count(), 2u);
    EXPECT_EQ(alpha.call(0).a[0], 0u);
    EXPECT_EQ(alpha.call(1).a[0], 1u);
}

// The object calls of the set-up and the stage build: created objects are
// listed in the order they were made.
class ScreenBuildTest : public VersusTest {
protected:
    static constexpr uint32_t kMade = 0x80400000;  // object i at kMade + 0x100 i, slot record +0x80

    void SetUp() override {
        VersusTest::SetUp();
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            descriptors_.push_back(get_bytes(static_cast<uint32_t>(c->r5), 16));
            c->r2 = sext32(make());
        });
        fake(sym::ui_sprite_create_dual).records_stack(11).does([this](uint8_t*, MipsContext* c) {
            c->r2 = sext32(make());
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < made_; i++) put32(sym::process_object_list + 4 * i, kMade + 0x100 * i);
            c->r2 = made_;
        });
        entry_ = &fake(sym::object_set_model_entry);
        rgb_ = &fake(sym::object_set_rgb).records_stack(1);
        rgb2_ = &fake(sym::object_set_rgb2);
        destroy_ = &fake(sym::process_destroy);
    }
    uint32_t make() {
        const uint32_t o = kMade + 0x100 * made_++;
        put32(o + 0x30, o + 0x80);
        return o;
    }
    static uint32_t made_slot(uint32_t i) { return kMade + 0x100 * i + 0x80; }

    uint32_t made_ = 0;
    std::vector<std::vector<uint8_t>> descriptors_;
    testkit::Fake *create_, *entry_, *rgb_, *rgb2_, *destroy_;
};

TEST_F(ScreenBuildTest, StageBuildEndsThePlayersAndMakesPictureAndArrows) {
    put32(sym::title::two_player_processes, 0x80500000);
    put32(sym::title::two_player_processes + 4, 0);
    put8(sym::title::versus_last_ready, 1);
    putf(sym::title::versus_arrow_scale, 0.75f);
    for (uint32_t i = 0; i < 16; i++) put8(sym::stage_arrow_object_descriptor + i, 0xA0 + i);
    made_ = 3;  // objects the process already has
    for (uint32_t i = 0; i < 3; i++) put32(kMade + 0x100 * i + 0x30, made_slot(i));
    put32(made_slot(4) + 0x24, 0x1);

    frame(sym::title::versus_stage_build);
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], 0x80500000u);
    const auto c = composed();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{c[0].a[0], c[0].a[1], c[0].a[2], c[0].a[3]}),
              (std::vector<uint32_t>{0, 2000, 124, sym::title::versus_stage_heading}));

    // The stage picture is the object the two-image sprite made.
    EXPECT_EQ(get32(sym::title::versus_stage_picture), kMade + 0x300);
    EXPECT_EQ(getf(made_slot(3) + 0x34), 2.0f);
    EXPECT_EQ(getf(made_slot(3) + 0x38), 2.0f);

    // Two arrows from the descriptor copy with kind 16; the first is the one at x 202.
    ASSERT_EQ(descriptors_.size(), 2u);
    for (const auto& d : descriptors_) {
        EXPECT_EQ(d[8], 0x00);
        EXPECT_EQ(d[9], 0x10);
        EXPECT_EQ(d[0], 0xA0);
    }
    ASSERT_EQ(entry_->count(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ((std::vector<uint32_t>{entry_->call(i).a[1], entry_->call(i).a[2], entry_->call(i).a[3]}),
                  (std::vector<uint32_t>{4 + i, 553, 3}));
        const uint32_t s = made_slot(4 + i);
        EXPECT_EQ(get32(s + 0x24) & 0x300, 0x300u);
        EXPECT_EQ(get32(s + 0x30), sym::title::versus_arrow_model_data | 0x40000000);
        EXPECT_EQ(getf(s + 0x04), i == 0 ? 202.0f : 118.0f);
        EXPECT_EQ(getf(s + 0x08), 173.0f);
        EXPECT_EQ(get16(s + 0x10), 4096u);
        EXPECT_EQ(get16(s + 0x14), i * 4096);
        EXPECT_EQ(getf(s + 0x20), 0.75f);
        EXPECT_EQ(rgb_->call(i).stack[0], 255u);
        EXPECT_EQ(rgb2_->call(i).a[1], 255u);
        EXPECT_EQ(rgb2_->call(i).a[2], 32u);
    }
    EXPECT_EQ(get32(made_slot(4) + 0x24), 0x301u);
    EXPECT_EQ(get32(sym::title::two_player_arrow_objects), kMade + 0x400);
    EXPECT_EQ(get8(kProcess + 0x90), 0u);
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_stage_select});
}

TEST_F(ScreenBuildTest, SetUpBuildsTheScreen) {
    constexpr uint32_t kSlotObjects[2] = {0x80600000, 0x80600100};
    constexpr uint32_t kSlotModels[2] = {0x80610000, 0x80610100};
    for (uint32_t i = 0; i < 2; i++) {
        put32(sym::game_state + 0x28C + 4 * i, kSlotObjects[i]);
        put32(kSlotObjects[i] + 0x2C, kSlotModels[i]);
        for (uint32_t w = 0; w < 4; w++)
            put32(sym::title::versus_kind_slot_words + 16 * i + 4 * w, 0x11110000 + 16 * i + w);
    }
    for (uint32_t i = 0; i < 5; i++) put32(sym::title::versus_preview_descriptor + 4 * i, 0xD0000000 + i);
    put32(sym::game_state + 0x3C, 0x80700000);
    for (uint32_t i = 0; i < 4; i++) put8(sym::title::two_player_light_flags + i, 1);
    put32(sym::title::versus_ready_words, 1);
    put8(sym::title::two_player_selection + 1, 5);

    auto& music = fake(sym::sound_play_channel);
    fake(sym::player_bitset_count).does([](uint8_t*, MipsContext* c) { c->r2 = 3 + c->r4; });
    auto& kinds = fake(sym::kind_slot_spawn);
    fake(sym::memory_is_expanded).returns(0);
    uint32_t children = 0;
    auto& child = fake(sym::process_create_child).does([&children](uint8_t*, MipsContext* c) {
        const uint32_t made[3] = {0x80800100, 0x80800000, 0x80900000};
        c->r2 = sext32(made[children++ % 3]);
    });
    auto& spawn = fake(sym::process_spawn).records_stack(3).does([](uint8_t*, MipsContext* c) { c->r2 = 0; });
    auto& sprite = fake(sym::ui_sprite_create).records_stack(8);
    auto& palette = fake(sym::process_set_palette_colors);

    frame(sym::title::versus_setup_start);

    ASSERT_EQ(music.count(), 1u);
    EXPECT_EQ(music.call().a[0], 92u);
    EXPECT_EQ(get8(sym::title::versus_fighter_counts), 3u);
    EXPECT_EQ(get8(sym::title::versus_fighter_counts + 1), 4u);
    EXPECT_EQ(get8(sym::title::two_player_selection + 1), 0u);
    EXPECT_EQ(get32(sym::title::versus_ready_words), 0u);
    std::vector<uint32_t> spawned;
    for (const auto& c : kinds.calls()) spawned.push_back(c.a[0]);
    EXPECT_EQ(spawned, (std::vector<uint32_t>{16, 0x2000, 0x4000, 0x200}));

    // Backdrop (two objects, priority -3) and frame (kind 16).
    ASSERT_EQ(descriptors_.size(), 3u);
    const uint16_t kinds_made[3] = {0x2000, 0x4000, 0x10};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(descriptors_[i][8] << 8 | descriptors_[i][9], kinds_made[i]);
        EXPECT_EQ((std::vector<uint8_t>(descriptors_[i].begin() + 4, descriptors_[i].begin() + 8)),
                  (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFD}));
    }
    EXPECT_EQ(get32(made_slot(0) + 0x30), sym::title::versus_backdrop_slot_data);
    EXPECT_EQ(get32(made_slot(1) + 0x30), sym::title::versus_backdrop_slot_data + 0x48);

    // The kind-slot objects beside the panels.
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const uint32_t m = kSlotModels[i];
        const int16_t x = i == 0 ? 30 : 170;
        EXPECT_EQ((std::vector<int16_t>{int16_t(get16(m)), int16_t(get16(m + 2)), int16_t(get16(m + 4)),
                                        int16_t(get16(m + 6))}),
                  (std::vector<int16_t>{x, 20, int16_t(x + 120), 120}));
        EXPECT_EQ(getf(m + 0x30), i == 0 ? 75.0f : 125.0f);
        EXPECT_EQ(getf(m + 0x1C), 40.0f);
        EXPECT_EQ(getf(m + 0x28), 50.0f);
        EXPECT_EQ(getf(m + 0x40), 16.0f);
        for (uint32_t w = 0; w < 4; w++) EXPECT_EQ(get32(m + 8 + 4 * w), 0x11110000 + 16 * i + w);
    }

    // Player processes carry their number; a preview that was not made is skipped.
    EXPECT_EQ(get32(sym::title::two_player_processes), 0x80800100u);
    EXPECT_EQ(get32(sym::title::two_player_processes + 4), 0x80800000u);
    EXPECT_EQ(get8(0x80800100 + 0x90), 0u);
    EXPECT_EQ(get8(0x80800000 + 0x90), 1u);
    ASSERT_EQ(child.count(), 3u);
    EXPECT_EQ(child.call(2).a[1], sym::title::versus_extra_descriptor);
    ASSERT_EQ(spawn.count(), 2u);
    const auto& s = spawn.call(0);
    EXPECT_EQ((std::vector<uint32_t>{s.a[0], s.a[1], s.a[2], s.a[3], s.stack[0], s.stack[1], s.stack[2]}),
              (std::vector<uint32_t>{0x80700000, 0xD0000000, 0xD0000001, 0xD0000002, 0xD0000003, 0xD0000004, 3}));
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get8(sym::title::two_player_light_flags + i), 0u);

    // Heading sprites with their palettes.
    ASSERT_EQ(sprite.count(), 3u);
    const std::vector<std::vector<uint32_t>> sprites = {{102, 144, 25, 32, 32, 0, 0, 255, 553, 12},
                                                        {102, 122, 40, 16, 16, 0, 0, 255, 553, 10},
                                                        {102, 182, 40, 16, 16, 0, 0, 255, 553, 11}};
    const uint32_t palettes[3] = {27, 3, 13};
    for (uint32_t i = 0; i < 3; i++) {
        const auto& c = sprite.call(i);
        std::vector<uint32_t> got = {c.a[2], c.a[3]};
        got.insert(got.end(), c.stack.begin(), c.stack.end());
        EXPECT_EQ(got, sprites[i]);
        EXPECT_EQ(c.a[0], kProcess);
        EXPECT_EQ(c.a[1], sprite.call(0).a[1]);  // one counter for the three
        EXPECT_EQ(palette.call(i).a[1], 1u);
        EXPECT_EQ(palette.call(i).a[2], palettes[i]);
    }

    // The frame: model entry 2 of the last listed object, its slot record.
    ASSERT_EQ(entry_->count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{entry_->call().a[1], entry_->call().a[2], entry_->call().a[3]}),
              (std::vector<uint32_t>{2, 553, 2}));
    const uint32_t f = made_slot(2);
    EXPECT_EQ(get32(f + 0x24), 257u);
    EXPECT_EQ(get32(f + 0x30), sym::title::versus_frame_model_data | 0x40000000);
    EXPECT_EQ(getf(f + 0x04), 160.0f);
    EXPECT_EQ(getf(f + 0x0C), -20.0f);
    EXPECT_EQ(get16(f + 0x10), 4096u);
    EXPECT_EQ(getf(f + 0x1C), 3.0f);
    ASSERT_EQ(rgb_->count(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{rgb_->call().a[0], rgb_->call().a[1], rgb_->call().stack[0]}),
              (std::vector<uint32_t>{kMade + 0x200, 0, 0}));
    EXPECT_EQ(gotos(), std::vector<uint32_t>{sym::title::versus_wait_players});
}

// With the memory expansion the kind-slot boxes are twice the size and take
// the expanded words.
TEST_F(ScreenBuildTest, ExpandedMemoryDoublesTheKindSlotBoxes) {
    for (uint32_t i = 0; i < 2; i++) {
        put32(sym::game_state + 0x28C + 4 * i, 0x80600000 + 0x100 * i);
        put32(0x80600000 + 0x100 * i + 0x2C, 0x80610000 + 0x100 * i);
        for (uint32_t w = 0; w < 4; w++) {
            put32(sym::title::versus_kind_slot_words_expanded + 16 * i + 4 * w, 0x22220000 + 16 * i + w);
        }
    }
    for (uint32_t f :
         {sym::sound_play_channel, sym::player_bitset_count, sym::kind_slot_spawn, sym::process_create_child,
          sym::process_spawn, sym::ui_sprite_create, sym::process_set_palette_colors}) {
        fake(f);
    }
    fake(sym::memory_is_expanded).returns(1);
    frame(sym::title::versus_setup_start);
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const uint32_t m = 0x80610000 + 0x100 * i;
        const int16_t x = i == 0 ? 60 : 340;
        EXPECT_EQ((std::vector<int16_t>{int16_t(get16(m)), int16_t(get16(m + 2)), int16_t(get16(m + 4)),
                                        int16_t(get16(m + 6))}),
                  (std::vector<int16_t>{x, 40, int16_t(x + 240), 240}));
        for (uint32_t w = 0; w < 4; w++) EXPECT_EQ(get32(m + 8 + 4 * w), 0x22220000 + 16 * i + w);
    }
}

}  // namespace
