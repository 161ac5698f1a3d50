// The boot logo screen's set-up: the screen object drawing the display-list
// buffer, the video features and sound, the logo state it resets and the first
// list; and the overlay's one-object process.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class LogoSetupTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kObject = 0x80310000, kModelRec = 0x80310100;
    static constexpr uint32_t kBuffer = 0x80420000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kObject + 0x2C, kModelRec);
        create_ = &fake(sym::object_create).returns(kObject);
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            put32(sym::process_object_list, create_->count() && object_made_ ? kObject : 0);
            c->r2 = object_made_ ? 1 : 0;
        });
        alloc_ = &fake(sym::heap_alloc_zeroed).returns(kBuffer);
        vi_ = &fake(sym::vi_set_special_features);
        sound_ = &fake(sym::sound_play);
        if (fake_build_) {
            build_ = &fake(sym::logo::logo_build_display_list).does([this](uint8_t*, MipsContext*) {
                skip_delay_at_build_ = get32(sym::logo::logo_input_lock);
            });
        }
        goto_ = &fake(sym::process_goto);
    }

    // The state as the overlay brings it: everything non-zero.
    void dirty_state() {
        put8(sym::logo::logo_done, 1);
        for (uint32_t w :
             {sym::logo::logo_a_counter, sym::logo::logo_a_phase, sym::logo::logo_b_counter, sym::logo::logo_input_lock,
              sym::logo::logo_b_phase, sym::logo::logo_a_shown, sym::logo::logo_b_shown, sym::logo::logo_c_shown})
            put32(w, 7);
        put8(sym::logo::logo_a_alpha, 200);
        put8(sym::logo::logo_b_alpha, 201);
    }

    bool fake_build_ = true;
    bool object_made_ = true;
    uint32_t skip_delay_at_build_ = 0;
    testkit::Fake *create_ = nullptr, *list_ = nullptr, *alloc_ = nullptr, *vi_ = nullptr, *sound_ = nullptr;
    testkit::Fake *build_ = nullptr, *goto_ = nullptr;
};

TEST_F(LogoSetupTest, ScreenObjectDrawsTheBufferAndTheStateStartsOver) {
    dirty_state();
    put16(kModelRec, 0x55);
    call(sym::logo::logo_screen_init, {kProcess, sym::process_object_list});

    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[0], kProcess);
    EXPECT_EQ(create_->call().a[1], sym::spawn_model_object_descriptor);
    ASSERT_EQ(alloc_->count(), 1u);
    EXPECT_EQ(alloc_->call().a[0], 376u);
    EXPECT_EQ(get32(sym::logo::logo_dl_buffer), kBuffer);
    EXPECT_EQ(get32(kModelRec + 0x28), kBuffer | 0x40000000u);
    EXPECT_EQ(get16(kModelRec + 0x00), 0u);
    EXPECT_EQ(get16(kObject + 0x28), 2u);
    ASSERT_EQ(vi_->count(), 1u);
    EXPECT_EQ(vi_->call().a[0], 6u);
    ASSERT_EQ(sound_->count(), 1u);
    EXPECT_EQ(sound_->call().a[0], 1u);

    EXPECT_EQ(get8(sym::logo::logo_done), 0u);
    for (uint32_t w :
         {sym::logo::logo_a_counter, sym::logo::logo_a_phase, sym::logo::logo_b_counter, sym::logo::logo_b_phase})
        EXPECT_EQ(get32(w), 0u);
    EXPECT_EQ(get8(sym::logo::logo_a_alpha), 0u);
    EXPECT_EQ(get8(sym::logo::logo_b_alpha), 0u);
    EXPECT_EQ(get32(sym::logo::logo_input_lock), 20u);
    // The shown words keep the overlay's values.
    for (uint32_t w : {sym::logo::logo_a_shown, sym::logo::logo_b_shown, sym::logo::logo_c_shown})
        EXPECT_EQ(get32(w), 7u);

    // The first list is built into the buffer after the reset, then the state runs.
    ASSERT_EQ(build_->count(), 1u);
    EXPECT_EQ(build_->call().a[0], 0u);
    EXPECT_EQ(build_->call().a[1], kBuffer);
    EXPECT_EQ(skip_delay_at_build_, 20u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::logo::logo_screen_frame);
    EXPECT_EQ(call_log().back(), sym::process_goto);
}

TEST_F(LogoSetupTest, WithoutBufferOrObjectNothingIsWrittenThroughThem) {
    alloc_->returns(0);
    call(sym::logo::logo_screen_init, {kProcess, sym::process_object_list});
    EXPECT_EQ(get32(kModelRec + 0x28), 0u);
    EXPECT_EQ(build_->count(), 0u);
    EXPECT_EQ(get32(sym::logo::logo_input_lock), 20u);
    EXPECT_EQ(goto_->count(), 1u);

    object_made_ = false;
    create_->returns(0);
    alloc_->returns(kBuffer);
    put32(sym::process_object_list, 0);
    const auto before = snapshot({{0x80000000, 0x80001000}});
    call(sym::logo::logo_screen_init, {kProcess, sym::process_object_list});
    expect_only_changed(before, {});
    EXPECT_EQ(build_->count(), 1u);
    EXPECT_EQ(goto_->count(), 2u);
}

TEST_F(LogoSetupTest, ObjectProcessMakesItsObjectAndIdles) {
    call(sym::logo::logo_object_init, {kProcess});
    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[1], sym::logo::logo_object_descriptor);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::logo::handler_nop);
    const auto before = snapshot();
    call(sym::logo::handler_nop, {kProcess, sym::process_object_list});
    expect_only_changed(before, {});
}

// With the screen's own list builder: the first list holds the layers already
// shown, drawn with the alphas just reset, then the end command.
class LogoFirstListTest : public LogoSetupTest {
protected:
    void SetUp() override {
        fake_build_ = false;
        LogoSetupTest::SetUp();
    }
};

TEST_F(LogoFirstListTest, NoLayerShownGivesJustTheEndCommand) {
    dirty_state();
    for (uint32_t w : {sym::logo::logo_a_shown, sym::logo::logo_b_shown, sym::logo::logo_c_shown}) put32(w, 0);
    call(sym::logo::logo_screen_init, {kProcess, sym::process_object_list});
    EXPECT_EQ(get32(kBuffer), 0xDF000000u);
    EXPECT_EQ(get32(kBuffer + 4), 0u);
    EXPECT_EQ(get32(sym::logo::logo_dl_cursor), kBuffer + 8);
}

TEST_F(LogoFirstListTest, ShownLayerIsDrawnWithItsResetAlpha) {
    dirty_state();
    put32(sym::logo::logo_b_shown, 0);
    put32(sym::logo::logo_c_shown, 0);
    put32(sym::logo::logo_a_shown, 1);
    auto& draw = fake(sym::logo::logo_draw_image);
    call(sym::logo::logo_screen_init, {kProcess, sym::process_object_list});
    ASSERT_EQ(draw.count(), 1u);
    EXPECT_EQ(draw.call().a[0], sym::logo::logo_first_textures);
    EXPECT_EQ(draw.call().a[3], 0u);
}

}  // namespace
