// The title root's attract sequence: the set-up behind the veil, the two
// camera shots, the prompt and its 900-frame timeout into the demo, the
// confirm presses, and the destroy and panel-cycle helpers.
#include "attract_fixture.h"

namespace {

using attract_test::AttractTest;
using attract_test::kCounter;

class TitleRootTest : public AttractTest {
protected:
    static constexpr uint32_t kVeil = 0x80320000, kVeilObject = 0x80321000, kVeilSlot = 0x80321100;
    static constexpr uint32_t kCamera = 0x80330000, kCameraRec = 0x80331000;
    static constexpr uint32_t kChildren = 0x80340000;  // children handed out 0x100 apart

    void SetUp() override {
        AttractTest::SetUp();
        fake(sym::angle_sin).returns_f(0.5f);
        fake(sym::angle_cos).returns_f(0.8f);
        shot_ = &fake(sym::camera_set_shot);
        shot_->records_stack(13);
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            const bool refuse = pool_left_ == 0;
            if (!refuse) pool_left_--;
            c->r2 = refuse ? 0 : sext32(kChildren + 0x100 * static_cast<uint32_t>(child_->count() - 1));
        });
        destroy_ = &fake(sym::process_destroy);
        for (uint32_t s : {sym::kind_slot_spawn, sym::pad_set_auto_repeat, sym::sound_play_channel, sym::sound_play,
                           sym::title::title_demo_start, sym::pulse_phases_set}) {
            stub(s);
        }
        // The veil process as its set-up leaves it: one clear 2D object, in
        // the fade-in state.
        stub(sym::process_spawn).does([this](uint8_t*, MipsContext* c) {
            put32(kVeil + attract_test::kFirstObject, kVeilObject);
            put32(kVeilObject + attract_test::kSlot, kVeilSlot);
            put8(kVeilSlot + 0x0B, 0);
            put32(kVeil + kMainHandler, sym::title::title_fader_fade_in);
            c->r2 = sext32(kVeil);
        });
        // The veil's two states as the title menu code runs them.
        fake(sym::title::title_fader_fade_in).does([this](uint8_t*, MipsContext*) {
            put8(sym::title::D_801CC8CC, veil_step() ? 2 : 1);
        });
        fake(sym::title::title_fader_fade_out).does([this](uint8_t*, MipsContext*) {
            if (veil_step()) {
                put8(sym::title::D_801CC8CC, 0);
                put32(sym::title::title_veil_process, 0);
            } else {
                put8(sym::title::D_801CC8CC, 1);
            }
        });
        put32(sym::game_state + 0xE8, kCamera);
        put32(kCamera + attract_test::kModel, kCameraRec);
    }

    bool veil_step() {
        return game::call(rdram(), ctx(), sym::title::sprite_alpha_step, kVeilObject,
                          static_cast<uint32_t>(static_cast<int8_t>(get8(kVeil + 0x90)))) != 0;
    }

    // One frame: the root, then the veil when there is one.
    void frame() {
        step(kProcess);
        if (get32(sym::title::title_veil_process) != 0) step(kVeil);
    }

    // The shot's arguments after the process: byte, mode, then the floats.
    struct Shot {
        uint32_t record, id, process, byte, mode;
        std::vector<float> floats;  // 3.0, eye, 3.0, look-at, 0.0, 30.0
        uint32_t w1, w2;
    };
    Shot shot(size_t i) const {
        const auto& c = shot_->call(i);
        Shot s{c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0], {}, c.stack[11], c.stack[12]};
        for (size_t k = 1; k <= 10; k++) s.floats.push_back(game::bits_f32(c.stack[k]));
        return s;
    }

    uint32_t pool_left_ = 100;
    testkit::Fake *shot_ = nullptr, *child_ = nullptr, *destroy_ = nullptr;
};

