// Continue from the title: the title's processes go, the save screen runs, the
// save's area name fades in and holds, and the saved scene is requested; the
// title save screen and its two ways out.
#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace menu_test {
namespace {

namespace T = sym::title;

constexpr uint16_t kA = 0x8000;
constexpr uint32_t kLettering = 0x80301000, kBackdropA = 0x80302000, kBackdropB = 0x80303000;
constexpr uint32_t kChild = 0x80305000, kSprite = 0x80306000, kSpriteRecord = 0x80307000;

class ContinueTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        child_ = &fake(sym::process_create_child).returns(kChild);
        destroy_ = &fake(sym::process_destroy);
        reset_ = &fake(sym::message_windows_reset);
        message_ = &fake(sym::message_window_open);
        spawn_ = &fake(T::title_veil_spawn).returns(1);
        area_ = &fake(sym::file_select_entry_area).does([this](uint8_t*, MipsContext* c) { c->r2 = area; });
    }
    // The title process's first display object, with its slot record.
    void sprite(uint8_t alpha) {
        put32(kProcess + 0x24, kSprite);
        put32(kSprite + 0x30, kSpriteRecord);
        put8(kSpriteRecord + 0x0B, alpha);
    }
    uint8_t alpha() const { return get8(kSpriteRecord + 0x0B); }

    uint32_t area = 0;
    testkit::Fake *child_ = nullptr, *destroy_ = nullptr, *reset_ = nullptr, *message_ = nullptr;
    testkit::Fake *spawn_ = nullptr, *area_ = nullptr;
};

TEST_F(ContinueTest, ContinueClearsTheTitleAndPreparesTheSaveScreen) {
    auto& tmpl = fake(sym::player_template_load);
    auto& prepare = fake(sym::load_screen_a_reset);
    put32(T::title_sprite_panel_process, kLettering);
    put32(T::title_menu_backdrops, kBackdropA);
    put32(T::title_menu_backdrops + 4, kBackdropB);
    start(T::func_801C3CDC);
    frame();
    ASSERT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(destroy_->call(0).a[0], kLettering);
    EXPECT_EQ(destroy_->call(1).a[0], kBackdropB);
    EXPECT_EQ(get32(T::title_sprite_panel_process), 0u);
    EXPECT_EQ(get32(T::title_menu_backdrops), kBackdropA);
    EXPECT_EQ(get32(T::title_menu_backdrops + 4), 0u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kProcess);
    EXPECT_EQ(child_->call().a[1], sym::engine_child_descriptor_d);
    EXPECT_EQ(get32(T::title_save_child), kChild);
    EXPECT_EQ(tmpl.count(), 1u);
    EXPECT_EQ(handler(), T::title_continue_prepare);
    frame();
    EXPECT_EQ(prepare.count(), 1u);
    EXPECT_EQ(handler(), T::title_file_select);

    // A backdrop whose creation failed left its word at 0: there is nothing to
    // destroy, and process 0 is not handed to the process pool.
    put32(T::title_sprite_panel_process, kLettering);
    start(T::func_801C3CDC);
    frame();
    ASSERT_EQ(destroy_->count(), 3u);
    EXPECT_EQ(destroy_->call(2).a[0], kLettering);
}

