// The post-battle choice menu: it waits for its images, builds the frame,
// options and cursor and sets the stick's auto-repeat on both controllers;
// either side's input moves the cursor (wrapping round) and confirms; after
// the confirmation pause the choice is handed to the parent and the menu
// ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

namespace bc = sym::battle_core;

inline constexpr uint32_t kMenu = 0x80600000, kParent = 0x80600400;
inline constexpr uint32_t kChoice = kParent + 0xA4;
inline constexpr uint32_t kSideA = sym::game_state + 0x9C, kSideB = sym::game_state + 0xBC;

class ChoiceMenu : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        text_ = &fake(sym::text_slot_compose).records_stack(3);
        frame_ = &fake(bc::battle_menu_frame_sprite_create).records_stack(1);
        load_ = &fake(sym::resource_load_gated).returns(1);
        release_ = &fake(sym::resource_release);
        list_ = &fake(sym::process_list_objects);
        repeat_ = &fake(sym::pad_set_auto_repeat);
        reset_ = &fake(sym::pad_reset_auto_repeat_all);
        sound_ = &fake(sym::sound_play);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        put32(kMenu + 0x0C, kParent);
        put16(kChoice, 0);
    }
    void handle(uint32_t handler) {
        args({kMenu});
        run_at(handler);
    }
    void input(uint16_t stick_a, uint16_t stick_b, uint16_t pressed_a = 0, uint16_t pressed_b = 0) {
        put16(kSideA + 0x0C, stick_a);
        put16(kSideB + 0x0C, stick_b);
        put16(kSideA + 0x04, pressed_a);
        put16(kSideB + 0x04, pressed_b);
        handle(bc::battle_choice_menu_input);
    }
    std::vector<uint32_t> text(size_t i) const {
        const auto& t = text_->call(i);
        return {t.a[0], t.a[1], t.a[2], t.a[3], t.stack[0], t.stack[1], t.stack[2]};
    }

    testkit::Fake *text_ = nullptr, *frame_ = nullptr, *load_ = nullptr, *release_ = nullptr, *list_ = nullptr,
                  *repeat_ = nullptr, *reset_ = nullptr, *sound_ = nullptr, *goto_ = nullptr, *destroy_ = nullptr;
};

TEST_F(ChoiceMenu, OpenRetriesUntilTheImagesLoadThenBuildsTheMenu) {
    load_->returns(0);
    for (int i = 0; i < 3; i++) handle(bc::delayed_menu_start);
    EXPECT_EQ(load_->count(), 3u);
    EXPECT_EQ((std::vector<uint32_t>{load_->call().a[0], load_->call().a[1], load_->call().a[2]}),
              (std::vector<uint32_t>{kMenu, 0x12F, 0}));
    EXPECT_EQ(frame_->count() + text_->count() + repeat_->count() + goto_->count(), 0u);

    load_->returns(1);
    handle(bc::delayed_menu_start);
    ASSERT_EQ(frame_->count(), 6u);
    const uint32_t pieces[6][2] = {{100, 0}, {116, 1}, {132, 1}, {148, 1}, {164, 1}, {180, 2}};
    for (uint32_t i = 0; i < 6; i++) {
        const auto& f = frame_->call(i);
        EXPECT_EQ((std::vector<uint32_t>{f.a[0], f.a[1], f.a[2], f.a[3]}),
                  (std::vector<uint32_t>{kMenu, pieces[i][0], 124, pieces[i][1]}));
    }
    EXPECT_EQ(list_->call().a[0], kMenu);
    ASSERT_EQ(text_->count(), 4u);
    for (uint32_t i = 0; i < 3; i++) {
        const std::vector<uint32_t> t = text(i);
        EXPECT_EQ((std::vector<uint32_t>(t.begin(), t.begin() + 5)),
                  (std::vector<uint32_t>{10 + i, 118, 128 + 12 * i, bc::choice_option_texts + 0x10 * i, 1}));
    }
    EXPECT_EQ(text(3), (std::vector<uint32_t>{13, 106, 128, bc::choice_cursor_text, 1, 1, 8}));
    ASSERT_EQ(repeat_->count(), 2u);
    for (uint32_t pad = 0; pad < 2; pad++) {
        const auto& r = repeat_->call(pad);
        EXPECT_EQ((std::vector<uint32_t>{r.a[0], r.a[1], r.a[2], r.a[3]}),
                  (std::vector<uint32_t>{0x0C000000, 10, 3, pad}));
    }
    EXPECT_EQ(goto_->call().a[1], bc::battle_choice_menu_input);
}