// Without input the sequence runs: set-up behind the veil (3 frames to close),
// the first shot while the veil opens (86 frames) and 450 idle frames, a veil
// closing over 86 frames, the second shot under a veil that opens over 86
// frames, 48 frames to the prompt and 900 more to the demo.
TEST_F(TitleRootTest, WithoutInputTheDemoStartsAfterThePromptsTimeout) {
    put32(kProcess + kMainHandler, sym::title::title_root_setup);
    std::vector<std::pair<int, uint32_t>> changes;
    auto& demo = of(sym::title::title_demo_start);
    uint32_t last = handler(kProcess);
    int demo_frame = 0;
    for (int f = 1; f <= 2000 && demo_frame == 0; f++) {
        frame();
        if (handler(kProcess) != last) changes.emplace_back(f, last = handler(kProcess));
        if (demo.count() != 0) demo_frame = f;
    }
    const std::vector<std::pair<int, uint32_t>> expected = {
        {4, sym::title::title_idle_state},
        {540, sym::title::title_second_shot_state},
        {541, sym::title::title_wait_veil_clear_state},
        {627, sym::title::title_prompt_delay_state},
        {675, sym::title::title_prompt_state},
        {1575, sym::title::title_empty_handler},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(demo_frame, 1575);
    ASSERT_EQ(demo.count(), 1u);
    const auto& sound = of(sym::sound_play);
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.call().a[0], 8u);
    // The prompt was composed once, centred at y 162 in slot 0.
    ASSERT_EQ(compose_->count(), 1u);
    EXPECT_EQ(text(0).slot, 0u);
    EXPECT_EQ(text(0).x, 2000u);
    EXPECT_EQ(text(0).y, 162u);
    EXPECT_EQ(text(0).text, sym::title::title_prompt_text);
    // Two veils in all: the set-up's and the one after the idle time.
    EXPECT_EQ(of(sym::process_spawn).count(), 2u);
    // The first shot's children went under the second veil; the sprite panel
    // stays and starts its colour cycle.
    EXPECT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(get32(sym::title::title_child_slots), 0u);
    EXPECT_EQ(get32(sym::title::title_child_slots + 4), 0u);
    EXPECT_EQ(get32(sym::title::title_sprite_panel_process), kChildren);
    EXPECT_EQ(handler(kChildren), sym::title::title_logo_flash);
}

TEST_F(TitleRootTest, SetupSetsTheFirstShotAndTheTitleDefaults) {
    put8(sym::title::D_801CC8CC, 2);
    put32(sym::title::title_veil_process, kVeil);
    for (uint32_t i = 0; i < 6; i++) put8(sym::game_state + 0x17 + i, 7);
    put16(kProcess + kCounter, 99);
    run_state(sym::title::title_root_setup);

    EXPECT_EQ(get32(sym::title::title_root_process), kProcess);
    EXPECT_EQ(of(sym::process_spawn).count(), 0u);  // the veil existed
    ASSERT_EQ(child_->count(), 3u);
    const uint32_t descriptors[] = {sym::title::title_sprite_panel_descriptor,
                                    sym::title::title_first_shot_a_descriptor,
                                    sym::title::title_first_shot_b_descriptor};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(child_->call(i).a[0], kProcess);
        EXPECT_EQ(child_->call(i).a[1], descriptors[i]);
    }
    EXPECT_EQ(get32(sym::title::title_sprite_panel_process), kChildren);
    EXPECT_EQ(get32(sym::title::title_child_slots), kChildren + 0x100);
    EXPECT_EQ(get32(sym::title::title_child_slots + 4), kChildren + 0x200);

    ASSERT_EQ(shot_->count(), 1u);
    const Shot s = shot(0);
    EXPECT_EQ(s.record, sym::title::title_first_shot);
    EXPECT_EQ(s.id, 517u);
    EXPECT_EQ(s.process, kProcess);
    EXPECT_EQ(s.byte, 0u);
    EXPECT_EQ(s.mode, 1u);
    // The look-at height is 10 x tan(614) from angle_sin / angle_cos.
    EXPECT_EQ(s.floats,
              (std::vector<float>{3.0f, 10.0f, 0.0f, 2.0f, 3.0f, 0.0f, 10.0f * (0.5f / 0.8f), 2.0f, 0.0f, 30.0f}));
    EXPECT_EQ(s.w1, 0xFFFFFFFFu);
    EXPECT_EQ(s.w2, 0xFFFFFFFFu);

    EXPECT_EQ(static_cast<int8_t>(get8(kVeil + 0x90)), -3);
    EXPECT_EQ(handler(kVeil), sym::title::title_fader_fade_out);
    EXPECT_EQ(get16(kProcess + kCounter), 0u);
    EXPECT_EQ(get_bytes(sym::game_state + 0x17, 6), (std::vector<uint8_t>{0, 1, 1, 0, 1, 1}));
    const auto& repeat = of(sym::pad_set_auto_repeat);
    ASSERT_EQ(repeat.count(), 1u);
    EXPECT_EQ(repeat.call().a[0], 0x0C000C0Cu);
    EXPECT_EQ(repeat.call().a[1], 10u);
    EXPECT_EQ(repeat.call().a[2], 2u);
    EXPECT_EQ(repeat.call().a[3], 0u);
    EXPECT_EQ(of(sym::sound_play_channel).call().a[0], 135u);
    EXPECT_EQ(of(sym::kind_slot_spawn).call().a[0], 256u);
    EXPECT_EQ(handler(kProcess), sym::title::title_idle_state);
}