TEST_F(ContinueTest, SaveScreenResults) {
    uint32_t result = 0;
    fake(sym::func_8013E850_1037020).does([&](uint8_t*, MipsContext* c) { c->r2 = result; });
    struct Case {
        uint32_t result;
        uint32_t handler;
        size_t closes, fader;
        std::vector<std::array<uint32_t, 5>> requests;
    };
    const Case cases[] = {
        {0, T::title_file_select, 0, 0, {}},
        {1, T::title_area_name_open, 1, 1, {}},
        {2, T::func_801C40EC_11BDBBC, 1, 0, {{23, 115, 1, 1, 0}}},
        {3, T::title_file_select, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        result = c.result;
        const size_t resets = reset_->count(), messages = message_->count(), spawns = spawn_->count();
        const size_t requests_before = request_->count();
        start(T::title_file_select);
        frame();
        EXPECT_EQ(handler(), c.handler);
        EXPECT_EQ(reset_->count() - resets, c.closes);
        ASSERT_EQ(message_->count() - messages, c.closes);
        if (c.closes) {
            EXPECT_EQ(message_->calls().back().a[0], 0u);
        }
        ASSERT_EQ(spawn_->count() - spawns, c.fader);
        if (c.fader) {
            EXPECT_EQ(spawn_->calls().back().a[0], 10u);
        }
        const auto all = requests();
        const std::vector<std::array<uint32_t, 5>> made(all.begin() + requests_before, all.end());
        EXPECT_EQ(made, c.requests);
    }
}

TEST_F(ContinueTest, AreaNameSpriteOfTheSavesArea) {
    auto& create = fake(sym::ui_sprite_create).records_stack(8);
    auto& list = fake(sym::process_list_objects).does([this](uint8_t*, MipsContext*) {
        put32(sym::process_object_list, kSprite);
    });
    // Frames of areas 1 to 11; the bytes on either side would give frames to
    // areas 0 and 12.
    for (uint32_t i = 0; i < 11; i++) put8(T::title_area_sprite_table + i, i == 4 ? 0 : 10 + i);
    put8(T::title_area_sprite_table - 1, 99);
    put8(T::title_area_sprite_table + 11, 99);

    // Nothing until the fader has closed.
    start(T::title_area_name_open);
    put8(T::D_801CC8CC, 1);
    area = 3;
    frame();
    EXPECT_EQ(handler(), T::title_area_name_open);
    EXPECT_EQ(create.count(), 0u);

    put8(T::D_801CC8CC, 2);
    frame();
    ASSERT_EQ(create.count(), 1u);
    const testkit::FakeCall& c = create.call();
    EXPECT_EQ(c.a[0], kProcess);
    EXPECT_GT(c.a[1], kStackTop - kStackSize);  // a scratch word on the stack
    EXPECT_LT(c.a[1], kStackTop);
    EXPECT_EQ((std::array<uint32_t, 2>{c.a[2], c.a[3]}), (std::array<uint32_t, 2>{102, 32}));
    EXPECT_EQ(c.stack, (std::vector<uint32_t>{100, 256, 16, 0, 0, 0, 552, 12 + 25}));
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(get16(kSprite + 0x28), 256);
    EXPECT_EQ(handler(), T::title_area_name_fade_in);

    // No sprite for an area whose entry is 0 or one outside 1 to 11; the fade
    // runs all the same.
    for (uint32_t a : {5u, 0u, 12u}) {
        SCOPED_TRACE(a);
        area = a;
        start(T::title_area_name_open);
        frame();
        EXPECT_EQ(create.count(), 1u);
        EXPECT_EQ(handler(), T::title_area_name_fade_in);
    }

    // A save without area starts scene 269 at once.
    area = 255;
    start(T::title_area_name_open);
    frame();
    EXPECT_EQ(create.count(), 1u);
    EXPECT_EQ(requests(), (std::vector<std::array<uint32_t, 5>>{{21, 269, 6, 1, 0}}));
    EXPECT_EQ(handler(), T::func_801C40EC_11BDBBC);
}

TEST_F(ContinueTest, AreaNameFadesInThenHolds) {
    put8(T::D_801CCAE0 + 2, 5);
    area = 2;
    sprite(0);
    start(T::title_area_name_fade_in);
    for (uint32_t f = 1; f <= 31; f++) {
        frame();
        ASSERT_EQ(alpha(), 8 * f);
        expect_composes({text(0, 2000, 85, T::title_area_name_text, {0, 8 * f, 5})}, f - 1);
    }
    EXPECT_EQ(handler(), T::title_area_name_fade_in);
    frame();  // 248 + 8 reaches 256
    EXPECT_EQ(alpha(), 255);
    expect_composes({text(0, 2000, 85, T::title_area_name_text, {0, 255, 5})}, 31);
    EXPECT_EQ(timer(), 80);
    EXPECT_EQ(handler(), T::title_area_name_hold);

    // Without input the name is held 80 more frames.
    for (int f = 0; f < 80; f++) frame();
    EXPECT_EQ(handler(), T::title_area_name_hold);
    frame();
    EXPECT_EQ(handler(), T::title_continue_start);
    // Confirm ends the hold at once.
    start(T::title_area_name_hold);
    timer(50);
    press(kA);
    frame();
    EXPECT_EQ(handler(), T::title_continue_start);

    // Areas whose text entry is 0, or beyond the table, compose no text.
    const size_t composes = compose_->count();
    for (uint32_t a : {1u, 12u}) {
        area = a;
        sprite(100);
        start(T::title_area_name_fade_in);
        frame();
        EXPECT_EQ(alpha(), 108);
    }
    EXPECT_EQ(compose_->count(), composes);

    // A title process without display objects holds the name at once.
    put32(kProcess + 0x24, 0);
    area = 2;
    start(T::title_area_name_fade_in);
    frame();
    EXPECT_EQ(handler(), T::title_area_name_hold);
    EXPECT_EQ(timer(), 80);
}

TEST_F(ContinueTest, ContinueStartRequestsTheSavedScene) {
    auto& links = fake(sym::actor_links_reset);
    put16(kGs + 0x04, 321);
    put32(T::title_save_child, kChild);
    start(T::title_continue_start);
    frame();
    EXPECT_EQ(requests(), (std::vector<std::array<uint32_t, 5>>{{24, 321, 6, 1, 2}}));
    EXPECT_EQ(links.count(), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kChild);
    EXPECT_EQ(get32(T::title_save_child), 0u);
    EXPECT_EQ(handler(), T::func_801C40EC_11BDBBC);

    start(T::title_continue_start);
    frame();
    EXPECT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(links.count(), 2u);
}

TEST_F(ContinueTest, TitleSaveScreen) {
    auto& shot = fake(sym::camera_set_shot).records_stack(13);
    auto& prepare = fake(sym::two_pak_screen_reset);
    auto& reverse = fake(T::title_veil_fade_out).returns(1);
    uint32_t result = 0;
    fake(sym::func_8013EFF0_10377C0).does([&](uint8_t*, MipsContext* c) { c->r2 = result; });

    start(T::title_save_screen_open);
    put8(T::D_801CC8CC, 1);
    frame();
    EXPECT_EQ(shot.count(), 0u);
    put8(T::D_801CC8CC, 2);
    frame();
    ASSERT_EQ(shot.count(), 1u);
    EXPECT_EQ((std::array<uint32_t, 4>{shot.call().a[0], shot.call().a[1], shot.call().a[2], shot.call().a[3]}),
              (std::array<uint32_t, 4>{T::title_save_shot, 2099, kProcess, 0}));
    EXPECT_EQ(shot.call().stack[0], 1u);
    EXPECT_EQ(dirura::bits_f32(shot.call().stack[3]), 120.0f);
    EXPECT_EQ(shot.call().stack[12], 0xFFFFFFFFu);
    EXPECT_EQ(prepare.count(), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[1], T::title_second_shot_a_descriptor);
    EXPECT_EQ(get32(T::title_menu_backdrops), kChild);
    ASSERT_EQ(reverse.count(), 1u);
    EXPECT_EQ(reverse.call().a[0], static_cast<uint32_t>(-20));
    EXPECT_EQ(handler(), T::title_save_screen_await_fade);

    put8(T::D_801CC8CC, 1);
    frame();
    EXPECT_EQ(handler(), T::title_save_screen_await_fade);
    put8(T::D_801CC8CC, 0);
    frame();
    EXPECT_EQ(handler(), T::title_save_screen);

    frame();
    EXPECT_EQ(handler(), T::title_save_screen);
    EXPECT_EQ(reset_->count(), 0u);
    const std::pair<uint32_t, std::array<uint32_t, 5>> ends[] = {{1, {32, 192, 1, 1, 0}}, {2, {23, 115, 1, 1, 0}}};
    for (const auto& [r, request] : ends) {
        result = r;
        start(T::title_save_screen);
        frame();
        EXPECT_EQ(requests().back(), request);
        EXPECT_EQ(message_->calls().back().a[0], 0u);
        EXPECT_EQ(handler(), T::func_801C59F4_11BF4C4);
    }
    EXPECT_EQ(reset_->count(), 2u);
}

}  // namespace
}  // namespace menu_test