TEST_F(ChoiceMenu, CursorWrapsAndEitherSideMovesIt) {
    struct Case {
        int16_t from;
        uint16_t stick_a, stick_b;
        int16_t to;
        size_t sounds;
        uint32_t last_text;
    };
    const Case cases[] = {
        {0, 0x800, 0, 2, 1, bc::choice_cursor_up_text},        // up from the top wraps to the bottom
        {2, 0, 0x400, 0, 1, bc::choice_cursor_down_text},      // down from the bottom wraps to the top
        {1, 0, 0x800, 0, 1, bc::choice_cursor_up_text},        // side B moves it
        {1, 0x400, 0, 2, 1, bc::choice_cursor_down_text},      //
        {1, 0x800, 0x400, 1, 2, bc::choice_cursor_down_text},  // up and down: back where it was, two sounds
        {0, 0x800, 0x800, 2, 1, bc::choice_cursor_up_text},    // both sides: one move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.stick_a << " " << c.stick_b);
        put16(kChoice, static_cast<uint16_t>(c.from));
        const size_t sounds = sound_->count(), texts = text_->count();
        input(c.stick_a, c.stick_b);
        EXPECT_EQ(static_cast<int16_t>(get16(kChoice)), c.to);
        EXPECT_EQ(sound_->count(), sounds + c.sounds);
        EXPECT_EQ(sound_->calls().back().a[0], 0x300u);
        ASSERT_EQ(text_->count(), texts + c.sounds);
        EXPECT_EQ(text(text_->count() - 1),
                  (std::vector<uint32_t>{13, 106, 128 + 12 * static_cast<uint32_t>(c.to), c.last_text, 1, 1, 8}));
    }
    EXPECT_EQ(goto_->count(), 0u);
    // No stick and no A: nothing is drawn again.
    const size_t texts = text_->count();
    input(0x8000 | 0x300, 0x4000);
    EXPECT_EQ(text_->count(), texts);
}

TEST_F(ChoiceMenu, AOnEitherSideConfirmsAndTheCloseHandsTheChoiceOver) {
    for (int side = 0; side < 2; side++) {
        SCOPED_TRACE(side);
        put16(kChoice, 1);
        const size_t texts = text_->count(), sounds = sound_->count(), gotos = goto_->count();
        input(0, 0, side == 0 ? 0x8000 : 0, side == 1 ? 0x8000 : 0);
        ASSERT_EQ(text_->count(), texts + 1);
        EXPECT_EQ(text(texts), (std::vector<uint32_t>{13, 106, 140, bc::choice_cursor_confirm_text, 1, 1, 4}));
        ASSERT_EQ(sound_->count(), sounds + 1);
        EXPECT_EQ(sound_->calls().back().a[0], 0x104u);
        EXPECT_EQ(get16(kMenu + 0xB0), 20u);
        ASSERT_EQ(goto_->count(), gotos + 1);
        EXPECT_EQ(goto_->calls().back().a[1], bc::battle_choice_menu_close);
    }
    // The confirmed cursor shows for 22 frames, then the choice is handed over.
    const size_t texts = text_->count();
    for (int f = 0; f < 21; f++) handle(bc::battle_choice_menu_close);
    EXPECT_EQ(get16(kChoice), 1u);
    EXPECT_EQ(destroy_->count(), 0u);
    handle(bc::battle_choice_menu_close);
    EXPECT_EQ(get16(kChoice), 0x81u);
    ASSERT_EQ(text_->count(), texts + 4);
    for (uint32_t i = 0; i < 4; i++) {
        const std::vector<uint32_t> t = text(texts + i);
        EXPECT_EQ((std::vector<uint32_t>(t.begin(), t.begin() + 4)),
                  (std::vector<uint32_t>{10 + i, 0, 0, bc::choice_clear_texts + 4 * i}));
    }
    EXPECT_EQ(release_->call().a[0], 0x12Fu);
    EXPECT_EQ(reset_->count(), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kMenu);
}

}  // namespace