TEST_F(TitleRootTest, SetupWaitsForTheVeilAndReadsNoController) {
    press(0xB000);
    for (uint32_t state : {0u, 1u}) {
        put8(sym::title::D_801CC8CC, state);
        run_state(sym::title::title_root_setup);
        EXPECT_EQ(handler(kProcess), sym::title::title_root_setup);
    }
    EXPECT_EQ(of(sym::process_spawn).count(), 1u);
    EXPECT_EQ(child_->count(), 0u);
    EXPECT_EQ(shot_->count(), 0u);
}

TEST_F(TitleRootTest, IdleShotDriftsAlongZFromTheLookAt) {
    putf(sym::title::title_shot_drift, 0.25f);
    const float rec[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    for (uint32_t i = 0; i < 6; i++) putf(kCameraRec + 0x30 + 4 * i, rec[i]);
    run_state(sym::title::title_idle_state);
    const Shot s = shot(0);
    EXPECT_EQ(s.record, sym::title::title_drift_shot);
    EXPECT_EQ(s.id, 537u);
    EXPECT_EQ(s.floats, (std::vector<float>{3.0f, 1.0f, 2.0f, 6.25f, 3.0f, 4.0f, 5.0f, 6.25f, 0.0f, 30.0f}));
    EXPECT_EQ(get16(kProcess + kCounter), 1u);
    EXPECT_EQ(handler(kProcess), sym::title::title_idle_state);
}

// A confirm leads to the menu unless the state's own change comes in the same
// frame; B alone is no confirm.
TEST_F(TitleRootTest, ConfirmPressesAndTheStatesOwnChanges) {
    struct Case {
        uint32_t state;
        uint16_t buttons;
        uint8_t veil;
        uint16_t counter;
        uint32_t next;
    } cases[] = {
        {sym::title::title_idle_state, 0x8000, 1, 5, sym::title::title_menu_skip_intro},
        {sym::title::title_idle_state, 0x2000, 1, 5, sym::title::title_menu_skip_intro},
        {sym::title::title_idle_state, 0x4000, 1, 5, sym::title::title_idle_state},
        {sym::title::title_idle_state, 0x1000, 2, 5, sym::title::title_second_shot_state},
        {sym::title::title_wait_veil_clear_state, 0x1000, 1, 5, sym::title::title_menu_skip_intro},
        {sym::title::title_wait_veil_clear_state, 0x4000, 1, 5, sym::title::title_wait_veil_clear_state},
        {sym::title::title_wait_veil_clear_state, 0x8000, 0, 5, sym::title::title_prompt_delay_state},
        {sym::title::title_prompt_delay_state, 0x8000, 0, 5, sym::title::title_menu_skip_intro},
        {sym::title::title_prompt_delay_state, 0x8000, 0, 1, sym::title::title_prompt_state},
        {sym::title::title_prompt_delay_state, 0x4000, 0, 5, sym::title::title_prompt_delay_state},
        {sym::title::title_prompt_state, 0x4000, 0, 5, sym::title::title_prompt_state},
    };
    for (const Case& c : cases) {
        press(c.buttons);
        put8(sym::title::D_801CC8CC, c.veil);
        put16(kProcess + kCounter, c.counter);
        run_state(c.state);
        EXPECT_EQ(handler(kProcess), c.next) << std::hex << c.state << " " << c.buttons;
    }
}

TEST_F(TitleRootTest, PromptConfirmHandsOnToTheMenuLines) {
    constexpr uint32_t kPanel = 0x80350000;
    put32(sym::title::title_sprite_panel_process, kPanel);
    put16(kProcess + kCounter, 700);
    press(0x8000);
    run_state(sym::title::title_prompt_state);
    ASSERT_EQ(compose_->count(), 1u);
    EXPECT_EQ(text(0).text, sym::title::title_confirm_text);
    EXPECT_EQ(text(0).x, 2000u);
    EXPECT_EQ(text(0).y, 162u);
    EXPECT_EQ(text(0).extra[0], 4u);
    EXPECT_EQ(handler(kPanel), sym::title::title_logo_slide_up);
    EXPECT_EQ(handler(kProcess), sym::title::title_menu_delayed_open);
    EXPECT_EQ(get16(kProcess + kCounter), 30u);  // the menu lines state counts it down
    EXPECT_EQ(of(sym::title::title_demo_start).count(), 0u);

    // A confirm on the timeout's last frame still opens the menu, and without
    // a panel process nothing is sent to address 0.
    put32(sym::title::title_sprite_panel_process, 0);
    put16(kProcess + kCounter, 1);
    run_state(sym::title::title_prompt_state);
    EXPECT_EQ(of(sym::title::title_demo_start).count(), 0u);
    EXPECT_EQ(get32(kMainHandler), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::title_menu_delayed_open);
}

TEST_F(TitleRootTest, SecondShotWithAnEmptyPool) {
    put32(sym::title::title_child_slots, 0);
    put32(sym::title::title_child_slots + 4, 0x80360000);
    put32(sym::title::title_veil_process, kVeil);
    pool_left_ = 1;
    press(0x8000);
    run_state(sym::title::title_second_shot_state);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], 0x80360000u);
    EXPECT_EQ(get32(sym::title::title_child_slots + 4), 0u);
    ASSERT_EQ(child_->count(), 2u);
    EXPECT_EQ(child_->call(0).a[1], sym::title::title_second_shot_a_descriptor);
    EXPECT_EQ(child_->call(1).a[1], sym::title::title_second_shot_b_descriptor);
    EXPECT_EQ(get32(sym::title::title_child_slots + 8), kChildren);
    EXPECT_EQ(get32(sym::title::title_child_slots + 12), 0u);
    const Shot s = shot(0);
    EXPECT_EQ(s.record, sym::title::title_second_shot);
    EXPECT_EQ(s.id, 555u);
    EXPECT_EQ(s.floats, (std::vector<float>{3.0f, 0.0f, 120.0f, -22.0f, 3.0f, 0.0f, 42.5f, 0.0f, 0.0f, 30.0f}));
    EXPECT_EQ(handler(kVeil), sym::title::title_fader_fade_out);
    // No panel process: no colour cycle.
    EXPECT_EQ(of(sym::pulse_phases_set).count(), 0u);
    EXPECT_EQ(handler(kProcess), sym::title::title_wait_veil_clear_state);
}

TEST_F(TitleRootTest, PanelCycleStartAndRootDestroy) {
    EXPECT_EQ(call(sym::title::title_panel_cycle_start), 0u);
    EXPECT_EQ(goto_->count(), 0u);
    constexpr uint32_t kPanel = 0x80350000;
    put32(sym::title::title_sprite_panel_process, kPanel);
    put16(kPanel + kCounter, 12);
    EXPECT_EQ(call(sym::title::title_panel_cycle_start), 1u);
    EXPECT_EQ(of(sym::pulse_phases_set).call().a[0], 0x1800u);
    EXPECT_EQ(get16(kPanel + kCounter), 0u);
    EXPECT_EQ(handler(kPanel), sym::title::title_logo_flash);

    EXPECT_EQ(call(sym::title::title_root_destroy), 0u);
    EXPECT_EQ(destroy_->count(), 0u);
    put32(sym::title::title_root_process, kProcess);
    put32(sym::title::title_veil_process, kVeil);
    EXPECT_EQ(call(sym::title::title_root_destroy), 1u);
    ASSERT_EQ(destroy_->count(), 2u);
    EXPECT_EQ(destroy_->call(0).a[0], kVeil);
    EXPECT_EQ(destroy_->call(1).a[0], kProcess);
    EXPECT_EQ(get32(sym::title::title_root_process), 0u);
    EXPECT_EQ(get32(sym::title::title_veil_process), 0u);
    // Without a veil only the root goes.
    put32(sym::title::title_root_process, kProcess);
    EXPECT_EQ(call(sym::title::title_root_destroy), 1u);
    EXPECT_EQ(destroy_->count(), 3u);
}

TEST_F(TitleRootTest, GettersAndSettingsReset) {
    press(0x1234, 0x0800);
    EXPECT_EQ(call(sym::title::title_pad_pressed), 0x1234u);
    EXPECT_EQ(call(sym::title::title_stick_pressed), 0x0800u);
    run_at(sym::title::title_settings_reset);
    EXPECT_EQ(get_bytes(sym::game_state + 0x17, 6), (std::vector<uint8_t>{0, 1, 1, 0, 1, 1}));
}

}  // namespace
